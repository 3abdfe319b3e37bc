/*
 * Sorts QVariant values into the ZWValueKind bits and names those kinds for messages.
 * ZWVariantKind reads a variant's meta type and hands it to ZWMetaTypeKind. That function
 * classifies built-in Qt types by id and the platform's own types by comparing meta types.
 * ZWValueKindName folds several kinds into one word, and ZWValueKindsName joins the words for a
 * set of kinds, dropping repeats. ZWVariantKindDescription works apart from the kinds: it names
 * the concrete type, or the class of a held object.
 */
#include "ZWVariantKinds.h"

#include "ZWCoder.h"
#include "ZWColor.h"
#include "ZWObject.h"

#include <QStringList>

ZWValueKind ZWMetaTypeKind(QMetaType type)
{
    // An invalid meta type, as an empty QVariant has, is the only route to None.
    if (!type.isValid())
        return ZWValueKind::None;
    switch (type.id()) {
    case QMetaType::Bool:
        return ZWValueKind::Bool;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    // Plain char and signed char count as signed integers, while unsigned char falls under
    // UnsignedInteger below.
    case QMetaType::Char:
    case QMetaType::SChar:
        return ZWValueKind::Integer;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return ZWValueKind::UnsignedInteger;
    case QMetaType::Double:
    case QMetaType::Float:
        return ZWValueKind::Double;
    case QMetaType::QString:
        return ZWValueKind::Text;
    case QMetaType::QByteArray:
        return ZWValueKind::Data;
    case QMetaType::QDateTime:
        return ZWValueKind::Date;
    case QMetaType::QPointF:
    case QMetaType::QPoint:
        return ZWValueKind::Point;
    case QMetaType::QSizeF:
    case QMetaType::QSize:
        return ZWValueKind::Size;
    case QMetaType::QRectF:
    case QMetaType::QRect:
        return ZWValueKind::Rect;
    case QMetaType::QUuid:
        return ZWValueKind::UUID;
    case QMetaType::QImage:
        return ZWValueKind::Image;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return ZWValueKind::List;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return ZWValueKind::Map;
    case QMetaType::QJsonValue:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray:
    case QMetaType::QJsonDocument:
        return ZWValueKind::JSON;
    default:
        break;
    }
    // The platform's own types have no fixed id to switch on, so they are matched by meta type
    // after the switch; a type matched nowhere is Other.
    if (type == QMetaType::fromType<ZWObjectPtr>())
        return ZWValueKind::Object;
    if (type == QMetaType::fromType<ZWNullMarker>())
        return ZWValueKind::Null;
    if (type == QMetaType::fromType<ZWColor>())
        return ZWValueKind::Color;
    if (type == QMetaType::fromType<ZWIntKeyedMap>())
        return ZWValueKind::IntKeyedMap;
    return ZWValueKind::Other;
}

ZWValueKind ZWVariantKind(const QVariant& value)
{
    return ZWMetaTypeKind(value.metaType());
}

QString ZWValueKindName(ZWValueKind kind)
{
    switch (kind) {
    case ZWValueKind::None:
        return QStringLiteral("none");
    case ZWValueKind::Null:
        return QStringLiteral("null");
    case ZWValueKind::Bool:
    // Bool and every numeric kind share the word "number", as Map and IntKeyedMap share
    // "dictionary", so distinct kinds can give equal names.
    case ZWValueKind::Integer:
    case ZWValueKind::UnsignedInteger:
    case ZWValueKind::Double:
        return QStringLiteral("number");
    case ZWValueKind::Text:
        return QStringLiteral("string");
    case ZWValueKind::Data:
        return QStringLiteral("data");
    case ZWValueKind::Date:
        return QStringLiteral("date");
    case ZWValueKind::Point:
        return QStringLiteral("point");
    case ZWValueKind::Size:
        return QStringLiteral("size");
    case ZWValueKind::Rect:
        return QStringLiteral("rectangle");
    case ZWValueKind::Color:
        return QStringLiteral("colour");
    case ZWValueKind::UUID:
        return QStringLiteral("UUID");
    case ZWValueKind::Image:
        return QStringLiteral("PNG image");
    case ZWValueKind::List:
        return QStringLiteral("list");
    case ZWValueKind::Map:
    case ZWValueKind::IntKeyedMap:
        return QStringLiteral("dictionary");
    case ZWValueKind::Object:
        return QStringLiteral("object");
    case ZWValueKind::JSON:
        return QStringLiteral("JSON value");
    case ZWValueKind::Other:
        break;
    }
    return QStringLiteral("value");
}

QString ZWValueKindsName(ZWValueKinds kinds)
{
    if (kinds.testFlag(ZWValueKind::Other))
        return QStringLiteral("value");
    QStringList names;
    // Walks each single bit from 0x1 up to Other; the bit test in the condition stops the loop if
    // shifting ever clears the bit. None and Null give no words, so a set of only those joins to
    // an empty result.
    for (quint32 bit = 1; bit && bit <= quint32(ZWValueKind::Other); bit <<= 1) {
        if (!kinds.testFlag(ZWValueKind(bit)) || ZWValueKind(bit) == ZWValueKind::None
            || ZWValueKind(bit) == ZWValueKind::Null)
            continue;
        const QString name = ZWValueKindName(ZWValueKind(bit));
        // Drops repeated words: Bool | Integer | Text gives "number" twice, and the result is
        // "number or string".
        if (!names.contains(name))
            names.append(name);
    }
    return names.join(QStringLiteral(" or "));
}

QString ZWVariantKindDescription(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("none");
    // An object pointer is described by its object's class name; a null pointer reads as "none",
    // like an invalid variant.
    if (value.metaType() == QMetaType::fromType<ZWObjectPtr>()) {
        const ZWObjectPtr o = value.value<ZWObjectPtr>();
        return o ? o->className() : QStringLiteral("none");
    }
    return QString::fromLatin1(value.typeName());
}
