/*
 * Tests the track container, a list of entries in which each entry is either an element lasting
 * some pages or a null gap of one page. The fixture builds tracks from short text entries with
 * make and reads them back in the same notation with describe. Tests that count owner
 * notifications or tags first give the track a ContainerScene screen as owner with setOwner. Each
 * test then drives the track through position lookup, trailing-gap trimming, edits, data-sheet
 * stretching, renaming and copying, truncation and restore, or teardown, and checks entries,
 * notification counts, containers and tags.
 */
#include "ContainerTestDoubles.h"
#include "QBTTrack.h"
#include "ZWLog.h"

#include <gtest/gtest.h>
#include <functional>
#include <limits>

namespace {

// Entries written as text: "A2" an element A of two pages, "-" a gap.
class Track : public ::testing::Test {
protected:
    // Registers the container test types before every test, so makeClip and create can build them.
    void SetUp() override { registerContainerTestTypes(); }

    // A "-" entry becomes a null gap. Any other entry gives its first character as the name and
    // the rest as the page count, which is 1 for a lone letter: "B12" is B of 12 pages and "C" is
    // C of one page. All entries go to _setClipsAndGaps in one call.
    QBTTrackPtr make(const QStringList& entries)
    {
        auto track = QBTClipContainer::create<QBTTrack>(QStringLiteral("Track"));
        QList<QBTClipBaseElementPtr> list;
        for (const QString& entry : entries) {
            if (entry == QLatin1String("-")) {
                list.append(nullptr);
                continue;
            }
            auto element = makeClip(entry.left(1));
            element->setDurationInClipPoints(entry.size() > 1 ? entry.mid(1).toLongLong() : 1);
            list.append(element);
        }
        track->_setClipsAndGaps(list);
        return track;
    }
    // Always writes the count, so make({"C"}) reads back as "C1". Comparing with a make input
    // therefore checks the layout entry by entry.
    static QStringList describe(const QBTTrack& track)
    {
        QStringList out;
        for (const auto& entry : track.clipsAndGaps())
            out.append(entry ? entry->name() + QString::number(entry->durationInClipPoints()) : QStringLiteral("-"));
        return out;
    }
    // Searches clips() only, never gaps, and returns the first element with that name, or null.
    static QBTClipBaseElementPtr named(const QBTTrack& track, const QString& name)
    {
        for (const auto& element : track.clips())
            if (element->name() == name)
                return element;
        return nullptr;
    }
};

// A covers pages 0 and 1, the gap page 2 and B page 3. Position 4 is past the four-page end, and
// negative or huge positions also give no element with start reading -1.
TEST_F(Track, ElementInEffectAtEachPosition)
{
    auto track = make({"A2", "-", "B1"});
    struct Case {
        qint64 position;
        const char* expected; // null: none
        qint64 start;
    } cases[] = {
        {0, "A", 0}, {1, "A", 0}, {2, nullptr, -1}, {3, "B", 3}, {4, nullptr, -1}, {-1, nullptr, -1},
        {std::numeric_limits<qint64>::max(), nullptr, -1},
    };
    for (const Case& c : cases) {
        // Reset for each case, so a start left over from an earlier case cannot pass.
        qint64 start = -1;
        const auto element = track->clipInEffectAtSequencePosition(c.position, &start);
        EXPECT_EQ(element ? element->name() : QString(), c.expected ? QString::fromUtf8(c.expected) : QString())
            << c.position;
        EXPECT_EQ(start, c.start) << c.position;
    }
    // 2 + 1 + 1 = 4 pages. The gap counts toward the length but not among the actual clips.
    EXPECT_EQ(track->durationInClipPoints(), 4);
    EXPECT_EQ(track->numberOfActualClips(), 2);
}

// Gaps after the last element are dropped, a lone gap stays as one page, and two gaps alone
// collapse to nothing. A leading gap stays and counts: "-", "A3" is 1 + 3 = 4.
TEST_F(Track, LengthTrimsTrailingGapsButKeepsALoneGap)
{
    struct Case {
        QStringList entries;
        qint64 length;
        QStringList after;
    } cases[] = {
        {{"A1", "-", "-"}, 1, {"A1"}},
        {{"-"}, 1, {"-"}},
        {{"-", "-"}, 0, {}},
        {{"-", "A3", "-"}, 4, {"-", "A3"}},
        {{}, 0, {}},
    };
    for (const Case& c : cases) {
        auto track = make(c.entries);
        EXPECT_EQ(track->durationInClipPoints(), c.length) << c.entries.join(' ').toStdString();
        EXPECT_EQ(describe(*track), c.after) << c.entries.join(' ').toStdString();
    }
}

// ownerTold is the screen's contentChanges count. A lifted A3 leaves a single gap entry, while a
// ripple removes it outright. Deleting page 1 inside A3 shortens it to A2 and tells the owner
// twice. In A1 - B1 - C1, page 3 is the second gap, so only that gap goes. Moving to index 5 pads
// with gaps so A sits at index 5. Re-adding a held element or ripple-deleting a stranger changes
// nothing and tells no one.
TEST_F(Track, EditsLayTheEntriesOutAgainAndTellTheOwner)
{
    struct Case {
        const char* name;
        QStringList entries;
        std::function<void(QBTTrack&)> edit;
        QStringList after;
        int ownerTold;
    } cases[] = {
        {"lift", {"A3", "B1"}, [](QBTTrack& t) { t.liftDeleteClip(t.clips()[0]); }, {"-", "B1"}, 1},
        {"ripple", {"A3", "B1"}, [](QBTTrack& t) { t.rippleDeleteClip(t.clips()[0]); }, {"B1"}, 1},
        {"delete page inside an element", {"A3", "B1"}, [](QBTTrack& t) { t.deleteClipAtSequencePosition(1); },
         {"A2", "B1"}, 2}, // the element reports its new length, the track its change
        {"delete a gap's page",
         {"A1", "-", "B1", "-", "C1"},
         [](QBTTrack& t) { t.deleteClipAtSequencePosition(3); },
         {"A1", "-", "B1", "C1"},
         1},
        {"delete past the end", {"A1"}, [](QBTTrack& t) { t.deleteClipAtSequencePosition(5); }, {"A1"}, 1},
        {"move past the end", {"A1", "B1"}, [](QBTTrack& t) { t.moveClip(t.clips()[0], 5); },
         {"B1", "-", "-", "-", "-", "A1"}, 1},
        {"move after", {"A1", "B1", "C1"}, [](QBTTrack& t) { t.moveClipAfter(t.clips()[2], t.clips()[0]); },
         {"A1", "C1", "B1"}, 1},
        {"move to the front", {"A1", "B1"}, [](QBTTrack& t) { t.moveClipAfter(t.clips()[1], nullptr); },
         {"B1", "A1"}, 1},
        {"add", {"A1", "-"}, [](QBTTrack& t) { t.addClip(makeClip(QStringLiteral("B"))); }, {"A1", "-", "B1"}, 1},
        {"add again", {"A1"}, [](QBTTrack& t) { t.addClip(t.clips()[0]); }, {"A1"}, 0},
        {"stranger", {"A1"}, [](QBTTrack& t) { t.rippleDeleteClip(makeClip(QStringLiteral("X"))); }, {"A1"}, 0},
        {"length change", {"A1"}, [](QBTTrack& t) { t.clips()[0]->setDurationInClipPoints(4); }, {"A4"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerScene scene;
        auto track = make(c.entries);
        track->setOwner(scene.screen);
        // Taken before the edit, so the loop below can find the elements the edit removed.
        const QList<QBTClipBaseElementPtr> before = track->clips();
        c.edit(*track);
        EXPECT_EQ(describe(*track), c.after);
        EXPECT_EQ(scene.screen->contentChanges, c.ownerTold);
        // Elements that left the track were retired: no container, no tag.
        for (const auto& element : before) {
            if (!track->clips().contains(element)) {
                EXPECT_FALSE(element->clipContainer());
                EXPECT_EQ(element->tag(), 0);
            }
        }
        // Every element still on the track names this track as its container.
        for (const auto& element : track->clips())
            EXPECT_EQ(element->clipContainer(), track);
    }
}

// The lift leaves a one-page gap, so B moves from page 3 to page 1. The ripple leaves nothing, so
// B moves to page 0.
TEST_F(Track, LaterEntriesStartEarlierAfterDeletes)
{
    auto lifted = make({"A3", "B1"});
    lifted->liftDeleteClip(lifted->clips()[0]);
    qint64 start = -1;
    EXPECT_EQ(lifted->clipInEffectAtSequencePosition(1, &start)->name(), QStringLiteral("B"));
    EXPECT_EQ(start, 1);
    auto rippled = make({"A3", "B1"});
    rippled->rippleDeleteClip(rippled->clips()[0]);
    EXPECT_EQ(rippled->clipInEffectAtSequencePosition(0, &start)->name(), QStringLiteral("B"));
    EXPECT_EQ(start, 0);
}

// A negative index leaves the order as it was and logs exactly one "invalid index -1" line.
TEST_F(Track, NegativeMoveIndexIsRefused)
{
    auto track = make({"A1", "B1"});
    ZWLogCapture log;
    track->moveClip(track->clips()[1], -1);
    EXPECT_EQ(describe(*track), (QStringList{"A1", "B1"}));
    EXPECT_EQ(log.count(QStringLiteral("invalid index -1")), 1);
}

// Under an autoexpanding screen of 7 pages, the first element answers every position from page 0,
// despite the leading gap and even at 20, past the screen's pages. A track holding only a gap
// gives no element.
TEST_F(Track, ScreenFromADataSheetStretchesTheFirstElement)
{
    ContainerScene scene;
    scene.screen->autoexpanding = true;
    scene.screen->pages = 7;
    auto track = make({"-", "A1", "B2"});
    track->setOwner(scene.screen);
    for (qint64 position : {0, 3, 6, 20}) {
        qint64 start = -1;
        const auto element = track->clipInEffectAtSequencePosition(position, &start);
        ASSERT_TRUE(element) << position;
        EXPECT_EQ(element->name(), QStringLiteral("A"));
        EXPECT_EQ(start, 0);
    }
    // After the lookups, A's own duration reads as the screen's 7 pages.
    EXPECT_EQ(named(*track, QStringLiteral("A"))->durationInClipPoints(), 7);

    auto gapsOnly = make({"-"});
    gapsOnly->setOwner(scene.screen);
    EXPECT_FALSE(gapsOnly->clipInEffectAtSequencePosition(0));
}

// setName gives every element the track's name. copyObject gives the copy its own element objects,
// each contained by the copy, while the originals stay with the original track.
TEST_F(Track, RenamesReachElementsAndCopiesOwnCopies)
{
    auto track = make({"A1", "-", "B2"});
    track->setName(QStringLiteral("Header"));
    for (const auto& element : track->clips())
        EXPECT_EQ(element->name(), QStringLiteral("Header"));

    auto copy = std::dynamic_pointer_cast<QBTTrack>(track->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), QStringLiteral("Header"));
    EXPECT_EQ(describe(*copy), describe(*track));
    // Indices 0 and 2 hold the elements. Index 1 is the gap, null in both tracks.
    for (int i : {0, 2}) {
        EXPECT_NE(copy->clipsAndGaps()[i], track->clipsAndGaps()[i]);
        EXPECT_EQ(copy->clipsAndGaps()[i]->clipContainer(), copy);
        EXPECT_EQ(track->clipsAndGaps()[i]->clipContainer(), track);
    }
}

// Cutting a track at a page: the element over the last page ends there, later entries leave intact (no
// container, tags back) and come back, the same objects with their tags, when the entries are restored.
TEST_F(Track, TruncatingCutsAtTheLastPageAndRestoringBringsTheSameElementsBack)
{
    // Traced: A1 B4 to 3 pages cuts B (pages 1 to 4) to B2, and the owner is told twice, once for
    // B's length and once for the track. A1 B1 - C2 D1 to 2 drops the gap, C and D, and tells the
    // owner once. A track already 3 pages long, or a cut to 0 pages, leaves everything as it was
    // and tells no one.
    struct Case {
        QStringList entries;
        qint64 pages;
        QStringList after;
        int ownerTold;
    } cases[] = {
        {{"A1", "B4"}, 3, {"A1", "B2"}, 2},
        {{"A5"}, 3, {"A3"}, 2},
        {{"A1", "B1", "-", "C2", "D1"}, 2, {"A1", "B1"}, 1},
        {{"A1", "-", "-", "B1"}, 2, {"A1", "-"}, 1},
        {{"A2", "B1"}, 3, {"A2", "B1"}, 0},
        {{"A2", "B1"}, 0, {"A2", "B1"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries.join(QLatin1Char(' ')).toStdString() + " to " + std::to_string(c.pages));
        ContainerScene scene;
        auto track = make(c.entries);
        track->setOwner(scene.screen);
        // Gaps are included, so restoring puts each element back at its old index.
        const QList<QBTClipBaseElementPtr> before = track->clipsAndGaps();
        QList<qint64> lengths;
        QList<qint64> tags;
        for (const auto& entry : before) {
            // Gaps get placeholder values here; only elements have their lengths set back below.
            lengths.append(entry ? entry->durationInClipPoints() : 1);
            tags.append(entry ? entry->tag() : 0);
        }
        track->truncateToDuration(c.pages);
        EXPECT_EQ(describe(*track), c.after);
        EXPECT_EQ(scene.screen->contentChanges, c.ownerTold);
        for (const auto& element : before) {
            if (element && !track->clips().contains(element)) {
                EXPECT_FALSE(element->clipContainer());
                EXPECT_EQ(element->tag(), 0);
            }
        }

        // After restoring, the test itself puts back the lengths the cut shortened, so describe
        // can match the original entries.
        track->restoreClipsAndGaps(before);
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (before[i])
                before[i]->setDurationInClipPoints(lengths[i]);
        }
        EXPECT_EQ(track->clipsAndGaps(), before);
        EXPECT_EQ(describe(*track), c.entries);
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (!before[i])
                continue;
            EXPECT_EQ(before[i]->clipContainer(), track);
            // Restored elements hold a nonzero tag again.
            EXPECT_NE(before[i]->tag(), 0);
        }
        // Across the cut and the restore, the document double counted no stray releases.
        EXPECT_EQ(scene.document.strayReleases, 0);
    }
}

// Given a class info, create builds a track already holding one element named after the track.
// Adding b and setting the owner makes the document hold two tags. teardown releases both, empties
// the entries, clears the owner and detaches every element.
TEST_F(Track, TeardownGivesTagsBackAndRetiresEveryElement)
{
    ContainerScene scene;
    auto track = QBTClipContainer::create<QBTTrack>(QStringLiteral("Track"), &TestClip::staticClassInfo());
    ASSERT_EQ(track->numberOfActualClips(), 1);
    EXPECT_EQ(track->firstActualClip()->name(), QStringLiteral("Track"));
    EXPECT_EQ(track->firstActualClip()->tag(), 0); // tags come with a screen
    track->addClip(makeClip(QStringLiteral("b")));
    track->setOwner(scene.screen);
    EXPECT_EQ(scene.document.held.size(), 2);
    const auto elements = track->clips();
    track->teardown();
    EXPECT_TRUE(scene.document.held.isEmpty());
    EXPECT_EQ(scene.document.strayReleases, 0);
    EXPECT_TRUE(track->clipsAndGaps().isEmpty());
    EXPECT_FALSE(track->owner());
    for (const auto& element : elements)
        EXPECT_FALSE(element->clipContainer());
}

} // namespace
