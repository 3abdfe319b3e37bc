/*
 * Makes a card element: a pattern clip whose sub-patch holds one shape layer with a rectangle, and
 * whose background shape node is filled with a colour of the app's root node. Creation sets the
 * mode through the setter, which turns the background shape on, while decoding writes the mode
 * field directly and keeps the archived background state. didCreateSubpatch builds the layer and
 * its rectangle. applyLayoutFrame then resizes that rectangle to each frame and stores the frame
 * through the clip base. Last, it hands the background node that frame and the colour the mode
 * picks.
 */
#include "QBTCardClip.h"

#include "QBTAppRootNodeTraits.h"
#include "QBTBackgroundShapeFilterNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWStyledRect.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTCardClip, QBTPatternClip)

namespace {
const QString kLegacyAppWideColorKey = QStringLiteral("QBT::usesAppWideCardColor");
}

QBTCardClip::QBTCardClip() = default;
QBTCardClip::~QBTCardClip() = default;

void QBTCardClip::defineProperties(ZWClassInfo& info)
{
    using C = QBTCardClip;
    // The mode is written as a 32-bit integer under its key; reading goes through
    // decodeCardClipMode, so archives without that key still get a mode.
    info.addProperty("cardClipMode", &C::cardClipMode, &C::setCardClipMode)
        .archived<C>(QStringLiteral("QBT::cardClipMode"), nullptr, &C::decodeCardClipMode, ZWArchiveOption::Int32);
}

void QBTCardClip::initWithName(const QString& name)
{
    QBTPatternClip::initWithName(name);
    // Goes through the setter so that a new card starts with its background shape on; decoding
    // takes the other path.
    setCardClipMode(QBTCardClipModeCardBackground);
}

ZWObjectPtr QBTCardClip::copyObject() const
{
    // The element's copy: sub-patch, layout rules and interactions, then every level's table properties.
    return QBTPatternClip::copyObject();
}

void QBTCardClip::encodeWithCoder(ZWCoder& coder) const
{
    QBTPatternClip::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTCardClip::initWithCoder(ZWCoder& coder)
{
    return QBTPatternClip::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

void QBTCardClip::decodeCardClipMode(ZWCoder& coder, const QString& key)
{
    // Without the mode key the legacy flag decides: true gives mode 1 (card colour), false gives
    // 0, a value for which applyLayoutFrame leaves the background colour alone.
    if (coder.containsValueForKey(key))
        m_cardClipMode = coder.decodeInt32(key);
    else
        m_cardClipMode = coder.decodeBool(kLegacyAppWideColorKey) ? QBTCardClipModeCardBackground : 0;
}

void QBTCardClip::setCardClipMode(qint32 mode)
{
    m_cardClipMode = mode;
    // Every value, 0 included, turns the background shape on; setBackgroundShapeEnabled also
    // places the filter nodes in the sub-patch.
    setBackgroundShapeEnabled(true);
}

std::shared_ptr<VivuShapeLayer> QBTCardClip::shapeLayer() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    // The last entry of the patch's layer list; null without a sub-patch, without layers, or when
    // that layer is not a shape layer.
    return patch && patch->layerCount() > 0 ? std::dynamic_pointer_cast<VivuShapeLayer>(patch->layers().last())
                                            : nullptr;
}

void QBTCardClip::didCreateSubpatch()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    // The layer, with its role, is added first so the shape and transform below work on a layer
    // already in the patch; the 160 × 160 rectangle at the origin with fill style 0 is only a
    // start, replaced in size and fill by applyLayoutFrame.
    auto layer = VivuLayer::create<VivuShapeLayer>(kBaseShapeLayerRole);
    patch->addLayer(layer);
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRect{0, 0, 160, 160});
    rect->setFillStyle(0);
    if (const std::shared_ptr<VivuShapesNode> shapes = layer->shapesNode())
        shapes->setShapes({rect});
    // Only a VivuLayerTransformNode gets its centre point put at the origin; another kind of
    // transform is left as it is.
    if (auto* transform = dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get()))
        transform->setCenterPoint(QPointF(0, 0));
    // The background shape, on since creation, gets its node in the new sub-patch.
    placeOutputFilterNodesInSubpatch();
}

void QBTCardClip::applyLayoutFrame(const QRectF& frame)
{
    if (const std::shared_ptr<VivuShapeLayer> layer = shapeLayer()) {
        const std::shared_ptr<VivuShapesNode> node = layer->shapesNode();
        // Null when the layer has no shapes node or no rectangle; placeShapeInFrame still runs
        // with the null rectangle.
        const std::shared_ptr<ZWStyledRect> rect = node ? lastRectShape(*node) : nullptr;
        if (rect) {
            rect->setKMRect(KMRect{frame.x(), frame.y(), frame.width(), frame.height()});
            // Fill style 1 with colour white 0.4, alpha 1: the grey under the background shape.
            rect->setFillStyle(1);
            rect->setFillColor(ZWColor::colorWithWhite(0.4, 1));
        }
        placeShapeInFrame(*layer, rect, frame);
    }
    // Stores the frame, so layoutFrame() below reads the frame just passed in.
    QBTClipBaseElement::applyLayoutFrame(frame);

    auto* background = dynamic_cast<QBTBackgroundShapeFilterNode*>(backgroundShapeNode().get());
    if (!background)
        return;
    background->setContentFrame(layoutFrame());
    // The background node gets the frame and is told the content is transparent before the mode is
    // checked, so mode 0 still updates both.
    background->setContentIsTransparent(true);
    // Only modes 1 and 2 go on to colour the background; any other value returns with the colour
    // kept.
    if (m_cardClipMode != QBTCardClipModeCardBackground && m_cardClipMode != QBTCardClipModeAppBackground)
        return;
    const QBTAppRootNodeTraits* root = appPatchRootNode();
    ZWColor color;
    if (root)
        color = m_cardClipMode == QBTCardClipModeCardBackground ? root->cardColor() : root->backgroundColor();
    // White when there is no root or the chosen colour is invalid; for example mode 2 under a root
    // whose background colour is invalid gives white.
    background->setBackgroundColor(color.isValid() ? color : ZWColor::white());
}
