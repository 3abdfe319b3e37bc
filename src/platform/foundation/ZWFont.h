#pragma once

#include "ZWFontConfiguration.h"
#include "ZWObject.h"

#include <optional>

typedef struct _PangoFontDescription PangoFontDescription;

// A font as texts name it: a PostScript name (or a family name) and a size in points, drawn with the
// installed face it resolves to through fontconfig and the application's font configuration
// (ZWFontConfiguration): the face of that PostScript name, else the family of that name, else the
// face the configuration maps the name to ("HelveticaNeue-Bold" → Liberation Sans Bold).
//
// fontWithName answers none when nothing resolves. A font read back from an archive keeps its name
// and size even when its face is not installed here (isInstalled NO); it then draws with whatever
// pango picks for the name.
class ZWFont : public ZWObject {
    ZW_OBJECT(ZWFont, ZWObject)
public:
    // The largest size a font takes (larger sizes, also read from archives, become this one).
    static constexpr double kMaximumPointSize = 4096;

    // An empty font for the decoder; use fontWithName or systemFontOfSize.
    ZWFont() = default;
    static void defineProperties(ZWClassInfo& info);

    // None when the name resolves to no face. A size that is not finite gives none; 0 or less, 12; above
    // kMaximumPointSize, that size.
    static std::shared_ptr<ZWFont> fontWithName(const QString& name, double size);
    // The platform's system font (systemFontName), mapped by the font configuration; never none.
    static std::shared_ptr<ZWFont> systemFontOfSize(double size);
    static QString systemFontName();

    // The name the font was asked for by, its PostScript name when it was asked for by family.
    QString fontName() const { return m_name; }
    double pointSize() const { return m_size; }
    // The family that draws: the resolved face's, else the name's family part.
    QString familyName() const;
    bool isInstalled() const { return m_face.has_value(); }
    // The name a font menu shows: the face's full name, else the font's name.
    QString displayName() const { return m_face ? m_face->displayName() : m_name; }
    // Drawn by a face the configuration maps the name to (not one of that name).
    bool isMapped() const { return m_mapped; }
    const std::optional<ZWFontFace>& face() const { return m_face; }
    // The font manager's trait mask of the face that draws (ZWFontConfiguration::kBoldTrait for a weight
    // of 600 or more, kItalicTrait for a slanted face); 0 for a font whose face is not installed.
    quint64 traitMask() const;
    // The face of the family with exactly the traits of the mask, at the size; none when the family has
    // no such face.
    static std::shared_ptr<ZWFont> fontWithFamilyAndTraits(const QString& family, quint64 traits, double size);

    // A new pango description of the face at the point size as an absolute (pixel) size; the caller
    // frees it (pango_font_description_free).
    PangoFontDescription* newPangoFontDescription() const;

    // The same name and size.
    bool isEqual(const ZWObject& other) const override;
    QString description() const override;
    ZWObjectPtr copyObject() const override;
    // "NSName" and "NSSize".
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    void setFontNameFromArchive(const QString& name) { m_name = name; }
    void setPointSizeFromArchive(double size) { m_size = size; }
    // Finds the face for the name; answers whether there is one.
    bool resolve();

    QString m_name;
    double m_size = 12.0; // the size of a font read without one
    std::optional<ZWFontFace> m_face;
    bool m_mapped = false;
};

using ZWFontPtr = std::shared_ptr<ZWFont>;
