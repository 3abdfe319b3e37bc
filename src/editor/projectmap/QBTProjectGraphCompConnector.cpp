/*
 * Paints the connectors of the project map. setTypeKey stores the input's type key and picks the
 * colours and the gradient setting from it. getStartEndControlPoints places the curve between the
 * two ports, and arrows() turns those points into chevron transforms; boundingRect uses them to
 * widen the bounds and drawInPath to paint the heads. drawInPath lowers the end colour's alpha for
 * connectors longer than kFadeLength and puts the colour back before it returns, so the fade never
 * builds up across paints. A nested connector has empty bounds and shape, and its drawInPath
 * paints nothing.
 */
#include "QBTProjectGraphCompConnector.h"

#include "EDUICompNodeView.h"
#include "QBTFragment.h"
#include "QBTMapGeometry.h"
#include "QBTProjectConnectionTypes.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// Ends closer than this in x and in y carry no arrow head.
constexpr double kArrowlessReach = 0.8;

QColor nestedColor()
{
    return QColor::fromRgbF(0.44f, 0.9f, 0.82f, 0.85f);
}

// The four points of the curve in the map's y-up coordinates.
struct CurvePoints {
    QPointF start, end, control1, control2;
};

// The average of two colours, component by component (beyond 0 … 1 where they are).
QColor average(const QColor& a, const QColor& b)
{
    return QColor::fromRgbF((a.redF() + b.redF()) / 2, (a.greenF() + b.greenF()) / 2, (a.blueF() + b.blueF()) / 2,
                            (a.alphaF() + b.alphaF()) / 2);
}

const QPainterPath& chevron()
{
    // Built once and shared by every head: an open polyline with its tip at the origin, stroked
    // and never filled.
    static const QPainterPath path = [] {
        QPainterPath p(QPointF(-4.5, 5.5));
        p.lineTo(0, 0);
        p.lineTo(4.5, 5.5);
        return p;
    }();
    return path;
}

} // namespace

void QBTProjectGraphCompConnector::setTypeKey(const QString& key)
{
    m_typeKey = key;
    setUseConnectorGradientStroke(true);
    // Nested links use one colour at both ends, so the gradient switched on just above is switched
    // off again.
    if (key == kQBTProjectConnectionType_Nested) {
        setStartColor(nestedColor());
        setEndColor(nestedColor());
        setUseConnectorGradientStroke(false);
    } else if (key == kQBTProjectConnectionType_DataSource) {
        setStartColor(QColor::fromRgbF(1.0f, 0.58f, 0.41f, 0.98f));
        setEndColor(QColor::fromRgbF(1.0f, 0.5f, 0.38f, 0.8f));
    } else {
        setStartColor(QColor::fromRgbF(0.1f, 0.15f, 0.3f, 0.65f));
        // Kept as computed: the blue goes beyond 1 and is clamped only where it is painted.
        setEndColor(QColor::fromRgbF(0.07f * 1.5f, 0.56f * 1.5f, 0.76f * 1.5f, 0.85f));
    }
    // The key decides whether the bounds are empty and whether arrow heads widen them, so the
    // scene is told before the bounds change.
    prepareGeometryChange();
}

void QBTProjectGraphCompConnector::connectFrom(EDUICompOutputView* output, EDUICompInputView* input)
{
    EDUICompConnector::connectFrom(output, input);
    // Reapplying the stored key puts its colours back over whatever the base join set, and its
    // prepareGeometryChange accounts for arrow heads that now have both ports to hang on.
    setTypeKey(m_typeKey);
}

bool QBTProjectGraphCompConnector::isBacklinked() const
{
    // Without both ports there is no pair of screens to compare.
    if (!m_fromOutput || !m_toInput)
        return false;
    auto* source = dynamic_cast<QBTFragment*>(m_fromOutput->nodeView()->node().get());
    const auto* target = dynamic_cast<const QBTFragment*>(m_toInput->nodeView()->node().get());
    if (!source || !target)
        return false;
    // An empty optional counts as no back links.
    const std::optional<QSet<QBTFragment*>>& backLinked = target->backLinkedFragments();
    return backLinked && backLinked->contains(source);
}

bool QBTProjectGraphCompConnector::isGoToConnection() const
{
    // An empty key counts as navigation, so a connector whose key was never set draws like a go-to
    // link.
    return m_typeKey.isEmpty() || m_typeKey == kQBTProjectConnectionType_GoTo || m_typeKey == QLatin1String("id");
}

double QBTProjectGraphCompConnector::defaultLineWidth() const
{
    // Data source and nested connectors are 0.75 wide; navigation links are 1.6, or 3 when the
    // target links back.
    if (!isGoToConnection())
        return 0.75;
    return isBacklinked() ? 3 : 1.6;
}

QFont QBTProjectGraphCompConnector::noteTextAttributes() const
{
    static const QFont font = [] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        f.setPointSizeF(9);
        f.setBold(true);
        return f;
    }();
    return font;
}

void QBTProjectGraphCompConnector::getStartEndControlPoints(QPointF& start, QPointF& end, QPointF& control1,
                                                            QPointF& control2) const
{
    // Each end falls back to the scene origin when its port is missing. The start sits 8 right of
    // the output port's left edge and 1 below its bottom; the end 8 right and 10 up inside the
    // input port.
    start = m_fromOutput ? m_fromOutput->mapToScene(
                               QBTMapPointFromYUpInRect(QPointF(8, -1), m_fromOutput->boundingRect()))
                         : QPointF();
    end = m_toInput ? m_toInput->mapToScene(QBTMapPointFromYUpInRect(QPointF(8, 10), m_toInput->boundingRect()))
                    : QPointF();
    // The y distances are fractions of the way, the same whichever way y grows.
    control1 = QPointF(start.x() + std::abs(end.x() - start.x()) * 0.05, start.y() + (end.y() - start.y()) * 0.3);
    // The controls sit at 30 % and 70 % of the y distance, nudged by 5 % of the x distance:
    // control1 always to the right of start, control2 towards start. From (0, 0) to (100, 200):
    // control1 (5, 60), control2 (95, 140); from (100, 0) to (0, 200): control1 (105, 60),
    // control2 (5, 140).
    control2 = QPointF(end.x() - (end.x() - start.x()) * 0.05, start.y() + (end.y() - start.y()) * 0.7);
}

QTransform QBTProjectGraphCompConnector::arrowTransform(const QPointF& start, const QPointF& farPoint, double startD,
                                                        double rotateOffset)
{
    const double a = start.x();
    const double b = start.y();
    const double c = farPoint.x();
    const double d = farPoint.y();
    // h is the head's tilt in degrees, 3 % of startD held to ±30: a startD of 100 tilts the head
    // by 3°.
    double h = std::clamp(0.03 * startD, -30.0, 30.0);
    double l = 0;
    // Only with more than 3 in y: s is the x run per unit of y, and o exceeds 1 once |s| drops
    // below 0.3, then multiplies the tilt, at most by 1.8. For s = 0.1, o ≈ 3.15, so h grows by
    // 1.8 and the head moves s / −4 = −0.025 in x. With |s| at or below 0.005, o is 1 and the tilt
    // stays.
    if (std::abs(b - d) > 3) {
        const double s = (a - c) / (b - d);
        const double m = std::abs(s) / 0.5;
        const double o = m > 0.01 ? std::log(m) / std::log(0.6) : 1;
        l = s / -4;
        if (o > 1)
            h = std::min(o, 1.8) * h;
    }
    // A start that is not at least 2 right of the far point moves one unit right.
    if (a - c < 2)
        l += 1;
    // y-up map coordinates shown in the scene as (x, −y).
    QTransform transform;
    // Applied to a point in reverse order: the chevron turns by rotateOffset − h, moves to (a + l,
    // b − 1) and is then flipped into the scene's y-down space; a rotateOffset of 180 points it
    // the other way.
    transform.scale(1, -1);
    transform.translate(a + l, b - 1);
    transform.rotate(rotateOffset - h);
    return transform;
}

QList<QBTProjectGraphCompConnector::Arrow> QBTProjectGraphCompConnector::arrows() const
{
    QList<Arrow> result;
    // Data source and nested links, and connectors missing a port, carry no heads.
    if (m_typeKey == kQBTProjectConnectionType_Nested || !isGoToConnection() || !m_fromOutput || !m_toInput)
        return result;
    QPointF start, end, control1, control2;
    getStartEndControlPoints(start, end, control1, control2);
    if (std::abs(start.x() - end.x()) <= kArrowlessReach && std::abs(start.y() - end.y()) <= kArrowlessReach)
        return result;
    const bool backLinked = isBacklinked();
    const double width = backLinked ? 1.6 : 0.95;
    // Both ends are taken into map coordinates; the start is dropped one unit more.
    const QPointF upStart = QBTMapCenterPointFromScenePoint(start) - QPointF(0, 1);
    const QPointF upEnd = QBTMapCenterPointFromScenePoint(end);
    // The output's head tilts by the x gap to control2; the input's head, added only when the
    // screens link back, is turned round, tilted by the x gap from control1 and drawn in soft
    // light.
    result.append({arrowTransform(upStart, upEnd, control2.x() - start.x(), 0), width, false});
    if (backLinked)
        result.append({arrowTransform(upEnd, upStart, end.x() - control1.x(), 180), width, true});
    return result;
}

QRectF QBTProjectGraphCompConnector::boundingRect() const
{
    // Empty, so a nested link claims no scene area.
    if (m_typeKey == kQBTProjectConnectionType_Nested)
        return QRectF();
    QRectF bounds = EDUICompConnector::boundingRect();
    for (const Arrow& arrow : arrows()) {
        // Each head's bounds grow by its line width plus 1, so the stroked chevron with its mitred
        // tip stays inside.
        const double reach = arrow.lineWidth + 1;
        bounds |= arrow.transform.map(chevron()).boundingRect().adjusted(-reach, -reach, reach, reach);
    }
    return bounds;
}

QPainterPath QBTProjectGraphCompConnector::shape() const
{
    return m_typeKey == kQBTProjectConnectionType_Nested ? QPainterPath() : EDUICompConnector::shape();
}

void QBTProjectGraphCompConnector::drawArrow(QPainter& painter, const Arrow& arrow, const QColor& color) const
{
    painter.save();
    // Combined with the painter's current transform, so the head lands in the connector's
    // coordinates; save and restore keep this transform and the pen from reaching later drawing.
    painter.setTransform(arrow.transform, true);
    painter.setPen(QPen(EDUIPaintableColor(color), arrow.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevron());
    painter.restore();
}

void QBTProjectGraphCompConnector::drawInPath(QPainter& painter, const QPainterPath& path, const QRectF& visibleRect,
                                              bool noteVisible)
{
    // A stencil's link to its screen is drawn behind the blocks by the map.
    if (m_typeKey == kQBTProjectConnectionType_Nested)
        return;
    painter.save();
    QPointF start, end, control1, control2;
    getStartEndControlPoints(start, end, control1, control2);
    const double length = std::hypot(end.x() - start.x(), end.y() - start.y());
    // Only this paint uses the faded colour: the original is put back at the end, so the fade
    // never compounds.
    const QColor rememberedEnd = m_endColor;
    if (length > kFadeLength) {
        // fade = ((length − 300) / visible height × 0.9)^0.3, and alpha loses that share but stays
        // at 0.1 or more. Length 500 in a view 600 high: 0.3^0.3 ≈ 0.70, so an alpha of 0.85 drops
        // to about 0.26.
        const double fade = std::pow((length - kFadeLength) / visibleRect.height() * 0.9, 0.3);
        const double alpha = m_endColor.alphaF();
        m_endColor.setAlphaF(float(std::max(0.1, alpha - alpha * fade)));
    }
    EDUICompConnector::drawInPath(painter, path, visibleRect, noteVisible);
    const QList<Arrow> heads = arrows();
    if (!heads.isEmpty()) {
        // The output's head takes the average of both colours; the input's head takes the faded
        // end colour.
        drawArrow(painter, heads.first(), average(m_startColor, m_endColor));
        if (heads.size() > 1) {
            painter.save();
            painter.setCompositionMode(QPainter::CompositionMode_SoftLight);
            drawArrow(painter, heads.at(1), m_endColor);
            painter.restore();
        }
    }
    m_endColor = rememberedEnd;
    painter.restore();
}
