/*
 * Stores effect-node parameters of four kinds and checks the values given to them. The factories
 * build a parameter and clamp its initial value. The setters log and ignore bad input.
 * setStoredValue rejects values that have the wrong form or lie outside the range, rather than
 * clamping them. The effective getters prefer a value from the render context under the published
 * name, clamp that value, and otherwise fall back to the stored one.
 */
#include "GlyvexParameter.h"

#include "ZWLog.h"
#include "ZWXRenderContext.h"

#include <algorithm>
#include <cmath>

namespace {

double clampUnit(double v)
{
    // std::clamp passes a NaN through unchanged, so NaN is checked first and becomes 0.
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

} // namespace

GlyvexParameter GlyvexParameter::menu(const QString& name, const QStringList& items, qint64 index)
{
    GlyvexParameter p(name, Kind::Menu);
    p.m_items = items;
    // An index outside the items is clamped. For example, 3 items and index 5 give 2. With no
    // items the index is 0.
    p.m_index = std::clamp<qint64>(index, 0, std::max<qint64>(0, items.size() - 1));
    return p;
}

GlyvexParameter GlyvexParameter::boolean(const QString& name, bool value)
{
    GlyvexParameter p(name, Kind::Bool);
    p.m_bool = value;
    return p;
}

GlyvexParameter GlyvexParameter::number(const QString& name, float value, float minimum, float maximum)
{
    GlyvexParameter p(name, Kind::Float);
    p.m_minimum = minimum;
    p.m_maximum = maximum;
    p.m_float = std::clamp(value, minimum, maximum);
    return p;
}

GlyvexParameter GlyvexParameter::color(const QString& name, const RGBA& value)
{
    GlyvexParameter p(name, Kind::Color);
    // The colour goes through setRGBAValue, so its components are clamped and NaN components
    // become 0.
    p.setRGBAValue(value);
    return p;
}

QString GlyvexParameter::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Menu:
        return QStringLiteral("menu");
    case Kind::Bool:
        return QStringLiteral("bool");
    case Kind::Float:
        return QStringLiteral("float");
    case Kind::Color:
        return QStringLiteral("color");
    }
    return {};
}

void GlyvexParameter::setIndexOfSelectedItem(qint64 index)
{
    // The stored index is left unchanged when the new one is out of range.
    if (index < 0 || index >= m_items.size()) {
        ZWLog(QStringLiteral("** %s: index %ld out of range for the parameter '%@' (%ld items)"), ZW_METHOD_NAME,
              index, m_name, qint64(m_items.size()));
        return;
    }
    m_index = index;
}

void GlyvexParameter::setFloatValue(float value)
{
    if (std::isnan(value)) {
        ZWLog(QStringLiteral("** %s: not a number for the parameter '%@'"), ZW_METHOD_NAME, m_name);
        return;
    }
    // Finite values outside the range are clamped rather than rejected, unlike setStoredValue.
    m_float = std::clamp(value, m_minimum, m_maximum);
}

void GlyvexParameter::setRGBAValue(const RGBA& value)
{
    for (int i = 0; i < 4; ++i)
        m_rgba[i] = clampUnit(value[i]);
}

QVariant GlyvexParameter::storedValue() const
{
    switch (m_kind) {
    case Kind::Menu:
        return QVariant(m_index);
    case Kind::Bool:
        return QVariant(m_bool);
    case Kind::Float:
        return QVariant(double(m_float));
    case Kind::Color:
        // A colour is stored as four doubles, in the order red, green, blue, alpha.
        return QVariantList{m_rgba[0], m_rgba[1], m_rgba[2], m_rgba[3]};
    }
    return {};
}

bool GlyvexParameter::setStoredValue(const QVariant& value)
{
    switch (m_kind) {
    case Kind::Menu: {
        bool ok = false;
        const qint64 index = value.toLongLong(&ok);
        // A list is refused outright, even when it could be converted to a number, and an index
        // outside the items fails instead of being clamped.
        if (!ok || value.typeId() == QMetaType::QVariantList || index < 0 || index >= m_items.size())
            return false;
        m_index = index;
        return true;
    }
    case Kind::Bool:
        // Only a true bool is accepted; numbers and strings are not converted.
        if (value.typeId() != QMetaType::Bool)
            return false;
        m_bool = value.toBool();
        return true;
    case Kind::Float: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        // A value outside the range, infinity or a NaN fails, and the stored float is left
        // unchanged.
        if (!ok || value.typeId() == QMetaType::QVariantList || !std::isfinite(v) || v < m_minimum ||
            v > m_maximum)
            return false;
        m_float = float(v);
        return true;
    }
    case Kind::Color: {
        if (value.typeId() != QMetaType::QVariantList)
            return false;
        const QVariantList list = value.toList();
        if (list.size() != 4)
            return false;
        RGBA rgba{};
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            rgba[i] = list.at(i).toDouble(&ok);
            // The components go into a local array first, so one bad component leaves the stored
            // colour untouched.
            if (!ok || !std::isfinite(rgba[i]) || rgba[i] < 0 || rgba[i] > 1)
                return false;
        }
        m_rgba = rgba;
        return true;
    }
    }
    return false;
}

qint64 GlyvexParameter::effectiveIndex(const ZWXRenderContext* context) const
{
    if (context && !m_publishedName.isEmpty() && context->hasDoubleValueForParameterNamed(m_publishedName)) {
        const double v = context->doubleValueForParameterNamed(m_publishedName);
        // The context value is floored and clamped. For example, 2.9 gives 2, −1 gives 0, and 10
        // with 7 items gives 6. A non-finite value, or a menu with no items, falls back to the
        // stored index.
        if (std::isfinite(v) && !m_items.isEmpty())
            return std::clamp<qint64>(qint64(std::floor(v)), 0, m_items.size() - 1);
    }
    return m_index;
}

bool GlyvexParameter::effectiveBool(const ZWXRenderContext* context) const
{
    if (context && !m_publishedName.isEmpty() && context->hasDoubleValueForParameterNamed(m_publishedName)) {
        const double v = context->doubleValueForParameterNamed(m_publishedName);
        // Any non-NaN value other than 0, including infinity, counts as true; NaN falls back to
        // the stored bool.
        if (!std::isnan(v))
            return v != 0;
    }
    return m_bool;
}

float GlyvexParameter::effectiveFloat(const ZWXRenderContext* context) const
{
    if (context && !m_publishedName.isEmpty() && context->hasDoubleValueForParameterNamed(m_publishedName)) {
        const double v = context->doubleValueForParameterNamed(m_publishedName);
        if (!std::isnan(v))
            return float(std::clamp(v, double(m_minimum), double(m_maximum)));
    }
    return m_float;
}

GlyvexParameter::RGBA GlyvexParameter::effectiveRGBA(const ZWXRenderContext* context) const
{
    if (context && !m_publishedName.isEmpty() && context->hasRGBAValueForParameterNamed(m_publishedName)) {
        const RGBA v = context->rgbaValueForParameterNamed(m_publishedName);
        // A context colour is always used once present: NaN components become 0 and the others are
        // clamped, with no fallback to the stored colour.
        return RGBA{clampUnit(v[0]), clampUnit(v[1]), clampUnit(v[2]), clampUnit(v[3])};
    }
    return m_rgba;
}

bool GlyvexParameter::operator==(const GlyvexParameter& other) const
{
    // Every field is compared, including the range and the published name.
    return m_name == other.m_name && m_kind == other.m_kind && m_items == other.m_items &&
           m_index == other.m_index && m_bool == other.m_bool && m_float == other.m_float &&
           m_minimum == other.m_minimum && m_maximum == other.m_maximum && m_rgba == other.m_rgba &&
           m_publishedName == other.m_publishedName;
}
