/*
 * Builds and lays out a map element that shows a placeholder picture scaled to cover the element's
 * frame and cropped to it by a mask. didCreateSubpatch makes a root null layer carrying the
 * picture's transform, the picture parented to it, and a clip-layer mask holding one rectangle.
 * setupOwnedLayersIfNeeded recovers the root null for archived elements. applyLayoutFrame finds
 * the mask and picture by their index in the layer list, rescales the null, resizes the mask, then
 * reports the changed nodes. The element also publishes one custom action taking text.
 */
#include "QBTMapViewClip.h"

#include "PlinthResourceDir.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSlotNode.h"
#include "VivuBitmapLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWStyledRect.h"

#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTMapViewClip, QBTClipBaseElement)

const QString QBTMapViewClip::kSetPinAddressActionId = QStringLiteral("setPinAddress");

namespace {

// Null when the layer has no transform node or one of another type; callers then leave the
// transform alone.
VivuLayerTransformNode* transformOf(const VivuLayer& layer)
{
    return dynamic_cast<VivuLayerTransformNode*>(layer.transformNode().get());
}

QString placeholderPicturePath()
{
    return QStringLiteral(PLINTH_RESOURCE_DIR "/mapkit_screenshot_leipzig.png");
}

} // namespace

QBTMapViewClip::QBTMapViewClip() = default;
QBTMapViewClip::~QBTMapViewClip() = default;

void QBTMapViewClip::defineProperties(ZWClassInfo& info)
{
    using C = QBTMapViewClip;
    // Archives without a position read 0, 0; the defaults are a new map's.
    info.addProperty("defaultMapPositionLat", &C::defaultMapPositionLat, &C::setDefaultMapPositionLat)
        .archived(QStringLiteral("QBT::defaultMapPosition::lat"));
    info.addProperty("defaultMapPositionLon", &C::defaultMapPositionLon, &C::setDefaultMapPositionLon)
        .archived(QStringLiteral("QBT::defaultMapPosition::lon"));
    info.addProperty("defaultMapPositionAddress", &C::defaultMapPositionAddress, &C::setDefaultMapPositionAddress)
        .archived(QStringLiteral("QBT::defaultMapPositionAddress"), ZWArchiveOption::WhenSet);
    info.addProperty("googleMapsApiKey", &C::googleMapsApiKey, &C::setGoogleMapsApiKey)
        .archived(QStringLiteral("QBT::googleMapsApiKey"), ZWArchiveOption::WhenSet);
    info.addProperty("updatesContentFromDataSlot", &C::updatesContentFromDataSlot, &C::setUpdatesContentFromDataSlot)
        .archived(QStringLiteral("QBT::updatesContentFromDataSlot"));
    info.addProperty("contentUpdateSourceDataSlot", &C::contentUpdateSourceDataSlot, &C::setContentUpdateSourceDataSlot)
        .archived(QStringLiteral("QBT::contentUpdateSourceDataSlot"), ZWArchiveOption::Conditional);
}

ZWObjectPtr QBTMapViewClip::copyObject() const
{
    // The element's copy: sub-patch, layout rules and interactions, then every level's table properties.
    return QBTClipBaseElement::copyObject();
}

void QBTMapViewClip::encodeWithCoder(ZWCoder& coder) const
{
    QBTClipBaseElement::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTMapViewClip::initWithCoder(ZWCoder& coder)
{
    return QBTClipBaseElement::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

QString QBTMapViewClip::contentUpdateSourceDataSlotName() const
{
    // Returns an empty string when no data slot is set.
    return m_sourceSlot ? m_sourceSlot->name() : QString();
}

bool QBTMapViewClip::isContentUpdateSourceDataSlotEqualTo(const ZWObject* slot) const
{
    // Without a slot this is false even for a null argument; otherwise it compares identity, not
    // names.
    return m_sourceSlot && m_sourceSlot.get() == slot;
}

// --- layers

void QBTMapViewClip::didCreateSubpatch()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    // The root null is a shape layer with a 0 by 0 canvas, hidden from editing. It draws nothing
    // and only carries the transform that applyLayoutFrame sets for the picture parented to it.
    auto null = VivuLayer::create<VivuShapeLayer>(QStringLiteral("null"));
    patch->addLayer(null);
    if (const std::shared_ptr<VivuShapesNode> shapes = null->shapesNode())
        shapes->setCanvasSize(QSizeF(0, 0));
    null->setHiddenFromEditing(true);
    setOwnedLayer(null, kRootNullLayerRole);

    auto image = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("image"));
    patch->addLayer(image);
    // A missing placeholder is only logged, and the layers are still built.
    if (!image->loadImageFromPath(placeholderPicturePath()))
        ZWLog(QStringLiteral("** %s: could not load the map placeholder"), ZW_METHOD_NAME);
    image->setParentLayer(null);
    if (VivuLayerTransformNode* transform = transformOf(*image))
        transform->setCenterPoint(transform->anchorPoint());

    auto mask = VivuLayer::create<VivuShapeLayer>(QStringLiteral("image crop mask"));
    patch->addLayer(mask);
    // A clip layer holding one filled rectangle. Its 200 by 200 size lasts only until
    // applyLayoutFrame sets it to the frame.
    mask->setIsClipLayer(true);
    mask->setHiddenFromEditing(true);
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRect{0, 0, 200, 200});
    rect->setFillStyle(1);
    rect->setFillColor(ZWColor::colorWithRGBA(1, 0, 0, 1));
    if (const std::shared_ptr<VivuShapesNode> shapes = mask->shapesNode())
        shapes->setShapes({rect});
    if (VivuLayerTransformNode* transform = transformOf(*mask)) {
        transform->setAnchorPoint(QPointF(0, 0));
        transform->setCenterPoint(QPointF(0, 0));
    }
}

void QBTMapViewClip::setupOwnedLayersIfNeeded()
{
    QBTClipBaseElement::setupOwnedLayersIfNeeded();
    // When the base setup leaves no root null, the patch's last layer takes that role if it is a
    // shape layer. Anything else is logged and the role stays unset.
    if (rootNullLayer())
        return;
    const std::shared_ptr<VivuPatch> patch = subpatch();
    const VivuLayerPtr last = patch && patch->layerCount() > 0 ? patch->layers().last() : nullptr;
    if (std::dynamic_pointer_cast<VivuShapeLayer>(last))
        setOwnedLayer(last, kRootNullLayerRole);
    else
        ZWLog(QStringLiteral("** %s, clip '%@': invalid layer for root null: %@"), ZW_METHOD_NAME, name(),
              last ? last->description() : QString());
}

std::shared_ptr<VivuShapeLayer> QBTMapViewClip::_maskLayer() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    // Found by position: index 0 must be a shape layer, else the result is null, also when the
    // patch is empty.
    return patch && patch->layerCount() > 0 ? std::dynamic_pointer_cast<VivuShapeLayer>(patch->layers().at(0)) : nullptr;
}

std::shared_ptr<VivuBitmapLayer> QBTMapViewClip::baseBitmapLayer() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    return patch && patch->layerCount() > 1 ? std::dynamic_pointer_cast<VivuBitmapLayer>(patch->layers().at(1)) : nullptr;
}

void QBTMapViewClip::applyLayoutFrame(const QRectF& frame)
{
    const std::shared_ptr<VivuBitmapLayer> picture = baseBitmapLayer();
    const VivuLayerOwnedBaseNodePtr source = picture ? picture->sourceNode() : nullptr;
    const auto* pictureNode = dynamic_cast<const VivuNode*>(source.get());
    // No picture, no source node or no content bounds all give an empty rectangle.
    const QRectF bounds = pictureNode ? pictureNode->contentBounds().value_or(QRectF()) : QRectF();

    if (const VivuLayerPtr null = rootNullLayer()) {
        if (VivuLayerTransformNode* transform = transformOf(*null)) {
            transform->setAnchorPoint(bounds.center());
            // A picture without an area gives no scale: the null layer keeps scale 1.
            double scale = 1;
            // The larger ratio makes the picture cover the frame, and the mask crops the overflow.
            // Example: bounds of 400 by 300 in a 200 by 200 frame give max(0.5, 0.667) = 0.667, a
            // 267 by 200 picture centered on the frame.
            if (bounds.width() > 0 && bounds.height() > 0)
                scale = std::max(frame.width() / bounds.width(), frame.height() / bounds.height());
            transform->setCenterPoint(frame.center());
            transform->setScaleX(scale);
            transform->setScaleY(scale);
            // The transform was edited in place, so the layer is told that its transform node
            // changed.
            null->ownedNodeWasModified(null->transformNode());
        }
    }

    const std::shared_ptr<VivuShapeLayer> mask = _maskLayer();
    const std::shared_ptr<VivuShapesNode> maskNode = mask ? mask->shapesNode() : nullptr;
    if (maskNode) {
        const QList<ZWStyledShapePtr>& shapes = maskNode->shapes();
        if (auto rect = shapes.isEmpty() ? nullptr : std::dynamic_pointer_cast<ZWStyledRect>(shapes.first())) {
            // The rectangle becomes the frame itself. Only a first shape that is a ZWStyledRect is
            // resized; any other shape list is left as it is.
            rect->setKMRect(KMRect{frame.x(), frame.y(), frame.width(), frame.height()});
            maskNode->setShapes({rect});
        }
        if (VivuLayerTransformNode* transform = transformOf(*mask)) {
            // Putting the rectangle's own center on the frame's center keeps the crop exactly over
            // the frame.
            transform->setAnchorPoint(maskNode->contentBounds().value_or(QRectF()).center());
            transform->setCenterPoint(frame.center());
        }
    }
    QBTClipBaseElement::applyLayoutFrame(frame);

    const std::shared_ptr<VivuPatch> patch = subpatch();
    const QList<VivuLayerPtr> layers = patch ? patch->layers() : QList<VivuLayerPtr>();
    // Notifies every layer except the first and the last; in a three-layer patch that is only
    // index 1.
    for (qsizetype i = 1; i + 1 < layers.size(); ++i)
        layers[i]->ownedNodeWasModified(layers[i]->transformNode());
    if (mask) {
        if (source)
            mask->ownedNodeWasModified(source);
        mask->ownedNodeWasModified(mask->transformNode());
    }
}

// --- actions

QList<std::shared_ptr<QBTCustomInteractEventAction>> QBTMapViewClip::publishedCustomInteractEventActions() const
{
    // Keeps the base class's actions and appends one, identified by kSetPinAddressActionId, that
    // takes a text argument and targets this element.
    QList<std::shared_ptr<QBTCustomInteractEventAction>> actions = QBTClipBaseElement::publishedCustomInteractEventActions();
    auto action = std::make_shared<QBTCustomInteractEventAction>(
        kSetPinAddressActionId, std::const_pointer_cast<ZWObject>(shared_from_this()));
    action->setName(QStringLiteral("Set pinned address"));
    action->setDisplayDescription(QStringLiteral("Places a pin at the given street address."));
    action->setTakesArgument(true);
    action->setArgumentDataType(QBTActionArgumentTypeText);
    actions.append(action);
    return actions;
}

// --- iOS

// --- Android
