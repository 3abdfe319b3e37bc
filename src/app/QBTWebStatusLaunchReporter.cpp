/*
 * Gathers what the launch reports and hands it to the shared web status link.
 * buildLaunchInformation collects machine, screen and application facts into an ordered list and
 * advances two stored counters on each call. collectCrashLogs fills m_crashLogPaths, and
 * sendCrashLogs reads those files later, so collection must come first. The edition's link ignores
 * what it is given, and the reporter ignores any replies.
 */
#include "QBTWebStatusLaunchReporter.h"

#include "KMPlatform.h"
#include "QBTApplication.h"
#include "QBTPluginServices.h"
#include "QBTUpdateWindowController.h"
#include "QBTWebStatusLink_Gorvane.h"
#include "VivuRenderSettings.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"
#include "ZWPropertyList.h"
#include "ZWSystemInfo.h"
#include "ZWUserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

const QString QBTWebStatusLaunchReporter::kCrashReportsFolderKey = QStringLiteral("QBTDiagnosticReportsFolder");

namespace {

// The two time keys use different clocks: "lastLaunchT" holds Unix seconds written by
// buildLaunchInformation, while "LastAppLaunchTime" is read by collectCrashLogs as seconds since 1
// January 2001.
const QString kNumAppLaunchesKey = QStringLiteral("numAppLaunches");
const QString kLastLaunchTimeKey = QStringLiteral("lastLaunchT");
const QString kLastAppLaunchTimeKey = QStringLiteral("LastAppLaunchTime");

QString sizeText(const QSizeF& size)
{
    // QSizeF(1920, 1080) gives "{1920, 1080}"; fractional values such as a resolution of 109.22
    // keep their decimals.
    return QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height());
}

// The link's replies are ignored: the launch never waits for them.
void ignoreReply(const std::optional<ZWError>&, qint64, const QVariantMap&) {}

} // namespace

QBTWebStatusLaunchReporter::QBTWebStatusLaunchReporter(Environment environment)
    : m_environment(std::move(environment))
{
    // Filled only when the caller gave none, so a test can supply its own screen values or
    // executable name.
    if (!m_environment.mainScreen)
        m_environment.mainScreen = &QBTWebStatusLaunchReporter::primaryScreenInfo;
    if (m_environment.executableName.isEmpty())
        m_environment.executableName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

std::shared_ptr<ZWUserDefaults> QBTWebStatusLaunchReporter::defaults() const
{
    return ZWUserDefaults::standardUserDefaults();
}

std::optional<QBTWebStatusLaunchReporter::ScreenInfo> QBTWebStatusLaunchReporter::primaryScreenInfo()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    ScreenInfo info;
    // An empty size is left out rather than reported as zero.
    if (!screen->size().isEmpty())
        info.size = QSizeF(screen->size());
    if (screen->physicalDotsPerInchX() > 0 && screen->physicalDotsPerInchY() > 0)
        info.resolution = QSizeF(screen->physicalDotsPerInchX(), screen->physicalDotsPerInchY());
    // Three colour samples per pixel, or four with alpha.
    const int depth = screen->depth();
    // Divisibility by 3 is tried first: depth 24 gives 8 and depth 30 gives 10, while depth 32
    // (not divisible by 3) gives 32 / 4 = 8.
    if (depth > 0 && depth % 3 == 0)
        info.bitsPerSample = depth / 3;
    else if (depth > 0 && depth % 4 == 0)
        info.bitsPerSample = depth / 4;
    return info;
}

void QBTWebStatusLaunchReporter::createWebStatusLink()
{
    QBTWebStatusLink_Gorvane::create();
}

QBTWebStatusLink::OrderedDictionary QBTWebStatusLaunchReporter::buildLaunchInformation(const QUuid& installationUUID)
{
    // The render settings take the graphics memory again, as the launch information reports it.
    const double vramInMB = VivuRenderSettings::takeVRAMSizeFromRenderer();

    QBTWebStatusLink::OrderedDictionary info;
    // Appending to the vector keeps the keys in the order they are added here, which is the order
    // sent.
    const auto add = [&info](const char* key, const QVariant& value) { info.emplace_back(QString::fromLatin1(key), value); };
    add("installationUUID", installationUUID.toString(QUuid::WithoutBraces).toUpper());
    const QString model = ZWGetSystemModel();
    add("macModel", model.isNull() ? QString() : model);
    add("osVersion", ZWGetSystemOSVersion());
    add("renderer", QString::fromUtf8(KMPlatformRendererNameForDisplayIdentifier(0)));
    // Truncated toward zero, so 1023.7 MB is reported as 1023.
    add("rendererVRAM", static_cast<qint64>(vramInMB));
    // A value the screen does not tell is left out as a key, not sent empty.
    if (const std::optional<ScreenInfo> screen = m_environment.mainScreen()) {
        if (screen->size)
            add("screenSize", sizeText(*screen->size));
        if (screen->resolution)
            add("screenRes", sizeText(*screen->resolution));
        if (screen->bitsPerSample)
            add("screenBPS", QString::number(*screen->bitsPerSample));
    }
    add("systemTimeZone", QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    add("currentLocaleIdentifier", QLocale::system().name());
    add("appBundleVersion", QCoreApplication::applicationVersion());
    const QBTApplication* application = QBTApplication::shared();
    add("appBundleId", application ? application->appPackageID() : QString());
    const QDateTime now = QDateTime::currentDateTime();
    add("date", now.toString(Qt::ISODate));

    const std::shared_ptr<ZWUserDefaults> store = defaults();
    // Each call counts one more launch and stores it at once, so building the information twice
    // counts twice.
    const qint64 launches = store->integerForKey(kNumAppLaunchesKey) + 1;
    store->setInteger(launches, kNumAppLaunchesKey);
    const double nowSeconds = static_cast<double>(now.toMSecsSinceEpoch()) / 1000.0;
    const double lastLaunch = store->doubleForKey(kLastLaunchTimeKey);
    // When no earlier time is stored, the key is left out. With a stored 1000.0 and now 1060.4, it
    // reports 60.
    if (lastLaunch > 0)
        add("secsSinceLastLaunch", std::round(nowSeconds - lastLaunch));
    // Stored only after the difference is taken, so the next launch measures from this one.
    store->setDouble(nowSeconds, kLastLaunchTimeKey);
    add("numAppLaunches", launches);
    return info;
}

// The reply handler is not used, and the link is given a handler that does nothing.
bool QBTWebStatusLaunchReporter::sendLaunchInformation(const QUuid& installationUUID, Reply)
{
    const QBTWebStatusLink::OrderedDictionary info = buildLaunchInformation(installationUUID);
    if (QBTWebStatusLink* link = QBTWebStatusLink::sharedWebStatusLink())
        link->sendLaunchInfo(info, ignoreReply);
    // The edition's link never replies: no request was made that the launch could wait for.
    return false;
}

QString QBTWebStatusLaunchReporter::crashReportsFolder()
{
    // A non-empty stored folder wins; an empty or unset one falls back to the support folder.
    const QString stored = ZWUserDefaults::standardUserDefaults()->stringForKey(kCrashReportsFolderKey);
    if (!stored.isEmpty())
        return stored;
    return QDir(ZWPlatformFolders::applicationSupportPath()).filePath(QStringLiteral("DiagnosticReports"));
}

int QBTWebStatusLaunchReporter::collectCrashLogs()
{
    // Seconds since 1 January 2001; never stored reads 0, which accepts every report.
    const double lastLaunch = defaults()->doubleForKey(kLastAppLaunchTimeKey);
    const QString folderPath = crashReportsFolder();
    const QDir folder(folderPath);
    QStringList relativePaths;
    // An unreadable or missing folder is logged and leaves the list empty, so the previous
    // collection is cleared and 0 is returned.
    if (!folder.exists() || !folder.isReadable()) {
        QBTLog(QStringLiteral("** error collecting crash logs, could not open path: %@"), folderPath);
    } else {
        // Searches subfolders and includes hidden files; each path is kept relative to the reports
        // folder.
        QDirIterator it(folderPath, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            relativePaths.append(folder.relativeFilePath(it.next()));
        // The platform's listing order: by name.
        std::sort(relativePaths.begin(), relativePaths.end());
    }

    QStringList kept;
    for (const QString& relative : std::as_const(relativePaths)) {
        // This is a plain prefix test on the relative path: with executable "App", both
        // "App_1.crash" and "App/x.log" are kept.
        if (!relative.startsWith(m_environment.executableName))
            continue;
        const QFileInfo file(folder.filePath(relative));
        // Subtracting the reference-date offset moves the Unix modification time onto the same
        // 2001-based clock as the stored launch time.
        const double modified = static_cast<double>(file.lastModified().toMSecsSinceEpoch()) / 1000.0
                              - static_cast<double>(ZWPropertyList::kReferenceDateOffsetSeconds);
        // Only reports strictly older than the last launch are skipped; one modified at exactly
        // that time is kept.
        if (modified < lastLaunch)
            continue;
        QBTLog(QStringLiteral("found new crashlog: %@"), relative);
        kept.append(file.filePath());
    }
    // Keeps the last twelve in name order. With 15 found, mid(3) keeps entries 3 to 14.
    if (kept.size() > kMaxCrashLogs)
        kept = kept.mid(kept.size() - kMaxCrashLogs);
    m_crashLogPaths = kept;
    QBTLog(QStringLiteral("crash log paths to be reported: %@"), QVariant(m_crashLogPaths));
    return static_cast<int>(m_crashLogPaths.size());
}

void QBTWebStatusLaunchReporter::sendCrashLogs()
{
    // Without plugin services both values are empty; the email is asked for only when there is an
    // account id.
    const QString accountId = m_environment.pluginServices ? m_environment.pluginServices->storeAccountId() : QString();
    const QString email = accountId.isEmpty() ? QString() : m_environment.pluginServices->storeAccountEmail();
    QBTWebStatusLink* link = QBTWebStatusLink::sharedWebStatusLink();
    for (const QString& path : std::as_const(m_crashLogPaths)) {
        QFile file(path);
        // A report that cannot be opened is skipped without a log entry; the others are still
        // sent.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray report = file.readAll();
        if (link)
            link->sendCrashLog(report, accountId, email);
    }
}

bool QBTWebStatusLaunchReporter::appHasUpdate(const std::optional<QVariantMap>& webHelpContent)
{
    return QBTUpdateWindowController::appHasUpdateBasedOnVersionInfo(webHelpContent);
}

void QBTWebStatusLaunchReporter::loadUpdateInformation()
{
    if (QBTWebStatusLink* link = QBTWebStatusLink::sharedWebStatusLink())
        link->getUpdateInfo(ignoreReply);
}
