/*
 * Tests four inspector panes (data source, data linkage, picker and box) through the fixture
 * template DataPaneTest<P>. The fixture builds a small project with a stencil and two data sheets,
 * shows pane P in a window and records its delegate calls. Tests drive each pane by simulated
 * typing, clicks and pop-up choices, then check the element's properties, the document's change
 * count, undo steps, and redisplay after notifications posted through the default notification
 * center. TestPickerClip is a minimal picker element whose properties are plain fields registered
 * by name, so the picker pane can read and write them by key. A last test registers every pane
 * with the inspector host, posts selection notifications, checks which object each section
 * inspects, and then clears the factories.
 */
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTAppPatch.h"
#include "QBTBoxInspector.h"
#include "QBTButtonClip.h"
#include "QBTDataLinkageInspector.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSourceInspector.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTExpandingBoxClip.h"
#include "QBTExpandingTextClip.h"
#include "QBTGridContainerClip.h"
#include "QBTIOSViewDescriptionNeighbours.h"
#include "QBTInspectorViewController.h"
#include "QBTInspectorsRegisterPanes.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTNestingContainerClip.h"
#include "QBTPickerClip.h"
#include "QBTPickerInspector.h"
#include "QBTProjectNotifications.h"
#include "QBTSampleProject.h"
#include "QBTSequenceFragment.h"
#include "QBTSingleClipContainer.h"
#include "QBTUserNode.h"
#include "QuietInspectorWindow.h"
#include "RecordingInspectorDelegate.h"
#include "VivuDocumentServices.h"
#include "VivuTextNode.h"
#include "VivuTiledPatch.h"
#include "ZWBatchPrompter.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWUndoManager.h"
#include "ZWWidgetDrawing.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The picker element as the picker pane knows it: the properties it edits, and the date bounds by which
// the inspector host recognises a picker.
class TestPickerClip : public QBTClipBaseElement, public QBTIOSPickerDateBounds {
    // This macro pairs with the ZW_DEFINE_CLASS_WITH_PROPERTIES line after the namespace, which
    // runs defineProperties for this class.
    ZW_OBJECT(TestPickerClip, QBTClipBaseElement)
public:
    // Each property is registered under the name the pane edits, with its getter and setter.
    // Key-based edits and their undo steps therefore reach the plain fields below.
    static void defineProperties(ZWClassInfo& info)
    {
        using T = TestPickerClip;
        info.addProperty("pickerType", &T::pickerType, &T::setPickerType);
        info.addProperty("okButtonTitle", &T::okButtonTitle, &T::setOkButtonTitle);
        info.addProperty("cancelButtonTitle", &T::cancelButtonTitle, &T::setCancelButtonTitle);
        info.addProperty("dataSheet", &T::dataSheet, &T::setDataSheet);
        info.addProperty("dataSheetColumnName", &T::dataSheetColumnName, &T::setDataSheetColumnName);
        info.addProperty("displayOnly", &T::displayOnly, &T::setDisplayOnly);
        info.addProperty("minDateDataSlot", &T::minDateDataSlot, &T::setMinDateDataSlot);
        info.addProperty("maxDateDataSlot", &T::maxDateDataSlot, &T::setMaxDateDataSlot);
    }
    // The three overrides answer the date-bounds interface from the same fields that the setters
    // write, so the type and slots chosen in the pane are what the host sees.
    qint64 pickerType() const override { return m_type; }
    void setPickerType(qint64 type) { m_type = type; }
    QString okButtonTitle() const { return m_ok; }
    void setOkButtonTitle(const QString& title) { m_ok = title; }
    QString cancelButtonTitle() const { return m_cancel; }
    void setCancelButtonTitle(const QString& title) { m_cancel = title; }
    std::shared_ptr<QBTDataSheetNode> dataSheet() const { return m_sheet; }
    void setDataSheet(const std::shared_ptr<QBTDataSheetNode>& sheet) { m_sheet = sheet; }
    QString dataSheetColumnName() const { return m_column; }
    void setDataSheetColumnName(const QString& column) { m_column = column; }
    bool displayOnly() const { return m_displayOnly; }
    void setDisplayOnly(bool value) { m_displayOnly = value; }
    std::shared_ptr<TBNNode> minDateDataSlot() const override { return m_min; }
    void setMinDateDataSlot(const std::shared_ptr<TBNNode>& node) { m_min = node; }
    std::shared_ptr<TBNNode> maxDateDataSlot() const override { return m_max; }
    void setMaxDateDataSlot(const std::shared_ptr<TBNNode>& node) { m_max = node; }

private:
    // These defaults are what the pane must show first: type 0, the titles OK and Cancel, and no
    // sheet, column or date slots.
    qint64 m_type = 0;
    QString m_ok = QStringLiteral("OK");
    QString m_cancel = QStringLiteral("Cancel");
    std::shared_ptr<QBTDataSheetNode> m_sheet;
    QString m_column;
    bool m_displayOnly = false;
    std::shared_ptr<TBNNode> m_min;
    std::shared_ptr<TBNNode> m_max;
};

} // namespace

ZW_DEFINE_CLASS_WITH_PROPERTIES(TestPickerClip, QBTClipBaseElement)

namespace {

// Flattens a pop-up's menu into its item titles, writing separators as "---", so tests can compare
// a whole menu with one list.
QStringList titles(const ZWPopUpButton* popUp)
{
    QStringList found;
    for (const ZWMenuItem& item : popUp->menuModel().items())
        found << (item.isSeparator() ? QStringLiteral("---") : item.title());
    return found;
}

// A small project with a stencil, a sheet "Berths" (column "berth") and a sheet "Empty" without columns,
// and a pane of type P shown in a window, its host recording what it is told.
template <class P> class DataPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp creates the pane and gives it the host before the window wraps its view. The
        // sample data is added afterwards, and the undo list is then emptied.
        EditorUseTestLook();
        pane = std::make_unique<P>();
        pane->setDelegate(&host);
        project.document->setFragmentInEditing(project.first.get());
        window = std::make_unique<EditorTestWindow>(pane->view(), pane->view()->size());
        // The stencil is what the sample lists and nested blocks take their contents from.
        stencil = QBTAddSampleStencil(*project.graph, QStringLiteral("Card"), QStringLiteral("card"), 2);
        // The Berths sheet has one column, berth, holding the values A1, A2 and B1 in that order.
        berths = QBTAddSampleSheet(*project.graph, QStringLiteral("Berths"), QStringLiteral("berth"),
                                   {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1")}, 3);
        // The Empty sheet is added directly with no columns, which is the case in which the
        // picker's column pop-up has nothing to offer.
        empty = std::make_shared<QBTDataSheetNode>(QStringLiteral("Empty"));
        project.graph->addNode(empty);
        EditorSettle();
        // Building the samples is not undoable test work, so the undo list is cleared. Each test's
        // first undo then reaches its own edit.
        undo()->removeAllActions();
    }
    void TearDown() override
    {
        // The window goes first because it deletes the pane's view; the pane is released only
        // after that.
        window.reset();
        // The window deleted the view.
        pane.reset();
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    qint64 changes() const { return project.document->changeCount(); }
    void show(ZWObject* object)
    {
        pane->inspectObject(object);
        EditorSettle();
    }
    // Names the element, wraps it in a single-clip container on the first screen, and returns it
    // with its own type so tests can call its setters.
    template <class T> std::shared_ptr<T> place(const std::shared_ptr<T>& element, const QString& name)
    {
        element->initWithName(name);
        auto container = std::make_shared<QBTSingleClipContainer>();
        container->setClip(element);
        project.first->addClipContainer(container);
        return element;
    }

    EditorSmallProject project;
    RecordingInspectorDelegate host{project.document.get()};
    std::unique_ptr<P> pane;
    std::unique_ptr<EditorTestWindow> window;
    std::shared_ptr<QBTNestableFragment> stencil;
    std::shared_ptr<QBTDataSheetNode> berths;
    std::shared_ptr<QBTDataSheetNode> empty;
};

// --- data source

using QBTDataSourceInspectorTest = DataPaneTest<QBTDataSourceInspector>;

// What the pane shows for each kind of object: a list has no row; a nested block has one; a multi-page
// screen making its pages from a sheet leaves everything to the paging settings.
TEST_F(QBTDataSourceInspectorTest, TheControlsFollowTheKindOfObject)
{
    // The nested block reads row 1 of Berths, so the pane must show 1 in its row field.
    auto block = QBTAddSampleNestedBlock(*project.first, QStringLiteral("Block"), 300, stencil);
    block->setTakeContentsFromDataSheet(true);
    block->setSourceDataSheet(berths);
    block->setSourceDataRow(1);
    // The list is built from the same stencil and sheet. A list has no single row, so the pane
    // hides the row controls.
    auto list = QBTAddSampleList(*project.first, QStringLiteral("List"), 360, 100, stencil, nullptr, berths);
    auto pages = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    pages->setTakeContentsFromDataSheet(true);
    // A screen that makes its pages from a sheet hands the data settings to the paging settings,
    // so the pane disables them.
    pages->setMakesAutoexpandingSequenceFromDataSheet(true);
    pages->setSourceDataSheet(berths);
    auto screenRow = std::make_shared<QBTSequenceFragment>(QStringLiteral("Row pages"));
    screenRow->setTakeContentsFromDataSheet(true);
    screenRow->setSourceDataSheet(berths);
    // A screen without paging keeps its own row, 2, and the pane edits it like the block's row.
    screenRow->setSourceDataRow(2);

    struct Case {
        const char* name;
        ZWObject* object;
        bool rowShown;
        bool enabled;
        QString help;
        double row;
    };
    // The paging screen shows the row field but disables it, because the field is enabled only
    // when the object's case is both enabled and shows a row.
    const Case cases[] = {
        {"nested block", block.get(), true, true, QBTDataSourceInspector::kElementText, 1},
        {"list", list.get(), false, true, QBTDataSourceInspector::kElementText, 0},
        {"paging screen", pages.get(), true, false, QBTDataSourceInspector::kOverriddenByPagingText, 0},
        {"screen of one row", screenRow.get(), true, true, QBTDataSourceInspector::kScreenRowText, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.object);
        EXPECT_EQ(pane->sourceRow()->isVisibleTo(pane->view()), c.rowShown);
        EXPECT_EQ(pane->rowLabel()->isVisibleTo(pane->view()), c.rowShown);
        EXPECT_EQ(pane->helpText()->text(), c.help);
        // Every data control shares one enabled state per case. The paging screen greys them all
        // out; the other objects enable them.
        for (QWidget* control : std::initializer_list<QWidget*>{pane->takeContentsFromSheetCheckbox(), pane->sourceSheetPopup(),
                                                                pane->refreshWhenEntersScreenCheckbox(),
                                                                pane->overrideQueryCheckbox(), pane->queryField()})
            EXPECT_EQ(control->isEnabled(), c.enabled) << control->objectName().toStdString();
        // Worked cases: for the list, the row is hidden, so it is disabled; for the paging screen,
        // the row shows but the controls are off, so it is disabled as well.
        EXPECT_EQ(pane->sourceRow()->isEnabled(), c.enabled && c.rowShown);
        EXPECT_EQ(pane->sourceRow()->doubleValue(), c.row);
        // The sheet choice is checked only where the controls are live. A disabled pane is
        // expected to show its state, not to offer an edit.
        if (c.enabled) {
            EXPECT_TRUE(pane->takeContentsFromSheetCheckbox()->isChecked());
            EXPECT_EQ(pane->sourceSheetPopup()->currentText(), QStringLiteral("Berths"));
        }
    }
    // Every sheet of the graph in its order (the project's localization sheet first), standing for itself.
    const ZWMenuModel& menu = pane->sourceSheetPopup()->menuModel();
    // The sheet pop-up's menu is titled "<sources>", whatever sheets it lists.
    EXPECT_EQ(menu.title(), QStringLiteral("<sources>"));
    EXPECT_EQ(titles(pane->sourceSheetPopup()),
              (QStringList{QStringLiteral("Localization sheet"), QStringLiteral("Berths"), QStringLiteral("Empty")}));
    // Item tags count up from 14500 by position, so the third item, Empty, has tag 14502.
    EXPECT_EQ(menu.itemAt(0).tag(), 14500);
    EXPECT_EQ(menu.itemAt(2).tag(), 14502);
    // Each item carries its sheet as the represented object, and that object is what a choice
    // stores.
    EXPECT_EQ(ZWObjectFromVariant(menu.itemAt(2).representedObject()), empty);

    // Without sheets only the explanatory item is offered, and it cannot be chosen.
    for (const auto& sheet : project.graph->dataSheets())
        project.graph->deleteNode(sheet);
    // Showing the block again rebuilds the menu from the graph as it now stands.
    show(block.get());
    EXPECT_EQ(titles(pane->sourceSheetPopup()), QStringList{QStringLiteral("(No data sheets in this project)")});
    EXPECT_FALSE(pane->sourceSheetPopup()->menuModel().itemAt(0).isEnabled());
}

// Choosing a sheet links the screen to it in the project map and redisplays through the graph's
// notification; the row takes whole rows from the top of the sheet; each edit is one undo step.
TEST_F(QBTDataSourceInspectorTest, ASheetAndARowAreChosenAndUndone)
{
    auto block = QBTAddSampleNestedBlock(*project.first, QStringLiteral("Block"), 300, stencil);
    block->setTakeContentsFromDataSheet(true);
    show(block.get());
    // An index of -1 means the pop-up has nothing selected, which is what an element with no sheet
    // shows.
    EXPECT_EQ(pane->sourceSheetPopup()->currentIndex(), -1);
    EXPECT_FALSE(project.first->hasUpstreamConnectionToNode(berths.get()));
    // Changed behind the pane's back: only a redisplay shows it.
    block->setRefreshDataSheet(true);
    qint64 before = changes();

    // Choosing a sheet stores it on the block, connects the screen to the sheet upstream in the
    // project map, asks the host for a layout, and adds one change.
    ASSERT_TRUE(EditorUser::choosePopUpItem(pane->sourceSheetPopup(), QStringLiteral("Berths")));
    EditorSettle();
    EXPECT_EQ(block->sourceDataSheet(), berths);
    EXPECT_TRUE(project.first->hasUpstreamConnectionToNode(berths.get()));
    // The refresh box now shows the flag set directly before the choice, because the choice
    // redisplays the whole pane.
    EXPECT_TRUE(pane->refreshWhenEntersScreenCheckbox()->isChecked());
    EXPECT_TRUE(host.calls.contains(QStringLiteral("layout")));
    EXPECT_EQ(changes(), before + 1);

    struct Typed {
        QString text;
        qint64 row;
    };
    // Worked rows: 2.9 is cut to 2, -1 is raised to 0, and 1 is kept. After each edit the field
    // shows the stored whole row.
    for (const Typed& typed : {Typed{QStringLiteral("2.9"), 2}, Typed{QStringLiteral("-1"), 0}, Typed{QStringLiteral("1"), 1}}) {
        SCOPED_TRACE(typed.text.toStdString());
        EditorUser::typeText(pane->sourceRow(), typed.text);
        EditorSettle();
        EXPECT_EQ(block->sourceDataRow(), typed.row);
        EXPECT_EQ(pane->sourceRow()->text(), QString::number(typed.row));
    }
    // 2, then 0, then 1: three row steps.
    EXPECT_EQ(changes(), before + 4);
    // Undo walks the row back through 0, 2 and then the first 0, with the field following each
    // step.
    for (qint64 row : {qint64(0), qint64(2), qint64(0)}) {
        ASSERT_TRUE(undo()->undo());
        EditorSettle();
        EXPECT_EQ(block->sourceDataRow(), row);
        EXPECT_EQ(pane->sourceRow()->doubleValue(), double(row));
    }
    // The fourth undo takes back the sheet choice: the sheet is cleared, the upstream connection
    // is removed and the pop-up is emptied.
    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    EXPECT_EQ(block->sourceDataSheet(), nullptr);
    EXPECT_FALSE(project.first->hasUpstreamConnectionToNode(berths.get()));
    EXPECT_EQ(pane->sourceSheetPopup()->currentIndex(), -1);
}

// Turning the contents off keeps the sheet, row and query, and only disables their controls.
TEST_F(QBTDataSourceInspectorTest, TurningTheContentsOffKeepsTheSettings)
{
    auto block = QBTAddSampleNestedBlock(*project.first, QStringLiteral("Block"), 300, stencil);
    block->setTakeContentsFromDataSheet(true);
    block->setSourceDataSheet(berths);
    block->setSourceDataRow(2);
    block->setOverrideDataSheetQuery(true);
    block->setDataSheetQuery(QStringLiteral("berth = 'A1'"));
    show(block.get());
    EXPECT_EQ(pane->queryField()->text(), QStringLiteral("berth = 'A1'"));

    QCheckBox* box = pane->takeContentsFromSheetCheckbox();
    // The click lands 8 points in from the left at half the box's height, which is on the box's
    // indicator.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EditorSettle();
    EXPECT_FALSE(block->takeContentsFromDataSheet());
    EXPECT_EQ(block->sourceDataSheet(), berths);
    EXPECT_EQ(block->sourceDataRow(), 2);
    EXPECT_EQ(block->dataSheetQuery(), QStringLiteral("berth = 'A1'"));
    // The checkbox itself stays enabled so that the contents can be turned back on.
    EXPECT_TRUE(box->isEnabled());
    for (QWidget* control : std::initializer_list<QWidget*>{pane->sourceSheetPopup(), pane->sourceRow(),
                                                            pane->refreshWhenEntersScreenCheckbox(),
                                                            pane->overrideQueryCheckbox(), pane->queryField()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();

    // A single undo restores the flag and enables the dependent controls again.
    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    EXPECT_TRUE(block->takeContentsFromDataSheet());
    EXPECT_TRUE(pane->queryField()->isEnabled());

    // The query is typed and undone like any other setting.
    EditorUser::typeText(pane->queryField(), QStringLiteral("berth = 'B1'"));
    EditorSettle();
    EXPECT_EQ(block->dataSheetQuery(), QStringLiteral("berth = 'B1'"));
    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    EXPECT_EQ(block->dataSheetQuery(), QStringLiteral("berth = 'A1'"));
    // After the undo the field shows the old query, so the pane redisplays after undo as well as
    // after an edit.
    EXPECT_EQ(pane->queryField()->text(), QStringLiteral("berth = 'A1'"));
}

// An item that stands for no sheet is refused; the script of the dynamic row starts from the default.
TEST_F(QBTDataSourceInspectorTest, RefusesAnItemWithoutASheetAndOffersTheDefaultScript)
{
    // The screen is never added to the project; it can still be inspected and edited on its own.
    auto pages = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    pages->setSourceDataSheet(berths);
    show(pages.get());
    // This item carries a button, not a sheet. The pane ignores it, records nothing for undo, and
    // leaves the sheet as it was.
    ZWMenuItem stray(QStringLiteral("stray"));
    stray.setRepresentedObject(ZWVariant(project.button));
    pane->selectSourceDataSheetAction(stray);
    EXPECT_EQ(pages->sourceDataSheet(), berths);
    EXPECT_FALSE(undo()->canUndo());

    // With no script set, the action returns a default script that names the screen. Once a script
    // is set, it returns that script unchanged.
    EXPECT_EQ(pane->editDynamicRowValueTransformerScriptAction(),
              QStringLiteral("// This function modifies the sheet row value of screen 'Pages'.\n"
                             "// There is a variable named 'input' that provides the sheet row value.\n"
                             "// The function must return an integer.\n//\nreturn input;\n"));
    pages->setSourceDataRowValueTransformerScript(QStringLiteral("return input + 1;"));
    EXPECT_EQ(pane->editDynamicRowValueTransformerScriptAction(), QStringLiteral("return input + 1;"));

    // The data slots that could give the row: none to choose in this project.
    const ZWMenuModel slotMenu = pane->dataSlotsMenu([](const ZWMenuItem&) {});
    // With no slots the menu has three items: the "No selection" item, a separator, and a disabled
    // explanatory item.
    ASSERT_EQ(slotMenu.count(), 3);
    EXPECT_EQ(slotMenu.itemAt(0).title(), QStringLiteral("- No selection"));
    EXPECT_TRUE(slotMenu.itemAt(1).isSeparator());
    EXPECT_EQ(slotMenu.itemAt(2).title(), QStringLiteral("(No data slots in this project)"));
    EXPECT_FALSE(slotMenu.itemAt(2).isEnabled());
}

// --- data linkage

using QBTDataLinkageInspectorTest = DataPaneTest<QBTDataLinkageInspector>;

// A typed path is stored trimmed; the element's own name or nothing links by name, shown in grey.
TEST_F(QBTDataLinkageInspectorTest, APathIsStoredTrimmedAndTheNameMeansNone)
{
    QBTExpandingTextClip& text = *project.text;
    text.setName(QStringLiteral("title"));
    show(&text);
    QLineEdit* field = pane->linkage();
    // With no path stored, the field shows the element's own name, which is what the element links
    // by.
    EXPECT_EQ(field->text(), QStringLiteral("title"));
    // The save-at-once box is hidden for a text element.
    EXPECT_FALSE(pane->saveImmediatelyCheckbox()->isVisibleTo(pane->view()));

    struct Case {
        QString typed;
        QString stored; // null: none
        QString shown;
    };
    // Worked cases: " a.b.c " is stored trimmed. Typing the element's name "title" stores none, a
    // null string. An empty entry also stores none, and the field falls back to showing the name.
    const Case cases[] = {
        {QStringLiteral(" a.b.c "), QStringLiteral("a.b.c"), QStringLiteral("a.b.c")},
        {QStringLiteral("title"), QString(), QStringLiteral("title")},
        {QStringLiteral("user.details.homeCity"), QStringLiteral("user.details.homeCity"), QStringLiteral("user.details.homeCity")},
        {QString(), QString(), QStringLiteral("title")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EditorUser::typeText(field, c.typed);
        EditorSettle();
        EXPECT_EQ(text.contentsDataLinkagePath(), c.stored);
        // None must be a null string, not merely an empty one, so nullness is checked apart from
        // equality.
        EXPECT_EQ(text.contentsDataLinkagePath().isNull(), c.stored.isNull());
        EXPECT_EQ(field->text(), c.shown);
    }
    // Line ends go with the blanks.
    field->setText(QStringLiteral(" a.b.c \n"));
    QTest::keyClick(field, Qt::Key_Return);
    EditorSettle();
    EXPECT_EQ(text.contentsDataLinkagePath(), QStringLiteral("a.b.c"));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("layout")));

    // Undo goes back path by path: none, user.details.homeCity, none, a.b.c, none.
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Data Linkage"));
    // Each commit is its own undo step, including those that store none, so five undos are needed
    // to get back to the start.
    for (const QString& path : {QString(), QStringLiteral("user.details.homeCity"), QString(), QStringLiteral("a.b.c"), QString()}) {
        ASSERT_TRUE(undo()->undo());
        EditorSettle();
        EXPECT_EQ(text.contentsDataLinkagePath(), path);
    }
    EXPECT_EQ(field->text(), QStringLiteral("title"));

    // What is shown: the name in grey (black at half alpha), 11 points; a path in black.
    field->clearFocus();
    EditorSettle();
    // The reference line edit has the field's size and font and shows the name at half-alpha
    // black, so a pixel match confirms the grey name rendering.
    QLineEdit reference;
    reference.setFont(ZWSystemFontOfSize(11));
    reference.resize(field->size());
    reference.setText(QStringLiteral("title"));
    QPalette palette = reference.palette();
    palette.setColor(QPalette::Text, QColor(0, 0, 0, 128));
    reference.setPalette(palette);
    EXPECT_EQ(EditorGrab(field), EditorGrab(&reference));
    palette.setColor(QPalette::Text, Qt::black);
    reference.setPalette(palette);
    // Black text must not match, so the comparison above depends on the grey colour and not only
    // on the text.
    EXPECT_NE(EditorGrab(field), EditorGrab(&reference));
}

// Only an element that saves edited values to its sheet offers saving at once; the help explains linkage.
TEST_F(QBTDataLinkageInspectorTest, TheListOffersSavingAtOnceAndTheHelpExplains)
{
    // A list built on Berths is an element that saves edited values to its sheet, so the pane
    // shows the save-at-once box for it.
    auto list = QBTAddSampleList(*project.first, QStringLiteral("List"), 360, 100, stencil, nullptr, berths);
    list->setContentsDataLinkagePath(QStringLiteral("rows"));
    show(list.get());
    QCheckBox* box = pane->saveImmediatelyCheckbox();
    EXPECT_TRUE(box->isVisibleTo(pane->view()));
    EXPECT_FALSE(box->isChecked());
    // Clicking the box sets the flag as one undoable step; the undo below clears it again.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EditorSettle();
    EXPECT_TRUE(list->contentsDataLinkageSavesImmediatelyOnEdit());
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(list->contentsDataLinkageSavesImmediatelyOnEdit());

    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    // The help opens one informational alert through the installed prompter, with a single Ok
    // button.
    QTest::mouseClick(pane->helpButton(), Qt::LeftButton);
    ASSERT_EQ(prompter->records().size(), 1);
    const ZWAlert& alert = prompter->records()[0].alert;
    EXPECT_EQ(alert.style, ZWAlertStyle::Informational);
    EXPECT_EQ(alert.messageText, QStringLiteral("Linking an element with a data sheet"));
    EXPECT_TRUE(alert.informativeText.startsWith(
        QStringLiteral("When an element is linked, its contents will be updated based on a specific row in a data sheet.\n\n")));
    EXPECT_TRUE(alert.informativeText.contains(QStringLiteral("paths like \"user.details.homeCity\" to look up")));
    EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("Ok")});

    // A script editor's report: the screen in editing is reported changed by the pane, and the host told.
    QList<ZWNotification> reports;
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, {}, [&reports](const ZWNotification& n) { reports << n; });
    host.calls.clear();
    // The pane reports the screen in editing as changed, naming itself as sender, and asks the
    // host for exactly one layout. The host's calls were cleared first so that only this layout is
    // counted.
    pane->editorDidUpdateScriptForProjectObject(list.get());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].object(), ZWObjectRef(project.first->tiledPatch().get()));
    EXPECT_EQ(reports[0].userInfo().value(QStringLiteral("sender")).value<ZWObjectRef>(), ZWObjectRef(pane.get()));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("layout")});
}

// --- picker

using QBTPickerInspectorTest = DataPaneTest<QBTPickerInspector>;

// Choosing a sheet takes its first column (none for a sheet without columns), in one undo step.
TEST_F(QBTPickerInspectorTest, ChoosingASheetTakesItsFirstColumn)
{
    // Type 2 is the list picker, the only type the pane lets take a sheet.
    auto picker = place(std::make_shared<TestPickerClip>(), QStringLiteral("Picker"));
    picker->setPickerType(2);
    berths->setUserOrderedColumnNames({QStringLiteral("berth"), QStringLiteral("length")});
    show(picker.get());
    EXPECT_TRUE(pane->dataSheetPopup()->isEnabled());
    // The column pop-up stays disabled until a sheet is chosen, and the date limits are hidden for
    // a list picker.
    EXPECT_FALSE(pane->dataSheetColumnPopup()->isEnabled());
    EXPECT_FALSE(pane->dateLimitsView()->isVisibleTo(pane->view()));

    ASSERT_TRUE(EditorUser::choosePopUpItem(pane->dataSheetPopup(), QStringLiteral("Berths")));
    EditorSettle();
    EXPECT_EQ(picker->dataSheet(), berths);
    // Choosing Berths also takes its first column, berth, in the same undo step.
    EXPECT_EQ(picker->dataSheetColumnName(), QStringLiteral("berth"));
    EXPECT_TRUE(pane->dataSheetColumnPopup()->isEnabled());
    EXPECT_EQ(titles(pane->dataSheetColumnPopup()), (QStringList{QStringLiteral("berth"), QStringLiteral("length")}));
    // Column item tags count up from 15500 by position, so the second column, length, has tag
    // 15501.
    EXPECT_EQ(pane->dataSheetColumnPopup()->menuModel().itemAt(1).tag(), 15501);
    EXPECT_EQ(pane->dataSheetColumnPopup()->currentText(), QStringLiteral("berth"));

    ASSERT_TRUE(EditorUser::choosePopUpItem(pane->dataSheetColumnPopup(), QStringLiteral("length")));
    EditorSettle();
    EXPECT_EQ(picker->dataSheetColumnName(), QStringLiteral("length"));

    // Empty has no columns, so the column is cleared and the column pop-up holds a single
    // untitled, disabled item.
    ASSERT_TRUE(EditorUser::choosePopUpItem(pane->dataSheetPopup(), QStringLiteral("Empty")));
    EditorSettle();
    EXPECT_EQ(picker->dataSheet(), empty);
    EXPECT_TRUE(picker->dataSheetColumnName().isEmpty());
    EXPECT_EQ(titles(pane->dataSheetColumnPopup()), QStringList{QString()});
    EXPECT_FALSE(pane->dataSheetColumnPopup()->menuModel().itemAt(0).isEnabled());

    // The first undo brings back Berths together with length, because a sheet choice and its
    // column change form one step. Two more undos reach no sheet.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(picker->dataSheet(), berths);
    EXPECT_EQ(picker->dataSheetColumnName(), QStringLiteral("length"));
    ASSERT_TRUE(undo()->undo());
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(picker->dataSheet(), nullptr);
    EXPECT_TRUE(picker->dataSheetColumnName().isEmpty());

    // A sheet that left the project shows no sheet, and its columns cannot be chosen.
    picker->setDataSheet(berths);
    picker->setDataSheetColumnName(QStringLiteral("berth"));
    project.graph->deleteNode(berths);
    // The notification is posted by hand so that the pane rebuilds its menus from the graph, which
    // no longer holds Berths.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(project.graph));
    EditorSettle();
    EXPECT_EQ(titles(pane->dataSheetPopup()), (QStringList{QStringLiteral("Localization sheet"), QStringLiteral("Empty")}));
    // The element still holds the deleted sheet, but no item stands for it, so the index is -1 and
    // the columns are disabled.
    EXPECT_EQ(pane->dataSheetPopup()->currentIndex(), -1);
    EXPECT_FALSE(pane->dataSheetColumnPopup()->isEnabled());
}

// The picker element itself, edited as a user would: a list of the sheet's first column shows the sheet's
// first row at the next layout; undo brings the date picker and its placeholder back.
TEST_F(QBTPickerInspectorTest, EditsThePickerElement)
{
    auto picker = place(std::make_shared<QBTPickerClip>(), QStringLiteral("Picker"));
    berths->setUserOrderedColumnNames({QStringLiteral("berth")});
    // Laying out refreshes the text node. A date picker shows its placeholder date.
    picker->applyLayoutFrame(QRectF(10, 20, 150, 30));
    EXPECT_EQ(picker->textNode()->text(), QStringLiteral("Jan 1, 2016"));
    show(picker.get());
    EXPECT_TRUE(pane->pickerTypeMatrix()->button(0)->isChecked());
    EXPECT_EQ(pane->okButtonTitle()->text(), QStringLiteral("OK"));
    EXPECT_EQ(pane->cancelButtonTitle()->text(), QStringLiteral("Cancel"));

    // Type button 2 makes a list picker, which enables the sheet pop-up that the next choice uses.
    QTest::mouseClick(pane->pickerTypeMatrix()->button(2), Qt::LeftButton, {}, QPoint(6, 9));
    EditorSettle();
    EXPECT_EQ(picker->pickerTypeValue(), 2u);
    ASSERT_TRUE(EditorUser::choosePopUpItem(pane->dataSheetPopup(), QStringLiteral("Berths")));
    EditorSettle();
    EXPECT_EQ(picker->dataSheet(), berths);
    EXPECT_EQ(picker->dataSheetColumnName(), QStringLiteral("berth"));
    EditorUser::typeText(pane->cancelButtonTitle(), QStringLiteral("Back"));
    EditorSettle();
    EXPECT_EQ(picker->cancelButtonTitle(), QStringLiteral("Back"));
    // After the next layout the list picker shows the first row of the sheet's first column, A1.
    picker->applyLayoutFrame(QRectF(10, 20, 150, 30));
    EXPECT_EQ(picker->textNode()->text(), QStringLiteral("A1"));
    EXPECT_GT(changes(), 0);

    // Undoing every step returns the picker to a date picker with no sheet and its original
    // titles, so layout shows the placeholder again.
    while (undo()->canUndo())
        ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(picker->pickerTypeValue(), 0u);
    EXPECT_EQ(picker->dataSheet(), nullptr);
    EXPECT_EQ(picker->cancelButtonTitle(), QStringLiteral("Cancel"));
    picker->applyLayoutFrame(QRectF(10, 20, 150, 30));
    EXPECT_EQ(picker->textNode()->text(), QStringLiteral("Jan 1, 2016"));
}

// The type choices, the titles and the date limits: a node offering two named slots is two items that
// store the same node; without slots both limits offer only the explanatory item.
TEST_F(QBTPickerInspectorTest, TypesTitlesAndDateLimits)
{
    auto picker = place(std::make_shared<TestPickerClip>(), QStringLiteral("Picker"));
    picker->setPickerType(1);
    show(picker.get());
    // Type 1 checks button 1 in both type matrices, disables the sheet pop-up and shows the date
    // limits.
    EXPECT_TRUE(pane->pickerTypeMatrix()->button(1)->isChecked());
    EXPECT_TRUE(pane->webPickerTypeMatrix()->button(1)->isChecked());
    EXPECT_EQ(pane->okButtonTitle()->text(), QStringLiteral("OK"));
    EXPECT_FALSE(pane->dataSheetPopup()->isEnabled());
    EXPECT_TRUE(pane->dateLimitsView()->isVisibleTo(pane->view()));
    // With no slot nodes in the graph, each limit pop-up offers only its disabled explanatory
    // item.
    for (ZWPopUpButton* limit : {pane->minDateDataSlotPopup(), pane->maxDateDataSlotPopup()}) {
        EXPECT_EQ(titles(limit), QStringList{QStringLiteral("(No data slots in this project)")});
        EXPECT_FALSE(limit->menuModel().itemAt(0).isEnabled());
    }

    // The user node offers two named slots, name and email; the slot node offers one.
    auto user = std::make_shared<QBTUserNode>(QStringLiteral("Visitor"));
    project.graph->addNode(user);
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("Opening"));
    project.graph->addNode(slot);
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(project.graph));
    EditorSettle();
    // The first item is untitled and stands for no limit. Tags count up from 8499 by position, so
    // the third item has tag 8501.
    EXPECT_EQ(titles(pane->minDateDataSlotPopup()),
              (QStringList{QString(), QStringLiteral("Visitor:name"), QStringLiteral("Visitor:email"), QStringLiteral("Opening")}));
    EXPECT_EQ(pane->minDateDataSlotPopup()->menuModel().itemAt(0).tag(), 8499);
    EXPECT_EQ(pane->minDateDataSlotPopup()->menuModel().itemAt(2).tag(), 8501);
    EXPECT_EQ(pane->minDateDataSlotPopup()->currentIndex(), 0);

    ASSERT_TRUE(EditorUser::choosePopUpItem(pane->minDateDataSlotPopup(), QStringLiteral("Visitor:email")));
    EditorSettle();
    // Choosing Visitor:email stores the user node itself, so both Visitor items store the same
    // value.
    EXPECT_EQ(picker->minDateDataSlot(), user);
    EXPECT_EQ(picker->maxDateDataSlot(), nullptr);
    pane->updateDisplay();
    // On redisplay the pop-up selects the first item for that node, Visitor:name, not the item
    // that was chosen.
    EXPECT_EQ(pane->minDateDataSlotPopup()->currentText(), QStringLiteral("Visitor:name"));
    ASSERT_TRUE(EditorUser::choosePopUpItem(pane->maxDateDataSlotPopup(), QStringLiteral("Opening")));
    EditorSettle();
    EXPECT_EQ(picker->maxDateDataSlot(), slot);
    // Undo takes back only the latest limit, the max date; the min date stays.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(picker->maxDateDataSlot(), nullptr);

    // A title is typed and undone without laying out.
    int layouts = 0;
    // Counts each patch-modified notification, taken here as one layout.
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, {}, [&layouts](const ZWNotification&) { ++layouts; });
    EditorUser::typeText(pane->okButtonTitle(), QStringLiteral("Done"));
    EditorSettle();
    EXPECT_EQ(picker->okButtonTitle(), QStringLiteral("Done"));
    // Editing a title posts no patch-modified notification, so nothing is laid out.
    EXPECT_EQ(layouts, 0);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(picker->okButtonTitle(), QStringLiteral("OK"));

    // The list row of the web choice makes a list picker, which has no date limits.
    pane->webPickerTypeMatrix()->button(1)->click();
    EditorSettle();
    EXPECT_EQ(picker->pickerType(), 2);
    EXPECT_EQ(layouts, 1);
    EXPECT_TRUE(pane->pickerTypeMatrix()->button(2)->isChecked());
    EXPECT_FALSE(pane->dateLimitsView()->isVisibleTo(pane->view()));
    EXPECT_TRUE(pane->dataSheetPopup()->isEnabled());
    // Choosing type 0 in the main matrix syncs the web matrix. The undo after it returns the
    // picker to type 2.
    QTest::mouseClick(pane->pickerTypeMatrix()->button(0), Qt::LeftButton, {}, QPoint(6, 9));
    EditorSettle();
    EXPECT_EQ(picker->pickerType(), 0);
    EXPECT_TRUE(pane->webPickerTypeMatrix()->button(0)->isChecked());
    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    EXPECT_EQ(picker->pickerType(), 2);
}

// --- box

using QBTBoxInspectorTest = DataPaneTest<QBTBoxInspector>;

// A typed padding lays the box out once; the fields refresh only for another sender's report naming the
// box on the screen in editing.
TEST_F(QBTBoxInspectorTest, APaddingIsTypedAndTheFieldsFollowOtherPanes)
{
    auto box = place(std::make_shared<QBTExpandingBoxClip>(), QStringLiteral("Box"));
    show(box.get());
    QStringList keys;
    for (const VivuInspectorFieldSpec& field : QBTBoxInspector::fieldList().fields)
        keys << field.key;
    // The padding keys are listed in the order top, left, right, bottom, and the tab order of the
    // scrub fields follows the same order.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("topPaddingInPoints"), QStringLiteral("leftPaddingInPoints"),
                                 QStringLiteral("rightPaddingInPoints"), QStringLiteral("bottomPaddingInPoints")}));
    EXPECT_EQ(pane->tabbableScrubFields(), (QList<ZWNumberScrubField*>{pane->topPaddingField(), pane->leftPaddingField(),
                                                                        pane->rightPaddingField(), pane->bottomPaddingField()}));
    const double top = box->topPaddingInPoints();
    const double right = box->rightPaddingInPoints();
    EXPECT_EQ(pane->topPaddingField()->doubleValue(), top);

    QList<QVariantMap> reports;
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, {}, [&reports](const ZWNotification& n) { reports << n.userInfo(); });
    const qint64 before = changes();
    EditorUser::typeText(pane->topPaddingField(), QStringLiteral("12"));
    EditorSettle();
    EXPECT_EQ(box->topPaddingInPoints(), 12);
    // One typed padding gives exactly one report, naming the pane as sender and listing the one
    // box whose layout changed.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].value(QStringLiteral("sender")).value<ZWObjectRef>(), ZWObjectRef(pane.get()));
    EXPECT_EQ(reports[0].value(QStringLiteral("layoutModifiedForClips")).toList().size(), 1);
    EXPECT_EQ(changes(), before + 1);
    // Tab goes on from the top field to the left one; any number, negative too, is a padding.
    EditorUser::typeText(pane->topPaddingField(), QStringLiteral("12"), Qt::Key_Tab);
    EditorSettle();
    EXPECT_EQ(QApplication::focusWidget(), pane->leftPaddingField());
    EXPECT_EQ(changes(), before + 1);
    EditorUser::typeText(pane->rightPaddingField(), QStringLiteral("-3"));
    EditorSettle();
    // A negative padding is stored as typed.
    EXPECT_EQ(box->rightPaddingInPoints(), -3);

    // Reports: the pane's own, another element's and another screen's leave the fields; another pane's
    // about the box refreshes them.
    const ZWObjectRef screenPatch(project.first->tiledPatch().get());
    struct Case {
        const char* name;
        ZWObjectRef object;
        QVariant sender;
        ZWObjectPtr clip;
        bool refreshes;
    };
    const Case cases[] = {
        {"own", screenPatch, QVariant::fromValue(ZWObjectRef(pane.get())), box, false},
        {"another element", screenPatch, QVariant(), project.button, false},
        {"another screen", ZWObjectRef(project.second->tiledPatch().get()), QVariant(), box, false},
        {"another pane's move", screenPatch, QVariant(), box, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is set to 7 and the field to 1 directly before each report, so the field shows
        // 7 only if that report made the pane refresh.
        box->setBottomPaddingInPoints(7);
        pane->bottomPaddingField()->setDoubleValue(1);
        QVariantMap info{{QStringLiteral("layoutModifiedForClips"), QVariantList{ZWVariant(c.clip)}}};
        // A sender is added only when the case has one; a report without a sender counts as
        // another pane's.
        if (c.sender.isValid())
            info.insert(QStringLiteral("sender"), c.sender);
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, c.object, info);
        EXPECT_EQ(pane->bottomPaddingField()->doubleValue(), c.refreshes ? 7 : 1);
    }

    // The first undo takes back the right padding, the last real edit. The second takes back the
    // first 12, since the repeated 12 added no step.
    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    EXPECT_EQ(box->rightPaddingInPoints(), right);
    EXPECT_EQ(pane->rightPaddingField()->doubleValue(), right);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(box->topPaddingInPoints(), top);
}

// --- in the inspector panel

// The host gives the data source section the list, the linkage section the last element, and the picker
// and box sections their elements.
TEST(QBTDataPanesInHost, TheHostGivesThePanesTheirObjects)
{
    EditorUseTestLook();
    // Registers a factory for each pane section. Every factory is set back to null at the end so
    // that later tests start without them.
    QBTInspectorsRegisterPanes();
    EditorSmallProject project;
    // The host is given a window delegate, which the host test setup requires along with the
    // document.
    QuietInspectorWindow shownWindow;
    auto host = std::make_unique<QBTInspectorViewController>();
    auto window = std::make_unique<EditorTestWindow>(host->view(), QSize(260, 700));
    host->setDocument(project.document.get());
    host->setHostDelegate(&shownWindow);
    project.document->setFragmentInEditing(project.first.get());
    auto stencil = QBTAddSampleStencil(*project.graph, QStringLiteral("Card"), QStringLiteral("card"), 2);
    auto list = QBTAddSampleList(*project.first, QStringLiteral("List"), 360, 100, stencil, nullptr, nullptr);
    auto box = std::make_shared<QBTExpandingBoxClip>();
    auto boxed = std::make_shared<QBTSingleClipContainer>();
    boxed->setClip(box);
    project.first->addClipContainer(boxed);
    auto picker = std::make_shared<TestPickerClip>();
    auto picked = std::make_shared<QBTSingleClipContainer>();
    picked->setClip(picker);
    project.first->addClipContainer(picked);
    EditorSettle();

    using S = QBTInspectorSection;
    // Posts a project-level selection with the first screen as selected node and the given clips,
    // which is what the host redistributes to its sections.
    auto select = [&](const QList<ZWObjectPtr>& clips) {
        QVariantList selected;
        for (const ZWObjectPtr& clip : clips)
            selected << ZWVariant(clip);
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification,
                                                   ZWObjectRef(project.document.get()),
                                                   {{"selectedProjectNodes", QVariantList{ZWVariant(project.first)}},
                                                    {"selectedClips", selected}});
        EditorSettle();
    };
    // With text and list selected, the data source pane gets the list, and the linkage pane gets
    // the last selected element, which is also the list.
    select({project.text, list});
    ASSERT_TRUE(dynamic_cast<QBTDataSourceInspector*>(host->inspector(S::DataSource)));
    EXPECT_EQ(host->inspector(S::DataSource)->inspectedObject(), list.get());
    ASSERT_TRUE(dynamic_cast<QBTDataLinkageInspector*>(host->inspector(S::DataLinkage)));
    EXPECT_EQ(host->inspector(S::DataLinkage)->inspectedObject(), list.get());
    select({box});
    ASSERT_TRUE(dynamic_cast<QBTBoxInspector*>(host->inspector(S::Box)));
    EXPECT_EQ(host->inspector(S::Box)->inspectedObject(), box.get());
    select({picker});
    ASSERT_TRUE(dynamic_cast<QBTPickerInspector*>(host->inspector(S::Picker)));
    EXPECT_EQ(host->inspector(S::Picker)->inspectedObject(), picker.get());

    // The window goes before the host, as in the fixtures, because the window deletes the host's
    // view.
    window.reset();
    host.reset();
    for (int i = 0; i < kQBTInspectorSectionCount; ++i)
        QBTInspectorViewController::setInspectorFactory(static_cast<S>(i), nullptr);
}

} // namespace
