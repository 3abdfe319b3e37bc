#pragma once

#include <QString>

struct AVCodecContext;
struct AVFormatContext;
struct AVStream;

// A file written by one of FFmpeg's muxers: streams made from their encoders, the header, the encoders'
// packets interleaved by time, the trailer. The file is opened by path through the "file" protocol alone.
// Every step answers 0 or an FFmpeg error; the file is closed when the writer goes (write into a
// QBTStagedOutputFile so that a file left unfinished never takes the destination's place).
class QBTMediaFileWriter {
public:
    QBTMediaFileWriter() = default;
    ~QBTMediaFileWriter();
    QBTMediaFileWriter(const QBTMediaFileWriter&) = delete;
    QBTMediaFileWriter& operator=(const QBTMediaFileWriter&) = delete;

    // Creates the file for the muxer named `muxer` ("mp4", "ipod").
    int open(const QString& path, const char* muxer);
    AVFormatContext* context() const { return m_context; }
    // Whether the muxer wants the encoders' set-up data apart (an encoder's AV_CODEC_FLAG_GLOBAL_HEADER).
    bool wantsGlobalHeader() const;

    // A stream for the packets of an opened encoder (its parameters and time base); none on failure.
    AVStream* addStream(const AVCodecContext* encoder, int* status);
    // `fastStart`: the file's index goes before its media data (a second pass when the trailer is written).
    int writeHeader(bool fastStart);
    // Every packet the encoder has ready, in the stream's time base; 0 also when the encoder wants more
    // input or has given its last packet.
    int writeEncodedPackets(AVCodecContext* encoder, AVStream* stream);
    // The trailer, then the file closed.
    int finish();

private:
    void close();

    AVFormatContext* m_context = nullptr;
    bool m_headerWritten = false;
};
