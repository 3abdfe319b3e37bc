/*
 * Tests the Android export of a grid container clip, which becomes a ListView or GridView with a
 * generated adapter class. SetUp builds a "Home" screen holding one list that draws its rows from
 * the "Orders" sheet with a "Row" block. Each test calls enter() before asking a writer for code,
 * and TearDown leaves that scope again. The AndroidListExporter double records the utility classes
 * and layout-descriptor requests the writer makes, and keeps the Java files it writes. Some tests
 * compare the returned description map and the adapter source; others compile and run the
 * generated Java with javac.
 */
#include "ClipElementTestDoubles.h"
#include "ElementExportTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "QBTAndroidLayoutDescsWriting.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTExportRegistration.h"
#include "QBTGridContainerClip.h"
#include "QBTGridContainerClipExport.h"
#include "QBTNestableFragment.h"
#include "QBTSingleClipContainer.h"
#include "ZWOrderedMap.h"

#include <QFile>
#include <cmath>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The screen that holds the lists.
class AndroidListScreen : public QBTFragment {
    ZW_OBJECT(AndroidListScreen, QBTFragment)
public:
    using QBTFragment::QBTFragment;
    // The containers clipContainers() reports; addList appends each new list's container here.
    QList<QBTClipContainerPtr> containers;
    QList<QBTClipContainerPtr> clipContainers() const override { return containers; }
};
ZW_DEFINE_CLASS(AndroidListScreen, QBTFragment)

// A stencil holding a list.
class AndroidListStencil : public AndroidListScreen, public QBTNestableFragmentTraits {
    ZW_OBJECT(AndroidListStencil, AndroidListScreen)
public:
    using AndroidListScreen::AndroidListScreen;
    // Answers yes for any fragment; the test that writes a list on a stencil expects its adapter
    // to be built with mOwner rather than this.
    bool canBeNestedInsideFragment(const QBTFragment*) const override { return true; }
};
ZW_DEFINE_CLASS(AndroidListStencil, AndroidListScreen)

// The Android exporter of these tests: package "com.example.lists", the real templates, utility classes
// and layout-descriptor requests recorded; the layout descriptors of a block put one element named after
// the block's class.
class AndroidListExporter : public NestingTestExporter,
                            public QBTAndroidExporterNames,
                            public QBTAndroidInteractionExporterServices,
                            public QBTAndroidLayoutDescsWriting {
public:
    AndroidListExporter() { setTemplatesFolder(QStringLiteral(PLINTH_RESOURCE_DIR "/templates/android")); }
    QString packageId() const override { return QStringLiteral("com.example.lists"); }
    // Every requested utility class is kept in order; ViewKindsAndLayoutAttributes checks that
    // AdapterView was asked for.
    void addAndroidUtilClassDependency(const QString& className) override { utilClasses.append(className); }
    QString activityClassNameForFragment(const ZWObject*) override { return QString(); }
    bool topmostExportingProjectObjectIsAndroidView() const override { return false; }
    QString prefixForClipVarName() override { return QStringLiteral("m"); }
    // Records "<block class> in <container name>, N formats, M frames"; with describe()'s two
    // formats and two frames, the row block gives "RowFragment in List, 2 formats, 2 frames". The
    // returned Java puts an empty descriptor list under the block's class name, which
    // BlocksAreLaidOutWithTheirOwnDescriptors looks for inside each adapter branch.
    QString writeClipLayoutDescsCodeForNestedFragment(QBTFragment& stencil, const QList<QBTMobileScreenFormat>& formats,
                                                      QBTClipBaseElement& container,
                                                      const QBTLayoutFramesByScreenFormat& frames) override
    {
        // The two-argument arg fills %1 and %2 at once; the later integer args then fill %3 and %4
        // in turn.
        layoutRequests.append(QStringLiteral("%1 in %2, %3 formats, %4 frames")
                                  .arg(classNames.value(&stencil), container.name())
                                  .arg(formats.size())
                                  .arg(frames.size()));
        return QStringLiteral("elementDesc = new HashMap<String, ArrayList<LayoutDesc>>();\n"
                              "layoutDescs = new ArrayList<LayoutDesc>();\n"
                              "elementDesc.put(\"layoutDescs\", layoutDescs);\n"
                              "overrides.put(\"%1\", elementDesc);\n")
            .arg(classNames.value(&stencil));
    }
    QStringList utilClasses;
    QStringList layoutRequests;
};

// Folder under which the exporter's written Java files are looked up by sourceFile.
const QString kJavaFolder = QStringLiteral("java/com/example/lists/");

// Loads a real Android template and fills in the package and class name; a file that cannot be
// opened yields an empty string.
QString templateClass(const QString& templateName, const QString& className)
{
    QFile file(QStringLiteral(PLINTH_RESOURCE_DIR "/templates/android/") + templateName + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll())
        .replace(QStringLiteral("{{PACKAGE_ID}}"), QStringLiteral("com.example.lists"))
        .replace(QStringLiteral("{{CLASS_NAME}}"), className);
}

// A stencil's view class as the generated project has it, noting the row it was given last.
QString stencilView(const QString& className)
{
    // Stub of a block's view class. row starts at -2 and takeValuesFromDataSheet stores the index
    // it is given, so the run test can print "Anchor@0" for the sheet's first row.
    return QStringLiteral("package com.example.lists;\n\nimport android.app.Fragment;\nimport android.view.*;\n"
                          "import android.widget.FrameLayout;\nimport java.util.*;\n\n"
                          "public class %1 extends FrameLayout implements AdapterView {\n"
                          "    public int row = -2;\n"
                          "    public %1(Fragment owner) {\n        View root = new View();\n"
                          "        root.setLayoutParams(new ViewGroup.LayoutParams(10, 10));\n        addView(root);\n    }\n"
                          "    public void setOverrideElementLayoutDescriptors(HashMap<String, HashMap<String, ArrayList<LayoutDesc>>> d) {}\n"
                          "    public void sizeToFitContentHeight() {}\n"
                          "    public void setOnContentChangeListener(OnContentChangeListener l) {}\n"
                          "    public void takeValuesFromDataSheet(DataSheet sheet, int rowIndex) { row = rowIndex; }\n}\n")
        .arg(className);
}

class GridAndroidExport : public ::testing::Test {
protected:
    // Types and export writers are registered before any clip or writer is made.
    void SetUp() override
    {
        registerClipTestTypes();
        QBTExportRegisterWriters();
        screen = std::make_shared<AndroidListScreen>(QStringLiteral("Home"));
        list = addList(screen, QStringLiteral("List"));
        // The row block's 143-point width is what the adapter's column width is computed from.
        row->setContentSizeInPoints(QSizeF(143, 61));
        exporter.classNames.insert(screen.get(), QStringLiteral("HomeFragment"));
        exporter.classNames.insert(row.get(), QStringLiteral("RowFragment"));
        exporter.classNames.insert(head.get(), QStringLiteral("HeadFragment"));
        exporter.classNames.insert(tail.get(), QStringLiteral("TailFragment"));
        // The sheet's variable name; generated code refers to it as AppData.ordersSheet, which
        // buildsWithFragment declares.
        exporter.sheetVarNames.insert(sheet.get(), QStringLiteral("ordersSheet"));
        // A scale of 1.0 keeps fragment patch pixels equal to device units.
        exporter.setFragmentPatchPixelsToDeviceUnitsScale(1.0);
        list->setNestedFragment(row);
        list->setTakeContentsFromDataSheet(true);
        list->setSourceDataSheet(sheet);
    }
    // Leaves the scope the test entered last; entered stays null when a test never calls enter.
    void TearDown() override
    {
        if (entered)
            exporter.exitContentsExportForProjectObject(entered);
    }

    // Clip and container share the name; the container is owned by the holder and added to its
    // list so the holder reports it as one of its clip containers.
    static QBTGridContainerClipPtr addList(const std::shared_ptr<AndroidListScreen>& holder, const QString& name)
    {
        auto clip = VivuLayer::create<QBTGridContainerClip>(name);
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(name);
        container->setClip(clip);
        container->setOwner(holder);
        holder->containers.append(container);
        return clip;
    }
    // The screen being written, with its elements' variables.
    void enter(const std::shared_ptr<AndroidListScreen>& holder, const QList<std::pair<QString, QBTGridContainerClipPtr>>& vars)
    {
        auto names = std::make_shared<ZWOrderedMap>();
        for (const auto& [varName, clip] : vars)
            names->setValue(ZWVariant(clip), varName);
        exporter.enterContentsExportForProjectObject(holder, names);
        // Remembered so TearDown, or a test switching screens, can exit the same object.
        entered = holder;
    }
    // Defaults to the fixture's list when no clip is given.
    std::shared_ptr<QBTGridContainerClipExport> writer(const QBTGridContainerClipPtr& clip = nullptr)
    {
        return QBTExportWriterFor<QBTGridContainerClipExport>(clip ? *clip : *list, &exporter);
    }
    // Runs the preflight first, then the export. The preflight gets two screen formats, 10 and 20,
    // with frames of 300x400 and 600x800, which is why each layout request reports 2 formats and 2
    // frames.
    QVariantMap describe(const QString& varName = QStringLiteral("mList"))
    {
        writer()->preflightAndroidExportWithLayoutFrames({{10, QRectF(0, 0, 300, 400)}, {20, QRectF(0, 0, 600, 800)}},
                                                         QString(), &exporter);
        return *writer()->exportAsStandardAndroidWidgetWithExporter(&exporter, varName, nullptr);
    }
    // A missing key gives an empty string rather than failing.
    static QString text(const QVariantMap& desc, const QString& key) { return desc.value(key).toString(); }

    // The list's code in a fragment of the generated project's shape, with the adapter and what it needs,
    // compiled by javac into `folder`; `main` is a class that drives it.
    ::testing::AssertionResult buildsWithFragment(const QString& folder, const QVariantMap& desc, const QString& main = {})
    {
        // Method bodies are indented eight spaces; the field declarations below get four.
        const auto body = [](const QString& code) { return VivuIndentedString(code, 8); };
        // The field type follows the exported view class, so a grid gets a GridView field and
        // anything else a ListView field.
        const bool grid = text(desc, kQBTAppExportKey_ViewClassName) == QLatin1String("GridView");
        // The variable names passed here ("query", "value", "type", "items", "rowDesc") match the
        // parameter names of the Java methods the code is pasted into.
        const QString filter = *writer()->writeAndroidContentFilteringCodeWithExporter(&exporter, QStringLiteral("mList"),
                                                                                       QStringLiteral("query"));
        const QString take = *writer()->writeAndroidTakeValuesFromDataSheetCodeWithExporter(
            &exporter, QStringLiteral("mList"), QStringLiteral("value"), QStringLiteral("type"), QStringLiteral("items"));
        const QString save = *writer()->writeAndroidSaveValuesToDataSheetCodeWithExporter(
            &exporter, QStringLiteral("mList"), QStringLiteral("rowDesc"), QStringLiteral("items"));
        // Can be a null string when the writer has nothing for onDestroy, as in
        // OwnerSheetAndListener without a sheet.
        const QString destroy = writer()->writeAndroidFragmentMethodCodeForMethodName(QStringLiteral("onDestroy"), &exporter,
                                                                                      QStringLiteral("mList"));
        // Placeholders: %1 view type, %2 fields, %3 set-up code, %4 layout update code, %5 to %8
        // the bodies of onDestroy, filter, take and save.
        const QString fragment =
            QStringLiteral("package com.example.lists;\n\nimport android.app.*;\nimport android.view.*;\nimport android.widget.*;\n"
                           "import java.util.*;\n\npublic class HomeFragment extends Fragment {\n"
                           "    public %1 mList = new %1();\n    private HashMap mOverrideElementLayoutDescriptors;\n%2\n"
                           "    public Activity getActivity() {\n        return new Activity();\n    }\n"
                           "    public void setUp() {\n%3    }\n    public void updateLayout() {\n%4    }\n"
                           "    public void onDestroy() {\n%5    }\n    public void filter(Object query) {\n%6    }\n"
                           "    public void take(String type, Object value) {\n%7    }\n"
                           "    public void save(HashMap<String, HashMap<String, Object>> rowDesc) {\n%8    }\n}\n")
                .arg(grid ? QStringLiteral("GridView") : QStringLiteral("ListView"),
                     VivuIndentedString(text(desc, QStringLiteral("vars")), 4), body(text(desc, kQBTAppExportKey_ViewInitString)),
                     body(text(desc, QStringLiteral("additionalLayoutUpdateCode"))), body(destroy), body(filter), body(take),
                     body(save));
        // Besides the fragment: AppData with the static sheet the generated code names, and the
        // data sheet, layout descriptor and AdapterView classes built from the real templates. The
        // adapter is the file the exporter wrote.
        QMap<QString, QString> sources{
            {QStringLiteral("com/example/lists/HomeFragment.java"), fragment},
            {QStringLiteral("com/example/lists/AppData.java"),
             QStringLiteral("package com.example.lists;\n\npublic class AppData {\n    public static DataSheet ordersSheet;\n}\n")},
            {QStringLiteral("com/example/lists/DataSheet.java"), templateClass(QStringLiteral("android_datasheet_baseclass_java"), {})},
            {QStringLiteral("com/example/lists/LayoutDesc.java"), templateClass(QStringLiteral("android_layout_desc_java"), QStringLiteral("LayoutDesc"))},
            {QStringLiteral("com/example/lists/AdapterView.java"),
             templateClass(QStringLiteral("android_adapter_view_interface_java"), QStringLiteral("AdapterView"))},
            {QStringLiteral("com/example/lists/HomeListAdapter.java"), exporter.sourceFile(kJavaFolder + QStringLiteral("HomeListAdapter.java"))}};
        // The block view classes the adapters of these tests refer to, one stub each.
        for (const QString& view : {QStringLiteral("RowView"), QStringLiteral("HeadView"), QStringLiteral("TailView")})
            sources.insert(QStringLiteral("com/example/lists/%1.java").arg(view), stencilView(view));
        if (!main.isEmpty())
            sources.insert(QStringLiteral("com/example/lists/Main.java"), main);
        // Compiles everything into folder and reports the result as an assertion.
        return PlinthJavaCompiles(folder, sources);
    }

    AndroidListExporter exporter;
    std::shared_ptr<AndroidListScreen> screen;
    QBTGridContainerClipPtr list;
    // Blocks and sheet exist before SetUp, so SetUp can register their class and variable names.
    std::shared_ptr<QBTNestableFragment> row = std::make_shared<QBTNestableFragment>(QStringLiteral("Row"));
    std::shared_ptr<QBTNestableFragment> head = std::make_shared<QBTNestableFragment>(QStringLiteral("Head"));
    std::shared_ptr<QBTNestableFragment> tail = std::make_shared<QBTNestableFragment>(QStringLiteral("Tail"));
    std::shared_ptr<QBTDataSheetNode> sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Orders"));
    ZWObjectPtr entered;
};

} // namespace

// A list is a ListView with divider attributes, a grid or horizontal list a GridView that stretches its
// spacing and takes the adapter's column width; the top margin becomes padding on its own scale.
TEST_F(GridAndroidExport, ViewKindsAndLayoutAttributes)
{
    // Each case below writes the same list under mList.
    enter(screen, {{QStringLiteral("mList"), list}});
    // Margins 9 and 4.5 become paddingTop of 20.0dp and 10.0dp with clipToPadding off; a margin of
    // 0 adds no padding. Only the ListView gets divider attributes, and only the hidden-scrollbars
    // case gets scrollbars="none".
    const struct {
        qint64 type;
        double margin;
        bool hideScrollbars;
        const char* className;
        const char* attrs;
    } cases[] = {
        {QBTGridDisplayTypeList, 9, false, "ListView",
         "android:layout_width=\"wrap_content\"\nandroid:layout_height=\"wrap_content\"\n"
         "android:listSelector=\"@android:color/transparent\"\nandroid:divider=\"@null\"\nandroid:dividerHeight=\"0dp\"\n"
         "android:paddingTop=\"20.0dp\"\nandroid:clipToPadding=\"false\"\n"},
        {QBTGridDisplayTypeGrid, 0, true, "GridView",
         "android:layout_width=\"wrap_content\"\nandroid:layout_height=\"wrap_content\"\n"
         "android:listSelector=\"@android:color/transparent\"\nandroid:scrollbars=\"none\"\n"
         "android:stretchMode=\"spacingWidth\"\nandroid:numColumns=\"auto_fit\"\n"},
        {QBTGridDisplayTypeHorizontalList, 4.5, false, "GridView",
         "android:layout_width=\"wrap_content\"\nandroid:layout_height=\"wrap_content\"\n"
         "android:listSelector=\"@android:color/transparent\"\nandroid:stretchMode=\"spacingWidth\"\n"
         "android:numColumns=\"auto_fit\"\nandroid:paddingTop=\"10.0dp\"\nandroid:clipToPadding=\"false\"\n"},
    };
    // Settings carry over between cases, so each case sets all three.
    for (const auto& c : cases) {
        list->setGridDisplayType(c.type);
        list->setGridTopMarginAndroid(c.margin);
        list->setScrollIndicatorsHidden(c.hideScrollbars);
        const QVariantMap desc = describe();
        // Labels any failure below with the view class of the case.
        SCOPED_TRACE(c.className);
        EXPECT_EQ(text(desc, kQBTAppExportKey_ViewClassName), QLatin1String(c.className));
        EXPECT_EQ(text(desc, kQBTAppExportKey_ViewLayoutXMLAttrs), QLatin1String(c.attrs));
        // Only GridViews take their column width from the adapter.
        EXPECT_EQ(text(desc, kQBTAppExportKey_ViewInitString).contains(QLatin1String("mList.setColumnWidth(homeListAdapter.getColumnWidth());")),
                  c.type != QBTGridDisplayTypeList);
    }
    // The adapter file and the utility class it implements.
    EXPECT_FALSE(exporter.sourceFile(kJavaFolder + QStringLiteral("HomeListAdapter.java")).isEmpty());
    // The generated adapter implements this utility interface, so the exporter must have been
    // asked for it.
    EXPECT_TRUE(exporter.utilClasses.contains(QStringLiteral("AdapterView")));
}

// The adapter is made with the owning screen: mOwner in a stencil (a view class), this in a fragment. A
// sheet gives it its rows and a listener that the screen removes when it is destroyed.
TEST_F(GridAndroidExport, OwnerSheetAndListener)
{
    // Owner "this" is expected because the list sits on a fragment screen.
    enter(screen, {{QStringLiteral("mList"), list}});
    QVariantMap desc = describe();
    // The adapter is created, given the sheet, attached to the list and kept in mListAdapter, in
    // that order.
    EXPECT_TRUE(text(desc, kQBTAppExportKey_ViewInitString)
                    .startsWith(QLatin1String("final HomeListAdapter homeListAdapter = new HomeListAdapter(this);\n"
                                              "homeListAdapter.setDataSheet(AppData.ordersSheet);\n"
                                              "mList.setAdapter(homeListAdapter);\nmListAdapter = homeListAdapter;\n")));
    // One field for the adapter and one for the sheet listener that onDestroy later removes.
    EXPECT_EQ(text(desc, QStringLiteral("vars")),
              QLatin1String("private HomeListAdapter mListAdapter;\nprivate DataSheet.OnChangeListener mListDataSheetChangeListener;\n"));
    EXPECT_TRUE(text(desc, kQBTAppExportKey_ViewInitString).contains(QLatin1String("AppData.ordersSheet.addListener(mListDataSheetChangeListener);")));
    EXPECT_EQ(writer()->writeAndroidFragmentMethodCodeForMethodName(QStringLiteral("onDestroy"), &exporter, QStringLiteral("mList")),
              QLatin1String("AppData.ordersSheet.removeListener(mListDataSheetChangeListener);\n"));
    // A lifecycle method the list adds nothing to gives a null string, not an empty one.
    EXPECT_TRUE(writer()->writeAndroidFragmentMethodCodeForMethodName(QStringLiteral("onPause"), &exporter, QStringLiteral("mList")).isNull());

    // Without a sheet, neither the listener field nor any sheet code nor onDestroy code is
    // written.
    list->setSourceDataSheet(nullptr);
    desc = describe();
    EXPECT_FALSE(text(desc, kQBTAppExportKey_ViewInitString).contains(QLatin1String("DataSheet")));
    EXPECT_FALSE(text(desc, kQBTAppExportKey_ViewInitString).contains(QLatin1String("setDataSheet")));
    EXPECT_EQ(text(desc, QStringLiteral("vars")), QLatin1String("private HomeListAdapter mListAdapter;\n"));
    EXPECT_TRUE(writer()->writeAndroidFragmentMethodCodeForMethodName(QStringLiteral("onDestroy"), &exporter, QStringLiteral("mList")).isNull());

    // A stencil named "Card" with its own list "Items", whose adapter class becomes
    // CardItemsAdapter.
    auto stencil = std::make_shared<AndroidListStencil>(QStringLiteral("Card"));
    exporter.classNames.insert(stencil.get(), QStringLiteral("CardFragment"));
    auto inner = addList(stencil, QStringLiteral("Items"));
    // The screen's scope is left before the stencil's is entered; TearDown then exits the stencil.
    exporter.exitContentsExportForProjectObject(entered);
    enter(stencil, {{QStringLiteral("mItems"), inner}});
    EXPECT_TRUE(text(*writer(inner)->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mItems"), nullptr),
                     kQBTAppExportKey_ViewInitString)
                    .startsWith(QLatin1String("final CardItemsAdapter cardItemsAdapter = new CardItemsAdapter(mOwner);\n")));
}

// Class names: a screen whose name holds "Fragment" gets an adapter and view classes that exist, and two
// lists of one name on a screen get an adapter file each.
TEST_F(GridAndroidExport, AdapterAndViewClassNames)
{
    // A screen name that holds "Fragment", to check the adapter and view class names built from
    // it.
    auto demo = std::make_shared<AndroidListScreen>(QStringLiteral("FragmentDemo"));
    exporter.classNames.insert(demo.get(), QStringLiteral("FragmentDemoFragment"));
    exporter.classNames.insert(row.get(), QStringLiteral("FragmentRowFragment"));
    auto first = addList(demo, QStringLiteral("List"));
    // Both lists are named "List", yet the checks below expect each to get its own adapter class
    // and file.
    auto second = addList(demo, QStringLiteral("List"));
    first->setNestedFragment(row);
    second->setNestedFragment(row);
    enter(demo, {{QStringLiteral("mList"), first}, {QStringLiteral("mList2"), second}});
    EXPECT_EQ(writer(first)->androidAdapterClassNameWithExporter(&exporter), QStringLiteral("FragmentDemoListAdapter"));
    EXPECT_EQ(writer(second)->androidAdapterClassNameWithExporter(&exporter), QStringLiteral("FragmentDemoList2Adapter"));
    writer(first)->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mList"), nullptr);
    writer(second)->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mList2"), nullptr);
    const QString adapter = exporter.sourceFile(kJavaFolder + QStringLiteral("FragmentDemoListAdapter.java"));
    EXPECT_TRUE(adapter.contains(QLatin1String("public class FragmentDemoListAdapter extends BaseAdapter")));
    // The row block's class FragmentRowFragment is expected as the view class FragmentRowView.
    EXPECT_TRUE(adapter.contains(QLatin1String("Class<?> viewClass = FragmentRowView.class;")));
    EXPECT_TRUE(exporter.sourceFile(kJavaFolder + QStringLiteral("FragmentDemoList2Adapter.java"))
                    .contains(QLatin1String("public class FragmentDemoList2Adapter extends BaseAdapter")));
}

// The preflight asks the screen writer for the descriptors of each block at the list's frames; the
// adapter lays each item out with its block's.
TEST_F(GridAndroidExport, BlocksAreLaidOutWithTheirOwnDescriptors)
{
    enter(screen, {{QStringLiteral("mList"), list}});
    // With head and tail set, the adapter needs three kinds of item.
    list->setHeadFragment(head);
    list->setTailFragment(tail);
    // The preflight asks for descriptors in the order row, head, tail.
    describe();
    EXPECT_EQ(exporter.layoutRequests, (QStringList{QStringLiteral("RowFragment in List, 2 formats, 2 frames"),
                                                    QStringLiteral("HeadFragment in List, 2 formats, 2 frames"),
                                                    QStringLiteral("TailFragment in List, 2 formats, 2 frames")}));
    const QString adapter = exporter.sourceFile(kJavaFolder + QStringLiteral("HomeListAdapter.java"));
    // Finds the start of each branch that builds an item's descriptors.
    const qsizetype headBranch = adapter.indexOf(QLatin1String("if (isHead) {\n            elementDesc"));
    const qsizetype tailBranch = adapter.indexOf(QLatin1String("else if (isTail) {\n            elementDesc"));
    const qsizetype rowBranch = adapter.indexOf(QLatin1String("else {\n            elementDesc"));
    ASSERT_GE(headBranch, 0) << adapter.toStdString();
    // The search starts at the branch, so a put found there lies inside it or later; a miss
    // returns -1, which fails the check.
    EXPECT_GT(adapter.indexOf(QLatin1String("overrides.put(\"HeadFragment\""), headBranch), headBranch);
    EXPECT_GT(adapter.indexOf(QLatin1String("overrides.put(\"TailFragment\""), tailBranch), tailBranch);
    EXPECT_GT(adapter.indexOf(QLatin1String("overrides.put(\"RowFragment\""), rowBranch), rowBranch);
    // Each item's view class follows the same head, tail, row choice.
    EXPECT_TRUE(adapter.contains(QLatin1String("Class<?> viewClass = (isHead) ? HeadView.class : (isTail) ? TailView.class : RowView.class;")));
    // The column width: the content block's width at 720 pixels across, scaled to the device.
    const qint64 width = std::lround(143 * QBTMobileScreenFormatPixelsPerPoint(10));
    // The generated code scales that width by the shorter screen side over 720.
    EXPECT_TRUE(adapter.contains(QStringLiteral("return %1 * Math.min(dm.widthPixels, dm.heightPixels)/720;").arg(width)));
}

// The generated code run: a list with a head and a tail over a sheet, filtered by title and name, showing
// the first match first; JSON columns; saving; the sheet listener.
TEST_F(GridAndroidExport, TheGeneratedListRunsAsTheDesignerSetItUp)
{
    enter(screen, {{QStringLiteral("mList"), list}});
    list->setHeadFragment(head);
    list->setTailFragment(tail);
    // Spaces and case in the column list are ignored. With the rows below, "ANN" keeps only Buoy
    // (name Anna); Dock's "ann" is in note, which is not a target column.
    list->setFilterTargetColumns(QStringLiteral(" Title , NAME "));
    sheet->setRuntimeEditingScratch(true);
    // The description is taken after every setting, so the generated code reflects all of them.
    const QVariantMap desc = describe();
    // Rows keep their sheet index when filtered, so Buoy prints as @1. "." matches nothing and
    // null restores all rows. Replacing the rows notifies once while listening and not at all
    // after onDestroy. Text and a malformed JSON string keep the sheet; a JSON array swaps in a
    // new sheet that AppData also points to.
    const QString main = QStringLiteral(R"(package com.example.lists;

import android.view.View;
import java.util.*;

public class Main {
    static HashMap<String, HashMap<String, Object>> row(String title, String name, String note) {
        HashMap<String, HashMap<String, Object>> row = new HashMap<>();
        for (String[] cell : new String[][]{{"title", title}, {"name", name}, {"note", note}}) {
            HashMap<String, Object> desc = new HashMap<>();
            desc.put("type", "text");
            desc.put("value", cell[1]);
            row.put(cell[0], desc);
        }
        return row;
    }

    static String show(HomeFragment f) {
        HomeListAdapter adapter = (HomeListAdapter) f.mList.getAdapter();
        StringBuilder out = new StringBuilder();
        for (int i = 0; i < adapter.getCount(); i++) {
            View view = adapter.getView(i, null, null);
            Object item = adapter.getItem(i);
            out.append(item == null ? view.getClass().getSimpleName()
                                    : ((HashMap<String, HashMap<String, Object>>) item).get("title").get("value") + "@" + ((RowView) view).row);
            out.append(' ');
        }
        return out.toString().trim();
    }

    public static void main(String[] args) {
        DataSheet sheet = new DataSheet(null, "orders") {
            public String getName() { return "Orders"; }
            protected void writeDefaultRowData() {}
        };
        sheet.getRows().add(row("Anchor", "Ben", "x"));
        sheet.getRows().add(row("Buoy", "Anna", "x"));
        sheet.getRows().add(row("Dock", "Carl", "ann"));
        AppData.ordersSheet = sheet;
        HomeFragment f = new HomeFragment();
        f.setUp();
        HomeListAdapter adapter = (HomeListAdapter) f.mList.getAdapter();
        System.out.println(show(f));
        f.filter("ANN");
        System.out.println(show(f));
        f.filter(".");
        System.out.println(show(f));
        f.filter(null);
        System.out.println(show(f));

        int notices = adapter.dataSetChangedCount;
        sheet.setRows(new ArrayList<>(sheet.getRows()));
        System.out.println("listener " + (adapter.dataSetChangedCount - notices));

        HashMap<String, HashMap<String, Object>> saved = new HashMap<>();
        f.save(saved);
        System.out.println("saved " + saved.get("items").get("type") + " " + ((org.json.JSONArray) saved.get("items").get("value")).length());

        f.onDestroy();
        notices = adapter.dataSetChangedCount;
        sheet.setRows(new ArrayList<>(sheet.getRows()));
        System.out.println("after destroy " + (adapter.dataSetChangedCount - notices));

        f.take("text", "Quay");
        f.take("json", "[not an array]");
        System.out.println("kept " + (adapter.getDataSheet() == sheet) + " " + (AppData.ordersSheet == sheet) + " " + show(f));
        org.json.JSONArray array = new org.json.JSONArray();
        try {
            array.put(new org.json.JSONObject().put("title", "Quay"));
        } catch (org.json.JSONException e) {
            throw new RuntimeException(e);
        }
        f.take("json", array);
        System.out.println("replaced " + (adapter.getDataSheet() != sheet) + " " + (AppData.ordersSheet == adapter.getDataSheet())
                           + " " + show(f));
    }
}
)");
    // Removed with its contents when the test ends.
    QTemporaryDir folder;
    ASSERT_TRUE(buildsWithFragment(folder.path(), desc, main));
    const PlinthToolRun run = PlinthRunJava(folder.path(), QStringLiteral("com.example.lists.Main"));
    ASSERT_TRUE(run.succeeded()) << run.describe().toStdString();
    // Expected output: one line for each println in Main, in order.
    EXPECT_EQ(QString::fromUtf8(run.output), QStringLiteral("HeadView Anchor@0 Buoy@1 Dock@2 TailView\n"
                                                            "HeadView Buoy@1 TailView\n"
                                                            "HeadView TailView\n"
                                                            "HeadView Anchor@0 Buoy@1 Dock@2 TailView\n"
                                                            "listener 1\n"
                                                            "saved json 3\n"
                                                            "after destroy 0\n"
                                                            "kept true true HeadView Anchor@0 Buoy@1 Dock@2 TailView\n"
                                                            "replaced true true HeadView Quay@0 TailView\n"));
}

// The head shown only while the list is empty asks the adapter's sheet, a missing sheet counting as
// empty; a grid without head and tail, and a list without a content block, build too.
TEST_F(GridAndroidExport, VariantsBuild)
{
    enter(screen, {{QStringLiteral("mList"), list}});
    list->setHeadFragment(head);
    // The head is shown only while the list is empty.
    list->setShowsHeadOnlyWhenListEmpty(true);
    QTemporaryDir withHead;
    EXPECT_TRUE(buildsWithFragment(withHead.path(), describe()));
    // A missing sheet counts as an empty list.
    EXPECT_TRUE(exporter.sourceFile(kJavaFolder + QStringLiteral("HomeListAdapter.java"))
                    .contains(QLatin1String("return (mDataSheet == null || mDataSheet.getRows().size() == 0);")));

    // A grid without head or tail; no tail was set in this test.
    list->setHeadFragment(nullptr);
    list->setGridDisplayType(QBTGridDisplayTypeGrid);
    QTemporaryDir grid;
    EXPECT_TRUE(buildsWithFragment(grid.path(), describe()));

    // Back to a plain list, now with neither a content block nor a sheet; each variant compiles in
    // its own folder.
    list->setGridDisplayType(QBTGridDisplayTypeList);
    list->setNestedFragment(nullptr);
    list->setSourceDataSheet(nullptr);
    QTemporaryDir empty;
    EXPECT_TRUE(buildsWithFragment(empty.path(), describe()));
}
