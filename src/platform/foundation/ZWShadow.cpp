/*
 * Registers a shadow's colour, offset and blur radius with the class's property table, so the
 * shared property code encodes, decodes and copies them. The two-number offset goes through its
 * own encode and decode hooks. An invalid colour is replaced by translucent black, both in the
 * constructor and in the setter.
 */
#include "ZWShadow.h"

#include "ZWCoder.h"
#include "ZWFiniteDecoding.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWShadow, ZWObject)

namespace {
const QString kVerticalOffsetKey = QStringLiteral("NSShadowVert");

ZWColor defaultShadowColor()
{
    return ZWColor::colorWithWhite(0, 1.0 / 3.0);
}
} // namespace

ZWShadow::ZWShadow() : m_color(defaultShadowColor())
{
}

void ZWShadow::defineProperties(ZWClassInfo& info)
{
    using T = ZWShadow;
    // The offset is written as two numbers, "NSShadowHoriz" and "NSShadowVert".
    info.addProperty("shadowOffset", &T::shadowOffset, &T::setShadowOffset)
        .archived("NSShadowHoriz", &T::encodeOffset, &T::decodeOffset);
    info.addProperty("shadowBlurRadius", &T::shadowBlurRadius, &T::setShadowBlurRadius).archived("NSShadowBlurRadius");
    info.addProperty("shadowColor", &T::shadowColor, &T::setShadowColor).archived("NSShadowColor").keptWhenMissing();
}

std::shared_ptr<ZWShadow> ZWShadow::create(const ZWColor& color, const QSizeF& offset, double blurRadius)
{
    auto shadow = std::make_shared<ZWShadow>();
    shadow->setShadowColor(color);
    // The offset and blur are assigned directly, but the colour goes through the setter so an
    // invalid colour still becomes the default.
    shadow->m_offset = offset;
    shadow->m_blurRadius = blurRadius;
    return shadow;
}

void ZWShadow::setShadowColor(const ZWColor& color)
{
    m_color = color.isValid() ? color : defaultShadowColor();
}

bool ZWShadow::isEqual(const ZWObject& other) const
{
    const auto* shadow = dynamic_cast<const ZWShadow*>(&other);
    // The dynamic_cast makes any non-shadow compare unequal. The fields compare exactly, so a NaN
    // blur radius makes a shadow unequal to itself.
    return shadow && shadow->m_blurRadius == m_blurRadius && shadow->m_offset == m_offset && shadow->m_color == m_color;
}

bool ZWShadow::shadowsAreEqual(const ZWShadow* a, const ZWShadow* b)
{
    // When either pointer is null, the two are equal only if both are null.
    if (!a || !b)
        return !a && !b;
    return a->isEqual(*b);
}

QString ZWShadow::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p -- offset (%g, %g), blur %g, color %@>"), className(),
                    static_cast<const void*>(this), m_offset.width(), m_offset.height(), m_blurRadius,
                    m_color.description());
}

ZWObjectPtr ZWShadow::copyObject() const
{
    return copyWithProperties();
}

void ZWShadow::encodeOffset(ZWCoder& coder, const QString& key) const
{
    // The width is written under the key the property table passes in; the height is always
    // written under the fixed vertical key.
    coder.encodeDouble(m_offset.width(), key);
    coder.encodeDouble(m_offset.height(), kVerticalOffsetKey);
}

void ZWShadow::decodeOffset(ZWCoder& coder, const QString& key)
{
    // Each component is decoded on its own, with the current component passed as the fallback
    // argument.
    m_offset = QSizeF(ZWDecodeFiniteDouble(coder, key, m_offset.width()),
                      ZWDecodeFiniteDouble(coder, kVerticalOffsetKey, m_offset.height()));
}

void ZWShadow::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool ZWShadow::initWithCoder(ZWCoder& coder)
{
    // This short-circuits: when the superclass fails, no property is decoded.
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
