#include "ZWJSBridge_CurveList.h"

#include "ZWCoder.h"
#include "ZWCurveList.h"

ZW_DEFINE_CLASS(ZWJSBridge_CurveList, ZWJSBridgeObject)

namespace {

QVariantList pointList(const KMCurveSegment& segment, int index)
{
    const QPointF p = ZWSegmentPoint(segment, index);
    return {p.x(), p.y()};
}

QVariantMap segmentMap(const KMCurveSegment& segment)
{
    return {{QStringLiteral("type"), double(segment.type)},
            {QStringLiteral("start"), pointList(segment, kKMCurveSegmentStart)},
            {QStringLiteral("controlPoint1"), pointList(segment, kKMCurveSegmentControl1)},
            {QStringLiteral("controlPoint2"), pointList(segment, kKMCurveSegmentControl2)},
            {QStringLiteral("point4"), pointList(segment, 3)},
            {QStringLiteral("end"), pointList(segment, kKMCurveSegmentEnd)}};
}

} // namespace

ZWJSBridge_CurveList::ZWJSBridge_CurveList(ZWJSContext* context, ZWObject* owner, std::shared_ptr<ZWCurveList> curveList,
                                           QVariantMap styleAttributes)
    : ZWJSBridgeObject(context, owner), m_curveList(curveList ? std::move(curveList) : std::make_shared<ZWCurveList>()),
      m_styleAttributes(std::move(styleAttributes))
{
}

ZWJSBridge_CurveList::~ZWJSBridge_CurveList() = default;

QStringList ZWJSBridge_CurveList::styleAttributeKeys()
{
    return {QStringLiteral("fillStyle"), QStringLiteral("strokeStyle"), QStringLiteral("strokeWidth"),
            QStringLiteral("fillColor"), QStringLiteral("strokeColor")};
}

QStringList ZWJSBridge_CurveList::objectPropertyNames() const
{
    return ZWJSBridgeObject::objectPropertyNames() << QStringLiteral("segmentCount") << QStringLiteral("isClosed")
                                                   << QStringLiteral("segments") << QStringLiteral("closingSegment")
                                                   << styleAttributeKeys();
}

QVariant ZWJSBridge_CurveList::scriptPropertyValue(const QString& name)
{
    if (name == QLatin1String("segmentCount"))
        return double(m_curveList->numberOfSegments());
    if (name == QLatin1String("isClosed"))
        return m_curveList->isClosed();
    if (name == QLatin1String("segments")) {
        QVariantList list;
        const qint64 n = m_curveList->numberOfSegments();
        const KMCurveSegment* segments = m_curveList->curveSegmentsArray();
        list.reserve(n);
        for (qint64 i = 0; i < n; ++i)
            list << segmentMap(segments[i]);
        return list;
    }
    if (name == QLatin1String("closingSegment"))
        return m_curveList->isClosed() && m_curveList->numberOfSegments() > 0 ? QVariant(segmentMap(m_curveList->closingSegment()))
                                                                              : ZWNullValue();
    if (styleAttributeKeys().contains(name))
        return m_styleAttributes.value(name);
    return ZWJSBridgeObject::scriptPropertyValue(name);
}
