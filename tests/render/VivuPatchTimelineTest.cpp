/*
 * Tests the ordering rules of a patch's timeline control events. Events are kept sorted by frame,
 * and each event carries a sort level that counts from 0 within its frame in list order. Moves,
 * deletes, replacements and loading from an archive all renumber those levels. The helpers build
 * playback events and print the whole list as "value@frame/level" strings, so one expectation
 * checks order, frames and levels together. Operations on an event that is not in the list must
 * leave the list unchanged and log a message.
 */
#include "PlinthMemoryCoder.h"
#include "RenderTestDoubles.h"
#include "VivuTimelineControlEvent.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

namespace {

using EventPtr = VivuTimelineControlEventPtr;

// Every test event has the playback type; only its value and frame vary between events.
EventPtr event(qint64 frame, const QString& value)
{
    return std::make_shared<VivuTimelineControlEvent>(VivuTimelineControlEvent::TypePlayback, value, frame);
}

// "value@frame/level" for every event, in list order.
QStringList describe(const QList<EventPtr>& events)
{
    QStringList out;
    for (const EventPtr& e : events)
        out.append(QStringLiteral("%1@%2/%3").arg(e->value().toString()).arg(e->frameIndex()).arg(e->sortLevel()));
    return out;
}

// A patch whose events are exactly `events`, added in order.
std::shared_ptr<VivuPatch> patchWithEvents(const QList<EventPtr>& events)
{
    auto patch = std::make_shared<VivuPatch>();
    // A new patch starts with one default pause event at frame 0, as the first test shows.
    // Deleting it first means the list holds only the given events, which addControlEvent sorts as
    // they arrive.
    patch->deleteControlEvent(patch->controlEvents().first());
    for (const EventPtr& e : events)
        patch->addControlEvent(e);
    return patch;
}

} // namespace

TEST(VivuPatchTimeline, ANewPatchPausesAtFrameZero)
{
    auto patch = std::make_shared<VivuPatch>();
    EXPECT_EQ(describe(patch->controlEvents()), QStringList({"pause@0/0"}));
    EXPECT_EQ(patch->controlEvents().first()->controlEventType(), VivuTimelineControlEvent::TypePlayback);
    // Frame 3 holds no events, so the lookup gives an empty optional rather than an empty list.
    EXPECT_FALSE(patch->controlEventsAtFrame(3).has_value());
}

TEST(VivuPatchTimeline, EventsStayInFrameOrderWithLevelsPerFrame)
{
    // b and c share frame 5 and b is added first, so b gets level 0 and c level 1. d is added last
    // but still sorts first, because order is by frame before insertion order.
    const EventPtr a = event(9, "a"), b = event(5, "b"), c = event(5, "c"), d = event(0, "d");
    auto patch = patchWithEvents({a, b, c, d});
    EXPECT_EQ(describe(patch->controlEvents()), QStringList({"d@0/0", "b@5/0", "c@5/1", "a@9/0"}));
    EXPECT_EQ(describe(*patch->controlEventsAtFrame(5)), QStringList({"b@5/0", "c@5/1"}));
    // A frame is listed once, in ascending order, even when it holds two events.
    EXPECT_EQ(patch->frameIndexesWithControlEvents(), QList<qint64>({0, 5, 9}));

    // Moving c right after b changes nothing; moving b after c swaps them.
    patch->moveControlEvent(c, b);
    // moveControlEvent(e, ref) puts e directly after ref when ref is at e's frame. Here c already
    // follows b, so the order and levels stay the same.
    EXPECT_EQ(describe(patch->controlEvents()), QStringList({"d@0/0", "b@5/0", "c@5/1", "a@9/0"}));
    patch->moveControlEvent(b, c);
    EXPECT_EQ(describe(patch->controlEvents()), QStringList({"d@0/0", "c@5/0", "b@5/1", "a@9/0"}));
    // Without a reference of its frame the event goes to the front of its frame's group.
    patch->moveControlEvent(b, a);
    // a is at frame 9, not b's frame 5, so b falls to the front of frame 5's group and the levels
    // become b 0, c 1.
    EXPECT_EQ(describe(patch->controlEvents()), QStringList({"d@0/0", "b@5/0", "c@5/1", "a@9/0"}));

    // Deleting lowers the levels behind the deleted event within its frame.
    patch->deleteControlEvent(b);
    EXPECT_EQ(describe(patch->controlEvents()), QStringList({"d@0/0", "c@5/0", "a@9/0"}));

    // The replacement takes the place and the level of the event it replaces.
    const EventPtr r = event(5, "r");
    patch->replaceControlEvent(c, r);
    EXPECT_EQ(describe(patch->controlEvents()), QStringList({"d@0/0", "r@5/0", "a@9/0"}));
}

TEST(VivuPatchTimeline, OperationsOnEventsOutsideTheListChangeNothing)
{
    const EventPtr a = event(1, "a"), b = event(4, "b");
    auto patch = patchWithEvents({a, b});
    const EventPtr stranger = event(4, "s");
    // The capture only sees messages logged while it exists, so the count below covers just the
    // three calls on the stranger.
    ZWLogCapture log;

    patch->replaceControlEvent(stranger, event(2, "n"));
    patch->moveControlEvent(stranger, a);
    patch->deleteControlEvent(stranger);

    EXPECT_EQ(describe(patch->controlEvents()), QStringList({"a@1/0", "b@4/0"}));
    // Each of the three operations logs the same message once.
    EXPECT_EQ(log.count(QStringLiteral("event not in array")), 3);
}

TEST(VivuPatchTimeline, AnEventWithNothingAtOrAfterItsFrameStaysAtTheEnd)
{
    const EventPtr a = event(1, "a"), b = event(4, "b"), c = event(4, "c");
    auto patch = patchWithEvents({a, b, c});
    ZWLogCapture log;

    // A null reference is handled like a reference from another frame: c moves to the front of
    // frame 4.
    patch->moveControlEvent(c, nullptr);
    // c goes before b (the first event at its frame).
    EXPECT_EQ(describe(patch->controlEvents()), QStringList({"a@1/0", "c@4/0", "b@4/1"}));

    // The editor moved b to a frame beyond every other event.
    b->setFrameIndex(12);
    // No event is at or after frame 12, so there is nothing to insert b before. The move logs that
    // it found no place and leaves b last, where it is the only event at frame 12 and gets level
    // 0.
    patch->moveControlEvent(b, nullptr);
    EXPECT_EQ(describe(patch->controlEvents()), QStringList({"a@1/0", "c@4/0", "b@12/0"}));
    EXPECT_TRUE(log.contains(QStringLiteral("can't figure out where to move event")));
}

TEST(VivuPatchTimeline, RegroupingKeepsEveryEventOfAListOutOfOrder)
{
    const EventPtr a = event(1, "a"), b = event(4, "b"), c = event(6, "c");
    auto patch = patchWithEvents({a, b, c});
    // The frames are changed on the events directly, so the patch's list is out of order until
    // controlEventsWereModified regroups it. a stays ahead of b at frame 1 because a came first in
    // the list.
    c->setFrameIndex(0);
    b->setFrameIndex(1);
    patch->controlEventsWereModified();
    EXPECT_EQ(describe(patch->controlEvents()), QStringList({"c@0/0", "a@1/0", "b@1/1"}));
}

TEST(VivuPatchTimeline, LoadingRenumbersLevelsAndSuppliesTheDefaultEvent)
{
    registerRenderTestTypes();
    QVariantList stored;
    for (const auto& [frame, value] : QList<std::pair<qint64, QString>>{{9, "late"}, {5, "x"}, {5, "y"}}) {
        auto e = event(frame, value);
        // Every stored event gets level 7, so levels 0 and 1 after loading can only come from
        // renumbering during the load.
        e->setSortLevel(7);
        stored.append(PlinthMemoryCoder::archive(e));
    }
    QVariantMap encoded = PlinthMemoryCoder::archive(std::make_shared<VivuPatch>());
    // The archive of an empty patch is reused with only its event list replaced, so the two loads
    // differ in nothing else.
    encoded.insert(QStringLiteral("Vivu::controlEvents"), stored);
    auto loaded = std::dynamic_pointer_cast<VivuPatch>(PlinthMemoryCoder::unarchive(encoded));
    ASSERT_TRUE(loaded);
    // Loading sorts by frame, so "late" at frame 9 comes last although it was stored first.
    EXPECT_EQ(describe(loaded->controlEvents()), QStringList({"x@5/0", "y@5/1", "late@9/0"}));

    // Without the events key, the loaded patch gets the same default pause event that a new patch
    // has.
    encoded.remove(QStringLiteral("Vivu::controlEvents"));
    loaded = std::dynamic_pointer_cast<VivuPatch>(PlinthMemoryCoder::unarchive(encoded));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(describe(loaded->controlEvents()), QStringList({"pause@0/0"}));
}
