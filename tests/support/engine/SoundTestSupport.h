#pragma once

#include "ZWAudioOutput.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Sound files for tests, written by hand (PCM WAV) at test time.

// A little-endian PCM WAV file of `packets` packets. Sample values come from `sample(packet, channel)`
// (taken as a signed value of `bits` bits; 8-bit samples are stored unsigned, offset by 128). The default
// writes the packet index (modulo the sample range) into every channel, so a packet can be told by its
// bytes. Answers the path; an empty path (the test fails) when it cannot be written.
QString writeTestWAV(const QString& path, int sampleRate, int channels, int bits, qint64 packets,
                     const std::function<qint64(qint64 packet, int channel)>& sample = {});

// A folder of the test process for sound files.
QString testSoundFolder();

// An audio output that plays nothing and records what it was given.
class FakeAudioOutput : public ZWAudioOutput {
public:
    struct Buffer {
        int index;
        QByteArray data;
    };

    qint32 open(const ZWWAVFile::Format& format, BufferDone bufferDone) override;
    qint32 enqueueBuffer(int bufferIndex, const QByteArray& data) override;
    qint32 prime(qint64 frames) override;
    qint32 setVolume(double value) override;
    qint32 start() override;
    void stop() override;

    // Hands the oldest queued buffer back as played (what the device does); false when none is queued.
    bool finishOldest();

    qint32 openStatus = kNoError;
    bool opened = false;
    bool started = false;
    bool stopped = false;
    double volume = 0;
    qint64 primedFrames = 0;
    ZWWAVFile::Format format;
    BufferDone bufferDone;
    // Every buffer ever queued, in order, and the ones not yet handed back.
    QList<Buffer> enqueued;
    QList<int> queued;
};

// Installs a factory of fake outputs for its lifetime; `outputs` lists the ones made (owned by their
// players), `openStatus` is what the next ones answer to open.
class ScopedFakeAudioOutputs {
public:
    explicit ScopedFakeAudioOutputs(qint32 openStatus = ZWAudioOutput::kNoError);
    ~ScopedFakeAudioOutputs();
    std::vector<FakeAudioOutput*> outputs;

private:
    ZWAudioOutput::Factory m_previous;
};
