/*
 * Evaluates and edits animation curves kept as ZWCurveList segments whose points are (time,
 * value). A time is mapped to the first segment that spans it, and that segment's cubic is solved
 * for the time by bisection. Points are addressed through pointAtIndex: the start of segment 0,
 * then each segment's end. Deleting a point keeps the segments joined. Every handle rewrite goes
 * through smoothSegment, which derives handles from neighbour slopes. The name is coded under its
 * own key after the base list's data.
 */
#include "ZWFcurve.h"

#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS(ZWFcurve, ZWCurveList)

namespace {
const QString kNameKey = QStringLiteral("ZWFcurve::name");

// One coordinate of a cubic Bézier at parameter u, in Bernstein form.
double cubic(double p0, double p1, double p2, double p3, double u)
{
    const double v = 1.0 - u;
    return p0 * v * v * v + p1 * 3 * v * v * u + p2 * 3 * v * u * u + p3 * u * u * u;
}

// The value of a segment at time x, x within the segment's span.
double valueOnSegment(const KMCurveSegment& s, double x)
{
    const double x0 = ZWSegmentStart(s).x(), x3 = ZWSegmentEnd(s).x();
    // A zero-width or reversed span has no time to solve for, so it answers the end value.
    if (!(x3 > x0))
        return ZWSegmentEnd(s).y();
    if (s.type == ZWCurveList::SegmentStraight)
        return ZWSegmentStart(s).y() + (ZWSegmentEnd(s).y() - ZWSegmentStart(s).y()) * (x - x0) / (x3 - x0);
    // Handles kept inside the time span make x(u) non-decreasing, so bisection finds the one u.
    const double x1 = std::clamp(ZWSegmentControl1(s).x(), x0, x3);
    // Only the x solve uses the clamped handles; the value below uses the stored handle y.
    // Example: x0 = 0, x1 = 1, x2 = 2, x3 = 3 gives x(u) = 3u, so x = 1.5 ends at u = 0.5.
    const double x2 = std::clamp(ZWSegmentControl2(s).x(), x0, x3);
    double lo = 0, hi = 1;
    // 64 halvings of 0 … 1 shrink the interval below double resolution.
    for (int i = 0; i < 64; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (cubic(x0, x1, x2, x3, mid) < x)
            lo = mid;
        else
            hi = mid;
    }
    const double u = 0.5 * (lo + hi);
    return cubic(ZWSegmentStart(s).y(), ZWSegmentControl1(s).y(), ZWSegmentControl2(s).y(), ZWSegmentEnd(s).y(), u);
}
} // namespace

qint64 ZWFcurve::indexOfSegmentContainingX(double x) const
{
    if (!std::isfinite(x))
        return NotFound;
    const KMCurveSegment* segments = curveSegmentsArray();
    for (qint64 i = 0; i < numberOfSegments(); ++i) {
        const double a = ZWSegmentStart(segments[i]).x(), b = ZWSegmentEnd(segments[i]).x();
        // min/max lets a reversed segment match too; on a shared end point the earlier segment
        // wins.
        if (std::min(a, b) <= x && x <= std::max(a, b))
            return i;
    }
    return NotFound;
}

bool ZWFcurve::getYValue(double* y, double x) const
{
    const qint64 index = indexOfSegmentContainingX(x);
    if (index == NotFound)
        return false;
    const double value = valueOnSegment(curveSegmentsArray()[index], x);
    if (y)
        *y = value;
    return true;
}

std::optional<double> ZWFcurve::yValueAtX(double x) const
{
    double y = 0;
    if (!getYValue(&y, x))
        return std::nullopt;
    return y;
}

QPointF ZWFcurve::pointAtIndex(qint64 index) const
{
    const KMCurveSegment* segments = curveSegmentsArray();
    // Expects a non-empty list and index 0 … numberOfSegments.
    return index == 0 ? ZWSegmentStart(segments[0]) : ZWSegmentEnd(segments[index - 1]);
}

qint64 ZWFcurve::indexOfPointAtX(double x, double frameRate) const
{
    const qint64 n = numberOfSegments();
    if (n == 0 || !std::isfinite(x))
        return NotFound;
    const double rate = (std::isfinite(frameRate) && frameRate > 0) ? frameRate : 24.0;
    // Both times are compared as whole frames: x = 1.02 at 24 gives frame 24 (24.48 rounded),
    // which matches a point at 1.0.
    const long long frame = std::llround(x * rate);
    // i runs to n inclusive because n segments have n + 1 points.
    for (qint64 i = 0; i <= n; ++i) {
        const double px = pointAtIndex(i).x();
        if (std::isfinite(px) && std::llround(px * rate) == frame)
            return i;
    }
    return NotFound;
}

void ZWFcurve::deletePointAtIndex(qint64 index)
{
    const qint64 n = numberOfSegments();
    // The limit is the point count n + 1; an empty list has no points, so every index is refused.
    if (!checkIndex(index, n == 0 ? 0 : n + 1, ZW_METHOD_NAME))
        return;
    if (n == 1) {
        KMCurveSegment s = curveSegmentsArray()[0];
        if (ZWSamePoint(ZWSegmentStart(s), ZWSegmentEnd(s))) {
            deleteSegmentAtIndex(0);
            return;
        }
        // The remaining point is the other end, kept as a zero-length straight segment.
        const QPointF keep = index == 0 ? ZWSegmentEnd(s) : ZWSegmentStart(s);
        const KMCurveSegment point = ZWCurveSegmentMake(SegmentStraight, keep, keep);
        setSegment(point, 0);
        return;
    }
    if (index == 0) {
        deleteSegmentAtIndex(0);
        return;
    }
    if (index == n) {
        deleteSegmentAtIndex(n - 1);
        return;
    }
    const KMCurveSegment a = curveSegmentsArray()[index - 1];
    const KMCurveSegment b = curveSegmentsArray()[index];
    // The merged segment keeps a's start and first handle and takes b's end and second handle.
    KMCurveSegment merged = a;
    ZWSetSegmentEnd(merged, ZWSegmentEnd(b));
    ZWSetSegmentControl2(merged, ZWSegmentControl2(b));
    const bool mixed = (a.type == SegmentStraight) != (b.type == SegmentStraight);
    // A straight first half would leave a straight merge over b's curve, so it takes b's type.
    if (a.type == SegmentStraight)
        merged.type = b.type;
    setSegment(merged, index - 1);
    deleteSegmentAtIndex(index);
    if (mixed)
        smoothSegment(index - 1, false); // one side had no handle to keep
}

double ZWFcurve::slopeAtPoint(qint64 index) const
{
    const qint64 n = numberOfSegments();
    // Point 0 and point n get slope 0, so the curve starts and ends flat.
    if (index <= 0 || index >= n)
        return 0; // flat at both ends
    const QPointF prev = pointAtIndex(index - 1), cur = pointAtIndex(index), next = pointAtIndex(index + 1);
    // A point at or beyond both neighbours is an extremum and gets slope 0, so the curve does not
    // overshoot it.
    const bool peak = cur.y() >= prev.y() && cur.y() >= next.y();
    const bool trough = cur.y() <= prev.y() && cur.y() <= next.y();
    const double dx = next.x() - prev.x();
    if (peak || trough || !(dx > 0))
        return 0;
    return (next.y() - prev.y()) / dx;
}

void ZWFcurve::smoothSegment(qint64 index, bool changeType)
{
    KMCurveSegment s = curveSegmentsArray()[index];
    if (s.type == SegmentStraight)
        return;
    if (changeType)
        s.type = SegmentHermite;
    // Handles sit one third of the span in from each end, which keeps their x inside the span.
    // Example: start (0, 0), end (3, 3) and both slopes 1 give handles (1, 1) and (2, 2).
    const double third = (ZWSegmentEnd(s).x() - ZWSegmentStart(s).x()) / 3.0;
    ZWSetSegmentControl1(s, ZWSegmentStart(s) + QPointF(third, slopeAtPoint(index) * third));
    ZWSetSegmentControl2(s, ZWSegmentEnd(s) - QPointF(third, slopeAtPoint(index + 1) * third));
    setSegment(s, index);
}

void ZWFcurve::convertToFcurveStyleCardinalSegmentsInRange(qint64 start, qint64 length)
{
    const qint64 n = numberOfSegments();
    // Excluding the minimum keeps -start below from overflowing.
    if (length <= 0 || start >= n || start == std::numeric_limits<qint64>::min())
        return;
    if (start < 0) {
        // A negative start drops the part before 0: start = −2 and length = 5 become 0 and 3.
        if (length <= -start)
            return;
        length -= -start;
        start = 0;
    }
    // Comparing against n − start avoids overflowing start + length.
    const qint64 end = length >= n - start ? n : start + length;
    for (qint64 i = start; i < end; ++i)
        smoothSegment(i, true);
}

void ZWFcurve::setAutomaticControlPointsForCardinalSegments()
{
    for (qint64 i = 0; i < numberOfSegments(); ++i) {
        if (isAutomaticSegmentType(curveSegmentsArray()[i].type))
            smoothSegment(i, false);
    }
}

void ZWFcurve::updateAutoSmoothForPointSelection(const std::set<qint64>& pointIndexes)
{
    std::set<qint64> segments;
    for (qint64 point : pointIndexes) {
        // Handles of segments p − 2 … p + 1 use the slopes at p − 1, p and p + 1, and each of
        // those slopes depends on point p.
        for (qint64 i = point - 2; i <= point + 1; ++i) {
            if (i >= 0 && i < numberOfSegments())
                segments.insert(i);
        }
    }
    for (qint64 i : segments)
        smoothSegment(i, false);
}

QString ZWFcurve::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p '%@', %ld segments>"), className(), static_cast<const void*>(this), m_name,
                    numberOfSegments());
}

bool ZWFcurve::isEqual(const ZWObject& other) const
{
    const auto* o = dynamic_cast<const ZWFcurve*>(&other);
    return o && o->m_name == m_name && ZWCurveList::isEqual(other);
}

void ZWFcurve::encodeWithCoder(ZWCoder& coder) const
{
    ZWCurveList::encodeWithCoder(coder);
    coder.encodeString(m_name, kNameKey);
}

bool ZWFcurve::initWithCoder(ZWCoder& coder)
{
    if (!ZWCurveList::initWithCoder(coder))
        return false;
    // An archive without a name decodes to an empty name.
    m_name = coder.containsValueForKey(kNameKey) ? coder.decodeString(kNameKey) : QString();
    return true;
}
