/*
 * Links this scroll area to another area's two scroll bars. setSynchronizedScrollView first drops
 * any earlier link and then connects both of the other area's bars to the follow slot, which
 * copies only the vertical value into this area. The connections are stored so that
 * stopSynchronizing, which the destructor also runs, cuts exactly those links and no others.
 */
#include "ZWSynchronizingScrollView.h"

#include <QScrollBar>

ZWSynchronizingScrollView::ZWSynchronizingScrollView(QWidget* parent) : QScrollArea(parent) {}

ZWSynchronizingScrollView::~ZWSynchronizingScrollView()
{
    stopSynchronizing();
}

void ZWSynchronizingScrollView::setSynchronizedScrollView(QAbstractScrollArea* scrollView)
{
    // Disconnecting first means at most one area is followed at a time, even when the same area is
    // set twice.
    stopSynchronizing();
    if (!scrollView)
        return;
    m_syncScrollView = scrollView;
    m_horizontal = connect(scrollView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                           &ZWSynchronizingScrollView::synchronizedViewContentBoundsDidChange);
    m_vertical = connect(scrollView->verticalScrollBar(), &QScrollBar::valueChanged, this,
                         &ZWSynchronizingScrollView::synchronizedViewContentBoundsDidChange);
}

void ZWSynchronizingScrollView::stopSynchronizing()
{
    disconnect(m_horizontal);
    disconnect(m_vertical);
    m_syncScrollView = nullptr;
}

void ZWSynchronizingScrollView::synchronizedViewContentBoundsDidChange()
{
    // The followed area is held through a QPointer, so once that area is destroyed this reads null
    // and a late signal does nothing.
    if (!m_syncScrollView)
        return;
    const int otherY = m_syncScrollView->verticalScrollBar()->value();
    if (m_syncScrollView->horizontalScrollBar()->value() == horizontalScrollBar()->value()
        && otherY == verticalScrollBar()->value())
        return;
    // The scroll bar moves the content; an unchanged value moves and tells nothing.
    verticalScrollBar()->setValue(otherY);
}
