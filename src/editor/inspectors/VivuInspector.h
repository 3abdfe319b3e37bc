#pragma once

#include "QBTInspectorDragStep.h"
#include "TBNMutablePatch.h"
#include "TBNNodeObserver.h"
#include "ZWMenuModel.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubFieldDelegate.h"
#include "ZWObjectRef.h"

#include <QFlags>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <optional>

class GlyvexTree;
class QBTDocument;
class QBTFragment;
class TBNNode;
class ZWObject;
class ZWPopUpButton;
class VivuInspectorDelegate;

// What an edit asks to happen after its value is set, and again after each undo and redo of it.
enum class VivuInspectorFollowUp : quint8 {
    // The inspected elements are marked for layout, the screen in editing is laid out for its format
    // in editing and the patch-modified notification names the elements ("layoutModifiedForClips").
    LayoutAndNotify = 0x01,
    // The targets are render nodes of a layer: the layer is told, and its patch posts.
    TextNodeChanged = 0x02,
    // The project's localization sheet saves the targets' texts, and the project graph posts.
    LocalizationSheetChanged = 0x04,
    // The project graph rebuilds the connections of screen links, and posts.
    ProjectMapLinksChanged = 0x08,
    // The inspector refreshes its controls.
    Refresh = 0x10,
    // The current selection is posted again so that the host re-chooses its panes.
    FullRefresh = 0x20,
};
Q_DECLARE_FLAGS(VivuInspectorFollowUps, VivuInspectorFollowUp)
Q_DECLARE_OPERATORS_FOR_FLAGS(VivuInspectorFollowUps)
// Bits from this one up are an inspector's own follow-ups: the edit path stores them with the step and
// hands them back to runFollowUps after the edit, its undo and its redo; the inspector's override of
// runFollowUps carries them out (the base ignores them).
inline constexpr int kVivuInspectorFirstOwnFollowUp = 0x100;

// The base of every inspector: it owns its view, holds the object (or objects) it inspects, refreshes
// its controls on request, reports edits through the document notification and its delegate, and
// offers the one edit path (applyEdit) and the menus of project objects several inspectors share.
//
// Every edit through applyEdit is one undo step (which counts one document change when its group
// closes); undo and redo restore every target and run the edit's follow-ups once more. Successive
// edits of one key on the same targets during one event-tracking scope (a drag) are one step, and the
// drag lays the screen out at most once per event-loop turn and once more when it ends. A refresh asked
// while the run loop tracks events runs once when the mode is back to default.
//
// Main thread only.
class VivuInspector : public QObject, public TBNNodeObserver, public ZWNumberScrubFieldDelegate {
    Q_OBJECT
public:
    // A keyframe toggle next to a parameter field carries the field's tag plus this offset.
    static constexpr int kToggleKeyframeButtonTagOffset = 1000;
    // The name of an edit's undo step when neither the caller nor the field gives one.
    static const QString kDefaultActionName; // "Set Property"

    // The inspector owns `view` (none: an empty view).
    explicit VivuInspector(QWidget* view = nullptr, QObject* parent = nullptr);
    ~VivuInspector() override;

    QWidget* view() const { return m_view; }

    VivuInspectorDelegate* delegate() const { return m_delegate; }
    void setDelegate(VivuInspectorDelegate* delegate) { m_delegate = delegate; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // The delegate's document, or none.
    QBTDocument* document();

    // --- what is inspected
    // Drops the node-observer registration; a non-null object becomes the inspected one, the controls
    // are refreshed (and the keyframe display), and, when the class wants it, the inspector observes the
    // nodes of the object's owning patch. The inspected-objects list stays as it was.
    virtual void inspectObject(ZWObject* object);
    // The inspected object; null when none is, or when it is gone.
    ZWObject* inspectedObject() const;
    // Drops the node-observer registration and keeps the list; its last object becomes the inspected
    // one and, when there is one, the controls are refreshed. An empty list clears the inspected object
    // without a refresh.
    virtual void inspectObjects(const QList<ZWObject*>& objects);
    // The objects of the last inspectObjects that are still alive; none before the first call.
    std::optional<QList<ZWObject*>> inspectedObjects() const;
    // Whether a new inspected object's owning patch is observed for node changes.
    virtual bool wantsNodeObserverOnLayerOwner() const { return false; }
    // The patch observed (held weakly), or null.
    TBNMutablePatch* watchedPatch() const { return m_watchedPatch.as<TBNMutablePatch>(); }

    // --- refreshing
    // Refreshes every control from the inspected object; the base does nothing.
    virtual void updateDisplay() {}
    virtual void updateKeyframeDisplayForCurrentTime() {}
    // A refresh now, or, while the run loop tracks events, once when it is back to default.
    void requestRefresh();
    // Refreshes when visible and the context's "layer" is the inspected object.
    void nodesWereModified(const QList<std::shared_ptr<TBNNode>>& nodes, TBNMutablePatch* patch,
                           const QVariantMap& contextInfo) override;

    // --- hooks of keyframe and effect-tree editing, empty in the base
    // The effect-graph editor made a new tree for the node this inspector asked it to edit.
    virtual void torvixEditorHasNewTree(const std::shared_ptr<GlyvexTree>&, const std::shared_ptr<TBNNode>&,
                                        const std::shared_ptr<GlyvexTree>&)
    {
    }
    virtual void floatingEditorWillCloseForParameterNamed(const QString&) {}
    virtual void showKeyframeEditorAction(QObject*) {}
    virtual void paramKeyframeButtonAction(QObject*) {}
    virtual void createKeyframeButtonsNextToNumberField(QWidget*, int) {}

    // --- telling the rest of the system
    // Tells the node's controlling layer and its patch, then posts the patch-modified notification with
    // {"sender", "modifiedNode"} and "isSpatialChangeOnly" only when set. A null node is logged.
    virtual void notifyOfModifiedNode(const std::shared_ptr<TBNNode>& node, bool isSpatialChangeOnly);
    // Tells the node's patch that its layer changed, hands the delegate {"modifiedNode"} plus
    // "modifiedProperties" when given, and refreshes the keyframe display. A null node does nothing.
    void didUpdateAutoKeyframeableNode(const std::shared_ptr<TBNNode>& node,
                                       const std::optional<QStringList>& modifiedProperties);
    // The document's current frame in the inspected layer's time; 0 without a document.
    qint64 currentFrameInLayer();

    // --- the edit path
    // Sets `value` for `key` on each target whose class has the key writable, as one undo step named
    // `actionName` (empty: "Set Property"), then runs `followUps`. A value the key's traits refuse (out
    // of its range, no finite number) changes nothing. Answers whether anything changed; an unchanged
    // value registers nothing.
    bool applyEdit(const QList<ZWObject*>& targets, const QString& key, const QVariant& value,
                   VivuInspectorFollowUps followUps, const QString& actionName = {});
    // Sets one property by key with the record {"target", "property", "value"} as its undo (no "value"
    // when the target had none); a null target, an empty key or an invalid value does nothing.
    void setValueForProperty(const QVariant& value, const QString& key, ZWObject* target,
                             const QString& actionName = {});
    // Replays such a record: puts the recorded value back (none for a record without "value"), refreshes
    // when the target is inspected, and registers the reverse.
    void setPropertyFromUndo(const QVariantMap& record);
    // Runs an edit's follow-ups for `targets`.
    virtual void runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps);
    // The layout-and-notify follow-up (see VivuInspectorFollowUp::LayoutAndNotify).
    virtual void performLayoutAndNotify(const QList<ZWObject*>& targets);

    // --- menus of project objects
    // "<goToTargets>": "- No target", a separator, the project's screens but drawers and stencils, then a
    // separator and the switches when there are any, tagged from 2500; "(No targets in this project)",
    // disabled, when there is no target. Each item runs `action`.
    ZWMenuModel goToTargetsMenu(const ZWMenuItem::Action& action);
    // "<elements>": the named data-source elements of `screen`, or the disabled "(No suitable elements in
    // this block)".
    ZWMenuModel elementsMenu(const QBTFragment* screen, const ZWMenuItem::Action& action) const;
    // Installs the menus in `button` and enables it.
    void populateGoToTargetsForPopupButton(ZWPopUpButton* button, const ZWMenuItem::Action& action);
    void populateElementsForPopupButton(ZWPopUpButton* button, const QBTFragment* screen,
                                        const ZWMenuItem::Action& action) const;

    // --- tabbing
    // The number scrub fields directly in the view take part in Tab moves between start and end.
    virtual void startTabbingBetweenScrubFields();
    virtual void endTabbingBetweenScrubFields();
    void startTabbingBetweenScrubFields(ZWNumberScrubField*) override {}
    void endTabbingBetweenScrubFields(ZWNumberScrubField*) override {}

protected:
    // Undo records {"target", "property", "value"}: the record of `target`'s current value for `key`
    // (no "value" when it holds none), its target, and the replay that puts the record's value back and
    // answers the reverse record (empty when the target is gone).
    static QVariantMap undoRecordForCurrentValue(ZWObject* target, const QString& key);
    static ZWObject* undoRecordTarget(const QVariantMap& record);
    static QVariantMap swapUndoRecord(const QVariantMap& record);

public:
    // A variant holding the object strongly, as notifications and menus carry model objects.
    static QVariant strongVariant(const ZWObject* object);

private:
    void setPropertiesFromUndo(const QVariantMap& step);
    void stopObservingPatch();
    void runDeferredWork();
    void scheduleDragLayout(const QList<ZWObject*>& targets);

    QPointer<QWidget> m_view;
    VivuInspectorDelegate* m_delegate = nullptr;
    bool m_visible = false;
    ZWObjectRef m_inspected;
    std::optional<QList<ZWObjectRef>> m_inspectedObjects;
    ZWObjectRef m_watchedPatch;

    // Work waiting for the run loop to leave event tracking, and the layout of a drag's next turn.
    ZWNotificationToken m_deferredToken;
    bool m_refreshPending = false;
    QList<ZWObjectRef> m_layoutPending;
    bool m_layoutAtRelease = false;
    bool m_layoutTurnScheduled = false;

    // The drag going on: its edits are one step.
    QBTInspectorDragStep m_dragStep;
};
