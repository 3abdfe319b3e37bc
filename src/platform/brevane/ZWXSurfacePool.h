#pragma once

#include "KMTypes.h"
#include "ZWObject.h"

#include <QSizeF>
#include <memory>
#include <mutex>
#include <vector>

// A pool of surfaces for tiles and intermediate results. The pool owns its surfaces: surfaceWithSize
// lends one out (the caller takes no reference and gives it back with returnSurfaceToPool), and the
// pool reuses returned surfaces of the same size. Lent surfaces are not cleared.
//
// purgePool lets go of every surface, lent or not (a lent surface stays valid while a ZWKMSurface or
// a KMSurfaceRetain holds it; giving it back later is accepted and ignored); purgeUnused lets go of the
// surfaces not lent out. Thread-safe.
class ZWXSurfacePool : public ZWObject {
    ZW_OBJECT(ZWXSurfacePool, ZWObject)
public:
    ZWXSurfacePool();
    ~ZWXSurfacePool() override;
    ZWXSurfacePool(const ZWXSurfacePool&) = delete;
    ZWXSurfacePool& operator=(const ZWXSurfacePool&) = delete;

    // A surface of the size, each side rounded up to a whole pixel (at least 1); null (logged) when no
    // surface of that size can be made.
    KMSurfaceRef surfaceWithSize(const QSizeF& size);
    // Takes a lent surface back. A surface of another pool, or one never lent, is logged and left alone.
    void returnSurfaceToPool(KMSurfaceRef surface);

    // Surfaces held: lent out plus idle.
    size_t surfaceCount() const;
    size_t lentSurfaceCount() const;
    // Bytes of pixel memory held.
    size_t byteCount() const;

    void purgePool();
    void purgeUnused();

    // "<ZWXSurfacePool: %p -- n surfaces (m lent), b bytes>"; changes when the pool's holdings change.
    QString description() const override;

private:
    const uint64_t m_identifier;
    mutable std::mutex m_mutex;
    std::vector<KMSurfaceRef> m_lent;
    std::vector<KMSurfaceRef> m_idle;
};
