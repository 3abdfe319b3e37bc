/*
 * Builds a zip of a folder with libzip that is the same bytes every time. collectEntries walks the
 * folder and returns sorted relative paths, marking folders with a trailing slash.
 * PlinthWriteDeterministicZip then adds each entry in that order with a fixed DOS time, a fixed
 * Unix mode and deflate level 9. It writes to a .part file that is renamed over the target only
 * after libzip has closed it, and every failure returns false through fail, which fills the
 * optional error text.
 */
#include "PlinthDeterministicZip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <zip.h>

namespace {

// 1 January 2000, 00:00, in MS-DOS form.
constexpr zip_uint16_t kFixedDosTime = 0;
// The year is counted from 1980 in the top seven bits, then the month in four bits and the day in
// five: (20 << 9) | (1 << 5) | 1 is 10273.
constexpr zip_uint16_t kFixedDosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;

// Lets each failure path set the optional message and return false in one statement.
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Every folder and file below `root` as relative paths ("inc/", "inc/a.h"), sorted.
bool collectEntries(const QString& root, QStringList* entries, QString* error)
{
    // The filter skips symbolic links. Hidden names are dropped below; every part of the path is
    // checked, so the contents of a hidden folder are left out too.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = base.relativeFilePath(path);
        bool hidden = false;
        for (const QString& part : relative.split(QLatin1Char('/')))
            hidden = hidden || part.startsWith(QLatin1Char('.'));
        if (hidden)
            continue;
        // Anything that is neither a folder nor a regular file, such as a socket or a device,
        // stops the whole collection with an error instead of being skipped.
        if (info.isDir())
            entries->append(relative + QLatin1Char('/'));
        else if (info.isFile())
            entries->append(relative);
        else
            return fail(error, QStringLiteral("'%1' is neither a file nor a folder").arg(path));
    }
    // Plain sorting puts each folder before what it holds, because "inc/" is a prefix of "inc/a.h"
    // and so sorts first.
    entries->sort();
    return true;
}

} // namespace

bool PlinthWriteDeterministicZip(const QString& givenFolder, const QString& zipPath, QString* error, bool withFolder)
{
    // Entries are read relative to the folder, so a folder given relative to the working folder is
    // taken as the absolute path it names.
    const QString folder = QFileInfo(givenFolder).absoluteFilePath();
    if (!QFileInfo(folder).isDir())
        return fail(error, QStringLiteral("'%1' is not a folder").arg(folder));
    QStringList entries;
    if (!collectEntries(folder, &entries, error))
        return false;
    // cleanPath drops a trailing slash, so "/x/Name.plugin/" still yields the prefix
    // "Name.plugin/".
    const QString prefix = withFolder ? QFileInfo(QDir::cleanPath(folder)).fileName() + QLatin1Char('/') : QString();
    // The empty entry is added after sorting, so the folder's own entry (the bare prefix) comes
    // first. An empty entry counts as a folder below.
    if (withFolder)
        entries.prepend(QString());

    // Written beside the archive and moved over it once complete: a failure leaves the earlier archive.
    const QString partPath = zipPath + QStringLiteral(".part");
    // A .part file left from an earlier run is removed first, because ZIP_EXCL makes zip_open fail
    // when the file already exists.
    QFile::remove(partPath);
    int openError = 0;
    zip_t* archive = zip_open(QFile::encodeName(partPath).constData(), ZIP_CREATE | ZIP_EXCL, &openError);
    if (!archive)
        return fail(error, QStringLiteral("'%1' cannot be made (libzip error %2)").arg(zipPath).arg(openError));
    for (const QString& entry : entries) {
        const QByteArray name = (prefix + entry).toUtf8();
        const bool isFolder = entry.isEmpty() || entry.endsWith(QLatin1Char('/'));
        zip_int64_t index = -1;
        if (isFolder) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            QFile file(QDir(folder).filePath(entry));
            if (!file.open(QIODevice::ReadOnly)) {
                zip_discard(archive);
                return fail(error, QStringLiteral("'%1' cannot be read: %2").arg(file.fileName(), file.errorString()));
            }
            const QByteArray data = file.readAll();
            // libzip frees the copy after it wrote the archive.
            void* copy = std::malloc(static_cast<size_t>(qMax<qsizetype>(data.size(), 1)));
            // The allocation takes at least one byte, so an empty file still gets a non-null
            // buffer and is not mistaken for a failed allocation. The size passed to libzip stays
            // 0.
            if (copy)
                std::memcpy(copy, data.constData(), static_cast<size_t>(data.size()));
            // The last argument 1 makes libzip free copy together with the source. When no source
            // is made, the buffer still belongs to this code and is freed here. A source that
            // zip_file_add refuses is freed below, which releases the copy with it.
            zip_source_t* source = copy ? zip_source_buffer(archive, copy, static_cast<zip_uint64_t>(data.size()), 1) : nullptr;
            if (!source)
                std::free(copy);
            index = source ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
            if (source && index < 0)
                zip_source_free(source);
            // A failure to set the compression is folded into the index, so the shared error path
            // below reports it.
            if (index >= 0 && zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) < 0)
                index = -1;
        }
        // The Unix file type and permission bits go in the upper 16 bits of the external
        // attributes: 040755 is a folder with mode 0755, and 0100644 is a regular file with mode
        // 0644.
        const zip_uint32_t mode = (isFolder ? 040755u : 0100644u) << 16;
        if (index < 0 ||
            zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), kFixedDosTime, kFixedDosDate, 0) < 0 ||
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, mode) < 0) {
            const QString reason = QString::fromUtf8(zip_strerror(archive));
            // zip_discard closes the archive without writing the entries added so far.
            zip_discard(archive);
            return fail(error, QStringLiteral("'%1' cannot be added: %2").arg(entry, reason));
        }
    }
    if (zip_close(archive) < 0) {
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        // zip_close leaves the archive open when it fails, so the archive is discarded here and
        // any partly written .part file is removed.
        zip_discard(archive);
        QFile::remove(partPath);
        return fail(error, QStringLiteral("'%1' cannot be written: %2").arg(zipPath, reason));
    }
    // QFile::rename does not replace an existing file, so the old archive is removed first.
    QFile::remove(zipPath);
    if (!QFile::rename(partPath, zipPath)) {
        QFile::remove(partPath);
        return fail(error, QStringLiteral("'%1' cannot be written").arg(zipPath));
    }
    return true;
}
