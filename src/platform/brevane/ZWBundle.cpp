/*
 * Opens a bundle folder and reads its information list, passing every path inside the bundle to
 * ZWConfinePath or ZWReadConfinedFile rather than joining it directly. bundleWithPath checks the
 * folder, stores its cleaned path and parses the list into m_info. The accessors then read text
 * values from m_info or resolve relative names against the stored path.
 */
#include "ZWBundle.h"

#include "ZWPathConfinement.h"
#include "ZWPropertyList.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kInfoListPath = QStringLiteral("Contents/Info.plist");

// A value of any kind other than Text, such as a number, gives an empty string.
QString nonEmptyText(const QVariant& value)
{
    return ZWVariantKind(value) == ZWValueKind::Text ? value.toString() : QString();
}

} // namespace

std::shared_ptr<ZWBundle> ZWBundle::bundleWithPath(const QString& path, ZWError* error)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !QFileInfo(path).isDir()) {
        ZWError::set(error, kZWFoundationErrorDomain, kZWConfinedFileUnreadableError,
                     ZWFormat(QStringLiteral("There is no bundle folder at %@."), path), {{QStringLiteral("path"), path}});
        return nullptr;
    }
    auto bundle = std::make_shared<ZWBundle>();
    // The cleaned path is the root passed to every later confinement call, so "/b/./x/" is stored
    // as "/b/x".
    bundle->m_path = QDir::cleanPath(path);

    ZWError readError;
    const std::optional<QByteArray> data = ZWReadConfinedFile(bundle->m_path, kInfoListPath, kMaximumInfoListSize, &readError);
    if (!data) {
        // Only a missing list is tolerated, marked by the "notFound" flag in the reader's error
        // info; any other read error fails the open.
        if (readError.userInfo.value(QStringLiteral("notFound")).toBool())
            return bundle;
        ZWError::set(error, readError);
        return nullptr;
    }
    ZWError listError;
    const QVariant info = ZWPropertyList::propertyListFromData(*data, nullptr, &listError);
    if (ZWVariantKind(info) != ZWValueKind::Map) {
        // The parser can return a non-map without filling listError, so a generic corrupt-list
        // error is made in that case.
        if (listError.isNull())
            listError = ZWError(kZWFoundationErrorDomain, ZWPropertyList::ReadCorruptError,
                                QStringLiteral("The information list is not a dictionary."));
        ZWError::set(error, listError);
        return nullptr;
    }
    bundle->m_info = info.toMap();
    return bundle;
}

QString ZWBundle::bundleIdentifier() const
{
    return nonEmptyText(m_info.value(QStringLiteral("CFBundleIdentifier")));
}

QString ZWBundle::executableName() const
{
    return nonEmptyText(m_info.value(QStringLiteral("CFBundleExecutable")));
}

QString ZWBundle::resourcePath() const
{
    // ZWConfinePath gives an empty string for a refused path, and a path that is not a folder is
    // also reported as empty.
    const QString path = ZWConfinePath(m_path, QStringLiteral("Contents/Resources"));
    return !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
}

QString ZWBundle::pathForExistingItem(const QString& relative, ZWError* error) const
{
    const QString path = ZWConfinePath(m_path, relative, error);
    if (path.isEmpty())
        return QString();
    if (!QFileInfo::exists(path)) {
        // The "notFound" key set here is the same one bundleWithPath looks for in read errors.
        ZWError::set(error, kZWFoundationErrorDomain, kZWConfinedFileUnreadableError,
                     ZWFormat(QStringLiteral("There is no file %@ in the bundle."), relative),
                     {{QStringLiteral("path"), relative}, {QStringLiteral("folder"), m_path},
                      {QStringLiteral("notFound"), true}});
        return QString();
    }
    return path;
}

std::optional<QByteArray> ZWBundle::readFile(const QString& relative, qint64 maxSize, ZWError* error) const
{
    return ZWReadConfinedFile(m_path, relative, maxSize, error);
}
