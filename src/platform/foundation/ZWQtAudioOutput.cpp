/*
 * Plays queued PCM buffers through Qt Multimedia and reports each buffer back once the sink has
 * taken all its bytes. ZWQtAudioOutput opens a QAudioSink on the default output device in the WAV
 * format given, and start() makes the sink pull from a BufferQueueDevice that enqueueBuffer fills.
 * The device hands out queued bytes in order under a mutex and posts each finished buffer index to
 * a QObject owned by the output, so the callback runs in that object's thread. Calls go open,
 * enqueue, start, then stop. Stop drops the sink, the queue and the callback, so open is needed
 * again before playing. The factory functions at the end let another ZWAudioOutput be created in
 * place of this one.
 */
#include "ZWQtAudioOutput.h"

#include "ZWLog.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QMutex>
#include <QPointer>
#include <cstring>
#include <deque>
#include <limits>

namespace {

QAudioFormat::SampleFormat qtSampleFormat(ZWWAVFile::SampleType type)
{
    switch (type) {
    case ZWWAVFile::SampleType::UInt8:
        return QAudioFormat::UInt8;
    case ZWWAVFile::SampleType::Int16:
        return QAudioFormat::Int16;
    case ZWWAVFile::SampleType::Int32:
        return QAudioFormat::Int32;
    }
    // Any value not listed above gives Unknown.
    return QAudioFormat::Unknown;
}

// What the sink pulls: the queued buffers in order, silence when none is queued (so the sink never
// stops on an underrun while the caller refills).
class BufferQueueDevice : public QIODevice {
public:
    // A queued buffer, with the count of its bytes the sink has already taken.
    struct Buffer {
        int index = 0;
        QByteArray data;
        qsizetype taken = 0;
    };

    ZWAudioOutput::BufferDone bufferDone;
    // The object whose thread runs bufferDone; the output sets it to its own context.
    QObject* mainThreadContext = nullptr;

    void enqueue(int index, const QByteArray& data)
    {
        QMutexLocker lock(&m_mutex);
        m_buffers.push_back(Buffer{index, data, 0});
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_buffers.clear();
        // Clearing the callback also mutes deliveries already posted, since each one checks the
        // callback when it runs.
        bufferDone = nullptr;
    }
    bool isSequential() const override { return true; }
    // Always reports data, so the sink keeps pulling; readData fills any gap with silence.
    qint64 bytesAvailable() const override { return std::numeric_limits<int>::max(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Suppose buffers of 100 and 50 bytes are queued and maxSize is 120. The first buffer is
        // copied whole and reported, and 20 bytes of the second are taken. A following read of 64
        // copies the last 30 bytes, reports the second buffer, and pads 34 zero bytes. A read
        // always answers maxSize.
        QList<int> finished;
        qint64 written = 0;
        {
            QMutexLocker lock(&m_mutex);
            while (written < maxSize && !m_buffers.empty()) {
                Buffer& buffer = m_buffers.front();
                const qint64 part = std::min<qint64>(maxSize - written, buffer.data.size() - buffer.taken);
                memcpy(data + written, buffer.data.constData() + buffer.taken, size_t(part));
                written += part;
                buffer.taken += part;
                if (buffer.taken >= buffer.data.size()) {
                    finished.append(buffer.index);
                    m_buffers.pop_front();
                }
            }
        }
        if (written < maxSize) {
            memset(data + written, 0, size_t(maxSize - written));
            written = maxSize;
        }
        // Indices are posted only after the lock is released, queued to the context's thread. If
        // the context is destroyed first, Qt drops them.
        for (const int index : finished) {
            QMetaObject::invokeMethod(mainThreadContext, [this, index] {
                if (bufferDone)
                    bufferDone(index);
            }, Qt::QueuedConnection);
        }
        return written;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QMutex m_mutex;
    std::deque<Buffer> m_buffers;
};

} // namespace

struct ZWQtAudioOutput::Private {
    QObject context; // main-thread deliveries; dropped with the output
    BufferQueueDevice device;
    std::unique_ptr<QAudioSink> sink;
    double volume = 1;
};

ZWQtAudioOutput::ZWQtAudioOutput() : d(std::make_unique<Private>())
{
    d->device.mainThreadContext = &d->context;
}

ZWQtAudioOutput::~ZWQtAudioOutput()
{
    stop();
}

qint32 ZWQtAudioOutput::open(const ZWWAVFile::Format& format, BufferDone bufferDone)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        // The message is logged once per process, however many outputs fail to open.
        static bool told = false;
        if (!told)
            ZWLog(QStringLiteral("no audio output device: playback is silent"));
        told = true;
        return kZWAudioNoDeviceError;
    }
    QAudioFormat qtFormat;
    qtFormat.setSampleRate(int(format.sampleRate));
    qtFormat.setChannelCount(format.channels);
    qtFormat.setSampleFormat(qtSampleFormat(format.sampleType));
    // When the format is unsupported no sink is made, so later calls answer kZWAudioNotOpenError.
    if (!device.isFormatSupported(qtFormat))
        return kZWAudioFormatError;
    d->sink = std::make_unique<QAudioSink>(device, qtFormat);
    // A volume set before open takes effect here.
    d->sink->setVolume(d->volume);
    d->device.bufferDone = std::move(bufferDone);
    return kNoError;
}

qint32 ZWQtAudioOutput::enqueueBuffer(int bufferIndex, const QByteArray& data)
{
    if (!d->sink)
        return kZWAudioNotOpenError;
    d->device.enqueue(bufferIndex, data);
    return kNoError;
}

// The frame count is not used: the sink pulls on its own, so priming only checks that the output
// is open.
qint32 ZWQtAudioOutput::prime(qint64)
{
    return d->sink ? kNoError : kZWAudioNotOpenError;
}

qint32 ZWQtAudioOutput::setVolume(double volume)
{
    d->volume = volume;
    if (d->sink)
        d->sink->setVolume(volume);
    return kNoError;
}

qint32 ZWQtAudioOutput::start()
{
    if (!d->sink)
        return kZWAudioNotOpenError;
    // A second start without a stop in between finds the device already open.
    if (!d->device.isOpen())
        d->device.open(QIODevice::ReadOnly);
    d->sink->start(&d->device);
    return d->sink->error() == QAudio::NoError ? kNoError : kZWAudioStartError;
}

void ZWQtAudioOutput::stop()
{
    if (d->sink)
        d->sink->stop();
    d->sink.reset();
    // Queued buffers are dropped without being reported, and the callback is cleared.
    d->device.clear();
    if (d->device.isOpen())
        d->device.close();
}

// --- factory

ZWAudioOutput::~ZWAudioOutput() = default;

namespace {
ZWAudioOutput::Factory& installedFactory()
{
    static ZWAudioOutput::Factory factory;
    return factory;
}
} // namespace

std::unique_ptr<ZWAudioOutput> ZWAudioOutput::create()
{
    // A non-empty installed factory takes over creation; otherwise the Qt output is made.
    if (const Factory& factory = installedFactory())
        return factory();
    return std::make_unique<ZWQtAudioOutput>();
}

ZWAudioOutput::Factory ZWAudioOutput::setFactory(Factory factory)
{
    // Returns the previous factory so a caller can put it back. Installing an empty factory
    // restores the Qt output.
    Factory previous = std::move(installedFactory());
    installedFactory() = std::move(factory);
    return previous;
}
