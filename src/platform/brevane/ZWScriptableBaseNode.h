#pragma once

#include "ZWNodeScripting.h"
#include "ZWStreamNode.h"

#include <memory>

class ZWJSBridgeObject;

// A stream node that carries a script (canvas drawing scripts and the like). The patch shows the node
// to scripts through a bridge object the node makes; the script engine supplies the bridge classes.
class ZWScriptableBaseNode : public ZWStreamNode, public ZWNodeScripting {
    ZW_OBJECT(ZWScriptableBaseNode, ZWStreamNode)
public:
    explicit ZWScriptableBaseNode(const QString& name = QString()) : ZWStreamNode(name) {}

    QString nodeScript() const override { return m_nodeScript; }
    void setNodeScript(const QString& script) override { m_nodeScript = script; }

    // None until a subclass makes one (the patch then runs the script on a plain object).
    std::shared_ptr<ZWJSBridgeObject> createJSBridgeObject() override { return nullptr; }

    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    QString m_nodeScript;
};
