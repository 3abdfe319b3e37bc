/*
 * Finds the outside applications through user-defaults keys built by defaultsKey, checks them
 * through /proc and child processes, and draws their icons. find gives a record whose path must be
 * an executable file; the kQBTXcodeBundleIdentifier entry takes its path from the build tool.
 * xcodeVersion and openProject run child processes synchronously, the first with 5-second limits
 * and the second with none. Icons go through one mutex-guarded cache shared by the whole process,
 * so each name is computed once and then registered with ZWSetImageForName until
 * resetIconsForTesting empties the cache.
 */
#include "QBTExternalApplications.h"

#include "ZWImageNamed.h"
#include "ZWLog.h"
#include "ZWUserDefaults.h"

#include <QDir>
#include <QHash>
#include <functional>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

const QString kQBTXcodeBundleIdentifier = QStringLiteral("com.apple.dt.Xcode");
const QString kQBTAndroidZaviraBundleIdentifier = QStringLiteral("com.google.android.zavira");
const QString kQBTTizenIDEBundleIdentifier = QStringLiteral("org.eclipse.Eclipse");
const QString kQBTWebBrowserBundleIdentifier = QStringLiteral("com.google.Chrome");
const QString kQBTIOSSimulatorBundleIdentifier = QStringLiteral("com.apple.iphonesimulator");

namespace externalapps {

// An empty path, a directory or a file without execute permission all answer false, so an unset
// default counts as not installed.
bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

QString defaultString(const QString& key)
{
    return ZWUserDefaults::standardUserDefaults()->stringForKey(key);
}

// The pictures that stand for the outside applications, drawn here: a globe for "genericweb" and a
// framed pair of brackets for an IDE.
QImage drawGenericWeb()
{
    // A 64×64 transparent picture: a 52-pixel circle from (6,6), a narrower 24-pixel ellipse
    // inside it as a meridian, and a line across the middle at y = 32.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 110, 200), 3));
    painter.setBrush(QColor(210, 230, 250));
    painter.drawEllipse(QRectF(6, 6, 52, 52));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(20, 6, 24, 52));
    painter.drawLine(QPointF(6, 32), QPointF(58, 32));
    return image;
}

QImage drawGenericIDE()
{
    // A rounded frame with two green chevrons, both centred on y = 32: the left one points left
    // from x 26 to 16, and the right one points right from x 38 to 48.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 70), 3));
    painter.setBrush(QColor(235, 235, 240));
    painter.drawRoundedRect(QRectF(6, 10, 52, 44), 6, 6);
    painter.setPen(QPen(QColor(60, 140, 60), 4));
    painter.drawPolyline(QPolygonF({QPointF(26, 22), QPointF(16, 32), QPointF(26, 42)}));
    painter.drawPolyline(QPolygonF({QPointF(38, 22), QPointF(48, 32), QPointF(38, 42)}));
    return image;
}

QImage genericWeb()
{
    // An image already registered as "genericweb" wins over the drawn one; the drawn one is
    // registered under that name, so it is drawn at most once while that registration stands.
    QImage image = ZWImageNamed(QStringLiteral("genericweb"));
    if (image.isNull()) {
        image = drawGenericWeb();
        ZWSetImageForName(image, QStringLiteral("genericweb"));
    }
    return image;
}

struct IconCache {
    QMutex mutex;
    QHash<QString, QImage> icons; // by name; a null image: computed, none
};

IconCache& iconCache()
{
    // A function-local static, so the cache is built on first use and shared by every caller.
    static IconCache cache;
    return cache;
}

// The icon of `name`, computed once by `make` and registered under the name.
QImage cachedIcon(const QString& name, const std::function<QImage()>& make)
{
    IconCache& cache = iconCache();
    // The lock stays held while make runs, so two threads asking for the same name at once compute
    // it only once.
    QMutexLocker lock(&cache.mutex);
    auto found = cache.icons.constFind(name);
    if (found != cache.icons.constEnd())
        return *found;
    // A null result is cached as well, so a name whose application was missing on the first call
    // stays iconless until resetIconsForTesting; only non-null images are registered.
    const QImage image = make();
    cache.icons.insert(name, image);
    if (!image.isNull())
        ZWSetImageForName(image, name);
    return image;
}

// The program a process runs (its executable), and the arguments it was started with.
bool processRunsPath(const QString& pid, const QString& path)
{
    // The link target is empty when the link cannot be read; isRunning rejects an empty path
    // first, so an empty target never matches.
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
    if (exe == path)
        return true;
    QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    // At most 64 KiB of the NUL-separated command line is read. Example: "/bin/sh\0/opt/tool.sh\0"
    // splits into "/bin/sh", "/opt/tool.sh" and a trailing empty element, so a path of
    // /opt/tool.sh matches the second argument.
    const QList<QByteArray> arguments = cmdline.read(64 * 1024).split('\0');
    // A script runs as its interpreter, with the script's path as the first or second argument.
    const QByteArray wanted = QFile::encodeName(path);
    return (!arguments.isEmpty() && arguments.at(0) == wanted) || (arguments.size() > 1 && arguments.at(1) == wanted);
}

} // namespace externalapps

QString QBTExternalApplications::defaultsKey(const QString& bundleIdentifier, const QString& field)
{
    // Example: defaultsKey(kQBTTizenIDEBundleIdentifier, "path") joins the prefix, the identifier
    // and the field, each separated by "::".
    return QStringLiteral("QBTExternalApplication::") + bundleIdentifier + QStringLiteral("::") + field;
}

std::optional<QString> QBTExternalApplications::xcodeBuildToolPath()
{
    QString path = externalapps::defaultString(defaultsKey(kQBTXcodeBundleIdentifier, QStringLiteral("xcodebuild")));
    // An unset or empty default falls back to the standard location; either way the file must then
    // be executable, or the answer is none.
    if (path.isEmpty())
        path = QStringLiteral("/usr/bin/xcodebuild");
    if (!externalapps::isExecutableFile(path))
        return std::nullopt;
    return path;
}

std::optional<QBTExternalApplicationRecord> QBTExternalApplications::find(const QString& bundleIdentifier)
{
    QBTExternalApplicationRecord record;
    record.bundleIdentifier = bundleIdentifier;
    // For this identifier the build tool stands for the application, and the "::path" default is
    // never read.
    if (bundleIdentifier == kQBTXcodeBundleIdentifier) {
        const std::optional<QString> tool = xcodeBuildToolPath();
        if (!tool)
            return std::nullopt;
        record.path = *tool;
    } else {
        record.path = externalapps::defaultString(defaultsKey(bundleIdentifier, QStringLiteral("path")));
        if (!externalapps::isExecutableFile(record.path))
            return std::nullopt;
    }
    // The opener is read for every application found and may be empty, in which case openProject
    // refuses with an error.
    record.opener = externalapps::defaultString(defaultsKey(bundleIdentifier, QStringLiteral("opener")));
    return record;
}

std::optional<QString> QBTExternalApplications::xcodeVersion()
{
    const std::optional<QString> tool = xcodeBuildToolPath();
    if (!tool)
        return std::nullopt;
    QProcess process;
    process.setProgram(*tool);
    process.setArguments({QStringLiteral("-version")});
    // Merged channels put error output into readAll too; output whose first line does not start
    // with the expected word then fails the pattern below and gives none.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    // Five seconds each to start and to finish; after a time-out the child is killed and awaited
    // for up to a second, so it is reaped before process goes out of scope.
    if (!process.waitForStarted(5000) || !process.waitForFinished(5000)) {
        ZWLog(QStringLiteral("** %s: no answer from '%@'"), ZW_METHOD_NAME, *tool);
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    // Only the first line counts. Example: the expected word followed by "15.0 " is trimmed, and
    // the capture gives "15.0".
    const QString firstLine = QString::fromUtf8(process.readAll()).section(QLatin1Char('\n'), 0, 0).trimmed();
    static const QRegularExpression pattern(QStringLiteral("^Xcode\\s+(\\S+)"));
    const QRegularExpressionMatch match = pattern.match(firstLine);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

bool QBTExternalApplications::isRunning(const QBTExternalApplicationRecord& record)
{
    if (record.path.isEmpty())
        return false;
    // Every directory in /proc whose name starts with a digit is taken as a process id; the first
    // process that matches ends the scan.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString& pid : pids)
        if (externalapps::processRunsPath(pid, record.path))
            return true;
    return false;
}

void QBTExternalApplications::activate(const QBTExternalApplicationRecord& record)
{
    ZWLog(QStringLiteral("%s: '%@' cannot be brought to the front on this platform"), ZW_METHOD_NAME, record.path);
}

bool QBTExternalApplications::openProject(const QBTExternalApplicationRecord& record, const QString& projectPath,
                                          QString* error)
{
    // Sets error only when the caller passed one and always answers false, so each failure is a
    // single return.
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (record.opener.isEmpty())
        return fail(QStringLiteral("no opener is configured for ") + record.bundleIdentifier);
    QProcess process;
    process.setProgram(record.opener);
    process.setArguments({projectPath});
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    // Neither wait has a time limit: the caller blocks until the opener has started and then
    // exited.
    if (!process.waitForStarted(-1))
        return fail(process.errorString());
    process.waitForFinished(-1);
    // A crash or any non-zero exit code fails. Example: an opener that prints "no such project"
    // and exits with 2 gives "the opener ended with status 2: no such project".
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(QStringLiteral("the opener ended with status %1: %2")
                        .arg(process.exitCode())
                        .arg(QString::fromUtf8(process.readAll()).trimmed()));
    return true;
}

QImage QBTExternalApplications::_xcodeIcon()
{
    // This icon, the web-browser icon and the simulator icon all come from the shared "genericweb"
    // picture, each cached under its own name.
    return externalapps::cachedIcon(QStringLiteral("_external_xcodeicon"), [] { return externalapps::genericWeb(); });
}

QImage QBTExternalApplications::_androidZaviraIcon()
{
    return externalapps::cachedIcon(QStringLiteral("_external_androidstudioicon"), [] {
        // The lookup runs under the cache lock; an application not found gives a null image, which
        // is cached but not registered.
        return QBTFindAndroidZaviraBundle() ? externalapps::drawGenericIDE() : QImage();
    });
}

QImage QBTExternalApplications::_tizenIDEIcon()
{
    return externalapps::cachedIcon(QStringLiteral("_external_tizenideicon"), [] {
        return QBTFindTizenIDEBundle() ? externalapps::drawGenericIDE() : QImage();
    });
}

QImage QBTExternalApplications::_webBrowserIcon()
{
    return externalapps::cachedIcon(QStringLiteral("_external_webbrowsericon"), [] { return externalapps::genericWeb(); });
}

QImage QBTExternalApplications::_xcodeIOSSimulatorIcon()
{
    return externalapps::cachedIcon(QStringLiteral("_external_iossimulatoricon"), [] { return externalapps::genericWeb(); });
}

void QBTExternalApplications::registerIcons()
{
    // Computing each icon once up front registers every non-null one before anything asks
    // ZWImageNamed for it.
    _xcodeIcon();
    _androidZaviraIcon();
    _tizenIDEIcon();
    _webBrowserIcon();
    _xcodeIOSSimulatorIcon();
}

void QBTExternalApplications::resetIconsForTesting()
{
    externalapps::IconCache& cache = externalapps::iconCache();
    QMutexLocker lock(&cache.mutex);
    // Each cached name is unregistered by registering a null image under it; "genericweb" itself
    // is not a cache key, so its registration survives and the next genericWeb call reuses it.
    for (auto it = cache.icons.constBegin(); it != cache.icons.constEnd(); ++it)
        ZWSetImageForName(QImage(), it.key());
    cache.icons.clear();
}

std::optional<QString> QBTExternalApplications::androidZaviraVersion() const
{
    // The application must be found, which needs an executable "::path", and the "::version"
    // default must also be non-empty.
    if (!QBTFindAndroidZaviraBundle())
        return std::nullopt;
    const QString version = externalapps::defaultString(defaultsKey(kQBTAndroidZaviraBundleIdentifier, QStringLiteral("version")));
    if (version.isEmpty())
        return std::nullopt;
    return version;
}

std::optional<QBTExternalApplicationRecord> QBTFindXcodeBundle()
{
    return QBTExternalApplications::find(kQBTXcodeBundleIdentifier);
}

std::optional<QBTExternalApplicationRecord> QBTFindAndroidZaviraBundle()
{
    return QBTExternalApplications::find(kQBTAndroidZaviraBundleIdentifier);
}

std::optional<QBTExternalApplicationRecord> QBTFindTizenIDEBundle()
{
    return QBTExternalApplications::find(kQBTTizenIDEBundleIdentifier);
}

std::optional<QBTExternalApplicationRecord> QBTFindWebBrowserBundle()
{
    return QBTExternalApplications::find(kQBTWebBrowserBundleIdentifier);
}
