#pragma once

#include <functional>
#include <memory>

class QObject;

// Work handed to the main thread through its event loop. Every call may be made from any thread and
// returns at once; the work runs later on the main thread, in any run-loop mode. Without an
// application object nothing can run: the work is dropped with a log line.
class ZWMainQueue {
public:
    static bool isMainThread();

    // Runs `work` on the main thread at its next event-loop turn (never inside this call).
    static void async(std::function<void()> work);

    // Runs `work` on the main thread `seconds` from now.
    static void after(double seconds, std::function<void()> work);
    // As above, but dropped if `context` (a main-thread object) is destroyed first.
    static void after(double seconds, QObject* context, std::function<void()> work);
    // As above, keeping `target` alive until the work has run.
    template <class T, class F> static void after(double seconds, std::shared_ptr<T> target, F work)
    {
        after(seconds, std::function<void()>([target = std::move(target), work = std::move(work)]() mutable {
                  work(*target);
              }));
    }
};
