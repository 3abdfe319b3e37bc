#pragma once

#include <cstdint>
#include <memory>

struct AVFrame;

class QBTMediaFileWriter;

// The AAC stream of a file being written (FFmpeg's own AAC encoder): decoded audio of any sample format,
// rate and channel layout goes in, and is resampled (libswresample) to the encoder's sample format, at
// most two channels and the source's rate (the nearest rate above that the encoder takes, when it does
// not take the source's; at least 32 kHz, below which the encoder cannot spend 128 kbit/s), encoded in frames of the encoder's length and written interleaved into the
// file. Frames whose format changes on the way are resampled as they come. Memory stays bounded: what
// one decoded frame makes, plus one encoder frame.
//
// Every step answers 0 or an FFmpeg error, and failedStage() tells which part failed.
class QBTAACStreamWriter {
public:
    enum class Stage {
        Resampling, // the conversion into the encoder's format
        Encoder,    // finding, setting up or opening the encoder
        Writing,    // encoding and writing packets
    };

    QBTAACStreamWriter();
    ~QBTAACStreamWriter();
    QBTAACStreamWriter(const QBTAACStreamWriter&) = delete;
    QBTAACStreamWriter& operator=(const QBTAACStreamWriter&) = delete;

    // Adds the stream to `file` (before its header is written) for audio of `sourceChannels` channels at
    // `sourceRate`, encoded at `bitRate` bits per second.
    int open(QBTMediaFileWriter& file, int sourceChannels, int sourceRate, int64_t bitRate);
    // Whether the encoder took the bit rate asked for (it lowers rates above what it can give).
    bool tookBitRate() const { return m_tookBitRate; }
    int channels() const;
    int sampleRate() const;

    // Where the first sample lies after the start of the file, in seconds (before the first frame).
    void setStartTime(double seconds);
    // One decoded frame.
    int write(const AVFrame& frame);
    // What the resampler and the encoder still hold.
    int finish();

    Stage failedStage() const { return m_failedStage; }
    // Samples given to the encoder so far.
    int64_t samplesEncoded() const { return m_samplesEncoded; }

private:
    int fail(Stage stage, int status);
    int configureResampler(const AVFrame& frame);
    int resample(const uint8_t* const* input, int inputSamples);
    int encodeFromFifo(bool flushing);

    struct Private;
    std::unique_ptr<Private> d;
    bool m_tookBitRate = true;
    Stage m_failedStage = Stage::Writing;
    int64_t m_samplesEncoded = 0;
};
