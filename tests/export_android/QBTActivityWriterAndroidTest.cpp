/*
 * Tests how the Android exporter names activities and layouts, picks drawer menus, and writes
 * activity Java and layout XML. The naming tests call QBTAppExporter_AndroidZavira and
 * QBTActivityWriter_Android directly, with no run. The other tests build screens in an
 * AndroidExportFixture, run the whole export, read the written files back by path and then build
 * the project with the Android tools. Screens made through addActivityScreen ask for an activity
 * during their own export, so an activity exists only for screens that are exported. Checks that
 * must happen in the middle of a run go in a screen's onExport hook, which is called while that
 * screen is being written.
 */
#include "AndroidScreenTestDoubles.h"
#include "PlinthOracles.h"
#include "QBTActivityWriter_Android.h"
#include "QBTAppPatchRootNode.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTPagingFragmentWriter_Android.h"
#include "ZWLog.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads back the generated Java source of the named activity class from the fixture's Java source
// folder; "HomeActivity" reads HomeActivity.java there.
QString activityJava(const AndroidExportFixture& fixture, const QString& activity)
{
    return fixture.text(fixture.javaFolder() + activity + QStringLiteral(".java"));
}

// The name must include its .xml extension, as in "activity_home.xml".
QString layout(const AndroidExportFixture& fixture, const QString& name)
{
    return fixture.text(QStringLiteral("app/src/main/res/layout/") + name);
}

// AndroidTestWriteActivityOnExport makes the screen write an activity when it is exported, so
// these tests see an activity class and layout for it.
std::shared_ptr<AndroidTestScreen> addActivityScreen(AndroidExportFixture& fixture, const QString& name)
{
    auto screen = fixture.addScreen(name);
    AndroidTestWriteActivityOnExport(screen);
    return screen;
}

} // namespace

TEST(AndroidActivityNames, ActivityAndLayoutNamesComeFromTheFragmentClass)
{
    QBTAppExporter_AndroidZavira exporter;
    const struct {
        const char* fragmentClass;
        const char* activity;
        const char* underscored;
    } cases[] = {
        {"HomeFragment", "HomeActivity", "home"},
        {"MainScreenFragment", "MainScreenActivity", "main_screen"},
        // The last "Fragment" and what follows it.
        {"FragmentListFragmentB", "FragmentListActivity", "fragment_list"},
        {"Plain", "Plain", "plain"},
    };
    // The exporter's maps are keyed by the screen's address, and a freed screen's address could be
    // reused by the next one and look already named or written.
    QList<std::shared_ptr<QBTMenuFragment>> screens; // kept, so that no two share an address
    for (const auto& c : cases) {
        auto screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Screen"));
        screens.append(screen);
        exporter.fragmentClassNamesMap().insert(screen.get(), QString::fromLatin1(c.fragmentClass));
        // The cast selects the TBNNode overload. The cases show that the last "Fragment" and
        // anything after it become "Activity", and a class without "Fragment" is used as it
        // stands.
        const QString activity = exporter.activityClassNameForFragment(static_cast<const TBNNode*>(screen.get()));
        EXPECT_EQ(activity, QString::fromLatin1(c.activity)) << c.fragmentClass;
        // The underscored form drops "Activity", splits at each capital and lowercases, so
        // "MainScreenActivity" gives "main_screen".
        EXPECT_EQ(QBTActivityWriter_Android::_classNameUnderscored(activity), QString::fromLatin1(c.underscored));
        // A name counts as written only once fragmentUsesAndroidActivity records it; before that
        // the lookup returns a null string.
        EXPECT_TRUE(exporter.activityClassNameForWrittenFragment(screen.get()).isNull());
        exporter.fragmentUsesAndroidActivity(screen.get(), activity);
        EXPECT_EQ(exporter.activityClassNameForWrittenFragment(screen.get()), activity);
    }
    // A null node has no fragment class, so it has no activity name either.
    EXPECT_TRUE(exporter.activityClassNameForFragment(static_cast<const TBNNode*>(nullptr)).isNull());
}

TEST(AndroidActivityNames, DrawerWidthsAndIdentifiers)
{
    const struct {
        double points;
        const char* width;
    } cases[] = {{270, "600.0dp"}, {0, "0.0dp"}, {100, "222.0dp"}, {121.5, "270.0dp"}};
    for (const auto& c : cases) {
        QBTMenuFragment drawer(QStringLiteral("Side Menu 2"));
        drawer.setContentSizeInPoints(QSizeF(c.points, 100));
        EXPECT_EQ(QBTActivityWriter_Android::drawerWidth(drawer), QString::fromLatin1(c.width)) << c.points;
        // The identifier does not depend on width: the screen name is lowercased with spaces as
        // underscores, so "Side Menu 2" gives "side_menu_2".
        EXPECT_EQ(QBTActivityWriter_Android::drawerIdentifier(drawer), QStringLiteral("side_menu_2"));
    }
}

TEST(AndroidActivityNames, DrawersAreTheMenuScreensShownOnTapOrLongPress)
{
    auto screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Main"));
    auto drawer = std::make_shared<QBTMenuFragment>(QStringLiteral("Drawer"));
    auto other = std::make_shared<QBTMenuFragment>(QStringLiteral("Other"));
    auto tap = AndroidTestAddElement(*screen, QStringLiteral("tap"));
    AndroidTestAddStep(*tap, QBTTouchInteractionTap, QBTInteractEventActionShowHide, drawer);
    auto press = AndroidTestAddElement(*screen, QStringLiteral("press"));
    AndroidTestAddStep(*press, QBTTouchInteractionLongPress, QBTInteractEventActionShowHide, drawer);
    // The long press targets two menu screens, so one element can add more than one drawer.
    AndroidTestAddStep(*press, QBTTouchInteractionLongPress, QBTInteractEventActionShowHide, other);
    // Showing an element, going to a menu screen, or a kind of touch not enabled adds nothing.
    auto shows = AndroidTestAddElement(*screen, QStringLiteral("shows element"));
    AndroidTestAddStep(*shows, QBTTouchInteractionTap, QBTInteractEventActionShowHide, tap);
    AndroidTestAddStep(*shows, QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, other);
    auto disabled = AndroidTestAddElement(*screen, QStringLiteral("disabled"));
    AndroidTestAddStep(*disabled, QBTTouchInteractionTap, QBTInteractEventActionShowHide, other);
    // With no interaction enabled, this element's show step is ignored even though it targets a
    // menu screen.
    disabled->setEnabledInteractions(0);

    QBTAppExporter_AndroidZavira exporter;
    // Each targeted menu screen appears once, in the order it is first targeted: drawer from the
    // tap (the long press adds nothing more for it), then other.
    const QList<TBNNodePtr> drawers = exporter.collectDrawerMenusTargetedInFragment(screen.get());
    ASSERT_EQ(drawers.size(), 2);
    EXPECT_EQ(drawers[0], drawer);
    EXPECT_EQ(drawers[1], other);
}

// A project of a first screen that hides the status bar, a drawer opened twice from a main screen, and a
// tab bar: every activity and layout passes aapt and javac, with the names, titles and classes expected.
TEST(AndroidActivities, PlainDrawerAndTabBarActivitiesBuild)
{
    AndroidExportFixture fixture;
    auto drawer = addActivityScreen(fixture, QStringLiteral("Side Menu"));
    drawer->setMenuFormat(QBTMenuFormatDrawer);
    // A 270-point drawer, which the main layout shows as 600.0dp wide.
    drawer->setContentSizeInPoints(QSizeF(270, 500));
    auto home = addActivityScreen(fixture, QStringLiteral("Home"));
    home->setDisablesStatusBar(true);
    fixture.setFirstLaunchNode(home);
    // The quotes in this name test how the title is escaped in strings.xml.
    auto main = addActivityScreen(fixture, QStringLiteral("Main \"Screen\""));
    AndroidTestAddStep(*AndroidTestAddElement(*main, QStringLiteral("menu")), QBTTouchInteractionTap,
                       QBTInteractEventActionShowHide, drawer);
    AndroidTestAddStep(*AndroidTestAddElement(*main, QStringLiteral("hold")), QBTTouchInteractionLongPress,
                       QBTInteractEventActionShowHide, drawer);
    auto feed = addActivityScreen(fixture, QStringLiteral("Feed"));
    auto tabs = addActivityScreen(fixture, QStringLiteral("Tabs"));
    tabs->setMenuFormat(QBTMenuFormatTabBar);
    // About opens nothing, so the tab bar takes its title from News, the first tab with a target.
    auto unlinked = AndroidTestAddElement<AndroidTestTabButton>(*tabs, QStringLiteral("About"));
    auto linked = AndroidTestAddElement<AndroidTestTabButton>(*tabs, QStringLiteral("News"));
    AndroidTestAddStep(*linked, QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, feed);
    ASSERT_TRUE(fixture.run());

    // names and titles
    EXPECT_FALSE(layout(fixture, "activity_home.xml").isEmpty());
    const QString strings = fixture.text("app/src/main/res/values/strings.xml");
    EXPECT_TRUE(strings.contains("<string name=\"home_title\">Home</string>"));
    // The quote is escaped twice: a backslash for Android string resources, then &quot; for XML.
    EXPECT_TRUE(strings.contains("<string name=\"main_screen_title\">Main \\&quot;Screen\\&quot;</string>")) << strings.toStdString();
    EXPECT_TRUE(activityJava(fixture, "HomeActivity").contains("setTitle(getString(R.string.home_title));"));
    // A tab bar is titled after the screen its first linked tab opens.
    EXPECT_TRUE(activityJava(fixture, "TabsActivity").contains("setTitle(getString(R.string.feed_title));"));

    // superclasses
    EXPECT_TRUE(activityJava(fixture, "HomeActivity").contains("public class HomeActivity extends Activity {"));
    EXPECT_TRUE(activityJava(fixture, "TabsActivity")
                    .contains("public class TabsActivity extends android.support.v7.app.AppCompatActivity {"));

    // start code and status bar: only the first-launch screen's activity
    const QString homeJava = activityJava(fixture, "HomeActivity");
    EXPECT_TRUE(homeJava.contains("        // This is the app's first launch activity.\n"));
    EXPECT_TRUE(homeJava.contains("        getWindow().addFlags(WindowManager.LayoutParams.FLAG_FULLSCREEN|\n"));
    EXPECT_FALSE(activityJava(fixture, "FeedActivity").contains("first launch"));
    EXPECT_FALSE(activityJava(fixture, "FeedActivity").contains("getWindow()"));

    // one drawer, opened by a tap and a long press; no start code in a drawer activity
    const QString mainLayout = layout(fixture, "activity_main_screen.xml");
    // The drawer is tapped and also long-pressed, yet it gets exactly one container in the layout
    // and one fragment transaction in the Java.
    EXPECT_EQ(mainLayout.count("android:id=\"@+id/drawer_side_menu\""), 1) << mainLayout.toStdString();
    EXPECT_TRUE(mainLayout.contains("android:layout_width=\"600.0dp\""));
    const QString mainJava = activityJava(fixture, "MainScreenActivity");
    EXPECT_EQ(mainJava.count(".replace(R.id.drawer_side_menu, new SideMenuFragment())"), 1) << mainJava.toStdString();
    EXPECT_FALSE(mainJava.contains("onStart"));
    EXPECT_FALSE(layout(fixture, "activity_side_menu.xml").contains("DrawerLayout"));

    QTemporaryDir work;
    EXPECT_TRUE(PlinthXMLIsWellFormed(mainLayout.toUtf8()));
    // Builds the exported project in a scratch folder, which QTemporaryDir removes when the test
    // ends.
    EXPECT_TRUE(AndroidTestProjectBuilds(fixture, work.path()));
}

TEST(AndroidActivities, ADrawerWithoutAWrittenClassIsLeftOutWithAWarning)
{
    AndroidExportFixture fixture;
    auto drawer = addActivityScreen(fixture, QStringLiteral("Drawer"));
    drawer->setMenuFormat(QBTMenuFormatDrawer);
    // Not exportable means the drawer has no written fragment class for the main activity to
    // create.
    drawer->exportable = false;
    auto main = addActivityScreen(fixture, QStringLiteral("Main"));
    AndroidTestAddStep(*AndroidTestAddElement(*main, QStringLiteral("menu")), QBTTouchInteractionTap,
                       QBTInteractEventActionShowHide, drawer);
    ASSERT_TRUE(fixture.run());
    const QString java = activityJava(fixture, "MainActivity");
    EXPECT_FALSE(java.contains("drawer_drawer"));
    // Catches a drawer being created with an empty class name.
    EXPECT_FALSE(java.contains("new ()"));
    EXPECT_FALSE(layout(fixture, "activity_main.xml").contains("drawer_drawer"));
    EXPECT_TRUE(fixture.exporter->warningsDuringWrite().join("\n").contains("The drawer 'Drawer' is left out"));
    QTemporaryDir work;
    EXPECT_TRUE(AndroidTestProjectBuilds(fixture, work.path()));
}

TEST(AndroidActivities, AMissingTemplateFailsTheWriters)
{
    AndroidExportFixture fixture;
    // The checks run inside the screen's export, so the exporter is in the middle of a run.
    // Pointing its templates at an empty folder makes every template lookup fail.
    addActivityScreen(fixture, QStringLiteral("Home"))->onExport = [](QBTAppExporter_AndroidZavira& exporter) {
        QTemporaryDir empty;
        exporter.setTemplatesFolder(empty.path());
        QBTActivityWriter_Android writer;
        ZWError error;
        EXPECT_FALSE(writer.exportAndroidActivityNamed("HomeActivity", "HomeFragment", &exporter, &error));
        EXPECT_EQ(error.code, kQBTAppExportTemplateError);
        EXPECT_FALSE(writer.exportDrawerActivityNamed("HomeActivity", "HomeFragment", {}, &exporter, &error));
        EXPECT_EQ(error.code, kQBTAppExportTemplateError);
        // Cleared, so the paging writer's error code can only come from its own failure and not
        // from the calls before it.
        error = ZWError();
        EXPECT_FALSE(QBTPagingFragmentWriter_Android().exportFragmentDescs({}, "PagesFragment", nullptr, nullptr,
                                                                           &exporter, &error));
        EXPECT_EQ(error.code, kQBTAppExportTemplateError);
    };
    // With the templates folder left empty, the whole run reports failure.
    EXPECT_FALSE(fixture.run());
}
