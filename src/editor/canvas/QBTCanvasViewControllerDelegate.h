#pragma once

#include <QList>
#include <QString>
#include <memory>

class QBTCanvasViewController;
class QBTClipContainer;
class QBTFragment;
class QBTProjectMapSection;
class TBNNode;

// What the canvas controller asks of and tells its owner, the project window controller. The canvas
// sends these without checking for an answer; the window implements every one.
class QBTCanvasViewControllerDelegate {
public:
    virtual ~QBTCanvasViewControllerDelegate() = default;

    // Asked first by every render and every drawing; false skips it entirely.
    virtual bool canvasViewControllerShouldRender(QBTCanvasViewController* canvas) = 0;
    // The first drawing of a new render is done (the window refreshes its device previews).
    virtual void canvasViewControllerDidRender(QBTCanvasViewController* canvas) = 0;
    // Bracket a user action on the canvas (a mouse action, a gesture, a drop).
    virtual void actionDidStartInCanvasViewController(QBTCanvasViewController* canvas) = 0;
    virtual void actionDidEndInCanvasViewController(QBTCanvasViewController* canvas) = 0;
    // The canvas is about to change the screen in editing (leaving a nested screen); false keeps it.
    virtual bool fragmentInEditingShouldChange(QBTFragment* proposed) = 0;
    virtual void fragmentInEditingWillChange() = 0;
    virtual void fragmentInEditingDidChange() = 0;
    // The project map selects these nodes.
    virtual void setSelectedNodes(const QList<std::shared_ptr<TBNNode>>& nodes) = 0;
    // A new container holding one new element of the class (or of the plug-in), added to the screen in
    // editing; none when it cannot be made.
    virtual std::shared_ptr<QBTClipContainer> addClipContainerWithClipClass(const QString& clipClass,
                                                                           const QString& plugin, const QString& name,
                                                                           bool takeLayoutFromUserPreferences) = 0;
    // The tracks of the screen in editing changed: the window applies the current page again and
    // refreshes the sequence editor.
    virtual void trackContentsInSequenceDidChange() = 0;
    // The project map section that new screens join, or none.
    virtual QBTProjectMapSection* focusedProjectMapSection() const = 0;
};
