#include "QBTElementValueSupport.h"

#include "ZWCoder.h"
#include "ZWObject.h"

#include <QBuffer>

namespace {

QString kindOf(const QVariant& v)
{
    if (v.canConvert<ZWObjectPtr>()) {
        if (ZWObjectPtr o = v.value<ZWObjectPtr>())
            return o->className();
    }
    return QString::fromLatin1(v.typeName());
}

} // namespace

QString QBTDecodeCheckedString(ZWCoder& coder, const QString& key)
{
    if (!coder.containsValueForKey(key))
        return {};
    const QVariant v = coder.decodeValue(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.isValid() && !ZWIsNullValue(v))
        ZWCoderLogWrongKind(key, QStringLiteral("string"), kindOf(v));
    return {};
}

std::optional<QVariantMap> QBTDecodeCheckedMap(ZWCoder& coder, const QString& key)
{
    if (!coder.containsValueForKey(key))
        return std::nullopt;
    const QVariant v = coder.decodeValue(key);
    if (v.typeId() == QMetaType::QVariantMap)
        return v.toMap();
    if (v.isValid() && !ZWIsNullValue(v))
        ZWCoderLogWrongKind(key, QStringLiteral("dictionary"), kindOf(v));
    return std::nullopt;
}

void QBTEncodeColor(ZWCoder& coder, const ZWColor& color, const QString& key)
{
    if (color.isValid())
        coder.encodeValue(QVariant::fromValue(color), key);
}

ZWColor QBTDecodeColor(ZWCoder& coder, const QString& key)
{
    if (!coder.containsValueForKey(key))
        return {};
    const QVariant v = coder.decodeValue(key);
    if (v.userType() == qMetaTypeId<ZWColor>())
        return v.value<ZWColor>();
    if (v.isValid() && !ZWIsNullValue(v))
        ZWCoderLogWrongKind(key, QStringLiteral("colour"), kindOf(v));
    return {};
}

void QBTEncodeImage(ZWCoder& coder, const QImage& image, const QString& key)
{
    if (image.isNull())
        return;
    // Images are kept as PNG data: lossless and the same bytes for the same image.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    coder.encodeData(png, key);
}

QImage QBTDecodeImage(ZWCoder& coder, const QString& key)
{
    if (!coder.containsValueForKey(key))
        return {};
    const QVariant v = coder.decodeValue(key);
    if (v.typeId() == QMetaType::QByteArray) {
        QImage image;
        if (image.loadFromData(v.toByteArray(), "PNG"))
            return image;
    }
    if (v.isValid() && !ZWIsNullValue(v))
        ZWCoderLogWrongKind(key, QStringLiteral("PNG image"), kindOf(v));
    return {};
}

void QBTEncodeUUID(ZWCoder& coder, const QUuid& uuid, const QString& key)
{
    if (!uuid.isNull())
        coder.encodeValue(QVariant(uuid), key);
}

QUuid QBTDecodeUUID(ZWCoder& coder, const QString& key)
{
    if (!coder.containsValueForKey(key))
        return {};
    const QVariant v = coder.decodeValue(key);
    if (v.typeId() == QMetaType::QUuid)
        return v.toUuid();
    if (v.typeId() == QMetaType::QString) {
        const QUuid uuid = QUuid::fromString(v.toString());
        if (!uuid.isNull())
            return uuid;
    }
    if (v.isValid() && !ZWIsNullValue(v))
        ZWCoderLogWrongKind(key, QStringLiteral("UUID"), kindOf(v));
    return {};
}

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
