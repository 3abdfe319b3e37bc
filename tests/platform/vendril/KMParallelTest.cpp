#include "KMParallel.h"
#include "KMStreamingCopy.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>
#include <vector>

// A companion's items run exactly once: inside the next parallel job of the thread when there is one,
// else when the companion is finished or goes away.
TEST(KMParallelCompanion, ItemsRunOnceWithTheNextJobOrAtTheEnd)
{
    struct Case {
        const char* what;
        int jobItems; // 0: no job before the companion is finished
        bool expectTaken;
    };
    const Case cases[] = {
        {"taken by a job", 16, true},
        {"a job of one item runs on the caller and leaves it", 1, false},
        {"no job at all", 0, false},
    };
    for (const Case& c : cases) {
        std::vector<std::atomic<int>> companionRuns(40), jobRuns(16);
        {
            KMParallelCompanion companion(40, [&](int i) { ++companionRuns[size_t(i)]; });
            if (c.jobItems > 0)
                KMParallelFor(c.jobItems, [&](int i) { ++jobRuns[size_t(i)]; });
            EXPECT_EQ(companion.wasTakenByAJob(), c.expectTaken) << c.what;
            if (c.expectTaken) {
                // Done by the time the job returns.
                for (const auto& runs : companionRuns)
                    EXPECT_EQ(runs.load(), 1) << c.what;
            }
        } // goes away: whatever is left runs now
        for (const auto& runs : companionRuns)
            EXPECT_EQ(runs.load(), 1) << c.what;
        for (int i = 0; i < c.jobItems; ++i)
            EXPECT_EQ(jobRuns[size_t(i)].load(), 1) << c.what;
    }
}

TEST(KMParallelCompanion, ASecondCompanionOrOneInsideAJobRunsAtOnce)
{
    std::atomic<int> first{0}, second{0}, inner{0};
    KMParallelCompanion one(8, [&](int) { ++first; });
    {
        KMParallelCompanion two(8, [&](int) { ++second; });
        EXPECT_EQ(second.load(), 8);
    }
    KMParallelFor(4, [&](int) {
        KMParallelCompanion nested(3, [&](int) { ++inner; });
        EXPECT_FALSE(nested.wasTakenByAJob());
    });
    EXPECT_EQ(inner.load(), 12);
    one.finish();
    EXPECT_EQ(first.load(), 8);
}

// Inside a serial scope, or inside a job's body, a job runs on the calling thread as one band.
TEST(KMParallel, JobsThatRunSeriallyAreOneBandOnTheCallingThread)
{
    if (KMParallelThreadCount() < 2)
        GTEST_SKIP() << "one thread: every job is serial";
    EXPECT_GT(KMParallelBandCount(2048, 2048), 1);
    const auto threadsOfAJob = [] {
        std::vector<std::thread::id> ran(64);
        KMParallelFor(64, [&](int i) { ran[size_t(i)] = std::this_thread::get_id(); });
        return std::all_of(ran.begin(), ran.end(), [](std::thread::id id) { return id == std::this_thread::get_id(); });
    };
    {
        KMParallelSerialScope serial;
        EXPECT_EQ(KMParallelBandCount(2048, 2048), 1);
        EXPECT_TRUE(threadsOfAJob());
    }
    std::atomic<int> nested{0};
    KMParallelFor(2, [&](int) { nested += KMParallelBandCount(2048, 2048); });
    EXPECT_EQ(nested.load(), 2);
    EXPECT_GT(KMParallelBandCount(2048, 2048), 1);
}

TEST(KMStreamingCopy, CopiesEveryByteWhateverTheAlignment)
{
    std::vector<uint32_t> source(300);
    std::iota(source.begin(), source.end(), 1u);
    for (size_t offset : {0u, 1u, 3u}) {
        for (size_t count : {0u, 1u, 5u, 16u, 17u, 100u, 250u}) {
            std::vector<uint32_t> target(300, 0);
            KMStreamingCopy(target.data() + offset, source.data(), count * 4);
            KMStreamingCopyDone();
            for (size_t i = 0; i < target.size(); ++i) {
                const uint32_t expected = i >= offset && i < offset + count ? source[i - offset] : 0u;
                ASSERT_EQ(target[i], expected) << "offset " << offset << " count " << count << " at " << i;
            }
        }
    }
}
