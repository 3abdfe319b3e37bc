#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// The update window. This edition shows none; only the decision whether an update is pending is
// kept.
class QBTUpdateWindowController {
public:
    // True exactly when "updateZipURL" is a non-empty text and the application's version, read as
    // a leading decimal number, is less than "latestVersion" read the same way. No content: false.
    static bool appHasUpdateBasedOnVersionInfo(const std::optional<QVariantMap>& info);
    // The same against a given application version.
    static bool appHasUpdateBasedOnVersionInfo(const std::optional<QVariantMap>& info, const QString& appVersion);
};
