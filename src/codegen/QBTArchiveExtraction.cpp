/*
 * Extracts a zip archive with libzip into a folder, in two passes. collectEntries first reads the
 * whole central directory. It refuses the archive at the first entry with an unsafe name, a link
 * or special-file type, or declared sizes that add up past the limit. Only after that is the
 * target folder made and each entry written in archive order. Made records every folder and file
 * written so that takeAway can undo a run that fails part-way. One byte counter is shared across
 * all extractFile calls, so the limit also holds for the bytes actually decompressed.
 */
#include "QBTArchiveExtraction.h"

#include "ZWPathConfinement.h"

#include <zip.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>

namespace {

// One central-directory entry as checked in the first pass; index is the position later used to
// open the entry's data.
struct ZipEntry {
    zip_uint64_t index = 0;
    QString name;         // as stored
    QString relativePath; // without the trailing "/" of a directory entry
    bool isDirectory = false;
};

// Puts the archive path into the message and into the "path" info, and hands back what
// ZWError::set answers; callers return that answer or assign it to ok as the failure result.
bool fail(ZWError* error, const QString& archivePath, const QString& reason)
{
    return ZWError::set(error, kQBTAppExportErrorDomain, kQBTArchiveExtractionError,
                        QStringLiteral("Could not extract \"%1\": %2").arg(archivePath, reason),
                        {{QStringLiteral("path"), archivePath}});
}

// The file type bits of an entry made on a Unix system; 0 when the archive does not say.
mode_t unixFileType(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0 || system != ZIP_OPSYS_UNIX)
        return 0;
    // For Unix-made entries the upper 16 bits of the external attributes hold the st_mode, and
    // masking with S_IFMT keeps only the type; e.g. attributes 0xA1FF0000 give 0xA000, which is
    // S_IFLNK.
    return mode_t((attributes >> 16) & S_IFMT);
}

// Reads and checks the whole central directory; false (error filled) at the first refused entry.
bool collectEntries(zip_t* archive, const QString& archivePath, const QString& folder, QList<ZipEntry>* entries,
                    ZWError* error)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // Containment is checked only against a folder that already exists; a missing folder has
    // nothing inside to lead elsewhere, and every path is confined again at write time.
    const bool folderExists = QFileInfo(folder).isDir();
    qint64 declaredBytes = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // ZIP_FL_ENC_GUESS has libzip detect the name's encoding and answer UTF-8; an entry
        // without a name is refused like an unreadable one.
        if (zip_stat_index(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            return fail(error, archivePath, QStringLiteral("entry %1 cannot be read").arg(i));
        ZipEntry entry;
        entry.index = zip_uint64_t(i);
        entry.name = QString::fromUtf8(stat.name);
        entry.isDirectory = entry.name.endsWith(QLatin1Char('/'));
        // For example, "a/b/" becomes "a/b" and is then checked like a file path.
        entry.relativePath = entry.isDirectory ? entry.name.chopped(1) : entry.name;
        ZWError pathError;
        if (!ZWIsSafeRelativePath(entry.relativePath, &pathError) ||
            (folderExists && ZWConfinePath(folder, entry.relativePath, &pathError).isEmpty()))
            return fail(error, archivePath,
                        QStringLiteral("the entry \"%1\" is not a safe path (%2)").arg(entry.name, pathError.description));
        // A type of 0 (not made on Unix, or no attributes) is accepted as a plain entry.
        const mode_t type = unixFileType(archive, entry.index);
        if (type == S_IFLNK)
            return fail(error, archivePath, QStringLiteral("the entry \"%1\" is a symbolic link").arg(entry.name));
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            return fail(error, archivePath, QStringLiteral("the entry \"%1\" is not a plain file").arg(entry.name));
        // Entries without a declared size add nothing here; the read loop in extractFile still
        // enforces the limit.
        if (stat.valid & ZIP_STAT_SIZE) {
            // Each size is clamped to limit + 1 before adding, so one huge declared size cannot
            // overflow the sum and still fails on its own; sizes equal to the limit and then 1
            // reach limit + 1 and fail.
            declaredBytes += qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(kQBTMaxExtractedArchiveBytes) + 1));
            if (declaredBytes > kQBTMaxExtractedArchiveBytes)
                return fail(error, archivePath, QStringLiteral("its contents are larger than the limit"));
        }
        entries->append(entry);
    }
    return true;
}

// What one extraction made, so that a failure part-way can take it away again.
struct Made {
    QStringList files;
    QStringList folders; // in the order made

    // Makes `path` and the folders above it that are missing, recording each.
    bool makeFolder(const QString& path)
    {
        QStringList missing;
        // Walks up from path until a directory is found, collecting the missing ones outermost
        // first; e.g. "/out/a/b" with only "/out" present gives ["/out/a", "/out/a/b"]. An
        // existing non-directory, a dangling link, or reaching the root refuses.
        for (QString folder = QDir::cleanPath(path); !QFileInfo(folder).isDir(); folder = QFileInfo(folder).path()) {
            if (QFileInfo(folder).exists() || QFileInfo(folder).isSymLink() || folder == QFileInfo(folder).path())
                return false;
            missing.prepend(folder);
        }
        for (const QString& folder : missing) {
            if (!QDir().mkdir(folder))
                return false;
            folders.append(folder);
        }
        return true;
    }

    // Files go first so the recorded folders can be empty, then folders newest first so children
    // are removed before their parents.
    void takeAway() const
    {
        for (const QString& file : files)
            QFile::remove(file);
        for (auto it = folders.crbegin(); it != folders.crend(); ++it)
            QDir().rmdir(*it);
    }
};

bool extractFile(zip_t* archive, const ZipEntry& entry, const QString& path, const QString& archivePath,
                 qint64* extractedBytes, Made* made, ZWError* error)
{
    // The file's parent folders are made, and recorded, before anything is written.
    if (!made->makeFolder(QFileInfo(path).absolutePath()))
        return fail(error, archivePath, QStringLiteral("the folder of \"%1\" cannot be made").arg(entry.name));
    zip_file_t* file = zip_fopen_index(archive, entry.index, 0);
    if (!file)
        return fail(error, archivePath,
                    QStringLiteral("the entry \"%1\" cannot be opened (%2)")
                        .arg(entry.name, QString::fromUtf8(zip_strerror(archive))));
    // QSaveFile writes to a temporary file and only replaces path on commit, so a failed entry
    // leaves an earlier file at path as it was.
    QSaveFile out(path);
    bool ok = out.open(QIODevice::WriteOnly);
    QString reason = ok ? QString() : out.errorString();
    char buffer[64 * 1024];
    while (ok) {
        const zip_int64_t read = zip_fread(file, buffer, sizeof buffer);
        if (read < 0) {
            reason = QString::fromUtf8(zip_file_strerror(file));
            ok = false;
        } else if (read == 0) {
            break;
        } else if ((*extractedBytes += read) > kQBTMaxExtractedArchiveBytes) {
            reason = QStringLiteral("its contents are larger than the limit");
            ok = false;
        } else if (out.write(buffer, read) != read) {
            reason = out.errorString();
            ok = false;
        }
    }
    zip_fclose(file);
    if (ok && !out.commit()) {
        reason = out.errorString();
        ok = false;
    }
    if (!ok) {
        // Discards the temporary file; nothing at path changes.
        out.cancelWriting();
        return fail(error, archivePath, QStringLiteral("\"%1\" cannot be written (%2)").arg(entry.name, reason));
    }
    // A later entry with the same path replaces the file but is recorded only once.
    if (!made->files.contains(path))
        made->files.append(path);
    return true;
}

} // namespace

std::optional<QStringList> QBTExtractZipArchive(const QString& archivePath, const QString& folder, ZWError* error)
{
    int openError = 0;
    // ZIP_CHECKCONS asks libzip to check the archive's consistency while opening.
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError);
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, openError);
        fail(error, archivePath, QString::fromUtf8(zip_error_strerror(&zipError)));
        zip_error_fini(&zipError);
        return std::nullopt;
    }
    QList<ZipEntry> entries;
    Made made;
    // The target folder is made only after every entry has passed, so a refused archive writes
    // nothing at all.
    bool ok = collectEntries(archive, archivePath, folder, &entries, error) &&
              (made.makeFolder(folder) || fail(error, archivePath, QStringLiteral("the folder cannot be made")));
    qint64 extractedBytes = 0;
    for (qsizetype i = 0; ok && i < entries.size(); ++i) {
        const ZipEntry& entry = entries[i];
        // Checked again as written: an earlier entry may have put something in the way.
        const QString path = ZWConfinePath(folder, entry.relativePath);
        if (path.isEmpty())
            ok = fail(error, archivePath, QStringLiteral("the entry \"%1\" is not a safe path").arg(entry.name));
        else if (entry.isDirectory)
            ok = made.makeFolder(path) || fail(error, archivePath, QStringLiteral("\"%1\" cannot be made").arg(entry.name));
        else
            ok = extractFile(archive, entry, path, archivePath, &extractedBytes, &made, error);
    }
    if (!ok)
        made.takeAway();
    // Closes the archive without writing to it, on success and on failure alike.
    zip_discard(archive);
    if (!ok)
        return std::nullopt;
    // Names are answered as stored, so directory entries keep their trailing "/".
    QStringList names;
    for (const ZipEntry& entry : entries)
        names.append(entry.name);
    return names;
}
