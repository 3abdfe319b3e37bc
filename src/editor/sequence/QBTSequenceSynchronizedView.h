#pragma once

#include "QBTSequenceFragment.h"
#include "QBTTimelineLayoutManager.h"

#include <QAbstractScrollArea>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <memory>

// A view above the sequence grid that follows the grid's scroll area horizontally: it keeps the
// area's horizontal scroll position and redraws when it changes. It shares the grid's layout manager
// and shows a multi-page screen (or none). y grows upward in what it draws.
class QBTSequenceSynchronizedView : public QWidget {
    Q_OBJECT
public:
    explicit QBTSequenceSynchronizedView(QWidget* parent = nullptr);
    ~QBTSequenceSynchronizedView() override;

    // Stops following the previous area and follows `scrollView` (none: only stops).
    void setSynchronizedScrollView(QAbstractScrollArea* scrollView);
    QAbstractScrollArea* synchronizedScrollView() const { return m_syncScrollView; }
    void stopSynchronizing();
    // The followed area scrolled.
    void synchronizedViewContentBoundsDidChange();
    double xOffset() const { return m_xOffset; }

    void setTimelineLayoutManager(const std::shared_ptr<QBTTimelineLayoutManager>& manager);
    const std::shared_ptr<QBTTimelineLayoutManager>& timelineLayoutManager() const { return m_timelineLayoutManager; }
    void setSequence(const QBTSequenceFragmentPtr& sequence);
    const QBTSequenceFragmentPtr& sequence() const { return m_sequence; }

protected:
    double m_xOffset = 0.0;
    QPointer<QAbstractScrollArea> m_syncScrollView;
    QBTSequenceFragmentPtr m_sequence;
    std::shared_ptr<QBTTimelineLayoutManager> m_timelineLayoutManager;

private:
    QMetaObject::Connection m_connection;
};
