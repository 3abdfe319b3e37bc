/*
 * The constructor begins the thread's surface access and creates a pool only when granted; the
 * destructor undoes both in reverse.
 */
#include "KMSurfaceAccessScope.h"

#include "KMPool.h"

KMSurfaceAccessScope::KMSurfaceAccessScope()
    : m_granted(KMSurfaceBeginAccessOnThread())
{
    if (m_granted)
        m_pool = KMPoolCreateForThread();
}

KMSurfaceAccessScope::~KMSurfaceAccessScope()
{
    if (!m_granted)
        return;
    KMPoolRelease(m_pool);
    KMSurfaceEndAccessOnThread();
}
