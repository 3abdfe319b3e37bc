/*
 * Draws a row of equal-width tabs across the widget and lets the left button choose one. A left
 * press, or a move with the left button held, marks the tab under the pointer as clicked, which
 * paints a translucent highlight; the release clears that mark, selects the tab under the pointer
 * and tells the delegate only when the selection changed. Hit testing and painting both take their
 * geometry from tabRect, so they agree.
 */
#include "ZWPaneTabHeaderView.h"

#include "ZWPaneTabHeaderViewDelegate.h"
#include "ZWWidgetDrawing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

ZWPaneTabHeaderView::ZWPaneTabHeaderView(QWidget* parent)
    : QWidget(parent), m_backgroundColor(ZWGreyColor(0.5, 1.0)), m_foregroundColor(ZWGreyColor(1.0, 0.0))
{
}

ZWPaneTabHeaderView::~ZWPaneTabHeaderView() = default;

void ZWPaneTabHeaderView::setTabTitles(const QStringList& titles)
{
    m_tabTitles = titles;
    update();
}

void ZWPaneTabHeaderView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void ZWPaneTabHeaderView::setForegroundColor(const QColor& color)
{
    m_foregroundColor = color;
    update();
}

// A linear scan with the left edge inclusive and the right exclusive: with 3 tabs over a width of
// 300, x=100 is tab 1, and x=300 or any negative x finds no tab.
qint64 ZWPaneTabHeaderView::tabAtX(double x) const
{
    const qint64 count = m_tabTitles.size();
    for (qint64 i = 0; i < count; ++i) {
        const QRectF tab = tabRect(i);
        if (tab.left() <= x && x < tab.right())
            return i;
    }
    return VivuNotFound;
}

// Edges are fractions of the width, so the tabs tile with no rounding gaps and the last one ends
// exactly at the width: 3 tabs over 300 give tab 1 the span 100 to 200.
QRectF ZWPaneTabHeaderView::tabRect(qint64 index) const
{
    const double count = double(m_tabTitles.size());
    const double w = width();
    const double x0 = double(index) / count * w;
    const double x1 = double(index + 1) / count * w;
    return QRectF(x0, 0, x1 - x0, height());
}

void ZWPaneTabHeaderView::setClickedTab(qint64 tab)
{
    m_clickedTab = tab;
    update();
}

void ZWPaneTabHeaderView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setClickedTab(tabAtX(event->position().x()));
}

void ZWPaneTabHeaderView::mouseMoveEvent(QMouseEvent* event)
{
    // Hover alone highlights nothing; dragging off the tabs sets the mark to VivuNotFound.
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    setClickedTab(tabAtX(event->position().x()));
}

void ZWPaneTabHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The highlight clears before the selection check, so a release on the already selected tab
    // still removes it.
    setClickedTab(VivuNotFound);
    const qint64 tab = tabAtX(event->position().x());
    if (tab == m_selectedTabIndex)
        return;
    m_selectedTabIndex = tab;
    if (m_delegate)
        m_delegate->paneTabHeaderHasNewSelection(this);
}

void ZWPaneTabHeaderView::paintEvent(QPaintEvent*)
{
    const qint64 count = m_tabTitles.size();
    // Also keeps tabRect from dividing by a count of zero.
    if (count == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    const QColor stroke = ZWGreyColor(0.0, 0.5);
    const QColor pressed = ZWRGBColor(0, 0.08, 0.2, 0.3);

    ZWTextStyle glow; // drawn first: a wide soft shadow
    glow.font = ZWSystemFontOfSize(11.2, QFont::DemiBold);
    glow.color = Qt::white;
    glow.shadow = ZWDrawingShadow{ZWGreyColor(0.0, 0.35), QPointF(), 6};
    glow.truncatesTail = true;
    ZWTextStyle crisp = glow; // then a tight dark one
    crisp.shadow = ZWDrawingShadow{ZWGreyColor(0.0, 1.0), QPointF(), 1};
    // Centers the title band vertically: h=24 gives round(3.5)=4.
    const double inset = std::round((h - 17) / 2);

    for (qint64 i = 0; i < count; ++i) {
        const QRectF tab = tabRect(i);
        QPainterPath path;
        // The last tab gets no right separator; the half-point offset keeps a 1-wide line inside
        // the tab.
        if (i < count - 1) {
            path.moveTo(tab.right() - 0.5, h);
            path.lineTo(tab.right() - 0.5, 0);
        }
        // The selected tab gets no fill and no bottom line, only its separator at width 1; other
        // tabs add the bottom edge and stroke both lines at 0.3.
        if (i == m_selectedTabIndex) {
            painter.strokePath(path, QPen(stroke, 1.0, Qt::SolidLine, Qt::FlatCap));
        } else {
            painter.fillRect(tab, m_backgroundColor);
            path.moveTo(tab.left(), h);
            path.lineTo(tab.right(), h);
            painter.strokePath(path, QPen(stroke, 0.3, Qt::SolidLine, Qt::FlatCap));
        }
        // Filled after the lines, so the highlight covers them.
        if (i == m_clickedTab)
            painter.fillRect(tab, pressed);

        // The tab inset vertically, then 8 right, 1 down and 11 narrower (y-up rules).
        const QRectF yUp(tab.x() + 8, inset - 1, tab.width() - 11, h - 2 * inset);
        const QRectF titleRect = ZWRectFromYUp(yUp, h);
        const QString& title = m_tabTitles.at(i);
        // The same title drawn twice: first with the soft wide shadow, then with the tight dark
        // one over it.
        ZWDrawText(painter, title, titleRect, Qt::AlignLeft | Qt::AlignTop, glow);
        ZWDrawText(painter, title, titleRect, Qt::AlignLeft | Qt::AlignTop, crisp);
    }
}
