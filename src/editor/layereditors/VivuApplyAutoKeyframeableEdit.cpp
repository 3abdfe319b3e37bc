/*
 * Applies one inspector field edit to a node and makes it undoable. The public function saves the
 * node's current value, sets the new one, and registers an undo record of node, key and former
 * value inside a named undo group. Replaying a record runs setNodeValueFromUndo, which swaps the
 * node's value with the record's and registers the reverse through registerNodeValue, so undo and
 * redo keep alternating.
 */
#include "VivuApplyAutoKeyframeableEdit.h"

#include "QBTDocument.h"
#include "TBNNode.h"
#include "VivuInspector.h"
#include "ZWUndoGroupGuard.h"
#include "ZWUndoManager.h"

#include <QPointer>

namespace {

const QString kNodeKey = QStringLiteral("target");
const QString kPropertyKey = QStringLiteral("property");
const QString kValueKey = QStringLiteral("value");

// Declared ahead because it and setNodeValueFromUndo call each other.
void registerNodeValue(ZWUndoManager* undo, const QPointer<VivuInspector>& inspector, const QVariantMap& record);

// Puts the record's value back on its node, tells the rest of the system and registers the reverse.
void setNodeValueFromUndo(ZWUndoManager* undo, const QPointer<VivuInspector>& inspector, const QVariantMap& record)
{
    auto node = ZWObjectFromVariant<TBNNode>(record.value(kNodeKey));
    if (!node)
        return;
    const QString key = record.value(kPropertyKey).toString();
    QVariantMap reverse = record;
    // The current value is taken before the set so the reverse can restore it: a value edited from
    // 0.5 to 0.8 is undone by setting 0.5 and registering 0.8 for redo.
    reverse.insert(kValueKey, node->valueForKey(key));
    node->setValueForKey(record.value(kValueKey), key);
    if (inspector)
        inspector->notifyOfModifiedNode(node, true);
    registerNodeValue(undo, inspector, reverse);
}

void registerNodeValue(ZWUndoManager* undo, const QPointer<VivuInspector>& inspector, const QVariantMap& record)
{
    auto node = ZWObjectFromVariant<TBNNode>(record.value(kNodeKey));
    if (!undo || !node)
        return;
    // If the undo manager is destroyed, a later replay passes null and registerNodeValue registers
    // nothing.
    QPointer<ZWUndoManager> manager(undo);
    undo->registerUndo(ZWObjectRef(node.get()),
                       [manager, inspector](const QVariant& r) { setNodeValueFromUndo(manager, inspector, r.toMap()); },
                       record);
}

} // namespace

void VivuApplyAutoKeyframeableEdit(VivuInspector& inspector, const std::shared_ptr<TBNNode>& node,
                                   const QString& key, const QVariant& value, const QString& actionName)
{
    if (!node || key.isEmpty() || !value.isValid())
        return;
    const QVariant former = node->valueForKey(key);
    if (!node->setValueForKey(value, key))
        return;
    QBTDocument* document = inspector.document();
    ZWUndoManager* undo = document ? document->undoManager() : nullptr;
    ZWUndoGroupGuard group(undo);
    // The record holds the node strongly: undo may run after the inspector looks at another layer.
    registerNodeValue(undo, QPointer<VivuInspector>(&inspector),
                      {{kNodeKey, ZWVariant(node)}, {kPropertyKey, key}, {kValueKey, former}});
    inspector.didUpdateAutoKeyframeableNode(node, QStringList{key});
    group.setActionName(actionName);
}
