#pragma once

#include "QBTInteractionSendDataEditor.h"
#include "ZWMenuModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>
#include <utility>

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QTableWidget;
class ZWObject;
class ZWPopUpButton;
class ZWSegmentedControl;

// Edits a send-data action that targets a data slot ("SendDataToDataSlot"): either it writes a value
// into one slot (the element's name, the source element's value, a fixed text or a column of the
// screen's current sheet row) or it empties the slots checked in a table of the project's slots. An
// operation control at the top switches between the two pages.
//
// Every change goes through the owner's edit path as one undo step; each refresh reads the action again.
// A node offering several slots is listed once, titled by its first slot, since the action stores the
// node. Main thread only.
class QBTSendDataToDataSlotViewController : public QObject, public QBTInteractionSendDataEditor {
    Q_OBJECT
public:
    static const QString kInterfaceFileName;
    static constexpr int kTargetItemBaseTag = 8500;
    static constexpr int kSourceItemBaseTag = 9500;
    static constexpr int kOperationBarHeight = 30;
    // The matrix rows, in order, store these value sources.
    static constexpr quint64 kRowSources[4] = {0, 1, 4096, 2};

    QBTSendDataToDataSlotViewController();
    ~QBTSendDataToDataSlotViewController() override;

    QWidget* view() override { return m_view; }
    QBTSendDataEditorOwner* owner() const override { return m_owner; }
    void setOwner(QBTSendDataEditorOwner* owner) override { m_owner = owner; }
    void updateDisplay() override;

    // --- outlets
    QWidget* sendDataView() const { return m_sendDataView; }
    QWidget* clearDataView() const { return m_clearDataView; }
    QWidget* sourceGroup() const { return m_sourceGroup; }
    ZWSegmentedControl* operationItemsSeg() const { return m_operationItemsSeg; }
    ZWPopUpButton* targetPopup() const { return m_targetPopup; }
    QAbstractButton* sourceMatrixRow(int row) const;
    int selectedSourceRow() const;
    ZWPopUpButton* sourceElementSel() const { return m_sourceElementSel; }
    QLineEdit* sValueField() const { return m_sValueField; }
    QLineEdit* runtimeLinkageField() const { return m_runtimeLinkageField; }
    QTableWidget* clearDataSlotsTable() const { return m_clearDataSlotsTable; }
    // The check box of the table's row, or null.
    QAbstractButton* clearingCheckBox(int row) const;

    // The matrix row that shows a stored value source: 0 → 0, 1 → 1, 2 → 3, anything else → 2.
    static int rowForSource(quint64 source);
    // The project's data-slot nodes with their titles, one entry per node (its first slot's title), in
    // the project's order.
    QList<std::pair<std::shared_ptr<ZWObject>, QString>> dataSlots() const;

    // --- actions
    void changeTabAction(int segment);
    void selectDataCollectionSourceAction(int row);
    void selectDataSlotSourceElementAction(const ZWMenuItem& item);
    void setSendDataTargetDataSlotAction(const ZWMenuItem& item);
    void setSendDataDataSlotValueAction(QLineEdit* sender);
    void setClearDataSlotAction(int row, bool checked);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void _showTabForActionType(int type);
    void placePage();
    void _populateDataSlotContentSourceElementsForPopupButton(ZWPopUpButton* popup);
    void _populateTargetDataSlotPopup(ZWPopUpButton* popup);
    void reloadClearingTable();
    void edit(const QList<std::pair<QString, QVariant>>& values, const QString& actionName);

    QPointer<QWidget> m_view;
    QBTSendDataEditorOwner* m_owner = nullptr;
    int m_shownPage = -1;
    bool m_refreshing = false;
    QWidget* m_sendDataView = nullptr;
    QWidget* m_clearDataView = nullptr;
    QWidget* m_sourceGroup = nullptr;
    ZWSegmentedControl* m_operationItemsSeg = nullptr;
    ZWPopUpButton* m_targetPopup = nullptr;
    QButtonGroup* m_sourceMatrix = nullptr;
    ZWPopUpButton* m_sourceElementSel = nullptr;
    QLineEdit* m_sValueField = nullptr;
    QLineEdit* m_runtimeLinkageField = nullptr;
    QTableWidget* m_clearDataSlotsTable = nullptr;
};
