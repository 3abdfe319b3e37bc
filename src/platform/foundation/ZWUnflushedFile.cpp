/*
 * Writes a file by letting a caller-supplied writer fill a newly created hidden file in the
 * target's folder, then renaming it over the target. The byte-array overload only wraps one write
 * in such a writer. On any failure the temporary file is removed and the reason is passed back.
 */
#include "ZWUnflushedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

bool ZWWriteFileUnflushed(const QString& path, const std::function<bool(QIODevice&)>& write, QString* reason)
{
    const auto fail = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    const QFileInfo info(path);
    // A symbolic link is resolved once, so the rename replaces the file it points to and the link
    // itself stays in place.
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    const QFileInfo targetInfo(target);
    QFile file;
    // Each attempt picks a random base-36 suffix. A name that already exists only makes NewOnly
    // fail with exists() true, so the loop tries another name, up to 16 of them. Any other open
    // failure ends the call at once.
    for (int attempt = 0; attempt < 16 && !file.isOpen(); ++attempt) {
        file.setFileName(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() + QLatin1Char('.') +
                         QString::number(QRandomGenerator::global()->generate64(), 36));
        // NewOnly: created with the user's default permissions, never an existing file or link.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !file.exists())
            return fail(file.errorString());
    }
    if (!file.isOpen())
        return fail(QStringLiteral("no temporary file name is free beside %1").arg(target));
    bool written = write(file);
    QString why = written ? QString() : file.errorString();
    file.close();
    // close() flushes Qt's buffer, so a write error may only show up here.
    if (written && file.error() != QFileDevice::NoError) {
        written = false;
        why = file.errorString();
    }
    // Permissions are copied only over an existing target; a new file keeps the mode that open
    // gave it.
    if (written && targetInfo.exists() && !file.setPermissions(targetInfo.permissions())) {
        written = false;
        why = file.errorString();
    }
    // The temporary file sits in the target's own folder, so this is a rename within one file
    // system.
    if (written && std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        written = false;
        why = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!written) {
        file.remove();
        return fail(why.isEmpty() ? QStringLiteral("the file could not be written") : why);
    }
    return true;
}

bool ZWWriteFileUnflushed(const QString& path, const QByteArray& bytes, QString* reason)
{
    return ZWWriteFileUnflushed(
        path, [&](QIODevice& device) { return device.write(bytes) == bytes.size(); }, reason);
}
