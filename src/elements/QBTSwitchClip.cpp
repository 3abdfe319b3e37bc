/*
 * Defines the switch element: two flags and a data slot reference archived by key, the shared
 * shape layers, and a layout size fixed per screen format. Each layout builds four new shapes from
 * the size after layout, not from the frame. It hands them to QBTShapeElementLayers::place before
 * the base stores the frame.
 */
#include "QBTSwitchClip.h"

#include "QBTElementValueSupport.h"
#include "QBTShapeElementLayers.h"
#include "VivuShapeLayer.h"
#include "ZWStyledOval.h"
#include "ZWStyledRect.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTSwitchClip, QBTClipBaseElement)

QBTSwitchClip::QBTSwitchClip() = default;
QBTSwitchClip::~QBTSwitchClip() = default;

void QBTSwitchClip::defineProperties(ZWClassInfo& info)
{
    using T = QBTSwitchClip;
    info.addProperty("updatesContentFromDataSlot", &T::updatesContentFromDataSlot, &T::setUpdatesContentFromDataSlot)
        .archived("QBT::updatesContentFromDataSlot")
        .inspectable();
    info.addProperty("savesContentToDataSlot", &T::savesContentToDataSlot, &T::setSavesContentToDataSlot)
        .archived("QBT::savesContentToDataSlot")
        .inspectable();
    // The slot is archived conditionally, since the node itself belongs to the project graph.
    info.addProperty("contentUpdateSourceDataSlot", &T::contentUpdateSourceDataSlot, &T::setContentUpdateSourceDataSlot)
        .archived("QBT::contentUpdateSourceDataSlot", ZWArchiveOption::Conditional);
}

void QBTSwitchClip::encodeWithCoder(ZWCoder& coder) const
{
    QBTClipBaseElement::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTSwitchClip::initWithCoder(ZWCoder& coder)
{
    return QBTClipBaseElement::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

QString QBTSwitchClip::contentUpdateSourceDataSlotName() const
{
    // A missing slot answers a null QString, which callers can tell apart from a slot whose name
    // is empty.
    return m_contentUpdateSourceDataSlot ? QBTNameOfObject(m_contentUpdateSourceDataSlot.get()) : QString();
}

void QBTSwitchClip::didCreateSubpatch()
{
    QBTShapeElementLayers::create(*this);
}

void QBTSwitchClip::setupOwnedLayersIfNeeded()
{
    QBTClipBaseElement::setupOwnedLayersIfNeeded();
    QBTShapeElementLayers::adoptRootLayerIfNeeded(*this);
}

std::shared_ptr<VivuShapeLayer> QBTSwitchClip::contentLayer() const
{
    return QBTShapeElementLayers::contentLayer(*this);
}

QSizeF QBTSwitchClip::sizeForScreenFormat(QBTMobileScreenFormat format)
{
    // The ratio of pixel densities turns format 5's pixels into the target format's. For format 5
    // itself the scale is 1 and the size is 102 × 62. A format with 1.5 times the density gets 153
    // × 93.
    const double scale = QBTMobileScreenFormatPixelsPerPoint(format) / QBTMobileScreenFormatPixelsPerPoint(5);
    return QSizeF(std::ceil(102 * scale), std::ceil(62 * scale));
}

void QBTSwitchClip::applySuggestedLayoutSize(const QSizeF&, QBTMobileScreenFormat format)
{
    // The suggested size is dropped, but the format is still passed on to the base.
    QBTClipBaseElement::applySuggestedLayoutSize(sizeForScreenFormat(format), format);
}

void QBTSwitchClip::applyLayoutFrame(const QRectF& frame)
{
    const QSizeF size = sizeAfterLayout();
    const double w = size.width();
    const double h = size.height();
    const ZWColor on = ZWColor::colorWithHTMLFormattedSRGBString(QStringLiteral("#4bd863"));
    // Each call fills one shape with the green and returns it as a generic shape pointer, so ovals
    // and the rectangle share this code.
    auto filled = [&on](const std::shared_ptr<ZWStyledRect>& shape, const KMRect& rect) -> ZWStyledShapePtr {
        shape->setKMRect(rect);
        shape->setFillStyle(ZWStyledShape::FillColor);
        shape->setFillColor(on);
        return shape;
    };
    // The caps are h × h circles at the two ends, and the bar runs from the left cap's centre for
    // w − h. Together they make a pill w wide. For 102 × 62 the caps sit at x 0 and 40 and the bar
    // spans 31 to 71.
    const ZWStyledShapePtr leftCap = filled(std::make_shared<ZWStyledOval>(), KMRect{0, 0, h, h});
    const ZWStyledShapePtr rightCap = filled(std::make_shared<ZWStyledOval>(), KMRect{w - h, 0, h, h});
    const ZWStyledShapePtr bar = filled(std::make_shared<ZWStyledRect>(), KMRect{h / 2, 0, w - h, h});
    auto knob = std::make_shared<ZWStyledOval>();
    // The knob sits inside the right cap with a 3-pixel inset on every side. For 102 × 62 it is 56
    // × 56 at (43, 3), which shows the switch in its on position.
    knob->setKMRect(KMRect{w - h + 3, 3, h - 6, h - 6});
    knob->setFillStyle(ZWStyledShape::FillColor);
    knob->setFillColor(ZWColor::white());
    knob->setStrokeStyle(ZWStyledShape::StrokeSolid);
    knob->setStrokeColor(ZWColor::colorWithWhite(0, 0.3));
    knob->setStrokeWidth(1.0);
    QBTShapeElementLayers::place(*this, {leftCap, rightCap, bar, knob}, frame);
    QBTClipBaseElement::applyLayoutFrame(frame);
}
