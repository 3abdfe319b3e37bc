/*
 * Unpacks zip archives through libzip into a folder, or only checks their entries. A single
 * Unzipper holds the open archive, the limits, a running byte count and the result lists.
 * openArchive fills it and checks the entry count. ZWUnzipToFolder then walks the entries in index
 * order through unpackEntry, which calls checkEntry before making a folder or streaming a file.
 * checkEntry takes the kind from the name and the Unix mode, then confines the path.
 * ZWUnzipCheckEntries runs the same checkEntry without writing. Refusals and failures are logged
 * and recorded per entry; only passing the byte limit stops the walk, and the destructor releases
 * the archive on every return path.
 */
#include "ZWUnzip.h"

#include "ZWLog.h"
#include "ZWPathConfinement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

// Each entry is copied through one chunk of this size, so memory stays bounded whatever the
// entry's size.
constexpr qint64 kBufferSize = 64 * 1024;

enum class EntryKind { File, Folder };

struct Unzipper {
    zip_t* archive = nullptr;
    QString zipPath;
    QString folder;
    ZWUnzipLimits limits;
    ZWUnzipResult result;
    // A running total over all files of the archive, not per entry, compared against
    // limits.maximumTotalBytes.
    qint64 bytesWritten = 0;
    // Set once the total passes the limit; the loop in ZWUnzipToFolder tests it and unpacks no
    // further entry.
    bool limitPassed = false;
    QString firstFailure;

    // The archive was opened read-only, and zip_discard closes it without writing anything back.
    ~Unzipper()
    {
        if (archive)
            zip_discard(archive);
    }

    void refuse(const QString& name, const QString& reason)
    {
        ZWLog(QStringLiteral("** %s: refused zip entry '%@' in %@: %@"), "ZWUnzipToFolder", name, zipPath, reason);
        result.refused.append(name);
    }

    void fail(const QString& name, const QString& reason)
    {
        ZWLog(QStringLiteral("** %s: could not unpack zip entry '%@' from %@: %@"), "ZWUnzipToFolder", name, zipPath,
              reason);
        result.failed.append(name);
        // Only the first failure is kept for the error message; later ones appear only in
        // result.failed and the log.
        if (firstFailure.isEmpty())
            firstFailure = QStringLiteral("“%1”: %2").arg(name, reason);
    }

    // The permission bits an entry keeps, or -1 with the refusal reason when it is not a plain file
    // or folder. `kind` is what the name says; a Unix mode may overrule it.
    int permissionsFor(zip_uint64_t index, EntryKind& kind, QString& reason) const
    {
        // Entries without Unix external attributes, or whose attributes cannot be read, get
        // default bits for their kind.
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0
            || system != ZIP_OPSYS_UNIX)
            return kind == EntryKind::Folder ? 0755 : 0644;
        // The Unix mode sits in the high 16 bits of the external attributes.
        const mode_t mode = static_cast<mode_t>(attributes >> 16);
        switch (mode & S_IFMT) {
        // With zero type bits the archiver stored permissions only, so the kind taken from the
        // name stands.
        case 0:
            break;
        case S_IFREG:
            if (kind == EntryKind::Folder) {
                reason = QStringLiteral("a plain file with a folder's name");
                return -1;
            }
            break;
        case S_IFDIR:
            // A directory mode makes the entry a folder even when its name has no trailing slash.
            kind = EntryKind::Folder;
            break;
        case S_IFLNK:
            reason = QStringLiteral("it is a symbolic link");
            return -1;
        default:
            reason = QStringLiteral("it is a special file");
            return -1;
        }
        const int permissions = static_cast<int>(mode & 0777);
        if (permissions == 0)
            return kind == EntryKind::Folder ? 0755 : 0644;
        // The mask 0777 drops set-id and sticky bits, and owner read/write (plus search for
        // folders) is always added. For example, a file stored as 04444 gives 0644, and a folder
        // stored as 0500 gives 0700.
        return permissions | (kind == EntryKind::Folder ? 0700 : 0600);
    }

    // What an entry would make: its name, kind, permission bits and place in the folder. False, with the
    // reason, when the entry is to be refused.
    struct Entry {
        QString name;
        QString relative;
        EntryKind kind = EntryKind::File;
        int permissions = 0;
        QString target;
    };
    bool checkEntry(zip_uint64_t index, Entry& entry, QString& reason) const
    {
        // A null name leaves entry.name empty, and the path check then decides on it.
        const char* rawName = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
        entry.name = rawName ? QString::fromUtf8(rawName) : QString();
        entry.relative = entry.name;
        // A trailing slash marks a folder and is chopped, so "a/b/" becomes the folder "a/b".
        if (entry.relative.endsWith(QLatin1Char('/'))) {
            entry.kind = EntryKind::Folder;
            entry.relative.chop(1);
        }
        // The kind is checked before the path, so a link or special file is refused whatever its
        // name.
        entry.permissions = permissionsFor(index, entry.kind, reason);
        if (entry.permissions < 0)
            return false;
        ZWError pathError;
        // An empty result from ZWConfinePath is the refusal, with its reason in pathError.
        entry.target = ZWConfinePath(folder, entry.relative, &pathError);
        if (entry.target.isEmpty()) {
            reason = pathError.description;
            return false;
        }
        return true;
    }

    void unpackEntry(zip_uint64_t index)
    {
        Entry entry;
        QString reason;
        if (!checkEntry(index, entry, reason)) {
            // entry.name is filled before any check can fail, so the log and result.refused name
            // the entry even when it is refused.
            refuse(entry.name, reason);
            return;
        }
        const QString& name = entry.name;
        const QString& target = entry.target;
        // Parent folders are made first, since an archive may list a file before its folder's
        // entry, or without one.
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            fail(name, QStringLiteral("its folder cannot be made"));
            return;
        }
        if (entry.kind == EntryKind::Folder) {
            if (!QDir().mkpath(target)) {
                fail(name, QStringLiteral("the folder cannot be made"));
                return;
            }
            ::chmod(QFile::encodeName(target).constData(), static_cast<mode_t>(entry.permissions));
            result.unpacked.append(entry.relative);
            return;
        }
        if (unpackFile(index, name, target, entry.permissions))
            result.unpacked.append(entry.relative);
    }

    bool unpackFile(zip_uint64_t index, const QString& name, const QString& target, int permissions)
    {
        const QByteArray path = QFile::encodeName(target);
        struct stat existing;
        // lstat, not stat, so a link at the target is seen as itself. A link to a folder is
        // therefore unlinked rather than taken for a folder.
        if (::lstat(path.constData(), &existing) == 0) {
            if (S_ISDIR(existing.st_mode)) {
                fail(name, QStringLiteral("a folder of that name is in the way"));
                return false;
            }
            // Replace the file (or link) instead of writing through it.
            if (::unlink(path.constData()) != 0) {
                fail(name, QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
        }
        // The entry is opened before the file is created, so an unreadable entry leaves nothing on
        // disk.
        zip_file_t* entry = zip_fopen_index(archive, index, 0);
        if (!entry) {
            fail(name, QString::fromUtf8(zip_strerror(archive)));
            return false;
        }
        // With O_EXCL and O_NOFOLLOW, open fails if anything, a link included, has appeared at the
        // path since the unlink, so the data never goes through a link.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              static_cast<mode_t>(permissions));
        if (fd < 0) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            zip_fclose(entry);
            fail(name, why);
            return false;
        }
        // The buffer is left uninitialized; only the first n bytes that zip_fread filled are ever
        // written.
        QByteArray buffer(kBufferSize, Qt::Uninitialized);
        QString problem;
        for (;;) {
            const zip_int64_t n = zip_fread(entry, buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
            if (n < 0) {
                problem = QString::fromUtf8(zip_file_strerror(entry));
                break;
            }
            if (n == 0)
                break;
            // The chunk is counted before it is written, so the chunk that crosses the limit is
            // not written. For example, with a limit of 100 and 90 bytes written, a 20-byte chunk
            // makes 110 and stops; that partial file is then unlinked below.
            bytesWritten += n;
            if (bytesWritten > limits.maximumTotalBytes) {
                limitPassed = true;
                problem = QStringLiteral("the archive unpacks to more than %1 bytes").arg(limits.maximumTotalBytes);
                break;
            }
            qint64 done = 0;
            while (done < n) {
                const ssize_t w = ::write(fd, buffer.constData() + done, static_cast<size_t>(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                // A write of zero bytes also counts as a failure, so the loop cannot spin without
                // progress.
                if (w <= 0) {
                    problem = QString::fromLocal8Bit(std::strerror(errno));
                    break;
                }
                done += w;
            }
            if (!problem.isEmpty())
                break;
        }
        // Reached on every path after the entry and the file were opened, so both are closed even
        // after a failure.
        zip_fclose(entry);
        if (::close(fd) != 0 && problem.isEmpty())
            problem = QString::fromLocal8Bit(std::strerror(errno));
        // The mode given to open() passed through the umask; set it as the archive says.
        if (problem.isEmpty() && ::chmod(path.constData(), static_cast<mode_t>(permissions)) != 0)
            problem = QString::fromLocal8Bit(std::strerror(errno));
        // Any problem removes the partial file, so a failed entry leaves no file behind.
        if (!problem.isEmpty()) {
            ::unlink(path.constData());
            fail(name, problem);
            return false;
        }
        return true;
    }
};

} // namespace

namespace {

// Opens the archive and checks its entry count; false with `error` filled.
bool openArchive(Unzipper& unzipper, const QString& zipPath, const QString& folder, const ZWUnzipLimits& limits,
                 zip_int64_t* count, ZWError* error)
{
    const QVariantMap info{{QStringLiteral("path"), zipPath}};
    unzipper.zipPath = zipPath;
    unzipper.folder = folder;
    unzipper.limits = limits;
    int openError = 0;
    // ZIP_CHECKCONS has libzip check the archive's consistency on open; ZIP_RDONLY keeps it from
    // ever being changed.
    unzipper.archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError);
    if (!unzipper.archive) {
        zip_error_t zipError;
        // zip_open reports only an int code, which is wrapped in a zip_error_t to get its text.
        zip_error_init_with_code(&zipError, openError);
        const QString reason = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return ZWError::set(error, kZWFoundationErrorDomain, kZWUnzipOpenError,
                            QStringLiteral("The archive “%1” cannot be read: %2").arg(zipPath, reason), info);
    }
    *count = zip_get_num_entries(unzipper.archive, 0);
    // A negative count, meaning libzip could not tell the count, is reported as a limit error too.
    // The check runs before any entry is touched.
    if (*count < 0 || *count > limits.maximumEntries)
        return ZWError::set(error, kZWFoundationErrorDomain, kZWUnzipLimitError,
                            QStringLiteral("The archive “%1” holds more than %2 entries.")
                                .arg(zipPath)
                                .arg(limits.maximumEntries),
                            info);
    return true;
}

} // namespace

bool ZWUnzipCheckEntries(const QString& zipPath, const QString& folder, QStringList* refused, ZWError* error,
                         const ZWUnzipLimits& limits)
{
    Unzipper unzipper;
    zip_int64_t count = 0;
    if (!openArchive(unzipper, zipPath, folder, limits, &count, error))
        return false;
    // Every entry is checked, with no stop at the first refusal, so all refused names are logged
    // and listed.
    for (zip_int64_t i = 0; i < count; ++i) {
        Unzipper::Entry entry;
        QString reason;
        if (!unzipper.checkEntry(static_cast<zip_uint64_t>(i), entry, reason))
            unzipper.refuse(entry.name, reason);
    }
    if (refused)
        *refused = unzipper.result.refused;
    // Only refusals make this fail; an entry that would fail to be written cannot be known without
    // writing it.
    if (unzipper.result.refused.isEmpty())
        return true;
    return ZWError::set(error, kZWFoundationErrorDomain, kZWUnzipRefusedError,
                        QStringLiteral("The archive “%1” holds entries that cannot be unpacked safely (first: “%2”).")
                            .arg(zipPath, unzipper.result.refused.first()),
                        {{QStringLiteral("path"), zipPath}});
}

bool ZWUnzipToFolder(const QString& zipPath, const QString& folder, ZWUnzipResult* result, ZWError* error,
                     const ZWUnzipLimits& limits)
{
    const QVariantMap info{{QStringLiteral("path"), zipPath}};
    Unzipper unzipper;
    zip_int64_t count = 0;
    if (!openArchive(unzipper, zipPath, folder, limits, &count, error))
        return false;
    // Refused and failed entries do not stop the walk; passing the byte limit stops it after the
    // current entry.
    for (zip_int64_t i = 0; i < count && !unzipper.limitPassed; ++i)
        unzipper.unpackEntry(static_cast<zip_uint64_t>(i));
    // The result is handed back even when the call fails, so the caller sees what was made before
    // the error.
    if (result)
        *result = unzipper.result;
    // When both happened, the limit error is reported instead of the write failures.
    if (unzipper.limitPassed)
        return ZWError::set(error, kZWFoundationErrorDomain, kZWUnzipLimitError,
                            QStringLiteral("The archive “%1” unpacks to more than %2 bytes.")
                                .arg(zipPath)
                                .arg(limits.maximumTotalBytes),
                            info);
    if (!unzipper.firstFailure.isEmpty())
        return ZWError::set(error, kZWFoundationErrorDomain, kZWUnzipWriteError,
                            QStringLiteral("Entries of the archive “%1” could not be unpacked (first: %2).")
                                .arg(zipPath, unzipper.firstFailure),
                            info);
    return true;
}
