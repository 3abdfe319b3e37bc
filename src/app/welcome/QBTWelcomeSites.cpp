/*
 * Keeps the outside hosts as constants and builds each link from scheme, host, path and query
 * parts. downloadTemplateThroughStore passes a template request to the shared store window and
 * reduces its completion to a plain callback.
 */
#include "QBTWelcomeSites.h"

#include "QBTStoreWindowController.h"
#include "ZWLog.h"

namespace QBTWelcomeSites {

const QString kAppleAppStoreHost = QStringLiteral("apps.apple.com");
const QString kAppleDeveloperHost = QStringLiteral("developer.apple.com");
const QString kAndroidDeveloperHost = QStringLiteral("developer.android.com");
const QString kIntercomWidgetHost = QStringLiteral("widget.intercom.io");
const QString kIntercomAppId = QStringLiteral("pqrwhunk");

QUrl xcodeDownloadPage()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(kAppleAppStoreHost);
    url.setPath(QStringLiteral("/us/app/xcode/id497799835"));
    url.setQuery(QStringLiteral("mt=12&uo=4"));
    return url;
}

QUrl androidZaviraDownloadPage()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(kAndroidDeveloperHost);
    url.setPath(QStringLiteral("/sdk/installing/zavira.html"));
    return url;
}

QUrl appleDeveloperCenter()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(kAppleDeveloperHost);
    url.setPath(QStringLiteral("/"));
    return url;
}

QUrl androidDevicePage()
{
    QUrl url;
    // This link uses plain http, unlike the others.
    url.setScheme(QStringLiteral("http"));
    url.setHost(kAndroidDeveloperHost);
    url.setPath(QStringLiteral("/tools/device.html"));
    return url;
}

void downloadTemplateThroughStore(const QString& templateId, const QString& file, std::function<void()> done)
{
    QBTStoreWindowController* store = QBTStoreWindowController::sharedController();
    // With no store the callback still runs at once, so a caller showing a progress sheet is not
    // left waiting.
    if (!store) {
        ZWLog(QStringLiteral("** %s: no store"), ZW_METHOD_NAME);
        done();
        return;
    }
    // The store's error, number and text are dropped, so done cannot tell success from failure.
    store->downloadTemplateId(templateId, file, [done = std::move(done)](const std::optional<ZWError>&, int, const QString&) { done(); });
}

} // namespace QBTWelcomeSites
