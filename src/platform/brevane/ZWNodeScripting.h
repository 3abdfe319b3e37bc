#pragma once

#include <QString>
#include <memory>

class ZWJSBridgeObject;
class ZWJSContext;
class ZWJSValue;

// What a patch keeps of the node script it ran for a node: the text it evaluated, in which script
// context, and the object that was `this` (kept alive, with the functions the script put on it, while
// the text stays the same).
struct ZWNodeScriptRunState {
    QString evaluatedScript;
    std::weak_ptr<ZWJSContext> context;
    std::shared_ptr<ZWJSBridgeObject> bridge;
    std::shared_ptr<ZWJSValue> thisValue;
    bool failed = false; // the text did not evaluate; it is not tried again until it changes

    void reset() { *this = ZWNodeScriptRunState(); }
};

// A node that carries a script whose functions the patch runs (runMethodNamed): the scriptable node
// base and the canvas-script nodes, which do not share a base class. Both keep the script under one
// archive key, kNodeScriptArchiveKey.
class ZWNodeScripting {
public:
    static const QString kNodeScriptArchiveKey; // "ZWScriptableBaseNode::nodeScript"

    virtual ~ZWNodeScripting();

    virtual QString nodeScript() const = 0;
    virtual void setNodeScript(const QString& script) = 0;
    // YES: the patch's script context represents the node by the object of createJSBridgeObject.
    virtual bool wantsJSBridgeInPatchContext() const { return true; }
    // A new object representing the node to scripts (the caller owns it); none when the node has none.
    virtual std::shared_ptr<ZWJSBridgeObject> createJSBridgeObject() = 0;

    // For the patch that runs the script.
    ZWNodeScriptRunState& nodeScriptRunState() { return m_runState; }

private:
    ZWNodeScriptRunState m_runState;
};
