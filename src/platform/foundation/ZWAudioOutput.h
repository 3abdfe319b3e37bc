#pragma once

#include "ZWWAVFile.h"

#include <QByteArray>
#include <functional>
#include <memory>

// An output queue of PCM buffers, the stand-in of the platform's audio queue: it is opened with a format,
// takes buffers (by the caller's index) in order, plays them once started and hands each finished buffer
// back on the main thread, so that the caller fills it again. Statuses are 32-bit codes, 0 for success;
// failures are four-character codes where the output has its own (kZWAudioNoDeviceError).
class ZWAudioOutput {
public:
    static constexpr qint32 kNoError = 0;
    static constexpr qint32 kZWAudioNoDeviceError = 0x6e6f6476;   // 'nodv': no audio device
    static constexpr qint32 kZWAudioFormatError = 0x666d7421;     // 'fmt!': the device cannot play the format
    static constexpr qint32 kZWAudioNotOpenError = 0x216f706e;    // '!opn': the output was not opened
    static constexpr qint32 kZWAudioStartError = 0x73747274;      // 'strt': the device did not start

    // The index of the buffer that finished playing.
    using BufferDone = std::function<void(int bufferIndex)>;

    virtual ~ZWAudioOutput();
    virtual qint32 open(const ZWWAVFile::Format& format, BufferDone bufferDone) = 0;
    // Queues `data` as the buffer `bufferIndex`; it plays after what was queued before.
    virtual qint32 enqueueBuffer(int bufferIndex, const QByteArray& data) = 0;
    // Readies the device for the queued frames (may do nothing).
    virtual qint32 prime(qint64 frames) = 0;
    virtual qint32 setVolume(double volume) = 0;
    virtual qint32 start() = 0;
    // Stops at once and drops what is queued; no buffer is handed back afterwards.
    virtual void stop() = 0;

    // Makes the outputs that playback uses: the installed factory, else the Qt Multimedia output.
    using Factory = std::function<std::unique_ptr<ZWAudioOutput>()>;
    static std::unique_ptr<ZWAudioOutput> create();
    // Installs a factory (an empty one restores the default); answers the one it replaces.
    static Factory setFactory(Factory factory);
};
