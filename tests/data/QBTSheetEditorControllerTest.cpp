/*
 * Exercises the sheet editor controller against a real document and its undo manager: column and
 * row commands, cell edits, JSON file and web-service imports, row transfer by clipboard and by
 * dragging, and the nested JSON inspector. Each test starts from the fixture's three-row sheet,
 * drives the controller through its public commands, and checks the sheet's rows, column order and
 * column types, the alerts recorded by a scripted prompter, captured log lines and the undo stack.
 * Undo steps and change notifications settle on the event loop, so tests call settle() before
 * undoing, redoing or counting notifications. A derived fixture adds a second open document so
 * rows can be copied between projects, and a small web-service node subclass keeps each load's
 * delegate so a test can answer that load later.
 */
#include "PlinthTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTProjectNotifications.h"
#include "QBTProjectTypes.h"
#include "QBTScriptedWebServiceNode.h"
#include "QBTSheetEditorController.h"
#include "QBTSheetEditorNotifications.h"
#include "ZWBatchPrompter.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Wraps a cell map in a shared row so fixtures can build rows inline.
QBTSheetRowPtr row(const QVariantMap& cells)
{
    return std::make_shared<QBTSheetRow>(cells);
}

// Snapshots every row's cell map in sheet order; tests compare a snapshot taken before a command
// with one taken after it or after undo, to prove the sheet is untouched or exactly restored.
QList<QVariantMap> cellsOf(const QBTDataSheetNode& sheet)
{
    QList<QVariantMap> out;
    for (const QBTSheetRowPtr& r : sheet.sheetRows())
        out.append(r->dictionary());
    return out;
}

// Reads one column across all rows as strings, so rows that hold no value for the column show up
// as empty strings in the list.
QStringList titles(const QBTDataSheetNode& sheet, const QString& column)
{
    QStringList out;
    for (const QBTSheetRowPtr& r : sheet.sheetRows())
        out.append(r->valueForExactKey(column).toString());
    return out;
}

// A project with one sheet (title, photo as "image", meta as "json"; three rows) shown in a windowless
// editor, answering questions from a script.
class SheetEditorCommands : public ::testing::Test {
protected:
    // Builds the sheet, puts it in the document, then lets the event loop run and drops the
    // resulting undo actions and change count, so each test's first command is undo step one and
    // change count one; the editor is attached only after that reset.
    void SetUp() override
    {
        QBTProjectRegisterTypes();
        sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Places"));
        // A 4x4 filled image is the photo value, so the image column holds real data in row 0.
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(qRgb(200, 30, 30));
        sheet->addSheetRow(row({{"title", "Harbour"}, {"photo", picture}, {"meta", "{\"a\":1}"}}));
        // Beach has an empty meta text and Cliff has neither photo nor meta, giving rows with
        // present-but-empty and with missing values.
        sheet->addSheetRow(row({{"title", "Beach"}, {"meta", ""}}));
        sheet->addSheetRow(row({{"title", "Cliff"}}));
        // Setting a type empties the column: the first row's values go back in afterwards.
        sheet->setTypeForColumnNamed("image", "photo");
        sheet->setTypeForColumnNamed("json", "meta");
        // Only row 0 is refilled, so Beach keeps its empty meta and Cliff still has no photo or
        // meta.
        sheet->replaceSheetRow(sheet->sheetRows()[0], row({{"title", "Harbour"}, {"photo", picture}, {"meta", "{\"a\":1}"}}));
        // Fixes the display order; commands that add columns are expected to append to this list.
        sheet->setUserOrderedColumnNames({"title", "photo", "meta"});
        document.appPatch()->addNode(sheet);
        settle();
        document.undoManager()->removeAllActions();
        document.updateChangeCount(ZWDocumentChangeType::Cleared);
        // The open-sheet notification posted here is not counted, because the observer below is
        // registered afterwards.
        editor.setDataSheet(sheet);
        // Counts patch-modified notifications from any sender (the nullptr object); the token is
        // kept in a member for the fixture's lifetime.
        graphNotes = ZWNotificationCenter::defaultCenter().observe(kQBTDocumentAppPatchWasModifiedNotification, nullptr,
                                                                   [this](const ZWNotification&) { ++graphNotifications; });
    }

    // Runs the events already posted to the event loop, letting deferred work queued by the
    // commands finish.
    static void settle() { QCoreApplication::processEvents(); }

    // Settles first so the pending turn's actions form a closed undo step, and again afterwards so
    // notifications from the undo are delivered; the ASSERT marks the test failed when nothing
    // could be undone, but only returns from this helper.
    void undo()
    {
        settle();
        ASSERT_TRUE(document.undoManager()->undo());
        settle();
    }

    QBTDocument document;
    QBTDataSheetNodePtr sheet;
    QBTSheetEditorController editor;
    // Declared before the scope below, so it exists when the scope takes it; alerts raised by the
    // editor during a test are recorded here and answered with scripted buttons.
    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope prompterScope{prompter};
    ZWNotificationToken graphNotes;
    int graphNotifications = 0;
};

} // namespace

// --- columns

TEST_F(SheetEditorCommands, AddColumnOnAnEmptySheetMakesOneRowHoldingOnlyTheNewColumn)
{
    auto empty = std::make_shared<QBTDataSheetNode>(QStringLiteral("Empty"));
    document.appPatch()->addNode(empty);
    editor.setDataSheet(empty);
    // With no rows, the new column needs a row to live in: exactly one row is created holding only
    // column1 as an empty string, and the column's type is text.
    editor.addColumn();
    ASSERT_EQ(empty->numberOfRows(), 1);
    EXPECT_EQ(empty->sheetRows()[0]->dictionary(), QVariantMap({{"column1", ""}}));
    EXPECT_EQ(empty->userOrderedColumnNames(), QStringList({"column1"}));
    EXPECT_EQ(empty->typeForColumnNamed("column1"), "text");
}

TEST_F(SheetEditorCommands, AddColumnChangesOnlyTheFirstRowAndNeverReusesAName)
{
    const QBTSheetRowPtr second = sheet->sheetRows()[1];
    // Three columns exist, so the new name is column4; only row 0 receives the empty value, and
    // row 1 stays the very same shared row object, not a copy.
    editor.addColumn();
    EXPECT_EQ(sheet->userOrderedColumnNames(), QStringList({"title", "photo", "meta", "column4"}));
    EXPECT_EQ(sheet->sheetRows()[0]->valueForExactKey("column4"), QVariant(""));
    EXPECT_EQ(sheet->sheetRows()[1], second);
    EXPECT_EQ(sheet->sheetRows()[0]->valueForExactKey("title"), QVariant("Harbour"));

    // With a value in column4 and the title column deleted, the count gives "column4" again: the next
    // free name is taken instead.
    editor.endCellEdit(0, "column4", "kept");
    // Column indices are display positions, so 0 removes title here.
    editor.deleteColumns({0});
    editor.addColumn();
    // The new column is appended after column4 as column5, and row 0's "kept" value in column4
    // survives the name clash.
    EXPECT_EQ(sheet->userOrderedColumnNames(), QStringList({"photo", "meta", "column4", "column5"}));
    EXPECT_EQ(sheet->sheetRows()[0]->valueForExactKey("column4"), QVariant("kept"));
}

TEST_F(SheetEditorCommands, DeletingSeveralColumnsRemovesEveryValueAndTypeAndUndoBringsThemBack)
{
    const QList<QVariantMap> before = cellsOf(*sheet);
    // Indices 1 and 2 are photo and meta; both leave every row and the type map, which held only
    // those two entries.
    editor.deleteColumns({1, 2});
    EXPECT_EQ(sheet->userOrderedColumnNames(), QStringList({"title"}));
    for (const QBTSheetRowPtr& r : sheet->sheetRows())
        EXPECT_EQ(r->allKeys(), QStringList({"title"}));
    EXPECT_TRUE(sheet->columnTypes().isEmpty());
    // One undo restores values, display order and both types together.
    undo();
    EXPECT_EQ(cellsOf(*sheet), before);
    EXPECT_EQ(sheet->userOrderedColumnNames(), QStringList({"title", "photo", "meta"}));
    EXPECT_EQ(sheet->typeForColumnNamed("photo"), "image");
    EXPECT_EQ(sheet->typeForColumnNamed("meta"), "json");
}

TEST_F(SheetEditorCommands, RenamingKeepsValuesAndTypeAndRefusesAnotherColumnsName)
{
    struct Case {
        qint64 column;
        QString name;
        QStringList order;
        bool alert;
    };
    // Each case runs against the state left by the ones before. The empty name and the column's
    // own name change nothing silently; "META" and "Title" match another column's name apart from
    // case, so each raises one alert and changes nothing; "details" renames meta.
    const Case cases[] = {
        {0, "", {"title", "photo", "meta"}, false},
        {0, "title", {"title", "photo", "meta"}, false},
        {0, "META", {"title", "photo", "meta"}, true},
        {1, "Title", {"title", "photo", "meta"}, true},
        {2, "details", {"title", "photo", "details"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Records are cleared so each case counts only its own alert.
        prompter->clearRecords();
        editor.renameColumn(c.column, c.name);
        EXPECT_EQ(sheet->userOrderedColumnNames(), c.order);
        ASSERT_EQ(prompter->records().size(), c.alert ? 1 : 0);
        if (c.alert) {
            EXPECT_EQ(prompter->records()[0].alert.messageText, QString("A column named \"%1\" already exists.").arg(c.name));
        }
    }
    // The json type moved with the column to details, and no type entry is left under meta.
    EXPECT_EQ(sheet->typeForColumnNamed("details"), "json");
    EXPECT_EQ(sheet->columnTypes().keys(), QStringList({"details", "photo"}));
    EXPECT_EQ(sheet->sheetRows()[0]->valueForExactKey("details"), QVariant("{\"a\":1}"));
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"Harbour", "Beach", "Cliff"}));
}

TEST_F(SheetEditorCommands, ATypeChangeAsksOnlyWhenTheColumnHoldsDataAndCancelChangesNothing)
{
    // Empty texts only: nothing is asked.
    sheet->replaceSheetRow(sheet->sheetRows()[0], row({{"title", "Harbour"}, {"meta", ""}}));
    // Column 2 is meta and type index 0 gives text; meta now holds only empty texts, so nothing is
    // asked.
    editor.setColumnType(2, 0);
    EXPECT_TRUE(prompter->records().isEmpty());
    EXPECT_EQ(sheet->typeForColumnNamed("meta"), "text");

    // Scripts the answer to the next alert as button 1, which is Cancel in the button list checked
    // below.
    prompter->answerButton(1);
    editor.setColumnType(0, 2);
    ASSERT_EQ(prompter->records().size(), 1);
    const ZWAlert alert = prompter->records()[0].alert;
    EXPECT_EQ(alert.messageText, "Are you sure you want to change this type? Existing data will be lost.");
    EXPECT_FALSE(alert.informativeText.contains("undoable"));
    EXPECT_EQ(alert.buttons, QStringList({"Yes, Change Type", "Cancel"}));
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"Harbour", "Beach", "Cliff"}));
    // title never had an explicit type, so its type reads as an empty string rather than text.
    EXPECT_EQ(sheet->typeForColumnNamed("title"), "");

    // This second request goes ahead, as the expectations show: index 2 gives json and every title
    // becomes an empty string.
    editor.setColumnType(0, 2);
    EXPECT_EQ(sheet->typeForColumnNamed("title"), "json");
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"", "", ""}));
    // A single undo brings back both the old values and the old untyped state.
    undo();
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"Harbour", "Beach", "Cliff"}));
    EXPECT_EQ(sheet->typeForColumnNamed("title"), "");
}

// --- rows

TEST_F(SheetEditorCommands, ANewRowGoesAfterTheSelectedRowOrAtTheEnd)
{
    // Arguments are column then row, so this selects title in row 0 and the new row lands at index
    // 1.
    editor.setSelectedCell(0, 0);
    editor.addRow();
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"Harbour", "", "Beach", "Cliff"}));
    editor.setSelectedCell(QBTSheetEditorController::kNoIndex, QBTSheetEditorController::kNoIndex);
    // With no selection, the row is appended as row 4 and holds no keys at all.
    editor.addRow();
    EXPECT_EQ(sheet->numberOfRows(), 5);
    EXPECT_TRUE(sheet->sheetRows()[4]->allKeys().isEmpty());

    // A sheet with no columns refuses to add a row and alerts instead; this sheet is never added
    // to the document.
    auto bare = std::make_shared<QBTDataSheetNode>(QStringLiteral("Bare"));
    editor.setDataSheet(bare);
    editor.addRow();
    EXPECT_EQ(bare->numberOfRows(), 0);
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records()[0].alert.messageText, "Can't create row without columns.");
}

TEST_F(SheetEditorCommands, DeletingTwoRowsRemovesBothAndUndoPutsThemBackInPlace)
{
    const QList<QVariantMap> before = cellsOf(*sheet);
    // Rows 0 and 1 go together, leaving only Cliff.
    editor.deleteRows({0, 1});
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"Cliff"}));
    // The photo column went with its only value; the designer's order follows the data.
    EXPECT_EQ(sheet->userOrderedColumnNames(), QStringList({"title"}));
    undo();
    EXPECT_EQ(cellsOf(*sheet), before);
    EXPECT_EQ(sheet->userOrderedColumnNames(), QStringList({"title", "photo", "meta"}));
    // Lets the undo settle before redoing it.
    settle();
    // Redo deletes both rows again in one step.
    ASSERT_TRUE(document.undoManager()->redo());
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"Cliff"}));
}

// --- cells and notifications

TEST_F(SheetEditorCommands, TypingChangesTheSheetQuietlyAndTheEndOfTheEditNotifiesOnceAsOneUndoStep)
{
    // Each keystroke writes straight into the sheet without a patch notification, and moves the
    // selection to column 0, row 1.
    for (const char* text : {"P", "Pi", "Pie", "Pier"})
        editor.cellTextDidChange(1, "title", text);
    settle();
    EXPECT_EQ(graphNotifications, 0);
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"Harbour", "Pier", "Cliff"}));
    EXPECT_EQ(editor.selCellX(), 0);
    EXPECT_EQ(editor.selCellY(), 1);
    // Ending the edit with the final text posts one notification and registers one undo step named
    // Edit Cell, raising the change count to 1.
    editor.endCellEdit(1, "title", "Pier");
    settle();
    EXPECT_EQ(graphNotifications, 1);
    EXPECT_EQ(document.changeCount(), 1);
    EXPECT_EQ(document.undoManager()->undoActionName(), "Edit Cell");
    // Undo restores Beach, the value before the first keystroke rather than an intermediate text
    // such as Pie, and returns the count to 0.
    undo();
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"Harbour", "Beach", "Cliff"}));
    EXPECT_EQ(document.changeCount(), 0);
    EXPECT_FALSE(document.undoManager()->canUndo());

    ZWLogCapture log;
    // Row 7 is past the end of the three rows, so the edit only logs.
    editor.endCellEdit(7, "title", "x");
    EXPECT_TRUE(log.contains("no such row: 7"));
}

TEST_F(SheetEditorCommands, OpenNotificationCarriesTheSheetAndOwnChangesDoNotLookLikeOutsideOnes)
{
    QVariantList opened;
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDataSheetEditorDidOpenSheetNotification, nullptr,
        [&](const ZWNotification& n) { opened.append(n.userInfo().value("dataSheet")); });
    // Opening the same sheet again posts the notification once with the sheet in its userInfo;
    // clearing the sheet with nullptr posts none.
    editor.setDataSheet(sheet);
    editor.setDataSheet(nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(ZWObjectFromVariant<QBTDataSheetNode>(opened[0]), sheet);

    QList<bool> outside;
    ZWNotificationToken changes = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, nullptr,
        [&](const ZWNotification& n) { outside.append(n.userInfo().contains("modifiedOutsideEditor")); });
    // The editor's own column add posts without the modifiedOutsideEditor key, while the undo
    // coming from the undo manager carries it, hence false then true.
    editor.setDataSheet(sheet);
    editor.addColumn();
    undo();
    EXPECT_EQ(outside, QList<bool>({false, true}));
}

// --- imports

TEST_F(SheetEditorCommands, ImportedRowsReplaceTheSheetInTheFilesColumnOrderAllOfThem)
{
    QTemporaryDir dir;
    QString text = "[";
    // 150 objects with keys written in the order zeta, alpha, nested, followed by a bare 5 that is
    // not an object.
    for (int i = 0; i < 150; ++i)
        text += QString("%1{\"zeta\": \"z%2\", \"alpha\": %2, \"nested\": {\"k\": [%2]}}").arg(i ? "," : "").arg(i);
    text += ", 5]";
    const QString path = dir.filePath("rows.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    ZWLogCapture log;
    // The import replaces all three rows and keeps all 150, with columns in file order, nested
    // typed json and stored as compact text, alpha kept as a 64-bit integer, and the non-object
    // element logged once.
    editor.importJSONFile(path);
    ASSERT_EQ(sheet->numberOfRows(), 150);
    EXPECT_EQ(sheet->userOrderedColumnNames(), QStringList({"zeta", "alpha", "nested"}));
    EXPECT_EQ(sheet->typeForColumnNamed("nested"), "json");
    EXPECT_EQ(sheet->sheetRows()[149]->valueForExactKey("nested"), QVariant("{\"k\":[149]}"));
    EXPECT_EQ(sheet->sheetRows()[149]->valueForExactKey("alpha"), QVariant(qlonglong(149)));
    EXPECT_EQ(log.count("elements that are not objects"), 1);
    // The whole import is a single undo step back to the fixture rows.
    undo();
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"Harbour", "Beach", "Cliff"}));
}

TEST_F(SheetEditorCommands, FilesThatGiveNoRowsChangeNothingAndSayWhy)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray contents; // empty: no such file
        ZWBatchPrompter::Record::Kind kind;
        QString message;
    };
    // The missing file has no contents, so nothing is written for it; the broken file must give an
    // error with any description, since every text contains the empty string; an empty array and
    // an array of numbers give no data; an empty first object is refused even though a later row
    // has data.
    const Case cases[] = {
        {"missing.json", {}, ZWBatchPrompter::Record::Kind::Error, "could not be read"},
        {"broken.json", "[{\"a\": ", ZWBatchPrompter::Record::Kind::Error, ""},
        {"empty.json", "[]", ZWBatchPrompter::Record::Kind::Alert, "Unable to find any data."},
        {"numbers.json", "[1, 2]", ZWBatchPrompter::Record::Kind::Alert, "Unable to find any data."},
        {"blank.json", "[{}, {\"a\": 1}]", ZWBatchPrompter::Record::Kind::Alert, "The first data row is empty."},
    };
    const QList<QVariantMap> before = cellsOf(*sheet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter->clearRecords();
        const QString path = dir.filePath(c.name);
        // Only cases with contents create a file, so the first path really does not exist.
        if (!c.contents.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contents);
        }
        editor.importJSONFile(path);
        EXPECT_EQ(cellsOf(*sheet), before);
        ASSERT_EQ(prompter->records().size(), 1);
        const ZWBatchPrompter::Record& record = prompter->records()[0];
        EXPECT_EQ(record.kind, c.kind);
        if (c.kind == ZWBatchPrompter::Record::Kind::Alert) {
            EXPECT_EQ(record.alert.messageText, c.message);
        } else {
            EXPECT_TRUE(record.error.description.contains(c.message)) << record.error.description.toStdString();
        }
    }
    // None of the failed imports registered an undo step.
    EXPECT_FALSE(document.undoManager()->canUndo());
}

// --- rows from a web service

TEST_F(SheetEditorCommands, AWebServicesRowsFillTheSheetAsOneUndoStepAndAnErrorChangesNothing)
{
    // A minimal service that reports read capability and ignores load requests, since the test
    // calls the delegate directly.
    struct Service : QBTDataSheetWebService {
        bool hasReadDataSheetCapability() const override { return true; }
        void readDataSheetAsync(QBTDataSheetNode&, std::shared_ptr<QBTDataSheetLoadDelegate>) override {}
    } service;
    const QList<QVariantMap> before = cellsOf(*sheet);
    // The delegate comes from the static factory for this sheet alone, not from the editor
    // instance, and no alerts were enabled for it.
    const std::shared_ptr<QBTDataSheetLoadDelegate> loader = QBTSheetEditorController::webServiceLoadDelegate(*sheet);

    // A load without a window (a project opening) logs instead of stopping the user with an alert.
    ZWLogCapture log;
    // The error wins even though a row was supplied: the sheet stays as it was and the log line
    // joins the sheet name, the message and the error's description.
    loader->scriptedWebServiceDidReadDataSheet(service, ZWError(QStringLiteral("JSErrorDomain"), 1, QStringLiteral("down")),
                                               QBTSheetRows{{{QStringLiteral("a"), {QStringLiteral("text"), 1}}}});
    EXPECT_EQ(cellsOf(*sheet), before);
    EXPECT_TRUE(prompter->records().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("** data sheet 'Places': Could not load data from the web service. down")));
    // An empty row list counts as no data and is logged the same way.
    loader->scriptedWebServiceDidReadDataSheet(service, std::nullopt, QBTSheetRows{});
    EXPECT_TRUE(log.contains(QStringLiteral("** data sheet 'Places': The web service didn't return any data.")));
    EXPECT_TRUE(prompter->records().isEmpty());
    EXPECT_FALSE(document.undoManager()->canUndo());

    // Each cell is given as a type name and a value, keyed by column name.
    const QBTSheetRows rows{
        {{QStringLiteral("zeta"), {QStringLiteral("text"), QStringLiteral("z")}}, {QStringLiteral("alpha"), {QStringLiteral("text"), 1}}},
        {{QStringLiteral("zeta"), {QStringLiteral("text"), QStringLiteral("y")}}, {QStringLiteral("alpha"), {QStringLiteral("text"), 2}}},
    };
    // The rows replace the sheet with columns in the given order, zeta then alpha; after settling
    // this is one undo step that marks the document edited.
    loader->scriptedWebServiceDidReadDataSheet(service, std::nullopt, rows);
    EXPECT_EQ(sheet->userOrderedColumnNames(), QStringList({"zeta", "alpha"}));
    EXPECT_EQ(titles(*sheet, "zeta"), QStringList({"z", "y"}));
    settle();
    EXPECT_TRUE(document.undoManager()->canUndo());
    EXPECT_TRUE(document.isDocumentEdited());
    undo();
    EXPECT_EQ(cellsOf(*sheet), before);
}

namespace sheeteditorservice_test {
// A web-service block whose loads the test answers itself.
class AnsweredWebService : public QBTScriptedWebServiceNode {
public:
    using QBTScriptedWebServiceNode::QBTScriptedWebServiceNode;
    bool hasReadDataSheetCapability() const override { return reads; }
    bool hiddenFromUser() const override { return hidden; }
    void readDataSheetAsync(QBTDataSheetNode& sheet, std::shared_ptr<QBTDataSheetLoadDelegate> delegate) override
    {
        // Records the target sheet and delegate instead of loading, so answer() can reply later to
        // any recorded load.
        loads.append({&sheet, std::move(delegate)});
    }
    // Calls the delegate of the load-th recorded request, passing this node as the service.
    void answer(int load, const std::optional<ZWError>& error, const std::optional<QBTSheetRows>& rows)
    {
        loads.at(load).second->scriptedWebServiceDidReadDataSheet(*this, error, rows);
    }
    // Tests clear reads or set hidden to build services that must not be offered to the sheet.
    bool reads = true;
    bool hidden = false;
    QList<QPair<QBTDataSheetNode*, std::shared_ptr<QBTDataSheetLoadDelegate>>> loads;
};

// `count` rows of one column "n" numbered from 0.
QBTSheetRows numberedRows(int count)
{
    QBTSheetRows rows;
    for (int i = 0; i < count; ++i)
        rows.append({{QStringLiteral("n"), {QStringLiteral("text"), QString::number(i)}}});
    return rows;
}
} // namespace sheeteditorservice_test

TEST_F(SheetEditorCommands, AWebServiceAnswerIsCheckedCutToAHundredRowsAndShownToTheUser)
{
    using sheeteditorservice_test::numberedRows;
    const ZWError down(QStringLiteral("JSErrorDomain"), 1, QStringLiteral("down"));
    struct Case {
        const char* what;
        std::optional<ZWError> error;
        std::optional<QBTSheetRows> rows;
        const char* alert; // none: no alert
        int rowsAfter;     // -1: the sheet as it was
    };
    // Error, no rows and an empty first row each alert and leave the sheet as it was; exactly 100
    // rows fill it silently; 101 rows alert and keep the first 100, so the last row reads "99".
    const Case cases[] = {
        {"error", down, numberedRows(2), "Could not load data from the web service.", -1},
        {"none", std::nullopt, std::nullopt, "The web service didn't return any data.", -1},
        {"empty first row", std::nullopt, QBTSheetRows{{}, {{QStringLiteral("n"), {QStringLiteral("text"), 1}}}},
         "The web service returned data rows, but the first row is empty.", -1},
        {"a hundred", std::nullopt, numberedRows(100), nullptr, 100},
        {"a hundred and one", std::nullopt, numberedRows(101), "Data returned from web service is too large for display.",
         100},
    };
    auto service = std::make_shared<sheeteditorservice_test::AnsweredWebService>(QStringLiteral("Feeds"));
    document.appPatch()->addNode(service);
    // Alerts are shown here, unlike the delegate above, which only logs.
    editor.setPresentsAlerts(true);
    // Selecting the service starts a first load that is never answered; each case answers the
    // newest load instead.
    editor.selectWebService(service);
    for (const Case& c : cases) {
        const QList<QVariantMap> before = cellsOf(*sheet);
        // Records build up across cases, so each case measures against the count taken before it.
        const qsizetype alerts = prompter->records().size();
        ASSERT_TRUE(editor.reloadFromWebService());
        // size() - 1 picks the load just started by reloadFromWebService.
        service->answer(int(service->loads.size()) - 1, c.error, c.rows);
        if (c.alert) {
            ASSERT_EQ(prompter->records().size(), alerts + 1) << c.what;
            EXPECT_EQ(prompter->records().last().alert.messageText, QString::fromUtf8(c.alert)) << c.what;
        } else {
            EXPECT_EQ(prompter->records().size(), alerts) << c.what;
        }
        if (c.rowsAfter < 0) {
            EXPECT_EQ(cellsOf(*sheet), before) << c.what;
        } else {
            ASSERT_EQ(sheet->numberOfRows(), c.rowsAfter) << c.what;
            EXPECT_EQ(titles(*sheet, "n").last(), QString::number(c.rowsAfter - 1)) << c.what;
        }
    }
}

TEST_F(SheetEditorCommands, RowsArrivingAfterTheEditorMovedOnLandInTheSheetTheLoadWasStartedFor)
{
    auto service = std::make_shared<sheeteditorservice_test::AnsweredWebService>(QStringLiteral("Feeds"));
    document.appPatch()->addNode(service);
    auto other = std::make_shared<QBTDataSheetNode>(QStringLiteral("Other"));
    other->addSheetRow(row({{"title", "Kept"}}));
    document.appPatch()->addNode(other);
    editor.selectWebService(service);
    ASSERT_EQ(service->loads.size(), 1);
    // The load holds the sheet it was started for, by address.
    EXPECT_EQ(service->loads[0].first, sheet.get());
    // The editor moves on before the answer arrives; the rows still go into Places, Other keeps
    // its row, and the editor keeps showing Other.
    editor.setDataSheet(other);
    service->answer(0, std::nullopt, sheeteditorservice_test::numberedRows(3));
    EXPECT_EQ(titles(*sheet, "n"), QStringList({"0", "1", "2"}));
    EXPECT_EQ(titles(*other, "title"), QStringList({"Kept"}));
    EXPECT_EQ(editor.dataSheet(), other);
}

TEST_F(SheetEditorCommands, SettingsChangesAreTrimmedUndoableAndOnlyBlockAndPathStartLoads)
{
    auto service = std::make_shared<sheeteditorservice_test::AnsweredWebService>(QStringLiteral("Feeds"));
    auto hidden = std::make_shared<sheeteditorservice_test::AnsweredWebService>(QStringLiteral("Hidden"));
    hidden->hidden = true;
    auto unable = std::make_shared<sheeteditorservice_test::AnsweredWebService>(QStringLiteral("Unable"));
    unable->reads = false;
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("City"));
    // Only the visible service that can read is eligible, despite the hidden one being added
    // first; the slot is offered as the sheet's data slot.
    for (const QBTProjectNodePtr& node : QList<QBTProjectNodePtr>{hidden, service, unable, slot})
        document.appPatch()->addNode(node);
    EXPECT_EQ(QBTSheetEditorController::eligibleWebServices(*sheet), QList<QBTProjectNodePtr>{service});
    EXPECT_EQ(QBTSheetEditorController::dataSlotsOf(*sheet), QList<QBTDataSlotNodePtr>{slot});

    // Choosing no service when none is set registers no undo step.
    editor.selectWebService(nullptr);
    EXPECT_FALSE(document.undoManager()->canUndo());
    editor.selectWebService(service);
    settle(); // one undo step per event-loop turn
    EXPECT_EQ(service->loads.size(), 1);
    // The path is trimmed of spaces and the newline, and a path change starts a second load; the
    // query change below is trimmed too but starts none.
    editor.setWebServicePath(QStringLiteral("  feeds \n"));
    settle(); // one undo step per event-loop turn
    EXPECT_EQ(sheet->webServicePath(), QStringLiteral("feeds"));
    EXPECT_EQ(service->loads.size(), 2);
    editor.setWebServiceQuery(QStringLiteral(" q=1 "));
    settle(); // one undo step per event-loop turn
    EXPECT_EQ(sheet->webServiceQuery(), QStringLiteral("q=1"));
    EXPECT_EQ(service->loads.size(), 2);
    // The flag and the slot are separate steps; turning the flag off also clears the chosen slot,
    // and undoing that one step brings both back.
    editor.setUpdatesContentFromDataSlot(true);
    settle(); // one undo step per event-loop turn
    editor.setContentUpdateSourceDataSlot(slot);
    settle(); // one undo step per event-loop turn
    EXPECT_EQ(sheet->contentUpdateSourceDataSlot(), slot);
    EXPECT_TRUE(document.isDocumentEdited());
    editor.setUpdatesContentFromDataSlot(false);
    settle(); // one undo step per event-loop turn
    EXPECT_FALSE(sheet->contentUpdateSourceDataSlot());

    // One step per change, back to the start.
    undo();
    EXPECT_EQ(sheet->contentUpdateSourceDataSlot(), slot);
    EXPECT_TRUE(sheet->updatesContentFromDataSlot());
    undo();
    EXPECT_FALSE(sheet->contentUpdateSourceDataSlot());
    undo();
    EXPECT_FALSE(sheet->updatesContentFromDataSlot());
    undo();
    EXPECT_EQ(sheet->webServiceQuery(), QString());
    undo();
    EXPECT_EQ(sheet->webServicePath(), QString());
    // Six undos reach the start, leaving nothing to undo and the document no longer edited.
    undo();
    EXPECT_FALSE(sheet->storedWebServiceNode());
    EXPECT_FALSE(document.undoManager()->canUndo());
    EXPECT_FALSE(document.isDocumentEdited());
    // Redo replays only the first step, restoring the chosen service.
    ASSERT_TRUE(document.undoManager()->redo());
    EXPECT_EQ(sheet->storedWebServiceNode(), service);
}

// --- rows through the clipboard and by dragging

namespace {

class SheetEditorRowTransfer : public SheetEditorCommands {
protected:
    void SetUp() override
    {
        // Adds a second document whose People sheet has Ada with title Dr and Bob without one.
        SheetEditorCommands::SetUp();
        otherSheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("People"));
        otherSheet->addSheetRow(row({{"name", "Ada"}, {"title", "Dr"}}));
        otherSheet->addSheetRow(row({{"name", "Bob"}}));
        other->appPatch()->addNode(otherSheet);
        settle();
        // Pasted references are resolved among these documents; the lambda reads other on every
        // call, so resetting it makes the source project look closed.
        editor.setOpenDocuments([this] {
            QList<QBTDocument*> open{&document};
            if (other)
                open.append(other.get());
            return open;
        });
    }

    // The clipboard's records, read by hand from its XML property list.
    static QString clipboardText()
    {
        // Gives an empty string when the clipboard holds no mime data.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data ? QString::fromUtf8(data->data("com.tavrin.datasheetRowDesc")) : QString();
    }

    std::unique_ptr<QBTDocument> other = std::make_unique<QBTDocument>();
    QBTDataSheetNodePtr otherSheet;
};

} // namespace

TEST_F(SheetEditorRowTransfer, CopyWritesRowReferencesInAscendingOrderAndNothingWithoutRows)
{
    QGuiApplication::clipboard()->setText("before");
    // An empty selection and an out-of-range row (9 of 3) copy nothing and return false, leaving
    // the earlier text on the clipboard.
    EXPECT_FALSE(editor.copyRowsToClipboard({}));
    EXPECT_FALSE(editor.copyRowsToClipboard({9}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

    // Rows given as {2, 0} are written with 0 first.
    ASSERT_TRUE(editor.copyRowsToClipboard({2, 0}));
    const QString xml = clipboardText();
    // The document is named by a small serial number of this process, never its address, next to the
    // process's session.
    const QRegularExpression first(
        "<dict>\n\t\t<key>dataSheetName</key>\n\t\t<string>Places</string>\n\t\t"
        "<key>documentPtr</key>\n\t\t<integer>([0-9]+)</integer>\n\t\t"
        "<key>rowIndex</key>\n\t\t<integer>0</integer>\n\t\t"
        "<key>sessionId</key>\n\t\t<string>[0-9a-f-]{36}</string>\n\t</dict>");
    // Each record lists its keys in sorted order and gives the session as 36 lowercase hex digits
    // and dashes, UUID form.
    const QRegularExpressionMatch match = first.match(xml);
    ASSERT_TRUE(match.hasMatch()) << xml.toStdString();
    EXPECT_LT(match.captured(1).toLongLong(), 1000000);
    EXPECT_FALSE(xml.contains(QString::number(reinterpret_cast<quintptr>(&document))));
    EXPECT_LT(xml.indexOf("<integer>0</integer>"), xml.indexOf("<integer>2</integer>"));
    EXPECT_TRUE(xml.startsWith("<?xml")) << xml.toStdString();
    // Copying changes nothing in the sheet.
    EXPECT_FALSE(document.undoManager()->canUndo());
}

TEST_F(SheetEditorRowTransfer, PastingRowsOfTheShownSheetAboveThemPastesTheCopiedRowsAsOneUndoStep)
{
    ASSERT_TRUE(editor.copyRowsToClipboard({1, 2}));
    // Pasting with row 0 selected puts copies of Beach and Cliff above it as one step named Paste,
    // counted once in the change count.
    editor.pasteRows({0});
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"Beach", "Cliff", "Harbour", "Beach", "Cliff"}));
    settle();
    EXPECT_EQ(document.changeCount(), 1);
    EXPECT_EQ(document.undoManager()->undoActionName(), "Paste");
    undo();
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"Harbour", "Beach", "Cliff"}));
    EXPECT_FALSE(document.undoManager()->canUndo());
}

TEST_F(SheetEditorRowTransfer, RowsOfAnotherProjectGoToTheTopWithTheirColumns)
{
    editor.setDataSheet(otherSheet);
    ASSERT_TRUE(editor.copyRowsToClipboard({0, 1}));
    editor.setDataSheet(sheet);
    // With no selection, rows from another document go to the top; the name column they bring is
    // added to the sheet and the editor's order, the existing rows read empty for it, and Bob's
    // title reads empty.
    editor.pasteRows({});
    EXPECT_EQ(titles(*sheet, "name"), QStringList({"Ada", "Bob", "", "", ""}));
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"Dr", "", "Harbour", "Beach", "Cliff"}));
    EXPECT_TRUE(sheet->columnNames().contains("name"));
    EXPECT_TRUE(editor.orderedColumnNames().contains("name"));
    // The source is untouched.
    EXPECT_EQ(otherSheet->numberOfRows(), 2);
}

TEST_F(SheetEditorRowTransfer, ReferencesThatNoLongerHoldAreLoggedAndSkipped)
{
    editor.setDataSheet(otherSheet);
    ASSERT_TRUE(editor.copyRowsToClipboard({1}));
    editor.setDataSheet(sheet);

    // The source sheet lost its row.
    otherSheet->removeSheetRow(otherSheet->sheetRows().at(1));
    {
        ZWLogCapture log;
        editor.pasteRows({});
        // The log names the stale row index and the source sheet's current row count.
        EXPECT_TRUE(log.contains("** can't copy row 1 from sheet 'People' with 1 rows"));
    }
    // The source sheet was renamed away.
    otherSheet->setName("Others");
    {
        ZWLogCapture log;
        editor.pasteRows({});
        EXPECT_TRUE(log.contains("** can't copy row from sheet, source was 'People'"));
    }
    // The source project was closed.
    other.reset();
    {
        ZWLogCapture log;
        editor.pasteRows({});
        EXPECT_TRUE(log.contains("** no document for copied rowdata"));
    }
    // None of the three pastes changed the sheet or registered an undo step.
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"Harbour", "Beach", "Cliff"}));
    EXPECT_FALSE(document.undoManager()->canUndo());
}

TEST_F(SheetEditorRowTransfer, HostileClipboardPayloadsPasteNothing)
{
    // This process's session and a document serial, to put into the payloads' placeholders.
    ASSERT_TRUE(editor.copyRowsToClipboard({0}));
    const QString xml = QString::fromUtf8(QGuiApplication::clipboard()->mimeData()->data("com.tavrin.datasheetRowDesc"));
    const QString session = QRegularExpression("<key>sessionId</key>\\s*<string>([^<]+)</string>").match(xml).captured(1);
    const QString serial = QRegularExpression("<key>documentPtr</key>\\s*<integer>([0-9]+)</integer>").match(xml).captured(1);
    ASSERT_FALSE(session.isEmpty());
    ASSERT_FALSE(serial.isEmpty());

    QList<QPair<QString, QByteArray>> payloads;
    // Each fixture file has its placeholders replaced with this process's session and a real
    // document serial.
    const QDir folder(PlinthFixturePath(QStringLiteral("hostile/sheet_row_clipboard")));
    for (const QString& name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        QByteArray bytes = file.readAll();
        bytes.replace("@SESSION@", session.toUtf8()).replace("@DOCUMENT@", serial.toUtf8());
        payloads.append({name, bytes});
    }
    // At least eight fixtures must be found, so an empty or missing fixture folder fails instead
    // of passing with nothing tried.
    ASSERT_GE(payloads.size(), 8);
    // A well-formed list of 2 MiB.
    QByteArray huge = xml.toUtf8();
    // Takes the first <dict>...</dict> record (7 is the length of "</dict>") and inserts copies
    // before the first record until the list exceeds 2 MiB.
    const QByteArray record = huge.mid(huge.indexOf("<dict>"), huge.indexOf("</dict>") + 7 - huge.indexOf("<dict>"));
    while (huge.size() <= 2 * 1024 * 1024)
        huge.insert(huge.indexOf("<dict>"), record);
    payloads.append({QStringLiteral("2 MiB"), huge});

    const QList<QVariantMap> before = cellsOf(*sheet);
    for (const auto& [name, bytes] : payloads) {
        // setMimeData takes ownership of the object, so it is not deleted here.
        auto* data = new QMimeData;
        data->setData("com.tavrin.datasheetRowDesc", bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        ZWLogCapture log;
        editor.pasteRows({});
        EXPECT_EQ(cellsOf(*sheet), before) << name.toStdString();
        // Each refusal must leave a log line carrying the ** marker.
        EXPECT_TRUE(log.contains("** ")) << name.toStdString();
    }
    EXPECT_FALSE(document.undoManager()->canUndo());
    QGuiApplication::clipboard()->clear();
}

TEST_F(SheetEditorRowTransfer, DraggedRowsMoveAsOneBlockAndBadDragsChangeNothing)
{
    // Replaces the sheet with six rows titled 0 to 5.
    sheet->parseRowsFromJSONArray({QVariantMap{{"title", "0"}}, QVariantMap{{"title", "1"}}, QVariantMap{{"title", "2"}},
                                   QVariantMap{{"title", "3"}}, QVariantMap{{"title", "4"}}, QVariantMap{{"title", "5"}}});
    const QByteArray drag = QBTSheetEditorController::dragDataOfRows({1, 4});
    EXPECT_TRUE(drag.contains("<?xml")) << drag.toStdString();
    EXPECT_EQ(QBTSheetEditorController::rowsOfDragData(drag), QList<qint64>({1, 4}));
    // Moving rows 1 and 4 to position 3 places them as a block, in their order, before the
    // original row 3: 0, 2, 1, 4, 3, 5.
    ASSERT_TRUE(editor.moveRows(QBTSheetEditorController::rowsOfDragData(drag), 3));
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"0", "2", "1", "4", "3", "5"}));
    EXPECT_EQ(document.undoManager()->undoActionName(), "Move Rows");
    undo();
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"0", "1", "2", "3", "4", "5"}));

    // Position 6, the row count, moves row 0 to the end.
    ASSERT_TRUE(editor.moveRows({0}, 6));
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"1", "2", "3", "4", "5", "0"}));

    // An empty list, an index past the end, a negative index and a repeated index are all refused.
    const QList<QList<qint64>> refused{{}, {6}, {-1}, {2, 2}};
    for (const QList<qint64>& rows : refused)
        EXPECT_FALSE(editor.moveRows(rows, 1)) << rows.size();
    // Position 7 is past the six rows.
    EXPECT_FALSE(editor.moveRows({1}, 7));
    EXPECT_TRUE(QBTSheetEditorController::rowsOfDragData("not an archive").isEmpty());
    EXPECT_EQ(titles(*sheet, "title"), QStringList({"1", "2", "3", "4", "5", "0"}));
}

// --- the JSON inspector

TEST_F(SheetEditorCommands, TwoQuickClicksOnAJSONCellShowItsJSONAndGoingBackReturnsToTheSheet)
{
    // A fake clock replaces real time: clicks at 0 and 600 are too far apart, while 600 and 1000,
    // 400 apart, make a double click.
    qint64 now = 0;
    editor.setClock([&now] { return now; });
    sheet->replaceSheetRow(sheet->sheetRows()[1],
                           row({{"title", "Beach"}, {"meta", R"([{"name":"Gull","where":{"x":1}},{"name":"Tern"}])"}}));
    editor.setSelectedCell(2, 1);
    editor.tableClicked();
    now = 600;
    editor.tableClicked(); // too late: a new first click
    EXPECT_FALSE(editor.isInspectingJSON());
    now = 1000;
    editor.tableClicked();
    ASSERT_TRUE(editor.isInspectingJSON());
    // The meta array of objects becomes two rows with columns name and where; where holds an
    // object, so column 1 is json.
    EXPECT_EQ(editor.inspectedJSONPath(), "meta");
    EXPECT_EQ(editor.orderedColumnNames(), QStringList({"name", "where"}));
    EXPECT_EQ(editor.numberOfRows(), 2);
    EXPECT_EQ(editor.cellValue(1, "name").toString(), "Tern");
    EXPECT_EQ(editor.typeOfColumn(1), "json");

    // Deeper: the nested object of the first inspected row.
    editor.setSelectedCell(1, 0);
    // The clock still reads 1000 here and 1400 next, again 400 apart, so row 0's where object is
    // entered and the path gains .where.
    editor.tableClicked();
    now = 1400;
    editor.tableClicked();
    EXPECT_EQ(editor.inspectedJSONPath(), "meta.where");
    EXPECT_EQ(editor.orderedColumnNames(), QStringList({"x"}));

    // Inspecting changes nothing in the sheet, edits included; back goes to the sheet itself.
    editor.endCellEdit(0, "x", "2");
    // Typing into the selected cell while inspecting also leaves the sheet alone.
    editor.updateTextInSelectedCell("2");
    EXPECT_EQ(sheet->numberOfRows(), 3);
    EXPECT_FALSE(sheet->columnNames().contains("x"));
    // Back returns straight to the sheet's own columns and rows.
    editor.goBack();
    EXPECT_FALSE(editor.isInspectingJSON());
    EXPECT_EQ(editor.inspectedJSONPath(), "");
    EXPECT_EQ(editor.orderedColumnNames(), QStringList({"title", "photo", "meta"}));
    EXPECT_EQ(editor.numberOfRows(), 3);
    // Nothing done while inspecting registered an undo step.
    EXPECT_FALSE(document.undoManager()->canUndo());
}

TEST_F(SheetEditorCommands, JSONThatGivesNoRowsOrDoesNotParseIsNotEntered)
{
    // A clock fixed at 0 makes every pair of clicks a double click.
    editor.setClock([] { return 0; });
    // Text that does not parse, an array of numbers and an empty array each log and are not
    // entered.
    for (const QString& text : {QStringLiteral("{oops"), QStringLiteral("[1, 2]"), QStringLiteral("[]")}) {
        sheet->replaceSheetRow(sheet->sheetRows()[1], row({{"title", "Beach"}, {"meta", text}}));
        ZWLogCapture log;
        editor.setSelectedCell(2, 1);
        editor.tableClicked();
        editor.tableClicked();
        EXPECT_FALSE(editor.isInspectingJSON()) << text.toStdString();
        EXPECT_TRUE(log.contains("-- error") || log.contains("no rows of objects")) << text.toStdString();
    }
    // A text column never enters.
    editor.setSelectedCell(0, 0);
    editor.tableClicked();
    editor.tableClicked();
    EXPECT_FALSE(editor.isInspectingJSON());
}
