/*
 * Wraps fontconfig for the font layer: it loads a configuration file, makes it current for
 * fontconfig and for the thread's pango font map, and answers lookups of installed faces. Every
 * lookup lists or matches patterns against fontconfig's current configuration, converts them with
 * faceOf into ZWFontFace values carrying pango weight, style and stretch, and destroys the
 * patterns and sets it created. Lookups by name pass through ZWFontLookupPass with a key prefixed
 * by the kind of lookup, and loading a new configuration clears that cache. s_lock guards only the
 * loading and s_fileInUse.
 */
#include "ZWFontConfiguration.h"

#include "PlinthResourceDir.h"
#include "ZWFontLookupPass.h"
#include "ZWLog.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace {

QMutex s_lock;
QString s_fileInUse;

QString stringOf(FcPattern* pattern, const char* object, int index = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || !value)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// Reads the first value of a numeric property, accepting a double stored instead (rounded, so
// 180.4 gives 180), and gives the fallback when neither is present.
int intOf(FcPattern* pattern, const char* object, int fallback)
{
    int value = 0;
    if (FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch)
        return value;
    double real = 0;
    if (FcPatternGetDouble(pattern, object, 0, &real) == FcResultMatch)
        return int(std::lround(real));
    return fallback;
}

// The face of a listed or matched pattern, with the pango values that select it again.
ZWFontFace faceOf(FcPattern* pattern)
{
    ZWFontFace face;
    face.postScriptName = stringOf(pattern, FC_POSTSCRIPT_NAME);
    face.family = stringOf(pattern, FC_FAMILY);
    face.style = stringOf(pattern, FC_STYLE);
    face.file = stringOf(pattern, FC_FILE);
    face.fullName = stringOf(pattern, FC_FULLNAME);
    // fontconfig weights are converted to the OpenType scale pango uses, so FC_WEIGHT_BOLD becomes
    // 700 and FC_WEIGHT_REGULAR 400.
    face.pangoWeight = int(std::lround(FcWeightToOpenTypeDouble(double(intOf(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR)))));
    const int slant = intOf(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // fontconfig's oblique slant lies above its italic one, so oblique is tested first; slants
    // below italic count as normal.
    face.pangoStyle = slant >= FC_SLANT_OBLIQUE ? PANGO_STYLE_OBLIQUE
                                                : (slant >= FC_SLANT_ITALIC ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // fontconfig widths of the nine pango stretches, narrowest first.
    static const int widths[] = {50, 63, 75, 87, 100, 113, 125, 150, 200};
    const int width = intOf(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    // The search starts at normal width and moves only on a strictly smaller distance, so a tie
    // keeps the narrower entry: width 69 is 6 from both 63 and 75 and gives stretch 1.
    int nearest = 4;
    for (int i = 0; i < 9; ++i)
        if (std::abs(widths[i] - width) < std::abs(widths[nearest] - width))
            nearest = i;
    face.pangoStretch = nearest;
    return face;
}

// Compares each of the pattern's family names exactly, case included, and stops at the first index
// fontconfig has no value for.
bool hasFamilyNamed(FcPattern* pattern, const QString& family)
{
    for (int i = 0;; ++i) {
        FcChar8* value = nullptr;
        if (FcPatternGetString(pattern, FC_FAMILY, i, &value) != FcResultMatch)
            return false;
        if (QString::fromUtf8(reinterpret_cast<const char*>(value)) == family)
            return true;
    }
}

// Every installed face matching `pattern` (which the caller keeps), as a list the caller destroys.
FcFontSet* listFaces(FcPattern* pattern)
{
    // Only the properties faceOf reads are requested; the null configuration means fontconfig's
    // current one.
    FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_FAMILY, FC_STYLE, FC_FILE, FC_FULLNAME, FC_WEIGHT,
                                            FC_SLANT, FC_WIDTH, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    return fonts;
}

// The weight and slant a PostScript style part names ("Bold", "LightItalic", "Regular").
void addStyleOfPostScriptSuffix(FcPattern* pattern, const QString& suffix)
{
    struct Weight {
        const char* word;
        int weight;
    };
    // Longer words first, so that "ExtraBold" is not read as "Bold".
    static const Weight weights[] = {
        {"UltraLight", FC_WEIGHT_EXTRALIGHT}, {"ExtraLight", FC_WEIGHT_EXTRALIGHT}, {"SemiBold", FC_WEIGHT_DEMIBOLD},
        {"DemiBold", FC_WEIGHT_DEMIBOLD},     {"ExtraBold", FC_WEIGHT_EXTRABOLD},   {"UltraBold", FC_WEIGHT_EXTRABOLD},
        {"Thin", FC_WEIGHT_THIN},             {"Light", FC_WEIGHT_LIGHT},           {"Medium", FC_WEIGHT_MEDIUM},
        {"Bold", FC_WEIGHT_BOLD},             {"Heavy", FC_WEIGHT_HEAVY},           {"Black", FC_WEIGHT_BLACK},
    };
    // The first table word found anywhere in the suffix decides the weight, so "ExtraBoldItalic"
    // gets extrabold and italic; a suffix with no such word adds no weight.
    for (const Weight& w : weights) {
        if (suffix.contains(QLatin1String(w.word), Qt::CaseInsensitive)) {
            FcPatternAddInteger(pattern, FC_WEIGHT, w.weight);
            break;
        }
    }
    if (suffix.contains(QLatin1String("Italic"), Qt::CaseInsensitive) ||
        suffix.contains(QLatin1String("Oblique"), Qt::CaseInsensitive))
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
}

// The face whose PostScript name is `name`, asked of fontconfig.
std::optional<ZWFontFace> postScriptFace(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(utf8.constData()));
    FcFontSet* fonts = listFaces(pattern);
    FcPatternDestroy(pattern);
    std::optional<ZWFontFace> found;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        // The listing can include PostScript names that differ only in case, so only exact matches
        // are kept.
        if (stringOf(fonts->fonts[i], FC_POSTSCRIPT_NAME) != name)
            continue;
        ZWFontFace face = faceOf(fonts->fonts[i]);
        // The first file in path order, so that the answer does not depend on the font cache's order.
        if (!found || face.file < found->file)
            found = face;
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    return found;
}

} // namespace

quint64 ZWFontFace::traitMask() const
{
    quint64 traits = 0;
    // 600 is pango's semibold, so semibold and heavier faces count as bold; any non-normal pango
    // style, italic or oblique, counts as italic.
    if (pangoWeight >= 600)
        traits |= ZWFontConfiguration::kBoldTrait;
    if (pangoStyle != 0)
        traits |= ZWFontConfiguration::kItalicTrait;
    return traits;
}

QString ZWFontFace::displayName() const
{
    if (!fullName.isEmpty())
        return fullName;
    return style.isEmpty() ? family : family + QLatin1Char(' ') + style;
}

QString ZWFontConfiguration::applicationConfigurationFile()
{
    return QStringLiteral(PLINTH_RESOURCE_DIR) + QStringLiteral("/fonts/fonts.conf");
}

bool ZWFontConfiguration::useConfigurationFile(const QString& path)
{
    QMutexLocker locker(&s_lock);
    // Comparing absolute paths makes a relative and an absolute path to the same file count as the
    // file in use; the lock is held throughout, so two loads never interleave.
    const QString file = QFileInfo(path).absoluteFilePath();
    if (!s_fileInUse.isEmpty() && file == s_fileInUse)
        return true;
    FcConfig* config = FcConfigCreate();
    const QByteArray name = QFile::encodeName(file);
    // A missing file, a parse failure or a failed font build destroys the new configuration and
    // leaves fontconfig's current one untouched.
    if (!config || !QFileInfo(file).isFile() ||
        !FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(name.constData()), FcTrue) ||
        !FcConfigBuildFonts(config)) {
        ZWLog(QStringLiteral("** %s: cannot load the font configuration '%@'"), ZW_METHOD_NAME, file);
        if (config)
            FcConfigDestroy(config);
        return false;
    }
    // The current configuration holds its own reference.
    const bool madeCurrent = FcConfigSetCurrent(config);
    FcConfigDestroy(config);
    if (!madeCurrent) {
        ZWLog(QStringLiteral("** %s: fontconfig refused the configuration '%@'"), ZW_METHOD_NAME, file);
        return false;
    }
    // A new font map reads fontconfig's current configuration; the thread's old one may have read
    // another already.
    PangoFontMap* map = pango_cairo_font_map_new();
    // The default map keeps its own reference, so this one is released right away.
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(map));
    g_object_unref(map);
    s_fileInUse = file;
    // Answers cached under the old configuration no longer hold, so they are dropped.
    ZWFontLookupPass::forget();
    return true;
}

QString ZWFontConfiguration::configurationFileInUse()
{
    QMutexLocker locker(&s_lock);
    return s_fileInUse;
}

std::optional<ZWFontFace> ZWFontConfiguration::faceWithPostScriptName(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    // Keys are prefixed by the kind of lookup, so a PostScript name and a family name spelled
    // alike are cached apart.
    return ZWFontLookupPass::face(QStringLiteral("postscript:") + name, [&] { return postScriptFace(name); });
}

QStringList ZWFontConfiguration::availableFontFamilies()
{
    FcPattern* pattern = FcPatternCreate();
    FcFontSet* fonts = listFaces(pattern);
    FcPatternDestroy(pattern);
    QStringList families;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        const QString family = stringOf(fonts->fonts[i], FC_FAMILY);
        if (!family.isEmpty())
            families.append(family);
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    // Duplicates are removed by exact text before the case-insensitive sort, so names that differ
    // only in case both remain.
    families.removeDuplicates();
    std::sort(families.begin(), families.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return families;
}

QList<ZWFontFace> ZWFontConfiguration::facesOfFamily(const QString& family)
{
    QList<ZWFontFace> faces;
    if (family.isEmpty())
        return faces;
    const QByteArray utf8 = family.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    FcFontSet* fonts = listFaces(pattern);
    FcPatternDestroy(pattern);
    QSet<QString> seen;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        // One of the face's family names must match exactly; fontconfig's listing alone is not
        // relied on for that.
        if (!hasFamilyNamed(fonts->fonts[i], family))
            continue;
        ZWFontFace face = faceOf(fonts->fonts[i]);
        if (face.postScriptName.isEmpty() || seen.contains(face.postScriptName))
            continue;
        seen.insert(face.postScriptName);
        // The asked family replaces the face's first family, which for a face with several family
        // names may be another one.
        face.family = family;
        faces.append(face);
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    return faces;
}

std::optional<ZWFontFace> ZWFontConfiguration::faceWithFamilyName(const QString& family)
{
    return ZWFontLookupPass::face(QStringLiteral("family:") + family,
                                  [&] { return nearestFaceOfFamily(family, std::nullopt); });
}

std::optional<ZWFontFace> ZWFontConfiguration::faceWithFamilyAndTraits(const QString& family, quint64 traits)
{
    // The mask is part of the key, so "family 3:Name", "family 1:Name" and the untraited
    // "family:Name" are cached apart.
    return ZWFontLookupPass::face(QStringLiteral("family %1:").arg(traits) + family,
                                  [&] { return nearestFaceOfFamily(family, traits); });
}

std::optional<ZWFontFace> ZWFontConfiguration::nearestFaceOfFamily(const QString& family,
                                                                   std::optional<quint64> requiredTraits)
{
    if (family.isEmpty())
        return std::nullopt;
    const bool bold = requiredTraits && (*requiredTraits & kBoldTrait);
    const bool italic = requiredTraits && (*requiredTraits & kItalicTrait);
    const int targetWeight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    const QByteArray utf8 = family.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    FcFontSet* fonts = listFaces(pattern);
    FcPatternDestroy(pattern);
    std::optional<ZWFontFace> found;
    int foundDistance = 0;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        if (!hasFamilyNamed(font, family))
            continue;
        const int weight = intOf(font, FC_WEIGHT, FC_WEIGHT_REGULAR);
        const bool slanted = intOf(font, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
        // Asked for traits, only a face that has exactly those (bold or not, slanted or not) counts.
        if (requiredTraits && ((weight >= FC_WEIGHT_DEMIBOLD) != bold || slanted != italic))
            continue;
        // The 1000 for a slant mismatch outweighs any weight or width difference, so without
        // traits an upright face always beats a slanted one. Example without traits: Regular at
        // weight 80 scores 0, Medium at 100 scores 20, a condensed Regular at width 75 scores 25.
        // With traits, the filter above already makes the slant term 0.
        const int distance = std::abs(weight - targetWeight) + 1000 * (slanted != italic) +
                             std::abs(intOf(font, FC_WIDTH, FC_WIDTH_NORMAL) - FC_WIDTH_NORMAL);
        ZWFontFace face = faceOf(font);
        face.family = family;
        // Equal distances go to the smaller file path, so the answer does not depend on listing
        // order.
        if (!found || distance < foundDistance || (distance == foundDistance && face.file < found->file)) {
            found = face;
            foundDistance = distance;
        }
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    return found;
}

std::optional<ZWFontFace> ZWFontConfiguration::mappedFaceForName(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    return ZWFontLookupPass::face(QStringLiteral("mapped:") + name, [&]() -> std::optional<ZWFontFace> {
        // Only a dash after the first character splits the name: "Name-BoldItalic" gives family
        // "Name" with bold weight and italic slant, while "Name" or "-Name" is used whole as the
        // family.
        const qsizetype dash = name.indexOf(QLatin1Char('-'));
        const QString family = dash > 0 ? name.left(dash) : name;
        const QByteArray utf8 = family.toUtf8();
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
        if (dash > 0)
            addStyleOfPostScriptSuffix(pattern, name.mid(dash + 1));
        // Applies the configuration's pattern rules, which can add families ahead of the asked
        // one; this is where the configuration's mappings take effect.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);

        // The families the configuration put ahead of the name itself.
        QStringList preferred;
        for (int i = 0;; ++i) {
            const QString value = stringOf(pattern, FC_FAMILY, i);
            // A null value means the family list ended, and the asked family is compared without
            // regard to case; if no family precedes it, nothing was mapped.
            if (value.isNull() || value.compare(family, Qt::CaseInsensitive) == 0)
                break;
            preferred.append(value);
        }
        std::optional<ZWFontFace> found;
        if (!preferred.isEmpty()) {
            // Defaults are filled in only now, after the preferred families were read, and the
            // best match comes from the current configuration.
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch(nullptr, pattern, &result);
            if (match && result == FcResultMatch) {
                const QString matchedFamily = stringOf(match, FC_FAMILY);
                const bool isPreferred = std::any_of(preferred.begin(), preferred.end(), [&](const QString& p) {
                    return p.compare(matchedFamily, Qt::CaseInsensitive) == 0;
                });
                // A match outside the preferred families is a fallback, not a mapping, and gives
                // none; the matched face keeps its own first family.
                if (isPreferred)
                    found = faceOf(match);
            }
            if (match)
                FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        return found;
    });
}
