/*
 * Pure launch decisions: each takes parsed version data and answers without side effects beyond
 * logging.
 */
#include "QBTLaunchChecks.h"

#include "ZWLog.h"
#include "ZWStringNumbers.h"

bool QBTIsUnsupportedOSVersion(int major, int minor, int patch)
{
    // Only 10.x versions are ever rejected; for example 11.12.0 passes.
    if (major != 10)
        return false;
    return (minor == 12 && patch >= 0 && patch <= 2) || (minor == 10 && patch == 5);
}

bool QBTIsRenderingLibraryVersionAccepted(const KMLibraryVersionInfo& version)
{
    // Under major 1, minor 0 needs a patch above 85: 1.0.85 is rejected and 1.0.86 accepted. Major
    // 0 is always rejected.
    if (version.major == 1)
        return version.patch > 85 || version.minor != 0;
    return version.major != 0;
}

int QBTCheckStaticLibraryID(const QString& identifier)
{
    const QString prefix = QStringLiteral("gorvane::");
    // The search for "." starts after the prefix. For "gorvane::v0.83" it finds index 11.
    const qsizetype dot = identifier.indexOf(QLatin1Char('.'), prefix.size());
    if (!identifier.startsWith(prefix) || dot < 0) {
        ZWLog(QStringLiteral("** static lib id is not expected format for Gorvane Zavira: '%@'"), identifier);
        return 2;
    }
    const qint64 major = ZWIntegerValue(identifier.mid(prefix.size(), dot - prefix.size()));
    const qint64 minor = ZWIntegerValue(identifier.mid(dot + 1));
    ZWLog(QStringLiteral("Gorvane static lib version: %ld.%ld"), major, minor);
    // For "gorvane::v0.83", major is 0 and minor is 83, which is above 80, so the answer is 0.
    if (major != 0 || minor > 80)
        return 0;
    ZWLog(QStringLiteral("** Gorvane static lib is out of date"));
    return 2;
}

bool QBTAndroidZaviraNeedsUpdate(const std::optional<QString>& shortVersionString)
{
    if (!shortVersionString)
        return false;
    // A text with no leading number reads as 0, so it counts as up to date.
    const double version = ZWDoubleValue(*shortVersionString);
    return version > 0 && version < 1.2;
}
