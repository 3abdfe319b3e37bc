#include "QBTPackageWriter.h"

#include "ZWLog.h"
#include "ZWPathConfinement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QBTPackageWriter::FaultHook& faultHook()
{
    static QBTPackageWriter::FaultHook hook;
    return hook;
}

bool stepAllowed(QBTPackageFileStep step, const QString& relativePath)
{
    const QBTPackageWriter::FaultHook& hook = faultHook();
    if (hook && !hook(step, relativePath)) {
        // A refused exchange stands for a file system that cannot exchange.
        errno = step == QBTPackageFileStep::Exchange ? EINVAL : EIO;
        return false;
    }
    return true;
}

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(std::min<qint64>(left, qint64(1) << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool lexists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

void QBTPackageWriter::setFaultHookForTesting(FaultHook hook)
{
    faultHook() = std::move(hook);
}

QString QBTPackageWriter::resolvePackagePath(const QString& path, ZWError* error)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    struct stat st;
    if (::lstat(QFile::encodeName(absolute).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return absolute;
    // The link's target is the package; the link itself stays as the user made it.
    char* resolved = ::realpath(QFile::encodeName(absolute).constData(), nullptr);
    if (!resolved) {
        const int code = errno;
        ZWLog(QStringLiteral("** the project package '%@' is a link that cannot be followed: %@"), absolute, errnoText(code));
        ZWError::set(error, kQBTDocumentErrorDomain, PackageWriteError,
                     QStringLiteral("The project “%1” is a link that leads nowhere usable (%2).")
                         .arg(QFileInfo(absolute).fileName(), errnoText(code)),
                     {{QStringLiteral("path"), absolute}});
        return QString();
    }
    const QString target = QFile::decodeName(resolved);
    std::free(resolved);
    return target;
}

QBTPackageWriter::QBTPackageWriter(QString packagePath) : m_packagePath(std::move(packagePath))
{
    while (m_packagePath.size() > 1 && m_packagePath.endsWith(QLatin1Char('/')))
        m_packagePath.chop(1);
}

QBTPackageWriter::~QBTPackageWriter()
{
    if (!m_committed)
        discard();
}

void QBTPackageWriter::discard()
{
    if (m_newFolder.isEmpty())
        return;
    if (!QDir(m_newFolder).removeRecursively())
        ZWLog(QStringLiteral("** could not remove the unfinished package '%@'"), m_newFolder);
    m_newFolder.clear();
}

bool QBTPackageWriter::fail(ZWError* error, int code, const QString& text)
{
    ZWLog(QStringLiteral("** can't save project package '%@': %@"), m_packagePath, text);
    return ZWError::set(error, kQBTDocumentErrorDomain, code, text, {{QStringLiteral("path"), m_packagePath}});
}

bool QBTPackageWriter::begin(ZWError* error)
{
    const QFileInfo info(m_packagePath);
    const QString parent = info.absolutePath();
    if (m_packagePath.isEmpty() || info.fileName().isEmpty())
        return fail(error, PackageWriteError, QStringLiteral("the package has no name"));
    if (!QDir().mkpath(parent))
        return fail(error, PackageWriteError, QStringLiteral("unable to create directory at path '%1'").arg(parent));
    // Hidden, beside the package, so the swap is a rename within one folder (and one file system).
    QByteArray templ = QFile::encodeName(parent + QStringLiteral("/.") + info.fileName() + QStringLiteral(".saving-XXXXXX"));
    if (!stepAllowed(QBTPackageFileStep::MakeFolder, QString()) || !::mkdtemp(templ.data()))
        return fail(error, PackageWriteError,
                    QStringLiteral("unable to create a new package folder beside '%1': %2").arg(m_packagePath, errnoText(errno)));
    m_newFolder = QFile::decodeName(templ);
    return true;
}

bool QBTPackageWriter::prepareTarget(const QString& relativePath, ZWError* error)
{
    ZWError pathError;
    if (m_newFolder.isEmpty() || !ZWIsSafeRelativePath(relativePath, &pathError))
        return fail(error, PackageWriteError,
                    QStringLiteral("the file '%1' cannot be written into the package: %2").arg(relativePath, pathError.description));
    return makeParents(relativePath, error);
}

bool QBTPackageWriter::makeParents(const QString& relativePath, ZWError* error)
{
    const QStringList components = relativePath.split(QLatin1Char('/'));
    QString folder;
    for (qsizetype i = 0; i + 1 < components.size(); ++i) {
        folder = folder.isEmpty() ? components[i] : folder + QLatin1Char('/') + components[i];
        if (m_folders.contains(folder))
            continue;
        const QByteArray path = QFile::encodeName(m_newFolder + QLatin1Char('/') + folder);
        if (!stepAllowed(QBTPackageFileStep::MakeFolder, folder) || (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST))
            return fail(error, PackageWriteError,
                        QStringLiteral("unable to create the folder '%1': %2").arg(folder, errnoText(errno)));
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return fail(error, PackageWriteError, QStringLiteral("'%1' is not a folder").arg(folder));
        m_folders.append(folder);
    }
    return true;
}

bool QBTPackageWriter::writeFile(const QString& relativePath, const QByteArray& data, ZWError* error)
{
    if (!prepareTarget(relativePath, error))
        return false;
    const QByteArray path = QFile::encodeName(m_newFolder + QLatin1Char('/') + relativePath);
    if (!stepAllowed(QBTPackageFileStep::WriteFile, relativePath))
        return fail(error, PackageWriteError, QStringLiteral("unable to write '%1': %2").arg(relativePath, errnoText(errno)));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return fail(error, PackageWriteError, QStringLiteral("unable to write '%1': %2").arg(relativePath, errnoText(errno)));
    bool ok = writeAll(fd, data);
    int code = errno;
    if (ok) {
        ok = stepAllowed(QBTPackageFileStep::Flush, relativePath) && ::fsync(fd) == 0;
        code = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok)
        return fail(error, PackageWriteError, QStringLiteral("unable to write '%1': %2").arg(relativePath, errnoText(code)));
    m_bytesWritten += data.size();
    return true;
}

bool QBTPackageWriter::linkOrCopyFile(const QString& relativePath, const QString& sourcePath, qint64 maxCopySize,
                                      ZWError* error)
{
    if (!prepareTarget(relativePath, error))
        return false;
    const QByteArray target = QFile::encodeName(m_newFolder + QLatin1Char('/') + relativePath);
    if (stepAllowed(QBTPackageFileStep::LinkFile, relativePath) &&
        ::linkat(AT_FDCWD, QFile::encodeName(sourcePath).constData(), AT_FDCWD, target.constData(), 0) == 0)
        return true;
    // Another file system, or one without hard links: a copy.
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(error, PackageWriteError,
                    QStringLiteral("unable to copy '%1': %2").arg(relativePath, source.errorString()));
    const QByteArray data = source.read(maxCopySize + 1);
    if (source.error() != QFileDevice::NoError || data.size() > maxCopySize)
        return fail(error, PackageWriteError, QStringLiteral("unable to copy '%1': the file cannot be read").arg(relativePath));
    return writeFile(relativePath, data, error);
}

bool QBTPackageWriter::flushFolder(const QString& path, const QString& relativePath, ZWError* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool ok = fd >= 0 && stepAllowed(QBTPackageFileStep::Flush, relativePath) && ::fsync(fd) == 0;
    const int code = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        return fail(error, PackageWriteError,
                    QStringLiteral("unable to flush the folder '%1': %2").arg(path, errnoText(code)));
    return true;
}

bool QBTPackageWriter::swapIn(ZWError* error, QString* oldContentsPath)
{
    const QByteArray newPath = QFile::encodeName(m_newFolder);
    const QByteArray packagePath = QFile::encodeName(m_packagePath);
    oldContentsPath->clear();
    struct stat st;
    if (::lstat(packagePath.constData(), &st) == 0 && !S_ISDIR(st.st_mode))
        // A link swapped away would leave its target to the removal of the old package below.
        return fail(error, PackageSwapError,
                    QStringLiteral("'%1' is not a folder (a link or a file), so it is not replaced").arg(m_packagePath));
    if (!lexists(m_packagePath)) {
        // The first save: nothing to exchange with (and nothing to overwrite).
        if (!stepAllowed(QBTPackageFileStep::Rename, QString()) ||
            ::renameat2(AT_FDCWD, newPath.constData(), AT_FDCWD, packagePath.constData(), RENAME_NOREPLACE) != 0)
            return fail(error, PackageSwapError,
                        QStringLiteral("unable to move the new package into place: %1").arg(errnoText(errno)));
        m_newFolder.clear();
        return true;
    }
    if (stepAllowed(QBTPackageFileStep::Exchange, QString()) &&
        ::renameat2(AT_FDCWD, newPath.constData(), AT_FDCWD, packagePath.constData(), RENAME_EXCHANGE) == 0) {
        *oldContentsPath = m_newFolder; // the old package now lies where the new one was
        m_newFolder.clear();
        return true;
    }
    const int exchangeError = errno;
    if (exchangeError != EINVAL && exchangeError != ENOSYS && exchangeError != EOPNOTSUPP)
        return fail(error, PackageSwapError,
                    QStringLiteral("unable to swap in the new package: %1").arg(errnoText(exchangeError)));

    // The file system cannot exchange: the old package goes aside, the new one into its place.
    const QFileInfo info(m_packagePath);
    QByteArray aside = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                         QStringLiteral(".old-XXXXXX"));
    if (!::mkdtemp(aside.data()))
        return fail(error, PackageSwapError,
                    QStringLiteral("unable to swap in the new package: %1").arg(errnoText(errno)));
    // The placeholder folder is empty, so the rename replaces it.
    if (!stepAllowed(QBTPackageFileStep::Rename, QString()) ||
        ::rename(packagePath.constData(), aside.constData()) != 0) {
        const int code = errno;
        ::rmdir(aside.constData());
        return fail(error, PackageSwapError, QStringLiteral("unable to move the old package aside: %1").arg(errnoText(code)));
    }
    if (!stepAllowed(QBTPackageFileStep::Rename, QStringLiteral("new")) ||
        ::renameat2(AT_FDCWD, newPath.constData(), AT_FDCWD, packagePath.constData(), RENAME_NOREPLACE) != 0) {
        const int code = errno;
        if (::rename(aside.constData(), packagePath.constData()) != 0)
            ZWLog(QStringLiteral("*** unable to move the old package back from '%@' to '%@': %@"),
                  QFile::decodeName(aside), m_packagePath, errnoText(errno));
        return fail(error, PackageSwapError,
                    QStringLiteral("unable to move the new package into place: %1").arg(errnoText(code)));
    }
    *oldContentsPath = QFile::decodeName(aside);
    m_newFolder.clear();
    return true;
}

bool QBTPackageWriter::commit(ZWError* error)
{
    if (m_newFolder.isEmpty() || m_committed)
        return fail(error, PackageWriteError, QStringLiteral("no package was written"));
    // Innermost folders first, then the package itself.
    for (qsizetype i = m_folders.size() - 1; i >= 0; --i) {
        if (!flushFolder(m_newFolder + QLatin1Char('/') + m_folders[i], m_folders[i], error))
            return false;
    }
    if (!flushFolder(m_newFolder, QString(), error))
        return false;
    QString oldContents;
    if (!swapIn(error, &oldContents))
        return false;
    m_committed = true;
    const QString parent = QFileInfo(m_packagePath).absolutePath();
    if (!flushFolder(parent, QString(), nullptr))
        ZWLog(QStringLiteral("** could not flush the folder '%@' after saving"), parent);
    if (!oldContents.isEmpty()) {
        // Only the real folder the swap put there is removed (links inside it are removed as links).
        struct stat st;
        const bool folder = ::lstat(QFile::encodeName(oldContents).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        if (!folder || !stepAllowed(QBTPackageFileStep::RemoveOld, QString()) || !QDir(oldContents).removeRecursively())
            ZWLog(QStringLiteral("** could not remove the previous version of the package at '%@'"), oldContents);
    }
    return true;
}
