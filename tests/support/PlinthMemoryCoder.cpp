/*
 * Turns ZWObject graphs into nested QVariantMaps and back. archive runs an object's
 * encodeWithCoder into a fresh writing coder and tags the result with its class name. unarchive
 * creates an instance by that name through ZWClassRegistry and lets initWithCoder read the
 * remaining keys from a reading coder. encoded and decoded recurse through lists, QVariantMaps and
 * ZWIntKeyedMaps, so nested objects become dictionaries on the way out and objects again on the
 * way in. Each coder holds one object's keys only, and a nested read failure reaches the enclosing
 * coder through failWithError.
 */
#include "PlinthMemoryCoder.h"

#include "ZWClassRegistry.h"

namespace {
const QString kClassKey = QStringLiteral("$class");
}

PlinthMemoryCoder::PlinthMemoryCoder() : m_encoding(true) {}

PlinthMemoryCoder::PlinthMemoryCoder(QVariantMap values) : m_encoding(false), m_values(std::move(values)) {}

QVariantMap PlinthMemoryCoder::archive(const ZWObjectPtr& object)
{
    PlinthMemoryCoder coder;
    object->encodeWithCoder(coder);
    QVariantMap out = coder.values();
    // Added after encoding, so the class name wins over anything the object wrote under "$class".
    out.insert(kClassKey, object->classNameForCoder());
    return out;
}

ZWObjectPtr PlinthMemoryCoder::unarchive(const QVariantMap& encoded, ZWError* error)
{
    ZWObjectPtr object = ZWClassRegistry::shared().createInstance(encoded.value(kClassKey).toString(), nullptr, error);
    if (!object)
        return nullptr;
    // The class key is dropped so the object sees only its own keys, and
    // containsValueForKey("$class") is false.
    QVariantMap keys = encoded;
    keys.remove(kClassKey);
    PlinthMemoryCoder coder(keys);
    // hasFailed() catches a failure recorded while reading, such as a nested object that could not
    // be created, even when initWithCoder returned true. Either way, the coder's error is passed
    // out.
    if (!object->initWithCoder(coder) || coder.hasFailed()) {
        ZWError::set(error, coder.error());
        return nullptr;
    }
    return object;
}

QVariantMap PlinthMemoryCoder::object(const QString& className, QVariantMap keys)
{
    keys.insert(kClassKey, className);
    return keys;
}

void PlinthMemoryCoder::encodeObject(const ZWObjectPtr& object, const QString& key)
{
    // A null object writes no key, so decodeObject later gives null for it.
    if (object)
        m_values.insert(key, archive(object));
}

void PlinthMemoryCoder::encodeString(const QString& value, const QString& key)
{
    // Only a null string is skipped. An empty one is stored, so reading gives back null or empty
    // just as written.
    if (!value.isNull())
        m_values.insert(key, value);
}

void PlinthMemoryCoder::encodePoint(const QPointF& value, const QString& key)
{
    m_values.insert(key, ZWStringFromPoint(value));
}

void PlinthMemoryCoder::encodeSize(const QSizeF& value, const QString& key)
{
    m_values.insert(key, ZWStringFromSize(value));
}

void PlinthMemoryCoder::encodeRect(const QRectF& value, const QString& key)
{
    m_values.insert(key, ZWStringFromRect(value));
}

void PlinthMemoryCoder::encodeValue(const QVariant& value, const QString& key)
{
    if (value.isValid())
        m_values.insert(key, encoded(value));
}

QVariant PlinthMemoryCoder::encoded(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<ZWObjectPtr>()) {
        const ZWObjectPtr object = value.value<ZWObjectPtr>();
        // A null object becomes an invalid QVariant. In a list it keeps its slot, so later indices
        // do not shift.
        return object ? QVariant(archive(object)) : QVariant();
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList out;
        for (const QVariant& v : value.toList())
            out.append(encoded(v));
        return out;
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap out;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            out.insert(it.key(), encoded(it.value()));
        return out;
    }
    if (value.userType() == qMetaTypeId<ZWIntKeyedMap>()) {
        ZWIntKeyedMap out;
        const ZWIntKeyedMap map = value.value<ZWIntKeyedMap>();
        for (auto it = map.begin(); it != map.end(); ++it)
            out.insert(it.key(), encoded(it.value()));
        return QVariant::fromValue(out);
    }
    return value;
}

QVariant PlinthMemoryCoder::decoded(const QVariant& value)
{
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList out;
        for (const QVariant& v : value.toList())
            out.append(decoded(v));
        return out;
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        // Any dictionary that holds "$class" is read as an object. When unarchiving fails, the
        // error goes to this coder and a null object pointer stands in its place.
        if (map.contains(kClassKey)) {
            ZWError error;
            ZWObjectPtr object = unarchive(map, &error);
            if (!object)
                failWithError(error);
            return QVariant::fromValue(object);
        }
        QVariantMap out;
        for (auto it = map.begin(); it != map.end(); ++it)
            out.insert(it.key(), decoded(it.value()));
        return out;
    }
    if (value.userType() == qMetaTypeId<ZWIntKeyedMap>()) {
        ZWIntKeyedMap out;
        const ZWIntKeyedMap map = value.value<ZWIntKeyedMap>();
        for (auto it = map.begin(); it != map.end(); ++it)
            out.insert(it.key(), decoded(it.value()));
        return QVariant::fromValue(out);
    }
    return value;
}

ZWObjectPtr PlinthMemoryCoder::decodeObject(const QString& key)
{
    // A missing key, or a value that is not an object (such as a plain dictionary), gives null.
    const QVariant v = decoded(m_values.value(key));
    return v.userType() == qMetaTypeId<ZWObjectPtr>() ? v.value<ZWObjectPtr>() : nullptr;
}

QPointF PlinthMemoryCoder::decodePoint(const QString& key)
{
    return ZWPointFromString(m_values.value(key).toString());
}

QSizeF PlinthMemoryCoder::decodeSize(const QString& key)
{
    return ZWSizeFromString(m_values.value(key).toString());
}

QRectF PlinthMemoryCoder::decodeRect(const QString& key)
{
    return ZWRectFromString(m_values.value(key).toString());
}

QVariant PlinthMemoryCoder::decodeValue(const QString& key)
{
    return decoded(m_values.value(key));
}
