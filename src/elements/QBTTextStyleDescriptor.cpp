/*
 * Holds an app text style's font choice, size, line spacing, kerning and shadow as archived
 * properties, and resolves font names against it. QBTFontNameForTextStyle picks the font name a
 * style renders with; QBTSystemFontWithTraitsOf rebuilds a font in the system family while keeping
 * its size and traits. Both log with the caller's method name when no variant with the traits is
 * found.
 */
#include "QBTTextStyleDescriptor.h"

#include "ZWCoder.h"
#include "ZWFont.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTTextStyleDescriptor, ZWObject)

QBTTextStyleDescriptor::QBTTextStyleDescriptor() : m_textShadow(std::make_shared<QBTShadow>()) {}

void QBTTextStyleDescriptor::defineProperties(ZWClassInfo& info)
{
    using T = QBTTextStyleDescriptor;
    info.addProperty("useSystemFont", &T::useSystemFont, &T::setUseSystemFont).archived("QBT::useSystemFont");
    info.addProperty("customFontFamily", &T::customFontFamily, &T::setCustomFontFamily).archived("QBT::fontFamily");
    info.addProperty("customFontPostscriptName", &T::customFontPostscriptName, &T::setCustomFontPostscriptName)
        .archived("QBT::fontPSName");
    info.addProperty("fontTraits", &T::fontTraits, &T::setFontTraits).archived("QBT::fontTraitsNS");
    info.addProperty("fontWeight", &T::fontWeight, &T::setFontWeight).archived("QBT::fontWeightCSS");
    info.addProperty("baseFontSizeInPoints", &T::baseFontSizeInPoints, &T::setBaseFontSizeInPoints)
        .archived("QBT::fontSizePt");
    info.addProperty("overrideFontSizeInGridUnits", &T::overrideFontSizeInGridUnits, &T::setOverrideFontSizeInGridUnits)
        .archived("QBT::overrideFontSizeInGridUnits", ZWArchiveOption::WhenSet);
    info.addProperty("lineSpacingInPoints", &T::lineSpacingInPoints, &T::setLineSpacingInPoints)
        .archived("QBT::lineSpacingPt");
    info.addProperty("kerningInPoints", &T::kerningInPoints, &T::setKerningInPoints).archived("QBT::kerningPt");
    info.addProperty("textShadowType", &T::textShadowType, &T::setTextShadowType).archived("QBT::textShadowType");
    // a copy has a text shadow of its own
    info.addProperty("textShadow", &T::textShadow, &T::setTextShadow)
        .archived("QBT::textShadow", ZWArchiveOption::WhenSet)
        .copied(ZWCopyMode::Deep);
}

ZWObjectPtr QBTTextStyleDescriptor::copyObject() const
{
    // Copies every registered property, so the shadow is deep-copied as declared.
    return copyWithProperties();
}

void QBTTextStyleDescriptor::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTTextStyleDescriptor::initWithCoder(ZWCoder& coder)
{
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

QString QBTFontNameForTextStyle(const QBTTextStyleDescriptor& style, const QString& systemFontName,
                                const QString& methodName)
{
    const QString custom = style.customFontPostscriptName();
    // The own PostScript name wins only with the system font off and a non-empty name; otherwise
    // the system family is used even when an own name is stored.
    if (!style.useSystemFont() && !custom.isEmpty())
        return custom;
    const quint64 traits = style.fontTraits();
    // No traits means the plain system font name.
    if (traits == 0)
        return systemFontName;
    // The size only serves the lookup; only the variant's name is returned.
    const ZWFontPtr plain = ZWFont::fontWithName(systemFontName, 11.0);
    if (const ZWFontPtr variant = plain ? ZWFont::fontWithFamilyAndTraits(plain->familyName(), traits, 11.0) : nullptr)
        return variant->fontName();
    ZWLog(QStringLiteral("** %s: could not find traits variant %ld for '%@'"), methodName, qint64(traits),
          systemFontName);
    // Without a matching variant the answer is the own PostScript name, which is empty when none
    // is stored.
    return custom;
}

ZWFontPtr QBTSystemFontWithTraitsOf(const ZWFont& current, const QString& systemFontName, const QString& methodName)
{
    // The trait mask and point size of the current font carry over to the system font.
    const quint64 traits = current.traitMask();
    const ZWFontPtr font = ZWFont::fontWithName(systemFontName, current.pointSize());
    // A system font that cannot be found yields none; a font without traits needs no variant.
    if (!font || traits == 0)
        return font;
    if (ZWFontPtr variant = ZWFont::fontWithFamilyAndTraits(font->familyName(), traits, current.pointSize()))
        return variant;
    ZWLog(QStringLiteral("** %s: no fontdesc for %@ with traits %ld"), methodName, systemFontName, qint64(traits));
    // Falls back to the plain system font at the same size, without the traits.
    return font;
}
