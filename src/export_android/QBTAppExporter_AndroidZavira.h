#pragma once

#include "QBTAndroidDrawingSettings.h"
#include "QBTAndroidLayoutDescsWriting.h"
#include "QBTAndroidProjectRequirements.h"
#include "QBTAndroidResumePauseServices.h"
#include "QBTAppExporter.h"
#include "QBTInteractionNeighbours.h"
#include "QBTPlatformExporterNames.h"
#include "QBTScreenExportServices.h"
#include "ZWColor.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class QBTAppPatch;
class QBTDataSheetNode;
class QBTFontCollectionReader;
class TBNNode;
class VivuTextNode;
class ZWShadow;

// Writes one project graph as an Android Studio project folder: Gradle files, the "app" module with its
// manifest, a fragment class and layout per screen (written by the screens' own export), the data-sheet
// classes, the generated AppData and application classes, value resources, images, videos, fonts, asset
// folders and the libraries that elements and plug-ins register. One exporter serves one run; the caller
// sets packageId, versionCode and versionName, runs writeAppPatch and reads warningsDuringWrite.
//
// Everything the run collects from screens, elements and plug-ins (permissions, Gradle lines, utility
// classes …) is kept in sorted sets, so the same project always exports the same bytes. Failures of file
// operations, archive extraction and template reads are kept in the base's error slot: the run writes
// what it can and answers false with the first of them.
//
// The run's surroundings (resource folder, font services, font checker, home folder, SDK variables and the
// user identifier) come from an Environment that tests replace. Main thread only.
class QBTAppExporter_AndroidZavira : public QBTAppExporter,
                                     public QBTAndroidProjectRequirements,
                                     public QBTAndroidExporterNames,
                                     public QBTAndroidInteractionExporterServices,
                                     public QBTAndroidScreenExportServices,
                                     public QBTAndroidDrawingSettings,
                                     public QBTAndroidLayoutDescsWriting,
                                     public QBTAndroidResumePauseServices {
    ZW_OBJECT(QBTAppExporter_AndroidZavira, QBTAppExporter)
public:
    // What the platform's font services tell of a font with a PostScript name.
    struct FontDescription {
        QString path;       // its file; empty when none was found
        QString familyName; // empty when the font is unknown
        int weight = 5;     // 0–15: 5 regular, above 5 bold
        bool italic = false;
    };
    using FontLookup = std::function<FontDescription(const QString& fontName)>;

    struct Environment {
        // Holds "templates/android/<name>.txt" and "android/<name>.zip|jar".
        QString resourceFolder;
        // The font checker (a program taking a font path, exit status 0 when it ran); empty: fonts go
        // unchecked.
        QString fontCheckerPath;
        FontLookup fontLookup;
        // Splits font collections; none: collection members cannot be exported (a warning says so).
        std::shared_ptr<QBTFontCollectionReader> fontCollectionReader;
        QString homeFolder;
        QString androidSdkRoot; // ANDROID_SDK_ROOT
        QString androidHome;    // ANDROID_HOME
        // The user's global identifier, part of the default package identifier.
        QString userId;
    };
    // The application's resources, "ots-sanitize" from PATH, fontconfig, the home folder, the process's
    // variables and the global user identifier; no collection reader.
    static Environment defaultEnvironment();
    // The installed face of that name (QBTFontFaceNamed) with its weight and slant from fontconfig.
    static FontDescription fontDescriptionFromFontconfig(const QString& fontName);

    QBTAppExporter_AndroidZavira();
    ~QBTAppExporter_AndroidZavira() override;

    const Environment& environment() const { return m_environment; }
    // Also makes "<resourceFolder>/templates/android" the folder of readCodeTemplate.
    void setEnvironment(Environment environment);

    // --- the run
    bool writeAppPatch(TBNMutablePatch& appPatch, const QString& path, const QList<ZWObjectPtr>& onlyFragments,
                       bool omitAssets, const QString& projectBasePath, ZWError* error) override;
    // "com.exportedByUser_<user>.<app>".
    static QString packageIdWithUserId(const QString& userId, const QString& appName);

    // --- properties
    QString packageId() const override { return m_packageId; }
    void setPackageId(const QString& packageId) { m_packageId = packageId; }
    QString versionCode() const { return m_versionCode; }
    void setVersionCode(const QString& code) { m_versionCode = code; }
    QString versionName() const { return m_versionName; }
    void setVersionName(const QString& name) { m_versionName = name; }
    // Kept for the run's settings only: no expansion file is written, so no generated file holds them.
    QString appLicenseKey() const { return m_appLicenseKey; }
    void setAppLicenseKey(const QString& key) { m_appLicenseKey = key; }
    bool createApkExpansionFileEnabled() const { return m_createApkExpansionFile; }
    void setCreateApkExpansionFileEnabled(bool enabled) { m_createApkExpansionFile = enabled; }
    QString appNameInPackageId() const { return m_appNameInPackageId; }
    bool openGLES20Required() const { return m_openGLES20Required; }
    void setOpenGLES20Required(bool required) override { m_openGLES20Required = required; }
    bool applyDeviceScalingToGraphics() const override { return m_applyDeviceScalingToGraphics; }
    void setApplyDeviceScalingToGraphics(bool apply) { m_applyDeviceScalingToGraphics = apply; }
    bool outputIsRotated90deg() const { return m_outputIsRotated90deg; }
    void setOutputIsRotated90deg(bool rotated) { m_outputIsRotated90deg = rotated; }
    QString overrideAndroidProjectGradleScriptTemplate() const { return m_overrideProjectGradleTemplate; }
    void setOverrideAndroidProjectGradleScriptTemplate(const QString& text) { m_overrideProjectGradleTemplate = text; }
    QString overrideAndroidAppModuleGradleScriptTemplate() const { return m_overrideModuleGradleTemplate; }
    void setOverrideAndroidAppModuleGradleScriptTemplate(const QString& text) { m_overrideModuleGradleTemplate = text; }
    // The application class base (the app name made a class name) and "<base>Application".
    QString applicationClassBaseName() const;
    QString applicationClassName() const;

    // --- names
    QString classNameForFragment(const TBNNode* fragment) override;
    // The activity writer records each screen's activity class here, in the order screens are written.
    void setActivityClassNameForFragment(const TBNNode* fragment, const QString& className);
    const QList<std::pair<const TBNNode*, QString>>& activityClassNames() const { return m_activityClassNames; }

    // --- screens and their activities (QBTAppExporter_AndroidZaviraScreens.cpp)
    // The screen's class name with its last "Fragment" and what follows replaced by "Activity"; a name
    // without "Fragment" unchanged; null for no screen.
    QString activityClassNameForFragment(const TBNNode* fragment) override;
    QString activityClassNameForWrittenFragment(const TBNNode* fragment) const override;
    // Logs the pair and records it when both are given.
    void fragmentUsesAndroidActivity(const TBNNode* fragment, const QString& activityName) override;
    // The drawer screens (menu screens) that a show-or-hide step of a tap or long press of the screen's
    // elements targets, each once, in the order found.
    QList<TBNNodePtr> collectDrawerMenusTargetedInFragment(const TBNNode* fragment) override;
    // For the first-launch screen a comment marking where its activity's start code goes; null otherwise.
    QString codeForActivityMethodNamed(const QString& methodName, const TBNNode* fragment) override;
    // A QBTFragmentWriter_Android.
    std::unique_ptr<QBTAndroidFragmentWriting> makeAndroidFragmentWriter() override;
    // A QBTActivityWriter_Android.
    std::unique_ptr<QBTAndroidActivityWriting> makeAndroidActivityWriter() override;
    // QBTFragmentWriter_Android's, in this run.
    QString writeClipLayoutDescsCodeForNestedFragment(QBTFragment& stencil, const QList<QBTMobileScreenFormat>& formats,
                                                      QBTClipBaseElement& fragmentContainer,
                                                      const QBTLayoutFramesByScreenFormat& containerLayoutFrames) override;

    // --- registrations (none or empty arguments are ignored)
    void addAndroidGradleProperty(const QString& line);
    // "'com.android.support:support-v13'" is stored with its version.
    void addAndroidGradleCompileDependency(const QString& notation);
    void addAndroidGradleCompileProjectDependency(const QString& projectPath) override;
    void addAndroidGradleClasspathDependency(const QString& entry);
    void addAndroidGradleRepository(const QString& line);
    void addAndroidUtilClassDependency(const QString& className) override;
    void addAndroidManifestPermission(const QString& permission) override;
    void addAndroidManifestFeature(const QString& feature);
    // The first value of a name stays; a later one is logged.
    void addAndroidManifestMetadata(const QString& name, const QString& value) override;
    void addAndroidManifestCustomActivityNamed(const QString& name, const QMap<QString, QString>& attributes);
    // Raw XML inside the manifest's application element; the same text twice is added once.
    void addAndroidManifestCustomApplicationElements(const QString& xml);
    const std::set<QString>& gradleCompileDependencies() const { return m_gradleCompileDependencies; }
    const std::set<QString>& gradleCompileProjectDependencies() const { return m_gradleCompileProjectDependencies; }
    const std::set<QString>& utilClassDependencies() const { return m_utilClassDependencies; }

    // --- values, text attributes and code expressions
    // Android's "#rrggbb" (opaque) or "#aarrggbb"; an invalid colour gives "#00000000".
    static QString androidXmlColor(const ZWColor& color);
    // With `useGlobalColor` the app colour of the type ("@color/base_text" 0, "@color/action" 1,
    // "@color/primary" 2, "@color/secondary_text" 3, else null), otherwise androidXmlColor.
    static QString androidXmlColorForNSColor(const ZWColor& color, bool useGlobalColor, quint64 colorType);
    // A text for the strings file: escapes of tab, line breaks, quotes ("\&quot;", which aapt reads back as a
    // quote), "%", "&", "<", ">", "@", backslash and a leading "?"; null gives "".
    static QString escapeStringForAndroidStringsXML(const QString& text);
    // XML attribute lines of a text view (colour, gravity, size, style, line spacing, shadow). `alignment`:
    // 0 left, 1 right, 2 centre.
    // The text size attribute value of a font size in points: × 0.88 for the system font, × 0.95 for
    // others, × `scale`; in "px", or in "dp" at 160 / (pixelsPerPoint × 72). One decimal.
    static QString androidTextSize(double points, bool isSystemFont, double scale, double pixelsPerPoint, bool inPixels);
    QString writeTextAttributesForTextNode(const VivuTextNode& node, bool isSystemFont, bool useGlobalColor,
                                           quint64 colorType, const ZWShadow* shadow, qint64 alignment,
                                           bool centerVertically);
    QString _writeDataAccessForDataSlotNamed(const QString& slotName) override;
    QString _writeDataAccessForDataSlotsAsMap() override;
    QString _writeDataAccessForDataSheetNamed(const QString& sheetName) override;
    QString _writeSetValueCodeForDataSlotNamed(const QString& slotName, const QString& expression) override;
    QString _writePropertyDeclNamed(const QString& name) override;
    QString localizedStringExpressionForKey(const QString& key, const QString& value) override;
    QString prefixForClipVarName() override { return QStringLiteral("m"); }
    // Whether the innermost screen being written is a stencil (written as a view class).
    bool topmostExportingProjectObjectIsAndroidView() const override;
    // The activity of a screen this run exports to Android, from the names every screen gets before the
    // first one is written (so also for a screen written later); a null text for anything else.
    QString activityClassNameForFragment(const ZWObject* projectObject) override;

    // The statement that loads the sheet through its web service as the application class does
    // ("AppData.loadData_<service>(<path or slot>, AppData.<sheet>);"), or a null text when the run writes
    // no load for it.
    QString webServiceLoadStatementForDataSheet(QBTDataSheetNode& sheet);

    // --- assets and fonts
    // A lower-case resource name: MyButtonImage → my_button_image.
    QString sanitizeAssetName(const QString& name) override;
    void writeImageAsset(const QBTImageAssetDescription& description, const QString& name,
                         const ZWObject* projectObject) override;
    // Into res/raw under the name with the file's extension.
    void writeVideoAssetAtPath(const QString& path, const QString& name, const ZWObject* projectObject) override;
    // Into assets under the file's own name.
    void writeCustomAssetAtPath(const QString& path, const ZWObject* projectObject) override;
    static bool isAndroidStandardFontFamily(const QString& familyName);
    // A standard family, or a font file of kind ttf, otf, dfont or ttc (a collection member gets the
    // new name "<font>.ttf").
    bool canExportFont(const QString& fontName, QString* changeNameTo) const override;
    // Runs the font checker on the file: true when it ran and ended with status 0 (its text in `output`).
    bool _validateFontAtPath(const QString& path, QString* output);
    // The project's nodes are asked once per run (every call for another graph, or outside a run, asks anew).
    QBTAndroidResumePauseWriters resumeAndPauseWritersOfProject(QBTAppPatch& graph) override;

private:
    // run steps
    bool prepareFolders(QBTAppPatch& graph);
    void writeDataSheet(QBTDataSheetNode& sheet);
    void writeAssetFolder(TBNNode& node);
    void nameScreens(QBTAppPatch& graph);
    void writeScreens(QBTAppPatch& graph);
    void writeUtilityClasses();
    void writeUtilClass(const QString& className, const QString& templateName);
    void writeEdgePanel(QBTAppPatch& graph);
    void writeAppDataClass(QBTAppPatch& graph);
    void writeApplicationClass(QBTAppPatch& graph);
    void writeValuesResources();
    void writeAndroidManifestXML(QBTAppPatch& graph);
    void writeFirstLaunchActivity(QBTAppPatch& graph, const QString& slotName);
    void writeLibrariesUsedInProject(QBTAppPatch& graph);
    void writeLibrariesUsedByObject(const ZWObject& object);
    void writeFonts();
    bool extractLibraryProjects();
    void writeGradleFiles();
    bool placeProjectSkeleton();

    // helpers
    QString templateText(const QString& name);
    QString fillPlaceholders(QString text) const;
    QString projectFilePath(const QString& relative) const;
    void writeProjectTextFile(const QString& relative, const QString& text);
    void failRun(int code, const QString& message);
    QString resourcePath(const QString& relative) const;
    QString classNameBase(const QString& name, const void* object) const;
    QBTAppPatch* innermostScreenGraph() const;

    Environment m_environment;
    QBTAppPatch* m_graph = nullptr;

    QString m_packageId;
    QString m_versionCode;
    QString m_versionName;
    QString m_appLicenseKey;
    bool m_createApkExpansionFile = false;
    QString m_appNameInPackageId;
    QString m_applicationClassBase;
    bool m_openGLES20Required = false;
    bool m_applyDeviceScalingToGraphics = false;
    bool m_outputIsRotated90deg = false;
    QString m_overrideProjectGradleTemplate;
    QString m_overrideModuleGradleTemplate;

    // per-run state
    QList<std::pair<const TBNNode*, QString>> m_activityClassNames;
    std::set<QString> m_gradleAdditionalProperties;
    std::set<QString> m_gradleCompileDependencies;
    std::set<QString> m_gradleCompileProjectDependencies;
    std::set<QString> m_gradleClasspathDependencies;
    std::set<QString> m_gradleRepositories;
    std::set<QString> m_utilClassDependencies;
    std::set<QString> m_manifestPermissions;
    std::set<QString> m_manifestFeatures;
    QMap<QString, QString> m_manifestMetadata;
    QMap<QString, QMap<QString, QString>> m_manifestActivities;
    QStringList m_manifestApplicationElements;
    // web-service node → its load method name
    QMap<const TBNNode*, QString> m_webServiceLoadMethods;
    QList<const TBNNode*> m_webServiceLoadOrder;
    TBNNode* m_edgeSatelliteApp = nullptr;
    QString m_edgePanelProviderClassName;
    std::optional<QBTAndroidResumePauseWriters> m_resumePauseWriters; // found in this run's graph
};
