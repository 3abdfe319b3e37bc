// The canvas's view, snap and animation settings: what the user's defaults give a new canvas, what the
// buttons, check boxes and menu items switch, what is saved and what is redrawn, the automatic
// keyframing of the edited patch, and the drawing colours.

#include "CanvasTestHarness.h"
#include "EditorUserActions.h"
#include "PixelTestSupport.h"
#include "QBTCanvasVendrilView.h"
#include "QBTDocument.h"
#include "QBTMenuFragment.h"
#include "VivuColorPicker.h"
#include "VivuDocumentServices.h"
#include "VivuTiledPatch.h"
#include "ZWNotification.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpButton.h"
#include "ZWRunLoop.h"
#include "ZWSystemInfo.h"
#include "ZWUndoManager.h"
#include "ZWUserDefaults.h"
#include "ZWXSurfacePool.h"

#include <QAction>
#include <QCheckBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Key of the user-defaults dictionary that holds the three view flags, read back under the keys
// "grid", "screenGuides" and "triggeredElements".
const QString kViewFlags = QStringLiteral("QBTCanvasViewFlags");
// Key of the user-defaults dictionary that holds the two snap flags, read back under "grid" and
// "screenGuides".
const QString kSnapFlags = QStringLiteral("QBTCanvasSnapFlags");

// The tests read and write through the standard defaults, so what they see is what the canvas
// saved there.
ZWUserDefaults& defaults()
{
    return *ZWUserDefaults::standardUserDefaults();
}

// The canvas's saved settings are cleared before and after each test.
class CanvasDefaults : public ::testing::Test {
protected:
    // Clearing in both SetUp and TearDown means each test starts as on a first start and leaves
    // nothing behind for the next one.
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        // Each key a test writes, or expects the canvas to write, must be listed here, or a stored
        // value would carry over into the next test.
        for (const char* key : {"QBTCanvasViewFlags", "QBTCanvasSnapFlags", "CanvasColorPickerPrimaryColor",
                                "CanvasColorPickerSecondaryColor", "Vivu::Autokeyframe", "Vivu::Autopose"})
            defaults().removeObjectForKey(QString::fromLatin1(key));
    }
};

// Clicks at the middle of the button, so the press lands inside its bounds and goes through its
// normal click handling rather than a direct setChecked.
void click(QAbstractButton* button)
{
    EditorInput::click(button, QPointF(button->width() / 2.0, button->height() / 2.0));
}

// The five flags always in this order; the defaulted == compares every field, so a single
// EXPECT_EQ can check the model, the buttons and the saved state together.
struct Flags {
    bool grid, guides, triggered, snapGrid, snapGuides;
    bool operator==(const Flags&) const = default;
};

Flags flagsOf(QBTCanvasViewController& canvas)
{
    return {canvas.showGrid(), canvas.screenGuidesVisible(), canvas.showTriggeredClips(), canvas.snapToGrid(),
            canvas.snapToGuides()};
}

// Compared against flagsOf, this shows whether each button's checked state mirrors the
// controller's flag.
Flags buttonsOf(QBTCanvasViewController& canvas)
{
    return {canvas.showGridButton()->isChecked(), canvas.showGuidesButton()->isChecked(),
            canvas.showTriggeredClipsButton()->isChecked(), canvas.snapToGridButton()->isChecked(),
            canvas.snapToGuidesButton()->isChecked()};
}

// A missing dictionary becomes an empty map and a missing key reads as false, so a flag that was
// never saved counts as off here. For example, with no snap dictionary on file both snapGrid and
// snapGuides read false.
Flags savedFlags()
{
    const QVariantMap view = defaults().dictionaryForKey(kViewFlags).value_or(QVariantMap());
    const QVariantMap snap = defaults().dictionaryForKey(kSnapFlags).value_or(QVariantMap());
    return {view.value("grid").toBool(), view.value("screenGuides").toBool(), view.value("triggeredElements").toBool(),
            snap.value("grid").toBool(), snap.value("screenGuides").toBool()};
}

} // namespace

using QBTCanvasViewControllerSettings = CanvasDefaults;

// A missing dictionary falls back to the first-start values, but a present dictionary with a key
// left out reads that key as false. In "grid alone" the view dictionary names only grid, so guides
// and triggered come out false, and the snap values are taken as given.
TEST_F(QBTCanvasViewControllerSettings, ANewCanvasReadsBothFlagDictionariesBeforeSavingEither)
{
    struct Case {
        const char* what;
        std::optional<QVariantMap> view;
        std::optional<QVariantMap> snap;
        Flags expected;
    };
    const Case cases[] = {
        {"first start", std::nullopt, std::nullopt, {false, true, true, true, true}},
        {"view flags only", QVariantMap{{"grid", true}, {"screenGuides", true}, {"triggeredElements", false}}, std::nullopt,
         {true, true, false, true, true}},
        {"grid alone", QVariantMap{{"grid", true}}, QVariantMap{{"grid", false}, {"screenGuides", true}},
         {true, false, false, false, true}},
    };
    for (const Case& c : cases) {
        // The previous case's canvas saved both dictionaries, so without this they would leak into
        // the next case.
        clear();
        if (c.view)
            defaults().setObject(*c.view, kViewFlags);
        if (c.snap)
            defaults().setObject(*c.snap, kSnapFlags);
        // The harness is built after the defaults are written because the new canvas reads them
        // when it is created.
        CanvasTestHarness harness;
        EXPECT_EQ(flagsOf(harness.canvas()), c.expected) << c.what;
        EXPECT_EQ(buttonsOf(harness.canvas()), c.expected) << c.what;
        // Both dictionaries are on file.
        EXPECT_TRUE(defaults().dictionaryForKey(kViewFlags)) << c.what;
        EXPECT_TRUE(defaults().dictionaryForKey(kSnapFlags)) << c.what;
        // The saved values equal the expected ones, which shows the canvas wrote back what it
        // read, including first-start values for a dictionary that was absent.
        EXPECT_EQ(savedFlags(), c.expected) << c.what;
    }
}

TEST_F(QBTCanvasViewControllerSettings, ButtonsAndMenuItemsSwitchTheFlagsAndSaveThem)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    // Settles any deferred work from creating the canvas before the undo state is sampled.
    CanvasTestHarness::runEventLoop();
    ZWUndoManager* undo = harness.document().undoManager();
    // Recorded so the last check can show that none of the setting changes below registered an
    // undo step.
    const bool couldUndo = undo->canUndo();

    // The grid button to on.
    click(canvas.showGridButton());
    EXPECT_TRUE(canvas.showGrid());
    EXPECT_TRUE(savedFlags().grid);
    // The grid menu item showing on: off.
    QAction item(QStringLiteral("Show Grid"));
    item.setCheckable(true);
    item.setChecked(true);
    item.setProperty("tag", 401);
    canvas.toggleVisibleElementsAction(&item);
    EXPECT_FALSE(canvas.showGrid());
    EXPECT_FALSE(savedFlags().grid);
    // The menu path also updates the button, not just the flag and the saved value.
    EXPECT_FALSE(canvas.showGridButton()->isChecked());

    // The snap items and buttons; the flags reach the menu validation through the saved dictionary.
    QAction snapGuides;
    snapGuides.setCheckable(true);
    snapGuides.setChecked(true);
    snapGuides.setProperty("tag", 412);
    canvas.toggleSnapAction(&snapGuides);
    EXPECT_FALSE(canvas.snapToGuides());
    // Snap-to-grid starts on (the first-start value), so one click turns it off.
    click(canvas.snapToGridButton());
    EXPECT_FALSE(canvas.snapToGrid());
    // Grid is off through the menu item, guides and triggered keep their first-start on, and both
    // snaps are now off.
    EXPECT_EQ(savedFlags(), (Flags{false, true, true, false, false}));
    // A sender that names no flag still saves and asks for a render.
    QAction stray;
    stray.setProperty("tag", 999);
    // Removing the snap dictionary first proves the call below writes it again, since savedFlags
    // would otherwise read both snaps as false regardless.
    defaults().removeObjectForKey(kSnapFlags);
    canvas.toggleSnapAction(&stray);
    EXPECT_EQ(savedFlags(), (Flags{false, true, true, false, false}));
    EXPECT_TRUE(canvas.renderPending());

    // The auto-select and per-format boxes switch what they show; a screen load turns the override on.
    click(canvas.autoselectLayerCheckbox());
    EXPECT_FALSE(canvas.autoselectLayers());
    click(canvas.autocreateDeviceOverrideCheckbox());
    EXPECT_FALSE(canvas.autocreateDeviceOverrides());
    EXPECT_FALSE(canvas.autocreateDeviceOverrideCheckbox()->isChecked());
    // Reloading the screen sets the override option back on and checks its box.
    canvas._loadFragmentFromDoc();
    EXPECT_TRUE(canvas.autocreateDeviceOverrides());
    EXPECT_TRUE(canvas.autocreateDeviceOverrideCheckbox()->isChecked());
    EXPECT_EQ(undo->canUndo(), couldUndo) << "a setting registered an undo step";
}

TEST_F(QBTCanvasViewControllerSettings, TriggeredElementsDropThePatchCachesAndGuidesRedrawWithoutARender)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    // Polls the run loop in 20 ms slices until the reference clock has passed the time up to which
    // the canvas reports drawing as blocked, so the render below is not held back.
    while (ZWReferenceTimeGetCurrent() <= canvas.drawingBlockedUntilT())
        ZWRunLoop::runFor(0.02);
    const std::shared_ptr<VivuTiledPatch> patch = harness.screen().tiledPatch();
    // Without a patch and surface pool, the surface counts below would mean nothing.
    ASSERT_TRUE(patch && patch->surfacePool());
    canvas.renderNow(canvas.vendrilView());
    CanvasTestHarness::runEventLoop();
    const size_t held = patch->surfacePool()->surfaceCount();
    ASSERT_GT(held, 0u) << "the render left no surfaces to drop";
    // No render takes surfaces again meanwhile.
    harness.delegate.shouldRender = false;
    click(canvas.showGridButton());
    EXPECT_EQ(patch->surfacePool()->surfaceCount(), held) << "the grid dropped the caches";
    click(canvas.showTriggeredClipsButton());
    EXPECT_FALSE(canvas.showTriggeredClips());
    EXPECT_EQ(patch->surfacePool()->surfaceCount(), 0u);
    // The display mode the canvas reports for triggered clips once they are hidden.
    EXPECT_EQ(canvas.oscDisplayModeForTriggeredClips(), 2u);
    harness.delegate.shouldRender = true;

    CanvasTestHarness::runEventLoop();
    ASSERT_FALSE(canvas.renderPending());
    // Clearing the flag first means the true value checked below can only come from the guide
    // change.
    canvas.vendrilView()->setNeedsDisplay(false);
    canvas.setScreenGuidesVisible(false);
    EXPECT_FALSE(savedFlags().guides);
    EXPECT_FALSE(canvas.showGuidesButton()->isChecked());
    EXPECT_TRUE(canvas.vendrilView()->needsDisplay());
    EXPECT_FALSE(canvas.renderPending()) << "showing guides asked for a render";
}

TEST_F(QBTCanvasViewControllerSettings, TheAutokeyframeButtonFlipsThePatchOnceWithOneNotification)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    const std::shared_ptr<VivuTiledPatch> patch = harness.screen().tiledPatch();
    // The canvas must edit the screen's own patch; otherwise observing that patch would miss the
    // canvas's notifications.
    ASSERT_EQ(canvas.patch(), patch.get());
    QList<QVariantMap> posted;
    const ZWNotificationToken observation = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(patch.get()),
        [&](const ZWNotification& n) { posted.append(n.userInfo()); });
    // Reading the state first lets the test pass whichever way the patch starts.
    const bool before = patch->isAutokeyframingEnabled();
    click(canvas.autokeyframeButton());
    EXPECT_EQ(patch->isAutokeyframingEnabled(), !before);
    // The new state is saved as a plain bool under this key.
    EXPECT_EQ(defaults().objectForKey(QStringLiteral("Vivu::Autokeyframe")), QVariant(!before));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_TRUE(posted.first().value(QStringLiteral("animationPropertiesWereModified")).toBool());
    EXPECT_EQ(canvas.autokeyframeButton()->isChecked(), !before);
    // The shape tools bar switches posing; another sender only tells.
    canvas.toggleAutokeyframeAction(canvas.shapeToolsController());
    EXPECT_TRUE(patch->isAutoposingEnabled());
    EXPECT_EQ(defaults().objectForKey(QStringLiteral("Vivu::Autopose")), QVariant(true));
    QAction other;
    canvas.toggleAutokeyframeAction(&other);
    EXPECT_EQ(patch->isAutokeyframingEnabled(), !before);
    // Each of the two calls above still posted one modification notification: 1 + 2 = 3.
    EXPECT_EQ(posted.size(), 3);

    // The property pop-up: index 0 clears the mask, any other sets 1.
    ASSERT_TRUE(EditorUser::choosePopUpItem(canvas.autokeyframeAffectedPropsPopup(),
                                            canvas.autokeyframeAffectedPropsPopup()->menuModel().itemAt(2).title()));
    // Item 2 sets the mask to 1 and item 0 clears it, with one notification per choice, bringing
    // the total to 5.
    EXPECT_EQ(patch->autokeyframingPropertyMask(), 1u);
    ASSERT_TRUE(EditorUser::choosePopUpItem(canvas.autokeyframeAffectedPropsPopup(),
                                            canvas.autokeyframeAffectedPropsPopup()->menuModel().itemAt(0).title()));
    EXPECT_EQ(patch->autokeyframingPropertyMask(), 0u);
    EXPECT_EQ(posted.size(), 5);
}

TEST_F(QBTCanvasViewControllerSettings, TheSwatchIsADiscOfDiameter21InA24PointImage)
{
    const QColor colour(0, 128, 255);
    const QImage swatch = QBTCanvasViewController::_makeRoundSwatchForColor(colour);
    ASSERT_EQ(swatch.size(), QSize(24, 24));
    const auto alphaAt = [&](int x, int y) { return qAlpha(swatch.pixel(x, y)); };
    // The colour inside the disc (1.5 … 22.5 each way), nothing solid outside it.
    for (const QPoint p : {QPoint(12, 12), QPoint(3, 12), QPoint(20, 12), QPoint(12, 3), QPoint(12, 20)})
        EXPECT_EQ(QColor(swatch.pixel(p)), colour) << p.x() << "," << p.y();
    // The corners (2, 2) and (21, 21) lie about 14.1 from the centre, outside the radius of 10.5.
    // Alpha below 128 allows the faint shadow there.
    for (const QPoint p : {QPoint(0, 12), QPoint(23, 12), QPoint(12, 0), QPoint(2, 2), QPoint(21, 21)})
        EXPECT_LT(alphaAt(p.x(), p.y()), 128) << p.x() << "," << p.y();
    // The shadow lies under the disc: a little more below it than above.
    EXPECT_GT(alphaAt(12, 23), alphaAt(12, 0));
}

TEST_F(QBTCanvasViewControllerSettings, PickerColoursAreSavedAndReadBackByTheNextCanvas)
{
    {
        CanvasTestHarness harness;
        VivuColorPicker* picker = harness.canvas().colorPicker();
        ASSERT_TRUE(picker);
        const QColor foreground = picker->foregroundColor();
        const QColor background = picker->backgroundColor();
        // The two colours must differ, or the swap below could not be observed.
        ASSERT_NE(foreground, background);
        // A click at the bottom-left corner swaps the colours; they are saved shortly after.
        EditorInput::click(picker, QPointF(0, picker->height() - 1));
        ASSERT_EQ(picker->foregroundColor(), background);
        // Gives the deferred save time to run before the stored string is checked.
        ZWRunLoop::runFor(0.02);
        EXPECT_FALSE(defaults().stringForKey(QStringLiteral("CanvasColorPickerPrimaryColor")).isEmpty());
    }
    {
        // A new canvas reads the saved strings and shows white over black.
        CanvasTestHarness harness;
        VivuColorPicker* picker = harness.canvas().colorPicker();
        EXPECT_EQ(picker->foregroundColor(), QColor(Qt::white));
        EXPECT_EQ(picker->backgroundColor(), QColor(Qt::black));
    }
    // A string that is no colour leaves the picker's colour.
    defaults().setString(QStringLiteral("no colour"), QStringLiteral("CanvasColorPickerPrimaryColor"));
    defaults().setString(QStringLiteral("#00ff00"), QStringLiteral("CanvasColorPickerSecondaryColor"));
    CanvasTestHarness harness;
    VivuColorPicker* picker = harness.canvas().colorPicker();
    EXPECT_EQ(picker->foregroundColor(), QColor(Qt::black));
    EXPECT_EQ(picker->backgroundColor(), QColor(0, 255, 0));
}
