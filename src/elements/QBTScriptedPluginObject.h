#pragma once

#include "ZWObject.h"

#include <QString>
#include <functional>

class QBTAppPatch;

// What an element's plug-in object (a scripted image effect or shape painter made from a plug-in)
// answers besides its drawing: the plug-in it was made from and the plug-in instance's display name.
// The plug-in system's working classes implement it.
class QBTScriptedPluginObject {
public:
    virtual ~QBTScriptedPluginObject();

    // The plug-in the object was made from, or none.
    virtual ZWObjectPtr plugin() const = 0;
    // The plug-in instance's display name.
    virtual QString displayName() const = 0;
    // Hands the project graph to the plug-in instance.
    virtual void setAppPatch(QBTAppPatch* appPatch) = 0;
};

// Makes the plug-in objects of elements. The plug-in system installs the maker at start-up; until it
// does, no plug-in object can be made.
class QBTScriptedPluginObjectMaker {
public:
    // Makes a new object of the registered class `className` ("QBTScriptedImageEffect",
    // "QBTScriptedShapePainter") named `name` with a new instance of `plugin`; the object implements
    // QBTScriptedPluginObject. None, with the reason in `failure`, when it cannot be made.
    using Maker = std::function<ZWObjectPtr(const QString& className, const QString& name, const ZWObjectPtr& plugin,
                                            QString* failure)>;

    // Runs the installed maker; without one answers none with a reason.
    static ZWObjectPtr make(const QString& className, const QString& name, const ZWObjectPtr& plugin, QString* failure);
    // Installs `maker` (an empty function: none).
    static void install(Maker maker);
    static bool isInstalled();
};
