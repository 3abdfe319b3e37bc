#pragma once

#include "ZWObject.h"

#include <QJSValue>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class ZWJSBridgeObject;
class ZWJSContext;
class ZWJSInterpreter;
class ZWJSValue;
using ZWJSValuePtr = std::shared_ptr<ZWJSValue>;

// A script value held by the host: an object, a function, an array or a primitive of one
// interpreter. Holding it keeps it alive across collections; setProtected() marks the values the
// host means to keep for a while (the interpreter counts them).
//
// Key-value coding reads and writes the value's script properties (valueForKey answers the host
// value, as ZWJSContext::fromScript converts it). Everything here runs on the interpreter's thread;
// a value released on another thread is handed back to that thread for its release.
class ZWJSValue : public ZWObject {
    ZW_OBJECT(ZWJSValue, ZWObject)
public:
    ZWJSValue() = default;
    ZWJSValue(std::shared_ptr<ZWJSContext> context, QJSValue value);
    ~ZWJSValue() override;

    const QJSValue& jsValue() const { return m_value; }
    ZWJSContext* context() const;
    ZWJSInterpreter* interpreter() const;

    // Kinds.
    bool isUndefined() const { return m_value.isUndefined(); }
    bool isNull() const { return m_value.isNull(); }
    bool isBoolean() const { return m_value.isBool(); }
    bool isNumber() const { return m_value.isNumber(); }
    bool isString() const { return m_value.isString(); }
    bool isFunction() const { return m_value.isCallable(); }
    bool isArray() const { return m_value.isArray(); }
    bool isObject() const { return m_value.isObject(); } // arrays and functions included
    // An object that is neither an array, a function nor a host object: a "keyed item".
    bool isKeyedObject() const;
    bool isBridgeObject() const { return bridgeObject() != nullptr; }
    std::shared_ptr<ZWJSBridgeObject> bridgeObject() const;
    // Neither a host object nor a function: such values may travel between scripts as data.
    bool isPlain() const { return !isFunction() && !isBridgeObject(); }

    // Numbers and booleans, and texts that read entirely as a number; none for anything else.
    std::optional<double> doubleValue() const;
    bool boolValue() const;
    QString stringValue() const;

    // Properties. propertyForKey answers null for a missing (undefined) property.
    ZWJSValuePtr propertyForKey(const QString& key) const;
    QStringList keys() const; // own enumerable keys, in the script's order
    bool removeValueForKey(const QString& key);
    void setValuesForKeysWithDictionary(const QVariantMap& values);

    // Arrays.
    int count() const;
    QVariant elementAtIndex(int index) const;
    bool appendElement(const QVariant& value);

    // Calls the value as a function. `thisValue` may be invalid (no this). Answers the result
    // (possibly undefined) or null with a runtime error.
    ZWJSValuePtr callWithThis(const QVariant& thisValue, const QVariantList& parameters, ZWError* error = nullptr) const;
    ZWJSValuePtr callWithThis(const QVariant& thisValue, const QJSValueList& parameters, ZWError* error = nullptr) const;

    // Conversions: one level deep (lists converted, other objects wrapped) or all the way down. A
    // conversion cut short by the time limit answers an invalid value with `error` filled.
    QVariant toVariant(ZWError* error = nullptr) const;
    QVariant toPlainValue(ZWError* error = nullptr) const;

    void setProtected(bool flag);
    bool isProtected() const { return m_protected; }

    QString description() const override;
    bool isEqual(const ZWObject& other) const override; // the same script value (===)

protected:
    QVariant valueForUndefinedKey(const QString& key, ZWError* error) const override;
    bool setValueForUndefinedKey(const QVariant& value, const QString& key, ZWError* error) override;

private:
    std::weak_ptr<ZWJSContext> m_context;
    QJSValue m_value;
    bool m_protected = false;
};
