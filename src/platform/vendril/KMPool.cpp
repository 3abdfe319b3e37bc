/*
 * Serialises surface access across threads and keeps a per-thread stack of autorelease pools.
 * Access is one mutex-guarded owner and depth: the first Begin on a thread waits until the depth
 * is zero, later Begins on the same thread only count up, and the End that brings the depth back
 * to zero wakes the waiters. Pools live in a thread_local stack; each holds one reference per
 * autoreleased object and gives them back when released, top of the stack first.
 */
#include "KMPool.h"

#include "KMPlatform.h"
#include "KMObjectsPrivate.h"
#include "ZWLog.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// One reference per entry; an object autoreleased twice appears twice and is released twice.
struct _KMPool {
    std::vector<KMObject*> objects;
};

namespace {

// --- surface access: one thread at a time, nesting on that thread

struct AccessState {
    std::mutex mutex;
    std::condition_variable released;
    // Meaningful only while depth is above zero; it is cleared when the last level ends.
    std::thread::id owner;
    int depth = 0;
};

AccessState& accessState()
{
    static AccessState state;
    return state;
}

QString threadLabel(std::thread::id id)
{
    return QString::number(qulonglong(std::hash<std::thread::id>()(id)), 16);
}

// --- pools

std::vector<_KMPool*>& threadPools()
{
    thread_local std::vector<_KMPool*> pools;
    return pools;
}

void drainPool(_KMPool* pool)
{
    // Objects autoreleased while draining (by destructors) land in the same vector; keep going until
    // it stays empty.
    while (!pool->objects.empty()) {
        // Releases walk a detached copy, because a destructor may push onto pool->objects and
        // would invalidate a loop running over it.
        std::vector<KMObject*> objects;
        objects.swap(pool->objects);
        for (KMObject* object : objects)
            KMObjectRelease(object);
    }
}

template <class Ref> Ref autoreleaseInto(KMPoolRef pool, Ref object, const char* function)
{
    if (!object)
        return object;
    // Without a pool, the reference is never given back, so the object lives on.
    if (!pool) {
        KMWarn(function, ZWFormat("no pool to autorelease %p into; the object is kept alive", (const void*)object));
        return object;
    }
    pool->objects.push_back(static_cast<KMObject*>(object));
    return object;
}

} // namespace

bool KMSurfaceBeginAccessOnThread()
{
    const KMPlatformSettings settings = KMPlatformGetSettings();
    const std::thread::id self = std::this_thread::get_id();
    AccessState& state = accessState();
    std::unique_lock<std::mutex> lock(state.mutex);
    // Pinned refusal fails even a thread that already holds the access.
    if (settings.refuseSurfaceAccess) {
        KMWarn("KMSurfaceBeginAccessOnThread", QStringLiteral("surface access refused (the platform is not available)"));
        return false;
    }
    if (state.depth > 0 && state.owner == self) {
        ++state.depth;
        return true;
    }
    // The predicate absorbs spurious wake-ups; false means the depth was still above zero when the
    // wait ran out (2000 ms by default).
    const bool free = state.released.wait_for(lock, std::chrono::milliseconds(settings.accessWaitMilliseconds),
                                              [&] { return state.depth == 0; });
    if (!free) {
        KMWarn("KMSurfaceBeginAccessOnThread",
               ZWFormat("surface access refused: thread %@ has held it for more than %ld ms",
                        threadLabel(state.owner), long(settings.accessWaitMilliseconds)));
        return false;
    }
    state.owner = self;
    state.depth = 1;
    return true;
}

void KMSurfaceEndAccessOnThread()
{
    AccessState& state = accessState();
    std::unique_lock<std::mutex> lock(state.mutex);
    // A call from a thread that is not the owner, or one made with nothing held, changes nothing.
    if (state.depth == 0 || state.owner != std::this_thread::get_id()) {
        KMWarn("KMSurfaceEndAccessOnThread", QStringLiteral("the calling thread holds no surface access"));
        return;
    }
    if (--state.depth == 0) {
        state.owner = std::thread::id();
        // Unlocking first lets a woken waiter take the mutex at once instead of blocking on it.
        lock.unlock();
        state.released.notify_all();
    }
}

bool KMSurfaceThreadHasAccess()
{
    AccessState& state = accessState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.depth > 0 && state.owner == std::this_thread::get_id();
}

KMPoolRef KMPoolCreateForThread()
{
    auto* pool = new _KMPool;
    threadPools().push_back(pool);
    return pool;
}

KMPoolRef KMPoolCurrentForThread()
{
    std::vector<_KMPool*>& pools = threadPools();
    return pools.empty() ? nullptr : pools.back();
}

void KMPoolRelease(KMPoolRef pool)
{
    if (!pool)
        return;
    std::vector<_KMPool*>& pools = threadPools();
    auto it = std::find(pools.begin(), pools.end(), pool);
    if (it == pools.end()) {
        KMWarn("KMPoolRelease", ZWFormat("pool %p is not on the calling thread's stack; draining it", (const void*)pool));
        drainPool(pool);
        delete pool;
        return;
    }
    // Pools above this one are drained first, newest first.
    while (!pools.empty()) {
        _KMPool* top = pools.back();
        drainPool(top);
        pools.pop_back();
        delete top;
        if (top == pool)
            break;
    }
}

KMPixelBufferRef KMPoolAutorelease(KMPoolRef pool, KMPixelBufferRef object)
{
    return autoreleaseInto(pool, object, "KMPoolAutorelease");
}
KMSurfaceRef KMPoolAutorelease(KMPoolRef pool, KMSurfaceRef object)
{
    return autoreleaseInto(pool, object, "KMPoolAutorelease");
}
KMTextureArrayRef KMPoolAutorelease(KMPoolRef pool, KMTextureArrayRef object)
{
    return autoreleaseInto(pool, object, "KMPoolAutorelease");
}
KMDrawContextRef KMPoolAutorelease(KMPoolRef pool, KMDrawContextRef object)
{
    return autoreleaseInto(pool, object, "KMPoolAutorelease");
}
KMShaderRef KMPoolAutorelease(KMPoolRef pool, KMShaderRef object)
{
    return autoreleaseInto(pool, object, "KMPoolAutorelease");
}
KMTransform3DRef KMPoolAutorelease(KMPoolRef pool, KMTransform3DRef object)
{
    return autoreleaseInto(pool, object, "KMPoolAutorelease");
}

size_t KMPoolGetObjectCount(KMPoolRef pool)
{
    return pool ? pool->objects.size() : 0;
}
