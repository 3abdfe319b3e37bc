// The kinds of the interact-event editor whose targets are listed from the project: screen actions
// (published by screens and other blocks), element actions (published by elements of the screen in
// editing), each with its text or data-sheet argument, and show/hide of an element or a drawer.

#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainer.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractionViewController.h"
#include "QBTMenuFragment.h"
#include "QBTProjectNode.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWViewWithTag.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kPopupKey = QStringLiteral("popup");
// Dim blue for the owner part of a two-run menu title, so the owner name reads as a prefix to the
// action name.
const QColor kHeadingColor = QColor::fromRgbF(0, 0.1f, 0.3f, 0.54f);

// Bold first run of a two-part menu title. It is paired with plain() so that an item reads as the
// owner, then the action.
ZWMenuItemRun heading(const QString& text)
{
    return {text, 10, true, kHeadingColor};
}

// Regular black run that follows a heading() run in the same item.
ZWMenuItemRun plain(const QString& text)
{
    return {text, 10, false, QColor(Qt::black)};
}

// Only project nodes and clip elements publish actions. Any other owner, including null, yields an
// empty list, so callers can iterate over the result without checks.
QList<QBTCustomInteractEventActionPtr> publishedActions(const ZWObject* owner)
{
    if (const auto* node = dynamic_cast<const QBTProjectNode*>(owner))
        return node->publishedCustomInteractEventActions();
    if (const auto* element = dynamic_cast<const QBTClipBaseElement*>(owner))
        return element->publishedCustomInteractEventActions();
    return {};
}

// True only for objects that are menu-formatted screens set to the drawer format. Null and other
// kinds of object give false.
bool isDrawer(const ZWObject* object)
{
    const auto* screen = dynamic_cast<const QBTMenuFormatting*>(object);
    return screen && screen->menuFormat() == QBTMenuFormatDrawer;
}

// Collects the layers of the screen's tiled patch that are elements, in layer order, and skips
// layers of other kinds. A null screen or a screen without a patch gives an empty list.
QList<QBTClipBaseElement*> elementsOf(const QBTFragment* screen)
{
    QList<QBTClipBaseElement*> elements;
    const auto patch = screen ? screen->tiledPatch() : nullptr;
    if (!patch)
        return elements;
    for (const VivuLayerPtr& layer : patch->layers())
        if (auto* element = dynamic_cast<QBTClipBaseElement*>(layer.get()))
            elements.append(element);
    return elements;
}

} // namespace

// The controls of one side (screen actions or element actions).
struct QBTInteractionViewController::CustomActionControls {
    // The view holding this side's controls. displayCustomAction looks up the description label
    // inside it by tag.
    QWidget* view = nullptr;
    ZWPopUpButton* actions = nullptr;
    QLabel* label = nullptr;
    // Free-text argument field. Its parent widget is the box that is hidden when the chosen action
    // takes no argument.
    QLineEdit* field = nullptr;
    // Popup of fixed text values or, on the screen side only, of data sheets. It is shown instead
    // of the field when one of these applies.
    ZWPopUpButton* values = nullptr;
};

// Bundles the member widgets of one side, so displayCustomAction and setTextArgument run the same
// code for both sides. Any of these widgets may be null, and every user checks it before use.
QBTInteractionViewController::CustomActionControls QBTInteractionViewController::customActionControls(bool elementSide) const
{
    if (elementSide)
        return {m_elementSpecificView, m_elementSpecificSel, m_elementSpecificTextLabelField,
                m_elementSpecificTextArgumentField, m_elementSpecificTextArgumentValuesPopup};
    return {m_fragmentSpecificView, m_fragmentSpecificSel, m_fragmentSpecificTextLabelField,
            m_fragmentSpecificTextArgumentField, m_fragmentSpecificTextArgumentValuesPopup};
}

// --- which actions are offered

QList<TBNNodePtr> QBTInteractionViewController::blocksInActionOrder() const
{
    // Without a document or an app patch there are no blocks, so both the action list and the
    // first-action lookup find nothing.
    QBTAppPatch* graph = m_document ? m_document->appPatch() : nullptr;
    if (!graph)
        return {};
    QList<TBNNodePtr> blocks = graph->allNodes();
    const QBTFragment* editing = m_document->fragmentInEditing();
    // Moves the screen in editing to the front and keeps the other blocks in graph order, so that
    // its own actions are listed and found first. Example: nodes [A, B, E] with E in editing
    // become [E, A, B]. A screen not found in the graph leaves the order unchanged.
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks[i].get() == editing) {
            blocks.move(i, 0);
            break;
        }
    }
    return blocks;
}

bool QBTInteractionViewController::offersAction(const TBNNode* block, const QBTCustomInteractEventAction& action) const
{
    // "own" is the only input besides the action's visibility. Everywhere-actions always show,
    // owner-only actions show only on their own screen, and other-screens-only actions show
    // everywhere else. Unknown visibility values hide the action.
    const bool own = m_document && block == m_document->fragmentInEditing();
    switch (action.projectLevelVisibility()) {
    case QBTCustomActionVisibleEverywhere: return true;
    case QBTCustomActionVisibleOnOwnerOnly: return own;
    case QBTCustomActionVisibleOnOtherScreensOnly: return !own;
    default: return false;
    }
}

std::shared_ptr<QBTCustomInteractEventAction> QBTInteractionViewController::_firstFragmentSpecificCustomActionInProject() const
{
    // Uses the same block order and visibility filter as the screen-action list, but does not skip
    // unnamed actions. It returns null when no block offers anything.
    for (const TBNNodePtr& block : blocksInActionOrder())
        for (const QBTCustomInteractEventActionPtr& action : publishedActions(block.get()))
            if (action && offersAction(block.get(), *action))
                return action;
    return nullptr;
}

bool QBTInteractionViewController::_elementsInFragmentHaveCustomActions() const
{
    // True as soon as one element of the edited screen publishes any action, named or not. A
    // missing document or screen gives false.
    for (const QBTClipBaseElement* element : elementsOf(m_document ? m_document->fragmentInEditing() : nullptr))
        if (!element->publishedCustomInteractEventActions().isEmpty())
            return true;
    return false;
}

// --- lists

namespace {

void showMenu(ZWPopUpButton* popup, const ZWMenuModel& menu)
{
    // A null popup is ignored. Otherwise the popup is enabled only when the menu has items, so an
    // empty side cannot be opened.
    if (!popup)
        return;
    popup->setMenuModel(menu);
    popup->setEnabled(menu.count() > 0);
}

} // namespace

void QBTInteractionViewController::_populateFragmentSpecificActions()
{
    // One item per offered, named action. Null, unnamed and filtered-out actions are skipped. Each
    // item carries the action object itself, so that selection and redisplay can read it back.
    ZWMenuModel menu(QStringLiteral("<fragmentActions>"));
    for (const TBNNodePtr& block : blocksInActionOrder()) {
        for (const QBTCustomInteractEventActionPtr& action : publishedActions(block.get())) {
            if (!action || action->name().isEmpty() || !offersAction(block.get(), *action))
                continue;
            // The title stays empty because the visible text comes from the runs set on the next
            // line.
            ZWMenuItem& item = menu.addItem(QString());
            item.setRuns({heading(ZWFormat(QStringLiteral("Block \"%@\"  "), block->name())),
                          plain(ZWFormat(QStringLiteral("%@"), action->name()))});
            item.setAction([this](const ZWMenuItem& chosen) { selectFragmentSpecificAction(chosen); });
            item.setRepresentedObject(ZWVariant(action));
        }
    }
    showMenu(m_fragmentSpecificSel, menu);
}

void QBTInteractionViewController::_populateElementSpecificActions()
{
    ZWMenuModel menu(QStringLiteral("<elementActions>"));
    // Element actions get no visibility filtering: every named action of every element on the
    // edited screen is listed.
    for (const QBTClipBaseElement* element : elementsOf(m_document ? m_document->fragmentInEditing() : nullptr)) {
        for (const QBTCustomInteractEventActionPtr& action : element->publishedCustomInteractEventActions()) {
            if (!action || action->name().isEmpty())
                continue;
            ZWMenuItem& item = menu.addItem(QString());
            item.setRuns({heading(ZWFormat(QStringLiteral("Element \"%@\"  "), element->name())),
                          plain(ZWFormat(QStringLiteral("%@"), action->name()))});
            item.setAction([this](const ZWMenuItem& chosen) { selectElementSpecificAction(chosen); });
            item.setRepresentedObject(ZWVariant(action));
        }
    }
    showMenu(m_elementSpecificSel, menu);
}

void QBTInteractionViewController::_populateChangeLayoutActions()
{
    ZWMenuModel menu(QStringLiteral("<changeLayoutActions>"));
    // One handler shared by container items and drawer items. It stores whichever object the item
    // carries.
    const ZWMenuItem::Action choose = [this](const ZWMenuItem& chosen) { selectChangeLayoutTargetAction(chosen); };
    const QBTFragment* screen = m_document ? m_document->fragmentInEditing() : nullptr;
    bool listedElements = false;
    // With no screen in editing, the loop runs over an empty list, and only drawers can be listed.
    for (const QBTClipContainerPtr& container : screen ? screen->clipContainers() : QList<QBTClipContainerPtr>()) {
        if (!container || container->isHiddenFromUIEditing())
            continue;
        // A container is listed only when its last clip-or-gap entry exists and is visual.
        // Containers that are empty, or that end with a non-visual element, are left out.
        const QList<QBTClipBaseElementPtr> entries = container->clipsAndGaps();
        const QBTClipBaseElementPtr last = entries.isEmpty() ? nullptr : entries.last();
        if (!last || last->isNonVisualElement())
            continue;
        ZWMenuItem& item = menu.addItem(QString());
        // A single run in the heading hue, more opaque and not bold, since container items have no
        // action run.
        item.setRuns({{ZWFormat(QStringLiteral("Element \"%@\"  "), container->name()), 10, false,
                       QColor::fromRgbF(0, 0.1f, 0.3f, 0.75f)}});
        item.setAction(choose);
        item.setRepresentedObject(ZWVariant(container));
        listedElements = true;
    }
    // The separator only splits elements from drawers, so it is added only when at least one
    // element was listed.
    if (listedElements)
        menu.addSeparator();
    // Drawers are taken from the whole app patch, not only from the edited screen.
    if (QBTAppPatch* graph = m_document ? m_document->appPatch() : nullptr) {
        for (const TBNNodePtr& node : graph->allNodes()) {
            if (!isDrawer(node.get()))
                continue;
            ZWMenuItem& item = menu.addItem(QString());
            item.setRuns({heading(ZWFormat(QStringLiteral("Block '%@'  "), node->name())),
                          plain(QStringLiteral("Reveal / hide as drawer"))});
            item.setAction(choose);
            item.setRepresentedObject(ZWVariant(node));
        }
    }
    showMenu(m_changeLayoutSel, menu);
}

void QBTInteractionViewController::_populateDataSheetTargetPopup(ZWPopUpButton* popup, const ZWMenuItem::Action& action) const
{
    if (!popup)
        return;
    ZWMenuModel menu(QStringLiteral("<targets>"));
    // Tags count up from kDataSheetArgumentsBaseTag, one per sheet. A tag still equal to the base
    // after the loop means no sheet was listed.
    int tag = kDataSheetArgumentsBaseTag;
    if (QBTAppPatch* graph = m_document ? m_document->appPatch() : nullptr) {
        for (const TBNNodePtr& node : graph->allNodes()) {
            const auto sheet = std::dynamic_pointer_cast<QBTDataSheetNode>(node);
            if (!sheet)
                continue;
            // An unnamed sheet is titled "(untitled)", so no item is left blank.
            ZWMenuItem& item = menu.addItem(sheet->name().isEmpty() ? QStringLiteral("(untitled)") : sheet->name(), tag++);
            item.setAction(action);
            item.setRepresentedObject(ZWVariant(sheet));
        }
    }
    // Placeholder item, disabled so that it cannot be chosen.
    if (tag == kDataSheetArgumentsBaseTag)
        menu.addItem(QStringLiteral("(No data sheets in this project)")).setEnabled(false);
    // Unlike showMenu, this keeps the popup's enabled state as it was before the menu is replaced,
    // instead of deriving it from the item count.
    const bool enabled = popup->isEnabled();
    popup->setMenuModel(menu);
    popup->setEnabled(enabled);
}

void QBTInteractionViewController::_populateTextArgumentValuesPopupButton(ZWPopUpButton* popup, const QStringList& values)
{
    if (!popup)
        return;
    ZWMenuModel menu(QStringLiteral("<values>"));
    // Tags start at kArgumentValuesBaseTag and rise by one per value, in the order of `values`.
    int tag = kArgumentValuesBaseTag;
    for (const QString& value : values) {
        ZWMenuItem& item = menu.addItem(value, tag++);
        item.setAction([this](const ZWMenuItem& chosen) { setTextArgumentAction(chosen); });
        // Each item records its popup, so the one shared handler can tell which side the chosen
        // value belongs to.
        item.setRepresentedObject(QVariantMap{{kPopupKey, QVariant::fromValue(static_cast<QObject*>(popup))}});
    }
    const bool enabled = popup->isEnabled();
    popup->setMenuModel(menu);
    popup->setEnabled(enabled);
}

// --- displays

void QBTInteractionViewController::displayCustomAction(bool elementSide)
{
    // Nothing is displayed while no interact event is being edited.
    QBTInteractEventDescriptor* event = m_interactEvent.get();
    if (!event)
        return;
    const CustomActionControls controls = customActionControls(elementSide);
    // The list is rebuilt on every display, so it follows changes in the project.
    if (elementSide)
        _populateElementSpecificActions();
    else
        _populateFragmentSpecificActions();

    // The lists hold fresh action objects: the stored target is found again by equality and bound to
    // the listed object, so that a later argument edit names the same object the list shows.
    ZWObjectPtr target = event->targetInProject();
    // -1 leaves nothing selected when the stored target is not among the listed actions.
    int selected = -1;
    if (controls.actions) {
        const ZWMenuModel& menu = controls.actions->menuModel();
        for (int i = 0; i < menu.count() && selected < 0; ++i) {
            const ZWObjectPtr listed = ZWObjectFromVariant(menu.itemAt(i).representedObject());
            if (listed && target && listed->isEqual(*target)) {
                selected = i;
                if (listed != target) {
                    event->setTargetInProject(listed);
                    target = listed;
                }
            }
        }
        controls.actions->setCurrentIndex(selected);
    }

    const auto custom = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(target);
    // The description shows the action's display description, else the generic description of any
    // other target, else nothing.
    if (auto* description = controls.view ? qobject_cast<QLabel*>(ZWViewWithTag(controls.view, kActionDescriptionFieldTag)) : nullptr)
        description->setText(custom ? custom->displayDescription() : target ? target->description() : QString());

    // A text argument is handled on both sides. A data-sheet argument is handled only on the
    // screen side, so an element action with a sheet argument shows no argument box.
    const bool textArgument = custom && custom->takesArgument() && custom->argumentDataType() == QBTActionArgumentTypeText;
    const bool sheetArgument = !elementSide && custom && custom->takesArgument()
                               && custom->argumentDataType() == QBTActionArgumentTypeDataSheet;
    QWidget* box = controls.field ? controls.field->parentWidget() : nullptr;
    // The box holding the label, field and popup is visible only while an argument is being
    // edited.
    if (box)
        box->setHidden(!textArgument && !sheetArgument);
    if (!textArgument && !sheetArgument)
        return;
    // Falls back to "Value:" when the action gives no label of its own.
    if (controls.label)
        controls.label->setText(custom->argumentLabel().isEmpty() ? QStringLiteral("Value:") : custom->argumentLabel());
    if (textArgument) {
        // The stored argument counts only if it was stored as text. An object argument shows its
        // description; otherwise the variant's string is shown. Any other stored type shows empty
        // text.
        const QVariant argument = event->argumentObject();
        const QString current = event->argumentDataType() == QBTActionArgumentTypeText && argument.isValid()
                                    ? (ZWObjectFromVariant(argument) ? ZWObjectFromVariant(argument)->description() : argument.toString())
                                    : QString();
        // A missing value list counts as empty, which selects the free-text field over the popup.
        const QStringList values = custom->argumentValues().value_or(QStringList());
        if (values.isEmpty()) {
            if (controls.field) {
                controls.field->setText(current);
                // Cleared so that the text loaded here does not report as modified through
                // QLineEdit::isModified().
                controls.field->setModified(false);
            }
        } else if (controls.values) {
            _populateTextArgumentValuesPopupButton(controls.values, values);
            // Selects the listed value whose title equals the stored text.
            controls.values->setCurrentIndex(controls.values->menuModel().indexOfTitle(current));
        }
        // Exactly one of the field and the popup ends up visible: the popup when the action lists
        // values, and the field otherwise.
        if (controls.field)
            controls.field->setHidden(!values.isEmpty());
        if (controls.values)
            controls.values->setHidden(values.isEmpty());
        return;
    }
    // Data-sheet branch. The popup lists the project's sheets and selects the stored one; with no
    // stored sheet nothing is selected. The text field is hidden.
    if (controls.values) {
        _populateDataSheetTargetPopup(controls.values, [this](const ZWMenuItem& item) { selectDataSheetArgumentAction(item); });
        const ZWObjectPtr sheet = ZWObjectFromVariant(event->argumentObject());
        controls.values->setCurrentIndex(sheet ? controls.values->menuModel().indexOfRepresentedObject(ZWVariant(sheet)) : -1);
        controls.values->show();
    }
    if (controls.field)
        controls.field->hide();
}

void QBTInteractionViewController::_displayFragmentSpecificAction()
{
    // Screen side of displayCustomAction.
    displayCustomAction(false);
}

void QBTInteractionViewController::_displayElementSpecificAction()
{
    // Element side of displayCustomAction.
    displayCustomAction(true);
}

void QBTInteractionViewController::_displayChangeLayout()
{
    const QBTInteractEventDescriptor* event = m_interactEvent.get();
    if (!event)
        return;
    // Rebuilds the list first. A listed object matches the stored target either by identity or by
    // isEqual. Unlike the custom-action display, the stored target is not rebound to the listed
    // object.
    _populateChangeLayoutActions();
    const ZWObjectPtr target = event->targetInProject();
    int selected = -1;
    if (m_changeLayoutSel) {
        const ZWMenuModel& menu = m_changeLayoutSel->menuModel();
        for (int i = 0; i < menu.count() && selected < 0; ++i) {
            const ZWObjectPtr listed = ZWObjectFromVariant(menu.itemAt(i).representedObject());
            if (listed && target && (listed == target || listed->isEqual(*target)))
                selected = i;
        }
        m_changeLayoutSel->setCurrentIndex(selected);
    }
    if (!m_changeLayoutModeSeg)
        return;
    // Segments 0, 1 and 2 are tagged show, hide and toggle. Only the segment whose tag equals the
    // stored mode is selected, so a mode outside these three selects none.
    const int tags[] = {int(QBTChangeLayoutModeShow), int(QBTChangeLayoutModeHide), int(QBTChangeLayoutModeToggle)};
    for (int i = 0; i < 3; ++i) {
        m_changeLayoutModeSeg->setTag(tags[i], i);
        m_changeLayoutModeSeg->setSelected(quint64(tags[i]) == event->changeLayoutMode(), i);
    }
    // A drawer is only revealed or hidden.
    const ZWMenuItem* item = m_changeLayoutSel ? m_changeLayoutSel->selectedItem() : nullptr;
    // Enabled only when the selected item carries a container. A drawer item, or no selection at
    // all, disables the mode control.
    m_changeLayoutModeSeg->setEnabled(item && ZWObjectFromVariant<QBTClipContainer>(item->representedObject()));
}

// --- edits

void QBTInteractionViewController::chooseCustomAction(const ZWMenuItem& item, bool elementSide, const QString& methodName)
{
    // An item without an action object is logged and ignored, and the event is left unchanged.
    const auto action = ZWObjectFromVariant<QBTCustomInteractEventAction>(item.representedObject());
    if (!action) {
        ZWLog(QStringLiteral("** %s: invalid object for menu item: %@"), methodName,
              item.representedObject());
        return;
    }
    // One undo step sets the event kind for the side, the chosen action and its argument type, and
    // clears any earlier argument, which may not fit the new action.
    edit({{QStringLiteral("eventAction"),
           quint64(elementSide ? QBTInteractEventActionElementAction : QBTInteractEventActionScreenLevelAction)},
          {QStringLiteral("targetInProject"), ZWVariant(action)},
          {QStringLiteral("argumentDataType"), action->argumentDataType()},
          {QStringLiteral("argumentObject"), ZWVariant(ZWObjectPtr())}},
         elementSide ? QStringLiteral("Choose Element Action") : QStringLiteral("Choose Block Action"));
}

void QBTInteractionViewController::selectFragmentSpecificAction(const ZWMenuItem& item)
{
    // Each menu handler passes its own method name, which is used only in the log message.
    chooseCustomAction(item, false, ZW_METHOD_NAME);
}

void QBTInteractionViewController::selectElementSpecificAction(const ZWMenuItem& item)
{
    chooseCustomAction(item, true, ZW_METHOD_NAME);
}

void QBTInteractionViewController::setTextArgument(bool elementSide, const QString& value, const QString& sender,
                                                   const QString& methodName)
{
    const CustomActionControls controls = customActionControls(elementSide);
    // The action is read from the side's popup, not from the event, so the argument is stored with
    // the action the user sees selected.
    const ZWMenuItem* selected = controls.actions ? controls.actions->selectedItem() : nullptr;
    const auto action = selected ? ZWObjectFromVariant<QBTCustomInteractEventAction>(selected->representedObject()) : nullptr;
    if (!action) {
        ZWLog(QStringLiteral("%s: no action (%@)"), methodName, sender);
        return;
    }
    // Kind, target and type are set again together with the argument, so that all four change in
    // the same undo step.
    edit({{QStringLiteral("eventAction"),
           quint64(elementSide ? QBTInteractEventActionElementAction : QBTInteractEventActionScreenLevelAction)},
          {QStringLiteral("targetInProject"), ZWVariant(action)},
          {QStringLiteral("argumentDataType"), action->argumentDataType()},
          {QStringLiteral("argumentObject"), value}},
         QStringLiteral("Set Action Argument"));
}

void QBTInteractionViewController::setTextArgumentAction(QLineEdit* sender)
{
    if (!sender)
        return;
    // The side is chosen by which field sent the edit: only the element-side field maps to the
    // element side, and any other line edit goes to the screen side.
    setTextArgument(sender == m_elementSpecificTextArgumentField, sender->text(), sender->objectName(), ZW_METHOD_NAME);
}

void QBTInteractionViewController::setTextArgumentAction(const ZWMenuItem& item)
{
    // A missing popup entry, or a popup other than the element-side one, defaults to the screen
    // side.
    const QObject* popup = item.representedObject().toMap().value(kPopupKey).value<QObject*>();
    setTextArgument(popup && popup == m_elementSpecificTextArgumentValuesPopup, item.title(), item.title(), ZW_METHOD_NAME);
}

void QBTInteractionViewController::selectDataSheetArgumentAction(const ZWMenuItem& item)
{
    // Data-sheet arguments exist only for screen actions, so only the screen-side popup is read.
    const ZWMenuItem* selected = m_fragmentSpecificSel ? m_fragmentSpecificSel->selectedItem() : nullptr;
    const auto action = selected ? ZWObjectFromVariant<QBTCustomInteractEventAction>(selected->representedObject()) : nullptr;
    if (!action) {
        ZWLog(QStringLiteral("%s: no action (%@)"), ZW_METHOD_NAME, item.title());
        return;
    }
    // argumentObject takes the chosen item's represented sheet as it is.
    edit({{QStringLiteral("eventAction"), quint64(QBTInteractEventActionScreenLevelAction)},
          {QStringLiteral("targetInProject"), ZWVariant(action)},
          {QStringLiteral("argumentDataType"), action->argumentDataType()},
          {QStringLiteral("argumentObject"), item.representedObject()}},
         QStringLiteral("Set Action Argument"));
}

void QBTInteractionViewController::selectChangeLayoutTargetAction(const ZWMenuItem& item)
{
    // Stores the container or drawer that the item carries. The show/hide mode keeps its stored
    // value.
    edit({{QStringLiteral("eventAction"), quint64(QBTInteractEventActionShowHide)},
          {QStringLiteral("targetInProject"), item.representedObject()}},
         QStringLiteral("Set Show/Hide Target"));
}

void QBTInteractionViewController::selectChangeLayoutSeqAction(ZWSegmentedControl* sender)
{
    // Senders with no selected segment are ignored. The stored mode is the selected segment's tag,
    // one of those set in _displayChangeLayout.
    if (!sender || sender->selectedSegment() < 0)
        return;
    edit({{QStringLiteral("changeLayoutMode"), quint64(sender->tagForSegment(sender->selectedSegment()))}},
         QStringLiteral("Set Show/Hide Mode"));
}
