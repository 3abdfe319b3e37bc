#pragma once

#include "ZWStreamNode.h"

#include <memory>

class ZWJSBridgeObject;

// A stream node that carries a script (canvas drawing scripts and the like). The patch shows the node
// to scripts through a bridge object the node makes; the script engine supplies the bridge classes.
class ZWScriptableBaseNode : public ZWStreamNode {
    ZW_OBJECT(ZWScriptableBaseNode, ZWStreamNode)
public:
    explicit ZWScriptableBaseNode(const QString& name = QString()) : ZWStreamNode(name) {}

    QString nodeScript() const { return m_nodeScript; }
    virtual void setNodeScript(const QString& script) { m_nodeScript = script; }

    // YES: the patch's script context represents this node by the object of createJSBridgeObject.
    virtual bool wantsJSBridgeInPatchContext() const { return true; }
    // A new bridge object for this node (the caller owns it); none until a subclass makes one.
    virtual std::shared_ptr<ZWJSBridgeObject> createJSBridgeObject() { return nullptr; }

    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    QString m_nodeScript;
};
