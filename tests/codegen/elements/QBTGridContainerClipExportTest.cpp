/*
 * Checks the iOS code that the grid/list element's export writer generates. It builds one list
 * clip inside a screen that holds it, fed from a data sheet. The writer is asked for setup code,
 * layout code, filtering code, take/save code and the per-callback snippets kept in its
 * description map. The text is then checked exactly or by fragments, and all snippets are wrapped
 * in a stub Objective-C view controller that must compile. The fixture registers class names for
 * the row, head and tail fragments and a variable name for the sheet on the test exporter. Each
 * test then changes a few list properties before asking the writer again.
 */
#include "ClipElementTestDoubles.h"
#include "ElementExportTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTExportRegistration.h"
#include "QBTGridContainerClip.h"
#include "QBTGridContainerClipExport.h"
#include "QBTMobileScreenFormat.h"
#include "QBTNestableFragment.h"
#include "QBTProjectNode.h"
#include "QBTSingleClipContainer.h"
#include "ZWStringFormat.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The screen that holds the list; whether it generates data-sheet methods is switchable.
class ListHoldingScreen : public QBTFragment {
    ZW_OBJECT(ListHoldingScreen, QBTFragment)
public:
    using QBTFragment::QBTFragment;
    // Returned by generatesDataSheetMethods(). The cell-update test turns it on, after which head
    // and tail cells read the screen's own self.dataSheet and self.dataSheetRowIndex.
    bool sheetMethods = false;
    // Returned as-is by clipContainers(). SetUp appends the single container holding the list, so
    // this screen appears as the list's owner.
    QList<QBTClipContainerPtr> containers;
    QList<QBTClipContainerPtr> clipContainers() const override { return containers; }
    bool generatesDataSheetMethods() const override { return sheetMethods; }
};
ZW_DEFINE_CLASS(ListHoldingScreen, QBTFragment)

// What the iOS screen writer is given for one list.
struct IOSList {
    QString init;
    // Starts as UIView and is passed by pointer to writeIOSInitWithVarName. The test without a
    // content block expects it to stay UIView.
    QString viewClass = QStringLiteral("UIView");
    // Holds the per-callback snippets, such as "type", "headCode", "cellUpdateCode",
    // "itemSizeCode" and "reloadDataCode", that compiles() places into the matching controller
    // methods.
    QVariantMap desc;
    QString reposition;
};

class GridExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clip types and export writers are registered before any clip is created or any writer is
        // looked up for it.
        registerClipTestTypes();
        QBTExportRegisterWriters();
        list = VivuLayer::create<QBTGridContainerClip>(QStringLiteral("List"));
        holder = std::make_shared<ListHoldingScreen>(QStringLiteral("Home"));
        // The list sits in a single-clip container whose owner is holder. This is what ties the
        // list to the "Home" screen.
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("List"));
        container->setClip(list);
        container->setOwner(holder);
        holder->containers.append(container);
        // The row's 143 x 61 point size is what IOSViewKinds converts into the fixed item size of
        // grids and horizontal lists.
        row->setContentSizeInPoints(QSizeF(143, 61));
        // These maps are keyed by the raw fragment and sheet pointers. That is why row, head, tail
        // and sheet are fixture members that live as long as the exporter.
        exporter.classNames.insert(row.get(), QStringLiteral("RowViewController"));
        exporter.classNames.insert(head.get(), QStringLiteral("HeadViewController"));
        exporter.classNames.insert(tail.get(), QStringLiteral("TailViewController"));
        exporter.sheetVarNames.insert(sheet.get(), QStringLiteral("ordersSheet"));
        list->setNestedFragment(row);
        list->setTakeContentsFromDataSheet(true);
        list->setSourceDataSheet(sheet);
    }
    // Asked again at every use, so each snippet reflects the list's properties at that moment.
    std::shared_ptr<QBTGridContainerClipExport> writer()
    {
        return QBTExportWriterFor<QBTGridContainerClipExport>(*list, &exporter);
    }
    // Uses the variable name elemList throughout, which matches the HomeViewController properties
    // declared in compiles(). Pass an empty class name when the list has no content block.
    IOSList iosList(const QString& contentClass = QStringLiteral("RowViewController"))
    {
        IOSList out;
        out.init = *writer()->writeIOSInitWithVarName(QStringLiteral("elemList"), contentClass, &exporter,
                                                      &out.viewClass, &out.desc);
        out.reposition = *writer()->writeIOSLayoutRepositionCodeWithVarName(QStringLiteral("elemList"), QString(), {},
                                                                             &exporter);
        return out;
    }
    // A missing key yields an empty string, so an absent snippet becomes an empty method body
    // rather than a failure.
    QString text(const IOSList& l, const char* key) const { return l.desc.value(QLatin1String(key)).toString(); }

    // A view controller around every fragment of the list, as the iOS screen writer places them, for clang.
    ::testing::AssertionResult compiles(const IOSList& l)
    {
        // The description's "type" decides everything below. "table" picks UITableView and its
        // callbacks; any other value picks the UICollectionView ones.
        const bool table = text(l, "type") == QLatin1String("table");
        const QString view = table ? QStringLiteral("UITableView") : QStringLiteral("UICollectionView");
        const QString kind = table ? QStringLiteral("tableView") : QStringLiteral("collectionView");
        QString cells;
        // Declares a controller plus table and collection cell classes for Row, Head and Tail.
        // This lets the generated registerClass calls and takeValuesFromDataSheet messages
        // type-check.
        for (const QString& name : {QStringLiteral("Row"), QStringLiteral("Head"), QStringLiteral("Tail")})
            cells += QStringLiteral("@interface %1ViewController : UIViewController\n"
                                    "- (void)takeValuesFromDataSheet:(id)sheet atRow:(NSInteger)row;\n@end\n"
                                    "@interface %1ViewControllerTableCell : UITableViewCell\n@end\n"
                                    "@interface %1ViewControllerCollectionCell : UICollectionViewCell\n@end\n")
                         .arg(name);
        // The filter, take and save snippets use the same receiver, self.elemList, as the property
        // declared below.
        const QString filter = *writer()->writeIOSContentFilteringCodeWithExporter(&exporter, QStringLiteral("self.elemList"),
                                                                                   QStringLiteral("query"));
        const QString take = *writer()->writeIOSTakeValuesFromDataSheetCodeWithExporter(
            &exporter, QStringLiteral("self.elemList"), QStringLiteral("cellValue"), QStringLiteral("cellType"),
            QStringLiteral("items"));
        const QString save = *writer()->writeIOSSaveValuesToDataSheetCodeWithExporter(
            &exporter, QStringLiteral("self.elemList"), QStringLiteral("rowDesc"), QStringLiteral("items"));
        const QString counting =
            table ? QStringLiteral("- (NSInteger)tableView:(UITableView *)view numberOfRowsInSection:(NSInteger)section\n")
                  : QStringLiteral("- (NSInteger)collectionView:(UICollectionView *)view numberOfItemsInSection:(NSInteger)section\n");
        const QString cell =
            table ? QStringLiteral("- (UITableViewCell *)tableView:(UITableView *)view cellForRowAtIndexPath:(NSIndexPath *)indexPath\n")
                  : QStringLiteral("- (UICollectionViewCell *)collectionView:(UICollectionView *)view cellForItemAtIndexPath:(NSIndexPath *)indexPath\n");
        // %1 receives itemSizeCode. The trailing return of zero lets a snippet that does not
        // return still compile.
        const QString size =
            table ? QStringLiteral("- (CGFloat)tableView:(UITableView *)tableView heightForRowAtIndexPath:(NSIndexPath *)indexPath\n{\n%1    return 0;\n}\n")
                  : QStringLiteral("- (CGSize)collectionView:(UICollectionView *)collectionView layout:(UICollectionViewLayout *)collectionViewLayout "
                                   "sizeForItemAtIndexPath:(NSIndexPath *)indexPath\n{\n%1    return CGSizeZero;\n}\n");
        // Each snippet is indented four spaces to sit inside a method body.
        const auto body = [](const QString& code) { return VivuIndentedString(code, 4); };
        // Stub declarations cover everything the generated code names. ZZDataSheet covers rows,
        // query and JSON conversion; ZZAppDelegate's ordersSheet matches the sheet's registered
        // variable name; ZZData's sheetNamed: handles web-service reloads. The controller's
        // elemList* properties and dataSheet/dataSheetRowIndex are what the snippets read.
        const QString source =
            QStringLiteral("@interface ZZDataSheet : NSObject\n- (instancetype)initWithSheetId:(NSString *)sheetId;\n"
                           "@property (nonatomic) NSArray *rows;\n@property (nonatomic, copy) NSString *query;\n"
                           "- (void)takeRowsFromJSONArray:(NSArray *)array;\n- (NSArray *)JSONArrayFromRows;\n@end\n"
                           "@interface ZZAppDelegate : NSObject\n@property (nonatomic) ZZDataSheet *ordersSheet;\n"
                           "- (void)loadData_feed:(NSString *)path intoDataSheet:(ZZDataSheet *)sheet;\n@end\n"
                           "@interface ZZData : NSObject\n+ (ZZDataSheet *)sheetNamed:(NSString *)name;\n@end\n") +
            cells +
            QStringLiteral(
                           "@interface HomeViewController : UIViewController\n@property (nonatomic) %1 *elemList;\n"
                           "@property (nonatomic) ZZDataSheet *elemListDataSheet;\n"
                           "@property (nonatomic) NSMutableDictionary *elemListRowHeights;\n"
                           "@property (nonatomic) NSArray *elemListFilteredRowIndexes;\n"
                           "@property (nonatomic) ZZDataSheet *dataSheet;\n@property (nonatomic) NSInteger dataSheetRowIndex;\n"
                           "@end\n\n@implementation HomeViewController\n")
                .arg(view) +
            ZWFormat(QStringLiteral("- (void)loadElements\n{\n%@}\n\n"), body(l.init)) +
            ZWFormat(QStringLiteral("- (BOOL)_%@HasHead:(%@ *)v\n{\n%@    return NO;\n}\n\n"), kind, view, body(text(l, "headCode"))) +
            ZWFormat(QStringLiteral("- (BOOL)_%@HasTail:(%@ *)v\n{\n%@    return NO;\n}\n\n"), kind, view, body(text(l, "tailCode"))) +
            counting + ZWFormat(QStringLiteral("{\n%@}\n\n"), body(text(l, "numberOfItemsCode"))) + cell +
            ZWFormat(QStringLiteral("{\n    BOOL isHead = indexPath.section == 0;\n    BOOL isTail = indexPath.section == 2;\n"
                                    "    (void)isHead;\n    (void)isTail;\n    RowViewController *vc = nil;\n%@    return nil;\n}\n\n"),
                     body(text(l, "cellUpdateCode"))) +
            size.arg(body(text(l, "itemSizeCode"))) +
            ZWFormat(QStringLiteral("- (void)reloadList\n{\n%@}\n\n"), body(text(l, "reloadDataCode"))) +
            ZWFormat(QStringLiteral("- (void)layoutForFormat:(NSInteger)format\n{\n    NSArray *layoutDescs_elemList = nil;\n"
                                    "    (void)layoutDescs_elemList;\n%@}\n\n"),
                     body(l.reposition)) +
            ZWFormat(QStringLiteral("- (void)filterBy:(id)query\n{\n%@}\n\n"), body(filter)) +
            ZWFormat(QStringLiteral("- (void)takeValue:(id)cellValue type:(NSString *)cellType\n{\n%@}\n\n"), body(take)) +
            ZWFormat(QStringLiteral("- (void)save:(NSMutableDictionary *)rowDesc\n{\n%@}\n@end\n"), body(save));
        // Returns an AssertionResult, so a compile failure shows up in the calling EXPECT_TRUE.
        return PlinthViewControllerCodeCompiles(source);
    }

    // Its classNames and sheetVarNames maps are what the generated code uses to name the content
    // classes and the app-wide sheet.
    NestingTestExporter exporter;
    std::shared_ptr<QBTGridContainerClip> list;
    std::shared_ptr<ListHoldingScreen> holder;
    std::shared_ptr<QBTNestableFragment> row = std::make_shared<QBTNestableFragment>(QStringLiteral("Row"));
    std::shared_ptr<QBTNestableFragment> head = std::make_shared<QBTNestableFragment>(QStringLiteral("Head"));
    std::shared_ptr<QBTNestableFragment> tail = std::make_shared<QBTNestableFragment>(QStringLiteral("Tail"));
    std::shared_ptr<QBTDataSheetNode> sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Rows"));
};

} // namespace

// The view kind follows the display type and the row actions: a table, a vertical collection that is its
// own delegate and whose item width follows the format, a grid and a horizontal list of a fixed item size
// (half the content block's pixels at format 5). Every kind compiles in a controller.
TEST_F(GridExport, IOSViewKinds)
{
    // Pixels per point for screen format 5; the expected sizes and insets below are derived from
    // it.
    const double p5 = QBTMobileScreenFormatPixelsPerPoint(5);
    // Each point size is converted to pixels, rounded, then halved. The expected item size
    // therefore depends only on the row's 143 x 61 size and p5.
    const QString fixedSize = ZWFormat(QStringLiteral("    layout.itemSize = CGSizeMake(%.1f, %.1f);\n"),
                                       std::round(143 * p5) / 2, std::round(61 * p5) / 2);
    // One case per display type and row-action setting. The flags say which fragments must or must
    // not appear in the setup, description and layout code.
    const struct {
        qint64 type;
        bool rowActions;
        QString viewClass, kind;
        bool delegate, fixedSize, horizontal, repositions;
    } cases[] = {
        {QBTGridDisplayTypeList, true, QStringLiteral("UITableView"), QStringLiteral("table"), false, false, false, false},
        {QBTGridDisplayTypeList, false, QStringLiteral("UICollectionView"), QStringLiteral("collection"), true, false, false, true},
        {QBTGridDisplayTypeGrid, true, QStringLiteral("UICollectionView"), QStringLiteral("collection"), false, true, false, false},
        {QBTGridDisplayTypeHorizontalList, false, QStringLiteral("UICollectionView"), QStringLiteral("collection"), false, true, true, false},
    };
    for (const auto& c : cases) {
        // Labels the case as display type times ten plus one when row actions are on.
        SCOPED_TRACE(c.type * 10 + c.rowActions);
        list->setGridDisplayType(c.type);
        list->setShowsRowActions(c.rowActions);
        // A 10-point top margin must appear as a top content inset of 10 * p5 / 2.
        list->setGridTopMargin(10);
        const IOSList l = iosList();
        EXPECT_EQ(l.viewClass, c.viewClass);
        EXPECT_EQ(text(l, "type"), c.kind);
        EXPECT_EQ(text(l, "viewControllerClassName"), QStringLiteral("RowViewController"));
        EXPECT_EQ(text(l, "cellReuseIdentifier"), QStringLiteral("elemListItem"));
        EXPECT_EQ(l.desc.value(QStringLiteral("showsRowActions")).toBool(), c.rowActions);
        EXPECT_EQ(l.init.contains(QStringLiteral("collection.delegate = (id)self;")), c.delegate);
        EXPECT_EQ(l.init.contains(fixedSize), c.fixedSize) << l.init.toStdString();
        EXPECT_EQ(l.init.contains(QStringLiteral("UICollectionViewScrollDirectionHorizontal")), c.horizontal);
        EXPECT_TRUE(l.init.contains(ZWFormat(QStringLiteral("contentInset = UIEdgeInsetsMake(%.1f, 0, 0.0, 0);"), 10 * p5 / 2)));
        // Every kind ends its setup by assigning the app delegate's ordersSheet as the list's data
        // sheet, with the comment naming the kind.
        EXPECT_TRUE(l.init.endsWith(QStringLiteral("    // default data source for this ") + c.kind +
                                    QStringLiteral("\n    self.elemListDataSheet = [(id)[[UIApplication sharedApplication] delegate] ordersSheet];\n}\n")));
        // Kinds with a fixed item size need no per-item size callback, so they carry no
        // itemSizeCode.
        EXPECT_EQ(l.desc.contains(QStringLiteral("itemSizeCode")), !c.fixedSize);
        // Only the vertical collection resets its item width to the view's width when the layout
        // is repositioned.
        EXPECT_EQ(l.reposition.contains(QStringLiteral("itemSize.width = self.elemList.frame.size.width;")),
                  c.repositions);
        EXPECT_TRUE(compiles(l));
    }
}

// Without a content block: the comment, the writer's view class and one item per section, no class.
TEST_F(GridExport, IOSWithoutContentBlock)
{
    // With no nested fragment, no content class is passed either.
    list->setNestedFragment(nullptr);
    const IOSList l = iosList(QString());
    // The setup is only the element comment and a notice, with nothing created or registered.
    EXPECT_EQ(l.init, QStringLiteral("{\n  // Grid element 'List' setup.\n"
                                     "    // This list/grid element doesn't have a content block set, so it can't display anything.\n}\n"));
    EXPECT_EQ(l.viewClass, QStringLiteral("UIView"));
    // One item per section is reported, and no cell is filled in.
    EXPECT_EQ(text(l, "numberOfItemsCode"), QStringLiteral("return 1;"));
    EXPECT_EQ(text(l, "cellUpdateCode"), QString());
    EXPECT_FALSE(l.desc.contains(QStringLiteral("viewControllerClassName")));
    // Reloading only sets the delegate.
    EXPECT_EQ(text(l, "reloadDataCode"), QStringLiteral("self.elemList.delegate = (id)self;\n"));
}

// Rows shown last first: the cell at k shows the sheet's row n-1-k without a filter and the filter
// result's entry n-1-k with one; head and tail cells take the holding screen's row only when it has one.
TEST_F(GridExport, IOSCellUpdateReversedHeadAndTail)
{
    // A grid without head or tail fragments, with rows reversed.
    list->setGridDisplayType(QBTGridDisplayTypeGrid);
    list->setRowOrderReversed(true);
    // For example, with 5 sheet rows and no filter, the cell at row 0 shows sheet row 5 - 1 - 0 =
    // 4. With a filter result of 3 entries, it shows the sheet row stored at entry 2.
    EXPECT_EQ(text(iosList(), "cellUpdateCode"),
              QStringLiteral("id dataSheet = self.elemListDataSheet;\nNSInteger dataSheetRowIndex;\n"
                             "if (self.elemListFilteredRowIndexes) {\n"
                             "    dataSheetRowIndex = [[self.elemListFilteredRowIndexes objectAtIndex:"
                             "(NSInteger)[self.elemListFilteredRowIndexes count] - 1 - indexPath.row] integerValue];\n"
                             "} else {\n    dataSheetRowIndex = (NSInteger)[[dataSheet rows] count] - 1 - indexPath.row;\n}\n"
                             "[vc takeValuesFromDataSheet:dataSheet atRow:dataSheetRowIndex];\n"));

    // Unreversed again, but with head and tail fragments. Only content cells (sections other than
    // 0 and 2) take a sheet row.
    list->setRowOrderReversed(false);
    list->setHeadFragment(head);
    list->setTailFragment(tail);
    const QString content = QStringLiteral("    NSInteger dataSheetRowIndex = indexPath.row;\n    if (self.elemListFilteredRowIndexes) {\n"
                                           "        dataSheetRowIndex = [[self.elemListFilteredRowIndexes objectAtIndex:dataSheetRowIndex] integerValue];\n"
                                           "    }\n    [vc takeValuesFromDataSheet:dataSheet atRow:dataSheetRowIndex];\n}\n");
    EXPECT_EQ(text(iosList(), "cellUpdateCode"),
              QStringLiteral("id dataSheet = self.elemListDataSheet;\nif ( !isHead && !isTail) {\n") + content);
    // Once the holding screen generates data-sheet methods, head and tail cells take the screen's
    // current row instead of being left untouched.
    holder->sheetMethods = true;
    const IOSList l = iosList();
    EXPECT_EQ(text(l, "cellUpdateCode"),
              QStringLiteral("id dataSheet = self.elemListDataSheet;\n"
                             "if (isHead) {\n    [vc takeValuesFromDataSheet:self.dataSheet atRow:self.dataSheetRowIndex];\n}\n"
                             "else if (isTail) {\n    [vc takeValuesFromDataSheet:self.dataSheet atRow:self.dataSheetRowIndex];\n}\n"
                             "else {\n") + content);
    // Head and tail get their own reuse identifiers and class names, and the head cell class is
    // registered on the collection during setup.
    EXPECT_EQ(text(l, "headCellReuseIdentifier"), QStringLiteral("elemListHead"));
    EXPECT_EQ(text(l, "tailViewControllerClassName"), QStringLiteral("TailViewController"));
    EXPECT_EQ(text(l, "headCode"), QStringLiteral("return YES;\n"));
    EXPECT_TRUE(l.init.contains(QStringLiteral("[collection registerClass:[HeadViewControllerCollectionCell class] "
                                               "forCellWithReuseIdentifier:@\"elemListHead\"];\n")));
    EXPECT_TRUE(compiles(l));

    // The head is then shown only for an empty sheet. headCode reads the list's sheet and compares
    // its row count with zero.
    list->setShowsHeadOnlyWhenListEmpty(true);
    list->setRowOrderReversed(true);
    list->setGridDisplayType(QBTGridDisplayTypeList);
    const IOSList onlyEmpty = iosList();
    EXPECT_EQ(text(onlyEmpty, "headCode"),
              QStringLiteral("id dataSheet = self.elemListDataSheet;\nreturn [[dataSheet rows] count] == 0;\n"));
    EXPECT_TRUE(compiles(onlyEmpty));
}

// Filtering: the target columns " Title , NAME " restrict the search to title and name; a table reloads its
// content section with animation, a collection without.
TEST_F(GridExport, IOSFilterColumnsAndReload)
{
    // Entries are trimmed and lower-cased, and empty and duplicate entries are dropped, keeping
    // first-seen order. " Title , NAME ,,title" gives title, name.
    list->setFilterTargetColumns(QStringLiteral(" Title , NAME ,,title"));
    EXPECT_EQ(writer()->_parseFilterTargetColumnsWithExporter(&exporter),
              (QStringList{QStringLiteral("title"), QStringLiteral("name")}));
    list->setGridDisplayType(QBTGridDisplayTypeList);
    list->setShowsRowActions(true);
    const QString table = *writer()->writeIOSContentFilteringCodeWithExporter(&exporter, QStringLiteral("self.elemList"),
                                                                              QStringLiteral("query"));
    // Each target column becomes a case-insensitive comparison, joined with ||.
    EXPECT_TRUE(table.contains(QStringLiteral("            if ([colName caseInsensitiveCompare:@\"title\"] == NSOrderedSame\n"
                                              "                || [colName caseInsensitiveCompare:@\"name\"] == NSOrderedSame) { \n")));
    // With row actions the list is a table, which reloads section 1 (the content section between
    // head and tail) with automatic animation.
    EXPECT_TRUE(table.endsWith(QStringLiteral("    [self.elemList reloadSections:[NSIndexSet indexSetWithIndex:1] "
                                              "withRowAnimation:UITableViewRowAnimationAutomatic];  // need to update only the content section.\n}\n")));
    EXPECT_TRUE(compiles(iosList()));

    // Without row actions and without target columns, every column is searched and the collection
    // reloads section 1 plain.
    list->setShowsRowActions(false);
    list->setFilterTargetColumns(QString());
    const QString collection = *writer()->writeIOSContentFilteringCodeWithExporter(
        &exporter, QStringLiteral("self.elemList"), QStringLiteral("query"));
    EXPECT_FALSE(collection.contains(QStringLiteral("caseInsensitiveCompare")));
    EXPECT_TRUE(collection.contains(QStringLiteral("[self.elemList reloadSections:[NSIndexSet indexSetWithIndex:1]];")));
    EXPECT_TRUE(compiles(iosList()));
}

// Reversed and focused rows: after the reload every shown item is sized and the last one shown (the
// filter result's count, through the view's own count method) scrolled to, with the table's calls for a
// table.
TEST_F(GridExport, IOSReloadFocusesTheLastShownItem)
{
    // Reversed rows with focus on update: the newest row is the last one shown, so the reload
    // scrolls to it.
    list->setRowOrderReversed(true);
    list->setFocusesOnUpdatedRow(true);
    list->setGridDisplayType(QBTGridDisplayTypeList);
    list->setShowsRowActions(true);
    const IOSList table = iosList();
    // The count comes from the controller's own count callback for section 1, so it is the
    // filtered count rather than the sheet's.
    EXPECT_TRUE(text(table, "reloadDataCode").contains(QStringLiteral("NSInteger numItems = [self tableView:self.elemList numberOfRowsInSection:1];")));
    EXPECT_TRUE(text(table, "reloadDataCode").contains(QStringLiteral("[self.elemList scrollToRowAtIndexPath:[NSIndexPath indexPathForRow:numItems - 1 inSection:1] "
                                                                       "atScrollPosition:UITableViewScrollPositionBottom animated:NO];")));
    EXPECT_TRUE(compiles(table));
    list->setShowsRowActions(false);
    const IOSList collection = iosList();
    // Asking for each item's cell sizes every shown item before the scroll. The scroll is skipped
    // when the sheet or the shown list is empty, so numItems - 1 is never -1.
    EXPECT_EQ(text(collection, "reloadDataCode"),
              QStringLiteral("self.elemList.delegate = (id)self;\n[self.elemList reloadData];\n// calculate item heights\n{\n"
                             "    NSInteger numItems = [self collectionView:self.elemList numberOfItemsInSection:1];\n"
                             "    for (NSInteger i = 0; i < numItems; i++) {\n"
                             "        [self collectionView:self.elemList cellForItemAtIndexPath:[NSIndexPath indexPathForItem:i inSection:1]];\n    }\n"
                             "    if ([[self.elemListDataSheet rows] count] > 0 && numItems > 0) {\n        // focus on the last item\n"
                             "        [self.elemList scrollToItemAtIndexPath:[NSIndexPath indexPathForItem:numItems - 1 inSection:1] "
                             "atScrollPosition:UICollectionViewScrollPositionBottom animated:NO];\n    }\n}\n"));
    EXPECT_TRUE(compiles(collection));
}

// A JSON column replaces the list's sheet (and an editing scratch's app-wide sheet) only when its value,
// read from the variable given, is an array; the whole sheet is saved as JSON under an escaped column.
TEST_F(GridExport, IOSJSONColumn)
{
    // Takes a cell value and type from the variables cellValue and cellType; the column name
    // passed is items.
    const auto take = [&] {
        return *writer()->writeIOSTakeValuesFromDataSheetCodeWithExporter(&exporter, QStringLiteral("self.elemList"),
                                                                          QStringLiteral("cellValue"), QStringLiteral("cellType"),
                                                                          QStringLiteral("items"));
    };
    // Only a value typed "json" that is an NSArray replaces the list's sheet. Any other value
    // leaves it untouched.
    EXPECT_EQ(take(), QStringLiteral("if ([cellType isEqual:@\"json\"] && [cellValue isKindOfClass:[NSArray class]]) {\n"
                                     "    ZZDataSheet *sheet = [[ZZDataSheet alloc] initWithSheetId:[[self class] description]];\n    \n"
                                     "    [sheet takeRowsFromJSONArray:cellValue];\n    \n    self.elemListDataSheet = sheet;\n"
                                     "    [self.elemList reloadData];\n}\n"));
    sheet->setRuntimeEditingScratch(true);
    sheet->setName(QStringLiteral("Rows */"));
    const QString scratch = take();
    EXPECT_TRUE(scratch.endsWith(QStringLiteral("    [self.elemList reloadData];\n    \n"
                                                "    // The data sheet 'Rows * /' was specified as an 'editing scratch' in Gorvane Zavira,\n"
                                                "    // so we'll overwrite it here.\n"
                                                "    ZZAppDelegate *appDelegate = (id)[[UIApplication sharedApplication] delegate];\n"
                                                "    appDelegate.ordersSheet = (id)sheet;\n}\n")))
        << scratch.toStdString();
    // Saving stores the whole sheet as a JSON array under the column name. The quote in it"ems is
    // escaped in the Objective-C literal.
    EXPECT_EQ(*writer()->writeIOSSaveValuesToDataSheetCodeWithExporter(&exporter, QStringLiteral("self.elemList"),
                                                                       QStringLiteral("rowDesc"), QStringLiteral("it\"ems")),
              QStringLiteral("[rowDesc setObject:@{\n                        @\"type\": @\"json\",\n"
                             "                        @\"value\": [self.elemListDataSheet JSONArrayFromRows]\n"
                             "                        }\n               forKey:@\"it\\\"ems\"];\n"));
    EXPECT_TRUE(compiles(iosList()));

    // A list that does not take its contents from the sheet generates no take code at all.
    list->setTakeContentsFromDataSheet(false);
    EXPECT_EQ(take(), QString());
}

// A sheet fed by a web service: the element's own query (or, when it refreshes, the sheet's) is set and
// the sheet loaded before the reload, the query and the path escaped.
TEST_F(GridExport, IOSReloadQueriesTheWebService)
{
    // A web-service node named feed with a path holding double quotes and a sheet query of all.
    sheet->setWebServiceNode(std::make_shared<QBTProjectNode>(QStringLiteral("feed")));
    sheet->setWebServicePath(QStringLiteral("items?tag=\"new\""));
    sheet->setWebServiceQuery(QStringLiteral("all"));
    list->setGridDisplayType(QBTGridDisplayTypeGrid);
    // When the list refreshes the sheet and does not override the query, the sheet's own query is
    // set. The sheet is then loaded through the app delegate's loadData_feed: before the reload.
    list->setRefreshDataSheet(true);
    EXPECT_EQ(text(iosList(), "reloadDataCode"),
              QStringLiteral("[ZZData sheetNamed:@\"Rows\"].query = @\"all\";\n"
                             "[(id)[[UIApplication sharedApplication] delegate] loadData_feed:@\"items?tag=\\\"new\\\"\" "
                             "intoDataSheet:[ZZData sheetNamed:@\"Rows\"]];\n[self.elemList reloadData];\n"));
    // Overriding puts the element's query in place of the sheet's. Its quotes and backslash are
    // escaped in the string literal.
    list->setOverrideDataSheetQuery(true);
    list->setDataSheetQuery(QStringLiteral("name=\"a\\b\""));
    const IOSList l = iosList();
    EXPECT_TRUE(text(l, "reloadDataCode").startsWith(QStringLiteral("[ZZData sheetNamed:@\"Rows\"].query = @\"name=\\\"a\\\\b\\\"\";\n")));
    EXPECT_TRUE(compiles(l));
    // Without refresh, the overriding query is still set but no load is issued before the reload.
    list->setRefreshDataSheet(false);
    EXPECT_EQ(text(iosList(), "reloadDataCode"),
              QStringLiteral("[ZZData sheetNamed:@\"Rows\"].query = @\"name=\\\"a\\\\b\\\"\";\n[self.elemList reloadData];\n"));
}
