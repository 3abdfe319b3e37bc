#pragma once

#include "QBTSequenceSynchronizedView.h"

#include <vector>

// The ruler of pages above the sequence grid: a tick per page (none at page 0, longer every five and
// ten pages), the page number every ten pages, a mark on the current page, and up to three marker
// labels a page with a badge counting them when there are more. It draws the grid's columns through
// the shared layout manager, shifted by the grid's horizontal scroll position. Drawn y-up: the ticks
// rise from the bottom edge.
class QBTSequenceRulerView : public QBTSequenceSynchronizedView {
    Q_OBJECT
public:
    static constexpr qint64 kVisibleFrameCapacity = 5000;
    static constexpr double kRulerHeight = 20.0;

    explicit QBTSequenceRulerView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Ticks, page numbers and the current-page mark for `rect` (timeline coordinates, y-up).
    void drawRuler(QPainter& painter, const QRectF& rect, const QBTVisibleFrame* frames, qint64 count);
    void drawControlEvents(QPainter& painter, const QBTVisibleFrame* frames, qint64 count);
    // Draws `text` with the bottom left corner of its box at `origin` (y-up).
    void drawTextAt(QPainter& painter, const QString& text, const QPointF& origin, const QFont& font, const QColor& color);
    double offset() const;

    std::vector<QBTVisibleFrame> m_frames;
};
