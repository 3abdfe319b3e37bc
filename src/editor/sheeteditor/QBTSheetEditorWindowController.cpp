/*
 * Owns the single sheet editor window and keeps its table, side panel and the sheet controller in
 * step. Table and header signals run into updateSelectionFromTable and the column handlers, which
 * report to the controller. setDisplay hands this object to the controller, and rebuildColumns,
 * reloadTable, reloadCell and the select and edit methods apply the controller's state to the
 * table. m_reloading masks the selection and header signals raised by those reloads, and
 * m_updatingDisplay stops the side panel refresh from re-entering or sending its own text back as
 * edits. The window hides while the application is inactive and returns when it becomes active
 * again.
 */
#include "QBTSheetEditorWindowController.h"

#include "QBTSheetEditorCellDelegate.h"
#include "QBTSheetEditorSettingsPanel.h"
#include "QBTSheetEditorTableModel.h"
#include "QBTSheetEditorTableView.h"
#include "QBTSheetImageLoadProgress.h"
#include "ZWNotificationCenter.h"
#include "ZWSegmentedControl.h"
#include "ZWStringFormat.h"
#include "ZWUndoManager.h"
#include "ZWVariantKinds.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Columns are never laid out narrower than this, whatever width the sheet stores.
constexpr int kMinimumColumnWidth = 100;
constexpr int kRowHeight = 24;
// Rows with a picture in any cell get the taller height. Row heights are fixed, so only
// reloadTable and reloadCell change them.
constexpr int kPictureRowHeight = 44;
constexpr qint64 kNoIndex = QBTSheetEditorController::kNoIndex;

// Skips setText when the text is equal, so a refresh that changes nothing does not reset the rich
// text label.
void setTextIfChanged(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

// A missing or null value shows as an empty box rather than as its description; any other value, a
// number included, shows as ZWDescriptionOfVariant describes it.
QString cellBoxText(const QVariant& value)
{
    const ZWValueKind kind = ZWVariantKind(value);
    if (kind == ZWValueKind::None || kind == ZWValueKind::Null)
        return QStringLiteral("");
    return ZWDescriptionOfVariant(value);
}
} // namespace

QBTSheetEditorWindowController::QBTSheetEditorWindowController()
{
    // Display and notification object are set before the window is built. The image loader comes
    // after, because its progress object is made with m_window.
    m_controller.setDisplay(this);
    m_controller.setNotificationObject(ZWObjectRef(this));
    buildWindow();
    m_imageLoads = std::make_shared<QBTSheetImageLoadProgress>(m_window);
    m_controller.setImageLoader(m_imageLoads);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &QBTSheetEditorWindowController::applicationStateChanged);
    // Gives the side panel its first state; with no selected cell, no cell box is shown.
    updateDisplayForSelection();
}

QBTSheetEditorWindowController::~QBTSheetEditorWindowController()
{
    // The controller loses its display and loader before the window is deleted. Deleting the
    // window also deletes the table, and with it the model and delegate the table parents.
    m_controller.setDisplay(nullptr);
    m_controller.setImageLoader(nullptr);
    m_imageLoads.reset();
    delete m_window.data();
}

QBTSheetEditorWindowController& QBTSheetEditorWindowController::sharedSheetEditor()
{
    // Made once, even under concurrent first calls; it lives until the application ends.
    static QBTSheetEditorWindowController* const editor = [] {
        auto* made = new QBTSheetEditorWindowController();
        // The shared pointer gets a deleter that does nothing, so releasing it never deletes the
        // static editor.
        QBTSheetEditorAccess::install(std::shared_ptr<QBTSheetEditorAccess>(made, [](QBTSheetEditorAccess*) {}));
        return made;
    }();
    return *editor;
}

void QBTSheetEditorWindowController::toggleSheetEditor()
{
    // Every caller reaches the one shared window, created on the first call.
    sharedSheetEditor().toggleShown();
}

void QBTSheetEditorWindowController::toggleShown()
{
    // Showing goes through showWindow, so it also raises the window and starts observing the
    // graph; hiding leaves observation running.
    if (isVisible())
        m_window->hide();
    else
        showWindow();
}

// --- the window

void QBTSheetEditorWindowController::buildWindow()
{
    // A top-level tool window kept above others. Its close is reported through the event filter
    // installed below.
    m_window = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    m_window->setObjectName(QStringLiteral("SheetEditor"));
    m_window->setWindowTitle(QStringLiteral("Sheet Editor"));
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.85f, 0.85f, 0.85f));
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);
    m_window->installEventFilter(this);
    m_window->resize(860, 520);

    m_table = new QBTSheetEditorTableView(m_window);
    // The model and delegate are parented to the table, so they live exactly as long as it does.
    m_model = new QBTSheetEditorTableModel(m_controller, m_table);
    m_delegate = new QBTSheetEditorCellDelegate(m_controller, m_table);
    m_table->setModel(m_model);
    m_table->setItemDelegate(m_delegate);
    QPalette tablePalette = m_table->palette();
    tablePalette.setColor(QPalette::Base, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    m_table->setPalette(tablePalette);
    m_table->horizontalHeader()->setMinimumSectionSize(kMinimumColumnWidth);
    m_table->horizontalHeader()->setDefaultSectionSize(kMinimumColumnWidth);
    // Sections can be dragged; columnsDidMove turns the new visual order into the sheet's column
    // order.
    m_table->horizontalHeader()->setSectionsMovable(true);
    m_table->horizontalHeader()->setSectionsClickable(true);
    // Header highlighting is off because header-selected columns are tinted by the table view
    // instead.
    m_table->horizontalHeader()->setHighlightSections(false);
    // Fixed mode keeps users from resizing rows; the heights come from reloadTable and reloadCell.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setMinimumSectionSize(kRowHeight);
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->verticalHeader()->hide();
    // Selection changes made during a reload are ignored. pressed also runs
    // updateSelectionFromTable, because pressing an already selected row changes no selection but
    // can still move the marked cell, and pressPoint is still set while pressed is emitted.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_reloading)
            updateSelectionFromTable();
    });
    connect(m_table, &QAbstractItemView::pressed, this, [this] { updateSelectionFromTable(); });
    connect(m_table, &QAbstractItemView::clicked, this, [this] { m_controller.tableClicked(); });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, &QBTSheetEditorWindowController::headerSectionClicked);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { columnsDidMove(); });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { columnsDidResize(); });
    // Tab past a row's last cell opens the first cell of the next row, and Backtab before the
    // first cell opens the last cell of the previous row. At either end both calls ignore the
    // out-of-range row, so only the column selection is cleared.
    connect(m_delegate, &QBTSheetEditorCellDelegate::tabToNextRow, this, [this](int row) {
        selectOnlyRow(row + 1);
        editCell(row + 1, 0);
    });
    connect(m_delegate, &QBTSheetEditorCellDelegate::backtabToPreviousRow, this, [this](int row) {
        selectOnlyRow(row - 1);
        editCell(row - 1, m_model->columnCount() - 1);
    });

    auto* panel = new QWidget(m_window);
    panel->setFixedWidth(250);
    auto* side = new QVBoxLayout(panel);
    side->setContentsMargins(6, 6, 6, 6);

    m_sheetInfo = new QLabel(panel);
    m_sheetInfo->setAlignment(Qt::AlignCenter);
    m_sheetInfo->setTextFormat(Qt::RichText);
    side->addWidget(m_sheetInfo);
    // Shown while the table shows a JSON cell's contents: back to the sheet itself.
    m_goBackButton = new QPushButton(QStringLiteral("Back"), panel);
    m_goBackButton->hide();
    side->addWidget(m_goBackButton);

    auto* rowButtons = new QHBoxLayout();
    m_addRowButton = new QPushButton(QStringLiteral("Add Row"), panel);
    m_removeRowButton = new QPushButton(QStringLiteral("Delete Row"), panel);
    rowButtons->addWidget(m_addRowButton);
    rowButtons->addWidget(m_removeRowButton);
    side->addLayout(rowButtons);
    auto* columnButtons = new QHBoxLayout();
    m_addColumnButton = new QPushButton(QStringLiteral("Add Column"), panel);
    m_removeColButton = new QPushButton(QStringLiteral("Delete Column"), panel);
    columnButtons->addWidget(m_addColumnButton);
    columnButtons->addWidget(m_removeColButton);
    side->addLayout(columnButtons);

    auto* columnInfo = new QLabel(QStringLiteral("Selected column:"), panel);
    side->addWidget(columnInfo);
    m_selectedColName = new QLineEdit(panel);
    side->addWidget(m_selectedColName);
    // Segment 0, 1 and 2 stand for the text, image and JSON column types;
    // updateDisplayForSelection maps types to segments in the same order.
    m_selectedColType = new ZWSegmentedControl(panel);
    m_selectedColType->setSegmentCount(3);
    m_selectedColType->setLabel(QStringLiteral("Text"), 0);
    m_selectedColType->setLabel(QStringLiteral("Image"), 1);
    m_selectedColType->setLabel(QStringLiteral("JSON"), 2);
    m_selectedColType->setTrackingMode(ZWSegmentedControl::SelectOne);
    side->addWidget(m_selectedColType);

    m_selectedCellContainer = new QFrame(panel);
    m_selectedCellContainer->setFrameShape(QFrame::StyledPanel);
    m_selectedCellContainer->setMinimumHeight(170);
    // Resizes of the container rerun updateDisplayForSelection, so the shown box and the scaled
    // picture follow the new size.
    m_selectedCellContainer->installEventFilter(this);
    side->addWidget(m_selectedCellContainer);

    m_textCellBox = new QWidget(m_selectedCellContainer);
    auto* textLayout = new QVBoxLayout(m_textCellBox);
    textLayout->setContentsMargins(0, 0, 0, 0);
    m_textCellContentsText = new QPlainTextEdit(m_textCellBox);
    m_textCellContentsText->setFont(QBTSheetEditorCellDelegate::textFont());
    textLayout->addWidget(m_textCellContentsText);

    m_imageCellBox = new QWidget(m_selectedCellContainer);
    auto* imageLayout = new QVBoxLayout(m_imageCellBox);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    m_imageCellContents = new QLabel(m_imageCellBox);
    m_imageCellContents->setAlignment(Qt::AlignCenter);
    m_imageCellContents->setMinimumSize(40, 40);
    imageLayout->addWidget(m_imageCellContents, 1);
    auto* imageButtons = new QHBoxLayout();
    m_loadImageButton = new QPushButton(QStringLiteral("Load Image…"), m_imageCellBox);
    m_clearImageButton = new QPushButton(QStringLiteral("Clear"), m_imageCellBox);
    imageButtons->addWidget(m_loadImageButton);
    imageButtons->addWidget(m_clearImageButton);
    imageLayout->addLayout(imageButtons);

    m_jsonCellBox = new QWidget(m_selectedCellContainer);
    auto* jsonLayout = new QVBoxLayout(m_jsonCellBox);
    jsonLayout->setContentsMargins(0, 0, 0, 0);
    m_jsonCellContentsText = new QPlainTextEdit(m_jsonCellBox);
    m_jsonCellContentsText->setFont(QBTSheetEditorCellDelegate::jsonFont(10));
    jsonLayout->addWidget(m_jsonCellContentsText, 1);
    m_validateJSONButton = new QPushButton(QStringLiteral("Validate JSON"), m_jsonCellBox);
    jsonLayout->addWidget(m_validateJSONButton);
    // All three boxes start hidden; updateDisplayForSelection chooses the one to show and sizes it
    // to the container.
    for (QWidget* box : {m_textCellBox, m_imageCellBox, m_jsonCellBox})
        box->hide();
    // Both inspector fields send focus loss to the filter, which ends the inspector edit, and send
    // each text change to inspectorTextChanged.
    for (QPlainTextEdit* view : {m_textCellContentsText, m_jsonCellContentsText}) {
        view->installEventFilter(this);
        connect(view, &QPlainTextEdit::textChanged, this, [this, view] { inspectorTextChanged(view); });
    }

    m_importJSONButton = new QPushButton(QStringLiteral("Import JSON…"), panel);
    side->addWidget(m_importJSONButton);
    // The sheet's loading settings (a web service, a data slot).
    // They scroll, so the cell boxes above keep their room in a small window.
    auto* settingsScroller = new QScrollArea(panel);
    settingsScroller->setFrameShape(QFrame::NoFrame);
    settingsScroller->setWidgetResizable(true);
    settingsScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_settingsView = new QBTSheetEditorSettingsPanel(m_controller);
    settingsScroller->setWidget(m_settingsView);
    side->addWidget(settingsScroller, 1);

    auto* layout = new QHBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table, 1);
    layout->addWidget(panel);

    // Undo and redo of the shown sheet's project while the editor is the active window.
    auto* undo = new QShortcut(QKeySequence::Undo, m_window);
    connect(undo, &QShortcut::activated, this, [this] { undoOrRedo(true); });
    auto* redo = new QShortcut(QKeySequence::Redo, m_window);
    connect(redo, &QShortcut::activated, this, [this] { undoOrRedo(false); });

    // The rows through the clipboard; a cut copies the rows, then removes them as Delete does.
    const auto selectedRows = [this] {
        const QList<int> rows = selectedRowIndexes();
        return QList<qint64>(rows.begin(), rows.end());
    };
    auto* copy = new QShortcut(QKeySequence::Copy, m_window);
    connect(copy, &QShortcut::activated, this, [this, selectedRows] { m_controller.copyRowsToClipboard(selectedRows()); });
    auto* cut = new QShortcut(QKeySequence::Cut, m_window);
    connect(cut, &QShortcut::activated, this, [this, selectedRows] {
        const QList<qint64> rows = selectedRows();
        // The cut stops while inspecting JSON or when copying fails, so no rows are removed before
        // they are on the clipboard.
        if (m_controller.isInspectingJSON() || !m_controller.copyRowsToClipboard(rows))
            return;
        m_controller.deleteRows(rows);
    });
    for (const QKeySequence& key : {QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)}) {
        // Delete and Backspace act only while focus is in the table or its children, so they stay
        // ordinary editing keys in the side panel fields.
        auto* remove = new QShortcut(key, m_table, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(remove, &QShortcut::activated, this, [this, selectedRows] {
            if (!m_controller.isInspectingJSON())
                m_controller.deleteRows(selectedRows());
        });
    }
    auto* paste = new QShortcut(QKeySequence::Paste, m_window);
    connect(paste, &QShortcut::activated, this, [this, selectedRows] { m_controller.pasteRows(selectedRows()); });

    connect(m_goBackButton, &QPushButton::clicked, this, [this] { m_controller.goBack(); });
    connect(m_addRowButton, &QPushButton::clicked, this, [this] { m_controller.addRow(); });
    connect(m_removeRowButton, &QPushButton::clicked, this, [this] {
        const QList<int> rows = selectedRowIndexes();
        m_controller.deleteRows(QList<qint64>(rows.begin(), rows.end()));
    });
    connect(m_addColumnButton, &QPushButton::clicked, this, [this] { m_controller.addColumn(); });
    connect(m_removeColButton, &QPushButton::clicked, this, [this] {
        const QList<int> columns = m_table->selectedColumns();
        m_controller.deleteColumns(QList<qint64>(columns.begin(), columns.end()));
    });
    // editingFinished fires on Return and on focus loss. The modified flag keeps a focus change
    // without typing from renaming, and it is cleared before the call so a second signal does not
    // rename again.
    connect(m_selectedColName, &QLineEdit::editingFinished, this, [this] {
        const int column = firstSelectedColumn();
        if (column >= 0 && m_selectedColName->isModified()) {
            m_selectedColName->setModified(false);
            m_controller.renameColumn(column, m_selectedColName->text());
        }
    });
    // The selected segment index itself is passed as the new column type; nothing happens without
    // a header-selected column.
    connect(m_selectedColType, &ZWSegmentedControl::action, this, [this] {
        const int column = firstSelectedColumn();
        if (column >= 0)
            m_controller.setColumnType(column, m_selectedColType->selectedSegment());
    });
    connect(m_loadImageButton, &QPushButton::clicked, this, [this] { m_controller.loadImageFromFile(); });
    connect(m_clearImageButton, &QPushButton::clicked, this, [this] { m_controller.clearImage(); });
    connect(m_validateJSONButton, &QPushButton::clicked, this,
            [this] { m_controller.validateJSON(m_jsonCellContentsText->toPlainText()); });
    connect(m_importJSONButton, &QPushButton::clicked, this, [this] { m_controller.importJSON(); });
}

void QBTSheetEditorWindowController::undoOrRedo(bool undo)
{
    // An open table editor or inspector field is committed first, so its pending text reaches the
    // sheet before the undo or redo step. Without an undo manager nothing further happens.
    endEditing();
    if (ZWUndoManager* manager = m_controller.undoManager()) {
        if (undo)
            manager->undo();
        else
            manager->redo();
    }
}

bool QBTSheetEditorWindowController::eventFilter(QObject* object, QEvent* event)
{
    // Closing stops the graph observation that showWindow starts and posts the did-close
    // notification.
    if (object == m_window && event->type() == QEvent::Close) {
        m_controller.stopObservingGraph();
        ZWNotificationCenter::defaultCenter().post(kQBTDataSheetEditorDidCloseNotification, ZWObjectRef(this));
    } else if (object == m_selectedCellContainer && event->type() == QEvent::Resize) {
        updateDisplayForSelection();
    } else if ((object == m_textCellContentsText || object == m_jsonCellContentsText) && event->type() == QEvent::FocusOut) {
        m_controller.endInspectorEdit();
    }
    // The filter never consumes an event; the close, resize or focus change still reaches its
    // widget.
    return QObject::eventFilter(object, event);
}

void QBTSheetEditorWindowController::applicationStateChanged(Qt::ApplicationState state)
{
    // Only a window hidden by losing activity is shown again, so a window the user had hidden
    // stays hidden when the application returns.
    if (state == Qt::ApplicationActive) {
        if (m_hiddenWhileInactive)
            m_window->show();
        m_hiddenWhileInactive = false;
    } else if (m_window->isVisible()) {
        m_hiddenWhileInactive = true;
        m_window->hide();
    }
}

void QBTSheetEditorWindowController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Focus is cleared so no table cell or panel field starts out taking keys.
    if (QWidget* focus = m_window->focusWidget())
        focus->clearFocus();
    m_controller.startObservingGraph();
}

void QBTSheetEditorWindowController::showDataSheet(const std::shared_ptr<QBTDataSheetNode>& sheet)
{
    setDataSheet(sheet);
    showWindow();
}

void QBTSheetEditorWindowController::setDataSheet(const std::shared_ptr<QBTDataSheetNode>& sheet)
{
    m_controller.setDataSheet(sheet);
}

bool QBTSheetEditorWindowController::isVisible() const
{
    return m_window && m_window->isVisible();
}

void QBTSheetEditorWindowController::close()
{
    if (m_window)
        m_window->close();
}

// --- the table

void QBTSheetEditorWindowController::endEditing()
{
    // Commits the table's cell editor, then takes focus from an inspector field; that field's
    // FocusOut in the event filter ends the inspector edit.
    m_table->endEditing();
    QWidget* focus = QApplication::focusWidget();
    if (focus == m_textCellContentsText || focus == m_jsonCellContentsText)
        focus->clearFocus();
}

void QBTSheetEditorWindowController::rebuildColumns(const QStringList& names, const QVariantList& widths)
{
    // While m_reloading holds, columnsDidMove and columnsDidResize ignore the header moves and
    // resizes made here, and selection changes are ignored.
    m_reloading = true;
    m_table->setSelectedColumns({});
    m_model->setColumnNames(names);
    QHeaderView* header = m_table->horizontalHeader();
    // Moves the user made are in the names now: the header shows them in their logical order.
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->visualIndex(logical) != logical)
            header->moveSection(header->visualIndex(logical), logical);
    }
    for (int column = 0; column < names.size(); ++column) {
        // A missing, zero or negative width gives the minimum. A stored 60 is raised to 100, and
        // 180.7 becomes 180.
        const double width = column < widths.size() ? widths.at(column).toDouble() : 0;
        header->resizeSection(column, width > 0 ? qMax(kMinimumColumnWidth, int(width)) : kMinimumColumnWidth);
    }
    m_reloading = false;
    reloadTable();
}

void QBTSheetEditorWindowController::reloadTable()
{
    // The selected rows are read before the reload and selected again afterwards where they still
    // exist.
    const QList<int> rows = selectedRowIndexes();
    m_reloading = true;
    m_model->reload();
    QHeaderView* vertical = m_table->verticalHeader();
    const int count = m_model->rowCount();
    for (int row = 0; row < count; ++row) {
        // Each row's height follows whether it holds a picture; it is only resized when it
        // differs.
        const int height = m_model->rowHasPicture(row) ? kPictureRowHeight : kRowHeight;
        if (vertical->sectionSize(row) != height)
            vertical->resizeSection(row, height);
    }
    QItemSelection keep;
    for (int row : rows) {
        // Each kept row is selected across all columns, from first to last; rows now past the row
        // count are dropped.
        if (row < count)
            keep.select(m_model->index(row, 0), m_model->index(row, qMax(0, m_model->columnCount() - 1)));
    }
    // When no earlier row survives, the selection is left as the reload left it.
    if (!keep.isEmpty())
        m_table->selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
    m_reloading = false;
    // Places the mark again from the controller's selected cell; a cell row past the new row count
    // shows no mark.
    updateSelectionRowView();
}

void QBTSheetEditorWindowController::reloadCell(qint64 row, qint64 column)
{
    if (row == kNoIndex || column == kNoIndex)
        return;
    m_model->reloadCell(int(row), int(column));
    const int height = m_model->rowHasPicture(int(row)) ? kPictureRowHeight : kRowHeight;
    // Setting or clearing a picture in the cell can switch the row between 44 and 24 points.
    m_table->verticalHeader()->resizeSection(int(row), height);
}

void QBTSheetEditorWindowController::selectOnlyRow(qint64 row)
{
    // The header column selection is cleared even when the row is out of range and nothing gets
    // selected.
    m_table->setSelectedColumns({});
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_table->selectRow(int(row));
}

void QBTSheetEditorWindowController::selectColumns(const QList<qint64>& columns)
{
    QList<int> shown;
    for (qint64 column : columns) {
        if (column >= 0 && column < m_model->columnCount())
            shown.append(int(column));
    }
    m_table->clearSelection();
    m_table->setSelectedColumns(shown);
    // The first requested column that is in range becomes the anchor for a later shift-click, or
    // -1 when there is none.
    m_columnAnchor = shown.isEmpty() ? -1 : shown.first();
    updateSelectionFromTable();
}

void QBTSheetEditorWindowController::editCell(qint64 row, qint64 column)
{
    if (row < 0 || row >= m_model->rowCount() || column < 0 || column >= m_model->columnCount())
        return;
    const QModelIndex index = m_model->index(int(row), int(column));
    m_table->setCurrentIndex(index);
    m_table->edit(index);
    // When the editor is a line edit, its whole text is selected so that typing replaces it.
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        field->selectAll();
}

QList<int> QBTSheetEditorWindowController::selectedRowIndexes() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Gives the lowest selected column, not the one clicked first, or -1 when there is none.
int QBTSheetEditorWindowController::firstSelectedColumn() const
{
    QList<int> columns = m_table->selectedColumns();
    if (columns.isEmpty())
        return -1;
    std::sort(columns.begin(), columns.end());
    return columns.first();
}

void QBTSheetEditorWindowController::headerSectionClicked(int section)
{
    m_table->endEditing();
    QList<int> columns = m_table->selectedColumns();
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    // Shift with an anchor selects the whole range and keeps the anchor: anchor 1 and a click on 3
    // give 1, 2, 3, and a later shift-click on 0 gives 0, 1. Control toggles the clicked column,
    // and a plain click selects only that column; both make it the anchor.
    if ((modifiers & Qt::ShiftModifier) && m_columnAnchor >= 0) {
        columns.clear();
        for (int column = qMin(m_columnAnchor, section); column <= qMax(m_columnAnchor, section); ++column)
            columns.append(column);
    } else if (modifiers & Qt::ControlModifier) {
        if (columns.contains(section))
            columns.removeAll(section);
        else
            columns.append(section);
        m_columnAnchor = section;
    } else {
        columns = {section};
        m_columnAnchor = section;
    }
    // Clearing the row selection is masked, so it does not run updateSelectionFromTable before the
    // new columns are set.
    m_reloading = true;
    m_table->clearSelection();
    m_reloading = false;
    m_table->setSelectedColumns(columns);
    updateSelectionFromTable();
}

// Turns the table's state into the controller's selected cell. A cell is chosen only when a mouse
// press leaves exactly one row selected and no header columns; its column comes from the press x.
// With unscrolled 100-point columns, a press at x 250 picks column 2. Keyboard or programmatic
// selection leaves both indexes at kNoIndex.
void QBTSheetEditorWindowController::updateSelectionFromTable()
{
    qint64 x = kNoIndex;
    qint64 y = kNoIndex;
    const QList<int> rows = selectedRowIndexes();
    const std::optional<QPointF> press = m_table->pressPoint();
    // A press that selects rows drops the header column selection.
    if (press && !rows.isEmpty())
        m_table->setSelectedColumns({});
    if (rows.size() == 1 && m_table->selectedColumns().isEmpty() && press && m_table->viewport()->rect().contains(press->toPoint())) {
        const int column = m_table->columnAt(int(press->x()));
        if (column >= 0) {
            x = column;
            y = rows.first();
        }
    }
    m_controller.setSelectedCell(x, y);
    updateSelectionRowView();
    updateDisplayForSelection();
}

void QBTSheetEditorWindowController::updateSelectionRowView()
{
    const qint64 y = m_controller.selCellY();
    // A selected cell whose row is past the model's row count shows no mark.
    m_table->setMarkedCell(y == kNoIndex || y >= m_model->rowCount() ? -1 : int(y), m_controller.selCellX());
}

void QBTSheetEditorWindowController::columnsDidMove()
{
    // Skips the moves that rebuildColumns makes itself.
    if (m_reloading)
        return;
    QHeaderView* header = m_table->horizontalHeader();
    QStringList identifiers;
    // Names are read in visual order: logicalIndex maps each shown position back to its model
    // column, and value gives an empty name for an index past the list.
    for (int visual = 0; visual < header->count(); ++visual)
        identifiers.append(m_model->columnNames().value(header->logicalIndex(visual)));
    m_controller.tableColumnsDidMove(identifiers);
    // The controller is asked to recreate the columns only when it is not already updating the
    // table and not inspecting JSON.
    if (!m_controller.inTableUpdate() && !m_controller.isInspectingJSON())
        m_controller.recreateTableColumns();
}

void QBTSheetEditorWindowController::columnsDidResize()
{
    if (m_reloading)
        return;
    QHeaderView* header = m_table->horizontalHeader();
    QVariantList widths;
    // Widths are sent in logical column order, whatever order the header shows them in.
    for (int column = 0; column < header->count(); ++column)
        widths.append(double(header->sectionSize(column)));
    m_controller.tableColumnsDidResize(widths);
}

// --- the side panel

QWidget* QBTSheetEditorWindowController::shownCellBox() const
{
    // Returns the first box that is not hidden, checked in text, image, JSON order.
    for (QWidget* box : {m_textCellBox, m_imageCellBox, m_jsonCellBox}) {
        if (!box->isHidden())
            return box;
    }
    return nullptr;
}

void QBTSheetEditorWindowController::inspectorTextChanged(QPlainTextEdit* view)
{
    // Text set by the refresh itself, and any change while the field lacks focus, is not written
    // to the cell, so only typing edits it.
    if (m_updatingDisplay || !view->hasFocus())
        return;
    m_controller.updateTextInSelectedCell(view->toPlainText());
}

void QBTSheetEditorWindowController::updateDisplayForSelection()
{
    // Nested calls return at once, so a container resize or text change during the refresh does
    // not start it again.
    if (m_updatingDisplay)
        return;
    m_updatingDisplay = true;
    const QList<int> columns = m_table->selectedColumns();
    const QStringList names = m_controller.orderedColumnNames();
    const QBTDataSheetNodePtr sheet = m_controller.dataSheet();
    m_selectedColName->setEnabled(columns.size() == 1);
    m_settingsView->show();
    // A single header-selected column wins; otherwise the selected cell's column is used, if there
    // is one.
    qint64 column = kNoIndex;
    if (columns.size() == 1)
        column = columns.first();
    else if (m_controller.selCellX() != kNoIndex)
        column = m_controller.selCellX();
    QString columnName;
    if (column != kNoIndex && column < names.size()) {
        columnName = names.at(column);
        const QString type = m_controller.typeOfColumn(column);
        // Maps the column type to a segment: image is 1, json is 2, and any other type is 0.
        const int segment = type == QLatin1String("image") ? 1 : type == QLatin1String("json") ? 2 : 0;
        if (m_selectedColType->selectedSegment() != segment)
            m_selectedColType->setSelectedSegment(segment);
    }
    // A field being typed into keeps its text; the others change only when their text does.
    if (!m_selectedColName->hasFocus() && m_selectedColName->text() != columnName)
        m_selectedColName->setText(columnName);
    m_removeColButton->setEnabled(!columns.isEmpty());
    m_selectedColType->setEnabled(columns.size() == 1);
    m_removeRowButton->setEnabled(!selectedRowIndexes().isEmpty());
    m_goBackButton->setVisible(m_controller.isInspectingJSON());

    if (sheet) {
        // The title shows the sheet name, with the inspected JSON path after a dot while
        // inspecting, escaped for rich text, and the controller's row count.
        setTextIfChanged(m_sheetInfo,
            QStringLiteral("<div style=\"line-height: 15px\"><span style=\"font-weight: bold; font-size: 10pt; "
                           "color: rgba(30, 80, 130, 0.8)\">Showing \"%1\"</span><br/><span style=\"font-size: 10pt; "
                           "color: rgba(40, 80, 120, 0.7)\">%2 rows</span></div>")
                .arg(m_controller.isInspectingJSON()
                         ? (sheet->name() + QLatin1Char('.') + m_controller.inspectedJSONPath()).toHtmlEscaped()
                         : sheet->name().toHtmlEscaped())
                .arg(m_controller.numberOfRows()));
    } else {
        setTextIfChanged(m_sheetInfo, QString());
    }

    QWidget* focused = QApplication::focusWidget();
    QWidget* shown = nullptr;
    const qint64 x = m_controller.selCellX();
    const qint64 y = m_controller.selCellY();
    // A cell box is chosen only for a selected cell inside the sheet's columns and rows; otherwise
    // no box is chosen and every unfocused box hides.
    if (sheet && x != kNoIndex && y != kNoIndex && x < names.size() && y < m_controller.numberOfRows()) {
        const QVariant value = m_controller.cellValue(y, names.at(x));
        const QString type = m_controller.typeOfColumn(x);
        if (type == QLatin1String("image")) {
            shown = m_imageCellBox;
            // Any value that is not an image gives a null pixmap, which empties the label.
            const QImage image = ZWVariantKind(value) == ZWValueKind::Image ? value.value<QImage>() : QImage();
            QPixmap picture = QPixmap::fromImage(image);
            const QSize room = m_imageCellContents->size();
            // Only larger pictures are scaled down, keeping their aspect ratio. A 400 by 200
            // picture in a 200 by 150 label becomes 200 by 100; smaller ones keep their size.
            if (!picture.isNull() && (picture.width() > room.width() || picture.height() > room.height()))
                picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            m_imageCellContents->setPixmap(picture);
        } else {
            QPlainTextEdit* view = type == QLatin1String("json") ? m_jsonCellContentsText : m_textCellContentsText;
            shown = type == QLatin1String("json") ? m_jsonCellBox : m_textCellBox;
            if (focused != view && view->toPlainText() != cellBoxText(value))
                view->setPlainText(cellBoxText(value));
        }
    }
    // The box fills the container, inset by 2 on each side and 5 more at the bottom. A 238 by 170
    // container gives a box at (2, 2), 234 by 161.
    const QRect frame = m_selectedCellContainer->rect().adjusted(2, 2, -2, -2).adjusted(0, 0, 0, -5);
    for (QWidget* box : {m_textCellBox, m_imageCellBox, m_jsonCellBox}) {
        if (box == shown) {
            box->setGeometry(frame);
            box->show();
        } else if (!box->isAncestorOf(focused)) {
            box->hide();
        }
    }
    updateSelectionRowView();
    // The settings panel is refreshed on every display update, whatever the selection.
    m_settingsView->refresh();
    m_updatingDisplay = false;
}

QObject* QBTSheetEditorWindowController::alertWindow() const
{
    return m_window;
}
