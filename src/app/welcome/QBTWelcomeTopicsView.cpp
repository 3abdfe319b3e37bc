/*
 * Draws the topic titles as a vertical list of equal-height rows and turns a press and release on
 * the same row into a selection plus one `activated` signal. The setters store state and schedule
 * a repaint. paintEvent reads the topic list, the selected row and the press highlight. The press
 * and release handlers share m_hiliteIndex, and rowAt maps a y coordinate to a row.
 */
#include "QBTWelcomeTopicsView.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

QBTWelcomeTopicsView::QBTWelcomeTopicsView(QWidget* parent) : QWidget(parent)
{
    setMinimumWidth(180);
}

QColor QBTWelcomeTopicsView::gradientTopColor() { return QColor::fromRgbF(0.845f, 0.848f, 0.865f); }
QColor QBTWelcomeTopicsView::gradientBottomColor() { return QColor::fromRgbF(0.89f, 0.893f, 0.905f); }
QColor QBTWelcomeTopicsView::selectedFillColor() { return QColor::fromRgbF(0.96f, 0.98f, 1.0f, 0.5f); }
QColor QBTWelcomeTopicsView::hiliteFillColor() { return QColor::fromRgbF(0.12f, 0.18f, 0.53f, 0.2f); }

void QBTWelcomeTopicsView::setTopicDescriptions(const QVariantList& topics)
{
    m_topicDescriptions = topics;
    update();
}

void QBTWelcomeTopicsView::setSelectedRow(qint64 row)
{
    m_selectedRow = row;
    update();
}

qint64 QBTWelcomeTopicsView::rowAt(double y) const
{
    // Rows are m_topicBoxH high, so with 60-point rows y = 125 floors to 2. A negative y or a y
    // past the last row gives kNoRow, and so does every y when the list is empty.
    const double row = std::floor(y / m_topicBoxH);
    if (row < 0 || row >= double(m_topicDescriptions.size()))
        return kNoRow;
    return qint64(row);
}

void QBTWelcomeTopicsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    // The gradient runs from the top colour at the bottom edge (angle 90 in y-up terms) upward; in
    // our y-down view the first colour sits at the bottom and the stop at 0.18 near it.
    QLinearGradient gradient(bounds.bottomLeft(), bounds.topLeft());
    gradient.setColorAt(0.0, gradientTopColor());
    gradient.setColorAt(0.18, QColor::fromRgbF(0.86f, 0.864f, 0.88f));
    gradient.setColorAt(1.0, gradientBottomColor());
    painter.fillRect(bounds, gradient);

    painter.setPen(QPen(QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.6f), 0.9));
    // rect().right() is width - 1, so the x here is width - 0.5, which centres the 0.9-wide
    // hairline on the last pixel column.
    painter.drawLine(QPointF(bounds.right() + 1 - 0.5, bounds.top()), QPointF(bounds.right() + 1 - 0.5, bounds.bottom() + 1));

    QFont font = this->font();
    font.setPointSizeF(13);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    const QColor titleColor = QColor::fromRgbF(0.1f, 0.12f, 0.24f, 0.86f);
    const QColor shadowColor = QColor::fromRgbF(1, 1, 1, 0.7f);
    const double h = m_topicBoxH;
    const double width = bounds.width();
    double y = 0;
    for (qint64 i = 0; i < m_topicDescriptions.size(); ++i) {
        const QRectF row(bounds.x(), y, width, h);
        // A pressed row shows the highlight even when it is also the selected row; the selected
        // fill only appears once the press ends.
        if (i == m_hiliteIndex)
            painter.fillRect(row, hiliteFillColor());
        else if (i == m_selectedRow)
            painter.fillRect(row, selectedFillColor());
        const QString title = m_topicDescriptions.at(i).toMap().value(QStringLiteral("title")).toString();
        // The title box starts 21 points in and about a third of the way down the row; with h = 60
        // it spans y + 20 to y + 60.
        const QRectF textRect(bounds.x() + 21, y + std::round(0.33 * h), width - 21, std::round(0.66 * h));
        painter.setFont(font);
        // The shadow lies one point below the text (y-down), softened by drawing it faintly.
        painter.setPen(shadowColor);
        painter.drawText(textRect.translated(0, 1), Qt::AlignLeft | Qt::AlignTop, title);
        painter.setPen(titleColor);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, title);
        y += h;
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.3f), 1));
        // The separator is drawn along each row's bottom edge, offset by half a point so the
        // 1-wide pen covers one pixel row.
        painter.drawLine(QPointF(bounds.x(), y - 0.5), QPointF(bounds.x() + width, y - 0.5));
    }
}

void QBTWelcomeTopicsView::mousePressEvent(QMouseEvent* event)
{
    // A press only records the row under the pointer, or kNoRow off the rows; nothing is selected
    // or sent yet.
    m_hiliteIndex = rowAt(event->position().y());
    update();
}

void QBTWelcomeTopicsView::mouseReleaseEvent(QMouseEvent* event)
{
    const qint64 row = rowAt(event->position().y());
    // The release must land on the row that was pressed, so dragging off it clears the highlight
    // and leaves the selection unchanged. m_selectedRow is set before the signal, so a slot
    // calling selectedRow() sees the new row.
    const bool send = row != kNoRow && row == m_hiliteIndex;
    m_hiliteIndex = kNoRow;
    if (send)
        m_selectedRow = row;
    update();
    if (send)
        emit activated(this);
}
