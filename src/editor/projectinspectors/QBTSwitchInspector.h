#pragma once

#include "VivuInspector.h"

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QTableWidget;
class QBTSwitchNode;
class ZWPopUpButton;

// The "Switch" panel of a switch block on the project map: its name, the data slot whose value picks
// the target screen, whether a value-transformer script is set, and the targets: one row per identifier
// with the identifier (editable) and a pop-up of the project's screens. Every edit is one undo step of
// the edit path ("Rename Switch", "Set Switch Data Slot", "Add Switch Target", "Remove Switch Target",
// "Rename Switch Target", "Set Target Screen"; the identifiers and their screens are restored together).
// A name change, its undo and its redo post the project graph's change with {"modifiedNode": the
// switch}; a target change, its undo and its redo rebuild the map's connections and post.
//
// Main thread only.
class QBTSwitchInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "SwitchProperties"
    // Data slot items carry tags from here.
    static constexpr int kDataSlotBaseTag = 8500;
    // Screen items carry tags from here.
    static constexpr int kScreenBaseTag = 91000;
    static void registerInterfaceFile();
    // Edits a script: answers the text the user accepted, or none when cancelled. The default is a
    // plain-text dialog over `parent`; tests install their own (none: the default again).
    using ScriptEditor = std::function<std::optional<QString>(QWidget* parent, const QString& script)>;
    static void setScriptEditor(ScriptEditor editor);
    // The script offered for a switch without one (a script of only blanks counts as none).
    static QString scriptTemplate(const QString& switchName);

    explicit QBTSwitchInspector(QObject* parent = nullptr);
    ~QBTSwitchInspector() override;

    QBTSwitchNode* inspectedSwitch() const;
    QLineEdit* nameField() const { return m_name; }
    ZWPopUpButton* dataSlotPopUp() const { return m_dataSlot; }
    QLabel* scriptInfoField() const { return m_scriptInfo; }
    QTableWidget* targetsTable() const { return m_targets; }
    QAbstractButton* addTargetButton() const { return m_add; }
    QAbstractButton* removeTargetButton() const { return m_remove; }
    QAbstractButton* editScriptButton() const { return m_editScript; }
    // The identifier field and the screen pop-up of a row, or null.
    QLineEdit* identifierField(int row) const;
    ZWPopUpButton* screenPopUp(int row) const;

    // --- VivuInspector
    void updateDisplay() override;
    void runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps) override;

    // --- actions
    void setNameAction(QObject* sender);
    void selectDataSlotAction(QObject* sender);
    // Opens the script editor on the switch's script (or the template); an accepted text that differs
    // from the one shown is stored as "Edit Switch Script".
    void editValueTransformerScriptAction();
    // Links the screen of the chosen item ({"fragment", "targetId"}) to its identifier.
    void selectFragmentAction(QObject* sender);
    // Appends the first free "target_N", N counting up from the number of identifiers.
    void addTargetAction();
    // Removes the selected row's identifier and its screen; nothing without a selected row.
    void removeTargetAction();
    // Renames the identifier of `row` (the row whose field was edited); an identifier another row has
    // is refused with an alert.
    void renameTargetAtRow(int row, const QString& identifier);

    // The data slot menu of the document's project graph: one item per slot descriptor ("owner:slot",
    // the owner's name, or "(untitled)"), valued by the descriptor's owner node; "(No data slots in this
    // project)", disabled, without any.
    ZWMenuModel dataSlotMenu();
    // The screens of the project graph in its order, valued {"fragment", "targetId": `targetId`};
    // "(No screens in this project)", disabled, without any.
    ZWMenuModel screenMenu(const QString& targetId);

private:
    void reloadTargets();
    // Stores both lists as one step named `actionName`.
    void setTargets(const QStringList& ids, const QVariantMap& screens, const QString& actionName);

    ZWPopUpButton* m_dataSlot = nullptr;
    QTableWidget* m_targets = nullptr;
    QAbstractButton* m_add = nullptr;
    QAbstractButton* m_remove = nullptr;
    QAbstractButton* m_editScript = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_scriptInfo = nullptr;
};
