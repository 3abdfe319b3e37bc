#pragma once

#include "QBTGenericWebReturnData.h"
#include "ZWError.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QTimer;

// Posted when a session reply was taken (object: the session).
inline const QString kQBTStoreDidLoadSessionDataNotification = QStringLiteral("QBTStoreDidLoadSessionDataNotification");
// User defaults: the store account's identifier, the store server's base address.
inline const QString kQBTStoreAccountIdKey = QStringLiteral("TavrinStore::accountId");
inline const QString kQBTStoreServerBaseURLKey = QStringLiteral("TavrinStore::serverBaseURL");

// The application's session with the store server: the session identifier made at start-up, the token
// the server hands out for it and the account information of the last session reply. Every answer is
// handled on the thread the session lives on (the main thread).
//
// The token only travels over https or to a loopback address; anywhere else the session request is
// logged and not sent. A failed session request is tried again after a back-off that starts at
// retryInterval() and doubles (at most 10 minutes apart); after kMaximumAttempts failures in a row the
// session gives up and says so with gaveUp().
class QBTStoreSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaximumAttempts = 8;
    static constexpr int kMaximumRetryIntervalMs = 10 * 60 * 1000;
    static constexpr int kDefaultRetryIntervalMs = 30 * 1000;
    // Replies bigger than this are cut off and count as failures.
    static constexpr qint64 kMaximumAnswerBytes = qint64(1) << 20;

    explicit QBTStoreSession(QObject* parent = nullptr);
    ~QBTStoreSession() override;

    // The store server's base address without a trailing "/": the user default
    // "TavrinStore::serverBaseURL", else the maker's store service.
    static QString storeServerURLBase();
    // The identifier of this edition sent as "productId".
    static QString productIdForServer();
    // True when a token may be sent to `url`: https, or http to a loopback address.
    static bool mayCarryToken(const QUrl& url);

    QNetworkAccessManager* network() const { return m_network; }

    void setSessionId(const QString& sessionId);
    QString sessionId() const { return m_sessionId; }
    QString sessionToken() const { return m_sessionToken; }
    bool sessionAuthenticated() const { return m_sessionAuthenticated; }
    QVariantMap accountInfo() const { return m_accountInfo; }
    bool hasSessionTokenFromServer() const { return !m_sessionToken.isEmpty(); }

    // Forgets the token and requests a new one (nothing without a session identifier).
    void reloadSessionData();
    // Requests a token when there is an identifier but no token and none is being requested.
    void loadSessionDataIfNeeded();
    // Requests a new token; the old one stays in use until the new one arrives.
    void getSessionToken();
    bool isRequestingToken() const { return m_pendingReply || m_retryPending; }
    // Failed session requests in a row (0 after a success).
    int failedAttempts() const { return m_failedAttempts; }
    bool hasGivenUp() const { return m_gaveUp; }

    // The first back-off (30 seconds unless set).
    int retryInterval() const { return m_retryIntervalMs; }
    void setRetryInterval(int milliseconds) { m_retryIntervalMs = milliseconds; }
    // The back-off after `failures` failed requests in a row.
    static int backOffInterval(int baseMs, int failures);

    // The plug-in status request: {"pluginIds": ids}. The handler gets an error or none, the status and
    // the reply (a JSON object) or none; an unparsable reply answers status 500.
    using StatusHandler = std::function<void(const std::optional<ZWError>& error, int status,
                                             const std::optional<QBTGenericWebReturnData>& data)>;
    static void getStatusForPluginIds(QNetworkAccessManager* network, const QStringList& pluginIds, StatusHandler handler);

signals:
    void sessionDataLoaded();
    void gaveUp(const QString& message);

private:
    void sessionReplyFinished(QNetworkReply* reply);
    void scheduleRetry(const QString& reason);

    QNetworkAccessManager* m_network = nullptr;
    QString m_sessionId;
    QString m_sessionToken;
    bool m_sessionAuthenticated = false;
    QVariantMap m_accountInfo;
    QPointer<QNetworkReply> m_pendingReply;
    QTimer* m_retryTimer = nullptr;
    bool m_retryPending = false;
    int m_failedAttempts = 0;
    bool m_gaveUp = false;
    int m_retryIntervalMs = kDefaultRetryIntervalMs;
};
