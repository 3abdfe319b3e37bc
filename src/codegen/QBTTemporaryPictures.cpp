/*
 * Keeps a process-wide, mutex-guarded set of named temporary picture folders, and hard-links a
 * regular file that sits directly inside one of them to a destination, first removing a file or
 * link already there.
 */
#include "QBTTemporaryPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct Folders {
    QMutex mutex;
    QSet<QString> paths;
};

Folders& folders()
{
    static Folders named;
    return named;
}

QString folderKey(const QString& folder)
{
    // Keys are absolute and cleaned, so "a/./b" and "a/b" name the same folder.
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}
} // namespace

void QBTRememberTemporaryPictureFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    QMutexLocker lock(&folders().mutex);
    folders().paths.insert(folderKey(folder));
}

void QBTForgetTemporaryPictureFolder(const QString& folder)
{
    QMutexLocker lock(&folders().mutex);
    folders().paths.remove(folderKey(folder));
}

bool QBTLinkTemporaryPicture(const QString& source, const QString& destination)
{
    if (source.isEmpty() || destination.isEmpty())
        return false;
    {
        QMutexLocker lock(&folders().mutex);
        // Only the source's direct parent counts, so a picture in a subfolder of a named folder is
        // refused.
        if (!folders().paths.contains(QDir::cleanPath(QFileInfo(source).absolutePath())))
            return false;
    }
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    struct stat status;
    if (lstat(from.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // link() fails on an existing name, so a non-folder there is unlinked first; lstat never
    // follows a link there.
    if (lstat(to.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode) || unlink(to.constData()) != 0)
            return false;
    }
    return link(from.constData(), to.constData()) == 0;
}
