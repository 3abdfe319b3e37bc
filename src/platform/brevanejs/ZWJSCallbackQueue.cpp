/*
 * Callbacks posted from any thread are held under one mutex and run one at a time on the script
 * thread. post() keeps at most one delivery event queued on the receiver, and that event drains
 * everything pending. While a host call waits, runUntil() drains directly and sleeps on the
 * condition variable between checks. The wake count lets wake() and post() end such a sleep even
 * when nothing new is queued.
 */
#include "ZWJSCallbackQueue.h"

#include <QMetaObject>
#include <QObject>

ZWJSCallbackQueue::ZWJSCallbackQueue(QObject* receiver) : m_receiver(receiver) {}

ZWJSCallbackQueue::~ZWJSCallbackQueue() = default;

bool ZWJSCallbackQueue::post(std::function<void()> callback)
{
    std::lock_guard lock(m_mutex);
    if (m_closed || !callback)
        return false;
    m_pending.push_back(std::move(callback));
    ++m_wakeCount;
    if (!m_deliveryScheduled && m_receiver) {
        // The flag collapses a burst of posts into a single event. The event clears the flag
        // before draining, so a post made during the drain schedules a new event.
        m_deliveryScheduled = true;
        // The receiver cannot go away while the lock is held: close() takes the lock first.
        std::weak_ptr<ZWJSCallbackQueue> weak = weak_from_this();
        QMetaObject::invokeMethod(
            m_receiver,
            [weak] {
                if (auto queue = weak.lock()) {
                    {
                        std::lock_guard lock(queue->m_mutex);
                        queue->m_deliveryScheduled = false;
                    }
                    queue->drain();
                }
            },
            Qt::QueuedConnection);
    }
    m_changed.notify_all();
    return true;
}

void ZWJSCallbackQueue::wake()
{
    std::lock_guard lock(m_mutex);
    ++m_wakeCount;
    m_changed.notify_all();
}

bool ZWJSCallbackQueue::runOne()
{
    std::function<void()> callback;
    {
        std::lock_guard lock(m_mutex);
        if (m_pending.empty())
            return false;
        callback = std::move(m_pending.front());
        m_pending.pop_front();
    }
    // The callback runs outside the lock, so it may post again or call back into the queue without
    // deadlocking.
    callback();
    return true;
}

void ZWJSCallbackQueue::drain()
{
    while (runOne()) {
    }
}

bool ZWJSCallbackQueue::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The wake count is read before the condition is tested, so a change that happens in between
        // is not slept through.
        unsigned seen;
        {
            std::lock_guard lock(m_mutex);
            seen = m_wakeCount;
        }
        drain();
        if (done())
            return true;
        std::unique_lock lock(m_mutex);
        if (m_closed)
            return false;
        auto changed = [&] { return m_closed || m_wakeCount != seen || !m_pending.empty(); };
        if (timeout.count() < 0) {
            m_changed.wait(lock, changed);
        } else if (!m_changed.wait_until(lock, deadline, changed)) {
            lock.unlock();
            drain();
            return done();
        }
    }
}

void ZWJSCallbackQueue::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    // With the receiver cleared, no further delivery event is scheduled, and every later post()
    // answers false.
    m_receiver = nullptr;
    m_pending.clear();
    m_changed.notify_all();
}

bool ZWJSCallbackQueue::isClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

int ZWJSCallbackQueue::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_pending.size());
}
