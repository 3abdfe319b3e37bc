/*
 * Defines the progress indicator's archived properties, chooses the colour of its dots, and
 * redraws them at each layout. The colour-role and custom-colour setters ask for a layout only
 * when their value changes. applyLayoutFrame then resolves the colour, builds twelve square dots
 * and hands them to QBTShapeElementLayers before the base layout runs. didCreateSubpatch only
 * seeds the content with two ovals, which the first layout replaces.
 */
#include "QBTProgressIndicatorClip.h"

#include "QBTColorUtils.h"
#include "QBTDataSlotValue.h"
#include "QBTShapeElementLayers.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWStyledOval.h"

#include <algorithm>
#include <cmath>
#include <numbers>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTProgressIndicatorClip, QBTClipBaseElement)

QBTProgressIndicatorClip::QBTProgressIndicatorClip() = default;
QBTProgressIndicatorClip::~QBTProgressIndicatorClip() = default;

void QBTProgressIndicatorClip::defineProperties(ZWClassInfo& info)
{
    using T = QBTProgressIndicatorClip;
    info.addProperty("blocksUserInput", &T::blocksUserInput, &T::setBlocksUserInput)
        .archived("QBT::blocksUserInput")
        .inspectable();
    // whenMissing gives archives without this key the Highlight role.
    info.addProperty("clipColorType", &T::clipColorTypeValue, &T::setClipColorType)
        .archived("QBT::clipColorType")
        .decodedInto(&T::m_clipColorType)
        .whenMissing(quint64(QBTClipColorTypeHighlight))
        .inspectable();
    // Archived under "QBT::overrideClipColor", not under the property's own name.
    info.addProperty("useCustomColor", &T::useCustomColor, &T::setUseCustomColor)
        .archived("QBT::overrideClipColor")
        .decodedInto(&T::m_useCustomColor)
        .inspectable();
    info.addProperty("customColor", &T::customColor, &T::setCustomColor)
        .archived("QBT::customColor", ZWArchiveOption::WhenSet)
        .inspectable();
    info.addProperty("useDataSlotColor", &T::useDataSlotColor, &T::setUseDataSlotColor)
        .archived("QBT::useDataSlotColor");
    info.addProperty("colorSourceDataSlot", &T::colorSourceDataSlot, &T::setColorSourceDataSlot)
        .archived("QBT::colorSourceDataSlot");
}

ZWObjectPtr QBTProgressIndicatorClip::copyObject() const
{
    // The element's copy: sub-patch, layout rules and interactions, then every level's table properties.
    return QBTClipBaseElement::copyObject();
}

void QBTProgressIndicatorClip::encodeWithCoder(ZWCoder& coder) const
{
    QBTClipBaseElement::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTProgressIndicatorClip::initWithCoder(ZWCoder& coder)
{
    // The property decode is skipped once the base decode fails, and either failure fails the
    // whole decode.
    return QBTClipBaseElement::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

void QBTProgressIndicatorClip::setClipColorType(quint64 type)
{
    // Equal values return early, so setting the same type again asks for no layout.
    if (type == m_clipColorType)
        return;
    m_clipColorType = type;
    setNeedsLayout(true);
}

void QBTProgressIndicatorClip::setUseCustomColor(bool value)
{
    if (value == m_useCustomColor)
        return;
    m_useCustomColor = value;
    setNeedsLayout(true);
}

ZWColor QBTProgressIndicatorClip::resolvedColor(const ZWColor& otherSlotKindsColor) const
{
    // An invalid custom colour falls through to the other sources even when the custom colour is
    // chosen.
    if (m_useCustomColor && m_customColor.isValid())
        return m_customColor;
    if (m_useDataSlotColor) {
        // An object that is not a QBTDataSlotValue counts as no slot and ends at the role colour.
        const auto* slot = dynamic_cast<const QBTDataSlotValue*>(m_colorSourceDataSlot.get());
        if (slot && slot->slotType() != QBTDataSlotValue::kQBTDataSlotTypeText)
            return otherSlotKindsColor;
        // A slot without a colour text would leave the dots without a colour (invisible in the exported
        // app): the role's colour stands in.
        if (slot) {
            // The text slot's value is parsed as a colour string; an unparsable text gives an
            // invalid colour.
            const ZWColor color = QBTColorUtils::colorFromString(slot->objectValue().toString());
            if (color.isValid())
                return color;
        }
    }
    const ZWColor roleColor = appColorForClipColorType(clipColorType());
    // Black is the last resort when the role has no valid app colour.
    return roleColor.isValid() ? roleColor : ZWColor::black();
}

ZWColor QBTProgressIndicatorClip::firstDotColor() const
{
    const std::shared_ptr<VivuShapeLayer> content = contentLayer();
    const std::shared_ptr<VivuShapesNode> node = content ? content->shapesNode() : nullptr;
    // Also answers an invalid colour when the first shape has no fill colour.
    if (!node || node->shapes().isEmpty() || !node->shapes().first()->hasFillColor())
        return {};
    return node->shapes().first()->fillColor();
}

void QBTProgressIndicatorClip::didCreateSubpatch()
{
    const std::shared_ptr<VivuShapeLayer> content = QBTShapeElementLayers::create(*this);
    const std::shared_ptr<VivuShapesNode> node = content ? content->shapesNode() : nullptr;
    if (!node)
        return;
    auto outer = std::make_shared<ZWStyledOval>();
    // An 80×80 white disc with a 60×60 grey one inset by 10 on every side, so the two ovals share
    // a centre.
    outer->setKMRect(KMRect{0, 0, 80, 80});
    outer->setFillStyle(1);
    outer->setFillColor(ZWColor::white());
    auto inner = std::make_shared<ZWStyledOval>();
    inner->setKMRect(KMRect{10, 10, 60, 60});
    inner->setFillColor(ZWColor::colorWithWhite(0.8, 1));
    node->setShapes({outer, inner});
}

void QBTProgressIndicatorClip::setupOwnedLayersIfNeeded()
{
    // Base setup runs first, and the helper adopts the root layer after it.
    QBTClipBaseElement::setupOwnedLayersIfNeeded();
    QBTShapeElementLayers::adoptRootLayerIfNeeded(*this);
}

std::shared_ptr<VivuShapeLayer> QBTProgressIndicatorClip::contentLayer() const
{
    return QBTShapeElementLayers::contentLayer(*this);
}

void QBTProgressIndicatorClip::applyLayoutFrame(const QRectF& frame)
{
    const ZWColor color = resolvedColor(ZWColor::black());
    const double w = frame.width();
    const double h = frame.height();
    // For a 100×60 frame: radius 0.4 × 60 = 24 and side 0.07 × 100 = 7, and the first dot is
    // centred at (74, 30). The side depends on the width only and reaches its cap of 11 at about
    // 157 wide.
    const double radius = 0.4 * std::min(w, h);
    const double side = std::min(0.07 * w, 11.0);
    // Twelve equal steps of 30 degrees, starting on the right and running towards growing y.
    const double step = 2 * std::numbers::pi / 12;
    QList<ZWStyledShapePtr> dots;
    for (int i = 0; i < 12; ++i) {
        const double cx = 0.5 * w + radius * std::cos(i * step);
        const double cy = 0.5 * h + radius * std::sin(i * step);
        auto dot = std::make_shared<ZWStyledRect>();
        // Each square is centred on its ring point; the positions are built from the frame's size
        // alone, and its origin is not added here.
        dot->setKMRect(KMRect{cx - side / 2, cy - side / 2, side, side});
        dot->setFillColor(color);
        dots.append(dot);
    }
    QBTShapeElementLayers::place(*this, dots, frame);
    QBTClipBaseElement::applyLayoutFrame(frame);
}
