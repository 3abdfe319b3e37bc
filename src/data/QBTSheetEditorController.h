#pragma once

#include "QBTDataSheetNode.h"
#include "QBTDataSheetWebService.h"
#include "QBTSheetRowData.h"
#include "ZWNotificationToken.h"
#include "ZWObjectRef.h"

#include <QVariantMap>
#include <functional>
#include <limits>
#include <memory>

class QBTDocument;
class QBTSheetEditorDisplay;
class QBTSheetImageLoading;
class ZWNotification;
class ZWUndoManager;

// The sheet editor without its window: the sheet shown, the selected cell, and every command that
// changes the sheet. The shared editor's window drives it; a sheet's own web-service load uses one with
// no display.
//
// Every command that changes the sheet registers one undo step on the document's undo manager, named
// after the command, that puts back the sheet's rows, column order, widths and types; then it posts the
// graph's modified notification ({"modifiedNode": the sheet}), lays the screen in editing out again,
// posts the patch's modified notification ({"sender": the editor}) and so marks the document changed.
// Live typing changes the sheet without notifying and joins the step of the edit it belongs to; the end
// of the edit notifies once. Undo and redo post the graph's notification with "modifiedOutsideEditor",
// which makes the editor showing the sheet rebuild its table.
//
// Main thread only.
class QBTSheetEditorController : public QBTDataSheetLoadDelegate {
public:
    static constexpr qint64 kNoIndex = std::numeric_limits<qint64>::max();

    QBTSheetEditorController();
    virtual ~QBTSheetEditorController();
    QBTSheetEditorController(const QBTSheetEditorController&) = delete;
    QBTSheetEditorController& operator=(const QBTSheetEditorController&) = delete;

    // Not owned; none for the windowless editor.
    void setDisplay(QBTSheetEditorDisplay* display) { m_display = display; }
    QBTSheetEditorDisplay* display() const { return m_display; }
    // The object of the notifications the editor posts (default: the controller itself).
    void setNotificationObject(ZWObjectRef object) { m_notificationObject = object; }
    ZWObjectRef notificationObject() const;
    // Loads the image URLs of imported rows; none: such cells are left out.
    void setImageLoader(std::shared_ptr<QBTSheetImageLoading> loader) { m_imageLoader = std::move(loader); }

    // Shows a sheet (none: an empty editor): ends editing and JSON inspection, rebuilds the columns and
    // posts the open notification with {"dataSheet": sheet} (not for none). The selected cell stays.
    void setDataSheet(const QBTDataSheetNodePtr& sheet);
    QBTDataSheetNodePtr dataSheet() const { return m_dataSheet; }

    // --- selection and table state
    qint64 selCellX() const { return m_selCellX; }
    qint64 selCellY() const { return m_selCellY; }
    void setSelectedCell(qint64 x, qint64 y);
    bool inTableUpdate() const { return m_inTableUpdate; }
    bool isInspectingJSON() const { return m_inspectedJSONObject.isValid(); }
    // The column names in the designer's order (seeded from the column names when the sheet has none).
    QStringList orderedColumnNames() const;
    // The type of a column by its index in the designer's order ("text" when it has none).
    QString typeOfColumn(qint64 column) const;
    QString nameOfColumn(qint64 column) const;
    qint64 numberOfRows() const;

    // Seeds the designer's order when the sheet has none and rebuilds the table's columns.
    void recreateTableColumns();

    // --- commands
    void addRow();
    void deleteRows(const QList<qint64>& rows);
    void addColumn();
    void deleteColumns(const QList<qint64>& columns);
    void renameColumn(qint64 column, const QString& newName);
    // 0 "text", 1 "image", 2 "json".
    void setColumnType(qint64 column, int segment);
    // A keystroke in a table cell: the cell becomes the selected one and takes the text, unnotified.
    void cellTextDidChange(qint64 row, const QString& columnId, const QString& text);
    // The end of a table cell's editing: the cell takes the text and one notification follows.
    void endCellEdit(qint64 row, const QString& columnId, const QString& text);
    // A keystroke in the cell inspector: the selected cell takes the whole text, unnotified.
    void updateTextInSelectedCell(const QString& text);
    // The end of the cell inspector's editing.
    void endInspectorEdit();
    void loadImageFromFile();
    void clearImage();
    void validateJSON(const QString& text);
    void importJSON();
    // Replaces the sheet's rows by row data: its first row names the columns and their types.
    void applyRowData(const QBTSheetRows& rows, const QHash<QString, QImage>& images = {});
    // Loads the rows' picture URLs (http and https only) with the image loader, then applies the rows;
    // a cancelled load applies nothing. Without a loader the pictures are left out.
    void applyRowDataLoadingImages(const QBTSheetRows& rows);
    // A web service's rows for the sheet shown: at most the first kMaximumLoadedRows, applied as above
    // (one undo step). An error, no rows or an empty first row change nothing. An editor with a display
    // (or told to) shows these, and the cut to the maximum, in alerts; one without logs them.
    void scriptedWebServiceDidReadDataSheet(QBTDataSheetWebService& service, const std::optional<ZWError>& error,
                                            const std::optional<QBTSheetRows>& rowData) override;
    static constexpr qint64 kMaximumLoadedRows = 100;
    void setPresentsAlerts(bool presents) { m_presentsAlerts = presents; }
    bool presentsAlerts() const { return m_presentsAlerts || m_display; }
    // The loader a sheet's own web-service load uses: a windowless editor of that sheet.
    static std::shared_ptr<QBTDataSheetLoadDelegate> webServiceLoadDelegate(QBTDataSheetNode& sheet);

    // --- the sheet's web-service and data-slot settings. Each change is one undo step and marks the
    // document changed.
    // The graph's web-service blocks that may feed a sheet (shown to the user, able to read sheets), and
    // its data slots, in the graph's order.
    static QList<QBTProjectNodePtr> eligibleWebServices(const QBTDataSheetNode& sheet);
    static QList<QBTDataSlotNodePtr> dataSlotsOf(const QBTDataSheetNode& sheet);
    // The block's path values as texts (none without a block).
    static QStringList servicePathValues(const QBTProjectNodePtr& block);
    // The block feeding the sheet (none: none); a block starts a load.
    void selectWebService(const QBTProjectNodePtr& block);
    // The path, trimmed; a load starts when the sheet has a block.
    void setWebServicePath(const QString& path);
    // The query, trimmed; no load starts.
    void setWebServiceQuery(const QString& query);
    void setUpdatesContentFromDataSlot(bool updates);
    void setContentUpdateSourceDataSlot(const QBTDataSlotNodePtr& slot);
    // Starts a load of the shown sheet from its block; its rows go to that sheet even when the editor
    // shows another one by then. False when the sheet has no block.
    bool reloadFromWebService();
    // Reads a JSON file into rows, loading their image URLs first when there is a loader; a file that
    // cannot be read or parsed is presented as an error.
    void importJSONFile(const QString& path);

    // --- the JSON inspector: a "json" cell's JSON shown as a read-only table, entered by a double click
    // (two clicks on the same cell value within half a second) and left for the sheet itself by goBack.
    // The clock the clicks are timed by, in milliseconds (default: a monotonic clock).
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // The table's click, after the selected cell was set: may enter the selected JSON cell.
    void tableClicked();
    void goBack();
    QString inspectedJSONPath() const { return m_inspectedJSONPath; }
    // A cell's value as the table shows it: the sheet's, or the inspected JSON's.
    QVariant cellValue(qint64 row, const QString& column) const;

    // --- rows through the clipboard and by dragging
    // The open documents a paste finds its source rows in (default: the shared document controller's).
    using OpenDocuments = std::function<QList<QBTDocument*>()>;
    void setOpenDocuments(OpenDocuments openDocuments) { m_openDocuments = std::move(openDocuments); }
    // Puts references to the rows (sheet name, row index, the document's serial number in this process,
    // the process's session) on the clipboard in ascending row
    // order; false, and the clipboard untouched, when no row of the sheet is among them.
    bool copyRowsToClipboard(const QList<qint64>& rows);
    // The row records of clipboard data: a list of records ("dataSheetName" text, "rowIndex" and the
    // document's serial "documentPtr" whole numbers, "sessionId" text) of at most 1 MiB; none (logged)
    // for anything else.
    static std::optional<QVariantList> rowRecordsOfClipboardData(const QByteArray& data);
    // Copies the clipboard's rows, read from their sheets now, before the first selected row (at the
    // top when none is), as one undo step. References to closed documents, missing sheets or rows are
    // logged and skipped.
    void pasteRows(const QList<qint64>& selectedRows);
    // Moves the rows as one block, in their order, to where `dropRow` stands (0 … number of rows), as
    // one undo step. False, and nothing changed, for no rows, a row out of range or a repeated one.
    bool moveRows(const QList<qint64>& rows, qint64 dropRow);
    // The drag data of rows, and the rows read back from it (none for data that is not a list of rows).
    static QByteArray dragDataOfRows(const QList<qint64>& rows);
    static QList<qint64> rowsOfDragData(const QByteArray& data);

    // --- the table reporting its columns
    void tableColumnsDidMove(const QStringList& identifiers);
    void tableColumnsDidResize(const QVariantList& widths);

    // Observes the graph's modifications (the window shows).
    void startObservingGraph();
    void stopObservingGraph();
    void appPatchWasModified(const ZWNotification& notification);

    // The undo manager of the shown sheet's project, or none.
    ZWUndoManager* undoManager() const { return m_dataSheet ? undoManagerOf(*m_dataSheet) : nullptr; }

    // The graph's and the screen's change notifications, the screen's layout, and the change count.
    void notifyChange();

private:
    struct Snapshot {
        QList<QBTSheetRowPtr> rows;
        QStringList order;
        QVariantList widths;
        QVariantMap types;
    };
    static Snapshot snapshotOf(const QBTDataSheetNode& sheet);
    static void restore(const std::weak_ptr<QBTDataSheetNode>& sheet, const Snapshot& snapshot, const QString& name);
    static ZWUndoManager* undoManagerOf(const QBTDataSheetNode& sheet);
    static void postChange(QBTDataSheetNode& sheet, const QVariant& sender, bool outsideEditor);
    // Registers the undo step of a command about to change the sheet.
    void registerUndo(const QString& actionName);
    // Registers a typing step unless the current edit has one.
    void registerTypingUndo();
    bool replaceCellValue(qint64 row, const QString& column, const QVariant& value);
    // The name of the selected cell's column; none (logged for `method`) when there is none.
    QString selectedColumnName(const QString& method) const;
    QObject* alertWindow() const;
    // The chosen file of one of the types, or none.
    std::optional<QString> runOpenPanel(const QStringList& types) const;
    bool columnNameIsTaken(const QString& name, const QString& except) const;
    void refresh();
    // After rows were added or removed: the columns again, the display, the change notification.
    void rowsDidChange();
    void stopInspectingJSON();
    QList<QBTDocument*> openDocuments() const;
    // An alert when the editor presents them, else a log line.
    void report(const QString& message, const QString& information, bool warning = false) const;
    // Registers the undo step of a settings change about to happen.
    void registerSettingsUndo(const QString& actionName);

    QBTDataSheetNodePtr m_dataSheet;
    QBTSheetEditorDisplay* m_display = nullptr;
    std::shared_ptr<QBTSheetImageLoading> m_imageLoader;
    ZWObjectRef m_notificationObject;
    qint64 m_selCellX = 0;
    qint64 m_selCellY = 0;
    bool m_inTableUpdate = false;
    QVariant m_inspectedJSONObject;
    QVariantMap m_inspectedJSONData;
    QString m_inspectedJSONPath;
    // The undo serial just after the current edit's typing step, when it has one.
    std::optional<quint64> m_typingStepSerial;
    ZWNotificationToken m_graphObservation;
    OpenDocuments m_openDocuments;
    std::function<qint64()> m_clock;
    // The first click of a possible double click on a JSON cell.
    QVariant m_willInspectJSONObject;
    std::optional<qint64> m_willInspectTime;
    bool m_presentsAlerts = false;
    // Loads started by this editor reach it through this token while it lives.
    std::shared_ptr<QBTSheetEditorController*> m_liveness = std::make_shared<QBTSheetEditorController*>(this);
};

extern const QString kQBTDataSheetDragDataType;
