/*
 * Tests for the Android fragment writer, which turns one screen's clips into a Java fragment class
 * and an XML layout. Its output is checked against golden files, against the Java compiler (with
 * an R class from aapt), and against text searches for ordered snippets. A shared fixture builds
 * an empty project graph and an Android exporter with a fixed package id and a fixed clock. Each
 * `write` call sets up fresh export state, copies any preset class names into the exporter and
 * runs a new writer into a temporary folder. Recording elements answer hooks with canned values
 * and log every call, so the tests can check which hooks the writer asks, with what arguments and
 * in what order.
 */
#include "AndroidExportTestSupport.h"
#include "AndroidFragmentBehaviourDouble.h"
#include "FragmentWriterTestDoubles.h"
#include "PlinthExportWriters.h"
#include "PlinthOracles.h"
#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTClipContainer.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDeviceStatusBarClip.h"
#include "QBTFragmentWriter_Android.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTScreenExportSupport.h"
#include "QBTScreenTypes.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>

namespace {

// Default screen format given to every added screen; the descriptor test below labels format 10 as
// 720*1280 px.
constexpr QBTMobileScreenFormat kPortrait720 = 10;

// Builds a layout rule on `edge` held by `constrainer` at `points` offset. For example, rule(Top,
// Screen, 20) makes a rule whose constraining edge is also Top, held 20 points from the screen.
QBTLayoutRulePtr rule(quint64 edge, quint64 constrainer, double points = 0)
{
    auto r = QBTLayoutRule::layoutRuleForEdge(edge);
    r->setConstrainer(constrainer);
    // A rule that follows the layout flow has no constraining edge of its own, so it gets None;
    // every other constrainer is held on the same edge as the rule.
    r->setConstrainingEdge(constrainer == QBTLayoutConstrainerLayoutFlow ? QBTLayoutEdgeNone : edge);
    r->setPointOffsetFromConstrainer(points);
    return r;
}

// Describes a standard Android widget by its view class name, with optional raw layout XML
// attributes.
QVariantMap widget(const QString& className, const QString& attrs = QString())
{
    QVariantMap desc{{kQBTAppExportKey_ViewClassName, className}};
    // Only a null string skips the attributes; an empty but non-null string is still stored under
    // the key.
    if (!attrs.isNull())
        desc.insert(kQBTAppExportKey_ViewLayoutXMLAttrs, attrs);
    return desc;
}

// A recording element exported as a standard widget of that class.
template <class T = PlinthRecordingElement> std::shared_ptr<T> widgetElement(const QString& name, const QString& className)
{
    // Every such element gets a fixed 100x20 point size, so the layouts it produces do not depend
    // on the caller.
    auto element = VivuLayer::create<T>(name);
    element->setContentSizeInPoints(QSizeF(100, 20));
    // These two answers make the writer treat the element as a stock widget of `className` instead
    // of asking it to write its own class.
    element->setAnswer(QStringLiteral("isExportableAsStandardAndroidWidget"), true);
    element->setAnswer(QStringLiteral("exportAsStandardAndroidWidgetWithExporter"), widget(className));
    return element;
}

// Reads a written file as UTF-8. A file that cannot be opened gives an empty string, so a missing
// output fails the later `contains` checks instead of stopping the test.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Fixture shared by the writer tests. It owns the project graph, the exporter and the output
// folder that every `write` fills.
class FragmentWriterAndroid : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Types and test writers are registered before the project graph is made, so the graph and
        // the exporter can find them.
        QBTScreensRegisterTypes();
        RegisterFragmentWriterTestWriters();
        graph = QBTAppPatch::makeNewProjectGraph(nullptr);
        graph->rootNode()->setAppDisplayName(QStringLiteral("Shop"));
        // The new project graph comes with default screens. They are deleted so that each test
        // holds only the screens it adds, and the exporter sees no other fragments.
        for (const TBNNodePtr& screen : graph->fragments())
            graph->deleteNode(screen);
        exporter = std::make_unique<QBTAppExporter_AndroidZavira>();
        // The environment is copied, changed and set back, so that templates are read from the
        // test resource folder.
        QBTAppExporter_AndroidZavira::Environment environment = exporter->environment();
        environment.resourceFolder = QStringLiteral(PLINTH_RESOURCE_DIR);
        exporter->setEnvironment(environment);
        exporter->setPackageId(QStringLiteral("com.example.shop"));
        // A fixed UTC clock keeps any time the exporter writes the same on every run, which the
        // golden and byte-for-byte comparisons need.
        exporter->setClock([] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()); });
    }

    // Adds a screen (or a stencil, through `Screen`) to the graph in the default portrait format
    // and returns it for placing clips.
    template <class Screen = WriterTestScreen> std::shared_ptr<Screen> addScreen(const QString& name)
    {
        auto screen = std::make_shared<Screen>(name);
        screen->setDefaultScreenFormat(kPortrait720);
        graph->addNode(screen);
        return screen;
    }

    // Runs a new writer on the screen into `out`.
    bool write(QBTFragment& screen, const QList<QBTClipBaseElementPtr>& clips, const QString& fragmentName,
               ZWError* error = nullptr, std::unique_ptr<QBTAndroidFragmentBehaviourWriting> behaviour = nullptr)
    {
        // Export state is set up again on every call, so a test that writes more than once starts
        // each write from the same state. Files already in `out` stay and are overwritten.
        exporter->_initExportStateWithAppPatch(*graph, out.path(), {}, false);
        exporter->setSourcesPath(out.path());
        // Preset class names are copied in after the state is set up, so they are the names the
        // writer finds when it refers to other screens.
        for (auto it = classNames.cbegin(); it != classNames.cend(); ++it)
            exporter->fragmentClassNamesMap().insert(it.key(), it.value());
        // A new writer each time: the only state carried from one write to the next lives in the
        // exporter and the output folder.
        QBTFragmentWriter_Android writer;
        writer.setFragment(&screen);
        writer.setBehaviourWriter(std::move(behaviour));
        return writer.exportClipsAsAndroidFragment(clips, fragmentName, exporter.get(), error);
    }

    // Reads a file under the output folder by relative path; gives an empty string when the file
    // is absent.
    QString text(const QString& relative) const { return readText(out.filePath(relative)); }
    // Java sources land under the package path of `com.example.shop`.
    QString java(const QString& className) const
    {
        return text(QStringLiteral("java/com/example/shop/") + className + QStringLiteral(".java"));
    }

    // Every Java file written, compiled with the utility classes of the run and the R class aapt makes from
    // the written layouts; `extra` adds sources (classes elements write themselves).
    void expectProjectBuilds(const QMap<QString, QString>& extra = {})
    {
        // Builds a throwaway project from the written files. A minimal manifest lets aapt make
        // R.java from the written `res` folder. The LayoutDesc and AdapterView classes are filled
        // from the exporter's templates, a stub DataSheet class is added unless `extra` brings
        // one, and every written Java file is added. All of them must compile together.
        QTemporaryDir work;
        const QString manifest = work.filePath(QStringLiteral("AndroidManifest.xml"));
        QFile file(manifest);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" package=\"com.example.shop\">\n"
                   "    <application />\n</manifest>\n");
        file.close();
        const QString generated = work.filePath(QStringLiteral("gen"));
        QDir().mkpath(generated);
        // With aapt's -m and -J flags, the R class is written into package folders under
        // `generated`. That is why it is read back from the `com/example/shop` path below.
        ASSERT_TRUE(PlinthAaptPackages(manifest, {out.filePath(QStringLiteral("res"))}, {QStringLiteral("-m"), QStringLiteral("-J"), generated}));

        QMap<QString, QString> sources = extra;
        sources.insert(QStringLiteral("com/example/shop/R.java"), readText(generated + QStringLiteral("/com/example/shop/R.java")));
        // The two utility classes every written fragment may use. Each template gets the package
        // and class name filled in.
        for (const char* util : {"LayoutDesc", "AdapterView"}) {
            const QString name = QString::fromLatin1(util);
            const QString templateName = name == QLatin1String("LayoutDesc") ? QStringLiteral("android_layout_desc_java")
                                                                               : QStringLiteral("android_adapter_view_interface_java");
            sources.insert(QStringLiteral("com/example/shop/") + name + QStringLiteral(".java"),
                           QBTAppExporter::fillCodeTemplate(exporter->readCodeTemplate(templateName),
                                                            {{QStringLiteral("{{PACKAGE_ID}}"), QStringLiteral("com.example.shop")},
                                                             {QStringLiteral("{{CLASS_NAME}}"), name}}));
        }
        // Written fragments refer to a DataSheet type. This empty stub lets them compile when a
        // test supplies none.
        if (!sources.contains(QStringLiteral("com/example/shop/DataSheet.java")))
            sources.insert(QStringLiteral("com/example/shop/DataSheet.java"),
                           QStringLiteral("package com.example.shop;\n\npublic class DataSheet {\n}\n"));
        // Written files are inserted last, so one at the same relative path as an entry of `extra`
        // replaces it.
        QDirIterator it(out.filePath(QStringLiteral("java")), {QStringLiteral("*.java")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            sources.insert(QDir(out.filePath(QStringLiteral("java"))).relativeFilePath(path), readText(path));
        }
        QTemporaryDir classes;
        // The compile result is an EXPECT, so a failure still lets the fixture tear down its
        // temporary folders.
        EXPECT_TRUE(PlinthJavaCompiles(classes.path(), sources));
    }

    QBTAppPatchPtr graph;
    std::unique_ptr<QBTAppExporter_AndroidZavira> exporter;
    QTemporaryDir out;
    // The screens' class names as the run gives them before the first screen is written.
    QHash<const ZWObject*, QString> classNames;
};

// --- the fixture screen of the golden files

struct ShopScreen {
    // The screen, the two stencils, and the clip lists passed to `write` for the screen and for
    // the card stencil.
    std::shared_ptr<WriterTestScreen> screen;
    std::shared_ptr<WriterTestStencil> card;
    std::shared_ptr<WriterTestStencil> badge;
    QList<QBTClipBaseElementPtr> clips;
    QList<QBTClipBaseElementPtr> cardClips;
};

// Fixture that also builds the shop screen used by the golden-file tests.
class FragmentWriterAndroidShop : public FragmentWriterAndroid {
protected:
    // A cart: a fading title pinned left and right, a banner at the bottom, two items in the flow, a nested
    // block showing a stencil that holds a nested block of its own, and a button that writes its own class.
    ShopScreen makeShop()
    {
        ShopScreen shop;
        // The badge stencil is built first, then the card that nests it, then the screen that
        // nests the card. Each nesting block can then point at a stencil already in the graph.
        shop.badge = addScreen<WriterTestStencil>(QStringLiteral("Badge"));
        auto dot = widgetElement(QStringLiteral("Dot"), QStringLiteral("View"));
        // The badge's only element, a dot 2 points below the top. Later tests reach it as the
        // first clip of the badge's first container.
        dot->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerScreen, 2));
        shop.badge->place(dot);

        shop.card = addScreen<WriterTestStencil>(QStringLiteral("Card"));
        auto label = VivuLayer::create<FixedTextTestClip>(QStringLiteral("Label"));
        label->setContentSizeInPoints(QSizeF(120, 16));
        label->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerScreen, 4));
        shop.card->place(label);
        // The card nests the badge through this block, pinned 4 points above the bottom. This is
        // the nested block inside a stencil that the nested-descriptor test looks for.
        auto inner = VivuLayer::create<QBTNestingContainerClip>(QStringLiteral("Badge Block"));
        inner->setNestedFragment(shop.badge);
        inner->setContentSizeInPoints(QSizeF(24, 24));
        inner->addLayoutRule(rule(QBTLayoutEdgeBottom, QBTLayoutConstrainerScreen, 4));
        shop.card->place(inner);
        auto note = widgetElement(QStringLiteral("Note"), QStringLiteral("TextView"));
        // The note follows and feeds the layout flow, so it goes into the "Scroll Flow" container
        // rather than the default one.
        note->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerLayoutFlow, 2));
        note->setFollowsLayoutFlow(true);
        note->setContributesToLayoutFlow(true);
        shop.card->place(note, QStringLiteral("Scroll Flow"));
        // In placement order. This is the list written when the card is exported as its own
        // fragment.
        shop.cardClips = {label, inner, note};

        shop.screen = addScreen(QStringLiteral("Shop Cart"));
        auto title = VivuLayer::create<FixedTextTestClip>(QStringLiteral("Title"));
        // A fading text clip, pinned on top, left and right. Left and right pins are the case that
        // stretches the width.
        title->fades = true;
        title->setContentSizeInPoints(QSizeF(200, 40));
        title->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerScreen, 20));
        title->addLayoutRule(rule(QBTLayoutEdgeLeft, QBTLayoutConstrainerScreen, 8));
        title->addLayoutRule(rule(QBTLayoutEdgeRight, QBTLayoutConstrainerScreen, 8));
        auto banner = widgetElement(QStringLiteral("Banner"), QStringLiteral("ImageView"));
        banner->addLayoutRule(rule(QBTLayoutEdgeBottom, QBTLayoutConstrainerScreen, 10));
        QList<QBTClipBaseElementPtr> items;
        for (const QString& name : {QStringLiteral("First Item"), QStringLiteral("Second Item")}) {
            auto item = widgetElement(name, QStringLiteral("TextView"));
            item->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerLayoutFlow, 6));
            item->setFollowsLayoutFlow(true);
            item->setContributesToLayoutFlow(true);
            items.append(item);
        }
        // The block showing the card. It is placed 300 points from the top, clear of the title and
        // the flow items.
        auto block = VivuLayer::create<QBTNestingContainerClip>(QStringLiteral("Card Block"));
        block->setNestedFragment(shop.card);
        block->setContentSizeInPoints(QSizeF(144, 90));
        block->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerScreen, 300));
        auto buy = VivuLayer::create<PlinthRecordingElement>(QStringLiteral("Buy Button"));
        // This answer makes the button write its own view class instead of a stock widget.
        // `buttonClass` supplies that class when the project is compiled.
        buy->setAnswer(QStringLiteral("exportAsAndroidClassNamed"), true);
        buy->setContentSizeInPoints(QSizeF(120, 44));
        buy->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerScreen, 400));

        shop.screen->place(title);
        shop.screen->place(banner);
        for (const QBTClipBaseElementPtr& item : items)
            shop.screen->place(item, QStringLiteral("Scroll Flow"));
        shop.screen->place(block);
        shop.screen->place(buy);
        // The order the writer receives the clips in, which sets the order of declarations in the
        // golden files.
        shop.clips = {title, banner, items.at(0), items.at(1), block, buy};
        return shop;
    }

    // The class the button writes itself.
    static QMap<QString, QString> buttonClass()
    {
        return {{QStringLiteral("com/example/shop/ShopCartBuyButtonView.java"),
                 QStringLiteral("package com.example.shop;\n\npublic class ShopCartBuyButtonView extends android.view.View {\n}\n")}};
    }
};

TEST_F(FragmentWriterAndroidShop, TheFixtureScreenMatchesItsGoldenFilesAndBuilds)
{
    ShopScreen shop = makeShop();
    // An empty QString from the golden comparison means a match; any other string describes the
    // difference.
    ASSERT_TRUE(write(*shop.screen, shop.clips, QStringLiteral("ShopCartFragment")));
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("export_android/fragment/ShopCartFragment.java"),
                                  java(QStringLiteral("ShopCartFragment")).toUtf8()),
              QString());
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("export_android/fragment/fragment_shop_cart.xml"),
                                  text(QStringLiteral("res/layout/fragment_shop_cart.xml")).toUtf8()),
              QString());
    // The stencils written as views with their wrapper fragments.
    ASSERT_TRUE(write(*shop.card, shop.cardClips, QStringLiteral("CardFragment")));
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("export_android/fragment/CardView.java"), java(QStringLiteral("CardView")).toUtf8()),
              QString());
    // The shop cart layout is checked again after the card's write, to show that writing the
    // stencil did not damage the screen's file in the same folder.
    EXPECT_TRUE(PlinthXMLIsWellFormed(text(QStringLiteral("res/layout/fragment_shop_cart.xml")).toUtf8()));
    expectProjectBuilds(buttonClass());
}

// A list over a sheet, its rows shown by the card stencil under a head shown by the badge stencil: the
// screen, its layout and the list's adapter as the golden files hold them, built with the stencils' views
// and the generated project's data-sheet class.
TEST_F(FragmentWriterAndroidShop, AListScreenMatchesItsGoldenFilesAndBuilds)
{
    ShopScreen shop = makeShop();
    auto orders = std::make_shared<QBTDataSheetNode>(QStringLiteral("Orders"));
    graph->addNode(orders);
    auto screen = addScreen(QStringLiteral("Order List"));
    // The name holds quotes. The adapter class checked below is OrderListOrdersAllAdapter, so the
    // quotes and the space do not reach the class name.
    auto list = VivuLayer::create<QBTGridContainerClip>(QStringLiteral("Orders \"All\""));
    list->setNestedFragment(shop.card);
    list->setHeadFragment(shop.badge);
    // The list takes its rows from the Orders sheet. This makes the writer produce an adapter and
    // depend on the AdapterView utility class.
    list->setTakeContentsFromDataSheet(true);
    list->setSourceDataSheet(orders);
    list->setGridTopMarginAndroid(9);
    list->setContentSizeInPoints(QSizeF(240, 300));
    list->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerScreen, 60));
    screen->place(list);
    // With these names preset, the adapter refers to the stencils' view classes, BadgeView and
    // CardView, picking the head or the row view.
    classNames = {{screen.get(), QStringLiteral("OrderListFragment")},
                  {shop.card.get(), QStringLiteral("CardFragment")},
                  {shop.badge.get(), QStringLiteral("BadgeFragment")}};
    ASSERT_TRUE(write(*screen, {list}, QStringLiteral("OrderListFragment")));
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("export_android/fragment/OrderListFragment.java"),
                                  java(QStringLiteral("OrderListFragment")).toUtf8()),
              QString());
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("export_android/fragment/OrderListOrdersAllAdapter.java"),
                                  java(QStringLiteral("OrderListOrdersAllAdapter")).toUtf8()),
              QString());
    const QString layout = text(QStringLiteral("res/layout/fragment_order_list.xml"));
    EXPECT_TRUE(layout.contains(QLatin1String("<ListView")) && layout.contains(QLatin1String("android:paddingTop=\"20.0dp\"")))
        << layout.toStdString();
    EXPECT_TRUE(exporter->utilClassDependencies().count(QStringLiteral("AdapterView")));

    // The adapter text is kept so that it can be compared after the stencils are written and the
    // screen is written again.
    const QString adapter = java(QStringLiteral("OrderListOrdersAllAdapter"));
    EXPECT_TRUE(adapter.contains(QLatin1String("Class<?> viewClass = (isHead) ? BadgeView.class : CardView.class;")));
    ASSERT_TRUE(write(*shop.card, shop.cardClips, QStringLiteral("CardFragment")));
    // The badge is written with its single dot clip only, taken from its first container.
    ASSERT_TRUE(write(*shop.badge, {shop.badge->containers.at(0)->clipsAndGaps().first()}, QStringLiteral("BadgeFragment")));
    // The screen is written again after the stencils, so all view classes and the adapter sit in
    // the folder together for compiling.
    ASSERT_TRUE(write(*screen, {list}, QStringLiteral("OrderListFragment")));
    // Supplies the real DataSheet base class from its template, and an AppData stub whose static
    // field carries the sheet's variable name as the exporter chooses it.
    expectProjectBuilds({{QStringLiteral("com/example/shop/DataSheet.java"),
                          QBTAppExporter::fillCodeTemplate(exporter->readCodeTemplate(QStringLiteral("android_datasheet_baseclass_java")),
                                                           {{QStringLiteral("{{PACKAGE_ID}}"), QStringLiteral("com.example.shop")}})},
                         {QStringLiteral("com/example/shop/AppData.java"),
                          QStringLiteral("package com.example.shop;\n\npublic class AppData {\n    public static DataSheet %1;\n}\n")
                              .arg(exporter->varNameForDataSheet(orders.get()))}});
    // The adapter must come out the same after the stencils have been written, so writing them
    // does not change how the list is exported.
    EXPECT_EQ(java(QStringLiteral("OrderListOrdersAllAdapter")), adapter);
}

TEST_F(FragmentWriterAndroidShop, TwoRunsWriteTheSameBytesAlsoUnderACommaDecimalLocale)
{
    ShopScreen shop = makeShop();
    ASSERT_TRUE(write(*shop.screen, shop.clips, QStringLiteral("ShopCartFragment")));
    const QString first = java(QStringLiteral("ShopCartFragment")) + text(QStringLiteral("res/layout/fragment_shop_cart.xml"));

    // The C numeric locale is copied into a string before it is changed, because the pointer
    // setlocale returns may not stay valid after the next call.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const QLocale previousLocale;
    // setlocale gives null when the system lacks the German locale. The test then changes only
    // Qt's default, as the failure message says.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    // German formats decimals with a comma. Identical output shows that numbers are written in a
    // fixed, locale-free form.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(write(*shop.screen, shop.clips, QStringLiteral("ShopCartFragment")));
    const QString second = java(QStringLiteral("ShopCartFragment")) + text(QStringLiteral("res/layout/fragment_shop_cart.xml"));
    // Both locales are restored before the comparison, so the other tests run under the usual
    // locale.
    std::setlocale(LC_NUMERIC, previous.c_str());
    QLocale::setDefault(previousLocale);
    EXPECT_EQ(first, second) << (german ? "" : "(no de_DE locale on this system: only Qt's default changed)");
    // The default portrait format, 10, must appear as the first LayoutDesc argument.
    EXPECT_TRUE(first.contains(QLatin1String("LayoutDesc(10, ")));
}

TEST_F(FragmentWriterAndroidShop, AStencilIsAViewClassWithAWrapperForwardingOnlyWrittenMethods)
{
    ShopScreen shop = makeShop();
    // The dot is taken back from the badge's first container as a recording element, so hook
    // answers can be set on it.
    auto dot = std::dynamic_pointer_cast<PlinthRecordingElement>(shop.badge->containers.at(0)->clipsAndGaps().first());
    // Answering this lifecycle hook gives the dot code for some lifecycle methods. The wrapper
    // fragment is expected to forward only those methods to the view.
    dot->setAnswer(QStringLiteral("writeAndroidLifecycleMethodCodeForMethodName"), QStringLiteral("mDot.invalidate();"));
    ASSERT_TRUE(write(*shop.badge, {dot}, QStringLiteral("BadgeFragment")));

    // The stencil is written as a view layout, view_badge, rather than a fragment layout.
    const QString layout = text(QStringLiteral("res/layout/view_badge.xml"));
    EXPECT_TRUE(layout.contains(QLatin1String("android:layout_width=\"320.0dp\"\n    android:layout_height=\"200.0dp\"")))
        << layout.toStdString();
    const QString view = java(QStringLiteral("BadgeView"));
    EXPECT_TRUE(view.contains(QLatin1String("public class BadgeView extends FrameLayout implements AdapterView {")));
    // The view implements AdapterView, so the run records a dependency on that utility class.
    EXPECT_TRUE(exporter->utilClassDependencies().count(QStringLiteral("AdapterView")));
    const QString wrapper = java(QStringLiteral("BadgeFragment"));
    EXPECT_TRUE(wrapper.contains(QLatin1String("private BadgeView mView;")));
    // The element answers for onResume, onPause, onDestroy and onLowMemory: only those are forwarded.
    for (const char* method : {"onResume", "onPause", "onDestroy", "onLowMemory"})
        EXPECT_TRUE(wrapper.contains(QStringLiteral("        mView.%1();\n").arg(QLatin1String(method)))) << method;
    // Methods the element wrote nothing for must not appear in the wrapper at all.
    for (const char* method : {"onStart", "onStop", "onActivityResult"})
        EXPECT_FALSE(wrapper.contains(QLatin1String(method))) << method;
    // Forwarded calls keep the order of the lifecycle methods: onResume before onPause, onDestroy
    // before onLowMemory.
    EXPECT_LT(wrapper.indexOf(QLatin1String("mView.onResume()")), wrapper.indexOf(QLatin1String("mView.onPause()")));
    EXPECT_LT(wrapper.indexOf(QLatin1String("mView.onDestroy()")), wrapper.indexOf(QLatin1String("mView.onLowMemory()")));
    expectProjectBuilds();
}

// Services of the project that start and stop with every screen add their fields and their calls to the
// screen's onResume and onPause; a service without code adds nothing, and stencils take none.
TEST_F(FragmentWriterAndroid, ServicesThatStartAndStopWithTheScreenWriteIntoItsLifecycle)
{
    // The test service must be registered as writing itself before the exporter can ask it for
    // code.
    PlinthRegisterSelfWriter<AndroidTestResumePauseService>();
    auto quiet = std::make_shared<AndroidTestResumePauseService>(QStringLiteral("Quiet"));
    // Quiet is added between the two other services but writes no code, so its name must not
    // appear anywhere in the fragment.
    quiet->writesCode = false;
    graph->addNode(std::make_shared<AndroidTestResumePauseService>(QStringLiteral("Feed")));
    graph->addNode(quiet);
    graph->addNode(std::make_shared<AndroidTestResumePauseService>(QStringLiteral("Map")));
    auto screen = addScreen(QStringLiteral("Home"));
    ASSERT_TRUE(write(*screen, {}, QStringLiteral("HomeFragment")));
    const QString code = java(QStringLiteral("HomeFragment"));
    EXPECT_TRUE(code.contains(QLatin1String("private int mFeedStarts;"))) << code.toStdString();
    EXPECT_TRUE(code.contains(QLatin1String("private int mMapStarts;")));
    EXPECT_FALSE(code.contains(QLatin1String("Quiet")));
    QList<qsizetype> order;
    // Lines missing from the code give -1. Since the first index is checked to be at least 0, any
    // later -1 would break the sort, so the check also proves every line is present and in order.
    for (const char* line : {"super.onResume();", "AppData.startFeed();", "AppData.startMap();", "super.onPause();",
                             "AppData.stopFeed();", "AppData.stopMap();"})
        order.append(code.indexOf(QLatin1String(line)));
    EXPECT_GE(order.first(), 0);
    EXPECT_TRUE(std::is_sorted(order.cbegin(), order.cend())) << code.toStdString();
}

// --- names

TEST_F(FragmentWriterAndroid, NamesOfClassesAndLayoutsFollowTheFragmentName)
{
    // Each case gives the fragment name passed to `write`, the Java class expected, and the layout
    // name expected.
    struct Case {
        const char* fragmentName;
        const char* className;
        const char* layout;
    };
    for (const Case& c : {Case{"ShopCartFragment", "ShopCartFragment", "fragment_shop_cart"},
                          Case{"Menu", "MenuFragment", "fragment_menu"},
                          // the class the exporter named stays the class written
                          Case{"MyFragmentScreenFragment", "MyFragmentScreenFragment", "fragment_my_fragment_screen"}}) {
        // Each case adds its own screen. Files from earlier cases stay in `out`, but every case
        // reads its own class and layout.
        auto screen = addScreen(QString::fromLatin1(c.fragmentName));
        ASSERT_TRUE(write(*screen, {}, QString::fromLatin1(c.fragmentName))) << c.fragmentName;
        EXPECT_TRUE(java(QString::fromLatin1(c.className)).contains(QStringLiteral("public class %1 extends Fragment").arg(QLatin1String(c.className))))
            << c.fragmentName;
        EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("res/layout/%1.xml").arg(QLatin1String(c.layout)))))
            << c.fragmentName;
        EXPECT_TRUE(java(QString::fromLatin1(c.className))
                        .contains(QStringLiteral("R.layout.%1, container").arg(QLatin1String(c.layout))));
    }
    // The Fragment suffix is dropped and the camel-case words are joined by underscores:
    // ShopCartFragment becomes shop_cart, hence fragment_shop_cart.
    EXPECT_EQ(QBTFragmentWriter_Android::_classNameUnderscored(QStringLiteral("ShopCartFragment")), QStringLiteral("shop_cart"));
    // The Java source path comes from the package id, with dots turned into folder separators.
    EXPECT_EQ(QBTFragmentWriter_Android::_javaSourcePath(*exporter), QStringLiteral("java/com/example/shop"));
}

TEST_F(FragmentWriterAndroid, AnElementThatRefusesTheStandardWidgetWritesItsOwnClass)
{
    auto screen = addScreen(QStringLiteral("Shop Cart"));
    auto buy = widgetElement(QStringLiteral("Buy Button"), QStringLiteral("Button"));
    // An empty answer withdraws the standard-widget export, so the writer asks the element to
    // write its own class instead.
    buy->setAnswer(QStringLiteral("exportAsStandardAndroidWidgetWithExporter"), QVariant());
    buy->setAnswer(QStringLiteral("exportAsAndroidClassNamed"), true);
    // An element with no answers at all: it is neither a standard widget nor able to write its own
    // class.
    auto refused = VivuLayer::create<PlinthRecordingElement>(QStringLiteral("Gone"));
    screen->place(buy);
    screen->place(refused);
    ASSERT_TRUE(write(*screen, {buy, refused}, QStringLiteral("ShopCartFragment")));

    // The writer hands the element a class name built from the screen name, the element name and
    // View: Shop Cart + Buy Button gives ShopCartBuyButtonView.
    EXPECT_EQ(buy->callsOf(QStringLiteral("exportAsAndroidClassNamed")).first().arguments.first(),
              QVariant(QStringLiteral("ShopCartBuyButtonView")));
    const QString layout = text(QStringLiteral("res/layout/fragment_shop_cart.xml"));
    EXPECT_TRUE(layout.contains(QLatin1String("<com.example.shop.ShopCartBuyButtonView\n"))) << layout.toStdString();
    // The exporter records the class as written by a clip.
    EXPECT_TRUE(exporter->writtenClipClasses().count(QStringLiteral("ShopCartBuyButtonView")));
    // An element that cannot write its class is left out of both files.
    EXPECT_FALSE(layout.contains(QLatin1String("mGone")));
    EXPECT_FALSE(java(QStringLiteral("ShopCartFragment")).contains(QLatin1String("mGone")));
}

// --- hooks

TEST_F(FragmentWriterAndroid, TheElementIsAskedItsHooksInTheWritersOrder)
{
    auto screen = addScreen(QStringLiteral("Home"));
    auto element = widgetElement(QStringLiteral("Title"), QStringLiteral("TextView"));
    element->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerScreen, 4));
    element->setLocalizationKey(QStringLiteral("home.title"));
    element->setAnswer(QStringLiteral("supportsLocalization"), true);
    element->setAnswer(QStringLiteral("writeAndroidTextUpdateCodeWithExporter"), QStringLiteral("mTitle.setText(x);"));
    element->setAnswer(QStringLiteral("updatesContentFromDataSlot"), true);
    element->setAnswer(QStringLiteral("savesContentToDataSlot"), true);
    screen->place(element);
    // Calls made while the element was placed are cleared, so only those made by the export are
    // recorded.
    element->clearCalls();
    ASSERT_TRUE(write(*screen, {element}, QStringLiteral("HomeFragment")));

    // The order in which the hooks are first asked (a hook may be asked again later).
    QStringList hooks;
    // Each hook is kept once, at its first call. layoutFrameForExporter is left out because it is
    // asked once per format and is counted separately below.
    for (const QString& hook : element->calledHooks())
        if (!hooks.contains(hook) && hook != QLatin1String("layoutFrameForExporter"))
            hooks.append(hook);
    const QStringList expected = {
        QStringLiteral("enterLayoutFramePassForExporter"),
        QStringLiteral("exitLayoutFramePassForExporter"),
        QStringLiteral("isNonVisualElement"),
        QStringLiteral("isDataCollectionSource"),
        QStringLiteral("preflightAndroidExportWithLayoutFrames"),
        QStringLiteral("isExportableAsStandardAndroidWidget"),
        QStringLiteral("exportAsStandardAndroidWidgetWithExporter"),
        QStringLiteral("allowLayoutToModifyWidthOnAndroid"),
        QStringLiteral("allowLayoutToModifyHeightOnAndroid"),
        QStringLiteral("writeAndroidTouchInteractionListenersPtr"),
        QStringLiteral("writeAndroidTakeValuesFromDataSheetCodeWithExporter"),
        QStringLiteral("updatesContentFromDataSlot"),
        QStringLiteral("contentUpdateSourceDataSlotName"),
        QStringLiteral("writeAndroidDataSlotUpdateCodeWithExporter"),
        QStringLiteral("savesContentToDataSlot"),
        QStringLiteral("writeAndroidSaveContentCodePtr"),
        QStringLiteral("supportsLocalization"),
        QStringLiteral("writeAndroidTextUpdateCodeWithExporter"),
        QStringLiteral("writeAndroidFragmentMethodCodeForMethodName"),
        QStringLiteral("writeAndroidLifecycleMethodCodeForMethodName"),
    };
    EXPECT_EQ(hooks.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(element->callsOf(QStringLiteral("layoutFrameForExporter")).size(), 4); // portrait formats only
    QStringList fragmentMethods;
    for (const PlinthHookCall& call : element->callsOf(QStringLiteral("writeAndroidFragmentMethodCodeForMethodName")))
        fragmentMethods.append(call.arguments.first().toString());
    // The fragment-method hook is asked once for each name in the shared list of Android fragment
    // lifecycle methods, in that list's order.
    EXPECT_EQ(fragmentMethods, QBTAndroidFragmentLifecycleMethodNames());
    QStringList lifecycle;
    for (const PlinthHookCall& call : element->callsOf(QStringLiteral("writeAndroidLifecycleMethodCodeForMethodName")))
        lifecycle.append(call.arguments.first().toString());
    // The lifecycle hook is asked only for these four methods, in this order.
    EXPECT_EQ(lifecycle, QStringList({"onResume", "onPause", "onDestroy", "onLowMemory"}));
    // The touch-listener hook gets "frag" as its last argument.
    EXPECT_EQ(element->callsOf(QStringLiteral("writeAndroidTouchInteractionListenersPtr")).first().arguments.last(),
              QVariant(QStringLiteral("frag")));
}

TEST_F(FragmentWriterAndroid, BehaviourPiecesAreAskedAtTheirPlaces)
{
    auto screen = addScreen(QStringLiteral("Home"));
    auto element = widgetElement(QStringLiteral("Title"), QStringLiteral("TextView"));
    element->setFollowsLayoutFlow(true);
    screen->place(element, QStringLiteral("Scroll Flow"));
    // The behaviour double records which of its pieces are asked. `shared()` keeps its record
    // reachable after the double is moved into the writer.
    auto behaviour = std::make_unique<AndroidFragmentBehaviourDouble>();
    const auto shared = behaviour->shared();
    ASSERT_TRUE(write(*screen, {element}, QStringLiteral("HomeFragment"), nullptr, std::move(behaviour)));

    // Every behaviour piece is asked exactly once, in this order.
    EXPECT_EQ(shared->calls, QStringList({"writeLocalizationListener", "writeDataSlotListener", "writeDataSheetStartUp",
                                          "writeDataSlotInitialValues", "writeDataSlotUpdatedMethod",
                                          "writeUpdateLocalizedValuesMethod"}));
    EXPECT_EQ(shared->seen.className, QStringLiteral("HomeFragment"));
    // The double saw the single element's view description and the one flow element.
    EXPECT_EQ(shared->seen.viewDescs.size(), 1);
    EXPECT_EQ(shared->seen.flowCount, 1);
    const QString code = java(QStringLiteral("HomeFragment"));
    // The data-slot listener comes after the flow scrolling, the initial values before the first layout pass.
    EXPECT_LT(code.indexOf(QLatin1String("addOnScrollChangedListener")), code.indexOf(QLatin1String("// writeDataSlotListener")));
    EXPECT_LT(code.indexOf(QLatin1String("// writeDataSlotInitialValues")), code.indexOf(QLatin1String("repositionElements();\n")));
    // The slot-updated method is written after onCreateView returns the root view, so it is a
    // separate method of the class.
    EXPECT_LT(code.indexOf(QLatin1String("return rootView;")), code.indexOf(QLatin1String("// writeDataSlotUpdatedMethod")));
}

// --- descriptors, margins and blocks

TEST_F(FragmentWriterAndroid, DescriptorLinesNameTheFormatsPixelSize)
{
    // Frames in points for format 9 and format 10. The second frame has fractional values, to show
    // that decimals are kept.
    const QBTLayoutFramesByScreenFormat frames{{9, QRectF(10, 20, 100, 50)}, {10, QRectF(5.5, 8, 60, 30.25)}};
    QBTAndroidLayoutDescProperties loose;
    // With no attachment, only the left edge and the size are given; top and bottom are written as
    // NO_VALUE. Each line ends with the format's pixel size as a comment.
    EXPECT_EQ(QBTFragmentWriter_Android::writeClipLayoutDescsCode(frames, loose, {9, 10}, QStringLiteral("d")),
              QStringLiteral("d.add(new LayoutDesc(9, 10.0f, LayoutDesc.NO_VALUE, LayoutDesc.NO_VALUE, 100.0f, 50.0f));  // 1280*720 px\n"
                             "d.add(new LayoutDesc(10, 5.5f, LayoutDesc.NO_VALUE, LayoutDesc.NO_VALUE, 60.0f, 30.25f));  // 720*1280 px\n"));
    QBTAndroidLayoutDescProperties pinned;
    pinned.attachedToTop = true;
    pinned.attachedToBottom = true;
    pinned.fragmentRenderSizesByScreenFormat = {{9, QSizeF(1280, 720)}};
    // Pinned top and bottom on a 720-high render: top 20 is the frame's y, and bottom is 720 − 20
    // − 50 = 650.
    EXPECT_EQ(QBTFragmentWriter_Android::writeClipLayoutDescsCode(frames, pinned, {9}, QStringLiteral("d")),
              QStringLiteral("d.add(new LayoutDesc(9, 10.0f, 20.0f, 650.0f, 100.0f, 50.0f));  // 1280*720 px\n"));
}

TEST_F(FragmentWriterAndroid, MarginsFollowTheRulesOfTheElement)
{
    auto screen = addScreen(QStringLiteral("Home"));
    auto guide = std::make_shared<QBTScreenGuide>();
    screen->addScreenGuide(guide);
    // Each case gives its rules, whether the element follows the flow, and text that its layout
    // declaration must and must not hold.
    struct Case {
        const char* name;
        QList<QBTLayoutRulePtr> rules;
        bool inFlow;
        QStringList expected;
        QStringList absent;
    };
    const double mm = 25.4 / 72;
    // A rule held by a custom screen guide rather than by the screen. Its margin is expected in
    // px, not mm.
    auto guideRule = rule(QBTLayoutEdgeLeft, QBTLayoutConstrainerCustom, 5);
    guideRule->setCustomConstrainer(guide);
    // Screen margins are written in millimetres at 25.4/72 mm per point: 72 points gives 25.4mm
    // and 36 points gives 12.7mm. A negative offset of −20 comes out as 0.0mm.
    const QList<Case> cases = {
        {"Stretched",
         {rule(QBTLayoutEdgeLeft, QBTLayoutConstrainerScreen, 72), rule(QBTLayoutEdgeRight, QBTLayoutConstrainerScreen, 10)},
         false,
         {QStringLiteral("android:layout_width=\"match_parent\""), QStringLiteral("android:layout_marginLeft=\"25.4mm\"")},
         {}},
        {"Guided", {guideRule}, false, {QStringLiteral("px\"\n        android:layout_height"), QStringLiteral("android:layout_marginLeft=\"21.0px\"")}, {QStringLiteral("mm\"")}},
        {"Footer",
         {rule(QBTLayoutEdgeBottom, QBTLayoutConstrainerScreen, 36)},
         false,
         {QStringLiteral("android:layout_marginBottom=\"12.7mm\"\n        android:layout_alignParentBottom=\"true\"")},
         {QStringLiteral("android:layout_marginTop")}},
        {"Flowing",
         {rule(QBTLayoutEdgeBottom, QBTLayoutConstrainerScreen, 36)},
         true,
         {QStringLiteral("android:layout_marginTop=\"")},
         {QStringLiteral("alignParentBottom")}},
        {"Raised", {rule(QBTLayoutEdgeTop, QBTLayoutConstrainerScreen, -20)}, false, {QStringLiteral("android:layout_marginTop=\"0.0mm\"")}, {}},
    };
    QList<QBTClipBaseElementPtr> clips;
    for (const Case& c : cases) {
        auto element = widgetElement(QString::fromLatin1(c.name), QStringLiteral("View"));
        element->setLayoutRules(c.rules);
        element->setFollowsLayoutFlow(c.inFlow);
        // Flow elements go into the "Scroll Flow" container and the others into "Foreground", as
        // the writer splits them.
        screen->place(element, c.inFlow ? QStringLiteral("Scroll Flow") : QStringLiteral("Foreground"));
        clips.append(element);
    }
    ASSERT_TRUE(write(*screen, clips, QStringLiteral("HomeFragment")));
    const QString layout = text(QStringLiteral("res/layout/fragment_home.xml"));
    for (const Case& c : cases) {
        // The element's declaration runs from the '<' before its id to the next "/>". Only that
        // span is searched, so text from other elements cannot satisfy a case.
        const qsizetype start = layout.indexOf(QStringLiteral("@+id/m%1\"").arg(QLatin1String(c.name)));
        ASSERT_GE(start, 0) << c.name;
        const qsizetype tagStart = layout.lastIndexOf(QLatin1Char('<'), start);
        const QString decl = layout.mid(tagStart, layout.indexOf(QLatin1String("/>"), start) - tagStart);
        for (const QString& part : c.expected)
            EXPECT_TRUE(decl.contains(part)) << c.name << ": " << part.toStdString() << "\n" << decl.toStdString();
        for (const QString& part : c.absent)
            EXPECT_FALSE(decl.contains(part)) << c.name << ": " << part.toStdString() << "\n" << decl.toStdString();
    }
    (void)mm;
    EXPECT_TRUE(PlinthXMLIsWellFormed(layout.toUtf8()));
}

TEST_F(FragmentWriterAndroid, ElementsBeforeTheFirstFlowElementGoBeforeTheScrollView)
{
    auto screen = addScreen(QStringLiteral("Home"));
    QList<QBTClipBaseElementPtr> clips;
    // Two plain elements, one flow element, then two more. The ones placed before the first flow
    // element must come before the ScrollView, and the later ones after it.
    for (const char* name : {"A", "B", "Flow", "C", "D"}) {
        auto element = widgetElement(QString::fromLatin1(name), QStringLiteral("View"));
        const bool flow = QLatin1String(name) == QLatin1String("Flow");
        element->setFollowsLayoutFlow(flow);
        screen->place(element, flow ? QStringLiteral("Scroll Flow") : QStringLiteral("Foreground"));
        clips.append(element);
    }
    ASSERT_TRUE(write(*screen, clips, QStringLiteral("HomeFragment")));
    const QString layout = text(QStringLiteral("res/layout/fragment_home.xml"));
    const qsizetype scroll = layout.indexOf(QLatin1String("<ScrollView"));
    const qsizetype scrollEnd = layout.indexOf(QLatin1String("</ScrollView>"));
    ASSERT_GE(scroll, 0);
    EXPECT_TRUE(layout.contains(QLatin1String("android:id=\"@+id/flowScrollView\"")));
    EXPECT_LT(layout.indexOf(QLatin1String("@+id/mA\"")), scroll);
    EXPECT_LT(layout.indexOf(QLatin1String("@+id/mB\"")), scroll);
    EXPECT_GT(layout.indexOf(QLatin1String("@+id/mFlow\"")), scroll);
    EXPECT_LT(layout.indexOf(QLatin1String("@+id/mFlow\"")), scrollEnd);
    EXPECT_GT(layout.indexOf(QLatin1String("@+id/mC\"")), scrollEnd);
    EXPECT_GT(layout.indexOf(QLatin1String("@+id/mD\"")), scrollEnd);
    // The fragment keeps a field for the ScrollView, and the build checks it against the id in the
    // layout.
    EXPECT_TRUE(java(QStringLiteral("HomeFragment")).contains(QLatin1String("private ScrollView mFlowScrollView;")));
    expectProjectBuilds();
}

TEST_F(FragmentWriterAndroid, WithoutFlowElementsThereIsNoScrollView)
{
    auto screen = addScreen(QStringLiteral("Home"));
    auto element = widgetElement(QStringLiteral("Plain"), QStringLiteral("View"));
    screen->place(element);
    ASSERT_TRUE(write(*screen, {element}, QStringLiteral("HomeFragment")));
    EXPECT_FALSE(text(QStringLiteral("res/layout/fragment_home.xml")).contains(QLatin1String("ScrollView")));
    const QString code = java(QStringLiteral("HomeFragment"));
    // Without flow elements there is no scroll view field and no flow position state.
    EXPECT_FALSE(code.contains(QLatin1String("mFlowScrollView")));
    EXPECT_FALSE(code.contains(QLatin1String("mFlowPos")));
}

TEST_F(FragmentWriterAndroid, LandscapeOnlyProjectsLayOutInLandscapeFormatsButKeepTheFlowOffsets)
{
    // With only landscape layouts supported, the writer lays out landscape formats only.
    graph->rootNode()->setSupportsPortraitLayouts(false);
    graph->rootNode()->setSupportsLandscapeLayouts(true);
    auto screen = addScreen(QStringLiteral("Home"));
    screen->setDefaultScreenFormat(9);
    auto element = widgetElement(QStringLiteral("Plain"), QStringLiteral("View"));
    screen->place(element);
    ASSERT_TRUE(write(*screen, {element}, QStringLiteral("HomeFragment")));
    const QString code = java(QStringLiteral("HomeFragment"));
    QList<int> formats;
    // Reads the number right after each "new LayoutDesc(", which is 15 characters long, up to the
    // next comma.
    for (qsizetype at = code.indexOf(QLatin1String("new LayoutDesc(")); at >= 0;
         at = code.indexOf(QLatin1String("new LayoutDesc("), at + 1))
        formats.append(code.mid(at + 15, code.indexOf(QLatin1Char(','), at) - at - 15).toInt());
    // The four formats written in a landscape-only project.
    EXPECT_EQ(formats, QList<int>({1, 7, 9, 11}));
    // Each pair of formats still returns a flow offset. The regex needs a possibly negative number
    // with one decimal and an f suffix.
    for (const char* format : {"case 11: case 12: return ", "case 9: case 10: return ", "case 7: case 8: return ",
                               "case 1: case 2: return "})
        EXPECT_TRUE(code.contains(QRegularExpression(QStringLiteral("%1-?\\d+\\.\\df;").arg(QRegularExpression::escape(QLatin1String(format))))))
            << format;
}

TEST_F(FragmentWriterAndroid, StatusBarInTheFlowMovesTheFlowOffsets)
{
    auto screen = addScreen(QStringLiteral("Home"));
    // A status bar container holding a device status bar clip. At first it does not feed the flow.
    auto bar = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Status"), &QBTDeviceStatusBarClip::staticClassInfo());
    screen->statusBar = bar;
    auto element = widgetElement(QStringLiteral("Plain"), QStringLiteral("View"));
    screen->place(element);
    ASSERT_TRUE(write(*screen, {element}, QStringLiteral("HomeFragment")));
    const QString without = java(QStringLiteral("HomeFragment"));
    // Once the bar feeds the layout flow, the second write must push the flow offsets down.
    bar->clipsAndGaps().first()->setContributesToLayoutFlow(true);
    ASSERT_TRUE(write(*screen, {element}, QStringLiteral("HomeFragment")));
    const QString with = java(QStringLiteral("HomeFragment"));
    const auto offset = [](const QString& code) {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("case 9: case 10: return (-?\\d+\\.\\d)f;")).match(code);
        return match.captured(1).toDouble();
    };
    // The change in the format 9/10 offset must equal exactly the status bar height for format 10.
    EXPECT_DOUBLE_EQ(offset(with) - offset(without), QBTDeviceStatusBarClip::androidStatusBarHeightInPixelsForFormat(10));
}

// --- nested blocks

TEST_F(FragmentWriterAndroidShop, NestedBlocksInsideStencilsNestTheirDescriptorBlocks)
{
    ShopScreen shop = makeShop();
    ASSERT_TRUE(write(*shop.screen, shop.clips, QStringLiteral("ShopCartFragment")));
    const QString code = java(QStringLiteral("ShopCartFragment"));
    // The nested block for the card holds its own descriptor block for the badge. The searches
    // start at the block comment, so they find the inner code rather than text elsewhere.
    const qsizetype block = code.indexOf(QLatin1String("// update layout for nested block 'Card'"));
    ASSERT_GE(block, 0) << code.toStdString();
    const qsizetype inner = code.indexOf(QLatin1String("final HashMap containerOverrides = overrides;"), block);
    ASSERT_GT(inner, block);
    EXPECT_GT(code.indexOf(QLatin1String("overrides.put(\"dot\", elementDesc);"), inner), inner);
    EXPECT_GT(code.indexOf(QLatin1String("containerOverrides.put(\"badgeBlock_contentOverrides\", overrides);"), inner), inner);
    EXPECT_TRUE(code.contains(QLatin1String("mOverrideElementLayoutDescriptors.get(\"cardBlock_contentOverrides\")")));
    // The stencils end in their default format, without override sizes.
    EXPECT_EQ(shop.card->overrideSize, QSizeF());
    EXPECT_EQ(shop.card->tiledPatch()->canvasSize(), shop.card->renderSizeForFormat(kPortrait720).value());

    // A list (a subclass of the nested block) gets no nested descriptors.
    auto list = VivuLayer::create<QBTGridContainerClip>(QStringLiteral("Rows"));
    list->setNestedFragment(shop.card);
    shop.screen->place(list);
    ASSERT_TRUE(write(*shop.screen, {list}, QStringLiteral("ShopCartFragment")));
    EXPECT_FALSE(java(QStringLiteral("ShopCartFragment")).contains(QLatin1String("update layout for nested block")));
}

// --- data-sheet boilerplate

TEST(FragmentWriterAndroidBoilerplate, ColumnsAndJsonPaths)
{
    // A single lowercase column is read straight from the row, with no lowercase fallback and no
    // JSON walk.
    const QString lower = QBTFragmentWriter_Android::_writeDataLinkageBoilerplateWithPath(QStringLiteral("title"));
    EXPECT_TRUE(lower.startsWith(QLatin1String("val = row.get(\"title\");\nif (val != null) {\n")));
    EXPECT_FALSE(lower.contains(QLatin1String("lowercase")));
    EXPECT_FALSE(lower.contains(QLatin1String("JSONObject")));

    // A capitalised path gets a lowercase retry for its first part, and its remaining parts are
    // walked as keys.
    const QString walk = QBTFragmentWriter_Android::_writeDataLinkageBoilerplateWithPath(QStringLiteral("Title.en"));
    EXPECT_TRUE(walk.contains(QLatin1String("if (val == null) val = row.get(\"title\");  // check lowercase version too\n")));
    EXPECT_TRUE(walk.contains(QLatin1String("for (String key : new String[]{\"en\"})")));

    // Quotes in a column name are escaped for the Java string literal.
    const QString quoted = QBTFragmentWriter_Android::_writeDataLinkageBoilerplateWithPath(QStringLiteral("say \"hi\""));
    EXPECT_TRUE(quoted.contains(QLatin1String("row.get(\"say \\\"hi\\\"\")")));
}

TEST_F(FragmentWriterAndroid, DataSheetValuesOfAnElementAreReadFromTheRow)
{
    auto screen = addScreen(QStringLiteral("Home"));
    auto element = widgetElement(QStringLiteral("Price"), QStringLiteral("TextView"));
    element->setContentsDataLinkagePath(QStringLiteral("Price.amount"));
    element->setAnswer(QStringLiteral("writeAndroidTakeValuesFromDataSheetCodeWithExporter"),
                       QStringLiteral("mPrice.setText(value.toString());"));
    screen->place(element);
    // The view description is built directly, without writing any files. Frames and the other
    // per-format maps are left empty.
    exporter->_initExportStateWithAppPatch(*graph, out.path(), {}, false);
    QBTFragmentWriter_Android writer;
    writer.setFragment(screen.get());
    const std::optional<QVariantMap> desc = writer._makeAndroidViewDescForClip(*element, QStringLiteral("mPrice"),
                                                                               QStringLiteral("Home"), {}, {}, {}, *exporter);
    ASSERT_TRUE(desc);
    const QString code = desc->value(QStringLiteral("takeValuesFromDataSheetCode")).toString();
    // The answer is wrapped in a block after the linkage boilerplate for the path, indented by
    // four spaces.
    EXPECT_EQ(code, QStringLiteral("{\n") +
                        VivuIndentedString(QBTFragmentWriter_Android::_writeDataLinkageBoilerplateWithPath(QStringLiteral("Price.amount")), 4) +
                        QStringLiteral("        mPrice.setText(value.toString());\n    }\n}\n"));
    // The hook's last argument is the screen name passed in, "Home".
    EXPECT_EQ(element->callsOf(QStringLiteral("writeAndroidTakeValuesFromDataSheetCodeWithExporter")).first().arguments.last(),
              QVariant(QStringLiteral("Price")));
}

// --- data slots and touch values

using LinkedSlotsTestClip = PlinthRecordingElementWith<QBTContentUpdateSourceHook, QBTAndroidLinkedDataSlotsHook>;

TEST_F(FragmentWriterAndroid, DataSlotCodeTestsEachSlotAndLogsTheUnknownOnes)
{
    // A slot name holding quotes checks that names are escaped in the generated `name.equals`
    // tests.
    graph->addNode(std::make_shared<QBTDataSlotNode>(QStringLiteral("cart \"total\"")));
    graph->addNode(std::make_shared<QBTDataSlotNode>(QStringLiteral("alpha")));
    auto screen = addScreen(QStringLiteral("Home"));
    auto price = widgetElement(QStringLiteral("Price */"), QStringLiteral("TextView"));
    price->setAnswer(QStringLiteral("updatesContentFromDataSlot"), true);
    price->setAnswer(QStringLiteral("contentUpdateSourceDataSlotName"), QStringLiteral("cart \"total\""));
    price->setAnswer(QStringLiteral("writeAndroidContentUpdateCodeWithExporter"), QStringLiteral("mPrice.setText(\"x\");"));
    // The element adds its own slot test through a map answer and declares the slot names that
    // code uses.
    price->setAnswer(QStringLiteral("writeAndroidDataSlotUpdateCodeWithExporter"),
                     QVariantMap{{"answer", QStringLiteral("if (name.equals(\"alpha\")) {\n}\n")}, {"usedDataSlotNames", QStringList{"alpha"}}});
    auto badge = widgetElement(QStringLiteral("Badge"), QStringLiteral("TextView"));
    badge->setAnswer(QStringLiteral("updatesContentFromDataSlot"), true);
    // A slot name with no slot node in the graph: the element gets no update code and a log line
    // instead.
    badge->setAnswer(QStringLiteral("contentUpdateSourceDataSlotName"), QStringLiteral("missing"));
    auto linked = VivuLayer::create<LinkedSlotsTestClip>(QStringLiteral("Meter"));
    linked->setAnswer(QStringLiteral("exportAsAndroidClassNamed"), true);
    linked->setAnswer(QStringLiteral("updatesContentFromDataSlot"), true);
    // alpha exists as a slot and gone does not. Only setLevel gets code, and setLimit is logged.
    linked->setAnswer(QStringLiteral("linkedDataSlotsByAndroidMethodName"),
                      QVariantMap{{"setLevel", QStringLiteral("alpha")}, {"setLimit", QStringLiteral("gone")}});
    // A tap event that reads the Title column of a sheet row. This makes the button take its
    // action from the data sheet.
    auto tap = std::make_shared<QBTInteractEventDescriptor>();
    tap->setDataSourceColumnName(QStringLiteral("Title"));
    auto buy = widgetElement(QStringLiteral("Buy"), QStringLiteral("Button"));
    buy->setEnabledInteractions(1);
    buy->setInteractEvents(std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{tap}), 1);
    buy->setAnswer(QStringLiteral("writeAndroidTouchInteractionListenersPtr"),
                   QVariantMap{{"answer", true}, {"listeners", QStringLiteral("mBuy.setOnClickListener(null);\n")}});
    for (const auto& element : QList<QBTClipBaseElementPtr>{price, badge, linked, buy})
        screen->place(element);

    exporter->_initExportStateWithAppPatch(*graph, out.path(), {}, false);
    QBTFragmentWriter_Android writer;
    writer.setFragment(screen.get());
    ZWLogCapture log;
    const auto describe = [&](const QBTClipBaseElementPtr& element, const QString& varName) {
        // Every description gets a frame for format 10 and a transform string holding quotes,
        // which must come out escaped in the reposition code.
        return writer._makeAndroidViewDescForClip(*element, varName, QStringLiteral("Home"), {{10, QRectF(0, 0, 10, 10)}}, {},
                                                  {{10, QVariantMap{{"contentTransformMatricesString", QStringLiteral("[1 \"0\"]")}}}},
                                                  *exporter)
            .value_or(QVariantMap());
    };
    const QVariantMap priceDesc = describe(price, QStringLiteral("mPrice"));
    const QString priceCode = priceDesc.value(QStringLiteral("dataSlotUpdateCode")).toString();
    EXPECT_TRUE(priceCode.startsWith(QLatin1String("if (name.equals(\"cart \\\"total\\\"\")) {  // content update for 'Price * /'\n"
                                                   "    mPrice.setText(\"x\");\n}\n")))
        << priceCode.toStdString();
    EXPECT_TRUE(priceCode.endsWith(QLatin1String("if (name.equals(\"alpha\")) {\n}\n")));
    // The slot names list the element's own source slot first, then the ones named by its extra
    // code.
    EXPECT_EQ(priceDesc.value(QStringLiteral("dataSlotNames")).toStringList(), QStringList({"cart \"total\"", "alpha"}));
    EXPECT_TRUE(priceDesc.value(QStringLiteral("repositionCode"))
                    .toString()
                    .contains(QLatin1String("layoutDescs_mPrice.get(0).contentTransformMatricesString = \"[1 \\\"0\\\"]\";\n")));

    const QVariantMap badgeDesc = describe(badge, QStringLiteral("mBadge"));
    EXPECT_FALSE(badgeDesc.contains(QStringLiteral("dataSlotUpdateCode")));
    EXPECT_TRUE(log.contains(QLatin1String("** can't find data slot 'missing' referenced by clip 'Badge'")));

    const QString linkedCode = describe(linked, QStringLiteral("mMeter")).value(QStringLiteral("dataSlotUpdateCode")).toString();
    EXPECT_TRUE(linkedCode.contains(QLatin1String("        mMeter.setLevel(")));
    EXPECT_FALSE(linkedCode.contains(QLatin1String("setLimit")));
    EXPECT_TRUE(log.contains(QLatin1String("** can't find data slot referenced by clip 'Meter' for method 'setLimit'")));

    const QVariantMap buyDesc = describe(buy, QStringLiteral("mBuy"));
    EXPECT_TRUE(buyDesc.value(QStringLiteral("takesActionFromDataSheet")).toBool());
    EXPECT_TRUE(buyDesc.value(QStringLiteral("initCode")).toString().contains(QLatin1String("mBuy.setOnClickListener(null);")));
    const QString take = buyDesc.value(QStringLiteral("takeValuesFromDataSheetCode")).toString();
    EXPECT_TRUE(take.contains(QLatin1String("    val = row.get(\"Title\");\n    if (val == null) val = row.get(\"title\");  // check lowercase version too\n")))
        << take.toStdString();
    EXPECT_TRUE(take.contains(QLatin1String("mBuy_dataSheetValue = val.get(\"value\").toString();")));
}

TEST_F(FragmentWriterAndroid, AMenuScreenWritesItsFragmentThroughTheScreenExport)
{
    // A menu screen is written through the screen export function rather than by a writer the test
    // makes itself.
    auto screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Home"));
    screen->makeDefaultClipContainers();
    screen->setDefaultScreenFormat(kPortrait720);
    graph->addNode(screen);
    auto title = widgetElement(QStringLiteral("Title"), QStringLiteral("TextView"));
    title->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerScreen, 10));
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Title"));
    container->setClip(title);
    // The title goes in its own single-clip container next to the default containers the menu
    // made.
    screen->addClipContainer(container);

    exporter->_initExportStateWithAppPatch(*graph, out.path(), {}, false);
    exporter->setSourcesPath(out.path());
    ZWError error;
    // The writer reports failures through `error`; its description is printed when the write
    // fails.
    ASSERT_TRUE(QBTWriteAndroidFragment(*screen, *exporter, {title}, QStringLiteral("HomeFragment"), exporter.get(), &error))
        << error.description.toStdString();
    EXPECT_TRUE(java(QStringLiteral("HomeFragment")).contains(QLatin1String("mTitle = (TextView) rootView.findViewById(R.id.mTitle);")));
    expectProjectBuilds();
}

// --- the model put back, failures

TEST_F(FragmentWriterAndroid, AThrowingHookLeavesTheScreenInItsDefaultFormat)
{
    auto screen = addScreen(QStringLiteral("Home"));
    auto element = VivuLayer::create<ThrowingTestClip>(QStringLiteral("Broken"));
    screen->place(element);
    const std::shared_ptr<WriterTestStencil> stencil = addScreen<WriterTestStencil>(QStringLiteral("Card"));
    // The hook throws while the fragment is exported. The exception leaves `write`, and the checks
    // below look at what was put back.
    EXPECT_THROW(write(*screen, {element}, QStringLiteral("HomeFragment")), std::runtime_error);
    EXPECT_EQ(screen->tiledPatch()->canvasSize(), screen->renderSizeForFormat(kPortrait720).value());
    // The layout-frame pass is left exactly once, even though it ended in an exception.
    EXPECT_EQ(element->calledHooks().count(QStringLiteral("exitLayoutFramePassForExporter")), 1);
    // The screen's export context was left too.
    EXPECT_FALSE(exporter->topmostExportingProjectObjectOfClass<QBTFragment>());
    EXPECT_FALSE(screen->inExport());
}

TEST_F(FragmentWriterAndroid, AnUnreadableTemplateOrAFailedWriteAnswersNo)
{
    auto screen = addScreen(QStringLiteral("Home"));
    auto element = widgetElement(QStringLiteral("Plain"), QStringLiteral("View"));
    screen->place(element);
    // An empty resource folder makes the layout-utilities template unreadable. The write answers
    // false, names the template in the error and writes no layout.
    QTemporaryDir emptyResources;
    QBTAppExporter_AndroidZavira::Environment environment = exporter->environment();
    environment.resourceFolder = emptyResources.path();
    exporter->setEnvironment(environment);
    ZWLogCapture log;
    ZWError error;
    EXPECT_FALSE(write(*screen, {element}, QStringLiteral("HomeFragment"), &error));
    EXPECT_TRUE(error.description.contains(QLatin1String("android_fragment_layout_utils_java"))) << error.description.toStdString();
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("res/layout/fragment_home.xml"))));

    environment.resourceFolder = QStringLiteral(PLINTH_RESOURCE_DIR);
    exporter->setEnvironment(environment);
    // A plain file named res stands where the layout folder must be created, so writing the layout
    // fails and the error names the file.
    QFile blocker(out.filePath(QStringLiteral("res")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the layout folder belongs
    blocker.close();
    error = ZWError();
    EXPECT_FALSE(write(*screen, {element}, QStringLiteral("HomeFragment"), &error));
    EXPECT_TRUE(error.description.contains(QLatin1String("fragment_home.xml"))) << error.description.toStdString();
}

TEST_F(FragmentWriterAndroid, TheExporterHandsOutTheWriter)
{
    // The exporter's factory gives the Android fragment writer.
    auto writer = exporter->makeAndroidFragmentWriter();
    EXPECT_TRUE(dynamic_cast<QBTFragmentWriter_Android*>(writer.get()));
}

} // namespace
