#pragma once

#include "QBTDocumentPane.h"

class QBTFragment;
class QSplitter;

// The sequence editor slot (subview 1 of "canvasAndSeq"): what the project window calls of the
// sequence editor (QBTSequenceViewController). viewWillHide marks the view invisible;
// revealAnimationDidFinish restores the outline's width and marks it visible.
class QBTSequencePane : public QBTDocumentPane {
public:
    // The edited screen, or none; setting it rebuilds the editor.
    virtual QBTFragment* fragment() const = 0;
    virtual void setFragment(QBTFragment* fragment) = 0;
    // Selects the page (storypoint) of that index.
    virtual void setCurrentStorypoint(qint64 index) = 0;
    // The editor's own split view of outline and tracks. May be null.
    virtual QSplitter* trackSplit() const = 0;
    // Reads the outline's width again after the window resized the split view.
    virtual void splitViewDidResizeSubviews() = 0;
};
