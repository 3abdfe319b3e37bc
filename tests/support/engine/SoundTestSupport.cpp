/*
 * Writes PCM WAV files byte by byte, with a 44-byte header followed by interleaved samples. It
 * also provides a fake audio output that records each call, and a scoped factory swap that makes
 * every player created in its lifetime receive such a fake. Played buffers come back only when a
 * test calls finishOldest, which calls the callback that open stored. Until then they wait in
 * queue order, and stop discards them.
 */
#include "SoundTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Writes the low `bytes` bytes least significant first; for example, 0x1234 in 2 bytes appends
// 0x34, 0x12. A negative value keeps its two's-complement low bytes after the cast.
void putLE(QByteArray& out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}
} // namespace

QString writeTestWAV(const QString& path, int sampleRate, int channels, int bits, qint64 packets,
                     const std::function<qint64(qint64 packet, int channel)>& sample)
{
    const int bytesPerSample = bits / 8;
    // For example, 10 packets of 2 channels at 16 bits give 40 data bytes.
    const qint64 dataBytes = packets * channels * bytesPerSample;
    QByteArray out;
    out.reserve(int(44 + dataBytes));
    out.append("RIFF");
    // The RIFF size counts everything after this field: the remaining 36 header bytes plus the
    // data.
    putLE(out, quint64(36 + dataBytes), 4);
    out.append("WAVEfmt ");
    // These write the fmt chunk size, 16, and format tag 1 for integer PCM.
    putLE(out, 16, 4);
    putLE(out, 1, 2);
    putLE(out, quint64(channels), 2);
    putLE(out, quint64(sampleRate), 4);
    // These write the byte rate and then the block align; for example, 44100 Hz stereo 16-bit
    // gives 176400 bytes per second and 4 bytes per packet.
    putLE(out, quint64(sampleRate) * channels * bytesPerSample, 4);
    putLE(out, quint64(channels * bytesPerSample), 2);
    putLE(out, quint64(bits), 2);
    out.append("data");
    putLE(out, quint64(dataBytes), 4);
    // `range` is half the sample range, so the default p % range stays non-negative and fits a
    // signed sample; for 8 bits it cycles 0..127.
    const qint64 range = qint64(1) << (bits - 1);
    for (qint64 p = 0; p < packets; ++p) {
        for (int c = 0; c < channels; ++c) {
            qint64 value = sample ? sample(p, c) : (p % range);
            // 8-bit WAV samples are unsigned, so the signed value is shifted by 128, mapping
            // -128..127 to 0..255.
            if (bits == 8)
                value += 128;
            putLE(out, quint64(value), bytesPerSample);
        }
    }
    QFile file(path);
    // A short write counts as failure, as does a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return QString();
    }
    return path;
}

QString testSoundFolder()
{
    // The static local gives one folder for the whole test process, created on first call and
    // removed when the process exits.
    static QTemporaryDir folder;
    return folder.path();
}

qint32 FakeAudioOutput::open(const ZWWAVFile::Format& f, BufferDone done)
{
    // A non-zero openStatus makes open fail without touching any recorded state or storing the
    // callback.
    if (openStatus != kNoError)
        return openStatus;
    opened = true;
    format = f;
    bufferDone = std::move(done);
    return kNoError;
}

qint32 FakeAudioOutput::enqueueBuffer(int bufferIndex, const QByteArray& data)
{
    enqueued.append(Buffer{bufferIndex, data});
    // `enqueued` keeps the full history, while `queued` holds only the buffer indexes that are
    // pending until finishOldest or stop.
    queued.append(bufferIndex);
    return kNoError;
}

qint32 FakeAudioOutput::prime(qint64 frames)
{
    primedFrames = frames;
    return kNoError;
}

qint32 FakeAudioOutput::setVolume(double value)
{
    volume = value;
    return kNoError;
}

qint32 FakeAudioOutput::start()
{
    started = true;
    return kNoError;
}

void FakeAudioOutput::stop()
{
    stopped = true;
    // Pending buffers are dropped without calling bufferDone, so finishOldest answers false after
    // a stop.
    queued.clear();
}

bool FakeAudioOutput::finishOldest()
{
    // Without a stored callback, meaning open never succeeded, nothing can be handed back.
    if (queued.isEmpty() || !bufferDone)
        return false;
    // Buffers come back first in, first out.
    const int index = queued.takeFirst();
    bufferDone(index);
    return true;
}

ScopedFakeAudioOutputs::ScopedFakeAudioOutputs(qint32 openStatus)
{
    // The previous factory is kept for the destructor. Each output made here is handed over as a
    // unique_ptr, so the raw pointer in `outputs` stays valid only while its receiver keeps it.
    m_previous = ZWAudioOutput::setFactory([this, openStatus] {
        auto output = std::make_unique<FakeAudioOutput>();
        output->openStatus = openStatus;
        outputs.push_back(output.get());
        return std::unique_ptr<ZWAudioOutput>(std::move(output));
    });
}

ScopedFakeAudioOutputs::~ScopedFakeAudioOutputs()
{
    // Restoring the saved factory makes nested scopes unwind in reverse order.
    ZWAudioOutput::setFactory(std::move(m_previous));
}
