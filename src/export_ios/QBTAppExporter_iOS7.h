#pragma once

#include "QBTAppExporter.h"
#include "QBTFontLookup.h"
#include "QBTIOSExporterServices.h"
#include "QBTIOSViewControllerContent.h"
#include "QBTScreenExportServices.h"
#include "TBNNode.h"

#include <QMap>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

class QBTAppPatchRootNode;
class QBTIOSAppDelegateWriter;
class QBTIOSXcodeProjectWriter;

// Codes of the "QBTAppExportErrorDomain" errors that end an iOS run at a guarded stretch.
enum : int {
    kQBTIOSExportIconsError = 5401,
    kQBTIOSExportDataError = 5402,
    kQBTIOSExportScreensError = 5403,
    kQBTIOSExportAppDelegateError = 5404,
};

// An Xcode group of the exported project: one per written screen, holding the source files written while
// the screen was exported (paths relative to the sources folder).
struct QBTXcodeGroupRecord {
    QString id;
    QString name;
    QStringList children;
    QStringList groups; // ids of child groups (groups made from archive folders)
    QString path;       // folder relative to the sources folder (groups made from archive folders)
};

// The iOS exporter. One object serves one run of writeAppPatch: it turns the project graph into an Xcode
// project folder (the sources folder named after the app, "Images.xcassets", property lists, the language
// folder, "<App>.xcodeproj") and, meanwhile, serves the screen writers, element hooks, data sheets and
// plug-in nodes with names, data access expressions, navigation code, utility classes, image sets and fonts.
//
// Failures: file operations share the run's error slot (the first error is kept, the run goes on and
// answers false with it); an exception thrown inside one of four guarded stretches ends the run at once
// with a "QBTAppExportErrorDomain" error (codes 5401 to 5404). Warnings gather in warningsDuringWrite.
// Main thread only.
class QBTAppExporter_iOS7 : public QBTAppExporter,
                            public QBTIOSExporterServices,
                            public QBTIOSScreenWriterFactory,
                            public QBTIOSAssetCatalogWriting {
    ZW_OBJECT(QBTAppExporter_iOS7, QBTAppExporter)
public:
    QBTAppExporter_iOS7();
    ~QBTAppExporter_iOS7() override;

    // --- the run
    bool writeAppPatch(TBNMutablePatch& appPatch, const QString& path, const QList<ZWObjectPtr>& onlyFragments,
                       bool omitAssets, const QString& projectBasePath, ZWError* error) override;
    // "com.exportedByUser-<userId>.<appName>".
    static QString bundleIdWithUserId(const QString& userId, const QString& appName);

    // The writers the run calls at its app-delegate step; none: that file is not written (logged).
    void setAppDelegateWriter(std::shared_ptr<QBTIOSAppDelegateWriter> writer) { m_appDelegateWriter = std::move(writer); }
    void setXcodeProjectWriter(std::shared_ptr<QBTIOSXcodeProjectWriter> writer) { m_xcodeProjectWriter = std::move(writer); }
    // Makes the content writer of every view controller (element descriptions, data-bound sections); none:
    // controllers are written without element content.
    void setViewControllerContentFactory(std::shared_ptr<QBTIOSViewControllerContentFactory> factory)
    {
        m_viewControllerContentFactory = std::move(factory);
    }
    const std::shared_ptr<QBTIOSViewControllerContentFactory>& viewControllerContentFactory() const
    {
        return m_viewControllerContentFactory;
    }
    // A QBTFragmentWriter_iOS7 with a content writer of the factory.
    std::unique_ptr<QBTIOSViewControllerWriting> makeIOSViewControllerWriter() override;
    // How fonts are found (fontconfig by default).
    using FontLookup = std::function<QBTFontFace(const QString&)>;
    void setFontLookup(FontLookup lookup) { m_fontLookup = std::move(lookup); }

    // --- settings and run state
    QString bundleId() const { return m_bundleId; }
    void setBundleId(const QString& bundleId) { m_bundleId = bundleId; }
    QString bundleVersion() const { return m_bundleVersion; }
    void setBundleVersion(const QString& version) { m_bundleVersion = version; }
    QString classPrefix() const override { return m_classPrefix; }
    QString imageAssetsPath() const { return m_imageAssetsPath; }
    QString xcodeProjectBundlePath() const { return m_xcodeProjectBundlePath; }
    QString rootViewControllerClassName() const { return m_rootViewControllerClassName; }
    bool rootIsUINavigationController() const { return m_rootIsUINavigationController; }
    ZWObjectPtr watchAppNode() const { return m_watchAppNode.lock(); }
    QStringList& otherResourceFiles() { return m_otherResourceFiles; }
    const QStringList& systemLibsIncluded() const { return m_systemLibsIncluded; }
    const QStringList& embeddedBinaries() const { return m_embeddedBinaries; }
    QList<QBTXcodeGroupRecord>& groupsWrittenForFragments() { return m_groupsWrittenForFragments; }
    QStringList& childrenGroupIds() { return m_childrenGroupIds; }
    QBTXcodeGroupRecord* currentProjectGroup() { return m_currentGroupIndex < 0 ? nullptr : &m_currentGroup; }
    const QVariantMap& entitlementsProps() const { return m_entitlementsProps; }
    const QStringList& capabilities() const { return m_capabilities; }
    const QVariantMap& capabilityProps() const { return m_capabilityProps; }
    ZWObjectPtr cloudLoginAndDataWebService() const { return m_cloudLoginService.lock(); }
    // Font name → path of the copied file in the sources folder (filled by _writeFontFiles).
    const QMap<QString, QString>& fontFilesByName() const { return m_fontFilesByName; }

    // --- names
    QString classNameForFragment(const TBNNode* fragment) override;
    QString varNameForDataSheet(const TBNNode* dataSheet) override;
    void writeSourceCode(const QString& text, const QString& fileName, const ZWObject* projectObject) override;
    QString _writeObjCPropertyNamed(const QString& name, qint64 tag);
    QString _writePropertyDeclNamed(const QString& name) override;

    // --- data access
    QString appDelegateClassName() const;
    QString _writeImportsForDataSlotAccess() override;
    QString _writeDataAccessForDataSlotNamed(const QString& slotName) override;
    QString _writeDataAccessForDataSlotsAsMap() override;
    QString _writeDataAccessForDataSheetNamed(const QString& sheetName) override;
    QString localizedStringExpressionForKey(const QString& key, const QString& value) override;

    // --- transitions and utility classes (QBTIOSExporterServices)
    QString writeIOSTransitionCodeForFragment(const TBNNode* target, const QString& varName,
                                              const QBTInteractEventDescriptor& interactEventDesc) override;
    QString writeIOSTransitionCodeForFragment(const ZWObjectPtr& target, const QString& varName,
                                              const QBTInteractEventDescriptor& interactEventDesc) override;
    QString writeIOSTransitionCodeForViewControllerClassName(const QString& className, const QString& varName,
                                                             qint64 targetScreenType, qint64 goToPageIndex,
                                                             bool allowBackNavigation, qint64 screenStackOperation,
                                                             const QString& animationId,
                                                             const QVariantMap& animationProperties) override;
    QString writeTappableViewUtilityClass() override;
    QString writeAlertViewUtilityClass() override;
    QString writeActionSequencerUtilityClass() override;
    QString writeTextViewPlaceholderUtilityClass() override;
    void _writeProjectUtilClassWithName(const QString& name, const QString& templatePrefix,
                                        const QVariantMap& templateValues = {}) override;
    void _writeUtilClassWithName(const QString& className, const QString& templatePrefix, const QString& fileName,
                                 const QVariantMap& templateValues);

    // --- assets and fonts
    void writeImageAsset(const QBTImageAssetDescription& description, const QString& name,
                         const ZWObject* projectObject) override;
    // The same into any asset catalogue folder.
    void writeImageAsset(const QBTImageAssetDescription& description, const QString& name,
                         const ZWObject* projectObject, const QString& basePath) override;
    // Mac PostScript name → the name iOS knows the font by; no file is copied for these.
    static const QMap<QString, QString>& fontSpecialCasesMapByPostscriptName();
    // Whether every iOS device has the family (exact name).
    static bool isIOS7StandardFontFamily(const QString& family);
    // Whether the font can go into the app: a special case (with its iOS name in `changeNameTo`), a standard
    // family, or an installed TrueType or OpenType file.
    bool canExportFont(const QString& fontName, QString* changeNameTo) const override;
    // Copies the files of the registered fonts into the sources folder (fontFilesByName) and lists them for
    // the Info.plist (fontResourceNamesForPlist); problems become warnings.
    void _writeFontFiles();
    // Copies an asset folder node's folder into the sources folder.
    void _writeAssetFolder(const TBNNode& assetFolderNode);

    // --- archives: the base's checked extraction, then an Xcode group per folder of the unpacked files
    // ("5A4D55E51C6DE1BE00A0%04lx"); the first folder of each path is a top-level group, deeper folders
    // hang below their parent (and are listed in childrenGroupIds). Groups are found again by folder, so a
    // second archive into the same folder joins its groups.
    std::optional<QStringList> writeArchiveAtPath(const QString& archivePath, const QString& projectPath,
                                                  const ZWObject* projectObject) override;

private:
    void writeAppIcons(const QImage& icon);
    void nameFragments(const TBNMutablePatch& appPatch);
    void _writeDataSheet(TBNNode& dataSheet, const TBNMutablePatch& appPatch);
    void _writeFragment(const TBNNodePtr& fragment);
    void _writeLibrariesUsedByObject(const ZWObject& object);
    void _writeEmbeddedBinariesUsedByObject(const ZWObject& object);
    void copyPluginLibrary(const QString& source, const QString& name, const QString& method);
    // Replaces whatever is at `destination` (file, link or folder) by a copy of `source`.
    static bool replaceWithCopy(const QString& source, const QString& destination, QString* reason);
    void writeDataSheetBaseClass();
    void collectServiceContributions(const TBNMutablePatch& appPatch);
    void writeEntitlements();
    void writePropertyListsAndResources(const TBNMutablePatch& appPatch);
    QString infoPlistText(const TBNMutablePatch& appPatch);
    bool makeFolder(const QString& path);
    QString uniqueClassName(const QString& prefix, const QString& name, const QString& kindName, const QString& suffix) const;
    QString fallbackNodeName(const QString& kind, const TBNNode& node) const;
    QBTAppPatchRootNode* appRootNode() const;
    const TBNMutablePatch* m_appPatch = nullptr;

    QString m_bundleId;
    QString m_bundleVersion;
    QString m_classPrefix;
    QString m_imageAssetsPath;
    QString m_xcodeProjectBundlePath;
    QString m_rootViewControllerClassName;
    bool m_rootIsUINavigationController = false;
    std::weak_ptr<ZWObject> m_watchAppNode;
    QStringList m_otherResourceFiles;
    QStringList m_systemLibsIncluded;
    QStringList m_embeddedBinaries;
    QList<QBTXcodeGroupRecord> m_groupsWrittenForFragments;
    QStringList m_childrenGroupIds;
    QBTXcodeGroupRecord m_currentGroup;
    qint64 m_currentGroupIndex = -1;
    QVariantMap m_entitlementsProps;
    QStringList m_capabilities;
    QVariantMap m_capabilityProps;
    std::weak_ptr<ZWObject> m_cloudLoginService;
    QMap<QString, QString> m_fontFilesByName;

    std::shared_ptr<QBTIOSAppDelegateWriter> m_appDelegateWriter;
    std::shared_ptr<QBTIOSXcodeProjectWriter> m_xcodeProjectWriter;
    std::shared_ptr<QBTIOSViewControllerContentFactory> m_viewControllerContentFactory;
    FontLookup m_fontLookup;
};
