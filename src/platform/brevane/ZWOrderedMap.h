#pragma once

#include "ZWObject.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

// A key-value map whose keys keep the order in which they were first inserted. Replacing the value of
// a key keeps its place; setting an invalid (none) value removes the key.
//
// Key-value coding on a map answers its entries: keys that are not registered properties of the class
// read and write map entries (valueForUndefinedKey / setValueForUndefinedKey), so generic callers such
// as undo records reach the same values as valueForKey / setValue.
//
// Archived under "ZWOrderedMap::keys" (the keys in order) and "ZWOrderedMap::values" (the values in
// the same order); subclasses write their own keys after these.
class ZWOrderedMap : public ZWObject {
    ZW_OBJECT(ZWOrderedMap, ZWObject)
public:
    ZWOrderedMap() = default;
    ZWOrderedMap(const ZWOrderedMap&) = default;
    ZWOrderedMap& operator=(const ZWOrderedMap&) = default;

    // Stores `value` under `key`; an invalid value removes the key. A null key is ignored.
    virtual void setValue(const QVariant& value, const QString& key);
    // The value under `key`, or an invalid value when the map holds none.
    QVariant valueForKey(const QString& key) const { return m_values.value(key); }
    bool containsKey(const QString& key) const { return m_values.contains(key); }
    // The keys in insertion order.
    const QStringList& allKeys() const { return m_keys; }
    qsizetype count() const { return m_keys.size(); }

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    ZWObjectPtr copyObject() const override;

protected:
    // Stores without asking subclasses (used while decoding).
    void storeValue(const QVariant& value, const QString& key);

    QVariant valueForUndefinedKey(const QString& key, ZWError* error) const override;
    bool setValueForUndefinedKey(const QVariant& value, const QString& key, ZWError* error) override;

private:
    QStringList m_keys;
    QHash<QString, QVariant> m_values;
};
