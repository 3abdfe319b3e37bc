/*
 * Runs the ffmpeg command-line tool as a child process, both to make test movies on demand and to
 * decode reference frames. runTool is the shared runner. testMovie remembers each movie it made by
 * name, in one temporary folder that lasts for the whole process. ffmpegFrames asks for chosen
 * frames as raw BGRA on standard output and slices them apart.
 */
#include "MovieTestSupport.h"

#include <QDir>
#include <algorithm>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

QByteArray runTool(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to 10 s for the tool to start and 2 min for it to finish. A timeout or a crash
    // reports −1, and whatever output was read is still returned.
    const bool ran = process.waitForStarted(10000) && process.waitForFinished(120000);
    if (exitCode)
        *exitCode = ran && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

QString testMovie(const QString& name, const QStringList& ffmpegArguments)
{
    // Function-local statics are made on first use, and the folder is removed when the process
    // ends, so all tests in one run share the movies.
    static QTemporaryDir folder;
    static QHash<QString, QString> made;
    const auto found = made.constFind(name);
    // Movies are keyed by name only: a later request under the same name gets the first movie,
    // whatever its arguments.
    if (found != made.constEnd())
        return found.value();
    const QString path = folder.filePath(name);
    QStringList arguments = {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                             QStringLiteral("-y")};
    arguments += ffmpegArguments;
    arguments += {QStringLiteral("-fflags"), QStringLiteral("+bitexact"), QStringLiteral("-threads"),
                  QStringLiteral("1"), path};
    int exitCode = 0;
    runTool(QStringLiteral("ffmpeg"), arguments, &exitCode);
    // A failed run is not remembered, so a later request tries ffmpeg again.
    if (exitCode != 0 || !QFile::exists(path)) {
        ADD_FAILURE() << "ffmpeg could not make the test movie " << name.toStdString() << " ("
                      << arguments.join(QLatin1Char(' ')).toStdString() << ")";
        return QString();
    }
    made.insert(name, path);
    return path;
}

QString testMovie10Seconds()
{
    return testMovie(QStringLiteral("testsrc-640x360-25fps-10s.mp4"),
                     {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc2=size=640x360:rate=25:duration=10"), QStringLiteral("-c:v"),
                      QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                      QStringLiteral("-g"), QStringLiteral("50"), QStringLiteral("-pix_fmt"),
                      QStringLiteral("yuv420p")});
}

QMap<int, QByteArray> ffmpegFrames(const QString& moviePath, const QList<int>& indexes, qsizetype frameBytes)
{
    QList<int> sorted = indexes;
    // The select filter outputs frames in movie order, so the n-th slice belongs to the n-th
    // smallest index. Example: indexes {7, 2} give eq(n\,2)+eq(n\,7), and the first frameBytes
    // bytes are frame 2.
    std::sort(sorted.begin(), sorted.end());
    QStringList terms;
    for (int index : sorted)
        terms.append(QStringLiteral("eq(n\\,%1)").arg(index));
    int exitCode = 0;
    const QByteArray frames = runTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"),
         moviePath, QStringLiteral("-vf"), QStringLiteral("select=") + terms.join(QLatin1Char('+')),
         QStringLiteral("-vsync"), QStringLiteral("0"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
         QStringLiteral("-pix_fmt"), QStringLiteral("bgra"), QStringLiteral("pipe:1")},
        &exitCode);
    QMap<int, QByteArray> result;
    // An output of any other length, such as when an index lies past the last frame or is listed
    // twice, gives an empty map rather than a partial one.
    if (exitCode != 0 || frames.size() != frameBytes * sorted.size())
        return result;
    for (qsizetype i = 0; i < sorted.size(); ++i)
        result.insert(sorted[i], frames.mid(i * frameBytes, frameBytes));
    return result;
}
