#pragma once

#include "VivuInspector.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QBTProjectMapSection;

// The inspector of a selected map section: its name (renamed to a name unique in the project graph, as
// one undo step "Set Map Section Name"), what it holds, and the button that unpacks its members back
// onto the map (one undo step "Unpack Map Section Contents"). Each change posts the graph's change with
// this inspector as "sender"; undo and redo of unpacking rebuild the map's typed connections as
// unpacking does, so links into the members are drawn to the right block after each step.
//
// Main thread only.
class QBTMapSectionInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName;    // "MapSectionProperties"
    static const QString kRenameActionName;     // "Set Map Section Name"
    static const QString kUnpackActionName;     // "Unpack Map Section Contents"
    static void registerInterfaceFile();

    explicit QBTMapSectionInspector(QObject* parent = nullptr);
    ~QBTMapSectionInspector() override;

    QLineEdit* name() const { return m_name; }
    QLabel* contentsInfo() const { return m_contentsInfo; }
    QAbstractButton* unpackButton() const { return m_unpackButton; }

    QBTProjectMapSection* section() const;
    void updateDisplay() override;

    void setNameAction();
    void unpackAction();
    // The undo and redo of unpacking; records {"target": section, "nodes": members}.
    void _addNodesToSectionFromUndo(const QVariantMap& record);
    void _deleteNodesFromSectionFromUndo(const QVariantMap& record);

    void runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps) override;

private:
    void postChange(QBTProjectMapSection* section, bool named);
    void replayContents(const QVariantMap& record, bool add);

    QLineEdit* m_name = nullptr;
    QLabel* m_contentsInfo = nullptr;
    QAbstractButton* m_unpackButton = nullptr;
};
