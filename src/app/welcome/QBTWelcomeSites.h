#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// The outside sites the welcome and support chat windows link to, in one place, and the store's
// template download they hand pages' requests to.
namespace QBTWelcomeSites {

extern const QString kAppleAppStoreHost;    // "apps.apple.com"
extern const QString kAppleDeveloperHost;   // "developer.apple.com"
extern const QString kAndroidDeveloperHost; // "developer.android.com"
extern const QString kIntercomWidgetHost;   // the chat service's widget host
extern const QString kIntercomAppId;        // "pqrwhunk"

QUrl xcodeDownloadPage();
QUrl androidZaviraDownloadPage();
QUrl appleDeveloperCenter();
QUrl androidDevicePage();

// Asks the store to download, install and open the template; `done` runs when it ends, whatever
// the outcome.
void downloadTemplateThroughStore(const QString& templateId, const QString& file, std::function<void()> done);

} // namespace QBTWelcomeSites
