#pragma once

#include "QBTDataSlotNode.h"
#include "QBTProjectNode.h"

#include <QWidget>
#include <memory>

class QBTSheetEditorController;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet editor's settings of the shown sheet: the web-service block that feeds it (a pop-up of the
// project's eligible blocks after "None"), the service path (a field, or a pop-up of the block's path
// values when it offers some), the query, a reload, and the option to update the sheet from a data slot
// with the slot's pop-up. Every pop-up is rebuilt whole by refresh(); its items carry their block as
// data. The changes go through the editor's controller.
class QBTSheetEditorSettingsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWebServiceTag = 25000;
    static constexpr int kServicePathTag = 26000;
    static constexpr int kDataSlotTag = 81000;
    // The item data role of the tags (tag − base: the index of the item's node, held weakly).
    static constexpr int kTagRole = Qt::UserRole + 1;

    QBTSheetEditorSettingsPanel(QBTSheetEditorController& controller, QWidget* parent = nullptr);

    // Shows the shown sheet's settings.
    void refresh();

    QComboBox* webServicePopup() const { return m_webServicePopup; }
    QComboBox* webServicePathPopup() const { return m_webServicePathPopup; }
    QLineEdit* webServicePath() const { return m_webServicePath; }
    QLabel* webServicePathHeaderLabel() const { return m_pathHeader; }
    QLabel* webServicePathInfoLabel() const { return m_pathInfo; }
    QLineEdit* webServiceQuery() const { return m_webServiceQuery; }
    QPushButton* reloadButton() const { return m_reloadButton; }
    QCheckBox* sourceDataSlotEnabledCheckbox() const { return m_slotEnabled; }
    QComboBox* sourceDataSlotPopup() const { return m_slotPopup; }

private:
    void populateWebServicePopup();
    void populateSourceDataSlotPopup();
    void webServiceChosen(int index);
    void pathChosen(int index);
    void dataSlotChosen(int index);

    QBTSheetEditorController& m_controller;
    QComboBox* m_webServicePopup = nullptr;
    QComboBox* m_webServicePathPopup = nullptr;
    QLineEdit* m_webServicePath = nullptr;
    QLabel* m_pathHeader = nullptr;
    QLabel* m_pathInfo = nullptr;
    QLineEdit* m_webServiceQuery = nullptr;
    QPushButton* m_reloadButton = nullptr;
    QCheckBox* m_slotEnabled = nullptr;
    QComboBox* m_slotPopup = nullptr;
    QList<std::weak_ptr<QBTProjectNode>> m_webServiceItems;
    QList<std::weak_ptr<QBTDataSlotNode>> m_slotItems;
    bool m_refreshing = false;
};
