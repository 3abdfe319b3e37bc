/*
 * Shows a chat widget in a window of its own and a small invitation pop-up that opens it. The
 * controller is one shared instance per process whose web page comes from a replaceable factory,
 * and it loads locally built HTML that pulls in the widget script, with a bridge object and a
 * console that logs through it. The widget is booted with the user's identity only after the page
 * has cleared its scripts and finished loading, and a show asked for earlier waits in a flag until
 * then. The invitation is built on first request near the right edge of the primary screen's
 * usable area, and closing it with its close control records that it was dismissed.
 */
#include "QBTIntercomWindowController.h"

#include "QBTIntercomWindowWebScriptBridge.h"
#include "QBTWebEnginePage.h"
#include "QBTWebPage.h"
#include "QBTWelcomeSites.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWPopUpWindow.h"
#include "ZWPrompter.h"
#include "ZWSetTextColorForControl.h"
#include "ZWUUID.h"
#include "ZWUserDefaults.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace intercomwindow {

const QString kMiniPopUpDismissedKey = QStringLiteral("QBTIntercomMiniPopUpDismissed");
const QString kStoreAccountIdKey = QStringLiteral("TavrinStore::accountId");
const QString kInstallationUUIDKey = QStringLiteral("TavrinZaviraInstallationUUID");
const QString kBridgeName = QStringLiteral("TavrinIntercom");

QBTIntercomWindowController*& sharedSlot()
{
    // Held as a raw pointer; the destructor clears it, so deleting the shared window through
    // resetSharedForTesting or otherwise leaves the slot empty for the next sharedController call.
    static QBTIntercomWindowController* shared = nullptr;
    return shared;
}

QBTIntercomWindowController::WebPageFactory& pageFactory()
{
    // Empty unless a factory was set; windowDidLoad then falls back to the engine page.
    static QBTIntercomWindowController::WebPageFactory factory;
    return factory;
}

} // namespace intercomwindow

// --- sharing

QBTIntercomWindowController* QBTIntercomWindowController::sharedController()
{
    QBTIntercomWindowController*& shared = intercomwindow::sharedSlot();
    if (!shared)
        shared = new QBTIntercomWindowController;
    return shared;
}

bool QBTIntercomWindowController::hasSharedController()
{
    return intercomwindow::sharedSlot() != nullptr;
}

void QBTIntercomWindowController::resetSharedForTesting()
{
    delete intercomwindow::sharedSlot();
}

void QBTIntercomWindowController::setWebPageFactory(WebPageFactory factory)
{
    // Only windows built after this call use the new factory; an existing shared window keeps its
    // page.
    intercomwindow::pageFactory() = std::move(factory);
}

// --- texts

QString QBTIntercomWindowController::makeIntercomUserIdWithAccountOrInstallationId()
{
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    const QString account = defaults->stringForKey(intercomwindow::kStoreAccountIdKey);
    if (!account.isEmpty())
        return QStringLiteral("store::") + account;
    // The launch stores the installation's identifier; one that is missing or unreadable is made
    // and stored here as the launch would.
    QUuid installation = ZWUUIDFromString(defaults->stringForKey(intercomwindow::kInstallationUUIDKey));
    if (installation.isNull()) {
        installation = ZWCreateUUID();
        defaults->setString(ZWUUIDString(installation), intercomwindow::kInstallationUUIDKey);
    }
    return ZWFormat(QStringLiteral("%@::%@"), QStringLiteral("inst"), ZWUUIDString(installation));
}

QString QBTIntercomWindowController::IntercomScriptElementCode()
{
    // The widget script's address, built from the host and app identifier and put into the loader
    // below.
    const QString source = QStringLiteral("https://") + QBTWelcomeSites::kIntercomWidgetHost + QStringLiteral("/widget/")
        + QBTWelcomeSites::kIntercomAppId;
    // The loader queues calls made before the widget script arrives and inserts the script only on
    // the window's load event; if a widget function already exists it is reattached and updated
    // instead.
    return QStringLiteral(
               "<script>\n"
               "(function() {\n"
               "  var w = window;\n"
               "  var ic = w.Intercom;\n"
               "  if (typeof ic === 'function') {\n"
               "    ic('reattach_activator');\n"
               "    ic('update', w.intercomSettings);\n"
               "  } else {\n"
               "    var d = document;\n"
               "    var i = function() { i.c(arguments); };\n"
               "    i.q = [];\n"
               "    i.c = function(args) { i.q.push(args); };\n"
               "    w.Intercom = i;\n"
               "    var load = function() {\n"
               "      var s = d.createElement('script');\n"
               "      s.type = 'text/javascript';\n"
               "      s.async = true;\n"
               "      s.src = '%1';\n"
               "      var x = d.getElementsByTagName('script')[0];\n"
               "      x.parentNode.insertBefore(s, x);\n"
               "    };\n"
               "    if (w.attachEvent) {\n"
               "      w.attachEvent('onload', load);\n"
               "    } else {\n"
               "      w.addEventListener('load', load, false);\n"
               "    }\n"
               "  }\n"
               "})();\n"
               "</script>\n")
        .arg(source);
}

QString QBTIntercomWindowController::pageText()
{
    // Static HTML: the loading text stays visible only until the widget draws over it.
    return QStringLiteral("<html>\n<head>\n<title>Tavrin Intercom Chat</title>\n<meta charset='utf-8' />\n")
        + IntercomScriptElementCode()
        + QStringLiteral("</head>\n<body>\n<p style='color:#999; padding: 20px;'>Loading...<br/><br/>If this message "
                         "persists, please check your Internet connection.</p>\n</body>\n</html>\n");
}

QString QBTIntercomWindowController::consoleSetupScript()
{
    // Replaces the page console so every console.log, including those in the show and boot
    // scripts, goes through the bridge to the application log.
    return QStringLiteral("try {  window.console = {    log: function(s) {      var args = Array.prototype.slice.call(arguments);\n"
                          "      TavrinIntercom.log(s, args);\n    },\n  };} catch (e) {  TavrinIntercom.log('** exception in log setup: '+e);}");
}

QString QBTIntercomWindowController::showCommand()
{
    return QStringLiteral("try {  window.Intercom('show');\n  console.log('Intercom show method called');\n} catch (e) {  "
                          "console.log('** exception in intercom show: '+e);}\n");
}

QString QBTIntercomWindowController::shutdownCommand()
{
    return QStringLiteral("window.Intercom('shutdown');");
}

// --- window

QBTIntercomWindowController::QBTIntercomWindowController(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Chat"));
    buildWindow();
    windowDidLoad();
}

QBTIntercomWindowController::~QBTIntercomWindowController()
{
    // Clears the shared slot only if it still points here, so deleting another instance leaves the
    // shared one in place.
    if (intercomwindow::sharedSlot() == this)
        intercomwindow::sharedSlot() = nullptr;
    // Once the pop-up exists the content view was moved into the pop-up's layout, so it is deleted
    // with the pop-up; without a pop-up it has no parent and is deleted directly.
    if (m_miniPopUp) {
        // The filter goes first so hiding the pop-up here cannot reach helpMiniPopUpWillClose on a
        // window being destroyed.
        m_miniPopUp->removeEventFilter(this);
        m_miniPopUp->hidePopUp();
        delete m_miniPopUp;
    } else {
        delete m_miniPopUpContentView;
    }
    // The page owns its view: take it back before the page goes.
    if (m_webView && m_webView->parent())
        m_webView->setParent(nullptr);
}

void QBTIntercomWindowController::buildWindow()
{
    resize(400, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The mini pop-up's content: an invitation, the chat control (tag 401) and the close control.
    m_miniPopUpContentView = new QWidget;
    m_miniPopUpContentView->resize(300, 64);
    auto* content = new QHBoxLayout(m_miniPopUpContentView);
    content->setContentsMargins(4, 4, 4, 4);
    auto* invitation = new QLabel(QStringLiteral("Questions? Talk to our team."), m_miniPopUpContentView);
    invitation->setWordWrap(true);
    ZWSetTextColorForControl(QColor(Qt::white), invitation);
    auto* chat = new QPushButton(QStringLiteral("Chat"), m_miniPopUpContentView);
    // miniPopUpSubviewWithTag finds controls by this property.
    chat->setProperty("tag", 401);
    m_chatControl = chat;
    auto* close = new QToolButton(m_miniPopUpContentView);
    close->setText(QStringLiteral("×"));
    close->setObjectName(QStringLiteral("closeControl"));
    close->setAutoRaise(true);
    // Only a click closes it this way; a key is not the close control's.
    close->setFocusPolicy(Qt::NoFocus);
    m_closeControl = close;
    content->addWidget(invitation, 1);
    content->addWidget(chat);
    content->addWidget(close, 0, Qt::AlignTop);
    connect(chat, &QPushButton::clicked, this, [this] {
        if (m_miniPopUp)
            m_miniPopUp->hidePopUp();
        openIntercomAction();
    });
    connect(close, &QToolButton::clicked, this, [this] {
        if (!m_miniPopUp)
            return;
        // The flag is true only while hidePopUp runs, so only a hide arriving within this call
        // counts as closed by the control.
        m_closingByCloseControl = true;
        m_miniPopUp->hidePopUp();
        m_closingByCloseControl = false;
    });
}

void QBTIntercomWindowController::windowDidLoad()
{
    if (intercomwindow::pageFactory())
        m_webPage = intercomwindow::pageFactory()();
    else
        m_webPage = std::make_unique<QBTWebEnginePage>();
    // A factory's page may have no view; then nothing is added to the layout.
    m_webView = m_webPage->view();
    if (m_webView)
        layout()->addWidget(m_webView);
    // Both flags start false; boot needs scripts cleared and the load finished.
    m_webViewReady = false;
    m_pageLoaded = false;
    // The bridge and the console that logs through it are in place in every document the page loads.
    m_bridge = new QBTIntercomWindowWebScriptBridge(this);
    // Registered before the HTML is loaded so the bridge exists in the first document.
    m_webPage->setBridge(intercomwindow::kBridgeName, m_bridge, {});
    m_webPage->addDocumentScript(consoleSetupScript());
    connect(m_webPage.get(), &QBTWebPage::scriptsCleared, this, &QBTIntercomWindowController::webViewDidClearWindowObject);
    connect(m_webPage.get(), &QBTWebPage::loadFinished, this, &QBTIntercomWindowController::webViewDidFinishLoad);

    // An empty base URL: the page has no origin of its own and the widget script is fetched by its
    // full address.
    m_webPage->loadHtml(pageText(), QUrl());
    ZWLog(QStringLiteral("Intercom help page loaded"));

    ZWSetTextColorForControl(QColor::fromRgbF(0.0f, 0.2f, 0.8f, 1.0f), m_chatControl);
}

void QBTIntercomWindowController::webViewDidClearWindowObject()
{
    m_pageLoaded = false;
    // Marks the window object ready; a load finishing before this does not boot the widget.
    m_webViewReady = true;
}

void QBTIntercomWindowController::webViewDidFinishLoad()
{
    m_pageLoaded = true;
    if (!m_webViewReady)
        return;
    // The widget starts with the user's identity as soon as its page is there.
    QJsonObject settings{{QStringLiteral("app_id"), QBTWelcomeSites::kIntercomAppId},
                         {QStringLiteral("user_id"), makeIntercomUserIdWithAccountOrInstallationId()}};
    // Compact JSON is put in as an object literal, so the settings reach the script as an object,
    // not a string.
    const QString settingsJson = QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact));
    m_webPage->evaluateScript(QStringLiteral("try {  window.intercomSettings = %1;\n  window.Intercom('boot', window.intercomSettings);\n"
                                             "} catch (e) {  console.log('** exception in intercom boot: '+e);}\n")
                                  .arg(settingsJson));
    if (m_showPending) {
        m_showPending = false;
        // The deferred show runs only after boot, so the widget is already started when it is
        // asked to show.
        m_webPage->evaluateScript(showCommand());
    }
}

void QBTIntercomWindowController::showIntercom()
{
    // Before the page can take it, the command waits for the page.
    if (!acceptsCommands()) {
        m_showPending = true;
        return;
    }
    m_webPage->evaluateScript(showCommand());
}

void QBTIntercomWindowController::shutdownIntercom()
{
    m_showPending = false;
    // A shutdown asked for before the page takes commands is dropped, along with any waiting show.
    if (acceptsCommands())
        m_webPage->evaluateScript(shutdownCommand());
}

void QBTIntercomWindowController::openIntercomAction()
{
    showIntercom();
    show();
    raise();
    activateWindow();
}

// --- mini pop-up

QRect QBTIntercomWindowController::miniPopUpFrame(const QRect& visibleFrameYUp, const QSize& contentSize)
{
    // Works in coordinates with y growing upward: the frame is 30 points in from the right and 10%
    // of the visible height above its bottom, with 20 added to each side of the content.
    const QRect& v = visibleFrameYUp;
    return QRect(v.x() + v.width() - contentSize.width() - 30, int(std::lround(v.y() + 0.1 * v.height())),
                 contentSize.width() + 20, contentSize.height() + 20);
}

QRect QBTIntercomWindowController::qtFrameFromYUp(const QRect& frameYUp, const QRect& screenGeometry)
{
    // Flips y about the screen; yUpFrameFromQt below does the inverse, so a frame converted both
    // ways comes back unchanged.
    const int top = screenGeometry.y() + screenGeometry.height() - (frameYUp.y() + frameYUp.height());
    return QRect(screenGeometry.x() + frameYUp.x(), top, frameYUp.width(), frameYUp.height());
}

QRect QBTIntercomWindowController::yUpFrameFromQt(const QRect& frame, const QRect& screenGeometry)
{
    const int bottom = screenGeometry.y() + screenGeometry.height() - (frame.y() + frame.height());
    return QRect(frame.x() - screenGeometry.x(), bottom, frame.width(), frame.height());
}

ZWPopUpWindow* QBTIntercomWindowController::helpMiniPopUp()
{
    if (m_miniPopUp)
        return m_miniPopUp;
    QRect screenGeometry(0, 0, 1440, 900);
    QRect visible = screenGeometry;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        screenGeometry = screen->geometry();
        visible = screen->availableGeometry();
    }
    // For example a 1440 × 900 screen with 875 usable points below a 25-point top bar and content
    // 300 × 64 gives the up-frame (1110, 88, 320, 84), which becomes the Qt frame (1110, 728, 320,
    // 84).
    const QRect frame = miniPopUpFrame(yUpFrameFromQt(visible, screenGeometry), m_miniPopUpContentView->size());
    m_miniPopUp = new ZWPopUpWindow(qtFrameFromYUp(frame, screenGeometry));
    m_miniPopUp->setClosable(true);
    m_miniPopUp->setDraggable(true);
    m_miniPopUp->setPopUpControlTint(2);
    m_miniPopUp->setDrawsWithVendril(false);
    // Not released on close, so the same pop-up is shown again and this pointer stays valid.
    m_miniPopUp->setReleasedWhenClosed(false);
    // The invitation stays until it is closed; a click elsewhere leaves it.
    m_miniPopUp->setDismissesOnClickOutside(false);
    QWidget* popUpContent = m_miniPopUp->contentView();
    auto* layout = new QVBoxLayout(popUpContent);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_miniPopUpContentView);
    // Hiding the pop-up is how a close is seen, through eventFilter.
    m_miniPopUp->installEventFilter(this);
    return m_miniPopUp;
}

QWidget* QBTIntercomWindowController::miniPopUpSubviewWithTag(int tag) const
{
    for (QWidget* child : m_miniPopUpContentView->findChildren<QWidget*>()) {
        // Widgets without the property read as 0, so asking for tag 0 matches the first untagged
        // child.
        if (child->property("tag").toInt() == tag)
            return child;
    }
    return nullptr;
}

bool QBTIntercomWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // A Hide of the pop-up reports a close; every event still goes on to the base class.
    if (m_miniPopUp && watched == m_miniPopUp.data() && event->type() == QEvent::Hide)
        helpMiniPopUpWillClose();
    return QWidget::eventFilter(watched, event);
}

void QBTIntercomWindowController::helpMiniPopUpWillClose()
{
    // Only a click on the close control (ended by the left button's release) dismisses the
    // invitation for good; a close from code or by a key changes nothing.
    if (!m_closingByCloseControl)
        return;
    // The alert is put off by 0.1 seconds so it runs after the pop-up has finished closing.
    ZWMainQueue::after(0.1, this, [] {
        ZWPrompter::current()->runAlert(ZWAlertStyle::Informational,
                                        QStringLiteral("If you want to talk to us later, you can always reach us via "
                                                       "\"Chat\" in the Help menu."),
                                        QString(), {QStringLiteral("Ok")});
    });
    // The dismissal is stored right away, not when the alert is answered.
    ZWUserDefaults::standardUserDefaults()->setBool(true, intercomwindow::kMiniPopUpDismissedKey);
}
