#pragma once

#include "ZWStreamNode.h"

#include <memory>

class VivuLayer;

// The base of every render node of the layer engine: a stream node that one layer owns (under a role,
// see VivuLayer) and that lives in the node graph of that layer's patch.
//
// The controlling layer is not owned: the layer owns its nodes. Setting it also makes the layer's patch
// the node's owner.
class VivuLayerOwnedBaseNode : public ZWStreamNode {
    ZW_OBJECT(VivuLayerOwnedBaseNode, ZWStreamNode)
public:
    explicit VivuLayerOwnedBaseNode(const QString& name = QString()) : ZWStreamNode(name) {}
    // Key-value properties: "controllingLayer" (read-only).
    static void defineProperties(ZWClassInfo& info);

    std::shared_ptr<VivuLayer> controllingLayer() const { return m_controllingLayer.lock(); }
    // A different layer is stored and the node's owner becomes the layer's owner (none for none).
    virtual void setControllingLayer(VivuLayer* layer);

    // The framework's copy (name, tag), then every property the class tables copy.
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    std::weak_ptr<VivuLayer> m_controllingLayer;
};

using VivuLayerOwnedBaseNodePtr = std::shared_ptr<VivuLayerOwnedBaseNode>;
