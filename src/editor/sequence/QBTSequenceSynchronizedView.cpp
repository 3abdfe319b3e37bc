/*
 * Keeps the view's horizontal offset equal to a scroll area's horizontal scroll bar value and
 * repaints when that value changes; replacing the layout manager or the sequence also repaints.
 */
#include "QBTSequenceSynchronizedView.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

QBTSequenceSynchronizedView::QBTSequenceSynchronizedView(QWidget* parent) : QWidget(parent) {}

QBTSequenceSynchronizedView::~QBTSequenceSynchronizedView()
{
    stopSynchronizing();
}

void QBTSequenceSynchronizedView::setSynchronizedScrollView(QAbstractScrollArea* scrollView)
{
    // Any earlier connection is dropped first, so at most one scroll bar drives the offset.
    stopSynchronizing();
    if (!scrollView)
        return;
    m_syncScrollView = scrollView;
    m_connection = connect(scrollView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                           &QBTSequenceSynchronizedView::synchronizedViewContentBoundsDidChange);
}

void QBTSequenceSynchronizedView::stopSynchronizing()
{
    disconnect(m_connection);
    m_syncScrollView = nullptr;
}

void QBTSequenceSynchronizedView::synchronizedViewContentBoundsDidChange()
{
    // The QPointer reads null once the followed area is destroyed, so a late call changes nothing.
    if (!m_syncScrollView)
        return;
    const double x = m_syncScrollView->horizontalScrollBar()->value();
    // Repaints only on a real change of position.
    if (x != m_xOffset) {
        m_xOffset = x;
        update();
    }
}

void QBTSequenceSynchronizedView::setTimelineLayoutManager(const std::shared_ptr<QBTTimelineLayoutManager>& manager)
{
    m_timelineLayoutManager = manager;
    update();
}

void QBTSequenceSynchronizedView::setSequence(const QBTSequenceFragmentPtr& sequence)
{
    m_sequence = sequence;
    update();
}
