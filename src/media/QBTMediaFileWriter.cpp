/*
 * Wraps an FFmpeg output context for writing one file. open() creates the context and the file;
 * addStream() runs once per encoder before writeHeader(); writeEncodedPackets() passes encoder
 * output to the interleaver; finish() writes the trailer and closes the file. The context is the
 * only state; close() frees it with its I/O and is run by open() and by the destructor.
 */
#include "QBTMediaFileWriter.h"

#include "VivuFFmpegSupport.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

QBTMediaFileWriter::~QBTMediaFileWriter()
{
    close();
}

void QBTMediaFileWriter::close()
{
    if (!m_context)
        return;
    if (m_context->pb)
        avio_closep(&m_context->pb);
    avformat_free_context(m_context);
    m_context = nullptr;
}

int QBTMediaFileWriter::open(const QString& path, const char* muxer)
{
    VivuFFmpegQuietLibraries();
    close();
    // The explicit "file:" prefix keeps FFmpeg from reading a path as another protocol's URL.
    const QByteArray url = QByteArrayLiteral("file:") + QFile::encodeName(path);
    int status = avformat_alloc_output_context2(&m_context, nullptr, muxer, url.constData());
    if (status < 0)
        return status;
    // The fast-start pass reads the file again through the context's own I/O: files alone there too.
    m_context->protocol_whitelist = av_strdup("file");
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The option limits this open to the file protocol as well; avio_open2 consumes the options it
    // recognises, and the dictionary is freed either way.
    status = avio_open2(&m_context->pb, url.constData(), AVIO_FLAG_WRITE, nullptr, &options);
    av_dict_free(&options);
    return status < 0 ? status : 0;
}

bool QBTMediaFileWriter::wantsGlobalHeader() const
{
    return m_context && (m_context->oformat->flags & AVFMT_GLOBALHEADER);
}

AVStream* QBTMediaFileWriter::addStream(const AVCodecContext* encoder, int* status)
{
    AVStream* stream = avformat_new_stream(m_context, nullptr);
    if (!stream) {
        *status = AVERROR(ENOMEM);
        return nullptr;
    }
    *status = avcodec_parameters_from_context(stream->codecpar, encoder);
    if (*status < 0)
        return nullptr;
    // The muxer may change the stream's time base when the header is written, which is why packets
    // are rescaled to stream->time_base when they are written.
    stream->time_base = encoder->time_base;
    return stream;
}

int QBTMediaFileWriter::writeHeader(bool fastStart)
{
    AVDictionary* options = nullptr;
    if (fastStart)
        av_dict_set(&options, "movflags", "+faststart", 0);
    const int status = avformat_write_header(m_context, &options);
    av_dict_free(&options);
    if (status < 0)
        return status;
    m_headerWritten = true;
    return 0;
}

int QBTMediaFileWriter::writeEncodedPackets(AVCodecContext* encoder, AVStream* stream)
{
    VivuAVPacketPtr packet(av_packet_alloc());
    if (!packet)
        return AVERROR(ENOMEM);
    while (true) {
        const int received = avcodec_receive_packet(encoder, packet.get());
        // EAGAIN means the encoder wants more input and EOF that a flush is complete; both end
        // this round normally.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return 0;
        if (received < 0)
            return received;
        av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const int written = av_interleaved_write_frame(m_context, packet.get());
        if (written < 0)
            return written;
    }
}

int QBTMediaFileWriter::finish()
{
    if (!m_context || !m_headerWritten)
        return AVERROR(EINVAL);
    int status = av_write_trailer(m_context);
    // Cleared before the close, so a second finish() answers EINVAL.
    m_headerWritten = false;
    if (m_context->pb) {
        avio_flush(m_context->pb);
        const int written = m_context->pb->error;
        const int closed = avio_closep(&m_context->pb);
        if (status >= 0)
            status = written < 0 ? written : closed;
    }
    return status < 0 ? status : 0;
}
