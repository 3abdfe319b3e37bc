/*
 * Holds waiting posts in a vector, in queue order, and delivers them by posting the queue itself a
 * custom event. ASAP uses one event type at normal priority and idle another at low priority; two
 * flags keep at most one of each outstanding. ASAP events are scheduled on enqueue or when the
 * run-loop mode changes, idle ones only when the thread's dispatcher is about to block. Delivery
 * takes the posts due in the current mode, hands them to the centre, and stops if a callback
 * destroyed the queue.
 */
#include "ZWNotificationQueue.h"

#include "ZWNotificationCenter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <algorithm>

namespace {

QEvent::Type deliveryEventType(ZWNotificationQueue::PostingStyle style)
{
    // Event types are registered once per process; the two statics give distinct types for the two
    // styles.
    static const auto asap = static_cast<QEvent::Type>(QEvent::registerEventType());
    static const auto idle = static_cast<QEvent::Type>(QEvent::registerEventType());
    return style == ZWNotificationQueue::PostingStyle::ASAP ? asap : idle;
}

} // namespace

ZWNotificationQueue::ZWNotificationQueue(ZWNotificationCenter* center, QObject* parent)
    : QObject(parent), m_center(center)
{
    // A mode change may make waiting ASAP posts deliverable, so the observer reschedules them.
    m_modeObserver = ZWRunLoop::addModeObserver([this] { scheduleDeliverable(); });
    watchDispatcher();
}

ZWNotificationQueue::~ZWNotificationQueue()
{
    // Removing the mode observer stops its closure, which captures this, from running after the
    // queue is gone.
    ZWRunLoop::removeModeObserver(m_modeObserver);
}

ZWNotificationQueue& ZWNotificationQueue::defaultQueue()
{
    // Made on first use, which must be on the main thread; deleted with the application.
    static QPointer<ZWNotificationQueue> queue;
    // The QPointer goes null when the application deletes the queue, so a later call makes a new
    // one.
    if (!queue) {
        queue = new ZWNotificationQueue(nullptr, QCoreApplication::instance());
    }
    return *queue;
}

ZWNotificationCenter& ZWNotificationQueue::center() const
{
    return m_center ? *m_center : ZWNotificationCenter::defaultCenter();
}

void ZWNotificationQueue::watchDispatcher()
{
    if (m_watchingDispatcher)
        return;
    // With no dispatcher on the thread yet, nothing connects and the flag stays false; enqueue()
    // calls this again, so the watch is set up once a dispatcher exists.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        // Each time the loop is about to wait, the idle posts due in the current mode get one
        // low-priority event.
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (!m_idleScheduled && hasDeliverable(PostingStyle::WhenIdle))
                schedule(PostingStyle::WhenIdle);
        });
        m_watchingDispatcher = true;
    }
}

bool ZWNotificationQueue::matches(const ZWNotification& a, const ZWNotification& b, Coalescing coalescing)
{
    // Without either flag nothing matches, so CoalesceNone always queues a new post and dequeues
    // nothing.
    if (!(coalescing & (CoalesceOnName | CoalesceOnSender)))
        return false;
    if ((coalescing & CoalesceOnName) && a.name() != b.name())
        return false;
    if ((coalescing & CoalesceOnSender) && a.object() != b.object())
        return false;
    return true;
}

void ZWNotificationQueue::enqueue(const ZWNotification& notification, PostingStyle style, Coalescing coalescing,
                                  ZWRunLoopModes modes)
{
    // From another thread the request is copied into a queued call that runs on the queue's
    // thread, so m_posts is touched only there.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, notification, style, coalescing, modes] { enqueue(notification, style, coalescing, modes); },
            Qt::QueuedConnection);
        return;
    }
    watchDispatcher();
    if (!modes)
        modes = ZWRunLoopMode::Default;
    // Only posts of the same style are compared, so an ASAP request and an idle one never merge;
    // on a match the waiting post keeps its user info and modes.
    const bool coalesced = std::any_of(m_posts.begin(), m_posts.end(), [&](const Post& p) {
        return p.style == style && matches(p.notification, notification, coalescing);
    });
    // An ASAP post queued outside the current mode is not scheduled now; the mode observer
    // schedules it when the mode changes to one of its modes.
    if (!coalesced)
        m_posts.push_back({notification, style, modes});
    // Idle posts are scheduled by the dispatcher's about-to-block signal.
    if (style == PostingStyle::ASAP && ZWRunLoop::isInMode(modes))
        schedule(style);
}

void ZWNotificationQueue::dequeueNotificationsMatching(const ZWNotification& notification, Coalescing coalescing)
{
    m_posts.erase(std::remove_if(m_posts.begin(), m_posts.end(),
                                 [&](const Post& p) { return matches(p.notification, notification, coalescing); }),
                  m_posts.end());
}

bool ZWNotificationQueue::hasDeliverable(PostingStyle style) const
{
    // Only the current mode counts, so a post queued for other modes is not yet deliverable.
    const ZWRunLoopMode mode = ZWRunLoop::currentMode();
    return std::any_of(m_posts.begin(), m_posts.end(),
                       [&](const Post& p) { return p.style == style && p.modes.testFlag(mode); });
}

void ZWNotificationQueue::schedule(PostingStyle style)
{
    // The flag of this style stays set until its event is handled; for example, three ASAP
    // enqueues before the next turn post a single event.
    bool& scheduled = style == PostingStyle::ASAP ? m_asapScheduled : m_idleScheduled;
    if (scheduled)
        return;
    scheduled = true;
    QCoreApplication::postEvent(this, new QEvent(deliveryEventType(style)),
                                style == PostingStyle::ASAP ? Qt::NormalEventPriority : Qt::LowEventPriority);
}

void ZWNotificationQueue::scheduleDeliverable()
{
    // The mode changed: ASAP posts that waited for it go at the next turn; idle posts wait for the
    // dispatcher to run out of work as usual.
    if (hasDeliverable(PostingStyle::ASAP))
        schedule(PostingStyle::ASAP);
}

bool ZWNotificationQueue::event(QEvent* event)
{
    if (event->type() == deliveryEventType(PostingStyle::ASAP)) {
        // The flag is cleared before delivering, so a post enqueued by a callback can schedule the
        // next turn.
        m_asapScheduled = false;
        deliver(PostingStyle::ASAP);
        return true;
    }
    if (event->type() == deliveryEventType(PostingStyle::WhenIdle)) {
        m_idleScheduled = false;
        deliver(PostingStyle::WhenIdle);
        return true;
    }
    return QObject::event(event);
}

void ZWNotificationQueue::deliver(PostingStyle style)
{
    // Take what is deliverable now; posts queued while delivering wait for the next turn.
    const ZWRunLoopMode mode = ZWRunLoop::currentMode();
    std::vector<ZWNotification> due;
    // Due posts are moved out before any is delivered, so posts queued during delivery stay in
    // m_posts for a later event; erase keeps the others in order.
    for (auto it = m_posts.begin(); it != m_posts.end();) {
        if (it->style == style && it->modes.testFlag(mode)) {
            due.push_back(std::move(it->notification));
            it = m_posts.erase(it);
        } else {
            ++it;
        }
    }
    // A callback may delete the queue; the QPointer detects it, and the loop returns before
    // touching members.
    QPointer<ZWNotificationQueue> self(this);
    for (const ZWNotification& n : due) {
        // A post whose sender was destroyed while it waited is dropped.
        if (!n.object().isAlive())
            continue;
        // Hold a shared sender for the length of the delivery.
        const auto keep = n.object().sharedObject();
        center().post(n);
        if (!self)
            return;
    }
}
