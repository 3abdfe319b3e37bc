#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class TBNNode;
class VivuInspector;

// The edit path of a keyframeable inspector's value fields. Sets `key` of `node` to `value` by key, then,
// inside one undo group on the document's undo manager named `actionName`, reports the node and the key
// to the inspector's host (didUpdateAutoKeyframeableNode), which writes the value into a keyframe at the
// current frame when the patch keys automatically (creating the keyframe, with its own undo). With
// auto-keyframing off only the node's current value changes; when a keyframe at that frame holds the
// parameter, its keyframe button then shows the unsaved edit.
//
// The step also puts the node's former value back on undo (and the new one on redo), so that every field
// edit is one undo step. A null node, an empty key or a value the node refuses changes nothing.
void VivuApplyAutoKeyframeableEdit(VivuInspector& inspector, const std::shared_ptr<TBNNode>& node,
                                   const QString& key, const QVariant& value, const QString& actionName);
