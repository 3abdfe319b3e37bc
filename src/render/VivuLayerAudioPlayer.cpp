/*
 * Streams one layer's sound from a WAV file into an audio output through a fixed ring of buffers.
 * prerollPlaybackAtPatchTime asks the layer for descriptions; prepareDescription opens the first
 * one, sizes the buffers and fills each once by calling the completion handler the output calls
 * later. startPlayback records the clock time at which playback begins, and the completion handler
 * uses it to detect a patch loop wrap and move the read position. The read position may be
 * negative or past the last packet, and both cases queue silence so the buffers keep circulating.
 * stopPlayback releases the output and the file.
 */
#include "VivuLayerAudioPlayer.h"

#include "VivuLayer.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWSystemInfo.h"
#include "ZWWAVFile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

QString printableOSStatusError(qint32 status, const char* operation)
{
    QString text;
    if (status == 0) {
        text = QStringLiteral("(no error)");
    } else {
        // The status is split into four bytes, most significant first, and shown as a quoted code
        // only when all four are printable ASCII; e.g. status -1 gives four 0xff bytes and prints
        // as -1.
        const quint32 code = quint32(status);
        char chars[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
        const bool printable = std::all_of(chars, chars + 4, [](char c) { return c >= 0x20 && c < 0x7f; });
        text = printable ? QStringLiteral("'") + QString::fromLatin1(chars, 4) + QStringLiteral("'")
                         : ZWFormat(QStringLiteral("%d"), status);
    }
    return ZWFormat(QStringLiteral("%s (%@)"), operation, text);
}

std::unique_ptr<VivuLayerAudioPlayer> VivuLayerAudioPlayer::create(const std::shared_ptr<VivuLayer>& layer, Clock clock)
{
    // A missing layer or one without sound gets no player, so callers test the result for null.
    if (!layer || !layer->supportsAudio() || !layer->hasAudio())
        return nullptr;
    return std::unique_ptr<VivuLayerAudioPlayer>(new VivuLayerAudioPlayer(layer, std::move(clock)));
}

// An empty clock falls back to the reference time function, so m_clock can always be called.
VivuLayerAudioPlayer::VivuLayerAudioPlayer(const std::shared_ptr<VivuLayer>& layer, Clock clock)
    : m_layer(layer), m_clock(clock ? std::move(clock) : Clock(ZWReferenceTimeGetCurrent))
{
}

VivuLayerAudioPlayer::~VivuLayerAudioPlayer()
{
    if (m_output)
        stopPlayback();
    closeFile();
}

void VivuLayerAudioPlayer::closeFile()
{
    m_file.reset();
}

void VivuLayerAudioPlayer::prerollPlaybackAtPatchTime(double seconds, double, double loopDuration)
{
    const std::shared_ptr<VivuLayer> layer = m_layer.lock();
    m_descriptions = layer ? layer->describeAudioStartingAtPatchTime(seconds) : QVariantList();
    m_startTimeInPatch = seconds;
    // A non-positive loop duration becomes DBL_MAX, which keeps the loop count at 0; e.g. seconds
    // 7.5 with a duration of 3 gives loop count floor(2.5) = 2.
    m_loopDuration = loopDuration > 0 ? loopDuration : DBL_MAX;
    m_loopCount = std::isfinite(seconds / m_loopDuration) ? qint64(std::floor(seconds / m_loopDuration)) : 0;
    // Only the first description is played; an empty list leaves no file or output prepared.
    if (!m_descriptions.isEmpty())
        prepareDescription(m_descriptions.first().toMap());
}

void VivuLayerAudioPlayer::prepareDescription(const QVariantMap& description)
{
    const QString path = description.value(QStringLiteral("path")).toString();
    const double playbackDuration = description.value(QStringLiteral("playbackDuration")).toDouble();
    m_startTimeOffset = description.value(QStringLiteral("startTimeOffset")).toDouble();
    // Any file from an earlier preroll is dropped before a new one is opened.
    closeFile();

    auto file = std::make_unique<ZWWAVFile>();
    if (!file->loadSourceWAVFile(path)) {
        // Every load failure is reported with the same fixed unsupported-type status, whatever its
        // cause.
        ZWLog(QStringLiteral("** can't play audio file, error %@, path: %@"),
              printableOSStatusError(kUnsupportedFileTypeError, "AudioFileOpenURL"), path);
        return;
    }
    const ZWWAVFile::Format format = file->format();
    const qint64 packets = file->packetCount();
    const qint64 maxPacketSize = format.bytesPerPacket();
    // A file with no packets or zero bytes per packet cannot be read packet by packet, so
    // preparation stops before an output is made.
    if (packets == 0 || maxPacketSize == 0) {
        ZWLog(QStringLiteral("** unknown audio format: npackets %ld, maxpacketsize %ld, framesperpacket %ld"), packets,
              maxPacketSize, qint64(1));
        return;
    }
    // Packets per second is set to the sample rate, which counts one frame per packet.
    m_packetsPerSecond = format.sampleRate;

    m_output = ZWAudioOutput::create();
    // The completion callback captures this, so the output is released in stopPlayback, which the
    // destructor calls.
    const qint32 opened = !m_output ? ZWAudioOutput::kZWAudioNoDeviceError : m_output->open(format, [this](int index) { audioQueuePlaybackBufferCompleted(index); });
    if (opened != ZWAudioOutput::kNoError) {
        ZWLog(QStringLiteral("** audio preroll failed: %@"), printableOSStatusError(opened, "AudioQueueNewOutput"));
        m_output.reset();
        return;
    }
    // Half a second of sound, within the limits.
    const double halfSecond = m_packetsPerSecond * 0.5 * double(maxPacketSize);
    // E.g. 44100 packets per second of 4 bytes gives 88200 bytes for half a second; that is
    // clamped to 16384, giving 4096 packets per buffer. Very short packets hit the 2048-byte floor
    // instead.
    m_bufferBytes = int(std::clamp(halfSecond, double(kMinimumBufferBytes), double(kMaximumBufferBytes)));
    m_bytesPerPacket = int(maxPacketSize);
    m_packetsPerBuffer = int(m_bufferBytes / maxPacketSize);
    m_output->setVolume(1.0);

    const double startPacket = std::trunc(m_startTimeOffset * m_packetsPerSecond);
    // The negated comparison also catches a NaN start packet. A start at or past the file's end
    // plays nothing and queues no buffers.
    if (!(startPacket < double(packets))) {
        ZWLog(QStringLiteral("audio start packet index %ld is beyond end (%ld), no need to play"),
              std::isfinite(startPacket) ? qint64(startPacket) : qint64(0), packets);
        closeFile();
        return;
    }
    m_file = std::move(file);
    m_firstPacket = qint64(startPacket);
    const double playPackets = std::trunc(playbackDuration * m_packetsPerSecond);
    // The end is counted from the start clamped to 0, plus the play length clamped to the file's
    // packet count; a non-finite duration adds nothing.
    m_lastPacket = std::max<qint64>(m_firstPacket, 0) +
                   (std::isfinite(playPackets) ? qint64(std::clamp(playPackets, 0.0, double(packets))) : 0);
    m_currentPacket = m_firstPacket;
    m_started = false;
    m_queueStartTime = 0;
    // Each buffer is filled and queued once through the completion handler itself; m_started is
    // still false, so no loop resync happens here.
    for (int i = 0; i < kBufferCount; ++i) {
        m_buffers[i] = QByteArray(m_bufferBytes, '\0');
        audioQueuePlaybackBufferCompleted(i);
    }
    const qint32 primed = m_output->prime(qint64(m_packetsPerBuffer) * kBufferCount);
    if (primed != ZWAudioOutput::kNoError)
        ZWLog(QStringLiteral("** audio preroll failed: %@"), printableOSStatusError(primed, "AudioQueuePrime"));
}

void VivuLayerAudioPlayer::resynchronizeWithLoop()
{
    // The patch time now, counted on from where playback started, gives the loop and the time within it.
    const double patchTime = m_startTimeInPatch + (m_clock() - m_queueStartTime);
    // E.g. playback started at patch time 2 with a loop of 5, and 4 seconds have elapsed: patch
    // time 6 lies in loop 1, so a stored count of 0 triggers a jump.
    const double loop = std::floor(patchTime / m_loopDuration);
    if (!std::isfinite(loop) || qint64(loop) <= m_loopCount)
        return;
    m_loopCount = qint64(loop);
    const double withinLoop = std::fmod(patchTime, m_loopDuration);
    // The sound begins at patch time (start time - start offset).
    const double soundTime = withinLoop - (m_startTimeInPatch - m_startTimeOffset);
    // E.g. 1 s into the loop with start time 2 and offset 0.5 gives sound time -0.5, so the
    // position goes negative and silence is queued until the sound begins.
    m_currentPacket = qint64(std::trunc(soundTime * m_packetsPerSecond));
}

void VivuLayerAudioPlayer::audioQueuePlaybackBufferCompleted(int bufferIndex)
{
    // Stray indices are ignored, as are calls made before preparation or after stopPlayback, when
    // the output or file is gone.
    if (!m_output || !m_file || bufferIndex < 0 || bufferIndex >= kBufferCount || m_bytesPerPacket <= 0)
        return;
    // Resync waits for startPlayback, because before it the queue start time is 0 and gives no
    // real patch time.
    if (m_started)
        resynchronizeWithLoop();
    QByteArray& buffer = m_buffers[bufferIndex];
    if (m_currentPacket >= 0 && m_currentPacket < m_lastPacket) {
        const qint64 wanted = std::min<qint64>(m_packetsPerBuffer, m_lastPacket - m_currentPacket);
        const qint64 read = m_file->readPackets(m_currentPacket, wanted, buffer.data());
        if (read < 0)
            ZWLog(QStringLiteral("** %s: %@"), ZW_METHOD_NAME, printableOSStatusError(-1, "AudioFileReadPackets"));
        if (read > 0) {
            // Only the bytes of the packets actually read are queued; e.g. 10 packets of 4 bytes
            // queue 40 bytes.
            m_output->enqueueBuffer(bufferIndex, buffer.left(read * m_bytesPerPacket));
            m_currentPacket += read;
            return;
        }
        // The file ends before the described sound does: silence from here on.
        m_lastPacket = m_currentPacket;
    }
    // Silence fills at most one buffer and, while the position is negative, only up to packet 0,
    // so the sound starts on time; e.g. position -100 queues 100 packets of silence.
    qint64 packets = m_packetsPerBuffer;
    if (m_currentPacket < 0)
        packets = std::min(packets, -m_currentPacket);
    const qint64 bytes = std::min<qint64>(m_bufferBytes, packets * m_bytesPerPacket);
    std::memset(buffer.data(), 0, size_t(bytes));
    m_output->enqueueBuffer(bufferIndex, buffer.left(bytes));
    // Past the end the position keeps rising and stays out of range, so later buffers stay silent
    // until a loop resync moves it.
    m_currentPacket += bytes / m_bytesPerPacket;
}

void VivuLayerAudioPlayer::startPlayback()
{
    // Repeated calls keep the first start time.
    if (m_started)
        return;
    m_started = true;
    // The start time is recorded even without an output.
    m_queueStartTime = m_clock();
    if (!m_output)
        return;
    const qint32 status = m_output->start();
    if (status != ZWAudioOutput::kNoError)
        ZWLog(QStringLiteral("** audio playback start failed: %@"), printableOSStatusError(status, "AudioQueueStart"));
}

void VivuLayerAudioPlayer::stopPlayback()
{
    if (m_output)
        m_output->stop();
    // With the output and file released, later completion calls do nothing; a new preroll is
    // needed before playing again.
    m_output.reset();
    closeFile();
    m_started = false;
    m_queueStartTime = 0;
}
