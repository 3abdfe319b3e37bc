/*
 * Tests the Android fragment behaviour writer on one shared sample project. SampleProject builds a
 * graph with a tab bar, plain screens, a drawer, a multi-page screen fed by a data sheet, and
 * slots for colours, page and text. Tests may change its graph before calling fixture.run(), then
 * check the warnings, build the project and compare or search the generated Java classes. A
 * separate test checks isNavigationRoot on a small graph of two screens.
 */
#include "AndroidScreenTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTFragmentBehaviourWriter_Android.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTScreenElements.h"
#include "QBTSequenceFragment.h"
#include "QBTSheetRow.h"
#include "QBTTrack.h"
#include "QBTAppPatch.h"
#include "ZWLog.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The sample project: a tab bar "Home" (the first screen, opening its third tab) whose tabs go to "Feed"
// (with an icon), "Gallery" and "Info"; the tab bar takes its colour from a slot. "Gallery" is a
// multi-page screen made from the sheet "Photos" with dots, a current-page slot, a navigation bar titled
// from the row and a way back. "Feed" opens the drawer "Side Menu" and shows a localized text and a text
// bound to a slot. The action bar's background colour comes from a slot too.
struct SampleProject {
    // The screens and elements are kept so that tests can change them after construction and
    // before the export runs.
    AndroidExportFixture fixture;
    QBTMenuFragmentPtr home, feed, info, drawer;
    QBTSequenceFragmentPtr gallery;
    QBTDataSheetNodePtr photos;
    std::shared_ptr<AndroidTestTextClip> greeting, status;

    SampleProject()
    {
        // Registers the test element types before any element is created.
        AndroidScreenTestRegisterTypes();
        auto& graph = *fixture.graph;
        // Adds a string-valued slot to the graph and returns it.
        auto slot = [&](const QString& name, const QString& value) {
            auto node = std::make_shared<QBTDataSlotNode>(name);
            node->setObjectValue(value);
            graph.addNode(node);
            return node;
        };
        auto tabColour = slot(QStringLiteral("tab colour"), QStringLiteral("#204060FF"));
        auto page = slot(QStringLiteral("page"), QStringLiteral("0"));
        auto statusSlot = slot(QStringLiteral("status \"now\""), QStringLiteral("ready"));
        // The colour slots hold hex strings, so the generated code reads colours from slots at run
        // time.
        graph.rootNode()->setPrimaryColorDataSlot(slot(QStringLiteral("accent"), QStringLiteral("#FF0000FF")));
        graph.rootNode()->setNavBarTitleColorDataSlot(slot(QStringLiteral("title colour"), QStringLiteral("#FFFFFFFF")));
        graph.localizationSheet()->setRuntimeLanguageDataSlot(slot(QStringLiteral("language"), QStringLiteral("en")));

        photos = std::make_shared<QBTDataSheetNode>(QStringLiteral("Photos"));
        photos->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{"title", "First"}}));
        photos->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{"title", "Second"}}));
        graph.addNode(photos);

        // The drawer gets its own content size.
        drawer = screen(QStringLiteral("Side Menu"), QBTMenuFormatDrawer);
        drawer->setContentSizeInPoints(QSizeF(270, 480));
        feed = screen(QStringLiteral("Feed"), QBTMenuFormatScreen);
        info = screen(QStringLiteral("Info"), QBTMenuFormatScreen);
        greeting = AndroidTestAddElement<AndroidTestTextClip>(*feed, QStringLiteral("greeting"));
        greeting->setLocalizationKey(QStringLiteral("hello"));
        status = AndroidTestAddElement<AndroidTestTextClip>(*feed, QStringLiteral("status"));
        // The status text is bound to the slot by name, including the quotes in that name.
        status->slotName = statusSlot->name();
        // Tapping the menu element shows or hides the drawer.
        AndroidTestAddStep(*AndroidTestAddElement(*feed, QStringLiteral("menu")), QBTTouchInteractionTap,
                           QBTInteractEventActionShowHide, drawer);

        gallery = std::make_shared<QBTSequenceFragment>(QStringLiteral("Gallery"));
        gallery->makeDefaultClipContainers();
        // Adds a caption track of text clips to the default clip containers.
        gallery->addClipContainer(QBTClipContainer::create<QBTTrack>(QStringLiteral("caption"),
                                                                     &AndroidTestTextClip::staticClassInfo()));
        gallery->setHasNavBar(true);
        gallery->setHasTitleInNavBar(true);
        gallery->setNavBarTitleDataLinkagePath(QStringLiteral("Title"));
        gallery->setAllowsBackNavigationInNavBar(true);
        // Pages are expanded from the rows of Photos, and the current page is kept in the page
        // slot.
        gallery->setSourceDataSheet(photos);
        gallery->setMakesAutoexpandingSequenceFromDataSheet(true);
        gallery->setCurrentPageDataSlot(page);
        graph.addNode(gallery);

        // Home is created after its target screens, because tab() adds buttons to home and points
        // them at those screens.
        home = screen(QStringLiteral("Home"), QBTMenuFormatTabBar);
        home->setUseDataSlotTabBarColor(true);
        home->setTabBarColorSourceDataSlot(tabColour);
        tab(QStringLiteral("Feed"), feed)->icon = PlinthTestIconPicture();
        tab(QStringLiteral("Gallery"), gallery);
        tab(QStringLiteral("Info"), info);
        fixture.setFirstLaunchNode(home);
        graph.rootNode()->setFirstLaunchTargetPageIdx(3);
    }

    QBTMenuFragmentPtr screen(const QString& name, quint64 format)
    {
        auto node = std::make_shared<QBTMenuFragment>(name);
        node->setMenuFormat(format);
        fixture.graph->addNode(node);
        return node;
    }

    // Requires home to be set. It adds a labelled tab button that goes to the target when tapped.
    std::shared_ptr<AndroidTestTabButton> tab(const QString& title, const ZWObjectPtr& target)
    {
        auto button = AndroidTestAddElement<AndroidTestTabButton>(*home, title + QStringLiteral(" tab"));
        button->label = PlinthTestLabelLayer(title);
        AndroidTestAddStep(*button, QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, target);
        return button;
    }

    QString java(const QString& className) const
    {
        return fixture.text(fixture.javaFolder() + className + QStringLiteral(".java"));
    }
};

std::string text(const QString& s)
{
    return s.toStdString();
}

} // namespace

TEST(AndroidFragmentBehaviour, TheSampleProjectBuildsAndMatchesItsGoldenClasses)
{
    SampleProject sample;
    ZWError error;
    // The error description is shown if the export fails.
    ASSERT_TRUE(sample.fixture.run(&error)) << text(error.description);
    EXPECT_TRUE(sample.fixture.exporter->warningsDuringWrite().isEmpty())
        << text(sample.fixture.exporter->warningsDuringWrite().join("\n"));

    QTemporaryDir work;
    // Builds the whole generated project before comparing classes.
    EXPECT_TRUE(AndroidTestProjectBuilds(sample.fixture, work.path()));
    for (const char* name : {"HomeFragment", "HomeActivity", "FeedFragment", "FeedActivity", "GalleryFragment",
                             "GalleryPageFragment", "GalleryActivity"}) {
        const QString java = sample.java(QString::fromLatin1(name));
        EXPECT_FALSE(java.isEmpty()) << name;
        // An empty result from the golden comparison means the file matches.
        EXPECT_EQ(text(PlinthCompareGolden(QStringLiteral("export_android/%1.java").arg(QString::fromLatin1(name)),
                                           java.toUtf8())),
                  "")
            << name;
    }
}

// The multi-page screen linked from a screen that can be navigated back to is no navigation root: its up
// arrow runs the custom back button's tap actions.
TEST(AndroidFragmentBehaviour, ACustomBackButtonRunsItsTapActions)
{
    SampleProject sample;
    // Album has a nav bar and links to Gallery, so Gallery can now be navigated back to from a
    // screen with a nav bar.
    auto album = std::make_shared<QBTSequenceFragment>(QStringLiteral("Album"));
    album->makeDefaultClipContainers();
    album->setHasNavBar(true);
    sample.fixture.graph->addNode(album);
    auto open = AndroidTestAddElement<AndroidTestTextClip>(*album, QStringLiteral("open"));
    AndroidTestAddStep(*open, QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, sample.gallery);

    sample.gallery->setUseCustomNavBarBackButton(true);
    sample.gallery->setHasNavBarButton(true);
    // A back button track exists only after the custom back button and nav bar button are enabled.
    const QBTClipContainerPtr backTrack = sample.gallery->navBarBackButtonTrack();
    ASSERT_TRUE(backTrack);
    QBTClipBaseElementPtr back = QBTElementOfClipContainer(backTrack);
    ASSERT_TRUE(back);
    AndroidTestAddStep(*back, QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, sample.info);
    // The button writes its icon itself; here a screen of the run puts one in its place.
    auto icons = sample.fixture.addScreen(QStringLiteral("Icons"));
    const QString png = sample.fixture.scratch.filePath(QStringLiteral("icon.png"));
    QImage(4, 4, QImage::Format_ARGB32).save(png);
    const qint64 tag = back->tag();
    const QBTClipBaseElementPtr navButton = QBTElementOfClipContainer(sample.gallery->navBarButtonTrack());
    ASSERT_TRUE(navButton);
    const qint64 navTag = navButton->tag();
    // The icons are named ButtonIcon plus the element tag. Sanitized, this gives the
    // button_icon<tag> drawables that the generated class refers to.
    icons->onExport = [png, tag, navTag](QBTAppExporter_AndroidZavira& exporter) {
        for (const qint64 t : {tag, navTag})
            exporter.writeImageAsset({{QStringLiteral("png_xhdpi"), png}},
                                     exporter.sanitizeAssetName(QStringLiteral("ButtonIcon%1").arg(t)), nullptr);
    };
    ZWError error;
    ASSERT_TRUE(sample.fixture.run(&error)) << text(error.description);

    const QString page = sample.java(QStringLiteral("GalleryPageFragment"));
    EXPECT_TRUE(page.contains("actionBar.setDisplayHomeAsUpEnabled(true);\n"
                              "        actionBar.setHomeAsUpIndicator(R.drawable.button_icon" + QString::number(tag) + ");\n"))
        << text(page);
    EXPECT_TRUE(page.contains("public boolean onOptionsItemSelected(MenuItem item) {"));
    EXPECT_TRUE(page.contains("item.setIcon(R.drawable.button_icon" + QString::number(navTag) + ");"));
    EXPECT_TRUE(page.contains("private MenuItem.OnMenuItemClickListener mNavBarButtonClickListener;"));
    // Within the home case, the jump to InfoActivity must come before return false, which shows
    // the back button's tap action runs.
    const qsizetype home = page.indexOf("case android.R.id.home:");
    ASSERT_GE(home, 0);
    EXPECT_LT(page.indexOf("InfoActivity.class", home), page.indexOf("return false;", home)) << text(page);
    QTemporaryDir work;
    EXPECT_TRUE(AndroidTestProjectBuilds(sample.fixture, work.path()));
}

TEST(AndroidFragmentBehaviour, NavigationRoots)
{
    // From links to To by a tap. The checks below change only the nav bar flags, the back
    // navigation flag and the custom back button flag.
    auto from = std::make_shared<QBTSequenceFragment>(QStringLiteral("From"));
    from->makeDefaultClipContainers();
    auto to = std::make_shared<QBTSequenceFragment>(QStringLiteral("To"));
    to->makeDefaultClipContainers();
    to->setHasNavBar(true);
    // isNavigationRoot looks at the screens that link to To, so both nodes must be in one graph.
    QBTAppPatchPtr graph = QBTAppPatch::makeNewProjectGraph(nullptr);
    graph->addNode(from);
    graph->addNode(to);
    AndroidTestAddStep(*AndroidTestAddElement(*from, QStringLiteral("go")), QBTTouchInteractionTap,
                       QBTInteractEventActionGoToTarget, to);

    // Not allowing back navigation: a root.
    EXPECT_TRUE(QBTFragmentBehaviourWriter_Android::isNavigationRoot(*to));
    // Allowing it, but linked only from a screen that cannot be navigated back to: still a root.
    to->setAllowsBackNavigationInNavBar(true);
    EXPECT_TRUE(QBTFragmentBehaviourWriter_Android::isNavigationRoot(*to));
    // Linked from one that can.
    from->setHasNavBar(true);
    EXPECT_FALSE(QBTFragmentBehaviourWriter_Android::isNavigationRoot(*to));
    // A custom back button never is one.
    from->setHasNavBar(false);
    to->setUseCustomNavBarBackButton(true);
    EXPECT_FALSE(QBTFragmentBehaviourWriter_Android::isNavigationRoot(*to));
}
