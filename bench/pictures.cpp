// Movie playback speed: the 250 frames of a 640 × 360, 25 fps, 10 s H.264 movie shown in order through
// the movie node (setTimeInSource, each frame into a new bitmap of the platform's format), against a
// plain libavcodec loop over the same file in the same run (open, read, decode, convert every frame to
// BGRA with libswscale into one buffer). Both open the file once per iteration, decode with FFmpeg's
// automatic thread count and convert with the same filter. Target: the node within 1.3x the loop, by
// wall time (decoding runs on several threads), medians when repeated; interleave the repetitions so
// that both see the same load on a shared machine:
//
//   bench_pictures --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//
// Also measured: 50 seeks to random times (a fixed seed) through setTimeInSource.
//
// The movie is made at start-up by the ffmpeg tool (libx264, default settings but a key frame every 2 s,
// as streaming encoders do; seeks decode from the key frame before their time) in a temporary folder.

#include "PlinthBenchReporter.h"
#include "VivuAVFMovieSourceNode.h"
#include "VivuMovieFile.h"
#include "VivuRenderTypes.h"
#include "ZWCGBitmap.h"

#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kFrames = 250;
constexpr double kFrameRate = 25;
constexpr int kRandomSeeks = 50;

QTemporaryDir& movieFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// The benchmark movie, made on first use; empty when ffmpeg is missing or fails.
const QString& benchmarkMovie()
{
    static const QString path = [] {
        const QString file = movieFolder().filePath(QStringLiteral("bench-640x360-25fps-10s.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                      "testsrc2=size=640x360:rate=25:duration=10", "-c:v", "libx264", "-g", "50", "-pix_fmt", "yuv420p", file});
        if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
            return QString();
        return file;
    }();
    return path;
}

void MovieNodeInOrder(benchmark::State& state)
{
    VivuRenderRegisterTypes();
    if (benchmarkMovie().isEmpty()) {
        state.SkipWithError("the ffmpeg tool could not make the movie");
        return;
    }
    for (auto _ : state) {
        auto node = ZWStreamNode::create<VivuAVFMovieSourceNode>(QStringLiteral("movie"));
        if (!node->loadMovieFromPath(benchmarkMovie())) {
            state.SkipWithError("the movie did not open");
            return;
        }
        for (int frame = 0; frame < kFrames; ++frame) {
            node->setTimeInSource(frame / kFrameRate);
            benchmark::DoNotOptimize(node->kmPixelBuffer());
        }
        state.counters["decoded"] = double(node->movieFile()->decodedFrameCount());
        state.counters["seeks"] = double(node->movieFile()->seekCount());
    }
}

void PlainDecodeAndConvert(benchmark::State& state)
{
    if (benchmarkMovie().isEmpty()) {
        state.SkipWithError("the ffmpeg tool could not make the movie");
        return;
    }
    const QByteArray url = QByteArrayLiteral("file:") + benchmarkMovie().toUtf8();
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, url.constData(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0) {
            state.SkipWithError("the movie did not open");
            return;
        }
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
        decoder->thread_count = 0;
        avcodec_open2(decoder, codec, nullptr);
        const int width = decoder->width, height = decoder->height;
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        SwsContext* scaler = nullptr;
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        int converted = 0;
        bool draining = false;
        while (true) {
            const int received = avcodec_receive_frame(decoder, frame);
            if (received == 0) {
                scaler = sws_getCachedContext(scaler, width, height, AVPixelFormat(frame->format), width, height,
                                              AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
                int strides[4] = {width * 4, 0, 0, 0};
                sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides);
                ++converted;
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
        benchmark::DoNotOptimize(pixels.data());
        state.counters["decoded"] = converted;
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
}

void MovieNodeRandomSeeks(benchmark::State& state)
{
    VivuRenderRegisterTypes();
    if (benchmarkMovie().isEmpty()) {
        state.SkipWithError("the ffmpeg tool could not make the movie");
        return;
    }
    auto node = ZWStreamNode::create<VivuAVFMovieSourceNode>(QStringLiteral("movie"));
    if (!node->loadMovieFromPath(benchmarkMovie())) {
        state.SkipWithError("the movie did not open");
        return;
    }
    std::mt19937 random(22);
    std::uniform_int_distribution<int> frames(0, kFrames - 1);
    for (auto _ : state) {
        for (int i = 0; i < kRandomSeeks; ++i) {
            node->setTimeInSource(frames(random) / kFrameRate);
            benchmark::DoNotOptimize(node->kmPixelBuffer());
        }
    }
    state.counters["seeks"] = double(node->movieFile()->seekCount());
}

BENCHMARK(MovieNodeInOrder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainDecodeAndConvert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MovieNodeRandomSeeks)->Unit(benchmark::kMillisecond)->UseRealTime();

void printSummary(const PlinthBenchReporter& reporter)
{
    const double node = reporter.realTime("MovieNodeInOrder");
    const double baseline = reporter.realTime("PlainDecodeAndConvert");
    if (node > 0 && baseline > 0)
        std::printf("movie node in order / plain decode-and-convert loop: %.2fx (target: at most 1.3x)\n",
                    node / baseline);
    const double seeks = reporter.realTime("MovieNodeRandomSeeks");
    if (seeks > 0)
        std::printf("%d random seeks: %.1f ms (%.2f ms a seek)\n", kRandomSeeks, seeks * 1e3,
                    seeks * 1e3 / kRandomSeeks);
}

} // namespace

int main(int argc, char** argv)
{
    return PlinthBenchMain(argc, argv, printSummary);
}
