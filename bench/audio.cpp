// Audio cache renders: an audio element writes the cache of its sound source on its render thread and
// describes it (waiting for the write), against a plain copy of the same file in the same run.
//
//   WAV source: 60 s of 44.1 kHz 16-bit stereo (10.6 MB) in an audio layer. Target: at most 1.5x the copy.
//   Movie source: the same minute as the sound of a small movie in a movie layer, against decoding its
//   audio stream with FFmpeg alone (open, read, decode every packet, no output). Reported.
//
//   bench_audio --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//
// The sound and the movie are made at start-up by the ffmpeg tool in a temporary folder.

#include "PlinthBenchMedia.h"
#include "PlinthBenchReporter.h"
#include "PlinthFFmpegDecode.h"
#include "VivuAudioElement.h"
#include "VivuAudioLayer.h"
#include "VivuAVFMovieSourceNode.h"
#include "VivuMovieLayer.h"
#include "VivuRenderTypes.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

const QString& minuteOfMovie()
{
    static const QString path = PlinthBenchMakeWithFFmpeg(
        QStringLiteral("minute.mkv"),
        {"-f", "lavfi", "-i", "testsrc2=size=32x24:rate=5:duration=60", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=60", "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast",
         "-c:a", "aac"});
    return path;
}

// A screen holding an audio element with one sublayer.
struct AudioScreen {
    std::shared_ptr<VivuTiledPatch> screen = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<VivuAudioElement> element = std::make_shared<VivuAudioElement>();
    AudioScreen()
    {
        VivuRenderRegisterTypes();
        ZWLogSetStandardErrorEnabled(false);
        screen->setFramesPerSecond(24);
        screen->setDurationInFrames(24 * 60);
        element->initWithName(QStringLiteral("bench"));
        screen->addLayer(element);
    }
};

void renderEveryIteration(benchmark::State& state, AudioScreen& s)
{
    for (auto _ : state) {
        s.element->invalidateCaches();
        const QVariantList described = s.element->describeAudioStartingAtPatchTime(0);
        if (described.size() != 1) {
            state.SkipWithError("nothing was described");
            return;
        }
    }
}

void ElementCacheFromWAV(benchmark::State& state)
{
    if (PlinthBenchMinuteOfStereoWAV().isEmpty()) {
        state.SkipWithError("the ffmpeg tool could not make the sound");
        return;
    }
    AudioScreen s;
    auto layer = VivuLayer::create<VivuAudioLayer>(QStringLiteral("minute"));
    if (!layer->loadAudioFromPath(PlinthBenchMinuteOfStereoWAV())) {
        state.SkipWithError("the sound did not load");
        return;
    }
    s.element->addContentLayers({layer}, 0);
    renderEveryIteration(state, s);
}

void PlainCopyOfTheWAV(benchmark::State& state)
{
    if (PlinthBenchMinuteOfStereoWAV().isEmpty()) {
        state.SkipWithError("the ffmpeg tool could not make the sound");
        return;
    }
    const QString target = PlinthBenchMediaPath(QStringLiteral("copy.wav"));
    for (auto _ : state) {
        QFile::remove(target);
        if (!QFile::copy(PlinthBenchMinuteOfStereoWAV(), target)) {
            state.SkipWithError("the copy failed");
            return;
        }
    }
}

void ElementCacheFromMovie(benchmark::State& state)
{
    if (minuteOfMovie().isEmpty()) {
        state.SkipWithError("the ffmpeg tool could not make the movie");
        return;
    }
    AudioScreen s;
    auto layer = VivuLayer::create<VivuMovieLayer>(QStringLiteral("movie"));
    if (!layer->movieNode()->loadMovieFromPath(minuteOfMovie())) {
        state.SkipWithError("the movie did not load");
        return;
    }
    s.element->addContentLayers({layer}, 0);
    renderEveryIteration(state, s);
}

void PlainAudioDecodeOfTheMovie(benchmark::State& state)
{
    if (minuteOfMovie().isEmpty()) {
        state.SkipWithError("the ffmpeg tool could not make the movie");
        return;
    }
    for (auto _ : state) {
        qint64 samples = 0;
        if (!PlinthFFmpegDecodeEveryFrame(minuteOfMovie(), AVMEDIA_TYPE_AUDIO, 0,
                                          [&](const AVFrame& frame) { samples += frame.nb_samples; })) {
            state.SkipWithError("the movie did not open");
            return;
        }
        state.counters["samples"] = double(samples);
    }
}

BENCHMARK(ElementCacheFromWAV)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainCopyOfTheWAV)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ElementCacheFromMovie)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainAudioDecodeOfTheMovie)->Unit(benchmark::kMillisecond)->UseRealTime();

void printSummary(const PlinthBenchReporter& reporter)
{
    const double wav = reporter.realTime("ElementCacheFromWAV");
    const double copy = reporter.realTime("PlainCopyOfTheWAV");
    if (wav > 0 && copy > 0)
        std::printf("audio element cache from a 60 s WAV / plain copy: %.2fx (target: at most 1.5x)\n", wav / copy);
    const double movie = reporter.realTime("ElementCacheFromMovie");
    const double decode = reporter.realTime("PlainAudioDecodeOfTheMovie");
    if (movie > 0 && decode > 0)
        std::printf("audio element cache from a movie / FFmpeg audio decode alone: %.2fx\n", movie / decode);
}

} // namespace

int main(int argc, char** argv)
{
    return PlinthBenchMain(argc, argv, printSummary);
}
