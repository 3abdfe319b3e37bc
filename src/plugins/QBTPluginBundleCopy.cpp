#include "QBTPluginBundleCopy.h"

#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QBTPluginBundleCopy::FaultHook& faultHook()
{
    static QBTPluginBundleCopy::FaultHook hook;
    return hook;
}

bool fail(ZWError* error, const QString& description)
{
    return ZWError::set(error, kZWFoundationErrorDomain, 512, description);
}

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool copyFolder(const QString& source, const QString& target, const QString& relative, int depth, ZWError* error)
{
    if (depth > QBTPluginBundleCopy::kMaximumDepth)
        return fail(error, ZWFormat(QStringLiteral("The plug-in's folders are nested deeper than %d levels."),
                                    QBTPluginBundleCopy::kMaximumDepth));
    const QFileInfoList entries = QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                             QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString inside = relative.isEmpty() ? entry.fileName() : relative + QLatin1Char('/') + entry.fileName();
        const QString to = target + QLatin1Char('/') + entry.fileName();
        if (entry.isSymLink() || (!entry.isDir() && !entry.isFile())) {
            ZWLog(QStringLiteral("** plugin copy: '%@' is a link or a special file, not copied"), inside);
            continue;
        }
        const QFile::Permissions permissions = entry.permissions() | QFile::ReadOwner | QFile::WriteOwner;
        if (entry.isDir()) {
            if (!QDir().mkdir(to) || !QFile::setPermissions(to, permissions | QFile::ExeOwner))
                return fail(error, ZWFormat(QStringLiteral("The folder '%@' could not be made."), inside));
            if (!copyFolder(entry.filePath(), to, inside, depth + 1, error))
                return false;
            continue;
        }
        if ((faultHook() && !faultHook()(inside)) || !QFile::copy(entry.filePath(), to) || !QFile::setPermissions(to, permissions))
            return fail(error, ZWFormat(QStringLiteral("The file '%@' could not be copied."), inside));
    }
    return true;
}

// Moves `from` into the place of `to` (swapping with what is there); the old contents end at `from`.
bool swapInto(const QString& from, const QString& to, bool* replacedOld, ZWError* error)
{
    const QByteArray fromPath = QFile::encodeName(from);
    const QByteArray toPath = QFile::encodeName(to);
    struct stat st;
    *replacedOld = ::lstat(toPath.constData(), &st) == 0;
    if (*replacedOld && !S_ISDIR(st.st_mode) && ::unlink(toPath.constData()) != 0)
        return fail(error, ZWFormat(QStringLiteral("'%@' could not be removed: %@"), to, errnoText(errno)));
    if (*replacedOld && !S_ISDIR(st.st_mode))
        *replacedOld = false;
    if (!*replacedOld) {
        if (::renameat2(AT_FDCWD, fromPath.constData(), AT_FDCWD, toPath.constData(), RENAME_NOREPLACE) == 0)
            return true;
        return fail(error, ZWFormat(QStringLiteral("The plug-in could not be moved into place: %@"), errnoText(errno)));
    }
    if (::renameat2(AT_FDCWD, fromPath.constData(), AT_FDCWD, toPath.constData(), RENAME_EXCHANGE) == 0)
        return true;
    // A file system that cannot exchange: the old bundle goes aside, the new one into its place.
    QByteArray aside = QFile::encodeName(to + QStringLiteral(".old-XXXXXX"));
    if (!::mkdtemp(aside.data()))
        return fail(error, ZWFormat(QStringLiteral("The plug-in could not be moved into place: %@"), errnoText(errno)));
    if (::rename(toPath.constData(), aside.constData()) != 0) {
        ::rmdir(aside.constData());
        return fail(error, ZWFormat(QStringLiteral("The old plug-in could not be moved aside: %@"), errnoText(errno)));
    }
    if (::rename(fromPath.constData(), toPath.constData()) != 0) {
        const int code = errno;
        ::rename(aside.constData(), toPath.constData());
        return fail(error, ZWFormat(QStringLiteral("The plug-in could not be moved into place: %@"), errnoText(code)));
    }
    ::rename(aside.constData(), fromPath.constData());
    return true;
}

} // namespace

void QBTPluginBundleCopy::setFaultHookForTesting(FaultHook hook)
{
    faultHook() = std::move(hook);
}

bool QBTPluginBundleCopy::copyBundle(const QString& sourceFolder, const QString& destinationFolder, const QString& name,
                                     ZWError* error)
{
    const QFileInfo source(sourceFolder);
    if (source.isSymLink() || !source.isDir())
        return fail(error, ZWFormat(QStringLiteral("'%@' is not a plug-in folder."), sourceFolder));
    QByteArray staging = QFile::encodeName(destinationFolder + QStringLiteral("/.") + name + QStringLiteral(".installing-XXXXXX"));
    if (!::mkdtemp(staging.data()))
        return fail(error, ZWFormat(QStringLiteral("No folder could be made in '%@': %@"), destinationFolder, errnoText(errno)));
    const QString stagingPath = QFile::decodeName(staging);
    QFile::setPermissions(stagingPath, source.permissions() | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    bool replacedOld = false;
    const bool copied = copyFolder(sourceFolder, stagingPath, QString(), 0, error) &&
                        swapInto(stagingPath, destinationFolder + QLatin1Char('/') + name, &replacedOld, error);
    // What is left at the staging path is the failed copy or the old bundle.
    if (copied || QFileInfo::exists(stagingPath))
        QDir(stagingPath).removeRecursively();
    return copied;
}
