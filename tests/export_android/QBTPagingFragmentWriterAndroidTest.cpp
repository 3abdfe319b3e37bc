/*
 * Tests the Android paging-fragment writer by driving it from two export fixtures: a tab-bar
 * screen and a two-page sequence. Each fixture installs an onExport hook that calls
 * exportFragmentDescs while fixture.run() exports the project. Each test configures the fixture,
 * runs it, and then inspects the output: the generated Java and layout XML, gradle, drawables,
 * captured log, warnings, and in some tests a full project build. The hooks capture `this` and
 * read fixture fields only when run() fires, so anything set after construction but before run()
 * still reaches the writer.
 */
#include "AndroidScreenTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTPagingFragmentWriter_Android.h"
#include "QBTScreenElements.h"
#include "QBTSequenceFragment.h"
#include "QBTSequenceNavClip.h"
#include "QBTSingleClipContainer.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"

#include <QDir>
#include <QLocale>
#include <QFileInfo>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

namespace {

// Builds one fragment description per tab. The class name is the target screen's name plus
// "Fragment" (Feed becomes FeedFragment), and the title is the screen name escaped for Java
// source. The target and button are wrapped as ZWObjectPtr so they fit in the QVariant map.
QBTAndroidFragmentDesc tabRecord(const std::shared_ptr<AndroidTestScreen>& target,
                                 const std::shared_ptr<AndroidTestTabButton>& button)
{
    return {{QStringLiteral("className"), target->name() + QStringLiteral("Fragment")},
            {QStringLiteral("targetInProject"), QVariant::fromValue<ZWObjectPtr>(target)},
            {QStringLiteral("tabButton"), QVariant::fromValue<ZWObjectPtr>(button)},
            {QStringLiteral("title"), QBTAppExporter::escapeStringForSourceCode(target->name())}};
}

// A tab bar "Tabs" (the first screen) with three tabs: Feed (text and icon), Info (text, custom colour) and
// More (neither), writing itself as a paging fragment.
struct TabBarFixture {
    AndroidExportFixture fixture;
    std::shared_ptr<AndroidTestScreen> tabs;
    std::shared_ptr<AndroidTestTabButton> feedTab, infoTab, moreTab;
    // Kept in tab order Feed, Info, More; the generated switch cases and tab contents follow this
    // order.
    QList<QBTAndroidFragmentDesc> records;

    TabBarFixture()
    {
        auto feed = fixture.addScreen(QStringLiteral("Feed"));
        auto info = fixture.addScreen(QStringLiteral("Info"));
        auto more = fixture.addScreen(QStringLiteral("More"));
        tabs = fixture.addScreen(QStringLiteral("Tabs"));
        tabs->setMenuFormat(QBTMenuFormatTabBar);
        fixture.setFirstLaunchNode(tabs);
        feedTab = AndroidTestAddElement<AndroidTestTabButton>(*tabs, QStringLiteral("feed tab"));
        feedTab->label = PlinthTestLabelLayer(QStringLiteral("Feed \"new\""));
        feedTab->icon = PlinthTestIconPicture();
        infoTab = AndroidTestAddElement<AndroidTestTabButton>(*tabs, QStringLiteral("info tab"));
        infoTab->label = PlinthTestLabelLayer(QStringLiteral("Info"));
        infoTab->custom = ZWColor::colorWithRGBA_sRGB(0.25, 0.5, 0.75, 1);
        moreTab = AndroidTestAddElement<AndroidTestTabButton>(*tabs, QStringLiteral("more tab"));
        records = {tabRecord(feed, feedTab), tabRecord(info, infoTab), tabRecord(more, moreTab)};
        // A weak pointer is needed because the lambda is stored on tabs itself; capturing the
        // shared_ptr would make the screen own itself and never be freed.
        std::weak_ptr<AndroidTestScreen> weak = tabs;
        // The lambda also captures `this`, so the fixture must stay where it was constructed and
        // never be copied or moved. It runs once per fixture.run(), and the locale test relies on
        // that to export twice.
        tabs->onExport = [this, weak](QBTAppExporter_AndroidZavira& exporter) {
            QBTPagingFragmentWriter_Android writer;
            ZWError error;
            // The tab bar takes no data sheet, hence the nullptr.
            EXPECT_TRUE(writer.exportFragmentDescs(records, QStringLiteral("TabsFragment"), nullptr, weak.lock().get(),
                                                   &exporter, &error))
                << error.description.toStdString();
        };
    }

    // Only meaningful after run() has written the file.
    QString java() const { return fixture.text(fixture.javaFolder() + QStringLiteral("TabsFragment.java")); }
};

} // namespace

TEST(AndroidPagingFragment, TabBarFromADataSlotColourBuildsAndStartsOnTheChosenTab)
{
    TabBarFixture bar;
    // The quotes in the slot name check escaping: the Java must compare against "tab \"colour\"".
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("tab \"colour\""));
    // Stored as RRGGBBAA; the expected drawable 0xff336699 shows the alpha moved to the front as
    // ARGB.
    slot->setObjectValue(QStringLiteral("#336699FF"));
    bar.fixture.graph->addNode(slot);
    bar.tabs->setUseDataSlotTabBarColor(true);
    bar.tabs->setTabBarColorSourceDataSlot(slot);
    // The test expects this index to come out as mViewPager.setCurrentItem(2) with the title
    // "Info".
    bar.fixture.graph->rootNode()->setFirstLaunchTargetPageIdx(3);
    // Must exist before run() to record the warning, which appears because this fixture adds no
    // 'background shape' element.
    ZWLogCapture log;
    ASSERT_TRUE(bar.fixture.run());

    const QString java = bar.java();
    // the slot's design-time colour, then its listener
    EXPECT_TRUE(java.contains("actionBar.setStackedBackgroundDrawable(new ColorDrawable(0xff336699));")) << java.toStdString();
    EXPECT_TRUE(java.contains("if (name.equals(\"tab \\\"colour\\\"\")) {"));
    EXPECT_TRUE(java.contains("AppData.removeListener(mDataSlotChangeListener);"));
    // tab contents
    EXPECT_TRUE(java.contains("text = \"Feed \\\"new\\\"\";"));
    EXPECT_TRUE(java.contains("icon = ContextCompat.getDrawable(context, R.drawable.tabs_fragment_tab_icon0);"));
    // Only Feed has an icon, so exactly one drawable is loaded.
    EXPECT_EQ(java.count("icon = ContextCompat.getDrawable"), 1);
    // Info's custom colour (0.25, 0.5, 0.75) times 255 is 63.75, 127.5 and 191.25, which are
    // truncated to 63, 127 and 191.
    EXPECT_TRUE(java.contains("selectedColor = Color.argb(255, 63, 127, 191);"));
    EXPECT_TRUE(java.contains("            case 2:\n                selectedColor = "));
    EXPECT_TRUE(java.contains("int color = selected ? selectedColor : Color.argb(127, 0, 0, 0);"));
    // the launcher opens the third tab
    EXPECT_TRUE(java.contains("// Default page when the app starts.\n                mViewPager.setCurrentItem(2);"))
        << java.toStdString();
    EXPECT_TRUE(java.contains("getActivity().setTitle(\"Info\");"));
    EXPECT_TRUE(QFileInfo::exists(bar.fixture.projectPath + "/app/src/main/res/drawable-xhdpi/tabs_fragment_tab_icon0.png"));
    EXPECT_TRUE(bar.fixture.text("app/build.gradle").contains("com.android.support:support-v13"));
    EXPECT_TRUE(log.contains("'background shape' not found for tab bar color exporting"));
    const QString layout = bar.fixture.text("app/src/main/res/layout/fragment_tabs.xml");
    EXPECT_TRUE(layout.contains("android:id=\"@+id/tabs_viewpager\""));
    // A tab bar pages by tabs, so its layout gets no page indicator.
    EXPECT_FALSE(layout.contains("PageIndicatorView"));

    QTemporaryDir work;
    // Compiles the exported project in a scratch folder, so any Java the string checks miss still
    // has to build.
    EXPECT_TRUE(AndroidTestProjectBuilds(bar.fixture, work.path()));
}

TEST(AndroidPagingFragment, TabBarColourRules)
{
    // Each row gives the tab-bar colour setup and whether a stacked background drawable and a
    // data-slot listener are expected.
    const struct {
        const char* name;
        quint64 colorType;
        bool primarySlot;
        bool custom;
        bool stacked;
        bool listener;
    } cases[] = {
        // The primary colour (type 2) comes only from its slot at run time.
        {"primary from slot", 2, true, false, false, true},
        {"highlight", 1, false, false, true, false},
        {"custom wins", 2, true, true, true, false},
    };
    for (const auto& c : cases) {
        TabBarFixture bar;
        // Supplies the element whose absence the first test's log reports.
        auto background = AndroidTestAddElement(*bar.tabs, QStringLiteral("background shape"));
        bar.tabs->setTabBarColorType(c.colorType);
        if (c.primarySlot) {
            auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("primary"));
            bar.fixture.graph->addNode(slot);
            bar.fixture.graph->rootNode()->setPrimaryColorDataSlot(slot);
        }
        if (c.custom) {
            bar.tabs->setUseCustomTabBarColor(true);
            bar.tabs->setCustomTabBarColor(ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
        }
        ASSERT_TRUE(bar.fixture.run()) << c.name;
        const QString java = bar.java();
        // The primary-from-slot case writes no design-time drawable and only the listener; a
        // custom colour suppresses the listener.
        EXPECT_EQ(java.contains("setStackedBackgroundDrawable(new ColorDrawable(0x"), c.stacked) << c.name;
        EXPECT_EQ(java.contains("mDataSlotChangeListener = new AppData.IDataSlotChangeListener()"), c.listener) << c.name;
        if (c.custom) {
            // Custom red (1, 0, 0, 1) becomes the ARGB literal 0xffff0000.
            EXPECT_TRUE(java.contains("new ColorDrawable(0xffff0000)")) << c.name;
        }
    }
}

TEST(AndroidPagingFragment, ATabIconThatCannotBeWrittenLeavesTheTabWithText)
{
    TabBarFixture bar;
    // No temporary folder can be made for the picture.
    const QString blocker = bar.fixture.scratch.filePath(QStringLiteral("blocker"));
    // A plain file sits where the base folder is expected, so no folder can be created beneath it.
    PlinthAndroidTestWriteFile(blocker, "a file, not a folder");
    const QString oldRoot = ZWPlatformFolders::baseFolderOverride();
    ZWPlatformFolders::setBaseFolderOverride(blocker);
    const bool ran = bar.fixture.run();
    // Restored before ASSERT_TRUE, because a failing assert returns early and would otherwise
    // leave the override set for later tests.
    ZWPlatformFolders::setBaseFolderOverride(oldRoot);
    ASSERT_TRUE(ran);
    // The export still succeeds; only the icon reference is dropped, and the warning names the
    // tab.
    EXPECT_FALSE(bar.java().contains("R.drawable.tabs_fragment_tab_icon0"));
    EXPECT_TRUE(bar.fixture.exporter->warningsDuringWrite().join("\n").contains("The icon of the tab 'feed tab'"));
}

namespace {

// A multi-page screen written as a paging fragment by a screen of the run; the pages class has the
// data-sheet methods the page fragments get.
struct PagesFixture {
    AndroidExportFixture fixture;
    // The sequence named Gallery is written as GalleryFragment with a fragment_gallery layout.
    QBTSequenceFragmentPtr pages = std::make_shared<QBTSequenceFragment>(QStringLiteral("Gallery"));
    QBTDataSheetNodePtr sheet;
    // Null unless a test sets it before run(); the hook passes it to the writer only when the
    // export fires.
    TBNNodePtr sheetForWriter;

    PagesFixture()
    {
        pages->makeDefaultClipContainers();
        auto host = fixture.addScreen(QStringLiteral("Host"));
        host->onExport = [this](QBTAppExporter_AndroidZavira& exporter) {
            // Writes a minimal page class with takeValuesFromDataSheet, so the generated
            // GalleryPageFragmentImpl subclass has something to extend and the project can build.
            exporter.writeSourceCode(QStringLiteral("package com.example.MyApp;\n\npublic class GalleryPageFragment extends "
                                                    "android.app.Fragment {\n    public void takeValuesFromDataSheet(DataSheet "
                                                    "sheet, int row) {\n    }\n}\n"),
                                     exporter.javaSourcesExportPath() + QStringLiteral("/GalleryPageFragment.java"), nullptr);
            // Puts the PageIndicatorView class the paging layout refers to into the project.
            exporter.addAndroidUtilClassDependency(QStringLiteral("PageIndicatorView"));
            // Two records with the same class give two pages. The indicator test expects a count
            // of 2 and a case 1 returning GalleryPageFragment, and the sheet test expects a single
            // Impl class despite the duplicate.
            const QList<QBTAndroidFragmentDesc> records = {
                {{QStringLiteral("className"), QStringLiteral("GalleryPageFragment")}},
                {{QStringLiteral("className"), QStringLiteral("GalleryPageFragment")}}};
            ZWError error;
            EXPECT_TRUE(QBTPagingFragmentWriter_Android().exportFragmentDescs(records, QStringLiteral("GalleryFragment"),
                                                                              sheetForWriter, pages.get(), &exporter, &error))
                << error.description.toStdString();
        };
    }

    QString java() const { return fixture.text(fixture.javaFolder() + QStringLiteral("GalleryFragment.java")); }
};

} // namespace

TEST(AndroidPagingFragment, PagesFromASheetWithDotsAndACurrentPageSlotBuild)
{
    PagesFixture pages;
    // The sheet name Photos appears in the Java as AppData.photosDataSheet, and the page count is
    // taken from its rows.
    pages.sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Photos"));
    pages.fixture.graph->addNode(pages.sheet);
    pages.sheetForWriter = pages.sheet;
    pages.pages->setSourceDataSheet(pages.sheet);
    pages.pages->setMakesAutoexpandingSequenceFromDataSheet(true);
    auto current = std::make_shared<QBTDataSlotNode>(QStringLiteral("page"));
    pages.fixture.graph->addNode(current);
    // The slot named page is written as AppData.dataSlot_page and updated with the index of the
    // page being shown.
    pages.pages->setCurrentPageDataSlot(current);
    ASSERT_TRUE(pages.fixture.run());

    const QString java = pages.java();
    EXPECT_TRUE(java.contains("return AppData.photosDataSheet.getRows().size();")) << java.toStdString();
    EXPECT_EQ(java.count("public static class GalleryPageFragmentImpl extends GalleryPageFragment {"), 1);
    EXPECT_TRUE(java.contains("mPageIndicatorView.setType(PageIndicatorView.Type.DOTS);"));
    EXPECT_TRUE(java.contains("AppData.photosDataSheet.addListener(mDataSheetChangeListener);"));
    EXPECT_TRUE(java.contains("AppData.dataSlot_page = Integer.toString(i);"));
    EXPECT_TRUE(java.contains("updateCurrentPageFromDataSlot();"));
    const QString layout = pages.fixture.text("app/src/main/res/layout/fragment_gallery.xml");
    EXPECT_TRUE(layout.contains("<com.example.MyApp.PageIndicatorView\n        android:id=\"@+id/gallery_pageindicator\""));
    QTemporaryDir work;
    EXPECT_TRUE(AndroidTestProjectBuilds(pages.fixture, work.path()));
}

TEST(AndroidPagingFragment, IndicatorTypesAndPagesWithoutASheet)
{
    const struct {
        quint64 navType;
        const char* type;
    } cases[] = {{0, "DOTS"}, {1, "NONE"}, {2, "TEXT"}, {7, "NONE"}};
    for (const auto& c : cases) {
        PagesFixture pages;
        // The page markers track must hold a QBTSequenceNavClip, or the cast yields null and the
        // assert stops the test.
        auto markers = std::dynamic_pointer_cast<QBTSequenceNavClip>(QBTElementOfClipContainer(pages.pages->pageMarkersTrack()));
        ASSERT_TRUE(markers);
        markers->setNavType(c.navType);
        ASSERT_TRUE(pages.fixture.run());
        const QString java = pages.java();
        EXPECT_TRUE(java.contains(QStringLiteral("PageIndicatorView.Type.%1);").arg(c.type))) << c.navType;
        EXPECT_TRUE(java.contains("            case 1:\n                return new GalleryPageFragment();\n"));
        EXPECT_TRUE(java.contains("return 2;"));
    }
}

TEST(AndroidPagingFragment, TwoRunsWriteTheSameBytesAlsoUnderACommaDecimalLocale)
{
    TabBarFixture bar;
    auto drawer = bar.fixture.addScreen(QStringLiteral("Drawer"));
    drawer->setMenuFormat(QBTMenuFormatDrawer);
    // The fractional width exercises decimal formatting, which the second run repeats under a
    // comma locale.
    drawer->setContentSizeInPoints(QSizeF(100.35, 400));
    auto main = bar.fixture.addScreen(QStringLiteral("Main"));
    AndroidTestWriteActivityOnExport(main);
    AndroidTestAddStep(*AndroidTestAddElement(*main, QStringLiteral("menu")), QBTTouchInteractionTap,
                       QBTInteractEventActionShowHide, drawer);
    bar.tabs->setUseCustomTabBarColor(true);
    // A half-transparent custom colour also puts an alpha value into the output.
    bar.tabs->setCustomTabBarColor(ZWColor::colorWithRGBA_sRGB(0.5, 0.25, 0.125, 0.5));
    ASSERT_TRUE(bar.fixture.run());
    const QMap<QString, QByteArray> first = bar.fixture.projectFiles();
    EXPECT_TRUE(bar.fixture.text("app/src/main/res/layout/activity_main.xml").contains("223.0dp"));

    // The name returned by setlocale may be overwritten by the next setlocale call, so it is
    // copied into a std::string first; "C" is used if no name comes back.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // If this locale is not installed, setlocale fails and the run keeps the current C locale,
    // although the Qt default still switches to German.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German));
    const bool ran = bar.fixture.run();
    // Both locales are restored before ASSERT_TRUE so an early return cannot leak them into later
    // tests.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(ran);
    const QMap<QString, QByteArray> second = bar.fixture.projectFiles();
    // The second run must produce the same set of files with byte-identical contents, so no number
    // may pick up a comma decimal separator.
    EXPECT_EQ(first.keys(), second.keys());
    for (auto it = first.begin(); it != first.end(); ++it)
        EXPECT_EQ(it.value(), second.value(it.key())) << it.key().toStdString();
}
