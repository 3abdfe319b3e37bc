/*
 * A selectable cell background. setSelected stores the flag and repaints only on a change.
 * paintEvent fills just the area to repaint, and only while the view is selected. The left-button
 * handlers drive the selection and pass other buttons on to QWidget. The delegate is told only on
 * a release inside the view, after the view is selected.
 */
#include "VivuSelectableBackgroundView.h"

#include "VivuSelectableBackgroundViewDelegate.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

// Half-open test in widget coordinates: a point at x equal to the width is outside.
bool isInside(const QWidget& view, const QPointF& point)
{
    return point.x() >= 0 && point.y() >= 0 && point.x() < view.width() && point.y() < view.height();
}

} // namespace

VivuSelectableBackgroundView::VivuSelectableBackgroundView(QWidget* parent) : QWidget(parent)
{
    // Takes the Active group's highlight and converts it to RGB before setting alpha 0.7.
    QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
    if (!highlight.isValid())
        highlight = Qt::white;
    m_selColor = highlight.toRgb();
    m_selColor.setAlphaF(0.7f);
}

VivuSelectableBackgroundView::~VivuSelectableBackgroundView() = default;

void VivuSelectableBackgroundView::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void VivuSelectableBackgroundView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setSelected(true);
}

void VivuSelectableBackgroundView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves without the left button held, possible with mouse tracking, are passed on and change
    // nothing.
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    setSelected(isInside(*this, event->position()));
}

void VivuSelectableBackgroundView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A release outside leaves the selection as the last move set it (unselected) and tells the
    // delegate nothing.
    if (!isInside(*this, event->position()))
        return;
    setSelected(true);
    if (m_delegate)
        m_delegate->selectableBackgroundViewSelectionDidChange(this);
}

void VivuSelectableBackgroundView::paintEvent(QPaintEvent* event)
{
    if (!m_selected)
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), m_selColor);
}
