#pragma once

#include "ZWObject.h"

#include <QList>
#include <QString>

// The loaded plug-ins, as the element model finds them by package identifier. The plug-in system
// installs the registry at start-up; until it does (and in batch runs without plug-ins) none is found.
class QBTPluginRegistry {
public:
    virtual ~QBTPluginRegistry();

    // The loaded plug-in of any kind whose package identifier is `identifier`, or none.
    virtual ZWObjectPtr pluginWithPackageIdentifier(const QString& identifier) const = 0;
    // The first installed icon template (an object that implements QBTIconTemplateProviding) whose
    // pluginName is `name`, or none.
    virtual ZWObjectPtr iconTemplatePluginNamed(const QString& name) const { return nullptr; }
    // Every installed icon template (objects that implement QBTIconTemplateProviding), in load order.
    virtual QList<ZWObjectPtr> iconTemplatePlugins() const { return {}; }
    // The first installed animation plug-in whose pluginName is `name`, or none.
    virtual ZWObjectPtr animationPluginNamed(const QString& name) const { return nullptr; }
    // The installed image-effect and shape-painter plug-ins, each list in the registry's order.
    virtual QList<ZWObjectPtr> imageEffectPlugins() const { return {}; }
    virtual QList<ZWObjectPtr> shapePainterPlugins() const { return {}; }
    // Every installed animation plug-in, in the registry's order.
    virtual QList<ZWObjectPtr> animationPlugins() const { return {}; }
    // The name of a plug-in the registry handed out (what animationPluginNamed looks for), and the name
    // shown to the user; empty for none or for an object that is no plug-in.
    virtual QString pluginName(const ZWObjectPtr& plugin) const { return {}; }
    virtual QString pluginDisplayName(const ZWObjectPtr& plugin) const { return {}; }

    // The installed registry, or none. Not owned: whoever installs it keeps it alive until it installs
    // none again.
    static QBTPluginRegistry* shared();
    static void setShared(QBTPluginRegistry* registry);
};

// A loaded scripted plug-in bundle; containers keep one as the plug-in of their new elements.
class QBTScriptedPluginTraits {
public:
    virtual ~QBTScriptedPluginTraits();
    virtual QString packageIdentifier() const = 0;
};

// Element kinds made from a plug-in (scripted elements) set themselves up from it.
class QBTPluginClipInitializing {
public:
    virtual ~QBTPluginClipInitializing();
    // Names the element and makes its plug-in instance; false (logged) when the plug-in cannot make one.
    virtual bool initWithNameAndPlugin(const QString& name, const ZWObjectPtr& plugin) = 0;
};

// Plug-in elements call into the script of their plug-in instance by function name.
class QBTPluginScriptFunctionRunning {
public:
    virtual ~QBTPluginScriptFunctionRunning();
    // Runs the top-level function `name` of the instance's script when the script defines it; else
    // nothing.
    virtual void runScriptFunctionIgnoringIfNotExists(const QString& name) = 0;
};
