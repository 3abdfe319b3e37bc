// Media conversions against the ffmpeg program making the same conversion, in the same run, with the
// same encoders and settings (its own thread counts, as the application's):
//
//   Movie: a 10 s, 30 fps, 1920 × 1080 H.264 movie with stereo AAC sound, imported and converted by
//   QBTVideoImporter (load, conversion to 1280 × 720 H.264 capped at 3.3 × 2^20 bit/s with AAC at
//   128 kbit/s, fast start, the finished file checked) against
//   `ffmpeg -i … -vf scale=1280:720 -c:v libx264 -maxrate 3460300 -bufsize 3460300 -c:a aac -b:a 128000
//   -movflags +faststart …`. Target: at most 1.3x.
//   Sound: 60 s of 44.1 kHz 16-bit stereo WAV through ConvertWAVFileToAAC against
//   `ffmpeg -i … -c:a aac -b:a 131072 ….m4a`. Target: at most 1.3x.
//
//   bench_media_conversion --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
//
// The movie and the sound are made at start-up by the ffmpeg tool in a temporary folder.

#include "ConvertWAVFileToAAC.h"
#include "PlinthBenchMedia.h"
#include "PlinthBenchReporter.h"
#include "QBTVideoImporter.h"
#include "VivuRenderTypes.h"
#include "ZWLog.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <future>

namespace {

const QString& tenSecondsOfHD()
{
    static const QString path = PlinthBenchMakeWithFFmpeg(
        QStringLiteral("hd.mp4"),
        {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=10", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=10", "-ac", "2", "-c:v", "libx264", "-preset", "veryfast",
         "-pix_fmt", "yuv420p", "-c:a", "aac"});
    return path;
}

void ImporterConversion(benchmark::State& state)
{
    VivuRenderRegisterTypes();
    ZWLogSetStandardErrorEnabled(false);
    if (tenSecondsOfHD().isEmpty()) {
        state.SkipWithError("the ffmpeg tool could not make the movie");
        return;
    }
    const QString output = PlinthBenchMediaPath(QStringLiteral("converted.mp4"));
    for (auto _ : state) {
        QBTVideoImporter importer(tenSecondsOfHD());
        std::promise<bool> done;
        importer.writeFileToPath(output, QBTVideoImporter::kAppFormat,
                                 [&done](bool success, const std::optional<ZWError>&) { done.set_value(success); });
        if (!done.get_future().get()) {
            state.SkipWithError("the conversion failed");
            return;
        }
    }
}

void FFmpegConversion(benchmark::State& state)
{
    if (tenSecondsOfHD().isEmpty()) {
        state.SkipWithError("the ffmpeg tool could not make the movie");
        return;
    }
    const QString output = PlinthBenchMediaPath(QStringLiteral("ffmpeg.mp4"));
    for (auto _ : state) {
        if (!PlinthBenchRunFFmpeg({"-i", tenSecondsOfHD(), "-vf", "scale=1280:720", "-c:v", "libx264", "-maxrate", "3460300",
                        "-bufsize", "3460300", "-c:a", "aac", "-b:a", "128000", "-movflags", "+faststart", output})) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}

void AACConversion(benchmark::State& state)
{
    ZWLogSetStandardErrorEnabled(false);
    if (PlinthBenchMinuteOfStereoWAV().isEmpty()) {
        state.SkipWithError("the ffmpeg tool could not make the sound");
        return;
    }
    const QString output = PlinthBenchMediaPath(QStringLiteral("minute.m4a"));
    for (auto _ : state) {
        if (!ConvertWAVFileToAAC(PlinthBenchMinuteOfStereoWAV(), output, nullptr)) {
            state.SkipWithError("the conversion failed");
            return;
        }
    }
}

void FFmpegAACConversion(benchmark::State& state)
{
    if (PlinthBenchMinuteOfStereoWAV().isEmpty()) {
        state.SkipWithError("the ffmpeg tool could not make the sound");
        return;
    }
    const QString output = PlinthBenchMediaPath(QStringLiteral("ffmpeg.m4a"));
    for (auto _ : state) {
        if (!PlinthBenchRunFFmpeg({"-i", PlinthBenchMinuteOfStereoWAV(), "-c:a", "aac", "-b:a", "131072", output})) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}

BENCHMARK(ImporterConversion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(FFmpegConversion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(AACConversion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FFmpegAACConversion)->Unit(benchmark::kMillisecond)->UseRealTime();

void printSummary(const PlinthBenchReporter& reporter)
{
    const double movie = reporter.realTime("ImporterConversion");
    const double movieBaseline = reporter.realTime("FFmpegConversion");
    if (movie > 0 && movieBaseline > 0)
        std::printf("10 s 1920 x 1080 movie converted: %.2f s, ffmpeg %.2f s: %.2fx (target: at most 1.3x)\n", movie,
                    movieBaseline, movie / movieBaseline);
    const double sound = reporter.realTime("AACConversion");
    const double soundBaseline = reporter.realTime("FFmpegAACConversion");
    if (sound > 0 && soundBaseline > 0)
        std::printf("60 s stereo WAV to AAC: %.0f ms, ffmpeg %.0f ms: %.2fx (target: at most 1.3x)\n", sound * 1000,
                    soundBaseline * 1000, sound / soundBaseline);
}

} // namespace

int main(int argc, char** argv)
{
    return PlinthBenchMain(argc, argv, printSummary);
}
