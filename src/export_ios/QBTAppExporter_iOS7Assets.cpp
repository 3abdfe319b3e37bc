// The iOS exporter's assets: app icons, image sets, fonts and asset folders.

#include "QBTAppExporter_iOS7.h"

#include "QBTAssetFolderNode.h"
#include "QBTAssetFolderNodeExport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTTemporaryPictures.h"
#include "QBTExportWriter.h"
#include "TBNNode.h"
#include "ZWLog.h"
#include "ZWPathConfinement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <nlohmann/json.hpp>

namespace {

// One file of AppIcon.appiconset: its file name and the square side in pixels it is rendered at.
struct IconFile {
    const char* name;
    int side;
};

// Each entry is written separately. A failed write is logged and recorded as a run error, and the
// remaining sizes are still tried.
constexpr IconFile kAppIconFiles[] = {
    {"icon-60px@2x.png", 120}, {"icon-76px.png", 76}, {"icon-76px@2x.png", 152}, {"icon-83.5px@2x.png", 167},
    {"icon-1024px.png", 1024},
};

// The variants of an image set in their order: density, file name format (name, extension), idiom, subtype,
// scale.
struct ImageVariant {
    const char* density;
    const char* fileNameFormat;
    const char* idiom;
    const char* subtype;
    const char* scale;
};

constexpr ImageVariant kImageVariants[] = {
    {"universal", "%@.%@", "universal", nullptr, "1x"},
    {"universal@2x", "%@@2x.%@", "universal", nullptr, "2x"},
    {"iphone_r4", "%@_iphone_r4.%@", "iphone", "retina4", "2x"},
    {"iphoneclassic@2x", "%@_iphoneclassic.%@", "iphone", nullptr, "2x"},
};

// One plain name that may become a file or folder name inside the catalogue or sources folder.
bool isPlainName(const QString& name)
{
    // The '/' test keeps the name to a single path component; ZWIsSafeRelativePath must accept it
    // as well.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && ZWIsSafeRelativePath(name);
}

} // namespace

bool QBTAppExporter_iOS7::replaceWithCopy(const QString& source, const QString& destination, QString* reason)
{
    // A real folder is removed with its contents. A link, even one to a folder, or a file is
    // removed on its own, so what a link points at stays. The result and reason come from
    // QBTCopyItemRecursively.
    if (QFileInfo(destination).isDir() && !QFileInfo(destination).isSymLink())
        QDir(destination).removeRecursively();
    else
        QFile::remove(destination);
    return QBTCopyItemRecursively(source, destination, reason);
}

// --- app icons

void QBTAppExporter_iOS7::writeAppIcons(const QImage& icon)
{
    // One render serves every size: the icon patch is drawn once.
    const QString folder = m_imageAssetsPath + QStringLiteral("/AppIcon.appiconset");
    for (const IconFile& file : kAppIconFiles) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(file.name));
        if (_writeImage(icon, path, QSize(file.side, file.side)))
            continue;
        ZWLog(QStringLiteral("** %s: could not write app icon %@"), ZW_METHOD_NAME, path);
        recordRunError(ZWError(kQBTAppExportErrorDomain, kQBTAppExportImageFileError,
                               ZWFormat(QStringLiteral("The app icon '%@' could not be written."), path)));
    }
}

// --- image sets

void QBTAppExporter_iOS7::writeImageAsset(const QBTImageAssetDescription& description, const QString& name,
                                          const ZWObject* projectObject)
{
    writeImageAsset(description, name, projectObject, m_imageAssetsPath);
}

// Writes "<name>.imageset" under basePath, with one file per variant present in the description
// and a Contents.json that lists them. A JPEG variant is also copied as a plain file into the
// sources folder.
void QBTAppExporter_iOS7::writeImageAsset(const QBTImageAssetDescription& description, const QString& name,
                                          const ZWObject* projectObject, const QString& basePath)
{
    if (description.isEmpty() || name.isEmpty()) {
        ZWLog(QStringLiteral("** %s: invalid name or no file for object: %@, desc %@, name %@"), ZW_METHOD_NAME,
              projectObject, QStringList(description.keys()).join(QStringLiteral(", ")), name);
        return;
    }
    // A missing catalogue folder ends the call silently, with no log and no run error.
    if (basePath.isEmpty() || !QFileInfo(basePath).isDir())
        return;
    // The name comes from the project (an element's or sheet's name): it must stay one folder of the catalogue.
    const QString folder = isPlainName(name + QStringLiteral(".imageset"))
                               ? ZWConfinePath(basePath, name + QStringLiteral(".imageset"))
                               : QString();
    // The ".jpg" test covers the plain file name that a JPEG variant later gets in the sources
    // folder.
    if (folder.isEmpty() || !isPlainName(name + QStringLiteral(".jpg"))) {
        ZWLog(QStringLiteral("** %s: asset name '%@' of %@ is not a plain file name, skipped"), ZW_METHOD_NAME, name,
              projectObject);
        return;
    }
    // Nothing is written when the set folder cannot be made.
    if (!makeFolder(folder))
        return;

    nlohmann::ordered_json images = nlohmann::ordered_json::array();
    qint64 variants = 0;
    qint64 jpegs = 0;
    QString lastJpeg;
    for (const ImageVariant& variant : kImageVariants) {
        const QString density = QString::fromLatin1(variant.density);
        const QString pngKey = QBTImageAssetVariantId(QStringLiteral("png"), density);
        const QString jpgKey = QBTImageAssetVariantId(QStringLiteral("jpg"), density);
        // When a density has both keys, the PNG wins and that density's JPEG is ignored.
        const bool isPNG = description.contains(pngKey);
        if (!isPNG && !description.contains(jpgKey))
            continue;
        const QString source = description.value(isPNG ? pngKey : jpgKey);
        const QString fileName = ZWFormat(QString::fromLatin1(variant.fileNameFormat), name,
                                          isPNG ? QStringLiteral("png") : QStringLiteral("jpg"));
        const QString destination = QDir(folder).filePath(fileName);
        QString reason;
        // A link to the temporary picture is tried first; only if that fails is the source copied
        // over whatever is at the destination. A variant that fails both is logged and left out of
        // Contents.json and of both counts.
        if (!QBTLinkTemporaryPicture(source, destination) && !replaceWithCopy(source, destination, &reason)) {
            ZWLog(QStringLiteral("** %s: copy failed when writing asset '%@': %@"), ZW_METHOD_NAME, name, reason);
            continue;
        }
        ++variants;
        addWrittenImageDataSize(QFileInfo(destination).size());
        nlohmann::ordered_json entry;
        entry["idiom"] = variant.idiom;
        if (variant.subtype)
            entry["subtype"] = variant.subtype;
        entry["scale"] = variant.scale;
        entry["filename"] = fileName.toStdString();
        images.push_back(entry);
        // Only the source of the last JPEG variant is kept. With several JPEG densities, the plain
        // file comes from the latest one in kImageVariants order.
        if (!isPNG) {
            ++jpegs;
            lastJpeg = source;
        }
    }

    if (jpegs > 0) {
        const QString plainName = name + QStringLiteral(".jpg");
        // The plain copy is always named "<name>.jpg", whichever density it came from, and it is
        // listed once in writtenFiles.
        const QString destination = QDir(sourcesPath()).filePath(plainName);
        QString reason;
        if (QBTLinkTemporaryPicture(lastJpeg, destination) || replaceWithCopy(lastJpeg, destination, &reason)) {
            if (!writtenFiles().contains(plainName))
                writtenFiles().append(plainName);
            addWrittenImageDataSize(QFileInfo(destination).size());
        } else {
            ZWLog(QStringLiteral("** %s: could not copy jpeg image asset from %@ to %@ -- error: %@"), ZW_METHOD_NAME,
                  lastJpeg, destination, reason);
        }
        // A JPEG alone is used as a plain file of the app bundle; with other variants the set stays.
        if (jpegs == 1 && variants == 1) {
            // For example, a description holding only the "universal" JPEG gives one variant and
            // one JPEG. The set folder is deleted, and neither Contents.json nor a
            // writtenImageAssets entry is made. With a PNG and a JPEG, both stay in the set and
            // the plain JPEG is written as well.
            QDir(folder).removeRecursively();
            return;
        }
    }

    nlohmann::ordered_json contents;
    contents["images"] = images;
    contents["info"]["version"] = 1;
    contents["info"]["author"] = "xcode";
    // Set as soon as any JPEG variant went into the set.
    if (jpegs > 0)
        contents["info"]["template-rendering-intent"] = "original";
    // Also written when no variant could be written; the images array is then empty.
    writeProjectFileText(QDir(folder).filePath(QStringLiteral("Contents.json")),
                  QString::fromStdString(contents.dump(2)) + QLatin1Char('\n'));
    // Listed once, however often the same asset name is written.
    if (!writtenImageAssets().contains(name))
        writtenImageAssets().append(name);
}

// --- fonts

const QMap<QString, QString>& QBTAppExporter_iOS7::fontSpecialCasesMapByPostscriptName()
{
    // Keys match exactly, case included. canExportFont hands the value back as the new name, and
    // _writeFontFiles copies no file for these fonts.
    static const QMap<QString, QString> map = {
        {QStringLiteral("Chalkboard"), QStringLiteral("ChalkboardSE-Regular")},
        {QStringLiteral("Chalkboard-Bold"), QStringLiteral("ChalkboardSE-Bold")},
        {QStringLiteral("Times-Roman"), QStringLiteral("TimesNewRomanPSMT")},
        {QStringLiteral("Times-Italic"), QStringLiteral("TimesNewRomanPS-ItalicMT")},
        {QStringLiteral("Times-Bold"), QStringLiteral("TimesNewRomanPS-BoldMT")},
        {QStringLiteral("Times-BoldItalic"), QStringLiteral("TimesNewRomanPS-BoldItalicMT")},
    };
    return map;
}

bool QBTAppExporter_iOS7::isIOS7StandardFontFamily(const QString& family)
{
    // An exact, case-sensitive match against a fixed list of family names.
    static const QSet<QString> families = {
        QStringLiteral("Academy Engraved LET"), QStringLiteral("American Typewriter"), QStringLiteral("Arial"),
        QStringLiteral("Arial Hebrew"), QStringLiteral("Arial Rounded MT Bold"), QStringLiteral("Avenir"),
        QStringLiteral("Avenir Next"), QStringLiteral("Avenir Next Condensed"), QStringLiteral("Baskerville"),
        QStringLiteral("Bodoni Ornaments"), QStringLiteral("Bodoni 72"), QStringLiteral("Bodoni 72 Oldstyle"),
        QStringLiteral("Bradley Hand"), QStringLiteral("Chalkboard SE"), QStringLiteral("Chalkduster"),
        QStringLiteral("Cochin"), QStringLiteral("Copperplate"), QStringLiteral("Courier"), QStringLiteral("Courier New"),
        QStringLiteral("Didot"), QStringLiteral("Euphemia UCAS"), QStringLiteral("Futura"), QStringLiteral("Geeza Pro"),
        QStringLiteral("Georgia"), QStringLiteral("Gill Sans"), QStringLiteral("Gujarati Sangam MN"),
        QStringLiteral("Gurmukhi MN"), QStringLiteral("Heiti SC"), QStringLiteral("Heiti TC"), QStringLiteral("Helvetica"),
        QStringLiteral("Helvetica Neue"), QStringLiteral("Hoefler Text"), QStringLiteral("Marker Felt"),
        QStringLiteral("Menlo"), QStringLiteral("Noteworthy"), QStringLiteral("Optima"),
        QStringLiteral("Oriya Sangam MN"), QStringLiteral("Palatino"), QStringLiteral("Papyrus"),
        QStringLiteral("Party LET"), QStringLiteral("Savoye Let Plain"), QStringLiteral("Snell Roundhand"),
        QStringLiteral("Superclarendon"), QStringLiteral("Times New Roman"), QStringLiteral("Trebuchet"),
        QStringLiteral("Verdana"), QStringLiteral("Zapf Dingbats"), QStringLiteral("Zapfino"),
    };
    return families.contains(family);
}

namespace {

// The family of the font a project names: the installed face's, else the name itself (a project may name
// a family that only iOS devices have).
QString familyOf(const QBTFontFace& face, const QString& fontName)
{
    // With no installed face, the given name itself is tested as a family.
    return face.found ? face.family : fontName;
}

} // namespace

// Tries three tests in order: a special case, a standard family, an exportable file. Only a
// special case fills changeNameTo; an empty name is never exportable.
bool QBTAppExporter_iOS7::canExportFont(const QString& fontName, QString* changeNameTo) const
{
    if (fontName.isEmpty())
        return false;
    const auto special = fontSpecialCasesMapByPostscriptName().constFind(fontName);
    if (special != fontSpecialCasesMapByPostscriptName().cend()) {
        if (changeNameTo)
            *changeNameTo = *special;
        return true;
    }
    // With no lookup set, the face is empty and its file path is empty too.
    const QBTFontFace face = m_fontLookup ? m_fontLookup(fontName) : QBTFontFace{};
    if (isIOS7StandardFontFamily(familyOf(face, fontName)))
        return true;
    return QBTFontFileIsExportable(face.filePath);
}

// Handles each registered font in turn. A font that cannot be exported gets a warning: "file not
// found" when the lookup gave no path, otherwise "wrong format". Special cases and standard
// families are skipped because iOS already has them. Every other font is copied into the sources
// folder under its own file name.
void QBTAppExporter_iOS7::_writeFontFiles()
{
    for (const QString& fontName : registeredFonts()) {
        const QBTFontFace face = m_fontLookup ? m_fontLookup(fontName) : QBTFontFace{};
        QBTLogFontExportAttempt(fontName, face.filePath);
        QString newName;
        if (!canExportFont(fontName, &newName)) {
            warnings().append(
                face.filePath.isEmpty()
                    ? ZWFormat(QStringLiteral("Could not find file for font '%@'. This font cannot be included in iOS app."),
                               fontName)
                    : ZWFormat(QStringLiteral("Font named '%@' is not in expected format (TrueType or OpenType). This font "
                                              "cannot be included in iOS app."),
                               fontName));
            continue;
        }
        // newName is only filled for special cases, so a non-empty one means iOS knows the font
        // under that name.
        if (!newName.isEmpty() || isIOS7StandardFontFamily(familyOf(face, fontName)))
            continue;
        const QString fileName = QFileInfo(face.filePath).fileName();
        const QString destination = QDir(sourcesPath()).filePath(fileName);
        // Clears an earlier copy so the new copy does not meet an existing file.
        QFile::remove(destination);
        QString reason;
        if (!QBTCopyItemRecursively(face.filePath, destination, &reason)) {
            // If a file still stands at the destination after a failed copy, this is only logged,
            // and that file is still used and listed for the plist. Only a missing destination
            // gives the warning and skips the font.
            if (QFileInfo::exists(destination)) {
                ZWLog(QStringLiteral("could not overwrite at path %@"), destination);
            } else {
                ZWLog(QStringLiteral("** could not copy %@ to %@: %@"), face.filePath, destination, reason);
                warnings().append(ZWFormat(QStringLiteral("Unable to copy file for font '%@' (possibly a problem with "
                                                          "permissions?). This font cannot be included in iOS app."),
                                           fontName));
                continue;
            }
        }
        m_fontFilesByName.insert(fontName, destination);
        // Two fonts that share one file add its name only once.
        if (!fontResourceNamesForPlist().contains(fileName))
            fontResourceNamesForPlist().append(fileName);
    }
}

// --- asset folders

void QBTAppExporter_iOS7::_writeAssetFolder(const TBNNode& assetFolderNode)
{
    const auto* node = dynamic_cast<const QBTAssetFolderNode*>(&assetFolderNode);
    // Nodes of any other kind are ignored.
    if (!node)
        return;
    const auto writer = QBTExportWriterFor<QBTAssetFolderNodeExport>(*node, this);
    const QString folderName = writer ? writer->resourceDirNameForExporter(*this) : QString();
    ZWError confineError;
    // The folder name comes from the node's export writer. Without a writer, or with a name that
    // is not one plain component, nothing is removed or written.
    const QString destination = isPlainName(folderName) ? ZWConfinePath(sourcesPath(), folderName, &confineError) : QString();
    if (destination.isEmpty()) {
        ZWLog(QStringLiteral("** %s: asset folder name '%@' is not a plain folder name, skipped"), ZW_METHOD_NAME,
              folderName);
        return;
    }
    // Clears a folder or a file left at the destination before the copy.
    QDir(destination).removeRecursively();
    QFile::remove(destination);
    // With no source folder, the old copy is still gone, so the sources folder ends up without
    // this folder.
    if (node->folderPath().isEmpty())
        return;
    QString reason;
    if (QBTCopyItemRecursively(node->folderPath(), destination, &reason)) {
        // Listed once, even if the node is written again.
        if (!writtenResourceFolders().contains(folderName))
            writtenResourceFolders().append(folderName);
    } else {
        ZWLog(QStringLiteral("** %s: could not copy %@ --> %@: error: %@"), ZW_METHOD_NAME, node->folderPath(),
              destination, reason);
    }
}
