/*
 * Saves a project package by filling a hidden sibling folder and then swapping it in. begin()
 * makes ".<name>.saving-XXXXXX" beside the package with a marker holding this process's id and
 * host. writeFile, linkOrCopyFile and makeFolder fill it with fsynced files under relative paths.
 * commit() flushes the folders and copies the old package's mode. It then exchanges the two names
 * atomically, or, where the file system cannot, moves the old package aside and the new one into
 * place, and removes the old contents. A writer destroyed before commit removes its folder, and
 * removeLeftoverSaves clears folders of saves whose process is gone. Folders of this process's
 * live writers are excluded through activeFolders. A test hook can refuse any file step.
 */
#include "QBTPackageWriter.h"

#include "ZWLog.h"
#include "ZWPathConfinement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empty unless a test sets it; stepAllowed asks it before each file operation.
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
        // Writes at most 1 GiB per call; short writes advance p and loop, and EINTR retries.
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
    // lstat does not follow links, so a dangling link still counts as existing.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isRealFolder(const QString& path)
{
    struct stat st;
    // A link to a folder is not a real folder here.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The marker file inside a folder being written, and what it says: "<pid> <host>".
const QString kSaveMarker = QStringLiteral(".plinth-unfinished-save");

QByteArray markerText()
{
    // For pid 4242 this gives "4242 ", the host name and a newline; isLeftoverSave splits it on
    // the single space.
    return QByteArray::number(qint64(::getpid())) + ' ' + QSysInfo::machineHostName().toUtf8() + '\n';
}

QString leftoverPrefix(const QFileInfo& package)
{
    // For a package named "Demo" this gives ".Demo.saving-", to which mkdtemp appends six
    // characters.
    return QStringLiteral(".") + package.fileName() + QStringLiteral(".saving-");
}

// The folders this process's writers are filling.
QMutex activeFoldersLock;
QSet<QString>& activeFolders()
{
    static QSet<QString> folders;
    return folders;
}

void setActive(const QString& folder, bool active)
{
    const QMutexLocker lock(&activeFoldersLock);
    if (active)
        activeFolders().insert(folder);
    else
        activeFolders().remove(folder);
}

// Whether `folder` is a real folder that a save left behind: its marker (a regular file) names a
// process of this machine that no longer runs, or this process when no writer of it owns the folder.
bool isLeftoverSave(const QString& folder)
{
    if (!isRealFolder(folder))
        return false;
    // O_NOFOLLOW refuses a marker that is a link. O_NONBLOCK keeps a FIFO from blocking the open,
    // and fstat then rejects it as not a regular file.
    const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + kSaveMarker).constData(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    char buffer[512];
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0)
        return false;
    const QList<QByteArray> fields = QByteArray(buffer, n).trimmed().split(' ');
    bool isNumber = false;
    const qint64 pid = fields.value(0).toLongLong(&isNumber);
    // Only a marker of exactly pid and host from this machine is judged, since processes on other
    // hosts cannot be probed.
    if (fields.size() != 2 || !isNumber || pid <= 0 || fields[1] != QSysInfo::machineHostName().toUtf8())
        return false;
    // A writer whose discard could not remove its folder still deactivates it, so a later save in
    // this process may remove it.
    if (pid == qint64(::getpid())) {
        const QMutexLocker lock(&activeFoldersLock);
        return !activeFolders().contains(folder);
    }
    // Signal 0 only probes. ESRCH means no such process; EPERM means a live process of another
    // user, so not a leftover.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Removes a folder written by a save; its marker goes last, so a removal cut short is still
// recognised as a leftover.
bool removeSaveFolder(const QString& folder)
{
    QDir dir(folder);
    bool ok = true;
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() == kSaveMarker)
            continue;
        // Links are unlinked as links and never followed into their targets.
        if (entry.isDir() && !entry.isSymLink())
            ok = QDir(entry.filePath()).removeRecursively() && ok;
        else
            ok = ::unlink(QFile::encodeName(entry.filePath()).constData()) == 0 && ok;
    }
    // After any failure the marker stays, so the folder is still recognised as a leftover next
    // time.
    if (!ok)
        return false;
    const QString marker = folder + QLatin1Char('/') + kSaveMarker;
    if (lexists(marker) && ::unlink(QFile::encodeName(marker).constData()) != 0)
        return false;
    return ::rmdir(QFile::encodeName(folder).constData()) == 0;
}

// The mode a new package gets: the user's default for folders.
mode_t defaultFolderMode()
{
    // The umask can only be read by setting it, so it is restored at once. A umask of 022 gives
    // 0755.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0777 & ~mask;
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
    // A path that is not a link, including one that does not exist, comes back absolute and
    // otherwise unchanged.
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
    // realpath with a null buffer allocates the result, which is released with free.
    std::free(resolved);
    return target;
}

int QBTPackageWriter::removeLeftoverSaves(const QString& packagePath)
{
    const QFileInfo package(packagePath);
    if (package.fileName().isEmpty())
        return 0;
    const QString prefix = leftoverPrefix(package);
    const QDir parent = package.dir();
    const QStringList names = parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    int removed = 0;
    for (const QString& name : names) {
        const QString folder = parent.absoluteFilePath(name);
        // The name must be the prefix plus exactly the six mkdtemp characters and carry a valid
        // marker. ".Demo.saving-a1B2c3" qualifies; ".Demo.saving-old" does not.
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix) || !isLeftoverSave(folder))
            continue;
        if (removeSaveFolder(folder))
            ++removed;
        else
            ZWLog(QStringLiteral("** could not remove '%@', left by an unfinished save"), folder);
    }
    if (removed > 0)
        ZWLog(QStringLiteral("** removed %ld folders left beside '%@' by unfinished saves"), removed,
              package.absoluteFilePath());
    return removed;
}

QBTPackageWriter::QBTPackageWriter(QString packagePath, QString what)
    : m_packagePath(std::move(packagePath)), m_what(std::move(what))
{
    // Trailing slashes are dropped so fileName() is not empty: "/p/Demo/" becomes "/p/Demo", while
    // "/" stays.
    while (m_packagePath.size() > 1 && m_packagePath.endsWith(QLatin1Char('/')))
        m_packagePath.chop(1);
}

QBTPackageWriter::~QBTPackageWriter()
{
    // An uncommitted writer, including one whose commit failed, removes its new folder.
    if (!m_committed)
        discard();
}

void QBTPackageWriter::discard()
{
    // Nothing to remove before begin(), or once swapIn has cleared the folder.
    if (m_newFolder.isEmpty())
        return;
    if (!removeSaveFolder(m_newFolder))
        ZWLog(QStringLiteral("** could not remove the unfinished package '%@'"), m_newFolder);
    // The folder is deactivated even when removal failed (see isLeftoverSave).
    setActive(m_newFolder, false);
    m_newFolder.clear();
}

bool QBTPackageWriter::fail(ZWError* error, int code, const QString& text)
{
    ZWLog(QStringLiteral("** can't save %@ '%@': %@"), m_what, m_packagePath, text);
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
    // Stale folders from earlier crashed saves are cleared before a new one is added.
    removeLeftoverSaves(m_packagePath);
    // Hidden, beside the package, so the swap is a rename within one folder (and one file system).
    QByteArray templ = QFile::encodeName(parent + QLatin1Char('/') + leftoverPrefix(info) + QStringLiteral("XXXXXX"));
    // mkdtemp rewrites the XXXXXX in templ in place, so templ then holds the created name.
    if (!stepAllowed(QBTPackageFileStep::MakeFolder, QString()) || !::mkdtemp(templ.data()))
        return fail(error, PackageWriteError,
                    QStringLiteral("unable to create a new package folder beside '%1': %2").arg(m_packagePath, errnoText(errno)));
    m_newFolder = QFile::decodeName(templ);
    // Marked active before the marker exists, so a cleanup in this process never takes it for a
    // leftover.
    setActive(m_newFolder, true);
    const int fd = ::open(QFile::encodeName(m_newFolder + QLatin1Char('/') + kSaveMarker).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    const bool marked = fd >= 0 && writeAll(fd, markerText());
    // errno is captured before close() can change it.
    const int code = errno;
    if (fd >= 0)
        ::close(fd);
    // On failure m_newFolder stays set, so the destructor removes it.
    if (!marked)
        return fail(error, PackageWriteError,
                    QStringLiteral("unable to create a new package folder beside '%1': %2").arg(m_packagePath, errnoText(code)));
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
    // All components except the file name: "a/b/c.json" makes "a" and then "a/b".
    return makeFolders(components, components.size() - 1, error);
}

bool QBTPackageWriter::makeFolder(const QString& relativePath, ZWError* error)
{
    ZWError pathError;
    if (m_newFolder.isEmpty() || !ZWIsSafeRelativePath(relativePath, &pathError))
        return fail(error, PackageWriteError,
                    QStringLiteral("the folder '%1' cannot be made in the package: %2").arg(relativePath, pathError.description));
    const QStringList components = relativePath.split(QLatin1Char('/'));
    // Every component is made, including the last.
    return makeFolders(components, components.size(), error);
}

// Makes the folders named by the first `count` components, each once.
bool QBTPackageWriter::makeFolders(const QStringList& components, qsizetype count, ZWError* error)
{
    QString folder;
    for (qsizetype i = 0; i < count; ++i) {
        folder = folder.isEmpty() ? components[i] : folder + QLatin1Char('/') + components[i];
        // m_folders lists the folders already made, so each is created and checked once per
        // writer.
        if (m_folders.contains(folder))
            continue;
        const QByteArray path = QFile::encodeName(m_newFolder + QLatin1Char('/') + folder);
        // EEXIST is tolerated; the lstat below then requires a real folder, not a link or a file.
        if (!stepAllowed(QBTPackageFileStep::MakeFolder, folder) || (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST))
            return fail(error, PackageWriteError,
                        QStringLiteral("unable to create the folder '%1': %2").arg(folder, errnoText(errno)));
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return fail(error, PackageWriteError, QStringLiteral("'%1' is not a folder").arg(folder));
        // Parents are appended before their children, so commit's reverse walk flushes children
        // first.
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
    // O_EXCL makes a second write to the same path fail; O_NOFOLLOW refuses a link.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return fail(error, PackageWriteError, QStringLiteral("unable to write '%1': %2").arg(relativePath, errnoText(errno)));
    bool ok = writeAll(fd, data);
    int code = errno;
    if (ok) {
        // The data reaches the disk before the swap can make it visible.
        ok = stepAllowed(QBTPackageFileStep::Flush, relativePath) && ::fsync(fd) == 0;
        code = errno;
    }
    // A close error only counts when nothing failed earlier, so the first errno is reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok)
        return fail(error, PackageWriteError, QStringLiteral("unable to write '%1': %2").arg(relativePath, errnoText(code)));
    // Hard-linked files are not counted; copies are, through this method.
    m_bytesWritten += data.size();
    return true;
}

bool QBTPackageWriter::linkOrCopyFile(const QString& relativePath, const QString& sourcePath, qint64 maxCopySize,
                                      ZWError* error)
{
    if (!prepareTarget(relativePath, error))
        return false;
    const QByteArray target = QFile::encodeName(m_newFolder + QLatin1Char('/') + relativePath);
    // A hard link shares the source's data, so nothing is written. A failed link, or a step the
    // hook refuses, falls back to a copy.
    if (stepAllowed(QBTPackageFileStep::LinkFile, relativePath) &&
        ::linkat(AT_FDCWD, QFile::encodeName(sourcePath).constData(), AT_FDCWD, target.constData(), 0) == 0)
        return true;
    // Another file system, or one without hard links: a copy.
    return copyFile(relativePath, sourcePath, maxCopySize, error);
}

bool QBTPackageWriter::copyFile(const QString& relativePath, const QString& sourcePath, qint64 maxCopySize, ZWError* error)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(error, PackageWriteError,
                    QStringLiteral("unable to copy '%1': %2").arg(relativePath, source.errorString()));
    // One byte more than the limit is read to tell a file of exactly maxCopySize (accepted) from a
    // larger one: with a limit of 100, getting 101 bytes means too large.
    const QByteArray data = source.read(maxCopySize + 1);
    if (source.error() != QFileDevice::NoError || data.size() > maxCopySize)
        return fail(error, PackageWriteError, QStringLiteral("unable to copy '%1': the file cannot be read").arg(relativePath));
    return writeFile(relativePath, data, error);
}

bool QBTPackageWriter::flushFolder(const QString& path, const QString& relativePath, ZWError* error)
{
    // Flushing the folder makes its entries, not just file contents, durable.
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
    // A package path that is a file or a link is refused; a missing one takes the first-save
    // branch.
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
    // The exchange swaps both names in one step, so the package path always shows either the whole
    // old package or the whole new one.
    if (stepAllowed(QBTPackageFileStep::Exchange, QString()) &&
        ::renameat2(AT_FDCWD, newPath.constData(), AT_FDCWD, packagePath.constData(), RENAME_EXCHANGE) == 0) {
        *oldContentsPath = m_newFolder; // the old package now lies where the new one was
        m_newFolder.clear();
        return true;
    }
    const int exchangeError = errno;
    // Only "not supported" errors fall back; EINVAL is also what a refused Exchange step sets.
    if (exchangeError != EINVAL && exchangeError != ENOSYS && exchangeError != EOPNOTSUPP)
        return fail(error, PackageSwapError,
                    QStringLiteral("unable to swap in the new package: %1").arg(errnoText(exchangeError)));

    // The file system cannot exchange: the old package goes aside, the new one into its place.
    const QFileInfo info(m_packagePath);
    QByteArray aside = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                         QStringLiteral(".old-XXXXXX"));
    // An empty placeholder reserves a unique name for the old package.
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
        // The old package is put back. If that fails too it is only logged, and the old package
        // stays at the aside path.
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
    // A second commit, or one without begin(), is refused.
    if (m_newFolder.isEmpty() || m_committed)
        return fail(error, PackageWriteError, QStringLiteral("no package was written"));
    // Innermost folders first, then the package itself.
    for (qsizetype i = m_folders.size() - 1; i >= 0; --i) {
        if (!flushFolder(m_newFolder + QLatin1Char('/') + m_folders[i], m_folders[i], error))
            return false;
    }
    if (!flushFolder(m_newFolder, QString(), error))
        return false;
    struct stat old;
    const bool replacing = ::lstat(QFile::encodeName(m_packagePath).constData(), &old) == 0 && S_ISDIR(old.st_mode);
    // The old package's permission bits, special bits included, carry over; a first save uses the
    // umask default.
    const mode_t mode = replacing ? mode_t(old.st_mode & 07777) : defaultFolderMode();
    if (::chmod(QFile::encodeName(m_newFolder).constData(), mode) != 0)
        return fail(error, PackageWriteError, QStringLiteral("unable to set the new package's permissions: %1").arg(errnoText(errno)));
    // Kept because swapIn clears m_newFolder on success.
    const QString writtenFolder = m_newFolder;
    QString oldContents;
    if (!swapIn(error, &oldContents))
        return false;
    setActive(writtenFolder, false);
    // Set before the cleanup below, so its failures neither undo the save nor make the destructor
    // discard.
    m_committed = true;
    // The marker leaves the package: into the old contents that are removed next, or away.
    const QByteArray marker = QFile::encodeName(m_packagePath + QLatin1Char('/') + kSaveMarker);
    // The marker moves into the old contents, which are removed whole; with no old contents, or if
    // the move fails, it is unlinked.
    if (oldContents.isEmpty() ||
        ::rename(marker.constData(), QFile::encodeName(oldContents + QLatin1Char('/') + kSaveMarker).constData()) != 0)
        ::unlink(marker.constData());
    const QString parent = QFileInfo(m_packagePath).absolutePath();
    // Flushing the parent makes the renames durable; a failure is only logged, and the save
    // stands.
    if (!flushFolder(parent, QString(), nullptr))
        ZWLog(QStringLiteral("** could not flush the folder '%@' after saving"), parent);
    if (!oldContents.isEmpty()) {
        // Only the real folder the swap put there is removed (links inside it are removed as links).
        struct stat st;
        // The old contents are removed only if they are still a real folder.
        const bool folder = ::lstat(QFile::encodeName(oldContents).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        if (!folder || !stepAllowed(QBTPackageFileStep::RemoveOld, QString()) || !removeSaveFolder(oldContents))
            ZWLog(QStringLiteral("** could not remove the previous version of the package at '%@'"), oldContents);
    }
    // True even when the previous version could not be removed.
    return true;
}
