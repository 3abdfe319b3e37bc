#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QBTAppPatch;
class QBTClipContainer;
class QBTFragment;
class QBTScreenGuide;
class TBNNode;
class ZWUndoManager;

// The undo steps of what the editor adds to a project: a node, a component property, containers of
// a screen. Undoing a step takes exactly what was added away again; redoing puts the same objects
// back. The caller opens the group, names the action and closes it, so a gesture that adds several
// things is one step.
//
// The actions target the graph or the screen (never kept alive by the undo manager): when that is
// gone by replay time the action is skipped.
namespace QBTAdditionUndo {

// The node was added to the graph: undo deletes it through the graph (which cuts its connections),
// redo adds it again with the connections it had whose other end is still there. Both post the graph's
// modified notification (redo with the node as "modifiedNode").
void registerNodeAddition(ZWUndoManager& undo, const std::shared_ptr<QBTAppPatch>& graph,
                          const std::shared_ptr<TBNNode>& node);

// The component property was added to the graph's list: undo takes the last entry of that name off,
// redo adds it again.
void registerReactPropertyAddition(ZWUndoManager& undo, const std::shared_ptr<QBTAppPatch>& graph,
                                   const QString& name);

// The containers were added to the screen, in this order: undo removes them from the screen and their
// groups, redo puts each back into the group and at the place it had. `didChange` runs after either
// (the project window lays the screen out and refreshes its panes).
void registerClipContainerAddition(ZWUndoManager& undo, const std::shared_ptr<QBTFragment>& screen,
                                   const QList<std::shared_ptr<QBTClipContainer>>& containers,
                                   std::function<void()> didChange);

// The guide was added to the screen: undo removes it, redo adds the same guide again. `didChange` runs
// after either.
void registerScreenGuideAddition(ZWUndoManager& undo, const std::shared_ptr<QBTFragment>& screen,
                                 const std::shared_ptr<QBTScreenGuide>& guide, std::function<void()> didChange);

} // namespace QBTAdditionUndo
