#include "ZWObjectRef.h"

#include "ZWObject.h"

void ZWObjectRef::bindObject(ZWObject* object)
{
    m_object = object;
    m_shared = object->weak_from_this();
    // An empty weak pointer (the object is not owned by a shared_ptr) cannot tell expiry.
    const std::weak_ptr<ZWObject> empty;
    m_trackShared = m_shared.owner_before(empty) || empty.owner_before(m_shared);
}

bool ZWObjectRef::isAlive() const
{
    if (m_trackQObject && m_qobject.isNull())
        return false;
    if (m_trackShared && m_shared.expired())
        return false;
    return true;
}

ZWObject* ZWObjectRef::zwObject() const
{
    return isAlive() ? m_object : nullptr;
}

std::shared_ptr<ZWObject> ZWObjectRef::sharedObject() const
{
    return m_trackShared ? m_shared.lock() : nullptr;
}
