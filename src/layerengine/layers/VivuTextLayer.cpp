/*
 * Wires a text node in as the layer's image source and sets up its transform node. The anchor for
 * a newly made transform node comes from the text's bounds, the default anchor comes from the font
 * size, and rectangle hits use the transform node's region or, when there is none, the text
 * bounds. Decoding also reads the older keys for the content variable.
 */
#include "VivuTextLayer.h"

#include "VivuCanvasBasedContentNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuTextNode.h"
#include "ZWCoder.h"

#include <cmath>

ZW_DEFINE_CLASS(VivuTextLayer, VivuContentLayer)

namespace {
const QString kLegacyVarNameKey = QStringLiteral("Vivu::textExportVarName");
const QString kLegacyIsDynamicKey = QStringLiteral("Vivu::textIsDynamic");
} // namespace

void VivuTextLayer::initWithName(const QString& name)
{
    VivuContentLayer::initWithName(name);
    _setOwnedNode(ZWStreamNode::create<VivuTextNode>(name), kVivuLayerNodeRole_ImageSource);
}

std::shared_ptr<VivuTextNode> VivuTextLayer::textNode() const
{
    return std::dynamic_pointer_cast<VivuTextNode>(sourceNode());
}

void VivuTextLayer::setOwner(VivuPatch* owner)
{
    // Recorded before the base runs, so only a transform node created by this call gets the
    // centred anchor; an existing one keeps its anchor.
    const bool hadTransformNode = transformNode() != nullptr;
    VivuContentLayer::setOwner(owner);
    auto* transform = dynamic_cast<VivuLayerTransformNode*>(transformNode().get());
    if (!transform)
        return;
    if (!hadTransformNode) {
        const std::shared_ptr<VivuTextNode> text = textNode();
        const QRectF bounds = text ? text->contentBounds().value_or(QRectF()) : QRectF();
        // Example: bounds of 101×40 give the anchor (51, 20), since std::round takes 50.5 to 51.
        transform->setAnchorPoint(QPointF(std::round(bounds.width() / 2), std::round(bounds.height() / 2)));
    }
    transform->setRendersTransform(true);
}

QPointF VivuTextLayer::defaultAnchorPointFromContentSize(const QSizeF&) const
{
    const std::shared_ptr<VivuTextNode> text = textNode();
    if (!text || !text->storedFont())
        return QPointF(0, 10);
    return QPointF(0, text->storedFont()->pointSize());
}

QList<VivuLayerPtr> VivuTextLayer::layersIntersectingCanvasRect(const QRectF& rect)
{
    QRectF bounds;
    // The transform node's region is preferred, and the text bounds are used only without one; an
    // empty result hits nothing.
    if (auto* transform = dynamic_cast<VivuLayerTransformNode*>(transformNode().get()))
        bounds = transform->regionOfDefinition();
    else if (const std::shared_ptr<VivuTextNode> text = textNode())
        bounds = text->contentBounds().value_or(QRectF());
    if (bounds.isEmpty() || !VivuCanvasBasedContentNode::boxCoversEnoughInRect(bounds, rect))
        return {};
    return {selfPointer()};
}

bool VivuTextLayer::initWithCoder(ZWCoder& coder)
{
    if (!VivuContentLayer::initWithCoder(coder))
        return false;
    // Older documents kept the variable name and flag under keys of their own.
    if (coder.containsValueForKey(kLegacyVarNameKey)) {
        const QString name = coder.decodeString(kLegacyVarNameKey);
        // A null decoded name is stored as an empty string instead.
        setContentVariableName(name.isNull() ? QStringLiteral("") : name);
        // The dynamic flag is read only when the name key is present.
        setDynamic(coder.decodeBool(kLegacyIsDynamicKey));
    }
    return true;
}
