/*
 * Paints the drag read-out: a translucent widget with a rounded grey plate, a soft shadow and one
 * or two lines of text. The setters store their value and call update(), so the next paintEvent
 * uses it. Setting the lines also widens the enclosing top-level window to fit the wider line.
 * Mouse events pass through the widget and it takes no focus.
 */
#include "QBTOSCPositioningHelperView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

QBTOSCPositioningHelperView::QBTOSCPositioningHelperView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

QFont QBTOSCPositioningHelperView::textFont()
{
    QFont font = QApplication::font();
    // Set as a pixel size, so text width does not follow the font's point scaling.
    font.setPixelSize(9);
    return font;
}

void QBTOSCPositioningHelperView::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void QBTOSCPositioningHelperView::setDisplayedOffsetLine1String(const QString& line1, const QString& line2)
{
    const QFontMetricsF metrics(textFont());
    // The window is sized for the wider of the two lines.
    const double w = std::max(metrics.horizontalAdvance(line1), metrics.horizontalAdvance(line2));
    // With empty or near-empty text the window keeps its current width.
    if (w > 1.0) {
        if (QWidget* shown = window())
            shown->resize(int(std::ceil(w) + 28.0), shown->height());
    }
    m_line1String = line1;
    m_line2String = line2;
    update();
}

void QBTOSCPositioningHelperView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Source mode first clears every pixel to full transparency, then SourceOver blends the
    // drawing on top.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // The plate: inset 8.5 and 11.5, raised 6 points, corners of 3 points.
    const QRectF plate = QRectF(rect()).adjusted(8.5, 11.5, -8.5, -11.5).translated(0, -6.0);
    QPainterPath path;
    path.addRoundedRect(plate, 3.0, 3.0);
    // Its soft shadow, 3 points below: rings of falling strength out to the blur radius of 7.
    for (int ring = 7; ring >= 1; --ring) {
        QPainterPath spread;
        spread.addRoundedRect(plate.translated(0, 3.0).adjusted(-ring / 2.0, -ring / 2.0, ring / 2.0, ring / 2.0),
                              3.0 + ring / 2.0, 3.0 + ring / 2.0);
        painter.fillPath(spread, QColor::fromRgbF(0, 0, 0, 0.3f / 7.0f));
    }
    painter.fillPath(path, QColor::fromRgbF(0.75f, 0.75f, 0.75f, 0.9f));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.87f), 0.5));
    painter.drawPath(path);

    // The lines are placed by their bottom edge, counted from the bottom of the view (31 and 20 with a
    // second line, 27 alone).
    const QFont font = textFont();
    painter.setFont(font);
    const double lineHeight = QFontMetricsF(font).height();
    const double x = margin() + 7.0;
    const auto drawLine = [&](const QString& text, double fromBottom) {
        // The box's bottom edge lies `fromBottom` above the view's bottom; with a height of 50 and
        // 27 it sits at y 23.
        const QRectF box(x, height() - fromBottom - lineHeight, width() - x, lineHeight);
        // A faint white halo around the glyphs.
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.85f * 0.35f));
        // Four copies shifted half a point in each direction, at alpha 0.85 × 0.35, form the halo
        // before the main text.
        for (const QPointF& offset : {QPointF(-0.5, 0), QPointF(0.5, 0), QPointF(0, -0.5), QPointF(0, 0.5)})
            painter.drawText(box.translated(offset), Qt::AlignLeft | Qt::AlignBottom, text);
        painter.setPen(m_textColor);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignBottom, text);
    };
    // The first line sits higher only when a second line exists.
    if (!m_line1String.isEmpty())
        drawLine(m_line1String, m_line2String.isEmpty() ? 27.0 : 31.0);
    if (!m_line2String.isEmpty())
        drawLine(m_line2String, 20.0);
}
