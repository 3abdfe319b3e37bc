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

#include "PlinthBenchReporter.h"
#include "VivuAudioElement.h"
#include "VivuAudioLayer.h"
#include "VivuAVFMovieSourceNode.h"
#include "VivuMovieLayer.h"
#include "VivuRenderTypes.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

QTemporaryDir& soundFolder()
{
    static QTemporaryDir folder;
    return folder;
}

QString makeWithFFmpeg(const QString& name, const QStringList& arguments)
{
    const QString file = soundFolder().filePath(name);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments + QStringList{file});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return QString();
    return file;
}

const QString& minuteOfSound()
{
    static const QString path = makeWithFFmpeg(
        QStringLiteral("minute.wav"), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=60", "-ac", "2",
                                       "-c:a", "pcm_s16le"});
    return path;
}

const QString& minuteOfMovie()
{
    static const QString path = makeWithFFmpeg(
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
    if (minuteOfSound().isEmpty()) {
        state.SkipWithError("the ffmpeg tool could not make the sound");
        return;
    }
    AudioScreen s;
    auto layer = VivuLayer::create<VivuAudioLayer>(QStringLiteral("minute"));
    if (!layer->loadAudioFromPath(minuteOfSound())) {
        state.SkipWithError("the sound did not load");
        return;
    }
    s.element->addContentLayers({layer}, 0);
    renderEveryIteration(state, s);
}

void PlainCopyOfTheWAV(benchmark::State& state)
{
    if (minuteOfSound().isEmpty()) {
        state.SkipWithError("the ffmpeg tool could not make the sound");
        return;
    }
    const QString target = soundFolder().filePath(QStringLiteral("copy.wav"));
    for (auto _ : state) {
        QFile::remove(target);
        if (!QFile::copy(minuteOfSound(), target)) {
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
    const QByteArray url = QByteArrayLiteral("file:") + minuteOfMovie().toUtf8();
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, url.constData(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0) {
            state.SkipWithError("the movie did not open");
            return;
        }
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
        avcodec_open2(decoder, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        qint64 samples = 0;
        bool draining = false;
        while (true) {
            const int received = avcodec_receive_frame(decoder, frame);
            if (received == 0) {
                samples += frame->nb_samples;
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
        state.counters["samples"] = double(samples);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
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
