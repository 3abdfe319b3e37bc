/*
 * Gives the screen-element inspectors their override buttons, the override menu, the toggle that
 * sets or clears one format's value with undo, and layout-and-notify. A pane's
 * showOverrideMenuAction picks an override and its holder, then calls showPopupMenuForOverride.
 * That call stores the holder in m_overrideTarget and shows the menu built by
 * populateOverrideMenuForOverride. The menu's item runs toggleOverrideAction, which reads the
 * stored holder and may register a record. _setClipLayoutPropertyFromUndo replays that record,
 * lays out through _performClipLayoutAndNotify and registers the reverse, so undo and redo
 * alternate.
 */
#include "QBTClipInspectorBase.h"

#include "QBTAppPatch.h"
#include "QBTApplication.h"
#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTFragmentLayoutAndNotify.h"
#include "QBTLayoutRule.h"
#include "QBTMobileScreenFormat.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpButton.h"
#include "ZWPrompter.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWViewWithTag.h"

#include <QCursor>

const QString QBTClipInspectorBase::kToggleOverrideActionName = QStringLiteral("Toggle Override");

namespace {

// The size of an override button, in points.
constexpr int kOverrideButtonWidth = 54;
constexpr int kOverrideButtonHeight = 18;
// The informational lines of the override menu and the list of overridden formats.
constexpr double kExplanationPointSize = 9;
constexpr double kFormatListPointSize = 10;
// The undo record's entry naming the element whose layout rule holds the override.
const QString kRuleElementKey = QStringLiteral("element");

// Adds a disabled menu line whose one styled run carries the size and weight; the item is returned
// by reference so a caller could adjust it further.
ZWMenuItem& addInformation(ZWMenuModel& menu, const QString& text, double pointSize, bool bold)
{
    ZWMenuItem& item = menu.addItem(text);
    item.setRuns({{text, pointSize, bold, QColor()}});
    item.setEnabled(false);
    return item;
}

// Whether the override holds a value of any kind (a number, a flag or a size) for the format.
bool hasValueForFormat(const QBTScreenFormatPropertyOverride& override, QBTMobileScreenFormat format)
{
    return override.overriddenScreenFormats().contains(format);
}

} // namespace

QBTClipInspectorBase::QBTClipInspectorBase(QWidget* view, QObject* parent) : VivuInspector(view, parent)
{
    // The base's destructor ends every observation of the inspector.
    ZWNotificationCenter::defaultCenter().addObserver(
        ZWObjectRef(this), kQBTFragmentScreenFormatInEditingDidChangeNotification, {},
        [this](const ZWNotification& notification) { screenFormatInEditingDidChange(notification); });
}

QBTClipInspectorBase::~QBTClipInspectorBase() = default;

// --- override buttons

ZWSegmentedControl* QBTClipInspectorBase::newOverrideButton(const QRectF& frame, QWidget* superview)
{
    auto* button = new ZWSegmentedControl(superview);
    button->setSegmentCount(1);
    button->setLabel(QStringLiteral("Override"), 0);
    button->setInterfaceTint(2);
    button->setTrackingMode(ZWSegmentedControl::SelectAny);
    button->setControlSize(ZWSegmentedControl::MiniSize);
    button->setFontPointSize(9);
    // The frame gives only the origin, rounded to whole points (x 120.6 becomes 121); the size is
    // always 54 × 18.
    button->setGeometry(qRound(frame.x()), qRound(frame.y()), kOverrideButtonWidth, kOverrideButtonHeight);
    // A child created inside a widget that is already on screen stays hidden until shown, so the
    // button is shown here only when its superview is visible.
    if (superview && superview->isVisible())
        button->show();
    return button;
}

ZWSegmentedControl* QBTClipInspectorBase::createOverrideButtonWithFrame(const QRectF& frame, QWidget* superview)
{
    ZWSegmentedControl* button = newOverrideButton(frame, superview);
    // The pressed control itself is passed on so a pane can tell its buttons apart, for example by
    // their tags.
    connect(button, &ZWSegmentedControl::action, this, [this](ZWSegmentedControl* pressed) { showOverrideMenuAction(pressed); });
    return button;
}

ZWSegmentedControl* QBTClipInspectorBase::createOverrideButtonNextToView(QWidget* view, int tag)
{
    // Without a view there is no place to put the button, and callers get nullptr.
    if (!view)
        return nullptr;
    const QRect frame = view->geometry();
    // A view at (10, 40) with width 100 gives a button at (110, 42); the zero size is ignored
    // because newOverrideButton fixes it.
    ZWSegmentedControl* button =
        createOverrideButtonWithFrame(QRectF(frame.x() + frame.width(), frame.y() + 2, 0, 0), view->parentWidget());
    button->setSizePolicy(view->sizePolicy());
    ZWSetViewTag(button, tag);
    return button;
}

void QBTClipInspectorBase::showOverrideMenuAction(QObject*) {}

// --- the override menu

void QBTClipInspectorBase::showPopupMenuForOverride(const QBTScreenFormatPropertyOverridePtr& override,
                                                    ZWObject* target, QWidget* sender)
{
    // Without an override no menu is shown and the stored holder keeps its previous value.
    if (!override) {
        const QBTApplication* application = QBTApplication::shared();
        ZWPrompter::current()->runAlert(
            ZWAlertStyle::Informational, QStringLiteral("Override not available."),
            QStringLiteral("This is probably a bug. Please contact %1 and we'll fix it ASAP!")
                .arg(application ? application->supportEmailAddress() : QString()),
            {QStringLiteral("Ok")}, view() ? view()->window() : nullptr);
        return;
    }
    const ZWMenuModel menu = populateOverrideMenuForOverride(override);
    // Stored before the menu opens because toggleOverrideAction reads overrideTarget() when the
    // user picks the set or clear item.
    m_overrideTarget = ZWObjectRef(target);
    // The menu opens below the sender's bottom-left corner, in screen coordinates; without a
    // sender it opens at the mouse pointer.
    const QPoint at = sender ? sender->mapToGlobal(QPoint(0, sender->height())) : QCursor::pos();
    ZWPopUpButton::popUpContextMenu(menu, at, sender);
    updateDisplay();
}

ZWMenuModel QBTClipInspectorBase::populateOverrideMenuForOverride(const QBTScreenFormatPropertyOverridePtr& override)
{
    ZWMenuModel menu{QString()};
    QBTDocument* doc = document();
    const QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr;
    // With no screen in editing the format falls back to 0 and no set or clear item is offered.
    const QBTMobileScreenFormat format = screen ? screen->screenFormatInEditing() : 0;
    const bool editingBaseFormat = screen && format == screen->defaultScreenFormat();
    const bool overridden = screen && override && hasValueForFormat(*override, format);

    if (editingBaseFormat)
        addInformation(menu,
                       QStringLiteral("You're currently editing the base format.\nTo create an override, select a "
                                      "format in Device Preview."),
                       kExplanationPointSize, false);
    // Without a screen in editing there is no format to set or clear.
    if (screen && override && (!editingBaseFormat || overridden)) {
        // On the base format, the item appears only when that format already has a value, and it
        // then reads "Clear override"; on any other format it reads "Set override" or "Clear
        // override".
        ZWMenuItem& item = menu.addItem(overridden ? QStringLiteral("Clear override") : QStringLiteral("Set override"));
        // The override travels with the item so that toggleOverrideAction can recover it from the
        // chosen item.
        item.setRepresentedObject(ZWVariant(override));
        item.setAction([this](const ZWMenuItem& chosen) { toggleOverrideAction(chosen); });
    }
    menu.addSeparator();
    const QList<QBTMobileScreenFormat> formats = override ? override->overriddenScreenFormats() : QList<QBTMobileScreenFormat>();
    if (formats.isEmpty()) {
        addInformation(menu, QStringLiteral("No overrides set"), kFormatListPointSize, true);
        return menu;
    }
    addInformation(menu, QStringLiteral("Overridden formats:"), kFormatListPointSize, true);
    for (const QBTMobileScreenFormat overriddenFormat : formats)
        addInformation(menu,
                       QStringLiteral("%1, %2").arg(QBTLocalizedDeviceNameForMobileScreenFormat(overriddenFormat),
                                                    QBTLocalizedScreenInfoForMobileScreenFormat(overriddenFormat)),
                       kFormatListPointSize, true);
    return menu;
}

void QBTClipInspectorBase::toggleOverrideAction(const ZWMenuItem& item)
{
    const auto override = ZWObjectFromVariant<QBTScreenFormatPropertyOverride>(item.representedObject());
    if (!override) {
        ZWLog(QStringLiteral("** %s: override missing, sender is: %@"), ZW_METHOD_NAME, item.title());
        return;
    }
    QBTDocument* doc = document();
    QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr;
    if (!screen) {
        ZWLog(QStringLiteral("** %s: no screen in editing"), ZW_METHOD_NAME);
        return;
    }
    const QBTMobileScreenFormat format = screen->screenFormatInEditing();
    const QString propertyName = override->propertyName();
    // For a property named "fontSize" the holder's key is "fontSizeOverride".
    const QString key = propertyName + QStringLiteral("Override");
    auto* element = dynamic_cast<QBTClipBaseElement*>(inspectedObject());
    // A menu shown without a holder edits the inspected element's own property.
    ZWObject* target = overrideTarget() ? overrideTarget() : element;
    // The element that owns a layout rule holding the override: undo and redo lay it out.
    QBTClipBaseElement* laidOut = element;
    // When the holder is a layout rule, the owner is the inspected element whose rules contain it;
    // if several match, the last one wins, and if none matches the inspected element is used.
    if (target && target != element) {
        laidOut = nullptr;
        // With no list of inspected objects, only the single inspected object is searched.
        for (ZWObject* object : inspectedObjects().value_or(QList<ZWObject*>{inspectedObject()})) {
            auto* candidate = dynamic_cast<QBTClipBaseElement*>(object);
            for (const QBTLayoutRulePtr& rule : candidate ? candidate->layoutRules() : QList<QBTLayoutRulePtr>()) {
                if (rule.get() == target)
                    laidOut = candidate;
            }
        }
        if (!laidOut)
            laidOut = element;
    }

    std::optional<QVariantMap> record;
    // A record is made only when the holder currently keeps an object under the key. Its "value"
    // is then replaced by a copy of the override taken before the change below, so undo brings
    // back the values as they were.
    if (target && ZWObjectFromVariant(target->valueForKey(key))) {
        record = undoRecordForCurrentValue(target, key);
        record->insert(QStringLiteral("value"), ZWVariant(override->copyObject()));
        // A layout rule cannot be laid out itself, so the record names the element that undo
        // should lay out.
        if (target != element && laidOut)
            record->insert(kRuleElementKey, QVariant::fromValue(ZWObjectRef(laidOut)));
    }

    // Toggle: an existing value for the format is removed; otherwise the current value is
    // captured.
    if (hasValueForFormat(*override, format)) {
        ZWLog(QStringLiteral("%s, clearing for format %ld"), ZW_METHOD_NAME, qint64(format));
        override->clearOverrideForScreenFormat(format);
        ZWLog(QStringLiteral("... overrides now: %@"), override->description());
    } else {
        ZWLog(QStringLiteral("%s, setting for format %ld, target %@"), ZW_METHOD_NAME, qint64(format),
              target ? target->description() : QStringLiteral("(null)"));
        // A layout rule's property is stored as a number. The content-size override stores the
        // element's size. Any other property of the element keeps its own kind.
        if (target && target != element)
            override->setDouble(target->valueForKey(propertyName).toDouble(), format);
        else if (element && override == element->contentSizeInPointsOverride())
            override->setSize(element->contentSizeInPoints(), format);
        else if (element) {
            // A flag stays a flag; a length (a font size, a spacing) is stored as the number it is.
            const QVariant value = element->valueForKey(propertyName);
            if (value.typeId() == QMetaType::Bool)
                override->setBool(value.toBool(), format);
            else
                override->setDouble(value.toDouble(), format);
        }
    }
    // This only marks the element; the screen is not laid out and no notification is posted here.
    if (element)
        element->setNeedsLayout(true);
    // Without a record the change is made but cannot be undone.
    if (record) {
        // The document is known to exist here, because a screen in editing was found through it.
        ZWUndoManager* undo = doc->undoManager();
        undo->registerUndo(this, &QBTClipInspectorBase::_setClipLayoutPropertyFromUndo, *record);
        undo->setActionName(kToggleOverrideActionName);
    }
}

// --- layout-and-notify

void QBTClipInspectorBase::_performClipLayoutAndNotify(const QList<ZWObject*>& elements, const QVariantMap& extraUserInfo)
{
    if (elements.isEmpty()) {
        ZWLog(QStringLiteral("** %s: no clip"), ZW_METHOD_NAME);
        return;
    }
    QVariantList laidOut;
    for (ZWObject* element : elements)
        laidOut.append(strongVariant(element));
    QBTDocument* doc = document();
    QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr;
    if (!screen) {
        ZWLog(QStringLiteral("** %s: no screen in editing"), ZW_METHOD_NAME);
        return;
    }
    // The inspector is passed as the sender, so panes can recognise their own notification.
    QBTPerformClipLayoutAndNotify(*screen, QVariant::fromValue(ZWObjectRef(this)), laidOut, extraUserInfo);
}

void QBTClipInspectorBase::performClipLayoutAndNotify()
{
    performClipLayoutAndNotifyWithAdditionalUserInfo({});
}

void QBTClipInspectorBase::performClipLayoutAndNotifyWithAdditionalUserInfo(const QVariantMap& extraUserInfo)
{
    QList<ZWObject*> elements = inspectedObjects().value_or(QList<ZWObject*>());
    // A missing or empty selection list falls back to the single inspected object, if there is
    // one.
    if (elements.isEmpty() && inspectedObject())
        elements.append(inspectedObject());
    _performClipLayoutAndNotify(elements, extraUserInfo);
}

void QBTClipInspectorBase::performLayoutAndNotify(const QList<ZWObject*>& targets)
{
    _performClipLayoutAndNotify(targets);
}

// --- undo of layout properties

void QBTClipInspectorBase::_setClipLayoutPropertyFromUndo(const QVariantMap& record)
{
    ZWObject* target = undoRecordTarget(record);
    // The reverse record comes from swapping the stored value with the current one; an empty
    // result means nothing was applied, so nothing is laid out or registered.
    const QVariantMap reverse = swapUndoRecord(record);
    if (reverse.isEmpty())
        return;
    // A target that is itself an element is laid out directly; a layout rule relies on the
    // "element" entry of the record.
    ZWObject* element = dynamic_cast<QBTClipBaseElement*>(target);
    if (!element)
        element = dynamic_cast<QBTClipBaseElement*>(record.value(kRuleElementKey).value<ZWObjectRef>().zwObject());
    if (element)
        _performClipLayoutAndNotify({element});
    if (target == inspectedObject() || (element && element == inspectedObject()))
        updateDisplay();
    // Registering the reverse during an undo makes it the redo step, and the next replay turns it
    // back into an undo step.
    if (QBTDocument* doc = document(); doc && doc->undoManager())
        doc->undoManager()->registerUndo(this, &QBTClipInspectorBase::_setClipLayoutPropertyFromUndo, reverse);
}

// --- format changes

void QBTClipInspectorBase::screenFormatInEditingDidChange(const ZWNotification& notification)
{
    const auto* screen = notification.objectAs<QBTFragment>();
    QBTDocument* doc = document();
    QBTAppPatch* graph = doc ? doc->appPatch() : nullptr;
    // Screens of other open documents are ignored: only a screen owned by this document's patch
    // triggers a refresh.
    if (screen && graph && screen->owner() == static_cast<TBNMutablePatch*>(graph))
        updateDisplay();
}
