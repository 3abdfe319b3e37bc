/*
 * Runs the plug-in store window: a top-level widget, built lazily around a web view whose page
 * reaches the application through a bridge object on a web channel, while session and download
 * requests are forwarded to the session and a download queue made on first use. Page loads pass
 * from the page's loadingChanged into pageFinished and then checkForServerFailure, which reads the
 * rendered page to tell a bare error text from a real page and counts such answers in a row. Each
 * one reloads the store front with fresh session data after a back-off. Enough of them, or the
 * session giving up, put a stop message on the overlay that otherwise covers the window while
 * downloads run, and the stop holds until showWindow is called again.
 */
#include "QBTStoreWindowController.h"

#include "QBTPluginController.h"
#include "QBTStoreWebBridge.h"
#include "ZWLog.h"
#include "ZWSegmentedControl.h"
#include "ZWSimpleBackgroundView.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <cmath>

namespace storewindow {

// Keeps the overlay over the whole content of the window it covers.
class OverlayFitter : public QObject {
public:
    // Parented to the overlay, so the fitter is deleted together with it and never outlives the
    // widget it resizes.
    OverlayFitter(QWidget* content, QWidget* overlay) : QObject(overlay), m_content(content), m_overlay(overlay)
    {
        content->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only resizes of the covered widget matter; the overlay sits outside any layout, so
        // nothing else would keep it at full size.
        if (watched == m_content && event->type() == QEvent::Resize)
            m_overlay->setGeometry(m_content->rect());
        // Returning false lets the resize reach the window as usual; the filter only watches.
        return false;
    }

private:
    QWidget* m_content;
    QWidget* m_overlay;
};

} // namespace storewindow

// The session is a child of the controller and dies with it; the default opener hands addresses to
// the desktop's browser.
QBTStoreWindowController::QBTStoreWindowController(QBTPluginController* registry, QObject* parent)
    : QObject(parent), m_registry(registry), m_session(new QBTStoreSession(this)),
      m_urlOpener([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    connect(m_session, &QBTStoreSession::gaveUp, this, [this](const QString& message) {
        // A give-up before any window exists shows nothing; showWindow later notices the session's
        // given-up state and reloads its data instead.
        if (m_window)
            showStoppedMessage(message);
    });
}

QBTStoreWindowController::~QBTStoreWindowController()
{
    // The window is top-level with no parent, so the QObject tree never deletes it; the QPointer
    // is null if it was already destroyed, and deleting null does nothing.
    delete m_window;
}

namespace storewindow {
QPointer<QBTStoreWindowController>& sharedStore()
{
    // A QPointer rather than a raw pointer: if the shared controller is destroyed the slot reads
    // null and sharedController makes a new one.
    static QPointer<QBTStoreWindowController> shared;
    return shared;
}
} // namespace storewindow

QBTStoreWindowController* QBTStoreWindowController::sharedController()
{
    QPointer<QBTStoreWindowController>& shared = storewindow::sharedStore();
    if (!shared)
        shared = new QBTStoreWindowController(QBTPluginController::sharedController(), QCoreApplication::instance());
    return shared;
}

QBTStoreWindowController* QBTStoreWindowController::existingSharedController()
{
    return storewindow::sharedStore();
}

QBTStoreDownloads* QBTStoreWindowController::downloads()
{
    if (!m_downloads) {
        // Creating the queue here is what first wires processingChanged to updateOverlay; before
        // the window exists updateOverlay returns at once.
        m_downloads = new QBTStoreDownloads(m_session, m_registry, this);
        connect(m_downloads, &QBTStoreDownloads::processingChanged, this, &QBTStoreWindowController::updateOverlay);
    }
    return m_downloads;
}

void QBTStoreWindowController::getStatusForPluginIds(const QStringList& pluginIds, QBTStoreSession::StatusHandler handler)
{
    // Needs no store: the requests go through a network access of their own.
    static QPointer<QNetworkAccessManager> network;
    // Made once per process and parented to the application; the QPointer makes a new one if that
    // object was ever deleted.
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    QBTStoreSession::getStatusForPluginIds(network, pluginIds, std::move(handler));
}

void QBTStoreWindowController::downloadTemplateId(const QString& templateId, const QString& fileName, QBTStoreDownloads::Handler handler)
{
    downloads()->downloadTemplateId(templateId, fileName, std::move(handler));
}

void QBTStoreWindowController::downloadUpdateForPluginWithInfo(const QVariantMap& statusEntry, QBTStoreDownloads::Handler handler)
{
    downloads()->downloadUpdateForPluginWithInfo(statusEntry, std::move(handler));
}

bool QBTStoreWindowController::webShouldInstallProductId(const QString& productId, const QString& descriptionJSON)
{
    return downloads()->shouldInstall(productId, descriptionJSON);
}

// --- the window

QWidget* QBTStoreWindowController::window()
{
    if (!m_window)
        buildWindow();
    return m_window;
}

QWebEngineView* QBTStoreWindowController::webView()
{
    window();
    return m_webView;
}

void QBTStoreWindowController::buildWindow()
{
    // No parent with Qt::Window: the widget is its own top-level window and the destructor deletes
    // it.
    m_window = new QWidget(nullptr, Qt::Window);
    m_window->setObjectName(QStringLiteral("Store"));
    m_window->setWindowTitle(QStringLiteral("Tavrin Store"));
    auto* column = new QVBoxLayout(m_window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(m_window);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    m_backForward = new ZWSegmentedControl(bar);
    // Momentary, so a click fires action without leaving a segment selected; both segments go to
    // backAction, which reads which one was clicked.
    m_backForward->setTrackingMode(ZWSegmentedControl::Momentary);
    m_backForward->setSegmentCount(2);
    m_backForward->setLabel(QStringLiteral("\u25C0"), 0);
    m_backForward->setLabel(QStringLiteral("\u25B6"), 1);
    // Stays disabled until the first successful load sets each segment from the history.
    m_backForward->setEnabled(false);
    connect(m_backForward, &ZWSegmentedControl::action, this, [this] { backAction(); });
    row->addWidget(m_backForward);
    m_returnButton = new QPushButton(QStringLiteral("Return to Store"), bar);
    m_returnButton->hide();
    connect(m_returnButton, &QPushButton::clicked, this, [this] { homeAction(); });
    row->addWidget(m_returnButton);
    m_urlField = new QLineEdit(bar);
    m_urlField->setReadOnly(true);
    row->addWidget(m_urlField, 1);
    m_loadIndicator = new QProgressBar(bar);
    // A range of 0 to 0 makes the bar an indeterminate busy indicator.
    m_loadIndicator->setRange(0, 0);
    m_loadIndicator->setTextVisible(false);
    m_loadIndicator->setFixedWidth(60);
    m_loadIndicator->hide();
    row->addWidget(m_loadIndicator);
    column->addWidget(bar);

    m_webView = new QWebEngineView(m_window);
    // The store's pages live in a profile of their own that keeps nothing on disk: the session token,
    // not cookies, carries the user's session. The window owns the profile and deletes it after the
    // view (and its page).
    auto* profile = new QWebEngineProfile(m_window);
    auto* page = new QWebEnginePage(profile, m_webView);
    m_webView->setPage(page);
    // Parented to the controller, not the window, so the bridge lives as long as the controller
    // does.
    m_bridge = new QBTStoreWebBridge(this, this);
    m_channel = new QWebChannel(page);
    m_channel->registerObject(QBTStoreWebBridge::kChannelName, m_bridge);
    page->setWebChannel(m_channel);
    QWebEngineScript script;
    script.setName(QStringLiteral("TavrinStore"));
    script.setSourceCode(QBTStoreWebBridge::pageScript());
    // Injected at document creation in the main world, top frame only, so window.TavrinStore
    // exists before any of the page's own scripts run, on every page loaded.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);
    connect(page, &QWebEnginePage::loadingChanged, this, &QBTStoreWindowController::loadingChanged);
    connect(page, &QWebEnginePage::newWindowRequested, this, &QBTStoreWindowController::newWindowRequested);
    column->addWidget(m_webView, 1);

    // The overlay over the whole window while queued downloads run.
    m_overlay = new ZWSimpleBackgroundView(m_window);
    m_overlay->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.7f));
    auto* overlayColumn = new QVBoxLayout(m_overlay);
    overlayColumn->addStretch(1);
    m_overlayIndicator = new QProgressBar(m_overlay);
    m_overlayIndicator->setRange(0, 0);
    m_overlayIndicator->setTextVisible(false);
    m_overlayIndicator->setFixedWidth(160);
    overlayColumn->addWidget(m_overlayIndicator, 0, Qt::AlignHCenter);
    m_overlayHeader = new QLabel(QStringLiteral("Downloading from the Tavrin Store"), m_overlay);
    m_overlayDetail = new QLabel(m_overlay);
    for (QLabel* label : {m_overlayHeader, m_overlayDetail}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: white;"));
        overlayColumn->addWidget(label);
    }
    QFont headerFont = m_overlayHeader->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.4);
    m_overlayHeader->setFont(headerFont);
    overlayColumn->addStretch(1);
    // Sized once now; the fitter installed next follows every later resize of the window.
    m_overlay->setGeometry(m_window->rect());
    new storewindow::OverlayFitter(m_window, m_overlay);
    m_overlay->hide();

    // Downloads left from an earlier run are offered a moment after the window appears.
    QBTStoreDownloads* queue = downloads();
    if (!queue->pendingDownloads().isEmpty())
        QTimer::singleShot(m_pendingOfferDelayMs, this, [this] {
            m_session->loadSessionDataIfNeeded();
            downloads()->offerPendingDownloads();
        });
    // Shows the overlay at once when the queue was already processing before the window existed.
    updateOverlay();
}

QSize QBTStoreWindowController::windowSizeForScreenHeight(int screenHeight)
{
    // Width is fixed at 820; for example a 900-point screen gives 0.8 × 900 = 720, a 1440-point
    // screen gives 1152 clamped to 1050, and height 0 gives 680.
    return QSize(820, std::clamp(int(std::lround(0.8 * screenHeight)), 680, 1050));
}

void QBTStoreWindowController::showWindow()
{
    QWidget* shown = window();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the height passed is 0, so the window gets 820 × 680 and is not
    // moved.
    const QSize size = windowSizeForScreenHeight(screen ? screen->geometry().height() : 0);
    shown->resize(size);
    if (screen) {
        const QRect available = screen->availableGeometry();
        // Centred on the available area, which leaves out system bars, rather than on the full
        // screen.
        shown->move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    // Showing the window again tries again after the store was given up.
    if (m_gaveUp) {
        m_gaveUp = false;
        // Clearing the stopped state and the streak of failed loads is what lets updateOverlay and
        // the delayed reload act again.
        m_failedLoads = 0;
        m_overlay->hide();
        updateOverlay();
    }
    if (m_session->hasGivenUp())
        m_session->reloadSessionData();
    m_session->loadSessionDataIfNeeded();
    loadStoreFrontPage();
    shown->show();
    shown->raise();
    shown->activateWindow();
}

QUrl QBTStoreWindowController::storeFrontURL() const
{
    QUrl url(QBTStoreSession::storeServerURLBase() + QStringLiteral("/store"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("studio"), QStringLiteral("1"));
    // The identifier is percent-encoded before it goes into the query; loadingChanged compares
    // started loads against this same URL, so it must be built the same way each time.
    query.addQueryItem(QStringLiteral("session"), QString::fromLatin1(QUrl::toPercentEncoding(m_session->sessionId())));
    url.setQuery(query);
    return url;
}

void QBTStoreWindowController::loadStoreFrontPage()
{
    window();
    m_webView->load(storeFrontURL());
    // Back, forward and the return button start off for the store front; the next successful load
    // and any load of another address turn them back on.
    m_backForward->setEnabled(false);
    m_returnButton->hide();
    m_window->raise();
}

void QBTStoreWindowController::loadPage(const QUrl& url)
{
    window();
    m_webView->load(url);
    m_window->raise();
}

void QBTStoreWindowController::homeAction()
{
    loadStoreFrontPage();
}

void QBTStoreWindowController::backAction()
{
    if (!m_webView)
        return;
    // Segment 1 is forward; segment 0 is back, and only when the history has an entry behind the
    // current one.
    if (m_backForward->selectedSegment() == 1) {
        m_webView->forward();
    } else if (m_backForward->selectedSegment() == 0 && m_webView->history()->canGoBack()) {
        // Back, then the page is asked for again once it is shown.
        m_reloadAfterBack = true;
        // The flag makes pageFinished reload the page once the back navigation completes, so the
        // page is fetched again rather than kept as it was.
        m_webView->back();
    }
}

void QBTStoreWindowController::loadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus: {
        m_loading = true;
        // Any load start other than the current store front URL shows the return button; only
        // loadStoreFrontPage hides it again.
        m_urlField->setText(info.url().isEmpty() ? QString() : info.url().toString());
        m_loadIndicator->show();
        if (info.url() != storeFrontURL())
            m_returnButton->show();
        break;
    }
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        pageFinished(true);
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // An answer with an error status still brings the server's page (or its error text).
        pageFinished(info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain);
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        pageFinished(false);
        break;
    }
}

void QBTStoreWindowController::pageFinished(bool ok)
{
    m_loading = false;
    // While a back-off reload is waiting the indicator stays up, so the wait still shows as
    // loading.
    if (!m_reloadPending)
        m_loadIndicator->hide();
    if (!ok) {
        // A load that rendered nothing counts as finished but not toward the failure streak, which
        // only checkForServerFailure raises.
        ++m_finishedLoads;
        emit pageLoadFinished(false);
        return;
    }
    if (m_reloadAfterBack) {
        m_reloadAfterBack = false;
        m_webView->reload();
        // Returns before the controls and the failure check; the reload's own finish runs them
        // with the flag already cleared.
        return;
    }
    QWebEngineHistory* history = m_webView->history();
    // The control as a whole is enabled first, then each segment from what the history allows.
    m_backForward->setEnabled(true);
    m_backForward->setEnabled(history->canGoBack(), 0);
    m_backForward->setEnabled(history->canGoForward(), 1);
    checkForServerFailure();
}

void QBTStoreWindowController::checkForServerFailure()
{
    // A web view makes a page of any answer, so a bare answer (the server's error text) is told by the
    // page holding nothing but text: at most 99 characters, and no element but a preformatted block.
    static const QString probe = QStringLiteral(
        "(function () { var body = document.body; if (!body) return [true, '']; "
        "var text = document.documentElement.textContent || ''; "
        "return [body.querySelectorAll('*:not(pre)').length === 0, text]; })()");
    // The address is captured now, since the view may have moved on by the time the script's
    // answer arrives.
    const QUrl url = m_webView->url();
    // The script's answer comes back asynchronously, possibly after the controller is deleted; the
    // guarded pointer is checked before any use.
    QPointer<QBTStoreWindowController> self(this);
    m_webView->page()->runJavaScript(probe, [self, url](const QVariant& result) {
        if (!self)
            return;
        const QVariantList answer = result.toList();
        const bool bare = answer.size() == 2 && answer.at(0).toBool();
        const QString text = answer.size() == 2 ? answer.at(1).toString() : QString();
        // For example a body holding only "Service Unavailable" has no element outside pre and 19
        // characters, so it counts as failed; any div, or text of 100 characters or more, makes it
        // a real page.
        const bool failed = bare && text.size() <= 99 && !text.contains(QLatin1String("<html"));
        if (!failed) {
            // Only a good store front resets the streak; good loads of other pages leave it as it
            // was.
            if (url.matches(self->storeFrontURL(), QUrl::None))
                self->m_failedLoads = 0;
            ++self->m_finishedLoads;
            emit self->pageLoadFinished(true);
            return;
        }
        ZWLog(QStringLiteral("** %s: failed with error: '%@'"), ZW_METHOD_NAME, text);
        ++self->m_failedLoads;
        ++self->m_finishedLoads;
        emit self->pageLoadFinished(false);
        // Reaching the session's attempt limit stops here: no new session data and no further
        // reload.
        if (self->m_failedLoads >= QBTStoreSession::kMaximumAttempts) {
            self->showStoppedMessage(QStringLiteral("The store answered with errors %1 times in a row.").arg(self->m_failedLoads));
            return;
        }
        self->m_session->reloadSessionData();
        self->m_loadIndicator->show();
        self->m_reloadPending = true;
        // The wait comes from the session's back-off rule given the base delay and how many
        // failures are in the streak, so later failures wait longer.
        QTimer::singleShot(QBTStoreSession::backOffInterval(self->m_reloadDelayMs, self->m_failedLoads), self, [self] {
            if (!self)
                return;
            self->m_reloadPending = false;
            self->m_loadIndicator->hide();
            // A stop that came in during the wait wins: the pending reload then leaves the page as
            // it is.
            if (!self->m_gaveUp)
                self->loadStoreFrontPage();
        });
    });
}

void QBTStoreWindowController::newWindowRequested(QWebEngineNewWindowRequest& request)
{
    // Never in the web view; web addresses go to the user's browser.
    const QUrl url = request.requestedUrl();
    // The request is never accepted, so nothing opens inside the application; only addresses whose
    // text starts with "http" leave through the opener, anything else is dropped.
    if (url.toString().startsWith(QLatin1String("http")))
        m_urlOpener(url);
}

void QBTStoreWindowController::updateOverlay()
{
    // While the stop message is up the overlay belongs to it; without this check a download
    // finishing would hide the message.
    if (!m_overlay || m_gaveUp)
        return;
    const bool processing = m_downloads && m_downloads->isProcessing();
    if (processing && !m_overlay->isVisible()) {
        // The texts are set again on each showing because showStoppedMessage overwrites the same
        // labels and hides the indicator.
        m_overlayHeader->setText(QStringLiteral("Downloading from the Tavrin Store"));
        m_overlayDetail->setText(QStringLiteral("Please wait while your downloads are installed. If they do not finish, "
                                                "write to %1.")
                                     .arg(m_downloads->supportEmailAddress()));
        m_overlayIndicator->show();
        // Resized and raised every time so it covers the window and sits above the web view even
        // if other children were added later.
        m_overlay->setGeometry(m_window->rect());
        m_overlay->raise();
        m_overlay->show();
    } else if (!processing && m_overlay->isVisible()) {
        m_overlay->hide();
    }
}

void QBTStoreWindowController::showStoppedMessage(const QString& detail)
{
    // Builds the window first so the overlay and labels exist even when the stop comes before any
    // window was shown.
    window();
    // Blocks updateOverlay and any pending reload until showWindow clears it.
    m_gaveUp = true;
    m_loadIndicator->hide();
    m_overlayIndicator->hide();
    m_overlayHeader->setText(QStringLiteral("The Tavrin Store is not available right now"));
    m_overlayDetail->setText(detail + QStringLiteral("\nPlease try again later."));
    m_overlay->setGeometry(m_window->rect());
    m_overlay->raise();
    m_overlay->show();
}
