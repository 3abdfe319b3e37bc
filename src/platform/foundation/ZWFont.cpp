/*
 * Describes a font by name and point size and binds it to an installed face through
 * ZWFontConfiguration. The factories and initWithCoder bound the size and then call resolve, which
 * fills m_face and m_mapped. Drawing, traits and display names read m_face; when it is empty,
 * familyName and newPangoFontDescription fall back to the name alone. Archiving goes through the
 * property table that defineProperties builds.
 */
#include "ZWFont.h"

#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <pango/pango.h>

#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWFont, ZWObject)

namespace {
constexpr double kDefaultSize = 12.0;

// Sizes beyond what any screen shows are kept at the largest one.
double boundedSize(double size)
{
    return std::min(size, ZWFont::kMaximumPointSize);
}
} // namespace

void ZWFont::defineProperties(ZWClassInfo& info)
{
    using T = ZWFont;
    // Both properties read and write through the private archive setters, so decoding assigns the
    // raw values and initWithCoder bounds them afterwards; an archive without NSSize gives 12.
    info.addProperty("fontName", &T::fontName, &T::setFontNameFromArchive).archived("NSName").readOnly();
    info.addProperty("pointSize", &T::pointSize, &T::setPointSizeFromArchive)
        .archived("NSSize")
        .whenMissing(kDefaultSize)
        .readOnly();
}

std::shared_ptr<ZWFont> ZWFont::fontWithName(const QString& name, double size)
{
    if (name.isEmpty() || !std::isfinite(size))
        return nullptr;
    auto font = std::make_shared<ZWFont>();
    font->m_name = name;
    // Example: -3 gives 12 and 5000 gives 4096; NaN and infinite sizes were already refused above.
    font->m_size = size > 0 ? boundedSize(size) : kDefaultSize;
    if (!font->resolve())
        return nullptr;
    return font;
}

quint64 ZWFont::traitMask() const
{
    return m_face ? m_face->traitMask() : 0;
}

std::shared_ptr<ZWFont> ZWFont::fontWithFamilyAndTraits(const QString& family, quint64 traits, double size)
{
    const std::optional<ZWFontFace> face = ZWFontConfiguration::faceWithFamilyAndTraits(family, traits);
    if (!face || face->postScriptName.isEmpty())
        return nullptr;
    return fontWithName(face->postScriptName, size);
}

QString ZWFont::systemFontName()
{
    return QStringLiteral("SF UI Text");
}

std::shared_ptr<ZWFont> ZWFont::systemFontOfSize(double size)
{
    auto font = std::make_shared<ZWFont>();
    font->m_name = systemFontName();
    // Unlike fontWithName, a bad size falls back to 12, and a failed resolve still returns the
    // font, then without a face.
    font->m_size = std::isfinite(size) && size > 0 ? boundedSize(size) : kDefaultSize;
    font->resolve();
    return font;
}

// Order matters: an exact PostScript match wins over a family of the same name, and the
// configuration's mapping is tried last, so m_mapped is true only when both direct lookups failed.
bool ZWFont::resolve()
{
    m_mapped = false;
    m_face = ZWFontConfiguration::faceWithPostScriptName(m_name);
    if (m_face)
        return true;
    m_face = ZWFontConfiguration::faceWithFamilyName(m_name);
    if (m_face) {
        // Asked for by its family: the font is the face the family gives.
        if (!m_face->postScriptName.isEmpty())
            m_name = m_face->postScriptName;
        return true;
    }
    m_face = ZWFontConfiguration::mappedFaceForName(m_name);
    m_mapped = m_face.has_value();
    return m_mapped;
}

QString ZWFont::familyName() const
{
    if (m_face)
        return m_face->family;
    // Without a face the family is guessed from the name: "Name-Bold" gives "Name", while a name
    // with no dash, or one starting with a dash, is used whole.
    const qsizetype dash = m_name.indexOf(QLatin1Char('-'));
    return dash > 0 ? m_name.left(dash) : m_name;
}

PangoFontDescription* ZWFont::newPangoFontDescription() const
{
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, familyName().toUtf8().constData());
    if (m_face) {
        pango_font_description_set_weight(description, PangoWeight(m_face->pangoWeight));
        pango_font_description_set_style(description, PangoStyle(m_face->pangoStyle));
        pango_font_description_set_stretch(description, PangoStretch(m_face->pangoStretch));
    }
    pango_font_description_set_absolute_size(description, m_size * PANGO_SCALE);
    return description;
}

bool ZWFont::isEqual(const ZWObject& other) const
{
    const auto* font = dynamic_cast<const ZWFont*>(&other);
    // Equality ignores the face: two fonts with the same name and size are equal even if only one
    // of them resolved to a face.
    return font && (font == this || (font->m_name == m_name && font->m_size == m_size));
}

QString ZWFont::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p -- \"%@\" %g pt%@>"), className(), static_cast<const void*>(this), m_name,
                    m_size, m_face ? (m_mapped ? QStringLiteral(", drawn as ") + m_face->family : QString())
                                   : QStringLiteral(", not installed"));
}

ZWObjectPtr ZWFont::copyObject() const
{
    auto copy = std::make_shared<ZWFont>();
    copy->m_name = m_name;
    copy->m_size = m_size;
    copy->m_face = m_face;
    copy->m_mapped = m_mapped;
    return copy;
}

void ZWFont::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool ZWFont::initWithCoder(ZWCoder& coder)
{
    if (!SuperClass::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // Decoded sizes get the same bounds as fontWithName: NaN, infinite or non-positive become 12,
    // and above 4096 is logged and cut.
    if (!std::isfinite(m_size) || m_size <= 0)
        m_size = kDefaultSize;
    if (m_size > kMaximumPointSize) {
        ZWLog(QStringLiteral("** %s: font '%@' of %g points read as %g points"), ZW_METHOD_NAME, m_name, m_size,
              kMaximumPointSize);
        m_size = kMaximumPointSize;
    }
    // A font that is not installed here stays as it was archived (its name is what users see and
    // exporters write); it draws with pango's choice for the name.
    const QString archivedName = m_name;
    // resolve can rename a family to its PostScript name; restoring the archived name right after
    // keeps what was read, while m_face keeps the face found.
    resolve();
    m_name = archivedName;
    return true;
}
