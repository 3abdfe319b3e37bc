/*
 * Edits the action of one interact event. The constructor loads the "Interaction" interface file
 * built here, binds its named outlets, and creates two embedded send-data editors through a
 * replaceable factory. updateDisplay reads the event, document and delegate's element, sets up the
 * kind buttons and fills the controls for the event's kind. It then calls _showTabForActionType,
 * which parks every settings view on the hidden m_shelf and moves into m_view only the views
 * needed. User input returns through the delegate: selectAction requests a kind change, and edit
 * sends key/value changes. awakeFromNib must run before updateDisplay, since it creates the shelf
 * and the editors.
 */
#include "QBTInteractionViewController.h"

#include "QBTClipBaseElement.h"
#include "QBTClipContainer.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTSendDataToDataSlotViewController.h"
#include "QBTSendDataViewController.h"
#include "QBTInteractionViewControllerDelegate.h"
#include "QBTInterfaceFile.h"
#include "QBTMenuFragment.h"
#include "ZWHighlightingIconButton.h"
#include "ZWLog.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWViewWithTag.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <mutex>

// Interface-file names. The first is registered in this file; the other two are passed to
// makeSendDataEditor to choose which editor to create.
const QString QBTInteractionViewController::kInterfaceFileName = QStringLiteral("Interaction");
const QString QBTInteractionViewController::kSendDataInterfaceFileName = QStringLiteral("SendData");
const QString QBTInteractionViewController::kSendDataToDataSlotInterfaceFileName = QStringLiteral("SendDataToDataSlot");

namespace {

// Root size of the interface view. fromBottom measures from the view's height, so frames placed
// from the bottom follow the height the view has when they are placed.
constexpr int kViewWidth = 260;
constexpr int kViewHeight = 330;
// Each kind button is 36 x 44; buttons sit side by side with no gap.
constexpr int kButtonWidth = 36;
constexpr int kButtonHeight = 44;

// The kind buttons of the interface file, in their row; the trigger-animation kind (4) has none.
struct KindButton {
    // The tag minus kActionButtonTagBase is the event kind that selectAction passes to the
    // delegate.
    int tag;
    const char* title;
};
constexpr KindButton kKindButtons[] = {
    {1000, "Back"}, {1001, "Go To"}, {1002, "Data"}, {1003, "URL"},
    {1005, "Show"}, {2024, "In block..."}, {2025, "Element"},
};
// These are the tags updateDisplay enables or disables. The list includes 1004, which no button
// carries; updateDisplay skips any tag for which no widget is found.
constexpr int kAllKindTags[] = {1000, 1001, 1002, 1003, 1004, 1005, 2024, 2025};

QBTInteractionViewController::SendDataEditorFactory& sendDataEditorFactory()
{
    // Process-wide factory slot, empty until setSendDataEditorFactory stores one. As a
    // function-local static, it is created on first use.
    static QBTInteractionViewController::SendDataEditorFactory factory;
    return factory;
}

// A settings view: a plain, transparent container with a fixed size.
QWidget* settingsView(const QString& name, int height, QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(name);
    // Width 248 (kViewWidth - 12) matches the tab width that _showTabForActionType computes for a
    // 260-wide view.
    view->resize(kViewWidth - 12, height);
    return view;
}

template <class W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QWidget* buildInteractionView(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->resize(kViewWidth, kViewHeight);
    // Buttons start at x 4 and step by 36, so the seventh ends at 4 + 7 * 36 = 256, inside the 260
    // width.
    int x = 4;
    for (const KindButton& kind : kKindButtons) {
        auto* button = new ZWHighlightingIconButton(root);
        button->setText(QString::fromUtf8(kind.title));
        ZWSetViewTag(button, kind.tag);
        button->setGeometry(x, 4, kButtonWidth, kButtonHeight);
        x += kButtonWidth;
    }

    auto* goBack = settingsView(QStringLiteral("goBackView"), 260, root);
    named(new QCheckBox(QStringLiteral("Animate"), goBack), QStringLiteral("goBackAnimationButton"))->move(8, 8);

    auto* goTo = settingsView(QStringLiteral("goToView"), 260, root);
    named(new ZWPopUpButton(goTo), QStringLiteral("goToTargetSel"))->setGeometry(8, 8, 232, 22);
    // This box holds the page label and field. updateDisplay hides it, and awakeFromNib replaces
    // the field inside it with a number scrub field.
    auto* storypointBox = named(new QWidget(goTo), QStringLiteral("goToStorypointBox"));
    storypointBox->setGeometry(8, 36, 232, 22);
    new QLabel(QStringLiteral("Page:"), storypointBox);
    named(new QLineEdit(storypointBox), QStringLiteral("goToStorypoint"))->setGeometry(60, 0, 60, 22);
    named(new ZWPopUpButton(goTo), QStringLiteral("goToTransitionSel"))->setGeometry(8, 64, 232, 22);
    named(new QCheckBox(QStringLiteral("Animate"), goTo), QStringLiteral("goToAnimationButton"))->move(8, 92);
    named(new QCheckBox(QStringLiteral("Add on top of navigation stack"), goTo),
          QStringLiteral("goToAddOnTopNavigationStackButton"))
        ->move(8, 116);

    auto* sendData = settingsView(QStringLiteral("sendDataSelectorView"), 260, root);
    auto* targets = named(new ZWSegmentedControl(sendData), QStringLiteral("sendDataTargetItemsSeg"));
    targets->setSegmentCount(3);
    targets->setLabel(QStringLiteral("Data Sheet"), 0);
    targets->setLabel(QStringLiteral("Data Slot"), 1);
    targets->setLabel(QStringLiteral("Web Service"), 2);
    targets->setGeometry(8, 0, 232, 20);

    auto* launch = settingsView(QStringLiteral("launchExternalView"), 260, root);
    new QLabel(QStringLiteral("URL:"), launch);
    named(new QLineEdit(launch), QStringLiteral("launchAppURLField"))->setGeometry(8, 22, 232, 22);

    // A side view only 50 high; updateDisplay asks for it below the URL tab when the edited screen
    // can be filled from a data sheet.
    auto* column = settingsView(QStringLiteral("linkToDataSheetColumnView"), 50, root);
    new QLabel(QStringLiteral("Take the URL from the data sheet column:"), column);
    named(new QLineEdit(column), QStringLiteral("linkToDataSheetColumnNameField"))->setGeometry(8, 22, 232, 22);

    // A side view for the success and failure targets; updateDisplay asks for it only for
    // web-service sends.
    auto* afterSend = settingsView(QStringLiteral("afterSendView"), 60, root);
    named(new ZWPopUpButton(afterSend), QStringLiteral("afterSend_successGoToTargetSel"))->setGeometry(8, 4, 232, 22);
    named(new ZWPopUpButton(afterSend), QStringLiteral("afterSend_failureGoToTargetSel"))->setGeometry(8, 32, 232, 22);

    auto* changeLayout = settingsView(QStringLiteral("changeLayoutView"), 260, root);
    named(new ZWPopUpButton(changeLayout), QStringLiteral("changeLayoutSel"))->setGeometry(8, 8, 232, 22);
    auto* modes = named(new ZWSegmentedControl(changeLayout), QStringLiteral("changeLayoutModeSeg"));
    modes->setSegmentCount(3);
    modes->setLabel(QStringLiteral("Show"), 0);
    modes->setLabel(QStringLiteral("Hide"), 1);
    modes->setLabel(QStringLiteral("Toggle"), 2);
    modes->setGeometry(8, 36, 232, 20);

    // The fragment-specific and element-specific views share one layout and differ only in the
    // prefix of their outlet names.
    for (const QString& prefix : {QStringLiteral("fragmentSpecific"), QStringLiteral("elementSpecific")}) {
        auto* custom = settingsView(prefix + QStringLiteral("View"), 260, root);
        named(new ZWPopUpButton(custom), prefix + QStringLiteral("Sel"))->setGeometry(8, 8, 232, 22);
        auto* description = new QLabel(custom);
        description->setWordWrap(true);
        description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        description->setGeometry(8, 34, 232, 48);
        // Description labels have no outlet name and are found through kActionDescriptionFieldTag;
        // both views give their label the same tag.
        ZWSetViewTag(description, QBTInteractionViewController::kActionDescriptionFieldTag);
        auto* argumentBox = named(new QWidget(custom), prefix + QStringLiteral("ArgumentBox"));
        argumentBox->setGeometry(8, 86, 232, 50);
        named(new QLabel(argumentBox), prefix + QStringLiteral("TextLabelField"))->setGeometry(0, 0, 232, 18);
        named(new QLineEdit(argumentBox), prefix + QStringLiteral("TextArgumentField"))->setGeometry(0, 22, 232, 22);
        // The values popup has the same frame as the text field above, inside the argument box.
        named(new ZWPopUpButton(argumentBox), prefix + QStringLiteral("TextArgumentValuesPopup"))->setGeometry(0, 22, 232, 22);
    }
    // Children whose tag reads 0, which are the settings views, start hidden; the tagged kind
    // buttons stay visible.
    for (QObject* child : root->children())
        if (auto* view = qobject_cast<QWidget*>(child); view && ZWViewTag(view) == 0)
            view->hide();
    return root;
}

// Registers the interface file once per process. The outlet list names the object names set in
// buildInteractionView, and the tags are those of kKindButtons, so 1004 is not among them.
void registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QStringList outlets{QStringLiteral("goBackView"), QStringLiteral("goToView"), QStringLiteral("sendDataSelectorView"),
                            QStringLiteral("launchExternalView"), QStringLiteral("changeLayoutView"),
                            QStringLiteral("fragmentSpecificView"), QStringLiteral("elementSpecificView"),
                            QStringLiteral("afterSendView"), QStringLiteral("linkToDataSheetColumnView"),
                            QStringLiteral("goToTargetSel"), QStringLiteral("goToTransitionSel"),
                            QStringLiteral("goToStorypointBox"), QStringLiteral("goToStorypoint"),
                            QStringLiteral("goToAnimationButton"), QStringLiteral("goBackAnimationButton"),
                            QStringLiteral("goToAddOnTopNavigationStackButton"),
                            QStringLiteral("afterSend_successGoToTargetSel"), QStringLiteral("afterSend_failureGoToTargetSel"),
                            QStringLiteral("launchAppURLField"), QStringLiteral("linkToDataSheetColumnNameField"),
                            QStringLiteral("sendDataTargetItemsSeg"), QStringLiteral("changeLayoutSel"),
                            QStringLiteral("changeLayoutModeSeg")};
        // Adds the four names built from each prefix, matching the prefix loop in
        // buildInteractionView.
        for (const QString& prefix : {QStringLiteral("fragmentSpecific"), QStringLiteral("elementSpecific")})
            outlets << prefix + QStringLiteral("Sel") << prefix + QStringLiteral("TextLabelField")
                    << prefix + QStringLiteral("TextArgumentField") << prefix + QStringLiteral("TextArgumentValuesPopup");
        QList<int> tags;
        for (const KindButton& kind : kKindButtons)
            tags << kind.tag;
        QBTInterfaceFile::registerFile(QBTInteractionViewController::kInterfaceFileName, {outlets, tags},
                                       buildInteractionView);
    });
}

std::unique_ptr<QBTInteractionSendDataEditor> makeSendDataEditor(const QString& file)
{
    // The stored factory is tried first. If it is unset or returns null, the name picks a built-in
    // editor: the data-slot file name gives QBTSendDataToDataSlotViewController, and any other
    // name gives QBTSendDataViewController.
    if (const auto& factory = sendDataEditorFactory())
        if (auto editor = factory(file))
            return editor;
    if (file == QBTInteractionViewController::kSendDataToDataSlotInterfaceFileName)
        return std::make_unique<QBTSendDataToDataSlotViewController>();
    return std::make_unique<QBTSendDataViewController>();
}

// A frame given from the bottom edge of `parent`, in Qt's coordinates.
QRect fromBottom(const QWidget* parent, double x, double y, double width, double height)
{
    // Converts a y measured from the bottom into Qt's top-based y. In a 330-high parent, y 0 with
    // height 60 gives a top of 270, and y 1 with height 100 gives 229.
    return QRectF(x, parent->height() - y - height, width, height).toRect();
}

} // namespace

// Affects only editors created afterwards, because each controller creates its two editors once,
// in awakeFromNib.
void QBTInteractionViewController::setSendDataEditorFactory(SendDataEditorFactory factory)
{
    sendDataEditorFactory() = std::move(factory);
}

QBTInteractionViewController::QBTInteractionViewController()
{
    // Registration comes first, so the file exists under its name before load asks for it.
    registerInterfaceFile();
    m_view = QBTInterfaceFile::load(kInterfaceFileName);
    // Outlets are looked up by name in m_view. Typed ones go through qobject_cast, so a missing
    // outlet or one of another type leaves the member null, and the code below tests members
    // before use.
    auto outlet = [this](const char* name) { return QBTInterfaceFile::outlet(m_view, QString::fromLatin1(name)); };
    m_goBackView = outlet("goBackView");
    m_goToView = outlet("goToView");
    m_sendDataSelectorView = outlet("sendDataSelectorView");
    m_launchExternalView = outlet("launchExternalView");
    m_changeLayoutView = outlet("changeLayoutView");
    m_fragmentSpecificView = outlet("fragmentSpecificView");
    m_elementSpecificView = outlet("elementSpecificView");
    m_afterSendView = outlet("afterSendView");
    m_linkToDataSheetColumnView = outlet("linkToDataSheetColumnView");
    m_goToTargetSel = qobject_cast<ZWPopUpButton*>(outlet("goToTargetSel"));
    m_goToTransitionSel = qobject_cast<ZWPopUpButton*>(outlet("goToTransitionSel"));
    m_goToStorypointBox = outlet("goToStorypointBox");
    m_goBackAnimationButton = outlet("goBackAnimationButton");
    m_afterSendSuccessSel = qobject_cast<ZWPopUpButton*>(outlet("afterSend_successGoToTargetSel"));
    m_afterSendFailureSel = qobject_cast<ZWPopUpButton*>(outlet("afterSend_failureGoToTargetSel"));
    m_launchAppURLField = qobject_cast<QLineEdit*>(outlet("launchAppURLField"));
    m_linkToDataSheetColumnNameField = qobject_cast<QLineEdit*>(outlet("linkToDataSheetColumnNameField"));
    m_sendDataTargetItemsSeg = qobject_cast<ZWSegmentedControl*>(outlet("sendDataTargetItemsSeg"));
    m_storypointField = qobject_cast<QLineEdit*>(outlet("goToStorypoint"));
    m_goToAnimationButton = qobject_cast<QAbstractButton*>(outlet("goToAnimationButton"));
    m_goToAddOnTopNavigationStackButton = qobject_cast<QAbstractButton*>(outlet("goToAddOnTopNavigationStackButton"));
    m_fragmentSpecificSel = qobject_cast<ZWPopUpButton*>(outlet("fragmentSpecificSel"));
    m_fragmentSpecificTextLabelField = qobject_cast<QLabel*>(outlet("fragmentSpecificTextLabelField"));
    m_fragmentSpecificTextArgumentField = qobject_cast<QLineEdit*>(outlet("fragmentSpecificTextArgumentField"));
    m_fragmentSpecificTextArgumentValuesPopup = qobject_cast<ZWPopUpButton*>(outlet("fragmentSpecificTextArgumentValuesPopup"));
    m_elementSpecificSel = qobject_cast<ZWPopUpButton*>(outlet("elementSpecificSel"));
    m_elementSpecificTextLabelField = qobject_cast<QLabel*>(outlet("elementSpecificTextLabelField"));
    m_elementSpecificTextArgumentField = qobject_cast<QLineEdit*>(outlet("elementSpecificTextArgumentField"));
    m_elementSpecificTextArgumentValuesPopup = qobject_cast<ZWPopUpButton*>(outlet("elementSpecificTextArgumentValuesPopup"));
    m_changeLayoutSel = qobject_cast<ZWPopUpButton*>(outlet("changeLayoutSel"));
    m_changeLayoutModeSeg = qobject_cast<ZWSegmentedControl*>(outlet("changeLayoutModeSeg"));
    // Runs the one-time setup that creates the shelf, the two editors and the signal connections.
    awakeFromNib();
}

QBTInteractionViewController::~QBTInteractionViewController()
{
    // The embedded editors' views may sit in this view: take them out before either goes.
    for (QBTInteractionSendDataEditor* editor : {m_sendDataEditor.get(), m_sendDataToSlotEditor.get()})
        if (editor && editor->view())
            editor->view()->setParent(nullptr);
    // Deleting the shelf also frees the settings views parked on it. Through QPointer, a widget
    // that is already gone reads as null, so deleting it does nothing.
    delete m_view.data();
    delete m_shelf.data();
}

void QBTInteractionViewController::awakeFromNib()
{
    // The shelf is a parentless widget that is never shown. It holds settings views while they are
    // out of m_view, and it must exist before the side views and _showTabForActionType move views
    // onto it.
    m_shelf = new QWidget;
    m_sendDataEditor = makeSendDataEditor(kSendDataInterfaceFileName);
    m_sendDataEditor->setOwner(this);
    m_sendDataToSlotEditor = makeSendDataEditor(kSendDataToDataSlotInterfaceFileName);
    m_sendDataToSlotEditor->setOwner(this);

    if (m_storypointField) {
        // The storypoint line edit is replaced by a number scrub field that counts whole pages: it
        // starts at 1, steps by 1 and shows no fraction digits.
        m_goToStorypoint = ZWReplaceInputFieldWithNumberScrubField(m_storypointField, 2);
        m_goToStorypoint->setDoubleValue(1.0);
        m_goToStorypoint->setIncrement(1.0);
        m_goToStorypoint->setInterfaceTint(1);
        m_goToStorypoint->setFractionDigits(0);
        connect(m_goToStorypoint, &ZWNumberScrubField::action, this,
                [this](ZWNumberScrubField* field) { selectGoToTargetAction(field); });
    }
    if (m_goToTransitionSel) {
        // The transition popup gets its menu only here; updateDisplay empties the target popups
        // but leaves this one alone.
        m_goToTransitionSel->setMenuModel(transitionsMenu());
        m_goToTransitionSel->setEnabled(true);
        connect(m_goToTransitionSel, &ZWPopUpButton::action, this,
                [this](ZWPopUpButton* popup) { selectGoToTransitionAction(popup); });
    }
    // Both animation check boxes share one handler, which receives the box that was clicked.
    for (QAbstractButton* box : {qobject_cast<QAbstractButton*>(m_goBackAnimationButton), m_goToAnimationButton})
        if (box)
            connect(box, &QAbstractButton::clicked, this, [this, box] { setAnimationEnabledAction(box); });
    if (m_goToAddOnTopNavigationStackButton)
        connect(m_goToAddOnTopNavigationStackButton, &QAbstractButton::clicked, this,
                [this] { setAddOnTopOfNavigationStackEnabledAction(m_goToAddOnTopNavigationStackButton); });
    for (QLineEdit* field : {m_fragmentSpecificTextArgumentField, m_elementSpecificTextArgumentField})
        if (field)
            connect(field, &QLineEdit::editingFinished, this, [this, field] {
                // A refresh that hides the field takes its focus away: only a typed change is an edit.
                if (field->isModified()) {
                    // The flag is cleared first, so a later loss of focus without typing sends no
                    // second edit.
                    field->setModified(false);
                    setTextArgumentAction(field);
                }
            });
    if (m_changeLayoutModeSeg) {
        m_changeLayoutModeSeg->setTrackingMode(ZWSegmentedControl::SelectOne);
        connect(m_changeLayoutModeSeg, &ZWSegmentedControl::action, this,
                [this](ZWSegmentedControl* control) { selectChangeLayoutSeqAction(control); });
    }

    // Each kind button calls selectAction with itself, and the kind is then taken from its tag.
    for (const KindButton& kind : kKindButtons)
        if (auto* button = qobject_cast<QAbstractButton*>(actionButtonWithTag(kind.tag)))
            connect(button, &QAbstractButton::clicked, this, [this, button] { selectAction(button); });
    if (m_sendDataTargetItemsSeg) {
        m_sendDataTargetItemsSeg->setTrackingMode(ZWSegmentedControl::SelectOne);
        connect(m_sendDataTargetItemsSeg, &ZWSegmentedControl::action, this,
                [this](ZWSegmentedControl* control) { selectSendDataTargetSeqItemAction(control); });
    }
    if (m_launchAppURLField)
        connect(m_launchAppURLField, &QLineEdit::editingFinished, this,
                [this] { setLaunchExternalAppURLAction(m_launchAppURLField); });
    if (m_linkToDataSheetColumnNameField)
        connect(m_linkToDataSheetColumnNameField, &QLineEdit::editingFinished, this,
                [this] { setLinkedDataSheetColumnNameAction(m_linkToDataSheetColumnNameField); });
    // The side views start on the shelf, out of sight, and enter m_view only when
    // _showTabForActionType places them.
    for (QWidget* side : {m_afterSendView, m_linkToDataSheetColumnView})
        if (side)
            side->setParent(m_shelf);
}

QWidget* QBTInteractionViewController::actionButtonWithTag(int tag) const
{
    // Returns null once the view is gone.
    return m_view ? ZWViewWithTag(m_view, tag) : nullptr;
}

bool QBTInteractionViewController::isOnTabBarScreen(const QBTClipBaseElement* element)
{
    // Walks from the element to its clip container and then to that container's owner. A null or a
    // different type at any step gives false, so the result is true only for an element inside a
    // QBTMenuFragment whose menu format is the tab bar.
    const ZWObjectPtr container = element ? element->clipContainer() : nullptr;
    const auto* holder = dynamic_cast<const QBTClipContainer*>(container.get());
    const ZWObjectPtr owner = holder ? holder->owner() : nullptr;
    const auto* screen = dynamic_cast<const QBTMenuFragment*>(owner.get());
    return screen && screen->menuFormat() == QBTMenuFormatTabBar;
}

void QBTInteractionViewController::updateDisplay()
{
    // screen is used only by the URL case. screenAction and elementActions decide whether the two
    // custom-action buttons are shown and enabled.
    QBTFragment* screen = m_document ? m_document->fragmentInEditing() : nullptr;
    const std::shared_ptr<QBTCustomInteractEventAction> screenAction = _firstFragmentSpecificCustomActionInProject();
    const bool elementActions = _elementsInFragmentHaveCustomActions();

    // The screen-action button is hidden when the project has no fragment-specific custom action;
    // otherwise it shows that action's icon.
    if (auto* button = actionButtonWithTag(kScreenActionButtonTag)) {
        button->setHidden(!screenAction);
        if (auto* iconButton = qobject_cast<ZWHighlightingIconButton*>(button); iconButton && screenAction) {
            iconButton->setImage(screenAction->icon());
            iconButton->setText(QStringLiteral("In block..."));
        }
    }
    if (auto* button = actionButtonWithTag(kElementActionButtonTag))
        button->setHidden(!elementActions);
    // The go-to popup and the page box are reset here, before the code for each kind runs below.
    if (m_goToTargetSel)
        m_goToTargetSel->setEnabled(false);
    if (m_goToStorypointBox)
        m_goToStorypointBox->hide();

    // normal means buttons are enabled for an ordinary action; dataChange means they are enabled
    // while the action is limited to a send-data content change. The two are never true together.
    const bool normal = m_actionButtonsEnabled && !m_actionIsSendDataContentChange;
    const bool dataChange = m_actionButtonsEnabled && m_actionIsSendDataContentChange;
    const bool tabBar = isOnTabBarScreen(m_delegate ? m_delegate->clipForInteractionViewController(this) : nullptr);
    for (int tag : kAllKindTags) {
        QWidget* button = actionButtonWithTag(tag);
        if (!button)
            continue;
        // Every button loses its highlight first; only the current kind's button gets it back
        // below.
        if (auto* iconButton = qobject_cast<ZWHighlightingIconButton*>(button))
            iconButton->setContentHighlighted(false);
        // By default a button is enabled for an ordinary action off a tab-bar screen. Go To (1001)
        // stays enabled on a tab-bar screen, Data (1002) is also enabled in content-change mode,
        // and the custom-action buttons also need their actions to exist. For example, in
        // content-change mode only Data is enabled.
        bool enabled = normal && !tabBar;
        if (tag == 1001)
            enabled = normal;
        else if (tag == 1002)
            enabled = (normal && !tabBar) || dataChange;
        else if (tag == kScreenActionButtonTag)
            enabled = normal && screenAction && !tabBar;
        else if (tag == kElementActionButtonTag)
            enabled = normal && elementActions && !tabBar;
        button->setEnabled(enabled);
    }
    // These popups are emptied before the code for each kind runs below.
    for (ZWPopUpButton* popup : {m_goToTargetSel, m_afterSendSuccessSel, m_afterSendFailureSel})
        if (popup)
            popup->setMenuModel(ZWMenuModel{});

    const QBTInteractEventDescriptor* action = m_interactEvent.get();
    if (m_actionButtonsEnabled && action) {
        const quint64 kind = action->eventAction();
        // Only kinds up to the element action have a button to highlight; its tag is
        // kActionButtonTagBase plus the kind.
        if (kind <= QBTInteractEventActionElementAction)
            if (auto* button = qobject_cast<ZWHighlightingIconButton*>(actionButtonWithTag(kActionButtonTagBase + int(kind))))
                button->setContentHighlighted(true);
    }

    // Both side-view flags default to hidden and are turned on only by the matching cases below.
    bool showAfterSend = false;
    bool showColumnLink = false;
    if (action) {
        switch (action->eventAction()) {
        case QBTInteractEventActionGoToTarget:
            _displayGoToTarget();
            break;
        case QBTInteractEventActionGoBack:
            // The box is checked when the event stores a non-empty animation id.
            if (auto* box = qobject_cast<QCheckBox*>(m_goBackAnimationButton))
                box->setChecked(!action->animationId().isEmpty());
            break;
        case QBTInteractEventActionOpenURL:
            if (m_launchAppURLField)
                m_launchAppURLField->setText(action->externalTargetId());
            // The data-sheet column side view shows only when the screen in editing can be filled
            // from a data sheet; with no screen in editing it stays hidden.
            if (screen && screen->canBeFilledOutByDataSheet()) {
                showColumnLink = true;
                if (m_linkToDataSheetColumnNameField)
                    m_linkToDataSheetColumnNameField->setText(action->dataSourceColumnName());
            }
            break;
        case QBTInteractEventActionSendData: {
            if (m_sendDataTargetItemsSeg) {
                // Each segment's tag is set to its target enum value, so
                // selectSendDataTargetSeqItemAction reads the target back from the tag; the
                // segment whose tag equals the event's target is selected.
                const int tags[] = {int(QBTSendDataTargetDataSheet), int(QBTSendDataTargetDataSlot),
                                    int(QBTSendDataTargetWebService)};
                for (int i = 0; i < 3; ++i) {
                    m_sendDataTargetItemsSeg->setTag(tags[i], i);
                    m_sendDataTargetItemsSeg->setSelected(quint64(tags[i]) == action->sendDataTarget(), i);
                }
                // In content-change mode the target cannot be changed here.
                m_sendDataTargetItemsSeg->setEnabled(!m_actionIsSendDataContentChange);
            }
            // Only a web-service target shows the after-send targets.
            showAfterSend = action->sendDataTarget() == QBTSendDataTargetWebService;
            // Only the editor that _showTabForActionType will embed is refreshed: the slot editor
            // for a data-slot target, and the send-data editor for any other target.
            if (action->sendDataTarget() == QBTSendDataTargetDataSlot)
                m_sendDataToSlotEditor->updateDisplay();
            else
                m_sendDataEditor->updateDisplay();
            break;
        }
        case QBTInteractEventActionScreenLevelAction:
            _displayFragmentSpecificAction();
            break;
        case QBTInteractEventActionElementAction:
            _displayElementSpecificAction();
            break;
        case QBTInteractEventActionShowHide:
            _displayChangeLayout();
            break;
        default:
            break;
        }
    }
    // The flags are stored for _showTabForActionType, which reads them when it places the side
    // views.
    m_afterSendHidden = !showAfterSend;
    if (showAfterSend)
        _displayAfterSendTargets();
    m_columnLinkHidden = !showColumnLink;
    // kNoTab is passed when buttons are disabled or no event is set. No tab is then placed, only
    // side views whose flags were turned on.
    _showTabForActionType(m_actionButtonsEnabled && action ? qint64(action->eventAction()) : kNoTab);
}

void QBTInteractionViewController::_showTabForActionType(qint64 kind)
{
    if (!m_view)
        return;
    // Every view that can appear in m_view is hidden and moved to the shelf first, so only what is
    // placed below stays visible. This loop calls both editors, so they must already exist.
    for (QWidget* view : {m_goBackView, m_goToView, m_launchExternalView, m_sendDataSelectorView,
                          m_sendDataEditor->view(), m_sendDataToSlotEditor->view(), m_fragmentSpecificView,
                          m_elementSpecificView, m_afterSendView, m_changeLayoutView, m_linkToDataSheetColumnView})
        if (view) {
            view->hide();
            view->setParent(m_shelf);
        }

    QWidget* tab = nullptr;
    switch (kind) {
    case QBTInteractEventActionGoBack: tab = m_goBackView; break;
    case QBTInteractEventActionGoToTarget: tab = m_goToView; break;
    case QBTInteractEventActionSendData: tab = m_sendDataSelectorView; break;
    case QBTInteractEventActionOpenURL: tab = m_launchExternalView; break;
    case QBTInteractEventActionShowHide: tab = m_changeLayoutView; break;
    case QBTInteractEventActionScreenLevelAction: tab = m_fragmentSpecificView; break;
    case QBTInteractEventActionElementAction: tab = m_elementSpecificView; break;
    // The trigger-animation kind has no tab; it is only logged.
    case QBTInteractEventActionTriggerAnimation:
        ZWLog(QStringLiteral("** %s: 'triggerAnimation' type not used, should not be called"), ZW_METHOD_NAME);
        break;
    default:
        break;
    }

    auto place = [this](QWidget* view, const QRect& frame) {
        view->setParent(m_view);
        view->setGeometry(frame);
        view->show();
        view->raise();
    };
    // The after-send view keeps its own x, width and height and sits on the bottom edge.
    if (m_afterSendView && !m_afterSendHidden)
        place(m_afterSendView, fromBottom(m_view, m_afterSendView->x(), 0, m_afterSendView->width(), m_afterSendView->height()));
    // The column-link view spans the whole view width along the bottom.
    if (m_linkToDataSheetColumnView && !m_columnLinkHidden)
        place(m_linkToDataSheetColumnView,
              fromBottom(m_view, m_linkToDataSheetColumnView->x(), 0, m_view->width(), m_linkToDataSheetColumnView->height()));
    if (!tab)
        return;
    // The tab is the view width + 4 - 16 wide: 248 for a 260-wide view. Starting at x -4, it ends
    // at 244, and its bottom sits 1 above the view's bottom.
    const double tabWidth = m_view->width() + 4 - 16;
    place(tab, fromBottom(m_view, -4, 1, tabWidth, kTabHeight));
    // For a send-data event, the editor is laid over the tab at the bottom, with the tab's width
    // and kEmbeddedEditorHeight. A target outside the three known ones embeds no editor.
    if (kind == QBTInteractEventActionSendData && m_interactEvent) {
        const quint64 target = m_interactEvent->sendDataTarget();
        QBTInteractionSendDataEditor* embedded = target == QBTSendDataTargetDataSlot ? m_sendDataToSlotEditor.get()
                                                 : (target == QBTSendDataTargetDataSheet || target == QBTSendDataTargetWebService)
                                                     ? m_sendDataEditor.get()
                                                     : nullptr;
        if (embedded && embedded->view())
            place(embedded->view(), fromBottom(m_view, embedded->view()->x(), 0, tabWidth, kEmbeddedEditorHeight));
    }
    // The tab lies over the side views' place; where it shows through, the side views' controls must take
    // the clicks too, so they are put in front again.
    for (QWidget* side : {m_afterSendView, m_linkToDataSheetColumnView})
        if (side && side->parentWidget() == m_view)
            side->raise();
}

void QBTInteractionViewController::edit(const QList<std::pair<QString, QVariant>>& values, const QString& actionName)
{
    // Edits are dropped when there is no delegate or no event; otherwise the delegate receives the
    // key/value pairs and the action name.
    if (m_delegate && m_interactEvent)
        m_delegate->interactionViewControllerEditAction(this, values, actionName);
}

QBTClipBaseElement* QBTInteractionViewController::defaultClipForDataSlotTarget()
{
    // Null when there is no delegate.
    return m_delegate ? m_delegate->defaultClipForDataSlotTargetForInteractionViewController(this) : nullptr;
}

void QBTInteractionViewController::selectAction(QWidget* sender)
{
    if (!m_delegate || !sender)
        return;
    // The kind sent is the button's tag minus kActionButtonTagBase. In content-change mode the
    // subtype is the data-slot target; otherwise it is 0.
    const quint64 subtype = m_actionIsSendDataContentChange ? quint64(QBTSendDataTargetDataSlot) : 0;
    m_delegate->interactionViewControllerChangeActionType(this, quint64(ZWViewTag(sender) - kActionButtonTagBase),
                                                          subtype);
}

void QBTInteractionViewController::selectSendDataTargetSeqItemAction(ZWSegmentedControl* sender)
{
    // A press that leaves no segment selected (index below 0) changes nothing. Otherwise one edit
    // sets the target from the segment's tag and resets every field tied to the previous target:
    // project and post-action targets become a null object, sources an empty list, clearing false,
    // and the data slot and its value empty.
    if (!sender || sender->selectedSegment() < 0)
        return;
    const QVariant none = ZWVariant(ZWObjectPtr());
    edit({{QStringLiteral("sendDataTarget"), quint64(sender->tagForSegment(sender->selectedSegment()))},
          {QStringLiteral("targetInProject"), none},
          {QStringLiteral("dataCollectionSources"), QVariantList()},
          {QStringLiteral("clearDynamicDataOnCollection"), false},
          {QStringLiteral("dataClearingTargets"), QVariant()},
          {QStringLiteral("postActionTargetInProject_onFailure"), none},
          {QStringLiteral("postActionTargetInProject_onSuccess"), none},
          {QStringLiteral("targetDataSlot"), none},
          {QStringLiteral("dataSlotValue"), QString()}},
         QStringLiteral("Set Send Data Target"));
}

void QBTInteractionViewController::setLaunchExternalAppURLAction(QLineEdit* sender)
{
    // Stores the field's full text as the external target id once editing finishes.
    if (sender)
        edit({{QStringLiteral("externalTargetId"), sender->text()}}, QStringLiteral("Set URL"));
}

void QBTInteractionViewController::setLinkedDataSheetColumnNameAction(QLineEdit* sender)
{
    // Stores the field's full text as the data-sheet column name once editing finishes.
    if (sender)
        edit({{QStringLiteral("dataSourceColumnName"), sender->text()}}, QStringLiteral("Set Data Sheet Column"));
}
