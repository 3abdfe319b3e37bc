/*
 * Lays out a vector graphic element inside its sub-patch, where the first layer is the mask, the
 * last is the root null, the one before that is the hidden shape-painter bitmap, and the layers
 * between hold content shapes. Layout resizes a single stretchable shape to the suggested size,
 * then scales and centres all content through the root null's transform by crop mode. Gradient end
 * points are pinned in points across that scaling, and the result is either clipped by the mask or
 * rendered by a scripted painter into the bitmap. Focus editing takes the mask and painter layers
 * out and puts them back on exit; layout and mask reads refuse to run in between.
 */
#include "QBTGraphicClip.h"

#include "KMPixelBuffer.h"
#include "PlinthResourceDir.h"
#include "QBTBackgroundShapeFilterNode.h"
#include "QBTFragmentTraits.h"
#include "QBTMobileScreenFormat.h"
#include "QBTScaledShadow.h"
#include "QBTShadowFilterNode.h"
#include "VivuBitmapLayer.h"
#include "VivuImageSourceNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTorvixCompNode.h"
#include "ZWAffineTransformConversions.h"
#include "ZWCairoBitmap.h"
#include "ZWCurveList.h"
#include "ZWGradientStyle.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWStyledRect.h"

#include <cmath>
#include <functional>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTGraphicClip, QBTClipBaseElement)

const QString QBTGraphicClip::kBaseShapeLayerRole = QStringLiteral("baseShape");
const QString QBTGraphicClip::kShapePainterLayerRole = QStringLiteral("shapePainter");

namespace {

const QString kSupportsShapePainterKey = QStringLiteral("QBT::supportsShapePainter");

// Answers null for a null layer or for a transform node of another type, so callers test before
// use.
VivuLayerTransformNode* transformOf(const VivuLayerPtr& layer)
{
    return layer ? dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get()) : nullptr;
}

std::shared_ptr<VivuShapesNode> shapesOf(const VivuLayerPtr& layer)
{
    // Only shape layers carry a shapes node; any other layer, or null, answers null.
    const auto shapeLayer = std::dynamic_pointer_cast<VivuShapeLayer>(layer);
    return shapeLayer ? shapeLayer->shapesNode() : nullptr;
}

QPointF centreOf(const QRectF& rect)
{
    return QPointF(rect.x() + rect.width() * 0.5, rect.y() + rect.height() * 0.5);
}

// Only the six affine entries are checked; the inverse is used as an affine map, so the
// perspective entries are not inspected.
bool isFinite(const QTransform& t)
{
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) && std::isfinite(t.m22())
           && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

} // namespace

QBTGraphicClip::QBTGraphicClip() = default;

QBTGraphicClip::~QBTGraphicClip()
{
    // The painter is detached so that it keeps no owner pointer to this element after it is
    // destroyed.
    if (m_painter)
        m_painter->setOwner(nullptr);
}

void QBTGraphicClip::defineProperties(ZWClassInfo& info)
{
    using C = QBTGraphicClip;
    // Archives written before the crop switches cropped at both edges.
    info.addProperty("cropMode", &C::cropMode, &C::setCropMode).archived(QStringLiteral("QBT::cropMode")).whenMissing(quint64(3));
    // With the absolute-height flag set, applyLayoutFrame keeps the content's scale at 1 whatever
    // the crop mode.
    info.addProperty("maintainsAbsoluteImageHeight", &C::maintainsAbsoluteImageHeight,
                     &C::setMaintainsAbsoluteImageHeight)
        .archived(QStringLiteral("QBT::maintainAbsoluteH"));
    info.addProperty("maintainsRelativeImageHeight", &C::maintainsRelativeImageHeight,
                     &C::setMaintainsRelativeImageHeight)
        .archived(QStringLiteral("QBT::overrideLayoutHByContentAsp"));
    // Read through the setter, so that the shadow filter follows the archived type.
    info.addProperty("elementShadowType", &C::elementShadowType, &C::setElementShadowType)
        .archived(QStringLiteral("QBT::elementShadowType"));
    // The shadow is written only when set, left as it is when the key is absent, and deep-copied
    // so that a copy's edits don't reach the original's shadow.
    info.addProperty("elementShadow", &C::elementShadow, &C::setElementShadow)
        .archived(QStringLiteral("QBT::elementShadow"), ZWArchiveOption::WhenSet)
        .keptWhenMissing()
        .copied(ZWCopyMode::Deep);
    // A copy draws what the original draws, so it gets its own painter. Decoding sets it by hand (below).
    info.addProperty("scriptedShapePainter", &C::scriptedShapePainter, &C::setScriptedShapePainter)
        .archived(QStringLiteral("QBT::scriptedShapePainter"), ZWArchiveOption::WhenSet)
        .keptWhenMissing()
        .copied(ZWCopyMode::Deep);
}

ZWObjectPtr QBTGraphicClip::copyObject() const
{
    // The element's copy: sub-patch, layout rules and interactions, then every level's table properties.
    return QBTClipBaseElement::copyObject();
}

void QBTGraphicClip::encodeWithCoder(ZWCoder& coder) const
{
    QBTClipBaseElement::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
    // This marker tells initWithCoder that the archive already holds a painter bitmap layer.
    coder.encodeBool(true, kSupportsShapePainterKey);
}

bool QBTGraphicClip::initWithCoder(ZWCoder& coder)
{
    // Decoding stops at the first failing level, before any layer work.
    if (!QBTClipBaseElement::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // Archives from before the painter existed have no painter layer yet.
    if (coder.containsValueForKey(kSupportsShapePainterKey))
        setScriptedShapePainter(m_painter);
    else
        _addLayerForShapePainter();
    return true;
}

void QBTGraphicClip::setOwner(VivuPatch* owner)
{
    QBTClipBaseElement::setOwner(owner);
    if (m_painter)
        m_painter->setOwner(this);
    // Records the current render visibility, so that screenWiringFollowsRenderVisibility later
    // only reports real changes.
    m_wiredAsVisible = isVisibleInRender();
}

void QBTGraphicClip::setElementShadowType(quint64 type)
{
    // A repeated type returns early and leaves the filter alone; any nonzero type enables the
    // shadow filter, and 0 disables it.
    if (type == m_elementShadowType)
        return;
    m_elementShadowType = type;
    setShadowFilterEnabled(type != 0);
}

void QBTGraphicClip::setScriptedShapePainter(const QBTScriptedShapePainterBasePtr& painter)
{
    // Only a different painter is detached. Setting the same one again keeps its owner but still
    // reruns the layer setup and asks for layout.
    if (m_painter && m_painter != painter)
        m_painter->setOwner(nullptr);
    m_painter = painter;
    if (m_painter)
        m_painter->setOwner(this);
    setupOwnedLayersIfNeeded();
    setNeedsLayout(true);
}

// --- layers

std::shared_ptr<VivuShapeLayer> QBTGraphicClip::baseShapeLayer() const
{
    return std::dynamic_pointer_cast<VivuShapeLayer>(ownedLayerForRole(kBaseShapeLayerRole));
}

std::shared_ptr<VivuBitmapLayer> QBTGraphicClip::shapePainterBitmapLayer() const
{
    const VivuLayerPtr layer = ownedLayerForRole(kShapePainterLayerRole);
    if (!layer)
        return nullptr;
    const std::shared_ptr<VivuPatch> patch = subpatch();
    // A layer registered under the painter role that is no longer in the sub-patch is logged and
    // treated as absent; contentShapeLayers then runs up to the last layer.
    if (!patch || patch->indexOfLayer(layer.get()) < 0) {
        const QBTClipBaseElement* ownerElement = dynamic_cast<const QBTClipBaseElement*>(owner());
        ZWLog(QStringLiteral("** warning: element '%@' contains a shape painter layer that's not in the sublayer "
                             "tree: %@ (elem %@, owner: %@)"),
              name(), layer->description(), description(), ownerElement ? ownerElement->description() : QString());
        return nullptr;
    }
    return std::dynamic_pointer_cast<VivuBitmapLayer>(layer);
}

VivuLayerPtr QBTGraphicClip::_maskLayer() const
{
    // In focus the mask has been removed from the sub-patch, so the first layer is content; the
    // guard keeps callers from taking it for the mask.
    if (m_inFocus) {
        ZWLog(QStringLiteral("** %s: shouldn't read mask while in focus"), ZW_METHOD_NAME);
        return nullptr;
    }
    const std::shared_ptr<VivuPatch> patch = subpatch();
    return patch && patch->layerCount() > 0 ? patch->layers().first() : nullptr;
}

QList<VivuLayerPtr> QBTGraphicClip::contentShapeLayers() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return {};
    const QList<VivuLayerPtr>& layers = patch->layers();
    // Outside focus, the mask at index 0 is skipped and the range ends just below the painter
    // layer. In focus, with both removed, every remaining layer counts. Example: with [mask, A, B,
    // painter, root] the painter is at 3, so first = 1 and last = 2, giving [A, B].
    const qint64 first = !m_inFocus && _maskLayer() ? 1 : 0;
    qint64 last = layers.size() - 1;
    if (!m_inFocus) {
        if (const auto painterLayer = shapePainterBitmapLayer())
            last = patch->indexOfLayer(painterLayer.get()) - 1;
    }
    // An empty range, as when there are no content layers, answers an empty list.
    return first <= last ? layers.mid(first, last - first + 1) : QList<VivuLayerPtr>();
}

void QBTGraphicClip::_addLayerForShapePainter()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    auto layer = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("shape painter"));
    // Hidden and kept out of editing; setupOwnedLayersIfNeeded shows it only while a painter is
    // set.
    layer->setHiddenFromEditing(true);
    layer->setHidden(true);
    // Inserted at index count - 1, just before the current last layer (the root null), or at 0 in
    // an empty sub-patch.
    patch->insertLayer(layer, std::max<qint64>(0, patch->layerCount() - 1));
    if (VivuLayerTransformNode* transform = transformOf(layer)) {
        transform->setAnchorPoint(QPointF(0, 0));
        transform->setCenterPoint(QPointF(0, 0));
    }
}

void QBTGraphicClip::didCreateSubpatch()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    auto root = VivuLayer::create<VivuShapeLayer>(QStringLiteral("element root"));
    // The root null draws nothing itself: its canvas is zero-sized, and setupOwnedLayersIfNeeded
    // hides it.
    if (const auto node = root->shapesNode())
        node->setCanvasSize(QSizeF(0, 0));
    root->setHiddenFromEditing(true);
    patch->addLayer(root);

    _addLayerForShapePainter();

    auto mask = VivuLayer::create<VivuShapeLayer>(QStringLiteral("mask shape"));
    // The mask is a clip layer holding one 200 x 200 rectangle; applyLayoutFrame resizes that
    // rectangle to the frame.
    mask->setIsClipLayer(true);
    patch->addLayer(mask);
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRect{0, 0, 200, 200});
    rect->setFillStyle(1);
    rect->setFillColor(ZWColor::colorWithRGBA(1, 0, 0, 1));
    if (const auto node = mask->shapesNode())
        node->setShapes({rect});
    // Anchor and centre at the origin keep the rectangle where its own coordinates place it until
    // layout re-anchors it.
    if (VivuLayerTransformNode* transform = transformOf(mask)) {
        transform->setAnchorPoint(QPointF(0, 0));
        transform->setCenterPoint(QPointF(0, 0));
    }
}

void QBTGraphicClip::setupOwnedLayersIfNeeded()
{
    QBTClipBaseElement::setupOwnedLayersIfNeeded();
    const std::shared_ptr<VivuPatch> patch = subpatch();
    // An empty sub-patch leaves every role unset.
    if (!patch || patch->layerCount() == 0)
        return;
    const QList<VivuLayerPtr> layers = patch->layers();
    const qint64 count = layers.size();

    // Roles are only assigned while missing. The root null must be the last layer and a shape
    // layer; otherwise it is logged and left unset.
    if (!rootNullLayer()) {
        if (std::dynamic_pointer_cast<VivuShapeLayer>(layers.last()))
            setOwnedLayer(layers.last(), kRootNullLayerRole);
        else
            ZWLog(QStringLiteral("** %s, clip '%@': invalid layer for root null: %@"), ZW_METHOD_NAME, name(),
                  layers.last()->description());
    }
    if (!baseShapeLayer()) {
        // The base shape is the topmost layer with at least one shape, searched from the second to
        // last down to index 1; index 0 (the mask) and the last layer are never candidates.
        for (qint64 i = count - 2; i >= 1; --i) {
            const auto node = shapesOf(layers.at(i));
            if (node && !node->shapes().isEmpty()) {
                setOwnedLayer(layers.at(i), kBaseShapeLayerRole);
                break;
            }
        }
    }
    if (!shapePainterBitmapLayer()) {
        // The painter must be the bitmap layer just before the last one; with fewer than two
        // layers the log shows an empty description.
        const VivuLayerPtr candidate = count >= 2 ? layers.at(count - 2) : nullptr;
        if (std::dynamic_pointer_cast<VivuBitmapLayer>(candidate))
            setOwnedLayer(candidate, kShapePainterLayerRole);
        else
            ZWLog(QStringLiteral("** %s, clip '%@': invalid layer for shape painter: %@"), ZW_METHOD_NAME, name(),
                  candidate ? candidate->description() : QString());
    }

    if (const VivuLayerPtr root = rootNullLayer())
        root->setHidden(true);
    // Visibility follows the painter: with one, the bitmap shows and the content shapes hide;
    // without one, the reverse.
    if (const auto painterLayer = shapePainterBitmapLayer()) {
        painterLayer->setHidden(!m_painter);
        if (const auto source = painterLayer->imageSourceNode())
            source->setImageIsDynamicallyUpdatedInProject(true);
    }
    for (const VivuLayerPtr& layer : contentShapeLayers())
        layer->setHidden(m_painter != nullptr);
    // Reports the compositing order as changed from the last index, after the visibility changes
    // above.
    patch->layerCompositingOrderWasModifiedAtIndex(patch->layerCount() - 1);
}

// --- hooks

QImage QBTGraphicClip::iconForTrackDisplay() const
{
    return QImage(QStringLiteral(PLINTH_RESOURCE_DIR "/ui_icon_image.png"));
}

QRectF QBTGraphicClip::intrinsicContentRect() const
{
    const auto layer = baseShapeLayer();
    VivuLayerTransformNode* transform = transformOf(layer);
    return transform ? transform->regionOfDefinition() : QRectF();
}

QRectF QBTGraphicClip::contentBounds() const
{
    VivuLayerTransformNode* transform = transformOf(_maskLayer());
    return transform ? transform->regionOfDefinition() : QRectF();
}

bool QBTGraphicClip::isVisibleInRender() const
{
    return QBTClipBaseElement::isVisibleInRender() && !contentShapeLayers().isEmpty();
}

QSize QBTGraphicClip::thumbnailTargetSize(const QSize& size)
{
    // Sizes up to 100 x 100 are kept; larger ones fit a 100 box by aspect. Example: 1000 x 40 has
    // aspect 25, giving 100 x 4; 4 is under 6 and 100 under 400, so the result doubles to 200 x 8.
    // A zero height gives a zero side, which thumbnailImage does not scale to.
    if (size.width() <= 100 && size.height() <= 100)
        return size;
    const double aspect = double(size.width()) / double(size.height());
    int width = 100;
    int height = 100;
    if (aspect > 1)
        height = int(100 / aspect);
    else
        width = int(100 * aspect);
    // A thin strip would be unreadable: give it twice the room.
    if ((height < 6 && width < 400) || (width < 6 && height < 400)) {
        width *= 2;
        height *= 2;
    }
    return QSize(width, height);
}

QImage QBTGraphicClip::thumbnailImage() const
{
    // A cached thumbnail is answered as it is; clipWillExitFocus clears the cache, so editing in
    // focus leads to a new one.
    if (!cachedThumbnail().isNull())
        return cachedThumbnail();
    const auto node = shapesOf(baseShapeLayer());
    const KMPixelBufferRef source = node && node->bitmap() ? node->bitmap()->kmPixelBuffer() : nullptr;
    if (!source)
        return QImage();
    KMPixelBufferRef picture = source;
    KMPixelBufferRef scaled = nullptr;
    const QSize size(int(KMPixelBufferGetWidth(source)), int(KMPixelBufferGetHeight(source)));
    const QSize target = thumbnailTargetSize(size);
    // Scaling only happens when the target differs and both sides are positive; a failed scale
    // falls back to the full-size buffer.
    if (target != size && target.width() > 0 && target.height() > 0) {
        scaled = KMPixelBufferCreateScaled(source, uint32_t(target.width()), uint32_t(target.height()), nullptr);
        if (scaled)
            picture = scaled;
    }
    const QImage image = KMPixelBufferCopyAsNSBitmapImageRep(picture, nullptr);
    // Only the scaled buffer made here is released; the source buffer is not.
    if (scaled)
        KMPixelBufferRelease(scaled);
    if (image.isNull()) {
        ZWLog(QStringLiteral("** %s: could not copy image (%p)"), ZW_METHOD_NAME, static_cast<const void*>(picture));
        return QImage();
    }
    // The cache is filled from a const method through const_cast; an image that failed to copy is
    // never cached.
    const_cast<QBTGraphicClip*>(this)->setCachedThumbnail(image);
    return image;
}

void QBTGraphicClip::shapeStylesWereEdited()
{
    _collectGradientStylesUsingParentScale();
}

std::optional<QMap<QString, QString>> QBTGraphicClip::linkedDataSlotsByIOSPropertyName() const
{
    return m_painter ? m_painter->linkedDataSlotsByIOSPropertyName() : std::nullopt;
}

std::optional<QMap<QString, QString>> QBTGraphicClip::linkedDataSlotsByAndroidMethodName() const
{
    return m_painter ? m_painter->linkedDataSlotsByAndroidMethodName() : std::nullopt;
}

bool QBTGraphicClip::updatesContentFromDataSlot() const
{
    const auto ios = linkedDataSlotsByIOSPropertyName();
    const auto android = linkedDataSlotsByAndroidMethodName();
    // True when either platform's map names at least one slot; without a painter both are nullopt,
    // so the answer is false.
    return (ios && !ios->isEmpty()) || (android && !android->isEmpty());
}

bool QBTGraphicClip::canTakeValuesFromDataSheet() const
{
    return m_painter && m_painter->canTakeValuesFromDataSheet();
}

// --- focus editing

void QBTGraphicClip::clipWillEnterFocus()
{
    QBTClipBaseElement::clipWillEnterFocus();
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    // The mask and painter layers are taken out and kept, so that focus editing sees only content
    // shapes; clipWillExitFocus puts them back.
    m_disabledMaskLayer = _maskLayer();
    if (m_disabledMaskLayer)
        patch->removeLayer(m_disabledMaskLayer);
    m_disabledShapePainterLayer = shapePainterBitmapLayer();
    if (m_disabledShapePainterLayer)
        patch->removeLayer(m_disabledShapePainterLayer);
    patch->invalidateCaches();
    // The flag is set only after the removal, because _maskLayer answers null and
    // contentShapeLayers reads differently once it is on.
    m_inFocus = true;
    for (const VivuLayerPtr& layer : contentShapeLayers())
        layer->setHidden(false);
    patch->layerCompositingOrderWasModifiedAtIndex(patch->layerCount() - 1);
}

void QBTGraphicClip::clipWillExitFocus()
{
    m_inFocus = false;
    // The flag is cleared first so the layer readers work again, and the thumbnail is dropped
    // because the shapes may have changed.
    setCachedThumbnail(QImage());
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (m_disabledMaskLayer && patch) {
        // The mask goes back to index 0 and the painter just before the last layer, the places
        // setupOwnedLayersIfNeeded expects. The painter is only put back together with a kept
        // mask; without one the exit is logged as mismatched.
        patch->insertLayer(m_disabledMaskLayer, 0);
        m_disabledMaskLayer.reset();
        if (m_disabledShapePainterLayer) {
            patch->insertLayer(m_disabledShapePainterLayer, std::max<qint64>(0, patch->layerCount() - 1));
            m_disabledShapePainterLayer.reset();
        }
    } else {
        ZWLog(QStringLiteral("** %s: mismatched enter/exit"), ZW_METHOD_NAME);
    }
    QBTClipBaseElement::clipWillExitFocus();
    // Gradient positions are collected again from the edited shapes before the visibility check.
    _collectGradientStylesUsingParentScale();
    screenWiringFollowsRenderVisibility();
}

void QBTGraphicClip::sublayersWereUpdated()
{
    QBTClipBaseElement::sublayersWereUpdated();
    screenWiringFollowsRenderVisibility();
}

void QBTGraphicClip::screenWiringFollowsRenderVisibility()
{
    const bool visible = isVisibleInRender();
    // Only a change of render visibility is reported, and only to an owning screen that lists this
    // element.
    if (visible == m_wiredAsVisible)
        return;
    m_wiredAsVisible = visible;
    VivuPatch* screen = owner();
    const qint64 index = screen ? screen->indexOfLayer(this) : VivuNotFound;
    if (index != VivuNotFound)
        screen->layerCompositingOrderWasModifiedAtIndex(index);
}

// --- layout

std::shared_ptr<VivuShapeLayer> QBTGraphicClip::_shapeLayerThatCanBeStretchedToFillLayout() const
{
    // Answers the content layer holding exactly one shape that is a rectangle or has fewer than
    // two segments. Any layer with several shapes, a second one-shape layer after a candidate, or
    // a content layer without a shapes node answers null. Empty layers are skipped, and a
    // one-shape layer that fails the shape test is passed over without counting.
    std::shared_ptr<VivuShapeLayer> candidate;
    for (const VivuLayerPtr& layer : contentShapeLayers()) {
        const auto node = shapesOf(layer);
        if (!node) {
            ZWLog(QStringLiteral("** %s: invalid content layer: %@"), ZW_METHOD_NAME, layer->description());
            return nullptr;
        }
        const QList<ZWStyledShapePtr>& shapes = node->shapes();
        if (shapes.size() > 1)
            return nullptr;
        if (shapes.size() == 1) {
            if (candidate)
                return nullptr;
            const ZWStyledShapePtr& shape = shapes.first();
            if (std::dynamic_pointer_cast<ZWStyledRect>(shape) || shape->numberOfSegments() < 2)
                candidate = std::dynamic_pointer_cast<VivuShapeLayer>(layer);
        }
    }
    return candidate;
}

// Stretches a straight segment to the box and answers its new first point. Example: a diagonal
// with p0 (10, 0) and p4 (0, 5) in a 100 x 50 box is rightwards but not downwards, so it becomes
// p0 (100, 0) and p4 (0, 50).
QPointF QBTGraphicClip::applyLayoutSizeToFixedLineSegment(KMCurveSegment& segment, double width, double height)
{
    // The ends of a straight segment are its first and fifth points.
    KMPoint& p0 = segment.pts[0];
    KMPoint& p4 = segment.pts[4];
    // Ends within 0.001 in y count as horizontal, tested before vertical, so a segment shrunk to a
    // point becomes a horizontal line across the middle.
    if (std::abs(p0.y - p4.y) < 0.001) {
        p0 = KMPoint{width, height * 0.5};
        p4 = KMPoint{0, height * 0.5};
    } else if (std::abs(p0.x - p4.x) < 0.001) {
        p0 = KMPoint{width * 0.5, height};
        p4 = KMPoint{width * 0.5, 0};
    } else {
        // Keeps the line's direction, corner to corner.
        const bool rightwards = p0.x > p4.x;
        p0.x = rightwards ? width : 0;
        p4.x = rightwards ? 0 : width;
        const bool downwards = p0.y > p4.y;
        p0.y = downwards ? height : 0;
        p4.y = downwards ? 0 : height;
    }
    return QPointF(p0.x, p0.y);
}

void QBTGraphicClip::applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format)
{
    // When a shadow type is set, the shadow is rescaled on each layout by the format's pixels per
    // point and the filter is asked to render again.
    QBTClipBaseElement::applySuggestedLayoutSize(size, format);
    m_pxPerPt = QBTMobileScreenFormatPixelsPerPoint(format);
    if (m_elementShadowType != 0) {
        const QBTShadowDescription shadow =
            QBTScaledShadowForClipShadowType(m_elementShadowType, m_elementShadow.get(), false, m_pxPerPt);
        if (auto* filter = dynamic_cast<QBTShadowFilterNode*>(shadowFilterNode().get())) {
            filter->setShadow(shadow.toShadow());
            filter->setNeedsRender();
        }
    }
    const std::shared_ptr<VivuShapeLayer> layer = _shapeLayerThatCanBeStretchedToFillLayout();
    const auto node = shapesOf(layer);
    // Without a stretchable shape, only the shadow changes.
    if (!node || node->shapes().isEmpty())
        return;
    const ZWStyledShapePtr shape = node->shapes().first();
    if (auto rect = std::dynamic_pointer_cast<ZWStyledRect>(shape)) {
        const KMRect r = rect->kmRect();
        // A rectangle keeps its origin and takes the suggested size.
        rect->setKMRect(KMRect{r.x, r.y, size.width(), size.height()});
    } else if (shape->numberOfSegments() > 0) {
        KMCurveSegment segment = shape->segmentAtIndex(0);
        applyLayoutSizeToFixedLineSegment(segment, size.width(), size.height());
        shape->setSegment(segment, 0);
    }
    // An unrotated layer drops its scale and centre offset so the stretched shape draws at the
    // size just set; a rotated layer keeps its transform.
    if (VivuLayerTransformNode* transform = transformOf(layer); transform && std::abs(transform->rotationInDegrees()) < 0.001) {
        transform->setCenterPoint(QPointF(0, 0));
        transform->setScaleX(1);
        transform->setScaleY(1);
    }
    node->setShapes({shape});
}

void QBTGraphicClip::applyLayoutFrame(const QRectF& frame)
{
    // Layout is refused in focus, because the mask and painter layers are out of the sub-patch.
    if (m_inFocus) {
        ZWLog(QStringLiteral("** %s: shouldn't do layout while in focus"), ZW_METHOD_NAME);
        return;
    }
    const double x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    const std::shared_ptr<VivuShapeLayer> baseLayer = baseShapeLayer();
    const auto baseNode = shapesOf(baseLayer);
    VivuLayerTransformNode* baseTransform = transformOf(baseLayer);
    if (baseTransform) {
        // The base shape layer is anchored at its origin before its bounds and scale are read
        // below.
        baseTransform->setAnchorPoint(QPointF(0, 0));
        baseTransform->setCenterPoint(QPointF(0, 0));
    }
    const VivuLayerPtr root = rootNullLayer();
    const QList<VivuLayerPtr> contentLayers = contentShapeLayers();
    for (const VivuLayerPtr& layer : contentLayers) {
        // Every content layer is parented to the root null, so the root's scale and centre move
        // them all together.
        if (layer != root)
            layer->setParentLayer(root);
    }
    const QRectF bounds = baseNode ? baseNode->contentBounds().value_or(QRectF()) : QRectF();
    const double baseScaleX = baseTransform ? baseTransform->scaleX() : 1;
    const double baseScaleY = baseTransform ? baseTransform->scaleY() : 1;
    VivuLayerTransformNode* rootTransform = transformOf(root);
    // The root's anchor is the centre of the base shape's bounds, with only its y scaled by the
    // base layer's y scale.
    if (rootTransform)
        rootTransform->setAnchorPoint(QPointF(bounds.x() + bounds.width() * 0.5,
                                              (bounds.y() + bounds.height() * 0.5) * baseScaleY));

    // Content without an extent can't be fitted: it keeps its size (the ratios below would divide by zero).
    double scale = 1;
    const bool hasExtent = bounds.width() > 0 && bounds.height() > 0 && w > 0 && h > 0;
    if (hasExtent) {
        const double contentAspect = bounds.width() / bounds.height();
        const double frameAspect = w / h;
        // Example: content 200 x 100 (aspect 2) in a 100 x 100 frame (aspect 1). Fill and
        // left-right cropping both fill; the content aspect is larger, so scale = 100 / 100 = 1
        // and the sides are cropped. With top-bottom cropping it doesn't fill, and if no layer can
        // stretch, scale = min(0.5, 1) = 0.5. A stretchable layer keeps scale 1, as
        // applySuggestedLayoutSize already sized it.
        const bool fills = m_cropMode == CropFill || (m_cropMode == CropLeftRight && contentAspect > frameAspect)
                           || (m_cropMode == CropTopBottom && contentAspect < frameAspect);
        if (fills)
            scale = contentAspect < frameAspect ? w / bounds.width() : h / bounds.height();
        else if (!_shapeLayerThatCanBeStretchedToFillLayout())
            scale = std::min(w / bounds.width(), h / bounds.height());
    }
    // The absolute-height flag overrides every crop choice with scale 1.
    if (m_maintainsAbsoluteImageHeight)
        scale = 1;
    const QPointF frameCentre(x + w * 0.5, y + h * 0.5);
    if (rootTransform) {
        rootTransform->setCenterPoint(frameCentre);
        rootTransform->setScaleX(scale);
        rootTransform->setScaleY(scale);
    }

    QBTClipBaseElement::applyLayoutFrame(frame);

    // Gradients are collected at the first layout after the map was cleared; later layouts only
    // apply the stored map again.
    if (!m_gradientMapCollected)
        _collectGradientStylesUsingParentScale();
    if (rootTransform) {
        const QTransform held = NSAffineTransformFromKMTransform3D(rootTransform->transform3D());
        bool invertible = false;
        // End points are mapped from frame-relative pixels back through the frame origin and the
        // root's inverse, after scaling by pixels per point, so gradients keep their point
        // positions while the root scales. A singular or non-finite inverse is logged and the
        // gradients stay as they are.
        QTransform inverse = held.inverted(&invertible);
        inverse.translate(x, y);
        if (!invertible || !isFinite(inverse)) {
            ZWLog(QStringLiteral("%s: exception inverting transform: %@ -- %f, %f, %f, %f, %f, %f"), ZW_METHOD_NAME,
                  QStringLiteral("the root transform has no inverse"), inverse.m11(), inverse.m12(), inverse.m21(),
                  inverse.m22(), inverse.dx(), inverse.dy());
        } else {
            _applyGradientStylesMapWithTransform(inverse, m_pxPerPt);
        }
    }

    // Each content layer's and the root's transform node is reported as modified, so the moves are
    // drawn.
    for (const VivuLayerPtr& layer : contentLayers)
        layer->ownedNodeWasModified(layer->transformNode());
    if (root)
        root->ownedNodeWasModified(root->transformNode());

    // Without a painter, a rectangle mask is set to the frame and every mask shape is re-centred
    // on the frame; a mask of another shape keeps its geometry.
    if (!m_painter) {
        const VivuLayerPtr mask = _maskLayer();
        const auto maskNode = shapesOf(mask);
        if (maskNode && !maskNode->shapes().isEmpty()) {
            const ZWStyledShapePtr maskShape = maskNode->shapes().first();
            if (auto rect = std::dynamic_pointer_cast<ZWStyledRect>(maskShape))
                rect->setKMRect(KMRect{x, y, w, h});
            maskNode->setShapes({maskShape});
            const QRectF maskBounds = maskNode->contentBounds().value_or(QRectF());
            if (VivuLayerTransformNode* maskTransform = transformOf(mask)) {
                maskTransform->setAnchorPoint(centreOf(maskBounds));
                maskTransform->setCenterPoint(frameCentre);
            }
            mask->ownedNodeWasModified(maskNode);
            mask->ownedNodeWasModified(mask->transformNode());
        }
    } else if (const auto painterLayer = shapePainterBitmapLayer()) {
        const auto source = painterLayer->imageSourceNode();
        if (source)
            source->setImageIsDynamicallyUpdatedInProject(true);
        // Maps base-shape coordinates to frame-relative pixels: base scale, then the root anchor
        // taken off, the root scale, and the root centre less the frame origin. Both root scales
        // read scaleY, since layout sets the two to the same value.
        QTransform toFrame;
        if (rootTransform) {
            toFrame.translate(rootTransform->centerX() - x, rootTransform->centerY() - y);
            toFrame.scale(rootTransform->scaleY(), rootTransform->scaleY());
            toFrame.translate(-rootTransform->anchorX(), -rootTransform->anchorY());
        }
        toFrame.scale(baseScaleX, baseScaleY);
        m_painter->renderContentWithSize(QSizeF(w, h), baseNode ? baseNode->shapes() : QList<ZWStyledShapePtr>(),
                                         toFrame);
        // Without an image source the render still runs but nothing is shown; a null rendered
        // bitmap clears the source.
        if (source) {
            const std::shared_ptr<ZWKMPixelBuffer> picture = m_painter->renderedBitmap();
            source->setKMPixelBuffer(picture ? picture->kmPixelBuffer() : nullptr);
            if (VivuLayerTransformNode* painterTransform = transformOf(painterLayer)) {
                painterTransform->setAnchorPoint(centreOf(source->contentBounds().value_or(QRectF())));
                painterTransform->setCenterPoint(frameCentre);
            }
            painterLayer->ownedNodeWasModified(source);
            painterLayer->ownedNodeWasModified(painterLayer->transformNode());
        }
    }

    // Only a background shape filter of this type gets the frame; any other node is left alone.
    if (auto* background = dynamic_cast<QBTBackgroundShapeFilterNode*>(backgroundShapeNode().get()))
        background->setContentFrame(layoutFrame());
}

// --- gradient pinning

void QBTGraphicClip::forEachGradientShape(const std::function<void(ZWStyledShape&)>& visit) const
{
    // Visits only the shapes with fill style 2 and a gradient style set, in content layers that
    // have a shapes node.
    for (const VivuLayerPtr& layer : contentShapeLayers()) {
        const auto node = shapesOf(layer);
        if (!node)
            continue;
        for (const ZWStyledShapePtr& shape : node->shapes()) {
            if (shape && shape->fillStyle() == 2 && shape->fillGradientStyle())
                visit(*shape);
        }
    }
}

void QBTGraphicClip::_collectGradientStylesMapWithTransform(const QTransform& transform, double scale)
{
    // Keeps a copy of each live gradient with its end points mapped and then scaled, keyed by the
    // live gradient's address. The map is replaced whole, so gradients that are gone drop out.
    QHash<const ZWGradientStyle*, std::shared_ptr<ZWGradientStyle>> map;
    forEachGradientShape([&](ZWStyledShape& shape) {
        const ZWGradientStylePtr& live = shape.fillGradientStyle();
        auto copy = std::dynamic_pointer_cast<ZWGradientStyle>(live->copyObject());
        if (!copy)
            return;
        copy->setOriginPoint(transform.map(live->originPoint()) * scale);
        copy->setEndPoint(transform.map(live->endPoint()) * scale);
        map.insert(live.get(), copy);
    });
    m_gradientStylesInPtsMap = map;
    m_gradientMapCollected = true;
}

void QBTGraphicClip::_applyGradientStylesMapWithTransform(const QTransform& transform, double scale)
{
    forEachGradientShape([&](ZWStyledShape& shape) {
        const ZWGradientStylePtr& live = shape.fillGradientStyle();
        const std::shared_ptr<ZWGradientStyle> stored = m_gradientStylesInPtsMap.value(live.get());
        // A gradient added since the last collection has no entry, so it is logged and left
        // unpinned.
        if (!stored) {
            ZWLog(QStringLiteral("** %s: can't apply, no value in map for %p"), ZW_METHOD_NAME,
                  static_cast<const void*>(live.get()));
            return;
        }
        // Applying reverses collecting: scale first, then the transform, where collecting mapped
        // first and scaled after.
        live->setOriginPoint(transform.map(stored->originPoint() * scale));
        live->setEndPoint(transform.map(stored->endPoint() * scale));
    });
}

void QBTGraphicClip::_collectGradientStylesUsingParentScale()
{
    const QBTFragmentTraits* fragment = ownerFragment();
    // With no screen, format 0 is used; a pixels-per-point of 0 or less gives scale 1 instead of a
    // division by zero.
    const double pixelsPerPoint =
        QBTMobileScreenFormatPixelsPerPoint(fragment ? fragment->screenFormatInEditing() : QBTMobileScreenFormat(0));
    VivuLayerTransformNode* rootTransform = transformOf(rootNullLayer());
    const QTransform held =
        rootTransform ? NSAffineTransformFromKMTransform3D(rootTransform->transform3D()) : QTransform();
    // Frame-relative pixels: the root transform first, then the frame's origin taken off, so that the
    // layout's inverse mapping gives back the same points.
    const QTransform toFrame = held * QTransform::fromTranslate(-layoutFrame().x(), -layoutFrame().y());
    _collectGradientStylesMapWithTransform(toFrame, pixelsPerPoint > 0 ? 1 / pixelsPerPoint : 1);
}

// --- what the exports read of the layout

QBTGraphicClip::ExportPlacement QBTGraphicClip::exportPlacement() const
{
    // Fields keep their defaults when the root null or the base layer has no transform node.
    ExportPlacement placement;
    placement.frame = layoutFrame();
    if (const VivuLayerTransformNode* root = transformOf(rootNullLayer())) {
        placement.anchor = root->anchorPoint();
        placement.offset = root->centerPoint() - placement.frame.topLeft();
        // Only the y scale is read, because layout sets both scales of the root to the same value.
        placement.scale = root->scaleY();
    }
    if (const VivuLayerTransformNode* base = transformOf(baseShapeLayer()))
        placement.baseLayerScale = QPointF(base->scaleX(), base->scaleY());
    return placement;
}

QTransform QBTGraphicClip::exportContentTransform(double unitsPerPixel) const
{
    const ExportPlacement placement = exportPlacement();
    // The later calls apply first to a point: base scale, anchor taken off, root scale, offset,
    // then units per pixel. This is the painter's transform with export units in place of pixels.
    QTransform transform;
    transform.scale(unitsPerPixel, unitsPerPixel);
    transform.translate(placement.offset.x(), placement.offset.y());
    transform.scale(placement.scale, placement.scale);
    transform.translate(-placement.anchor.x(), -placement.anchor.y());
    transform.scale(placement.baseLayerScale.x(), placement.baseLayerScale.y());
    return transform;
}

std::array<double, 4> QBTGraphicClip::firstShapeFillColorSRGB() const
{
    const auto node = shapesOf(baseShapeLayer());
    // A missing base layer, no shapes or a first shape without a fill colour answers all zeros.
    if (!node || node->shapes().isEmpty() || !node->shapes().first()->hasFillColor())
        return {0, 0, 0, 0};
    return node->shapes().first()->fillColor().rgba_sRGB();
}

double QBTGraphicClip::layerOpacityForExport(const VivuLayerPtr& layer)
{
    // Opacity comes from a comp output node; any other node, or no layer, counts as fully opaque.
    const auto* comp = layer ? dynamic_cast<const VivuTorvixCompNode*>(layer->outputNode().get()) : nullptr;
    return comp ? double(comp->opacity()) : 1.0;
}
