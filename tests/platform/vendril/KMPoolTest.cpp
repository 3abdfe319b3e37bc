#include "KMPlatform.h"
#include "KMPixelBuffer.h"
#include "KMPool.h"
#include "KMSurfaceAccessScope.h"
#include "ZWLog.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A pixel buffer whose destruction is observable.
KMPixelBufferRef trackedBuffer(int* destroyed)
{
    void* rows = KMMemAlloc(4);
    return KMPixelBufferCreateForData(
        1, 1, kKMPixelFormat_RGBA8, rows, 4,
        [](void* base, void* info) {
            ++*static_cast<int*>(info);
            KMMemFree(base);
        },
        destroyed, nullptr);
}

} // namespace

TEST(KMSurfaceAccess, RefusalIsReportedAndLeavesNothingBehind)
{
    KMPlatformSettings settings;
    settings.refuseSurfaceAccess = true;
    {
        KMPlatformSettingsOverride pin(settings);
        ZWLogCapture log;
        EXPECT_FALSE(KMSurfaceBeginAccessOnThread());
        EXPECT_FALSE(KMSurfaceThreadHasAccess());
        EXPECT_TRUE(log.contains(QStringLiteral("*** KMAPI warning: KMSurfaceBeginAccessOnThread: surface access refused")));

        // The scope reports the refusal, makes no pool and ends no access it did not get.
        KMSurfaceAccessScope scope;
        EXPECT_FALSE(scope.granted());
        EXPECT_EQ(scope.pool(), nullptr);
        EXPECT_EQ(KMPoolCurrentForThread(), nullptr);
    }
    // Nothing was left held: access is granted again, and nests on one thread.
    ASSERT_TRUE(KMSurfaceBeginAccessOnThread());
    ASSERT_TRUE(KMSurfaceBeginAccessOnThread());
    KMSurfaceEndAccessOnThread();
    EXPECT_TRUE(KMSurfaceThreadHasAccess());
    KMSurfaceEndAccessOnThread();
    EXPECT_FALSE(KMSurfaceThreadHasAccess());

    // Ending an access the thread does not hold is reported, not counted.
    ZWLogCapture log;
    KMSurfaceEndAccessOnThread();
    EXPECT_TRUE(log.contains(QStringLiteral("the calling thread holds no surface access")));
}

TEST(KMSurfaceAccess, AnotherThreadIsRefusedWhileTheAccessIsHeld)
{
    KMPlatformSettings settings;
    settings.accessWaitMilliseconds = 50;
    KMPlatformSettingsOverride pin(settings);

    ASSERT_TRUE(KMSurfaceBeginAccessOnThread());
    {
        ZWLogCapture log;
        std::future<bool> other = std::async(std::launch::async, [] {
            KMSurfaceAccessScope scope;
            return scope.granted();
        });
        EXPECT_FALSE(other.get());
        EXPECT_TRUE(log.contains(QStringLiteral("surface access refused")));
    }

    // A thread that waits long enough gets the access once this one gives it back.
    settings.accessWaitMilliseconds = 10000;
    KMPlatformSetSettings(settings);
    std::promise<void> started;
    std::future<void> startedFuture = started.get_future();
    std::future<bool> later = std::async(std::launch::async, [&started] {
        started.set_value();
        const bool granted = KMSurfaceBeginAccessOnThread();
        if (granted)
            KMSurfaceEndAccessOnThread();
        return granted;
    });
    startedFuture.wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    KMSurfaceEndAccessOnThread();
    EXPECT_TRUE(later.get());
}

TEST(KMPool, AutoreleasedObjectsLiveUntilTheirPoolIsReleased)
{
    int outer = 0, inner = 0, leftover = 0;
    KMPoolRef first = KMPoolCreateForThread();
    KMPoolAutorelease(first, trackedBuffer(&outer));
    KMPoolRef second = KMPoolCreateForThread();
    EXPECT_EQ(KMPoolCurrentForThread(), second);
    KMPixelBufferRef kept = KMPoolAutorelease(second, trackedBuffer(&inner));
    KMPixelBufferRetain(kept);
    KMPoolAutorelease(KMPoolCurrentForThread(), trackedBuffer(&leftover));
    EXPECT_EQ(KMPoolGetObjectCount(second), 2u);

    KMPoolRelease(second);
    EXPECT_EQ(inner, 0); // still retained
    EXPECT_EQ(leftover, 1);
    EXPECT_EQ(outer, 0);
    EXPECT_EQ(KMPoolCurrentForThread(), first);
    KMPixelBufferRelease(kept);
    EXPECT_EQ(inner, 1);

    // Releasing a pool drains the pools made after it too.
    int nested = 0;
    KMPoolRef third = KMPoolCreateForThread();
    KMPoolAutorelease(third, trackedBuffer(&nested));
    KMPoolRelease(first);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(KMPoolCurrentForThread(), nullptr);

    // Pools are per thread.
    KMPoolRef mine = KMPoolCreateForThread();
    std::thread([] { EXPECT_EQ(KMPoolCurrentForThread(), nullptr); }).join();
    KMPoolRelease(mine);
}
