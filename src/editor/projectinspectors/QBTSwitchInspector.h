#pragma once

#include "VivuInspector.h"

class QLabel;
class QLineEdit;
class QBTSwitchNode;
class ZWPopUpButton;

// The "Switch" panel of a switch block on the project map: its name, the data slot whose value picks
// the target screen and whether a value-transformer script is set. Every edit is one undo step of the
// edit path ("Rename Switch", "Set Switch Data Slot"); a name change, its undo and its redo post the
// project graph's change with {"modifiedNode": the switch}.
//
// Main thread only.
class QBTSwitchInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "SwitchProperties"
    // Data slot items carry tags from here.
    static constexpr int kDataSlotBaseTag = 8500;
    static void registerInterfaceFile();

    explicit QBTSwitchInspector(QObject* parent = nullptr);
    ~QBTSwitchInspector() override;

    QBTSwitchNode* inspectedSwitch() const;
    QLineEdit* nameField() const { return m_name; }
    ZWPopUpButton* dataSlotPopUp() const { return m_dataSlot; }
    QLabel* scriptInfoField() const { return m_scriptInfo; }

    // --- VivuInspector
    void updateDisplay() override;
    void runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps) override;

    // --- actions
    void setNameAction(QObject* sender);
    void selectDataSlotAction(QObject* sender);

    // The data slot menu of the document's project graph: one item per slot descriptor ("owner:slot",
    // the owner's name, or "(untitled)"), valued by the descriptor's owner node; "(No data slots in this
    // project)", disabled, without any.
    ZWMenuModel dataSlotMenu();

private:
    ZWPopUpButton* m_dataSlot = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_scriptInfo = nullptr;
};
