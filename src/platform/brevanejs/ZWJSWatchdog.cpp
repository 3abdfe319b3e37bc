#include "ZWJSWatchdog.h"

ZWJSWatchdog& ZWJSWatchdog::shared()
{
    static ZWJSWatchdog watchdog;
    return watchdog;
}

ZWJSWatchdog::ZWJSWatchdog() = default;

ZWJSWatchdog::~ZWJSWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

std::uint64_t ZWJSWatchdog::arm(Clock::time_point deadline, std::function<void()> onExpiry)
{
    std::lock_guard lock(m_mutex);
    const std::uint64_t token = m_nextToken++;
    m_entries.emplace(token, Entry{deadline, std::move(onExpiry)});
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_changed.notify_all();
    return token;
}

void ZWJSWatchdog::disarm(std::uint64_t token)
{
    if (token == 0)
        return;
    std::lock_guard lock(m_mutex);
    m_entries.erase(token);
}

void ZWJSWatchdog::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_entries.empty()) {
            m_changed.wait(lock);
            continue;
        }
        auto first = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->second.deadline < first->second.deadline)
                first = it;
        // A copy: the wait lets go of the lock, and a disarm() meanwhile erases the entry.
        const Clock::time_point deadline = first->second.deadline;
        if (Clock::now() < deadline) {
            m_changed.wait_until(lock, deadline);
            continue;
        }
        // The callback runs under the lock: a concurrent disarm() waits for it, which is what lets
        // the owner of the deadline tear down safely once disarm() has returned.
        std::function<void()> onExpiry = std::move(first->second.onExpiry);
        m_entries.erase(first);
        if (onExpiry)
            onExpiry();
    }
}
