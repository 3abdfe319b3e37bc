#include "QBTElementValueSupport.h"

#include "ZWObject.h"

QString QBTNameOfObject(const ZWObject* object)
{
    if (!object || !object->classInfo().findProperty(QStringLiteral("name")))
        return {};
    return object->valueForKey(QStringLiteral("name")).toString();
}

bool QBTIsSameReference(const std::weak_ptr<ZWObject>& a, const std::weak_ptr<ZWObject>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}
