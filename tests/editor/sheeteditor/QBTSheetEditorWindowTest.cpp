/*
 * Drives the sheet editor's window with simulated mouse and keyboard input against a small project
 * that holds one data sheet, "Places". The fixture builds the sheet, clears undo history and the
 * change count, and opens the editor. It then counts the graph's modified notifications, so tests
 * can check that an edit notifies once, when it is committed. A batch prompter installed for the
 * fixture's lifetime records every alert and panel and answers them from the test's script. Later
 * tests cover the loading-progress window and binding a web service, using a stub service node, a
 * one-plugin registry and a local HTTP test server.
 */
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "PlinthHttpTestServer.h"

#include "QBTAppPatch.h"
#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTProjectNotifications.h"
#include "BrevaneInitialize.h"
#include "QBTDataSheetLoadingProgressWindowController.h"
#include "PlinthTestSupport.h"
#include "QBTPluginRegistry.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedWebServiceNode.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "QBTSheetEditorCellDelegate.h"
#include "QBTSheetEditorSettingsPanel.h"
#include "QBTSheetEditorTableModel.h"
#include "QBTSheetEditorTableView.h"
#include "QBTSheetEditorWindowController.h"
#include "QBTSheetImageLoadProgress.h"
#include "ZWBatchPrompter.h"
#include "ZWJSON.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QProgressBar>
#include <QScopeGuard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// An opaque colour far from the table's greys, so a grabbed pixel can be matched to the picture
// within a small tolerance.
const QRgb kPictureColor = qRgb(200, 30, 30);

QImage picture()
{
    // A 60×40 image filled with one colour, so any pixel read from it or its copies should equal
    // kPictureColor.
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(kPictureColor);
    return image;
}

// Returns one string per row in row order; a row that lacks the key gives an empty string, because
// an invalid QVariant converts to an empty QString.
QStringList column(const QBTDataSheetNode& sheet, const QString& name)
{
    QStringList out;
    for (const QBTSheetRowPtr& row : sheet.sheetRows())
        out.append(row->valueForExactKey(name).toString());
    return out;
}

// An unweighted R+G+B sum in the range 0–765, used only to compare two pixels with each other.
int brightness(QRgb pixel)
{
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
}

// The small project with the sheet "Places" (title; photo, a picture column; meta, a JSON column), three
// rows and one picture, shown in a fresh sheet editor's window; questions answered from a script.
class SheetEditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorUseTestLook();
        sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Places"));
        // Each row starts with a title and an empty "meta" value; row 0 is replaced below by one
        // that also holds the picture.
        sheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{"title", "Harbour"}, {"meta", ""}}));
        sheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{"title", "Beach"}, {"meta", ""}}));
        sheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{"title", "Cliff"}, {"meta", ""}}));
        // The type comes first and the column name second, so "photo" becomes an image column and
        // "meta" a JSON column.
        sheet->setTypeForColumnNamed("image", "photo");
        sheet->setTypeForColumnNamed("json", "meta");
        // Only row 0 holds a picture, which is why later checks expect it to be taller than rows 1
        // and 2.
        sheet->replaceSheetRow(sheet->sheetRows()[0], std::make_shared<QBTSheetRow>(QVariantMap{
                                                           {"title", "Harbour"}, {"photo", picture()}, {"meta", "{\"depth\": 4}"}}));
        sheet->inferColumnsFromData();
        // Fixes the column order after inference, so column indexes 0, 1 and 2 are title, photo
        // and meta in every test.
        sheet->setUserOrderedColumnNames({"title", "photo", "meta"});
        project.graph->addNode(sheet);
        EditorSettle();
        // The setup's own edits are dropped from undo and the change count, so tests start with a
        // change count of 0 and nothing to undo.
        project.document->undoManager()->removeAllActions();
        project.document->updateChangeCount(ZWDocumentChangeType::Cleared);

        editor = std::make_unique<QBTSheetEditorWindowController>();
        editor->window()->resize(900, 520);
        editor->showDataSheet(sheet);
        // Keyboard and mouse simulation needs an exposed, active window; the ASSERT ends the test
        // if the window never appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->window()));
        editor->window()->activateWindow();
        EditorSettle();
        // Observation starts after the editor is shown, so graphNotifications counts only what the
        // test itself causes.
        graphNotes = ZWNotificationCenter::defaultCenter().observe(kQBTDocumentAppPatchWasModifiedNotification,
                                                                   ZWObjectRef(project.graph),
                                                                   [this](const ZWNotification&) { ++graphNotifications; });
    }

    QBTSheetEditorTableView* table() const { return editor->table(); }
    QWidget* viewport() const { return table()->viewport(); }
    // visualRect is in viewport coordinates, which matches the widget that clickCell sends events
    // to.
    QPoint cellCenter(int row, int col) const { return table()->visualRect(editor->tableModel()->index(row, col)).center(); }
    void clickCell(int row, int col, Qt::KeyboardModifiers modifiers = {})
    {
        EditorInput::click(viewport(), cellCenter(row, col), Qt::LeftButton, modifiers);
        EditorSettle();
    }
    void clickHeader(int col, Qt::KeyboardModifiers modifiers = {})
    {
        QHeaderView* header = table()->horizontalHeader();
        // The click lands halfway across the section at its current viewport position, so it still
        // hits the right column after moves or resizes.
        EditorInput::click(header->viewport(), QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2),
                           Qt::LeftButton, modifiers);
        EditorSettle();
    }
    // The in-place editor is taken to be whichever QLineEdit has focus; it is null when focus is
    // anywhere else.
    QLineEdit* cellEditor() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // Keys go to the focus widget, so they reach the cell editor while editing and the table
        // otherwise.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        EditorSettle();
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : table()->selectionModel()->selectedRows())
            rows.append(index.row());
        // The selection model lists rows in the order they were selected; sorting lets tests
        // compare against a fixed list.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    EditorSmallProject project;
    QBTDataSheetNodePtr sheet;
    // Members are initialised in declaration order, so the prompter exists before prompterScope
    // installs it.
    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope prompterScope{prompter};
    // Members are destroyed in reverse order, so the editor window goes before the prompter scope
    // and the project.
    std::unique_ptr<QBTSheetEditorWindowController> editor;
    ZWNotificationToken graphNotes;
    int graphNotifications = 0;
};

} // namespace

// --- editing as a user

TEST_F(SheetEditorWindow, ATypedCellReachesTheSheetWithOneNotificationAndUndoPutsTheOldTitleBack)
{
    // A double click opens the in-place editor on row 1, column 0 ("Beach").
    EditorInput::clicks(viewport(), cellCenter(1, 0), 2);
    EditorSettle();
    ASSERT_TRUE(cellEditor());
    // Ctrl+A selects the existing text so that the typed characters replace it.
    press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(cellEditor(), "Pier");
    EditorSettle();
    // The sheet already holds the typed text before commit, yet no graph notification has been
    // sent.
    EXPECT_EQ(column(*sheet, "title"), QStringList({"Harbour", "Pier", "Cliff"}));
    EXPECT_EQ(graphNotifications, 0);
    press(Qt::Key_Return);
    EXPECT_EQ(column(*sheet, "title"), QStringList({"Harbour", "Pier", "Cliff"}));
    // Return commits the edit, which sends exactly one notification and makes exactly one document
    // change.
    EXPECT_EQ(graphNotifications, 1);
    EXPECT_EQ(project.document->changeCount(), 1);
    EXPECT_EQ(editor->tableModel()->index(1, 0).data().toString(), "Pier");

    // A single undo restores both the sheet and the table model, and brings the change count back
    // to 0.
    QTest::keyClick(table(), Qt::Key_Z, Qt::ControlModifier);
    EditorSettle();
    EXPECT_EQ(column(*sheet, "title"), QStringList({"Harbour", "Beach", "Cliff"}));
    EXPECT_EQ(editor->tableModel()->index(1, 0).data().toString(), "Beach");
    EXPECT_EQ(project.document->changeCount(), 0);
}

TEST_F(SheetEditorWindow, ANewRowGoesAfterTheClickedRowWithItsFirstCellInEditingAndDeletedRowsComeBackInPlace)
{
    // Selecting row 0 puts the new row at index 1, right after it.
    clickCell(0, 0);
    QTest::mouseClick(editor->addRowButton(), Qt::LeftButton);
    EditorSettle();
    EXPECT_EQ(column(*sheet, "title"), QStringList({"Harbour", "", "Beach", "Cliff"}));
    ASSERT_TRUE(cellEditor());
    EXPECT_EQ(table()->currentIndex(), editor->tableModel()->index(1, 0));
    // Escape leaves the new row's title empty, as the following column check shows.
    press(Qt::Key_Escape);

    clickCell(2, 0);
    // The Ctrl-click adds row 3 to the selection; with two rows selected, no cell box is shown.
    clickCell(3, 0, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), QList<int>({2, 3}));
    EXPECT_EQ(editor->shownCellBox(), nullptr);
    QTest::mouseClick(editor->removeRowButton(), Qt::LeftButton);
    EditorSettle();
    // Removing rows 2 and 3 leaves "Harbour" and the empty new row, and one undo puts both removed
    // rows back where they were.
    EXPECT_EQ(column(*sheet, "title"), QStringList({"Harbour", ""}));
    QTest::keyClick(table(), Qt::Key_Z, Qt::ControlModifier);
    EditorSettle();
    EXPECT_EQ(column(*sheet, "title"), QStringList({"Harbour", "", "Beach", "Cliff"}));
    EXPECT_EQ(editor->tableModel()->rowCount(), 4);
}

TEST_F(SheetEditorWindow, AddColumnChangesTheFirstRowAndSelectsTheNewColumnWhoseTypeChangesWithoutAsking)
{
    QTest::mouseClick(editor->addColumnButton(), Qt::LeftButton);
    EditorSettle();
    // The new column is appended at the end and selected, and the name field shows its name.
    EXPECT_EQ(editor->tableModel()->columnNames(), QStringList({"title", "photo", "meta", "column4"}));
    EXPECT_EQ(table()->selectedColumns(), QList<int>({3}));
    EXPECT_EQ(editor->selectedColName()->text(), "column4");
    EXPECT_EQ(column(*sheet, "column4"), QStringList({"", "", ""}));
    // The new key is added only to row 0; rows 1 and 2 lack it, yet column() still reports them as
    // empty strings.
    EXPECT_TRUE(sheet->sheetRows()[0]->dictionary().contains("column4"));
    EXPECT_FALSE(sheet->sheetRows()[1]->dictionary().contains("column4"));

    // Segment 2 is the JSON type, as the check below shows; the column holds no values, so no
    // question is asked.
    EditorUser::clickSegment(editor->selectedColType(), 2);
    EditorSettle();
    EXPECT_TRUE(prompter->records().isEmpty());
    EXPECT_EQ(sheet->typeForColumnNamed("column4"), "json");
}

TEST_F(SheetEditorWindow, ATypeChangeOnDataAsksAndCancelKeepsTheSheetAndRenamesAreChecked)
{
    clickHeader(0);
    EXPECT_EQ(editor->selectedColName()->text(), "title");
    EXPECT_TRUE(editor->selectedColType()->isEnabled());
    // Button 1 is "Cancel" in the alert checked below, so the title column keeps its data and its
    // type segment stays at 0.
    prompter->answerButton(1);
    EditorUser::clickSegment(editor->selectedColType(), 2);
    EditorSettle();
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records()[0].alert.buttons, QStringList({"Yes, Change Type", "Cancel"}));
    EXPECT_EQ(column(*sheet, "title"), QStringList({"Harbour", "Beach", "Cliff"}));
    EXPECT_EQ(editor->selectedColType()->selectedSegment(), 0);

    // An empty name is ignored, and the header still reads "title".
    EditorUser::typeText(editor->selectedColName(), "");
    EditorSettle();
    EXPECT_EQ(editor->tableModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "title");
    clickHeader(0);
    // "META" differs from the existing "meta" only in case and is still rejected with an alert;
    // the order and the change count stay as they were.
    EditorUser::typeText(editor->selectedColName(), "META");
    EditorSettle();
    ASSERT_EQ(prompter->records().size(), 2);
    EXPECT_EQ(prompter->records()[1].alert.messageText, "A column named \"META\" already exists.");
    EXPECT_EQ(sheet->userOrderedColumnNames(), QStringList({"title", "photo", "meta"}));
    EXPECT_EQ(project.document->changeCount(), 0);

    // The header is clicked again before the valid rename; the rename moves every value to the new
    // key "name".
    clickHeader(0);
    EditorUser::typeText(editor->selectedColName(), "name");
    EditorSettle();
    EXPECT_EQ(editor->tableModel()->columnNames(), QStringList({"name", "photo", "meta"}));
    EXPECT_EQ(column(*sheet, "name"), QStringList({"Harbour", "Beach", "Cliff"}));
}

TEST_F(SheetEditorWindow, TabInTheLastColumnGoesToTheNextRowExceptInTheLastRow)
{
    // Editing starts in the last column of row 1.
    EditorInput::clicks(viewport(), cellCenter(1, 2), 2);
    EditorSettle();
    ASSERT_TRUE(cellEditor());
    // Tab goes on to column 0 of row 2 and opens its editor there.
    press(Qt::Key_Tab);
    EXPECT_EQ(selectedRows(), QList<int>({2}));
    ASSERT_TRUE(cellEditor());
    EXPECT_EQ(table()->currentIndex(), editor->tableModel()->index(2, 0));
    press(Qt::Key_Escape);

    EditorInput::clicks(viewport(), cellCenter(2, 2), 2);
    EditorSettle();
    ASSERT_TRUE(cellEditor());
    // The last row leaves Tab to the table, which goes on to its first cell.
    press(Qt::Key_Tab);
    EXPECT_EQ(table()->currentIndex(), editor->tableModel()->index(0, 0));
    // Tab from the last row moves to the first cell without adding a row.
    EXPECT_EQ(sheet->numberOfRows(), 3);
}

// --- what the window shows

TEST_F(SheetEditorWindow, ShowsRowsColumnsAndCellsAsTheSheetHoldsThem)
{
    // Rows with a picture are 44 high, the others 24.
    EXPECT_EQ(table()->rowHeight(0), 44);
    EXPECT_EQ(table()->rowHeight(1), 24);
    EXPECT_EQ(table()->rowHeight(2), 24);
    // Stored widths above 0 apply; 0 and missing ones give 100.
    sheet->setUserColumnWidths({0.0, 150.0});
    // The sheet is set again so that the table reapplies the stored widths.
    editor->setDataSheet(sheet);
    EXPECT_EQ(table()->columnWidth(0), 100);
    EXPECT_EQ(table()->columnWidth(1), 150);
    EXPECT_EQ(table()->columnWidth(2), 100);
    // A fresh editor shows row 0, column 0 in the text box.
    ASSERT_EQ(editor->shownCellBox(), editor->textCellBox());
    EXPECT_EQ(editor->textCellContentsText()->toPlainText(), "Harbour");
    EXPECT_EQ(editor->sheetInfo()->text().contains("Showing \"Places\""), true);
    EXPECT_TRUE(editor->sheetInfo()->text().contains("3 rows"));

    // Maps and lists are shown as indented JSON, with keys in QVariantMap order ("a" before "b");
    // an invalid value shows as empty text, and numbers and strings as plain text.
    const struct {
        QVariant value;
        QString shown;
    } texts[] = {
        {QVariantMap{{"b", 1}, {"a", QVariantList{true}}}, "{\n  \"a\": [\n    true\n  ],\n  \"b\": 1\n}"},
        {QVariantList{1, "x"}, "[\n  1,\n  \"x\"\n]"},
        {QVariant(), ""},
        {QVariant(2.5), "2.5"},
        {QVariant("plain"), "plain"},
    };
    // Streaming the expected text labels a failing case in the test output.
    for (const auto& c : texts)
        EXPECT_EQ(QBTSheetEditorTableModel::shownText(c.value), c.shown) << c.shown.toStdString();
}

TEST_F(SheetEditorWindow, TheSelectedCellIsMarkedLighterAndThePictureShowsItsColour)
{
    clickCell(1, 0);
    // selCellX holds the column and selCellY the row of the clicked cell.
    EXPECT_EQ(editor->controller().selCellX(), 0);
    EXPECT_EQ(editor->controller().selCellY(), 1);
    const QImage grab = EditorGrab(viewport());
    // Grabbed images are in device pixels, so logical points are multiplied by the ratio before
    // each read.
    const double ratio = EditorExpectedPixelRatio();
    const QRect selected = table()->visualRect(editor->tableModel()->index(1, 0));
    const QRect neighbour = table()->visualRect(editor->tableModel()->index(1, 1));
    // The point is 8 points in from the selected cell's right edge at its mid-height, compared
    // against the middle of the next cell in the same row.
    const QPoint inMark(selected.right() - 8, selected.center().y());
    const QPoint inRow(neighbour.center());
    // The marked cell must be brighter by more than 20 in summed channels.
    EXPECT_GT(brightness(EditorGrabPixel(grab, inMark * ratio)), brightness(EditorGrabPixel(grab, inRow * ratio)) + 20);
    const QRgb shownPicture = EditorGrabPixel(grab, cellCenter(0, 1) * ratio);
    // A tolerance of 6 per channel allows for scaling and blending when the picture is drawn into
    // the cell.
    EXPECT_NEAR(qRed(shownPicture), qRed(kPictureColor), 6);
    EXPECT_NEAR(qGreen(shownPicture), qGreen(kPictureColor), 6);
    EXPECT_NEAR(qBlue(shownPicture), qBlue(kPictureColor), 6);

    // The picture cell's box shows it too.
    clickCell(0, 1);
    EXPECT_EQ(editor->shownCellBox(), editor->imageCellBox());
    ASSERT_FALSE(editor->imageCellContents()->pixmap().isNull());
    // The box's pixmap must keep the picture's exact colour, unlike the table cell, which is
    // checked with a tolerance.
    EXPECT_EQ(editor->imageCellContents()->pixmap().toImage().pixel(5, 5), kPictureColor);
}

TEST_F(SheetEditorWindow, NotificationsTellWhichSheetOpensAndOnlyOutsideChangesRebuildTheTable)
{
    QList<QVariant> opened;
    int closed = 0;
    auto& center = ZWNotificationCenter::defaultCenter();
    ZWNotificationToken open = center.observe(kQBTDataSheetEditorDidOpenSheetNotification, ZWObjectRef(editor.get()),
                                              [&](const ZWNotification& n) { opened.append(n.userInfo().value("dataSheet")); });
    ZWNotificationToken close = center.observe(kQBTDataSheetEditorDidCloseNotification, ZWObjectRef(editor.get()),
                                               [&](const ZWNotification&) { ++closed; });
    // Setting the sheet and then nullptr gives one open notification. The nullptr call sends no
    // close notification either, since the close count is still 1 only after close().
    editor->setDataSheet(sheet);
    editor->setDataSheet(nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(ZWObjectFromVariant<QBTDataSheetNode>(opened[0]), sheet);
    editor->setDataSheet(sheet);

    QSignalSpy resets(editor->tableModel(), &QAbstractItemModel::modelReset);
    // An edit made through the controller changes the sheet without resetting the model.
    editor->controller().endCellEdit(2, "title", "Cove");
    EXPECT_EQ(resets.count(), 0);
    // The replacement row has only a title. The notification, flagged as modified outside the
    // editor, is what makes the model reset and show "Bay".
    sheet->replaceSheetRow(sheet->sheetRows()[2], std::make_shared<QBTSheetRow>(QVariantMap{{"title", "Bay"}}));
    center.post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(project.graph),
                {{"modifiedNode", ZWVariant(sheet)}, {"modifiedOutsideEditor", true}});
    EXPECT_GT(resets.count(), 0);
    EXPECT_EQ(editor->tableModel()->index(2, 0).data().toString(), "Bay");

    // Closing the window sends the close notification exactly once.
    editor->close();
    EXPECT_EQ(closed, 1);
}

TEST_F(SheetEditorWindow, AnEditedSheetIsSavedAndReadBack)
{
    // The edit goes straight to the controller; QTemporaryDir removes the saved file when the test
    // ends.
    editor->controller().endCellEdit(1, "title", "Pier");
    QTemporaryDir dir;
    const QString path = dir.filePath("Small.plinth");
    ZWError error;
    ASSERT_TRUE(project.document->writeToPath(path, "plinth", ZWSaveOperation::SaveAs, &error)) << error.description.toStdString();
    // Called before a fresh document is read back from the written file.
    BrevaneInitialize(0, 0, nullptr);
    QBTDocument read(QBTDocument::ForReading{});
    ASSERT_TRUE(read.readFromPath(path, "plinth", &error)) << error.description.toStdString() << " "
                                                           << error.userInfo.value("NSLocalizedRecoverySuggestion").toString().toStdString();
    QBTDataSheetNodePtr back;
    // Every node is scanned, and the last data-sheet node found is kept.
    for (const TBNNodePtr& node : read.appPatch()->allNodes()) {
        if (auto found = std::dynamic_pointer_cast<QBTDataSheetNode>(node))
            back = found;
    }
    ASSERT_TRUE(back);
    EXPECT_EQ(column(*back, "title"), QStringList({"Harbour", "Pier", "Cliff"}));
    EXPECT_EQ(back->userOrderedColumnNames(), QStringList({"title", "photo", "meta"}));
    // The picture survives the write and read with its exact colour at (1, 1).
    EXPECT_EQ(back->sheetRows()[0]->valueForExactKey("photo").value<QImage>().pixel(1, 1), kPictureColor);
}

// --- pictures named by URL

TEST_F(SheetEditorWindow, PicturesNamedByURLLoadOverHttpOnly)
{
    PlinthHttpTestServer server;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture().save(&buffer, "PNG");
    // A 400 ms timeout makes the silent case fail quickly, well inside the 5000 ms wait below.
    editor->imageLoads().loader().setTimeoutMs(400);

    struct Case {
        std::optional<PlinthHttpTestServer::Reply> reply;
        QString url;
        bool loaded;
    };
    // Three cases: a served PNG loads; a server that never answers leaves the photo unset; a file
    // URL is not loaded and queues no reply.
    const Case cases[] = {
        {PlinthHttpTestServer::answer(200, png, "image/png"), server.baseURL() + "/photo.png", true},
        {PlinthHttpTestServer::silent(), server.baseURL() + "/held.png", false},
        {std::nullopt, "file:///etc/hostname", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // Only cases that carry a reply queue one, so the server never holds a stale answer for a
        // later case.
        if (c.reply)
            server.enqueue(*c.reply);
        QBTSheetRows rows{{{"title", {"text", "Pier"}}, {"photo", {"image", c.url}}}};
        editor->controller().applyRowDataLoadingImages(rows);
        // The wait ends once the row is written with its title, after which the photo value is
        // checked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return column(*sheet, "title") == QStringList({"Pier"}); }, 5000));
        const QVariant photo = sheet->sheetRows()[0]->valueForExactKey("photo");
        EXPECT_EQ(photo.isValid(), c.loaded);
        if (c.loaded) {
            EXPECT_EQ(photo.value<QImage>().pixel(2, 2), kPictureColor);
        }
        // Put the fixture's rows back for the next case.
        sheet->parseRowsFromJSONArray({QVariantMap{{"title", "Harbour"}}});
    }
}

// --- the cell boxes and the header

TEST_F(SheetEditorWindow, TheCellBoxesEditTextsPicturesAndCheckJSON)
{
    // Text typed into the box reaches the sheet; leaving the box notifies once.
    clickCell(2, 0);
    ASSERT_EQ(editor->shownCellBox(), editor->textCellBox());
    // Clicking into the text box gives it focus before End and the typed text are sent.
    EditorInput::click(editor->textCellContentsText()->viewport(), QPointF(20, 10));
    QTest::keyClick(editor->textCellContentsText(), Qt::Key_End);
    QTest::keyClicks(editor->textCellContentsText(), " Top");
    EditorSettle();
    EXPECT_EQ(column(*sheet, "title"), QStringList({"Harbour", "Beach", "Cliff Top"}));
    EXPECT_EQ(graphNotifications, 0);
    // Moving focus to the table ends the box edit; only then does the single notification arrive.
    table()->setFocus();
    EditorSettle();
    EXPECT_EQ(graphNotifications, 1);
    EXPECT_EQ(editor->tableModel()->index(2, 0).data().toString(), "Cliff Top");

    // A picture cleared and loaded from a file.
    QTemporaryDir dir;
    const QString png = dir.filePath("blue.png");
    QImage blue(8, 8, QImage::Format_ARGB32);
    blue.fill(qRgb(20, 40, 220));
    // QImage::save picks the PNG format from the file suffix.
    ASSERT_TRUE(blue.save(png));
    clickCell(0, 1);
    ASSERT_EQ(editor->shownCellBox(), editor->imageCellBox());
    QTest::mouseClick(editor->clearImageButton(), Qt::LeftButton);
    EditorSettle();
    // Clearing removes the key from row 0, and the row drops back to the plain height of 24.
    EXPECT_FALSE(sheet->sheetRows()[0]->dictionary().contains("photo"));
    EXPECT_EQ(table()->rowHeight(0), 24);
    // The prompter answers the open panel with the saved file; the recorded panel offered only
    // png, jpg and jpeg.
    prompter->answerPath(png);
    QTest::mouseClick(editor->loadImageButton(), Qt::LeftButton);
    EditorSettle();
    EXPECT_EQ(sheet->sheetRows()[0]->valueForExactKey("photo").value<QImage>().pixel(3, 3), qRgb(20, 40, 220));
    EXPECT_EQ(prompter->records().last().openPanel.allowedFileTypes, QStringList({"png", "jpg", "jpeg"}));

    // The JSON box checks its text.
    clickCell(0, 2);
    ASSERT_EQ(editor->shownCellBox(), editor->jsonCellBox());
    EXPECT_EQ(editor->jsonCellContentsText()->toPlainText(), "{\"depth\": 4}");
    // The first validation runs on the cell's valid text. The text is then cut short and validated
    // again, so the last two records are the success alert and then the error alert.
    QTest::mouseClick(editor->validateJSONButton(), Qt::LeftButton);
    editor->jsonCellContentsText()->setPlainText("{\"depth\": ");
    QTest::mouseClick(editor->validateJSONButton(), Qt::LeftButton);
    EditorSettle();
    const QList<ZWBatchPrompter::Record> records = prompter->records();
    ASSERT_GE(records.size(), 2);
    EXPECT_EQ(records[records.size() - 2].alert.informativeText, "This is valid JSON.");
    EXPECT_EQ(records.last().alert.messageText, "The JSON text contains errors:");
    EXPECT_FALSE(records.last().alert.informativeText.isEmpty());
}

TEST_F(SheetEditorWindow, MovedAndResizedColumnsAreWrittenBackToTheSheet)
{
    QHeaderView* header = table()->horizontalHeader();
    // Moving section 2 to visual position 0 rewrites both the sheet's order and the model's names
    // to meta, title, photo.
    header->moveSection(2, 0);
    EditorSettle();
    EXPECT_EQ(sheet->userOrderedColumnNames(), QStringList({"meta", "title", "photo"}));
    EXPECT_EQ(editor->tableModel()->columnNames(), QStringList({"meta", "title", "photo"}));
    // Section 1 is now "title"; the widths are written in the new column order.
    header->resizeSection(1, 180);
    EXPECT_EQ(sheet->userColumnWidths(), QVariantList({100.0, 180.0, 100.0}));
    // A sheet whose order lost a name does not take widths of another count.
    sheet->setUserOrderedColumnNames({"meta", "title"});
    ZWLogCapture log;
    header->resizeSection(0, 150);
    EXPECT_EQ(sheet->userColumnWidths(), QVariantList({100.0, 180.0, 100.0}));
    EXPECT_TRUE(log.contains("column count differs (3, exp 2), won't save"));
}

TEST_F(SheetEditorWindow, RowsCopiedWithTheKeyboardArePastedBeforeTheSelectedRowAndDraggedRowsMove)
{
    QBTDocument* shown = project.document.get();
    // The controller's open-documents source is replaced with a list holding only the project's
    // document.
    editor->controller().setOpenDocuments([shown] { return QList<QBTDocument*>{shown}; });
    clickCell(1, 0);
    // The Shift-click extends the selection to rows 1 and 2.
    clickCell(2, 0, Qt::ShiftModifier);
    QTest::keyClick(editor->window(), Qt::Key_C, Qt::ControlModifier);
    clickCell(0, 0);
    // With row 0 selected, the two copied rows are pasted before it, giving five rows.
    QTest::keyClick(editor->window(), Qt::Key_V, Qt::ControlModifier);
    EditorSettle();
    EXPECT_EQ(column(*sheet, "title"), QStringList({"Beach", "Cliff", "Harbour", "Beach", "Cliff"}));
    EXPECT_EQ(editor->tableModel()->rowCount(), 5);
    EXPECT_EQ(editor->tableModel()->data(editor->tableModel()->index(1, 0), Qt::DisplayRole).toString(), "Cliff");
    EXPECT_EQ(project.document->undoManager()->undoActionName(), "Paste");
    // One undo named "Paste" removes both pasted rows.
    project.document->undoManager()->undo();
    EditorSettle();
    EXPECT_EQ(column(*sheet, "title"), QStringList({"Harbour", "Beach", "Cliff"}));
    // A cut copies the selected row and removes it, and one undo brings it back; Delete removes too.
    QGuiApplication::clipboard()->clear();
    clickCell(2, 0);
    QTest::keyClick(editor->window(), Qt::Key_X, Qt::ControlModifier);
    EditorSettle();
    EXPECT_EQ(column(*sheet, "title"), QStringList({"Harbour", "Beach"}));
    EXPECT_EQ(editor->tableModel()->rowCount(), 2);
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData());
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("com.tavrin.datasheetRowDesc"));
    project.document->undoManager()->undo();
    EditorSettle();
    EXPECT_EQ(column(*sheet, "title"), QStringList({"Harbour", "Beach", "Cliff"}));
    clickCell(0, 0);
    // Delete is sent to the focused widget and removes the selected row 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EditorSettle();
    EXPECT_EQ(column(*sheet, "title"), QStringList({"Beach", "Cliff"}));
    project.document->undoManager()->undo();
    EditorSettle();
    EXPECT_EQ(column(*sheet, "title"), QStringList({"Harbour", "Beach", "Cliff"}));
    QGuiApplication::clipboard()->clear();

    // The table's drag data of rows 0 and 2, dropped on row 1 (between rows and on a row alike).
    QBTSheetEditorTableModel* model = editor->tableModel();
    // Indexes spread over several columns of rows 2 and 0 make one drag of those two rows.
    std::unique_ptr<QMimeData> drag(model->mimeData({model->index(2, 1), model->index(0, 0), model->index(0, 2)}));
    ASSERT_TRUE(drag->hasFormat("QBTDataSheetDragDataType"));
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsDragEnabled);
    // A drop with row and column −1 onto row 1 gives Harbour, Cliff, Beach.
    ASSERT_TRUE(model->dropMimeData(drag.get(), Qt::MoveAction, -1, -1, model->index(1, 0)));
    EXPECT_EQ(column(*sheet, "title"), QStringList({"Harbour", "Cliff", "Beach"}));
    // The second result fits rows taken by position: against Harbour, Cliff, Beach, rows 0 and 2
    // are Harbour and Beach, and dropping them with no parent index puts them at the end, giving
    // Cliff, Harbour, Beach.
    ASSERT_TRUE(model->dropMimeData(drag.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    EXPECT_EQ(column(*sheet, "title"), QStringList({"Cliff", "Harbour", "Beach"}));
    QMimeData empty;
    // Data in the right format that cannot be read is refused, and the table is unchanged.
    empty.setData("QBTDataSheetDragDataType", "garbage");
    EXPECT_FALSE(model->dropMimeData(&empty, Qt::MoveAction, 0, 0, QModelIndex()));
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), "Cliff");
}

TEST_F(SheetEditorWindow, TwoClicksOnAJSONCellShowItsJSONReadOnlyAndShowingTheSheetAgainLeavesIt)
{
    // A second click on the already selected JSON cell opens its JSON for inspection.
    clickCell(0, 2);
    clickCell(0, 2);
    ASSERT_TRUE(editor->controller().isInspectingJSON());
    QBTSheetEditorTableModel* model = editor->tableModel();
    // The cell's {"depth": 4} becomes one read-only row with a single column, "depth".
    EXPECT_EQ(model->columnNames(), QStringList({"depth"}));
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), "4");
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(table()->horizontalHeader()->count(), 1);
    EXPECT_TRUE(editor->sheetInfo()->text().contains("Places.meta"));
    // Clicking a cell while inspecting leaves the go-back button visible.
    clickCell(0, 0);
    ASSERT_TRUE(editor->goBackButton()->isVisible());
    QTest::mouseClick(editor->goBackButton(), Qt::LeftButton);
    EditorSettle();
    EXPECT_FALSE(editor->controller().isInspectingJSON());
    EXPECT_FALSE(editor->goBackButton()->isVisible());
    EXPECT_EQ(model->columnNames(), QStringList({"title", "photo", "meta"}));
    clickCell(0, 2);
    clickCell(0, 2);
    ASSERT_TRUE(editor->controller().isInspectingJSON());
    // Showing the sheet again also leaves inspection, without changing the column order and
    // without adding an undo step.
    editor->showDataSheet(sheet);
    EditorSettle();
    EXPECT_FALSE(editor->controller().isInspectingJSON());
    EXPECT_EQ(model->columnNames(), QStringList({"title", "photo", "meta"}));
    EXPECT_EQ(sheet->userOrderedColumnNames(), QStringList({"title", "photo", "meta"}));
    EXPECT_FALSE(project.document->undoManager()->canUndo());
}

// --- loading from a web service

namespace sheeteditorwindow_service {
// A web-service block whose loads the test answers itself.
class AnsweredWebService : public QBTScriptedWebServiceNode {
public:
    using QBTScriptedWebServiceNode::QBTScriptedWebServiceNode;
    // These flags let a test make a block that cannot read sheets or is hidden from the user.
    bool hasReadDataSheetCapability() const override { return reads; }
    bool hiddenFromUser() const override { return hidden; }
    void readDataSheetAsync(QBTDataSheetNode&, std::shared_ptr<QBTDataSheetLoadDelegate> delegate) override
    {
        // Loads are recorded rather than started; the test finishes each one through its stored
        // delegate.
        loads.append(std::move(delegate));
    }
    bool reads = true;
    bool hidden = false;
    QList<std::shared_ptr<QBTDataSheetLoadDelegate>> loads;
};
} // namespace sheeteditorwindow_service

TEST_F(SheetEditorWindow, TheSettingsPanelBindsAWebServiceWhoseRowsFillTheSheetAndEveryChangeUndoes)
{
    using sheeteditorwindow_service::AnsweredWebService;
    auto hidden = std::make_shared<AnsweredWebService>(QStringLiteral("Hidden"));
    hidden->hidden = true;
    auto feeds = std::make_shared<AnsweredWebService>(QStringLiteral("Feeds"));
    auto unable = std::make_shared<AnsweredWebService>(QStringLiteral("Unable"));
    unable->reads = false;
    auto city = std::make_shared<QBTDataSlotNode>(QStringLiteral("City"));
    // The project gets a hidden service, a readable one, one that cannot read, and a data slot.
    for (const QBTProjectNodePtr& node : QList<QBTProjectNodePtr>{hidden, feeds, unable, city})
        project.graph->addNode(node);
    editor->showDataSheet(sheet);
    EditorSettle();
    QBTSheetEditorSettingsPanel* panel = editor->settingsView();
    QComboBox* services = panel->webServicePopup();
    // The popup holds three items; the test checks only "None" at index 0 and "Feeds" at index 2.
    ASSERT_EQ(services->count(), 3);
    EXPECT_EQ(services->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(services->itemText(2), QStringLiteral("Feeds"));
    EXPECT_EQ(services->itemData(2, QBTSheetEditorSettingsPanel::kTagRole).toInt(), 25000);
    EXPECT_EQ(panel->webServicePathHeaderLabel()->text(), QStringLiteral("Service path:"));

    // Choosing the block loads its rows into the sheet.
    services->setFocus();
    // One Down key on the focused popup binds the sheet to Feeds and starts exactly one load.
    QTest::keyClick(services, Qt::Key_Down);
    EditorSettle();
    EXPECT_EQ(sheet->storedWebServiceNode(), feeds);
    ASSERT_EQ(feeds->loads.size(), 1);
    // The recorded load is answered with two rows that each have only a text "name" value.
    feeds->loads[0]->scriptedWebServiceDidReadDataSheet(
        *feeds, std::nullopt,
        QBTSheetRows{{{QStringLiteral("name"), {QStringLiteral("text"), QStringLiteral("Quay")}}},
                     {{QStringLiteral("name"), {QStringLiteral("text"), QStringLiteral("Pier")}}}});
    EditorSettle();
    // The sheet's rows and columns are replaced by the answered ones, and no alert is raised.
    EXPECT_EQ(column(*sheet, "name"), QStringList({"Quay", "Pier"}));
    EXPECT_EQ(editor->tableModel()->columnNames(), QStringList({"name"}));
    EXPECT_EQ(editor->tableModel()->data(editor->tableModel()->index(1, 0), Qt::DisplayRole).toString(), "Pier");
    EXPECT_TRUE(prompter->records().isEmpty());

    // A typed path is stored trimmed and loads; a typed query is stored trimmed and does not.
    QLineEdit* path = panel->webServicePath();
    ASSERT_TRUE(path->isVisible());
    EXPECT_TRUE(panel->webServicePathPopup()->isHidden());
    path->setFocus();
    // The surrounding spaces are trimmed, and Return stores the path and starts a second load.
    QTest::keyClicks(path, QStringLiteral(" feeds "));
    QTest::keyClick(path, Qt::Key_Return);
    EditorSettle();
    EXPECT_EQ(sheet->webServicePath(), QStringLiteral("feeds"));
    EXPECT_EQ(feeds->loads.size(), 2);
    QLineEdit* query = panel->webServiceQuery();
    query->setFocus();
    QTest::keyClicks(query, QStringLiteral(" sort=name "));
    QTest::keyClick(query, Qt::Key_Return);
    EditorSettle();
    EXPECT_EQ(sheet->webServiceQuery(), QStringLiteral("sort=name"));
    // The trimmed query is stored, but the load count stays at 2.
    EXPECT_EQ(feeds->loads.size(), 2);

    // The data-slot option: on shows the slots with none chosen; off forgets the chosen one.
    QCheckBox* fromSlot = panel->sourceDataSlotEnabledCheckbox();
    // The click is 8 points from the left, where the check box itself is drawn.
    QTest::mouseClick(fromSlot, Qt::LeftButton, {}, QPoint(8, fromSlot->height() / 2));
    EditorSettle();
    EXPECT_TRUE(sheet->updatesContentFromDataSlot());
    QComboBox* slotsPopup = panel->sourceDataSlotPopup();
    ASSERT_TRUE(slotsPopup->isEnabled());
    ASSERT_EQ(slotsPopup->count(), 1);
    // The slot popup lists one slot, City, with none chosen yet.
    EXPECT_EQ(slotsPopup->currentIndex(), -1);
    slotsPopup->setFocus();
    QTest::keyClick(slotsPopup, Qt::Key_Down);
    EditorSettle();
    EXPECT_EQ(sheet->contentUpdateSourceDataSlot(), city);
    // Unchecking forgets the chosen slot, disables the popup and leaves the document edited.
    QTest::mouseClick(fromSlot, Qt::LeftButton, {}, QPoint(8, fromSlot->height() / 2));
    EditorSettle();
    EXPECT_FALSE(sheet->updatesContentFromDataSlot());
    EXPECT_FALSE(sheet->contentUpdateSourceDataSlot());
    EXPECT_FALSE(slotsPopup->isEnabled());
    EXPECT_TRUE(project.document->isDocumentEdited());

    // Ctrl+Z takes the settings back one change at a time, and the panel follows.
    table()->setFocus();
    // One Ctrl+Z undoes only the uncheck, and the check box and popup show City again.
    QTest::keyClick(editor->window(), Qt::Key_Z, Qt::ControlModifier);
    EditorSettle();
    EXPECT_EQ(sheet->contentUpdateSourceDataSlot(), city);
    EXPECT_TRUE(fromSlot->isChecked());
    EXPECT_EQ(slotsPopup->currentText(), QStringLiteral("City"));

    // "None" unbinds the sheet and starts nothing.
    services->setFocus();
    // Up returns to "None", which unbinds the sheet without starting a load or raising an alert.
    QTest::keyClick(services, Qt::Key_Up);
    EditorSettle();
    EXPECT_FALSE(sheet->storedWebServiceNode());
    EXPECT_EQ(feeds->loads.size(), 2);
    EXPECT_EQ(services->currentIndex(), 0);
    EXPECT_TRUE(prompter->records().isEmpty());
}

// --- the loading progress window

TEST(SheetLoadingProgressWindow, RunsModalToItsParentOrInASessionOfItsOwnAndStopClosesIt)
{
    EditorUseTestLook();
    QBTDataSheetLoadingProgressWindowController progress;
    // With no parent, the window runs application-modal in its own session, and its bar has a
    // maximum of 0, which QProgressBar draws as busy. The window also lets mouse events pass
    // through.
    progress.runWithParentWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(progress.window()));
    EXPECT_TRUE(progress.runsInOwnModalSession());
    EXPECT_EQ(progress.window()->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), progress.window());
    EXPECT_EQ(progress.progressIndicator()->maximum(), 0);
    EXPECT_TRUE(progress.window()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // stop hides the window, ends the session and leaves no active modal widget.
    progress.stop();
    EditorSettle();
    EXPECT_FALSE(progress.window()->isVisible());
    EXPECT_FALSE(progress.runsInOwnModalSession());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // With a parent, the window is parented and window-modal, and it does not run its own session.
    progress.runWithParentWindow(&parent);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(progress.window()));
    EXPECT_FALSE(progress.runsInOwnModalSession());
    EXPECT_EQ(progress.window()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(progress.window()->parentWidget(), &parent);
    progress.stop();
    EditorSettle();
    EXPECT_FALSE(progress.window()->isVisible());
}

namespace sheeteditorwindow_plugin {
class OnePluginRegistry : public QBTPluginRegistry {
public:
    ZWObjectPtr pluginWithPackageIdentifier(const QString& identifier) const override
    {
        // Returns the single plug-in only when its package identifier matches; otherwise it
        // returns null.
        return plugin && plugin->packageIdentifier() == identifier ? plugin : nullptr;
    }
    QBTScriptedPluginPtr plugin;
};
} // namespace sheeteditorwindow_plugin

// The test plug-in's block offers path values: the panel shows them in a pop-up, and picking one loads
// the rows its server answers through the plug-in.
TEST_F(SheetEditorWindow, APathPickedFromTheBlocksValuesLoadsTheServersRowsThroughThePlugin)
{
    sheeteditorwindow_plugin::OnePluginRegistry registry;
    registry.plugin = QBTScriptedPlugin::pluginWithURL(
        QUrl::fromLocalFile(PlinthFixturePath(QStringLiteral("plugins/Test Web Service.plugin"))));
    ASSERT_TRUE(registry.plugin);
    // The scope guard resets the shared registry on every exit from the test, including a failed
    // ASSERT.
    QBTPluginRegistry::setShared(&registry);
    const auto forgetRegistry = qScopeGuard([] { QBTPluginRegistry::setShared(nullptr); });
    PlinthHttpTestServer server;
    const QString rowsURL = server.baseURL() + QStringLiteral("/rows");
    auto block = QBTScriptedWebServiceNode::makeWithPlugin(QStringLiteral("Feeds"), registry.plugin);
    project.graph->addNode(block);
    // The plug-in's block first offers the paths "feeds" and "users".
    ASSERT_EQ(block->dataSheetServicePathValues(), (QVariantList{QStringLiteral("feeds"), QStringLiteral("users")}));
    // The server's address becomes one of the offered paths.
    const ZWJSValuePtr object = project.graph->rootJSObject()->propertyForKey(block->scriptRootName());
    ASSERT_TRUE(object);
    ZWError error;
    // The script replaces the offered values on the block's JS object with "feeds" and the server
    // URL, and the block then parses them again.
    ASSERT_TRUE(project.graph->jsInterpreter()->evaluateScript(
        QStringLiteral("this.sheetEditorServicePathValues = ['feeds', '%1'];").arg(rowsURL), ZWVariant(object), &error));
    ASSERT_TRUE(block->parseDataSheetServicePathValuesInJS());
    sheet->setWebServiceNode(block);
    // "elsewhere" is not among the offered values, so the popup below starts with no current item
    // (−1).
    sheet->setWebServicePath(QStringLiteral("elsewhere"));
    editor->showDataSheet(sheet);
    EditorSettle();

    QBTSheetEditorSettingsPanel* panel = editor->settingsView();
    QComboBox* paths = panel->webServicePathPopup();
    // When the block offers values, the text field is hidden and the popup is shown in its place.
    EXPECT_TRUE(panel->webServicePath()->isHidden());
    ASSERT_TRUE(paths->isVisible());
    ASSERT_EQ(paths->count(), 2);
    EXPECT_EQ(paths->currentIndex(), -1);
    EXPECT_EQ(paths->itemData(1, QBTSheetEditorSettingsPanel::kTagRole).toInt(), 26001);

    // The answer is queued before the pick, because the pick starts the request at once.
    server.enqueue(PlinthHttpTestServer::answer(200, R"({"err": null, "rows": [{"name": "Quay", "depth": 4}, {"name": "Pier", "depth": 2}]})"));
    paths->setFocus();
    // From index −1, two Down keys reach index 1, the server URL.
    QTest::keyClick(paths, Qt::Key_Down);
    QTest::keyClick(paths, Qt::Key_Down);
    EditorSettle();
    EXPECT_EQ(sheet->webServicePath(), rowsURL);
    // Up to 20 s is allowed for the request through the plug-in; the columns come from the
    // answered rows' keys, name and depth.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->numberOfRows() == 2; }, 20000));
    EXPECT_EQ(column(*sheet, "name"), QStringList({"Quay", "Pier"}));
    EXPECT_EQ(editor->tableModel()->columnNames(), QStringList({"name", "depth"}));
    EXPECT_TRUE(prompter->records().isEmpty());
}
