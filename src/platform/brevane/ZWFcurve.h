#pragma once

#include "ZWCurveList.h"

#include <limits>
#include <optional>
#include <set>

class ZWFcurve;
using ZWFcurvePtr = std::shared_ptr<ZWFcurve>;

// An animation curve: segments in time order whose points are (time in seconds, value). Straight
// segments (type 0) interpolate linearly; curved ones (4, or any other non-zero type) follow their
// control points, read as a function of time (handles are kept within their segment's time span, so
// a curve never turns back in time).
//
// Points are numbered as vertices: point 0 is the start of segment 0, point i (i ≥ 1) the end of
// segment i − 1.
class ZWFcurve : public ZWCurveList {
    ZW_OBJECT(ZWFcurve, ZWCurveList)
public:
    static constexpr qint64 NotFound = std::numeric_limits<qint64>::max();

    explicit ZWFcurve(const QString& name = QString()) : m_name(name) {}

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // YES with the value at time x when a segment spans x (its ends included); NO before the first
    // point, after the last, in a gap between segments, for a curve without segments and for a
    // non-finite x. `y` may be null.
    bool getYValue(double* y, double x) const;
    std::optional<double> yValueAtX(double x) const;

    // The first segment whose time span holds x, or NotFound.
    qint64 indexOfSegmentContainingX(double x) const;
    // The point whose time falls on the same frame as x at `frameRate` (within half a frame), or
    // NotFound. A rate that is not above 0 counts as 24.
    qint64 indexOfPointAtX(double x, double frameRate) const;
    // Removes a point and keeps the curve joined: the first or last point takes its segment with it,
    // an inner point merges its two segments into one. The last point of a one-segment curve leaves a
    // zero-length segment at the other point; deleting that removes the segment.
    void deletePointAtIndex(qint64 index);
    // Recomputes the smooth handles around each given point (the segments on both sides of it and of
    // its neighbours).
    void updateAutoSmoothForPointSelection(const std::set<qint64>& pointIndexes);
    // Smooths the segments start … start + length − 1: curved segments become type 4 with automatic
    // handles (slopes from the neighbouring points, flat at the ends of the curve and at peaks and
    // troughs, so the curve does not overshoot its points); straight segments stay straight.
    void convertToFcurveStyleCardinalSegmentsInRange(qint64 start, qint64 length);
    // For an animation curve the automatic kinds get the handles described above.
    void setAutomaticControlPointsForCardinalSegments() override;

    QString description() const override;
    ZWObjectPtr copyObject() const override { return std::make_shared<ZWFcurve>(*this); }
    bool isEqual(const ZWObject& other) const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    ZWCurveListPtr _copyWithoutSegments() const override
    {
        return std::shared_ptr<ZWFcurve>(new ZWFcurve(*this, WithoutSegments{}));
    }
    ZWFcurve(const ZWFcurve& other, WithoutSegments tag) : ZWCurveList(other, tag), m_name(other.m_name) {}

private:
    QPointF pointAtIndex(qint64 index) const;
    double slopeAtPoint(qint64 index) const;
    void smoothSegment(qint64 index, bool changeType);

    QString m_name;
};
