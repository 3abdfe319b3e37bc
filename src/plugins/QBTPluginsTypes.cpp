/*
 * Registers the plug-in model classes with the class registry and installs the factory the
 * inspectors use to make an element's plug-in object from a class name. The project's types are
 * registered first. The factory knows two class names, the image effect and the shape painter. Any
 * other name, or a plug-in that the made object refuses, gives null with a reason in `failure`.
 */
#include "QBTPluginsTypes.h"

#include "QBTProjectTypes.h"
#include "QBTScriptedClip.h"
#include "QBTScriptedAnimation.h"
#include "QBTScriptedImageEffect.h"
#include "QBTScriptedShapePainter.h"
#include "ZWClassRegistry.h"

namespace {

// Makes the plug-in objects of elements (the inspectors' panes pick plug-ins through it).
ZWObjectPtr makeScriptedPluginObject(const QString& className, const QString& name, const ZWObjectPtr& plugin,
                                     QString* failure)
{
    // Only these two classes are made here; any other name, the animation's included, falls to the
    // last branch.
    if (className == QLatin1String("QBTScriptedImageEffect")) {
        auto effect = std::make_shared<QBTScriptedImageEffect>();
        if (effect->initWithNameAndPlugin(name, plugin))
            return effect;
    } else if (className == QLatin1String("QBTScriptedShapePainter")) {
        auto painter = std::make_shared<QBTScriptedShapePainter>();
        if (painter->initWithNameAndPlugin(name, plugin))
            return painter;
    } else {
        *failure = QStringLiteral("no plug-in objects of the class %1").arg(className);
        return nullptr;
    }
    *failure = QStringLiteral("not a scripted plug-in");
    return nullptr;
}

} // namespace

void QBTPluginsRegisterTypes()
{
    // The project's classes are registered before the plug-in classes.
    QBTProjectRegisterTypes();
    ZWClassRegistry& registry = ZWClassRegistry::shared();
    registry.registerClass<QBTScriptedClip>();
    registry.registerClass<QBTScriptedImageEffect>();
    registry.registerClass<QBTScriptedShapePainter>();
    registry.registerClass<QBTScriptedAnimation>();
    QBTScriptedPluginObjectMaker::install(makeScriptedPluginObject);
}
