#pragma once

// Curve segments and their sampling.

#include "KMTypes.h"

// One segment of a curve list: its type and five points in this order — the end point, the first
// control point (the handle leaving the start), the second control point (the handle arriving at the
// end), a fourth point left zero, and the start point.
typedef struct _KMCurveSegment {
    uint64_t type;
    KMPoint pts[5];
} KMCurveSegment;

enum : uint64_t {
    kKMCurveSegment_Straight = 0,
    kKMCurveSegment_CubicBezier = 3,
    kKMCurveSegment_Hermite = 4, // control points set by the curve list
    kKMCurveSegment_Smooth = 6,  // cardinal spline; control points set by the curve list
};
// Point indexes in KMCurveSegment::pts.
enum : int {
    kKMCurveSegmentEnd = 0,
    kKMCurveSegmentControl1 = 1,
    kKMCurveSegmentControl2 = 2,
    kKMCurveSegmentStart = 4,
};

// Fills `count` points along the segment at evenly spaced parameters, the first at its start and the
// last at its end (count 1: the start). A straight segment gives points on its line; every other type
// is a cubic Bézier curve through its control points.
void KMCalcBezierCurve(const KMCurveSegment* segment, KMPoint* points, uint32_t count);
// The same for the Hermite kinds (4 and 6): a cubic Hermite curve whose end tangents are three times
// the handles (start → control 1, control 2 → end), which traces the same curve as the Bézier form.
void KMCalcHermiteCurve(const KMCurveSegment* segment, KMPoint* points, uint32_t count);
// The point at parameter u (clamped to 0…1).
KMPoint KMCalcCurvePointAtU(const KMCurveSegment* segment, double u);

// Cubic Bézier segments (type 3) along the arc of `radius` around `center` from `startAngle` to
// `endAngle` (radians; the arc runs the signed way from start to end, a full turn at most), each
// spanning at most a quarter turn. The caller frees the array with km_free. Null and a count of 0 for
// an empty arc.
KMCurveSegment* KMCreateBezierCurvesForArc(KMPoint center, double radius, double startAngle, double endAngle,
                                           uint32_t* count);
