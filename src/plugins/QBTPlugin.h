#pragma once

#include "ZWBundle.h"
#include "ZWPlugin.h"

#include <QString>

// A plug-in that lives in a folder bundle and names its kind in its information list:
// "CFBundleIdentifier" (the package identifier), "TavrinPluginTypeId" or else "SPXPluginTypeId" (the type
// id, a non-empty text), "CFBundleName" (the name; the folder's name without its extension when missing,
// empty or not a text). Single-file plug-ins derive from it too and answer false to pluginsAreBundles.
class QBTPlugin : public ZWPlugin {
    ZW_OBJECT(QBTPlugin, ZWPlugin)
public:
    // Whether initWithURL opens a bundle; when not, it keeps the URL and nothing more.
    virtual bool pluginsAreBundles() const { return true; }

    // Opens the bundle at the file URL and reads its identity; false after one log line when there is
    // no readable bundle, no bundle identifier or no type id.
    bool initWithURL(const QUrl& url) override;

    QString displayName() const { return m_pluginName; }
    QString pluginName() const { return m_pluginName; }
    void setPluginName(const QString& name) { m_pluginName = name; }
    QString pluginTypeId() const { return m_pluginTypeId; }
    ZWBundlePtr bundle() const { return m_bundle; }
    void setBundle(const ZWBundlePtr& bundle) { m_bundle = bundle; }

    // The path of `relative` inside the bundle's resources folder, or empty: when the bundle has no
    // resources folder, and (logged) when the name is absolute, holds "..", "." or empty components, or
    // leads through a link out of the bundle.
    QString getPathForResource(const QString& relative) const;

private:
    ZWBundlePtr m_bundle;
    QString m_pluginName;
    QString m_pluginTypeId;
};

using QBTPluginPtr = std::shared_ptr<QBTPlugin>;
