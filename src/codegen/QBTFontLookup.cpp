/*
 * Finds installed font faces through fontconfig by exact PostScript or family name, and writes the
 * font step's first log line. facesWhere lists the fonts that match a one-property pattern, keeps
 * only exact, case-sensitive matches that have a file, and sorts them by path. QBTFontFaceNamed
 * tries PostScript names first and falls back to family names.
 */
#include "QBTFontLookup.h"

#include "ZWLog.h"

#include <fontconfig/fontconfig.h>

#include <QStringList>
#include <algorithm>

namespace {

// Returns an empty text when the pattern has no first value for the property, so an absent value
// and an empty one look alike to callers.
QString patternString(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// Every installed face whose family or PostScript name equals `name` exactly (fontconfig
// compares without regard to case), sorted by file so that the answer does not depend on the font cache.
QList<QBTFontFace> facesWhere(bool byFamily, const QString& name)
{
    const char* object = byFamily ? FC_FAMILY : FC_POSTSCRIPT_NAME;
    const QByteArray bytes = name.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, object, reinterpret_cast<const FcChar8*>(bytes.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_FAMILY, FC_FILE, nullptr);
    // FcFontList does exact pattern matching without substitution. The listed patterns carry only
    // the three properties built into the object set.
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    QList<QBTFontFace> faces;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        QBTFontFace face{true, patternString(fonts->fonts[i], FC_POSTSCRIPT_NAME),
                         patternString(fonts->fonts[i], FC_FAMILY), patternString(fonts->fonts[i], FC_FILE)};
        const QString& compared = byFamily ? face.family : face.postScriptName;
        // fontconfig matched without regard to case, so this comparison drops, for example,
        // "arial" when "Arial" was asked for. A face with no file is dropped as well.
        if (compared == name && !face.filePath.isEmpty())
            faces.append(face);
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    std::sort(faces.begin(), faces.end(),
              [](const QBTFontFace& a, const QBTFontFace& b) { return a.filePath < b.filePath; });
    return faces;
}

} // namespace

QBTFontFace QBTFontFaceNamed(const QString& name)
{
    if (name.isEmpty())
        return {};
    // A PostScript name match is preferred; a family search runs only when no face has that
    // PostScript name.
    QList<QBTFontFace> faces = facesWhere(false, name);
    if (faces.isEmpty())
        faces = facesWhere(true, name);
    return faces.isEmpty() ? QBTFontFace{} : faces.first();
}

void QBTLogFontExportAttempt(const QString& fontName, const QString& filePath)
{
    if (filePath.isEmpty())
        ZWLog(QStringLiteral("trying to export font '%@': no installed file holds it"), fontName);
    else
        ZWLog(QStringLiteral("trying to export font '%@' at path %@"), fontName, filePath);
}
