/*
 * Decodes every frame of one stream with FFmpeg's send/receive API. It opens the file, picks the
 * best stream of the requested type, opens that stream's decoder and loops until the decoder is
 * drained, then frees the contexts it allocated.
 */
#include "PlinthFFmpegDecode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

bool PlinthFFmpegDecodeEveryFrame(const QString& path, int mediaType, int threadCount,
                                  const std::function<void(const AVFrame&)>& onFrame)
{
    const QByteArray url = QByteArrayLiteral("file:") + path.toUtf8();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, url.constData(), nullptr, nullptr) < 0)
        return false;
    // A failed stream probe becomes stream -1, which leaves codec and decoder null and takes the
    // failure branch below.
    const int stream = avformat_find_stream_info(format, nullptr) < 0
                           ? -1
                           : av_find_best_stream(format, AVMediaType(mediaType), -1, -1, nullptr, 0);
    const AVCodec* codec = stream < 0 ? nullptr : avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!decoder || avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) < 0) {
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        return false;
    }
    decoder->thread_count = threadCount;
    const bool opened = avcodec_open2(decoder, codec, nullptr) == 0;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool draining = false;
    // A received frame is handed over and the loop asks for another. EAGAIN means the decoder
    // needs input, so a packet is read; at end of file a null packet starts draining, and the next
    // EAGAIN or EOF after that ends the loop.
    while (opened) {
        const int received = avcodec_receive_frame(decoder, frame);
        if (received == 0) {
            onFrame(*frame);
            continue;
        }
        if (received != AVERROR(EAGAIN) || draining)
            break;
        if (av_read_frame(format, packet) < 0) {
            avcodec_send_packet(decoder, nullptr);
            draining = true;
            continue;
        }
        if (packet->stream_index == stream)
            avcodec_send_packet(decoder, packet);
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    // Reports only whether the decoder opened; read or decode errors partway through the file
    // still return true.
    return opened;
}
