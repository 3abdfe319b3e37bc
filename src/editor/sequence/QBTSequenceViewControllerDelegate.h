#pragma once

#include <QList>
#include <QPointF>
#include <QtGlobal>

// What the sequence editor asks and tells the project window (the window controller implements it;
// tests record the calls).
class QBTSequenceViewControllerDelegate {
public:
    virtual ~QBTSequenceViewControllerDelegate() = default;

    // Before the page buttons or a double click change the page: true lets the change happen.
    virtual bool sequenceViewControllerShouldChangeCurrentStorypoint(qint64 index) = 0;
    // After such a change, and after edits of the tracks: the window applies the page to the screen.
    virtual void sequenceViewControllerDidChangeCurrentStorypoint(qint64 index) = 0;
    // The grid selection is exactly one container, at these pages (ascending).
    virtual bool sequenceViewControllerClipContainerWasSelected(const QList<qint64>& storyPointIndexes) = 0;
    // An arrow key in the grid while the pointer is outside it: the canvas may move its selection.
    virtual void sequenceViewControllerMayNudgeCanvasSelectionBy(const QPointF& offset) = 0;
    // Elements were resized or the page count changed: the window lays the screen out again and shows
    // it in the sequence editor again.
    virtual void trackContentsInSequenceDidChange() = 0;
};
