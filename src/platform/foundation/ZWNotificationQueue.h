#pragma once

#include "ZWNotification.h"
#include "ZWRunLoop.h"

#include <QObject>
#include <QPointer>
#include <vector>

class ZWNotificationCenter;

// Posts notifications to a notification centre later, from the event loop of the thread the queue
// lives on, merging repeated requests into one.
//
// Posting styles:
//   ASAP  delivered at the next turn of the event loop (a posted event at normal priority).
//   Idle  delivered once the event loop has run out of work: when the thread's event dispatcher is
//         about to wait for new events (`aboutToBlock`), the queue posts itself a low-priority event
//         and delivers then, after every other posted event.
// A queued notification is delivered only while the thread's run-loop mode is one of the modes it
// was queued for; otherwise it waits and is delivered when the mode changes to one of them.
//
// Coalescing: a notification matching one already waiting with the same style (by name, by sender,
// or both, as the flags say) is not queued again; the waiting one keeps its user info and modes. So
// any number of requests before delivery gives one delivery. Coalescing never merges an ASAP post
// with an Idle one: both are delivered, each at its own time.
//
// A notification whose sender (a QObject, or a ZWObject owned by a shared_ptr) is destroyed while it
// waits is dropped. Notifications are delivered in the order they were queued.
class ZWNotificationQueue : public QObject {
    Q_OBJECT
public:
    enum class PostingStyle { WhenIdle, ASAP };
    enum CoalescingFlag { CoalesceNone = 0x0, CoalesceOnName = 0x1, CoalesceOnSender = 0x2 };
    Q_DECLARE_FLAGS(Coalescing, CoalescingFlag)

    // Posts to `center` (the default centre when null). Lives on the calling thread.
    explicit ZWNotificationQueue(ZWNotificationCenter* center = nullptr, QObject* parent = nullptr);
    ~ZWNotificationQueue() override;

    // The main thread's queue, posting to the default centre.
    static ZWNotificationQueue& defaultQueue();

    // Queues `notification`. Empty `modes` mean the default mode only. May be called from any
    // thread; the post is then queued from the queue's own thread.
    void enqueue(const ZWNotification& notification, PostingStyle style,
                 Coalescing coalescing = Coalescing(CoalesceOnName) | CoalesceOnSender,
                 ZWRunLoopModes modes = ZWRunLoopMode::Default);

    // Removes every waiting notification that matches `notification` by the `coalescing` flags
    // (CoalesceNone matches nothing). On the queue's thread only, like everything but enqueue().
    void dequeueNotificationsMatching(const ZWNotification& notification, Coalescing coalescing);

    bool event(QEvent* event) override;

private:
    struct Post {
        ZWNotification notification;
        PostingStyle style;
        ZWRunLoopModes modes;
    };

    static bool matches(const ZWNotification& a, const ZWNotification& b, Coalescing coalescing);
    ZWNotificationCenter& center() const;
    void watchDispatcher();
    void schedule(PostingStyle style);
    void scheduleDeliverable();
    void deliver(PostingStyle style);
    bool hasDeliverable(PostingStyle style) const;

    ZWNotificationCenter* m_center;
    std::vector<Post> m_posts;
    bool m_asapScheduled = false;
    bool m_idleScheduled = false;
    bool m_watchingDispatcher = false;
    quint64 m_modeObserver = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZWNotificationQueue::Coalescing)
