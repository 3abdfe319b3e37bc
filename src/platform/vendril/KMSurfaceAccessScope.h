#pragma once

#include "KMTypes.h"

// The render protocol as a scope: begins the thread's surface access and, when granted, creates a
// pool for the thread; the destructor releases the pool and ends the access, in that order. When the
// access is refused nothing else happens — check granted() and render nothing:
//
//     KMSurfaceAccessScope access;
//     if (!access.granted()) {
//         QBTLog("** %s: unable to lock km context for render", ZW_METHOD_NAME);
//         return nullptr;
//     }
class KMSurfaceAccessScope {
public:
    KMSurfaceAccessScope();
    ~KMSurfaceAccessScope();
    KMSurfaceAccessScope(const KMSurfaceAccessScope&) = delete;
    KMSurfaceAccessScope& operator=(const KMSurfaceAccessScope&) = delete;

    bool granted() const { return m_granted; }
    KMPoolRef pool() const { return m_pool; }

private:
    bool m_granted = false;
    KMPoolRef m_pool = nullptr;
};
