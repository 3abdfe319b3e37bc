#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

// Work handed to an interpreter's thread from other threads. Scripts run on one thread only; a
// background job that must call back into a script (an HTTP completion, for instance) posts the
// callback here. The callbacks run on the script thread, in the order they were posted: from the
// event loop when the thread is idle, or at once when a host call is blocked waiting for them
// (runUntil), which is how a script can wait for a background job without a deadlock.
//
// post() and wake() may be called from any thread; everything else belongs to the script thread.
class ZWJSCallbackQueue : public std::enable_shared_from_this<ZWJSCallbackQueue> {
public:
    // `receiver` lives on the script thread; the idle delivery goes through its event queue.
    explicit ZWJSCallbackQueue(QObject* receiver);
    ~ZWJSCallbackQueue();

    // Queues a callback for the script thread. Answers false (and drops it) once the queue is closed.
    bool post(std::function<void()> callback);
    // Wakes a runUntil() so that it tests its condition again.
    void wake();

    // Runs every queued callback now. Script thread only.
    void drain();
    // Runs queued callbacks as they arrive until `done` answers true or `timeout` passes (a negative
    // timeout waits without limit). Answers whether `done` became true. Script thread only.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));

    // Stops delivery: pending and later callbacks are dropped. Called when the interpreter goes.
    void close();
    bool isClosed() const;
    int pendingCount() const;

private:
    bool runOne();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_pending;
    QObject* m_receiver;
    bool m_closed = false;
    bool m_deliveryScheduled = false;
    unsigned m_wakeCount = 0;
};
