#pragma once

#include "ZWColor.h"
#include "ZWObject.h"

#include <QList>
#include <QPointF>

class QPainter;
class QPainterPath;
class QRectF;
typedef struct _cairo_pattern cairo_pattern_t;

class ZWGradient;
using ZWGradientPtr = std::shared_ptr<ZWGradient>;

// A colour gradient: a kind (0 linear, 1 radial) and colour stops ordered by position (0 … 1).
class ZWGradient : public ZWObject {
    ZW_OBJECT(ZWGradient, ZWObject)
public:
    enum : qint64 { Linear = 0, Radial = 1 };

    ZWGradient() = default;
    // Stops in the given order (positions clamped to 0 … 1, then sorted; equal positions keep their
    // order). The lists are paired up to the shorter one.
    ZWGradient(const QList<ZWColor>& colors, const QList<double>& positions, qint64 type = Linear);

    // Two stops, at 0 and 1, of the linear kind.
    static ZWGradientPtr gradientWithBeginningColor(const ZWColor& begin, const ZWColor& end);
    // A new gradient: this one with one more stop (after any stop at the same position).
    ZWGradientPtr gradientByAddingColorStop(const ZWColor& color, double position) const;

    qint64 gradientType() const { return m_type; }
    void setGradientType(qint64 type) { m_type = type; }

    qint64 numberOfColorStops() const { return m_stops.size(); }
    // No colour (and a log line) for an index out of range.
    ZWColor colorStopAtIndex(qint64 index) const;
    // 0 (and a log line) for an index out of range.
    double positionOfColorStopAtIndex(qint64 index) const;

    // New cairo patterns carrying the stops (sRGB components); the caller owns the pattern and
    // releases it with cairo_pattern_destroy.
    cairo_pattern_t* createLinearCairoPatternFromPoint(const QPointF& from, const QPointF& to) const;
    cairo_pattern_t* createRadialCairoPatternFromPoint(const QPointF& from, const QPointF& to, double radius1,
                                                      double radius2) const;

    // Fill with the gradient running across the rectangle / the path's bounds at `angle` degrees
    // (0: left to right, 90: bottom to top on screen). A radial gradient runs from the centre to the
    // farthest corner and ignores the angle.
    void fillRect(QPainter& painter, const QRectF& rect, double angle) const;
    void fillBezierPath(QPainter& painter, const QPainterPath& path, double angle) const;

    QString description() const override;
    ZWObjectPtr copyObject() const override { return std::make_shared<ZWGradient>(*this); }
    bool isEqual(const ZWObject& other) const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    struct Stop {
        ZWColor color;
        double position = 0;
    };
    void insertStop(const ZWColor& color, double position);
    void addStopsToPattern(cairo_pattern_t* pattern) const;

    qint64 m_type = Linear;
    QList<Stop> m_stops;
};
