#pragma once

#include "QBTSendDataEditorOwner.h"
#include "ZWMenuModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <limits>
#include <memory>

class QBTClipBaseElement;
class TBNNode;
class QBTCustomInteractEventAction;
class QBTDocument;
class QBTInteractEventDescriptor;
class QBTInteractionSendDataEditor;
class QBTInteractionViewControllerDelegate;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QWidget;
class ZWNumberScrubField;
class ZWPopUpButton;
class ZWSegmentedControl;

// Edits one action of an element's interaction: a row of action-kind buttons (found by tag, 1000 + the
// kind, 2024 and 2025 for the screen and element actions) and, below them, the settings view of the
// action's kind; a send-data action also shows one of two embedded send-data editors.
//
// The editor keeps no model state: each refresh reads the action again. It changes the action only
// through its delegate (the interaction list), which makes every change one undo step; choosing
// another kind asks the delegate to replace the action.
//
// Views are laid out as the interface file "Interaction" places them; frames given from the bottom
// edge are turned into Qt's top-left coordinates.
//
// Main thread only.
class QBTInteractionViewController : public QObject, public QBTSendDataEditorOwner {
    Q_OBJECT
public:
    static const QString kInterfaceFileName;           // "Interaction"
    static const QString kSendDataInterfaceFileName;   // "SendData"
    static const QString kSendDataToDataSlotInterfaceFileName; // "SendDataToDataSlot"
    static constexpr int kActionButtonTagBase = 1000;
    static constexpr int kScreenActionButtonTag = 2024;
    static constexpr int kElementActionButtonTag = 2025;
    static constexpr double kTabHeight = 260;
    static constexpr double kEmbeddedEditorHeight = 238; // the tab's height less its segment row
    static constexpr int kGoToTargetsBaseTag = 2500;
    static constexpr int kArgumentValuesBaseTag = 13500;
    static constexpr int kDataSheetArgumentsBaseTag = 81000;
    // The description field inside the screen-action and element-action views.
    static constexpr int kActionDescriptionFieldTag = 51;
    // `_showTabForActionType` with this kind shows no tab.
    static constexpr qint64 kNoTab = std::numeric_limits<qint64>::max();

    // Makes the editor embedded for a send-data action ("SendData" or "SendDataToDataSlot"). Without one
    // (the default), the send-data editors of this folder are made.
    using SendDataEditorFactory = std::function<std::unique_ptr<QBTInteractionSendDataEditor>(const QString& file)>;
    static void setSendDataEditorFactory(SendDataEditorFactory factory);

    // Loads the view and sets it up (see awakeFromNib).
    QBTInteractionViewController();
    ~QBTInteractionViewController() override;

    QWidget* view() const { return m_view; }

    QBTInteractionViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(QBTInteractionViewControllerDelegate* delegate) { m_delegate = delegate; }
    QBTDocument* document() const override { return m_document; }
    void setDocument(QBTDocument* document) { m_document = document; }
    std::shared_ptr<QBTInteractEventDescriptor> interactEvent() const override { return m_interactEvent; }
    void setInteractEvent(const std::shared_ptr<QBTInteractEventDescriptor>& event) { m_interactEvent = event; }
    bool actionButtonsEnabled() const { return m_actionButtonsEnabled; }
    void setActionButtonsEnabled(bool enabled) { m_actionButtonsEnabled = enabled; }
    QBTClipBaseElement* actionSource() const override { return m_actionSource; }
    void setActionSource(QBTClipBaseElement* source) { m_actionSource = source; }
    // The action answers an element's own data-change event: only sending data to a data slot fits.
    bool actionIsSendDataContentChange() const override { return m_actionIsSendDataContentChange; }
    void setActionIsSendDataContentChange(bool value) { m_actionIsSendDataContentChange = value; }
    // Asks the delegate.
    QBTClipBaseElement* defaultClipForDataSlotTarget() override;
    // Through the delegate: one undo step.
    void editInteractEvent(const QList<std::pair<QString, QVariant>>& values, const QString& actionName) override
    {
        edit(values, actionName);
    }

    QBTInteractionSendDataEditor* sendDataViewController() const { return m_sendDataEditor.get(); }
    QBTInteractionSendDataEditor* sendDataToDataSlotViewController() const { return m_sendDataToSlotEditor.get(); }

    // --- outlets
    QWidget* goBackView() const { return m_goBackView; }
    QWidget* goToView() const { return m_goToView; }
    QWidget* sendDataSelectorView() const { return m_sendDataSelectorView; }
    QWidget* launchExternalView() const { return m_launchExternalView; }
    QWidget* changeLayoutView() const { return m_changeLayoutView; }
    QWidget* fragmentSpecificView() const { return m_fragmentSpecificView; }
    QWidget* elementSpecificView() const { return m_elementSpecificView; }
    QWidget* afterSendView() const { return m_afterSendView; }
    QWidget* linkToDataSheetColumnView() const { return m_linkToDataSheetColumnView; }
    ZWPopUpButton* goToTargetSel() const { return m_goToTargetSel; }
    ZWPopUpButton* goToTransitionSel() const { return m_goToTransitionSel; }
    QWidget* goToStorypointBox() const { return m_goToStorypointBox; }
    ZWNumberScrubField* goToStorypoint() const { return m_goToStorypoint; }
    QWidget* goBackAnimationButton() const { return m_goBackAnimationButton; }
    QAbstractButton* goToAnimationButton() const { return m_goToAnimationButton; }
    QAbstractButton* goToAddOnTopNavigationStackButton() const { return m_goToAddOnTopNavigationStackButton; }
    ZWPopUpButton* afterSendSuccessGoToTargetSel() const { return m_afterSendSuccessSel; }
    ZWPopUpButton* afterSendFailureGoToTargetSel() const { return m_afterSendFailureSel; }
    QLineEdit* launchAppURLField() const { return m_launchAppURLField; }
    QLineEdit* linkToDataSheetColumnNameField() const { return m_linkToDataSheetColumnNameField; }
    ZWSegmentedControl* sendDataTargetItemsSeg() const { return m_sendDataTargetItemsSeg; }
    ZWPopUpButton* fragmentSpecificSel() const { return m_fragmentSpecificSel; }
    QLabel* fragmentSpecificTextLabelField() const { return m_fragmentSpecificTextLabelField; }
    QLineEdit* fragmentSpecificTextArgumentField() const { return m_fragmentSpecificTextArgumentField; }
    ZWPopUpButton* fragmentSpecificTextArgumentValuesPopup() const { return m_fragmentSpecificTextArgumentValuesPopup; }
    ZWPopUpButton* elementSpecificSel() const { return m_elementSpecificSel; }
    QLabel* elementSpecificTextLabelField() const { return m_elementSpecificTextLabelField; }
    QLineEdit* elementSpecificTextArgumentField() const { return m_elementSpecificTextArgumentField; }
    ZWPopUpButton* elementSpecificTextArgumentValuesPopup() const { return m_elementSpecificTextArgumentValuesPopup; }
    ZWPopUpButton* changeLayoutSel() const { return m_changeLayoutSel; }
    ZWSegmentedControl* changeLayoutModeSeg() const { return m_changeLayoutModeSeg; }
    // The kind button of `tag`, or none when the interface file has no such button.
    QWidget* actionButtonWithTag(int tag) const;

    // Whether the element sits on a tab bar (the owner of its container is a tab-bar screen), where
    // every interaction is a single go-to action.
    static bool isOnTabBarScreen(const QBTClipBaseElement* element);

    // --- set-up and refresh
    void awakeFromNib();
    void updateDisplay();
    // Shows the settings view of `kind` (kNoTab: none) with the side views that are not hidden.
    void _showTabForActionType(qint64 kind);

    // --- actions
    // A kind button: asks the delegate for a new action of the button's kind (tag − 1000), to a data
    // slot (subtype 2) for a data-change event.
    void selectAction(QWidget* sender);
    // The target segments: the target becomes the selected segment's tag and everything the earlier
    // target had set is cleared.
    void selectSendDataTargetSeqItemAction(ZWSegmentedControl* sender);
    void setLaunchExternalAppURLAction(QLineEdit* sender);
    void setLinkedDataSheetColumnNameAction(QLineEdit* sender);

    // --- navigation targets and transitions (QBTInteractionViewControllerTargets.cpp)
    // The editor's own target list: "- No target", the screens (a tab bar one item per button tab, no
    // drawers or stencils) as {"name", "frag"[, "tabIndex"]} dictionaries, then the switches unless the
    // screen in editing is a tab bar; "(No targets in this project)" when there is none.
    ZWMenuModel goToTargetsMenu(const ZWMenuItem::Action& action) const;
    void populateGoToTargetsForPopupButton(ZWPopUpButton* popup, const ZWMenuItem::Action& action) const;
    // The transitions of the go-to settings, each item standing for its animation id and properties.
    ZWMenuModel transitionsMenu() const;
    // A target item, or (with the page field as sender) the page of the selected multi-page target.
    // Pages run from 1 to the target's page count; another entry changes nothing.
    void selectGoToTargetAction(const ZWMenuItem& item);
    void selectGoToTargetAction(ZWNumberScrubField* pageField);
    void setAnimationEnabledAction(QAbstractButton* sender);
    void selectGoToTransitionAction(ZWPopUpButton* sender);
    void setAddOnTopOfNavigationStackEnabledAction(QAbstractButton* sender);
    // A screen item stores that screen, "- No target" clears it; a switch item changes nothing.
    void selectAfterSendOnSuccessAction(const ZWMenuItem& item);
    void selectAfterSendOnFailureAction(const ZWMenuItem& item);
    void _displayGoToTarget();
    void _displayAfterSendTargets();

    // --- custom actions and show/hide (QBTInteractionViewControllerCustomActions.cpp)
    // The project's blocks in the order their actions are offered: the screen in editing first.
    QList<std::shared_ptr<TBNNode>> blocksInActionOrder() const;
    // Whether the block's action is offered while the screen in editing is shown (by its visibility).
    bool offersAction(const TBNNode* block, const QBTCustomInteractEventAction& action) const;
    // The first screen or block action the screen in editing may offer (its name may be empty), or none.
    std::shared_ptr<QBTCustomInteractEventAction> _firstFragmentSpecificCustomActionInProject() const;
    // Whether an element of the screen in editing publishes actions.
    bool _elementsInFragmentHaveCustomActions() const;
    void _populateFragmentSpecificActions();
    void _populateElementSpecificActions();
    void _populateChangeLayoutActions();
    void _populateDataSheetTargetPopup(ZWPopUpButton* popup, const ZWMenuItem::Action& action) const;
    void _populateTextArgumentValuesPopupButton(ZWPopUpButton* popup, const QStringList& values);
    void selectFragmentSpecificAction(const ZWMenuItem& item);
    void selectElementSpecificAction(const ZWMenuItem& item);
    // The typed text of an argument field, or the title of an argument value item.
    void setTextArgumentAction(QLineEdit* sender);
    void setTextArgumentAction(const ZWMenuItem& item);
    void selectDataSheetArgumentAction(const ZWMenuItem& item);
    void selectChangeLayoutTargetAction(const ZWMenuItem& item);
    void selectChangeLayoutSeqAction(ZWSegmentedControl* sender);
    void _displayFragmentSpecificAction();
    void _displayElementSpecificAction();
    void _displayChangeLayout();

private:
    struct CustomActionControls;
    CustomActionControls customActionControls(bool elementSide) const;
    void displayCustomAction(bool elementSide);
    void chooseCustomAction(const ZWMenuItem& item, bool elementSide, const QString& methodName);
    void setTextArgument(bool elementSide, const QString& value, const QString& sender, const QString& methodName);
    void selectAfterSendTarget(const ZWMenuItem& item, const QString& key);
    void edit(const QList<std::pair<QString, QVariant>>& values, const QString& actionName);

    QPointer<QWidget> m_view;
    // Holds the settings views while they are out of the view.
    QPointer<QWidget> m_shelf;
    bool m_afterSendHidden = true;
    bool m_columnLinkHidden = true;
    QLineEdit* m_storypointField = nullptr;
    QBTInteractionViewControllerDelegate* m_delegate = nullptr;
    QBTDocument* m_document = nullptr;
    std::shared_ptr<QBTInteractEventDescriptor> m_interactEvent;
    bool m_actionButtonsEnabled = false;
    QBTClipBaseElement* m_actionSource = nullptr;
    bool m_actionIsSendDataContentChange = false;
    std::unique_ptr<QBTInteractionSendDataEditor> m_sendDataEditor;
    std::unique_ptr<QBTInteractionSendDataEditor> m_sendDataToSlotEditor;

    QWidget* m_goBackView = nullptr;
    QWidget* m_goToView = nullptr;
    QWidget* m_sendDataSelectorView = nullptr;
    QWidget* m_launchExternalView = nullptr;
    QWidget* m_changeLayoutView = nullptr;
    QWidget* m_fragmentSpecificView = nullptr;
    QWidget* m_elementSpecificView = nullptr;
    QWidget* m_afterSendView = nullptr;
    QWidget* m_linkToDataSheetColumnView = nullptr;
    ZWPopUpButton* m_goToTargetSel = nullptr;
    ZWPopUpButton* m_goToTransitionSel = nullptr;
    QWidget* m_goToStorypointBox = nullptr;
    ZWNumberScrubField* m_goToStorypoint = nullptr;
    QWidget* m_goBackAnimationButton = nullptr;
    ZWPopUpButton* m_afterSendSuccessSel = nullptr;
    ZWPopUpButton* m_afterSendFailureSel = nullptr;
    QLineEdit* m_launchAppURLField = nullptr;
    QLineEdit* m_linkToDataSheetColumnNameField = nullptr;
    ZWSegmentedControl* m_sendDataTargetItemsSeg = nullptr;
    QAbstractButton* m_goToAnimationButton = nullptr;
    QAbstractButton* m_goToAddOnTopNavigationStackButton = nullptr;
    ZWPopUpButton* m_fragmentSpecificSel = nullptr;
    QLabel* m_fragmentSpecificTextLabelField = nullptr;
    QLineEdit* m_fragmentSpecificTextArgumentField = nullptr;
    ZWPopUpButton* m_fragmentSpecificTextArgumentValuesPopup = nullptr;
    ZWPopUpButton* m_elementSpecificSel = nullptr;
    QLabel* m_elementSpecificTextLabelField = nullptr;
    QLineEdit* m_elementSpecificTextArgumentField = nullptr;
    ZWPopUpButton* m_elementSpecificTextArgumentValuesPopup = nullptr;
    ZWPopUpButton* m_changeLayoutSel = nullptr;
    ZWSegmentedControl* m_changeLayoutModeSeg = nullptr;
};
