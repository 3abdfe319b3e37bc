#pragma once

#include "VivuTorvixBaseNode.h"

// A layer's "comp" node: composites the layer's own image (input 0, the foreground) over the image of
// the layers below (input 1, the background, wired by the patch), optionally through a clipping mask
// (input 2, wired by the clip layer above), with a blend tree, an opacity and a visibility flag.
//
// Ports: inputs "foreground image", "background image", "mask image"; output "composited image".
//
// The blend trees are shared by the class and made once: normal, screen and multiply blending, and the
// tree of a layer masked by a clip layer. This is the part the layer relies on; the trees' templates,
// tile rendering and archiving come with the compositing nodes.
class VivuTorvixCompNode : public VivuTorvixBaseNode {
    ZW_OBJECT(VivuTorvixCompNode, VivuTorvixBaseNode)
public:
    // initWithName: — the ports, opacity 1, visible, and the normal blend tree.
    explicit VivuTorvixCompNode(const QString& name = QString());

    static VivuEffectTreePtr unmaskedCompTree_normalBlend();
    static VivuEffectTreePtr unmaskedCompTree_screenBlend();
    static VivuEffectTreePtr unmaskedCompTree_multiplyBlend();
    static VivuEffectTreePtr maskedCompTree();

    bool cachesTiles() const override { return false; }
    QStringList keyframeableProperties() const override { return {QStringLiteral("opacity")}; }

    bool isVisible() const { return m_visible; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    float opacity() const { return m_opacity; }
    void setOpacity(float opacity) { m_opacity = opacity; }
    bool ignoreBackgroundInROD() const { return m_ignoreBackgroundInROD; }
    void setIgnoreBackgroundInROD(bool flag) { m_ignoreBackgroundInROD = flag; }

    ZWObjectPtr copyObject() const override;

private:
    bool m_visible = true;
    bool m_ignoreBackgroundInROD = false;
    float m_opacity = 1.0f;
};

using VivuTorvixCompNodePtr = std::shared_ptr<VivuTorvixCompNode>;
