#pragma once

#include "ZWObject.h"

#include <QString>
#include <functional>

// The project's link to the cloud preview: the preview session and site it was last published to,
// and the installation of the application that made them. A project opened by another installation
// forgets all three, so that it never publishes into someone else's session.
//
// Each of the three is archived only when set.
class QBTMobilePreviewConnector : public ZWObject {
    ZW_OBJECT(QBTMobilePreviewConnector, ZWObject)
public:
    static void defineProperties(ZWClassInfo& info);

    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString& value) { m_sessionId = value; }
    QString siteId() const { return m_siteId; }
    void setSiteId(const QString& value) { m_siteId = value; }
    QString installationUUID() const { return m_installationUUID; }
    void setInstallationUUID(const QString& value) { m_installationUUID = value; }

    // This installation's identifier: made once and kept in the user defaults. Tests install their own.
    static QString applicationInstallationIdentifier();
    using InstallationIdentifierProvider = std::function<QString()>;
    static void setInstallationIdentifierProvider(InstallationIdentifierProvider provider);

    void encodeWithCoder(ZWCoder& coder) const override;
    // Clears all three when the stored installation differs from this one.
    bool initWithCoder(ZWCoder& coder) override;
    ZWObjectPtr copyObject() const override { return copyWithProperties(); }

private:
    QString m_sessionId;
    QString m_siteId;
    QString m_installationUUID;
};
