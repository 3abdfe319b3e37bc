/*
 * Implements the application object: its fixed identity values, help addresses built from the
 * maker's web site unless downloaded web help content overrides them, an account configuration
 * read lazily from the resources, a stack of closable pop-ups, and numbering of input events. The
 * constructor installs the object as an application-wide event filter, and eventFilter drives both
 * the current-event record and the pop-up stack: each input event reaching a window is recorded
 * first, then Esc or an outside left click may close the top pop-up. The web help load keeps one
 * reply at a time in m_activeConnection, and its handlers ignore any reply that is no longer that
 * one.
 */
#include "QBTApplication.h"

#include "QBTAppDelegate.h"
#include "QBTAppPatch.h"
#include "QBTClosablePopUp.h"
#include "ZWJSON.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWidget>
#include <QWindow>
#include <atomic>

const QString kVivuApplicationDidLoadWebHelpContent = QStringLiteral("VivuApplicationDidLoadWebHelpContent");

namespace {

// This edition's built-in values.
const char* const kMakerWebSite = "https://www.gorvane.example";
const char* const kAppDisplayName = "Gorvane Zavira";
const char* const kAppVendor = "Gorvane";
const char* const kAppPackageID = "com.gorvane.zavira";
const char* const kStaticLibraryID = "gorvane::v0.83";
const char* const kSupportEmailAddress = "support@gorvane.example";

// Passed to setTransferTimeout: a reply that transfers no data for 2000 ms is aborted and reaches
// webHelpReplyFinished with an error, which sets kWebHelpFailed.
constexpr int kWebHelpTimeoutMilliseconds = 2000;

// Maps a pop-up to the window that receives its events: a widget's top-level window handle, or the
// object itself when it is a QWindow. Anything else gives null, which never equals a watched
// window.
QWindow* windowOf(QObject* object)
{
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget->window()->windowHandle();
    return qobject_cast<QWindow*>(object);
}

// Text for log lines, naming the class and address; a QLabel at 0x1a2b gives "<QLabel: 0x1a2b>".
QString describe(const QObject* object)
{
    if (!object)
        return QStringLiteral("(null)");
    return QStringLiteral("<%1: 0x%2>")
        .arg(QString::fromLatin1(object->metaObject()->className()))
        .arg(reinterpret_cast<quintptr>(object), 0, 16);
}

} // namespace

QBTApplication::QBTApplication() : m_makerWebSiteURL(QString::fromLatin1(kMakerWebSite))
{
    // Room for 16 pop-ups up front; the stack still grows past that.
    m_popupCloseStack.reserve(16);
    QBTAppPatch::setHostApplicationIdentifier(appPackageID());
    // The filter is installed only when a QCoreApplication already exists. An object built before
    // it sees no events, so it has no pop-up handling and no current event.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

QBTApplication::~QBTApplication()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    // Aborts and releases any web help reply still in flight.
    dropWebHelpConnection();
}

QBTApplication* QBTApplication::shared()
{
    // Null when there is no base application or it is not a QBTApplication.
    return qobject_cast<QBTApplication*>(ZWBaseApplication::shared());
}

QBTAppDelegate* QBTApplication::appDelegate() const
{
    // Null when the delegate is of another kind.
    return dynamic_cast<QBTAppDelegate*>(delegate());
}

// --- identity

QString QBTApplication::appDisplayName() const
{
    return displayName();
}

QString QBTApplication::displayName()
{
    return QString::fromLatin1(kAppDisplayName);
}

QString QBTApplication::appVendor() const
{
    return QString::fromLatin1(kAppVendor);
}

QString QBTApplication::appPackageID() const
{
    return QString::fromLatin1(kAppPackageID);
}

QString QBTApplication::staticLibraryID() const
{
    return QString::fromLatin1(kStaticLibraryID);
}

QString QBTApplication::supportEmailAddress() const
{
    return QString::fromLatin1(kSupportEmailAddress);
}

// --- help addresses

QString QBTApplication::siteAddress(const QString& path) const
{
    // The trailing slash is stripped so that paths beginning with "/" join with a single slash; a
    // site ending in "/" plus "/doc" gives ".../doc".
    QString base = m_makerWebSiteURL.toString(QUrl::StripTrailingSlash);
    return base + path;
}

QUrl QBTApplication::helpURLForTopic(const QString& topic) const
{
    // The forum has no built-in address, so it stays an empty QUrl until web help content supplies
    // one.
    if (topic == QLatin1String("__forum"))
        return m_forumURL.isEmpty() ? QUrl() : QUrl(m_forumURL);
    if (topic == QLatin1String("__feedback"))
        return QUrl(m_feedbackURL.isEmpty() ? siteAddress(QStringLiteral("/support")) : m_feedbackURL);
    if (topic == QLatin1String("__torvixdoc"))
        return QUrl(siteAddress(QStringLiteral("/torvixdoc")));
    // Downloaded addresses win over built-in ones. With no downloaded base, the topic "Getting
    // started" gives "<site>/doc/Getting_started".
    QString address = m_helpBaseURL.isEmpty() ? siteAddress(QStringLiteral("/doc")) : m_helpBaseURL;
    if (!topic.isEmpty())
        address += QLatin1Char('/') + QString(topic).replace(QLatin1Char(' '), QLatin1Char('_'));
    return QUrl(address);
}

QUrl QBTApplication::torvixDeveloperIDRegistrationURL() const
{
    return QUrl(m_devRegBaseURL.isEmpty() ? siteAddress(QStringLiteral("/developer")) : m_devRegBaseURL);
}

// --- web help content

void QBTApplication::loadWebHelpContentAsync()
{
    // A load in flight is cancelled: its bytes must never mix with the new reply's.
    dropWebHelpConnection();
    // Made once, parented to this object, and reused by every later load.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(QUrl(siteAddress(QStringLiteral("/studiohelpcontent.json"))));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(kWebHelpTimeoutMilliseconds);
    QNetworkReply* reply = m_network->get(request);
    // Remembered so the handlers can tell the current reply from a dropped one. The QPointer turns
    // null if the reply is deleted.
    m_activeConnection = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { webHelpReplyHasData(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { webHelpReplyFinished(reply); });
}

void QBTApplication::dropWebHelpConnection()
{
    // Buffered bytes are cleared even when no reply is active.
    m_activeConnData.clear();
    QNetworkReply* reply = m_activeConnection.data();
    m_activeConnection = nullptr;
    if (!reply)
        return;
    // The handlers are disconnected before abort, so signals emitted while aborting cannot
    // re-enter them.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    // deleteLater rather than delete, since this can run inside one of the reply's own signals.
    reply->deleteLater();
}

bool QBTApplication::webHelpReplyIsRefused(QNetworkReply* reply)
{
    // Only a present status other than 200 counts as a refusal. With no status yet (an early
    // readyRead, or a connection error), the check passes and errors fall through to the reply's
    // error check. A 404, for example, drops the load and sets kWebHelpFailed.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() == 200)
        return false;
    ZWLog(QStringLiteral("app web help could not load, status %ld"), status.toLongLong());
    dropWebHelpConnection();
    m_webHelpStatus = kWebHelpFailed;
    return true;
}

void QBTApplication::webHelpReplyHasData(QNetworkReply* reply)
{
    // A reply that was replaced or dropped is ignored, and so is one refused by its status; the
    // refusal also drops the active load.
    if (reply != m_activeConnection || webHelpReplyIsRefused(reply))
        return;
    m_activeConnData.append(reply->readAll());
}

void QBTApplication::webHelpReplyFinished(QNetworkReply* reply)
{
    if (reply != m_activeConnection || webHelpReplyIsRefused(reply))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        dropWebHelpConnection();
        m_webHelpStatus = kWebHelpFailed;
        return;
    }
    // The bytes buffered by readyRead come first, followed by anything not yet read.
    const QByteArray data = m_activeConnData + reply->readAll();
    dropWebHelpConnection();
    // Empty or undecodable data is only logged, and the status keeps its earlier value rather than
    // becoming kWebHelpFailed.
    if (data.isEmpty()) {
        ZWLog(QStringLiteral("** %s: received data is empty"), ZW_METHOD_NAME);
        return;
    }
    ZWError error;
    const std::optional<QVariantMap> content = dictionaryFromJSON(data, &error);
    if (!content) {
        ZWLog(QStringLiteral("** %s: error decoding JSON: %@"), ZW_METHOD_NAME, error.description);
        return;
    }
    // The status is set before the content is applied, so observers of the notification already
    // see kWebHelpLoaded.
    m_webHelpStatus = kWebHelpLoaded;
    setWebHelpContentDictionary(*content);
}

void QBTApplication::setWebHelpContentDictionary(const QVariantMap& content)
{
    m_webHelpDict = content;
    // A missing key gives an empty string, which sends that address back to its built-in default
    // in helpURLForTopic.
    const auto text = [&](const char* key) { return content.value(QString::fromLatin1(key)).toString(); };
    m_helpBaseURL = text("helpBaseURL");
    m_devRegBaseURL = text("devRegBaseURL");
    m_forumURL = text("productForumURL");
    m_feedbackURL = text("feedbackURL");
    ZWNotificationCenter::defaultCenter().post(kVivuApplicationDidLoadWebHelpContent, this);
}

// --- backend account configuration

std::optional<QVariantMap> QBTApplication::gorvaneServerConf()
{
    // A successful read is cached for the life of the object; a failure caches nothing, so the
    // next call reads the file again.
    if (m_gorvaneServerConf)
        return m_gorvaneServerConf;
    QFile file(resourcePath() + QStringLiteral("/gorvane-account.conf"));
    if (!file.open(QIODevice::ReadOnly)) {
        ZWLog(QStringLiteral("** %s: error loading gorvane-account.conf (error: %@)"), ZW_METHOD_NAME,
              file.errorString());
        return std::nullopt;
    }
    ZWError error;
    std::optional<QVariantMap> conf = dictionaryFromJSON(file.readAll(), &error);
    if (!conf) {
        ZWLog(QStringLiteral("** %s: error parsing gorvane-account.conf (error: %@)"), ZW_METHOD_NAME,
              error.description);
        return std::nullopt;
    }
    m_gorvaneServerConf = std::move(conf);
    return m_gorvaneServerConf;
}

// --- closable pop-ups

void QBTApplication::pruneClosedPopUps()
{
    // Removes entries whose objects were destroyed. QPointer nulls itself on destruction, so those
    // entries equal a null QPointer.
    m_popupCloseStack.removeAll(QPointer<QObject>());
}

QList<QObject*> QBTApplication::closablePopUps() const
{
    QList<QObject*> live;
    for (const QPointer<QObject>& popUp : m_popupCloseStack)
        if (popUp)
            live.append(popUp.data());
    return live;
}

void QBTApplication::beginClosablePopUp(QObject* popUp, bool dismissOnClickOutside)
{
    // Only objects implementing QBTClosablePopUp are accepted, because closing calls hidePopUp on
    // them.
    if (!dynamic_cast<QBTClosablePopUp*>(popUp)) {
        ZWLog(QStringLiteral("** %s: invalid delegate: %@"), ZW_METHOD_NAME, describe(popUp));
        return;
    }
    pruneClosedPopUps();
    // A pop-up registered again moves to the top instead of appearing twice.
    m_popupCloseStack.removeAll(QPointer<QObject>(popUp));
    m_popupCloseStack.append(popUp);
    // There is one click-outside flag for the whole stack, set by the latest registration.
    m_dismissPopupOnClick = dismissOnClickOutside;
    // Closing is seen by the event filter; destruction here.
    connect(popUp, &QObject::destroyed, this, &QBTApplication::pruneClosedPopUps, Qt::UniqueConnection);
}

void QBTApplication::popupWillClose(QObject* popUp)
{
    // The pop-up is already closing, so it leaves the stack without hidePopUp being called.
    disconnect(popUp, &QObject::destroyed, this, &QBTApplication::pruneClosedPopUps);
    m_popupCloseStack.removeAll(QPointer<QObject>(popUp));
}

void QBTApplication::closePopUp(QObject* popUp)
{
    // Only pop-ups still on the stack are closed; an unknown or already-closed one does nothing.
    if (!popUp || !m_popupCloseStack.contains(QPointer<QObject>(popUp)))
        return;
    // Removed before hiding, so the Close event that hiding may cause finds the stack already
    // updated.
    popupWillClose(popUp);
    if (auto* closable = dynamic_cast<QBTClosablePopUp*>(popUp))
        closable->hidePopUp();
}

void QBTApplication::closeCurrentPopupAndPopFromStack()
{
    pruneClosedPopUps();
    if (m_popupCloseStack.isEmpty())
        return;
    // The stack was just pruned, so the top entry is a live object.
    QObject* top = m_popupCloseStack.takeLast().data();
    disconnect(top, &QObject::destroyed, this, &QBTApplication::pruneClosedPopUps);
    if (auto* closable = dynamic_cast<QBTClosablePopUp*>(top))
        closable->hidePopUp();
}

qint64 QBTApplication::nextEventNumber()
{
    // The counter is atomic and static: numbers are shared across the process, start at 1 and
    // strictly increase.
    static std::atomic<qint64> lastNumber{0};
    return ++lastNumber;
}

qint64 QBTApplication::eventNumberFor(const QInputEvent& event)
{
    QBTApplication* app = shared();
    // Matches the event a widget sees against the one recorded at its window by type and time
    // stamp. Only the first query gets the recorded number; a second query for the same event, or
    // any other event, draws a fresh number.
    if (app && app->m_currentEvent && !app->m_currentEventNumberPassedOn && app->m_currentEventQtType == event.type()
        && app->m_currentEventTimestamp == event.timestamp()) {
        app->m_currentEventNumberPassedOn = true;
        return app->m_currentEvent->eventNumber();
    }
    return nextEventNumber();
}

void QBTApplication::recordCurrentEvent(QObject* window, QEvent* event)
{
    // Only these kinds replace the current event; every other event leaves it as it was.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::NativeGesture:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    default:
        // A double click is the second press again, not an input of its own.
        return;
    }
    std::optional<ZWEvent> current = ZWEvent::fromQtEvent(*event, window);
    // Events that ZWEvent cannot convert leave the previous current event in place.
    if (!current)
        return;
    current->setEventNumber(nextEventNumber());
    m_currentEvent = std::move(current);
    m_currentEventQtType = event->type();
    // Drag and drop events are not input events, so they are recorded with time stamp 0.
    m_currentEventTimestamp = event->isInputEvent() ? static_cast<const QInputEvent*>(event)->timestamp() : 0;
    // A fresh recording can be handed to one widget again.
    m_currentEventNumberPassedOn = false;
}

bool QBTApplication::eventFilter(QObject* watched, QEvent* event)
{
    // Recording comes before pop-up handling, so an Esc swallowed below still becomes the current
    // event.
    if (watched->isWindowType())
        recordCurrentEvent(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        // Input reaches a window first and its widgets after; look at it once, at the window.
        if (!watched->isWindowType())
            break;
        pruneClosedPopUps();
        if (!m_popupCloseStack.isEmpty() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            ZWLog(QStringLiteral("esc pressed, will close popup"));
            closeCurrentPopupAndPopFromStack();
            // Returning true stops the Esc here, so no window or widget receives it.
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (!watched->isWindowType() || !m_dismissPopupOnClick
            || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        pruneClosedPopUps();
        // A click inside the top pop-up's own window keeps it open. A click in any other window
        // closes it, and the click still goes on to that window.
        if (!m_popupCloseStack.isEmpty() && windowOf(m_popupCloseStack.constLast().data()) != watched)
            closeCurrentPopupAndPopFromStack();
        break;
    case QEvent::Close:
        // A pop-up that closes by any means leaves the stack without being hidden again.
        if (m_popupCloseStack.contains(QPointer<QObject>(watched)))
            popupWillClose(watched);
        break;
    default:
        break;
    }
    // Every event reaches the base filter, except an Esc that closed a pop-up.
    return ZWBaseApplication::eventFilter(watched, event);
}
