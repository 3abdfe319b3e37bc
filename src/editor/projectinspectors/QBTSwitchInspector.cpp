/*
 * Drives the inspector panel of a switch node: its name, its data slot, its value-transformer
 * script and its list of target identifiers, each linked to a screen. The panel is built in code
 * by `buildPanel`, registered once as an interface file, and loaded before the base inspector
 * takes it over; the constructor then binds the outlets and wires each control to an action.
 * `updateDisplay` fills the fixed controls, and `reloadTargets` fills one table row per
 * identifier. Every action reads the node's current values, builds the new value and stores it
 * through `applyEdit`. Target edits go through `setTargets`, which stores the identifier list and
 * the screen map as one undo step and asks `runFollowUps` to rebuild the map's connections.
 */
#include "QBTSwitchInspector.h"

#include "QBTAppPatch.h"
#include "QBTDataSlotDescriptor.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTProjectNotifications.h"
#include "QBTSwitchNode.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpButton.h"
#include "ZWPrompter.h"
#include "ZWUndoGroupGuard.h"
#include "ZWUndoManager.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// The switch's name changed: the project graph posts, naming it.
constexpr int kNameChanged = kVivuInspectorFirstOwnFollowUp;
// The switch's targets changed: the project graph rebuilds its connections and posts.
constexpr int kLinksChanged = kVivuInspectorFirstOwnFollowUp << 1;

// Holds the editor installed by `setScriptEditor` in a function-local static; while it is empty,
// `editValueTransformerScriptAction` falls back to `editScriptInDialog`.
QBTSwitchInspector::ScriptEditor& scriptEditorFunction()
{
    static QBTSwitchInspector::ScriptEditor editor;
    return editor;
}

// A modal plain-text editor of the script with OK and Cancel.
std::optional<QString> editScriptInDialog(QWidget* parent, const QString& script)
{
    // The dialog lives on the stack and its widgets are its children, so all of them are destroyed
    // when the function returns.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Value Transformer Script"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QPlainTextEdit(script, &dialog);
    text->setObjectName(QStringLiteral("scriptText"));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(480, 240);
    // Cancel, closing the window or Escape all yield no value; only OK returns the text.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return text->toPlainText();
}

// Keys of the map that each screen menu item carries; `screenMenu` writes them and `reloadTargets`
// and `selectFragmentAction` read them back.
const QString kFragmentKey = QStringLiteral("fragment");
const QString kTargetIdKey = QStringLiteral("targetId");

// The controls get the object names listed in `registerInterfaceFile`, and the constructor finds
// them by those names, so a rename must be made in all three places.
QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 214));
    // The root carries the interface file's name as its object name.
    root->setObjectName(QBTSwitchInspector::kInterfaceFileName);
    label(root, QStringLiteral("Name"), QRect(8, 9, 62, 17));
    make<QLineEdit>(root, "nameField", QRect(72, 6, 180, 22));
    label(root, QStringLiteral("Data slot"), QRect(8, 35, 62, 17));
    make<ZWPopUpButton>(root, "dataSlotPopup", QRect(72, 32, 180, 22));
    make<QLabel>(root, "plinthwork_targetScreenScriptInfo", QRect(8, 60, 180, 17));
    make<QPushButton>(root, "editScriptButton", QRect(198, 57, 54, 22))->setText(QStringLiteral("Edit…"));
    // Column 0 holds identifier fields and column 1 holds screen pop-ups; `reloadTargets` places
    // them as cell widgets.
    auto* table = make<QTableWidget>(root, "plinthwork_targetFragmentTable", QRect(8, 84, 244, 100));
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({QStringLiteral("Identifier"), QStringLiteral("Screen")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(0, 100);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    make<QPushButton>(root, "addTargetButton", QRect(8, 188, 24, 22))->setText(QStringLiteral("+"));
    make<QPushButton>(root, "removeTargetButton", QRect(34, 188, 24, 22))->setText(QStringLiteral("−"));
    return root;
}

QWidget* loadPanel()
{
    // Registration must come before loading, or no builder would be known for the name.
    QBTSwitchInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(QBTSwitchInspector::kInterfaceFileName);
}

} // namespace

const QString QBTSwitchInspector::kInterfaceFileName = QStringLiteral("SwitchProperties");

void QBTSwitchInspector::registerInterfaceFile()
{
    // `call_once` makes the registration happen only on the first call, however many inspectors
    // are created.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                       {{QStringLiteral("nameField"), QStringLiteral("dataSlotPopup"),
                                         QStringLiteral("plinthwork_targetScreenScriptInfo"),
                                         QStringLiteral("plinthwork_targetFragmentTable"), QStringLiteral("addTargetButton"),
                                         QStringLiteral("removeTargetButton"), QStringLiteral("editScriptButton")},
                                        {}},
                                       buildPanel);
    });
}

// `loadPanel` runs in the base-class initializer, so the panel exists before the constructor body
// looks up its outlets.
QBTSwitchInspector::QBTSwitchInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    QWidget* root = view();
    m_name = outlet<QLineEdit>(root, "nameField");
    m_dataSlot = outlet<ZWPopUpButton>(root, "dataSlotPopup");
    m_scriptInfo = outlet<QLabel>(root, "plinthwork_targetScreenScriptInfo");
    // Any outlet may be null when the loaded panel lacks the named child, so each connection is
    // made only for controls that were found.
    if (m_name)
        connect(m_name, &QLineEdit::editingFinished, this, [this] { setNameAction(m_name); });
    if (m_dataSlot)
        connect(m_dataSlot, &ZWPopUpButton::action, this, [this] { selectDataSlotAction(m_dataSlot); });
    m_targets = outlet<QTableWidget>(root, "plinthwork_targetFragmentTable");
    m_add = outlet<QAbstractButton>(root, "addTargetButton");
    m_remove = outlet<QAbstractButton>(root, "removeTargetButton");
    if (m_add)
        connect(m_add, &QAbstractButton::clicked, this, [this] { addTargetAction(); });
    if (m_remove)
        connect(m_remove, &QAbstractButton::clicked, this, [this] { removeTargetAction(); });
    m_editScript = outlet<QAbstractButton>(root, "editScriptButton");
    if (m_editScript)
        connect(m_editScript, &QAbstractButton::clicked, this, [this] { editValueTransformerScriptAction(); });
}

void QBTSwitchInspector::setScriptEditor(ScriptEditor editor)
{
    // Passing an empty function restores the default dialog, because the action tests the stored
    // function before calling it.
    scriptEditorFunction() = std::move(editor);
}

QString QBTSwitchInspector::scriptTemplate(const QString& switchName)
{
    return QStringLiteral("// This function modifies the target screen value of switch '%1'.\n"
                          "// There is a variable named 'input' that provides the target screen's name.\n"
                          "// The function may implement custom logic to return a screen name dynamically based on "
                          "the input value.\n"
                          "//\n"
                          "return input;")
        .arg(switchName);
}

void QBTSwitchInspector::editValueTransformerScriptAction()
{
    QBTSwitchNode* node = inspectedSwitch();
    if (!node)
        return;
    const QString stored = node->targetScreenValueTransformerScript();
    // A stored script of only whitespace is treated as none, and the template is shown instead.
    const QString shown = stored.trimmed().isEmpty() ? scriptTemplate(node->name()) : stored;
    const ScriptEditor& editor = scriptEditorFunction();
    const std::optional<QString> edited = editor ? editor(view(), shown) : editScriptInDialog(view(), shown);
    // Nothing is stored when the edit was cancelled, when the text equals what was shown
    // (accepting the untouched template leaves the switch without a script), or when no switch is
    // inspected any more after the modal editor closes.
    if (!edited || *edited == shown || !inspectedSwitch())
        return;
    applyEdit({node}, QStringLiteral("targetScreenValueTransformerScript"), *edited, VivuInspectorFollowUp::Refresh,
              QStringLiteral("Edit Switch Script"));
}

QBTSwitchInspector::~QBTSwitchInspector() = default;

QBTSwitchNode* QBTSwitchInspector::inspectedSwitch() const
{
    return dynamic_cast<QBTSwitchNode*>(inspectedObject());
}

ZWMenuModel QBTSwitchInspector::dataSlotMenu()
{
    ZWMenuModel menu;
    QBTDocument* doc = document();
    QBTAppPatch* graph = doc ? doc->appPatch() : nullptr;
    const QList<std::shared_ptr<QBTDataSlotDescriptor>> descriptors =
        graph ? graph->dataSlotDescriptors() : QList<std::shared_ptr<QBTDataSlotDescriptor>>();
    int i = 0;
    for (const std::shared_ptr<QBTDataSlotDescriptor>& descriptor : descriptors) {
        const ZWObjectPtr owner = descriptor->owner();
        const auto* node = dynamic_cast<const TBNNode*>(owner.get());
        const QString ownerName = node ? node->name() : QString();
        // For example, owner "Weather" with slot "temp" gives "Weather:temp", and an unnamed slot
        // gives "Weather". An unnamed owner with slot "temp" gives ":temp", and only when both
        // names are empty does the title become "(untitled)".
        QString title = descriptor->name().isEmpty() ? ownerName : QStringLiteral("%1:%2").arg(ownerName, descriptor->name());
        if (title.isEmpty())
            title = QStringLiteral("(untitled)");
        ZWMenuItem& item = menu.addItem(title, kDataSlotBaseTag + i++);
        item.setRepresentedObject(strongVariant(owner.get()));
    }
    if (menu.count() == 0)
        menu.addItem(QStringLiteral("(No data slots in this project)")).setEnabled(false);
    return menu;
}

void QBTSwitchInspector::updateDisplay()
{
    QBTSwitchNode* node = inspectedSwitch();
    if (!node)
        return;
    if (m_name)
        m_name->setText(node->name());
    if (m_dataSlot) {
        const ZWMenuModel menu = dataSlotMenu();
        m_dataSlot->setMenuModel(menu);
        int index = -1;
        const ZWObject* slot = node->dataSlot().get();
        // The current item is found by object identity against the switch's data slot; with no
        // slot or no match, the index stays -1.
        for (int i = 0; slot && i < menu.count() && index < 0; ++i) {
            if (ZWObjectFromVariant(menu.itemAt(i).representedObject()).get() == slot)
                index = i;
        }
        m_dataSlot->setCurrentIndex(index);
    }
    // A script of only blanks and line breaks counts as none, as editing it does.
    if (m_scriptInfo)
        m_scriptInfo->setText(node->targetScreenValueTransformerScript().trimmed().isEmpty()
                                  ? QStringLiteral("No script set")
                                  : QStringLiteral("Has value transformer script"));
    // The target rows are refreshed on every display update, after the fixed controls.
    reloadTargets();
}

ZWMenuModel QBTSwitchInspector::screenMenu(const QString& targetId)
{
    ZWMenuModel menu;
    QBTDocument* doc = document();
    QBTAppPatch* graph = doc ? doc->appPatch() : nullptr;
    int i = 0;
    for (const TBNNodePtr& node : graph ? graph->allNodes() : QList<TBNNodePtr>()) {
        if (!dynamic_cast<QBTFragment*>(node.get()))
            continue;
        ZWMenuItem& item = menu.addItem(node->name().isEmpty() ? QStringLiteral("(untitled)") : node->name(),
                                        kScreenBaseTag + i++);
        // Each item also carries the identifier of its row, so a pop-up's action knows its target
        // without knowing which row it sits in.
        item.setRepresentedObject(QVariantMap{{kFragmentKey, QVariant::fromValue(ZWObjectPtr(node))}, {kTargetIdKey, targetId}});
    }
    if (menu.count() == 0)
        menu.addItem(QStringLiteral("(No screens in this project)")).setEnabled(false);
    return menu;
}

QLineEdit* QBTSwitchInspector::identifierField(int row) const
{
    return m_targets ? qobject_cast<QLineEdit*>(m_targets->cellWidget(row, 0)) : nullptr;
}

ZWPopUpButton* QBTSwitchInspector::screenPopUp(int row) const
{
    return m_targets ? qobject_cast<ZWPopUpButton*>(m_targets->cellWidget(row, 1)) : nullptr;
}

void QBTSwitchInspector::reloadTargets()
{
    QBTSwitchNode* node = inspectedSwitch();
    if (!m_targets || !node)
        return;
    const QStringList ids = node->targetIds();
    // Rows keep their controls: a refresh may come from a row's own control while it reports.
    m_targets->setRowCount(int(ids.size()));
    for (int row = 0; row < ids.size(); ++row) {
        QLineEdit* field = identifierField(row);
        if (!field) {
            field = new QLineEdit;
            field->setFrame(false);
            // The row index is captured when the field is created. If the rows shift, the edit
            // applies to whatever identifier is then at that row; `renameTargetAtRow` checks the
            // bounds.
            connect(field, &QLineEdit::editingFinished, this, [this, field, row] { renameTargetAtRow(row, field->text()); });
            m_targets->setCellWidget(row, 0, field);
        }
        field->setText(ids[row]);
        ZWPopUpButton* popUp = screenPopUp(row);
        if (!popUp) {
            popUp = new ZWPopUpButton;
            // Only the pop-up is captured, because the target identifier comes from the chosen
            // item rather than from the row.
            connect(popUp, &ZWPopUpButton::action, this, [this, popUp] { selectFragmentAction(popUp); });
            m_targets->setCellWidget(row, 1, popUp);
        }
        // The menu is rebuilt for each row, since every item embeds that row's identifier.
        const ZWMenuModel menu = screenMenu(ids[row]);
        popUp->setMenuModel(menu);
        const TBNNode* linked = node->fragmentForTargetId(ids[row]).get();
        int index = -1;
        // The linked screen is matched by identity against each item's `kFragmentKey` object; with
        // no link or no match, the pop-up shows no selection.
        for (int i = 0; linked && i < menu.count() && index < 0; ++i) {
            if (ZWObjectFromVariant(menu.itemAt(i).representedObject().toMap().value(kFragmentKey)).get() == linked)
                index = i;
        }
        popUp->setCurrentIndex(index);
    }
}

void QBTSwitchInspector::setTargets(const QStringList& ids, const QVariantMap& screens, const QString& actionName)
{
    QBTSwitchNode* node = inspectedSwitch();
    if (!node)
        return;
    QBTDocument* doc = document();
    // The guard groups both edits below into one undo step; with no document it is given a null
    // manager.
    ZWUndoGroupGuard group(doc ? doc->undoManager() : nullptr);
    const VivuInspectorFollowUps followUps =
        VivuInspectorFollowUps(VivuInspectorFollowUp::Refresh) | VivuInspectorFollowUps::fromInt(kLinksChanged);
    // The screens first: while undone, the identifiers come back before their screens.
    applyEdit({node}, QStringLiteral("fragmentsByTargetIds"), screens, followUps, actionName);
    applyEdit({node}, QStringLiteral("targetIds"), ids, followUps, actionName);
    // Names the grouped step, so undo shows the caller's action name rather than a generic one.
    group.setActionName(actionName);
}

void QBTSwitchInspector::selectFragmentAction(QObject* sender)
{
    auto* popUp = qobject_cast<ZWPopUpButton*>(sender);
    QBTSwitchNode* node = inspectedSwitch();
    const ZWMenuItem* item = popUp ? popUp->selectedItem() : nullptr;
    if (!node || !item)
        return;
    const QVariantMap value = item->representedObject().toMap();
    const QString targetId = value.value(kTargetIdKey).toString();
    const ZWObjectPtr screen = ZWObjectFromVariant(value.value(kFragmentKey));
    // This guards against a menu built for an identifier that has since been removed or renamed.
    if (!screen || !node->targetIds().contains(targetId))
        return;
    // The current map is copied and the entry is replaced; the identifier list is stored
    // unchanged.
    QVariantMap screens = node->valueForKey(QStringLiteral("fragmentsByTargetIds")).toMap();
    screens.insert(targetId, QVariant::fromValue(screen));
    setTargets(node->targetIds(), screens, QStringLiteral("Set Target Screen"));
}

void QBTSwitchInspector::addTargetAction()
{
    QBTSwitchNode* node = inspectedSwitch();
    if (!node)
        return;
    QStringList ids = node->targetIds();
    qint64 n = ids.size();
    // The counter starts at the identifier count and skips names already in use. For example,
    // {"target_0", "target_2"} starts at 2, finds "target_2" taken, and appends "target_3"; an
    // empty list gets "target_0".
    while (ids.contains(QStringLiteral("target_%1").arg(n)))
        ++n;
    ids.append(QStringLiteral("target_%1").arg(n));
    // New identifiers start without a screen, and the existing map is stored again as it is.
    setTargets(ids, node->valueForKey(QStringLiteral("fragmentsByTargetIds")).toMap(),
               QStringLiteral("Add Switch Target"));
}

void QBTSwitchInspector::removeTargetAction()
{
    QBTSwitchNode* node = inspectedSwitch();
    const int row = m_targets ? m_targets->currentRow() : -1;
    // Nothing happens without a selected row, and a row outside the identifier list is ignored as
    // well.
    if (!node || row < 0 || row >= node->targetIds().size())
        return;
    QStringList ids = node->targetIds();
    QVariantMap screens = node->valueForKey(QStringLiteral("fragmentsByTargetIds")).toMap();
    // `takeAt` removes the identifier and returns it, and its screen is dropped from the map; a
    // missing key leaves the map as it was.
    screens.remove(ids.takeAt(row));
    setTargets(ids, screens, QStringLiteral("Remove Switch Target"));
}

void QBTSwitchInspector::renameTargetAtRow(int row, const QString& identifier)
{
    QBTSwitchNode* node = inspectedSwitch();
    if (!node || row < 0 || row >= node->targetIds().size())
        return;
    QStringList ids = node->targetIds();
    // `editingFinished` also fires on focus loss, so unchanged text must not create an undo step.
    if (ids[row] == identifier)
        return;
    // Identifiers must stay unique because the screen map is keyed by them.
    if (ids.contains(identifier)) {
        ZWAlert alert;
        alert.messageText = QStringLiteral("Identifier '%1' already exists!").arg(identifier);
        alert.informativeText = QStringLiteral("Switch is not allowed to have multiple targets with the same "
                                               "identifier. Please specify a different identifier.");
        alert.buttons = {QStringLiteral("Ok")};
        alert.window = view() ? view()->window() : nullptr;
        ZWPrompter::current()->runAlert(alert);
        // Refreshing puts the stored identifier back into the field the user edited.
        updateDisplay();
        return;
    }
    QVariantMap screens = node->valueForKey(QStringLiteral("fragmentsByTargetIds")).toMap();
    // The link moves to the new key only when the old identifier had a screen.
    if (screens.contains(ids[row]))
        screens.insert(identifier, screens.take(ids[row]));
    ids[row] = identifier;
    setTargets(ids, screens, QStringLiteral("Rename Switch Target"));
}

void QBTSwitchInspector::runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps)
{
    // The base follow-ups, such as the refresh, run first.
    VivuInspector::runFollowUps(targets, followUps);
    // `kLinksChanged` is set by `setTargets`. The graph's connections are rebuilt from the new
    // links and then announced with the graph as sender.
    if (followUps.toInt() & kLinksChanged) {
        QBTDocument* doc = document();
        if (QBTAppPatch* graph = doc ? doc->appPatch() : nullptr) {
            graph->recreateConnectionsForFragmentLinks();
            ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph));
        }
    }
    // `kNameChanged` is set only by `setNameAction`.
    if (!(followUps.toInt() & kNameChanged))
        return;
    for (ZWObject* target : targets) {
        auto* node = dynamic_cast<QBTSwitchNode*>(target);
        if (!node)
            continue;
        // One notification is posted per switch among the targets, sent by its owner, with the
        // switch under "modifiedNode".
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification,
                                                   ZWObjectRef(node->owner()),
                                                   {{QStringLiteral("modifiedNode"), strongVariant(node)}});
    }
}

void QBTSwitchInspector::setNameAction(QObject* sender)
{
    auto* field = qobject_cast<QLineEdit*>(sender);
    QBTSwitchNode* node = inspectedSwitch();
    if (!field || !node)
        return;
    // The name edit asks for both a refresh and the name notification in `runFollowUps`.
    applyEdit({node}, QStringLiteral("name"), field->text(), VivuInspectorFollowUps(VivuInspectorFollowUp::Refresh) | VivuInspectorFollowUps::fromInt(kNameChanged),
              QStringLiteral("Rename Switch"));
}

void QBTSwitchInspector::selectDataSlotAction(QObject* sender)
{
    auto* popUp = qobject_cast<ZWPopUpButton*>(sender);
    QBTSwitchNode* node = inspectedSwitch();
    if (!popUp || !node)
        return;
    const ZWMenuItem* item = popUp->selectedItem();
    // Nothing is stored when no item is selected or the item yields no `QBTDataSlotNode`.
    auto slot = item ? ZWObjectFromVariant<QBTDataSlotNode>(item->representedObject()) : nullptr;
    if (!slot)
        return;
    applyEdit({node}, QStringLiteral("dataSlot"), ZWVariant(slot), VivuInspectorFollowUp::Refresh,
              QStringLiteral("Set Switch Data Slot"));
}
