#pragma once

#include <QFlags>
#include <QMetaType>
#include <QString>
#include <QVariant>

// The kinds of value the model keeps in QVariants, as one classifier for every place that turns values
// into something else (JSON, property lists, archives, user defaults, scripts, the property table).
// Each kind is one bit, so that a set of kinds is a ZWValueKinds.
enum class ZWValueKind : quint32 {
    None = 0x1,            // no value: an invalid QVariant
    Null = 0x2,            // the null marker (ZWNullValue)
    Bool = 0x4,
    Integer = 0x8,         // signed integers of every width (char, short, int, long, long long)
    UnsignedInteger = 0x10, // unsigned integers of every width
    Double = 0x20,         // double and float
    Text = 0x40,           // QString
    Data = 0x80,           // QByteArray
    Date = 0x100,          // QDateTime
    Point = 0x200,         // QPointF, QPoint
    Size = 0x400,          // QSizeF, QSize
    Rect = 0x800,          // QRectF, QRect
    Color = 0x1000,        // ZWColor
    UUID = 0x2000,         // QUuid
    Image = 0x4000,        // QImage
    List = 0x8000,         // QVariantList, QStringList
    Map = 0x10000,         // QVariantMap, QVariantHash (string keys)
    IntKeyedMap = 0x20000, // ZWIntKeyedMap
    Object = 0x40000,      // ZWObjectPtr (also a null one)
    JSON = 0x80000,        // QJsonValue, QJsonObject, QJsonArray, QJsonDocument
    Other = 0x100000,      // anything else
};
Q_DECLARE_FLAGS(ZWValueKinds, ZWValueKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(ZWValueKinds)

// Booleans and numbers: what the platform's number objects hold.
inline constexpr ZWValueKinds kZWNumberKinds =
    ZWValueKinds(ZWValueKind::Bool) | ZWValueKind::Integer | ZWValueKind::UnsignedInteger | ZWValueKind::Double;

// The kind of a value, and of values of a meta type (None for an invalid meta type).
ZWValueKind ZWVariantKind(const QVariant& value);
ZWValueKind ZWMetaTypeKind(QMetaType type);

// A short name of the kind for messages: "number", "string", "dictionary", …
QString ZWValueKindName(ZWValueKind kind);
// The names of a set of kinds for messages, in the order above: "number or string" ("value" for a set
// that holds Other).
QString ZWValueKindsName(ZWValueKinds kinds);
// What a value is for messages: the class name of an object, else the name of its type ("none" for no
// value).
QString ZWVariantKindDescription(const QVariant& value);

// True when `value` holds a number (booleans count, as the platform's number objects do).
inline bool ZWVariantIsNumber(const QVariant& value)
{
    return kZWNumberKinds.testFlag(ZWVariantKind(value));
}
