/*
 * Builds an ellipse inside the shape's rectangle from four cubic curves, one per quarter, and
 * writes it out as canvas JavaScript or as Quartz drawing code.
 */
#include "ZWStyledOval.h"

#include "VivuNumberFormatting.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(ZWStyledOval, ZWStyledRect)

namespace {

// Handle length of a quarter ellipse, as a fraction of its radius.
constexpr double kEllipseHandle = 0.5522847498;

QString F(double v)
{
    return VivuStringFromKMFloat(v);
}

} // namespace

void ZWStyledOval::_createSegmentsForRect()
{
    const double x = m_rect.x, y = m_rect.y, w = m_rect.w, h = m_rect.h;
    const double rx = w / 2, ry = h / 2;
    const double cx = x + rx, cy = y + ry;
    // The handles run kx and ky along the tangent at each quarter point. For rect (0, 0, 100, 50):
    // rx is 50, ry is 25, kx ≈ 27.61 and ky ≈ 13.81, and the first segment runs from (50, 0) to
    // (100, 25).
    const double kx = kEllipseHandle * rx, ky = kEllipseHandle * ry;
    setRectSegments(
        {
            ZWCurveSegmentMake(SegmentBezier, {cx, y}, {x + w, cy}, {cx + kx, y}, {x + w, cy - ky}),
            ZWCurveSegmentMake(SegmentBezier, {x + w, cy}, {cx, y + h}, {x + w, cy + ky}, {cx + kx, y + h}),
            ZWCurveSegmentMake(SegmentBezier, {cx, y + h}, {x, cy}, {cx - kx, y + h}, {x, cy + ky}),
        },
        ZWCurveSegmentMake(SegmentBezier, {x, cy}, {cx, y}, {x, cy - ky}, {cx - kx, y}));
}

std::optional<QString> ZWStyledOval::writeCanvasJavaScriptCode() const
{
    // With no segments the result is an empty string, not none.
    if (numberOfSegments() == 0)
        return QString();
    const KMCurveSegment* segments = curveSegmentsArray();
    const QPointF start = ZWSegmentStart(segments[0]);
    QString text = ZWFormat(QStringLiteral("ctx.moveTo(%@, %@);\n"), F(start.x()), F(start.y()));
    auto curve = [](const KMCurveSegment& s) {
        const QPointF c1 = ZWSegmentControl1(s), c2 = ZWSegmentControl2(s), e = ZWSegmentEnd(s);
        return ZWFormat(QStringLiteral("ctx.bezierCurveTo(%@, %@, %@, %@, %@, %@);"), F(c1.x()), F(c1.y()),
                        F(c2.x()), F(c2.y()), F(e.x()), F(e.y()));
    };
    for (qint64 i = 0; i < numberOfSegments(); ++i)
        text += curve(segments[i]) + QLatin1Char('\n');
    // The closing segment is written last, with no newline after it.
    return text + curve(closingSegment());
}

std::optional<QString> ZWStyledOval::writeIOSQuartzCode() const
{
    // Quartz draws the ellipse from the rectangle itself, so the segments are not used here.
    return ZWFormat(QStringLiteral("CGContextAddEllipseInRect(ctx, CGRectMake(%@, %@, %@, %@));\n"), F(m_rect.x),
                    F(m_rect.y), F(m_rect.w), F(m_rect.h));
}
