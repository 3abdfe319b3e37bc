/*
 * Talks to the cloud preview service: it obtains a preview session or a publishing site identifier
 * tied to this installation, uploads files to it as application/zip, and builds the addresses they
 * are published under. Every request goes through postToCloud, which runs on the main thread
 * through one shared network manager, refuses bases that are neither https nor loopback http, caps
 * reply bodies, and calls back there. The identifiers and the installation UUID are archived
 * properties; loading drops identifiers that fail the identifier rule or belong to another
 * installation, and uploads need the UUID recorded by an acquire call or the archive.
 */
#include "QBTMobilePreviewConnector.h"

#include "QBTCloudPreviewReply.h"
#include "ZWClassInfo.h"
#include "ZWCoder.h"
#include "ZWJSON.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNetworkError.h"
#include "ZWUUID.h"
#include "ZWUserDefaults.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <nlohmann/json.hpp>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTMobilePreviewConnector, ZWObject)

const QString kQBTCloudErrorDomain = QStringLiteral("TavrinCloud");
const QString kQBTCloudUploadErrorDomain = QStringLiteral("TavrinCloudUpload");
const QString kQBTCloudPreviewBaseURLDefaultsKey = QStringLiteral("QBTCloudPreviewBaseURL");

namespace {

// The cloud service of this edition, beside the maker's other built-in addresses.
const char* const kBuiltInCloudBase = "https://cloud.gorvane.example";

// The application's installation UUID (the application delegate keeps it under the same key).
const QString kInstallationIdentifierDefaultsKey = QStringLiteral("TavrinZaviraInstallationUUID");

// Read each time a request is sent, so a change affects only later requests; atomic so that the
// setter need not run on the main thread that reads it.
std::atomic<int> g_transferTimeoutMilliseconds{30000};

// A function-local static, so the provider exists on first use; an empty provider means the UUID
// in the defaults is used.
QBTMobilePreviewConnector::InstallationIdentifierProvider& provider()
{
    static QBTMobilePreviewConnector::InstallationIdentifierProvider p;
    return p;
}

// Calls the handler only when one was given, so callers may pass an empty one.
void callHandler(const QBTMobilePreviewConnector::CompletionHandler& handler, const std::optional<ZWError>& error,
                 int status, const std::optional<QVariantMap>& object = std::nullopt)
{
    if (handler)
        handler(error, status, object);
}

// https anywhere; plain http only to a loopback address (a local test server).
bool isAllowedCloudBase(const QString& base)
{
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

// The one network manager of the cloud requests; main thread only.
QNetworkAccessManager& networkManager()
{
    // The QPointer becomes null if the manager is destroyed with the application object, and the
    // next call then makes a new one.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// What postToCloud's callback receives; a too-large reply keeps its status but not its body.
struct CloudResponse {
    std::optional<ZWError> error; // a transport failure, or the refused address
    int status = 0;
    QByteArray body;
    bool tooLarge = false;
};

struct CloudRequest {
    QString path; // after the base address
    QByteArray contentType;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::shared_ptr<QIODevice> body; // open for reading
    bool keepsReply = true;          // false: the reply's body is skipped
};

// Sends `request` from the main thread, at its next turn; `done` runs there when the request ends.
// A reply body over the limit is not read: the transfer stops, and `done` learns it was too large.
void postToCloud(CloudRequest request, std::function<void(const CloudResponse&)> done)
{
    // The manager reads the body device on the main thread, so the device is moved there first;
    // moveToThread can only push from the device's current thread, so this happens before
    // queueing. Every request must carry a body, since it is dereferenced here.
    if (QThread* main = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
        main && request.body->thread() != main)
        request.body->moveToThread(main);
    ZWMainQueue::async([request = std::move(request), done = std::move(done)] {
        // The base is read when the request runs, so a changed default applies to every request
        // not yet sent.
        const QString base = QBTMobilePreviewConnector::cloudBaseAddress();
        if (!isAllowedCloudBase(base)) {
            CloudResponse refused;
            refused.error = ZWError(kQBTCloudErrorDomain, 0,
                                    QStringLiteral("The cloud service address is not an https address."));
            done(refused);
            return;
        }
        // The base never ends with "/" and paths start with one, so they join with a single
        // separator.
        QNetworkRequest networkRequest{QUrl(base + request.path)};
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
        for (const auto& [name, value] : request.headers)
            networkRequest.setRawHeader(name, value);
        // Bodies arrive as sent, so the size limit holds for what is kept.
        networkRequest.setRawHeader("Accept-Encoding", "identity");
        networkRequest.setTransferTimeout(g_transferTimeoutMilliseconds.load());
        QNetworkReply* reply = networkManager().post(networkRequest, request.body.get());

        // Shared by the three handlers below, which all run on the main thread one after another,
        // so no lock is needed.
        auto response = std::make_shared<CloudResponse>();
        const auto statusOf = [reply] {
            return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        };
        const auto stopAsTooLarge = [reply, response] {
            response->tooLarge = true;
            reply->abort();
        };
        // A declared Content-Length over the limit aborts the transfer before any body is read;
        // replies without one are checked as data arrives.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stopAsTooLarge] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > kQBTCloudReplyMaxBytes)
                stopAsTooLarge();
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply,
                         [reply, response, stopAsTooLarge, keeps = request.keepsReply] {
                             if (response->tooLarge)
                                 return;
                             // Skipped data is thrown away, so it never counts toward the limit or
                             // stays buffered.
                             if (!keeps) {
                                 reply->skip(reply->bytesAvailable());
                                 return;
                             }
                             response->body += reply->readAll();
                             // Example: with the 1 MiB limit, chunks adding up to 1,048,577 bytes
                             // abort the transfer, while exactly 1,048,576 bytes are kept.
                             if (response->body.size() > kQBTCloudReplyMaxBytes)
                                 stopAsTooLarge();
                         });
        // The body device lives as long as this connection, which ends with the reply.
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [reply, response, statusOf, body = request.body, done] {
                             reply->deleteLater();
                             // The abort from stopAsTooLarge is reported through this flag,
                             // checked before any transport error, as the status with an empty
                             // body.
                             if (response->tooLarge) {
                                 response->body.clear();
                                 response->status = statusOf();
                             } else if ((response->error = ZWNetworkTransportError(*reply))) {
                                 response->body.clear();
                             } else {
                                 response->status = statusOf();
                                 // Adds whatever data readyRead has not already taken.
                                 response->body += reply->readAll();
                             }
                             done(*response);
                         });
    });
}

// A read-only buffer over data, held by a shared pointer so the request can keep it alive.
std::shared_ptr<QIODevice> bufferWith(const QByteArray& data)
{
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// A stored session or site from an archive: kept only when it is an identifier.
void dropStoredNonIdentifier(const QString& method, QString& value, const char* what)
{
    // A null value means nothing was stored and is left alone; anything else that fails the
    // identifier test, an empty string included, is cleared.
    if (value.isNull() || QBTIsCloudIdentifier(value))
        return;
    ZWLog(QStringLiteral("** %s: the stored %s is not an identifier; it is dropped"), method, what);
    value.clear();
}

} // namespace

void QBTMobilePreviewConnector::defineProperties(ZWClassInfo& info)
{
    using T = QBTMobilePreviewConnector;
    // The three identifiers have archive keys; lastPublishedDocumentChangeUUID has none, so it is
    // not archived.
    info.addProperty("sessionId", &T::sessionId, &T::setSessionId)
        .archived("TavrinCloud::mobilePreview::sessionId", ZWArchiveOption::WhenSet);
    info.addProperty("siteId", &T::siteId, &T::setSiteId)
        .archived("TavrinCloud::mobilePreview::siteId", ZWArchiveOption::WhenSet);
    info.addProperty("associatedInstallationUUID", &T::associatedInstallationUUID, &T::setAssociatedInstallationUUID)
        .archived("TavrinCloud::mobilePreview::installationUUID", ZWArchiveOption::WhenSet);
    info.addProperty("lastPublishedDocumentChangeUUID", &T::lastPublishedDocumentChangeUUID,
                     &T::setLastPublishedDocumentChangeUUID);
}

// --- requests

void QBTMobilePreviewConnector::acquirePreviewSessionId(CompletionHandler handler)
{
    // Records the installation this session belongs to; initWithCoder compares it later, and
    // uploads send it.
    m_associatedInstallationUUID = applicationInstallationIdentifier();
    nlohmann::ordered_json body;
    body["installationUuid"] = m_associatedInstallationUUID.toStdString();
    // The installation UUID is the only field; false asks for a preview session, whose reply
    // carries sessionId.
    acquireIdentifier(ZW_METHOD_NAME, QStringLiteral("/api/mobilepreview"), ZWTextFromOrderedJSON(body).toUtf8(),
                      false, std::move(handler));
}

void QBTMobilePreviewConnector::acquireSiteId(const QString& siteId, const QString& email, CompletionHandler handler)
{
    m_associatedInstallationUUID = applicationInstallationIdentifier();
    nlohmann::ordered_json body;
    body["installationUuid"] = m_associatedInstallationUUID.toStdString();
    body["siteId"] = siteId.toStdString();
    body["email"] = email.toStdString();
    acquireIdentifier(ZW_METHOD_NAME, QStringLiteral("/api/pub"), ZWTextFromOrderedJSON(body).toUtf8(), true,
                      std::move(handler));
}

// Posts the JSON body and reads the identifier under siteId or sessionId. On success, an
// identifier that is present replaces the stored one and the handler gets the whole object with
// status 0. A transport error is passed on with status 0; any other failure gets a cloud-domain
// error carrying the HTTP status.
void QBTMobilePreviewConnector::acquireIdentifier(const QString& method, const QString& path, const QByteArray& body,
                                                  bool isSite, CompletionHandler handler)
{
    CloudRequest request;
    request.path = path;
    request.contentType = "application/json";
    request.body = bufferWith(body);
    // The callback holds a shared reference, so the connector lives until the request ends.
    auto self = sharedAs<QBTMobilePreviewConnector>();
    postToCloud(std::move(request), [self, method, isSite, handler = std::move(handler)](const CloudResponse& response) {
        if (response.error) {
            callHandler(handler, response.error, 0);
            return;
        }
        ZWLog(QStringLiteral("%s, status %ld"), method, qint64(response.status));
        const QString key = isSite ? QStringLiteral("siteId") : QStringLiteral("sessionId");
        QBTCloudPreviewReply reply;
        // A too-large reply is never parsed; the default reply has succeeded set to false, so it
        // fails with the status.
        if (!response.tooLarge)
            reply = QBTCloudPreviewReply::read(response.status, response.body, key);
        if (!reply.succeeded) {
            callHandler(handler,
                        ZWError(kQBTCloudErrorDomain, response.status,
                                ZWFormat(QStringLiteral("The cloud service did not give a %@ (status %d)."),
                                         isSite ? QStringLiteral("site") : QStringLiteral("preview session"),
                                         response.status)),
                        response.status);
            return;
        }
        if (isSite) {
            // A successful reply without the key leaves the stored identifier unchanged.
            if (!reply.identifier.isNull())
                self->m_siteId = reply.identifier;
            ZWLog(QStringLiteral("publish site id is: %@ (url: %@)"), reply.identifier, self->publishedSiteURLBase());
        } else {
            if (!reply.identifier.isNull())
                self->m_sessionId = reply.identifier;
            ZWLog(QStringLiteral("mobile preview session id is: %@"), reply.identifier);
        }
        callHandler(handler, std::nullopt, 0, reply.object);
    });
}

// Checks the installation UUID, the file and the identifier, in that order, failing with a
// separate upload error for each before anything is sent. The file streams as the body to
// /api/mobilepreview/<session> or /api/pub/<site>. The reply body is skipped, so the handler gets
// only the HTTP status, and a non-2xx status is not made into an error here.
void QBTMobilePreviewConnector::uploadFileAtPath(const QString& path, bool isPreview, CompletionHandler handler)
{
    if (m_associatedInstallationUUID.isEmpty()) {
        callHandler(handler, ZWError(kQBTCloudUploadErrorDomain, kQBTCloudUploadNoInstallationError,
                                     QStringLiteral("No installation identifier to upload with.")),
                    0);
        return;
    }
    auto file = std::make_shared<QFile>(path);
    // The QFileInfo check refuses directories and other non-files before the open is tried.
    if (!QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly)) {
        callHandler(handler, ZWError(kQBTCloudUploadErrorDomain, kQBTCloudUploadUnreadableFileError,
                                     ZWFormat(QStringLiteral("The file \"%@\" cannot be read."), path)),
                    0);
        return;
    }
    const QString identifier = isPreview ? m_sessionId : m_siteId;
    // The identifier goes into the request path, so it is checked here, not only when it was
    // received.
    if (!QBTIsCloudIdentifier(identifier)) {
        callHandler(handler, ZWError(kQBTCloudUploadErrorDomain, kQBTCloudUploadNoIdentifierError,
                                     QStringLiteral("No preview session or site to upload to.")),
                    0);
        return;
    }
    CloudRequest request;
    request.path = ZWFormat(QStringLiteral("/api/%@/%@"), isPreview ? QStringLiteral("mobilepreview") : QStringLiteral("pub"), identifier);
    request.contentType = "application/zip";
    request.headers = {{"X-Tavrin-InstallationUuid", m_associatedInstallationUUID.toUtf8()}};
    request.body = std::move(file);
    request.keepsReply = false;
    auto self = sharedAs<QBTMobilePreviewConnector>();
    postToCloud(std::move(request), [self, handler = std::move(handler)](const CloudResponse& response) {
        callHandler(handler, response.error, response.error ? 0 : response.status);
    });
}

QString QBTMobilePreviewConnector::publishedPreviewURLBase() const
{
    return ZWFormat(QStringLiteral("%@/preview/%@"), cloudBaseAddress(), m_sessionId);
}

QString QBTMobilePreviewConnector::publishedSiteURLBase() const
{
    return ZWFormat(QStringLiteral("%@/u/%@"), cloudBaseAddress(), m_siteId);
}

QString QBTMobilePreviewConnector::cloudBaseAddress()
{
    QString base = ZWUserDefaults::standardUserDefaults()->stringForKey(kQBTCloudPreviewBaseURLDefaultsKey);
    if (base.isEmpty())
        base = QString::fromLatin1(kBuiltInCloudBase);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

void QBTMobilePreviewConnector::setTransferTimeoutMilliseconds(int milliseconds)
{
    // Applies to requests sent after the call.
    g_transferTimeoutMilliseconds = milliseconds;
}

// --- installation

QString QBTMobilePreviewConnector::applicationInstallationIdentifier()
{
    // A set provider replaces the stored UUID, and its text is upper-cased. Otherwise the UUID
    // comes from the defaults; one is created and stored on first use or when the stored text does
    // not parse.
    if (const InstallationIdentifierProvider& p = provider())
        return p().toUpper();
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    QUuid identifier = ZWUUIDFromString(defaults->stringForKey(kInstallationIdentifierDefaultsKey));
    if (identifier.isNull()) {
        identifier = ZWCreateUUID();
        defaults->setString(ZWUUIDString(identifier), kInstallationIdentifierDefaultsKey);
    }
    return ZWUUIDString(identifier);
}

void QBTMobilePreviewConnector::setInstallationIdentifierProvider(InstallationIdentifierProvider p)
{
    // Replaces the process-wide provider; an empty function restores the UUID kept in the
    // defaults.
    provider() = std::move(p);
}

// --- archive

void QBTMobilePreviewConnector::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

// After the properties load, stored identifiers that fail the identifier rule are dropped. Then
// all three are cleared when the archived installation UUID differs from this one's, so an archive
// without one is cleared whenever this installation has an identifier.
bool QBTMobilePreviewConnector::initWithCoder(ZWCoder& coder)
{
    if (!SuperClass::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    ZWLog(QStringLiteral("site id: %@"), m_siteId);
    dropStoredNonIdentifier(ZW_METHOD_NAME, m_sessionId, "session");
    dropStoredNonIdentifier(ZW_METHOD_NAME, m_siteId, "site");
    // Made by another installation: its session is not ours to publish into. Identifiers are UUIDs,
    // whose text may come in either case.
    if (m_associatedInstallationUUID.compare(applicationInstallationIdentifier(), Qt::CaseInsensitive) != 0) {
        m_sessionId.clear();
        m_siteId.clear();
        m_associatedInstallationUUID.clear();
    }
    return true;
}
