/*
 * Gets a session token from the store server and asks it for plug-in status. getSessionToken posts
 * the product id, the session id and any saved account id as JSON, with at most one such request
 * running at a time (m_pendingReply). On success it keeps the token, the authenticated flag and
 * the account data, saves the account id, then posts a notification and emits sessionDataLoaded. A
 * failed answer counts as an attempt and is retried by a single-shot timer with doubling
 * intervals, until kMaximumAttempts makes it emit gaveUp. Every answer is read through a reader
 * capped at kMaximumAnswerBytes.
 */
#include "QBTStoreSession.h"

#include "QBTBoundedReplyReader.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWUserDefaults.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

const char* const kDefaultStoreServer = "https://www.gorvane.example/store-service";
const char* const kProductId = "plinthwork-studio";

QNetworkRequest jsonRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Redirects are not followed, so a 3xx answer arrives as its own status: getSessionToken
    // counts it as a failed attempt, and getStatusForPluginIds passes it on without a result.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

} // namespace

QBTStoreSession::QBTStoreSession(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, [this] {
        m_retryPending = false;
        getSessionToken();
    });
}

QBTStoreSession::~QBTStoreSession()
{
    if (m_pendingReply)
        m_pendingReply->abort();
}

QString QBTStoreSession::storeServerURLBase()
{
    QString base = ZWUserDefaults::standardUserDefaults()->stringForKey(kQBTStoreServerBaseURLKey);
    if (base.isEmpty())
        base = QString::fromLatin1(kDefaultStoreServer);
    // Trailing slashes are stripped so that appending "/api/…" yields exactly one slash, even for
    // a base that ends in "//".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString QBTStoreSession::productIdForServer() { return QString::fromLatin1(kProductId); }

bool QBTStoreSession::mayCarryToken(const QUrl& url)
{
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Doubles the base once for each failure after the first, with qint64 so the doubling cannot
// overflow, then clamps to the cap. For example, base 1000 and 3 failures give 1000, then 2000,
// then 4000. A failures value of 0 or 1 gives the base unchanged.
int QBTStoreSession::backOffInterval(int baseMs, int failures)
{
    qint64 interval = baseMs;
    for (int i = 1; i < failures && interval < kMaximumRetryIntervalMs; ++i)
        interval *= 2;
    return int(std::min<qint64>(interval, kMaximumRetryIntervalMs));
}

void QBTStoreSession::setSessionId(const QString& sessionId)
{
    m_sessionId = sessionId;
    // Setting an id starts a token request only when no token is held, no request is running and
    // the session has not given up.
    loadSessionDataIfNeeded();
}

void QBTStoreSession::reloadSessionData()
{
    if (m_sessionId.isEmpty()) {
        ZWLog(QStringLiteral("** %s: no session id set"), ZW_METHOD_NAME);
        return;
    }
    // Clearing the token, m_gaveUp and the failure count lets a fresh series of attempts start
    // even after gaveUp. If a request is already running, its answer supplies the token instead.
    m_sessionToken.clear();
    m_gaveUp = false;
    m_failedAttempts = 0;
    if (!m_pendingReply) {
        m_retryTimer->stop();
        m_retryPending = false;
        getSessionToken();
    }
}

void QBTStoreSession::loadSessionDataIfNeeded()
{
    if (!m_sessionId.isEmpty() && m_sessionToken.isEmpty() && !isRequestingToken() && !m_gaveUp)
        getSessionToken();
}

void QBTStoreSession::getSessionToken()
{
    // No session id means there is nothing to ask for, and a running request means its answer is
    // awaited.
    if (m_pendingReply || m_sessionId.isEmpty())
        return;
    m_retryTimer->stop();
    m_retryPending = false;
    const QUrl url(storeServerURLBase() + QStringLiteral("/api/sessions"));
    // No retry is scheduled here, so nothing further happens until loadSessionDataIfNeeded or
    // reloadSessionData is called again.
    if (!mayCarryToken(url)) {
        ZWLog(QStringLiteral("** store session: not sending the session request to '%@' (neither https nor a loopback address)"),
              url.toString());
        return;
    }
    QJsonObject body{{QStringLiteral("productId"), productIdForServer()}, {QStringLiteral("sessionId"), m_sessionId}};
    const QString accountId = ZWUserDefaults::standardUserDefaults()->stringForKey(kQBTStoreAccountIdKey);
    if (!accountId.isEmpty())
        body.insert(QStringLiteral("accountId"), accountId);
    QNetworkReply* reply = m_network->post(jsonRequest(url), QJsonDocument(body).toJson(QJsonDocument::Compact));
    auto* reader = new QBTBoundedReplyReader(reply, kMaximumAnswerBytes);
    m_pendingReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, reader] {
        reader->read();
        reply->deleteLater();
        // Cleared before the answer is judged so that scheduleRetry's timer, or a reload, can
        // start a new request.
        m_pendingReply = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray data = reader->data();
        // An oversized, empty or failed answer, or any status other than 200, counts as one failed
        // attempt.
        if (reader->exceeded() || data.isEmpty() || reply->error() != QNetworkReply::NoError || status != 200) {
            scheduleRetry(QStringLiteral("status %1, error %2").arg(status).arg(reader->exceeded() ? QStringLiteral("answer too large")
                                                                                                 : reply->errorString()));
            return;
        }
        // The count resets on any 200 answer. An unparsable body is not retried and leaves the
        // token empty, so the next loadSessionDataIfNeeded call asks again.
        m_failedAttempts = 0;
        const QJsonDocument document = QJsonDocument::fromJson(data);
        if (!document.isObject() || !document.object().value(QStringLiteral("token")).isString()) {
            ZWLog(QStringLiteral("** %s: could not parse return data: %@, result obj class %@"), ZW_METHOD_NAME,
                  QString::fromUtf8(data.left(500)), QString::fromLatin1(document.isArray() ? "array" : "other"));
            return;
        }
        const QJsonObject object = document.object();
        m_sessionToken = object.value(QStringLiteral("token")).toString();
        m_sessionAuthenticated = object.value(QStringLiteral("authenticated")).toBool();
        const QJsonValue account = object.value(QStringLiteral("account"));
        m_accountInfo = account.isObject() ? account.toObject().toVariantMap() : QVariantMap();
        const QVariant accountId = m_accountInfo.value(QStringLiteral("id"));
        if (accountId.isValid() && !accountId.toString().isEmpty())
            ZWUserDefaults::standardUserDefaults()->setString(accountId.toString(), kQBTStoreAccountIdKey);
        ZWNotificationCenter::defaultCenter().post(kQBTStoreDidLoadSessionDataNotification, ZWObjectRef(this));
        emit sessionDataLoaded();
    });
}

void QBTStoreSession::scheduleRetry(const QString& reason)
{
    ++m_failedAttempts;
    // Once m_gaveUp is set, loadSessionDataIfNeeded stays idle until reloadSessionData resets it.
    if (m_failedAttempts >= kMaximumAttempts) {
        m_gaveUp = true;
        const QString message = QStringLiteral("The store could not be reached (%1 attempts failed). Please try again later.")
                                    .arg(m_failedAttempts);
        ZWLog(QStringLiteral("** could not get session token, giving up (%@)"), reason);
        emit gaveUp(message);
        return;
    }
    // The first retry has m_failedAttempts at 1, so it waits exactly m_retryIntervalMs.
    const int interval = backOffInterval(m_retryIntervalMs, m_failedAttempts);
    ZWLog(QStringLiteral("** could not get session token, will retry (%@) in %ld ms"), reason, qint64(interval));
    m_retryPending = true;
    m_retryTimer->start(interval);
}

void QBTStoreSession::getStatusForPluginIds(QNetworkAccessManager* network, const QStringList& pluginIds, StatusHandler handler)
{
    const QUrl url(storeServerURLBase() + QStringLiteral("/api/plugin-status"));
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("pluginIds"), QJsonArray::fromStringList(pluginIds)}})
                                .toJson(QJsonDocument::Compact);
    QNetworkReply* reply = network->post(jsonRequest(url), body);
    auto* reader = new QBTBoundedReplyReader(reply, kMaximumAnswerBytes);
    // The reply is the connection's context, so the handler runs without depending on any session
    // object.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, reader, handler] {
        reader->read();
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray data = reader->data();
        // Only transport failures that carry no HTTP status become a ZWError; an HTTP error status
        // arrives with no error and that status.
        if (reply->error() != QNetworkReply::NoError && status == 0) {
            handler(ZWError(kTavrinServerErrorDomain, int(reply->error()), reply->errorString()), status, std::nullopt);
            return;
        }
        if (data.isEmpty() || (status != 200 && status != 201)) {
            handler(std::nullopt, status, std::nullopt);
            return;
        }
        const QJsonDocument document = QJsonDocument::fromJson(data);
        if (!document.isObject()) {
            ZWLog(QStringLiteral("** %s: could not parse return data: %@"), ZW_METHOD_NAME, QString::fromUtf8(data.left(500)));
            // An unparsable body is reported as status 500, whatever status the server actually
            // sent.
            handler(std::nullopt, 500, std::nullopt);
            return;
        }
        QBTGenericWebReturnData result;
        result.contentDict = document.object().toVariantMap();
        handler(std::nullopt, status, result);
    });
}
