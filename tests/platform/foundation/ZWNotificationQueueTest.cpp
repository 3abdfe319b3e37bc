/*
 * Exercises the notification queue through a fixture with its own centre and queue, recording each
 * delivery as "name@sender". Tests check merging by name and sender, and that enqueue never
 * delivers during the call. Idle posts wait while the run loop is in a mode they were not queued
 * for, and come after queued events. Dequeued posts and posts whose QObject sender was deleted are
 * dropped. Run-loop mode scopes nest and may end out of order.
 */
#include "ZWNotificationCenter.h"
#include "ZWNotificationQueue.h"
#include "ZWRunLoop.h"
#include "ZWRunLoopModeScope.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

using Style = ZWNotificationQueue::PostingStyle;
using Coalescing = ZWNotificationQueue::Coalescing;

// A centre and queue of the test's own, recording every delivery as "name@sender".
class QueueTest : public ::testing::Test {
protected:
    QueueTest()
    {
        // An empty name with a null sender observes every notification; senders other than the
        // fixture's two show as nothing after "@".
        center.addObserver(this, {}, nullptr, [this](const ZWNotification& n) {
            const void* s = n.object().identity();
            delivered << n.name() + QLatin1Char('@') +
                             (s == &senderA ? QStringLiteral("A") : s == &senderB ? QStringLiteral("B") : QString());
        });
    }
    // One 20 ms turn of the run loop, long enough to deliver everything queued.
    static void turn() { ZWRunLoop::runFor(0.02); }

    ZWNotificationCenter center;
    // Declared after the centre, so it is built after it and destroyed before it.
    ZWNotificationQueue queue{&center};
    QStringList delivered;
    int senderA = 0, senderB = 0;
};

} // namespace

TEST_F(QueueTest, CoalescedPostsArriveOnce)
{
    // Both flags together merge only posts with the same name and the same sender.
    const Coalescing both = Coalescing(ZWNotificationQueue::CoalesceOnName) | ZWNotificationQueue::CoalesceOnSender;
    for (int i = 0; i < 5; ++i)
        queue.enqueue(ZWNotification(QStringLiteral("Render"), &senderA), Style::ASAP, both, kZWRunLoopCommonModes);
    queue.enqueue(ZWNotification(QStringLiteral("Render"), &senderB), Style::ASAP, both);
    // Coalescing on the name only merges different senders; no coalescing keeps every post.
    queue.enqueue(ZWNotification(QStringLiteral("Name"), &senderA), Style::ASAP, ZWNotificationQueue::CoalesceOnName);
    queue.enqueue(ZWNotification(QStringLiteral("Name"), &senderB), Style::ASAP, ZWNotificationQueue::CoalesceOnName);
    queue.enqueue(ZWNotification(QStringLiteral("Each"), &senderA), Style::ASAP, ZWNotificationQueue::CoalesceNone);
    queue.enqueue(ZWNotification(QStringLiteral("Each"), &senderA), Style::ASAP, ZWNotificationQueue::CoalesceNone);
    EXPECT_TRUE(delivered.isEmpty()); // never during the call

    turn();
    // Five Render@A merge into one; Render@B differs by sender; Name@B merges into Name@A on the
    // name alone; both Each posts stay. Order follows the first enqueue of each.
    EXPECT_EQ(delivered, (QStringList{"Render@A", "Render@B", "Name@A", "Each@A", "Each@A"}));

    // Once delivered, a new request is delivered again.
    delivered.clear();
    queue.enqueue(ZWNotification(QStringLiteral("Render"), &senderA), Style::ASAP, both);
    turn();
    EXPECT_EQ(delivered, (QStringList{"Render@A"}));
}

TEST_F(QueueTest, IdlePostWaitsWhileTrackingAndArrivesAfter)
{
    const Coalescing both = Coalescing(ZWNotificationQueue::CoalesceOnName) | ZWNotificationQueue::CoalesceOnSender;
    {
        // A default-constructed scope enters event-tracking mode.
        ZWRunLoopModeScope tracking;
        EXPECT_EQ(ZWRunLoop::currentMode(), ZWRunLoopMode::EventTracking);
        // Queued for the default mode only, so this idle post must wait while tracking; the
        // identical second post merges into it.
        queue.enqueue(ZWNotification(QStringLiteral("Areas"), &senderA), Style::WhenIdle, both, ZWRunLoopMode::Default);
        queue.enqueue(ZWNotification(QStringLiteral("Areas"), &senderA), Style::WhenIdle, both, ZWRunLoopMode::Default);
        queue.enqueue(ZWNotification(QStringLiteral("Render"), &senderA), Style::ASAP, both, kZWRunLoopCommonModes);
        queue.enqueue(ZWNotification(QStringLiteral("Preview"), &senderA), Style::WhenIdle, both, kZWRunLoopCommonModes);
        // An ASAP post of the same notification is not merged into the waiting idle one.
        queue.enqueue(ZWNotification(QStringLiteral("Areas"), &senderA), Style::ASAP, both, kZWRunLoopCommonModes);
        turn();
        // During tracking, Render and the ASAP Areas arrive, and so does Preview, an idle post
        // queued for the common modes. The default-only idle Areas arrives only after the scope
        // ends.
        EXPECT_EQ(delivered, (QStringList{"Render@A", "Areas@A", "Preview@A"}));
        delivered.clear();
        turn();
        EXPECT_TRUE(delivered.isEmpty());
    }
    EXPECT_EQ(ZWRunLoop::currentMode(), ZWRunLoopMode::Default);
    turn();
    EXPECT_EQ(delivered, (QStringList{"Areas@A"}));
}

TEST_F(QueueTest, IdlePostsComeAfterPendingWork)
{
    queue.enqueue(ZWNotification(QStringLiteral("Idle")), Style::WhenIdle);
    queue.enqueue(ZWNotification(QStringLiteral("Soon")), Style::ASAP);
    bool posted = false;
    QMetaObject::invokeMethod(
        qApp, [&] { delivered << QStringLiteral("event"); posted = true; }, Qt::QueuedConnection);
    turn();
    EXPECT_TRUE(posted);
    // The ASAP post comes first, then the already queued event, and the idle post last.
    EXPECT_EQ(delivered, (QStringList{"Soon@", "event", "Idle@"}));
}

TEST_F(QueueTest, DequeuedAndOrphanedPostsAreDropped)
{
    auto* sender = new QObject;
    // The sender is deleted before delivery, so this post is dropped.
    queue.enqueue(ZWNotification(QStringLiteral("Gone"), sender), Style::ASAP);
    delete sender;
    queue.enqueue(ZWNotification(QStringLiteral("Render"), &senderA), Style::ASAP);
    queue.enqueue(ZWNotification(QStringLiteral("Render"), &senderB), Style::WhenIdle);
    queue.enqueue(ZWNotification(QStringLiteral("Other"), &senderA), Style::ASAP);
    // Matching on the name alone removes both Render posts, ASAP and idle, whatever their sender.
    queue.dequeueNotificationsMatching(ZWNotification(QStringLiteral("Render")), ZWNotificationQueue::CoalesceOnName);
    turn();
    EXPECT_EQ(delivered, (QStringList{"Other@A"}));
}

TEST(ZWRunLoopModeScope, NestsAndEndsOutOfOrder)
{
    EXPECT_EQ(ZWRunLoop::currentMode(), ZWRunLoopMode::Default);
    auto drag = std::make_unique<ZWRunLoopModeScope>();
    {
        ZWRunLoopModeScope modal(ZWRunLoopMode::ModalPanel);
        EXPECT_EQ(ZWRunLoop::currentMode(), ZWRunLoopMode::ModalPanel);
        // Ending the outer scope first leaves the inner mode current; the default mode returns
        // only after both scopes end.
        drag.reset(); // a drag held across events may end first
        EXPECT_EQ(ZWRunLoop::currentMode(), ZWRunLoopMode::ModalPanel);
    }
    EXPECT_EQ(ZWRunLoop::currentMode(), ZWRunLoopMode::Default);
}
