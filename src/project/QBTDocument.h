#pragma once

#include "QBTFragmentNeighbours.h"
#include "QBTMobileScreenFormat.h"
#include "QBTScriptFileAccess.h"
#include "VivuDocumentServices.h"
#include "VivuDocumentTime.h"
#include "ZWDocument.h"
#include "ZWKeyedUnarchiver.h"
#include "KMTypes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <mutex>

class QBTAppPatch;
class QBTClipBaseElement;
class QBTDocumentAsset;
class QBTFragment;
class QBTMobilePreviewConnector;
class VivuPlayer;
class VivuTiledPatch;
using QBTDocumentAssetPtr = std::shared_ptr<QBTDocumentAsset>;

// Notifications the document posts (object: the document unless said otherwise).
extern const QString kQBTDocumentWasLoadedNotification;       // "QBTDocumentWasLoadedNotification"
extern const QString kQBTDocumentWillCloseNotification;       // "QBTDocumentWillCloseNotification"
extern const QString kQBTDocumentFocusElementDidChangeNotification; // "QBTDocumentFocusElementDidChangeNotification"
// Object: the screen; user info "oldValue" and "newValue" (format codes).
extern const QString kQBTFragmentScreenFormatInEditingDidChangeNotification; // "QBTFragmentScreenFormatInEditingDidChangeNotification"
// Notifications the panes and model objects post about the document.
extern const QString kQBTDocumentAssetsWereModifiedNotification; // "QBTDocumentAssetsWereModifiedNotification"
extern const QString kQBTDocumentProjectLevelSelectionDidChangeNotification; // "QBTDocumentProjectLevelSelectionDidChangeNotification"
extern const QString kQBTDocumentIntraElementSelectionDidChangeNotification; // "QBTDocumentPrimarySelectionDidChangeNotification"
extern const QString kQBTDocumentSubObjectSelectionDidChangeNotification; // "QBTDocumentSubObjectSelectionDidChangeNotification"
extern const QString kQBTDocumentScreenFormatSetupDidChangeNotification; // "QBTDocumentScreenFormatSetupDidChangeNotification"
extern const QString kQBTFragmentContentPropertiesDidChangeNotification; // "QBTFragmentContentPropertiesDidChangeNotification"

// Export settings keys.
extern const QString kQBTExportSettingExportForIOS;              // "QBTExportSettingExportForIOS"
extern const QString kQBTExportSettingExportForAndroid;          // "QBTExportSettingExportForAndroid"
extern const QString kQBTExportSettingIOSBundleId;               // "QBTExportSettingIOSBundleId"
extern const QString kQBTExportSettingIOSBundleVersion;          // "QBTExportSettingIOSBundleVersion"
extern const QString kQBTExportSettingAndroidPackageName;        // "QBTExportSettingAndroidPackageName"
extern const QString kQBTExportSettingAndroidVersionCode;        // "QBTExportSettingAndroidVersionCode"
extern const QString kQBTExportSettingAndroidVersionName;        // "QBTExportSettingAndroidVersionName"
extern const QString kQBTExportSettingAndroidCreateExpansionFile; // "QBTExportSettingAndroidCreateExpansionFile"
extern const QString kQBTExportSettingAndroidAppLicenseKey;      // "QBTExportSettingAndroidAppLicenseKey"

// Pasteboard types and user-defaults keys.
extern const QString kVivuShapesPasteboardDataType;            // "com.tavrin.shapesPlist"
extern const QString kVivuAssetsPboardType;                    // "com.tavrin.assetsReference"
extern const QString kQBTTrackClassDescPasteboardType;         // "com.tavrin.trackClassDesc"
extern const QString kQBTDataSheetRowDescPasteboardType;       // "com.tavrin.datasheetRowDesc"
extern const QString kQBTProjectBlockClassDescPasteboardType;  // "com.tavrin.projectBlockClassDesc"
extern const QString kQBTPropertyDescPasteboardType;           // "com.tavrin.propertyDesc"
extern const QString kVivuUserDefaultsKey_ShowPopUpHelp;       // "Vivu::ShowPopUpHelp"
extern const QString kVivuUserDefaultsKey_Autokeyframe;        // "Vivu::Autokeyframe"
extern const QString kVivuUserDefaultsKey_Autopose;            // "Vivu::Autopose"

// The document of one open project: it owns the project graph, the document assets, the scene-tag
// allocator and the player, and holds the editing state every pane shares (the screen being edited,
// the element in focus, the current frame). It counts changes, reverts and renders screenshots.
//
// Scene tags are drawn at random from [8192, bound] (bound 0x100000 below 1,000 assigned tags,
// 0x7ffff000 from then on) with the document's own seeded generator; a tag already assigned is drawn
// again, and after 10,000 draws that all hit assigned tags the next free tag from the last draw on is
// taken, so an assigned tag is never answered. Drawing, counting and recording run under one mutex.
//
// Main thread only, except the tag allocator, which is safe from any thread.
class QBTDocument : public ZWDocument,
                    public VivuDocumentServices,
                    public VivuDocumentTime,
                    public VivuPlaybackDocument,
                    public QBTScriptFileSources,
                    public ZWKeyedUnarchiverDelegate,
                    public QBTFragmentEditingDocument {
    ZW_OBJECT(QBTDocument, ZWDocument)
public:
    static void defineProperties(ZWClassInfo& info);
    static constexpr qint64 kSmallestTag = 8192;
    static constexpr qint64 kSmallTagBound = 0x100000;
    static constexpr qint64 kLargeTagBound = 0x7ffff000;
    static constexpr qsizetype kLargeTagBoundFromCount = 1000;
    static constexpr int kMaximumTagDraws = 10000;

    // A new untitled project: tags, assets, the graph, the first screen in editing, the player.
    QBTDocument();
    // A document that is about to read a package (the document controller's opening): the same, but its
    // graph stays empty until the read gives it the package's, so no start screen is made only to be
    // thrown away.
    struct ForReading {};
    explicit QBTDocument(ForReading);
    // Posts the will-close notification, detaches the player and the graph, frees the generator.
    ~QBTDocument() override;

    // --- window controllers and flags
    // Makes the document's one window controller with the installed factory (none: nothing).
    void makeWindowControllers() override;
    bool isTransient() const { return m_transient; }
    void setTransient(bool transient) { m_transient = transient; }
    // Transient, fresh from template, and no window shows an attached sheet.
    bool isTransientAndCanBeReplaced() const;
    // Clears the transient flag, then counts the change.
    void updateChangeCount(ZWDocumentChangeType change) override;
    bool isFreshFromTemplate() const { return m_freshFromTemplate; }
    void setFreshFromTemplate(bool fresh) { m_freshFromTemplate = fresh; }
    bool notExportedYet() const { return m_notExportedYet; }
    void setNotExportedYet(bool value) { m_notExportedYet = value; }
    QVariantMap exportSettings() const { return m_exportSettings; }
    void setExportSettings(const QVariantMap& settings) { m_exportSettings = settings; }
    // The help-view descriptions and the backend configuration, as read (key order kept for saving).
    QVariantList customHelpViewDescs() const;
    void setCustomHelpViewDescs(const QVariantList& descs);
    QVariantMap gorvaneConf() const;
    void setGorvaneConf(const QVariantMap& conf);
    // The backend configuration with its key order: a value made by ZWVariantWithOrderedJSON (an
    // object), or invalid for none.
    QVariant orderedGorvaneConf() const { return m_gorvaneConf; }
    void setOrderedGorvaneConf(const QVariant& conf);
    QString lastUnarchiveUnknownClass() const { return m_lastUnarchiveUnknownClass; }
    std::shared_ptr<QBTMobilePreviewConnector> mobilePreviewConnector() const { return m_mobilePreviewConnector; }
    void setMobilePreviewConnector(std::shared_ptr<QBTMobilePreviewConnector> connector);

    // --- the project and its editing state
    QBTAppPatch* appPatch() const { return m_appPatch.get(); }
    std::shared_ptr<QBTAppPatch> appPatchPtr() const { return m_appPatch; }
    // Replaces the graph (the package reader): the old one is detached, the new one attached.
    void setAppPatch(std::shared_ptr<QBTAppPatch> appPatch);
    VivuPlayer* player() const { return m_player.get(); }
    QBTFragment* fragmentInEditing() const override { return m_fragmentInEditing; }
    void setFragmentInEditing(QBTFragment* fragment) { m_fragmentInEditing = fragment; }
    QBTClipBaseElement* clipInFocus() const { return m_clipInFocus; }
    // The old element's exit hook and the screen's clipDidExitFocus, then the new element's enter hook.
    void setClipInFocus(QBTClipBaseElement* clip);
    // The focused element's sub-patch, else the edited screen's patch.
    VivuPatch* tiledPatch() const override;
    qint64 currentFrame() const override { return m_currentFrame; }
    // Tells the edited patch's scripts ("currentFrame"), purges its unused surfaces and applies the time
    // to the layers that answer it. A negative frame becomes 0; an unchanged frame does nothing.
    void setCurrentFrame(qint64 frame) override;
    // Makes `format` the default of the root node and every screen, and the format in editing of each.
    void setAppDefaultFormatInRootAndFragments(QBTMobileScreenFormat format);
    // The installed font families the iOS export accepts, in the font configuration's order.
    QStringList fontFamiliesSupportedByExportTarget() const;
    // Renders every screen in every device format to PNG files under the documents folder.
    void createScreenshots();

    // --- the project package (QBTDocumentPackage.cpp)
    static const QString kPatchFileName;     // "Patch.zwnsx"
    static const QString kHelpViewsFileName; // "HelpViews.json"
    static const QString kGorvaneConfFileName; // "gorvane-project.conf"
    // Largest files the reader takes; a larger one is unreadable.
    static constexpr qint64 kMaxPatchFileSize = qint64(1) << 30;
    static constexpr qint64 kMaxPackageJSONFileSize = qint64(16) << 20;
    static constexpr qint64 kMaxLegacyAssetFileSize = qint64(256) << 20;
    // The highest position a legacy asset file may fill (counted from 1): the empty assets of the gap
    // before it are made, so the number read from a file name is bounded.
    static constexpr qint64 kMaxLegacyAssetPosition = 4096;

    // Writes the package at `path`: a new package is written beside it and swapped in; on failure the
    // old package stays as it was.
    bool writeToPath(const QString& path, const QString& type, ZWSaveOperation operation, ZWError* error) override;
    // Reads the package at `path`; on failure the document keeps what it had.
    bool readFromPath(const QString& path, const QString& type, ZWError* error) override;
    // Decodes the archive and, when a project graph came out, applies it; posts the loaded notification.
    // `reason`, when given, says why nothing was applied.
    bool unarchiveAndApplyPatchData(const QByteArray& data, const QString& projectPath, QString* reason = nullptr);
    const ZWClassInfo* unarchiverCannotDecodeObjectOfClassName(ZWKeyedUnarchiver& unarchiver, const QString& className,
                                                               const QStringList& classNames) override;
    // Bytes the last successful save wrote into files (side files linked from the old package count nothing).
    qint64 lastSaveBytesWritten() const { return m_lastSaveBytesWritten; }
    // What the last successful read left out for the user to know: one line per side file refused
    // unread (too large, or not what its reader reads), whose content the project lacks.
    const QStringList& readWarnings() const { return m_readWarnings; }

    // --- revert
    bool revertToContentsOfPath(const QString& path, const QString& type, ZWError* error) override;

    // --- scene tags
    qint64 retainAvailableTag() override;
    void releaseTag(qint64 tag) override;
    qsizetype numberOfAssignedTags() const;
    bool isTagAssigned(qint64 tag) const;
    // Adds stored tags to the assigned ones (the package reader).
    void addAssignedTags(const QList<qint64>& tags);
    QList<qint64> assignedTags() const;
    // A new seeded generator in place of the old one.
    void setInitialState();
    qint32 drawRandomInteger(qint32 low, qint32 high) override;

    // --- document assets (no notification, change count or undo step)
    QList<std::shared_ptr<ZWObject>> documentAssets() const override;
    const QList<QBTDocumentAssetPtr>& documentAssetList() const { return m_assets; }
    void setDocumentAssetList(const QList<QBTDocumentAssetPtr>& assets) { m_assets = assets; }
    void addDocumentAsset(const QBTDocumentAssetPtr& asset);
    void insertDocumentAsset(const QBTDocumentAssetPtr& asset, qsizetype index);
    void moveDocumentAsset(const QBTDocumentAssetPtr& asset, qsizetype index);
    void deleteDocumentAsset(const QBTDocumentAssetPtr& asset);

    // --- what scripts may read
    QString scriptProjectPackagePath() const override { return filePath(); }

    QString description() const override;

protected:
    // One uniform draw from the generator; called with the mutex held. Tests override it.
    virtual qint32 drawFromGenerator(qint32 low, qint32 high);

private:
    struct PackageFileRecord {
        qint64 size = 0;
        QByteArray sha1;
    };
    struct PackageReadState;
    bool applyDecodedArchive(PackageReadState& state);

    void attachToGraph();

    std::shared_ptr<QBTAppPatch> m_appPatch;
    QList<QBTDocumentAssetPtr> m_assets;
    QSet<qint64> m_assignedTags;
    KMRdStateRef m_rdState = nullptr;
    mutable std::mutex m_rdStateMutex;
    std::unique_ptr<VivuPlayer> m_player;
    qint64 m_currentFrame = 0;
    QBTFragment* m_fragmentInEditing = nullptr;
    QBTClipBaseElement* m_clipInFocus = nullptr;
    bool m_transient = false;
    bool m_freshFromTemplate = true;
    bool m_notExportedYet = true;
    QString m_lastUnarchiveUnknownClass;
    QVariantMap m_exportSettings;
    QVariant m_customHelpViewDescs; // ordered JSON (ZWVariantWithOrderedJSON), or invalid
    QVariant m_gorvaneConf;         // ordered JSON, or invalid
    std::shared_ptr<QBTMobilePreviewConnector> m_mobilePreviewConnector;
    // The package the records below describe: side files as last saved or read (by relative path),
    // and files the reader could not use, which every save carries over unchanged.
    QString m_recordedPackagePath;
    QHash<QString, PackageFileRecord> m_packageFileRecords;
    QStringList m_unusedPackageFiles;
    QStringList m_readWarnings;
    qint64 m_lastSaveBytesWritten = 0;
};

// The name for a copy: trailing spaces and digits come off; the digits (in order) plus 1, or 2 when
// there were none, follow the rest after a space. With a suffix the rest does not end with, the name
// with the suffix appended.
QString QBTIncrementedNameForCopy(const QString& name, const QString& suffix = QString());
