/*
 * Opens a plug-in's bundle and reads its identity from the information list after ZWPlugin's own
 * init. The bundle identifier becomes the package identifier, and the type id and the name are
 * read after it. getPathForResource later resolves names inside the bundle's resources folder
 * through ZWConfinePath.
 */
#include "QBTPlugin.h"

#include "ZWLog.h"
#include "ZWPathConfinement.h"
#include "ZWVariantKinds.h"

#include <QFileInfo>

ZW_DEFINE_CLASS(QBTPlugin, ZWPlugin)

bool QBTPlugin::initWithURL(const QUrl& url)
{
    if (!ZWPlugin::initWithURL(url))
        return false;
    // Single-file subclasses stop here, so this class sets no bundle, identifier or type id for
    // them.
    if (!pluginsAreBundles())
        return true;

    ZWError error;
    // A URL that is not a file URL is handled like an unreadable bundle: the same log line, with
    // no error description after it.
    m_bundle = url.isLocalFile() ? ZWBundle::bundleWithPath(url.toLocalFile(), &error) : nullptr;
    if (!m_bundle) {
        ZWLog(QStringLiteral("** %s: can't load bundle from: %@"), ZW_METHOD_NAME, url.toString());
        if (!error.isNull())
            ZWLog(QStringLiteral("** %s: %@"), ZW_METHOD_NAME, error.description);
        return false;
    }
    const QString identifier = m_bundle->bundleIdentifier();
    if (identifier.isEmpty()) {
        ZWLog(QStringLiteral("** %s: Info.plist is missing bundle id (%@)"), ZW_METHOD_NAME, url.toString());
        return false;
    }
    setPackageIdentifier(identifier);

    // The second key is read only when the first is absent: a first key of the wrong kind fails.
    const QVariantMap& info = m_bundle->infoDictionary();
    const QVariant typeId = info.contains(QStringLiteral("TavrinPluginTypeId")) ? info.value(QStringLiteral("TavrinPluginTypeId"))
                                                                                : info.value(QStringLiteral("SPXPluginTypeId"));
    // ZWVariantKind demands real text: a number stored under the key fails here rather than being
    // turned into text by toString.
    if (ZWVariantKind(typeId) != ZWValueKind::Text || typeId.toString().isEmpty()) {
        ZWLog(QStringLiteral("** %s: Info.plist is missing expected key %@ (%@)"), ZW_METHOD_NAME,
              QStringLiteral("TavrinPluginTypeId"), url.toString());
        return false;
    }
    m_pluginTypeId = typeId.toString();

    const QVariant name = info.value(QStringLiteral("CFBundleName"));
    // Example: a bundle folder "Tools.plugin" whose name entry is missing or empty is named
    // "Tools".
    m_pluginName = ZWVariantKind(name) == ZWValueKind::Text && !name.toString().isEmpty()
                       ? name.toString()
                       : QFileInfo(m_bundle->bundlePath()).completeBaseName();
    return true;
}

QString QBTPlugin::getPathForResource(const QString& relative) const
{
    if (!m_bundle)
        return QString();
    const QString resources = m_bundle->resourcePath();
    if (resources.isEmpty())
        return QString();
    // An empty result from ZWConfinePath means the name was refused, which is logged; a missing
    // bundle or resources folder answers empty without a log line.
    const QString path = ZWConfinePath(resources, relative);
    if (path.isEmpty())
        ZWLog(QStringLiteral("** getPathForResource(): relative paths not allowed (plugin %@)"), packageIdentifier());
    return path;
}
