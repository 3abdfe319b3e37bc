/*
 * Defines the plug-in classes; a binary plug-in keeps its module's root object, URL and
 * identifier.
 */
#include "ZWPlugin.h"

ZW_DEFINE_CLASS(ZWPlugin, ZWObject)
ZW_DEFINE_CLASS(ZWBinaryPlugin, ZWPlugin)

ZWBinaryPlugin::ZWBinaryPlugin(QObject* root, const QString& identifier, const QUrl& url) : m_root(root)
{
    ZWPlugin::initWithURL(url);
    setPackageIdentifier(identifier);
}

bool ZWPlugin::initWithURL(const QUrl& url)
{
    m_url = url;
    return true;
}
