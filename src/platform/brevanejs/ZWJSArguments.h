#pragma once

#include <QJSValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <limits>
#include <memory>

class ZWJSBridgeObject;
class ZWJSContext;
class ZWJSValue;
using ZWJSValuePtr = std::shared_ptr<ZWJSValue>;

// The arguments of a script call of a host function, as the host operation receives them. Each
// argument can be read as a host value (at: text, number, list, map, host object or a script-value
// wrapper for functions and other objects), as its text, as a number, as a host object of a given
// class, or as the raw script value. A missing argument reads as invalid / empty / the fallback.
class ZWJSArguments {
public:
    ZWJSArguments(ZWJSContext* context, QJSValueList values);

    int count() const { return static_cast<int>(m_values.size()); }
    bool isEmpty() const { return m_values.isEmpty(); }
    ZWJSContext* context() const { return m_context; }

    QVariant at(int index) const;
    QJSValue jsValueAt(int index) const;
    // The argument wrapped as a script value; null when it is missing.
    ZWJSValuePtr valueAt(int index) const;
    // The argument's text as String() gives it; the empty text when it is missing.
    QString textAt(int index) const;
    // The argument as a number: numbers, booleans, texts and null convert as scripts convert them;
    // a missing argument, undefined and objects give `fallback`.
    double numberAt(int index, double fallback = std::numeric_limits<double>::quiet_NaN()) const;
    bool boolAt(int index, bool fallback = false) const;

    bool isStringAt(int index) const;
    bool isNumberAt(int index) const;
    bool isFunctionAt(int index) const;
    bool isNullOrUndefinedAt(int index) const;

    std::shared_ptr<ZWJSBridgeObject> bridgeObjectAt(int index) const;
    template <class T> std::shared_ptr<T> bridgeObjectAt(int index) const
    {
        return std::dynamic_pointer_cast<T>(bridgeObjectAt(index));
    }

    QVariantList toList() const;
    const QJSValueList& jsValues() const { return m_values; }

private:
    ZWJSContext* m_context;
    QJSValueList m_values;
};
