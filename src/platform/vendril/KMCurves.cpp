/*
 * Samples curve segments and builds arcs out of cubic Bézier segments. Every sampler goes through
 * pointAt. It returns the exact end points outside the open interval, interpolates a straight
 * segment linearly, and evaluates any other type as a cubic. That cubic is in Bernstein form, or
 * in Hermite form with tangents three times the handles. The arc builder splits a sweep into equal
 * pieces of at most a quarter turn.
 */
#include "KMCurves.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

KMPoint bezier(const KMPoint& p0, const KMPoint& p1, const KMPoint& p2, const KMPoint& p3, double t)
{
    const double u = 1 - t;
    // These are the Bernstein weights; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    return KMPoint{b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y};
}

KMPoint hermite(const KMPoint& p0, const KMPoint& m0, const KMPoint& p1, const KMPoint& m1, double t)
{
    const double t2 = t * t, t3 = t2 * t;
    const double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    return KMPoint{h00 * p0.x + h10 * m0.x + h01 * p1.x + h11 * m1.x, h00 * p0.y + h10 * m0.y + h01 * p1.y + h11 * m1.y};
}

KMPoint pointAt(const KMCurveSegment& s, double t, bool asHermite)
{
    const KMPoint& start = s.pts[kKMCurveSegmentStart];
    const KMPoint& end = s.pts[kKMCurveSegmentEnd];
    // Returning the stored end points exactly lets adjacent segments meet without rounding error.
    if (t <= 0)
        return start;
    if (t >= 1)
        return end;
    if (s.type == kKMCurveSegment_Straight)
        return KMPoint{start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t};
    const KMPoint& c1 = s.pts[kKMCurveSegmentControl1];
    const KMPoint& c2 = s.pts[kKMCurveSegmentControl2];
    if (asHermite) {
        const KMPoint m0{3 * (c1.x - start.x), 3 * (c1.y - start.y)};
        const KMPoint m1{3 * (end.x - c2.x), 3 * (end.y - c2.y)};
        return hermite(start, m0, end, m1, t);
    }
    return bezier(start, c1, c2, end, t);
}

void sample(const KMCurveSegment* segment, KMPoint* points, uint32_t count, bool asHermite)
{
    if (!segment || !points || count == 0)
        return;
    if (count == 1) {
        points[0] = segment->pts[kKMCurveSegmentStart];
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        points[i] = pointAt(*segment, double(i) / double(count - 1), asHermite);
}

} // namespace

void KMCalcBezierCurve(const KMCurveSegment* segment, KMPoint* points, uint32_t count)
{
    sample(segment, points, count, false);
}

void KMCalcHermiteCurve(const KMCurveSegment* segment, KMPoint* points, uint32_t count)
{
    sample(segment, points, count, true);
}

KMPoint KMCalcCurvePointAtU(const KMCurveSegment* segment, double u)
{
    if (!segment)
        return KMZeroPoint;
    // std::clamp would pass NaN through unchanged, so NaN is taken as the start.
    if (std::isnan(u))
        u = 0;
    return pointAt(*segment, std::clamp(u, 0.0, 1.0), false);
}

KMCurveSegment* KMCreateBezierCurvesForArc(KMPoint center, double radius, double startAngle, double endAngle,
                                           uint32_t* count)
{
    if (count)
        *count = 0;
    double sweep = endAngle - startAngle;
    if (!std::isfinite(sweep) || !std::isfinite(radius) || !std::isfinite(center.x) || !std::isfinite(center.y) ||
        sweep == 0.0 || radius == 0.0)
        return nullptr;
    const double fullTurn = 2 * M_PI;
    sweep = std::clamp(sweep, -fullTurn, fullTurn);
    // Example: a sweep of π gives 2 segments, and a sweep of 3 radians gives ceil(1.91) = 2. The
    // epsilon keeps a quarter turn that rounds slightly above π/2 to one segment.
    const uint32_t n = uint32_t(std::max(1.0, std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-12)));
    // The zeroed memory leaves the unused fourth point of each segment at zero.
    auto* segments = static_cast<KMCurveSegment*>(KMMemCalloc(n, sizeof(KMCurveSegment)));
    if (!segments)
        return nullptr;
    const double step = sweep / n;
    // This is the handle length, as a fraction of the radius, for a cubic that follows an arc of
    // one step. A quarter turn gives about 0.5523. A negative sweep makes k negative, which turns
    // the handles the other way.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    for (uint32_t i = 0; i < n; ++i) {
        const double a0 = startAngle + step * i;
        // The last end comes straight from startAngle + sweep, so summed steps never fall short of
        // the end angle.
        const double a1 = i + 1 == n ? startAngle + sweep : a0 + step;
        const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        KMCurveSegment& seg = segments[i];
        seg.type = kKMCurveSegment_CubicBezier;
        seg.pts[kKMCurveSegmentStart] = KMPoint{center.x + radius * c0, center.y + radius * s0};
        seg.pts[kKMCurveSegmentEnd] = KMPoint{center.x + radius * c1, center.y + radius * s1};
        seg.pts[kKMCurveSegmentControl1] = KMPoint{center.x + radius * (c0 - k * s0), center.y + radius * (s0 + k * c0)};
        seg.pts[kKMCurveSegmentControl2] = KMPoint{center.x + radius * (c1 + k * s1), center.y + radius * (s1 - k * c1)};
    }
    if (count)
        *count = n;
    return segments;
}
