#pragma once

#include <QString>
#include <memory>

class QBTAppPatch;
class QBTScriptedPluginInstanceContainer;
class ZWJSValue;

// A project object that owns a plug-in instance (a scripted element, effect, painter, animation or
// service block). Only scriptedPluginInstanceContainer is required; each optional answer is a small
// interface of its own, asked with dynamic_cast, so that an owner that does not answer stays apart
// from one that answers nothing.
class QBTScriptedPluginInstanceOwner {
public:
    virtual ~QBTScriptedPluginInstanceOwner() = default;
    virtual QBTScriptedPluginInstanceContainer* scriptedPluginInstanceContainer() = 0;
};

// The owner's name in messages (also what tells a palette's temporary instance, "<tempInstance: id>").
class QBTScriptedPluginInstanceOwnerNaming {
public:
    virtual ~QBTScriptedPluginInstanceOwnerNaming() = default;
    virtual QString name() const = 0;
};

// The project graph, for an instance bound to none directly.
class QBTScriptedPluginInstanceOwnerAppPatchCallback {
public:
    virtual ~QBTScriptedPluginInstanceOwnerAppPatchCallback() = default;
    virtual QBTAppPatch* appPatchCallback() = 0;
};

// The key of the instance's script object in the sandbox's root object, for an instance given none.
class QBTScriptedPluginInstanceOwnerNameInJSRootCallback {
public:
    virtual ~QBTScriptedPluginInstanceOwnerNameInJSRootCallback() = default;
    virtual QString nameInJSRootCallback() = 0;
};

// A script object of the owner's own making instead of the default "<ScriptedObject>".
class QBTScriptedPluginInstanceOwnerJSBridgeCallback {
public:
    virtual ~QBTScriptedPluginInstanceOwnerJSBridgeCallback() = default;
    virtual std::shared_ptr<ZWJSValue> createJSBridgeObjectCallback() = 0;
};

// Told after the document loaded, after the project graph changed and after a plug-in update.
class QBTScriptedPluginInstanceOwnerRefreshing {
public:
    virtual ~QBTScriptedPluginInstanceOwnerRefreshing() = default;
    virtual void refreshUIAndInteractActions() = 0;
};
