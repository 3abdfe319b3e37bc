/*
 * Shows an element's triggered animation sequences as a two-column table: for each sequence, one
 * pop-up picks the trigger and another picks the animation, as found on the sequence's last
 * descriptor. The trigger can be entering the screen or one of the scroll-trigger guides in
 * effect; the animation can be built-in or from a plug-in. Selecting rows shows the first selected
 * row's animation settings in the properties panel and, when that animation holds a plug-in
 * instance, in the plug-in panel. Every change goes through applyEdit with kEditFollowUps, so the
 * edit, its undo and its redo each refresh the pane and post a patch-modified notification for the
 * owning element's sub-patch. updateDisplay rebuilds the trigger menu, reloads the table and then
 * shows the selected row; it also runs when this document's project graph posts that it changed.
 * Panels are positioned by their distance from the pane's bottom, so growing the pane does not
 * move them.
 */
#include "QBTClipTriggersInspector.h"

#include "QBTAppPatch.h"
#include "QBTClipAnimationActionPropertiesViewController.h"
#include "QBTDocument.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTInterfaceFile.h"
#include "QBTPluginRegistry.h"
#include "QBTProjectNotifications.h"
#include "QBTScriptedInspectorPanel.h"
#include "QBTScrollTriggerGuide.h"
#include "QBTTrigger.h"
#include "VivuDocumentServices.h"
#include "VivuInspectorDelegate.h"
#include "VivuPatch.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWVariantKinds.h"
#include "ZWWidgetDrawing.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <mutex>

const QString QBTClipTriggersInspector::kInterfaceFileName = QStringLiteral("ClipTriggersProperties");
const QString QBTClipTriggersInspector::kTriggerColumn = QStringLiteral("trigger");
const QString QBTClipTriggersInspector::kActionColumn = QStringLiteral("action");
const QString QBTClipTriggersInspector::kNoScrollTriggersInfo =
    QStringLiteral("There are no scroll triggers currently. To create one, look in the Design menu.");

namespace {

// The table sits at x 8 and is 244 wide, so 8 + 244 + 8 = 260 leaves an equal margin on both
// sides.
constexpr int kViewWidth = 260;
// As loaded: the table block; the panels' room below it comes with the plug-in panel's height.
constexpr int kViewHeight = 300;
// Two columns of 120 take 240 of the table's 244 width.
constexpr int kColumnWidth = 120;

// applyEdit key on the element; its value is the whole list of sequences (see sequencesVariant).
const QString kSequencesKey = QStringLiteral("allTriggeredEventSequences");
// The next three keys are applyEdit keys on a descriptor; editAction sends them.
const QString kTriggerKey = QStringLiteral("associatedTrigger");
const QString kAnimationIdKey = QStringLiteral("animationId");
const QString kPropertiesKey = QStringLiteral("animationProperties");
// Property of a plug-in animation instance; _updateDisplayForSelectedRow fills it only when it is
// writable and still empty.
const QString kAppPatchKey = QStringLiteral("appPatch");
// A plug-in animation's identifier is this prefix followed by the plug-in's name;
// tableViewSetObjectValue strips the prefix to look the plug-in up.
const QString kPluginAnimationPrefix = QStringLiteral("custom_");
// Dynamic properties on each cell pop-up. fillCells rewrites the row on every reload, so a reused
// pop-up always reports the row it shows now.
const char* const kRowProperty = "triggerRow";
const char* const kColumnProperty = "triggerColumn";

// After an edit, its undo and its redo: the patch-modified notification for the element's sub-patch.
constexpr int kNotifyFollowUp = kVivuInspectorFirstOwnFollowUp;
// Refresh plus this pane's own bit; runFollowUps acts on the bit, and the base handles the
// refresh.
const VivuInspectorFollowUps kEditFollowUps =
    VivuInspectorFollowUps(VivuInspectorFollowUp::Refresh) | VivuInspectorFollowUps::fromInt(kNotifyFollowUp);

// Process-wide holder, empty until setScriptedAnimationMaker is called. While it is empty,
// choosing a plug-in animation stores no instance.
QBTClipTriggersInspector::ScriptedAnimationMaker& animationMaker()
{
    static QBTClipTriggersInspector::ScriptedAnimationMaker maker;
    return maker;
}

// Gives a widget the object name under which registerInterfaceFile lists it as an outlet, so the
// constructor can find it by that name.
template <class W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Table at the top, the + and - buttons 4 below it at y 104, and the wrapping info label at y 126.
QWidget* buildView(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->resize(kViewWidth, kViewHeight);
    auto* table = named(new QTableView(root), QStringLiteral("scrollTriggersTable"));
    table->setGeometry(8, 4, 244, 96);
    named(new QPushButton(QStringLiteral("+"), root), QStringLiteral("addButton"))->setGeometry(8, 104, 24, 20);
    named(new QPushButton(QStringLiteral("-"), root), QStringLiteral("removeButton"))->setGeometry(34, 104, 24, 20);
    auto* info = named(new QLabel(root), QStringLiteral("scrollTriggerInfo"));
    info->setGeometry(8, 126, 244, 32);
    info->setWordWrap(true);
    info->setFont(ZWSystemFontOfSize(10));
    return root;
}

// std::call_once registers the file a single time, however many panes are made.
void registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(QBTClipTriggersInspector::kInterfaceFileName,
                                       {{QStringLiteral("scrollTriggersTable"), QStringLiteral("scrollTriggerInfo"),
                                         QStringLiteral("addButton"), QStringLiteral("removeButton")},
                                        {}},
                                       buildView);
    });
}

// The user's fixed-pitch font at `points` (the kit's points are logical pixels).
QFont fixedPitchFontOfSize(double points)
{
    // Converts logical pixels to points: for example, 11 at 96 dpi gives 11 × 72 / 96 = 8.25 pt,
    // which draws 11 pixels tall. Without a screen, 96 dpi is assumed.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(points * 72.0 / dpi);
    return font;
}

// Null when the variant holds no guide; menu code uses this to tell guide items from trigger
// items.
std::shared_ptr<QBTScrollTriggerGuide> guideOf(const QVariant& object)
{
    return std::dynamic_pointer_cast<QBTScrollTriggerGuide>(ZWObjectFromVariant<ZWObject>(object));
}

// Null when the variant holds no trigger, for example on the separator or the placeholder item.
std::shared_ptr<QBTTrigger> triggerOf(const QVariant& object)
{
    return std::dynamic_pointer_cast<QBTTrigger>(ZWObjectFromVariant<ZWObject>(object));
}

// Wraps each sequence, in order, so the list can be applied to the element as one value.
QVariant sequencesVariant(const QList<QBTInteractEventSequencePtr>& sequences)
{
    QVariantList list;
    for (const QBTInteractEventSequencePtr& sequence : sequences)
        list.append(ZWVariant(sequence));
    return list;
}

} // namespace

// Replaces the maker for every pane, since they all share the holder.
void QBTClipTriggersInspector::setScriptedAnimationMaker(ScriptedAnimationMaker maker)
{
    animationMaker() = std::move(maker);
}

// The file must be registered before it can be loaded.
QWidget* QBTClipTriggersInspector::loadView()
{
    registerInterfaceFile();
    return QBTInterfaceFile::load(kInterfaceFileName);
}

// Outlets are found by name; a missing or wrongly typed one stays null, and later code checks the
// table, label and buttons for null before use.
QBTClipTriggersInspector::QBTClipTriggersInspector() : VivuInspector(loadView())
{
    QWidget* root = view();
    auto outlet = [root](const char* name) { return QBTInterfaceFile::outlet(root, QString::fromLatin1(name)); };
    m_table = qobject_cast<QTableView*>(outlet("scrollTriggersTable"));
    m_info = qobject_cast<QLabel*>(outlet("scrollTriggerInfo"));
    m_addButton = qobject_cast<QAbstractButton*>(outlet("addButton"));
    m_removeButton = qobject_cast<QAbstractButton*>(outlet("removeButton"));
    awakeFromNib();
}

QBTClipTriggersInspector::~QBTClipTriggersInspector()
{
    // The panels' views sit in this pane's view: their controllers go first.
    m_scriptedUI.reset();
    m_animActionProps.reset();
}

// Converts to y-up coordinates: y = view height − child bottom. For example, in a 400-high view, a
// child at y 300 and 50 high is 400 − 350 = 50 from the bottom.
QRectF QBTClipTriggersInspector::frameFromBottom(const QWidget* child) const
{
    const QRectF frame = child->geometry();
    return QRectF(frame.x(), view()->height() - frame.bottom(), frame.width(), frame.height());
}

// The inverse of frameFromBottom, measured against the view's height at the time of the call, so
// it must come after any resize that should count.
void QBTClipTriggersInspector::placeFromBottom(QWidget* child, const QRectF& frameFromBottom)
{
    child->setGeometry(ZWRectFromYUp(frameFromBottom, view()->height()).toRect());
}

// Builds both panels, grows the pane to make room for the plug-in panel, and wires the controls;
// the constructor calls it once, after the outlets are set.
void QBTClipTriggersInspector::awakeFromNib()
{
    QWidget* root = view();

    // the animation properties panel, as wide as the pane less 16, at its loaded place from the bottom
    m_animActionProps = std::make_unique<QBTClipAnimationActionPropertiesViewController>();
    QWidget* panel = m_animActionProps->view();
    QWidget* css = m_animActionProps->plinthworkCustomCSSView();
    // The panel is loaded without its CSS area and is placed that area's height above the bottom.
    // showCustomCSSArea can then extend it down to the bottom while its top stays where it is.
    const double panelY = css ? css->height() : 0;
    panel->setParent(root);
    placeFromBottom(panel, QRectF(kPanelX, panelY, root->width() - kPanelWidthInset, panel->height()));
    panel->show();
    // Height without the CSS area; showCustomCSSArea adds to this, never to the current height.
    m_animActionDefaultH = panel->height();

    // Every segment and number field of the panel is routed to setAnimationPropertyAction, which
    // tells the controls apart by sender.
    for (ZWSegmentedControl* control :
         {m_animActionProps->durationSeg(), m_animActionProps->behaviorSeg(), m_animActionProps->directionSeg()})
        if (control)
            connect(control, &ZWSegmentedControl::action, this,
                    [this](ZWSegmentedControl* sender) { setAnimationPropertyAction(sender); });
    for (ZWNumberScrubField* field : {m_animActionProps->customDuration(), m_animActionProps->delay()})
        if (field)
            connect(field, &ZWNumberScrubField::action, this,
                    [this](ZWNumberScrubField* sender) { setAnimationPropertyAction(sender); });
    // The filter turns a focus-out into textDidEndEditing, which is how CSS text gets stored.
    for (QPlainTextEdit* text :
         {m_animActionProps->plinthworkCustomCSSAnimationText(), m_animActionProps->plinthworkCustomCSSKeyframesText()})
        if (text)
            text->installEventFilter(this);

    // the plug-in panel at x 18, hidden, and the room for it: the pane grows by its height, and what
    // is placed from the bottom keeps its place from the bottom
    m_scriptedUI = QBTScriptedInspectorPanel::make();
    m_scriptedUI->setDelegate(this, this);
    QWidget* plugin = m_scriptedUI->view();
    // Example: a 300-high pane and a 120-high plug-in panel give a 420-high pane. The properties
    // panel moves down 120, so its distance from the bottom is unchanged.
    const double growth = plugin ? plugin->height() : 0;
    root->resize(root->width(), int(root->height() + growth));
    panel->move(panel->x(), int(panel->y() + growth));
    if (plugin) {
        plugin->setParent(root);
        // Starts at the bottom; _updateDisplayForSelectedRow moves it up to kPluginPanelTop before
        // showing it.
        plugin->move(int(kPluginPanelX), int(root->height() - plugin->height()));
        plugin->hide();
    }

    // Observes all senders; appPatchWasModified keeps only this document's graph.
    m_appPatchToken = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, {},
        [this](const ZWNotification& notification) { appPatchWasModified(notification); });

    if (m_addButton)
        connect(m_addButton, &QAbstractButton::clicked, this, [this] { addAction(m_addButton); });
    if (m_removeButton)
        connect(m_removeButton, &QAbstractButton::clicked, this, [this] { removeAction(m_removeButton); });
    if (m_table) {
        // Two columns; the header data carries the column names in UserRole, and the visible cells
        // are pop-ups set as index widgets.
        m_rows = new QStandardItemModel(0, 2, m_table);
        m_rows->setHeaderData(0, Qt::Horizontal, kTriggerColumn, Qt::UserRole);
        m_rows->setHeaderData(1, Qt::Horizontal, kActionColumn, Qt::UserRole);
        m_table->setModel(m_rows);
        m_table->horizontalHeader()->hide();
        m_table->verticalHeader()->hide();
        m_table->setColumnWidth(0, kColumnWidth);
        m_table->setColumnWidth(1, kColumnWidth);
        m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Several rows can be selected: removeAction deletes them all, while the panels follow the
        // first one.
        m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Selection changes made during reloadTable are ignored; updateDisplay shows the selected
        // row itself once the reload is done.
        connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (!m_reloading)
                _updateDisplayForSelectedRow();
        });
    }
    // Hidden until a row is selected.
    panel->hide();
}

// Null when the inspected object is not an element, and every edit path then does nothing.
QBTClipBaseElement* QBTClipTriggersInspector::inspectedElement() const
{
    return dynamic_cast<QBTClipBaseElement*>(inspectedObject());
}

// Row n is sequence n, and its action is that sequence's last descriptor. Returns null for a row
// out of range, a null sequence or an empty one.
QBTInteractEventDescriptor* QBTClipTriggersInspector::actionOfRow(int row) const
{
    QBTClipBaseElement* element = inspectedElement();
    if (!element || row < 0 || row >= element->allTriggeredEventSequences().size())
        return nullptr;
    const QBTInteractEventSequencePtr& sequence = element->allTriggeredEventSequences().at(row);
    return sequence && !sequence->interactEvents().isEmpty() ? sequence->interactEvents().last().get() : nullptr;
}

// Ascending, so removeAction can walk it backwards.
QList<int> QBTClipTriggersInspector::selectedRows() const
{
    QList<int> rows;
    if (!m_table || !m_table->selectionModel())
        return rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Maps the column name to 0 or 1; any other name, or a row outside the model, gives null.
ZWPopUpButton* QBTClipTriggersInspector::cellPopUp(int row, const QString& column) const
{
    const int col = column == kTriggerColumn ? 0 : column == kActionColumn ? 1 : -1;
    if (!m_rows || !m_table || col < 0 || row < 0 || row >= m_rows->rowCount())
        return nullptr;
    return qobject_cast<ZWPopUpButton*>(m_table->indexWidget(m_rows->index(row, col)));
}

// --- menus

QList<std::shared_ptr<QBTScrollTriggerGuide>> QBTClipTriggersInspector::_scrollTriggers()
{
    // Prepending reverses the delegate's order. Without a delegate the list is empty.
    QList<std::shared_ptr<QBTScrollTriggerGuide>> guides;
    if (!delegate())
        return guides;
    for (const std::shared_ptr<QBTScreenGuide>& guide : delegate()->screenGuidesInEffectForInspector(this))
        if (auto scrollGuide = std::dynamic_pointer_cast<QBTScrollTriggerGuide>(guide))
            guides.prepend(scrollGuide);
    return guides;
}

// Index 0 is "When enters screen" and index 1 the separator; guides follow from index 2, or a
// disabled placeholder if there are none. tableViewSetObjectValue and fillCells rely on the
// represented objects, not on indexes.
ZWMenuModel QBTClipTriggersInspector::_populateTriggersPopupWithTarget(const ZWMenuItem::Action& action)
{
    ZWMenuModel menu;
    ZWMenuItem& enters = menu.addItem(QStringLiteral("When enters screen"));
    enters.setRepresentedObject(ZWVariant(QBTTrigger::triggerWithType(QBTTriggerTypeEnterScreen)));
    enters.setAction(action);
    menu.addSeparator();
    const QList<std::shared_ptr<QBTScrollTriggerGuide>> guides = _scrollTriggers();
    if (guides.isEmpty()) {
        menu.addItem(QStringLiteral("(No scroll triggers)")).setEnabled(false);
        return menu;
    }
    for (const std::shared_ptr<QBTScrollTriggerGuide>& guide : guides) {
        // The guide's tag is also the item's tag; the trigger column matches scroll triggers by
        // that tag.
        ZWMenuItem& item = menu.addItem(guide->name(), int(guide->tag()));
        item.setRepresentedObject(ZWVariant(guide));
        item.setAction(action);
    }
    return menu;
}

// Index 0 has no represented object, so choosing it stores an empty animation identifier. The four
// built-ins follow, then the plug-ins with their prefixed names.
ZWMenuModel QBTClipTriggersInspector::_populateActionsPopup() const
{
    ZWMenuModel menu;
    menu.addItem(QStringLiteral("(No action)"));
    const std::pair<const char*, QString> builtIn[] = {{"Fade in", kQBTAnimateAction_FadeIn},
                                                       {"Fade out", kQBTAnimateAction_FadeOut},
                                                       {"Slide in", kQBTAnimateAction_SlideIn},
                                                       {"Slide out", kQBTAnimateAction_SlideOut}};
    for (const auto& [title, identifier] : builtIn)
        menu.addItem(QString::fromLatin1(title)).setRepresentedObject(identifier);
    if (const QBTPluginRegistry* registry = QBTPluginRegistry::shared()) {
        for (const ZWObjectPtr& plugin : registry->animationPlugins())
            menu.addItem(registry->pluginDisplayName(plugin))
                .setRepresentedObject(kPluginAnimationPrefix + registry->pluginName(plugin));
    }
    return menu;
}

// --- refreshing

void QBTClipTriggersInspector::appPatchWasModified(const ZWNotification& notification)
{
    // Refreshes only for this document's own project graph and only while something is being
    // inspected.
    QBTDocument* doc = document();
    if (doc && doc->appPatch() && notification.objectAs<QBTAppPatch>() == doc->appPatch() && inspectedObject())
        updateDisplay();
}

void QBTClipTriggersInspector::updateDisplay()
{
    // Built without a target: cell choices arrive through each pop-up's own action signal instead.
    m_triggersMenu = _populateTriggersPopupWithTarget({});
    reloadTable();
    if (m_info)
        m_info->setText(_scrollTriggers().isEmpty() ? kNoScrollTriggersInfo : QString());
    QBTClipBaseElement* element = inspectedElement();
    // With sequences, the selected row's panels are shown instead of being hidden.
    if (element && !element->allTriggeredEventSequences().isEmpty()) {
        _updateDisplayForSelectedRow();
        return;
    }
    // Nothing left to show: neither panel edits an animation that is gone.
    if (!m_animActionProps->view())
        return;
    m_animActionProps->view()->hide();
    // The plug-in panel lets go of its instance before it is hidden.
    if (QWidget* plugin = m_scriptedUI->view(); plugin && !plugin->isHidden()) {
        m_scriptedUI->inspectScriptForPluginInstanceOwner(nullptr);
        plugin->hide();
    }
}

// Sizes the model to the element's sequences and fills every row. m_reloading keeps the selection
// handler quiet meanwhile.
void QBTClipTriggersInspector::reloadTable()
{
    if (!m_rows || !m_table)
        return;
    QBTClipBaseElement* element = inspectedElement();
    const int count = element ? int(element->allTriggeredEventSequences().size()) : 0;
    m_reloading = true;
    m_rows->setRowCount(count);
    for (int row = 0; row < count; ++row)
        fillCells(row);
    // the table keeps a selection while it has rows
    if (count > 0 && m_table->selectionModel()->selectedRows().isEmpty())
        m_table->selectRow(0);
    m_reloading = false;
}

// Each cell keeps the pop-up made on first use; its connection reads the row and column from
// properties, so it stays right after rows move.
void QBTClipTriggersInspector::fillCells(int row)
{
    QBTInteractEventDescriptor* action = actionOfRow(row);
    for (int col = 0; col < 2; ++col) {
        const QModelIndex index = m_rows->index(row, col);
        auto* popUp = qobject_cast<ZWPopUpButton*>(m_table->indexWidget(index));
        if (!popUp) {
            popUp = new ZWPopUpButton;
            popUp->setProperty(kColumnProperty, col == 0 ? kTriggerColumn : kActionColumn);
            popUp->installEventFilter(this);
            connect(popUp, &ZWPopUpButton::action, this, [this, popUp] {
                tableViewSetObjectValue(popUp->currentIndex(), popUp->property(kColumnProperty).toString(),
                                        popUp->property(kRowProperty).toInt());
            });
            m_table->setIndexWidget(index, popUp);
        }
        popUp->setProperty(kRowProperty, row);
        if (col == 0) {
            popUp->setMenuModel(m_triggersMenu);
            const QBTTriggerPtr trigger = action ? action->associatedTrigger() : nullptr;
            int match = -1;
            // Stops at the first match. The enter-screen item matches by trigger type; a guide
            // item matches a scroll trigger with the same tag. For example, a scroll trigger whose
            // guide is no longer in effect matches nothing and shows index −1.
            for (int i = 0; trigger && i < m_triggersMenu.count() && match < 0; ++i) {
                const QVariant object = m_triggersMenu.itemAt(i).representedObject();
                if (const auto guide = guideOf(object))
                    match = trigger->triggerType() == QBTTriggerTypeScrollTrigger &&
                                    trigger->triggererSceneTag() == guide->tag()
                                ? i
                                : -1;
                else if (const auto itemTrigger = triggerOf(object))
                    match = itemTrigger->triggerType() == trigger->triggerType() ? i : -1;
            }
            // Blocked so that showing the model does not fire the action and write it back through
            // tableViewSetObjectValue.
            const QSignalBlocker blocker(popUp);
            popUp->setCurrentIndex(match);
        } else {
            // Built on first use and then kept.
            if (!m_actionsMenu)
                m_actionsMenu = _populateActionsPopup();
            popUp->setMenuModel(*m_actionsMenu);
            const QString identifier = action ? action->animationId() : QString();
            if (!identifier.isEmpty())
                popUp->selectItemWithRepresentedObject(identifier);
        }
    }
}

// Shows the first selected row's animation in the properties panel and sets up the plug-in panel
// for it; rows without an animation get neither.
void QBTClipTriggersInspector::_updateDisplayForSelectedRow()
{
    // nothing to show while the panels or their views are going away
    QWidget* panel = m_animActionProps && m_scriptedUI ? m_animActionProps->view() : nullptr;
    if (!panel)
        return;
    const QList<int> rows = selectedRows();
    // Visible while any row is selected; the branches below may hide it again.
    panel->setVisible(!rows.isEmpty());
    QBTInteractEventDescriptor* action = rows.isEmpty() ? nullptr : actionOfRow(rows.first());
    const QString identifier = action ? action->animationId() : QString();
    const QVariantMap properties = action ? action->animationProperties() : QVariantMap();

    // A descriptor without an animation has nothing to set.
    if (action && identifier.isEmpty())
        panel->hide();
    else if (action) {
        QBTClipAnimationActionPropertiesViewController& props = *m_animActionProps;
        // The direction controls are only for identifiers that start with "slide".
        const bool slide = identifier.startsWith(QStringLiteral("slide"));
        props.directionBox()->setVisible(slide);

        // A number means a custom duration: segment 2, field enabled and set to the number. Text
        // equal to the slow id gives 1; anything else, including a missing value, gives 0, with
        // the field showing 0.
        const QVariant duration = properties.value(kQBTAnimateActionPropertyKey_Duration);
        const bool custom = ZWVariantIsNumber(duration);
        props.customDuration()->setEnabled(custom);
        props.customDuration()->setDoubleValue(0);
        if (custom) {
            props.customDuration()->setDoubleValue(duration.toDouble());
            props.durationSeg()->setSelectedSegment(2);
        } else {
            const bool slow = ZWVariantKind(duration) == ZWValueKind::Text &&
                              duration.toString() == kQBTAnimateActionPropertyValueId_Slow;
            props.durationSeg()->setSelectedSegment(slow ? 1 : 0);
        }
        const QVariant delay = properties.value(kQBTAnimateActionPropertyKey_StartDelay);
        props.delay()->setDoubleValue(ZWVariantIsNumber(delay) ? delay.toDouble() : 0);
        const QVariant physics = properties.value(kQBTAnimateActionPropertyKey_IsPhysicsBased);
        // Segment 1 only when the stored value is a number that reads as true.
        props.behaviorSeg()->setSelectedSegment(ZWVariantIsNumber(physics) && physics.toBool() ? 1 : 0);
        if (slide) {
            const QVariant direction = properties.value(kQBTAnimateActionPropertyKey_Direction);
            const QString value = ZWVariantKind(direction) == ZWValueKind::Text ? direction.toString() : QString();
            // Left 2, right 3, bottom 1, and anything else 0. This follows the order top, bottom,
            // left, right that setAnimationPropertyAction writes.
            int segment = 0;
            if (value == kQBTAnimateActionPropertyValueId_Left)
                segment = 2;
            else if (value == kQBTAnimateActionPropertyValueId_Right)
                segment = 3;
            else if (value == kQBTAnimateActionPropertyValueId_Bottom)
                segment = 1;
            props.directionSeg()->setSelectedSegment(segment);
        }
        // The CSS area is shown only for the custom animation.
        showCustomCSSArea(identifier == kQBTAnimateAction_Custom);
        if (identifier == kQBTAnimateAction_Custom) {
            const std::pair<QPlainTextEdit*, QString> texts[] = {
                {props.plinthworkCustomCSSKeyframesText(), kQBTAnimateActionPropertyKey_CSSKeyframeDecl},
                {props.plinthworkCustomCSSAnimationText(), kQBTAnimateActionPropertyKey_CSSAnimationDecl}};
            for (const auto& [text, key] : texts) {
                // text being typed is stored when its editor is left, not replaced before
                if (text->hasFocus() && text->document()->isModified())
                    continue;
                // The font is set again on each refresh and also becomes the document's default,
                // so text put in below uses it.
                text->setFont(fixedPitchFontOfSize(kCSSFontPoints));
                text->document()->setDefaultFont(text->font());
                text->setPlainText(properties.value(key).toString());
                // Cleared so that a later refresh, while this editor has focus, only skips it once
                // the user has typed.
                text->document()->setModified(false);
            }
        }
    }

    // the plug-in panel: only for a selected row whose animation holds a plug-in instance
    QWidget* plugin = m_scriptedUI->view();
    // Null when the properties hold no plug-in instance; the plug-in panel is then hidden below.
    const ZWObjectPtr instance = ZWObjectFromVariant<ZWObject>(properties.value(kQBTAnimateActionPropertyKey_ScriptedAnimation));
    if (action && !identifier.isEmpty() && instance) {
        // The instance is given this document's project graph only when it has a writable key for
        // it that is still empty, so an existing value is never replaced.
        const ZWPropertyAccessor* appPatch = instance->classInfo().findProperty(kAppPatchKey);
        QBTDocument* doc = document();
        if (appPatch && appPatch->isWritable() && !ZWObjectFromVariant<ZWObject>(instance->valueForKey(kAppPatchKey)) &&
            doc && doc->appPatchPtr())
            instance->setValueForKey(ZWVariant(doc->appPatchPtr()), kAppPatchKey);
        m_scriptedUI->inspectScriptForPluginInstanceOwner(instance.get());
        if (plugin) {
            const QRectF frame = frameFromBottom(plugin);
            // The distance from the bottom is kPluginPanelTop minus the panel's height, so the
            // panel's top always sits kPluginPanelTop from the bottom.
            placeFromBottom(plugin, QRectF(frame.x(), kPluginPanelTop - frame.height(), frame.width(), frame.height()));
            plugin->show();
        }
    } else if (plugin) {
        plugin->hide();
    }
}

// Example: a default height of 200 and a CSS area of 80. Hidden, the panel spans 80 to 280 from
// the bottom; shown, it spans 0 to 280. The top stays fixed either way.
void QBTClipTriggersInspector::showCustomCSSArea(bool shown)
{
    QWidget* panel = m_animActionProps->view();
    QWidget* css = m_animActionProps->plinthworkCustomCSSView();
    if (!css)
        return;
    const QRectF frame = frameFromBottom(panel);
    const double cssHeight = css->height();
    if (shown) {
        placeFromBottom(panel, QRectF(frame.x(), 0, frame.width(), m_animActionDefaultH + cssHeight));
        // The area is reparented and laid out only the first time it is shown after being
        // detached.
        if (css->parentWidget() != panel) {
            css->setParent(panel);
            // at the bottom of the panel, as wide as the panel
            css->setGeometry(css->x(), int(panel->height() - cssHeight), panel->width(), int(cssHeight));
            css->show();
        }
        return;
    }
    // When hidden, the area is taken out of the panel so that it does not count in the panel's
    // layout.
    if (css->parentWidget()) {
        css->hide();
        css->setParent(nullptr);
    }
    placeFromBottom(panel, QRectF(frame.x(), cssHeight, frame.width(), m_animActionDefaultH));
}

// --- edits

void QBTClipTriggersInspector::runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps)
{
    // The base follow-ups run first; notifications are sent only when this pane's bit is set.
    VivuInspector::runFollowUps(targets, followUps);
    if (!(followUps.toInt() & kNotifyFollowUp))
        return;
    QList<QBTClipBaseElement*> elements;
    for (ZWObject* target : targets) {
        auto* element = dynamic_cast<QBTClipBaseElement*>(target);
        // A descriptor target is mapped to the element recorded for it by editAction, so undo and
        // redo of descriptor edits still notify the right element. Each element is notified at
        // most once.
        if (!element)
            element = dynamic_cast<QBTClipBaseElement*>(m_ownerOfAction.value(ZWObjectRef(target).identity()).zwObject());
        if (element && !elements.contains(element))
            elements.append(element);
    }
    for (QBTClipBaseElement* element : elements)
        _notify(element);
}

// Posts patch-modified for the element's sub-patch, naming this pane as the sender; a null element
// does nothing.
void QBTClipTriggersInspector::_notify(QBTClipBaseElement* element)
{
    if (!element)
        return;
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification,
                                               ZWObjectRef(element->subpatch().get()),
                                               {{QStringLiteral("sender"), QVariant::fromValue(ZWObjectRef(this))}});
}

// Records the owner before editing, for runFollowUps. Two or more values are grouped into one undo
// step named actionName; for example, Set Animation's id and properties undo together.
void QBTClipTriggersInspector::editAction(QBTClipBaseElement* element, QBTInteractEventDescriptor* action,
                                          const QList<std::pair<QString, QVariant>>& values, const QString& actionName)
{
    if (!element || !action)
        return;
    m_ownerOfAction.insert(ZWObjectRef(action).identity(), ZWObjectRef(element));
    QBTDocument* doc = document();
    ZWUndoManager* undo = doc ? doc->undoManager() : nullptr;
    const bool grouped = undo && values.size() > 1;
    if (grouped)
        undo->beginUndoGrouping();
    for (const auto& [key, value] : values)
        applyEdit({action}, key, value, kEditFollowUps, actionName);
    if (grouped) {
        undo->setActionName(actionName);
        undo->endUndoGrouping();
    }
}

// The element's whole sequence list is set to `sequences` in a single applyEdit.
void QBTClipTriggersInspector::setSequences(QBTClipBaseElement* element,
                                            const QList<QBTInteractEventSequencePtr>& sequences,
                                            const QString& actionName)
{
    if (element)
        applyEdit({element}, kSequencesKey, sequencesVariant(sequences), kEditFollowUps, actionName);
}

// Rebuilds the trigger menu so that choosing an item calls addTriggerFromMenuAction, then pops it
// up below the button's bottom-left corner.
void QBTClipTriggersInspector::addAction(QObject* sender)
{
    m_triggersMenu =
        _populateTriggersPopupWithTarget([this](const ZWMenuItem& item) { addTriggerFromMenuAction(item); });
    // The menu shown lives until the chosen item's action has returned, whatever that action rebuilds.
    const ZWMenuModel shown = m_triggersMenu;
    auto* button = qobject_cast<QWidget*>(sender);
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QPoint();
    ZWPopUpButton::popUpContextMenu(shown, at, button);
}

// Appends a new sequence holding a single descriptor with the chosen trigger, as one undo step. A
// guide gives a new scroll trigger with its tag; the enter-screen item gives a copy, so the menu's
// object is never stored in the model.
void QBTClipTriggersInspector::addTriggerFromMenuAction(const ZWMenuItem& item)
{
    // the chosen item is read before anything rebuilds the menu
    const QVariant object = item.representedObject();
    QBTClipBaseElement* element = inspectedElement();
    QBTTriggerPtr trigger;
    if (const auto guide = guideOf(object)) {
        trigger = QBTTrigger::triggerWithType(QBTTriggerTypeScrollTrigger);
        trigger->setTriggererSceneTag(guide->tag());
    } else if (const auto chosen = triggerOf(object)) {
        trigger = std::dynamic_pointer_cast<QBTTrigger>(chosen->copyObject());
    }
    if (!trigger) {
        ZWLog(QStringLiteral("** %s: invalid obj: %@"), ZW_METHOD_NAME, ZWObjectFromVariant<ZWObject>(object).get());
        return;
    }
    if (!element)
        return;
    auto action = std::make_shared<QBTInteractEventDescriptor>();
    action->setAssociatedTrigger(trigger);
    QList<QBTInteractEventSequencePtr> sequences = element->allTriggeredEventSequences();
    sequences.append(std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{action}));
    setSequences(element, sequences, QStringLiteral("Add Animation Trigger"));
}

// Removes the selected sequences as one undo step, working from the back so that earlier indexes
// stay valid: rows {1, 3} of 5 remove 3 first, then 1. Rows out of range are skipped.
void QBTClipTriggersInspector::removeAction(QObject*)
{
    QBTClipBaseElement* element = inspectedElement();
    if (!element)
        return;
    const QList<QBTInteractEventSequencePtr> before = element->allTriggeredEventSequences();
    QList<QBTInteractEventSequencePtr> after = before;
    const QList<int> rows = selectedRows();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        if (*it < after.size())
            after.removeAt(*it);
    // Nothing was removed, so there is no undo step; the pane only refreshes and notifies.
    if (after.size() == before.size()) {
        updateDisplay();
        _notify(element);
        return;
    }
    setSequences(element, after, QStringLiteral("Remove Animation Trigger"));
}

// Applies a cell pop-up's choice at menu `index` to the descriptor of `row`, then refreshes the
// panels. Separators, placeholders and out-of-range indexes change nothing.
void QBTClipTriggersInspector::tableViewSetObjectValue(int index, const QString& column, int row)
{
    QBTClipBaseElement* element = inspectedElement();
    QBTInteractEventDescriptor* action = actionOfRow(row);
    if (index < 0 || !action)
        return;
    if (column == kTriggerColumn) {
        if (index >= m_triggersMenu.count())
            return;
        const QVariant object = m_triggersMenu.itemAt(index).representedObject();
        const QBTTriggerPtr current = action->associatedTrigger();
        QBTTriggerPtr chosen;
        if (const auto guide = guideOf(object)) {
            chosen = QBTTrigger::triggerWithType(QBTTriggerTypeScrollTrigger);
            chosen->setTriggererSceneTag(guide->tag());
        } else if (const auto trigger = triggerOf(object)) {
            // The enter-screen choice keeps the current trigger's other settings by copying it and
            // changing only its type.
            chosen = current ? std::dynamic_pointer_cast<QBTTrigger>(current->copyObject())
                             : QBTTrigger::triggerWithType(trigger->triggerType());
            chosen->setTriggerType(trigger->triggerType());
        }
        // Choosing what is already set, with the same type and the same tag, makes no undo step.
        const bool same = chosen && current && chosen->triggerType() == current->triggerType() &&
                          chosen->triggererSceneTag() == current->triggererSceneTag();
        if (chosen && !same)
            editAction(element, action, {{kTriggerKey, ZWVariant(chosen)}}, QStringLiteral("Set Trigger"));
    } else if (column == kActionColumn && m_actionsMenu) {
        if (index >= m_actionsMenu->count())
            return;
        const QVariant chosen = m_actionsMenu->itemAt(index).representedObject();
        // "(No action)" has no represented object, so its identifier is empty.
        const QString identifier = chosen.isValid() ? chosen.toString() : QString();
        QVariantMap properties = action->animationProperties();
        const QString scriptedKey = kQBTAnimateActionPropertyKey_ScriptedAnimation;
        // Moving to a different animation drops the old plug-in instance; the plug-in panel lets
        // go of it first.
        if (chosen.isValid() && identifier != action->animationId() && properties.contains(scriptedKey)) {
            m_scriptedUI->inspectScriptForPluginInstanceOwner(nullptr);
            properties.remove(scriptedKey);
        }
        // A plug-in identifier gets a new instance from the maker unless one is already kept.
        // Without a registry, plug-in or maker, none is stored.
        if (identifier.startsWith(kPluginAnimationPrefix) && !properties.contains(scriptedKey)) {
            const QBTPluginRegistry* registry = QBTPluginRegistry::shared();
            const ZWObjectPtr plugin =
                registry ? registry->animationPluginNamed(identifier.mid(kPluginAnimationPrefix.size())) : nullptr;
            const ZWObjectPtr animation = plugin && animationMaker() ? animationMaker()(QString(), plugin) : nullptr;
            if (animation)
                properties.insert(scriptedKey, ZWVariant(animation));
        }
        editAction(element, action, {{kAnimationIdKey, identifier}, {kPropertiesKey, properties}},
                   QStringLiteral("Set Animation"));
    }
    _updateDisplayForSelectedRow();
}

// Writes the sending control's value into the selected action's properties as one "Set Animation
// Property" step.
void QBTClipTriggersInspector::setAnimationPropertyAction(QObject* sender)
{
    const QList<int> rows = selectedRows();
    QBTInteractEventDescriptor* action = rows.isEmpty() ? nullptr : actionOfRow(rows.first());
    if (!action)
        return;
    QBTClipAnimationActionPropertiesViewController& props = *m_animActionProps;
    QVariantMap properties = action->animationProperties();
    if (sender == props.durationSeg()) {
        const int segment = props.durationSeg()->selectedSegment();
        // Segments 0, 1 and 2 store fast, slow or the custom field's number, matching how
        // _updateDisplayForSelectedRow reads them back.
        if (segment == 0)
            properties.insert(kQBTAnimateActionPropertyKey_Duration, kQBTAnimateActionPropertyValueId_Fast);
        else if (segment == 1)
            properties.insert(kQBTAnimateActionPropertyKey_Duration, kQBTAnimateActionPropertyValueId_Slow);
        else
            properties.insert(kQBTAnimateActionPropertyKey_Duration, props.customDuration()->doubleValue());
    } else if (sender == props.customDuration()) {
        properties.insert(kQBTAnimateActionPropertyKey_Duration, props.customDuration()->doubleValue());
    } else if (sender == props.delay()) {
        properties.insert(kQBTAnimateActionPropertyKey_StartDelay, props.delay()->doubleValue());
    } else if (sender == props.behaviorSeg()) {
        properties.insert(kQBTAnimateActionPropertyKey_IsPhysicsBased, props.behaviorSeg()->selectedSegment() == 1);
    } else if (sender == props.directionSeg()) {
        // Same index order as the mapping in _updateDisplayForSelectedRow.
        const QString directions[] = {kQBTAnimateActionPropertyValueId_Top, kQBTAnimateActionPropertyValueId_Bottom,
                                      kQBTAnimateActionPropertyValueId_Left, kQBTAnimateActionPropertyValueId_Right};
        const int segment = props.directionSeg()->selectedSegment();
        if (segment >= 0 && segment < 4)
            properties.insert(kQBTAnimateActionPropertyKey_Direction, directions[segment]);
    }
    // Runs for any sender, so an unrecognized control stores the properties unchanged.
    editAction(inspectedElement(), action, {{kPropertiesKey, properties}}, QStringLiteral("Set Animation Property"));
    _updateDisplayForSelectedRow();
}

// Stores the CSS text of whichever editor lost focus. The modified flag is cleared before the
// edit, so the refresh that follows rewrites the editor from the stored value.
void QBTClipTriggersInspector::textDidEndEditing(QObject* textView)
{
    const QList<int> rows = selectedRows();
    QBTInteractEventDescriptor* action = rows.isEmpty() ? nullptr : actionOfRow(rows.first());
    auto* text = qobject_cast<QPlainTextEdit*>(textView);
    if (!action || !text || !m_animActionProps)
        return;
    QString key;
    if (text == m_animActionProps->plinthworkCustomCSSKeyframesText())
        key = kQBTAnimateActionPropertyKey_CSSKeyframeDecl;
    else if (text == m_animActionProps->plinthworkCustomCSSAnimationText())
        key = kQBTAnimateActionPropertyKey_CSSAnimationDecl;
    else
        return;
    QVariantMap properties = action->animationProperties();
    properties.insert(key, text->toPlainText());
    text->document()->setModified(false);
    editAction(inspectedElement(), action, {{kPropertiesKey, properties}}, QStringLiteral("Edit CSS Animation"));
    _updateDisplayForSelectedRow();
}

// A focus-out of a CSS editor stores its text; a press on a cell pop-up selects that cell's row.
// Every event is then passed on to the base filter.
bool QBTClipTriggersInspector::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && qobject_cast<QPlainTextEdit*>(watched)) {
        textDidEndEditing(watched);
    } else if (event->type() == QEvent::MouseButtonPress && qobject_cast<ZWPopUpButton*>(watched) && m_table) {
        // a click into a cell selects its row, unless the row is part of the selection already
        const int row = watched->property(kRowProperty).toInt();
        if (!selectedRows().contains(row))
            m_table->selectRow(row);
    }
    return VivuInspector::eventFilter(watched, event);
}
