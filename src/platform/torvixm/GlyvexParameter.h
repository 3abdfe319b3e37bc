#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

class ZWXRenderContext;

// A named parameter of an effect node: a menu (an index into its items), a bool, a 32-bit float with a
// range, or a colour (straight red, green, blue, alpha, each 0…1).
//
// A parameter may be published under a render-context name ("Slider 1", "Color 1"): while a tree
// renders, a value the context holds under that name takes the place of the stored one (numbers for
// menus, bools and floats, colours for colour parameters).
class GlyvexParameter {
public:
    enum class Kind { Menu, Bool, Float, Color };
    using RGBA = std::array<double, 4>;

    static GlyvexParameter menu(const QString& name, const QStringList& items, qint64 index = 0);
    static GlyvexParameter boolean(const QString& name, bool value);
    static GlyvexParameter number(const QString& name, float value, float minimum, float maximum);
    static GlyvexParameter color(const QString& name, const RGBA& value);

    const QString& name() const { return m_name; }
    Kind kind() const { return m_kind; }
    static QString kindName(Kind kind); // "menu", "bool", "float", "color"

    // Menu. An index outside the items is ignored (logged).
    const QStringList& menuItems() const { return m_items; }
    qint64 indexOfSelectedItem() const { return m_index; }
    void setIndexOfSelectedItem(qint64 index);

    bool boolValue() const { return m_bool; }
    void setBoolValue(bool value) { m_bool = value; }

    // Float. Values are kept within the range; not-a-number is ignored (logged).
    float floatValue() const { return m_float; }
    void setFloatValue(float value);
    float minimum() const { return m_minimum; }
    float maximum() const { return m_maximum; }

    // Colour; components are clamped to 0…1, not-a-number ones read as 0.
    const RGBA& rgbaValue() const { return m_rgba; }
    void setRGBAValue(const RGBA& value);

    // The render-context name the parameter is published under; empty when it is not published.
    const QString& publishedName() const { return m_publishedName; }
    void setPublishedName(const QString& name) { m_publishedName = name; }

    // The stored value as a property-list value: menu index (integer), bool, float (as double), colour
    // (list of four doubles). setStoredValue checks the form and the range; false when it does not fit.
    QVariant storedValue() const;
    bool setStoredValue(const QVariant& value);

    // The value to render with: the context's value under the published name when it has one, else the
    // stored value.
    qint64 effectiveIndex(const ZWXRenderContext* context) const;
    bool effectiveBool(const ZWXRenderContext* context) const;
    float effectiveFloat(const ZWXRenderContext* context) const;
    RGBA effectiveRGBA(const ZWXRenderContext* context) const;

    bool operator==(const GlyvexParameter& other) const;

private:
    GlyvexParameter(const QString& name, Kind kind) : m_name(name), m_kind(kind) {}

    QString m_name;
    Kind m_kind;
    QStringList m_items;
    qint64 m_index = 0;
    bool m_bool = false;
    float m_float = 0;
    float m_minimum = 0;
    float m_maximum = 0;
    RGBA m_rgba{0, 0, 0, 1};
    QString m_publishedName;
};
