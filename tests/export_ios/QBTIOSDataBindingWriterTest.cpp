/*
 * Tests the writer that builds the data-bound sections of one screen's view controller:
 * properties, declarations, load, appear and disappear code, observers, and list data-source
 * methods. The fixture exports a small project once, so the exporter knows the ZEB prefix, the
 * slot "city" and the sheet "Products". Each test then follows the same order. It builds a writer
 * for a screen and class name, adds elements with the description maps a view description would
 * carry, calls finish, and inspects the returned sections. Expected texts that depend on the
 * exporter's naming are built from the exporter's own helpers rather than written out.
 */
#include "IOSViewDescriptionTestDoubles.h"
#include "QBTDataSlotNode.h"
#include "QBTIOSDataBindingWriter.h"
#include "QBTProjectTypes.h"
#include "QBTScreenTypes.h"
#include "QBTSequenceFragment.h"
#include "ZWStringFormat.h"

#include <gtest/gtest.h>

namespace {

// The data-bound sections of the controller of one screen, with the exporter of a project exported once
// (prefix ZEB, the slot "city", the sheet "Products").
class IOSDataBinding : public ::testing::Test {
protected:
    // Types and test writers are registered before the project is built. The export must succeed
    // because later tests ask the exporter for names from it.
    void SetUp() override
    {
        QBTProjectRegisterTypes();
        QBTScreensRegisterTypes();
        RegisterViewDescriptionTestWriters();
        home = project.addScreen(QStringLiteral("Home"));
        city = project.add(std::make_shared<QBTDataSlotNode>(QStringLiteral("city")));
        products = project.add(std::make_shared<QBTDataSheetNode>(QStringLiteral("Products")));
        ASSERT_TRUE(exporter.writeAppPatch(*project.graph, folder.path(), {}, false, {}, nullptr));
    }

    // A list element with its data source description as the view description carries it.
    std::pair<std::shared_ptr<TestListGridElement>, QVariantMap> list(const QString& name, const QString& type,
                                                                      qint64 displayType, bool rowActions = false)
    {
        auto clip = VivuLayer::create<TestListGridElement>(name);
        clip->displayType = displayType;
        const QString v = QStringLiteral("elem") + name;
        QVariantMap dataSource{{"type", type},
                               {"clipVarName", v},
                               {"cellReuseIdentifier", "row"},
                               {"numberOfItemsCode", "return 3;\n"},
                               {"numberOfSectionsCode", "return 1;\n"},
                               {"showsRowActions", rowActions}};
        // The returned map pairs the variable name with the data-source description under the keys
        // the writer reads.
        return {clip, QVariantMap{{"varName", v}, {"collectionViewDataSourceDesc", dataSource}}};
    }

    ExportTestProject project;
    QTemporaryDir folder;
    QBTAppExporter_iOS7 exporter;
    std::shared_ptr<ExportTestScreen> home;
    std::shared_ptr<QBTDataSlotNode> city;
    std::shared_ptr<QBTDataSheetNode> products;
};

// The owner is the accessor with its last member dropped and one layer of outer parentheses
// removed. So "((X *)…delegate).dataSlot_city" gives "(X *)…delegate", "store.value" gives
// "store", and "(a)" gives "a".
TEST_F(IOSDataBinding, TheOwnerOfADataSlotComesFromItsAccessor)
{
    EXPECT_EQ(QBTIOSDataBindingWriter::classNameFromDataSlotAccessor(
                  QStringLiteral("((ZEBAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_city")),
              QStringLiteral("(ZEBAppDelegate *)UIApplication.sharedApplication.delegate"));
    EXPECT_EQ(QBTIOSDataBindingWriter::classNameFromDataSlotAccessor(QStringLiteral("store.value")), QStringLiteral("store"));
    EXPECT_EQ(QBTIOSDataBindingWriter::classNameFromDataSlotAccessor(QStringLiteral("(a)")), QStringLiteral("a"));
}

// The sheet has a "price" column, but the element takes no value from it, so the hook is never
// asked and the per-column block stays empty.
TEST_F(IOSDataBinding, AnAutoexpandingScreenWithoutElementColumnsWritesAnEmptyBlock)
{
    auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    screen->setMakesAutoexpandingSequenceFromDataSheet(true);
    products->setUserOrderedColumnNames({QStringLiteral("price")});
    screen->setSourceDataSheet(products);
    auto clip = VivuLayer::create<PlinthRecordingElementWith<QBTIOSTakeValuesFromDataSheetHook, QBTLayoutTextOverrideHook>>(
        QStringLiteral("Title"));
    clip->setAnswer(QStringLiteral("writeIOSTakeValuesFromDataSheetCodeWithExporter"), QStringLiteral("x = value;\n"));

    QBTIOSDataBindingWriter writer(screen.get(), &exporter, QStringLiteral("ZEBPagesViewController"), false, false);
    ASSERT_TRUE(writer.isAutoexpandingSequence());
    writer.setOverrideTextsForLayout({clip});
    // Setting then clearing calls the hook twice, and the clear passes a null text.
    writer.clearOverrideTextsForLayout({clip});
    EXPECT_EQ(clip->callsOf(QStringLiteral("setOverrideTextForLayout")).size(), 2);
    EXPECT_TRUE(clip->callsOf(QStringLiteral("setOverrideTextForLayout")).last().arguments.first().toString().isNull());
    writer.addElement(*clip, QStringLiteral("elemTitle"), {{"varName", "elemTitle"}});
    const QBTIOSDataBindingSections sections = writer.finish(true);

    EXPECT_TRUE(clip->callsOf(QStringLiteral("writeIOSTakeValuesFromDataSheetCodeWithExporter")).isEmpty());
    // The generated code reads a row only when the row index lies within the sheet's rows, and the
    // per-value block is left empty.
    EXPECT_TRUE(sections.dynamicContentCode.endsWith(
        QStringLiteral("if (rowDesc) {\n    id val = [rowDesc objectForKey:@\"%@\"];\n    \n}\n")));
    EXPECT_TRUE(sections.dynamicContentCode.contains(
        QStringLiteral("(_dataSheetRowIndex >= 0 && _dataSheetRowIndex < (NSInteger)[_dataSheet rows].count)")));
    EXPECT_TRUE(sections.publicDeclarations.startsWith(QStringLiteral("@property (nonatomic) ZEBDataSheet *dataSheet;\n")));
    EXPECT_EQ(sections.headerDataSheetClasses, std::set<QString>{"ZEBDataSheet"});
}

// The query holds quotes and a newline, and the service path holds a backslash, to test escaping
// into Objective-C literals. The service name "my catalogue" must become the selector
// loadData_myCatalogue.
TEST_F(IOSDataBinding, AScreenFilledFromASheetRowRefreshesItsServiceWithEscapedTexts)
{
    auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Detail"));
    screen->setSourceDataSheet(products);
    screen->setTakeContentsFromDataSheet(true);
    screen->setSourceDataRow(3);
    screen->setRefreshDataSheet(true);
    screen->setOverrideDataSheetQuery(true);
    screen->setDataSheetQuery(QStringLiteral("name = \"Zebra\"\n"));
    products->setWebServiceNode(std::make_shared<QBTProjectNode>(QStringLiteral("my catalogue")));
    products->setWebServicePath(QStringLiteral("items\\all"));

    QBTIOSDataBindingWriter writer(screen.get(), &exporter, QStringLiteral("ZEBDetailViewController"), false, true);
    const QBTIOSDataBindingSections sections = writer.finish(true);
    const QString sheet = exporter._writeDataAccessForDataSheetNamed(QStringLiteral("Products"));
    const QString sheetVar = exporter.varNameForDataSheet(products.get());
    // On appear, the screen sets the query, asks the delegate to reload the sheet, and then
    // observes the sheet's modified notification.
    EXPECT_EQ(sections.willAppearCode,
              ZWFormat(QStringLiteral("\n%@.query = @\"name = \\\"Zebra\\\"\\n\";\n"
                                      "[(id)[[UIApplication sharedApplication] delegate] loadData_myCatalogue:@\"items\\\\all\" intoDataSheet:%@];\n"
                                      "\n[[NSNotificationCenter defaultCenter] addObserver:self\n    selector:@selector(dataSheetModified_screenContents:)\n"
                                      "    name:@\"DataSheetModified\"\n    object:[(id)[[UIApplication sharedApplication] delegate] %@]];\n"),
                       sheet, sheet, sheetVar));
    // The notification handler refills the screen from row 3, the row set on the screen.
    EXPECT_EQ(sections.deallocAndNotificationMethods,
              ZWFormat(QStringLiteral("- (void)dataSheetModified_screenContents:(NSNotification *)notif\n{\n"
                                      "    id dataSheet = [(id)[[UIApplication sharedApplication] delegate] %@];\n"
                                      "    [self takeValuesFromDataSheet:dataSheet atRow:3];\n}\n\n"),
                       sheetVar));
    EXPECT_TRUE(sections.privateProperties.startsWith(QStringLiteral("@property (nonatomic) ZEBDataSheet *dataSheet;\n")));
    EXPECT_EQ(sections.publicDeclarations, QStringLiteral("\n- (void)takeValuesFromDataSheet:(id)dataSheet atRow:(NSInteger)row;\n"));
    EXPECT_TRUE(sections.dataSheetRefreshCode.startsWith(QStringLiteral("// refresh values from data sheet when entering the screen\n")));
}

// The element observes "city" and has observe code but no update code. So it only gets an observer
// added in loadView with the initial option, and removed in dealloc inside @try. No deferred
// updates, disappear code or update helper is written.
TEST_F(IOSDataBinding, ObservedSlotsWithoutUpdateCodeGetObserversOnly)
{
    auto clip = VivuLayer::create<PlinthPlainRecordingElement>(QStringLiteral("Map"));
    QBTIOSDataBindingWriter writer(home.get(), &exporter, QStringLiteral("ZEBHomeViewController"), false, false);
    writer.addElement(*clip, QStringLiteral("elemMap"),
                      {{"varName", "elemMap"},
                       {"dataSlotNames", QStringList{"city"}},
                       {"observeKeyValueCode", "if ([keyPath isEqualToString:@\"dataSlot_city\"]) {}\n"}});
    const QBTIOSDataBindingSections sections = writer.finish(false);
    EXPECT_EQ(sections.loadViewCode,
              QStringLiteral("    \n    [(ZEBAppDelegate *)UIApplication.sharedApplication.delegate addObserver:self forKeyPath:@\"dataSlot_city\" "
                             "options:NSKeyValueObservingOptionInitial context:NULL];\n"));
    EXPECT_TRUE(sections.deallocAndNotificationMethods.startsWith(
        QStringLiteral("- (void)dealloc\n{\n    @try {\n        [(ZEBAppDelegate *)UIApplication.sharedApplication.delegate "
                       "removeObserver:self forKeyPath:@\"dataSlot_city\" context:NULL];\n    } @catch (NSException *exception) {}\n}\n\n")));
    EXPECT_FALSE(sections.privateProperties.contains(QStringLiteral("deferredDataSlotUpdates")));
    EXPECT_TRUE(sections.didDisappearCode.isEmpty());
    EXPECT_TRUE(sections.observingMethods.contains(QStringLiteral("observeValueForKeyPath")));
    EXPECT_FALSE(sections.observingMethods.contains(QStringLiteral("_updateValueFromDataSlot")));
}

// Plain and Actions are tables, and only Actions shows row actions, so only Plain's edit-actions
// branch returns nil. Strip (display type 2) is a horizontal collection, and Feed (display type 1)
// is a vertical one.
TEST_F(IOSDataBinding, TableRowActionsAndListKinds)
{
    const auto plain = list(QStringLiteral("Plain"), QStringLiteral("table"), 1);
    const auto actions = list(QStringLiteral("Actions"), QStringLiteral("table"), 1, true);
    const auto horizontal = list(QStringLiteral("Strip"), QStringLiteral("collection"), 2);
    const auto vertical = list(QStringLiteral("Feed"), QStringLiteral("collection"), 1);
    QBTIOSDataBindingWriter writer(home.get(), &exporter, QStringLiteral("ZEBHomeViewController"), false, false);
    for (const auto& [clip, desc] : {plain, actions, horizontal, vertical})
        writer.addElement(*clip, desc.value("varName").toString(), desc);
    const QBTIOSDataBindingSections sections = writer.finish(true);
    const QString& methods = sections.listDataSourceMethods;

    EXPECT_TRUE(methods.contains(QStringLiteral("    if (tableView == self.elemPlain)\n        return nil;\n")));
    EXPECT_FALSE(methods.contains(QStringLiteral("    if (tableView == self.elemActions)\n        return nil;\n")));
    EXPECT_TRUE(methods.contains(QStringLiteral("title:@\"Delete\"")));
    EXPECT_TRUE(methods.contains(QStringLiteral("title:@\"Share\"")));
    EXPECT_TRUE(methods.contains(QStringLiteral("    return @[action1, action2];\n}\n")));
    // A horizontal list keeps no row heights and hears no stencil updates; a vertical one does both.
    EXPECT_FALSE(sections.privateProperties.contains(QStringLiteral("elemStripRowHeights")));
    EXPECT_FALSE(methods.contains(QStringLiteral("stencilContentUpdated_elemStrip")));
    // The horizontal list still keeps filtered row indexes.
    EXPECT_TRUE(sections.privateProperties.contains(QStringLiteral("@property (nonatomic) NSArray *elemStripFilteredRowIndexes;\n")));
    EXPECT_TRUE(methods.contains(QStringLiteral("- (void)stencilContentUpdated_elemFeed:(NSNotification *)notification\n")));
    EXPECT_TRUE(sections.willAppearCode.contains(QStringLiteral("@selector(stencilContentUpdated_elemFeed:)")));
    EXPECT_TRUE(sections.loadViewCode.contains(QStringLiteral("self.elemPlainRowHeights = [NSMutableDictionary dictionary];\n")));
    // The data source methods come in their order, each closed by its default.
    const QStringList order = {"_collectionViewHasHead:", "_collectionViewHasTail:", "numberOfItemsInSection:",
                               "numberOfSectionsInCollectionView:", "sizeForItemAtIndexPath:", "cellForItemAtIndexPath:",
                               "_tableViewHasHead:", "_tableViewHasTail:", "numberOfSectionsInTableView:",
                               "numberOfRowsInSection:", "heightForRowAtIndexPath:", "cellForRowAtIndexPath:",
                               "editActionsForRowAtIndexPath:"};
    // Each name is searched from the previous match and must be found past it. A missing name
    // gives -1 and fails. The first name must also come after position 0. Taking the maximum stops
    // a failed search from moving the cursor back.
    qsizetype at = 0;
    for (const QString& name : order) {
        const qsizetype found = methods.indexOf(name, at);
        EXPECT_GT(found, at) << qPrintable(name);
        at = std::max(at, found);
    }
}

} // namespace
