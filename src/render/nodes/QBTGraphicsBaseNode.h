#pragma once

#include "VivuNode.h"

#include <QRectF>
#include <QTransform>
#include <optional>

// The base of the render nodes that draw graphics the program generates itself (vector shapes, text)
// instead of reading them from a picture.
//
// The content bounds are what the node draws, in its own untransformed space; subclasses compute them.
// The affine transform maps that space into the layer's canvas: the owning layer sets it to its
// transform node's scale, rotation and shear (translation zero), and the transform node adds the
// translation. None until the owner sets it.
//
// Ports: no inputs, output 0 "generated image".
class QBTGraphicsBaseNode : public VivuNode {
    ZW_OBJECT(QBTGraphicsBaseNode, VivuNode)
public:
    explicit QBTGraphicsBaseNode(const QString& name = QString());
    ~QBTGraphicsBaseNode() override;

    // The content bounds.
    QRectF regionOfDefinition() const override { return m_contentBounds; }
    std::optional<QRectF> contentBounds() const override { return m_contentBounds; }

    const std::optional<QTransform>& affineTransform() const { return m_affineTransform; }
    // Keeps a copy; none removes it. Callers follow it with setNeedsRender.
    void setAffineTransform(const std::optional<QTransform>& transform) { m_affineTransform = transform; }

    // The content changed: the node renders again.
    virtual void contentWasUpdated() { setNeedsRender(); }

protected:
    void setContentBounds(const QRectF& bounds) { m_contentBounds = bounds; }

private:
    QRectF m_contentBounds;
    std::optional<QTransform> m_affineTransform;
};

using QBTGraphicsBaseNodePtr = std::shared_ptr<QBTGraphicsBaseNode>;
