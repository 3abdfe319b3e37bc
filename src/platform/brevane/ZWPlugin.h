#pragma once

#include "ZWObject.h"
#include "ZWPluginModule.h"

#include <QString>
#include <QUrl>

// The base of plug-ins: where the plug-in lives and the identifier that names it everywhere (for
// bundles, the bundle identifier). Subclasses open what they need in `initWithURL`.
class ZWPlugin : public ZWObject {
    ZW_OBJECT(ZWPlugin, ZWObject)
public:
    // Keeps the URL. Subclasses call it first; false ends the plug-in.
    virtual bool initWithURL(const QUrl& url);

    QUrl url() const { return m_url; }
    QString packageIdentifier() const { return m_packageIdentifier; }

protected:
    void setPackageIdentifier(const QString& identifier) { m_packageIdentifier = identifier; }

private:
    QUrl m_url;
    QString m_packageIdentifier;
};

using ZWPluginPtr = std::shared_ptr<ZWPlugin>;

// A loaded module's root object as a plug-in (the module stays loaded while the object lives).
class ZWBinaryPlugin : public ZWPlugin {
    ZW_OBJECT(ZWBinaryPlugin, ZWPlugin)
public:
    ZWBinaryPlugin() = default;
    ZWBinaryPlugin(QObject* root, const QString& identifier, const QUrl& url);
    QObject* rootObject() const { return m_root; }
    ZWGestureInputPlugin* gestureInput() const { return qobject_cast<ZWGestureInputPlugin*>(m_root); }

private:
    QObject* m_root = nullptr;
};
