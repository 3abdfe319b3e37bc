/*
 * Reads the argument list of a script call of a host function, each accessor answering an empty
 * value, null or the fallback for an index out of range. The conversions that need the engine (at,
 * valueAt, textAt, bridgeObjectAt) go through the context and also answer empty when it is null;
 * numberAt, boolAt and the type tests read the QJSValue directly.
 */
#include "ZWJSArguments.h"

#include "ZWJSBridgeObject.h"
#include "ZWJSContext.h"
#include "ZWJSValue.h"

ZWJSArguments::ZWJSArguments(ZWJSContext* context, QJSValueList values)
    : m_context(context), m_values(std::move(values))
{
}

QVariant ZWJSArguments::at(int index) const
{
    if (index < 0 || index >= count() || !m_context)
        return {};
    return m_context->fromScript(m_values.at(index));
}

QJSValue ZWJSArguments::jsValueAt(int index) const
{
    if (index < 0 || index >= count())
        return QJSValue();
    return m_values.at(index);
}

ZWJSValuePtr ZWJSArguments::valueAt(int index) const
{
    if (index < 0 || index >= count() || !m_context)
        return nullptr;
    return m_context->wrap(m_values.at(index));
}

QString ZWJSArguments::textAt(int index) const
{
    if (index < 0 || index >= count() || !m_context)
        return {};
    return m_context->textOf(m_values.at(index));
}

// Only primitives convert, so no object's conversion code runs: "12" gives 12, true gives 1, null
// gives 0, and undefined or an object gives the fallback (NaN by default).
double ZWJSArguments::numberAt(int index, double fallback) const
{
    if (index < 0 || index >= count())
        return fallback;
    const QJSValue& v = m_values.at(index);
    if (v.isNumber())
        return v.toNumber();
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    if (v.isNull())
        return 0;
    if (v.isString())
        return v.toNumber(); // a text converts without running script code
    return fallback;
}

// Follows script truthiness except that undefined gives the fallback: NaN (d == d fails) and 0 are
// false, the empty text is false, every object is true.
bool ZWJSArguments::boolAt(int index, bool fallback) const
{
    if (index < 0 || index >= count())
        return fallback;
    const QJSValue& v = m_values.at(index);
    if (v.isUndefined())
        return fallback;
    if (v.isBool())
        return v.toBool();
    if (v.isNumber()) {
        const double d = v.toNumber();
        return d == d && d != 0;
    }
    if (v.isString())
        return !v.toString().isEmpty();
    return !v.isNull(); // objects are true, null false
}

bool ZWJSArguments::isStringAt(int index) const
{
    return index >= 0 && index < count() && m_values.at(index).isString();
}

bool ZWJSArguments::isNumberAt(int index) const
{
    return index >= 0 && index < count() && m_values.at(index).isNumber();
}

bool ZWJSArguments::isFunctionAt(int index) const
{
    return index >= 0 && index < count() && m_values.at(index).isCallable();
}

// Unlike the other tests, an index out of range answers true.
bool ZWJSArguments::isNullOrUndefinedAt(int index) const
{
    return index < 0 || index >= count() || m_values.at(index).isNull() || m_values.at(index).isUndefined();
}

std::shared_ptr<ZWJSBridgeObject> ZWJSArguments::bridgeObjectAt(int index) const
{
    if (index < 0 || index >= count() || !m_context)
        return nullptr;
    return m_context->bridgeObjectOf(m_values.at(index));
}

// Without a context every entry is an invalid QVariant, but the count still matches.
QVariantList ZWJSArguments::toList() const
{
    QVariantList list;
    list.reserve(count());
    for (int i = 0; i < count(); ++i)
        list.append(at(i));
    return list;
}
