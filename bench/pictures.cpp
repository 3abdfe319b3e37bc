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
#include "PlinthFFmpegDecode.h"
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
    for (auto _ : state) {
        std::vector<uint8_t> pixels;
        SwsContext* scaler = nullptr;
        int converted = 0;
        const bool decoded = PlinthFFmpegDecodeEveryFrame(benchmarkMovie(), AVMEDIA_TYPE_VIDEO, 0, [&](const AVFrame& frame) {
            const int width = frame.width, height = frame.height;
            pixels.resize(size_t(width) * size_t(height) * 4);
            scaler = sws_getCachedContext(scaler, width, height, AVPixelFormat(frame.format), width, height,
                                          AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
            int strides[4] = {width * 4, 0, 0, 0};
            sws_scale(scaler, frame.data, frame.linesize, 0, height, planes, strides);
            ++converted;
        });
        sws_freeContext(scaler);
        if (!decoded) {
            state.SkipWithError("the movie did not open");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
        state.counters["decoded"] = converted;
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
