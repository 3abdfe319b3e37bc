// The Android exporter's media: images in the density folders, videos among the raw resources, other
// files among the assets, and the fonts that text elements registered, checked by the font checker.

#include "QBTAndroidExportHooks.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTCodeGenHelpers.h"
#include "QBTTemporaryPictures.h"
#include "QBTFontLookup.h"
#include "ZWLog.h"
#include "ZWPathConfinement.h"
#include "ZWStringFormat.h"
#include "ZWUnflushedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <fontconfig/fontconfig.h>

// Places an Android project's media: images into res/drawable-<density>, videos into res/raw,
// other files into assets, and registered fonts into assets/fonts, tallying sizes and recording
// the written names. Font export goes through a pluggable lookup returning a FontDescription, such
// as fontDescriptionFromFontconfig, which maps weight onto a 1–12 scale. canExportFont decides by
// family and file extension, and writeFonts then copies the file or extracts a collection member
// under the new name. Each written font goes to an external checker, and any output becomes a
// warning. Image path failures abort the run through failRun, while font problems only add
// warnings.
QBTAppExporter_AndroidZavira::FontDescription
QBTAppExporter_AndroidZavira::fontDescriptionFromFontconfig(const QString& fontName)
{
    FontDescription description;
    const QBTFontFace face = QBTFontFaceNamed(fontName);
    // An unknown name returns the description untouched, with an empty path, which callers treat
    // as "file not found".
    if (!face.found)
        return description;
    description.path = face.filePath;
    description.familyName = face.family;
    // Weight and slant of that face, onto the 0–15 scale on which 5 is regular and 9 bold.
    const QByteArray name = face.postScriptName.toUtf8();
    // Fonts are listed by exact PostScript name. The pattern and object set are destroyed right
    // after FcFontList, and only the returned set is used afterwards.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // The first listed font whose PostScript name really matches supplies weight and slant; the
    // break stops the search there.
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* foundName = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_POSTSCRIPT_NAME, 0, &foundName) != FcResultMatch ||
            QString::fromUtf8(reinterpret_cast<const char*>(foundName)) != face.postScriptName)
            continue;
        // The defaults mean a face that lacks either property reads as regular and upright.
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight);
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(fonts->fonts[i], FC_SLANT, 0, &slant);
        struct Step {
            int fc;
            int scale;
        };
        // The steps ascend, and the loop keeps the last one not above the weight. A weight between
        // FC_WEIGHT_DEMIBOLD and FC_WEIGHT_BOLD therefore maps to 8, and no weight ever maps to 7.
        static const Step steps[] = {{FC_WEIGHT_THIN, 1},      {FC_WEIGHT_EXTRALIGHT, 2}, {FC_WEIGHT_LIGHT, 3},
                                     {FC_WEIGHT_BOOK, 4},      {FC_WEIGHT_REGULAR, 5},    {FC_WEIGHT_MEDIUM, 6},
                                     {FC_WEIGHT_DEMIBOLD, 8},  {FC_WEIGHT_BOLD, 9},       {FC_WEIGHT_EXTRABOLD, 10},
                                     {FC_WEIGHT_BLACK, 11},    {FC_WEIGHT_EXTRABLACK, 12}};
        description.weight = 1;
        for (const Step& step : steps) {
            if (weight >= step.fc)
                description.weight = step.scale;
        }
        // Any non-roman slant, italic or oblique, counts as italic.
        description.italic = slant != FC_SLANT_ROMAN;
        break;
    }
    // FcFontList may return null, which the loop above also guards against.
    if (fonts)
        FcFontSetDestroy(fonts);
    return description;
}

QString QBTAppExporter_AndroidZavira::sanitizeAssetName(const QString& name)
{
    return QBTConvertCamelCaseToUnderscores(QBTCleanStringForID(name, QString()));
}

void QBTAppExporter_AndroidZavira::writeImageAsset(const QBTImageAssetDescription& description, const QString& name,
                                                   const ZWObject* projectObject)
{
    // An asset with no variants or no name is only logged. Nothing is written and the name is not
    // recorded.
    if (description.isEmpty() || name.isEmpty()) {
        ZWLog(QStringLiteral("** %s: invalid name or no file for object: %@, desc %@, name %@"), ZW_METHOD_NAME,
              projectObject, QStringList(description.keys()).join(QStringLiteral(", ")), name);
        return;
    }
    for (const QString& density : {QStringLiteral("hdpi"), QStringLiteral("xhdpi"), QStringLiteral("xxhdpi"),
                                   QStringLiteral("mdpi")}) {
        // For each density a PNG variant wins over a JPG one. A density with neither is skipped,
        // so an asset may exist in only some drawable folders.
        const QString png = QBTImageAssetVariantId(QStringLiteral("png"), density);
        const QString jpg = QBTImageAssetVariantId(QStringLiteral("jpg"), density);
        const bool isPNG = description.contains(png);
        const QString source = isPNG ? description.value(png) : description.value(jpg);
        if (source.isEmpty())
            continue;
        const QString fileName = name + (isPNG ? QStringLiteral(".png") : QStringLiteral(".jpg"));
        ZWError error;
        // The destination must stay within sourcesPath. If it does not, the whole asset is
        // abandoned and its name is never recorded.
        const QString destination =
            ZWConfinePath(sourcesPath(), QStringLiteral("res/drawable-") + density + QStringLiteral("/") + fileName, &error);
        if (destination.isEmpty()) {
            failRun(kQBTAppExportAssetCopyError, ZWFormat(QStringLiteral("The image asset '%@' has no usable name: %@"),
                                                          name, error.description));
            return;
        }
        QDir().mkpath(QFileInfo(destination).absolutePath());
        QFile sourceFile(source);
        // Linking a temporary picture is tried first. Otherwise any old file is removed, since
        // QFile::copy does not overwrite, and the value of the comma expression is the copy's
        // result.
        const bool placed = QBTLinkTemporaryPicture(source, destination) ||
                            ((void)QFile::remove(destination), sourceFile.copy(destination));
        if (!placed) {
            ZWLog(QStringLiteral("** %s: copy failed when writing asset '%@': %@"), ZW_METHOD_NAME, name,
                  sourceFile.errorString());
            failRun(kQBTAppExportAssetCopyError, ZWFormat(QStringLiteral("The image '%@' could not be copied for '%@'."),
                                                          source, name));
            // A failed copy fails the run but still lets the other densities be tried, and the
            // name is recorded after the loop.
            continue;
        }
        addWrittenImageDataSize(QFileInfo(destination).size());
    }
    writtenImageAssets().append(name);
}

void QBTAppExporter_AndroidZavira::writeVideoAssetAtPath(const QString& path, const QString& name,
                                                         const ZWObject* projectObject)
{
    const QFileInfo source(path);
    const QString suffix = source.suffix();
    // The destination keeps the source's suffix and drops the dot when there is none, so
    // "clip.mp4" named intro becomes res/raw/intro.mp4.
    const QString destination = QStringLiteral("res/raw/") + name + (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
    QDir(sourcesPath()).mkpath(QStringLiteral("res/raw"));
    const QString copy = copyAssetIntoSources(path, projectObject, ZW_METHOD_NAME, destination);
    // An empty result from copyAssetIntoSources means the copy did not happen, and nothing is
    // recorded.
    if (copy.isEmpty())
        return;
    ZWLog(QStringLiteral("wrote video asset: %@"), source.fileName());
    addWrittenImageDataSize(QFileInfo(copy).size());
    // The source file name is recorded, not the res/raw name the video was written under.
    writtenFiles().append(source.fileName());
}

void QBTAppExporter_AndroidZavira::writeCustomAssetAtPath(const QString& path, const ZWObject* projectObject)
{
    const QString fileName = QFileInfo(path).fileName();
    QDir(sourcesPath()).mkpath(QStringLiteral("assets"));
    // Custom assets keep their own file name under assets/, so two sources with the same file name
    // target the same destination.
    const QString copy = copyAssetIntoSources(path, projectObject, ZW_METHOD_NAME, QStringLiteral("assets/") + fileName);
    if (copy.isEmpty())
        return;
    ZWLog(QStringLiteral("wrote custom asset: %@"), fileName);
    writtenFiles().append(fileName);
    writtenCustomAssets().append(fileName);
}

bool QBTAppExporter_AndroidZavira::isAndroidStandardFontFamily(const QString& familyName)
{
    static const QStringList families = {QStringLiteral("Roboto"), QStringLiteral("Droid"), QStringLiteral("Droid Sans")};
    // The match is exact and case-sensitive on the family name.
    return families.contains(familyName);
}

bool QBTAppExporter_AndroidZavira::canExportFont(const QString& fontName, QString* changeNameTo) const
{
    // Without a name or a lookup function, no font can be exported.
    if (fontName.isEmpty() || !m_environment.fontLookup)
        return false;
    const FontDescription font = m_environment.fontLookup(fontName);
    // Standard families pass even without a file path, because writeFonts then skips copying them.
    if (isAndroidStandardFontFamily(font.familyName))
        return true;
    if (font.path.isEmpty())
        return false;
    // The extension check is case-insensitive, so "FONT.TTF" passes.
    const QString extension = QFileInfo(font.path).suffix().toLower();
    if (extension == QLatin1String("ttf") || extension == QLatin1String("otf"))
        return true;
    if (extension == QLatin1String("ttc")) {
        // A collection member is accepted under a new file name: "Foo-Bold" becomes
        // "Foo-Bold.ttf", and writeFonts extracts it under that name.
        if (changeNameTo)
            *changeNameTo = fontName + QStringLiteral(".ttf");
        return true;
    }
    // "dfont" files hold resource-fork data that Android cannot read: they are refused like any other kind.
    return false;
}

bool QBTAppExporter_AndroidZavira::_validateFontAtPath(const QString& path, QString* output)
{
    // Without a configured checker nothing runs, and false tells writeFonts to skip the warning.
    if (m_environment.fontCheckerPath.isEmpty())
        return false;
    ZWLog(QStringLiteral("validating font at path: %@"), path);
    QProcess checker;
    // Merged channels give a single stream, so the checker's diagnostics arrive whether they go to
    // stdout or stderr.
    checker.setProcessChannelMode(QProcess::MergedChannels);
    checker.start(m_environment.fontCheckerPath, {path});
    // Read while it runs, so a talkative checker never blocks on a full pipe.
    QByteArray collected;
    // Output is drained every 100 ms while the checker runs, and whatever remains is read once it
    // ends.
    if (checker.waitForStarted()) {
        while (!checker.waitForFinished(100))
            collected += checker.readAll();
    }
    collected += checker.readAll();
    const QString text = QString::fromUtf8(collected);
    // A crash, a nonzero exit or a failure to start counts as a failed check, and output is left
    // unset.
    if (checker.exitStatus() != QProcess::NormalExit || checker.exitCode() != 0 || checker.error() == QProcess::FailedToStart) {
        ZWLog(QStringLiteral("** could not run ot-sanitise on font '%@': %@"), path, text);
        return false;
    }
    if (output)
        *output = text;
    return true;
}

void QBTAppExporter_AndroidZavira::writeFonts()
{
    const QDir fonts(QDir(sourcesPath()).filePath(QStringLiteral("assets/fonts")));
    for (const QString& fontName : registeredFonts()) {
        // The description is fetched again here for its path and family, since canExportFont
        // returns only a verdict.
        const FontDescription font = m_environment.fontLookup ? m_environment.fontLookup(fontName) : FontDescription();
        QBTLogFontExportAttempt(fontName, font.path);
        QString newName;
        // The warning depends on whether a file was found: no path means a missing file, otherwise
        // an unsupported format.
        if (!canExportFont(fontName, &newName)) {
            warnings().append(
                font.path.isEmpty()
                    ? ZWFormat(QStringLiteral("Could not find file for font '%@'. This font cannot be included in Android app."),
                               fontName)
                    : ZWFormat(QStringLiteral("Font named '%@' is not in expected format (TrueType or OpenType). This font "
                                              "cannot be included in Android app."),
                               fontName));
            continue;
        }
        // Standard families are already on the device and are never copied.
        if (isAndroidStandardFontFamily(font.familyName))
            continue;
        QString written;
        if (!newName.isEmpty()) {
            // A collection member: taken out of the collection into a file of its own.
            const std::optional<QByteArray> data = m_environment.fontCollectionReader
                                                       ? m_environment.fontCollectionReader->dataForFontNamed(font.path, fontName)
                                                       : std::nullopt;
            // An extraction target outside the fonts directory yields an empty path. That case,
            // like a missing reader, missing data or a failed write, only adds a warning.
            const QString target = ZWConfinePath(fonts.path(), newName);
            if (!data || target.isEmpty() || !ZWWriteFileUnflushed(target, *data)) {
                warnings().append(ZWFormat(QStringLiteral("The font '%@' could not be taken out of its collection. This font "
                                                          "cannot be included in Android app."),
                                           fontName));
                continue;
            }
            written = target;
        } else {
            const QString target = fonts.filePath(QFileInfo(font.path).fileName());
            // The old copy is removed because QFile::copy refuses to overwrite an existing file.
            QFile::remove(target);
            QFile source(font.path);
            if (!source.copy(target)) {
                // A target that still exists after a failed copy is only logged. The font still
                // leaves no warning and skips validation.
                if (!QFileInfo::exists(target)) {
                    ZWLog(QStringLiteral("** could not copy %@ to %@: %@"), font.path, target, source.errorString());
                    warnings().append(ZWFormat(QStringLiteral("Unable to copy file for font '%@' (possibly a problem with "
                                                              "permissions?). This font cannot be included in Android app."),
                                               fontName));
                } else {
                    ZWLog(QStringLiteral("could not overwrite at path %@"), target);
                }
                continue;
            }
            written = target;
        }
        QString checkerText;
        // A warning is added only when the checker ran cleanly and printed something. Its output
        // is flattened onto one line: "a\nb\n" becomes "a  b".
        if (_validateFontAtPath(written, &checkerText) && !checkerText.isEmpty()) {
            QString joined = checkerText;
            if (joined.endsWith(QLatin1Char('\n')))
                joined.chop(1);
            joined.replace(QLatin1Char('\n'), QStringLiteral("  "));
            warnings().append(ZWFormat(QStringLiteral("Font named %@ had a validation error. This font may not work correctly "
                                                      "on Android 5. (To use this font, you can try opening it in the free "
                                                      "FontForge tool and resaving in the OpenType format.) Error was: %@"),
                                       QFileInfo(written).completeBaseName(), joined));
        }
    }
}
