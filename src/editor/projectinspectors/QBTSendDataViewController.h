#pragma once

#include "QBTInteractionSendDataEditor.h"
#include "ZWMenuModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <utility>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class TBNNode;
class ZWPopUpButton;

// Edits a send-data action that collects what the user entered into the screen's form elements and
// sends it to a web-service block or stores it in a data sheet ("SendData"): the target block, whether
// one chosen element or every form element is collected, and whether the form is cleared afterwards.
//
// Every change goes through the owner's edit path as one undo step; a change of target also rebuilds
// the project map's connections and posts the project graph's change (the edit path does both, after the
// step, its undo and its redo). Each refresh reads the action again. Main thread only.
class QBTSendDataViewController : public QObject, public QBTInteractionSendDataEditor {
    Q_OBJECT
public:
    static const QString kInterfaceFileName;
    static constexpr int kTargetItemBaseTag = 6500;
    static constexpr int kSourceItemBaseTag = 7500;

    QBTSendDataViewController();
    ~QBTSendDataViewController() override;

    QWidget* view() override { return m_view; }
    QBTSendDataEditorOwner* owner() const override { return m_owner; }
    void setOwner(QBTSendDataEditorOwner* owner) override { m_owner = owner; }
    void updateDisplay() override;

    // --- outlets
    QAbstractButton* sourceMatrixRow(int row) const;
    int selectedSourceRow() const;
    ZWPopUpButton* sourceElementSel() const { return m_sourceElementSel; }
    ZWPopUpButton* targetSel() const { return m_targetSel; }
    QLabel* desc() const { return m_desc; }
    QCheckBox* clearDynamicDataButton() const { return m_clearDynamicDataButton; }

    // The description line of a send-data target kind (256, 1; empty for any other).
    static QString descriptionForKind(quint64 kind);
    // Whether a node receives collected data: a data sheet, or a block that adopts QBTSendDataReceiver.
    static bool isDataReceiver(const TBNNode* node);

    // --- actions
    void selectSendDataTargetAction(const ZWMenuItem& item);
    // A matrix row (0: every form element, 1: the chosen element).
    void selectDataCollectionSourceAction(int row);
    // An item of the source element pop-up.
    void selectDataCollectionSourceElementAction(const ZWMenuItem& item);
    void setSendDataClearDynamicDataAction(bool on);

private:
    ZWMenuModel targetsMenu(bool webServices, bool sheets) const;
    ZWMenuModel sourceElementsMenu() const;
    void edit(const QList<std::pair<QString, QVariant>>& values, const QString& actionName);

    QPointer<QWidget> m_view;
    QBTSendDataEditorOwner* m_owner = nullptr;
    bool m_refreshing = false;
    QButtonGroup* m_sourceMatrix = nullptr;
    ZWPopUpButton* m_sourceElementSel = nullptr;
    ZWPopUpButton* m_targetSel = nullptr;
    QLabel* m_desc = nullptr;
    QCheckBox* m_clearDynamicDataButton = nullptr;
};
