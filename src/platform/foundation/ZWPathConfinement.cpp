#include "ZWPathConfinement.h"

#include "ZWStringFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

bool refuse(ZWError* error, const QString& relativePath, const QString& folder, const QString& reason)
{
    QVariantMap info{{QStringLiteral("path"), relativePath}};
    if (!folder.isNull())
        info.insert(QStringLiteral("folder"), folder);
    return ZWError::set(error, kZWFoundationErrorDomain, kZWPathNotConfinedError,
                       ZWFormat(QStringLiteral("The path \"%@\" is not allowed: %@."), relativePath, reason), info);
}

// True when `path` (canonical) is `root` (canonical) or lies below it.
bool isInside(const QString& path, const QString& root)
{
    if (path == root)
        return true;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix);
}

} // namespace

bool ZWIsSafeRelativePath(const QString& relativePath, ZWError* error)
{
    if (relativePath.isEmpty())
        return refuse(error, relativePath, {}, QStringLiteral("it is empty"));
    if (relativePath.contains(QChar(0)))
        return refuse(error, relativePath, {}, QStringLiteral("it holds a NUL character"));
    if (relativePath.contains(QLatin1Char('\\')))
        return refuse(error, relativePath, {}, QStringLiteral("it holds a backslash"));
    if (relativePath.startsWith(QLatin1Char('/')))
        return refuse(error, relativePath, {}, QStringLiteral("it is absolute"));
    const QStringList components = relativePath.split(QLatin1Char('/'));
    for (const QString& c : components) {
        if (c.isEmpty())
            return refuse(error, relativePath, {}, QStringLiteral("it has an empty component"));
        if (c == QLatin1String(".") || c == QLatin1String(".."))
            return refuse(error, relativePath, {}, ZWFormat(QStringLiteral("it has a \"%@\" component"), c));
    }
    return true;
}

QString ZWConfinePath(const QString& folder, const QString& relativePath, ZWError* error)
{
    if (folder.isEmpty()) {
        refuse(error, relativePath, folder, QStringLiteral("no folder was given"));
        return {};
    }
    ZWError nameError;
    if (!ZWIsSafeRelativePath(relativePath, &nameError)) {
        nameError.userInfo.insert(QStringLiteral("folder"), folder);
        ZWError::set(error, nameError);
        return {};
    }

    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString result = base + QLatin1Char('/') + relativePath;

    // Links can only lie along the part of the path that exists; the walk stops at the first
    // component that is neither there nor a link.
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    if (canonicalBase.isEmpty())
        return result; // the folder does not exist yet: nothing below it does either
    QString current = base;
    for (const QString& component : relativePath.split(QLatin1Char('/'))) {
        current += QLatin1Char('/') + component;
        const QFileInfo info(current);
        if (info.isSymLink()) {
            const QString target = info.canonicalFilePath(); // empty when the link leads nowhere
            if (target.isEmpty()) {
                refuse(error, relativePath, folder,
                       ZWFormat(QStringLiteral("\"%@\" is a symbolic link that leads nowhere"), component));
                return {};
            }
            if (!isInside(target, canonicalBase)) {
                refuse(error, relativePath, folder,
                       ZWFormat(QStringLiteral("\"%@\" is a symbolic link that leads outside the folder"), component));
                return {};
            }
        } else if (!info.exists()) {
            break;
        }
    }
    return result;
}
