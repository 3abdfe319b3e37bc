#pragma once

#include "ZWAudioOutput.h"

#include <QObject>
#include <memory>

// The audio output of the application: a QAudioSink on the default output device, pulling the queued
// buffers through a device of its own. A buffer is handed back on the main thread once the sink has
// taken all of its bytes; while nothing is queued the sink plays silence. Without a device (or a device
// that cannot play the format) opening fails with kZWAudioNoDeviceError (or kZWAudioFormatError).
class ZWQtAudioOutput : public ZWAudioOutput {
public:
    ZWQtAudioOutput();
    ~ZWQtAudioOutput() override;

    qint32 open(const ZWWAVFile::Format& format, BufferDone bufferDone) override;
    qint32 enqueueBuffer(int bufferIndex, const QByteArray& data) override;
    qint32 prime(qint64 frames) override;
    qint32 setVolume(double volume) override;
    qint32 start() override;
    void stop() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
