#pragma once

#include "ZWError.h"
#include "ZWObject.h"

#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <functional>
#include <optional>

// Errors of the cloud service: "TavrinCloud" (the code is the reply's HTTP status, 0 when no request
// could be made) and "TavrinCloudUpload" (the codes below).
extern const QString kQBTCloudErrorDomain;
extern const QString kQBTCloudUploadErrorDomain;
enum : int {
    kQBTCloudUploadUnreadableFileError = 2001,
    kQBTCloudUploadNoInstallationError = 2002,
    kQBTCloudUploadNoIdentifierError = 2003,
};

// The user default that replaces the built-in address of the cloud service (tests point it at their
// local server).
extern const QString kQBTCloudPreviewBaseURLDefaultsKey; // "QBTCloudPreviewBaseURL"

// The project's link to the maker's cloud service for mobile previews and published sites: it asks
// the service for a preview session or a publishing site, keeps the identifiers the service hands out
// with the installation they belong to, builds the public addresses a phone opens, and uploads zipped
// content. A project opened by another installation forgets all three, so that it never publishes into
// someone else's session.
//
// Requests go through one network manager of the main thread; their handlers run on the main thread,
// which alone changes `sessionId` and `siteId`. A request keeps its connector alive until its handler
// has run, so a connector that sends requests must be owned by a shared_ptr. The service's
// identifiers are taken only when QBTIsCloudIdentifier accepts them: they become parts of request
// paths and of the addresses users open.
//
// Each archived value is written only when set.
class QBTMobilePreviewConnector : public ZWObject {
    ZW_OBJECT(QBTMobilePreviewConnector, ZWObject)
public:
    // handler(error, HTTP status, the reply's JSON object); every handler may be empty.
    using CompletionHandler =
        std::function<void(const std::optional<ZWError>& error, int status, const std::optional<QVariantMap>& object)>;

    static void defineProperties(ZWClassInfo& info);

    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString& value) { m_sessionId = value; }
    QString siteId() const { return m_siteId; }
    void setSiteId(const QString& value) { m_siteId = value; }
    // The installation the identifiers were obtained under, in upper case.
    QString associatedInstallationUUID() const { return m_associatedInstallationUUID; }
    void setAssociatedInstallationUUID(const QString& value) { m_associatedInstallationUUID = value; }
    // The publishing flow's record of the document change last published (not archived).
    QUuid lastPublishedDocumentChangeUUID() const { return m_lastPublishedDocumentChangeUUID; }
    void setLastPublishedDocumentChangeUUID(const QUuid& value) { m_lastPublishedDocumentChangeUUID = value; }

    // POST {base}/api/mobilepreview {"installationUuid"}: a 200 reply holding a JSON object stores its
    // "sessionId" and answers handler(none, 0, object); any other reply fails with "TavrinCloud" and
    // its status, a transport failure with the failure and status 0.
    void acquirePreviewSessionId(CompletionHandler handler);
    // POST {base}/api/pub {"installationUuid", "siteId", "email"}: as above, storing "siteId".
    void acquireSiteId(const QString& siteId, const QString& email, CompletionHandler handler);
    // POST the file's bytes to {base}/api/mobilepreview/{sessionId} or {base}/api/pub/{siteId};
    // handler(transport failure or none, status, none). Without an installation (2002), a readable
    // file (2001) or the identifier (2003) the handler is called before this returns.
    void uploadFileAtPath(const QString& path, bool isPreview, CompletionHandler handler);

    // "{base}/preview/{sessionId}" and "{base}/u/{siteId}".
    QString publishedPreviewURLBase() const;
    QString publishedSiteURLBase() const;

    // The user default kQBTCloudPreviewBaseURLDefaultsKey when set, else the built-in address; without
    // a trailing slash. Requests are made only to https addresses, and to http ones on a loopback
    // address.
    static QString cloudBaseAddress();
    // Requests whose transfer stalls this long end as transport failures (30 s; tests shorten it).
    static void setTransferTimeoutMilliseconds(int milliseconds);

    // This installation's identifier in upper case: the application's installation UUID, kept in the
    // user defaults. Tests install their own.
    static QString applicationInstallationIdentifier();
    using InstallationIdentifierProvider = std::function<QString()>;
    static void setInstallationIdentifierProvider(InstallationIdentifierProvider provider);

    void encodeWithCoder(ZWCoder& coder) const override;
    // Clears all three when the stored installation differs from this one; drops a stored session or
    // site that is not an identifier.
    bool initWithCoder(ZWCoder& coder) override;
    ZWObjectPtr copyObject() const override { return copyWithProperties(); }

private:
    void acquireIdentifier(const QString& method, const QString& path, const QByteArray& body, bool isSite,
                           CompletionHandler handler);

    QString m_sessionId;
    QString m_siteId;
    QString m_associatedInstallationUUID;
    QUuid m_lastPublishedDocumentChangeUUID;
};
