#pragma once

#include "QBTLaunchReporter.h"
#include "QBTWebStatusLink.h"

#include <QSizeF>
#include <QStringList>
#include <memory>

class QBTPluginServices;
class ZWUserDefaults;

// The launch reporter of this edition: everything up to the hand-over to the shared web status link
// runs in full (the launch information with its counters, the crash reports written since the last
// launch, the hourly update request); the edition's link then does nothing with it.
//
// Crash reports are looked for in the folder named by the user default "QBTDiagnosticReportsFolder"
// (by default "DiagnosticReports" under the application support folder): a report belongs to the
// application when its path below that folder starts with the executable's name.
class QBTWebStatusLaunchReporter : public QBTLaunchReporter {
public:
    // What the main screen reports; each value only when the screen tells it.
    struct ScreenInfo {
        std::optional<QSizeF> size;
        std::optional<QSizeF> resolution;
        std::optional<int> bitsPerSample;
    };

    struct Environment {
        std::shared_ptr<QBTPluginServices> pluginServices;       // the store's account; none: no store
        std::function<std::optional<ScreenInfo>()> mainScreen;    // default: the primary QScreen
        QString executableName;                                   // default: the running executable's
    };

    explicit QBTWebStatusLaunchReporter(Environment environment = {});

    static constexpr int kMaxCrashLogs = 12;
    static const QString kCrashReportsFolderKey;

    void createWebStatusLink() override;
    bool sendLaunchInformation(const QUuid& installationUUID, Reply reply) override;
    int collectCrashLogs() override;
    void sendCrashLogs() override;
    bool appHasUpdate(const std::optional<QVariantMap>& webHelpContent) override;
    void loadUpdateInformation() override;

    // The launch information as sent, in its order (built and stored by sendLaunchInformation).
    QBTWebStatusLink::OrderedDictionary buildLaunchInformation(const QUuid& installationUUID);
    // The reports found by the last collection, full paths in listing order.
    QStringList crashLogPathsToBeReported() const { return m_crashLogPaths; }
    // The folder searched for crash reports.
    static QString crashReportsFolder();

    // The primary QScreen's values.
    static std::optional<ScreenInfo> primaryScreenInfo();

private:
    std::shared_ptr<ZWUserDefaults> defaults() const;

    Environment m_environment;
    QStringList m_crashLogPaths;
};
