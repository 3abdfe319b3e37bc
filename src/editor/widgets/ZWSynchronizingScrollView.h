#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QScrollArea>

// A scroll area that follows another one vertically: when the other scrolls, this one scrolls to the
// same vertical position and keeps its own horizontal one. Two of them may follow each other: a
// follow to where this one already is changes nothing and tells nothing, so they do not feed each
// other.
class ZWSynchronizingScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ZWSynchronizingScrollView(QWidget* parent = nullptr);
    ~ZWSynchronizingScrollView() override;

    // Stops following the previous area and follows `scrollView` (none: only stops).
    void setSynchronizedScrollView(QAbstractScrollArea* scrollView);
    QAbstractScrollArea* synchronizedScrollView() const { return m_syncScrollView; }
    void stopSynchronizing();
    // The followed area scrolled.
    void synchronizedViewContentBoundsDidChange();

private:
    QPointer<QAbstractScrollArea> m_syncScrollView;
    QMetaObject::Connection m_horizontal;
    QMetaObject::Connection m_vertical;
};
