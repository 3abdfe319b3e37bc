// Writing and reading the project package: the keyed archive, its side files, the help views, the
// backend configuration and the legacy asset files of old projects.

#include "QBTDocument.h"

#include "GlyvexTree.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTClipBaseElement.h"
#include "QBTDocumentAsset.h"
#include "QBTDocumentPackageSupport.h"
#include "QBTDocumentServices.h"
#include "QBTFragment.h"
#include "QBTLocalDataSheetNode.h"
#include "QBTMenuFragment.h"
#include "QBTMobilePreviewConnector.h"
#include "QBTPackageWriter.h"
#include "QBTScriptFileAccess.h"
#include "TBNInput.h"
#include "TBNOutput.h"
#include "VivuKeyedArchiver.h"
#include "VivuKeyedUnarchiver.h"
#include "ZWFontLookupPass.h"
#include "ZWErrorText.h"
#include "ZWClassRegistry.h"
#include "ZWJSON.h"
#include "ZWJSTopLevelObjectParser.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"
#include "ZWPathConfinement.h"
#include "ZWPrompter.h"

#include <QCryptographicHash>
#include <nlohmann/json.hpp>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <utility>

#include <sys/stat.h>

// These are the names of package entries. The reader finds the configuration and help-view files
// by exact match in the folder listing.
const QString QBTDocument::kPatchFileName = QStringLiteral("Patch.zwnsx");
const QString QBTDocument::kHelpViewsFileName = QStringLiteral("HelpViews.json");
const QString QBTDocument::kGorvaneConfFileName = QStringLiteral("gorvane-project.conf");

namespace {

// These are the archive keys of the top-level values; writeToPath and unarchiveAndApplyPatchData
// must use the same strings.
const QString kKeyPluginsPath = QStringLiteral("QBTDocument::overridePluginsSubfolderPath");
const QString kKeyTemplatePath = QStringLiteral("QBTDocument::overrideProjectTemplateSubfolderPath");
const QString kKeyAppPatch = QStringLiteral("QBTDocument::appPatch");
const QString kKeyTagSet = QStringLiteral("QBTDocument::assignedTags_set");
// Older archives keep their tags under this key. The reader falls back to it only when kKeyTagSet
// is absent, and the writer never uses it.
const QString kKeyLegacyTags = QStringLiteral("QBTDocument::assignedTags");
const QString kKeyConnector = QStringLiteral("QBTDocument::TavrinCloud::mobilePreviewConnector");
const QString kKeyAssets = QStringLiteral("QBTDocument::assets");
const QString kKeyNotExportedYet = QStringLiteral("QBTDocument::notExportedYet");
const QString kKeyExportSettings = QStringLiteral("QBTDocument::exportSettings");

// Package entries whose names start with this prefix are legacy asset files, loaded in
// readFromPath after the archive has been applied.
const QLatin1String kLegacyAssetPrefix("ScriptAsset_");
// The system's status codes: -43 is "file not found".
const QString kOSStatusErrorDomain = QStringLiteral("NSOSStatusErrorDomain");
// This is the only button of every alert shown in this file.
const QString kOk = QStringLiteral("Ok");
// This code is reported in kQBTErrorDomain when the archiver fails to finish encoding.
constexpr int kArchivingFailedCode = 8000;
constexpr int kFileNotFoundStatus = -43;

// Class names of earlier versions and the classes that read them now.
const QList<std::pair<QString, QString>>& renamedClasses()
{
    // The first name of each pair is the archived class name.
    // unarchiverCannotDecodeObjectOfClassName looks up the second name when the first has no
    // class.
    static const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("QBTScrollTrigger"), QStringLiteral("QBTScrollTriggerGuide")},
        {QStringLiteral("QBTSamsungGearS2SatelliteAppNode"), QStringLiteral("QBTTizenWearableSatelliteAppNode")},
        {QStringLiteral("QBTSamsungGearS2WidgetFragment"), QStringLiteral("QBTTizenWearableWidgetFragment")},
        {QStringLiteral("VivuQTKitMovieSourceNode"), QStringLiteral("VivuAVFMovieSourceNode")},
    };
    return names;
}

// The error of every failed open; `reason` (its description) says what went wrong.
ZWError fileNotFoundError(const QString& reason = QString())
{
    return ZWError(kOSStatusErrorDomain, kFileNotFoundStatus, reason);
}

// Reads a file of the package: inside it (no link out), regular, at most `maxSize` bytes.
std::optional<QByteArray> readPackageFile(const QString& package, const QString& name, qint64 maxSize, ZWError* error)
{
    return ZWReadConfinedFile(package, name, maxSize, error);
}

// The ordered JSON text of a help-view or configuration file, when it parses as the wanted kind.
std::optional<QVariant> parseOrderedJSON(const QByteArray& text, bool wantArray, ZWError* error)
{
    // Parsing into ordered_json keeps the keys in the order they appear in the file.
    std::optional<nlohmann::ordered_json> json = ZWOrderedJSONFromText(text, error);
    if (!json)
        return std::nullopt;
    // wantArray picks the check: help views must be an array and the configuration an object. For
    // example, "{}" passed with wantArray fails with "the JSON text is not an array".
    if (wantArray ? !json->is_array() : !json->is_object()) {
        ZWError::set(error, kZWFoundationErrorDomain, 0,
                     wantArray ? QStringLiteral("the JSON text is not an array") : QStringLiteral("the JSON text is not an object"));
        return std::nullopt;
    }
    return ZWVariantWithOrderedJSON(*json);
}

void runOkAlert(ZWAlertStyle style, const QString& message, const QString& informative)
{
    ZWPrompter::current()->runAlert(style, message, informative, {kOk});
}

void queueOkAlert(double seconds, const QString& message, const QString& informative)
{
    // The alert is deferred on the main queue by `seconds`. The strings are captured by value, so
    // the lambda does not depend on the caller's locals.
    ZWMainQueue::after(seconds, [message, informative] { runOkAlert(ZWAlertStyle::Warning, message, informative); });
}

QStringList sortedList(const QSet<QString>& set)
{
    // Sorting gives the alert lists a fixed order, since a QSet has no defined order.
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

} // namespace

// What one read found, applied to the document only when a project graph came out.
struct QBTDocument::PackageReadState {
    // This is the path as passed in; applyDecodedArchive makes it absolute.
    QString packagePath;
    QString pluginsPath;  // null when absent
    QString templatePath; // null when absent
    // This is null when the key is absent or the decoded object is not a connector.
    std::shared_ptr<QBTMobilePreviewConnector> connector;
    // Only values that convert to a 64-bit integer and are not strings end up here.
    QList<qint64> tags;
    QList<QBTDocumentAssetPtr> assets;
    bool notExportedYet = false;
    QVariantMap exportSettings;
    std::shared_ptr<QBTAppPatch> appPatch;
    // These are identifiers the unarchiver reported as missing; those prefixed "node::" name a
    // block of the graph.
    QStringList missingPluginIds;
    // These objects are left unusable by a missing plug-in and are listed together in one alert.
    QList<ZWObjectPtr> invalidObjects;
    // This holds the size and SHA-1 of each side file the unarchiver read, keyed by relative path.
    // They become m_packageFileRecords so the next save can link unchanged files.
    QHash<QString, VivuProjectFileRecord> sideFiles;
    // Each refused side file adds one message here; the list becomes m_readWarnings.
    QStringList warnings;
};

// ---------------------------------------------------------------------------------------------------
// Help views, configuration, connector

QVariantList QBTDocument::customHelpViewDescs() const
{
    // A variant that holds no ordered JSON reads as an empty list.
    const nlohmann::ordered_json* json = ZWOrderedJSONInVariant(m_customHelpViewDescs);
    return json ? ZWVariantFromOrderedJSON(*json).toList() : QVariantList();
}

void QBTDocument::setCustomHelpViewDescs(const QVariantList& descs)
{
    // The value is stored as ordered JSON, the same form a value read from disk takes, so the
    // getter and writeToPath handle both alike.
    m_customHelpViewDescs = ZWVariantWithOrderedJSON(ZWOrderedJSONFromVariant(descs));
}

QVariantMap QBTDocument::gorvaneConf() const
{
    const nlohmann::ordered_json* json = ZWOrderedJSONInVariant(m_gorvaneConf);
    return json ? ZWVariantFromOrderedJSON(*json).toMap() : QVariantMap();
}

void QBTDocument::setGorvaneConf(const QVariantMap& conf)
{
    m_gorvaneConf = ZWVariantWithOrderedJSON(ZWOrderedJSONFromVariant(conf));
}

void QBTDocument::setOrderedGorvaneConf(const QVariant& conf)
{
    const nlohmann::ordered_json* json = ZWOrderedJSONInVariant(conf);
    // Only an ordered JSON object is kept. Anything else, such as an array, clears the
    // configuration, and writeToPath then writes no file for it.
    m_gorvaneConf = json && json->is_object() ? conf : QVariant();
}

void QBTDocument::setMobilePreviewConnector(std::shared_ptr<QBTMobilePreviewConnector> connector)
{
    m_mobilePreviewConnector = std::move(connector);
}

// ---------------------------------------------------------------------------------------------------
// Writing

bool QBTDocument::writeToPath(const QString& path, const QString& type, ZWSaveOperation operation, ZWError* error)
{
    // Neither the type nor the save operation changes what is written.
    Q_UNUSED(type)
    Q_UNUSED(operation)
    if (path.isEmpty())
        return ZWError::set(error, kZWFoundationErrorDomain, kZWDocumentWriteError,
                            QStringLiteral("The project could not be saved: it has no path."));
    // Saved where a link leads: the link stays, the folder it names is replaced.
    const QString package = QBTPackageWriter::resolvePackagePath(path, error);
    // An empty result means the path could not be resolved; the method returns false with whatever
    // resolvePackagePath reported.
    if (package.isEmpty())
        return false;

    // The element's exit hooks run before anything is archived; focus comes back when the archive is done.
    QBTClipBaseElement* focused = m_clipInFocus;
    setClipInFocus(nullptr);

    VivuKeyedArchiver archiver(this, package);
    archiver.setOutputFormat(ZWPropertyListFormat::XML);
    // Instances of QBTLocalDataSheetNode are archived under the class name QBTDataSheetNode.
    archiver.setClassNameForClass(QStringLiteral("QBTDataSheetNode"), QBTLocalDataSheetNode::staticClassInfo());
    // The override paths are written only when not null, so the reader's Found check can tell an
    // absent key from an empty path.
    if (QBTAppPatchRootNode* root = m_appPatch ? m_appPatch->rootNode() : nullptr) {
        if (!root->overridePluginsSubfolderPath().isNull())
            archiver.encodeString(root->overridePluginsSubfolderPath(), kKeyPluginsPath);
        if (!root->overrideProjectTemplateSubfolderPath().isNull())
            archiver.encodeString(root->overrideProjectTemplateSubfolderPath(), kKeyTemplatePath);
    }
    // The reader treats an archive without this graph as a failed open.
    archiver.encodeObject(m_appPatch, kKeyAppPatch);
    QVariantList tags;
    for (qint64 tag : assignedTags()) // sorted, so the same tags always write the same bytes
        tags.append(tag);
    // Tags are always written under kKeyTagSet, as plain integers.
    archiver.encodeValue(tags, kKeyTagSet);
    // Without a connector no key is written, and the reader then decodes null.
    if (m_mobilePreviewConnector)
        archiver.encodeObject(m_mobilePreviewConnector, kKeyConnector);
    QVariantList assets;
    // Each asset is wrapped as an object variant. List order is kept, and the positions of legacy
    // asset files in readFromPath index into it.
    for (const QBTDocumentAssetPtr& asset : std::as_const(m_assets))
        assets.append(ZWVariant(asset));
    archiver.encodeValue(assets, kKeyAssets);
    archiver.encodeBool(m_notExportedYet, kKeyNotExportedYet);
    // Empty settings are written as a null value. The reader keeps only a map, so they come back
    // empty.
    archiver.encodeValue(m_exportSettings.isEmpty() ? ZWNullValue() : QVariant(m_exportSettings), kKeyExportSettings);
    // The focused clip is restored on the next line whether or not encoding succeeded.
    const bool encoded = archiver.finishEncoding();
    setClipInFocus(focused);
    // A failed archive returns before any file is touched, so the old package stays as it was.
    if (!encoded) {
        const ZWError& failure = archiver.error();
        ZWLog(QStringLiteral("*** Exception while archiving document data: %@"), ZWErrorLogText(failure));
        return ZWError::set(error, kQBTErrorDomain, kArchivingFailedCode,
                            ZWFormat(QStringLiteral("Exception: %@ - Reason: %@"), failure.domain, failure.description));
    }

    // Human-readable JSON of the help views and the configuration (in the order read); none when the
    // document has none or the value cannot be written.
    auto jsonText = [](const QVariant& value, const QString& logFormat) {
        // An unset value yields empty text, so no file of that name is written or carried into the
        // new package.
        if (!value.isValid())
            return QByteArray();
        ZWJSON json;
        json.setHumanReadable(true);
        ZWError jsonError;
        const QByteArray text = json.dataWithObject(value, &jsonError);
        // A null error means success. On failure the error is logged and the text dropped; the
        // save goes on without that file.
        if (jsonError.isNull())
            return text;
        ZWLog(logFormat, ZWErrorLogText(jsonError));
        return QByteArray();
    };
    const QByteArray helpViewsText =
        jsonText(m_customHelpViewDescs, QStringLiteral("** unable to generate json for custom help views, error '%@'"));
    const QByteArray confText = jsonText(m_gorvaneConf, QStringLiteral("** unable to generate json for gorvane conf, error '%@'"));

    // Everything goes into a new package beside the old one, which it replaces only when complete.
    QBTPackageWriter writer(package);
    ZWError writeError;
    // A failure here ends the save before anything in the old package is replaced.
    if (!writer.begin(&writeError)) {
        ZWLog(QStringLiteral("** can't write project, unable to create directory at path '%@': error %@"), package,
              ZWErrorLogText(writeError));
        return ZWError::set(error, writeError);
    }
    QHash<QString, PackageFileRecord> records;
    QSet<QString> written;
    // Each descriptor from the archiver carries path components, joined with '/' into the relative
    // path, and the file's bytes.
    for (const QVariantMap& desc : archiver.projectFileDescriptors()) {
        const QString relative = desc.value(QStringLiteral("pathComps")).toStringList().join(QLatin1Char('/'));
        const QByteArray data = desc.value(QStringLiteral("data")).toByteArray();
        // Size and SHA-1 are recorded for every side file, whether linked or written, so the next
        // save compares against this save's content.
        const PackageFileRecord record{data.size(), QCryptographicHash::hash(data, QCryptographicHash::Sha1)};
        bool ok = false;
        // A side file known to equal the old package's is linked, not written again.
        const auto known = m_packageFileRecords.constFind(relative);
        QString source;
        // Reuse needs both size and hash to match the record from the last read or save, and a
        // known package path.
        if (known != m_packageFileRecords.constEnd() && known->size == record.size && known->sha1 == record.sha1 &&
            !m_recordedPackagePath.isEmpty())
            source = ZWConfinePath(m_recordedPackagePath, relative);
        struct stat st;
        // lstat does not follow a symbolic link, so only a regular file of the recorded size is
        // linked or copied; anything else falls back to writing the archiver's bytes. The hash is
        // compared only with the record, not recomputed from disk.
        if (!source.isEmpty() && ::lstat(QFile::encodeName(source).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_size == record.size)
            ok = writer.linkOrCopyFile(relative, source, VivuKeyedUnarchiver::kMaxProjectFileSize, &writeError);
        else
            ok = writer.writeFile(relative, data, &writeError);
        // Any failed file ends the save before commit.
        if (!ok)
            return ZWError::set(error, writeError);
        records.insert(relative, record);
        written.insert(relative);
    }
    // The archive itself is written after all its side files.
    if (!writer.writeFile(kPatchFileName, archiver.encodedData(), &writeError)) {
        ZWLog(QStringLiteral("** can't write patch file, error: %@"), ZWErrorLogText(writeError));
        return ZWError::set(error, writeError);
    }
    written.insert(kPatchFileName);
    // Help views and configuration are written only when they produced non-empty JSON text.
    if (!helpViewsText.isEmpty()) {
        if (!writer.writeFile(kHelpViewsFileName, helpViewsText, &writeError))
            return ZWError::set(error, writeError);
        written.insert(kHelpViewsFileName);
    }
    if (!confText.isEmpty()) {
        if (!writer.writeFile(kGorvaneConfFileName, confText, &writeError))
            return ZWError::set(error, writeError);
        written.insert(kGorvaneConfFileName);
    }
    // Files the reader could not use go along unchanged, so that no save loses them.
    QStringList carried;
    // Files the last read could not use (unparseable JSON, unloadable legacy assets) are carried
    // over, unless this save already wrote a file of the same name.
    for (const QString& name : std::as_const(m_unusedPackageFiles)) {
        if (written.contains(name))
            continue;
        const QString source = m_recordedPackagePath.isEmpty() ? QString() : ZWConfinePath(m_recordedPackagePath, name);
        struct stat st;
        // A file that vanished, or became a link or a folder since it was read, is logged and
        // dropped; the save continues.
        if (source.isEmpty() || ::lstat(QFile::encodeName(source).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            ZWLog(QStringLiteral("** unread project file '%@' is not kept: it is no longer a regular file inside the package"), name);
            continue;
        }
        // The copy is limited by kMaxLegacyAssetFileSize, and a false return fails the whole save.
        if (!writer.linkOrCopyFile(name, source, kMaxLegacyAssetFileSize, &writeError))
            return ZWError::set(error, writeError);
        carried.append(name);
    }
    // Only commit puts the new package in place of the old one. Before it succeeds, the records
    // below keep describing the previous package.
    if (!writer.commit(&writeError))
        return ZWError::set(error, writeError);

    // The records change only after commit, so a failed save leaves them matching the package that
    // still exists.
    m_recordedPackagePath = package;
    m_packageFileRecords = records;
    // Only files actually carried stay listed; dropped ones are forgotten.
    m_unusedPackageFiles = carried;
    m_lastSaveBytesWritten = writer.bytesWritten();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Reading

const ZWClassInfo* QBTDocument::unarchiverCannotDecodeObjectOfClassName(ZWKeyedUnarchiver& unarchiver,
                                                                         const QString& className,
                                                                         const QStringList& classNames)
{
    // This is called when the unarchiver meets a class name it has no class for.
    Q_UNUSED(unarchiver)
    Q_UNUSED(classNames)
    for (const auto& [old, current] : renamedClasses()) {
        // A renamed class maps to its current class when that class is registered. The search
        // stops at the first pair with a matching old name.
        if (className != old)
            continue;
        // A class not built into this program reads as unknown.
        if (const ZWClassInfo* info = ZWClassRegistry::shared().classNamed(current))
            return info;
        // An old name whose current class is not registered stops the search and is treated as
        // unknown.
        break;
    }
    // The name is kept for the failure alert in unarchiveAndApplyPatchData, which clears it after
    // showing that alert.
    m_lastUnarchiveUnknownClass = className;
    return nullptr;
}

bool QBTDocument::unarchiveAndApplyPatchData(const QByteArray& data, const QString& projectPath, QString* reason)
{
    // Empty data fails before anything is decoded, and no alert is shown.
    if (data.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("the project's archive is empty");
        return false;
    }
    PackageReadState state;
    state.packagePath = projectPath;

    VivuKeyedUnarchiver unarchiver(data, this, projectPath);
    // Each decodeCheckedString call sets the outcome. Only Found copies the string, so an absent
    // key leaves the path null.
    ZWCoder::Outcome outcome = ZWCoder::Outcome::Missing;
    const QString pluginsPath = unarchiver.decodeCheckedString(kKeyPluginsPath, &outcome);
    if (outcome == ZWCoder::Outcome::Found)
        state.pluginsPath = pluginsPath;
    // An empty or absent path skips plug-in loading.
    if (!state.pluginsPath.isEmpty()) {
        // The project's own plug-ins are in place before any object of the graph is decoded. The
        // folder must lie below the package's own folder.
        const QString parent = QFileInfo(projectPath).absolutePath();
        ZWError confineError;
        const QString folder = ZWConfinePath(parent, state.pluginsPath, &confineError);
        // A path outside that folder is only logged, and the read goes on without those plug-ins.
        if (folder.isEmpty()) {
            ZWLog(QStringLiteral("** project plugin folder '%@' lies outside the project's folder, not loaded: %@"),
                  state.pluginsPath, confineError.description);
        } else {
            ZWLog(QStringLiteral("trying to load project plugins from: %@"), folder);
            // When no loader is installed, nothing is loaded, but the path is still kept for the
            // root node.
            if (const QBTDocumentServices::ProjectPluginLoader& loader = QBTDocumentServices::projectPluginLoader()) {
                ZWError loadError;
                if (!loader(folder, &loadError))
                    ZWLog(QStringLiteral("** plugin load error: %@"), ZWErrorLogText(loadError));
            }
        }
    }
    const QString templatePath = unarchiver.decodeCheckedString(kKeyTemplatePath, &outcome);
    if (outcome == ZWCoder::Outcome::Found)
        state.templatePath = templatePath;
    state.connector = std::dynamic_pointer_cast<QBTMobilePreviewConnector>(
        unarchiver.decodeObjectOfKind(kKeyConnector, QBTMobilePreviewConnector::staticClassInfo()));
    // The newer key is preferred; only archives without it are read through the legacy key.
    const QString tagKey = unarchiver.containsValueForKey(kKeyTagSet) ? kKeyTagSet : kKeyLegacyTags;
    for (const QVariant& value : unarchiver.decodeList(tagKey)) {
        bool ok = false;
        const qint64 tag = value.toLongLong(&ok);
        // Strings are skipped even when they hold digits, so "12" never becomes a tag.
        if (ok && value.typeId() != QMetaType::QString)
            state.tags.append(tag);
    }
    // Assets are decoded in archived order; legacy asset positions in readFromPath index into this
    // list.
    state.assets = unarchiver.decodeObjectList<QBTDocumentAsset>(kKeyAssets);
    state.notExportedYet = unarchiver.decodeBool(kKeyNotExportedYet);
    const QVariant settings = unarchiver.decodeValue(kKeyExportSettings);
    // Only a map is kept, so the null written for empty settings leaves the map empty.
    if (settings.typeId() == QMetaType::QVariantMap)
        state.exportSettings = settings.toMap();
    // The graph is decoded last, after the plug-ins are loaded and the connector, tags and assets
    // are decoded.
    state.appPatch = std::dynamic_pointer_cast<QBTAppPatch>(
        unarchiver.decodeObjectOfKind(kKeyAppPatch, QBTAppPatch::staticClassInfo()));
    // A failure anywhere in decoding drops the graph, so nothing is applied to the document.
    if (unarchiver.hasFailed()) {
        const ZWError& failure = unarchiver.error();
        ZWLog(QStringLiteral("*** exception while opening document: %@"), ZWErrorLogText(failure));
        state.appPatch.reset();
        QString message;
        QString informative;
        // An unknown class gives the add-on message, naming the type when QBTUnknownObjectTypeName
        // returns a name, and otherwise the unarchiver's description.
        if (failure.code == ZWKeyedUnarchiver::UnknownClassError) {
            const QString name = QBTUnknownObjectTypeName(m_lastUnarchiveUnknownClass);
            const QString detail = name.isEmpty() ? failure.description
                                                  : ZWFormat(QStringLiteral("The type of the unknown object is: %@"), name);
            message = QStringLiteral("This project file cannot be opened. It contains unknown objects.");
            informative = ZWFormat(
                QStringLiteral("The project file may be saved with a newer application version, or it may require an "
                               "add-on that is not available in your installation. If you received this file from a 3rd "
                               "party, you should contact the originator of the file for more information about which "
                               "add-ons may be required.\n\n%@\n"),
                detail);
        } else {
            // A damaged archive fails the open: an empty project in its place would be saved over it.
            message = QStringLiteral("This project file cannot be opened because the file has become corrupted.");
            informative = QStringLiteral(
                "Very sorry about the issue! It seems to be due to corrupted data, so this version of the file may not be "
                "recoverable.\n\nIMPORTANT: Please try 'Revert To' in the File menu to go back to a previous version.");
        }
        runOkAlert(ZWAlertStyle::Critical, message, informative);
        // It is cleared so a later open cannot report a stale class name.
        m_lastUnarchiveUnknownClass.clear();
        if (reason)
            *reason = QStringLiteral("the project's archive cannot be read: %1").arg(failure.description);
    } else if (!state.appPatch) {
        ZWLog(QStringLiteral("** the archive of project '%@' holds no project graph"), projectPath);
        if (reason)
            *reason = QStringLiteral("the project's archive holds no project graph");
    }
    // finishDecoding runs on every path. The plug-in, invalid-object and side-file reports are
    // gathered after it, but they reach the document only when the graph loaded.
    unarchiver.finishDecoding();
    state.missingPluginIds = unarchiver.knownMissingPluginIds();
    state.invalidObjects = unarchiver.projectObjectsInInvalidStateFromMissingPlugin();
    state.sideFiles = unarchiver.projectFilesRead();
    // The reason names the file ("The file "clip4/imageSource_9.kmpix" could not be read: …").
    for (const auto& refused : unarchiver.projectFilesRefused())
        state.warnings.append(refused.second + QStringLiteral(" What it holds is missing from the project."));

    // Only a decoded graph counts as a successful read.
    const bool loaded = state.appPatch != nullptr;
    if (loaded)
        applyDecodedArchive(state);
    // The loaded notification is posted on success and failure alike.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentWasLoadedNotification, this);
    return loaded;
}

bool QBTDocument::applyDecodedArchive(PackageReadState& state)
{
    // Connector, assets, export state and records are replaced as a whole; tags go through
    // addAssignedTags rather than replacing the set.
    m_mobilePreviewConnector = state.connector;
    addAssignedTags(state.tags);
    ZWLog(QStringLiteral("loaded doc tags count: %ld"), qint64(numberOfAssignedTags()));
    m_assets = state.assets;
    m_notExportedYet = state.notExportedYet;
    m_exportSettings = state.exportSettings;
    // The path is stored absolute, so side-file reuse in writeToPath resolves against a fixed
    // folder.
    m_recordedPackagePath = QFileInfo(state.packagePath).absoluteFilePath();
    // Records come only from side files this read accepted. Refused files have no record and are
    // written from the archiver's bytes on the next save.
    m_packageFileRecords.clear();
    for (auto it = state.sideFiles.cbegin(); it != state.sideFiles.cend(); ++it)
        m_packageFileRecords.insert(it.key(), {it->size, it->sha1});
    // This is cleared here; readFromPath sets the list once the legacy files and JSON side files
    // have been read.
    m_unusedPackageFiles.clear();
    m_readWarnings = state.warnings;

    m_freshFromTemplate = false;
    // setInitialState runs before the new graph is installed by setAppPatch at the end of this
    // method.
    setInitialState();
    const std::shared_ptr<QBTAppPatch> graph = state.appPatch;
    QBTAppPatchRootNode* root = graph->rootNode();
    if (root) {
        // Null paths from absent keys are set too, so the root matches what the archive held.
        root->setOverridePluginsSubfolderPath(state.pluginsPath);
        root->setOverrideProjectTemplateSubfolderPath(state.templatePath);
        // A launch link that got lost goes to the first single-page screen.
        const TBNInputPtr launch = root->primeInput();
        // Only a launch input with no connection is repaired. It goes to the first menu fragment
        // with a prime output, in allNodes order.
        if (launch && !launch->isConnected()) {
            for (const TBNNodePtr& node : graph->allNodes()) {
                if (dynamic_cast<QBTMenuFragment*>(node.get()) && node->primeOutput()) {
                    launch->connectToOutput(node->primeOutput());
                    break;
                }
            }
        }
    }

    // One alert is shown for each missing plug-in identifier, one after another.
    for (const QString& identifier : std::as_const(state.missingPluginIds)) {
        if (identifier.startsWith(QLatin1String("node::"))) {
            // The block keeps what it could not use and saves it back; it stays in the project.
            const QString name = identifier.mid(6);
            // A name not found in the graph is only logged; the alert is shown either way.
            if (!graph->nodeNamed(name))
                ZWLog(QStringLiteral("** could not find missing plugin node with id: %@"), identifier);
            runOkAlert(ZWAlertStyle::Informational, QStringLiteral("A plugin block was missing"),
                       ZWFormat(QStringLiteral("The project contained a broken plugin reference. The block has been "
                                               "disabled.\n\nIf you received the project file from someone else, please "
                                               "check with the sender.\n\n(The block's name was: \"%@\")\n"),
                                name));
        } else {
            runOkAlert(ZWAlertStyle::Informational,
                       ZWFormat(QStringLiteral("A plugin is missing:\n%@"), QBTShortPluginIdentifier(identifier)),
                       ZWFormat(QStringLiteral("The project uses a plugin that is not available. This project may not "
                                               "work correctly without it.\n\nIf you received the project file from "
                                               "someone else, please check with the sender.\n\n(The missing plugin's "
                                               "id is:\n%@)\n"),
                                identifier));
        }
    }

    if (!state.invalidObjects.isEmpty()) {
        QStringList descriptions;
        for (const ZWObjectPtr& object : std::as_const(state.invalidObjects)) {
            // Clip elements are listed by name and plug-in instances by ids read from their saved
            // script; any other object is only logged.
            if (auto* element = dynamic_cast<QBTClipBaseElement*>(object.get())) {
                descriptions.append(element->name());
            } else if (auto* instance = dynamic_cast<QBTPluginInstanceDescribing*>(object.get())) {
                const QString script = instance->savedPluginScript();
                ZWLog(QStringLiteral("** project object missing plugin: %@, script len %ld"), instance->pluginDescription(),
                      qint64(script.size()));
                QString packageId;
                QString hostId;
                // A script that does not parse leaves both ids empty, giving "(Unknown plugin, id:
                // '', type: '')".
                if (std::optional<QList<ZWJSTopLevelObject>> bodies =
                        ZWJSTopLevelObjectParser::parseObjectBodiesFromString(script, nullptr)) {
                    QString type;
                    ZWJSTopLevelObjectParser::inParsedObjectBodies(*bodies, &type, &packageId,
                                                                   QStringLiteral("this.__pluginPackageId"));
                    ZWJSTopLevelObjectParser::inParsedObjectBodies(*bodies, &type, &hostId,
                                                                   QStringLiteral("this.__pluginHostId"));
                }
                // The package id fills the "id" slot and the host id the "type" slot.
                descriptions.append(ZWFormat(QStringLiteral("(Unknown plugin, id: '%@', type: '%@')"), packageId, hostId));
            } else {
                ZWLog(QStringLiteral("** project object missing plugin: %@"), object ? object->description() : QString());
            }
        }
        QString list = descriptions.join(QStringLiteral(", "));
        // When no object yielded a description, the list falls back to every object's description
        // inside braces, with "(null)" for null pointers.
        if (descriptions.isEmpty()) {
            QStringList all;
            for (const ZWObjectPtr& object : std::as_const(state.invalidObjects))
                all.append(object ? object->description() : QStringLiteral("(null)"));
            list = QStringLiteral("{(%1)}").arg(all.join(QStringLiteral(", ")));
        }
        runOkAlert(ZWAlertStyle::Critical, QStringLiteral("This project file contains plugin data that could not be opened."),
                   ZWFormat(QStringLiteral("\nThe following elements are currently in an invalid state because a plugin "
                                           "is missing:\n\n%@\n\nYou should delete these elements and recreate them.\n"),
                            list));
    }

    // The graph is installed only after all alerts have run.
    setAppPatch(graph);
    if (root)
        setAppDefaultFormatInRootAndFragments(root->defaultScreenFormat());
    return true;
}

bool QBTDocument::readFromPath(const QString& path, const QString& type, ZWError* error)
{
    Q_UNUSED(type)
    if (path.isEmpty())
        return ZWError::set(error, fileNotFoundError());
    // The object lives until readFromPath returns, so it covers decoding and the legacy assets.
    const ZWFontLookupPass fonts; // every text of the project looks its font up while it is built
    // A package opened through a link is the folder the link leads to: later saves replace that one.
    const QString package = QBTPackageWriter::resolvePackagePath(path, error);
    if (package.isEmpty())
        return false;
    QBTPackageWriter::removeLeftoverSaves(package);
    QDir folder(package);
    if (!QFileInfo(package).isDir())
        return ZWError::set(error, kZWFoundationErrorDomain, kZWDocumentReadError,
                            QStringLiteral("The project “%1” could not be read: it is not a project package.")
                                .arg(QFileInfo(package).fileName()),
                            {{QStringLiteral("path"), package}});
    // The listing includes hidden and system entries, sorted by name; legacy assets are taken in
    // this order.
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // A folder that cannot be listed reads the same as an empty one.
    if (entries.isEmpty())
        return ZWError::set(error, kZWFoundationErrorDomain, kZWDocumentReadError,
                            QStringLiteral("The project “%1” could not be read: the package is empty or cannot be listed.")
                                .arg(QFileInfo(package).fileName()),
                            {{QStringLiteral("path"), package}});

    QStringList unused;
    // The backend configuration, applied only when the project reads.
    std::optional<QVariant> conf;
    // A configuration file that cannot be read or parsed goes into unused, so the next save
    // carries it along unchanged.
    if (entries.contains(kGorvaneConfFileName)) {
        ZWError readError;
        if (std::optional<QByteArray> text = readPackageFile(package, kGorvaneConfFileName, kMaxPackageJSONFileSize, &readError)) {
            ZWError parseError;
            conf = parseOrderedJSON(*text, false, &parseError);
            if (!conf) {
                ZWLog(QStringLiteral("** unable to parse gorvane conf json, error '%@'"), ZWErrorLogText(parseError));
                unused.append(kGorvaneConfFileName);
            }
        } else {
            ZWLog(QStringLiteral("** unable to load gorvane conf data, error '%@'"), ZWErrorLogText(readError));
            unused.append(kGorvaneConfFileName);
        }
    }

    ZWError readError;
    const std::optional<QByteArray> patchData = readPackageFile(package, kPatchFileName, kMaxPatchFileSize, &readError);
    if (!patchData) {
        ZWLog(QStringLiteral("** unable to load patch data for project at path '%@'"), package);
        // The notFound flag tells a missing archive apart from one that exists but cannot be read,
        // for example because it is too large or not a regular file.
        const bool notFound = readError.userInfo.value(QStringLiteral("notFound")).toBool();
        if (!notFound)
            ZWLog(QStringLiteral("** %@"), readError.description);
        // Both cases report the file-not-found status; only the reason differs.
        return ZWError::set(error, fileNotFoundError(notFound ? QStringLiteral("the package holds no %1").arg(kPatchFileName)
                                                              : readError.description));
    }
    QString reason;
    // Any alert about the archive has already been shown inside; here only the reason is passed
    // on.
    if (!unarchiveAndApplyPatchData(*patchData, package, &reason))
        return ZWError::set(error, fileNotFoundError(reason));

    // Legacy asset files of old projects, in listing order.
    // A file may stand after a gap (empty assets fill it), up to the highest legacy position, or
    // replace an archived asset.
    const qint64 positionLimit = std::max<qint64>(m_assets.size(), kMaxLegacyAssetPosition);
    for (const QString& name : entries) {
        if (!name.startsWith(kLegacyAssetPrefix))
            continue;
        // The extension is compared in lower case, so ".TXT" reads as text.
        const QString extension = QFileInfo(name).suffix().toLower();
        auto asset = std::make_shared<QBTDocumentAsset>();
        bool loaded = false;
        QString loadError = QStringLiteral("(null)");
        ZWError fileError;
        // "txt" becomes a text asset and "torvix" an effect graph; this loop never produces a JSON
        // text asset.
        if (extension == QLatin1String("txt") || extension == QLatin1String("torvix")) {
            if (std::optional<QByteArray> bytes = readPackageFile(package, name, kMaxLegacyAssetFileSize, &fileError)) {
                if (extension == QLatin1String("txt")) {
                    asset->setDocumentAssetType(VivuDocumentAssetTypeText);
                    asset->setAssetValue(QString::fromUtf8(*bytes));
                    loaded = true;
                } else if (auto tree = GlyvexTree::treeFromDotTorvixXMLData(*bytes, nullptr)) {
                    asset->setDocumentAssetType(VivuDocumentAssetTypeEffectGraph);
                    asset->setAssetObject(tree);
                    loaded = true;
                }
            } else {
                loadError = ZWErrorLogText(fileError);
            }
        } else if (extension == QLatin1String("bin") || extension == QLatin1String("kmp") ||
                   extension == QLatin1String("dpx") || extension == QLatin1String("exr")) {
            // Image files are confined and size-checked here because the pixel loader opens the
            // path itself.
            const QString confined = ZWConfinePath(package, name, &fileError);
            const QFileInfo info(confined);
            if (confined.isEmpty())
                loadError = ZWErrorLogText(fileError);
            else if (!info.isFile() || info.size() > kMaxLegacyAssetFileSize)
                loadError = QStringLiteral("not a regular file of at most %1 bytes").arg(kMaxLegacyAssetFileSize);
            else if (auto buffer = ZWKMPixelBuffer::createWithContentsOfFile(confined, {}, &fileError)) {
                asset->setDocumentAssetType(VivuDocumentAssetTypeImage);
                asset->setAssetObject(buffer);
                loaded = true;
            } else {
                loadError = ZWErrorLogText(fileError);
            }
        }
        // Files with any other extension also end up here, logged with "(null)"; through unused,
        // the next save carries them along.
        if (!loaded) {
            ZWLog(QStringLiteral("** unable to load asset from project file '%@': error %@"), name, loadError);
            unused.append(name);
            continue;
        }
        const qint64 number = QBTLegacyAssetFileNumber(name);
        const qint64 position = number - 1;
        // A number of 0 or less, or a position at or past the limit, drops the asset; the file
        // still goes into unused.
        if (number <= 0 || position >= positionLimit) {
            ZWLog(QStringLiteral("** legacy asset file '%@' has no usable position; dropped"), name);
            unused.append(name);
            continue;
        }
        if (position < m_assets.size()) {
            m_assets[position] = asset;
        } else {
            // Empty assets fill any gap, so the new asset lands exactly at its position.
            while (m_assets.size() < position)
                m_assets.append(std::make_shared<QBTDocumentAsset>());
            m_assets.append(asset);
        }
    }

    // Missing media, told a moment after the project is open.
    QSet<QString> missingFonts;
    QSet<QString> missingFiles;
    // Each fragment reports the fonts and file references it could not resolve; the sets merge
    // duplicates.
    if (m_appPatch) {
        for (const TBNNodePtr& node : m_appPatch->fragments()) {
            if (auto* fragment = dynamic_cast<QBTFragment*>(node.get())) {
                missingFonts.unite(fragment->missingFontNames());
                missingFiles.unite(fragment->missingFileReferences());
            }
        }
    }
    // The missing-files alert is queued at 0.4 s, the font and network alerts at 0.5 s.
    if (!missingFiles.isEmpty())
        queueOkAlert(0.4, QStringLiteral("This project contains references to one or more missing files."),
                     ZWFormat(QStringLiteral("These are probably video files. You can relink the files by editing the "
                                             "contents of the video element(s) in question.\n\nMissing files are:\n%@\n"),
                              sortedList(missingFiles).join(QLatin1Char('\n'))));
    if (!missingFonts.isEmpty())
        queueOkAlert(0.5, QStringLiteral("This project contains references to fonts that are not available."),
                     ZWFormat(QStringLiteral("Missing fonts will be substituted with a system default.\n\nIf you received "
                                             "this project file from someone else, you should ask the sender about these "
                                             "fonts.\n\nFollowing fonts are missing:\n%@\n"),
                              sortedList(missingFonts).join(QLatin1Char('\n'))));
    // An unknown answer counts as a local volume.
    if (QBTPathIsOnNetworkVolume(package).value_or(false))
        queueOkAlert(0.5, QStringLiteral("This project file is on a network disk. You should consider copying it to a local disk."),
                     QStringLiteral("Copy this file to your Mac for better performance and smoother use.\n\nAccessing a "
                                    "Gorvane Zavira project located on a network disk is slower. Additionally, some network "
                                    "shares may have trouble with Mac document files, so you can avoid headaches by copying "
                                    "this file over.\n"));

    // A help-view file that cannot be read, or is not a JSON array, clears the help views and goes
    // into unused for the next save.
    if (entries.contains(kHelpViewsFileName)) {
        ZWError helpError;
        if (std::optional<QByteArray> text = readPackageFile(package, kHelpViewsFileName, kMaxPackageJSONFileSize, &helpError)) {
            ZWError parseError;
            if (std::optional<QVariant> views = parseOrderedJSON(*text, true, &parseError)) {
                m_customHelpViewDescs = *views;
            } else {
                ZWLog(QStringLiteral("** unable to parse help views json, error '%@'"), ZWErrorLogText(parseError));
                m_customHelpViewDescs.clear();
                unused.append(kHelpViewsFileName);
            }
        } else {
            ZWLog(QStringLiteral("** unable to load help views data, error '%@'"), ZWErrorLogText(helpError));
            m_customHelpViewDescs.clear();
            unused.append(kHelpViewsFileName);
        }
    }
    // With no configuration file the current one stays; an unusable file clears it.
    if (conf)
        m_gorvaneConf = *conf;
    else if (unused.contains(kGorvaneConfFileName))
        m_gorvaneConf.clear();

    // This replaces the list cleared in applyDecodedArchive with the files this read could not
    // use.
    m_unusedPackageFiles = unused;
    return true;
}
