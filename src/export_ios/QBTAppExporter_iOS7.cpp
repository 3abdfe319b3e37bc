/*
 * Exports an app patch as an Xcode project for iOS. writeAppPatch resets the per-run state,
 * derives a three-letter class prefix and a bundle id, and keeps the app's folders inside the
 * export path. It then walks the patch's nodes in numbered stages: icons, the cloud-login service,
 * validation and data sheets, asset folders, naming and then writing the screens, plug-in
 * libraries and classes, the watch app, service entitlements and capabilities, the app delegate
 * and project file, and finally property lists. Inside runGuarded stretches an exception becomes a
 * GuardedStretchFailure carrying that stage's error code, and writeAppPatch turns it into its
 * ZWError. Data sheets and screens share fragmentClassNamesMap for case-insensitive collision
 * checks. While a screen is written, writeSourceCode gathers its new files into m_currentGroup.
 */
#include "QBTAppExporter_iOS7.h"
#include "QBTIOSAppDelegateFile.h"
#include "QBTIOSViewControllerContentWriter.h"
#include "QBTIOSXcodeProjectFile.h"

#include "QBTAppExportableInProject.h"
#include "QBTAppFragmentsProvider.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAssetFolderNode.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTExportUserIdentity.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTIOSExportHooks.h"
#include "QBTScreenExportServices.h"
#include "TBNMutablePatch.h"
#include "VivuLayer.h"
#include "VivuTiledPatch.h"
#include "QBTStencilReachPass.h"
#include "ZWFontLookupPass.h"
#include "ZWLog.h"
#include "ZWPathConfinement.h"
#include "ZWUnflushedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <exception>

ZW_DEFINE_CLASS(QBTAppExporter_iOS7, QBTAppExporter)

namespace {

// Raised inside a guarded stretch to end the run with its code.
struct GuardedStretchFailure {
    // The stage's error code; writeAppPatch reports it as the run's error code.
    int code;
    // The caught exception's what() text, or "unknown exception" for a non-std exception.
    QString description;
};

// Runs `stretch`; an exception it throws becomes a failure of the stretch's code whose description is the
// exception's. `onException` (when given) hears of it first.
template <class F>
void runGuarded(int code, F&& stretch, const std::function<void(const QString&)>& onException = {})
{
    QString description;
    try {
        stretch();
        return;
    } catch (const GuardedStretchFailure&) {
        // A failure from a nested guarded stretch passes on unchanged, so the innermost stage's
        // code and text reach writeAppPatch instead of being rewrapped under an outer code.
        throw;
    } catch (const std::exception& exception) {
        description = QString::fromUtf8(exception.what());
    } catch (...) {
        description = QStringLiteral("unknown exception");
    }
    // The callback runs before the rethrow, which ends the whole run. It is a place for cleanup,
    // such as closing a screen's contents export; it does not resume the loop.
    if (onException)
        onException(description);
    throw GuardedStretchFailure{code, description};
}

QString upperCasedFirst(const QString& text)
{
    // For example, "abc" becomes "Abc". An empty text stays empty, because left(1) of an empty
    // string is empty.
    return text.left(1).toUpper() + text.mid(1);
}

QString lowerCasedFirst(const QString& text)
{
    // For example, "DataSheetOrders" becomes "dataSheetOrders".
    return text.left(1).toLower() + text.mid(1);
}

// The node's position in the graph: a name for nodes whose own name makes no identifier, the same in
// every run of the same project.
qint64 indexInGraph(const TBNMutablePatch* graph, const TBNNode& node)
{
    // Outside a run m_appPatch is null, so every node gets 0.
    if (!graph)
        return 0;
    const QList<TBNNodePtr>& nodes = graph->allNodes();
    for (qint64 i = 0; i < nodes.size(); ++i) {
        if (nodes[i].get() == &node)
            return i;
    }
    // A node that is not in the graph gets one past the last index, which never equals a member's
    // index.
    return nodes.size();
}

QList<TBNNodePtr> screensOf(const TBNMutablePatch& appPatch)
{
    // A patch that lists its own fragments is answered directly, in its own order. Otherwise every
    // node that is a QBTFragment is taken, in allNodes order.
    if (const auto* provider = dynamic_cast<const QBTAppFragmentsProvider*>(&appPatch))
        return provider->fragments();
    QList<TBNNodePtr> screens;
    for (const TBNNodePtr& node : appPatch.allNodes()) {
        if (dynamic_cast<QBTFragment*>(node.get()))
            screens.append(node);
    }
    return screens;
}

QString kindDisplayNameOf(const TBNNode& node)
{
    // Screens report their kind name and other nodes their display name. nameFragments uses this
    // text as the middle part that tells apart screens with the same name.
    if (const auto* fragment = dynamic_cast<const QBTFragment*>(&node))
        return fragment->kindDisplayName();
    return node.displayName();
}

} // namespace

// Either writer may be null at run time: writeAppPatch checks both and logs instead of writing.
QBTAppExporter_iOS7::QBTAppExporter_iOS7()
    : m_appDelegateWriter(std::make_shared<QBTIOSAppDelegateFile>()),
      m_xcodeProjectWriter(std::make_shared<QBTIOSXcodeProjectFile>()),
      m_viewControllerContentFactory(std::make_shared<QBTIOSViewControllerContentWriterFactory>()),
      m_fontLookup(&QBTFontFaceNamed)
{
    setTemplatesFolder(applicationTemplatesFolder() + QStringLiteral("/ios"));
}

QBTAppExporter_iOS7::~QBTAppExporter_iOS7() = default;

QString QBTAppExporter_iOS7::bundleIdWithUserId(const QString& userId, const QString& appName)
{
    // For example, user id "u1" and app part "MyApp" give "com.exportedByUser-u1.MyApp".
    return ZWFormat(QStringLiteral("com.exportedByUser-%@.%@"), userId, appName);
}

QBTAppPatchRootNode* QBTAppExporter_iOS7::appRootNode() const
{
    // Null when the root node is not a QBTAppPatchRootNode; every caller here checks for that.
    return dynamic_cast<QBTAppPatchRootNode*>(rootNode().get());
}

// --- files

bool QBTAppExporter_iOS7::makeFolder(const QString& path)
{
    // mkpath also succeeds when the folder already exists.
    if (QDir().mkpath(path))
        return true;
    ZWLog(QStringLiteral("** %s: could not create folder %@"), ZW_METHOD_NAME, path);
    // The failure is recorded but does not stop the run. hasRunError makes writeAppPatch fail at
    // its end, after all stages have run.
    recordRunError(ZWError(kQBTAppExportErrorDomain, kQBTAppExportSourceFileError,
                           ZWFormat(QStringLiteral("The folder '%@' could not be created."), path)));
    return false;
}


void QBTAppExporter_iOS7::writeSourceCode(const QString& text, const QString& fileName, const ZWObject* projectObject)
{
    // Comparing counts shows whether the base call really added a file. Only such files go into
    // the current screen's group, and none do outside a screen, when the index is -1.
    const qsizetype before = writtenFiles().size();
    QBTAppExporter::writeSourceCode(text, fileName, projectObject);
    if (m_currentGroupIndex >= 0 && writtenFiles().size() > before)
        m_currentGroup.children.append(fileName);
}

// --- the run

bool QBTAppExporter_iOS7::writeAppPatch(TBNMutablePatch& appPatch, const QString& path,
                                        const QList<ZWObjectPtr>& onlyFragments, bool omitAssets, const QString&,
                                        ZWError* error)
{
    // An empty path fails without filling `error`. The same holds when the state cannot be
    // initialised, below.
    if (path.isEmpty()) // 1
        return false;
    const ZWFontLookupPass fonts; // every format's layout pass measures the same texts in the same fonts
    const QBTStencilReachPass stencilLinks; // every screen and go-to asks which screens the stencils lead to
    if (!_initExportStateWithAppPatch(appPatch, path, onlyFragments, omitAssets))
        return false;
    // fallbackNodeName needs the patch to index nodes. The exception handlers and the end of the
    // run set this back to null.
    m_appPatch = &appPatch;
    try {
        // 2
        m_otherResourceFiles = {};
        m_systemLibsIncluded = {};
        m_embeddedBinaries = {};
        m_groupsWrittenForFragments = {};
        m_childrenGroupIds = {};
        m_fontFilesByName = {};
        m_watchAppNode.reset();
        m_cloudLoginService.reset();
        m_currentGroupIndex = -1;
        setFragmentPatchPixelsToDeviceUnitsScale(0.5);

        // 3: class prefix
        const QString cleanedName = QBTCleanStringForID(appName(), QStringLiteral(""));
        // For example, a cleaned name "weather" gives "WEA", while "ab" gives "ZEB". The prefix is
        // therefore always three letters, which _writeDataSheet relies on.
        m_classPrefix = cleanedName.size() < 3 ? QStringLiteral("ZEB") : cleanedName.left(3).toUpper();

        // 4: bundle id
        const QString idPart = QBTCleanStringForID(appName(), QStringLiteral("-")).remove(QLatin1Char('_'));
        // A preset bundle id works as a template: its "{{APP_NAME}}" takes the id part. Without a
        // preset, the id is built from the user id.
        if (!m_bundleId.isEmpty())
            m_bundleId.replace(QStringLiteral("{{APP_NAME}}"), idPart);
        else
            m_bundleId = bundleIdWithUserId(QBTGlobalUserId(), idPart);
        if (m_bundleVersion.isEmpty())
            m_bundleVersion = QStringLiteral("1.0");
        // The root class name starts empty; _writeFragment fills it when it writes the
        // first-launch screen.
        m_rootIsUINavigationController = true;
        m_rootViewControllerClassName = QString();
        ZWLog(QStringLiteral("writing iOS app '%@', bundle '%@', class prefix '%@'"), appName(), m_bundleId, m_classPrefix);

        // 5: folders. The app name is the user's: it must stay one folder inside the export folder.
        ZWError confineError;
        const QString sources = ZWConfinePath(path, appName(), &confineError);
        const QString projectBundle = ZWConfinePath(path, ZWFormat(QStringLiteral("%@.xcodeproj"), appName()), &confineError);
        // Both confinements write to the same confineError, so only the empty results are checked.
        // A name containing '/' is refused as well, since it would make nested folders.
        if (sources.isEmpty() || projectBundle.isEmpty() || appName().contains(QLatin1Char('/'))) {
            ZWError refusal(kQBTAppExportErrorDomain, kQBTAppExportSourceFileError,
                            ZWFormat(QStringLiteral("The app name '%@' cannot name the folder of the exported app."),
                                     appName()));
            ZWLog(QStringLiteral("** %s: %@"), ZW_METHOD_NAME, refusal.description);
            return ZWError::set(error, refusal);
        }
        setSourcesPath(sources);
        // A folder that cannot be created is only recorded as a run error, and the stages still
        // run.
        makeFolder(sources);
        m_xcodeProjectBundlePath = projectBundle;
        makeFolder(projectBundle);
        m_imageAssetsPath = sources + QStringLiteral("/Images.xcassets");
        // The asset catalog is removed on every run, so images from an earlier export do not
        // remain next to the new ones.
        QDir(m_imageAssetsPath).removeRecursively();
        makeFolder(m_imageAssetsPath + QStringLiteral("/AppIcon.appiconset"));

        // 6: app icons
        runGuarded(kQBTIOSExportIconsError, [&] {
            QBTAppPatchRootNode* root = appRootNode();
            // Without a QBTAppPatchRootNode, an empty QImage is passed.
            writeAppIcons(root ? root->renderedImageFromIconPatch() : QImage());
        });

        // 7: the web service that handles the cloud login
        for (const TBNNodePtr& node : appPatch.allNodes()) {
            // The login writer is only probed here, and the generated text is discarded. The first
            // node that produces non-empty code for an empty method name becomes the login
            // service.
            const auto login = (node ? QBTExportWriterFor<QBTIOSCloudLoginProviding>(*node, this) : nullptr);
            if (login && !login->writeIOSCodeForPresentLoginWithMethodName(QStringLiteral(""), this, QStringLiteral(""),
                                                                          nullptr).isEmpty()) {
                m_cloudLoginService = node;
                ZWLog(QStringLiteral("Found web service to handle cloud login: '%@'"), node->name());
                break;
            }
        }

        // 8: validation, data sheets, asset folders
        runGuarded(kQBTIOSExportDataError, [&] {
            for (const TBNNodePtr& node : appPatch.allNodes()) {
                if (const auto exportable =
                        (node ? QBTExportWriterFor<QBTAppExportableInProject>(*node, this) : nullptr)) {
                    QStringList messages;
                    exportable->validateSettingsWithExporter(this, &messages);
                    // Validation messages become warnings, not errors, so they never fail the run.
                    warnings().append(messages);
                }
                if (dynamic_cast<QBTDataSheetNode*>(node.get()))
                    _writeDataSheet(*node, appPatch);
            }
            // Asset folders get a second pass over all nodes, after every data sheet has been
            // written.
            for (const TBNNodePtr& node : appPatch.allNodes()) {
                if (dynamic_cast<QBTAssetFolderNode*>(node.get()))
                    _writeAssetFolder(*node);
            }
        });

        // 9: every screen is named before any is written
        nameFragments(appPatch);

        // 10: screens in link-depth order
        const auto* ordering = dynamic_cast<const QBTFragmentLinkDepthOrdering*>(&appPatch);
        // A patch that can order its screens by link depth supplies that order; otherwise
        // screensOf's order is used.
        const QList<TBNNodePtr> ordered = ordering ? ordering->fragmentsSortedByLinkDepth() : screensOf(appPatch);
        for (const TBNNodePtr& fragment : ordered) {
            const auto exportable =
                (fragment ? QBTExportWriterFor<QBTAppExportableInProject>(*fragment, this) : nullptr);
            // A screen that cannot target iOS is skipped, but it keeps the class name it was given
            // in step 9.
            if (!exportable || !exportable->canExportToTarget(kQBTExportTargetIOS, this))
                continue;
            // An exception from one screen ends the whole run with the screens error code, after
            // the callback has logged it and closed that screen's export.
            runGuarded(
                kQBTIOSExportScreensError,
                [&] {
                    enterContentsExportForProjectObject(fragment);
                    _writeFragment(fragment);
                    exitContentsExportForProjectObject(fragment);
                },
                [&](const QString& description) {
                    ZWLog(QStringLiteral("** exception writing iOS fragment '%@': %@"), fragment->name(), description);
                    // Sets the group index back to -1, so later writeSourceCode calls are not
                    // grouped under the failed screen.
                    m_currentGroupIndex = -1;
                    exitContentsExportForProjectObject(fragment);
                });
        }

        // 11
        ZWLog(QStringLiteral("export data size: %ld"), writtenImageDataSize());

        // 12
        writeDataSheetBaseClass();

        // 13: plug-in libraries, embedded binaries and classes; the watch app node
        for (const TBNNodePtr& node : appPatch.allNodes()) {
            // Both calls run for every node, whether or not it is a screen.
            _writeLibrariesUsedByObject(*node);
            _writeEmbeddedBinariesUsedByObject(*node);
            if (const auto writing = (node ? QBTExportWriterFor<QBTIOSClassesWriting>(*node, this) : nullptr))
                writing->writeIOSClassesWithExporter(this);
            // The loop does not stop here, so the last node with a watch writer becomes the watch
            // app node.
            if ((node ? QBTExportWriterFor<QBTIOSWatchAppExporting>(*node, this) : nullptr))
                m_watchAppNode = node;
        }
        // Layers of each screen's tiled patch can also ask for libraries and embedded binaries.
        for (const TBNNodePtr& fragment : screensOf(appPatch)) {
            const auto* screen = dynamic_cast<const QBTFragment*>(fragment.get());
            if (!screen || !screen->tiledPatch())
                continue;
            for (const VivuLayerPtr& layer : screen->tiledPatch()->layers()) {
                _writeLibrariesUsedByObject(*layer);
                _writeEmbeddedBinariesUsedByObject(*layer);
            }
        }

        // 14: the watch app
        if (const ZWObjectPtr watch = m_watchAppNode.lock()) {
            // The node is asked through its writer; a watch app that is not written fails the run.
            const auto writer = QBTExportWriterFor<QBTIOSWatchAppExporting>(*watch, this);
            ZWError watchError;
            // Enter and exit surround the export call, so the contents export is closed even when
            // the writer is missing or fails.
            enterContentsExportForProjectObject(watch);
            const bool written = writer && writer->exportWatchAppWithExporter(*this, &watchError);
            exitContentsExportForProjectObject(watch);
            if (!written) {
                // The error reported is the writer's own if it gave one, else an earlier run
                // error, else a generic one.
                if (watchError.isNull())
                    watchError = hasRunError() ? runError()
                                               : ZWError(kQBTAppExportErrorDomain, kQBTAppExportScreenServiceError,
                                                         QStringLiteral("The watch app could not be written."));
                ZWLog(QStringLiteral("** %s: the watch app was not written: %@"), ZW_METHOD_NAME, watchError.description);
                // Recorded rather than thrown, so services, the app delegate and the property
                // lists are still written.
                recordRunError(watchError);
            }
        }

        // 15, 16: service contributions and the entitlements
        collectServiceContributions(appPatch);
        // The entitlements are written only when some service contributed at least one property.
        if (!m_entitlementsProps.isEmpty())
            writeEntitlements();

        // 17: app delegate, main, fonts and the Xcode project
        runGuarded(kQBTIOSExportAppDelegateError, [&] {
            if (m_appDelegateWriter)
                m_appDelegateWriter->writeAppDelegateAndMain(*this, appPatch);
            else
                ZWLog(QStringLiteral("** %s: no app delegate writer, the app delegate and main are not written"),
                      ZW_METHOD_NAME);
            _writeFontFiles();
            if (m_xcodeProjectWriter)
                m_xcodeProjectWriter->writeXcodeProject(*this);
            else
                ZWLog(QStringLiteral("** %s: no Xcode project writer, the project file is not written"), ZW_METHOD_NAME);
        });

        // 18
        writePropertyListsAndResources(appPatch);
    } catch (const GuardedStretchFailure& failure) {
        m_appPatch = nullptr;
        // The code is the one of the stage whose stretch failed.
        return ZWError::set(error, kQBTAppExportErrorDomain, failure.code, failure.description);
    } catch (const std::exception& exception) {
        // Outside the guarded stretches (plug-in classes, the watch app, service hooks): still an error of
        // the run, never an exception through this call.
        ZWLog(QStringLiteral("** exception during iOS export: %s"), exception.what());
        m_appPatch = nullptr;
        return ZWError::set(error, kQBTAppExportErrorDomain, kQBTIOSExportAppDelegateError,
                            QString::fromUtf8(exception.what()));
    } catch (...) {
        m_appPatch = nullptr;
        return ZWError::set(error, kQBTAppExportErrorDomain, kQBTIOSExportAppDelegateError,
                            QStringLiteral("unknown exception"));
    }

    // 19
    m_otherResourceFiles = {};
    m_systemLibsIncluded = {};
    m_embeddedBinaries = {};
    m_groupsWrittenForFragments = {};
    m_childrenGroupIds = {};
    // With m_appPatch null, fallbackNodeName gives index 0 until the next run.
    m_appPatch = nullptr;

    // 20
    if (hasRunError())
        return ZWError::set(error, runError());
    if (!warnings().isEmpty())
        ZWLog(QStringLiteral("iOS app export finished with warnings:\n%@"), warnings().join(QLatin1Char('\n')));
    try {
        // A failure to reset permissions is only logged, and the run still returns true.
        _resetPermissionsAtExportPath();
    } catch (...) {
        ZWLog(QStringLiteral("** %s: resetting permissions failed"), ZW_METHOD_NAME);
    }
    return true;
}

// --- names

QString QBTAppExporter_iOS7::fallbackNodeName(const QString& kind, const TBNNode& node) const
{
    // For example, kind "DataSheet" and a node at index 4 give "TavrinDataSheet4".
    return ZWFormat(QStringLiteral("Tavrin%@%ld"), kind, indexInGraph(m_appPatch, node));
}

void QBTAppExporter_iOS7::_writeDataSheet(TBNNode& dataSheet, const TBNMutablePatch&)
{
    QString name = sanitizeNameForSourceCode(dataSheet.name());
    // A name of one character or less counts as unusable and gets the graph-index name instead.
    if (name.size() <= 1)
        name = fallbackNodeName(QStringLiteral("DataSheet"), dataSheet);
    name = upperCasedFirst(name);
    // For example, with prefix "WEA", "Sheet1" gives "WEADataSheet1" and "Orders" gives
    // "WEADataSheetOrders".
    const QString base = name.toLower().startsWith(QLatin1String("sheet"))
                             ? m_classPrefix + QStringLiteral("Data") + name
                             : m_classPrefix + QStringLiteral("DataSheet") + name;
    // Two sheets may not share a class, and none may take the name of their base class.
    const QString baseClass = m_classPrefix + QStringLiteral("DataSheet");
    QString className = base;
    // With prefix "WEA", a sheet named "Sheet" builds "WEADataSheet", which equals the base class;
    // the loop then tries "WEADataSheet2", "WEADataSheet3" and so on until a name is free.
    for (qint64 n = 2; _fragmentClassNamesMapContainsCaseInsensitiveName(className) ||
                       className.compare(baseClass, Qt::CaseInsensitive) == 0;
         ++n)
        className = ZWFormat(QStringLiteral("%@%ld"), base, n);

    const auto exportable = QBTExportWriterFor<QBTAppExportableInProject>(dataSheet, this);
    // A sheet that cannot be exported gets only a warning. Its name is not reserved, and it gets
    // no app-data key.
    if (!exportable || !exportable->exportAsIOSClassNamed(className, this, nullptr)) {
        warnings().append(ZWFormat(QStringLiteral("The data sheet '%@' could not be exported; the app has no class %@."),
                                   dataSheet.name(), className));
        return;
    }
    fragmentClassNamesMap().insert(&dataSheet, className);
    _registerWrittenClassName(className, &dataSheet);
    // The prefix is always three letters, so mid(3) drops it. For example, "WEADataSheetOrders"
    // gives the key "dataSheetOrders".
    dataSheetAppDataKeysMap().insert(&dataSheet, lowerCasedFirst(className.mid(3)));
}

QString QBTAppExporter_iOS7::uniqueClassName(const QString& prefix, const QString& name, const QString& kindName,
                                             const QString& suffix) const
{
    // For example, prefix "WEA", name "Home" and suffix "ViewController" give
    // "WEAHomeViewController". If that is taken, the kind name is added, and then a counter from 2
    // before the suffix.
    QString candidate = prefix + name + suffix;
    if (!_fragmentClassNamesMapContainsCaseInsensitiveName(candidate))
        return candidate;
    candidate = prefix + name + kindName + suffix;
    for (qint64 n = 2; _fragmentClassNamesMapContainsCaseInsensitiveName(candidate); ++n)
        candidate = ZWFormat(QStringLiteral("%@%@%@%ld%@"), prefix, name, kindName, n, suffix);
    return candidate;
}

void QBTAppExporter_iOS7::nameFragments(const TBNMutablePatch& appPatch)
{
    // Data sheets were named in step 8, so screen names also avoid their class names,
    // case-insensitively.
    for (const TBNNodePtr& fragment : screensOf(appPatch)) {
        QString name = sanitizeNameForSourceCode(fragment->name());
        // Names shorter than two characters fall back to the graph-index name, the same rule as
        // for data sheets.
        if (name.size() < 2)
            name = fallbackNodeName(QStringLiteral("Fragment"), *fragment);
        name = upperCasedFirst(name);
        const QString kindName = QBTCleanStringForID(kindDisplayNameOf(*fragment), QStringLiteral(""));
        fragmentClassNamesMap().insert(fragment.get(),
                                       uniqueClassName(m_classPrefix, name, kindName, QStringLiteral("ViewController")));
    }
}

QString QBTAppExporter_iOS7::classNameForFragment(const TBNNode* fragment)
{
    // Empty for a null node and for one that nameFragments never named.
    return fragment ? fragmentClassNamesMap().value(fragment) : QString();
}

void QBTAppExporter_iOS7::_writeFragment(const TBNNodePtr& fragment)
{
    const QString className = classNameForFragment(fragment.get());
    // The group id is fixed text followed by the count of groups written so far plus one, in hex
    // and padded to four digits. For example, the eleventh group ends in "000b". The group is
    // named after the screen, and its three lists start empty.
    m_currentGroup = {ZWFormat(QStringLiteral("5A4D55E51C6DE1BE0090%@"),
                               QString::number(m_groupsWrittenForFragments.size() + 1, 16).rightJustified(4, QLatin1Char('0'))),
                      fragment->name(), {}, {}, {}};
    // The index is where the group will land if the screen is written, and it lets writeSourceCode
    // collect files into it.
    m_currentGroupIndex = m_groupsWrittenForFragments.size();
    const auto exportable = (fragment ? QBTExportWriterFor<QBTAppExportableInProject>(*fragment, this) : nullptr);
    const bool written = exportable && exportable->exportAsIOSClassNamed(className, this, nullptr);
    if (written) {
        _registerWrittenClassName(className, fragment.get());
        const QBTAppPatchRootNode* root = appRootNode();
        // The class of the first-launch screen becomes the root view controller class.
        if (root && root->firstLaunchFragment() == fragment)
            m_rootViewControllerClassName = className;
        // The group is kept only for a written screen. A failed screen's files stay in
        // writtenFiles but belong to no group.
        m_groupsWrittenForFragments.append(m_currentGroup);
    } else {
        warnings().append(ZWFormat(QStringLiteral("The screen '%@' could not be exported; the app has no class %@."),
                                   fragment->name(), className));
    }
    m_currentGroupIndex = -1;
}

// --- libraries and embedded binaries of plug-ins

namespace {

QString libraryFolderOf(const QBTIOSPluginLibraries& libraries)
{
    // For example, bundle "/p/X.bundle" gives "/p/X.bundle/Contents/Libraries/iOS/".
    return QDir(libraries.iosPluginBundlePath()).filePath(QStringLiteral("Contents/Libraries/iOS/"));
}

// Whether the name is one plain file name (no folder, no "..").
bool isPlainFileName(const QString& name)
{
    // A name with a folder part is refused, as is any name that ZWIsSafeRelativePath does not
    // accept.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && ZWIsSafeRelativePath(name);
}

} // namespace

namespace {

// The names a plug-in lists that may go into the app: an accepted extension (else `formatLine` is logged)
// and one plain file name.
QStringList acceptedLibraryNames(const QStringList& names, const QStringList& extensions, const QString& formatLine,
                                 const QString& method)
{
    QStringList accepted;
    for (const QString& name : names) {
        // The suffix is the text after the last dot, so "Foo.framework" matches "framework". The
        // format line is given the method and the name.
        if (!extensions.contains(QFileInfo(name).suffix()))
            ZWLog(formatLine, method, name);
        else if (!isPlainFileName(name))
            ZWLog(QStringLiteral("** %s: '%@' is not a plain file name, skipped."), method, name);
        else
            accepted.append(name);
    }
    return accepted;
}

} // namespace

void QBTAppExporter_iOS7::copyPluginLibrary(const QString& source, const QString& name, const QString& method)
{
    QString reason;
    // A failed copy is only logged, and the name is still listed among the written files.
    if (!replaceWithCopy(source, QDir(sourcesPath()).filePath(name), &reason))
        ZWLog(QStringLiteral("** %s: could not copy %@: %@"), method, name, reason);
    if (!writtenFiles().contains(name))
        writtenFiles().append(name);
}

void QBTAppExporter_iOS7::_writeLibrariesUsedByObject(const ZWObject& object)
{
    const auto libraries = QBTExportWriterFor<QBTIOSPluginLibraries>(object, this);
    const std::optional<QStringList> names = libraries ? libraries->iOSLibraryDependencies() : std::nullopt;
    // Nothing happens when there is no list or no bundle path to copy from.
    if (!names || libraries->iosPluginBundlePath().isEmpty())
        return;
    const QString folder = libraryFolderOf(*libraries);
    const QString method = ZW_METHOD_NAME;
    for (const QString& name :
         acceptedLibraryNames(*names, {QStringLiteral("framework"), QStringLiteral("tbd")},
                              QStringLiteral("** %s: '%@' is not in supported format (should be .framework or .tbd)."),
                              method)) {
        const QString source = QDir(folder).filePath(name);
        if (QFileInfo::exists(source)) {
            copyPluginLibrary(source, name, method);
            continue;
        }
        // Not shipped by the plug-in: a library of the SDK.
        if (!m_systemLibsIncluded.contains(name))
            m_systemLibsIncluded.append(name);
        if (!writtenFiles().contains(name))
            writtenFiles().append(name);
    }
}

void QBTAppExporter_iOS7::_writeEmbeddedBinariesUsedByObject(const ZWObject& object)
{
    const auto libraries = QBTExportWriterFor<QBTIOSPluginLibraries>(object, this);
    const std::optional<QStringList> names = libraries ? libraries->iOSEmbeddedBinaries() : std::nullopt;
    if (!names || libraries->iosPluginBundlePath().isEmpty())
        return;
    const QString folder = libraryFolderOf(*libraries);
    const QString method = ZW_METHOD_NAME;
    for (const QString& name : acceptedLibraryNames(
             *names, {QStringLiteral("framework")},
             QStringLiteral("** %s: '%@' is not in supported format (should be .framework)."), method)) {
        const QString source = QDir(folder).filePath(name);
        // Unlike libraries, an embedded binary must exist in the plug-in folder; a missing one is
        // logged and skipped.
        if (!QFileInfo::exists(source)) {
            ZWLog(QStringLiteral("** %s: file not found for '%@' (searching for path: %@)."), method, name, source);
            continue;
        }
        copyPluginLibrary(source, name, method);
        if (!m_embeddedBinaries.contains(name))
            m_embeddedBinaries.append(name);
    }
}

// --- services of plug-ins

void QBTAppExporter_iOS7::collectServiceContributions(const TBNMutablePatch& appPatch)
{
    // All three are rebuilt from scratch on every call.
    m_entitlementsProps = {};
    m_capabilities = {};
    m_capabilityProps = {};
    for (const TBNNodePtr& node : appPatch.allNodes()) {
        const auto service = (node ? QBTExportWriterFor<QBTIOSServiceExportHooks>(*node, this) : nullptr);
        if (!service)
            continue;
        if (const std::optional<QVariantMap> entitlements = service->getIOSEntitlementsPropertiesWithExporter(this))
            m_entitlementsProps.insert(*entitlements);
        if (const std::optional<QVariantMap> capabilities = service->getIOSCapabilitiesWithExporter(this)) {
            // Insertion order of the plug-in's answer is not kept by the map; keys come in sorted order.
            for (auto it = capabilities->cbegin(); it != capabilities->cend(); ++it) {
                // The capability list keeps the order in which keys were first seen across
                // services, with no duplicates, while the properties take the last service's
                // value.
                if (!m_capabilities.contains(it.key()))
                    m_capabilities.append(it.key());
                m_capabilityProps.insert(it.key(), it.value());
            }
        }
    }
}
