#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// What the root object of a loadable module ("zwplugin" bundle, "Contents/Linux/<CFBundleExecutable>.so")
// implements to be a plug-in.
class ZWPluginModule {
public:
    virtual ~ZWPluginModule() = default;
    virtual bool initWithURL(const QUrl& url) = 0;
    virtual QString packageIdentifier() const = 0;
};

// A binary plug-in that offers gesture input. Nothing calls it yet; the registry lists the modules
// that implement it.
class ZWGestureInputPlugin {
public:
    virtual ~ZWGestureInputPlugin() = default;
    virtual QString gestureInputType() const = 0;
};

#define ZWPluginModule_iid "org.plinthwork.ZWPluginModule/1.0"
#define ZWGestureInputPlugin_iid "org.plinthwork.ZWGestureInputPlugin/1.0"
Q_DECLARE_INTERFACE(ZWPluginModule, ZWPluginModule_iid)
Q_DECLARE_INTERFACE(ZWGestureInputPlugin, ZWGestureInputPlugin_iid)
