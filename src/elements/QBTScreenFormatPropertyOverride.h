#pragma once

#include "QBTMobileScreenFormat.h"
#include "ZWCoder.h"
#include "ZWObject.h"

#include <QList>
#include <QSizeF>

// Per-format replacements of one property: a table from screen format to value (a number or a size),
// labelled with the property's name. An object with an overridable property P keeps one of these in
// its property "POverride", named P; a lookup for a format uses the override's value when it holds one
// and the owner's base value otherwise, never the value of another format.
class QBTScreenFormatPropertyOverride : public ZWObject {
    ZW_OBJECT(QBTScreenFormatPropertyOverride, ZWObject)
public:
    QBTScreenFormatPropertyOverride() = default;
    explicit QBTScreenFormatPropertyOverride(const QString& propertyName);
    static std::shared_ptr<QBTScreenFormatPropertyOverride> overrideWithPropertyName(const QString& name);
    static void defineProperties(ZWClassInfo& info);

    QString propertyName() const { return m_propertyName; }
    void setPropertyName(const QString& name) { m_propertyName = name; }

    // The formats that have an entry (in ascending order of their codes).
    QList<QBTMobileScreenFormat> overriddenScreenFormats() const;
    const ZWIntKeyedMap& overridesByScreenFormat() const { return m_overrides; }

    // Each setter replaces any entry of the format.
    void setDouble(double value, QBTMobileScreenFormat format);
    void setInteger(qint64 value, QBTMobileScreenFormat format);
    void setBool(bool value, QBTMobileScreenFormat format);
    void setSize(const QSizeF& value, QBTMobileScreenFormat format);

    // Each getter answers whether the format has an entry of its kind and, when `out` is given, stores
    // the value there; without an entry `out` is left alone. The three number getters read any number
    // entry (converting between them) and answer false for a size; getSize answers false for a number.
    bool getDouble(double* out, QBTMobileScreenFormat format) const;
    bool getInteger(qint64* out, QBTMobileScreenFormat format) const;
    bool getBool(bool* out, QBTMobileScreenFormat format) const;
    bool getSize(QSizeF* out, QBTMobileScreenFormat format) const;
    // The finite number the override holds for the format, else `value` (also without an override).
    static double doubleForScreenFormat(const std::shared_ptr<QBTScreenFormatPropertyOverride>& override, double value,
                                        QBTMobileScreenFormat format);

    void clearOverrideForScreenFormat(QBTMobileScreenFormat format);

    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    QString description() const override;

private:
    void setOverridesByScreenFormat(const ZWIntKeyedMap& overrides);
    // Stores the entry of a format (telling the layout when it changed).
    void store(QBTMobileScreenFormat format, const QVariant& value);
    void decodeOverrides(ZWCoder& coder, const QString& key);
    static qint64 keyOf(QBTMobileScreenFormat format) { return static_cast<qint64>(format); }
    const QVariant* numberEntry(QBTMobileScreenFormat format) const;

    ZWIntKeyedMap m_overrides;
    QString m_propertyName;
};

using QBTScreenFormatPropertyOverridePtr = std::shared_ptr<QBTScreenFormatPropertyOverride>;
