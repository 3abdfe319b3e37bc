#pragma once

#include "ZWCoder.h"

#include <QVariantMap>

// A keyed coder over a plain dictionary, for tests that need to hand-make or inspect what an object
// writes without going through a file format. An object is stored as a dictionary holding its class
// name under "$class" and its keys beside it; lists and dictionaries hold objects the same way.
// Conditional objects are not written (they read back as none). Points, sizes and rectangles are kept
// in their text forms.
class PlinthMemoryCoder : public ZWCoder {
public:
    // A coder that writes.
    PlinthMemoryCoder();
    // A coder that reads `values` (the keys of one object).
    explicit PlinthMemoryCoder(QVariantMap values);

    // What was written.
    const QVariantMap& values() const { return m_values; }

    // The dictionary form of `object` and back. Decoding creates objects through the class registry.
    static QVariantMap archive(const ZWObjectPtr& object);
    static ZWObjectPtr unarchive(const QVariantMap& encoded, ZWError* error = nullptr);
    // An encoded object made by hand: {"$class": className, keys...}.
    static QVariantMap object(const QString& className, QVariantMap keys = {});

    bool isEncoding() const override { return m_encoding; }

    void encodeObject(const ZWObjectPtr& object, const QString& key) override;
    void encodeConditionalObject(const ZWObjectPtr&, const QString&) override {}
    void encodeBool(bool value, const QString& key) override { m_values.insert(key, value); }
    void encodeInt32(qint32 value, const QString& key) override { m_values.insert(key, value); }
    void encodeInt64(qint64 value, const QString& key) override { m_values.insert(key, value); }
    void encodeDouble(double value, const QString& key) override { m_values.insert(key, value); }
    void encodeFloat(float value, const QString& key) override { m_values.insert(key, double(value)); }
    void encodeString(const QString& value, const QString& key) override;
    void encodeData(const QByteArray& value, const QString& key) override { m_values.insert(key, value); }
    void encodeDate(const QDateTime& value, const QString& key) override { m_values.insert(key, value); }
    void encodePoint(const QPointF& value, const QString& key) override;
    void encodeSize(const QSizeF& value, const QString& key) override;
    void encodeRect(const QRectF& value, const QString& key) override;
    void encodeValue(const QVariant& value, const QString& key) override;

    bool containsValueForKey(const QString& key) const override { return m_values.contains(key); }
    ZWObjectPtr decodeObject(const QString& key) override;
    bool decodeBool(const QString& key) override { return m_values.value(key).toBool(); }
    qint32 decodeInt32(const QString& key) override { return m_values.value(key).toInt(); }
    qint64 decodeInt64(const QString& key) override { return m_values.value(key).toLongLong(); }
    double decodeDouble(const QString& key) override { return m_values.value(key).toDouble(); }
    float decodeFloat(const QString& key) override { return m_values.value(key).toFloat(); }
    QString decodeString(const QString& key) override { return m_values.value(key).toString(); }
    QByteArray decodeData(const QString& key) override { return m_values.value(key).toByteArray(); }
    QDateTime decodeDate(const QString& key) override { return m_values.value(key).toDateTime(); }
    QPointF decodePoint(const QString& key) override;
    QSizeF decodeSize(const QString& key) override;
    QRectF decodeRect(const QString& key) override;
    QVariant decodeValue(const QString& key) override;

private:
    QVariant encoded(const QVariant& value);
    QVariant decoded(const QVariant& value);

    bool m_encoding;
    QVariantMap m_values;
};
