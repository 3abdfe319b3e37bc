#pragma once

#include <QPointF>
#include <QtGlobal>

class QBTSequenceView;

// What the sequence grid tells the pane that holds it. The grid sends every message without asking,
// so a delegate answers all seven.
class QBTSequenceViewDelegate {
public:
    virtual ~QBTSequenceViewDelegate() = default;

    // A plain or modified click of the select tool inside the grid changed the selection.
    virtual void sequenceViewSelectionDidChange(QBTSequenceView* view) = 0;
    // The second click of a double click with the select tool, without Shift or Ctrl.
    virtual void doubleClickInSequenceView(QBTSequenceView* view) = 0;
    // An arrow key while the pointer is outside the grid: left (-1, 0), right (1, 0), down (0, 1),
    // up (0, -1).
    virtual void nudgeKeyboardActionOutsideSequenceView(QBTSequenceView* view, const QPointF& amount) = 0;
    // The release of a move that changed the track (also when a vertical drift ended the move).
    virtual void didDragTrackContentsInSequenceView(QBTSequenceView* view) = 0;
    // The release of a right-edge resize that changed the element's length.
    virtual void didResizeTracksInSequenceView(QBTSequenceView* view) = 0;
    // A right-edge resize past the last page: the grid grew by a page; `clipPosition` is the last page
    // the element now covers.
    virtual void sequenceViewExtendedRow(QBTSequenceView* view, qint64 row, qint64 clipPosition) = 0;
    // A blade click on the page boundary `clipPosition` (the page that starts there) of `row`.
    virtual void sequenceViewBladeAtRow(QBTSequenceView* view, qint64 row, qint64 clipPosition) = 0;
};
