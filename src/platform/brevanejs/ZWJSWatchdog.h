#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

// Fires a callback on a thread of its own when a deadline passes. The script layer arms it around
// every run of script code so that a runaway script is interrupted. One watchdog serves every
// interpreter of the process; its thread starts with the first deadline.
//
// Once disarm() has returned, the callback of that deadline will not run any more, so its owner may
// then destroy whatever the callback touches.
class ZWJSWatchdog {
public:
    using Clock = std::chrono::steady_clock;

    static ZWJSWatchdog& shared();

    ZWJSWatchdog();
    ~ZWJSWatchdog();
    ZWJSWatchdog(const ZWJSWatchdog&) = delete;
    ZWJSWatchdog& operator=(const ZWJSWatchdog&) = delete;

    // Arms a deadline; answers its token (never 0).
    std::uint64_t arm(Clock::time_point deadline, std::function<void()> onExpiry);
    // Removes a deadline; does nothing for a token that fired already or for 0.
    void disarm(std::uint64_t token);

private:
    void run();

    struct Entry {
        Clock::time_point deadline;
        std::function<void()> onExpiry;
    };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::uint64_t, Entry> m_entries;
    std::uint64_t m_nextToken = 1;
    bool m_stopping = false;
    std::thread m_thread;
};
