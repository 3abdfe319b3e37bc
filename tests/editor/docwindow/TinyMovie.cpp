/*
 * Writes a short MP4 file of MPEG-4 Part 2 video with FFmpeg, for tests that need a real movie
 * file. The muxer context, encoder, frame and packet are each held by a `std::unique_ptr`, so
 * every early `return fail(...)` frees whatever exists so far. The steps must run in this order:
 * configure and open the encoder, copy its parameters to the stream, open the output file and
 * write the header. Then each frame is filled, sent and drained, the encoder is flushed and
 * drained again, and the trailer is written last.
 */
#include "TinyMovie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <QByteArray>
#include <memory>

namespace {

// Closes the output file only when `avio_open` has already set `pb`, so a failure before the file
// is opened frees just the context.
struct FormatContextDeleter {
    void operator()(AVFormatContext* context) const
    {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

// Builds either "step" or "step: <libav message>", adding the message only for negative codes. The
// default code 0 means there is no libav error to report. It always returns false, so callers can
// write `return fail(...)`.
bool fail(QString* why, const char* step, int code = 0)
{
    if (why) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        if (code < 0)
            av_strerror(code, text, sizeof text);
        *why = QString::fromLatin1(step) + (code < 0 ? QStringLiteral(": ") + QString::fromLatin1(text) : QString());
    }
    return false;
}

} // namespace

bool writeTinyMPEG4PartTwoMovie(const QString& path, int width, int height, int frames, QString* why)
{
    const QByteArray file = path.toLocal8Bit();
    AVFormatContext* raw = nullptr;
    // The "mp4" name picks the muxer whatever the path's extension. A negative result or a null
    // context both count as failure.
    if (avformat_alloc_output_context2(&raw, nullptr, "mp4", file.constData()) < 0 || !raw)
        return fail(why, "no MP4 muxer");
    // From here on, every return frees the context through `FormatContextDeleter`.
    std::unique_ptr<AVFormatContext, FormatContextDeleter> format(raw);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec)
        return fail(why, "no MPEG-4 encoder");
    AVStream* stream = avformat_new_stream(format.get(), nullptr);
    // `avcodec_free_context` takes a pointer to the pointer, so a lambda adapts it to the deleter
    // signature.
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> encoder(avcodec_alloc_context3(codec),
                                                                       [](AVCodecContext* c) { avcodec_free_context(&c); });
    if (!stream || !encoder)
        return fail(why, "no stream");
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    // A time base of 1/10 with 10 frames a second makes each pts step one tenth of a second, so
    // frame i gets pts i.
    encoder->time_base = AVRational{1, 10};
    encoder->framerate = AVRational{10, 1};
    encoder->bit_rate = 200000;
    // MP4 wants codec headers in the stream's extradata, and this flag must be set before
    // `avcodec_open2` for the encoder to produce them there.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(encoder.get(), codec, nullptr);
    if (code < 0)
        return fail(why, "encoder", code);
    // Copying after `avcodec_open2` carries the extradata the encoder produced into the stream.
    // The muxer may change `stream->time_base` in `avformat_write_header`, which is why `drain`
    // rescales every packet.
    avcodec_parameters_from_context(stream->codecpar, encoder.get());
    stream->time_base = encoder->time_base;
    if ((code = avio_open(&format->pb, file.constData(), AVIO_FLAG_WRITE)) < 0)
        return fail(why, "open", code);
    if ((code = avformat_write_header(format.get(), nullptr)) < 0)
        return fail(why, "header", code);

    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    frame->format = encoder->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return fail(why, "frame");
    // Pulls every packet the encoder has ready, converts its timestamps to the stream's time base,
    // and writes it. EAGAIN means more input is needed and EOF means the flush is complete; both
    // end the loop with 0. Any other negative code is returned to the caller.
    const auto drain = [&]() -> int {
        int result = 0;
        while ((result = avcodec_receive_packet(encoder.get(), packet.get())) >= 0) {
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if ((result = av_interleaved_write_frame(format.get(), packet.get())) < 0)
                return result;
        }
        return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 0 : result;
    };
    for (int i = 0; i < frames; ++i) {
        // The encoder may still hold a reference to the previous frame's buffers, so the frame is
        // made writable before it is overwritten.
        av_frame_make_writable(frame.get());
        // A grey level that changes from frame to frame, neutral colour.
        for (int y = 0; y < height; ++y)
            memset(frame->data[0] + y * frame->linesize[0], 40 + 20 * i, size_t(width));
        // In 4:2:0, each chroma plane has half the width and half the height. A value of 128 is
        // zero chroma, so the picture stays grey.
        for (int y = 0; y < height / 2; ++y) {
            memset(frame->data[1] + y * frame->linesize[1], 128, size_t(width / 2));
            memset(frame->data[2] + y * frame->linesize[2], 128, size_t(width / 2));
        }
        frame->pts = i;
        if ((code = avcodec_send_frame(encoder.get(), frame.get())) < 0 || (code = drain()) < 0)
            return fail(why, "encode", code);
    }
    // Sending a null frame puts the encoder into flush mode. The following `drain` collects the
    // delayed packets until it reaches EOF.
    if ((code = avcodec_send_frame(encoder.get(), nullptr)) < 0 || (code = drain()) < 0)
        return fail(why, "flush", code);
    // The trailer writes the MP4 index, without which the file is incomplete.
    if ((code = av_write_trailer(format.get())) < 0)
        return fail(why, "trailer", code);
    return true;
}
