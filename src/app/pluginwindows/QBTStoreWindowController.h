#pragma once

#include "QBTStoreDownloads.h"
#include "QBTStoreSession.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>
#include <functional>

class QBTPluginController;
class QBTStoreWebBridge;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWebChannel;
class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;
class QWebEngineView;
class QWidget;
class ZWSegmentedControl;
class ZWSimpleBackgroundView;

// The plug-in store window: the store server's page in a web view, with the load indicator, the
// return button, back and forward, the address field and an overlay over everything while queued
// downloads run. It holds the application's store session and its downloads and forwards to them.
//
// The page reaches the application through `window.TavrinStore` ("log" and "shouldInstall"), a script
// injected before the page's own scripts that talks to a QBTStoreWebBridge over a web channel. Channel
// calls are asynchronous, so the script answers "shouldInstall" itself by the same rules the
// downloads apply (QBTStoreDownloads::shouldInstall), which the bridge then runs.
//
// A store front that answers with a bare short text (the server's error) gets a new session token and
// is loaded again after a back-off that starts at reloadDelay() and doubles (at most 10 minutes apart);
// after QBTStoreSession::kMaximumAttempts such answers in a row the window stops and says so, as it does
// when the session gives up. Nothing here edits a project.
class QBTStoreWindowController : public QObject {
    Q_OBJECT
public:
    using URLOpener = std::function<void(const QUrl& url)>;

    // A store over `registry` (not owned; it must outlive the controller).
    explicit QBTStoreWindowController(QBTPluginController* registry, QObject* parent = nullptr);
    ~QBTStoreWindowController() override;

    // The one store of the application, over QBTPluginController::sharedController(), made on first use.
    static QBTStoreWindowController* sharedController();
    // The one store when it was made, else null (asking makes nothing).
    static QBTStoreWindowController* existingSharedController();

    QBTStoreSession* session() const { return m_session; }
    // Made on first use (the window's set-up or a download): the queue waits until then.
    QBTStoreDownloads* downloads();

    // --- the session
    void setSessionId(const QString& sessionId) { m_session->setSessionId(sessionId); }
    void reloadSessionData() { m_session->reloadSessionData(); }
    QString sessionId() const { return m_session->sessionId(); }
    QString sessionToken() const { return m_session->sessionToken(); }
    bool sessionAuthenticated() const { return m_session->sessionAuthenticated(); }
    QVariantMap accountInfo() const { return m_session->accountInfo(); }
    bool hasSessionTokenFromServer() const { return m_session->hasSessionTokenFromServer(); }
    // The plug-in status request (the plug-in manager's), which needs no store.
    static void getStatusForPluginIds(const QStringList& pluginIds, QBTStoreSession::StatusHandler handler);

    // --- downloads
    void downloadTemplateId(const QString& templateId, const QString& fileName, QBTStoreDownloads::Handler handler);
    void downloadUpdateForPluginWithInfo(const QVariantMap& statusEntry, QBTStoreDownloads::Handler handler);
    // The page's install request (see QBTStoreDownloads::shouldInstall).
    bool webShouldInstallProductId(const QString& productId, const QString& descriptionJSON);

    // --- the window
    // Sizes and centres the window, loads the session data if needed and the store front, shows it.
    void showWindow();
    // The window's size on a screen `screenHeight` points high: 820 wide, 0.8 of the screen high
    // within 680…1050.
    static QSize windowSizeForScreenHeight(int screenHeight);
    // "<base>/store?studio=1&session=<identifier>".
    QUrl storeFrontURL() const;
    void loadStoreFrontPage();
    // Loads `url` in the store's web view (the window comes up first with showWindow).
    void loadPage(const QUrl& url);
    void homeAction();
    void backAction();

    // How new windows the page asks for are opened outside (the desktop's browser unless set).
    void setURLOpener(URLOpener opener) { m_urlOpener = std::move(opener); }
    // The first wait before the store front is loaded again after a bare short answer (2 seconds).
    int reloadDelay() const { return m_reloadDelayMs; }
    void setReloadDelay(int milliseconds) { m_reloadDelayMs = milliseconds; }
    // How long after the window's set-up downloads left pending are offered (1.05 seconds).
    void setPendingOfferDelay(int milliseconds) { m_pendingOfferDelayMs = milliseconds; }

    // The window and its parts (built on first use; tests look).
    QWidget* window();
    QWebEngineView* webView();
    QProgressBar* loadProgressIndicator() const { return m_loadIndicator; }
    QPushButton* returnToStoreButton() const { return m_returnButton; }
    ZWSegmentedControl* backForwardControl() const { return m_backForward; }
    QLineEdit* urlField() const { return m_urlField; }
    ZWSimpleBackgroundView* downloadOverlay() const { return m_overlay; }
    QLabel* downloadInfoHeader() const { return m_overlayHeader; }
    QLabel* downloadInfoDetail() const { return m_overlayDetail; }
    bool isLoading() const { return m_loading; }
    // The page loads and short answers handled so far (tests wait on them).
    int finishedLoads() const { return m_finishedLoads; }
    // Short answers in a row; true once the window stopped trying.
    int failedStoreFrontLoads() const { return m_failedLoads; }
    bool hasGivenUp() const { return m_gaveUp; }

signals:
    void pageLoadFinished(bool ok);

private:
    void buildWindow();
    void loadSessionDataIfNeeded();
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void pageFinished(bool ok);
    void checkForServerFailure();
    void newWindowRequested(QWebEngineNewWindowRequest& request);
    void updateOverlay();
    void showStoppedMessage(const QString& detail);

    QBTPluginController* m_registry;
    QBTStoreSession* m_session;
    QBTStoreDownloads* m_downloads = nullptr;
    URLOpener m_urlOpener;
    int m_reloadDelayMs = 2000;
    int m_pendingOfferDelayMs = 1050;

    QPointer<QWidget> m_window;
    QWebEngineView* m_webView = nullptr;
    QWebChannel* m_channel = nullptr;
    QBTStoreWebBridge* m_bridge = nullptr;
    QProgressBar* m_loadIndicator = nullptr;
    QPushButton* m_returnButton = nullptr;
    ZWSegmentedControl* m_backForward = nullptr;
    QLineEdit* m_urlField = nullptr;
    ZWSimpleBackgroundView* m_overlay = nullptr;
    QProgressBar* m_overlayIndicator = nullptr;
    QLabel* m_overlayHeader = nullptr;
    QLabel* m_overlayDetail = nullptr;
    bool m_loading = false;
    int m_finishedLoads = 0;
    int m_failedLoads = 0;
    bool m_reloadPending = false;
    bool m_reloadAfterBack = false;
    bool m_gaveUp = false;
};
