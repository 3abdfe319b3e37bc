/*
 * Searches the named properties of a holder object for references to a given node, including
 * references nested at any depth inside variant lists and maps. For each key that matches, it
 * returns a record of the holder, the key and the full value found. If the holder is not owned by
 * a shared pointer, nothing can be recorded and the result is empty.
 */
#include "QBTAppPatchNodeHooks.h"

#include "TBNNode.h"
#include "ZWObject.h"

#include <algorithm>

namespace {

bool refersTo(const QVariant& value, const ZWObject* node)
{
    // A value that wraps an object matches only by identity with the node; otherwise lists and
    // maps are searched recursively, item by item.
    if (const auto object = ZWObjectFromVariant<ZWObject>(value))
        return object.get() == node;
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        return std::any_of(list.begin(), list.end(), [node](const QVariant& item) { return refersTo(item, node); });
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        return std::any_of(map.begin(), map.end(), [node](const QVariant& item) { return refersTo(item, node); });
    }
    return false;
}

} // namespace

QList<QVariantMap> QBTReferencesToProjectNodeUnderKeys(const ZWObject& holder, const QStringList& keys,
                                                       const TBNNode& node)
{
    QList<QVariantMap> records;
    // weak_from_this yields null for a holder not owned by a shared pointer, so no record can name
    // it.
    const auto target = std::const_pointer_cast<ZWObject>(holder.weak_from_this().lock());
    if (!target)
        return records;
    for (const QString& key : keys) {
        const QVariant value = holder.valueForKey(key);
        if (refersTo(value, &node))
            records.append({{QStringLiteral("target"), ZWVariant(target)},
                            {QStringLiteral("key"), key},
                            {QStringLiteral("value"), value}});
    }
    return records;
}
