/*
 * Builds a styled shape from straight segments between consecutive points, closing it on request.
 */
#include "RenderTestSupport.h"

#include "ZWCurveList.h"

ZWStyledShapePtr RenderTestPolyline(const QList<QPointF>& points, bool closed)
{
    auto shape = std::make_shared<ZWStyledShape>();
    // Starting at index 1 pairs each point with the one before it, so zero or one point gives an
    // empty shape.
    for (qsizetype i = 1; i < points.size(); ++i) {
        const KMCurveSegment s = ZWCurveSegmentMake(ZWCurveList::SegmentStraight, points[i - 1], points[i]);
        shape->insertSegments(&s, 1, shape->numberOfSegments());
    }
    if (closed)
        shape->close();
    return shape;
}
