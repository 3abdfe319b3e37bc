#pragma once

#include "QBTSheetEditorAccess.h"
#include "QBTSheetEditorController.h"
#include "QBTSheetEditorDisplay.h"

#include <QObject>
#include <QPointer>

class QBTSheetEditorCellDelegate;
class QBTSheetEditorSettingsPanel;
class QBTSheetImageLoadProgress;
class QBTSheetEditorTableModel;
class QBTSheetEditorTableView;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class ZWSegmentedControl;

// The sheet editor: one floating tool window, shared by every open project, that edits one data sheet
// at a time. Its table shows the sheet's rows by the designer's column order; beside it the selected
// column's name and type, a box for the selected cell (text, picture or JSON), the summary line, and a
// place for the sheet's loading settings. The logic (and every command) is its QBTSheetEditorController.
//
// The window floats above the project windows, hides while the application is inactive, and is not a
// document window. Showing it observes the graph's modifications: one with "modifiedOutsideEditor" for
// the shown sheet rebuilds the table. Closing it posts the close notification.
class QBTSheetEditorWindowController : public QObject, public QBTSheetEditorAccess, public QBTSheetEditorDisplay {
    Q_OBJECT
public:
    QBTSheetEditorWindowController();
    ~QBTSheetEditorWindowController() override;

    // The one editor of the application, made (and installed as the shell's sheet editor) on first use.
    static QBTSheetEditorWindowController& sharedSheetEditor();
    // Orders the shared editor's window out when it shows, else shows it.
    static void toggleSheetEditor();

    QBTSheetEditorController& controller() { return m_controller; }
    QWidget* window() const { return m_window; }
    void showWindow();

    // --- QBTSheetEditorAccess
    std::shared_ptr<QBTDataSheetNode> dataSheet() const override { return m_controller.dataSheet(); }
    void showDataSheet(const std::shared_ptr<QBTDataSheetNode>& sheet) override;
    void setDataSheet(const std::shared_ptr<QBTDataSheetNode>& sheet) override;
    bool isVisible() const override;
    void close() override;
    // Orders the window out (it stays set up and observing) or shows it.
    void toggleShown() override;

    // --- the window's parts (tests drive them as a user would)
    QBTSheetEditorTableView* table() const { return m_table; }
    QBTSheetEditorTableModel* tableModel() const { return m_model; }
    QPushButton* addRowButton() const { return m_addRowButton; }
    QPushButton* removeRowButton() const { return m_removeRowButton; }
    QPushButton* addColumnButton() const { return m_addColumnButton; }
    QPushButton* removeColumnButton() const { return m_removeColButton; }
    QPushButton* importJSONButton() const { return m_importJSONButton; }
    QPushButton* loadImageButton() const { return m_loadImageButton; }
    QPushButton* clearImageButton() const { return m_clearImageButton; }
    QPushButton* validateJSONButton() const { return m_validateJSONButton; }
    QLineEdit* selectedColName() const { return m_selectedColName; }
    ZWSegmentedControl* selectedColType() const { return m_selectedColType; }
    QLabel* sheetInfo() const { return m_sheetInfo; }
    QPushButton* goBackButton() const { return m_goBackButton; }
    QFrame* selectedCellContainer() const { return m_selectedCellContainer; }
    QWidget* textCellBox() const { return m_textCellBox; }
    QWidget* imageCellBox() const { return m_imageCellBox; }
    QWidget* jsonCellBox() const { return m_jsonCellBox; }
    QPlainTextEdit* textCellContentsText() const { return m_textCellContentsText; }
    QLabel* imageCellContents() const { return m_imageCellContents; }
    QPlainTextEdit* jsonCellContentsText() const { return m_jsonCellContentsText; }
    QBTSheetEditorSettingsPanel* settingsView() const { return m_settingsView; }
    QBTSheetImageLoadProgress& imageLoads() const { return *m_imageLoads; }
    // The box showing the selected cell, or none.
    QWidget* shownCellBox() const;

    // --- QBTSheetEditorDisplay
    void endEditing() override;
    void rebuildColumns(const QStringList& names, const QVariantList& widths) override;
    void reloadTable() override;
    void reloadCell(qint64 row, qint64 column) override;
    void selectOnlyRow(qint64 row) override;
    void selectColumns(const QList<qint64>& columns) override;
    void editCell(qint64 row, qint64 column) override;
    void updateDisplayForSelection() override;
    QObject* alertWindow() const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void buildWindow();
    void updateSelectionFromTable();
    void updateSelectionRowView();
    void headerSectionClicked(int section);
    void columnsDidMove();
    void columnsDidResize();
    void applicationStateChanged(Qt::ApplicationState state);
    void inspectorTextChanged(QPlainTextEdit* view);
    void undoOrRedo(bool undo);
    QList<int> selectedRowIndexes() const;
    int firstSelectedColumn() const;

    QBTSheetEditorController m_controller;
    QPointer<QWidget> m_window;
    std::shared_ptr<QBTSheetImageLoadProgress> m_imageLoads;
    QBTSheetEditorTableView* m_table = nullptr;
    QBTSheetEditorTableModel* m_model = nullptr;
    QBTSheetEditorCellDelegate* m_delegate = nullptr;
    QPushButton* m_addRowButton = nullptr;
    QPushButton* m_removeRowButton = nullptr;
    QPushButton* m_addColumnButton = nullptr;
    QPushButton* m_removeColButton = nullptr;
    QPushButton* m_importJSONButton = nullptr;
    QPushButton* m_loadImageButton = nullptr;
    QPushButton* m_clearImageButton = nullptr;
    QPushButton* m_validateJSONButton = nullptr;
    QLineEdit* m_selectedColName = nullptr;
    ZWSegmentedControl* m_selectedColType = nullptr;
    QLabel* m_sheetInfo = nullptr;
    QPushButton* m_goBackButton = nullptr;
    QFrame* m_selectedCellContainer = nullptr;
    QWidget* m_textCellBox = nullptr;
    QWidget* m_imageCellBox = nullptr;
    QWidget* m_jsonCellBox = nullptr;
    QPlainTextEdit* m_textCellContentsText = nullptr;
    QLabel* m_imageCellContents = nullptr;
    QPlainTextEdit* m_jsonCellContentsText = nullptr;
    QBTSheetEditorSettingsPanel* m_settingsView = nullptr;
    int m_columnAnchor = -1;
    bool m_reloading = false;
    bool m_updatingDisplay = false;
    bool m_hiddenWhileInactive = false;
};
