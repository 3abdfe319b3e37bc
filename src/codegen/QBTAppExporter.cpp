/*
 * Holds the platform-neutral part of an app exporter. A run first resets its per-run state from
 * the app patch in _initExportStateWithAppPatch; platform code then calls the writing services
 * here to put source files, assets, archives and images under the sources folder. Each failed
 * write is logged, only the first failure is kept as the run error, and the run goes on. Export
 * contexts form a stack that enter and exit calls must nest on, and written code, imports and clip
 * variables are gathered into the context of the object being exported. Naming and escaping
 * helpers turn project names and texts into identifiers and literals, while writeAppPatch,
 * writeImageAsset and the data-access writers only answer a failure or empty text in this base.
 */
#include "QBTAppExporter.h"

#include "KMPixelBuffer.h"
#include "PlinthResourceDir.h"
#include "QBTAppDataKeysPublisher.h"
#include "QBTAppFragmentsProvider.h"
#include "QBTAppRootSettings.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSlotValue.h"
#include "QBTExportContext.h"
#include "QBTExportWriter.h"
#include "QBTTemporaryPictures.h"
#include "QBTInExportFlag.h"
#include "TBNMutablePatch.h"
#include "TBNNode.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"
#include "ZWPathConfinement.h"
#include "ZWPlatformFolders.h"
#include "ZWUnflushedFile.h"
#include "ZWUnzip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

ZW_DEFINE_CLASS(QBTAppExporter, ZWObject)

const QString kQBTAppExportKey_ViewClassName = QStringLiteral("className");
const QString kQBTAppExportKey_ViewInitString = QStringLiteral("initString");
const QString kQBTAppExportKey_ViewObjCImports = QStringLiteral("ObjCImports");
const QString kQBTAppExportKey_ViewJavaImports = QStringLiteral("JavaImports");
const QString kQBTAppExportKey_ViewLayoutXMLAttrs = QStringLiteral("layoutXMLAttrs");
const QString kQBTAppExportKey_ViewCVarDecls = QStringLiteral("CVarDecls");

// The list is built once, on first call, and the same reference is returned afterwards.
const QStringList& QBTImageAssetDensitiesIOS()
{
    static const QStringList densities = {QStringLiteral("universal"), QStringLiteral("universal@2x"),
                                          QStringLiteral("iphone_r4"), QStringLiteral("iphoneclassic@2x")};
    return densities;
}

const QStringList& QBTImageAssetDensitiesAndroid()
{
    static const QStringList densities = {QStringLiteral("mdpi"), QStringLiteral("hdpi"), QStringLiteral("xhdpi"),
                                          QStringLiteral("xxhdpi")};
    return densities;
}

// Joins the file type and density with an underscore, e.g. ("png", "hdpi") gives "png_hdpi".
QString QBTImageAssetVariantId(const QString& fileType, const QString& density)
{
    return fileType + QLatin1Char('_') + density;
}

namespace {

// The largest side of a temporary image file.
constexpr double kMaxTemporaryImageSide = 8192;

// A high surrogate followed by a low one is a valid pair and both are skipped; any other surrogate
// code unit, including a high one at the very end, makes the answer true.
bool hasUnpairedSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// Text with a byte-order mark in little-endian UTF-16, code unit by code unit (unpaired surrogates kept).
QByteArray utf16WithByteOrderMark(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(2 + text.size() * 2);
    // 0xff then 0xfe is the little-endian byte-order mark; each code unit is then written low byte
    // first, so 'A' (0x0041) becomes 41 00.
    bytes.append(char(0xff)).append(char(0xfe));
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    return bytes;
}

// Whether a component of an archive listing keeps the entry out of the result: folders, hidden files and
// resource-fork folders.
bool isListedArchiveFile(const QString& entry)
{
    // An empty entry or one ending in a slash names a folder and is never listed.
    if (entry.isEmpty() || entry.endsWith(QLatin1Char('/')))
        return false;
    // Any hidden or resource-fork component anywhere in the path excludes the entry, e.g.
    // "img/.cache/a.png" or "__MACOSX/a.png".
    for (const QString& component : entry.split(QLatin1Char('/'))) {
        if (component.startsWith(QLatin1Char('.')) || component == QLatin1String("__MACOSX"))
            return false;
    }
    return true;
}

// An empty folder gives the name alone, and a trailing slash is not doubled: ("x/", "a") and ("x",
// "a") both give "x/a".
QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

// Each exporter owns its own cache of export writers for the whole of its life.
QBTAppExporter::QBTAppExporter() : m_exportWriters(std::make_unique<QBTExportWriterCache>()) {}

// The temporary picture folder is registered in nextTemporaryImagePath when first made; forgetting
// it here pairs with that registration.
QBTAppExporter::~QBTAppExporter()
{
    if (m_temporaryImageFolder)
        QBTForgetTemporaryPictureFolder(m_temporaryImageFolder->path());
}

// --- the run

bool QBTAppExporter::writeAppPatch(TBNMutablePatch&, const QString&, const QList<ZWObjectPtr>&, bool, const QString&,
                                   ZWError* error)
{
    // This base exporter always fails with the not-implemented error and writes nothing.
    ZWLog(QStringLiteral("** %s: needs platform-specific implementation"), ZW_METHOD_NAME);
    return ZWError::set(error, kQBTAppExportErrorDomain, kQBTAppExportNotImplementedError,
                        QStringLiteral("This exporter cannot write projects."));
}

// Must run before any writing service, because it clears every per-run collection and the run
// error. It always answers true.
bool QBTAppExporter::_initExportStateWithAppPatch(const TBNMutablePatch& appPatch, const QString& path,
                                                  const QList<ZWObjectPtr>& onlyFragments, bool omitAssets)
{
    const auto* rootProvider = dynamic_cast<const QBTAppRootSettingsProvider*>(&appPatch);
    m_rootNode = rootProvider ? rootProvider->appRootSettings() : nullptr;
    const QString displayName = m_rootNode ? m_rootNode->appDisplayName() : QString();
    // A display name of three or more characters is used as it is; a shorter one gets "App"
    // appended, so "Go" gives "GoApp" and no name gives "App".
    m_appName = displayName.size() >= 3 ? displayName : ZWFormat(QStringLiteral("%@App"), displayName);
    m_path = path;
    m_includeOnlyFragments = onlyFragments;
    m_omitAssets = omitAssets;

    // Every list, set and map of the previous run is emptied so a reused exporter starts fresh;
    // the temporary image folder and its counter are not reset.
    m_writtenFiles = {};
    m_writtenImageAssets = {};
    m_writtenCustomAssets = {};
    m_writtenResourceFolders = {};
    m_registeredFonts = {};
    m_writtenFragmentClasses = {};
    m_writtenClipClasses = {};
    m_writtenUtilityClasses = {};
    m_resourceStrings = {};
    m_exportContextStack = {};
    m_warnings = {};
    m_fragmentClassNamesMap = {};
    m_fontResourceNamesForPlist = {};
    m_dataSlotsByVarName = {};
    m_appDataKeysByVarName = {};
    m_dataSheetAppDataKeysMap = {};
    m_writtenImageDataSize = 0;
    m_runError = {};
    m_copiedAssetSources = {};

    // Data slot variables and published app-data keys have to be known before any code asks for
    // them through _varNameForDataSlotNamed.
    _initExportStateForDataSlotsAndAppDataKeys(appPatch);
    return true;
}

void QBTAppExporter::_initExportStateForDataSlotsAndAppDataKeys(const TBNMutablePatch& appPatch)
{
    for (const TBNNodePtr& node : appPatch.allNodes()) {
        if (dynamic_cast<const QBTDataSlotValue*>(node.get())) {
            // The variable comes from the slot's name cleaned into an identifier, so two different
            // slot names can clean to the same variable.
            const QString variable = ZWFormat(QStringLiteral("dataSlot_%@"), QBTCleanStringForID(node->name(), QString()));
            QString unique = variable;
            // When the variable is taken, _2, _3 and so on are tried in turn, so a third slot
            // cleaning to "dataSlot_x" gets "dataSlot_x_3" once "dataSlot_x" and "dataSlot_x_2"
            // exist.
            for (qint64 n = 2; m_dataSlotsByVarName.contains(unique); ++n)
                unique = ZWFormat(QStringLiteral("%@_%ld"), variable, n);
            // The warning names the slot that holds the plain variable and the slot that had to
            // take the numbered one.
            if (unique != variable) {
                const TBNNodePtr& earlier = m_dataSlotsByVarName.value(variable);
                m_warnings.append(ZWFormat(QStringLiteral("The data slots '%@' and '%@' would share the variable "
                                                          "'%@'; '%@' uses '%@'."),
                                           earlier->name(), node->name(), variable, node->name(), unique));
            }
            m_dataSlotsByVarName.insert(unique, node);
        }
        // Null nodes are skipped. The keys each publisher gives for this exporter are inserted
        // together into one table, so keys from every publisher end up side by side.
        if (const auto publisher = (node ? QBTExportWriterFor<QBTAppDataKeysPublisher>(*node, this) : nullptr))
            m_appDataKeysByVarName.insert(publisher->appDataKeysForExporter(*this));
    }
}

// --- writing services

void QBTAppExporter::recordRunError(const ZWError& error)
{
    // Only the first error of a run is kept; later failures are logged by their callers but do not
    // replace it.
    if (m_runError.isNull())
        m_runError = error;
}

void QBTAppExporter::writeSourceCode(const QString& text, const QString& fileName, const ZWObject* projectObject)
{
    // A null text or empty file name gives no path, and so does a file name that ZWConfinePath
    // will not place inside the sources folder.
    const QString fullPath =
        text.isNull() || fileName.isEmpty() ? QString() : ZWConfinePath(m_sourcesPath, fileName);
    if (fullPath.isEmpty()) {
        ZWLog(QStringLiteral("** %s: invalid filename or no file for object: %@"), ZW_METHOD_NAME, projectObject);
        recordRunError(ZWError(kQBTAppExportErrorDomain, kQBTAppExportSourceFileError,
                               ZWFormat(QStringLiteral("No source file was written for %@ (file name '%@')."),
                                        projectObject, fileName)));
        return;
    }
    QString reason;
    // Folders named in the file name, such as "Views/Main.m", are made first, so nested source
    // paths work.
    bool written = QDir().mkpath(QFileInfo(fullPath).absolutePath());
    if (!written) {
        reason = QStringLiteral("the folder cannot be made");
    } else if (!hasUnpairedSurrogate(text)) {
        written = ZWWriteFileUnflushed(fullPath, text.toUtf8(), &reason);
    } else {
        ZWLog(QStringLiteral("failed to write to path '%@' using UTF-8 encoding, trying now with UTF-16..."), fullPath);
        written = ZWWriteFileUnflushed(fullPath, utf16WithByteOrderMark(text), &reason);
    }
    if (!written) {
        ZWLog(QStringLiteral("** writing to path failed: %@, error: %@"), fullPath, reason);
        recordRunError(ZWError(kQBTAppExportErrorDomain, kQBTAppExportSourceFileError,
                               ZWFormat(QStringLiteral("The source file '%@' could not be written: %@"), fullPath, reason)));
        return;
    }
    ZWLog(QStringLiteral("...writing to path: %@"), fullPath);
    // The file name is recorded as given, relative to the sources folder, and not as the full
    // path.
    m_writtenFiles.append(fileName);
}

bool QBTAppExporter::writeProjectFileText(const QString& path, const QString& text)
{
    // A null text is refused without a run error, unlike a failed write.
    if (text.isNull())
        return false;
    // The reason is preset for the case where the folder cannot be made, because the write is then
    // skipped and cannot set it.
    QString reason = QStringLiteral("the folder cannot be made");
    if (QDir().mkpath(QFileInfo(path).absolutePath()) && ZWWriteFileUnflushed(path, text.toUtf8(), &reason)) {
        ZWLog(QStringLiteral("...writing to path: %@"), path);
        return true;
    }
    ZWLog(QStringLiteral("** writing to path failed: %@, error: %@"), path, reason);
    recordRunError(ZWError(kQBTAppExportErrorDomain, kQBTAppExportSourceFileError,
                           ZWFormat(QStringLiteral("The file '%@' could not be written: %@"), path, reason)));
    return false;
}

void QBTAppExporter::writeImageAsset(const QBTImageAssetDescription&, const QString&, const ZWObject*)
{
    ZWLog(QStringLiteral("** %s: no default implementation provided, needs platform specific"), ZW_METHOD_NAME);
}

// Copies one asset file into the sources folder under its own or a given name and answers the
// destination path, or an empty text after recording a run error.
QString QBTAppExporter::copyAssetIntoSources(const QString& path, const ZWObject* projectObject,
                                             const QString& operation, const QString& destinationName)
{
    const QFileInfo source(path);
    if (path.isEmpty() || !source.exists()) {
        ZWLog(QStringLiteral("** %s: no file for object: %@, path: %@"), operation, projectObject, path);
        recordRunError(ZWError(kQBTAppExportErrorDomain, kQBTAppExportAssetCopyError,
                               ZWFormat(QStringLiteral("The asset file '%@' of %@ is missing."), path, projectObject)));
        return {};
    }
    // Only the file name is kept when no destination name is given, so sources from different
    // folders with the same name land on the same destination.
    const QString fileName = destinationName.isEmpty() ? source.fileName() : destinationName;
    ZWError confineError;
    // A destination that would fall outside the sources folder comes back empty with the reason in
    // confineError.
    const QString destination = ZWConfinePath(m_sourcesPath, fileName, &confineError);
    const auto failCopy = [&](const QString& reason) {
        ZWLog(QStringLiteral("** %s: could not copy, error: %@ (paths: %@, %@)"), operation, reason, path, destination);
        recordRunError(ZWError(kQBTAppExportErrorDomain, kQBTAppExportAssetCopyError,
                               ZWFormat(QStringLiteral("The asset file '%@' could not be copied: %@"), path, reason)));
        return QString();
    };
    if (destination.isEmpty())
        return failCopy(confineError.description);

    const QFileInfo existing(destination);
    // isSymLink also catches a dangling link, for which exists() is false. The old file must go
    // first because QFile::copy does not overwrite an existing file.
    if (existing.exists() || existing.isSymLink()) {
        QFile oldFile(destination);
        if (!oldFile.remove()) {
            const QString attributes = ZWFormat(QStringLiteral("{size: %ld, permissions: %lx, owner: %@}"),
                                                existing.size(), qint64(existing.permissions()), existing.owner());
            ZWLog(QStringLiteral("** %s: could not delete old file, error: %@ (path: %@, attrs: %@)"), operation,
                  oldFile.errorString(), destination, attributes);
            recordRunError(ZWError(kQBTAppExportErrorDomain, kQBTAppExportAssetCopyError,
                                   ZWFormat(QStringLiteral("The old file '%@' could not be removed."), destination)));
            return {};
        }
    }
    QFile sourceFile(path);
    // Linking a temporary picture is tried first; a plain copy is made only when linking fails.
    if (!QBTLinkTemporaryPicture(path, destination) && !sourceFile.copy(destination))
        return failCopy(sourceFile.errorString());

    // Sources are compared by canonical path, so the same file reached through different paths
    // does not warn.
    const QString canonicalSource = source.canonicalFilePath();
    const QString earlier = m_copiedAssetSources.value(fileName);
    // Two different sources with one file name leave only the later copy, and the warning names
    // both.
    if (!earlier.isEmpty() && earlier != canonicalSource)
        m_warnings.append(ZWFormat(QStringLiteral("The assets '%@' and '%@' have the same file name; the exported "
                                                  "project holds only '%@'."),
                                   earlier, canonicalSource, canonicalSource));
    m_copiedAssetSources.insert(fileName, canonicalSource);
    return destination;
}

void QBTAppExporter::writeVideoAssetAtPath(const QString& path, const QString&, const ZWObject* projectObject)
{
    // The method name is passed so the copy's log lines say which service asked for it.
    const QString copy = copyAssetIntoSources(path, projectObject, ZW_METHOD_NAME);
    if (copy.isEmpty())
        return;
    ZWLog(QStringLiteral("wrote video asset: %@"), copy);
    // Video sizes are added to the written image data size; custom assets are not counted there.
    m_writtenImageDataSize += QFileInfo(copy).size();
    m_writtenFiles.append(QFileInfo(copy).fileName());
}

void QBTAppExporter::writeCustomAssetAtPath(const QString& path, const ZWObject* projectObject)
{
    const QString copy = copyAssetIntoSources(path, projectObject, ZW_METHOD_NAME);
    if (copy.isEmpty())
        return;
    ZWLog(QStringLiteral("wrote custom asset: %@"), copy);
    m_writtenFiles.append(QFileInfo(copy).fileName());
    m_writtenCustomAssets.append(QFileInfo(copy).fileName());
}

namespace {

// `folder` and every folder below it (links not followed).
QStringList foldersFrom(const QString& folder)
{
    QStringList folders;
    if (!QFileInfo(folder).isDir())
        return folders;
    folders.append(folder);
    // Hidden folders are included so they are known before unpacking, and links to folders are not
    // entered.
    QDirIterator it(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(it.next());
    return folders;
}

// Takes away what a failed unpacking made: the files it unpacked, then the folders that were not there
// before and are empty now.
void removeUnpacked(const QString& folder, const QStringList& unpacked, const QStringList& foldersBefore)
{
    for (const QString& relative : unpacked) {
        const QString path = joinPath(folder, relative);
        if (!QFileInfo(path).isDir())
            QFile::remove(path);
    }
    QStringList folders = foldersFrom(folder);
    // Longest paths come first so a child folder is removed before its parent; rmdir only removes
    // empty folders, so folders still holding files that were there before remain.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& path : folders) {
        if (!foldersBefore.contains(path))
            QDir().rmdir(path);
    }
}

} // namespace

// Answers the relative paths the archive unpacked, or nothing after cleaning up and filling
// `error`.
std::optional<QStringList> QBTAppExporter::extractCheckedArchive(const QString& archivePath, const QString& folder,
                                                                 ZWError* error)
{
    ZWError failure;
    if (folder.isEmpty()) {
        ZWError::set(error, kQBTAppExportErrorDomain, kQBTAppExportArchiveError,
                     QStringLiteral("no folder to extract into"));
        return std::nullopt;
    }
    // The folders present before unpacking are recorded so cleanup removes only those the failed
    // unpacking created.
    const QStringList foldersBefore = foldersFrom(folder);
    ZWUnzipResult result;
    // The whole archive is checked before anything is written: one unsafe entry refuses all of it.
    if (ZWUnzipCheckEntries(archivePath, folder, nullptr, &failure) && ZWPlatformFolders::createFolder(folder, &failure)) {
        // On success the list of unpacked entries is answered as ZWUnzipToFolder reports it.
        if (ZWUnzipToFolder(archivePath, folder, &result, &failure))
            return result.unpacked;
        // A partial unpacking is undone: its files are deleted and the folders it newly made are
        // removed when empty.
        removeUnpacked(folder, result.unpacked, foldersBefore);
    }
    // The caller's error is filled only when given; `failure` holds what the check, folder
    // creation or unpacking reported.
    if (error)
        *error = failure;
    return std::nullopt;
}

std::optional<QStringList> QBTAppExporter::writeArchiveAtPath(const QString& archivePath, const QString& projectPath,
                                                              const ZWObject* projectObject)
{
    ZWError error;
    // An empty project path unpacks straight into the sources folder; any other path must stay
    // inside it.
    const QString folder = projectPath.isEmpty() ? m_sourcesPath : ZWConfinePath(m_sourcesPath, projectPath, &error);
    std::optional<QStringList> unpacked;
    if (folder.isEmpty()) {
        // A missing sources folder gives no confinement error, so a reason is supplied for the log
        // and the run error.
        if (error.isNull())
            error.description = QStringLiteral("no sources folder is set");
    } else {
        unpacked = extractCheckedArchive(archivePath, folder, &error);
    }
    if (!unpacked) {
        ZWLog(QStringLiteral("** unzip error: %@"), error.description);
        recordRunError(ZWError(kQBTAppExportErrorDomain, kQBTAppExportArchiveError,
                               ZWFormat(QStringLiteral("The archive '%@' of %@ could not be extracted: %@"), archivePath,
                                        projectObject, error.description)));
        return std::nullopt;
    }
    QStringList files;
    // Listed paths are relative to the sources folder: entry "img/a.png" with project path
    // "assets" gives "assets/img/a.png"; folders, hidden entries and resource-fork entries are
    // dropped.
    for (const QString& entry : *unpacked) {
        if (isListedArchiveFile(entry) && !QFileInfo(joinPath(folder, entry)).isDir())
            files.append(joinPath(projectPath, entry));
    }
    m_writtenFiles.append(files);
    return files;
}

void QBTAppExporter::registerFontNamed(const QString& fontName, const ZWObject*)
{
    // Empty font names are ignored; the set keeps each name once however often it is registered.
    if (!fontName.isEmpty())
        m_registeredFonts.insert(fontName);
}

void QBTAppExporter::addStringResource(const QString& string, const QString& key)
{
    // Both the string and its key must be non-null; an empty string is still stored.
    if (!string.isNull() && !key.isNull())
        m_resourceStrings.insert(key, string);
}

// --- images

QString QBTAppExporter::nextTemporaryImagePath(const QString& extension, ZWError* error)
{
    // The folder is made on the first request only and registered so its pictures can be found
    // later; the destructor forgets it.
    if (!m_temporaryImageFolder) {
        m_temporaryImageFolder = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("QBTExportTemp"), error);
        if (!m_temporaryImageFolder)
            return {};
        QBTRememberTemporaryPictureFolder(m_temporaryImageFolder->path());
    }
    // The counter rises before use and is written in hexadecimal, so the tenth file is
    // "QBTExportTemp_a.png" for a png.
    ++m_temporaryImageCounter;
    return m_temporaryImageFolder->filePath(
        ZWFormat(QStringLiteral("QBTExportTemp_%lx.%@"), m_temporaryImageCounter, extension));
}

QString QBTAppExporter::temporaryFilePath(const QString& extension, ZWError* error)
{
    return nextTemporaryImagePath(extension, error);
}

bool QBTAppExporter::writePixelBuffer(KMPixelBufferRef buffer, bool allowJPEG, QString* tempPath, ZWError* error)
{
    // A null buffer or no place for the path answers false without setting `error` or the run
    // error.
    if (!buffer || !tempPath)
        return false;
    const auto fail = [&](qint32 code, const QString& message) {
        ZWLog(QStringLiteral("*** %s: could not write file (%i, %s)"), ZW_METHOD_NAME, code, message);
        const ZWError failure(kVivuErrorDomain, code,
                              message.isEmpty() ? QStringLiteral("Unknown error while writing file") : message);
        recordRunError(ZWError(kQBTAppExportErrorDomain, kQBTAppExportImageFileError,
                               ZWFormat(QStringLiteral("An image file could not be written: %@"), failure.description)));
        return ZWError::set(error, failure);
    };

    // Sides above the maximum are scaled down keeping the aspect ratio: 16384 by 4096 becomes 8192
    // by 2048. Width is checked first, then height once more.
    double width = KMPixelBufferGetWidth(buffer);
    double height = KMPixelBufferGetHeight(buffer);
    const double originalWidth = width;
    const double originalHeight = height;
    if (width > kMaxTemporaryImageSide) {
        height = height * kMaxTemporaryImageSide / width;
        width = kMaxTemporaryImageSide;
    }
    if (height > kMaxTemporaryImageSide) {
        width *= kMaxTemporaryImageSide / height;
        height = kMaxTemporaryImageSide;
    }
    std::shared_ptr<ZWKMPixelBuffer> scaled;
    KMPixelBufferRef image = buffer;
    // A copy is made only when a side shrank; otherwise the given buffer is written as it is.
    if (width != originalWidth || height != originalHeight) {
        // The error's code and message are read before KMErrorFree releases it.
        KMError kmError = {0, nullptr, nullptr};
        scaled = ZWKMPixelBuffer::createWithKMPixelBuffer(
            KMPixelBufferCreateScaled(buffer, uint32_t(std::max(1.0, width)), uint32_t(std::max(1.0, height)), &kmError),
            false);
        const qint32 code = kmError.code;
        const QString message = QString::fromUtf8(kmError.message ? kmError.message : "");
        KMErrorFree(&kmError);
        if (!scaled->kmPixelBuffer())
            return fail(code, message);
        image = scaled->kmPixelBuffer();
    }

    // JPEG is used only when allowed and the image has no transparency, because JPEG cannot hold
    // an alpha channel.
    const bool jpeg = allowJPEG && !KMPixelBufferHasTransparency(image);
    ZWError folderError;
    const QString path = nextTemporaryImagePath(jpeg ? QStringLiteral("jpg") : QStringLiteral("png"), &folderError);
    if (path.isEmpty())
        return fail(0, folderError.description);
    qint32 code = 0;
    QString message;
    // The last argument is the quality, 0.8 for JPEG and 0.9 for PNG.
    if (!QBTWritePixelBufferFile(image, path, jpeg ? "public.jpeg" : "public.png", jpeg ? 0.8 : 0.9, &code, &message))
        return fail(code, message);
    *tempPath = path;
    // On success any earlier content of the caller's error is cleared.
    if (error)
        *error = ZWError();
    return true;
}

bool QBTAppExporter::_writeImage(const QImage& image, const QString& path, const QSize& size)
{
    if (image.isNull())
        return false;
    // The image is turned into a pixel buffer first and then scaled to exactly `size`, without
    // keeping the aspect ratio.
    const auto original = ZWKMPixelBuffer::createWithKMPixelBuffer(KMPixelBufferCreateFromNSBitmapImageRep(image, nullptr), false);
    // A size with a zero or negative side fails like a failed conversion, with a log line and
    // false.
    KMPixelBufferRef scaled = original->kmPixelBuffer() && size.width() > 0 && size.height() > 0
                                  ? KMPixelBufferCreateScaled(original->kmPixelBuffer(), uint32_t(size.width()),
                                                              uint32_t(size.height()), nullptr)
                                  : nullptr;
    if (!scaled) {
        ZWLog(QStringLiteral("** %s: could not create pixbuf"), ZW_METHOD_NAME);
        return false;
    }
    const auto scaledObject = ZWKMPixelBuffer::createWithKMPixelBuffer(scaled, false);
    qint32 code = 0;
    QString message;
    if (!QBTWritePixelBufferFile(scaled, path, "public.png", 0.9, &code, &message)) {
        ZWLog(QStringLiteral("*** %s: could not write file (%i, %s)"), ZW_METHOD_NAME, code, message);
        return false;
    }
    return true;
}

// --- fonts, header, markers

bool QBTAppExporter::canExportFont(const QString& fontName, QString*) const
{
    // Looks up the font file by name; the reason argument is never filled.
    return QBTFontFileIsExportable(QBTPathToFontByName(fontName));
}

QDateTime QBTAppExporter::defaultClockTime()
{
    bool isNumber = false;
    // SOURCE_DATE_EPOCH, when it holds a whole number, gives a fixed UTC time so repeated exports
    // carry the same year; "0" gives 1970. Any other value falls back to the current local time.
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").trimmed().toLongLong(&isNumber);
    if (isNumber)
        return QDateTime::fromSecsSinceEpoch(epoch, QTimeZone::utc());
    return QDateTime::currentDateTime();
}

QString QBTAppExporter::_headerCommentText() const
{
    QString holder = m_rootNode ? m_rootNode->appShortCopyright() : QString();
    if (holder.isEmpty())
        return QString(QLatin1String(""));
    const qsizetype commentEnd = holder.indexOf(QLatin1String("*/"));
    if (commentEnd >= 0)
        holder.truncate(commentEnd);
    // An injected clock, when set, replaces the environment or system time.
    const QDateTime now = m_clock ? m_clock() : defaultClockTime();
    return ZWFormat(QStringLiteral("  Copyright %ld %@.\n  All rights reserved.\n"), qint64(now.date().year()), holder);
}

QString QBTAppExporter::_writeAsyncInteractActionFinishedCode()
{
    return QStringLiteral("{{ACTION_FINISHED}}\n");
}

QString QBTAppExporter::_writeAsyncInteractActionCanceledCode()
{
    return QStringLiteral("{{ACTION_CANCELED}}\n");
}

// --- permissions

namespace {

// Gives one item the mode and, where it differs and the system permits, the owner and group. Links are
// left alone. Answers the reason of a refusal, or empty.
QString applyOwnership(const std::filesystem::path& item, mode_t folderMode, uid_t owner, gid_t group)
{
    // lstat reads the item itself, so a link is seen as a link and left unchanged.
    struct stat status;
    if (lstat(item.c_str(), &status) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(status.st_mode))
        return {};
    // Folders take the parent's mode; files take it without execute bits, so a parent at 0755
    // gives files 0644.
    const mode_t mode = S_ISDIR(status.st_mode) ? folderMode : (folderMode & ~mode_t(S_IXUSR | S_IXGRP | S_IXOTH));
    QStringList refusals;
    // 07777 keeps the permission, set-id and sticky bits; chmod runs only when they differ from
    // the wanted mode.
    if ((status.st_mode & 07777) != mode && chmod(item.c_str(), mode) != 0)
        refusals.append(QStringLiteral("mode: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // lchown changes the item and not a link target; a refusal is kept as text and the other
    // change still runs.
    if ((status.st_uid != owner || status.st_gid != group) && lchown(item.c_str(), owner, group) != 0)
        refusals.append(QStringLiteral("owner: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    return refusals.join(QStringLiteral(", "));
}

} // namespace

void QBTAppExporter::_resetPermissionsAtExportPath()
{
    const QString method = ZW_METHOD_NAME;
    // The export folder's mode and owner are copied from its parent folder, so the export looks
    // like its neighbours.
    const QByteArray root = QFile::encodeName(QDir::cleanPath(m_path));
    const QByteArray parent = QFile::encodeName(QFileInfo(QDir::cleanPath(m_path)).absolutePath());
    struct stat parentStatus;
    // An empty export path is reported as if the file were missing and nothing is changed.
    if (m_path.isEmpty() || stat(parent.constData(), &parentStatus) != 0) {
        ZWLog(QStringLiteral("** %s: couldn't get permissions: %@"), method,
              QString::fromLocal8Bit(std::strerror(m_path.isEmpty() ? ENOENT : errno)));
        return;
    }
    const mode_t folderMode = parentStatus.st_mode & 07777;
    const std::filesystem::path rootPath(root.constData());
    // When the root itself cannot be changed, nothing below it is tried.
    const QString rootRefusal = applyOwnership(rootPath, folderMode, parentStatus.st_uid, parentStatus.st_gid);
    if (!rootRefusal.isEmpty()) {
        ZWLog(QStringLiteral("** %s: couldn't set permissions: %@"), method, rootRefusal);
        return;
    }
    std::error_code walkError;
    // Folders that cannot be read are skipped instead of ending the walk, and links to folders are
    // not followed by default.
    std::filesystem::recursive_directory_iterator it(rootPath, std::filesystem::directory_options::skip_permission_denied, walkError);
    // A refusal for one item is logged and the walk goes on; an error of the walk itself ends the
    // loop and is logged after it.
    for (const std::filesystem::recursive_directory_iterator end; !walkError && it != end; it.increment(walkError)) {
        const QString refusal = applyOwnership(it->path(), folderMode, parentStatus.st_uid, parentStatus.st_gid);
        if (!refusal.isEmpty())
            ZWLog(QStringLiteral("** %s: couldn't set permissions: %@ (%@)"), method, refusal,
                  QFile::decodeName(it->path().c_str()));
    }
    if (walkError)
        ZWLog(QStringLiteral("** %s: couldn't set permissions: %@"), method, QString::fromStdString(walkError.message()));
}

// --- code templates

QString QBTAppExporter::applicationTemplatesFolder()
{
    // The templates folder is fixed when the program is built, from PLINTH_RESOURCE_DIR.
    return QStringLiteral(PLINTH_RESOURCE_DIR "/templates");
}

QString QBTAppExporter::readCodeTemplate(const QString& name)
{
    // Template files carry the ".txt" extension, so the name "header" reads "header.txt" in
    // m_templatesFolder.
    const QString path = joinPath(m_templatesFolder, name + QStringLiteral(".txt"));
    QFile file(path);
    if (!name.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // A read error after opening counts as failure, like a file that cannot be opened.
        if (file.error() == QFile::NoError) {
            const QString text = QString::fromUtf8(bytes);
            // A readable empty file gives an empty but non-null text, so callers can tell it from
            // a failure, which answers a null text.
            return text.isNull() ? QString(QLatin1String("")) : text;
        }
    }
    const QString reason = name.isEmpty() ? QStringLiteral("no template name") : file.errorString();
    ZWLog(QStringLiteral("** %s: could not read template '%@': %@"), ZW_METHOD_NAME, path, reason);
    recordRunError(ZWError(kQBTAppExportErrorDomain, kQBTAppExportTemplateError,
                           ZWFormat(QStringLiteral("The code template '%@' could not be read: %@"), name, reason)));
    return QString();
}

QString QBTAppExporter::fillCodeTemplate(QString text, const QList<std::pair<QString, QString>>& values)
{
    if (text.isNull())
        return text;
    // Placeholders are replaced in list order, so a value that contains a later placeholder is
    // itself replaced; a null value removes the placeholder.
    for (const auto& [placeholder, value] : values)
        text.replace(placeholder, value.isNull() ? QString(QLatin1String("")) : value);
    return text;
}

// --- export contexts

void QBTAppExporter::enterContentsExportForProjectObject(const ZWObjectPtr& projectObject,
                                                         const std::shared_ptr<ZWOrderedMap>& clipsByVarName)
{
    if (!projectObject)
        return;
    // The in-export flag is set on entry and cleared on exit, and it also gathers warnings between
    // the two calls.
    if (auto* flag = dynamic_cast<QBTInExportFlag*>(projectObject.get()))
        flag->setInExport(true);
    // The new context goes on top of the stack, making it the innermost one that later lookups
    // find first.
    m_exportContextStack.append(std::make_shared<QBTExportContext>(projectObject, clipsByVarName));
}

void QBTAppExporter::exitContentsExportForProjectObject(const ZWObjectPtr& projectObject)
{
    // The object's warnings are taken and its flag cleared even when the stack does not match.
    if (auto* flag = dynamic_cast<QBTInExportFlag*>(projectObject.get())) {
        m_warnings += flag->takeExportWarnings();
        flag->setInExport(false);
    }
    const QBTExportContextPtr innermost = m_exportContextStack.isEmpty() ? nullptr : m_exportContextStack.last();
    // Only the innermost context is popped, and only when it belongs to this object; calls must
    // nest like enter calls.
    if (innermost && innermost->projectObject() == projectObject) {
        m_exportContextStack.removeLast();
        return;
    }
    // A null object with an empty stack is quiet; any other mismatch is logged and leaves the
    // stack unchanged.
    if (innermost || projectObject)
        ZWLog(QStringLiteral("** %s: mismatched, expected %@, got %@"), ZW_METHOD_NAME, innermost, projectObject);
}

ZWObjectPtr QBTAppExporter::topmostExportingProjectObjectOfClass(const ZWClassInfo& classInfo) const
{
    // The search runs from the innermost context outwards, so the innermost exporting object of
    // that class is answered.
    for (auto it = m_exportContextStack.crbegin(); it != m_exportContextStack.crend(); ++it) {
        if ((*it)->projectObject()->isKindOfClass(classInfo))
            return (*it)->projectObject();
    }
    return nullptr;
}

QBTExportContextPtr QBTAppExporter::_contextForExportingProjectObject(const ZWObject* projectObject) const
{
    // When the same object is on the stack twice, its innermost context is answered.
    for (auto it = m_exportContextStack.crbegin(); it != m_exportContextStack.crend(); ++it) {
        if ((*it)->projectObject().get() == projectObject)
            return *it;
    }
    return nullptr;
}

namespace {

QBTExportContextPtr contextOrLog(const QBTAppExporter& exporter, const ZWObject* projectObject, const QString& method)
{
    QBTExportContextPtr context = exporter._contextForExportingProjectObject(projectObject);
    if (!context)
        ZWLog(QStringLiteral("** %s: could not find context for: %@"), method, projectObject);
    return context;
}

} // namespace

void QBTAppExporter::writeMethods(const ZWOrderedMap* methods, const QString& imports, const QString& privateHeaderDecls,
                                  const QString& coalescingId, const ZWObject* projectObject)
{
    // A null coalescing id writes nothing and is not logged.
    if (coalescingId.isNull())
        return;
    if (const QBTExportContextPtr context = contextOrLog(*this, projectObject, ZW_METHOD_NAME))
        context->addWrittenCode(methods, imports, privateHeaderDecls, coalescingId);
}

std::shared_ptr<ZWOrderedMap> QBTAppExporter::_methodsWrittenInExportForProjectObject(const ZWObject* projectObject) const
{
    const QBTExportContextPtr context = contextOrLog(*this, projectObject, ZW_METHOD_NAME);
    return context ? context->methods() : nullptr;
}

std::shared_ptr<ZWOrderedMap> QBTAppExporter::_importsWrittenInExportForProjectObject(const ZWObject* projectObject) const
{
    const QBTExportContextPtr context = contextOrLog(*this, projectObject, ZW_METHOD_NAME);
    return context ? context->imports() : nullptr;
}

std::shared_ptr<ZWOrderedMap>
QBTAppExporter::_privateHeaderDeclsWrittenInExportForProjectObject(const ZWObject* projectObject) const
{
    const QBTExportContextPtr context = contextOrLog(*this, projectObject, ZW_METHOD_NAME);
    return context ? context->privateHeaderDecls() : nullptr;
}

QString QBTAppExporter::varNameForWrittenClip(const ZWObject* clip) const
{
    // Only the innermost context is asked, so clips of outer contexts are not found here.
    return m_exportContextStack.isEmpty() ? QString() : m_exportContextStack.last()->varNameForClip(clip);
}

// --- generated class names

void QBTAppExporter::_registerWrittenClassName(const QString& className, const ZWObject*)
{
    // Empty names are ignored; classNameForWrittenFragment answers a fragment's name only once it
    // is registered here.
    if (!className.isEmpty())
        m_writtenFragmentClasses.insert(className);
}

void QBTAppExporter::_registerWrittenClassNameForClip(const QString& className, const QBTClipBaseElement*)
{
    if (!className.isEmpty())
        m_writtenClipClasses.insert(className);
}

bool QBTAppExporter::_fragmentClassNamesMapContainsCaseInsensitiveName(const QString& name) const
{
    // Linear search over every mapped class name, ignoring case: "MainScreen" matches
    // "mainscreen".
    return std::any_of(m_fragmentClassNamesMap.cbegin(), m_fragmentClassNamesMap.cend(), [&name](const QString& value) {
        return value.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QString QBTAppExporter::classNameForFragment(const TBNNode*)
{
    // The base names no fragment class and answers an empty text.
    return QStringLiteral("");
}

QString QBTAppExporter::classNameForWrittenFragment(const ZWObject* projectNode) const
{
    const auto it = m_fragmentClassNamesMap.constFind(projectNode);
    // A fragment with a mapped name whose class was never written answers a null text.
    if (it == m_fragmentClassNamesMap.cend() || !m_writtenFragmentClasses.count(*it))
        return QString();
    return *it;
}

namespace {

bool isSpaceOrTab(QChar c)
{
    // Tabs and every Unicode space separator, such as a no-break space, count; line breaks do not.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedOfSpacesAndTabs(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Only leading and trailing spaces and tabs are trimmed, so "  Home\t" gives "Home" while
    // inner spaces stay.
    while (first < last && isSpaceOrTab(text.at(first)))
        ++first;
    while (last > first && isSpaceOrTab(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

} // namespace

TBNNodePtr QBTAppExporter::_fragmentByScreenName(const QString& screenName) const
{
    // Fragments are found through the owner of the root node; without a root node, an owner that
    // provides fragments, or a name, nothing is found.
    const auto* rootNode = dynamic_cast<const TBNNode*>(m_rootNode.get());
    const auto* project = rootNode ? dynamic_cast<const QBTAppFragmentsProvider*>(rootNode->owner()) : nullptr;
    if (!project || screenName.isNull())
        return nullptr;
    // After trimming, the first fragment whose name matches exactly is answered.
    const QString name = trimmedOfSpacesAndTabs(screenName);
    for (const TBNNodePtr& fragment : project->fragments()) {
        if (fragment && fragment->name() == name)
            return fragment;
    }
    return nullptr;
}

QString QBTAppExporter::_classNameForFragmentByScreenName(const QString& screenName)
{
    const TBNNodePtr fragment = _fragmentByScreenName(screenName);
    return fragment ? classNameForFragment(fragment.get()) : QString();
}

// --- identifiers and literals

QString QBTAppExporter::sanitizeNameForSourceCode(const QString& name)
{
    if (name.isNull()) {
        ZWLog(QStringLiteral("** %s: called with nil argument"), ZW_METHOD_NAME);
        return QString();
    }
    // Each blank goes, and the character after it is upper-cased unless it is the last one. (Removing the
    // blanks one by one from the left and upper-casing what follows when at least two characters follow
    // comes to the same: the characters after a blank are never touched by an earlier removal.)
    QString text;
    text.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isSpaceOrTab(name.at(i)))
            continue;
        if (i > 0 && isSpaceOrTab(name.at(i - 1)) && i + 1 < name.size())
            text += QString(name.at(i)).toUpper();
        else
            text += name.at(i);
    }
    if (text.isEmpty())
        return QString();
    // With three or more characters and a first two that do not change when upper-cased, the text
    // is cleaned as it is: "AB test" becomes "ABTest".
    if (text.size() >= 3) {
        const QString start = text.left(2);
        if (start == start.toUpper())
            return QBTCleanStringForID(text, QStringLiteral(""));
    }
    // Otherwise the first character is lower-cased: "Play Button" becomes "PlayButton", then
    // "playButton", whose 'p' (112) lies in the kept range.
    text = text.left(1).toLower() + text.mid(1);
    const char16_t first = text.at(0).unicode();
    // A first code unit outside 65 to 154 gets a 'v' in front: "3d view" becomes "3dView", '3' is
    // 51, so the result is "v3dView".
    if (first >= 65 && first <= 154)
        return QBTCleanStringForID(text, QStringLiteral(""));
    return QBTCleanStringForID(QLatin1Char('v') + text, QStringLiteral(""));
}

namespace {

// Replaces the line breaks in the order generated literals have always used: CR LF pairs, then LF CR
// pairs, then single LFs, single CRs, U+2028 and U+2029.
void replaceLineBreaks(QString& text, const QString& replacement)
{
    // Pairs are replaced before single characters so a CR LF pair becomes one replacement and not
    // two.
    text.replace(QStringLiteral("\r\n"), replacement);
    text.replace(QStringLiteral("\n\r"), replacement);
    text.replace(QLatin1Char('\n'), replacement);
    text.replace(QLatin1Char('\r'), replacement);
    text.replace(QChar(0x2028), replacement);
    text.replace(QChar(0x2029), replacement);
}

// The text without what XML 1.0 cannot carry: control characters other than tab, LF and CR, unpaired
// surrogates, U+FFFE and U+FFFF.
QString withoutCharactersXMLForbids(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid surrogate pair is kept whole, and the index skips its second half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += text.at(++i);
            continue;
        }
        const char16_t u = c.unicode();
        // A lone surrogate, U+FFFE, U+FFFF and controls below 0x20 other than tab, LF and CR are
        // dropped.
        if (c.isSurrogate() || u == 0xfffe || u == 0xffff || (u < 0x20 && u != '\t' && u != '\n' && u != '\r'))
            continue;
        kept += c;
    }
    return kept;
}

} // namespace

QString QBTAppExporter::escapeStringForSourceCode(const QString& text)
{
    // A null text gives an empty literal, never a null text.
    if (text.isNull())
        return QStringLiteral("");
    QString escaped = text;
    // Backslashes are doubled before quotes and line breaks are escaped, so the backslashes those
    // escapes add are not doubled again: a"b becomes a\"b.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    // Every kind of line break becomes \n, so a CR LF pair gives one \n.
    replaceLineBreaks(escaped, QStringLiteral("\\n"));
    escaped.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return escaped;
}

QString QBTAppExporter::escapeStringForXML(const QString& text)
{
    // A null text gives an empty non-null text.
    if (text.isNull())
        return QStringLiteral("");
    // Forbidden characters are dropped first so no later escape is built around them.
    QString escaped = withoutCharactersXMLForbids(text);
    // aapt reads backslash escapes in both places, so a backslash of the text must be doubled, and a
    // double quote written as an entity alone would be taken for a quoting mark and dropped.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // The ampersand is replaced before the other entities so their own ampersands stay single.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    // A quote becomes a backslash before an entity, giving \&quot;, for the reason given above.
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\&quot;"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    // String resources fold raw line breaks and tabs into spaces; the escapes survive everywhere.
    replaceLineBreaks(escaped, QStringLiteral("\\n"));
    escaped.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    // A text that starts (after spaces) with "@" or "?" would be read as a resource or theme reference.
    qsizetype start = 0;
    while (start < escaped.size() && escaped.at(start) == QLatin1Char(' '))
        ++start;
    // Only the first character after leading spaces is escaped: "  ?x" becomes "  \?x", while
    // "a@b" is left alone.
    if (start < escaped.size() && (escaped.at(start) == QLatin1Char('@') || escaped.at(start) == QLatin1Char('?')))
        escaped.insert(start, QLatin1Char('\\'));
    return escaped;
}

QString QBTAppExporter::escapeStringForPlainXML(const QString& text)
{
    if (text.isNull())
        return QStringLiteral("");
    // Meant for XML without backslash escapes: only entities and character references are used.
    QString escaped = withoutCharactersXMLForbids(text);
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    // Tabs and line breaks become character references, so a parser keeps them inside attribute
    // values instead of normalizing them to spaces.
    escaped.replace(QLatin1Char('\t'), QStringLiteral("&#x9;"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("&#xA;"));
    escaped.replace(QLatin1Char('\r'), QStringLiteral("&#xD;"));
    return escaped;
}

QString QBTAppExporter::sanitizeAssetName(const QString& name)
{
    // The base leaves asset names unchanged.
    return name;
}

QString QBTAppExporter::prefixForClipVarName()
{
    // Clip variable names in the base start with "elem" and take no suffix.
    return QStringLiteral("elem");
}

QString QBTAppExporter::suffixForClipVarName(const QBTClipBaseElement*, const TBNNode*)
{
    return QStringLiteral("");
}

// --- data slots and data sheets

QString QBTAppExporter::_varNameForDataSlotNamed(const QString& slotName) const
{
    // Slots are searched by node name in the table made at the start of the run; a slot name that
    // does not match gets no variable from that table.
    if (slotName.isNull())
        return QString();
    for (auto it = m_dataSlotsByVarName.cbegin(); it != m_dataSlotsByVarName.cend(); ++it) {
        if (it.value() && it.value()->name() == slotName)
            return it.key();
    }
    // A name that is an app-data key is its own variable; anything else answers a null text.
    return m_appDataKeysByVarName.contains(slotName) ? slotName : QString();
}

namespace {

// The data sheet of that name in the sheet → variable table, with its variable; the smallest variable
// among sheets that share the name.
std::pair<const ZWObject*, QString> dataSheetNamed(const QHash<const ZWObject*, QString>& table, const QString& name)
{
    // A null name finds nothing; only table keys that are nodes are compared.
    std::pair<const ZWObject*, QString> found{nullptr, QString()};
    if (name.isNull())
        return found;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const auto* node = dynamic_cast<const TBNNode*>(it.key());
        // Of sheets sharing a name, the smallest variable wins, so the answer does not depend on
        // the hash table's iteration order.
        if (node && node->name() == name && (!found.first || it.value() < found.second))
            found = {it.key(), it.value()};
    }
    return found;
}

} // namespace

QString QBTAppExporter::_varNameForDataSheetNamed(const QString& sheetName) const
{
    // Answers the sheet's variable, or a null text when no sheet has that name.
    return dataSheetNamed(m_dataSheetAppDataKeysMap, sheetName).second;
}

QString QBTAppExporter::_classNameForDataSheetNamed(const QString& sheetName) const
{
    const ZWObject* sheet = dataSheetNamed(m_dataSheetAppDataKeysMap, sheetName).first;
    // The class name comes from the fragment class map, and is null when the sheet has no mapped
    // class.
    return sheet ? m_fragmentClassNamesMap.value(sheet) : QString();
}

QString QBTAppExporter::varNameForDataSheet(const TBNNode* dataSheet)
{
    if (!dataSheet)
        return QString();
    // An unwritten sheet's variable is its plain node name.
    const QString className = classNameForWrittenFragment(dataSheet);
    if (className.isEmpty())
        return dataSheet->name();
    // A written sheet's class name with its first letter lower-cased is its variable:
    // "ScoresSheet" gives "scoresSheet".
    return className.left(1).toLower() + className.mid(1);
}

// --- data access code: the base writes none

QString QBTAppExporter::_writeImportsForDataSlotAccess()
{
    // The imports text is empty but non-null, while the data-access writers below answer a null
    // text.
    return QStringLiteral("");
}

QString QBTAppExporter::_writeDataAccessForDataSlotNamed(const QString&)
{
    return QString();
}

QString QBTAppExporter::_writeDataAccessForDataSlotsAsMap()
{
    return QString();
}

QString QBTAppExporter::_writeDataAccessForDataSheetNamed(const QString&)
{
    return QString();
}

QString QBTAppExporter::_writeSetValueCodeForDataSlotNamed(const QString&, const QString&)
{
    return QString();
}

QString QBTAppExporter::_writePropertyDeclNamed(const QString&)
{
    return QString();
}

QString QBTAppExporter::_writeDataAccessForClipWithTag(qint64)
{
    return QString();
}

// The base gives an empty, non-null expression for every key.
QString QBTAppExporter::localizedStringExpressionForKey(const QString&, const QString&)
{
    return QStringLiteral("");
}
