/*
 * Runs work on the thread of the QCoreApplication instance, either through a queued call or after
 * a delay with a single-shot timer. Without an application object the work is dropped with a log
 * line. Delayed work asked for on another thread is first posted to the main thread, carrying a
 * deadline fixed at call time and a QPointer to its context.
 */
#include "ZWMainQueue.h"

#include "ZWLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {

QCoreApplication* application(const char* caller)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        ZWLog(QStringLiteral("** %s: no application object, the work is dropped"), caller);
    return app;
}

int millisecondsFor(double seconds)
{
    // Rounds to the nearest millisecond and clamps to the int range: 1.2345 s gives 1235 ms, a
    // negative delay gives 0, and a huge delay gives 2147483647.
    return static_cast<int>(qBound(0.0, seconds * 1000.0 + 0.5, 2147483647.0));
}

// Starts the timer on the main thread; `deadline` was taken when the caller asked, so a hop from
// another thread does not lengthen the delay.
void startTimer(const QDeadlineTimer& deadline, QObject* context, std::function<void()> work)
{
    const int ms = static_cast<int>(qMax<qint64>(0, deadline.remainingTime()));
    // Because the context is the receiver, the timer is cancelled if the context is destroyed
    // before it fires.
    QTimer::singleShot(ms, Qt::PreciseTimer, context, std::move(work));
}

} // namespace

bool ZWMainQueue::isMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void ZWMainQueue::async(std::function<void()> work)
{
    if (!work)
        return;
    if (QCoreApplication* app = application("ZWMainQueue::async"))
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void ZWMainQueue::after(double seconds, std::function<void()> work)
{
    QCoreApplication* app = application("ZWMainQueue::after");
    if (app)
        after(seconds, app, std::move(work));
}

void ZWMainQueue::after(double seconds, QObject* context, std::function<void()> work)
{
    if (!work || !context || !application("ZWMainQueue::after"))
        return;
    const QDeadlineTimer deadline(millisecondsFor(seconds), Qt::PreciseTimer);
    if (isMainThread()) {
        startTimer(deadline, context, std::move(work));
        return;
    }
    QPointer<QObject> guard(context);
    async([deadline, guard, work = std::move(work)]() mutable {
        // If the context was destroyed before the hop arrived, the work is dropped without a log
        // line.
        if (guard)
            startTimer(deadline, guard.data(), std::move(work));
    });
}
