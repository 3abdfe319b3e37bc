/*
 * Keeps a per-thread stack of run-loop modes and a list of observers that are told when the
 * thread's current mode changes. It also runs nested Qt event loops until a deadline. Scopes push
 * with enterMode and are removed by token with leaveMode, and the top of the stack is the current
 * mode. Scope ids and observer ids come from one per-thread counter starting at 1, so 0 can mean
 * no scope.
 */
#include "ZWRunLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct ThreadModes {
    quint64 nextId = 1;
    std::vector<std::pair<quint64, ZWRunLoopMode>> stack;
    std::vector<std::pair<quint64, std::function<void()>>> observers;
};

ThreadModes& threadModes()
{
    thread_local ThreadModes modes;
    return modes;
}

void notifyModeObservers()
{
    // Copy: an observer may add or remove observers.
    const auto observers = threadModes().observers;
    for (const auto& [id, observer] : observers) {
        const auto& current = threadModes().observers;
        // An observer removed by an earlier one in the same round is skipped. One added during the
        // round is not called until the next change.
        if (std::any_of(current.begin(), current.end(), [id = id](const auto& o) { return o.first == id; }))
            observer();
    }
}

} // namespace

ZWRunLoopMode ZWRunLoop::currentMode()
{
    const auto& stack = threadModes().stack;
    return stack.empty() ? ZWRunLoopMode::Default : stack.back().second;
}

quint64 ZWRunLoop::currentModeScopeId()
{
    const auto& stack = threadModes().stack;
    return stack.empty() ? 0 : stack.back().first;
}

quint64 ZWRunLoop::enterMode(ZWRunLoopMode mode)
{
    ThreadModes& modes = threadModes();
    const quint64 id = modes.nextId++;
    const ZWRunLoopMode before = currentMode();
    modes.stack.emplace_back(id, mode);
    // Only a real change notifies. Entering EventTracking while already in it pushes a scope but
    // calls no observer.
    if (mode != before)
        notifyModeObservers();
    return id;
}

void ZWRunLoop::leaveMode(quint64 token)
{
    ThreadModes& modes = threadModes();
    const ZWRunLoopMode before = currentMode();
    // Scopes normally end in reverse order, but one held across events may end out of order.
    modes.stack.erase(std::remove_if(modes.stack.begin(), modes.stack.end(),
                                     [token](const auto& entry) { return entry.first == token; }),
                      modes.stack.end());
    // Suppose scope 1 is EventTracking and scope 2 is ModalPanel. Leaving scope 1 first keeps
    // ModalPanel current, so no observer is called. An unknown token changes nothing.
    if (currentMode() != before)
        notifyModeObservers();
}

quint64 ZWRunLoop::addModeObserver(std::function<void()> observer)
{
    ThreadModes& modes = threadModes();
    const quint64 id = modes.nextId++;
    modes.observers.emplace_back(id, std::move(observer));
    return id;
}

void ZWRunLoop::removeModeObserver(quint64 id)
{
    auto& observers = threadModes().observers;
    observers.erase(std::remove_if(observers.begin(), observers.end(), [id](const auto& o) { return o.first == id; }),
                    observers.end());
}

void ZWRunLoop::runUntil(const QDeadlineTimer& deadline)
{
    if (deadline.hasExpired()) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // The timer counts whole milliseconds; run again for what is left if it fired early. Any other
    // end of the loop (the application quitting) ends the run.
    do {
        timedOut = false;
        // The timer waits at least 1 ms, so a deadline with under a millisecond left still waits:
        // 0.4 ms left rounds down to 0 and becomes 1.
        timer.start(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        loop.exec();
    } while (timedOut && !deadline.hasExpired());
}

void ZWRunLoop::runFor(double seconds)
{
    // Negative seconds become 0, a deadline already past, which processes pending events once.
    // Time below a millisecond is cut off, so 0.0015 s runs for 1 ms.
    runUntil(QDeadlineTimer(static_cast<qint64>(std::max(0.0, seconds) * 1000.0), Qt::PreciseTimer));
}
