#pragma once

#include "QBTClipBaseElement.h"
#include "QBTInteractionViewControllerDelegate.h"
#include "QBTScriptedInspectorDelegate.h"
#include "VivuInspector.h"
#include "ZWNotificationToken.h"

#include <QPointer>
#include <functional>
#include <memory>

class QAbstractButton;
class QBTInteractionViewController;
class QCheckBox;
class QLineEdit;
class ZWNotification;
class ZWNumberScrubField;
class ZWSegmentedControl;

// The "Interact" pane of an element: the touch kinds the element supports (tap, long press, pinch, or
// its own event), a switch per kind, the ordered actions the kind starts (the first six shown and
// reachable), and the interact-event editor of the chosen action; for pinch, the zoom limits of a
// zoomable image instead.
//
// Every change of the element is one undo step (switching a kind, adding or removing an action,
// changing an action's kind, the pinch settings, each field of the editor). Choosing a touch kind or an
// action only changes what is shown. A refresh never writes the model: a kind that is on without
// actions shows off, and the next edit of the element switches it off within that edit's step.
//
// Main thread only.
class QBTClipInteractionListInspector : public VivuInspector,
                                        public QBTInteractionViewControllerDelegate,
                                        public QBTScriptedInspectorDelegate {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ClipInteractionList"
    static constexpr int kMaxShownActions = 6;
    static constexpr double kTapButtonWidth = 53;
    static constexpr double kElementSpecificButtonWidth = 150;

    QBTClipInteractionListInspector();
    ~QBTClipInteractionListInspector() override;

    QBTInteractionViewController* interactionViewController() const { return m_interactViewCtrl.get(); }
    quint64 selectedInteractionType() const { return m_selectedInteractionType; }
    void setSelectedInteractionType(quint64 kind) { m_selectedInteractionType = kind; }
    qint64 selectedItem() const { return m_selItem; }
    bool isElementSpecific() const { return m_isElementSpecific; }

    // --- outlets
    QAbstractButton* tapButton() const { return m_tapButton; }
    QAbstractButton* longPressButton() const { return m_longPressButton; }
    QAbstractButton* pinchButton() const { return m_pinchButton; }
    QCheckBox* enableActionCheckbox() const { return m_enableActionCheckbox; }
    ZWSegmentedControl* eventSeqItemsSeg() const { return m_eventSeqItemsSeg; }
    QAbstractButton* addEventButton() const { return m_addEventButton; }
    QAbstractButton* removeEventButton() const { return m_removeEventButton; }
    QWidget* interactBox() const { return m_interactBox; }
    QWidget* imagePinchView() const { return m_imagePinchView; }
    QCheckBox* imagePinchEnabledCheckbox() const { return m_imagePinchEnabledCheckbox; }
    QCheckBox* imagePinchRotateCheckbox() const { return m_imagePinchRotateCheckbox; }
    ZWNumberScrubField* imagePinchMinZoomField() const { return m_imagePinchMinZoomField; }
    ZWNumberScrubField* imagePinchMaxZoomField() const { return m_imagePinchMaxZoomField; }
    // Whether the pinch settings are in the interact box.
    bool isPinchViewShown() const;

    // --- set-up and refresh
    void awakeFromNib();
    void updateDisplay() override;
    void appPatchWasModified(const ZWNotification& notification);

    // --- actions (each takes the sending control)
    void selectInteractionTypeAction(QObject* sender);
    void toggleAction(QObject* sender);
    void toggleRotateAction(QObject* sender);
    // Zoom limits are positive and the minimum at most the maximum; another entry changes nothing and
    // the field shows the stored limit again.
    void setZoomLevelAction(QObject* sender);
    void addEventAction(QObject* sender);
    void removeEventAction(QObject* sender);
    void selectEventSeqItemAction(QObject* sender);

    // --- the editor's questions
    QBTClipBaseElement* clipForInteractionViewController(QBTInteractionViewController* editor) override;
    QBTClipBaseElement* defaultClipForDataSlotTargetForInteractionViewController(
        QBTInteractionViewController* editor) override;
    void interactionViewControllerChangeActionType(QBTInteractionViewController* editor, quint64 kind,
                                                   quint64 subtype) override;
    void interactionViewControllerEditAction(QBTInteractionViewController* editor,
                                             const QList<std::pair<QString, QVariant>>& values,
                                             const QString& actionName) override;

    // --- a plug-in UI panel's questions
    // The elements of the screen in editing, in layer order, but those whose container is hidden from
    // editing.
    QList<QBTClipBaseElement*> linkableClipsForScriptedInspector(QObject* panel) override;
    // Gives the bridge the screen in editing ("fragmentInEditing") and the project graph ("appPatch"),
    // each when the bridge's class has the key writable.
    void scriptedInspectorWillReturnJSBridge(QObject* panel, ZWObject* bridge, QObject* viewController) override;
    void scriptedInspectorMayHaveModifiedFragmentLinks(QObject* panel) override;
    // Marks the document changed.
    void scriptedInspectorDidPerformJSActionNamed(QObject* panel, const QString& name) override;
    // The project graph rebuilds the connections of screen links and posts that it changed; the document
    // is marked changed.
    void _fragmentLinksDidChange();

private:
    static QWidget* loadView();
    using Sequences = QBTClipBaseElement::TouchSequenceMap;
    QBTClipBaseElement* inspectedElement() const;
    // The element's sequence of the shown kind; without one, logs for `methodName` and answers none.
    QBTInteractEventSequencePtr shownSequence(QBTClipBaseElement* element, const QString& methodName) const;
    // One undo step named `actionName` on `element`: first switches off the kinds that are on without
    // actions, then runs `edits` (applyEdit calls).
    void editElement(QBTClipBaseElement* element, const QString& actionName, const std::function<void()>& edits);
    // One undo step setting the element's kinds and sequences to the values `change` makes of the current
    // ones (sequences are replaced, never changed in place, so that undo puts the old ones back).
    void editSequences(QBTClipBaseElement* element, const QString& actionName,
                       const std::function<void(quint64& enabled, Sequences& sequences)>& change,
                       VivuInspectorFollowUps followUps = {});
    void showPinchSettings(QBTClipBaseElement* element, bool on);

    std::unique_ptr<QBTInteractionViewController> m_interactViewCtrl;
    qint64 m_selItem = 0;
    bool m_isElementSpecific = false;
    quint64 m_selectedInteractionType = QBTTouchInteractionTap;
    ZWNotificationToken m_patchToken;
    QPointer<QWidget> m_shelf;
    QLineEdit* m_minZoomInput = nullptr;
    QLineEdit* m_maxZoomInput = nullptr;

    QAbstractButton* m_tapButton = nullptr;
    QAbstractButton* m_longPressButton = nullptr;
    QAbstractButton* m_pinchButton = nullptr;
    QCheckBox* m_enableActionCheckbox = nullptr;
    ZWSegmentedControl* m_eventSeqItemsSeg = nullptr;
    QAbstractButton* m_addEventButton = nullptr;
    QAbstractButton* m_removeEventButton = nullptr;
    QWidget* m_interactBox = nullptr;
    QWidget* m_imagePinchView = nullptr;
    QCheckBox* m_imagePinchEnabledCheckbox = nullptr;
    QCheckBox* m_imagePinchRotateCheckbox = nullptr;
    ZWNumberScrubField* m_imagePinchMinZoomField = nullptr;
    ZWNumberScrubField* m_imagePinchMaxZoomField = nullptr;
};
