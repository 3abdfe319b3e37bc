/*
 * Makes benchmark media by running the ffmpeg tool into one temporary folder, which a
 * function-local static creates on first use and removes at program exit. The stereo WAV path is
 * computed once and then cached.
 */
#include "PlinthBenchMedia.h"

#include <QProcess>
#include <QTemporaryDir>

QString PlinthBenchMediaPath(const QString& name)
{
    static QTemporaryDir folder;
    return folder.filePath(name);
}

bool PlinthBenchRunFFmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
    // Waits up to ten minutes; a timeout, a crash or a nonzero exit code all count as failure.
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

QString PlinthBenchMakeWithFFmpeg(const QString& name, const QStringList& arguments)
{
    const QString file = PlinthBenchMediaPath(name);
    return PlinthBenchRunFFmpeg(arguments + QStringList{file}) ? file : QString();
}

const QString& PlinthBenchMinuteOfStereoWAV()
{
    static const QString path = PlinthBenchMakeWithFFmpeg(
        QStringLiteral("minute.wav"),
        {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=60", "-ac", "2", "-c:a", "pcm_s16le"});
    return path;
}
