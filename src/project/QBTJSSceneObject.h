#pragma once

#include <QString>
#include <memory>

class ZWJSValue;
using ZWJSValuePtr = std::shared_ptr<ZWJSValue>;

// An object whose script runs in the project graph's sandbox (a plug-in instance, a scripted element):
// the graph runs its script functions by name (QBTAppPatch::runMethodNamed), found with dynamic_cast
// on the object handed to it.
class QBTJSSceneObject {
public:
    virtual ~QBTJSSceneObject() = default;

    // The object's script-side object in the graph's sandbox, made once when it is missing; null when
    // the object belongs to no project graph.
    virtual ZWJSValuePtr jsBridgeInAppPatchContext() = 0;
    // The name error reports give the object ("in object '…'"); empty: the object's description.
    virtual QString jsSceneObjectName() const { return QString(); }
};

// Told when a project graph has built its script sandbox.
class QBTAppPatch;
class QBTAppPatchJSCreationDelegate {
public:
    virtual ~QBTAppPatchJSCreationDelegate() = default;
    virtual void patchDidCreateJSInterpreter(QBTAppPatch* patch) = 0;
};
