/*
 * Lends out RGBA8 surfaces and takes them back, keeping two lists under one mutex: m_lent for
 * surfaces handed out and m_idle for returned ones waiting for reuse. surfaceWithSize takes an
 * idle surface of exactly the rounded size and creates a new one only when none matches;
 * returnSurfaceToPool moves a surface from lent to idle. Each created surface is tagged with the
 * pool's identifier, so a return after a purge is still recognised. The purges release surfaces
 * outside the lock.
 */
#include "ZWXSurfacePool.h"

#include "KMSurface.h"
#include "ZWCoder.h"
#include "ZWLog.h"

#include <algorithm>
#include <atomic>
#include <cmath>

ZW_DEFINE_CLASS(ZWXSurfacePool, ZWObject)

static uint64_t ZWXSurfacePoolNextIdentifier()
{
    // Identifiers start at 1 and are drawn atomically, so pools made on different threads still
    // get distinct ones.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

static size_t ZWXSurfaceBytes(KMSurfaceRef surface)
{
    // Four bytes per pixel; the width is converted to size_t before multiplying, so the product is
    // taken in size_t.
    return size_t(KMSurfaceGetWidth(surface)) * KMSurfaceGetHeight(surface) * 4;
}

ZWXSurfacePool::ZWXSurfacePool()
    : m_identifier(ZWXSurfacePoolNextIdentifier())
{
}

ZWXSurfacePool::~ZWXSurfacePool()
{
    purgePool();
}

KMSurfaceRef ZWXSurfacePool::surfaceWithSize(const QSizeF& size)
{
    // The 1e-9 keeps a side that floating error puts just above a whole number from gaining a
    // pixel: 100.0000000001 gives 100, while 100.5 gives 101.
    const double w = std::ceil(size.width() - 1e-9);
    const double h = std::ceil(size.height() - 1e-9);
    // Written as a negation so NaN fails too; a zero or negative side, or one that does not fit in
    // 32 bits, is refused.
    if (!(w >= 1 && h >= 1 && w < 4294967296.0 && h < 4294967296.0)) {
        ZWLog("** %s: invalid surface size %@", ZW_METHOD_NAME, ZWStringFromSize(size));
        return nullptr;
    }
    const uint32_t width = uint32_t(w), height = uint32_t(h);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find_if(m_idle.begin(), m_idle.end(), [&](KMSurfaceRef s) {
            return KMSurfaceGetWidth(s) == width && KMSurfaceGetHeight(s) == height;
        });
        if (it != m_idle.end()) {
            KMSurfaceRef surface = *it;
            m_idle.erase(it);
            m_lent.push_back(surface);
            return surface;
        }
    }
    // Creation runs with the lock released, so two callers that both miss each create their own
    // surface.
    KMError error = {0, nullptr, nullptr};
    KMSurfaceRef surface = KMSurfaceCreate(width, height, kKMPixelFormat_RGBA8, &error);
    if (!surface) {
        ZWLog("** %s: could not create a %ld x %ld surface (%ld, %s)", ZW_METHOD_NAME, long(width), long(height),
              long(error.code), error.message ? error.message : "");
        KMErrorFree(&error);
        return nullptr;
    }
    KMSurfaceSetPoolIdentifier(surface, m_identifier);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lent.push_back(surface);
    return surface;
}

void ZWXSurfacePool::returnSurfaceToPool(KMSurfaceRef surface)
{
    if (!surface)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find(m_lent.begin(), m_lent.end(), surface);
    if (it != m_lent.end()) {
        m_lent.erase(it);
        m_idle.push_back(surface);
        return;
    }
    // A surface with this pool's identifier that is not lent is either already idle (a double
    // return, only logged) or was let go of by a purge; either way nothing changes.
    if (KMSurfaceGetPoolIdentifier(surface) == m_identifier) {
        if (std::find(m_idle.begin(), m_idle.end(), surface) != m_idle.end())
            ZWLog("** %s: surface %p was given back twice", ZW_METHOD_NAME, (const void*)surface);
        return; // let go of by a purge while it was lent
    }
    ZWLog("** %s: surface %p does not belong to this pool (%p)", ZW_METHOD_NAME, (const void*)surface,
          (const void*)this);
}

size_t ZWXSurfacePool::surfaceCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lent.size() + m_idle.size();
}

size_t ZWXSurfacePool::lentSurfaceCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lent.size();
}

size_t ZWXSurfacePool::byteCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t bytes = 0;
    for (KMSurfaceRef s : m_lent)
        bytes += ZWXSurfaceBytes(s);
    for (KMSurfaceRef s : m_idle)
        bytes += ZWXSurfaceBytes(s);
    return bytes;
}

void ZWXSurfacePool::purgePool()
{
    std::vector<KMSurfaceRef> surfaces;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Surfaces are moved out under the lock and released after it, so no release runs while
        // the mutex is held.
        surfaces.swap(m_idle);
        surfaces.insert(surfaces.end(), m_lent.begin(), m_lent.end());
        m_lent.clear();
    }
    for (KMSurfaceRef surface : surfaces)
        KMSurfaceRelease(surface);
}

void ZWXSurfacePool::purgeUnused()
{
    std::vector<KMSurfaceRef> surfaces;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        surfaces.swap(m_idle);
    }
    for (KMSurfaceRef surface : surfaces)
        KMSurfaceRelease(surface);
}

QString ZWXSurfacePool::description() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t bytes = 0;
    for (KMSurfaceRef s : m_lent)
        bytes += ZWXSurfaceBytes(s);
    for (KMSurfaceRef s : m_idle)
        bytes += ZWXSurfaceBytes(s);
    return ZWFormat("<ZWXSurfacePool: %p -- %ld surfaces (%ld lent), %ld bytes>", (const void*)this,
                    long(m_lent.size() + m_idle.size()), long(m_lent.size()), long(bytes));
}
