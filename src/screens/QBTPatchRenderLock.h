#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// The render lock of a screen's patch: not recursive, and a wait for it ends after `wait` (1 second
// unless a test sets another). It remembers the thread that holds it, so a second attempt on that thread
// fails at once instead of waiting out the full time (a nested preview render asks this way).
class QBTPatchRenderLock {
public:
    static constexpr std::chrono::milliseconds kDefaultWait{1000};

    // True when the lock was taken.
    bool tryLock();
    // Releases the lock taken by this thread; a call from another thread, or without the lock, is logged
    // and ignored.
    void unlock();

    std::chrono::milliseconds wait() const { return m_wait; }
    // How many attempts waited for the lock (attempts by the holding thread never wait).
    int timedWaitCount() const { return m_timedWaits.load(); }
    void setWait(std::chrono::milliseconds wait) { m_wait = wait; }

private:
    std::timed_mutex m_mutex;
    std::atomic<std::thread::id> m_holder{};
    std::chrono::milliseconds m_wait = kDefaultWait;
    std::atomic<int> m_timedWaits{0};
};
