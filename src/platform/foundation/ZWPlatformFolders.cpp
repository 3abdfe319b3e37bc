/*
 * Gives each standard folder either below an override root or from QStandardPaths, makes folders
 * one level at a time, and makes uniquely named temporary folders and files. The override root is
 * state shared by every caller, guarded by a mutex; `baseFolderOverride` is asked afresh on each
 * call, so a change of the root in code or in the environment applies to the next path asked for.
 * Temporary items are made in three steps: `templatePrefix` checks the prefix,
 * `prepareTemporaryBase` creates the base folder, and Qt then fills in the "XXXXXX" template.
 */
#include "ZWPlatformFolders.h"

#include "ZWStringFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

// Built once, on the first call, so its use does not depend on the order in which globals of
// different files are initialised.
QMutex& overrideMutex()
{
    static QMutex m;
    return m;
}

// Read and written only while `overrideMutex()` is held; empty means no root was set in code.
QString& overrideRoot()
{
    static QString root;
    return root;
}

// The path of one standard folder: under the override root when there is one, else the platform's.
QString folder(const char* overrideName, QStandardPaths::StandardLocation location)
{
    // The mutex is already released here. For example, the root "/r" and the name "Caches" give
    // "/r/Caches".
    const QString root = ZWPlatformFolders::baseFolderOverride();
    if (!root.isEmpty())
        return QDir::cleanPath(root + QLatin1Char('/') + QLatin1String(overrideName));
    return QStandardPaths::writableLocation(location);
}

QString templatePrefix(const QString& prefix, ZWError* error)
{
    // A refusal returns an empty string. That cannot be mistaken for a good prefix, because an
    // empty prefix becomes "Plinthwork" and is never empty itself.
    QString p = prefix.isEmpty() ? QStringLiteral("Plinthwork") : prefix;
    if (p.contains(QLatin1Char('/')) || p.contains(QChar(0)) || p == QLatin1String(".") ||
        p == QLatin1String("..")) {
        ZWError::set(error, kZWFoundationErrorDomain, kZWTemporaryItemError,
                     ZWFormat(QStringLiteral("The temporary name prefix \"%@\" is not a plain file name."), prefix));
        return {};
    }
    return p;
}

// Makes sure the temporary base exists (an override root is created on demand).
bool prepareTemporaryBase(QString* base, ZWError* error)
{
    *base = ZWPlatformFolders::temporaryPath();
    return ZWPlatformFolders::createFolder(*base, error);
}

} // namespace

QString ZWPlatformFolders::applicationSupportPath()
{
    return folder("Application Support", QStandardPaths::AppDataLocation);
}

QStringList ZWPlatformFolders::systemApplicationSupportPaths()
{
    const QString root = baseFolderOverride();
    if (!root.isEmpty())
        return {QDir::cleanPath(root + QStringLiteral("/System Application Support"))};
    QStringList paths = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    // Only the writable folder is dropped, leaving the other folders. When it is the only
    // location, the list comes back empty.
    paths.removeAll(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return paths;
}

QString ZWPlatformFolders::cachesPath()
{
    return folder("Caches", QStandardPaths::CacheLocation);
}

QString ZWPlatformFolders::documentsPath()
{
    return folder("Documents", QStandardPaths::DocumentsLocation);
}

QString ZWPlatformFolders::homePath()
{
    return folder("Home", QStandardPaths::HomeLocation);
}

QString ZWPlatformFolders::preferencesPath()
{
    return folder("Preferences", QStandardPaths::AppConfigLocation);
}

QString ZWPlatformFolders::temporaryPath()
{
    const QString root = baseFolderOverride();
    if (!root.isEmpty())
        return QDir::cleanPath(root + QStringLiteral("/tmp"));
    return QDir::tempPath();
}

void ZWPlatformFolders::setBaseFolderOverride(const QString& rootPath)
{
    QMutexLocker lock(&overrideMutex());
    // Made absolute now, so a relative root is taken against the working directory at the time of
    // this call, not at the time of later use.
    overrideRoot() = rootPath.isEmpty() ? QString() : QDir(rootPath).absolutePath();
}

QString ZWPlatformFolders::baseFolderOverride()
{
    {
        QMutexLocker lock(&overrideMutex());
        // A root set in code wins. Otherwise the environment variable is read on every call,
        // outside the lock.
        if (!overrideRoot().isEmpty())
            return overrideRoot();
    }
    const QString env = qEnvironmentVariable("PLINTH_FOLDERS_ROOT");
    return env.isEmpty() ? QString() : QDir(env).absolutePath();
}

bool ZWPlatformFolders::createFolder(const QString& path, ZWError* error)
{
    if (path.isEmpty())
        return ZWError::set(error, kZWFoundationErrorDomain, kZWFolderCreationError,
                            QStringLiteral("No folder path was given."));
    const QFileInfo info(path);
    // `isDir` follows links, so a link to a folder counts as a folder that already exists.
    if (info.isDir())
        return true;
    // `isSymLink` catches a link whose target is gone; `exists()` alone answers false for such a
    // link.
    if (info.exists() || info.isSymLink())
        return ZWError::set(error, kZWFoundationErrorDomain, kZWFolderCreationError,
                            ZWFormat(QStringLiteral("The folder \"%@\" cannot be made: an item of that name is in the way."),
                                     path),
                            {{QStringLiteral("path"), path}, {QStringLiteral("errno"), EEXIST}});
    // One level at a time, so that a failure names the system's reason.
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    // Skipping empty parts drops the part before the leading "/". For "/a/b", `current` becomes
    // "/a" and then "/a/b", and each is made in turn.
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        // The mode is narrowed by the process's umask.
        if (::mkdir(native.constData(), 0777) == 0)
            continue;
        const int code = errno;
        struct stat st {};
        // A folder already at this level, whether made before or by someone else in the meantime,
        // is passed over.
        if (code == EEXIST && ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        // EEXIST here means a non-folder blocks the level, so the error reports ENOTDIR, which
        // names the real cause.
        const int reported = code == EEXIST ? ENOTDIR : code;
        return ZWError::set(error, kZWFoundationErrorDomain, kZWFolderCreationError,
                            ZWFormat(QStringLiteral("The folder \"%@\" could not be made: %@ (at \"%@\")."), path,
                                     QString::fromLocal8Bit(std::strerror(reported)), current),
                            {{QStringLiteral("path"), path}, {QStringLiteral("errno"), reported}});
    }
    return true;
}

std::unique_ptr<QTemporaryDir> ZWPlatformFolders::makeTemporaryFolder(const QString& prefix, ZWError* error)
{
    const QString p = templatePrefix(prefix, error);
    QString base;
    // An empty `p` means `templatePrefix` refused the prefix and already filled `error`.
    if (p.isEmpty() || !prepareTemporaryBase(&base, error))
        return nullptr;
    auto dir = std::make_unique<QTemporaryDir>(base + QLatin1Char('/') + p + QStringLiteral("-XXXXXX"));
    if (!dir->isValid()) {
        ZWError::set(error, kZWFoundationErrorDomain, kZWTemporaryItemError,
                     ZWFormat(QStringLiteral("A temporary folder could not be made in \"%@\": %@"), base,
                              dir->errorString()));
        return nullptr;
    }
    return dir;
}

QString ZWPlatformFolders::createTemporaryFolder(const QString& prefix, ZWError* error)
{
    std::unique_ptr<QTemporaryDir> dir = makeTemporaryFolder(prefix, error);
    if (!dir)
        return {};
    // Once auto-removal is off, the unique_ptr still deletes the object on return, but the folder
    // stays on disk.
    dir->setAutoRemove(false);
    return dir->path();
}

std::unique_ptr<QTemporaryFile> ZWPlatformFolders::makeTemporaryFile(const QString& prefix, const QString& suffix,
                                                                     ZWError* error)
{
    const QString p = templatePrefix(prefix, error);
    QString base;
    if (p.isEmpty() || !prepareTemporaryBase(&base, error))
        return nullptr;
    if (suffix.contains(QLatin1Char('/'))) {
        ZWError::set(error, kZWFoundationErrorDomain, kZWTemporaryItemError,
                     ZWFormat(QStringLiteral("The temporary file suffix \"%@\" holds a path separator."), suffix));
        return nullptr;
    }
    auto file = std::make_unique<QTemporaryFile>(base + QLatin1Char('/') + p + QStringLiteral("-XXXXXX") + suffix);
    // The file exists only after `open()` succeeds, and it is handed back still open.
    if (!file->open()) {
        ZWError::set(error, kZWFoundationErrorDomain, kZWTemporaryItemError,
                     ZWFormat(QStringLiteral("A temporary file could not be made in \"%@\": %@"), base,
                              file->errorString()));
        return nullptr;
    }
    return file;
}
