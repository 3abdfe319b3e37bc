/*
 * Keeps an affine transform and a content region, and derives from them the canvas frame of the
 * scriptable canvas node. The frame is the transformed region's bounding box widened to whole
 * pixels, and it can be cut to the owning patch's visible rectangle. Changes to the transform or
 * the container, and each copy, recompute that frame through _updateCanvasForTransform. Each
 * recompute and each render request also marks the bitmap for a clear. The transform is archived
 * as six numbers.
 */
#include "VivuCanvasBasedContentNode.h"

#include "VivuPatch.h"
#include "ZWCoder.h"

#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuCanvasBasedContentNode, VivuCanvasScriptableNode)

void VivuCanvasBasedContentNode::defineProperties(ZWClassInfo& info)
{
    using T = VivuCanvasBasedContentNode;
    info.addProperty("affineTransform", &T::affineTransform, &T::setAffineTransform)
        .archived("VivuNode::affineTransform", &T::encodeTransform, &T::decodeTransform);
}

VivuCanvasBasedContentNode::VivuCanvasBasedContentNode(const QString& name) : VivuCanvasScriptableNode(name) {}

VivuCanvasBasedContentNode::~VivuCanvasBasedContentNode() = default;

void VivuCanvasBasedContentNode::setAffineTransform(const QTransform& transform)
{
    m_transform = transform;
    _updateCanvasForTransform();
}

bool VivuCanvasBasedContentNode::boxCoversEnoughInRect(const QRectF& boundingBox, const QRectF& rect)
{
    // The box grows by one unit on every side, so a box that only touches the rect still counts as
    // intersecting; a box spanning x 0..10 becomes -1..11.
    const QRectF box = boundingBox.adjusted(-1, -1, 1, 1);
    if (!box.intersects(rect))
        return false;
    const double overlapWidth = std::min(rect.right(), box.right()) - std::max(rect.left(), box.left());
    const double overlapHeight = std::min(rect.bottom(), box.bottom()) - std::max(rect.top(), box.top());
    // Both overlaps must exceed a tenth of the rect's sides. For a 100 x 100 rect, an overlap of
    // 10 x 50 fails and 11 x 50 passes.
    return overlapWidth > 0.1 * rect.width() && overlapHeight > 0.1 * rect.height();
}

bool VivuCanvasBasedContentNode::coversEnoughInRect(const QRectF& rect) const
{
    return boxCoversEnoughInRect(transformedBoundingBox(), rect);
}

void VivuCanvasBasedContentNode::containerDimensionsDidChange()
{
    // The render mark comes first; the frame recompute that follows may then set a new origin and
    // size.
    setNeedsRender();
    _updateCanvasForTransform();
}

void VivuCanvasBasedContentNode::setNeedsRender()
{
    VivuCanvasScriptableNode::setNeedsRender();
    setBitmapNeedsClear(true);
}

void VivuCanvasBasedContentNode::_updateCanvasForTransform()
{
    const QRectF rod = m_contentROD;
    // An empty or unset region leaves the current canvas frame untouched.
    if (rod.width() <= 0 || rod.height() <= 0)
        return;
    const QPolygonF corners = m_transform.map(QPolygonF(rod));
    const QRectF mapped = corners.boundingRect();
    // Left and top round down and right and bottom round up, so the box covers every pixel it
    // partly touches. For example, a mapped x range of 2.3..7.1 gives a left of 2 and a width of
    // 6.
    const double left = std::floor(mapped.left()), top = std::floor(mapped.top());
    const QRectF box(left, top, std::ceil(mapped.right()) - left, std::ceil(mapped.bottom()) - top);
    auto* patch = dynamic_cast<VivuPatch*>(owner());
    // Only a subclass that asks for clipping and is owned by a patch is cut. The offset records
    // how far the visible part starts inside the full box; without clipping, it keeps its old
    // value.
    if (scissorsCanvasByPatchVisibleRect() && patch) {
        const QRectF visible = box.intersected(patch->canvasVisibleRect());
        setCanvasFrame(visible);
        m_contentOffsetInDocument = QPointF(visible.x() - left, visible.y() - top);
    } else {
        setCanvasFrame(box);
    }
    setBitmapNeedsClear(true);
}

void VivuCanvasBasedContentNode::encodeTransform(ZWCoder& coder, const QString& key) const
{
    const QTransform& t = m_transform;
    coder.encodeValue(QVariantList{t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}, key);
}

void VivuCanvasBasedContentNode::decodeTransform(ZWCoder& coder, const QString& key)
{
    const QVariantList numbers = coder.decodeValue(key).toList();
    // The transform resets to identity first, so a missing list, a wrong count, or any non-numeric
    // or non-finite entry leaves identity rather than a partial transform.
    m_transform = QTransform();
    if (numbers.size() != 6)
        return;
    double v[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        v[i] = numbers.at(i).toDouble(&ok);
        if (!ok || !std::isfinite(v[i]))
            return;
    }
    m_transform = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
}

ZWObjectPtr VivuCanvasBasedContentNode::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<VivuCanvasBasedContentNode>(VivuCanvasScriptableNode::copyObject());
    if (copy) {
        // The transform came with the table, before the region it places.
        copy->m_contentROD = m_contentROD;
        // Recomputed on the copy so that its canvas frame matches the transform and the region it
        // now holds.
        copy->_updateCanvasForTransform();
    }
    return copy;
}

void VivuCanvasBasedContentNode::encodeWithCoder(ZWCoder& coder) const
{
    VivuCanvasScriptableNode::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool VivuCanvasBasedContentNode::initWithCoder(ZWCoder& coder)
{
    return VivuCanvasScriptableNode::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
