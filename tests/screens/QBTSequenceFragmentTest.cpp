/*
 * Checks the multi-page screen: the chrome tracks it builds (status bar, navigation bar, its
 * buttons and the page markers), how its tracks are ordered for drawing, layout and export, and
 * how its page count follows either the longest track or the rows of a source data sheet. Further
 * tests cover filling elements from a sheet row or from the project's data slots, reporting JSON
 * that cannot be parsed, and copying, archiving and migrating older archives. The fixture's
 * addTrack builds tracks from page lengths and places them in named groups; after any direct edit
 * of a group, contentsDidChangeForClipContainerGroups has to run to rebuild the screen's flat
 * track list. SheetTestClip records what the screen hands each element, so a test can tell which
 * row or slot value reached it.
 */
#include "LayoutTestDoubles.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "QBTButtonClip.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDeviceStatusBarClip.h"
#include "QBTExpandingBoxClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTNavBarClip.h"
#include "QBTScreenElements.h"
#include "QBTSequenceFragment.h"
#include "QBTSequenceNavClip.h"
#include "QBTSingleClipContainer.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWBatchPrompter.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

// An element that takes data-sheet values and keeps the last it was given.
class SheetTestClip : public LayoutTestClip {
    ZW_OBJECT(SheetTestClip, LayoutTestClip)
public:
    // Counts the calls, so a test can tell an element the screen left alone (0) from one it gave a
    // value.
    int calls = 0;
    // The last value handed over; the tests compare it with the expected cell, path result or
    // placeholder.
    QVariant value;
    QString typeId;
    bool takeContentsFromDataLinkageValue(const QVariant& v, const QString& type) override
    {
        ++calls;
        // A difference in validity alone also counts as a change, besides a difference in value.
        const bool changed = v != value || !v.isValid() != !value.isValid();
        value = v;
        typeId = type;
        return changed;
    }
};

// Defines the class info that SetUp registers with ZWClassRegistry, so the tests can create
// SheetTestClip elements by class.
ZW_DEFINE_CLASS(SheetTestClip, LayoutTestClip)

namespace {

// Writes "(none)" for a null track, so a null entry in a list shows up in the compared names.
QStringList namesOf(const QList<QBTClipContainerPtr>& tracks)
{
    QStringList names;
    for (const QBTClipContainerPtr& t : tracks)
        names.append(t ? t->name() : QStringLiteral("(none)"));
    return names;
}

// A null element prints as "(gap)"; layout order holds a null where a track has a gap at the
// position asked for.
QStringList namesOf(const QList<QBTClipBaseElementPtr>& elements)
{
    QStringList names;
    for (const QBTClipBaseElementPtr& e : elements)
        names.append(e ? e->name() : QStringLiteral("(gap)"));
    return names;
}

// Names of the layers in the screen's tiled patch, which applyCurrentSequencePositionToSublayers
// fills for the applied page.
QStringList layerNames(const VivuPatch& patch)
{
    QStringList names;
    for (const VivuLayerPtr& layer : patch.layers())
        names.append(layer->name());
    return names;
}

QBTSheetRowPtr row(const QVariantMap& cells)
{
    return std::make_shared<QBTSheetRow>(cells);
}

// Returns "(no text layer)" when the element offers no text-layer access or its layer is not a
// VivuTextLayer, so a mismatch fails the comparison instead of crashing.
QString textOf(const QBTClipBaseElementPtr& element)
{
    const auto* access = dynamic_cast<const QBTClipTextLayerAccess*>(element.get());
    const auto layer = access ? std::dynamic_pointer_cast<VivuTextLayer>(access->textLayer()) : nullptr;
    return layer ? layer->textNode()->text() : QStringLiteral("(no text layer)");
}

class SequenceFragment : public ::testing::Test {
protected:
    // Registers the layout, archive and SheetTestClip classes before every test, so elements can
    // be made and archives decoded by class.
    void SetUp() override
    {
        RegisterLayoutTestTypes();
        PlinthRegisterArchiveTestTypes();
        ZWClassRegistry::shared().registerClass<SheetTestClip>();
    }

    static QBTSequenceFragmentPtr makeScreen()
    {
        auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
        // The default containers are the status bar, the navigation bar and the page markers, as
        // the new-screen test shows.
        screen->makeDefaultClipContainers();
        return screen;
    }

    // A track of elements of the given lengths (0: a one-page gap), added to the screen and, when a group
    // is named, moved to the back of that group.
    template <class T = LayoutTestClip>
    static QBTTrackPtr addTrack(const QBTSequenceFragmentPtr& screen, const QString& name, QList<qint64> lengths = {1},
                                const QString& groupName = QString())
    {
        // The track comes with a first element of class T; the loop reuses it for the first length
        // and appends new elements for the rest.
        auto track = QBTClipContainer::create<QBTTrack>(name, &T::staticClassInfo());
        QList<QBTClipBaseElementPtr> gaps;
        for (qsizetype i = 0; i < lengths.size(); ++i) {
            QBTClipBaseElementPtr element = i == 0 ? track->firstActualClip() : VivuLayer::create<T>(name);
            if (i > 0)
                track->addClip(element);
            // A length of 0 still gets one page here: the element is lifted out below and leaves a
            // one-page gap, so {2, 0, 1} spans 4 pages with the gap on page 2.
            element->setDurationInClipPoints(std::max<qint64>(1, lengths[i]));
            if (lengths[i] == 0)
                gaps.append(element);
        }
        // Gaps are lifted only after every element is placed; the gap test's page count of 4 shows
        // the lifted element's page stays in the track.
        for (const QBTClipBaseElementPtr& gap : std::as_const(gaps))
            track->liftDeleteClip(gap);
        screen->addClipContainer(track);
        // With no group named, the track stays where addClipContainer put it, which the new-screen
        // test shows is right after the page markers in the first group.
        if (!groupName.isEmpty())
            moveToGroup(screen, track, groupName);
        return track;
    }

    static void moveToGroup(const QBTSequenceFragmentPtr& screen, const QBTClipContainerPtr& track, const QString& groupName)
    {
        // Takes the track out of its current group first, so it never sits in two groups at once.
        if (const QBTClipContainerGroupPtr current = screen->groupForClipContainer(track))
            current->removeClipContainer(track);
        const QBTClipContainerGroupPtr group = screen->clipContainerGroupNamed(groupName);
        // Inserting at the group's current size appends the track at the back.
        group->insertClipContainer(track, group->contents().size());
        // Group edits do not update the flat track list by themselves, so it is rebuilt here.
        screen->contentsDidChangeForClipContainerGroups();
    }

    static QBTDataSheetNodePtr makeSheet(const QList<QVariantMap>& rows, bool runtimeUpdates = false)
    {
        auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Sheet"));
        // The flag only matters with no rows: zero rows give zero pages without it and one page
        // with it.
        sheet->setRuntimeUpdatesEnabled(runtimeUpdates);
        for (const QVariantMap& cells : rows)
            sheet->addSheetRow(row(cells));
        return sheet;
    }
};

// --- orderings

// Status bar S, navigation bar N, button X, back button Y; Foreground [X, Y, P, D], Scroll Flow [B, C],
// Background [A]; P (the page markers) and D span two pages.
struct OrderingScreen {
    // Kept so the cases can change the tracks after the screen is built.
    QBTSequenceFragmentPtr screen;
    QBTTrackPtr a, b, c, d;
};

TEST_F(SequenceFragment, OrdersTracksAndElementsForDrawingLayoutAndExport)
{
    // Builds a fresh screen for each case, since every case changes the screen it gets.
    auto build = [&]() {
        OrderingScreen s;
        s.screen = makeScreen();
        s.screen->setHasNavBar(true);
        s.screen->setHasNavBarButton(true);
        s.screen->setAllowsBackNavigationInNavBar(true);
        s.screen->setUseCustomNavBarBackButton(true);
        s.d = addTrack(s.screen, QStringLiteral("D"), {2});
        s.b = addTrack(s.screen, QStringLiteral("B"));
        s.c = addTrack(s.screen, QStringLiteral("C"));
        s.a = addTrack(s.screen, QStringLiteral("A"));
        const QList<QBTClipContainerGroupPtr>& groups = s.screen->clipContainerGroups();
        // Sets the group contents directly, bypassing addTrack, which is why
        // contentsDidChangeForClipContainerGroups follows.
        groups[0]->setContents({s.screen->navBarButtonTrack(), s.screen->navBarBackButtonTrack(),
                                s.screen->pageMarkersTrack(), s.d});
        groups[1]->setContents({s.b, s.c});
        groups[2]->setContents({s.a});
        s.screen->contentsDidChangeForClipContainerGroups();
        // The markers span two pages here; the third case cuts them back to one page, which drops
        // them from layout and export but not from drawing.
        QBTElementOfClipContainer(s.screen->pageMarkersTrack())->setDurationInClipPoints(2);
        return s;
    };
    // Layout and export list this chrome first and then A to D and the markers; drawing starts
    // with Background, goes through Scroll Flow and Foreground's content, and ends with the bars,
    // buttons and status bar.
    const QStringList chrome = {"status bar", "back button", "nav bar button", "nav bar"};
    const QStringList drawn = {"A", "B", "C", "D", "page markers", "nav bar", "nav bar button", "back button", "status bar"};

    struct Case {
        const char* variant;
        std::function<void(OrderingScreen&)> change;
        QStringList drawing, layout, exported;
    };
    // The second case moves only the navigation bar, to just below D, and leaves layout and export
    // unchanged; in the fourth, hiding box C drops both C and its child E from all three orders.
    const Case cases[] = {
        {"as built", [](OrderingScreen&) {}, drawn, chrome + QStringList{"A", "B", "C", "D", "page markers"},
         chrome + QStringList{"A", "B", "C", "D", "page markers"}},
        {"navigation bar below Foreground",
         [](OrderingScreen& s) { s.screen->setNavBarRendersBelowForegroundGroup(true); },
         {"A", "B", "C", "nav bar", "D", "page markers", "nav bar button", "back button", "status bar"},
         chrome + QStringList{"A", "B", "C", "D", "page markers"}, chrome + QStringList{"A", "B", "C", "D", "page markers"}},
        {"page markers on one page",
         [](OrderingScreen& s) { QBTElementOfClipContainer(s.screen->pageMarkersTrack())->setDurationInClipPoints(1); },
         drawn, chrome + QStringList{"A", "B", "C", "D"}, chrome + QStringList{"A", "B", "C", "D"}},
        {"a hidden box and its child",
         [this](OrderingScreen& s) {
             auto child = addTrack(s.screen, QStringLiteral("E"), {1}, QStringLiteral("Scroll Flow"));
             s.c->setIsBoxContainer(true);
             child->setContainingBox(s.c);
             s.c->setHiddenByUser(true);
         },
         {"A", "B", "D", "page markers", "nav bar", "nav bar button", "back button", "status bar"},
         chrome + QStringList{"A", "B", "D", "page markers"}, chrome + QStringList{"A", "B", "D", "page markers"}},
    };
    // Each case gets its own freshly built screen before its change is applied, so no case sees
    // another's edits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        OrderingScreen s = build();
        c.change(s);
        EXPECT_EQ(namesOf(s.screen->displayOrderedClipContainers()), c.drawing);
        EXPECT_EQ(namesOf(s.screen->layoutOrderedClipsForAllTracksAtPosition(0)), c.layout);
        EXPECT_EQ(namesOf(s.screen->exportOrderedClipsForAllTracksAtPosition(0)), c.exported);
    }
}

TEST_F(SequenceFragment, BoxChildrenPrecedeTheirBoxInLayoutAndFollowItInExport)
{
    auto screen = makeScreen();
    // The box and its three neighbours are all appended to Scroll Flow in this order, and only E
    // and F are then linked to the box.
    auto box = addTrack<QBTExpandingBoxClip>(screen, QStringLiteral("Box"), {1}, QStringLiteral("Scroll Flow"));
    auto first = addTrack(screen, QStringLiteral("E"), {1}, QStringLiteral("Scroll Flow"));
    auto second = addTrack(screen, QStringLiteral("F"), {1}, QStringLiteral("Scroll Flow"));
    auto after = addTrack(screen, QStringLiteral("G"), {1}, QStringLiteral("Scroll Flow"));
    box->setIsBoxContainer(true);
    first->setContainingBox(box);
    second->setContainingBox(box);

    const QStringList chrome = {"status bar", "nav bar"};
    // Layout puts the children E and F before their box and export puts them after it; G, which is
    // not in the box, stays last in both.
    EXPECT_EQ(namesOf(screen->layoutOrderedClipsForAllTracksAtPosition(0)), chrome + QStringList({"E", "F", "Box", "G"}));
    EXPECT_EQ(namesOf(screen->exportOrderedClipsForAllTracksAtPosition(0)), chrome + QStringList({"Box", "E", "F", "G"}));
    // The drawing order keeps the group order and ignores the box relation.
    EXPECT_EQ(namesOf(screen->displayOrderedClipContainers()),
              QStringList({"Box", "E", "F", "G", "page markers", "nav bar", "status bar"}));

    const auto boxElement = std::dynamic_pointer_cast<QBTExpandingBoxClip>(box->firstActualClip());
    // The box element lists the children's elements as its subclips, and each child names only
    // that element as its layout parent.
    EXPECT_EQ(namesOf(boxElement->subclips()), QStringList({"E", "F"}));
    for (const QBTTrackPtr& child : {first, second}) {
        const QList<ZWObjectPtr> parents = child->firstActualClip()->layoutBoxContainerParents();
        ASSERT_EQ(parents.size(), 1);
        EXPECT_EQ(parents.first(), boxElement);
    }
    // Neither a track outside the box nor the box itself has a layout parent.
    EXPECT_TRUE(after->firstActualClip()->layoutBoxContainerParents().isEmpty());
    EXPECT_TRUE(boxElement->layoutBoxContainerParents().isEmpty());
}

// --- pages

TEST_F(SequenceFragment, CountsPagesFromTheLongestTrack)
{
    auto screen = makeScreen();
    // An empty screen still counts one page.
    EXPECT_EQ(screen->durationInClipPoints(), 1);
    for (const qint64 length : {3, 5, 2})
        addTrack(screen, QStringLiteral("T%1").arg(length), {length});
    // The longest track (5 pages, from lengths 3, 5 and 2) sets the count; frames equal pages.
    EXPECT_EQ(screen->durationInClipPoints(), 5);
    EXPECT_EQ(screen->durationInFrames(), 5);
    const QBTClipContainerPtr markers = screen->pageMarkersTrack();
    EXPECT_FALSE(QBTElementOfClipContainer(markers)->isHidden());
    EXPECT_FALSE(markers->isHiddenFromUIEditing());
    // The status bar and navigation bar elements are stretched to span all 5 pages.
    EXPECT_EQ(QBTElementOfClipContainer(screen->deviceStatusBarClipContainer())->durationInClipPoints(), 5);
    EXPECT_EQ(QBTElementOfClipContainer(screen->navBarClipContainer())->durationInClipPoints(), 5);

    // Page −3 applies page 0, page 99 the last page.
    for (const auto& [asked, applied] : {std::pair<qint64, qint64>{3, 3}, {-3, 0}, {99, 4}}) {
        screen->applyCurrentSequencePositionToSublayers(asked);
        EXPECT_EQ(screen->lastAppliedSequencePosition(), applied) << asked;
    }
}

TEST_F(SequenceFragment, OnePageHidesAndShrinksThePageMarkersAndKeepsThemInFront)
{
    auto screen = makeScreen();
    addTrack(screen, QStringLiteral("T"), {3});
    const QBTClipContainerPtr markers = screen->pageMarkersTrack();
    QBTElementOfClipContainer(markers)->setDurationInClipPoints(3);
    // Moving the markers into Background lets the test see that switching to one page moves them
    // back to the front of the first group.
    moveToGroup(screen, markers, QStringLiteral("Background"));
    ASSERT_FALSE(QBTElementOfClipContainer(markers)->isHidden());

    // One row, one page, whatever the tracks span.
    screen->setSourceDataSheet(makeSheet({{{"T", "x"}}}));
    // In auto-expanding mode the single sheet row gives one page even though track T spans three;
    // the markers are then hidden, hidden from UI editing, cut to one page and moved back to the
    // front.
    screen->setMakesAutoexpandingSequenceFromDataSheet(true);
    EXPECT_EQ(screen->durationInClipPoints(), 1);
    EXPECT_TRUE(QBTElementOfClipContainer(markers)->isHidden());
    EXPECT_TRUE(markers->isHiddenFromUIEditing());
    EXPECT_EQ(QBTElementOfClipContainer(markers)->durationInClipPoints(), 1);
    EXPECT_EQ(screen->clipContainerGroups().first()->contents().first(), markers);
    EXPECT_FALSE(screen->clipContainerGroupNamed(QStringLiteral("Background"))->contents().contains(markers));
}

TEST_F(SequenceFragment, CountsPagesFromTheRowsOfTheSheet)
{
    struct Case {
        int rows;
        bool runtimeUpdates;
        qint64 pages;
        bool markersShown;
    };
    // Seven rows show the markers on seven pages; zero rows give no pages unless runtime updates
    // are on, which give one; pages from a single row hide the markers.
    const Case cases[] = {{7, false, 7, true}, {0, false, 0, false}, {0, true, 1, true}, {1, false, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 rows, runtime updates %2").arg(c.rows).arg(c.runtimeUpdates).toStdString());
        auto screen = makeScreen();
        addTrack(screen, QStringLiteral("Title"));
        // Records the layers of page 0 before the sheet takes over, for comparison in the
        // zero-page case.
        screen->applyCurrentSequencePositionToSublayers(0);
        const QStringList before = layerNames(*screen->tiledPatch());
        screen->setSourceDataSheet(makeSheet(QList<QVariantMap>(c.rows, {{"Title", "x"}}), c.runtimeUpdates));
        screen->setMakesAutoexpandingSequenceFromDataSheet(true);
        EXPECT_EQ(screen->durationInClipPoints(), c.pages);
        EXPECT_EQ(!QBTElementOfClipContainer(screen->pageMarkersTrack())->isHidden(), c.markersShown);
        // Applies the last page, or page 0 when there are none; with no pages the patch keeps the
        // layers it had.
        screen->applyCurrentSequencePositionToSublayers(c.pages > 0 ? c.pages - 1 : 0);
        if (c.pages == 0) {
            EXPECT_EQ(layerNames(*screen->tiledPatch()), before);
        }
        // The recorded position is never below 0, even with no pages.
        EXPECT_EQ(screen->lastAppliedSequencePosition(), std::max<qint64>(0, c.pages - 1));
    }
}

TEST_F(SequenceFragment, EveryPageShowsTheTemplatesFilledFromItsRow)
{
    auto screen = makeScreen();
    // The Title elements are not linked, so they are filled from the column of their own name;
    // Caption is linked by path to the Text column.
    auto title = addTrack<SheetTestClip>(screen, QStringLiteral("Title"), {1, 1});
    auto linked = addTrack<SheetTestClip>(screen, QStringLiteral("Caption"));
    linked->firstActualClip()->setContentsDataLinkagePath(QStringLiteral("Text"));
    screen->setSourceDataSheet(makeSheet({{{"Title", "one"}, {"Text", "a"}},
                                          {{"Title", "two"}, {"Text", "b"}},
                                          {{"Title", "three"}, {"Text", "c"}}}));
    screen->setMakesAutoexpandingSequenceFromDataSheet(true);
    const auto first = std::dynamic_pointer_cast<SheetTestClip>(title->firstActualClip());
    // The rename shows that applying a page sets the element's name back to Title.
    first->setName(QStringLiteral("renamed"));
    const auto caption = std::dynamic_pointer_cast<SheetTestClip>(linked->firstActualClip());

    const QStringList titles = {"one", "two", "three"};
    const QStringList texts = {"a", "b", "c"};
    // In auto-expanding mode the first Title element serves every row, including page 2, which
    // lies beyond the track's two elements, and only one Title layer appears on each page.
    for (qint64 page = 0; page < 3; ++page) {
        screen->applyCurrentSequencePositionToSublayers(page);
        EXPECT_EQ(first->name(), QStringLiteral("Title"));
        EXPECT_EQ(first->value.toString(), titles[page]) << page;
        EXPECT_EQ(caption->value.toString(), texts[page]) << page;
        const QStringList layers = layerNames(*screen->tiledPatch());
        EXPECT_TRUE(layers.contains(QStringLiteral("Title")) && layers.contains(QStringLiteral("Caption"))) << page;
        EXPECT_EQ(layers.count(QStringLiteral("Title")), 1);
    }
}

TEST_F(SequenceFragment, AGapShowsNothingAndLeavesAPlaceholderInTheLayoutOrder)
{
    auto screen = makeScreen();
    addTrack(screen, QStringLiteral("G"), {2, 0, 1});
    // The lengths {2, 0, 1} make an element of 2 pages, a one-page gap and a 1-page element: 4
    // pages.
    ASSERT_EQ(screen->durationInClipPoints(), 4);
    // Page 2 is the gap, so G draws no layer; layout keeps a null placeholder for it and export
    // leaves it out.
    screen->applyCurrentSequencePositionToSublayers(2);
    EXPECT_FALSE(layerNames(*screen->tiledPatch()).contains(QStringLiteral("G")));
    EXPECT_EQ(namesOf(screen->layoutOrderedClipsForAllTracksAtPosition(2)),
              QStringList({"status bar", "nav bar", "(gap)"}));
    EXPECT_EQ(namesOf(screen->exportOrderedClipsForAllTracksAtPosition(2)), QStringList({"status bar", "nav bar"}));
    // Page 3 reaches the last element, and its layer appears again.
    screen->applyCurrentSequencePositionToSublayers(3);
    EXPECT_TRUE(layerNames(*screen->tiledPatch()).contains(QStringLiteral("G")));
}

TEST_F(SequenceFragment, TimelineEventsAndWidthScale)
{
    auto screen = makeScreen();
    // With no stored events, a page marker is made for any frame asked for, carrying that frame
    // index and no value.
    const QList<QBTTimelineControlEventPtr> none = screen->controlEventsAtTimelineFrame(3);
    ASSERT_EQ(none.size(), 1);
    const auto marker = std::dynamic_pointer_cast<QBTSequenceTimelineEvent>(none.first());
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->timelineEventType(), quint32(QBTSequenceTimelineEventPageMarker));
    EXPECT_EQ(marker->frameIndex(), 3);
    EXPECT_FALSE(marker->objectValue().isValid());

    auto stored = std::make_shared<QBTSequenceTimelineEvent>(QBTSequenceTimelineEventLabelledMarker, QStringLiteral("Intro"), 1);
    // An event stored at a frame replaces the made-up page marker there.
    screen->_setTimelineEvents({{1, {stored}}});
    EXPECT_EQ(screen->controlEventsAtTimelineFrame(1), QList<QBTTimelineControlEventPtr>{stored});
    EXPECT_EQ(screen->widthScaleAtTimelineFrame(0), 1.0);
}

TEST_F(SequenceFragment, RenderGroupsFollowTheGroupsOfTheTracks)
{
    auto screen = makeScreen();
    addTrack(screen, QStringLiteral("Back"), {1}, QStringLiteral("Background"));
    addTrack(screen, QStringLiteral("Front1"));
    addTrack(screen, QStringLiteral("Front2"));
    auto hidden = addTrack(screen, QStringLiteral("Hidden"));
    hidden->firstActualClip()->setHidden(true);
    // Render groups follow the clip container groups: Back alone, the two visible front tracks
    // together, and the status bar on its own; the navigation bar is hidden on a new screen and
    // does not appear.
    screen->setUseLayerRenderGroups(true);
    screen->applyCurrentSequencePositionToSublayers(0);
    QList<QStringList> groups;
    for (const QList<VivuLayerPtr>& group : screen->tiledPatch()->layerRenderGroups()) {
        QStringList names;
        for (const VivuLayerPtr& layer : group)
            names.append(layer->name());
        groups.append(names);
    }
    // The ungrouped chrome (status bar, navigation bar) forms runs of its own; hidden elements and the
    // page markers are left out.
    EXPECT_EQ(groups, QList<QStringList>({{"Back"}, {"Front1", "Front2"}, {"status bar"}}));

    // With render groups off, the next page applied leaves the patch with no groups.
    screen->setUseLayerRenderGroups(false);
    screen->applyCurrentSequencePositionToSublayers(0);
    EXPECT_TRUE(screen->tiledPatch()->layerRenderGroups().isEmpty());
}

TEST_F(SequenceFragment, TheBackgroundShapeSpansEveryPage)
{
    auto screen = makeScreen();
    addTrack(screen, QStringLiteral("T"), {3});
    // The dark override is the reason the shape's fill below is black.
    screen->setOverridesAppWideBackgroundColor(true);
    screen->setUsesDarkBackgroundOverride(true);
    auto track = std::dynamic_pointer_cast<QBTClipContainer>(screen->makeBackgroundShapeWithDefaultColor());
    ASSERT_TRUE(track);
    // The shape's track is named, locked and appended last in Background, and its element spans
    // the screen's 3 pages.
    EXPECT_EQ(track->name(), QStringLiteral("background shape"));
    EXPECT_TRUE(track->isLockedByUser());
    EXPECT_EQ(screen->clipContainerGroupNamed(QStringLiteral("Background"))->contents().last(), track);
    const QBTClipBaseElementPtr element = track->firstActualClip();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->durationInClipPoints(), 3);
    const auto layer = std::dynamic_pointer_cast<VivuShapeLayer>(element->sublayerNamed(QStringLiteral("Shape layer")));
    ASSERT_TRUE(layer && layer->shapesNode() && layer->shapesNode()->shapes().size() == 1);
    EXPECT_EQ(layer->shapesNode()->shapes().first()->fillColor().htmlFormattedSRGBString(), QStringLiteral("#000000"));
}

TEST_F(SequenceFragment, DataSheetSettingsDecideTheProjectQueries)
{
    struct Case {
        bool takeContents, autoexpanding;
        bool generates, referenced, referencing;
    };
    // Neither setting gives no sheet methods and no references; taking contents gives all three;
    // auto-expanding alone gives methods and a referenced sheet but no referencing link.
    const Case cases[] = {{false, false, false, false, false}, {true, false, true, true, true}, {false, true, true, true, false}};
    for (const Case& c : cases) {
        // The trace label encodes the case as 2 × takeContents + autoexpanding, so the three cases
        // read 0, 2 and 1.
        SCOPED_TRACE(c.takeContents * 2 + c.autoexpanding);
        auto screen = makeScreen();
        auto sheet = makeSheet({});
        screen->setSourceDataSheet(sheet);
        screen->setTakeContentsFromDataSheet(c.takeContents);
        screen->setMakesAutoexpandingSequenceFromDataSheet(c.autoexpanding);
        EXPECT_EQ(screen->generatesDataSheetMethods(), c.generates);
        EXPECT_EQ(screen->referencedDataSourceProjectNodes().contains(sheet.get()), c.referenced);
        EXPECT_EQ(screen->referencingDataSourceProjectNodes().contains(sheet.get()), c.referencing);
        EXPECT_TRUE(screen->canBeFilledOutByDataSheet());
    }
}

// --- navigation bar

TEST_F(SequenceFragment, ANewScreenHasTheChromeTracks)
{
    auto screen = makeScreen();
    EXPECT_EQ(namesOf(screen->clipContainers()), QStringList({"status bar", "nav bar", "page markers"}));
    // The status bar and navigation bar come before the first non-protected index 2.
    EXPECT_EQ(screen->firstNonProtectedClipContainerIndex(), 2);
    EXPECT_FALSE(screen->hasNavBar());
    EXPECT_TRUE(screen->hasTitleInNavBar());
    // A new screen's query is null, unlike a decoded screen with no stored query, which reads as
    // empty.
    EXPECT_TRUE(screen->dataSheetQuery().isNull());
    EXPECT_TRUE(QBTElementOfClipContainer(screen->navBarClipContainer())->isKindOf<QBTNavBarClip>());
    EXPECT_TRUE(QBTElementOfClipContainer(screen->navBarClipContainer())->isHidden());
    EXPECT_TRUE(QBTElementOfClipContainer(screen->deviceStatusBarClipContainer())->isKindOf<QBTDeviceStatusBarClip>());
    const QBTClipContainerPtr markers = screen->pageMarkersTrack();
    EXPECT_TRUE(QBTElementOfClipContainer(markers)->isKindOf<QBTSequenceNavClip>());
    EXPECT_TRUE(markers->isProtectedFromDelete() && markers->isDisabledFromElementListEditing());
    EXPECT_EQ(screen->clipContainerGroups().first()->contents(), QList<QBTClipContainerPtr>{markers});

    // The page markers cannot be removed; a new track goes right after them.
    ZWLogCapture log;
    // Removing the markers is refused with a log line and leaves them in the list.
    screen->removeClipContainer(markers);
    EXPECT_TRUE(log.contains(QStringLiteral("can't delete nav track")));
    EXPECT_TRUE(screen->clipContainers().contains(markers));
    auto added = addTrack(screen, QStringLiteral("New"));
    // In the group the new track follows the markers, while the flat list places it at index 2,
    // ahead of them.
    EXPECT_EQ(screen->clipContainerGroups().first()->contents(), QList<QBTClipContainerPtr>({markers, added}));
    EXPECT_EQ(screen->clipContainers().at(2), added);
    screen->removeClipContainer(added);
    // A removed track no longer has an owner.
    EXPECT_FALSE(added->owner());
    EXPECT_EQ(namesOf(screen->clipContainers()), QStringList({"status bar", "nav bar", "page markers"}));
}

TEST_F(SequenceFragment, NavigationBarFlagsBuildTheButtonTracks)
{
    auto screen = makeScreen();
    // The inspectors set the flags by key.
    ASSERT_TRUE(screen->setValueForKey(true, QStringLiteral("hasNavBarButton")));
    ASSERT_TRUE(screen->setValueForKey(true, QStringLiteral("hasNavBar")));
    EXPECT_EQ(namesOf(screen->clipContainers()), QStringList({"status bar", "nav bar button", "nav bar", "page markers"}));
    EXPECT_EQ(screen->firstNonProtectedClipContainerIndex(), 3);
    // The button track leads the first group, and the navigation bar is no longer hidden.
    EXPECT_EQ(screen->clipContainerGroups().first()->contents().first(), screen->navBarButtonTrack());
    EXPECT_FALSE(QBTElementOfClipContainer(screen->navBarClipContainer())->isHidden());
    const auto button = std::dynamic_pointer_cast<QBTButtonClip>(QBTElementOfClipContainer(screen->navBarButtonTrack()));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->buttonStyle(), quint64(QBTButtonStyleIcon));
    EXPECT_FALSE(button->iconTemplatePlugin()); // no plug-in offers the template here

    // The custom back button adds its track after the nav bar button, so the first non-protected
    // index moves to 4.
    ASSERT_TRUE(screen->setValueForKey(true, QStringLiteral("useCustomNavBarBackButton")));
    EXPECT_EQ(namesOf(screen->clipContainers()),
              QStringList({"status bar", "nav bar button", "back button", "nav bar", "page markers"}));
    EXPECT_EQ(screen->firstNonProtectedClipContainerIndex(), 4);
    const QBTClipBaseElementPtr back = QBTElementOfClipContainer(screen->navBarBackButtonTrack());
    // The back button has the label "Back", answers only taps, and its tap runs a single go-back
    // action.
    EXPECT_EQ(textOf(back), QStringLiteral("Back"));
    EXPECT_EQ(back->enabledInteractions(), quint64(QBTTouchInteractionTap));
    const QBTInteractEventSequencePtr tap = back->interactEventsForTouchInteraction(QBTTouchInteractionTap);
    ASSERT_TRUE(tap && tap->interactEvents().size() == 1);
    EXPECT_EQ(tap->interactEvents().first()->eventAction(), quint64(QBTInteractEventActionGoBack));

    // A rebuild from the groups lists every track once.
    screen->contentsDidChangeForClipContainerGroups();
    EXPECT_EQ(namesOf(screen->clipContainers()),
              QStringList({"status bar", "nav bar button", "back button", "nav bar", "page markers"}));

    // Turning the back button off removes its track from the list and leaves no null behind in the
    // group.
    screen->setUseCustomNavBarBackButton(false);
    EXPECT_EQ(namesOf(screen->clipContainers()), QStringList({"status bar", "nav bar button", "nav bar", "page markers"}));
    EXPECT_FALSE(screen->clipContainerGroups().first()->contents().contains(nullptr));

    // Setting the current value changes nothing, not even the flags that a change resets.
    screen->setHasTitleInNavBar(false);
    screen->setHasNavBar(true);
    EXPECT_FALSE(screen->hasTitleInNavBar());

    // Turning the bar on again resets the custom back button.
    screen->setUseCustomNavBarBackButton(true);
    // Turning the bar off removes the button track; the navigation bar track stays.
    screen->setHasNavBar(false);
    EXPECT_EQ(namesOf(screen->clipContainers()), QStringList({"status bar", "nav bar", "page markers"}));
    // Turning it on again clears the custom back button and its track and turns the title on.
    screen->setHasNavBar(true);
    EXPECT_FALSE(screen->useCustomNavBarBackButton());
    EXPECT_TRUE(screen->hasTitleInNavBar());
    EXPECT_FALSE(screen->navBarBackButtonTrack());
    EXPECT_EQ(namesOf(screen->clipContainers()), QStringList({"status bar", "nav bar button", "nav bar", "page markers"}));
}

TEST_F(SequenceFragment, PlacesTheBarButtonsByPlatform)
{
    struct Case {
        QBTMobileScreenFormat format;
        double inset;
        double yPoints;
        bool labelShown;
    };
    // Format 18 expects a 3-point inset, a label and 15 points above the bar's bottom edge; format
    // 10 expects a 6-point inset, no label and 18 points.
    const Case cases[] = {{18, 3, 15, true}, {10, 6, 18, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        auto screen = makeScreen();
        screen->setHasNavBarButton(true);
        screen->setHasNavBar(true);
        screen->setUseCustomNavBarBackButton(true);
        screen->performClipLayoutForFormat(c.format);

        const double ppp = QBTMobileScreenFormatPixelsPerPoint(c.format);
        const double width = QBTMobileScreenFormatResolutionInPixels(c.format).width();
        // The bar is 28 points high on iOS; on Android 25.2 points below the 48 px status bar picture
        // (720 px wide on a 720 px screen).
        const double barHeight = c.format == 18 ? std::round(28 * ppp) : std::round(25.2 * ppp) + 48;
        // The button's top lies yPoints above the bar's bottom edge; if ppp were 3 for format 18,
        // the bar would be 84 px high and y would be 84 − 45 = 39.
        const double y = barHeight - c.yPoints * ppp;
        const QBTClipBaseElementPtr button = QBTElementOfClipContainer(screen->navBarButtonTrack());
        const QRectF frame = button->layoutFrame();
        // The action button's right inset matches the back button's left inset.
        EXPECT_DOUBLE_EQ(width - (frame.x() + frame.width()), std::round(c.inset * ppp));
        EXPECT_DOUBLE_EQ(frame.y(), y);
        const QBTClipBaseElementPtr back = QBTElementOfClipContainer(screen->navBarBackButtonTrack());
        EXPECT_DOUBLE_EQ(back->layoutFrame().x(), std::round(c.inset * ppp));
        EXPECT_DOUBLE_EQ(back->layoutFrame().y(), y);
        // The action button shows an icon only; the back button's label shows on iOS formats.
        const auto* access = dynamic_cast<const QBTClipTextLayerAccess*>(back.get());
        ASSERT_TRUE(access && access->textLayer());
        EXPECT_EQ(!access->textLayer()->isHidden(), c.labelShown);
    }
}

// --- copy and archive

TEST_F(SequenceFragment, CopiesKeepTheTracksOnceWithTheirButtons)
{
    auto screen = makeScreen();
    screen->setHasNavBarButton(true);
    screen->setHasNavBar(true);
    screen->setUseCustomNavBarBackButton(true);
    addTrack(screen, QStringLiteral("Content"), {3});
    auto sheet = makeSheet({});
    screen->setSourceDataSheet(sheet);
    screen->setDataSheetQuery(QStringLiteral("q=1"));
    screen->_setTimelineEvents({{2, {std::make_shared<QBTSequenceTimelineEvent>(0, QVariant(), 2)}}});

    ZWLogCapture log;
    // The copy has the same track names and chrome, but new track and event objects; the data
    // sheet is shared, since the same pointer comes back.
    auto copy = std::dynamic_pointer_cast<QBTSequenceFragment>(screen->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(namesOf(copy->clipContainers()), namesOf(screen->clipContainers()));
    EXPECT_EQ(copy->numNavBarButtons(), 1);
    EXPECT_TRUE(copy->hasNavBarBackButton());
    EXPECT_EQ(copy->navBarButtonTrack()->name(), QStringLiteral("nav bar button"));
    EXPECT_NE(copy->navBarButtonTrack(), screen->navBarButtonTrack());
    // In the copy the back button track leads the first group.
    EXPECT_EQ(copy->clipContainerGroups().first()->contents().first(), copy->navBarBackButtonTrack());
    EXPECT_EQ(copy->sourceDataSheet(), sheet);
    EXPECT_EQ(copy->dataSheetQuery(), QStringLiteral("q=1"));
    EXPECT_EQ(copy->durationInClipPoints(), 3);
    ASSERT_EQ(copy->timelineEvents().value(2).size(), 1);
    // The event at page 2 is a different object in the copy.
    EXPECT_NE(copy->timelineEvents().value(2).first(), screen->timelineEvents().value(2).first());
}

TEST_F(SequenceFragment, RoundTripListsEveryTrackOnce)
{
    auto screen = makeScreen();
    screen->setHasNavBarButton(true);
    screen->setHasNavBar(true);
    screen->setUseCustomNavBarBackButton(true);
    // The gap gives 4 pages; rebuilding the groups first checks that the round trip still lists
    // every track once.
    addTrack(screen, QStringLiteral("Content"), {2, 0, 1});
    screen->contentsDidChangeForClipContainerGroups();
    screen->_setTimelineEvents({{1, {std::make_shared<QBTSequenceTimelineEvent>(256, QStringLiteral("Mark"), 1)}}});

    auto decoded = PlinthRoundTrip<QBTSequenceFragment>(screen);
    ASSERT_TRUE(decoded);
    const QStringList names = namesOf(decoded->clipContainers());
    EXPECT_EQ(names, QStringList({"status bar", "nav bar button", "back button", "nav bar", "page markers", "Content"}));
    // No name occurs twice: the set of names is as large as the list.
    EXPECT_EQ(names.size(), QSet<QString>(names.cbegin(), names.cend()).size());
    EXPECT_EQ(decoded->numNavBarButtons(), 1);
    EXPECT_TRUE(decoded->hasNavBarBackButton());
    EXPECT_TRUE(decoded->hasNavBar() && decoded->hasNavBarButton() && decoded->useCustomNavBarBackButton());
    EXPECT_EQ(decoded->durationInClipPoints(), 4);
    // The gap page lays out the same before and after decoding.
    EXPECT_EQ(namesOf(decoded->layoutOrderedClipsForAllTracksAtPosition(2)),
              namesOf(screen->layoutOrderedClipsForAllTracksAtPosition(2)));
    ASSERT_EQ(decoded->timelineEvents().value(1).size(), 1);
    EXPECT_EQ(decoded->timelineEvents().value(1).first()->objectValue().toString(), QStringLiteral("Mark"));
}

// An archive of the screen in the test coder's form, changed by `edit`, and read back.
QBTSequenceFragmentPtr decodeEdited(const QBTSequenceFragmentPtr& screen, const std::function<void(QVariantMap&)>& edit)
{
    // Archives to the test coder's key map, applies the edit and unarchives; on failure the error
    // description is printed and null comes back.
    QVariantMap encoded = PlinthMemoryCoder::archive(screen);
    edit(encoded);
    ZWError error;
    auto decoded = std::dynamic_pointer_cast<QBTSequenceFragment>(PlinthMemoryCoder::unarchive(encoded, &error));
    EXPECT_TRUE(decoded) << error.description.toStdString();
    return decoded;
}

QVariantMap encodedTrack(const QString& name, const ZWClassInfo& clipClass)
{
    // Archive of a fresh track whose element has the given class, for building an edited track
    // list.
    return PlinthMemoryCoder::archive(QBTClipContainer::create<QBTTrack>(name, &clipClass));
}

TEST_F(SequenceFragment, DecodingMigratesOlderArchives)
{
    auto screen = makeScreen();
    // The title is turned off so the migration turning it back on is visible.
    screen->setHasTitleInNavBar(false);

    // Without the back-navigation key: a title and back navigation, no custom back button.
    auto old = decodeEdited(screen, [](QVariantMap& m) {
        m.remove(QStringLiteral("QBT::allowsBackNavigationInNavBar"));
        m.insert(QStringLiteral("QBT::useCustomNavBarBackButton"), true);
    });
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->hasTitleInNavBar());
    EXPECT_TRUE(old->allowsBackNavigationInNavBar());
    EXPECT_FALSE(old->useCustomNavBarBackButton());

    // Without groups the tracks after the status bar were stored back to front; without a navigation
    // bar or page markers they get them.
    auto ungrouped = decodeEdited(screen, [](QVariantMap& m) {
        m.remove(QStringLiteral("QBT::clipContainerGroups"));
        m.insert(QStringLiteral("QBT::clipContainers"),
                 QVariantList{encodedTrack(QStringLiteral("status bar"), QBTDeviceStatusBarClip::staticClassInfo()),
                              encodedTrack(QStringLiteral("A"), LayoutTestClip::staticClassInfo()),
                              encodedTrack(QStringLiteral("B"), LayoutTestClip::staticClassInfo()),
                              encodedTrack(QStringLiteral("C"), LayoutTestClip::staticClassInfo())});
    });
    ASSERT_TRUE(ungrouped);
    EXPECT_EQ(namesOf(ungrouped->clipContainers()), QStringList({"status bar", "nav bar", "C", "B", "A", "page markers"}));
    for (const QBTClipContainerPtr& track : ungrouped->clipContainers().mid(2))
        EXPECT_TRUE(ungrouped->groupForClipContainer(track)) << track->name().toStdString();
    EXPECT_TRUE(ungrouped->pageMarkersTrack()->isProtectedFromDelete());

    // The sheet of the pages under the older key; no query stored reads as the empty string.
    auto sheet = makeSheet({{{"Title", "x"}}});
    // A sheet stored under the older key becomes the source sheet and turns auto-expanding on.
    auto autoexpanding = decodeEdited(screen, [&](QVariantMap& m) {
        m.insert(QStringLiteral("QBT::autoexpandSourceDataSheet"), PlinthMemoryCoder::archive(sheet));
        m.remove(QStringLiteral("QBT::dataSheetQuery"));
    });
    ASSERT_TRUE(autoexpanding);
    ASSERT_TRUE(autoexpanding->sourceDataSheet());
    EXPECT_EQ(autoexpanding->sourceDataSheet()->numberOfRows(), 1);
    EXPECT_TRUE(autoexpanding->makesAutoexpandingSequenceFromDataSheet());
    EXPECT_FALSE(autoexpanding->dataSheetQuery().isNull());
    EXPECT_TRUE(autoexpanding->dataSheetQuery().isEmpty());

    // Button counts the track list cannot hold are not kept.
    ZWLogCapture log;
    auto damaged = decodeEdited(screen, [](QVariantMap& m) {
        // A button count of 2^40 cannot fit the track list; it is reset to 0 with a log line, and
        // the back-button flag is dropped with it.
        m.insert(QStringLiteral("QBT::impl::numNavBarButtons"), qint64(1) << 40);
        m.insert(QStringLiteral("QBT::impl::hasNavBarBackButton"), true);
    });
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->numNavBarButtons(), 0);
    EXPECT_FALSE(damaged->hasNavBarBackButton());
    EXPECT_FALSE(damaged->navBarButtonTrack());
    EXPECT_LE(damaged->firstNonProtectedClipContainerIndex(), damaged->clipContainers().size());
    EXPECT_TRUE(log.contains(QStringLiteral("navigation-bar buttons stored")));
    // Both ordering calls run on the repaired screen, so the reset counts and indexes are used at
    // least once.
    damaged->displayOrderedClipContainers();
    damaged->layoutOrderedClipsForAllTracksAtPosition(0);
}

TEST_F(SequenceFragment, DecodingReplacesSingleElementContainersAndKeepsTracks)
{
    auto screen = makeScreen();
    auto kept = addTrack(screen, QStringLiteral("Kept"), {2});
    // A single-element container with an element of a known class, and one with no element class.
    auto single = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Photo"), &LayoutTestClip::staticClassInfo());
    auto empty = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Empty"));
    const QBTClipContainerGroupPtr front = screen->clipContainerGroups().first();
    front->setContents({screen->pageMarkersTrack(), single, empty, kept});
    // The flat list is encoded again under its key after the screen's own encoding, this time
    // carrying both single-element containers.
    QVariantList list;
    for (const QBTClipContainerPtr& c : {screen->deviceStatusBarClipContainer(), screen->navBarClipContainer(),
                                         QBTClipContainerPtr(single), QBTClipContainerPtr(empty), QBTClipContainerPtr(kept),
                                         screen->pageMarkersTrack()})
        list.append(ZWVariant(c));

    ZWLogCapture log;
    auto decoded = PlinthReadArchiveWrittenAs<QBTSequenceFragment>(QStringLiteral("QBTSequenceFragment"), [&](ZWCoder& coder) {
        screen->encodeWithCoder(coder);
        coder.encodeValue(list, QStringLiteral("QBT::clipContainers"));
    });
    ASSERT_TRUE(decoded);
    // Photo is replaced once by a track holding its element, and Empty is dropped; Kept keeps its
    // 2 pages, and the group keeps the same order without Empty.
    EXPECT_EQ(log.count(QStringLiteral("will replace")), 1);
    EXPECT_EQ(log.count(QStringLiteral("dropping container")), 1);
    EXPECT_EQ(namesOf(decoded->clipContainers()), QStringList({"status bar", "nav bar", "Photo", "Kept", "page markers"}));
    const QBTClipContainerPtr photo = decoded->clipContainers().at(2);
    EXPECT_TRUE(photo->isKindOf<QBTTrack>());
    ASSERT_EQ(photo->clips().size(), 1);
    EXPECT_TRUE(photo->clips().first()->isKindOf<LayoutTestClip>());
    EXPECT_EQ(photo->clips().first()->clipContainer(), photo);
    const QBTClipContainerPtr keptTrack = decoded->clipContainers().at(3);
    EXPECT_EQ(keptTrack->firstActualClip()->durationInClipPoints(), 2);
    EXPECT_EQ(namesOf(decoded->clipContainerGroups().first()->contents()), QStringList({"page markers", "Photo", "Kept"}));
    EXPECT_EQ(decoded->durationInClipPoints(), 2);
}

// --- values from a sheet row

TEST_F(SequenceFragment, FillsElementsFromASheetRow)
{
    auto screen = makeScreen();
    const QVariantMap cells = {{"info", R"({"name": "Ann", "tags": [{"id": 1}, {"id": 2}, {}]})"},
                               {"Title", "Hello"},
                               {"plain", "text"}};
    const QVariantMap types = {{"info", "json"}, {"Title", "text"}};
    struct Case {
        const char* path;
        const char* name;
        QVariant expected;
        QString type;
    };
    // A path reaches into a JSON column: a missing key gives an invalid value, a path into a
    // string gives nothing, and mapping a key over an array gives one entry per item, with a null
    // for an item that lacks the key.
    const Case cases[] = {
        {"info.name", "e", QStringLiteral("Ann"), "json"},
        {"info", "e", cells.value("info"), "json"},
        {"info.missing", "e", QVariant(), "json"},
        {"info.missing.deeper", "e", QVariant(), "json"},
        {"info.tags.id", "e", QVariantList{qlonglong(1), qlonglong(2), ZWNullValue()}, "json"},
        {"info.name.first", "e", QVariant(), "json"},
        {"", "Title", QStringLiteral("Hello"), "text"},
        {"plain.key", "e", QStringLiteral("text"), ""}, // the rest of a path reaches only into "json" columns
        {"title", "e", QStringLiteral(""), "text"},     // the presence test is exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto element = VivuLayer::create<SheetTestClip>(QString::fromLatin1(c.name));
        element->setContentsDataLinkagePath(QString::fromLatin1(c.path));
        // The preset value shows that every case hands a value over, even an invalid one.
        element->value = QStringLiteral("before");
        ZWError error;
        EXPECT_TRUE(screen->applyValuesFromSheetRow(row(cells), types, QList<QBTClipBaseElementPtr>{element}, &error));
        EXPECT_EQ(element->calls, 1);
        EXPECT_EQ(element->value, c.expected);
        EXPECT_EQ(element->typeId, c.type);
        // Each handover is a single call and marks the element for layout.
        EXPECT_TRUE(element->needsLayout());
    }

    // Unlinked elements named after no column, and every element without column types, stay as they are.
    auto unlinked = VivuLayer::create<SheetTestClip>(QStringLiteral("Missing"));
    auto linked = VivuLayer::create<SheetTestClip>(QStringLiteral("x"));
    linked->setContentsDataLinkagePath(QStringLiteral("Missing"));
    // The null entry in the element list is passed over.
    EXPECT_TRUE(screen->applyValuesFromSheetRow(row(cells), types, QList<QBTClipBaseElementPtr>{unlinked, nullptr}, nullptr));
    EXPECT_TRUE(screen->applyValuesFromSheetRow(row(cells), std::nullopt, QList<QBTClipBaseElementPtr>{linked}, nullptr));
    EXPECT_EQ(unlinked->calls + linked->calls, 0);

    // No row with column types: linked elements show empty text.
    EXPECT_TRUE(screen->applyValuesFromSheetRow(nullptr, types, QList<QBTClipBaseElementPtr>{unlinked, linked}, nullptr));
    EXPECT_EQ(unlinked->calls, 0);
    EXPECT_EQ(linked->value, QVariant(QStringLiteral("")));
    EXPECT_EQ(linked->typeId, QStringLiteral("text"));
}

TEST_F(SequenceFragment, ReportsTheFirstUnparsableJSONColumn)
{
    auto screen = makeScreen();
    // Only bad1 is reported, although bad2 is also placed among the bad columns.
    const QVariantMap cells = {{"bad1", "{\"open\": "}, {"bad2", "\"just a string\""}, {"good", "[1]"}};
    const QVariantMap types = {{"bad1", "json"}, {"bad2", "json"}, {"good", "json"}};
    QList<std::shared_ptr<SheetTestClip>> elements;
    for (const char* path : {"bad1", "bad2", "good"}) {
        elements.append(VivuLayer::create<SheetTestClip>(QStringLiteral("e")));
        elements.last()->setContentsDataLinkagePath(QString::fromLatin1(path));
    }
    ZWError error;
    // The call returns false, but each element, having no path beyond its column, still receives
    // the cell's raw text.
    EXPECT_FALSE(screen->applyValuesFromSheetRow(row(cells), types,
                                                 QList<QBTClipBaseElementPtr>(elements.cbegin(), elements.cend()), &error));
    // The error has the fragment error domain, code 501, a description naming the column and a
    // non-empty failure reason.
    EXPECT_EQ(error.domain, QStringLiteral("QBTFragmentErrorDomain"));
    EXPECT_EQ(error.code, 501);
    EXPECT_TRUE(error.description.startsWith(
        QStringLiteral("The sheet contains JSON data in column \"bad1\", but the data could not be parsed.\n\nError: ")));
    EXPECT_FALSE(error.userInfo.value(QStringLiteral("NSLocalizedFailureReason")).toString().isEmpty());
    EXPECT_EQ(elements[0]->value, cells.value("bad1"));
    EXPECT_EQ(elements[1]->value, cells.value("bad2"));
    EXPECT_EQ(elements[2]->value, cells.value("good"));
}

TEST_F(SequenceFragment, AnErrorWhileApplyingAPageReachesThePrompterOrTheExport)
{
    auto prompter = std::make_shared<ZWBatchPrompter>();
    // The scope sends prompts to the batch prompter, which records them instead of showing them.
    ZWPrompter::Scope scope(prompter);
    auto screen = makeScreen();
    auto track = addTrack<SheetTestClip>(screen, QStringLiteral("Data"));
    // The path reaches into the JSON column Data, whose first row cannot be parsed.
    track->firstActualClip()->setContentsDataLinkagePath(QStringLiteral("Data.key"));
    auto sheet = makeSheet({{{"Data", "{broken"}}, {{"Data", "{\"key\": \"ok\"}"}}});
    sheet->setColumnTypes({{"Data", "json"}});
    screen->setSourceDataSheet(sheet);
    screen->setMakesAutoexpandingSequenceFromDataSheet(true);

    // Applying page 0 prompts the error once and still shows the Data layer.
    screen->applyCurrentSequencePositionToSublayers(0);
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records().first().kind, ZWBatchPrompter::Record::Kind::Error);
    EXPECT_EQ(prompter->records().first().error.code, 501);
    EXPECT_TRUE(layerNames(*screen->tiledPatch()).contains(QStringLiteral("Data")));

    // In export the error is kept for the exporter, which takes it when it leaves the screen.
    screen->setInExport(true);
    screen->applyCurrentSequencePositionToSublayers(0);
    screen->applyCurrentSequencePositionToSublayers(1);
    EXPECT_EQ(prompter->records().size(), 1);
    screen->setInExport(false);
    // The warning names the column and can still be taken after export ends; taking it empties the
    // store.
    const QStringList warnings = screen->takeExportWarnings();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("\"Data\"")));
    EXPECT_TRUE(screen->takeExportWarnings().isEmpty());
}

TEST_F(SequenceFragment, FillsElementsFromTheProjectsDataSlots)
{
    CountingTagDocument document;
    // The new project graph contains a screen named Start, which the test fills from the two slots
    // added next.
    auto graph = QBTAppPatch::makeNewProjectGraph(&document);
    auto withValue = std::make_shared<QBTDataSlotNode>(QStringLiteral("user"));
    withValue->setObjectValue(QStringLiteral("Ann"));
    auto withoutValue = std::make_shared<QBTDataSlotNode>(QStringLiteral("city"));
    withoutValue->setObjectValue(QVariant());
    graph->addNode(withValue);
    graph->addNode(withoutValue);
    auto screen = std::dynamic_pointer_cast<QBTSequenceFragment>(graph->nodeNamed(QStringLiteral("Start")));
    ASSERT_TRUE(screen);
    auto user = VivuLayer::create<SheetTestClip>(QStringLiteral("user"));
    auto city = VivuLayer::create<SheetTestClip>(QStringLiteral("x"));
    city->setContentsDataLinkagePath(QStringLiteral("city"));
    auto other = VivuLayer::create<SheetTestClip>(QStringLiteral("x"));
    other->setContentsDataLinkagePath(QStringLiteral("missing"));
    // An element named after a slot takes the slot's value, and one linked to a slot without a
    // value gets the "<Value of city>" placeholder.
    EXPECT_TRUE(screen->applyGlobalDataLinkageIfNeededToClips({user, city, other}, nullptr));
    EXPECT_EQ(user->value, QVariant(QStringLiteral("Ann")));
    EXPECT_EQ(city->value, QVariant(QStringLiteral("<Value of city>")));
    EXPECT_EQ(other->calls, 0); // no column types: left as it is
}

TEST_F(SequenceFragment, StartScreensAreMultiPageScreens)
{
    CountingTagDocument document;
    auto graph = QBTAppPatch::makeNewProjectGraph(&document);
    auto start = std::dynamic_pointer_cast<QBTSequenceFragment>(graph->nodeNamed(QStringLiteral("Start")));
    ASSERT_TRUE(start);
    // The Start screen of a new project begins with the same three chrome tracks as a screen built
    // here.
    EXPECT_EQ(namesOf(start->clipContainers()).mid(0, 3), QStringList({"status bar", "nav bar", "page markers"}));
}

} // namespace
