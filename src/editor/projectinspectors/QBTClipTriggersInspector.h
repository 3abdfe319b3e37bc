#pragma once

#include "QBTClipBaseElement.h"
#include "QBTScriptedInspectorDelegate.h"
#include "VivuInspector.h"
#include "ZWMenuModel.h"
#include "ZWNotificationToken.h"

#include <QHash>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QBTClipAnimationActionPropertiesViewController;
class QBTScriptedInspectorPanel;
class QBTScrollTriggerGuide;
class QLabel;
class ZWNotification;
class ZWPopUpButton;

// The "Animation Triggers" pane of an element: one row per triggered sequence of the element, each with
// the trigger that starts it (the element entering the screen, or the user scrolling past one of the
// screen's scroll-trigger guides) and the animation it plays (none, one of four built-in animations, or
// an animation plug-in). Under the table, the properties of the first selected row's animation and,
// for a plug-in animation, the plug-in's own panel. The row's action is the last step of its sequence.
//
// Every edit is one undo step that marks the document changed (adding and removing rows, the cell
// choices, each property and each CSS text); after the edit, its undo and its redo the pane refreshes
// and posts the patch-modified notification for the element's sub-patch with {"sender"} only.
//
// Main thread only.
class QBTClipTriggersInspector : public VivuInspector, public QBTScriptedInspectorDelegate {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ClipTriggersProperties"
    static const QString kTriggerColumn;     // "trigger"
    static const QString kActionColumn;      // "action"
    static const QString kNoScrollTriggersInfo;
    // The properties panel's x and the room it leaves at the right; the plug-in panel's x, and its top
    // edge above the bottom of the pane.
    static constexpr double kPanelX = 11;
    static constexpr double kPanelWidthInset = 16;
    static constexpr double kPluginPanelX = 18;
    static constexpr double kPluginPanelTop = 170;
    static constexpr double kCSSFontPoints = 10;

    // Makes a scripted animation named `name` for an animation plug-in (none when it cannot).
    using ScriptedAnimationMaker = std::function<ZWObjectPtr(const QString& name, const ZWObjectPtr& plugin)>;
    // Registers (or, with null, removes) the maker of plug-in animations; without one no instance is
    // made and a plug-in animation is stored by its identifier only.
    static void setScriptedAnimationMaker(ScriptedAnimationMaker maker);

    QBTClipTriggersInspector();
    ~QBTClipTriggersInspector() override;

    bool wantsNodeObserverOnLayerOwner() const override { return true; }

    // --- outlets and panels
    QTableView* scrollTriggersTable() const { return m_table; }
    QLabel* scrollTriggerInfo() const { return m_info; }
    QAbstractButton* addButton() const { return m_addButton; }
    QAbstractButton* removeButton() const { return m_removeButton; }
    QBTClipAnimationActionPropertiesViewController* animationPropertiesPanel() const { return m_animActionProps.get(); }
    QBTScriptedInspectorPanel* scriptedPanel() const { return m_scriptedUI.get(); }
    double animActionDefaultHeight() const { return m_animActionDefaultH; }
    // The pop-up of a cell; null for a row or column that is not shown.
    ZWPopUpButton* cellPopUp(int row, const QString& column) const;
    const ZWMenuModel& triggersMenu() const { return m_triggersMenu; }
    const std::optional<ZWMenuModel>& actionsMenu() const { return m_actionsMenu; }

    // --- set-up and refresh
    void awakeFromNib();
    void updateDisplay() override;
    void appPatchWasModified(const ZWNotification& notification);

    // --- actions
    // Pops up the trigger menu over the add control; the chosen trigger is added.
    void addAction(QObject* sender);
    void addTriggerFromMenuAction(const ZWMenuItem& item);
    void removeAction(QObject* sender);
    void setAnimationPropertyAction(QObject* sender);
    // A CSS text view lost the focus.
    void textDidEndEditing(QObject* textView);
    // A cell's menu item at `index` was chosen in `row`.
    void tableViewSetObjectValue(int index, const QString& column, int row);

    // --- a plug-in panel's questions: the panel runs on its own, nothing is answered
    QList<QBTClipBaseElement*> linkableClipsForScriptedInspector(QObject*) override { return {}; }
    void scriptedInspectorWillReturnJSBridge(QObject*, ZWObject*, QObject*) override {}
    void scriptedInspectorMayHaveModifiedFragmentLinks(QObject*) override {}
    void scriptedInspectorDidPerformJSActionNamed(QObject*, const QString&) override {}

    void runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QWidget* loadView();
    QBTClipBaseElement* inspectedElement() const;
    // The last step of the sequence of `row`, or null.
    QBTInteractEventDescriptor* actionOfRow(int row) const;
    QList<int> selectedRows() const;
    QList<std::shared_ptr<QBTScrollTriggerGuide>> _scrollTriggers();
    ZWMenuModel _populateTriggersPopupWithTarget(const ZWMenuItem::Action& action);
    ZWMenuModel _populateActionsPopup() const;
    void reloadTable();
    void fillCells(int row);
    void _updateDisplayForSelectedRow();
    void showCustomCSSArea(bool shown);
    // Places a child of the pane from a frame given from the pane's bottom edge.
    void placeFromBottom(QWidget* child, const QRectF& frameFromBottom);
    QRectF frameFromBottom(const QWidget* child) const;
    void _notify(QBTClipBaseElement* element);
    // One undo step named `actionName` setting `values` on `action` (the row's action of `element`).
    void editAction(QBTClipBaseElement* element, QBTInteractEventDescriptor* action,
                    const QList<std::pair<QString, QVariant>>& values, const QString& actionName);
    void setSequences(QBTClipBaseElement* element, const QList<QBTInteractEventSequencePtr>& sequences,
                      const QString& actionName);

    std::unique_ptr<QBTClipAnimationActionPropertiesViewController> m_animActionProps;
    std::unique_ptr<QBTScriptedInspectorPanel> m_scriptedUI;
    ZWMenuModel m_triggersMenu;
    std::optional<ZWMenuModel> m_actionsMenu;
    double m_animActionDefaultH = 0;
    ZWNotificationToken m_appPatchToken;
    QPointer<QStandardItemModel> m_rows;
    bool m_reloading = false;
    // The element each edited action belongs to, so that replays notify for it.
    QHash<const void*, ZWObjectRef> m_ownerOfAction;

    QPointer<QTableView> m_table;
    QLabel* m_info = nullptr;
    QAbstractButton* m_addButton = nullptr;
    QAbstractButton* m_removeButton = nullptr;
};
