// Movie files opened by movie layers (VivuMovieFile, FFmpeg's demuxers and decoders): any input either
// opens or is refused; frames are decoded forward, backwards, far ahead and past the end, none beyond the
// platform's image limits, and the sound is written as a WAV file inside the sandbox.
//
//   fuzz_movie -max_len=262144 corpus tests/fixtures/hostile/movie

#include "KMPlatform.h"
#include "VivuMovieFile.h"
#include "ZWCGBitmap.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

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
    // Nothing may appear beside the input but the sound.
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QString& item : QDir(sandbox.path()).entryList(all)) {
        if (item != QLatin1String("input.movie") && item != QLatin1String("sound.wav"))
            abort();
    }
    return 0;
}
