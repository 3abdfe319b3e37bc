#pragma once

// A small pool of worker threads for splitting large pixel jobs into bands. Internal.

#include <functional>

// The number of bands worth using for `rows` rows of `pixelsPerRow` pixels: 1 for small jobs, and for
// jobs that will run serially (started from inside a job's body or a serial scope).
int KMParallelBandCount(long rows, long pixelsPerRow);
// The threads a parallel job runs on: the workers and the calling thread.
int KMParallelThreadCount();
// Runs body(0) … body(count − 1), spread over the workers and the calling thread; returns when all are
// done. Calls from inside a body run serially.
void KMParallelFor(int count, const std::function<void(int)>& body);

// While alive, the parallel jobs the calling thread starts run serially on it, as jobs started from
// inside a job's body do (single-thread measurements).
class KMParallelSerialScope {
public:
    KMParallelSerialScope();
    ~KMParallelSerialScope();
    KMParallelSerialScope(const KMParallelSerialScope&) = delete;
    KMParallelSerialScope& operator=(const KMParallelSerialScope&) = delete;

private:
    bool m_previous;
};

// Independent work handed to the next parallel job the calling thread starts: its items join that job's
// and are taken once the job's own are, so that, say, a memory-bound copy fills the gaps a compute-bound
// filter leaves. What no job has taken runs when the companion is finished (or goes away). The work must
// not touch what the job reads or writes. One companion per thread at a time; a second one runs its
// items at once.
class KMParallelCompanion {
public:
    KMParallelCompanion(int count, std::function<void(int)> body);
    ~KMParallelCompanion();
    KMParallelCompanion(const KMParallelCompanion&) = delete;
    KMParallelCompanion& operator=(const KMParallelCompanion&) = delete;

    // Returns when every item has run, running those no job has taken.
    void finish();
    // Whether a job took the items (tests).
    bool wasTakenByAJob() const { return m_taken; }

private:
    friend void KMParallelFor(int count, const std::function<void(int)>& body);
    int m_count;
    std::function<void(int)> m_body;
    bool m_done = false;
    bool m_taken = false;
};
