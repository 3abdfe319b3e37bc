// Movie files opened by movie layers (VivuMovieFile, FFmpeg's demuxers and decoders): any input either
// opens or is refused; frames are decoded forward, backwards, far ahead and past the end, none beyond the
// platform's image limits, and the sound is written as a WAV file inside the sandbox. The import check
// runs on every input: it answers, with an error exactly when the movie does not load. Short, small
// movies are converted too: a conversion that reports success leaves a movie that passes the check, one
// that fails leaves nothing.
//
//   fuzz_movie -max_len=262144 corpus tests/fixtures/hostile/movie

#include "KMPlatform.h"
#include "QBTVideoImporter.h"
#include "VivuMovieFile.h"
#include "ZWCGBitmap.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <future>

namespace {
// Movies converted: at most this long and this large, which keeps each input fast.
constexpr double kConvertedSeconds = 1;
constexpr int kConvertedSide = 320;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool setUp = [] {
        ZWLogSetStandardErrorEnabled(false);
        // The same checks, at a size that keeps fuzzing fast.
        KMPlatformSettings settings = KMPlatformGetSettings();
        settings.maxImageBytes = 64 * 1024 * 1024;
        KMPlatformSetSettings(settings);
        return true;
    }();
    (void)setUp;

    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 0;
    const QString path = sandbox.filePath(QStringLiteral("input.movie"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QString why;
    if (std::unique_ptr<VivuMovieFile> movie = VivuMovieFile::open(path, &why)) {
        for (const double seconds : {0.0, 0.5, 0.04, 1e9, 3.0, -1.0}) {
            const std::shared_ptr<ZWCGBitmap> frame = movie->copyFrameAtTime(seconds, &why);
            if (frame && uint64_t(frame->pixelsWide()) * frame->pixelsHigh() * 4 > KMPlatformGetSettings().maxImageBytes)
                abort();
        }
        movie->writeAudioToWAVFile(sandbox.filePath(QStringLiteral("sound.wav")), nullptr);
    }

    QBTVideoImporter importer(path);
    ZWError error;
    const bool compatible = importer.checkForCompatibilityWithFormats(QBTVideoImporter::kAppFormat, &error);
    if (compatible ? !error.isNull() || !importer.movieNode() : error.isNull() != bool(importer.movieNode()))
        abort();
    const QString converted = sandbox.filePath(QStringLiteral("converted.mp4"));
    const VivuAVFMovieSourceNodePtr node = importer.movieNode();
    const VivuMovieFile* movie = node ? node->movieFile() : nullptr;
    if (movie && node->durationInSecs() <= kConvertedSeconds && movie->frameSize().width() <= kConvertedSide &&
        movie->frameSize().height() <= kConvertedSide) {
        std::promise<bool> done;
        importer.writeFileToPath(converted, QBTVideoImporter::kAppFormat,
                                 [&done](bool success, const std::optional<ZWError>&) { done.set_value(success); });
        const bool success = done.get_future().get();
        if (success != QFile::exists(converted))
            abort();
        if (success && !QBTVideoImporter(converted).checkForCompatibilityWithFormats(QBTVideoImporter::kAppFormat, nullptr))
            abort();
    }

    // Nothing may appear beside the input but the sound and the converted movie.
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QString& item : QDir(sandbox.path()).entryList(all)) {
        if (item != QLatin1String("input.movie") && item != QLatin1String("sound.wav") &&
            item != QLatin1String("converted.mp4"))
            abort();
    }
    return 0;
}
