/*
 * Builds a zip archive from a list of entries with libzip: folders, files with their bytes, and
 * optional Unix modes stored in each entry's external attributes; on any failure the archive is
 * discarded instead of being written.
 */
#include "PlinthTestZip.h"

#include <QFile>
#include <cstdlib>
#include <cstring>
#include <zip.h>

bool PlinthWriteZip(const QString& path, const QList<PlinthZipEntry>& entries)
{
    int openError = 0;
    // ZIP_TRUNCATE replaces any archive already at `path` instead of adding to it.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    if (!archive)
        return false;
    bool ok = true;
    for (const PlinthZipEntry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        if (name.endsWith('/')) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip copies the data when it writes the archive; keep it alive until then.
            void* copy = std::malloc(static_cast<size_t>(qMax<qsizetype>(entry.data.size(), 1)));
            std::memcpy(copy, entry.data.constData(), static_cast<size_t>(entry.data.size()));
            zip_source_t* source = zip_source_buffer(archive, copy, static_cast<zip_uint64_t>(entry.data.size()), 1);
            // ZIP_FL_OVERWRITE lets a later entry with the same name replace an earlier one.
            index = source ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
            if (source && index < 0)
                zip_source_free(source);
        }
        if (index < 0) {
            ok = false;
            break;
        }
        // The Unix mode goes in the upper 16 bits of the external attributes, e.g. 0100644 for a
        // plain file readable by all; without a mode the entry is marked DOS with no attributes.
        const bool attributesSet =
            entry.unixMode >= 0
                ? zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                   static_cast<zip_uint32_t>(entry.unixMode) << 16) == 0
                : zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_DOS, 0) == 0;
        ok = ok && attributesSet;
    }
    if (!ok) {
        // Discarding leaves no half-written archive behind.
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}
