#pragma once

#include "ZWAudioOutput.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <array>
#include <functional>
#include <memory>

class VivuLayer;
class ZWWAVFile;

// "<operation> (<status>)": the status as a four-character code in single quotes when its four bytes
// (most significant first) are printable, else as a decimal number; "(no error)" for 0.
QString printableOSStatusError(qint32 status, const char* operation);

// Plays the sound of one layer through an audio output: asks the layer to describe its sound from a patch
// time, opens the first described WAV file and streams it through three buffers, with silence where the
// sound has not begun or has ended. The sound stays in step with the patch's loop: each time the patch
// wraps, the sound restarts at the packet for the patch time within the new loop (silence first when
// that lies before the sound). Buffers stay in circulation (with silence) past the sound's end.
//
// Main thread only; the output hands finished buffers back on the main thread.
class VivuLayerAudioPlayer {
public:
    using Clock = std::function<double()>;
    static constexpr int kBufferCount = 3;
    static constexpr int kMinimumBufferBytes = 2048;
    static constexpr int kMaximumBufferBytes = 16384;
    // The status of a file that cannot be opened as a PCM WAV file ('typ?').
    static constexpr qint32 kUnsupportedFileTypeError = 0x7479703f;

    // None unless the layer answers YES to both supportsAudio and hasAudio. The clock defaults to
    // ZWReferenceTimeGetCurrent.
    static std::unique_ptr<VivuLayerAudioPlayer> create(const std::shared_ptr<VivuLayer>& layer, Clock clock = {});
    ~VivuLayerAudioPlayer();
    VivuLayerAudioPlayer(const VivuLayerAudioPlayer&) = delete;
    VivuLayerAudioPlayer& operator=(const VivuLayerAudioPlayer&) = delete;

    // Describes the layer's sound from patch time `seconds` and prepares the output (three buffers filled
    // and queued). A loop duration of 0 or less means the patch never loops.
    void prerollPlaybackAtPatchTime(double seconds, double loopTime, double loopDuration);
    void startPlayback();
    void stopPlayback();
    // Fills the buffer again and queues it.
    void audioQueuePlaybackBufferCompleted(int bufferIndex);

    // What the preparation worked out (tests).
    bool hasOutput() const { return m_output != nullptr; }
    int bufferBytes() const { return m_bufferBytes; }
    int packetsPerBuffer() const { return m_packetsPerBuffer; }
    qint64 firstPacket() const { return m_firstPacket; }
    qint64 lastPacket() const { return m_lastPacket; }
    qint64 currentPacket() const { return m_currentPacket; }
    const QVariantList& playFileDescriptions() const { return m_descriptions; }

private:
    VivuLayerAudioPlayer(const std::shared_ptr<VivuLayer>& layer, Clock clock);
    void prepareDescription(const QVariantMap& description);
    void resynchronizeWithLoop();
    void closeFile();

    std::weak_ptr<VivuLayer> m_layer;
    Clock m_clock;
    std::unique_ptr<ZWAudioOutput> m_output;
    std::unique_ptr<ZWWAVFile> m_file;
    std::array<QByteArray, kBufferCount> m_buffers;
    bool m_started = false;
    double m_queueStartTime = 0;
    qint64 m_currentPacket = 0;
    int m_packetsPerBuffer = 0;
    int m_bufferBytes = 0;
    int m_bytesPerPacket = 0;
    double m_packetsPerSecond = 0;
    QVariantList m_descriptions;
    double m_startTimeInPatch = 0;
    double m_startTimeOffset = 0;
    double m_loopDuration = 0;
    qint64 m_loopCount = 0;
    qint64 m_firstPacket = 0;
    qint64 m_lastPacket = 0;
};
