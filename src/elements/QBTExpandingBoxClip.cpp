#include "QBTExpandingBoxClip.h"

#include "QBTScreenGuide.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTExpandingBoxClip, QBTClipBaseElement)

void QBTExpandingBoxClip::defineProperties(ZWClassInfo& info)
{
    using T = QBTExpandingBoxClip;
    info.addProperty("topPaddingInPoints", &T::topPaddingInPoints, &T::setTopPaddingInPoints)
        .archived("QBT::padding::top").whenMissing(2.0);
    info.addProperty("bottomPaddingInPoints", &T::bottomPaddingInPoints, &T::setBottomPaddingInPoints)
        .archived("QBT::padding::bottom").whenMissing(2.0);
    info.addProperty("leftPaddingInPoints", &T::leftPaddingInPoints, &T::setLeftPaddingInPoints)
        .archived("QBT::padding::left").whenMissing(2.0);
    info.addProperty("rightPaddingInPoints", &T::rightPaddingInPoints, &T::setRightPaddingInPoints)
        .archived("QBT::padding::right").whenMissing(2.0);
}

void QBTExpandingBoxClip::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTExpandingBoxClip::initWithCoder(ZWCoder& coder)
{
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

QPointF QBTExpandingBoxClip::computedOffsetForChildrenWithFormat(QBTMobileScreenFormat format) const
{
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    const QSizeF resolution = QBTMobileScreenFormatResolutionInPixels(format);
    // The guide's position and the rule's offset along one axis; a guide only counts in its direction.
    auto along = [&](quint64 edge, bool horizontalGuide) {
        const QBTLayoutRulePtr rule = priorityRuleForEdge(edge);
        if (!rule)
            return 0.0;
        double position = 0;
        if (rule->constrainer() == QBTLayoutConstrainerCustom) {
            const auto guide = std::dynamic_pointer_cast<QBTScreenGuide>(rule->customConstrainer());
            if (guide && guide->isParallelToXAxis() == horizontalGuide)
                position = guide->computedPositionForScreenFormat(format);
        }
        return position + rule->pixelOffsetForScreenFormat(format, resolution);
    };
    return QPointF(along(QBTLayoutEdgeLeft, false) + m_leftPaddingInPoints * ppp,
                   along(QBTLayoutEdgeTop, true) + m_topPaddingInPoints * ppp);
}
