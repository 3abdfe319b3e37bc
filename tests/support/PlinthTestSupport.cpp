/*
 * Locates the test data folders, compares generated bytes and file trees with golden copies (or
 * rewrites them when PLINTH_UPDATE_GOLDEN=1), reads fixtures, checks JavaScript with node and
 * hands out fixed export folders guarded by lock files. PlinthCompareGoldenFiles reads the golden
 * tree with PlinthFilesBelow and calls PlinthCompareGolden for each file whose bytes differ, so
 * that message names the line of the first difference. PlinthFixedExportFolder takes its lock
 * before it empties the folder, and empties it again when the object dies, only while it holds the
 * lock.
 */
#include "PlinthTestSupport.h"

#include "PlinthResourceDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifndef PLINTH_TEST_SOURCE_DIR
#define PLINTH_TEST_SOURCE_DIR ""
#endif

namespace {

// An environment variable, when set, wins over the source tree. With it unset,
// folder("PLINTH_TEST_FIXTURES", "fixtures", "a/b.png") gives "<source dir>/fixtures/a/b.png"; an
// empty `relative` gives the base with no trailing slash.
QString folder(const char* env, const char* fallback, const QString& relative)
{
    QString base = qEnvironmentVariable(env);
    if (base.isEmpty())
        base = QStringLiteral(PLINTH_TEST_SOURCE_DIR) + QLatin1Char('/') + QLatin1String(fallback);
    return relative.isEmpty() ? base : base + QLatin1Char('/') + relative;
}

} // namespace

QString PlinthFixturePath(const QString& relative)
{
    return folder("PLINTH_TEST_FIXTURES", "fixtures", relative);
}

QList<std::pair<QString, QByteArray>> PlinthReadFixtureFiles(const QString& relative, const QString& pattern)
{
    const QDir dir(PlinthFixturePath(relative));
    QList<std::pair<QString, QByteArray>> files;
    // QDir::Name sorts the matches, so the pairs come in name order; a single unreadable file
    // makes the whole answer empty rather than partial.
    for (const QString& name : dir.entryList({pattern}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        files.append({name, file.readAll()});
    }
    return files;
}

QString PlinthGoldenPath(const QString& relative)
{
    return folder("PLINTH_TEST_GOLDEN", "golden", relative);
}

QString PlinthStubPath(const QString& relative)
{
    return folder("PLINTH_TEST_STUBS", "stubs", relative);
}

QString PlinthCompareGolden(const QString& relative, const QByteArray& actual)
{
    const QString path = PlinthGoldenPath(relative);
    // Update mode writes and reports success without comparing, making parent folders first so a
    // new golden file can sit in a new subfolder.
    if (qEnvironmentVariable("PLINTH_UPDATE_GOLDEN") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write golden file %1").arg(path);
        f.write(actual);
        return {};
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("golden file %1 is missing (run with PLINTH_UPDATE_GOLDEN=1)").arg(path);
    const QByteArray expected = f.readAll();
    if (expected == actual)
        return {};
    int line = 1;
    const qsizetype n = qMin(expected.size(), actual.size());
    qsizetype i = 0;
    for (; i < n && expected[i] == actual[i]; ++i)
        if (expected[i] == '\n')
            ++line;
    return QStringLiteral("%1 differs from the output at line %2").arg(path).arg(line);
}

namespace {

// A tree's own ".gitignore" would hide the golden tree's other files from the repository: it is kept as
// ".gitignore.golden".
QString goldenTreeName(const QString& path)
{
    // Only a file named exactly ".gitignore" at any depth is renamed; "x.gitignore" keeps its
    // name.
    return path == QLatin1String(".gitignore") || path.endsWith(QLatin1String("/.gitignore"))
        ? path + QStringLiteral(".golden")
        : path;
}

} // namespace

QString PlinthCompareGoldenFiles(const QString& relative, const QMap<QString, QByteArray>& files)
{
    const QString root = PlinthGoldenPath(relative);
    QMap<QString, QByteArray> actual;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        actual.insert(goldenTreeName(it.key()), it.value());
    if (qEnvironmentVariable("PLINTH_UPDATE_GOLDEN") == QLatin1String("1")) {
        // The old golden folder is deleted first, so files the export no longer writes do not
        // linger.
        QDir(root).removeRecursively();
        for (auto it = actual.constBegin(); it != actual.constEnd(); ++it) {
            const QString path = root + QLatin1Char('/') + it.key();
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
                return QStringLiteral("cannot write golden file %1").arg(path);
        }
        return {};
    }
    const QMap<QString, QByteArray> expected = PlinthFilesBelow(root);
    // An empty golden folder counts as missing, so an export that writes nothing can never match.
    if (expected.isEmpty())
        return QStringLiteral("golden folder %1 is missing (run with PLINTH_UPDATE_GOLDEN=1)").arg(root);
    QStringList differences;
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        if (!actual.contains(it.key()))
            differences.append(QStringLiteral("%1 is not written").arg(it.key()));
        else if (actual.value(it.key()) != it.value())
            differences.append(PlinthCompareGolden(relative + QLatin1Char('/') + it.key(), actual.value(it.key())));
    }
    for (const QString& path : actual.keys())
        if (!expected.contains(path))
            differences.append(QStringLiteral("%1 is written but not golden").arg(path));
    return differences.join(QLatin1Char('\n'));
}

void PlinthTestUseProjectFonts()
{
    const QString conf = QStringLiteral(PLINTH_RESOURCE_DIR) + QStringLiteral("/fonts/fonts.conf");
    // A FONTCONFIG_FILE already in the environment is left alone, and nothing happens when the
    // project's configuration is not there.
    if (QFileInfo::exists(conf) && qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        qputenv("FONTCONFIG_FILE", conf.toLocal8Bit());
}

QString PlinthCheckJavaScriptFunctionBody(const QString& body, const QString& parameters)
{
    const QString nodeTool = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (nodeTool.isEmpty())
        return QStringLiteral("node is needed (scripts/install-deps.sh installs nodejs)");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("draw.js"));
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1").arg(path);
    // Wrapping the body in a named function lets node accept statements such as `return` that are
    // only legal inside a function.
    file.write(QStringLiteral("function drawLayer(%1) {\n%2\n}\n").arg(parameters, body).toUtf8());
    file.close();
    QProcess process;
    // Merging the channels lets readAll return node's complaint from standard error too.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(nodeTool, {QStringLiteral("--check"), path});
    if (!process.waitForFinished(30000))
        return QStringLiteral("node --check did not finish");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromUtf8(process.readAll());
    return {};
}

QMap<QString, QByteArray> PlinthFilesBelow(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // QDir::Hidden takes dotfiles such as ".gitignore" as well; files that cannot be opened are
    // skipped without a word.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

namespace {

// The folder of the fixed export folders and their locks, made when missing.
QString fixedExportRoot()
{
    // A fixed path rather than a temporary one, so byte-for-byte exports are the same on every run
    // and in every checkout.
    const QString root = QStringLiteral("/tmp/plinthwork-golden-exports");
    QDir().mkpath(root);
    return root;
}

} // namespace

PlinthFixedExportFolder::PlinthFixedExportFolder(const QString& name)
    : m_path(fixedExportRoot() + QLatin1Char('/') + name)
    , m_lock(m_path + QStringLiteral(".lock"))
{
    // Only a lock of a process that is gone is stale: another run's export may take minutes.
    m_lock.setStaleLockTime(0);
    // Waits up to 15 minutes for another process to release the folder; on failure the folder is
    // left untouched and isHeld() is false.
    if (m_lock.tryLock(15 * 60 * 1000))
        QDir(m_path).removeRecursively();
}

PlinthFixedExportFolder::~PlinthFixedExportFolder()
{
    if (m_lock.isLocked())
        QDir(m_path).removeRecursively();
}
