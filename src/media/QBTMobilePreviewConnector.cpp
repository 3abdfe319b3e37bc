#include "QBTMobilePreviewConnector.h"

#include "ZWClassInfo.h"
#include "ZWCoder.h"
#include "ZWUUID.h"
#include "ZWUserDefaults.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTMobilePreviewConnector, ZWObject)

namespace {

const QString kInstallationIdentifierDefaultsKey = QStringLiteral("TavrinCloud::installationUUID");

QBTMobilePreviewConnector::InstallationIdentifierProvider& provider()
{
    static QBTMobilePreviewConnector::InstallationIdentifierProvider p;
    return p;
}

} // namespace

void QBTMobilePreviewConnector::defineProperties(ZWClassInfo& info)
{
    using T = QBTMobilePreviewConnector;
    info.addProperty("sessionId", &T::sessionId, &T::setSessionId)
        .archived("TavrinCloud::mobilePreview::sessionId", ZWArchiveOption::WhenSet);
    info.addProperty("siteId", &T::siteId, &T::setSiteId)
        .archived("TavrinCloud::mobilePreview::siteId", ZWArchiveOption::WhenSet);
    info.addProperty("installationUUID", &T::installationUUID, &T::setInstallationUUID)
        .archived("TavrinCloud::mobilePreview::installationUUID", ZWArchiveOption::WhenSet);
}

QString QBTMobilePreviewConnector::applicationInstallationIdentifier()
{
    if (const InstallationIdentifierProvider& p = provider())
        return p();
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    QString identifier = defaults->stringForKey(kInstallationIdentifierDefaultsKey);
    if (identifier.isEmpty()) {
        identifier = ZWCreateUUIDString();
        defaults->setString(identifier, kInstallationIdentifierDefaultsKey);
    }
    return identifier;
}

void QBTMobilePreviewConnector::setInstallationIdentifierProvider(InstallationIdentifierProvider p)
{
    provider() = std::move(p);
}

void QBTMobilePreviewConnector::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTMobilePreviewConnector::initWithCoder(ZWCoder& coder)
{
    if (!SuperClass::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // Made by another installation: its session is not ours to publish into.
    if (m_installationUUID != applicationInstallationIdentifier()) {
        m_sessionId.clear();
        m_siteId.clear();
        m_installationUUID.clear();
    }
    return true;
}
