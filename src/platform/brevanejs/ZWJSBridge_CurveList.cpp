/*
 * Exposes a ZWCurveList and its style attributes to scripts as read-only properties. Segments are
 * converted on each read into maps of plain numbers and [x, y] lists, so scripts get fresh values
 * and cannot change the list through them. The style properties are registered from
 * styleAttributeKeys, and each one reads its own key from m_styleAttributes.
 */
#include "ZWJSBridge_CurveList.h"

#include "ZWCoder.h"
#include "ZWCurveList.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_CurveList, ZWJSBridgeObject)

namespace {

QVariantList pointList(const KMCurveSegment& segment, int index)
{
    // Each point becomes a two-number list [x, y].
    const QPointF p = ZWSegmentPoint(segment, index);
    return {p.x(), p.y()};
}

QVariantMap segmentMap(const KMCurveSegment& segment)
{
    // The type is passed as a double so that scripts see a plain number.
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

void ZWJSBridge_CurveList::defineProperties(ZWClassInfo& info)
{
    using T = ZWJSBridge_CurveList;
    info.addProperty("segmentCount", &T::segmentCount);
    info.addProperty("isClosed", &T::isClosed);
    info.addProperty("segments", &T::segments);
    info.addProperty("closingSegment", &T::closingSegment);
    // Each key gets a getter that captures it. A key missing from m_styleAttributes reads as an
    // empty QVariant.
    for (const QString& key : styleAttributeKeys())
        info.addProperty(key, [key](const ZWObject& o) { return static_cast<const T&>(o).m_styleAttributes.value(key); });
}

QStringList ZWJSBridge_CurveList::styleAttributeKeys()
{
    return {QStringLiteral("fillStyle"), QStringLiteral("strokeStyle"), QStringLiteral("strokeWidth"),
            QStringLiteral("fillColor"), QStringLiteral("strokeColor")};
}

double ZWJSBridge_CurveList::segmentCount() const
{
    return double(m_curveList->numberOfSegments());
}

bool ZWJSBridge_CurveList::isClosed() const
{
    return m_curveList->isClosed();
}

QVariantList ZWJSBridge_CurveList::segments() const
{
    QVariantList list;
    const qint64 n = m_curveList->numberOfSegments();
    const KMCurveSegment* segments = m_curveList->curveSegmentsArray();
    // Reserving n slots avoids regrowing the list while segments are appended.
    list.reserve(n);
    for (qint64 i = 0; i < n; ++i)
        list << segmentMap(segments[i]);
    return list;
}

QVariant ZWJSBridge_CurveList::closingSegment() const
{
    // An open or empty list answers the null marker instead of a segment.
    return m_curveList->isClosed() && m_curveList->numberOfSegments() > 0 ? QVariant(segmentMap(m_curveList->closingSegment()))
                                                                          : ZWNullValue();
}
