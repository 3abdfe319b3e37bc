/*
 * Guards a patch's render with a timed mutex that records its holding thread, so a retry on that
 * thread fails at once and other threads wait at most m_wait.
 */
#include "QBTPatchRenderLock.h"

#include "ZWLog.h"

bool QBTPatchRenderLock::tryLock()
{
    if (m_holder.load() == std::this_thread::get_id())
        return false;
    ++m_timedWaits;
    if (!m_mutex.try_lock_for(m_wait))
        return false;
    m_holder.store(std::this_thread::get_id());
    return true;
}

void QBTPatchRenderLock::unlock()
{
    if (m_holder.load() != std::this_thread::get_id()) {
        ZWLog(QStringLiteral("** %s: the render lock is not held by this thread"), ZW_METHOD_NAME);
        return;
    }
    m_holder.store(std::thread::id());
    m_mutex.unlock();
}
