/*
 * Edits one data sheet node for a table display and for the web-service and data-slot settings,
 * and also serves as the receiver of web-service loads. Most edits follow one order: take an undo
 * snapshot of the whole sheet, change the sheet, rebuild or refresh the display if one is
 * attached, then notifyChange posts the app-patch-modified notification. Keystrokes are merged
 * into one undo step by remembering the undo manager's change serial. Double-clicking a JSON-typed
 * cell opens a read-only inspector of its rows that replaces the sheet's columns until goBack.
 * Rows travel through the clipboard as records naming a process session, a per-process document
 * serial, a sheet name and a row index, and pasting copies them out of the named open document.
 */
#include "QBTSheetEditorController.h"

#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTFragmentLayoutAndNotify.h"
#include "QBTProjectNotifications.h"
#include "QBTScriptedWebServiceNode.h"
#include "QBTSheetEditorNotifications.h"
#include "QBTSheetEditorDisplay.h"
#include "QBTSheetImageLoading.h"
#include "VivuDocumentServices.h"
#include "ZWDocumentController.h"
#include "ZWJSON.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWPropertyList.h"
#include "ZWUndoManager.h"
#include "ZWVariantKinds.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QImageReader>
#include <QUuid>
#include <nlohmann/json.hpp>

// The did-open notification is posted by setDataSheet with the sheet under "dataSheet" and the
// editor's notification object as sender.
const QString kQBTDataSheetEditorDidOpenSheetNotification = QStringLiteral("QBTDataSheetEditorDidOpenSheetNotification");
const QString kQBTDataSheetEditorDidCloseNotification = QStringLiteral("QBTDataSheetEditorDidCloseNotification");
const QString kQBTDataSheetDragDataType = QStringLiteral("QBTDataSheetDragDataType");

namespace {
// The general clipboard, when the application has one (not in a command-line run).
QClipboard* generalClipboard()
{
    // Only a QGuiApplication has a clipboard. In a QCoreApplication run this is null, so copying
    // returns false and pasting does nothing.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// Column types are stored as these texts. Text is also the fallback when a column has no type or
// an empty one.
const QString kTextType = QStringLiteral("text");
const QString kImageType = QStringLiteral("image");
const QString kJSONType = QStringLiteral("json");
const QString kOk = QStringLiteral("Ok");
// The key under which the changed sheet travels in app-patch notifications. appPatchWasModified
// compares it with the shown sheet.
const QString kModifiedNode = QStringLiteral("modifiedNode");
// The largest JSON file an import reads.
constexpr qint64 kMaximumJSONFileSize = 64 * 1024 * 1024;

// Null when the sheet's owner is not an app patch. documentOf, postChange and the block and slot
// lists all go through this.
QBTAppPatch* graphOf(const QBTDataSheetNode& sheet)
{
    return dynamic_cast<QBTAppPatch*>(sheet.owner());
}

// Replaces every row of the sheet by `rows` (the same cells in new rows) and finds the columns again.
void setRows(QBTDataSheetNode& sheet, const QList<QBTSheetRowPtr>& rows)
{
    // Only the cell dictionaries are passed on, so the sheet builds new row objects and infers its
    // columns again. Row pointers held before the call no longer belong to the sheet.
    QVariantList cells;
    cells.reserve(rows.size());
    for (const QBTSheetRowPtr& row : rows)
        cells.append(row->dictionary());
    sheet.parseRowsFromJSONArray(cells);
}

// Null for a sheet outside a document. undoManagerOf then returns null and no undo is recorded.
QBTDocument* documentOf(const QBTDataSheetNode& sheet)
{
    QBTAppPatch* graph = graphOf(sheet);
    return graph ? dynamic_cast<QBTDocument*>(graph->document()) : nullptr;
}

// Decides whether changing a column's type needs a warning. A missing value and empty text count
// as no data, while anything else counts, including the number 0 and the text "0".
bool holdsData(const QVariant& value)
{
    const ZWValueKind kind = ZWVariantKind(value);
    if (kind == ZWValueKind::None)
        return false;
    return kind != ZWValueKind::Text || !value.toString().isEmpty();
}
} // namespace

QBTSheetEditorController::QBTSheetEditorController() = default;
QBTSheetEditorController::~QBTSheetEditorController() = default;

// Lets a host give its own sender for notifications. Otherwise the editor itself is the sender.
ZWObjectRef QBTSheetEditorController::notificationObject() const
{
    return m_notificationObject ? m_notificationObject : ZWObjectRef(this);
}

// --- showing a sheet

void QBTSheetEditorController::setDataSheet(const QBTDataSheetNodePtr& sheet)
{
    // Any edit in progress is ended while the old sheet is still current, before the switch.
    if (m_display)
        m_display->endEditing();
    // Leaving the inspector, and forgetting the typing serial, makes the first keystroke on the
    // new sheet record its own undo step.
    stopInspectingJSON();
    m_typingStepSerial.reset();
    m_dataSheet = sheet;
    // Besides rebuilding the table, this fills an empty user column order from the inferred column
    // names.
    recreateTableColumns();
    if (m_display) {
        m_display->reloadTable();
        m_display->updateDisplayForSelection();
    }
    // Clearing the sheet with null posts nothing.
    if (sheet)
        ZWNotificationCenter::defaultCenter().post(kQBTDataSheetEditorDidOpenSheetNotification, notificationObject(),
                                                   {{QStringLiteral("dataSheet"), ZWVariant(sheet)}});
}

void QBTSheetEditorController::stopInspectingJSON()
{
    m_inspectedJSONObject = QVariant();
    m_inspectedJSONData.clear();
    m_inspectedJSONPath = QStringLiteral("");
}

// No check is made here, and kNoIndex marks no selection. Readers of the selection test the bounds
// themselves.
void QBTSheetEditorController::setSelectedCell(qint64 x, qint64 y)
{
    m_selCellX = x;
    m_selCellY = y;
}

// While inspecting, the inspected JSON's column names apply. Otherwise the user order is used,
// falling back to the inferred names when the user order is empty.
QStringList QBTSheetEditorController::orderedColumnNames() const
{
    if (isInspectingJSON())
        return m_inspectedJSONData.value(QStringLiteral("colNames")).toStringList();
    if (!m_dataSheet)
        return {};
    const QStringList order = m_dataSheet->userOrderedColumnNames();
    return order.isEmpty() ? m_dataSheet->columnNames() : order;
}

// An out-of-range index gives a null string. Callers test isNull rather than isEmpty to detect
// that case.
QString QBTSheetEditorController::nameOfColumn(qint64 column) const
{
    const QStringList names = orderedColumnNames();
    return column >= 0 && column < names.size() ? names.at(column) : QString();
}

// A column without a type, or an unknown index, reads as text.
QString QBTSheetEditorController::typeOfColumn(qint64 column) const
{
    const QString name = nameOfColumn(column);
    if (isInspectingJSON()) {
        const QString type = m_inspectedJSONData.value(QStringLiteral("colTypes")).toMap().value(name).toString();
        return type.isEmpty() ? kTextType : type;
    }
    if (name.isNull() || !m_dataSheet)
        return kTextType;
    const QString type = m_dataSheet->typeForColumnNamed(name);
    return type.isEmpty() ? kTextType : type;
}

qint64 QBTSheetEditorController::numberOfRows() const
{
    if (isInspectingJSON())
        return m_inspectedJSONData.value(QStringLiteral("rows")).toList().size();
    return m_dataSheet ? m_dataSheet->numberOfRows() : 0;
}

// m_inTableUpdate tells tableColumnsDidMove and tableColumnsDidResize to ignore the column moves
// and resizes that rebuilding the display reports. Without it, a half-built header would be
// written back into the sheet's order and widths.
void QBTSheetEditorController::recreateTableColumns()
{
    if (m_display)
        m_display->reloadTable();
    m_inTableUpdate = true;
    if (isInspectingJSON()) {
        // The inspected JSON's columns keep no widths or order of their own.
        if (m_display)
            m_display->rebuildColumns(orderedColumnNames(), {});
        m_inTableUpdate = false;
        return;
    }
    // The first rebuild for a sheet writes its inferred column names into the sheet as the user
    // order, without an undo step.
    if (m_dataSheet && m_dataSheet->userOrderedColumnNames().isEmpty())
        m_dataSheet->setUserOrderedColumnNames(m_dataSheet->columnNames());
    if (m_display) {
        if (!m_dataSheet)
            m_display->rebuildColumns({}, {});
        else
            m_display->rebuildColumns(m_dataSheet->userOrderedColumnNames(), m_dataSheet->userColumnWidths());
    }
    m_inTableUpdate = false;
}

// Used after row edits that can add or remove columns, so the header is rebuilt and not just
// reloaded.
void QBTSheetEditorController::rowsDidChange()
{
    recreateTableColumns();
    if (m_display)
        m_display->updateDisplayForSelection();
    notifyChange();
}

void QBTSheetEditorController::refresh()
{
    if (!m_display)
        return;
    m_display->reloadTable();
    m_display->updateDisplayForSelection();
}

// --- undo

QBTSheetEditorController::Snapshot QBTSheetEditorController::snapshotOf(const QBTDataSheetNode& sheet)
{
    // Row pointers are captured, not cell copies. That works because edits replace row objects
    // rather than changing them in place.
    return {sheet.sheetRows(), sheet.userOrderedColumnNames(), sheet.userColumnWidths(), sheet.columnTypes()};
}

ZWUndoManager* QBTSheetEditorController::undoManagerOf(const QBTDataSheetNode& sheet)
{
    QBTDocument* document = documentOf(sheet);
    return document ? document->undoManager() : nullptr;
}

// Swaps the saved state in and registers the current state as the inverse under the same name, so
// undo and redo alternate. The weak pointer keeps the undo stack from holding the sheet alive.
// Once the sheet is gone, nothing happens and no redo is recorded.
void QBTSheetEditorController::restore(const std::weak_ptr<QBTDataSheetNode>& weakSheet, const Snapshot& snapshot,
                                       const QString& name)
{
    const QBTDataSheetNodePtr sheet = weakSheet.lock();
    if (!sheet)
        return;
    const Snapshot current = snapshotOf(*sheet);
    // Rows go in first because setRows infers columns again. Order, widths and types are then
    // applied on top of what inference produced.
    setRows(*sheet, snapshot.rows);
    sheet->setUserOrderedColumnNames(snapshot.order);
    sheet->setUserColumnWidths(snapshot.widths);
    sheet->setColumnTypes(snapshot.types);
    if (ZWUndoManager* undo = undoManagerOf(*sheet)) {
        undo->registerUndo(ZWObjectRef(sheet), [weakSheet, current, name](const QVariant&) { restore(weakSheet, current, name); });
        undo->setActionName(name);
    }
    // outsideEditor is true so that every editor showing this sheet rebuilds its table through
    // appPatchWasModified. Editor-made changes leave that flag out.
    postChange(*sheet, QVariant(), true);
}

// Called before a change, so the snapshot is the state to return to. Without an undo manager the
// caller still makes the change, with nothing to undo it.
void QBTSheetEditorController::registerUndo(const QString& actionName)
{
    // Any undoable action ends the current typing run, so later keystrokes start a new step.
    m_typingStepSerial.reset();
    if (!m_dataSheet)
        return;
    ZWUndoManager* undo = undoManagerOf(*m_dataSheet);
    if (!undo)
        return;
    const std::weak_ptr<QBTDataSheetNode> weakSheet = m_dataSheet;
    const Snapshot before = snapshotOf(*m_dataSheet);
    undo->registerUndo(ZWObjectRef(m_dataSheet),
                       [weakSheet, before, actionName](const QVariant&) { restore(weakSheet, before, actionName); });
    undo->setActionName(actionName);
}

// Merges keystrokes into one "Edit Cell" step. The first keystroke registers the undo and stores
// the manager's change serial, say 7. Later keystrokes return early while the manager still
// reports 7. Once it reports another value, the next keystroke records a new step.
void QBTSheetEditorController::registerTypingUndo()
{
    ZWUndoManager* undo = m_dataSheet ? undoManagerOf(*m_dataSheet) : nullptr;
    if (undo && m_typingStepSerial && *m_typingStepSerial == undo->changeSerial())
        return;
    registerUndo(QStringLiteral("Edit Cell"));
    // Read after registerUndo, which resets the serial, so the stored value is the one that
    // follows this registration.
    if (undo)
        m_typingStepSerial = undo->changeSerial();
}

// --- notifying

void QBTSheetEditorController::postChange(QBTDataSheetNode& sheet, const QVariant& sender, bool outsideEditor)
{
    // Always posts the app-patch notification with the node. Then it either lays out the screen
    // being edited, passing the sender along, or, with no such screen, posts a patch-modified
    // notification carrying the sender when one is given.
    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    QBTAppPatch* graph = graphOf(sheet);
    QVariantMap info{{kModifiedNode, ZWVariant(sheet.sharedAs<QBTDataSheetNode>())}};
    if (outsideEditor)
        info.insert(QStringLiteral("modifiedOutsideEditor"), true);
    center.post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph), info);
    QBTDocument* document = documentOf(sheet);
    QBTFragment* screen = document ? document->fragmentInEditing() : nullptr;
    if (screen) {
        QBTPerformClipLayoutAndNotify(*screen, sender, std::nullopt);
    } else {
        QVariantMap screenInfo;
        if (sender.isValid())
            screenInfo.insert(QStringLiteral("sender"), sender);
        center.post(kQBTDocumentPatchWasModifiedNotification, nullptr, screenInfo);
    }
}

void QBTSheetEditorController::notifyChange()
{
    if (!m_dataSheet)
        return;
    // No "modifiedOutsideEditor" flag is sent, so appPatchWasModified ignores this editor's own
    // changes and the table is not rebuilt twice.
    postChange(*m_dataSheet, QVariant::fromValue(notificationObject()), false);
    // Changes the undo manager did not record are counted by hand.
    QBTDocument* document = documentOf(*m_dataSheet);
    // This dereferences the document's undo manager without a null test, so a sheet with a
    // document is expected to have one.
    if (document && !document->undoManager()->isUndoRegistrationEnabled())
        document->updateChangeCount(ZWDocumentChangeType::Done);
}

// --- rows

void QBTSheetEditorController::addRow()
{
    // Without a sheet nothing happens. A sheet with no user column order gets an alert instead of
    // a row.
    if (!m_dataSheet)
        return;
    if (m_dataSheet->userOrderedColumnNames().isEmpty()) {
        ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, QStringLiteral("Can't create row without columns."),
                                        QStringLiteral("There are currently no columns. A row can't be completely empty. "
                                                       "Create a new column first, then try again."),
                                        {kOk}, alertWindow());
        return;
    }
    registerUndo(QStringLiteral("Add Row"));
    // The new row starts with no cells.
    auto row = std::make_shared<QBTSheetRow>(QVariantMap());
    // The row goes below the selected row, or at the end. With 5 rows, selection row 2 gives index
    // 3, and no selection or row 5 gives index 5.
    qint64 index = m_dataSheet->numberOfRows();
    if (m_selCellY != kNoIndex && m_selCellY < m_dataSheet->numberOfRows())
        index = m_selCellY + 1;
    m_dataSheet->insertSheetRow(row, index);
    if (m_display) {
        m_display->reloadTable();
        m_display->selectOnlyRow(index);
        // Selecting the new row and starting an edit in column 0 lets the user type into it at
        // once.
        m_display->editCell(index, 0);
    }
    notifyChange();
}

void QBTSheetEditorController::deleteRows(const QList<qint64>& rowIndexes)
{
    if (!m_dataSheet)
        return;
    // Indexes out of range are ignored. Rows are then matched by pointer, so repeated indexes
    // remove a row only once and the kept rows keep their order.
    QList<QBTSheetRowPtr> doomed;
    const QList<QBTSheetRowPtr>& rows = m_dataSheet->sheetRows();
    for (qint64 index : rowIndexes) {
        if (index >= 0 && index < rows.size())
            doomed.append(rows.at(index));
    }
    if (doomed.isEmpty())
        return;
    // The singular name is used only when exactly one valid index was given.
    registerUndo(doomed.size() == 1 ? QStringLiteral("Delete Row") : QStringLiteral("Delete Rows"));
    QList<QBTSheetRowPtr> kept;
    kept.reserve(rows.size());
    for (const QBTSheetRowPtr& row : rows) {
        if (!doomed.contains(row))
            kept.append(row);
    }
    setRows(*m_dataSheet, kept);
    rowsDidChange();
}

// --- columns

bool QBTSheetEditorController::columnNameIsTaken(const QString& name, const QString& except) const
{
    // A name counts as taken when it matches, ignoring case, any inferred name, ordered name or
    // typed name other than except. except is compared exactly, so renaming "Name" to "name" is
    // allowed. The caller must have a sheet.
    QStringList names = m_dataSheet->columnNames() + m_dataSheet->userOrderedColumnNames();
    names += m_dataSheet->columnTypes().keys();
    for (const QString& existing : std::as_const(names)) {
        if (existing != except && existing.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Does nothing without a sheet. Otherwise adds a text column placed last in the user order, then
// selects it.
void QBTSheetEditorController::addColumn()
{
    if (!m_dataSheet)
        return;
    // The first free name from the column count + 1 upward.
    qint64 number = m_dataSheet->numberOfColumns() + 1;
    // With 3 columns the search starts at "column4" and moves to "column5" if that name, in any
    // case, is already used.
    QString name = QStringLiteral("column%1").arg(number);
    while (columnNameIsTaken(name, QString()))
        name = QStringLiteral("column%1").arg(++number);
    ZWLog(QStringLiteral("adding column '%@', rows %ld"), name, m_dataSheet->numberOfRows());
    registerUndo(QStringLiteral("Add Column"));
    QStringList order = orderedColumnNames();
    // The column is given an empty text cell in the first row only, and the columns are then
    // inferred again from the rows.
    if (m_dataSheet->numberOfRows() > 0) {
        const QBTSheetRowPtr first = m_dataSheet->sheetRows().first();
        QVariantMap cells = first->dictionary();
        cells.insert(name, QStringLiteral(""));
        m_dataSheet->replaceSheetRow(first, std::make_shared<QBTSheetRow>(cells));
        m_dataSheet->inferColumnsFromData();
    } else {
        // A sheet with no rows gets a new row holding only the new column's empty cell. Adding a
        // column therefore also adds a row.
        m_dataSheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{name, QStringLiteral("")}}));
    }
    // Removing the name first keeps it from appearing twice if inference already put it in the
    // order.
    order.removeAll(name);
    order.append(name);
    ZWLog(QStringLiteral("setting ordered columns: %@"), order);
    m_dataSheet->setUserOrderedColumnNames(order);
    recreateTableColumns();
    // The type is set after the rebuild.
    m_dataSheet->setTypeForColumnNamed(kTextType, name);
    if (m_display) {
        m_display->reloadTable();
        // The new column is the last one in the order.
        m_display->selectColumns({order.size() - 1});
    }
    notifyChange();
}

void QBTSheetEditorController::deleteColumns(const QList<qint64>& columns)
{
    if (!m_dataSheet)
        return;
    // Ending the edit first keeps a cell being edited from writing into a column that is about to
    // disappear.
    if (m_display)
        m_display->endEditing();
    // Indexes refer to the displayed order. Out-of-range and repeated indexes are dropped.
    const QStringList order = orderedColumnNames();
    QStringList doomed;
    for (qint64 column : columns) {
        if (column >= 0 && column < order.size() && !doomed.contains(order.at(column)))
            doomed.append(order.at(column));
    }
    if (doomed.isEmpty())
        return;
    QStringList newOrder = order;
    for (const QString& name : std::as_const(doomed))
        newOrder.removeAll(name);
    ZWLog(QStringLiteral("%s -- removing '%@', new column names will be: %@"), ZW_METHOD_NAME, doomed.join(QStringLiteral("', '")),
          newOrder);
    registerUndo(doomed.size() == 1 ? QStringLiteral("Delete Column") : QStringLiteral("Delete Columns"));
    QList<QBTSheetRowPtr> rows;
    rows.reserve(m_dataSheet->numberOfRows());
    // Rows without any of the removed cells are kept as the same objects. Changed rows become new
    // objects, which leaves undo snapshots intact.
    for (const QBTSheetRowPtr& row : m_dataSheet->sheetRows()) {
        QVariantMap cells = row->dictionary();
        bool changed = false;
        for (const QString& name : std::as_const(doomed))
            changed |= cells.remove(name) > 0;
        rows.append(changed ? std::make_shared<QBTSheetRow>(cells) : row);
    }
    QVariantMap types = m_dataSheet->columnTypes();
    for (const QString& name : std::as_const(doomed))
        types.remove(name);
    m_dataSheet->setColumnTypes(types);
    setRows(*m_dataSheet, rows);
    m_dataSheet->setUserOrderedColumnNames(newOrder);
    recreateTableColumns();
    // Indexes still inside the shorter order stay selected. With 4 columns, deleting [1] selects
    // the column that moved into slot 1, while deleting [3] selects nothing.
    if (m_display) {
        QList<qint64> still;
        for (qint64 column : columns) {
            if (column >= 0 && column < newOrder.size())
                still.append(column);
        }
        m_display->selectColumns(still);
        m_display->updateDisplayForSelection();
    }
    notifyChange();
}

void QBTSheetEditorController::renameColumn(qint64 column, const QString& newName)
{
    if (!m_dataSheet)
        return;
    if (m_display)
        m_display->endEditing();
    // An empty new name, an unknown column or an unchanged name only rebuilds the header, so the
    // edited header text goes back to the old name.
    const QString oldName = nameOfColumn(column);
    if (newName.isEmpty() || oldName.isNull() || newName == oldName) {
        // Nothing to rename: the header shows the old name again.
        recreateTableColumns();
        if (m_display && !oldName.isNull())
            m_display->selectColumns({column});
        return;
    }
    if (columnNameIsTaken(newName, oldName)) {
        ZWPrompter::current()->runAlert(ZWAlertStyle::Informational,
                                        ZWFormat(QStringLiteral("A column named \"%@\" already exists."), newName), QString(),
                                        {kOk}, alertWindow());
        recreateTableColumns();
        if (m_display)
            m_display->selectColumns({column});
        return;
    }
    QStringList order = orderedColumnNames();
    // column is in range here because nameOfColumn returned a non-null name for it.
    order[column] = newName;
    ZWLog(QStringLiteral("%s -- renaming '%@' to '%@', new column names will be: %@"), ZW_METHOD_NAME, oldName, newName, order);
    registerUndo(QStringLiteral("Rename Column"));
    // The type moves to the new name. A column without a type gets none under the new name either.
    const QString type = m_dataSheet->typeForColumnNamed(oldName);
    QVariantMap types = m_dataSheet->columnTypes();
    types.remove(oldName);
    if (!type.isEmpty())
        types.insert(newName, type);
    m_dataSheet->setColumnTypes(types);
    QList<QBTSheetRowPtr> rows;
    rows.reserve(m_dataSheet->numberOfRows());
    for (const QBTSheetRowPtr& row : m_dataSheet->sheetRows()) {
        QVariantMap cells = row->dictionary();
        if (!cells.contains(oldName)) {
            rows.append(row);
            continue;
        }
        // The cell's value moves under the new key unchanged. Rows without the old key are kept as
        // they are.
        cells.insert(newName, cells.take(oldName));
        rows.append(std::make_shared<QBTSheetRow>(cells));
    }
    setRows(*m_dataSheet, rows);
    m_dataSheet->setUserOrderedColumnNames(order);
    ZWLog(QStringLiteral("colnames set: %@"), order);
    recreateTableColumns();
    if (m_display) {
        m_display->selectColumns({column});
        m_display->updateDisplayForSelection();
    }
    notifyChange();
}

// Does nothing without a sheet, and only logs for an unknown column index.
void QBTSheetEditorController::setColumnType(qint64 column, int segment)
{
    if (!m_dataSheet)
        return;
    const QString name = nameOfColumn(column);
    if (name.isNull()) {
        ZWLog(QStringLiteral("** %s: no column name for col index %ld"), ZW_METHOD_NAME, column);
        return;
    }
    ZWLog(QStringLiteral("setting type for col %@"), name);
    // Segment 2 gives json, 1 gives image, and any other value, 0 included, gives text.
    const QString type = segment == 2 ? kJSONType : segment == 1 ? kImageType : kTextType;
    bool hasData = false;
    // The search stops at the first row whose cell in this column holds data as holdsData defines
    // it.
    for (const QBTSheetRowPtr& row : m_dataSheet->sheetRows()) {
        const QVariant value = row->valueForColumnNamed(name);
        if (holdsData(value)) {
            ZWLog(QStringLiteral("'%@': found data: %@, %@"), name, value, QString::fromLatin1(value.typeName()));
            hasData = true;
            break;
        }
    }
    if (hasData) {
        const int answer = ZWPrompter::current()->runAlert(
            ZWAlertStyle::Warning, QStringLiteral("Are you sure you want to change this type? Existing data will be lost."),
            QStringLiteral("There is already data in this column. If you change the column's type, the existing data will "
                           "be removed."),
            {QStringLiteral("Yes, Change Type"), QStringLiteral("Cancel")}, alertWindow());
        // Answer 0 is the first button, "Yes, Change Type". Cancel only restores the display of
        // the selection.
        if (answer != 0) {
            if (m_display)
                m_display->updateDisplayForSelection();
            return;
        }
    }
    registerUndo(QStringLiteral("Change Column Type"));
    m_dataSheet->setTypeForColumnNamed(type, name);
    refresh();
    notifyChange();
}

// --- cell text

bool QBTSheetEditorController::replaceCellValue(qint64 rowIndex, const QString& column, const QVariant& value)
{
    // A precondition is a sheet and a valid rowIndex, which every caller checks first. An invalid
    // value removes the cell. It returns false, and leaves the row alone, when the same value is
    // already there or the cell to remove is absent.
    const QBTSheetRowPtr row = m_dataSheet->sheetRows().at(rowIndex);
    QVariantMap cells = row->dictionary();
    if (value.isValid()) {
        if (cells.contains(column) && cells.value(column) == value)
            return false;
        cells.insert(column, value);
    } else if (cells.remove(column) == 0) {
        return false;
    }
    // The row is replaced by a new object rather than changed in place, so undo snapshots keep the
    // old cells.
    m_dataSheet->replaceSheetRow(row, std::make_shared<QBTSheetRow>(cells));
    return true;
}

void QBTSheetEditorController::cellTextDidChange(qint64 row, const QString& columnId, const QString& text)
{
    // The inspected JSON is read-only.
    if (!m_dataSheet || isInspectingJSON())
        return;
    // A column id missing from the order sets the selected column to kNoIndex, and
    // updateTextInSelectedCell then logs and stops.
    const qint64 column = orderedColumnNames().indexOf(columnId);
    if (column != m_selCellX || row != m_selCellY) {
        m_selCellX = column < 0 ? kNoIndex : column;
        m_selCellY = row;
    }
    // This runs on each keystroke and does not notify. The notification waits for endCellEdit.
    updateTextInSelectedCell(text);
}

void QBTSheetEditorController::endCellEdit(qint64 row, const QString& columnId, const QString& text)
{
    // The inspected JSON is read-only.
    if (!m_dataSheet || isInspectingJSON())
        return;
    if (row < 0 || row >= m_dataSheet->numberOfRows()) {
        ZWLog(QStringLiteral("** %s: no such row: %ld"), ZW_METHOD_NAME, row);
        return;
    }
    // This is read before registerTypingUndo and the reset below clear the serial. It records
    // whether keystrokes already changed the sheet during this edit.
    const bool typed = m_typingStepSerial.has_value();
    const QBTSheetRowPtr before = m_dataSheet->sheetRows().at(row);
    const QVariant old = before->valueForExactKey(columnId);
    // An edit that ends on the stored text adds no undo step. For example, typing "ab" keystroke
    // by keystroke has already stored "ab", so the final "ab" registers nothing, changed is false
    // and typed is true, and exactly one notification goes out.
    if (!(old.isValid() && old == QVariant(text)))
        registerTypingUndo();
    const bool changed = replaceCellValue(row, columnId, text);
    // The reset here makes the next edit start a new undo step.
    m_typingStepSerial.reset();
    if (m_display)
        m_display->updateDisplayForSelection();
    if (changed || typed)
        notifyChange();
}

// Logs under the caller's method name when the selected column index has no name, and returns the
// null name.
QString QBTSheetEditorController::selectedColumnName(const QString& method) const
{
    const QString name = nameOfColumn(m_selCellX);
    if (name.isNull())
        ZWLog(QStringLiteral("** %s: no column name for col index %ld"), method, m_selCellX);
    return name;
}

QObject* QBTSheetEditorController::alertWindow() const
{
    return m_display ? m_display->alertWindow() : nullptr;
}

// A cancelled panel and an empty path both give nullopt.
std::optional<QString> QBTSheetEditorController::runOpenPanel(const QStringList& types) const
{
    ZWOpenPanelOptions options;
    options.allowedFileTypes = types;
    options.window = alertWindow();
    const std::optional<QString> path = ZWPrompter::current()->runOpenPanel(options);
    return path && !path->isEmpty() ? path : std::nullopt;
}

void QBTSheetEditorController::updateTextInSelectedCell(const QString& text)
{
    // The inspected JSON is read-only.
    if (!m_dataSheet || isInspectingJSON())
        return;
    // Stops when no column is selected or the selected row is out of range.
    const QString name = selectedColumnName(ZW_METHOD_NAME);
    if (name.isNull())
        return;
    if (m_selCellY < 0 || m_selCellY >= m_dataSheet->numberOfRows()) {
        ZWLog(QStringLiteral("** %s: row index %ld is out of bounds (%ld)"), ZW_METHOD_NAME, m_selCellY,
              m_dataSheet->numberOfRows());
        return;
    }
    const QVariant old = m_dataSheet->sheetRows().at(m_selCellY)->valueForExactKey(name);
    if (old.isValid() && old == QVariant(text))
        return;
    registerTypingUndo();
    // A null text is stored as an empty string. The caller has already registered or merged into
    // the typing undo step.
    replaceCellValue(m_selCellY, name, text.isNull() ? QStringLiteral("") : text);
    if (m_display)
        m_display->updateDisplayForSelection();
}

void QBTSheetEditorController::endInspectorEdit()
{
    if (!m_dataSheet)
        return;
    // Ends a typing run made through the inspector field. It notifies only if that run changed the
    // sheet, because the keystrokes themselves did not notify.
    const bool typed = m_typingStepSerial.has_value();
    m_typingStepSerial.reset();
    if (m_display)
        m_display->reloadCell(m_selCellY, m_selCellX);
    if (typed)
        notifyChange();
}

// --- images

void QBTSheetEditorController::loadImageFromFile()
{
    // Does nothing without a sheet or a selected column.
    if (!m_dataSheet)
        return;
    const QString name = selectedColumnName(ZW_METHOD_NAME);
    if (name.isNull())
        return;
    const std::optional<QString> path = runOpenPanel({QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")});
    if (!path)
        return;
    QImageReader reader(*path);
    const QImage image = reader.read();
    // The selection is checked again after the panel, and an unreadable image changes nothing. The
    // cell then holds the decoded QImage, not the file path.
    if (image.isNull() || m_selCellY < 0 || m_selCellY >= m_dataSheet->numberOfRows())
        return;
    registerUndo(QStringLiteral("Set Image"));
    replaceCellValue(m_selCellY, name, image);
    ZWLog(QStringLiteral("did set image at %ld, %ld (colname %@)"), m_selCellX, m_selCellY, name);
    refresh();
    notifyChange();
}

void QBTSheetEditorController::clearImage()
{
    if (!m_dataSheet)
        return;
    const QString name = selectedColumnName(ZW_METHOD_NAME);
    if (name.isNull())
        return;
    // Only a cell that exists is cleared, so clearing an empty cell leaves no undo step.
    if (m_selCellY < 0 || m_selCellY >= m_dataSheet->numberOfRows() ||
        !m_dataSheet->sheetRows().at(m_selCellY)->dictionary().contains(name))
        return;
    registerUndo(QStringLiteral("Clear Image"));
    // An invalid QVariant makes replaceCellValue remove the cell.
    replaceCellValue(m_selCellY, name, QVariant());
    refresh();
    notifyChange();
}

// --- JSON

void QBTSheetEditorController::validateJSON(const QString& text)
{
    // Shows an alert in both cases. For invalid JSON the detail comes from the error's debug
    // description.
    ZWError error;
    const bool valid = ZWOrderedJSONFromText(text.toUtf8(), &error).has_value();
    QObject* window = alertWindow();
    if (valid)
        ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, QStringLiteral("All good!"),
                                        QStringLiteral("This is valid JSON."), {kOk}, window);
    else
        ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, QStringLiteral("The JSON text contains errors:"),
                                        error.userInfo.value(kZWDebugDescriptionErrorKey).toString(), {kOk}, window);
}

void QBTSheetEditorController::importJSON()
{
    if (!m_dataSheet)
        return;
    // Does nothing without a sheet or when the open panel is cancelled.
    const std::optional<QString> path = runOpenPanel({QStringLiteral("json")});
    if (!path)
        return;
    importJSONFile(*path);
}

void QBTSheetEditorController::importJSONFile(const QString& path)
{
    QObject* window = alertWindow();
    QFile file(path);
    QByteArray data;
    QString failure;
    // A missing file, a directory or an unopenable file fails with the file's own error text, or
    // with a generic text when that is empty.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        failure = file.errorString().isEmpty() ? QStringLiteral("The file is not a readable file.") : file.errorString();
    else if (file.size() > kMaximumJSONFileSize)
        failure = QStringLiteral("The file is larger than 64 MB.");
    else
        data = file.read(kMaximumJSONFileSize + 1);
    if (failure.isEmpty() && data.size() > kMaximumJSONFileSize)
        failure = QStringLiteral("The file is larger than 64 MB.");
    if (!failure.isEmpty()) {
        ZWPrompter::current()->presentError(
            ZWError(kQBTErrorDomain, 0, ZWFormat(QStringLiteral("The file \"%@\" could not be read."), QFileInfo(path).fileName()),
                    {{QStringLiteral("NSLocalizedRecoverySuggestion"), failure}, {QStringLiteral("path"), path}}),
            window);
        return;
    }
    ZWError error;
    const std::optional<nlohmann::ordered_json> json = ZWOrderedJSONFromText(data, &error);
    ZWLog(QStringLiteral("%s -- error %@ -- data count: %ld"), ZW_METHOD_NAME, error.description,
          json ? qint64(json->is_array() ? json->size() : 1) : 0);
    if (!json) {
        ZWPrompter::current()->presentError(error, window);
        return;
    }
    qsizetype skipped = 0;
    // Elements that are not objects are skipped and counted, and the import goes on with the
    // remaining rows.
    const QBTSheetRows rows = QBTSheetRowData::parseRowDataFromJSONObject(*json, &skipped);
    if (skipped > 0)
        ZWLog(QStringLiteral("%s -- skipped %ld elements that are not objects"), ZW_METHOD_NAME, qint64(skipped));
    applyRowDataLoadingImages(rows);
}

void QBTSheetEditorController::applyRowDataLoadingImages(const QBTSheetRows& rows)
{
    // URLs that are not loadable are only logged, and the rows are applied without an image for
    // them.
    QStringList urls;
    for (const QString& url : QBTSheetRowData::imageURLs(rows)) {
        if (QBTSheetRowData::isLoadableImageURL(url))
            urls.append(url);
        else
            ZWLog(QStringLiteral("** could not load data sheet image from url: %@"), url);
    }
    // With nothing to load, or no image loader, the rows are applied at once.
    if (urls.isEmpty() || !m_imageLoader) {
        applyRowData(rows);
        return;
    }
    const std::weak_ptr<QBTDataSheetNode> target = m_dataSheet;
    // The weak pointer and the comparison with the current sheet keep late images from landing in
    // a sheet the editor no longer shows.
    m_imageLoader->loadImages(urls, [this, target, rows](std::optional<QHash<QString, QImage>> images) {
        // The user cancelled, or the editor moved on to another sheet.
        if (!images || target.lock() != m_dataSheet)
            return;
        applyRowData(rows, *images);
    });
}

// Alerts only when presentsAlerts is set. Otherwise it logs, which lets editors without a window
// report too.
void QBTSheetEditorController::report(const QString& message, const QString& information, bool warning) const
{
    if (presentsAlerts()) {
        ZWPrompter::current()->runAlert(warning ? ZWAlertStyle::Warning : ZWAlertStyle::Informational, message,
                                        information, {kOk}, alertWindow());
        return;
    }
    ZWLog(QStringLiteral("** data sheet '%@': %@ %@"), m_dataSheet ? m_dataSheet->name() : QString(), message,
          information);
}

void QBTSheetEditorController::scriptedWebServiceDidReadDataSheet(QBTDataSheetWebService&,
                                                                   const std::optional<ZWError>& error,
                                                                   const std::optional<QBTSheetRows>& rowData)
{
    ZWLog(QStringLiteral("%s -- error %@ -- data count: %ld"), ZW_METHOD_NAME,
          error ? error->description : QStringLiteral("(null)"), rowData ? qint64(rowData->size()) : qint64(0));
    // Results arriving after the sheet was cleared are dropped.
    if (!m_dataSheet)
        return;
    if (error) {
        report(QStringLiteral("Could not load data from the web service."), error->description, true);
        return;
    }
    if (!rowData || rowData->isEmpty()) {
        report(QStringLiteral("The web service didn't return any data."),
               QStringLiteral("The data rows array returned from the service is empty."));
        return;
    }
    QBTSheetRows rows = *rowData;
    // Larger results keep only their first kMaximumLoadedRows rows, and the cut is reported.
    if (rows.size() > kMaximumLoadedRows) {
        report(QStringLiteral("Data returned from web service is too large for display."),
               QStringLiteral("The loaded data object contains more than 100 rows. "
                              "For display purposes, it will be limited to 100."));
        rows = rows.mid(0, kMaximumLoadedRows);
    }
    // An empty first row aborts the load, because columns and types are taken from the first row.
    if (rows.first().isEmpty()) {
        report(QStringLiteral("The web service returned data rows, but the first row is empty."),
               QStringLiteral("This could be an error in the plugin that parses the data "
                              "(perhaps the data format has changed)."));
        return;
    }
    applyRowDataLoadingImages(rows);
}

std::shared_ptr<QBTDataSheetLoadDelegate> QBTSheetEditorController::webServiceLoadDelegate(QBTDataSheetNode& sheet)
{
    // A separate editor with no display for the given sheet.
    auto editor = std::make_shared<QBTSheetEditorController>();
    editor->setDataSheet(sheet.sharedAs<QBTDataSheetNode>());
    return editor;
}

namespace {
// One load an editor started: its rows go to the sheet it was started for, through the editor while
// it still shows that sheet, else through an editor of that sheet alone.
class SheetEditorWebServiceLoad : public QBTDataSheetLoadDelegate {
public:
    // The editor is held through a weak pointer to a pointer. Once that expires, rows are routed
    // through a temporary editor.
    SheetEditorWebServiceLoad(const QBTDataSheetNodePtr& sheet, std::weak_ptr<QBTSheetEditorController*> editor)
        : m_sheet(sheet), m_editor(std::move(editor))
    {
    }
    void scriptedWebServiceDidReadDataSheet(QBTDataSheetWebService& service, const std::optional<ZWError>& error,
                                            const std::optional<QBTSheetRows>& rowData) override
    {
        // A sheet deleted before the load finishes loses its rows.
        const QBTDataSheetNodePtr sheet = m_sheet.lock();
        if (!sheet) {
            ZWLog(QStringLiteral("** rows loaded for a data sheet that no longer exists are dropped"));
            return;
        }
        const std::shared_ptr<QBTSheetEditorController*> editor = m_editor.lock();
        if (editor && (*editor)->dataSheet() == sheet) {
            (*editor)->scriptedWebServiceDidReadDataSheet(service, error, rowData);
            return;
        }
        // A temporary editor with no display still records the undo step and posts the change
        // notifications for the sheet. It alerts only if the original editor is alive and presents
        // alerts.
        QBTSheetEditorController elsewhere;
        elsewhere.setPresentsAlerts(editor && (*editor)->presentsAlerts());
        elsewhere.setDataSheet(sheet);
        elsewhere.scriptedWebServiceDidReadDataSheet(service, error, rowData);
    }

private:
    std::weak_ptr<QBTDataSheetNode> m_sheet;
    std::weak_ptr<QBTSheetEditorController*> m_editor;
};

// The settings that tie a sheet to a web-service block and a data slot.
struct SheetEditorSettings {
    // Weak pointers keep the undo stack from holding a deleted block or slot alive. A deleted one
    // is restored as null.
    std::weak_ptr<QBTProjectNode> block;
    QString path;
    QString query;
    bool updates = false;
    std::weak_ptr<QBTDataSlotNode> slot;

    static SheetEditorSettings of(const QBTDataSheetNode& sheet)
    {
        return {sheet.storedWebServiceNode(), sheet.webServicePath(), sheet.webServiceQuery(),
                sheet.updatesContentFromDataSlot(), sheet.contentUpdateSourceDataSlot()};
    }
    void applyTo(QBTDataSheetNode& sheet) const
    {
        sheet.setWebServiceNode(block.lock());
        sheet.setWebServicePath(path);
        sheet.setWebServiceQuery(query);
        sheet.setUpdatesContentFromDataSlot(updates);
        sheet.setContentUpdateSourceDataSlot(slot.lock());
    }
};

// The same swap as restore: apply the saved settings, then register the current ones as the
// inverse under the same name. undo is a raw pointer captured in the closure.
void restoreSheetEditorSettings(const std::weak_ptr<QBTDataSheetNode>& weakSheet, const SheetEditorSettings& settings,
                                const QString& name, ZWUndoManager* undo)
{
    const QBTDataSheetNodePtr sheet = weakSheet.lock();
    if (!sheet)
        return;
    const SheetEditorSettings current = SheetEditorSettings::of(*sheet);
    settings.applyTo(*sheet);
    undo->registerUndo(ZWObjectRef(sheet), [weakSheet, current, name, undo](const QVariant&) {
        restoreSheetEditorSettings(weakSheet, current, name, undo);
    });
    undo->setActionName(name);
    // The notification carries "modifiedOutsideEditor" so open editors rebuild. Unlike postChange,
    // it does not lay out the screen.
    ZWNotificationCenter::defaultCenter().post(
        kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(sheet->owner()),
        {{kModifiedNode, ZWVariant(sheet)}, {QStringLiteral("modifiedOutsideEditor"), true}});
}
} // namespace

void QBTSheetEditorController::registerSettingsUndo(const QString& actionName)
{
    // Settings changes also end a typing run.
    m_typingStepSerial.reset();
    ZWUndoManager* undo = m_dataSheet ? undoManagerOf(*m_dataSheet) : nullptr;
    if (!undo)
        return;
    const std::weak_ptr<QBTDataSheetNode> weakSheet = m_dataSheet;
    // Taken before the caller changes a setting, so undo returns to it.
    const SheetEditorSettings before = SheetEditorSettings::of(*m_dataSheet);
    undo->registerUndo(ZWObjectRef(m_dataSheet), [weakSheet, before, actionName, undo](const QVariant&) {
        restoreSheetEditorSettings(weakSheet, before, actionName, undo);
    });
    undo->setActionName(actionName);
}

// Offers only visible scripted web-service blocks of the sheet's graph that can read data sheets.
// A sheet outside a graph gets an empty list.
QList<QBTProjectNodePtr> QBTSheetEditorController::eligibleWebServices(const QBTDataSheetNode& sheet)
{
    QList<QBTProjectNodePtr> blocks;
    if (QBTAppPatch* graph = graphOf(sheet)) {
        for (const auto& node : graph->allNodes()) {
            auto block = std::dynamic_pointer_cast<QBTScriptedWebServiceNode>(node);
            if (block && !block->hiddenFromUser() && block->hasReadDataSheetCapability())
                blocks.append(block);
        }
    }
    return blocks;
}

QList<QBTDataSlotNodePtr> QBTSheetEditorController::dataSlotsOf(const QBTDataSheetNode& sheet)
{
    QList<QBTDataSlotNodePtr> dataSlots;
    if (QBTAppPatch* graph = graphOf(sheet)) {
        // Every data slot of the sheet's graph, hidden ones included.
        for (const auto& node : graph->allNodes()) {
            if (auto slot = std::dynamic_pointer_cast<QBTDataSlotNode>(node))
                dataSlots.append(slot);
        }
    }
    return dataSlots;
}

// Gives an empty list for a null block or a block that is not a scripted web service. Each value
// is taken as text.
QStringList QBTSheetEditorController::servicePathValues(const QBTProjectNodePtr& block)
{
    QStringList values;
    if (auto webService = std::dynamic_pointer_cast<QBTScriptedWebServiceNode>(block)) {
        for (const QVariant& value : webService->dataSheetServicePathValues())
            values.append(value.toString());
    }
    return values;
}

void QBTSheetEditorController::selectWebService(const QBTProjectNodePtr& block)
{
    if (!m_dataSheet)
        return;
    if (m_display)
        m_display->endEditing();
    // An undo step is recorded only when the block really changes.
    if (m_dataSheet->storedWebServiceNode() != block) {
        registerSettingsUndo(QStringLiteral("Web Service"));
        m_dataSheet->setWebServiceNode(block);
    }
    // Choosing the same block again still reloads its rows. A null block clears the setting
    // without loading.
    if (block)
        reloadFromWebService();
    refresh();
}

void QBTSheetEditorController::setWebServicePath(const QString& path)
{
    if (!m_dataSheet)
        return;
    // Surrounding spaces are dropped, so " /items " is stored as "/items".
    const QString trimmed = path.trimmed();
    if (trimmed != m_dataSheet->webServicePath()) {
        registerSettingsUndo(QStringLiteral("Service Path"));
        m_dataSheet->setWebServicePath(trimmed);
    }
    // The reload runs even for an unchanged path, so committing the path again acts as a reload.
    reloadFromWebService();
    refresh();
}

void QBTSheetEditorController::setWebServiceQuery(const QString& query)
{
    if (!m_dataSheet)
        return;
    // A query change records undo but does not reload.
    const QString trimmed = query.trimmed();
    if (trimmed == m_dataSheet->webServiceQuery())
        return;
    registerSettingsUndo(QStringLiteral("Query"));
    m_dataSheet->setWebServiceQuery(trimmed);
    refresh();
}

void QBTSheetEditorController::setUpdatesContentFromDataSlot(bool updates)
{
    // Returns early only when nothing would change. Turning updates off when it is already off
    // still goes on, and clears a stale slot.
    if (!m_dataSheet || (updates == m_dataSheet->updatesContentFromDataSlot() &&
                         (updates || !m_dataSheet->contentUpdateSourceDataSlot())))
        return;
    registerSettingsUndo(QStringLiteral("Update from Data Slot"));
    m_dataSheet->setUpdatesContentFromDataSlot(updates);
    // Turning updates off also drops the source slot, so undo restores both together.
    if (!updates)
        m_dataSheet->setContentUpdateSourceDataSlot(nullptr);
    refresh();
}

void QBTSheetEditorController::setContentUpdateSourceDataSlot(const QBTDataSlotNodePtr& slot)
{
    if (!m_dataSheet || m_dataSheet->contentUpdateSourceDataSlot() == slot)
        return;
    registerSettingsUndo(QStringLiteral("Update from Data Slot"));
    m_dataSheet->setContentUpdateSourceDataSlot(slot);
    refresh();
}

bool QBTSheetEditorController::reloadFromWebService()
{
    if (!m_dataSheet)
        return false;
    // Without a sheet, or when the stored block is not a data-sheet web service, this returns
    // false and nothing loads.
    auto* service = dynamic_cast<QBTDataSheetWebService*>(m_dataSheet->storedWebServiceNode().get());
    if (!service)
        return false;
    // Returns before the rows arrive. They come later through SheetEditorWebServiceLoad, with
    // m_liveness as the weak pointer to this editor.
    service->readDataSheetAsync(*m_dataSheet, std::make_shared<SheetEditorWebServiceLoad>(m_dataSheet, m_liveness));
    return true;
}

void QBTSheetEditorController::applyRowData(const QBTSheetRows& rows, const QHash<QString, QImage>& images)
{
    if (!m_dataSheet)
        return;
    QObject* window = alertWindow();
    // Both imports and web-service loads end here, so their empty results share these alerts.
    if (rows.isEmpty()) {
        ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, QStringLiteral("Unable to find any data."),
                                        QStringLiteral("Data rows array not found or it was empty."), {kOk}, window);
        return;
    }
    if (rows.first().isEmpty()) {
        ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, QStringLiteral("The first data row is empty."),
                                        QStringLiteral("Make sure the first data row contains some data."), {kOk}, window);
        return;
    }
    // Rows from a web service are also recorded under "Import JSON".
    registerUndo(QStringLiteral("Import JSON"));
    QStringList order;
    QVariantMap types = m_dataSheet->columnTypes();
    // The column order and types come from the first row's keys, in its order. A column that only
    // later rows hold is not put in the order. An empty cell type removes any type the column had.
    for (const auto& [name, cell] : rows.first()) {
        if (order.contains(name))
            continue;
        order.append(name);
        if (cell.type.isEmpty())
            types.remove(name);
        else
            types.insert(name, cell.type);
    }
    m_dataSheet->setUserOrderedColumnNames(order);
    m_dataSheet->setColumnTypes(types);
    // All rows are replaced. Images loaded for URLs are packed into the cells that named them.
    m_dataSheet->parseRowsFromJSONArray(QBTSheetRowData::packRowData(rows, images));
    recreateTableColumns();
    refresh();
    notifyChange();
}

// --- the JSON inspector

QVariant QBTSheetEditorController::cellValue(qint64 row, const QString& column) const
{
    // Out-of-range rows give an invalid QVariant, both in the inspector and in the sheet.
    if (isInspectingJSON()) {
        const QVariantList rows = m_inspectedJSONData.value(QStringLiteral("rows")).toList();
        return row >= 0 && row < rows.size() ? rows.at(row).toMap().value(column) : QVariant();
    }
    if (!m_dataSheet || row < 0 || row >= m_dataSheet->numberOfRows())
        return {};
    return m_dataSheet->sheetRows().at(row)->valueForColumnNamed(column);
}

void QBTSheetEditorController::tableClicked()
{
    // Only a valid selection in a json-typed column with a value can open the inspector.
    if (m_selCellX == kNoIndex || m_selCellY == kNoIndex || m_selCellX < 0 || m_selCellY < 0)
        return;
    const QString column = nameOfColumn(m_selCellX);
    if (column.isNull() || typeOfColumn(m_selCellX) != kJSONType)
        return;
    const QVariant value = cellValue(m_selCellY, column);
    if (!value.isValid())
        return;
    // One monotonic timer is shared by all editors and started on first use. m_clock replaces it
    // so the timing can be driven from outside.
    static const QElapsedTimer monotonic = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    const qint64 now = m_clock ? m_clock() : monotonic.elapsed();
    // The same value object: a sheet row's cell or an inspected row's cell, compared by identity.
    // (texts are shared, not copied, between the row and the value read from it).
    const bool sameValue = m_willInspectJSONObject.isValid() &&
                           m_willInspectJSONObject.toString().constData() == value.toString().constData();
    // Two clicks on the same value within 500 ms open it. For example, a click at 1000 ms is
    // stored and one at 1300 ms opens the inspector, but one at 1600 ms only starts a new wait.
    if (!sameValue || (m_willInspectTime && now - *m_willInspectTime > 500)) {
        m_willInspectJSONObject = value;
        m_willInspectTime = now;
        return;
    }
    // The pending click is forgotten so a third click does not reopen the inspector.
    m_willInspectJSONObject = QVariant();
    m_willInspectTime.reset();
    ZWError error;
    const std::optional<nlohmann::ordered_json> json = ZWOrderedJSONFromText(value.toString().toUtf8(), &error);
    if (!json) {
        ZWLog(QStringLiteral("%s -- error %@"), ZW_METHOD_NAME, error.description);
        return;
    }
    const QBTSheetRows rows = QBTSheetRowData::parseRowDataFromJSONObject(*json);
    // JSON without any object rows leaves the current view unchanged.
    if (rows.isEmpty()) {
        // Nothing to build the inspector's columns from.
        ZWLog(QStringLiteral("%s -- no rows of objects in the JSON of '%@'"), ZW_METHOD_NAME, column);
        return;
    }
    QVariantMap colTypes;
    for (const auto& [name, cell] : rows.first())
        colTypes.insert(name, cell.type);
    const QVariantList packed = QBTSheetRowData::packRowData(rows);
    m_inspectedJSONObject = value;
    // The column names come from a QVariantMap's keys, so the inspector lists columns
    // alphabetically rather than in the JSON's order.
    m_inspectedJSONData = {{QStringLiteral("rows"), packed},
                           {QStringLiteral("colNames"), packed.isEmpty() ? QStringList() : packed.first().toMap().keys()},
                           {QStringLiteral("colTypes"), colTypes}};
    // Nested inspection extends a dotted path. Opening "items" and then "tags" gives "items.tags".
    if (!m_inspectedJSONPath.isEmpty())
        m_inspectedJSONPath += QLatin1Char('.');
    m_inspectedJSONPath += column;
    recreateTableColumns();
    refresh();
}

// Leaves the inspector at any depth and returns straight to the sheet, because the whole path is
// cleared.
void QBTSheetEditorController::goBack()
{
    stopInspectingJSON();
    recreateTableColumns();
    refresh();
}

// --- rows through the clipboard and by dragging

namespace sheetrowclipboard {
// The clipboard is shared between processes: a record names its document by a serial number of this
// process, next to this process's session identifier.
const QString kSessionIdKey = QStringLiteral("sessionId");
const QString kDocumentKey = QStringLiteral("documentPtr");
const QString kSheetNameKey = QStringLiteral("dataSheetName");
const QString kRowIndexKey = QStringLiteral("rowIndex");
// Clipboard payloads larger than 1 MiB are ignored before parsing.
constexpr qsizetype kMaximumPayloadSize = 1024 * 1024;

QString sessionId()
{
    // Created once per process and kept for its lifetime. A paste skips records made under another
    // process's session.
    static const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return id;
}

// Documents are found by address. For a document owned by a shared pointer, the weak owner must
// still point at it too.
struct DocumentSerial {
    qint64 serial;
    const QBTDocument* address;
    // The document while it lives, for documents owned by a shared pointer: a later document at the
    // same address never takes the serial over.
    std::weak_ptr<const ZWObject> owner;
    // This is true when the document gave a live weak_from_this at registration.
    bool shared;
};

std::vector<DocumentSerial>& documentSerials()
{
    static std::vector<DocumentSerial> serials;
    return serials;
}

// Drops only the entries of shared documents that are gone. Entries without an owner stay for the
// life of the process.
void forgetClosedDocuments()
{
    auto& serials = documentSerials();
    std::erase_if(serials, [](const DocumentSerial& entry) { return entry.shared && entry.owner.expired(); });
}

bool isEntryOf(const DocumentSerial& entry, const QBTDocument* document)
{
    return entry.address == document && (!entry.shared || entry.owner.lock().get() == document);
}

// Serials start at 1 and increase, and a known document keeps its serial. A null document gets an
// entry of its own like any other address.
qint64 serialOfDocument(const QBTDocument* document)
{
    static qint64 next = 1;
    forgetClosedDocuments();
    auto& serials = documentSerials();
    for (const DocumentSerial& entry : serials) {
        if (isEntryOf(entry, document))
            return entry.serial;
    }
    std::weak_ptr<const ZWObject> owner = document ? document->weak_from_this() : std::weak_ptr<const ZWObject>();
    const bool shared = !owner.expired();
    serials.push_back({next, document, std::move(owner), shared});
    return next++;
}

// A serial matches only among the documents passed in, so records of a closed document find
// nothing.
QBTDocument* documentWithSerial(const QList<QBTDocument*>& documents, qint64 serial)
{
    forgetClosedDocuments();
    for (const DocumentSerial& entry : documentSerials()) {
        if (entry.serial != serial)
            continue;
        for (QBTDocument* document : documents) {
            if (isEntryOf(entry, document))
                return document;
        }
    }
    return nullptr;
}

bool isInteger(const QVariant& value)
{
    const ZWValueKind kind = ZWVariantKind(value);
    return kind == ZWValueKind::Integer || kind == ZWValueKind::UnsignedInteger;
}

// The records of a payload, or none (logged) for anything but a list of well-formed records.
std::optional<QVariantList> recordsOfPayload(const QByteArray& payload)
{
    // A single malformed record rejects the whole payload. A valid record is a map with text sheet
    // name and session, and integer row index and document serial.
    if (payload.size() > kMaximumPayloadSize) {
        ZWLog(QStringLiteral("** copied rows ignored: the clipboard holds %ld bytes"), qint64(payload.size()));
        return std::nullopt;
    }
    const QVariant list = ZWPropertyList::propertyListFromData(payload);
    if (ZWVariantKind(list) != ZWValueKind::List) {
        ZWLog(QStringLiteral("** copied rows ignored: the clipboard holds no list of rows"));
        return std::nullopt;
    }
    const QVariantList records = list.toList();
    for (const QVariant& entry : records) {
        const QVariantMap record = entry.toMap();
        if (ZWVariantKind(entry) != ZWValueKind::Map ||
            ZWVariantKind(record.value(kSheetNameKey)) != ZWValueKind::Text ||
            ZWVariantKind(record.value(kSessionIdKey)) != ZWValueKind::Text || !isInteger(record.value(kRowIndexKey)) ||
            !isInteger(record.value(kDocumentKey))) {
            ZWLog(QStringLiteral("** copied rows ignored: a row record is malformed"));
            return std::nullopt;
        }
    }
    return records;
}
} // namespace sheetrowclipboard

std::optional<QVariantList> QBTSheetEditorController::rowRecordsOfClipboardData(const QByteArray& data)
{
    // Exposes the payload check for callers that hold clipboard bytes of their own.
    return sheetrowclipboard::recordsOfPayload(data);
}

bool QBTSheetEditorController::copyRowsToClipboard(const QList<qint64>& rows)
{
    // Without a sheet nothing is copied and the result is false.
    if (!m_dataSheet)
        return false;
    QList<qint64> sorted;
    // Repeated and out-of-range indexes are dropped, then the rest are sorted. With 6 rows, [4, 1,
    // 4, 9] becomes [1, 4].
    for (qint64 index : rows) {
        if (index >= 0 && index < m_dataSheet->numberOfRows() && !sorted.contains(index))
            sorted.append(index);
    }
    QClipboard* clipboard = generalClipboard();
    if (sorted.isEmpty() || !clipboard)
        return false;
    std::sort(sorted.begin(), sorted.end());
    // The document is named by this process's serial rather than by its address.
    const qint64 documentSerial = sheetrowclipboard::serialOfDocument(documentOf(*m_dataSheet));
    QVariantList records;
    for (qint64 index : sorted)
        records.append(QVariantMap{{sheetrowclipboard::kSheetNameKey, m_dataSheet->name()},
                                   {sheetrowclipboard::kRowIndexKey, index},
                                   {sheetrowclipboard::kDocumentKey, documentSerial},
                                   {sheetrowclipboard::kSessionIdKey, sheetrowclipboard::sessionId()}});
    auto data = new QMimeData;
    data->setData(kQBTDataSheetRowDescPasteboardType,
                  ZWPropertyList::dataFromPropertyList(records, ZWPropertyListFormat::XML));
    // The clipboard takes ownership of the mime data.
    clipboard->setMimeData(data);
    return true;
}

QList<QBTDocument*> QBTSheetEditorController::openDocuments() const
{
    // m_openDocuments overrides where documents are looked up.
    if (m_openDocuments)
        return m_openDocuments();
    QList<QBTDocument*> documents;
    if (ZWDocumentController* controller = ZWDocumentController::sharedDocumentController()) {
        for (const ZWDocumentPtr& document : controller->documents()) {
            if (auto* project = dynamic_cast<QBTDocument*>(document.get()))
                documents.append(project);
        }
    }
    return documents;
}

void QBTSheetEditorController::pasteRows(const QList<qint64>& selectedRows)
{
    // Without a sheet, or without row records on the clipboard, nothing happens.
    if (!m_dataSheet)
        return;
    QClipboard* clipboard = generalClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasFormat(kQBTDataSheetRowDescPasteboardType))
        return;
    const std::optional<QVariantList> payload =
        rowRecordsOfClipboardData(data->data(kQBTDataSheetRowDescPasteboardType));
    if (!payload || payload->isEmpty())
        return;
    const QVariantList& records = *payload;
    const QList<QBTDocument*> documents = openDocuments();
    // Rows go in at the smallest selected row, clamped to the sheet's range, or at the top when no
    // row is selected. Each copy then goes below the previous one.
    qint64 insertionIndex = 0;
    if (!selectedRows.isEmpty())
        insertionIndex = *std::min_element(selectedRows.begin(), selectedRows.end());
    insertionIndex = std::clamp<qint64>(insertionIndex, 0, m_dataSheet->numberOfRows());
    QList<qint64> usedInsertionIndexes;
    bool registered = false;
    for (const QVariant& entry : records) {
        const QVariantMap record = entry.toMap();
        const qint64 serial = record.value(sheetrowclipboard::kDocumentKey).toLongLong();
        const QString sheetName = record.value(sheetrowclipboard::kSheetNameKey).toString();
        if (record.value(sheetrowclipboard::kSessionIdKey).toString() != sheetrowclipboard::sessionId()) {
            ZWLog(QStringLiteral("** copied rowdata of sheet '%@' comes from another session"), sheetName);
            continue;
        }
        QBTDocument* source = sheetrowclipboard::documentWithSerial(documents, serial);
        if (!source) {
            ZWLog(QStringLiteral("** no document for copied rowdata (document %ld)"), serial);
            continue;
        }
        const auto sourceSheet =
            source->appPatch() ? std::dynamic_pointer_cast<QBTDataSheetNode>(source->appPatch()->nodeNamed(sheetName))
                               : nullptr;
        if (!sourceSheet) {
            ZWLog(QStringLiteral("** can't copy row from sheet, source was '%@': %@"), sheetName,
                  QStringLiteral("no data sheet of that name"));
            continue;
        }
        // The index is in range of the source sheet, which recordsOfPayload does not check.
        qint64 rowIndex = record.value(QStringLiteral("rowIndex")).toLongLong();
        if (rowIndex < 0 || rowIndex >= sourceSheet->numberOfRows()) {
            ZWLog(QStringLiteral("** can't copy row %ld from sheet '%@' with %ld rows"), rowIndex, sheetName,
                  sourceSheet->numberOfRows());
            continue;
        }
        // Pasting into the copied sheet shifts source rows below earlier insertions. For rows 1
        // and 2 pasted at 0, row 1's copy goes in at 0, so row 2 is read from 3 and its copy goes
        // in at 1.
        if (sourceSheet == m_dataSheet) {
            // Rows inserted earlier in this paste pushed the copied rows down.
            for (qint64 used : std::as_const(usedInsertionIndexes)) {
                if (rowIndex >= used)
                    ++rowIndex;
            }
            usedInsertionIndexes.append(insertionIndex);
        }
        // The undo step is registered lazily, so a paste in which no record resolves leaves no
        // undo step and no change.
        if (!registered) {
            registerUndo(QStringLiteral("Paste"));
            registered = true;
        }
        const QBTSheetRowPtr original = sourceSheet->sheetRows().at(rowIndex);
        // The copy is a new row object with the same cells, so source and copy stay independent.
        auto copy = std::make_shared<QBTSheetRow>(original->dictionary());
        ZWLog(QStringLiteral("copying row %ld from %@: %@ -- new: %@, inserting at: %ld"), rowIndex, sheetName,
              original->dictionary(), copy->dictionary(), insertionIndex);
        // The copy is appended, then moved to the insertion index unless that index is the last
        // row.
        m_dataSheet->addSheetRow(copy);
        if (insertionIndex < m_dataSheet->numberOfRows() - 1) {
            m_dataSheet->removeSheetRow(copy);
            m_dataSheet->insertSheetRow(copy, insertionIndex);
        }
        ++insertionIndex;
    }
    if (!registered)
        return;
    ZWLog(QStringLiteral("sheet rows now %ld, cols: %@"), m_dataSheet->numberOfRows(), m_dataSheet->columnNames());
    // Columns the pasted rows brought join the designer's order, or the table would hide their cells.
    QStringList order = m_dataSheet->userOrderedColumnNames();
    // An empty user order is left empty, because the table then falls back to the inferred names.
    if (!order.isEmpty()) {
        for (const QString& name : m_dataSheet->columnNames()) {
            if (!order.contains(name))
                order.append(name);
        }
        m_dataSheet->setUserOrderedColumnNames(order);
    }
    rowsDidChange();
}

bool QBTSheetEditorController::moveRows(const QList<qint64>& rowIndexes, qint64 dropRow)
{
    // Returns false, changing nothing, for no sheet, no indexes, a drop row outside 0 through the
    // row count, or any invalid or repeated index.
    if (!m_dataSheet || rowIndexes.isEmpty())
        return false;
    const QList<QBTSheetRowPtr> rows = m_dataSheet->sheetRows();
    const qint64 count = rows.size();
    if (dropRow < 0 || dropRow > count)
        return false;
    QList<qint64> sorted = rowIndexes;
    std::sort(sorted.begin(), sorted.end());
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (sorted[i] < 0 || sorted[i] >= count || (i > 0 && sorted[i] == sorted[i - 1]))
            return false;
    }
    // The dragged rows stand together, in their order, where the drop row was.
    QList<QBTSheetRowPtr> above;
    QList<QBTSheetRowPtr> moved;
    QList<QBTSheetRowPtr> below;
    // dropRow counts in the original numbering. With rows A, B, C, D, E, moving [0, 1] to 4 gives
    // C, D, A, B, E.
    for (qint64 i = 0; i < count; ++i) {
        if (std::binary_search(sorted.begin(), sorted.end(), i))
            moved.append(rows.at(i));
        else if (i < dropRow)
            above.append(rows.at(i));
        else
            below.append(rows.at(i));
    }
    const QList<QBTSheetRowPtr> reordered = above + moved + below;
    // An order that does not change counts as success and records no undo step.
    if (reordered == rows)
        return true;
    registerUndo(QStringLiteral("Move Rows"));
    // Unlike setRows, this keeps the row objects and only changes their order.
    for (const QBTSheetRowPtr& row : rows)
        m_dataSheet->removeSheetRow(row);
    for (qint64 i = 0; i < count; ++i)
        m_dataSheet->insertSheetRow(reordered.at(i), i);
    if (m_display) {
        m_display->reloadTable();
        m_display->updateDisplayForSelection();
    }
    notifyChange();
    return true;
}

// The indexes are archived under the key "root". An encoding failure gives empty data.
QByteArray QBTSheetEditorController::dragDataOfRows(const QList<qint64>& rows)
{
    QVariantList indexes;
    for (qint64 row : rows)
        indexes.append(row);
    ZWKeyedArchiver archiver;
    archiver.encodeValue(indexes, QStringLiteral("root"));
    if (!archiver.finishEncoding())
        return {};
    return archiver.encodedData();
}

// All or nothing. A missing list or any unconvertible entry gives an empty list rather than part
// of the rows.
QList<qint64> QBTSheetEditorController::rowsOfDragData(const QByteArray& data)
{
    ZWKeyedUnarchiver unarchiver(data);
    const QVariant root = unarchiver.decodeValue(QStringLiteral("root"));
    if (root.typeId() != QMetaType::QVariantList)
        return {};
    QList<qint64> rows;
    for (const QVariant& value : root.toList()) {
        bool ok = false;
        const qint64 row = value.toLongLong(&ok);
        if (!ok)
            return {};
        rows.append(row);
    }
    return rows;
}

// --- the table's columns

void QBTSheetEditorController::tableColumnsDidMove(const QStringList& identifiers)
{
    // The display's new order is stored as it is, with no undo step and no notification.
    if (!m_dataSheet || isInspectingJSON() || m_inTableUpdate)
        return;
    m_dataSheet->setUserOrderedColumnNames(identifiers);
}

void QBTSheetEditorController::tableColumnsDidResize(const QVariantList& widths)
{
    if (!m_dataSheet || isInspectingJSON() || m_inTableUpdate)
        return;
    // Widths are stored only when there is one for each ordered column.
    const qint64 expected = m_dataSheet->userOrderedColumnNames().size();
    if (widths.size() != expected) {
        ZWLog(QStringLiteral("%s: column count differs (%ld, exp %ld), won't save"), ZW_METHOD_NAME, qint64(widths.size()), expected);
        return;
    }
    m_dataSheet->setUserColumnWidths(widths);
}

// --- outside changes

void QBTSheetEditorController::startObservingGraph()
{
    // Every app patch is observed. appPatchWasModified filters for the shown sheet's owner.
    m_graphObservation = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, nullptr,
        [this](const ZWNotification& notification) { appPatchWasModified(notification); });
}

void QBTSheetEditorController::stopObservingGraph()
{
    m_graphObservation = ZWNotificationToken();
}

void QBTSheetEditorController::appPatchWasModified(const ZWNotification& notification)
{
    if (!m_dataSheet)
        return;
    // A notification without an object still gets through.
    if (notification.object() && notification.object() != ZWObjectRef(m_dataSheet->owner()))
        return;
    const QVariantMap info = notification.userInfo();
    const auto node = ZWObjectFromVariant<ZWObject>(info.value(kModifiedNode));
    // Only changes to the shown sheet flagged as "modifiedOutsideEditor", from undo and settings
    // restores, rebuild the table. This editor's own notifications carry no such flag.
    if (node.get() != m_dataSheet.get() || !info.contains(QStringLiteral("modifiedOutsideEditor")))
        return;
    // After an outside change, the next keystroke starts a new undo step instead of merging into
    // the old one.
    m_typingStepSerial.reset();
    recreateTableColumns();
    refresh();
}
