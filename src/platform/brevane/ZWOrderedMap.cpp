/*
 * Keeps a hash of values beside a list of keys in insertion order. storeValue is the one place
 * that changes both, which keeps them in step. Archiving writes two parallel lists. Decoding
 * rebuilds the map through storeValue, so decoded entries obey the same rules as set ones.
 */
#include "ZWOrderedMap.h"

#include "ZWCoder.h"
#include "ZWLog.h"

namespace {
const QString kKeysKey = QStringLiteral("ZWOrderedMap::keys");
const QString kValuesKey = QStringLiteral("ZWOrderedMap::values");
} // namespace

ZW_DEFINE_CLASS(ZWOrderedMap, ZWObject)

void ZWOrderedMap::setValue(const QVariant& value, const QString& key)
{
    // The public entry point is virtual so subclasses can intercept it, while decoding bypasses it
    // through storeValue.
    storeValue(value, key);
}

void ZWOrderedMap::storeValue(const QVariant& value, const QString& key)
{
    // Only a null key is ignored; an empty but non-null key is stored.
    if (key.isNull())
        return;
    if (!value.isValid()) {
        // A key is removed from the order list only when the hash actually held it, so an unknown
        // key leaves the list untouched.
        if (m_values.remove(key))
            m_keys.removeOne(key);
        return;
    }
    // Replacing a key keeps its place: after setting a, b and then a again, the order is still a,
    // b.
    if (!m_values.contains(key))
        m_keys.append(key);
    m_values.insert(key, value);
}

void ZWOrderedMap::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    QVariantList keys;
    QVariantList values;
    keys.reserve(m_keys.size());
    values.reserve(m_keys.size());
    for (const QString& key : m_keys) {
        keys.append(key);
        // Every listed key is in the hash, so the value list lines up index by index with the key
        // list.
        values.append(m_values.value(key));
    }
    coder.encodeValue(keys, kKeysKey);
    coder.encodeValue(values, kValuesKey);
}

bool ZWOrderedMap::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    // Clearing first keeps decoding into a reused object from merging with old entries.
    m_keys.clear();
    m_values.clear();
    const QVariantList keys = coder.decodeList(kKeysKey);
    const QVariantList values = coder.decodeList(kValuesKey);
    if (keys.size() != values.size())
        ZWLog(QStringLiteral("** %s: %ld keys but %ld values; the unpaired entries are dropped"), ZW_METHOD_NAME,
              keys.size(), values.size());
    // Unpaired entries are dropped: three keys and two values yield only the first two pairs.
    const qsizetype n = std::min(keys.size(), values.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QVariant& key = keys[i];
        if (key.typeId() != QMetaType::QString) {
            ZWCoderLogWrongKind(kKeysKey, QStringLiteral("string"), QString::fromLatin1(key.typeName()));
            continue;
        }
        // Null or invalid values are skipped, because storing them would mean removal.
        if (!values[i].isValid() || ZWIsNullValue(values[i]))
            continue;
        // A key repeated in the archive keeps its first position and takes the later value.
        storeValue(values[i], key.toString());
    }
    return true;
}

ZWObjectPtr ZWOrderedMap::copyObject() const
{
    return std::make_shared<ZWOrderedMap>(*this);
}

QVariant ZWOrderedMap::valueForUndefinedKey(const QString& key, ZWError*) const
{
    return valueForKey(key);
}

bool ZWOrderedMap::setValueForUndefinedKey(const QVariant& value, const QString& key, ZWError*)
{
    setValue(value, key);
    return true;
}
