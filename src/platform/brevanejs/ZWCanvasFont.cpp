/*
 * Parses the CSS font shorthand into a Pango font description for the canvas. fromString walks the
 * lowercased, whitespace-separated words: the first word that pixelSizeOf reads as a size ends the
 * prefix, and every word before it must be a style word that applyStyleWord folds into a Style.
 * The text after the size, with a separate "/ line-height" skipped, goes to families, which splits
 * and unquotes the list. The size, the style fields and the joined family list then fill a new
 * PangoFontDescription, held by a shared pointer whose deleter is pango_font_description_free.
 */
#include "ZWCanvasFont.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <pango/pango.h>

namespace {

// The base for em, rem, % and the relative keywords, since a canvas font has no parent font to
// measure against.
constexpr double kDefaultPixelSize = 10.0;
// Larger sizes are refused: glyph rasterisation time and memory grow with the size.
constexpr double kMaxPixelSize = 10000.0;

// Filled as words are read; a later word of the same kind overwrites an earlier one ("bold 300"
// ends at weight 300), and fields no word touches stay normal.
struct Style {
    PangoStyle style = PANGO_STYLE_NORMAL;
    PangoVariant variant = PANGO_VARIANT_NORMAL;
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    PangoStretch stretch = PANGO_STRETCH_NORMAL;
};

// Answers whether the (already lowercased) word is a style, variant, weight or stretch word,
// applying it; false makes fromString refuse the whole text. "normal" changes nothing, and
// "bolder" and "lighter" set fixed weights rather than relative ones.
bool applyStyleWord(const QString& word, Style& style)
{
    if (word == QLatin1String("normal"))
        return true;
    if (word == QLatin1String("italic")) {
        style.style = PANGO_STYLE_ITALIC;
        return true;
    }
    if (word == QLatin1String("oblique")) {
        style.style = PANGO_STYLE_OBLIQUE;
        return true;
    }
    if (word == QLatin1String("small-caps")) {
        style.variant = PANGO_VARIANT_SMALL_CAPS;
        return true;
    }
    if (word == QLatin1String("bold") || word == QLatin1String("bolder")) {
        style.weight = PANGO_WEIGHT_BOLD;
        return true;
    }
    if (word == QLatin1String("lighter")) {
        style.weight = PANGO_WEIGHT_LIGHT;
        return true;
    }
    // A bare integer is a numeric weight passed to Pango as is; outside 1 to 1000 ("0", "1001") it
    // is refused.
    bool ok = false;
    const int weight = word.toInt(&ok);
    if (ok) {
        if (weight < 1 || weight > 1000)
            return false;
        style.weight = PangoWeight(weight);
        return true;
    }
    struct Stretch {
        const char* name;
        PangoStretch value;
    };
    static const Stretch stretches[] = {
        {"ultra-condensed", PANGO_STRETCH_ULTRA_CONDENSED}, {"extra-condensed", PANGO_STRETCH_EXTRA_CONDENSED},
        {"condensed", PANGO_STRETCH_CONDENSED},             {"semi-condensed", PANGO_STRETCH_SEMI_CONDENSED},
        {"semi-expanded", PANGO_STRETCH_SEMI_EXPANDED},     {"expanded", PANGO_STRETCH_EXPANDED},
        {"extra-expanded", PANGO_STRETCH_EXTRA_EXPANDED},   {"ultra-expanded", PANGO_STRETCH_ULTRA_EXPANDED},
    };
    for (const Stretch& s : stretches)
        if (word == QLatin1String(s.name)) {
            style.stretch = s.value;
            return true;
        }
    return false;
}

// Converts a size word to CSS pixels, or none. A number must carry a unit, so a bare "600" is not
// a size and can still be read as a weight. Example: "12pt" is 12 × 96 / 72 = 16 px, "2em" is 20
// px, "150%" is 15 px.
std::optional<double> pixelSizeOf(const QString& word)
{
    struct Keyword {
        const char* name;
        double px;
    };
    // "smaller" and "larger" scale the default size: 10 / 1.2 ≈ 8.33 px and 12 px.
    static const Keyword keywords[] = {{"xx-small", 9},  {"x-small", 10}, {"small", 13},   {"medium", 16},
                                       {"large", 18},    {"x-large", 24}, {"xx-large", 32}, {"xxx-large", 48},
                                       {"smaller", kDefaultPixelSize / 1.2}, {"larger", kDefaultPixelSize * 1.2}};
    for (const Keyword& k : keywords)
        if (word == QLatin1String(k.name))
            return k.px;
    // No sign is allowed, so negative sizes never match; an exponent is ("1e1px" is 10 px). Only
    // lowercase units match, which holds because the caller lowercases.
    static const QRegularExpression re(QStringLiteral("^([0-9]*\\.?[0-9]+(?:e[-+]?[0-9]+)?)(px|pt|pc|in|cm|mm|em|rem|%)$"));
    const auto m = re.match(word);
    if (!m.hasMatch())
        return std::nullopt;
    const double v = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    double scale = 1.0;
    if (unit == QLatin1String("pt"))
        scale = 96.0 / 72.0;
    else if (unit == QLatin1String("pc"))
        scale = 16.0;
    else if (unit == QLatin1String("in"))
        scale = 96.0;
    else if (unit == QLatin1String("cm"))
        scale = 96.0 / 2.54;
    else if (unit == QLatin1String("mm"))
        scale = 96.0 / 25.4;
    else if (unit == QLatin1String("em") || unit == QLatin1String("rem"))
        scale = kDefaultPixelSize;
    else if (unit == QLatin1String("%"))
        scale = kDefaultPixelSize / 100.0;
    return v * scale;
}

// "a, 'b c', \"d\"" → the family names, generic ones mapped to fontconfig's.
std::optional<QStringList> families(const QString& text)
{
    // A name wrapped in matching quotes loses them and keeps its inner spacing; an unquoted one
    // has whitespace runs collapsed. An empty entry or a stray quote refuses the whole list, so
    // "12px" with no family, or a trailing comma, fails.
    QStringList names;
    for (QString name : text.split(QLatin1Char(','))) {
        name = name.trimmed();
        if (name.size() >= 2 && (name.startsWith(QLatin1Char('"')) || name.startsWith(QLatin1Char('\''))) &&
            name.endsWith(name.at(0)))
            name = name.mid(1, name.size() - 2);
        else
            name = name.simplified();
        if (name.isEmpty() || name.contains(QLatin1Char('"')) || name.contains(QLatin1Char('\'')))
            return std::nullopt;
        // Compared case-insensitively because family names keep their case.
        if (name.compare(QLatin1String("system-ui"), Qt::CaseInsensitive) == 0)
            name = QStringLiteral("sans-serif");
        names << name;
    }
    return names;
}

} // namespace

// Dereferences the parsed result directly, relying on this text always parsing.
ZWCanvasFont::ZWCanvasFont() : ZWCanvasFont(*fromString(QStringLiteral("10px sans-serif"))) {}

std::optional<ZWCanvasFont> ZWCanvasFont::fromString(const QString& input)
{
    const QString text = input.trimmed();
    // Style words, then the size (possibly "size/line-height"), then the family list.
    Style style;
    int pos = 0;
    std::optional<double> size;
    while (pos < text.size()) {
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
        int end = pos;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const QString word = text.mid(pos, end - pos).toLower();
        pos = end;
        const int slash = int(word.indexOf(QLatin1Char('/')));
        // Only the part before a '/' is tested, so "12px/1.5" ends the loop with its line height
        // dropped. The assignment keeps the size for the check after the loop; a text with no size
        // word ends with none and is refused.
        if ((size = pixelSizeOf(slash >= 0 ? word.left(slash) : word)))
            break;
        if (!applyStyleWord(word, style))
            return std::nullopt;
    }
    // The form !(x > 0) refuses a zero size ("0px").
    if (!size || !(*size > 0) || *size > kMaxPixelSize)
        return std::nullopt;
    QString rest = text.mid(pos).trimmed();
    // A line height after a separate "/" ("12px / 1.5 serif") is read and ignored: it means nothing
    // to a canvas.
    if (rest.startsWith(QLatin1Char('/'))) {
        // The first token after the "/" is the line height; "12px / 1.5 serif" leaves "serif".
        // With nothing after it there is no family, so the text is refused.
        rest = rest.mid(1).trimmed();
        const int space = int(rest.indexOf(QLatin1Char(' ')));
        if (space < 0)
            return std::nullopt;
        rest = rest.mid(space + 1).trimmed();
    }
    const auto names = families(rest);
    if (!names)
        return std::nullopt;

    // The Raw constructor is used because the default constructor itself calls fromString and
    // would recurse.
    ZWCanvasFont font{Raw{}};
    font.m_text = text;
    font.m_pixelSize = *size;
    PangoFontDescription* description = pango_font_description_new();
    // Pango reads a comma-separated family list, so the names are joined back.
    pango_font_description_set_family(description, names->join(QLatin1Char(',')).toUtf8().constData());
    pango_font_description_set_style(description, style.style);
    pango_font_description_set_variant(description, style.variant);
    pango_font_description_set_weight(description, style.weight);
    pango_font_description_set_stretch(description, style.stretch);
    // Absolute size is in device units times PANGO_SCALE.
    pango_font_description_set_absolute_size(description, *size * PANGO_SCALE);
    // Copies of this font share the one description; the last copy frees it.
    font.m_description.reset(description, pango_font_description_free);
    return font;
}
