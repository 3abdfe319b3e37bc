/*
 * Paints the frame ruler: ticks and page numbers for the visible frames, a mark on the editing
 * cursor's frame, and control-event labels. paintEvent() asks the timeline layout manager for the
 * frames under the dirty rect into the fixed-size m_frames buffer, then passes them to drawRuler()
 * and drawControlEvents(). Geometry is worked out in y-up coordinates and converted to widget
 * coordinates with the view height.
 */
#include "QBTSequenceRulerView.h"

#include "ZWLog.h"
#include "ZWWidgetDrawing.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

struct NumberLook {
    QFont font;
    QColor color;
};

const NumberLook& numberLook()
{
    static const NumberLook look{ZWSystemFontOfSize(9.0), ZWRGBColor(0.1, 0.18, 0.3, 0.75)};
    return look;
}

} // namespace

QBTSequenceRulerView::QBTSequenceRulerView(QWidget* parent)
    : QBTSequenceSynchronizedView(parent), m_frames(kVisibleFrameCapacity)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

double QBTSequenceRulerView::offset() const
{
    // A timeline x minus this value gives the x within the view.
    return m_xOffset - m_timelineLayoutManager->leftMargin();
}

void QBTSequenceRulerView::paintEvent(QPaintEvent* event)
{
    if (!m_timelineLayoutManager) {
        ZWLog(QStringLiteral("*** %s: layoutmanager is missing"), ZW_METHOD_NAME);
        return;
    }
    const double o = offset();
    const QRectF dirty = ZWRectFromYUp(QRectF(event->rect()), height());
    // The shift turns the dirty rect into timeline coordinates; at most kVisibleFrameCapacity
    // frames are written, and count is how many.
    const QRectF timelineRect = dirty.translated(o, 0.0);
    const qint64 count = m_timelineLayoutManager->getVisibleFrames(timelineRect, m_frames.data(), kVisibleFrameCapacity);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ticks stand on the ruler's bottom edge whatever part of the ruler is redrawn.
    drawRuler(painter, QRectF(timelineRect.x(), 0.0, timelineRect.width(), kRulerHeight), m_frames.data(), count);
    drawControlEvents(painter, m_frames.data(), count);
}

void QBTSequenceRulerView::drawTextAt(QPainter& painter, const QString& text, const QPointF& origin, const QFont& font,
                                      const QColor& color)
{
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    painter.setFont(font);
    painter.setPen(color);
    // The origin is the text box's corner in y-up space; TextDontClip lets glyphs extend past the
    // box.
    painter.drawText(ZWRectFromYUp(QRectF(origin, size), height()), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip), text);
}

void QBTSequenceRulerView::drawRuler(QPainter& painter, const QRectF& rect, const QBTVisibleFrame* frames, qint64 count)
{
    if (!m_sequence || count < 2)
        return;
    const double o = offset();
    const double y0 = rect.y();
    const double h = rect.height();
    const qint64 current = m_timelineLayoutManager->editingCursorFrameIndex();
    const NumberLook& look = numberLook();
    const QFontMetricsF metrics(look.font);
    // The ticks go out in one stroke; the current-page mark is filled on its own, so that the ticks
    // before it are drawn too.
    QPainterPath ticks;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 page = frames[i].frameIndex;
        const double t = frames[i].x;
        if (page == current) {
            // The current frame's mark is 10 points tall, inset 1 point on the left and 1.5 points
            // narrower than the frame.
            const double w = m_timelineLayoutManager->getFrameWidthAtTimelineXPosition(t);
            painter.fillRect(ZWRectFromYUp(QRectF(t - o + 1.0, y0, w - 1.5, 10.0), height()), ZWRGBColor(0.1, 0.2, 0.3, 0.5));
        }
        // Frame 0 gets neither a tick nor a number.
        if (page == 0)
            continue;
        // For example, frame 20 gets h - 2 and a number, frame 15 gets h - 7, and frame 13 gets 6.
        const double length = page % 10 == 0 ? h - 2.0 : page % 5 == 0 ? h - 7.0 : 6.0;
        ticks.moveTo(ZWPointFromYUp(QPointF(t - o + 0.5, y0), height()));
        ticks.lineTo(ZWPointFromYUp(QPointF(t - o + 0.5, y0 + length), height()));
        // The leftmost visible frame gets no number, even on a multiple of 10.
        if (page % 10 == 0 && i > 0) {
            const QString number = QString::number(page);
            // The number's right edge ends 2 points right of the tick, so the text sits to the
            // left of its tick.
            drawTextAt(painter, number, QPointF(t - o + 2.0 - metrics.horizontalAdvance(number), y0 + h - 1.0), look.font,
                       look.color);
        }
    }
    painter.strokePath(ticks, QPen(ZWRGBColor(1.0, 1.0, 1.0, 0.3), 0.9));
}

void QBTSequenceRulerView::drawControlEvents(QPainter& painter, const QBTVisibleFrame* frames, qint64 count)
{
    const double o = offset();
    const QColor background = ZWRGBColor(0.2, 0.23, 0.29, 0.8);
    // Frames are walked right to left, so an earlier frame's labels paint over a later one's.
    for (qint64 i = count - 1; i >= 0; --i) {
        const QList<QBTTimelineEventInfo>& infos = frames[i].eventInfos;
        const qsizetype n = infos.size();
        if (n == 0)
            continue;
        double firstX = 0.0;
        // At most three events per frame are drawn, last first, so the first ends on top; with
        // more than one event, the first is shifted 2 points down in y-up space.
        for (qsizetype k = std::min<qsizetype>(2, n - 1); k >= 0; --k) {
            QRectF r = infos[k].eventDisplayRect.adjusted(1.0, 0.0, -1.0, 0.0);
            if (k == 0 && n > 1)
                r.translate(0.0, -2.0);
            r.translate(-o, 0.0);
            if (k == 0)
                firstX = r.x();
            QPainterPath path;
            path.addRoundedRect(ZWRectFromYUp(r, height()), 3.0, 3.0);
            painter.fillPath(path, background);
            const QBTTimelineControlEvent& event = *infos[k].event;
            const QBTTimelineLabelAttributes& attributes = m_timelineLayoutManager->attributesForControlEvent(event);
            drawTextAt(painter, m_timelineLayoutManager->labelForControlEvent(event),
                       QPointF(std::round(r.x() + 3.0), std::round(r.y() + 2.0)), attributes.font, attributes.color);
        }
        // Above three events, a badge shows the count. For example, 5 events show "5" centred in a
        // 14-point oval at firstX + 5.
        if (n > 3) {
            QFont bold = ZWSystemFontOfSize(9.0, QFont::Bold);
            const QString badge = QString::number(n);
            QPainterPath oval;
            oval.addEllipse(ZWRectFromYUp(QRectF(firstX - 2.0, 28.0, 14.0, 13.0), height()));
            painter.fillPath(oval, ZWRGBColor(0.8, 0.92, 0.3, 0.9));
            const double textWidth = QFontMetricsF(bold).horizontalAdvance(badge);
            drawTextAt(painter, badge, QPointF(std::round(firstX - 2.0 + 7.0 - textWidth / 2.0), 29.0), bold, Qt::black);
        }
    }
}
