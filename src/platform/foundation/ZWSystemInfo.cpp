/*
 * Answers machine and system facts: a monotonic clock reading, a model name read from firmware
 * files under /sys, and the system's version and name derived from QSysInfo's product version and
 * pretty name.
 */
#include "ZWSystemInfo.h"

#include "ZWStringFormat.h"

#include <QFile>
#include <QSysInfo>
#include <QVersionNumber>
#include <chrono>

namespace {

// Reads at most 256 bytes and keeps what comes before the first NUL, then before the first line
// feed, trimmed; a file that cannot be opened yields a null string.
QString firstLineOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Device-tree strings end with NUL bytes; DMI strings with a line feed.
    QByteArray bytes = file.read(256);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const qsizetype newline = bytes.indexOf('\n');
    if (newline >= 0)
        bytes.truncate(newline);
    return QString::fromUtf8(bytes).trimmed();
}

} // namespace

double ZWReferenceTimeGetCurrent()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

QString ZWGetSystemModel()
{
    // The device tree is asked before DMI, so on a machine with both, the device-tree model wins.
    for (const char* path : {"/sys/firmware/devicetree/base/model", "/sys/class/dmi/id/product_name"}) {
        const QString model = firstLineOf(QString::fromLatin1(path));
        if (!model.isEmpty())
            return model;
    }
    return {};
}

QString ZWGetSystemOSVersion()
{
    const QString text = QSysInfo::productVersion();
    qsizetype suffixIndex = 0;
    const QVersionNumber version = QVersionNumber::fromString(text, &suffixIndex);
    // Reformatted only when the whole text parses as numbers: "22.04" becomes "22.4.0" and "12"
    // becomes "12.0.0"; any trailing suffix falls through to the text.
    if (!version.isNull() && suffixIndex == text.size())
        return ZWFormat(QStringLiteral("%i.%i.%i"), version.majorVersion(), version.minorVersion(),
                        version.microVersion());
    const QString pretty = QSysInfo::prettyProductName();
    return pretty.isEmpty() ? text : pretty;
}

QString ZWGetSystemOSName()
{
    if (QSysInfo::productType() == QLatin1String("macos"))
        return QStringLiteral("macOS");
    // "Debian GNU/Linux 12 (bookworm)" with the version "12" names "Debian GNU/Linux".
    const QString pretty = QSysInfo::prettyProductName();
    const QString version = QSysInfo::productVersion();
    // `at > 0` needs some name before the version, so a version found at the very start, or not at
    // all, leaves the pretty name whole.
    const qsizetype at = version.isEmpty() ? -1 : pretty.indexOf(QLatin1Char(' ') + version);
    return at > 0 ? pretty.left(at) : pretty;
}
