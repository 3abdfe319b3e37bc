#pragma once

#include "ZWError.h"

#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

// A folder bundle opened for reading: "<bundle>/Contents/Info.plist" (XML or binary) and the
// "Contents/Resources" folder. Bundles come from anyone, so everything inside one is read through
// ZWConfinePath / ZWReadConfinedFile: a name with "..", an absolute name or a symbolic link leading out
// of the bundle folder reads as missing, and files are read only up to a size the reader names.
class ZWBundle {
public:
    // The largest information list read; a bundle's list is a few hundred bytes.
    static constexpr qint64 kMaximumInfoListSize = 1024 * 1024;

    // Opens the folder at `path` (absolute). None, with `error` filled, when there is no folder there
    // or when "Contents/Info.plist" exists but cannot be read as a dictionary (too large, not a regular
    // file, behind a link leading out, not a property list). A bundle without an information list opens
    // with an empty one.
    static std::shared_ptr<ZWBundle> bundleWithPath(const QString& path, ZWError* error = nullptr);

    QString bundlePath() const { return m_path; }
    const QVariantMap& infoDictionary() const { return m_info; }
    // "CFBundleIdentifier" when it is a non-empty text; empty otherwise.
    QString bundleIdentifier() const;
    // "CFBundleExecutable" when it is a non-empty text; empty otherwise.
    QString executableName() const;
    // "<bundle>/Contents/Resources" when that is a folder inside the bundle; empty otherwise.
    QString resourcePath() const;

    // "<bundle>/<relative>" when `relative` names an existing item inside the bundle (see above);
    // empty, with `error` filled, otherwise.
    QString pathForExistingItem(const QString& relative, ZWError* error = nullptr) const;
    // The bytes of the regular file `relative` inside the bundle, at most `maxSize` of them; none with
    // `error` filled when the file is refused, missing, larger or unreadable.
    std::optional<QByteArray> readFile(const QString& relative, qint64 maxSize, ZWError* error = nullptr) const;

private:
    QString m_path;
    QVariantMap m_info;
};

using ZWBundlePtr = std::shared_ptr<ZWBundle>;
