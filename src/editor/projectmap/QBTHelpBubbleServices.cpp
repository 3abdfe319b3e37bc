/*
 * Supplies the help bubble's default services and keeps the process-wide slot holding whichever
 * services are installed. current() fills an empty slot with the application-backed implementation
 * on first use. setCurrent swaps another one in and returns the one it replaced, which Scope
 * relies on to put it back. The URL helpers append a path to the maker's site.
 */
#include "QBTHelpBubbleServices.h"

#include "QBTAppDelegate.h"
#include "QBTApplication.h"
#include "QBTDocument.h"
#include "QBTShellWindows.h"
#include "QBTStoreWindowController.h"
#include "ZWLog.h"

#include <QDesktopServices>
#include <utility>

namespace helpbubbleservices {

// The application's own: the shell's support chat, the shared store window and the desktop's browser.
class QBTHelpBubbleApplicationServices : public QBTHelpBubbleServices {
public:
    QUrl makerWebSiteURL() const override
    {
        QBTApplication* application = QBTApplication::shared();
        return application ? application->makerWebSiteURL() : QUrl();
    }
    void openSupportChat(QObject*) override
    {
        QBTApplication* application = QBTApplication::shared();
        QBTAppDelegate* delegate = application ? application->appDelegate() : nullptr;
        // The support chat needs the full chain of application, delegate and shell windows; if any
        // link is missing the request is only logged.
        if (const std::shared_ptr<QBTShellWindows> windows = delegate ? delegate->shellWindows() : nullptr)
            windows->showSupportChat();
        else
            ZWLog(QStringLiteral("** %s: no application shell"), ZW_METHOD_NAME);
    }
    void openStore() override { QBTStoreWindowController::sharedController()->showWindow(); }
    void loadPageInStore(const QUrl& url) override
    {
        QBTStoreWindowController* store = QBTStoreWindowController::sharedController();
        store->showWindow();
        store->loadPage(url);
    }
    void openAddress(const QUrl& url) override { QDesktopServices::openUrl(url); }
    void createScreenshots(QBTDocument& document) override { document.createScreenshots(); }
};

std::shared_ptr<QBTHelpBubbleServices>& installedHelpBubbleServices()
{
    // Function-local static, so the slot exists on first use and is shared by current and
    // setCurrent.
    static std::shared_ptr<QBTHelpBubbleServices> installed;
    return installed;
}

QUrl helpBubbleSiteAddress(const QUrl& site, const QString& path)
{
    // The trailing slash is stripped first, so a site given with a final slash plus "/forum"
    // yields a single slash before "forum".
    QString base = site.toString(QUrl::StripTrailingSlash);
    return QUrl(base + path);
}

} // namespace helpbubbleservices

QUrl QBTHelpBubbleServices::helpForumURL(const QUrl& site)
{
    return helpbubbleservices::helpBubbleSiteAddress(site, QStringLiteral("/forum"));
}

QUrl QBTHelpBubbleServices::externalPageURL(const QUrl& site)
{
    return helpbubbleservices::helpBubbleSiteAddress(site, QStringLiteral("/"));
}

std::shared_ptr<QBTHelpBubbleServices> QBTHelpBubbleServices::current()
{
    std::shared_ptr<QBTHelpBubbleServices>& installed = helpbubbleservices::installedHelpBubbleServices();
    // After setCurrent(nullptr), the next call builds a fresh default, which is how null means the
    // application's own.
    if (!installed)
        installed = std::make_shared<helpbubbleservices::QBTHelpBubbleApplicationServices>();
    return installed;
}

std::shared_ptr<QBTHelpBubbleServices> QBTHelpBubbleServices::setCurrent(std::shared_ptr<QBTHelpBubbleServices> services)
{
    return std::exchange(helpbubbleservices::installedHelpBubbleServices(), std::move(services));
}
