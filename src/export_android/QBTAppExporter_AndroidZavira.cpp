/*
 * Exports a project graph as an Android Studio project; writeAppPatch is the single run and calls
 * the other methods in a fixed order. It first resets the per-run collections, then writes sheets,
 * assets, screens, utility and node classes, resources, the manifest, and finally the Gradle files
 * with the extracted skeleton. State is shared through members: m_graph is set only while a run
 * lasts, the class-name map is filled before screens are written so that links resolve, and Gradle
 * and manifest lists are cleared at each start. Failures go through failRun into the run's error
 * slot without stopping the run, and the run answers false at the end.
 */
#include "QBTAppExporter_AndroidZavira.h"

#include "PlinthResourceDir.h"
#include "QBTAndroidExportHooks.h"
#include "QBTAppExportableInProject.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAssetFolderNode.h"
#include "QBTAssetFolderNodeExport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTExportUserIdentity.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTStencilReachPass.h"
#include "ZWFontLookupPass.h"
#include "ZWLog.h"
#include "ZWPathConfinement.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>

ZW_DEFINE_CLASS(QBTAppExporter_AndroidZavira, QBTAppExporter)

namespace {

// Used both as the archive's file name and as the name of the top folder inside it (see
// placeProjectSkeleton).
const QString kSkeletonName = QStringLiteral("androidstudio_project_root_v100");

// Changes only the first character: "shop" becomes "Shop"; an empty text is returned unchanged.
// lowerFirst below mirrors it.
QString upperFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString lowerFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

// The index of the node in the graph's list: a name part that stays the same from run to run.
qint64 nodeIndex(const QBTAppPatch& graph, const TBNNode* node)
{
    const QList<TBNNodePtr>& nodes = graph.allNodes();
    for (qint64 i = 0; i < nodes.size(); ++i) {
        if (nodes[i].get() == node)
            return i;
    }
    // -1 when the node is null or not in the graph; callers then fall back to a fixed name.
    return -1;
}

} // namespace

// Reads the process environment and PATH at each call; fontCheckerPath is empty when ots-sanitize
// is not found on PATH.
QBTAppExporter_AndroidZavira::Environment QBTAppExporter_AndroidZavira::defaultEnvironment()
{
    Environment environment;
    environment.resourceFolder = QStringLiteral(PLINTH_RESOURCE_DIR);
    environment.fontCheckerPath = QStandardPaths::findExecutable(QStringLiteral("ots-sanitize"));
    environment.fontLookup = &QBTAppExporter_AndroidZavira::fontDescriptionFromFontconfig;
    environment.homeFolder = QDir::homePath();
    const QProcessEnvironment process = QProcessEnvironment::systemEnvironment();
    environment.androidSdkRoot = process.value(QStringLiteral("ANDROID_SDK_ROOT"));
    environment.androidHome = process.value(QStringLiteral("ANDROID_HOME"));
    environment.userId = QBTGlobalUserId();
    return environment;
}

QBTAppExporter_AndroidZavira::QBTAppExporter_AndroidZavira()
{
    // Every exporter starts from the default environment; setEnvironment can replace it later.
    setEnvironment(defaultEnvironment());
}

void QBTAppExporter_AndroidZavira::setEnvironment(Environment environment)
{
    m_environment = std::move(environment);
    // The templates folder is derived from the resource folder, so replacing the environment also
    // moves where templates are read.
    setTemplatesFolder(resourcePath(QStringLiteral("templates/android")));
}

QBTAppExporter_AndroidZavira::~QBTAppExporter_AndroidZavira() = default;

QString QBTAppExporter_AndroidZavira::packageIdWithUserId(const QString& userId, const QString& appName)
{
    // Example: user "ab12" and app "Shop" give "com.exportedByUser_ab12.Shop". writeAppPatch
    // removes hyphens from the user id before calling this.
    return ZWFormat(QStringLiteral("com.exportedByUser_%@.%@"), userId, appName);
}

QString QBTAppExporter_AndroidZavira::applicationClassBaseName() const
{
    return m_applicationClassBase;
}

QString QBTAppExporter_AndroidZavira::applicationClassName() const
{
    // Empty base until writeAppPatch step 3 sets it; with base "Shop" this gives
    // "ShopApplication".
    return m_applicationClassBase + QStringLiteral("Application");
}

// --- helpers

QString QBTAppExporter_AndroidZavira::resourcePath(const QString& relative) const
{
    return QDir(m_environment.resourceFolder).filePath(relative);
}

// Logs and records the error without stopping anything; writeAppPatch looks at hasRunError only
// after every step has run.
void QBTAppExporter_AndroidZavira::failRun(int code, const QString& message)
{
    ZWLog(QStringLiteral("** %@"), message);
    recordRunError(ZWError(kQBTAppExportErrorDomain, code, message));
}

QString QBTAppExporter_AndroidZavira::templateText(const QString& name)
{
    // Reads "<resources>/templates/android/<name>.txt" directly from the environment's resource
    // folder. On failure it records a run error and returns a null string, which callers test with
    // isNull.
    QFile file(resourcePath(QStringLiteral("templates/android/") + name + QStringLiteral(".txt")));
    if (!file.open(QIODevice::ReadOnly)) {
        failRun(kQBTAppExportSourceFileError,
                ZWFormat(QStringLiteral("The template '%@' could not be read: %@"), name, file.errorString()));
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

// Fills the run's values, so call it only after writeAppPatch step 4 has set the package id and
// versions. APP_FOLDER is the last path part: "/x/MyApp/" cleans to "/x/MyApp" and gives "MyApp".
QString QBTAppExporter_AndroidZavira::fillPlaceholders(QString text) const
{
    text.replace(QStringLiteral("{{APPNAME_DISPLAY}}"), appName());
    text.replace(QStringLiteral("{{APPNAME_IN_PACKAGE}}"), m_appNameInPackageId);
    text.replace(QStringLiteral("{{APP_PACKAGE_ID}}"), m_packageId);
    text.replace(QStringLiteral("{{VERSION_CODE}}"), m_versionCode);
    text.replace(QStringLiteral("{{VERSION_NAME}}"), m_versionName);
    text.replace(QStringLiteral("{{APP_FOLDER}}"), QFileInfo(QDir::cleanPath(path())).fileName());
    return text;
}

QString QBTAppExporter_AndroidZavira::projectFilePath(const QString& relative) const
{
    return QDir(path()).filePath(relative);
}

void QBTAppExporter_AndroidZavira::writeProjectTextFile(const QString& relative, const QString& text)
{
    writeProjectFileText(projectFilePath(relative), text);
}

QString QBTAppExporter_AndroidZavira::classNameBase(const QString& name, const void* object) const
{
    // Names shorter than two characters after cleaning get a stable fallback. A node at index 3
    // gives "Tavrin3"; no graph, a null object, or an object not in the graph gives "TavrinApp".
    // The pointer is only compared, never dereferenced.
    QString base = sanitizeNameForSourceCode(name);
    if (base.size() < 2) {
        const qint64 index = m_graph ? nodeIndex(*m_graph, static_cast<const TBNNode*>(object)) : -1;
        base = index < 0 ? QStringLiteral("TavrinApp") : ZWFormat(QStringLiteral("Tavrin%ld"), index);
    }
    return upperFirst(base);
}

QString QBTAppExporter_AndroidZavira::classNameForFragment(const TBNNode* fragment)
{
    // An empty string for a node that was not named in this run.
    return fragmentClassNamesMap().value(fragment);
}

QString QBTAppExporter_AndroidZavira::activityClassNameForFragment(const ZWObject* projectObject)
{
    // Every screen is named before the first one is written, so a link answers for a screen written
    // later as well as for one written before; only a screen this run leaves out has no activity.
    const auto* screen = dynamic_cast<const QBTFragment*>(projectObject);
    if (!screen || !fragmentClassNamesMap().contains(screen))
        return QString();
    // A named screen can still have no activity: it needs an export writer that accepts the
    // Android target.
    const auto exportable = QBTExportWriterFor<QBTAppExportableInProject>(*screen, this);
    if (!exportable || !exportable->canExportToTarget(kQBTExportTargetAndroid, this))
        return QString();
    // The cast sends the call to the overload that takes a node, not back into this one.
    return activityClassNameForFragment(static_cast<const TBNNode*>(screen));
}

// Keeps at most one entry per node: a repeated call replaces the name, and a new node is appended.
// A null node or an empty name is ignored. The list is cleared at the start of each run.
void QBTAppExporter_AndroidZavira::setActivityClassNameForFragment(const TBNNode* fragment, const QString& className)
{
    if (!fragment || className.isEmpty())
        return;
    for (auto& entry : m_activityClassNames) {
        if (entry.first == fragment) {
            entry.second = className;
            return;
        }
    }
    m_activityClassNames.append({fragment, className});
}

// --- the run

bool QBTAppExporter_AndroidZavira::writeAppPatch(TBNMutablePatch& appPatch, const QString& projectPath,
                                                 const QList<ZWObjectPtr>& onlyFragments, bool omitAssets,
                                                 const QString&, ZWError* error)
{
    // Rejects a graph of the wrong type or an empty folder before any run state is touched.
    auto* graph = dynamic_cast<QBTAppPatch*>(&appPatch);
    if (!graph || projectPath.isEmpty())
        return ZWError::set(error, kQBTAppExportErrorDomain, kQBTAppExportSourceFileError,
                            QStringLiteral("No project or no folder to export into."));
    const ZWFontLookupPass fonts; // every format's layout pass measures the same texts in the same fonts
    const QBTStencilReachPass stencilLinks; // every screen and go-to asks which screens the stencils lead to
    // 1. the base's state
    if (!_initExportStateWithAppPatch(appPatch, QDir::cleanPath(projectPath), onlyFragments, omitAssets))
        return ZWError::set(error, kQBTAppExportErrorDomain, kQBTAppExportSourceFileError,
                            QStringLiteral("The export could not start."));
    // Set only after the base state starts, and cleared again at the end. Outside a run,
    // classNameBase and writeDataSheet fall back to fixed names, and
    // resumeAndPauseWritersOfProject does not cache.
    m_graph = graph;
    setFragmentPatchPixelsToDeviceUnitsScale(1.0);
    m_applyDeviceScalingToGraphics = true;

    // 2. the run's own state
    m_activityClassNames.clear();
    m_gradleAdditionalProperties.clear();
    m_gradleCompileDependencies.clear();
    m_gradleCompileProjectDependencies.clear();
    m_gradleClasspathDependencies.clear();
    m_gradleRepositories.clear();
    m_utilClassDependencies.clear();
    m_manifestPermissions.clear();
    m_manifestFeatures.clear();
    m_manifestMetadata.clear();
    m_manifestActivities.clear();
    m_manifestApplicationElements.clear();
    m_webServiceLoadMethods.clear();
    m_webServiceLoadOrder.clear();
    m_edgeSatelliteApp = nullptr;
    m_edgePanelProviderClassName.clear();
    // Dropping the cache makes resumeAndPauseWritersOfProject ask the project's nodes again during
    // this run.
    m_resumePauseWriters.reset();

    // 3. the application class base
    m_applicationClassBase = classNameBase(appName(), nullptr);

    // 4. package identifier and versions
    if (!m_packageId.isEmpty()) {
        // A preset id may hold "{{APP_NAME}}": with base "Shop", "com.my-co.{{APP_NAME}}" becomes
        // "com.myco.Shop".
        m_packageId.replace(QStringLiteral("{{APP_NAME}}"), m_applicationClassBase);
        m_packageId.remove(QLatin1Char('-'));
    } else {
        QString user = m_environment.userId;
        user.remove(QLatin1Char('-'));
        m_packageId = packageIdWithUserId(user, m_applicationClassBase);
    }
    // "com.exportedByUser_ab12.Shop" gives "Shop"; an id without a dot is used whole.
    const qsizetype lastDot = m_packageId.lastIndexOf(QLatin1Char('.'));
    m_appNameInPackageId = lastDot < 0 ? m_packageId : m_packageId.mid(lastDot + 1);
    if (m_versionCode.isEmpty())
        m_versionCode = QStringLiteral("1");
    if (m_versionName.isEmpty())
        m_versionName = QStringLiteral("1.0");
    addStringResource(appName(), QStringLiteral("app_name"));
    ZWLog(QStringLiteral("writing Android app '%@', package '%@', dst path:\n%@"), appName(), m_packageId, path());

    // 5. folders, fixed files and icons
    prepareFolders(*graph);

    // 6. settings checks and data sheets
    for (const TBNNodePtr& node : graph->allNodes()) {
        if (const auto exportable = (node ? QBTExportWriterFor<QBTAppExportableInProject>(*node, this) : nullptr)) {
            QStringList messages;
            exportable->validateSettingsWithExporter(this, &messages);
            warnings().append(messages);
        }
        if (auto* sheet = dynamic_cast<QBTDataSheetNode*>(node.get()))
            writeDataSheet(*sheet);
    }
    // 7. asset folders
    for (const TBNNodePtr& node : graph->allNodes()) {
        if (dynamic_cast<QBTAssetFolderNode*>(node.get()))
            writeAssetFolder(*node);
    }
    // 8. the data-sheet base class
    QString dataSheetBase = templateText(QStringLiteral("android_datasheet_baseclass_java"));
    // When the template is missing, templateText has already recorded the error, and no
    // DataSheet.java is written.
    if (!dataSheetBase.isNull()) {
        dataSheetBase.replace(QStringLiteral("{{PACKAGE_ID}}"), m_packageId);
        writeSourceCode(dataSheetBase, javaSourcesExportPath() + QStringLiteral("/DataSheet.java"), this);
    }
    // 9. one load method per web service that loads sheets
    for (const QBTDataSheetNodePtr& sheet : graph->dataSheets()) {
        const QBTProjectNodePtr service = sheet->webServiceNode();
        const auto loading = (service ? QBTExportWriterFor<QBTAndroidDataSheetLoading>(*service, this) : nullptr);
        if (!loading || m_webServiceLoadMethods.contains(service.get()))
            continue;
        if (loading->canLoadAppDataWithExporter(*this)) {
            m_webServiceLoadMethods.insert(service.get(), ZWFormat(QStringLiteral("loadData_%@"),
                                                                   classNameBase(service->name(), service.get())));
            m_webServiceLoadOrder.append(service.get());
        }
    }
    // 10., 11. screens: all named before the first is written
    nameScreens(*graph);
    // Naming comes first so that classNameForFragment and activityClassNameForFragment already
    // answer for screens that are written later.
    writeScreens(*graph);
    // 12.
    ZWLog(QStringLiteral("export data size: %ld"), writtenImageDataSize());
    // 13.
    writeUtilityClasses();
    // 14. nodes with classes of their own
    for (const TBNNodePtr& node : graph->allNodes()) {
        if (const auto participant =
                (node ? QBTExportWriterFor<QBTAndroidApplicationParticipant>(*node, this) : nullptr))
            participant->writeAndroidClassesWithExporter(*this);
    }
    // 15.
    writeEdgePanel(*graph);
    // 16.
    writeAppDataClass(*graph);
    writeApplicationClass(*graph);
    writeValuesResources();
    writeAndroidManifestXML(*graph);
    writeLibrariesUsedInProject(*graph);
    // 17.
    writeFonts();
    // 18., 19., 20.
    if (extractLibraryProjects()) {
        // The Gradle files and skeleton are written only when every library project could be
        // extracted; otherwise the run error is already recorded.
        writeGradleFiles();
        placeProjectSkeleton();
    }
    m_graph = nullptr;
    m_resumePauseWriters.reset();
    // Any failure recorded by any step makes the whole run answer false, even though every later
    // step still ran. The caller receives the run's error slot.
    if (hasRunError()) {
        if (error)
            *error = runError();
        return false;
    }
    return true;
}

QBTAndroidResumePauseWriters QBTAppExporter_AndroidZavira::resumeAndPauseWritersOfProject(QBTAppPatch& graph)
{
    // Caches only for the graph of the current run; any other graph is asked afresh on each call.
    if (&graph != m_graph)
        return QBTAndroidResumePauseWritersOfProject(graph, *this);
    if (!m_resumePauseWriters)
        m_resumePauseWriters = QBTAndroidResumePauseWritersOfProject(graph, *this);
    return *m_resumePauseWriters;
}

bool QBTAppExporter_AndroidZavira::prepareFolders(QBTAppPatch& graph)
{
    QDir project(path());
    // Only a missing project folder or "app" folder stops this method early; failures of the three
    // template files are recorded by templateText and writeProjectTextFile.
    if (!project.mkpath(QStringLiteral("app"))) {
        failRun(kQBTAppExportSourceFileError, ZWFormat(QStringLiteral("The folder '%@' could not be made."), path()));
        return false;
    }
    const QString folderName = QFileInfo(path()).fileName();
    writeProjectTextFile(folderName + QStringLiteral(".iml"), fillPlaceholders(templateText(QStringLiteral("android_project_iml"))));
    writeProjectTextFile(QStringLiteral("app/app.iml"), fillPlaceholders(templateText(QStringLiteral("android_app_iml"))));
    writeProjectTextFile(QStringLiteral("app/proguard-rules.pro"),
                         fillPlaceholders(templateText(QStringLiteral("android_proguard-rules_pro"))));
    project.mkpath(QStringLiteral("app/libs"));
    setSourcesPath(projectFilePath(QStringLiteral("app/src/main")));
    QDir sources(sourcesPath());
    bool made = sources.mkpath(QStringLiteral("."));
    for (const QString& density : QBTImageAssetDensitiesAndroid()) {
        const QString folder = QStringLiteral("res/drawable-") + density;
        // The density folders are emptied and remade so that images from an earlier run do not
        // linger. The other folders are only made, and mkpath on an existing folder counts as
        // success.
        QDir(sources.filePath(folder)).removeRecursively();
        made = sources.mkpath(folder) && made;
    }
    for (const QString& folder : {QStringLiteral("res/drawable"), QStringLiteral("res/color"), QStringLiteral("res/layout"),
                                  QStringLiteral("res/menu"), QStringLiteral("res/values"), QStringLiteral("assets/fonts")})
        made = sources.mkpath(folder) && made;
    if (!made) {
        failRun(kQBTAppExportSourceFileError,
                ZWFormat(QStringLiteral("The resource folders could not be made in '%@'."), sourcesPath()));
        return false;
    }

    QBTAppPatchRootNode* root = graph.rootNode();
    const QImage icon = root ? root->renderedImageFromIconPatch() : QImage();
    QImage transparentIcon = root ? root->renderedImageFromTransparentIconPatch() : QImage();
    // Without a transparent icon of its own the app's icon stands in, so the resource always exists.
    if (transparentIcon.isNull())
        transparentIcon = icon;
    const QString hdpi = sources.filePath(QStringLiteral("res/drawable-hdpi"));
    // A missing app icon fails the step. Both icons are written as 72×72 images into the hdpi
    // folder only.
    if (icon.isNull() || !_writeImage(icon, QDir(hdpi).filePath(QStringLiteral("app_icon.png")), QSize(72, 72)) ||
        !_writeImage(transparentIcon, QDir(hdpi).filePath(QStringLiteral("app_icon_transparent.png")), QSize(72, 72))) {
        failRun(kQBTAppExportImageFileError, QStringLiteral("The app icon could not be written."));
        return false;
    }
    return true;
}

void QBTAppExporter_AndroidZavira::writeDataSheet(QBTDataSheetNode& sheet)
{
    QString name = sanitizeNameForSourceCode(sheet.name());
    // "Sales" gives "SalesDataSheet". A name of at most one character after cleaning gives
    // "TavrinDataSheet" plus the node's index.
    if (name.size() <= 1)
        name = ZWFormat(QStringLiteral("TavrinDataSheet%ld"), m_graph ? nodeIndex(*m_graph, &sheet) : -1);
    const QString base = upperFirst(name) + QStringLiteral("DataSheet");
    QString className = base;
    // Sheets whose names clean alike get their own classes.
    for (qint64 n = 2; _fragmentClassNamesMapContainsCaseInsensitiveName(className); ++n)
        className = ZWFormat(QStringLiteral("%@%ld"), base, n);
    ZWLog(QStringLiteral("%s: sheet %@ to class '%@'..."), ZW_METHOD_NAME, sheet.name(), className);
    ZWError error;
    const auto exportable = QBTExportWriterFor<QBTAppExportableInProject>(sheet, this);
    // A sheet that cannot be exported is only a warning and enters none of the maps, so screens
    // and app data do not see it.
    if (!exportable || !exportable->exportAsAndroidClassNamed(className, this, &error)) {
        warnings().append(ZWFormat(QStringLiteral("The data sheet '%@' could not be exported: %@"), sheet.name(),
                                   error.description));
        return;
    }
    fragmentClassNamesMap().insert(&sheet, className);
    _registerWrittenClassName(className, &sheet);
    // The app-data key is the class name with a lower first letter, for example "salesDataSheet".
    dataSheetAppDataKeysMap().insert(&sheet, lowerFirst(className));
}

void QBTAppExporter_AndroidZavira::writeAssetFolder(TBNNode& node)
{
    // The caller must pass a QBTAssetFolderNode; the cast is not checked here, while step 7 of
    // writeAppPatch checks the type first.
    auto& folderNode = static_cast<QBTAssetFolderNode&>(node);
    const auto writer = QBTExportWriterFor<QBTAssetFolderNodeExport>(folderNode, this);
    const QString name = writer ? writer->resourceDirNameForExporter(*this) : QString();
    ZWError error;
    // The folder name is confined below "assets"; a name that would leave that folder, or has no
    // writer, yields an empty destination and a run error.
    const QString destination = ZWConfinePath(QDir(sourcesPath()).filePath(QStringLiteral("assets")), name, &error);
    if (destination.isEmpty()) {
        failRun(kQBTAppExportAssetCopyError,
                ZWFormat(QStringLiteral("The asset folder '%@' has no usable name: %@"), name, error.description));
        return;
    }
    // The destination is wiped before copying, so a node without a source folder leaves no assets
    // behind.
    QDir(destination).removeRecursively();
    if (folderNode.folderPath().isEmpty())
        return;
    QString reason;
    if (!QBTCopyItemRecursively(folderNode.folderPath(), destination, &reason)) {
        ZWLog(QStringLiteral("** %s: could not copy %@ --> %@: error: %@"), ZW_METHOD_NAME, folderNode.folderPath(),
              destination, reason);
        failRun(kQBTAppExportAssetCopyError,
                ZWFormat(QStringLiteral("The asset folder '%@' could not be copied: %@"), folderNode.folderPath(), reason));
    }
}

void QBTAppExporter_AndroidZavira::nameScreens(QBTAppPatch& graph)
{
    for (const TBNNodePtr& node : graph.allNodes()) {
        // Only screen nodes are named; every other node type is skipped.
        const auto* screen = dynamic_cast<const QBTFragment*>(node.get());
        if (!screen)
            continue;
        const QString base = classNameBase(screen->name(), screen);
        QString className = base + QStringLiteral("Fragment");
        // On a clash the screen's kind is appended, then a counter. Base "Shop" with cleaned kind
        // "Gate" gives "ShopGateFragment", then "ShopGate2Fragment". With no kind it gives
        // "Shop2Fragment".
        if (_fragmentClassNamesMapContainsCaseInsensitiveName(className)) {
            // The kind's display name may hold blanks ("Login Gate").
            const QString kind = QBTCleanStringForID(screen->kindDisplayName(), QString());
            const QString kindBase = base + (screen->kindDisplayName().isEmpty() ? QString() : kind);
            className = kindBase + QStringLiteral("Fragment");
            for (qint64 n = 2; _fragmentClassNamesMapContainsCaseInsensitiveName(className); ++n)
                className = ZWFormat(QStringLiteral("%@%ldFragment"), kindBase, n);
        }
        fragmentClassNamesMap().insert(screen, className);
    }
}

void QBTAppExporter_AndroidZavira::writeScreens(QBTAppPatch& graph)
{
    const auto* ordering = dynamic_cast<const QBTFragmentLinkDepthOrdering*>(&graph);
    // Screens come in link-depth order when the graph offers it, otherwise in the graph's own
    // screen order.
    const QList<TBNNodePtr> screens = ordering ? ordering->fragmentsSortedByLinkDepth() : graph.fragments();
    for (const TBNNodePtr& node : screens) {
        // Switches come in the same order; they write no class of their own.
        if (dynamic_cast<const QBTSwitchNode*>(node.get()))
            continue;
        const auto exportable = (node ? QBTExportWriterFor<QBTAppExportableInProject>(*node, this) : nullptr);
        if (!exportable) {
            ZWLog(QStringLiteral("** %s: screen %@ has no Android export"), ZW_METHOD_NAME, node->name());
            warnings().append(ZWFormat(QStringLiteral("The screen '%@' cannot be exported to Android yet; it is left "
                                                      "out."),
                                       node->name()));
            continue;
        }
        // A screen that refuses the Android target is left out without a warning.
        if (!exportable->canExportToTarget(kQBTExportTargetAndroid, this))
            continue;
        const QString className = fragmentClassNamesMap().value(node.get());
        // Entering the screen puts it on the context stack for the whole write, so that
        // innermostScreenGraph and the activity writers find it. Exit is called whether the export
        // succeeded or failed.
        enterContentsExportForProjectObject(node);
        ZWLog(QStringLiteral("%s: fragment %@ to class '%@'..."), ZW_METHOD_NAME, node->name(), className);
        ZWError error;
        // A failed screen becomes a warning and is not registered as written, but its name stays
        // in the class-name map.
        if (exportable->exportAsAndroidClassNamed(className, this, &error))
            _registerWrittenClassName(className, node.get());
        else
            warnings().append(ZWFormat(QStringLiteral("The screen '%@' could not be exported: %@"), node->name(),
                                       error.description));
        exitContentsExportForProjectObject(node);
    }
}

void QBTAppExporter_AndroidZavira::writeUtilityClasses()
{
    // LayoutDesc is always written; the other three only when a dependency on them was recorded
    // during the run.
    writeUtilClass(QStringLiteral("LayoutDesc"), QStringLiteral("android_layout_desc_java"));
    const QList<std::pair<QString, QString>> optional = {
        {QStringLiteral("ActionSequencer"), QStringLiteral("android_action_sequencer_java")},
        {QStringLiteral("PageIndicatorView"), QStringLiteral("android_page_indicator_view_java")},
        {QStringLiteral("AdapterView"), QStringLiteral("android_adapter_view_interface_java")},
    };
    for (const auto& [className, templateName] : optional) {
        if (m_utilClassDependencies.count(className))
            writeUtilClass(className, templateName);
    }
}

void QBTAppExporter_AndroidZavira::writeUtilClass(const QString& className, const QString& templateName)
{
    QString text = templateText(templateName);
    // With a missing template nothing is written, and the class is not entered in
    // writtenUtilityClasses.
    if (text.isNull())
        return;
    text.replace(QStringLiteral("{{PACKAGE_ID}}"), m_packageId);
    text.replace(QStringLiteral("{{CLASS_NAME}}"), className);
    writeSourceCode(text, javaSourcesExportPath() + QStringLiteral("/") + className + QStringLiteral(".java"), this);
    writtenUtilityClasses().insert(className);
}

void QBTAppExporter_AndroidZavira::writeEdgePanel(QBTAppPatch& graph)
{
    for (const TBNNodePtr& node : graph.allNodes()) {
        const auto edge = (node ? QBTExportWriterFor<QBTAndroidEdgePanelApp>(*node, this) : nullptr);
        if (!edge)
            continue;
        // Only the first node with an edge-panel writer is exported; the method returns after it,
        // whether its export succeeded or not.
        m_edgeSatelliteApp = node.get();
        m_edgePanelProviderClassName = QStringLiteral("samsungEdgePanel.EdgePanelProvider");
        enterContentsExportForProjectObject(node);
        if (!edge->exportAsAndroidEdgePanelNamed(m_edgePanelProviderClassName, *this))
            warnings().append(ZWFormat(QStringLiteral("The edge panel '%@' could not be exported."), node->name()));
        exitContentsExportForProjectObject(node);
        return;
    }
}

bool QBTAppExporter_AndroidZavira::extractLibraryProjects()
{
    std::set<QString> folders;
    for (const QString& dependency : m_gradleCompileProjectDependencies) {
        // Only the second colon-separated part names the folder: ":pager" gives "pager". The set
        // drops duplicates and visits the folders in sorted order.
        const QStringList parts = dependency.split(QLatin1Char(':'));
        if (parts.size() > 1)
            folders.insert(parts[1]);
    }
    for (const QString& folder : folders) {
        const QString archive = resourcePath(QStringLiteral("android/") + folder + QStringLiteral(".zip"));
        ZWError error;
        // An unsafe or nested folder name is a run error and stops the method at this folder.
        if (!ZWIsSafeRelativePath(folder) || folder.contains(QLatin1Char('/'))) {
            error.description = QStringLiteral("not a plain folder name");
        } else if (!QFileInfo::exists(archive)) {
            // A library the application cannot ship (a vendor's SDK): the user adds it.
            ZWLog(QStringLiteral("** missing in resources: %@.zip"), folder);
            warnings().append(ZWFormat(QStringLiteral("The library project '%@' cannot be included in the Android "
                                                      "project; add its folder '%@' to the project yourself."),
                                       folder, folder));
            continue;
        } else if (extractCheckedArchive(archive, path(), &error)) {
            continue;
        }
        ZWLog(QStringLiteral("** %s: could not extract '%@.zip' (%@)"), ZW_METHOD_NAME, folder, error.description);
        failRun(kQBTAppExportArchiveError, ZWFormat(QStringLiteral("The library project '%@' could not be extracted: %@"),
                                                    folder, error.description));
        return false;
    }
    return true;
}

bool QBTAppExporter_AndroidZavira::placeProjectSkeleton()
{
    // A unique scratch folder inside the project, so that its items move into place on one file system.
    QTemporaryDir scratch(projectFilePath(QStringLiteral(".skeleton-XXXXXX")));
    ZWError error;
    const QString archive = resourcePath(QStringLiteral("android/") + kSkeletonName + QStringLiteral(".zip"));
    // The skeleton archive holds one top folder named like itself; both a failed extraction and a
    // missing top folder fail the step.
    const bool extracted = scratch.isValid() && extractCheckedArchive(archive, scratch.path(), &error);
    const QDir skeleton(QDir(scratch.path()).filePath(kSkeletonName));
    if (!extracted || !skeleton.exists()) {
        ZWLog(QStringLiteral("** %s: could not extract project contents (%@)"), ZW_METHOD_NAME, error.description);
        failRun(kQBTAppExportArchiveError,
                ZWFormat(QStringLiteral("The project skeleton could not be extracted: %@"), error.description));
        return false;
    }
    // Items the run wrote itself (the project's build.gradle) stay; so do the wrapper files of an earlier run.
    const QStringList items = {QStringLiteral("build.gradle"), QStringLiteral("gradle.properties"),
                               QStringLiteral("gradlew"), QStringLiteral("gradlew.bat"), QStringLiteral("gradle")};
    // Existing items are kept; a failed move is recorded but does not stop the loop. Whatever is
    // not moved is deleted together with the scratch folder when the method returns.
    for (const QString& item : items) {
        const QString target = projectFilePath(item);
        if (QFileInfo::exists(target))
            continue;
        if (!QDir().rename(skeleton.filePath(item), target))
            failRun(kQBTAppExportSourceFileError, ZWFormat(QStringLiteral("'%@' could not be placed in the project."), item));
    }
    const QString gitignore = projectFilePath(QStringLiteral(".gitignore"));
    // Unlike the other items, .gitignore is always replaced by the skeleton's copy.
    QFile::remove(gitignore);
    if (!QDir().rename(skeleton.filePath(QStringLiteral("DOT_gitignore")), gitignore))
        failRun(kQBTAppExportSourceFileError, QStringLiteral("'.gitignore' could not be placed in the project."));
    writeProjectTextFile(QStringLiteral(".idea/.name"), appName());
    writeProjectTextFile(QStringLiteral(".idea/modules.xml"),
                         fillPlaceholders(templateText(QStringLiteral("android_dotidea_modules_xml"))));
    // Answers true even when single moves failed, since those failures are already in the run
    // error.
    return true;
}

QBTAppPatch* QBTAppExporter_AndroidZavira::innermostScreenGraph() const
{
    // The graph of the innermost screen being exported, which can be a nested screen's own graph.
    // Otherwise it is the run's graph, which is null outside a run.
    if (const auto screen = topmostExportingProjectObjectOfClass<QBTFragment>()) {
        if (QBTAppPatch* graph = screen->appPatchNode())
            return graph;
    }
    return m_graph;
}
