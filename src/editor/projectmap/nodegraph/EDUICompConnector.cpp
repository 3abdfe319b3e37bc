/*
 * Draws a connection between an output port and an input port as a stroked cubic curve over a
 * shadow, with an optional note box. connectFrom, setNote and setNotePosition rebuild the cached
 * path and shadow through updateGeometry, because they change the shape or bounds. The colour and
 * gradient setters only schedule a repaint. boundingRect and drawInPath work out the note's box
 * the same way from the path, so the two must stay in step. The curve stays where it is until
 * updateGeometry runs again after a port moves.
 */
#include "EDUICompConnector.h"

#include "EDUICompNodeView.h"
#include "EDUIShadowedPath.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

// Only extended-RGB colours can hold components outside 0 … 1, so other specs come back unchanged;
// a red of 1.3 is painted as 1.0.
QColor EDUIPaintableColor(const QColor& color)
{
    if (color.spec() != QColor::ExtendedRgb)
        return color;
    const auto unit = [](float component) { return std::clamp(component, 0.0f, 1.0f); };
    return QColor::fromRgbF(unit(color.redF()), unit(color.greenF()), unit(color.blueF()), unit(color.alphaF()));
}

// The end colour starts equal to the start colour, so turning the gradient on without setting an
// end colour still gives a flat stroke.
EDUICompConnector::EDUICompConnector()
    : m_startColor(QColor::fromRgbF(0.35f, 0.45f, 0.6f, 0.9f)), m_endColor(m_startColor)
{
    setZValue(kZValue);
}

EDUICompConnector::~EDUICompConnector() = default;

// Either port may be null; that end of the curve then sits at the scene origin.
void EDUICompConnector::connectFrom(EDUICompOutputView* output, EDUICompInputView* input)
{
    m_fromOutput = output;
    m_toInput = input;
    updateGeometry();
}

void EDUICompConnector::setStartColor(const QColor& color)
{
    m_startColor = color;
    update();
}

void EDUICompConnector::setEndColor(const QColor& color)
{
    m_endColor = color;
    update();
}

void EDUICompConnector::setUseConnectorGradientStroke(bool gradient)
{
    m_useGradient = gradient;
    update();
}

void EDUICompConnector::setNote(const QString& note)
{
    m_note = note;
    updateGeometry();
}

// A position of 1.4 becomes 1 (the input end); a position of −0.2 becomes 0 (the output end).
void EDUICompConnector::setNotePosition(double position)
{
    m_notePosition = std::clamp(position, 0.0, 1.0);
    updateGeometry();
}

QFont EDUICompConnector::noteTextAttributes() const
{
    QFont font;
    font.setPixelSize(10);
    return font;
}

// Each control point is pushed horizontally by half the x distance, but by at least 40. With start
// (0,0) and end (200,50): reach 100, controls (100,0) and (100,50). With end (−30,10): reach
// max(40,15) = 40, so the curve loops out right and back in from the left.
void EDUICompConnector::getStartEndControlPoints(QPointF& start, QPointF& end, QPointF& control1, QPointF& control2) const
{
    start = m_fromOutput ? m_fromOutput->anchorInScene() : QPointF();
    end = m_toInput ? m_toInput->anchorInScene() : QPointF();
    const double reach = std::max(40.0, std::abs(end.x() - start.x()) / 2);
    control1 = start + QPointF(reach, 0);
    control2 = end - QPointF(reach, 0);
}

// prepareGeometryChange must come before m_path changes so the scene drops the old bounds. The
// shadow is rebuilt here so overrides of the shadow colour and opacity hooks take effect; its
// alpha is the proposed opacity.
void EDUICompConnector::updateGeometry()
{
    prepareGeometryChange();
    QPointF start, end, control1, control2;
    getStartEndControlPoints(start, end, control1, control2);
    m_path = QPainterPath(start);
    m_path.cubicTo(control1, control2, end);
    QColor shadowColour = shadowBaseColor();
    shadowColour.setAlphaF(float(proposedShadowOpacity()));
    m_shadow = ZWShadow::create(ZWColor::colorWithRGBA(shadowColour.redF(), shadowColour.greenF(), shadowColour.blueF(),
                                                       shadowColour.alphaF(), ZWColor::Space::DeviceRGB),
                                QSizeF(0, 1), 2);
}

// The curve's box grows by the shadow's reach plus the line width. The note box is the text size
// plus 4 points on each side and 2 above and below, centred on the note point.
QRectF EDUICompConnector::boundingRect() const
{
    const double reach = EDUIShadowReach(m_shadow.get()) + defaultLineWidth();
    QRectF bounds = m_path.boundingRect().adjusted(-reach, -reach, reach, reach);
    if (!m_note.isEmpty()) {
        const QPointF at = m_path.pointAtPercent(m_notePosition);
        const QSizeF size = QFontMetricsF(noteTextAttributes()).size(0, m_note) + QSizeF(8, 4);
        bounds |= QRectF(at - QPointF(size.width() / 2, size.height() / 2), size);
    }
    return bounds;
}

// Hit tests use a stroke 4 points wider than the drawn line, which gives 2 extra points on each
// side.
QPainterPath EDUICompConnector::shape() const
{
    QPainterPathStroker stroker;
    stroker.setWidth(defaultLineWidth() + 4);
    return stroker.createStroke(m_path);
}

void EDUICompConnector::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget)
{
    // The view painting the connector (its viewport is the widget), else the scene's first view.
    const QGraphicsView* view = widget ? qobject_cast<const QGraphicsView*>(widget->parentWidget()) : nullptr;
    if (!view && scene() && !scene()->views().isEmpty())
        view = scene()->views().constFirst();
    // With no view found, the visible rectangle is empty.
    const QRectF visible = view ? view->mapToScene(view->viewport()->rect()).boundingRect() : QRectF();
    painter->setRenderHint(QPainter::Antialiasing);
    drawInPath(*painter, m_path, visible, !m_note.isEmpty());
}

// The curve is outlined with a stroker and filled instead of drawn with a pen, so the brush
// (possibly a gradient) and the shadow apply to the outline. The gradient runs straight between
// the curve's two ends, not along the curve.
void EDUICompConnector::drawInPath(QPainter& painter, const QPainterPath& path, const QRectF&, bool noteVisible)
{
    QBrush stroke(EDUIPaintableColor(m_startColor));
    if (m_useGradient) {
        QLinearGradient gradient(path.pointAtPercent(0), path.pointAtPercent(1));
        gradient.setColorAt(0, EDUIPaintableColor(m_startColor));
        gradient.setColorAt(1, EDUIPaintableColor(m_endColor));
        stroke = QBrush(gradient);
    }
    QPainterPathStroker stroker;
    stroker.setWidth(defaultLineWidth());
    stroker.setCapStyle(Qt::RoundCap);
    EDUIDrawPathWithShadow(painter, stroker.createStroke(path), stroke, Qt::NoPen, m_shadow.get());
    if (!noteVisible)
        return;
    // This must match the box in boundingRect, or the note's edges fall outside the area that gets
    // repainted.
    const QPointF at = path.pointAtPercent(m_notePosition);
    painter.setFont(noteTextAttributes());
    const QSizeF size = QFontMetricsF(painter.font()).size(0, m_note) + QSizeF(8, 4);
    const QRectF box(at - QPointF(size.width() / 2, size.height() / 2), size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.2f, 0.25f, 0.35f, 0.85f));
    painter.drawRoundedRect(box, 3, 3);
    painter.setPen(EDUIPaintableColor(noteTextColor()));
    painter.drawText(box, Qt::AlignCenter, m_note);
}
