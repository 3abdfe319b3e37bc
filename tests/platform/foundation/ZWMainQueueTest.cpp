/*
 * Checks three things. Work queued for the main thread from another thread is not run inside the
 * call, and runs on the main thread once that thread turns its run loop. Delayed work keeps a
 * shared target alive until it has run, then releases it, and is skipped if its QObject context is
 * deleted. runUntil handles pending events even when its deadline has already passed.
 */
#include "ZWMainQueue.h"
#include "ZWRunLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

TEST(ZWMainQueue, AsyncFromAnotherThreadRunsOnTheMainThread)
{
    QThread* ranOn = nullptr;
    bool returnedFirst = false;
    std::thread worker([&] {
        ZWMainQueue::async([&] { ranOn = QThread::currentThread(); });
        returnedFirst = ranOn == nullptr; // the call does not wait for the work
    });
    worker.join();
    EXPECT_TRUE(returnedFirst);
    // The 5-second cap makes a delivery that never comes fail the test instead of hanging it.
    const QDeadlineTimer limit(5000);
    while (!ranOn && !limit.hasExpired())
        ZWRunLoop::runFor(0.01);
    EXPECT_EQ(ranOn, qApp->thread());
    EXPECT_TRUE(ZWMainQueue::isMainThread());
}

TEST(ZWMainQueue, DelayedWorkKeepsItsTargetAndRespectsItsContext)
{
    struct Target {
        int runs = 0;
    };
    std::weak_ptr<Target> watch;
    int droppedRuns = 0;
    {
        auto target = std::make_shared<Target>();
        watch = target;
        // The 0.3-second delay is longer than the 0.01-second turn below, so that turn can show
        // the work has not run early.
        ZWMainQueue::after(0.3, target, [](Target& t) { ++t.runs; });
        auto* context = new QObject;
        // The context is deleted before the delay ends, so this work must never run.
        ZWMainQueue::after(0.01, context, [&] { ++droppedRuns; });
        delete context;
    }
    ASSERT_FALSE(watch.expired()); // kept alive by the pending work
    EXPECT_EQ(watch.lock()->runs, 0);

    ZWRunLoop::runFor(0.01);
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(watch.lock()->runs, 0); // not before its time

    const QDeadlineTimer limit(5000);
    while (!watch.expired() && !limit.hasExpired())
        ZWRunLoop::runFor(0.01);
    EXPECT_TRUE(watch.expired()); // ran, then let go
    EXPECT_EQ(droppedRuns, 0);
}

TEST(ZWRunLoop, RunsUntilTheDeadlineHandlingEvents)
{
    int handled = 0;
    QMetaObject::invokeMethod(qApp, [&] { ++handled; }, Qt::QueuedConnection);
    ZWRunLoop::runUntil(QDeadlineTimer(0)); // already past: pending events once
    EXPECT_EQ(handled, 1);

    // A precise 30 ms deadline; runUntil must not return before it expires, even after the queued
    // call has been handled.
    const QDeadlineTimer deadline(30, Qt::PreciseTimer);
    QMetaObject::invokeMethod(qApp, [&] { ++handled; }, Qt::QueuedConnection);
    ZWRunLoop::runUntil(deadline);
    EXPECT_EQ(handled, 2);
    EXPECT_TRUE(deadline.hasExpired());
}
