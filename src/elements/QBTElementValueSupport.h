#pragma once

#include "ZWColor.h"

#include <QImage>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

class ZWCoder;
class ZWObject;

// Small helpers shared by the element model's value classes: reading archived values with their kind
// checked (a value of another kind is dropped with a log line and reads as missing), writing the value
// kinds that are not property-list values, and the name of a referenced object.

// The string under `key`; a null string when the key is missing or holds something else.
QString QBTDecodeCheckedString(ZWCoder& coder, const QString& key);

// The dictionary under `key`; none when the key is missing or holds something else.
std::optional<QVariantMap> QBTDecodeCheckedMap(ZWCoder& coder, const QString& key);

// Colours, images and UUIDs. A missing or wrong value reads back as no colour, a null image or a null
// UUID.
void QBTEncodeColor(ZWCoder& coder, const ZWColor& color, const QString& key);
ZWColor QBTDecodeColor(ZWCoder& coder, const QString& key);
void QBTEncodeImage(ZWCoder& coder, const QImage& image, const QString& key);
QImage QBTDecodeImage(ZWCoder& coder, const QString& key);
void QBTEncodeUUID(ZWCoder& coder, const QUuid& uuid, const QString& key);
QUuid QBTDecodeUUID(ZWCoder& coder, const QString& key);

// The value of the object's "name" key-value property, or a null string when the object has none.
QString QBTNameOfObject(const ZWObject* object);

// Whether two weak references point at the same object (also when it no longer exists); two empty
// references are the same.
bool QBTIsSameReference(const std::weak_ptr<ZWObject>& a, const std::weak_ptr<ZWObject>& b);
