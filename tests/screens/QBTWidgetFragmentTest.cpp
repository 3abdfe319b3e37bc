/*
 * Compares the widget screen kinds: the formats they accept or hold fixed, their default chrome
 * tracks and groups, the protected prefix of tracks, published actions, layout flow offsets, the
 * status-bar format, filling from a data sheet row, and reading an older archive. The helpers
 * build a kind with its default containers and append tracks whose elements are of a given class.
 * WidgetSheetClip records what the layout hands it, so a test can see which row reached it. The
 * fixture registers every type, this clip included, before each test, because tracks create their
 * elements by class.
 */
#include "FragmentTestDoubles.h"
#include "LayoutTestDoubles.h"
#include "PlinthArchiveTestSupport.h"
#include "QBTAndroidWearWidgetFragment.h"
#include "QBTAppleWatchWidgetFragment.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSheetNode.h"
#include "QBTDeviceStatusBarClip.h"
#include "QBTSamsungEdgeWidgetFragment.h"
#include "QBTScreenElements.h"
#include "QBTScreenTypes.h"
#include "QBTTizenWearableWidgetFragment.h"
#include "QBTTrack.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

// An element filled from sheet rows; keeps what it was given.
class WidgetSheetClip : public LayoutTestClip {
    ZW_OBJECT(WidgetSheetClip, LayoutTestClip)
public:
    // Counts how often the layout filled this element. The sheet test resets it before each case,
    // so 1 means exactly one fill in that layout.
    int calls = 0;
    QVariant value;
    // Returning true reports the value as taken. Only the last value is kept, which the test
    // compares with the expected cell.
    bool takeContentsFromDataLinkageValue(const QVariant& v, const QString&) override
    {
        ++calls;
        value = v;
        return true;
    }
};

ZW_DEFINE_CLASS(WidgetSheetClip, LayoutTestClip)

namespace {

// A null entry becomes "(none)", so a missing container shows up in a failed comparison instead of
// being dereferenced.
QStringList namesOf(const QList<QBTClipContainerPtr>& containers)
{
    QStringList names;
    for (const QBTClipContainerPtr& c : containers)
        names.append(c ? c->name() : QStringLiteral("(none)"));
    return names;
}

// Every group must be non-null, because its name is read without a check.
QStringList groupNames(const QBTFragment& screen)
{
    QStringList names;
    for (const QBTClipContainerGroupPtr& group : screen.clipContainerGroups())
        names.append(group->name());
    return names;
}

// Each kind builds its chrome tracks and groups only in makeDefaultClipContainers, and the tests
// rely on them. For example, the watch kind gets "status bar", "nav bar" and "page markers".
template <class T> std::shared_ptr<T> makeWidget(const QString& name = QStringLiteral("Panel"))
{
    auto screen = std::make_shared<T>(name);
    screen->makeDefaultClipContainers();
    return screen;
}

// Appends a track whose element is of class cls and returns it, so a caller can reach its first
// element. The class must be registered first.
QBTTrackPtr addTrack(const QBTWidgetFragmentPtr& screen, const QString& name, const ZWClassInfo& cls)
{
    auto track = QBTClipContainer::create<QBTTrack>(name, &cls);
    screen->addClipContainer(track);
    return track;
}

class WidgetFragment : public ::testing::Test {
protected:
    void SetUp() override
    {
        QBTScreensRegisterTypes();
        RegisterLayoutTestTypes();
        PlinthRegisterArchiveTestTypes();
        // Registering the sheet clip lets addTrack create it from its class info.
        ZWClassRegistry::shared().registerClass<WidgetSheetClip>();
    }
};

// What every kind answers, side by side.
TEST_F(WidgetFragment, KindsAnswerTheirFormatsLimitsAndLooks)
{
    const ZWColor white = ZWColor::colorWithWhite(1, 1, ZWColor::Space::DeviceWhite);
    // Each row gives what one kind should answer. tracks lists the containers in order, and
    // firstUnprotected is the index of the first one outside the protected chrome prefix. For
    // example, the watch has three chrome tracks and index 3, while the others have two and index
    // 1.
    const struct Kind {
        QBTWidgetFragmentPtr screen;
        QString displayName;
        QList<QBTMobileScreenFormat> formats;
        bool resizable, fromSheet, statusBar, dark;
        qint64 availability;
        QStringList tracks, groups;
        qint64 firstUnprotected;
    } kinds[] = {
        {makeWidget<QBTWidgetFragment>(), "", {9}, true, false, false, false, 1,
         {"nav bar", "page markers"}, {"Foreground", "Scroll Flow", "Background"}, 1},
        {makeWidget<QBTAndroidWearWidgetFragment>(), "", {9}, true, false, false, false, 1,
         {"nav bar", "page markers"}, {"Foreground", "Scroll Flow", "Background"}, 1},
        {makeWidget<QBTSamsungEdgeWidgetFragment>(), "Edge", {21}, false, true, false, true, 1,
         {"nav bar", "page markers"}, {"Foreground", "Scroll Flow", "Background"}, 1},
        {makeWidget<QBTAppleWatchWidgetFragment>(), "Apple Watch", {0x1000}, false, true, true, true, 2,
         {"status bar", "nav bar", "page markers"}, {"Scroll Flow", "Background"}, 3},
        {makeWidget<QBTTizenWearableWidgetFragment>(), "Tizen Wearable", {0x2000, 0x2001}, false, true, false, true, 1,
         {"nav bar", "page markers"}, {"Foreground", "Scroll Flow", "Background"}, 1},
    };
    // SCOPED_TRACE prints the class name, so a failure names the kind it came from.
    for (const Kind& k : kinds) {
        const QBTWidgetFragment& s = *k.screen;
        SCOPED_TRACE(s.className().toStdString());
        EXPECT_EQ(s.kindDisplayName(), k.displayName);
        EXPECT_EQ(s.widgetScreenFormats(), k.formats);
        // The default format and the format in editing both start as the first format listed, for
        // example 0x2000 for the wearable kind.
        EXPECT_EQ(s.defaultScreenFormat(), k.formats.first());
        EXPECT_EQ(s.screenFormatInEditing(), k.formats.first());
        EXPECT_FALSE(s.supportsPortraitLayouts());
        EXPECT_EQ(s.isResizable(), k.resizable);
        EXPECT_EQ(s.canBeFilledOutByDataSheet(), k.fromSheet);
        EXPECT_FALSE(s.canHaveNavBar());
        EXPECT_EQ(s.hasStatusBar(), k.statusBar);
        EXPECT_EQ(s.usesDarkBackground(), k.dark);
        // Only dark kinds supply a default text color, and it must be the opaque white made above.
        EXPECT_EQ(s.customTextColorUsedAsDefault().isValid(), k.dark);
        if (k.dark) {
            EXPECT_EQ(s.customTextColorUsedAsDefault().value<ZWColor>(), white);
        }
        EXPECT_EQ(s.elementAvailability(), k.availability);
        EXPECT_EQ(s.widgetDefaultBackgroundColor(), ZWColor::black());
        EXPECT_EQ(namesOf(s.clipContainers()), k.tracks);
        EXPECT_EQ(groupNames(s), k.groups);
        EXPECT_EQ(s.firstNonProtectedClipContainerIndex(), k.firstUnprotected);
        // A status-bar container is found exactly when the kind says it has a status bar.
        EXPECT_EQ(s.deviceStatusBarClipContainer() != nullptr, k.statusBar);
    }
}

TEST_F(WidgetFragment, FormatsAreFixed)
{
    auto wearable = makeWidget<QBTTizenWearableWidgetFragment>();
    // 18 is not among this kind's formats, so the default stays at its first format, 0x2000.
    wearable->setDefaultScreenFormat(18);
    EXPECT_EQ(wearable->defaultScreenFormat(), 0x2000);
    // With two formats the one in editing is the screen's own.
    wearable->setScreenFormatInEditing(0x2001);
    EXPECT_EQ(wearable->screenFormatInEditing(), 0x2001);
    EXPECT_EQ(wearable->canvasSizeInEditing(), QBTMobileScreenFormatResolutionInPixels(0x2001));
    auto watch = makeWidget<QBTAppleWatchWidgetFragment>();
    // The watch has a single format, so a request for 18 leaves 0x1000 in editing, yet
    // renderSizeForFormat still answers 18 with that format's own resolution.
    watch->setScreenFormatInEditing(18);
    EXPECT_EQ(watch->screenFormatInEditing(), 0x1000);
    EXPECT_EQ(watch->renderSizeForFormat(18), std::optional<QSizeF>(QBTMobileScreenFormatResolutionInPixels(18)));
}

TEST_F(WidgetFragment, TheEdgePanelIsAlwaysAStripWithItsOwnGrid)
{
    auto edge = makeWidget<QBTSamsungEdgeWidgetFragment>();
    // The edge panel renders every format, even ones outside its list, as the same 2560 by 160
    // strip.
    for (const QBTMobileScreenFormat format : {QBTMobileScreenFormat(21), QBTMobileScreenFormat(18), QBTMobileScreenFormat(0x1000)})
        EXPECT_EQ(edge->renderSizeForFormat(format), std::optional<QSizeF>(QSizeF(2560, 160))) << format;
    // The copy must keep both the subclass and its grid, so the loop below checks gutter 50 and
    // margin 80 on the original and on the copy.
    auto copy = std::dynamic_pointer_cast<QBTSamsungEdgeWidgetFragment>(edge->copyObject());
    ASSERT_TRUE(copy);
    for (const QBTSamsungEdgeWidgetFragment* screen : {edge.get(), copy.get()}) {
        ASSERT_TRUE(screen->baseGrid());
        EXPECT_EQ(screen->baseGrid()->gutterWidthInPixels(), 50);
        EXPECT_EQ(screen->baseGrid()->marginWidthInPixels(), 80);
    }
}

TEST_F(WidgetFragment, TheEdgePanelPublishesTheShareAction)
{
    auto edge = makeWidget<QBTSamsungEdgeWidgetFragment>();
    const auto actions = edge->publishedCustomInteractEventActions();
    ASSERT_FALSE(actions.isEmpty());
    // The screen's own actions come first.
    auto plain = makeWidget<QBTAndroidWearWidgetFragment>();
    // Exactly one action more than a plain kind, and the share action is the last one.
    EXPECT_EQ(actions.size(), plain->publishedCustomInteractEventActions().size() + 1);
    const auto& share = actions.last();
    EXPECT_EQ(share->identifier(), QStringLiteral("shareDataFromSheet"));
    EXPECT_EQ(share->owner(), edge);
    EXPECT_EQ(share->name(), QStringLiteral("Share content"));
    EXPECT_EQ(share->displayDescription(),
              QStringLiteral("Shares content from the data sheet with other apps on the device. The user can pick the "
                             "target app. Specify the column name in the field below (for example 'link' or 'title')."));
    EXPECT_EQ(share->projectLevelVisibility(), 1u);
    // The argument is the column name typed by the user, and its data type is 0.
    EXPECT_TRUE(share->takesArgument());
    EXPECT_EQ(share->argumentDataType(), 0u);
    EXPECT_FALSE(share->icon().isNull());
}

TEST_F(WidgetFragment, TheWatchListsItsElementsAndDropsTheForegroundGroup)
{
    // The capture must exist before the watch is built, because the message is logged while its
    // default containers are made and the foreground group is dropped with the page markers still
    // in it.
    ZWLogCapture log;
    auto watch = makeWidget<QBTAppleWatchWidgetFragment>();
    EXPECT_TRUE(log.contains(QStringLiteral("fg still has layers: (page markers)")));
    EXPECT_EQ(QBTAppleWatchWidgetFragment::shortDisplayNameOfKind(), QStringLiteral("Watch"));

    QStringList classes;
    for (const QVariant& entry : watch->supportedElementClasses())
        classes.append(entry.toMap().value(QStringLiteral("class")).toString());
    // Order matters: the button entry is read by its index, 3, below.
    EXPECT_EQ(classes, QStringList({"QBTImageClip", "QBTGraphicClip", "QBTPatternClip", "QBTButtonClip", "QBTSwitchClip",
                                    "QBTExpandingTextClip", "QBTGridContainerClip"}));
    const QVariantMap button = watch->supportedElementClasses().at(3).toMap();
    EXPECT_EQ(button, (QVariantMap{{"class", "QBTButtonClip"},
                                   {"onlyBorderedButtons", true},
                                   {"contentSize", QSizeF(74, 17)},
                                   {"borderStyle", "applewatch"}}));

    // Pictures go to the back group, everything else to the front one.
    EXPECT_EQ(watch->groupForNewClipContainer(QBTClipContainer::create<QBTTrack>(QStringLiteral("t"), &LayoutTestClip::staticClassInfo()))->name(),
              QStringLiteral("Scroll Flow"));
    // The image class may not be registered in this test binary, and in that case the check is
    // skipped.
    if (const ZWClassInfo* image = ZWClassRegistry::shared().classNamed(QStringLiteral("QBTImageClip"))) {
        EXPECT_EQ(watch->groupForNewClipContainer(QBTClipContainer::create<QBTTrack>(QStringLiteral("i"), image))->name(),
                  QStringLiteral("Background"));
    }

    // The page markers, left in no group, stay protected and survive a rebuild of the list.
    auto added = addTrack(watch, QStringLiteral("content"), LayoutTestClip::staticClassInfo());
    // After the rebuild, the page markers, which belong to no group, keep their place after the
    // status and nav bars, and the new track follows them.
    watch->contentsDidChangeForClipContainerGroups();
    EXPECT_EQ(namesOf(watch->clipContainers()), QStringList({"status bar", "nav bar", "page markers", "content"}));
}

TEST_F(WidgetFragment, TheWatchFlowStartsLowerEverywhere)
{
    auto watch = makeWidget<QBTAppleWatchWidgetFragment>();
    auto wear = makeWidget<QBTAndroidWearWidgetFragment>();
    // The watch flow start moves from 10 to 54 in every format, whether exporting or not.
    for (const bool inExport : {false, true}) {
        watch->setInExport(inExport);
        wear->setInExport(inExport);
        for (const QBTMobileScreenFormat format : {QBTMobileScreenFormat(0x1000), QBTMobileScreenFormat(9)}) {
            EXPECT_EQ(watch->_offsetLayoutFlowStartY(10, format), 54) << format << inExport;
            // Other screens move the flow only for the Android system bar in an export.
            if (!inExport) {
                // The plain wearable is checked only outside an export, where its start stays at
                // 10.
                EXPECT_EQ(wear->_offsetLayoutFlowStartY(10, format), 10) << format;
            }
        }
    }
}

TEST_F(WidgetFragment, TheWatchStatusBarShowsTheDefaultFormat)
{
    auto watch = makeWidget<QBTAppleWatchWidgetFragment>();
    auto bar = std::dynamic_pointer_cast<QBTDeviceStatusBarClip>(QBTElementOfClipContainer(watch->deviceStatusBarClipContainer()));
    ASSERT_TRUE(bar);
    // The bar starts on 18, a format that neither later step uses, so each value read afterwards
    // must have come from the screen.
    bar->setCurrentScreenFormat(18);
    watch->applyScreenFormat(9);
    EXPECT_EQ(watch->tiledPatch()->canvasSize(), QBTMobileScreenFormatResolutionInPixels(9));
    // The layout that followed applied its own format to the bar, as it does to every chrome element;
    // applying the format again (no new layout: the canvas has its size) gives the bar the default.
    EXPECT_EQ(bar->currentScreenFormat(), 9u);
    watch->applyScreenFormat(9);
    EXPECT_EQ(bar->currentScreenFormat(), 0x1000u);
}

// The layout fills the elements from the source row; a row outside the sheet is logged once per layout and
// fills nothing.
TEST_F(WidgetFragment, LayoutTakesTheSourceRowOfTheSheet)
{
    auto edge = makeWidget<QBTSamsungEdgeWidgetFragment>();
    // The element's name has to match the column key "title" for the row value to reach it.
    auto track = addTrack(edge, QStringLiteral("title"), WidgetSheetClip::staticClassInfo());
    auto element = std::dynamic_pointer_cast<WidgetSheetClip>(track->firstActualClip());
    ASSERT_TRUE(element);
    element->setName(QStringLiteral("title"));
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("News"));
    sheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{"title", "first"}}));
    sheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{"title", "second"}}));
    // Both the sheet and the take-contents flag are needed before the layout reads any row.
    edge->setSourceDataSheet(sheet);
    edge->setTakeContentsFromDataSheet(true);
    edge->setSourceDataRow(1);
    // Once set, the sheet counts as a data source that the screen references.
    const QSet<ZWObject*> sources = edge->referencedDataSourceProjectNodes();
    EXPECT_TRUE(sources.contains(sheet.get()));

    const struct {
        qint64 row;
        bool logged;
        QVariant value;
    } cases[] = {{1, false, "second"}, {2, true, QVariant()}, {-1, true, QVariant()}, {0, false, "first"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ZWLogCapture log;
        // Clearing the element first shows that an out-of-bounds row fills nothing rather than
        // keeping an old value.
        element->calls = 0;
        element->value = QVariant();
        edge->setSourceDataRow(c.row);
        // 21 is the edge panel's own format.
        edge->performClipLayoutForFormat(21);
        // The row number is formatted into the message, so the -1 case expects "index -1".
        EXPECT_EQ(log.count(QStringLiteral("can't take data from sheet 'News', index %1 out of bounds").arg(c.row)),
                  c.logged ? 1 : 0);
        EXPECT_EQ(element->calls, c.logged ? 0 : 1);
        EXPECT_EQ(element->value, c.value);
    }
}

// Kinds without a status bar make no status-bar track and protect their navigation-bar track; one read
// from an archive that still holds a status-bar track keeps it in the protected prefix.
TEST_F(WidgetFragment, ChromeTracksSurviveAGroupRebuild)
{
    auto edge = makeWidget<QBTSamsungEdgeWidgetFragment>();
    addTrack(edge, QStringLiteral("content"), LayoutTestClip::staticClassInfo());
    edge->contentsDidChangeForClipContainerGroups();
    EXPECT_EQ(namesOf(edge->clipContainers()), QStringList({"nav bar", "page markers", "content"}));
    // Index 1: only the nav bar lies before the first editable position.
    EXPECT_EQ(edge->firstNonProtectedClipContainerIndex(), 1);

    // An older sequence screen writes its default containers, status-bar track included, and the
    // archive is read back as an edge panel. The read screen keeps that track, so its protected
    // prefix grows to index 2.
    auto older = std::make_shared<QBTSequenceFragment>(QStringLiteral("Older"));
    older->makeDefaultClipContainers();
    auto read = PlinthReadArchiveWrittenAs<QBTSamsungEdgeWidgetFragment>(
        QStringLiteral("QBTSamsungEdgeWidgetFragment"), [&](ZWCoder& coder) { older->encodeWithCoder(coder); });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->firstNonProtectedClipContainerIndex(), 2);
    addTrack(read, QStringLiteral("content"), LayoutTestClip::staticClassInfo());
    read->contentsDidChangeForClipContainerGroups();
    EXPECT_EQ(namesOf(read->clipContainers()), QStringList({"status bar", "nav bar", "page markers", "content"}));
    // The edge kind has no status bar, so it reports none even though it holds a status-bar track.
    EXPECT_FALSE(read->deviceStatusBarClipContainer());

    // A kind with a status bar but no containers says so and answers none.
    auto empty = std::make_shared<QBTAppleWatchWidgetFragment>(QStringLiteral("Empty"));
    // The capture starts after construction, so only what the query itself logs is checked.
    ZWLogCapture log;
    EXPECT_FALSE(empty->deviceStatusBarClipContainer());
    EXPECT_TRUE(log.contains(QStringLiteral("widget fragment reports hasStatusBar, but has no clipcontainers")));
}

} // namespace
