#include "KMParallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr long kMinimumPixelsPerBand = 1L << 16;
constexpr int kMaximumWorkers = 7;

struct Job {
    const std::function<void(int)>* body = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
};

class WorkerPool {
public:
    WorkerPool()
    {
        const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
        const int workers = std::min<int>(kMaximumWorkers, int(hardware) - 1);
        for (int i = 0; i < workers; ++i)
            std::thread([this] { work(); }).detach();
        m_workers = std::max(0, workers);
    }

    int workers() const { return m_workers; }

    void run(int count, const std::function<void(int)>& body)
    {
        std::unique_lock<std::mutex> runLock(m_runMutex); // one job at a time
        auto job = std::make_shared<Job>();
        job->body = &body;
        job->count = count;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = job;
            ++m_generation;
        }
        // The calling thread takes items too: wake only as many workers as there are items left.
        const int wanted = std::min(count - 1, m_workers);
        if (wanted == m_workers)
            m_wake.notify_all(); // one call wakes them all
        else
            for (int i = wanted; i > 0; --i)
                m_wake.notify_one();
        drain(*job);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_finished.wait(lock, [&] { return job->done.load() == count; });
        m_job.reset();
    }

private:
    void drain(Job& job)
    {
        for (;;) {
            const int index = job.next.fetch_add(1);
            if (index >= job.count)
                return;
            (*job.body)(index);
            if (job.done.fetch_add(1) + 1 == job.count) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_finished.notify_all();
            }
        }
    }

    void work()
    {
        inWorker() = true;
        uint64_t seen = 0;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_generation != seen && m_job; });
                seen = m_generation;
                job = m_job;
            }
            drain(*job);
        }
    }

public:
    static bool& inWorker()
    {
        thread_local bool flag = false;
        return flag;
    }

private:
    std::mutex m_runMutex;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::shared_ptr<Job> m_job;
    uint64_t m_generation = 0;
    int m_workers = 0;
};

WorkerPool& pool()
{
    static WorkerPool* workers = new WorkerPool; // lives for the process; its threads never stop
    return *workers;
}

thread_local bool insideParallelBody = false;
// The companion waiting for this thread's next parallel job.
thread_local KMParallelCompanion* waitingCompanion = nullptr;

} // namespace

int KMParallelBandCount(long rows, long pixelsPerRow)
{
    const long pixels = rows * pixelsPerRow;
    // A job that will run serially on this thread (started from inside a job) is one band: bands would
    // only repeat the per-band setup.
    if (pixels < 2 * kMinimumPixelsPerBand || rows < 2 || insideParallelBody || WorkerPool::inWorker())
        return 1;
    // Several bands per thread, so that a thread slowed down by other work delays the whole job little.
    const long bands = std::min<long>({pixels / kMinimumPixelsPerBand, rows, long(pool().workers() + 1) * 4});
    return int(std::max(1L, bands));
}

int KMParallelThreadCount()
{
    return int(pool().workers()) + 1;
}

KMParallelSerialScope::KMParallelSerialScope() : m_previous(std::exchange(insideParallelBody, true)) {}

KMParallelSerialScope::~KMParallelSerialScope()
{
    insideParallelBody = m_previous;
}

void KMParallelFor(int count, const std::function<void(int)>& body)
{
    if (count <= 1 || insideParallelBody || WorkerPool::inWorker()) {
        for (int i = 0; i < count; ++i)
            body(i);
        return;
    }
    KMParallelCompanion* companion = std::exchange(waitingCompanion, nullptr);
    const int companionCount = companion ? companion->m_count : 0;
    const std::function<void(int)> guarded = [&](int index) {
        const bool previous = insideParallelBody;
        insideParallelBody = true;
        if (index < count)
            body(index);
        else
            companion->m_body(index - count);
        insideParallelBody = previous;
    };
    if (companion) {
        companion->m_taken = true;
        companion->m_done = true;
    }
    pool().run(count + companionCount, guarded);
}

KMParallelCompanion::KMParallelCompanion(int count, std::function<void(int)> body)
    : m_count(std::max(0, count)), m_body(std::move(body))
{
    if (m_count == 0) {
        m_done = true;
    } else if (waitingCompanion || insideParallelBody || WorkerPool::inWorker()) {
        finish(); // no job of this thread will take it: its items run now
    } else {
        waitingCompanion = this;
    }
}

KMParallelCompanion::~KMParallelCompanion()
{
    finish();
}

void KMParallelCompanion::finish()
{
    if (waitingCompanion == this)
        waitingCompanion = nullptr;
    if (m_done)
        return;
    m_done = true;
    KMParallelFor(m_count, m_body);
}
