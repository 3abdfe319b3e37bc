/*
 * Holds three small helpers for the element model's value classes. One reads an object's display
 * name. One compares weak references by the object they share ownership of. One replaces a decoded
 * number that is not finite, or that is negative where it must not be, with a fallback.
 */
#include "QBTElementValueSupport.h"

#include "TBNNode.h"
#include "ZWLog.h"
#include "ZWObject.h"

#include <cmath>

QString QBTNameOfObject(const ZWObject* object)
{
    // Project nodes (data slots among them) keep their name outside the property table.
    if (const auto* node = dynamic_cast<const TBNNode*>(object))
        return node->name();
    if (!object || !object->classInfo().findProperty(QStringLiteral("name")))
        return {};
    return object->valueForKey(QStringLiteral("name")).toString();
}

bool QBTIsSameReference(const std::weak_ptr<ZWObject>& a, const std::weak_ptr<ZWObject>& b)
{
    // Uses ownership order, so the answer stays the same after the object has gone.
    return !a.owner_before(b) && !b.owner_before(a);
}

bool QBTKeepFiniteDecodedValue(double* value, double fallback, bool nonNegative, const QString& owner,
                               const QString& key)
{
    if (std::isfinite(*value) && (!nonNegative || *value >= 0))
        return true;
    ZWLog(QStringLiteral("** %@: value %g of '%@' is out of range, keeping %g"), owner, *value, key, fallback);
    *value = fallback;
    return false;
}
