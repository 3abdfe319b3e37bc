#pragma once

#include "QBTShadow.h"
#include "ZWObject.h"

// A text style: font, size, spacing and text shadow. The app root node keeps the app-wide styles
// (body, headline, action) and text elements take theirs from it.
class QBTTextStyleDescriptor : public ZWObject {
    ZW_OBJECT(QBTTextStyleDescriptor, ZWObject)
public:
    QBTTextStyleDescriptor(); // system font, weight 500, 8 pt, a default text shadow
    static void defineProperties(ZWClassInfo& info);

    bool useSystemFont() const { return m_useSystemFont; }
    void setUseSystemFont(bool value) { m_useSystemFont = value; }
    QString customFontFamily() const { return m_customFontFamily; }
    void setCustomFontFamily(const QString& family) { m_customFontFamily = family; }
    QString customFontPostscriptName() const { return m_customFontPostscriptName; }
    void setCustomFontPostscriptName(const QString& name) { m_customFontPostscriptName = name; }
    // Font trait mask of the font manager (2 = bold).
    quint64 fontTraits() const { return m_fontTraits; }
    void setFontTraits(quint64 traits) { m_fontTraits = traits; }
    // CSS font weight.
    qint64 fontWeight() const { return m_fontWeight; }
    void setFontWeight(qint64 weight) { m_fontWeight = weight; }
    double baseFontSizeInPoints() const { return m_baseFontSizeInPoints; }
    void setBaseFontSizeInPoints(double size) { m_baseFontSizeInPoints = size; }
    // A size in grid units of the format; 0 means the style gives none.
    double overrideFontSizeInGridUnits() const { return m_overrideFontSizeInGridUnits; }
    void setOverrideFontSizeInGridUnits(double units) { m_overrideFontSizeInGridUnits = units; }
    double lineSpacingInPoints() const { return m_lineSpacingInPoints; }
    void setLineSpacingInPoints(double spacing) { m_lineSpacingInPoints = spacing; }
    double kerningInPoints() const { return m_kerningInPoints; }
    void setKerningInPoints(double kerning) { m_kerningInPoints = kerning; }
    quint64 textShadowType() const { return m_textShadowType; }
    void setTextShadowType(quint64 type) { m_textShadowType = type; }
    // Used when the shadow type is custom; a style read from an archive without one has none.
    QBTShadowPtr textShadow() const { return m_textShadow; }
    void setTextShadow(const QBTShadowPtr& shadow) { m_textShadow = shadow; }

    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    bool m_useSystemFont = true;
    QString m_customFontFamily;
    QString m_customFontPostscriptName;
    quint64 m_fontTraits = 0;
    qint64 m_fontWeight = 500;
    double m_baseFontSizeInPoints = 8.0;
    double m_overrideFontSizeInGridUnits = 0;
    double m_lineSpacingInPoints = 0;
    double m_kerningInPoints = 0;
    quint64 m_textShadowType = 0;
    QBTShadowPtr m_textShadow;
};

using QBTTextStyleDescriptorPtr = std::shared_ptr<QBTTextStyleDescriptor>;

class ZWFont;

// The font an app text style asks for: its own font unless it uses the system font, else the system
// font's variant with the style's traits (logged under `methodName`, and the style's own name, possibly
// empty, when the system font has none).
QString QBTFontNameForTextStyle(const QBTTextStyleDescriptor& style, const QString& systemFontName,
                                const QString& methodName);
// The system font at the size of `current` in the trait variant of `current` (logged under
// `methodName`, and the plain system font, when there is none); none when the system font is missing.
std::shared_ptr<ZWFont> QBTSystemFontWithTraitsOf(const ZWFont& current, const QString& systemFontName,
                                                  const QString& methodName);
