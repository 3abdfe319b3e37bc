/*
 * Inspector for the touch interactions of one clip element. It loads the registered
 * "ClipInteractionList" view, embeds a QBTInteractionViewController editor in the interact box,
 * and moves a pinch-settings view between a parentless shelf widget and that box. updateDisplay
 * redraws everything from the element's supported and enabled interaction masks and its per-kind
 * event sequences. It runs after each selection change, each edit and each app-patch-modified
 * notification. editElement groups undo and first clears touch kinds that are on with no action.
 * editSequences changes copies of the mask and sequence map and applies only what differs.
 */
#include "QBTClipInteractionListInspector.h"

#include "QBTAppPatch.h"
#include "QBTClipContainer.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTInteractionViewController.h"
#include "QBTInterfaceFile.h"
#include "QBTProjectNotifications.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "VivuTiledPatch.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <mutex>

const QString QBTClipInteractionListInspector::kInterfaceFileName = QStringLiteral("ClipInteractionList");

namespace {

constexpr int kViewWidth = 260;
// The interact box begins under the kind buttons (y 4 to 26), the enable check box (30 to 50) and
// the action row (54 to 74). The root is 80 + 330 = 410 px tall.
constexpr int kBoxTop = 80;
constexpr int kBoxHeight = 330;
// The width per action segment. updateDisplay sizes the selector as 22 * count + 8, so 3 actions
// give 74 px.
constexpr double kSegmentWidth = 22;
// The kinds effectiveInteractions checks. Enabled bits outside this list are never cleared by it.
constexpr quint64 kTouchKinds[] = {QBTTouchInteractionTap, QBTTouchInteractionPinch, QBTTouchInteractionLongPress,
                                   QBTTouchInteractionElementSpecific};
// These are the property keys passed to applyEdit and valueForKey.
const QString kEnabledInteractionsKey = QStringLiteral("enabledInteractions");
const QString kSequencesKey = QStringLiteral("touchInteractionEventSequences");
const QString kMinZoomKey = QStringLiteral("minZoomLevel");
const QString kMaxZoomKey = QStringLiteral("maxZoomLevel");
const QString kRotateKey = QStringLiteral("allowRotateInPinchZoomInteraction");

template <class W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Buttons are checkable so that updateDisplay can mark the selected kind as checked.
QPushButton* kindButton(const QString& title, const QString& name, const QRect& frame, QWidget* parent)
{
    auto* button = named(new QPushButton(title, parent), name);
    button->setCheckable(true);
    button->setGeometry(frame);
    return button;
}

QWidget* buildListView(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->resize(kViewWidth, kBoxTop + kBoxHeight);
    kindButton(QStringLiteral("Tap"), QStringLiteral("tapButton"), QRect(8, 4, 53, 22), root);
    kindButton(QStringLiteral("Long Press"), QStringLiteral("longPressButton"), QRect(63, 4, 80, 22), root);
    kindButton(QStringLiteral("Pinch"), QStringLiteral("pinchButton"), QRect(145, 4, 53, 22), root);
    named(new QCheckBox(root), QStringLiteral("enableActionCheckbox"))->setGeometry(8, 30, 244, 20);
    named(new ZWSegmentedControl(root), QStringLiteral("eventSeqItemsSeg"))->setGeometry(8, 54, 52, 20);
    named(new QPushButton(QStringLiteral("+"), root), QStringLiteral("addEventButton"))->setGeometry(200, 54, 24, 20);
    named(new QPushButton(QStringLiteral("-"), root), QStringLiteral("removeEventButton"))->setGeometry(228, 54, 24, 20);
    // The editor's view is placed in this box by awakeFromNib, and the pinch view is moved into it
    // while pinch is selected.
    named(new QWidget(root), QStringLiteral("interactBox"))->setGeometry(0, kBoxTop, kViewWidth, kBoxHeight);

    // Built hidden in the root. awakeFromNib moves it onto the shelf.
    auto* pinch = named(new QWidget(root), QStringLiteral("imagePinchView"));
    pinch->resize(kViewWidth, 110);
    pinch->hide();
    named(new QCheckBox(QStringLiteral("When user pinches, zoom the image"), pinch),
          QStringLiteral("imagePinchEnabledCheckbox"))
        ->setGeometry(8, 4, 244, 20);
    named(new QCheckBox(QStringLiteral("Allow rotation"), pinch), QStringLiteral("imagePinchRotateCheckbox"))
        ->setGeometry(8, 28, 244, 20);
    new QLabel(QStringLiteral("Minimum zoom %:"), pinch);
    // The label just created is the latest QLabel under pinch, so last() gives it its frame.
    pinch->findChildren<QLabel*>().last()->setGeometry(8, 56, 120, 20);
    named(new QLineEdit(pinch), QStringLiteral("imagePinchMinZoomField"))->setGeometry(140, 56, 60, 20);
    new QLabel(QStringLiteral("Maximum zoom %:"), pinch);
    pinch->findChildren<QLabel*>().last()->setGeometry(8, 82, 120, 20);
    named(new QLineEdit(pinch), QStringLiteral("imagePinchMaxZoomField"))->setGeometry(140, 82, 60, 20);
    return root;
}

// Registers the view one time. loadView calls it before every load.
void registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            QBTClipInteractionListInspector::kInterfaceFileName,
            {{QStringLiteral("tapButton"), QStringLiteral("longPressButton"), QStringLiteral("pinchButton"),
              QStringLiteral("enableActionCheckbox"), QStringLiteral("eventSeqItemsSeg"), QStringLiteral("addEventButton"),
              QStringLiteral("removeEventButton"), QStringLiteral("interactBox"), QStringLiteral("imagePinchView"),
              QStringLiteral("imagePinchEnabledCheckbox"), QStringLiteral("imagePinchRotateCheckbox"),
              QStringLiteral("imagePinchMinZoomField"), QStringLiteral("imagePinchMaxZoomField")},
             {}},
            buildListView);
    });
}

// The number of actions in the element's sequence for kind, or 0 when there is no sequence.
qsizetype actionCount(const QBTClipBaseElement* element, quint64 kind)
{
    const QBTInteractEventSequencePtr sequence = element->interactEventsForTouchInteraction(qint64(kind));
    return sequence ? sequence->interactEvents().size() : 0;
}

// The element's switched-on kinds without the touch kinds that are on with no action.
quint64 effectiveInteractions(const QBTClipBaseElement* element)
{
    // Starts from the stored mask and drops each touch kind that has no action. For example, with
    // Tap and Pinch on, a one-action tap sequence and no pinch sequence, only Tap is kept.
    quint64 enabled = element->enabledInteractions();
    for (quint64 kind : kTouchKinds)
        if ((enabled & kind) && actionCount(element, kind) == 0)
            enabled &= ~kind;
    return enabled;
}

QVariant sequencesVariant(const QBTClipBaseElement::TouchSequenceMap& sequences)
{
    // Repacks the map into a ZWIntKeyedMap of ZWVariants, the form stored under kSequencesKey by
    // applyEdit.
    ZWIntKeyedMap map;
    for (auto it = sequences.constBegin(); it != sequences.constEnd(); ++it)
        map.insert(it.key(), ZWVariant(it.value()));
    return QVariant::fromValue(map);
}

// The sequence with `events` (a new one: sequences are replaced, never changed in place).
QBTInteractEventSequencePtr sequenceOf(const QList<QBTInteractEventDescriptorPtr>& events)
{
    return std::make_shared<QBTInteractEventSequence>(events);
}

} // namespace

// Registration must come before load. This runs in the member initializer list, before the
// VivuInspector base is built with the view.
QWidget* QBTClipInteractionListInspector::loadView()
{
    registerInterfaceFile();
    return QBTInterfaceFile::load(kInterfaceFileName);
}

QBTClipInteractionListInspector::QBTClipInteractionListInspector() : VivuInspector(loadView())
{
    // Outlets are read from the base class's view by object name. qobject_cast leaves a member
    // null when an outlet is missing or has another type.
    QWidget* root = view();
    auto outlet = [root](const char* name) { return QBTInterfaceFile::outlet(root, QString::fromLatin1(name)); };
    m_tapButton = qobject_cast<QAbstractButton*>(outlet("tapButton"));
    m_longPressButton = qobject_cast<QAbstractButton*>(outlet("longPressButton"));
    m_pinchButton = qobject_cast<QAbstractButton*>(outlet("pinchButton"));
    m_enableActionCheckbox = qobject_cast<QCheckBox*>(outlet("enableActionCheckbox"));
    m_eventSeqItemsSeg = qobject_cast<ZWSegmentedControl*>(outlet("eventSeqItemsSeg"));
    m_addEventButton = qobject_cast<QAbstractButton*>(outlet("addEventButton"));
    m_removeEventButton = qobject_cast<QAbstractButton*>(outlet("removeEventButton"));
    m_interactBox = outlet("interactBox");
    m_imagePinchView = outlet("imagePinchView");
    m_imagePinchEnabledCheckbox = qobject_cast<QCheckBox*>(outlet("imagePinchEnabledCheckbox"));
    m_imagePinchRotateCheckbox = qobject_cast<QCheckBox*>(outlet("imagePinchRotateCheckbox"));
    m_minZoomInput = qobject_cast<QLineEdit*>(outlet("imagePinchMinZoomField"));
    m_maxZoomInput = qobject_cast<QLineEdit*>(outlet("imagePinchMaxZoomField"));
    // awakeFromNib must come after every outlet is set, because it connects them.
    awakeFromNib();
}

QBTClipInteractionListInspector::~QBTClipInteractionListInspector()
{
    // The editor's view sits in the interact box: the editor frees it first.
    m_interactViewCtrl.reset();
    // The shelf has no parent, so it is freed here, together with the pinch view if that is still
    // shelved. data() is null if the shelf is already gone, and deleting null does nothing.
    delete m_shelf.data();
}

void QBTClipInteractionListInspector::awakeFromNib()
{
    // The delegate is this inspector, so the editor's questions are answered by the methods under
    // "the editor's questions".
    m_interactViewCtrl = std::make_unique<QBTInteractionViewController>();
    m_interactViewCtrl->setDelegate(this);
    if (m_interactBox && m_interactViewCtrl->view()) {
        m_interactViewCtrl->view()->setParent(m_interactBox);
        m_interactViewCtrl->view()->setGeometry(m_interactBox->rect());
        m_interactViewCtrl->view()->show();
    }
    // Tap is the starting kind. updateDisplay switches to ElementSpecific when the element
    // supports it.
    m_selectedInteractionType = QBTTouchInteractionTap;
    // The zoom line edits are swapped for scrub fields. The returned fields, not the line edits,
    // are what showPinchSettings and setZoomLevelAction use.
    m_imagePinchMinZoomField = ZWReplaceInputFieldWithNumberScrubField(m_minZoomInput, 2);
    m_imagePinchMaxZoomField = ZWReplaceInputFieldWithNumberScrubField(m_maxZoomInput, 2);
    // The token is kept in m_patchToken. The handler redraws only while something is inspected.
    m_patchToken = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, {},
        [this](const ZWNotification& notification) { appPatchWasModified(notification); });

    // the pinch settings wait outside the window until pinch is shown
    m_shelf = new QWidget;
    if (m_imagePinchView)
        m_imagePinchView->setParent(m_shelf);

    // Each button passes itself as the sender, and selectInteractionTypeAction tells the kinds
    // apart by comparing pointers.
    for (QAbstractButton* button : {m_tapButton, m_longPressButton, m_pinchButton})
        if (button)
            connect(button, &QAbstractButton::clicked, this, [this, button] { selectInteractionTypeAction(button); });
    // Both check boxes toggle the selected kind. The pinch one stands in for the enable check box,
    // which is hidden while pinch is shown.
    for (QAbstractButton* box : {static_cast<QAbstractButton*>(m_enableActionCheckbox),
                                 static_cast<QAbstractButton*>(m_imagePinchEnabledCheckbox)})
        if (box)
            connect(box, &QAbstractButton::clicked, this, [this, box] { toggleAction(box); });
    if (m_imagePinchRotateCheckbox)
        connect(m_imagePinchRotateCheckbox, &QAbstractButton::clicked, this,
                [this] { toggleRotateAction(m_imagePinchRotateCheckbox); });
    for (ZWNumberScrubField* field : {m_imagePinchMinZoomField, m_imagePinchMaxZoomField})
        if (field)
            connect(field, &ZWNumberScrubField::action, this, [this](ZWNumberScrubField* f) { setZoomLevelAction(f); });
    if (m_addEventButton)
        connect(m_addEventButton, &QAbstractButton::clicked, this, [this] { addEventAction(m_addEventButton); });
    if (m_removeEventButton)
        connect(m_removeEventButton, &QAbstractButton::clicked, this, [this] { removeEventAction(m_removeEventButton); });
    if (m_eventSeqItemsSeg) {
        // The builder leaves the selector's tracking mode unset, so one-selection mode is set
        // here.
        m_eventSeqItemsSeg->setTrackingMode(ZWSegmentedControl::SelectOne);
        connect(m_eventSeqItemsSeg, &ZWSegmentedControl::action, this,
                [this](ZWSegmentedControl* control) { selectEventSeqItemAction(control); });
    }
}

QBTClipBaseElement* QBTClipInteractionListInspector::inspectedElement() const
{
    // Null when nothing is inspected or the inspected object is not a clip element.
    return dynamic_cast<QBTClipBaseElement*>(inspectedObject());
}

bool QBTClipInteractionListInspector::isPinchViewShown() const
{
    // True exactly while the pinch view is parented to the interact box rather than the shelf.
    return m_imagePinchView && m_imagePinchView->parentWidget() == m_interactBox;
}

void QBTClipInteractionListInspector::appPatchWasModified(const ZWNotification&)
{
    if (inspectedObject())
        updateDisplay();
}

void QBTClipInteractionListInspector::updateDisplay()
{
    QBTDocument* doc = document();
    QBTClipBaseElement* element = inspectedElement();
    // With nothing inspected the mask is 0, so every kind flag is false and the kind buttons are
    // disabled.
    const quint64 supported = element ? element->supportedInteractionsMask() : 0;
    const bool tap = supported & QBTTouchInteractionTap;
    const bool pinch = supported & QBTTouchInteractionPinch;
    const bool longPress = supported & QBTTouchInteractionLongPress;
    const bool specific = supported & QBTTouchInteractionElementSpecific;

    // The element-specific kind takes over whenever it is supported. When moving to an element
    // without it, the selection falls back to Tap. For example, ElementSpecific selected, then an
    // element supporting only Tap is inspected: Tap.
    if (specific)
        m_selectedInteractionType = QBTTouchInteractionElementSpecific;
    else if (m_selectedInteractionType == QBTTouchInteractionElementSpecific)
        m_selectedInteractionType = QBTTouchInteractionTap;
    const quint64 kind = m_selectedInteractionType;
    const QBTInteractEventSequencePtr sequence = element ? element->interactEventsForTouchInteraction(qint64(kind)) : nullptr;
    // At most kMaxShownActions actions are shown, even when the sequence holds more.
    const qsizetype count = std::min<qsizetype>(sequence ? sequence->interactEvents().size() : 0, kMaxShownActions);
    // Resets a selection that no longer exists. For example, item 2 selected and the sequence
    // shrinks to 2 actions: item 0.
    if (m_selItem >= count)
        m_selItem = 0;
    // a kind that is on without actions shows off; the next edit switches it off in the model
    const bool on = element && (element->enabledInteractions() & kind) && count > 0;
    m_isElementSpecific = specific;

    // element is non-null here, since specific needs a bit from its mask. One disabled, unchecked
    // button shows label 0, and the check box reads label 1 followed by a colon.
    if (specific) {
        const QStringList labels = element->elementSpecificInteractionUILabels();
        m_longPressButton->hide();
        m_pinchButton->hide();
        m_tapButton->setText(labels.value(0));
        m_tapButton->setEnabled(false);
        m_tapButton->setChecked(false);
        m_tapButton->resize(int(kElementSpecificButtonWidth), m_tapButton->height());
        m_enableActionCheckbox->setText(ZWFormat(QStringLiteral("%@:"), labels.value(1)));
    } else {
        m_longPressButton->show();
        m_pinchButton->show();
        m_tapButton->setText(QStringLiteral("Tap"));
        // Restores the tap button's width, which element-specific mode changed.
        m_tapButton->resize(int(kTapButtonWidth), m_tapButton->height());
        m_tapButton->setChecked(kind == QBTTouchInteractionTap);
        m_longPressButton->setChecked(kind == QBTTouchInteractionLongPress);
        m_pinchButton->setChecked(kind == QBTTouchInteractionPinch);
        m_tapButton->setEnabled(tap);
        m_longPressButton->setEnabled(longPress);
        m_pinchButton->setEnabled(pinch);
        if (kind == QBTTouchInteractionTap)
            m_enableActionCheckbox->setText(QStringLiteral("When user taps:"));
        else if (kind == QBTTouchInteractionPinch)
            m_enableActionCheckbox->setText(QStringLiteral("When user pinches:"));
        else if (kind == QBTTouchInteractionLongPress)
            m_enableActionCheckbox->setText(QStringLiteral("When user long presses:"));
    }

    QBTInteractionViewController* editor = m_interactViewCtrl.get();
    // Pinch has no action list. The action controls are hidden or disabled, the pinch settings are
    // shown, and the return skips the editor update below.
    if (kind == QBTTouchInteractionPinch) {
        m_enableActionCheckbox->hide();
        editor->view()->hide();
        m_eventSeqItemsSeg->hide();
        m_addEventButton->setEnabled(false);
        m_removeEventButton->setEnabled(false);
        showPinchSettings(element, on);
        return;
    }

    m_enableActionCheckbox->show();
    // The check box is usable only for elements supporting tap or the element-specific kind.
    m_enableActionCheckbox->setEnabled(tap || specific);
    m_enableActionCheckbox->setChecked(on);
    editor->view()->show();
    // Leaving pinch puts the pinch view back on the shelf, hidden, so isPinchViewShown turns
    // false.
    if (m_imagePinchView && m_imagePinchView->parentWidget() != m_shelf) {
        m_imagePinchView->hide();
        m_imagePinchView->setParent(m_shelf);
    }

    QBTInteractEventDescriptorPtr selected;
    const bool tabBar = QBTInteractionViewController::isOnTabBarScreen(element);
    // With no actions, the selector and the add and remove buttons are off, and the editor gets a
    // null action.
    if (count == 0) {
        m_eventSeqItemsSeg->hide();
        m_eventSeqItemsSeg->setEnabled(false);
        m_addEventButton->setEnabled(false);
        m_removeEventButton->setEnabled(false);
    } else {
        // A single action needs no selector, but add and remove stay enabled.
        if (count == 1) {
            m_eventSeqItemsSeg->hide();
        } else {
            m_eventSeqItemsSeg->show();
            m_eventSeqItemsSeg->setEnabled(true);
            m_eventSeqItemsSeg->setSegmentCount(int(count));
            // For example, 3 actions give 22 * 3 + 8 = 74 px, labelled 1, 2 and 3.
            m_eventSeqItemsSeg->resize(int(kSegmentWidth * double(count) + 8), m_eventSeqItemsSeg->height());
            for (int i = 0; i < count; ++i)
                m_eventSeqItemsSeg->setLabel(ZWFormat(QStringLiteral("%ld"), qint64(i + 1)), i);
            m_eventSeqItemsSeg->setSelectedSegment(int(m_selItem));
        }
        // Adding stops at kMaxShownActions. On a tab-bar screen both add and remove are off.
        m_addEventButton->setEnabled(count < kMaxShownActions && !tabBar);
        m_removeEventButton->setEnabled(!tabBar);
        // m_selItem < count <= size here, thanks to the reset above.
        selected = sequence->interactEvents().at(m_selItem);
    }

    // The editor's inputs are all set before its updateDisplay, so it draws with the current
    // element and action.
    editor->setActionIsSendDataContentChange(specific);
    editor->setDocument(doc);
    editor->setActionButtonsEnabled(on);
    editor->setInteractEvent(selected);
    editor->setActionSource(element);
    editor->updateDisplay();
}

void QBTClipInteractionListInspector::showPinchSettings(QBTClipBaseElement* element, bool on)
{
    // Does nothing if either view is missing.
    if (!m_imagePinchView || !m_interactBox)
        return;
    // Reparents only when coming from the shelf. The view keeps its height and takes the box's
    // full width at the top.
    if (m_imagePinchView->parentWidget() != m_interactBox) {
        // placed at the top of the box
        const int height = m_imagePinchView->height();
        m_imagePinchView->setParent(m_interactBox);
        m_imagePinchView->setGeometry(0, 0, m_interactBox->width(), height);
    }
    m_imagePinchView->show();
    // Only element classes with the rotate property can zoom. For the others the controls are
    // disabled and show off and 0.
    const bool zoomable = element && element->classInfo().findProperty(kRotateKey);
    m_imagePinchEnabledCheckbox->setChecked(on);
    for (QWidget* control : {static_cast<QWidget*>(m_imagePinchEnabledCheckbox),
                             static_cast<QWidget*>(m_imagePinchRotateCheckbox),
                             static_cast<QWidget*>(m_imagePinchMinZoomField),
                             static_cast<QWidget*>(m_imagePinchMaxZoomField)})
        control->setEnabled(zoomable);
    m_imagePinchRotateCheckbox->setChecked(zoomable && element->valueForKey(kRotateKey).toBool());
    m_imagePinchMinZoomField->setDoubleValue(zoomable ? element->valueForKey(kMinZoomKey).toDouble() : 0);
    m_imagePinchMaxZoomField->setDoubleValue(zoomable ? element->valueForKey(kMaxZoomKey).toDouble() : 0);
}

// --- actions

void QBTClipInteractionListInspector::selectInteractionTypeAction(QObject* sender)
{
    quint64 kind = 0;
    // In element-specific mode the single button stands for the element-specific kind.
    if (sender == m_tapButton)
        kind = m_isElementSpecific ? quint64(QBTTouchInteractionElementSpecific) : quint64(QBTTouchInteractionTap);
    else if (sender == m_longPressButton)
        kind = QBTTouchInteractionLongPress;
    else if (sender == m_pinchButton)
        kind = QBTTouchInteractionPinch;
    else {
        // An unknown sender is logged and changes nothing.
        ZWLog(QStringLiteral("** %s: invalid sender: %@"), ZW_METHOD_NAME,
              sender ? sender->objectName() : QString());
        return;
    }
    // only what is shown changes: nothing in the model, no change of the document
    m_selectedInteractionType = kind;
    m_selItem = 0;
    updateDisplay();
}

void QBTClipInteractionListInspector::selectEventSeqItemAction(QObject* sender)
{
    auto* control = qobject_cast<ZWSegmentedControl*>(sender);
    if (!control)
        return;
    // A selected segment below 0, meaning none, is clamped to 0.
    m_selItem = std::max(0, control->selectedSegment());
    updateDisplay();
}

void QBTClipInteractionListInspector::editElement(QBTClipBaseElement* element, const QString& actionName,
                                                  const std::function<void()>& edits)
{
    QBTDocument* doc = document();
    ZWUndoManager* undo = doc ? doc->undoManager() : nullptr;
    // Grouping makes the cleanup edit and the caller's edits undo as one step, named actionName.
    // Without a document the edits still apply, ungrouped.
    if (undo)
        undo->beginUndoGrouping();
    // The cleanup runs before edits, so edits read the element with on-without-actions kinds
    // already cleared.
    const quint64 enabled = effectiveInteractions(element);
    if (enabled != element->enabledInteractions())
        applyEdit({element}, kEnabledInteractionsKey, enabled, VivuInspectorFollowUp::Refresh, actionName);
    edits();
    if (undo) {
        undo->setActionName(actionName);
        undo->endUndoGrouping();
    }
}

void QBTClipInteractionListInspector::editSequences(QBTClipBaseElement* element, const QString& actionName,
                                                    const std::function<void(quint64&, Sequences&)>& change,
                                                    VivuInspectorFollowUps followUps)
{
    // The callback changes copies of the mask and map. Only values that differ are applied, the
    // sequences before the mask, so an unchanged call records no edit.
    editElement(element, actionName, [&] {
        quint64 enabled = element->enabledInteractions();
        Sequences sequences = element->touchInteractionEventSequences();
        change(enabled, sequences);
        if (sequences != element->touchInteractionEventSequences())
            applyEdit({element}, kSequencesKey, sequencesVariant(sequences), followUps | VivuInspectorFollowUp::Refresh,
                      actionName);
        if (enabled != element->enabledInteractions())
            applyEdit({element}, kEnabledInteractionsKey, enabled, VivuInspectorFollowUp::Refresh, actionName);
    });
    // Redraws after the undo group closes, so the display shows the applied state.
    updateDisplay();
}

void QBTClipInteractionListInspector::toggleAction(QObject* sender)
{
    auto* box = qobject_cast<QAbstractButton*>(sender);
    QBTClipBaseElement* element = inspectedElement();
    if (!box || !element)
        return;
    const quint64 kind = m_selectedInteractionType;
    const bool on = box->isChecked();
    const bool tabBar = QBTInteractionViewController::isOnTabBarScreen(element);
    const bool specific = element->supportedInteractionsMask() & QBTTouchInteractionElementSpecific;
    editSequences(element, on ? QStringLiteral("Switch Interaction On") : QStringLiteral("Switch Interaction Off"),
                  [&](quint64& enabled, Sequences& sequences) {
                      // Switching off clears only the kind's bit. Its actions are kept.
                      if (!on) {
                          enabled &= ~kind;
                          return;
                      }
                      // An element-specific kind replaces the whole mask. Any other kind is added
                      // to it.
                      enabled = m_isElementSpecific ? kind : (enabled | kind);
                      const QBTInteractEventSequencePtr sequence = sequences.value(qint64(kind));
                      if (sequence && !sequence->interactEvents().isEmpty())
                          return;
                      // A kind switched on without actions gets one new first action. It is
                      // GoToTarget on a tab-bar screen, and SendData to a data slot when
                      // element-specific. When both apply, SendData is set last and wins.
                      auto first = std::make_shared<QBTInteractEventDescriptor>();
                      if (tabBar)
                          first->setEventAction(QBTInteractEventActionGoToTarget);
                      if (specific) {
                          first->setEventAction(QBTInteractEventActionSendData);
                          first->setSendDataTarget(QBTSendDataTargetDataSlot);
                      }
                      sequences.insert(qint64(kind), sequenceOf({first}));
                  });
}

QBTInteractEventSequencePtr QBTClipInteractionListInspector::shownSequence(QBTClipBaseElement* element,
                                                                         const QString& methodName) const
{
    const QBTInteractEventSequencePtr sequence =
        element ? element->interactEventsForTouchInteraction(qint64(m_selectedInteractionType)) : nullptr;
    // Logs when an element exists but has no sequence for the selected kind. Null is returned
    // either way.
    if (element && !sequence)
        ZWLog(QStringLiteral("** %s: no event seq for interact type %ld"), methodName, qint64(m_selectedInteractionType));
    return sequence;
}

void QBTClipInteractionListInspector::addEventAction(QObject*)
{
    QBTClipBaseElement* element = inspectedElement();
    const QBTInteractEventSequencePtr sequence = shownSequence(element, ZW_METHOD_NAME);
    if (!sequence)
        return;
    const quint64 kind = m_selectedInteractionType;
    editSequences(element, QStringLiteral("Add Action"), [&](quint64&, Sequences& sequences) {
        // Copies the current actions and appends an empty descriptor. The new sequence replaces
        // the old one in the map.
        QList<QBTInteractEventDescriptorPtr> events = sequence->interactEvents();
        events.append(std::make_shared<QBTInteractEventDescriptor>());
        sequences.insert(qint64(kind), sequenceOf(events));
    });
}

void QBTClipInteractionListInspector::removeEventAction(QObject*)
{
    QBTClipBaseElement* element = inspectedElement();
    const QBTInteractEventSequencePtr sequence = shownSequence(element, ZW_METHOD_NAME);
    if (!sequence)
        return;
    const quint64 kind = m_selectedInteractionType;
    QList<QBTInteractEventDescriptorPtr> events = sequence->interactEvents();
    // At least one action is always kept: with fewer than 2 nothing is removed.
    if (events.size() < 2)
        return;
    // Removes the selected action, or the last one if the selection is past the end. For example,
    // 3 actions with item 2 selected: item 2 is removed and the selection becomes 1. The selection
    // is updated before editSequences redraws with it.
    const qsizetype index = m_selItem < events.size() ? m_selItem : events.size() - 1;
    events.removeAt(index);
    m_selItem = std::min<qint64>(m_selItem, events.size() - 1);
    editSequences(element, QStringLiteral("Remove Action"),
                  [&](quint64&, Sequences& sequences) { sequences.insert(qint64(kind), sequenceOf(events)); });
}

void QBTClipInteractionListInspector::toggleRotateAction(QObject* sender)
{
    auto* box = qobject_cast<QAbstractButton*>(sender);
    QBTClipBaseElement* element = inspectedElement();
    // Ignored when the element's class has no rotate property.
    if (!box || !element || !element->classInfo().findProperty(kRotateKey))
        return;
    const bool on = box->isChecked();
    editElement(element, QStringLiteral("Allow Rotation"),
                [&] { applyEdit({element}, kRotateKey, on, VivuInspectorFollowUp::Refresh); });
    updateDisplay();
}

void QBTClipInteractionListInspector::setZoomLevelAction(QObject* sender)
{
    QBTClipBaseElement* element = inspectedElement();
    auto* field = qobject_cast<ZWNumberScrubField*>(sender);
    const bool isMin = field && field == m_imagePinchMinZoomField;
    const bool isMax = field && field == m_imagePinchMaxZoomField;
    // Only the min-zoom property is checked here, for either field.
    if (!element || !(isMin || isMax) || !element->classInfo().findProperty(kMinZoomKey))
        return;
    const QString key = isMin ? kMinZoomKey : kMaxZoomKey;
    const double value = field->doubleValue();
    const double min = element->valueForKey(kMinZoomKey).toDouble();
    const double max = element->valueForKey(kMaxZoomKey).toDouble();
    // Limits must be finite and positive, with minimum <= maximum. For example, with limits 50 and
    // 200, entering 300 as the minimum is refused and the field is reset to 50, as is entering 0
    // as the maximum.
    const bool valid = std::isfinite(value) && value > 0 && (isMin ? value <= max : value >= min);
    if (!valid) {
        ZWLog(QStringLiteral("** %s: zoom limit %@ refused: limits are positive and the minimum at most the maximum"),
              ZW_METHOD_NAME, QString::number(value));
        field->setDoubleValue(isMin ? min : max);
        return;
    }
    editElement(element, QStringLiteral("Set Zoom Limit"),
                [&] { applyEdit({element}, key, value, VivuInspectorFollowUp::Refresh); });
}

// --- the editor's questions

QBTClipBaseElement* QBTClipInteractionListInspector::clipForInteractionViewController(QBTInteractionViewController*)
{
    // The editor edits the inspected element.
    return inspectedElement();
}

QBTClipBaseElement* QBTClipInteractionListInspector::defaultClipForDataSlotTargetForInteractionViewController(
    QBTInteractionViewController*)
{
    QBTClipBaseElement* element = inspectedElement();
    // The element is offered as the default data-slot target only if it can provide content at
    // runtime.
    return element && element->canProvideContentAtRuntime() ? element : nullptr;
}

void QBTClipInteractionListInspector::interactionViewControllerChangeActionType(QBTInteractionViewController*,
                                                                                quint64 kind, quint64 subtype)
{
    QBTClipBaseElement* element = inspectedElement();
    if (!element)
        return;
    const quint64 touch = m_selectedInteractionType;
    // Builds a fresh action of the chosen kind. GoBack and GoToTarget get the default animation,
    // GoToTarget also gets a push, and SendData takes a non-zero subtype as its target.
    auto action = std::make_shared<QBTInteractEventDescriptor>();
    action->setEventAction(kind);
    if (kind == QBTInteractEventActionGoBack || kind == QBTInteractEventActionGoToTarget)
        action->setAnimationId(kQBTAnimateAction_Default);
    if (kind == QBTInteractEventActionGoToTarget)
        action->setScreenStackOperation(QBTScreenStackOperationPush);
    if (kind == QBTInteractEventActionSendData && subtype != 0)
        action->setSendDataTarget(subtype);
    editSequences(
        element, QStringLiteral("Change Action"),
        [&](quint64&, Sequences& sequences) {
            const QBTInteractEventSequencePtr sequence = sequences.value(qint64(touch));
            QList<QBTInteractEventDescriptorPtr> events = sequence ? sequence->interactEvents()
                                                                   : QList<QBTInteractEventDescriptorPtr>();
            // Replaces the selected action. If the selection is past the end, or the kind has no
            // sequence, the action is appended instead.
            if (m_selItem < events.size())
                events[m_selItem] = action;
            else
                events.append(action);
            sequences.insert(qint64(touch), sequenceOf(events));
        },
        VivuInspectorFollowUp::ProjectMapLinksChanged);
}

void QBTClipInteractionListInspector::interactionViewControllerEditAction(
    QBTInteractionViewController* editor, const QList<std::pair<QString, QVariant>>& values, const QString& actionName)
{
    QBTClipBaseElement* element = inspectedElement();
    const QBTInteractEventDescriptorPtr action = editor ? editor->interactEvent() : nullptr;
    if (!element || !action)
        return;
    // Targets of the action are links of the project map: they are rebuilt after the edit, its undo
    // and its redo.
    static const QStringList linkKeys{QStringLiteral("targetInProject"), QStringLiteral("subtargetInfo"),
                                      QStringLiteral("postActionTargetInProject_onSuccess"),
                                      QStringLiteral("postActionTargetInProject_onFailure")};
    editElement(element, actionName, [&] {
        for (const auto& [key, value] : values) {
            VivuInspectorFollowUps followUps = VivuInspectorFollowUp::Refresh;
            if (linkKeys.contains(key))
                followUps |= VivuInspectorFollowUp::ProjectMapLinksChanged;
            // The values are applied to the action descriptor itself, not the element. Each key
            // gets Refresh, plus the link follow-up for the keys above.
            applyEdit({action.get()}, key, value, followUps, actionName);
        }
    });
    updateDisplay();
}

// --- a plug-in UI panel's questions

QList<QBTClipBaseElement*> QBTClipInteractionListInspector::linkableClipsForScriptedInspector(QObject*)
{
    QList<QBTClipBaseElement*> clips;
    QBTDocument* doc = document();
    QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr;
    const auto patch = screen ? screen->tiledPatch() : nullptr;
    if (!patch)
        return clips;
    // Keeps the layers of the screen being edited that are clip elements, except those whose
    // container is hidden from UI editing. The list is empty without a document, screen or patch.
    for (const VivuLayerPtr& layer : patch->layers()) {
        auto* clip = dynamic_cast<QBTClipBaseElement*>(layer.get());
        const auto* container = clip ? dynamic_cast<const QBTClipContainer*>(clip->clipContainer().get()) : nullptr;
        if (clip && !(container && container->isHiddenFromUIEditing()))
            clips.append(clip);
    }
    return clips;
}

void QBTClipInteractionListInspector::scriptedInspectorWillReturnJSBridge(QObject*, ZWObject* bridge, QObject*)
{
    QBTDocument* doc = document();
    if (!bridge || !doc)
        return;
    // Sets a value only if the bridge's class has that property and it is writable.
    auto writable = [bridge](const QString& key) {
        const ZWPropertyAccessor* property = bridge->classInfo().findProperty(key);
        return property && property->isWritable();
    };
    if (QBTFragment* screen = doc->fragmentInEditing(); screen && writable(QStringLiteral("fragmentInEditing")))
        bridge->setValueForKey(ZWVariant(screen->shared_from_this()), QStringLiteral("fragmentInEditing"));
    if (doc->appPatchPtr() && writable(QStringLiteral("appPatch")))
        bridge->setValueForKey(ZWVariant(doc->appPatchPtr()), QStringLiteral("appPatch"));
}

void QBTClipInteractionListInspector::scriptedInspectorMayHaveModifiedFragmentLinks(QObject*)
{
    // A plug-in panel's link changes take the same path as other link changes.
    _fragmentLinksDidChange();
}

void QBTClipInteractionListInspector::scriptedInspectorDidPerformJSActionNamed(QObject*, const QString&)
{
    // Marks the document as changed after a plug-in's script action.
    if (QBTDocument* doc = document())
        doc->updateChangeCount(ZWDocumentChangeType::Done);
}

void QBTClipInteractionListInspector::_fragmentLinksDidChange()
{
    QBTDocument* doc = document();
    if (!doc)
        return;
    if (QBTAppPatch* graph = doc->appPatch()) {
        // Rebuilds the connections and then posts the notification. The observer registered in
        // awakeFromNib then redraws this inspector. The change count is updated even when there is
        // no app patch.
        graph->recreateConnectionsForFragmentLinks();
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph));
    }
    doc->updateChangeCount(ZWDocumentChangeType::Done);
}
