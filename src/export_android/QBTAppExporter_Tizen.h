#pragma once

#include "QBTAppExporter.h"
#include "QBTTizenScreenExportServices.h"

#include <QHash>
#include <QString>
#include <QStringList>

class QBTAppPatch;
class QBTFragment;
class QBTTextStyleDescriptor;
class QBTTizenWearableSatelliteAppNode;

// Writes a project's Tizen wearable satellite app as a Tizen native project in C for EFL: the app-wide
// source and header, the host-data source and header, the manifest, the accessory services of a companion
// app, the IDE project files, the icon, the fixed project sources of the "tizen_project_files" archive and
// one C file per wearable screen (written by the screen, whose pages this exporter's page writer writes).
// The project files' identifiers are drawn once and kept in the project graph ("tizen" custom data), so
// every export of a project writes the same ".cproject".
//
// One exporter serves one run; the caller may set packageId (with "{{APP_NAME}}" in it) and versionCode,
// runs writeAppPatch and reads warningsDuringWrite. Failures of a screen, of the archive or of file
// operations end the run with false and the first error. Main thread only.
class QBTAppExporter_Tizen : public QBTAppExporter, public QBTTizenScreenExportServices {
    ZW_OBJECT(QBTAppExporter_Tizen, QBTAppExporter)
public:
    struct Environment {
        // Holds "templates/tizen/<name>.txt" and "tizen/tizen_project_files.zip".
        QString resourceFolder;
        // The user's global identifier, part of the default package identifier.
        QString userId;
    };
    // The application's resources and the global user identifier.
    static Environment defaultEnvironment();

    // Errors of kQBTAppExportErrorDomain the run reports.
    enum : int {
        kNoSatelliteAppError = 5401,
        kScreenExportError = 5403,
    };
    // The custom-data name under which the graph keeps the project files' identifiers.
    static QString customDataName() { return QStringLiteral("tizen"); }
    // Bounds of the project files' identifiers.
    static constexpr qint32 kRandomIdLow = 100000;
    static constexpr qint32 kRandomIdHigh = 2147483647;
    // The size of the app icon, in pixels a side.
    static constexpr int kIconSide = 117;

    QBTAppExporter_Tizen();
    ~QBTAppExporter_Tizen() override;

    const Environment& environment() const { return m_environment; }
    // Also makes "<resourceFolder>/templates/tizen" the folder of readCodeTemplate.
    void setEnvironment(Environment environment);

    // --- the run
    bool writeAppPatch(TBNMutablePatch& appPatch, const QString& path, const QList<ZWObjectPtr>& onlyFragments,
                       bool omitAssets, const QString& projectBasePath, ZWError* error) override;

    // --- services of the screens and their page writer
    QString functionNamePrefix() const override { return m_functionNamePrefix; }
    const TBNNode* mainScreenFragment() const override;
    std::unique_ptr<QBTTizenEFLPageWriting> makeTizenEFLPageWriter() override;
    // The screen's generated name (given to every screen before the first is written), or a null text.
    QString classNameForFragment(const TBNNode* fragment) override;
    // The screen's name made an identifier; a name that gives fewer than two characters becomes "screen"
    // and the screen's 1-based position among the graph's screens.
    QString baseNameForFragment(const TBNNode* fragment) const;
    // "enter_screen_<generated name>_cb".
    QString enterScreenFunctionNameForFragment(const TBNNode* fragment);
    // The page being written sets the prefix of its element variables.
    QString prefixForClipVarName() override { return m_currentElemNamePrefix; }
    QString currentElemNamePrefix() const { return m_currentElemNamePrefix; }
    void setCurrentElemNamePrefix(const QString& prefix) { m_currentElemNamePrefix = prefix; }
    // Adds an element variable to the screen's declarations in the app data (in registration order).
    void registerUIElementNamed(const QString& name, const TBNNode* fragment);
    QStringList uiElementNamesForFragment(const TBNNode* fragment) const { return m_uiElementDeclsByFragment.value(fragment); }
    // Copies every variant into "res/images" as "<name>.<the source file's extension>" (variants with one
    // extension end in one file, the last one copied).
    void writeImageAsset(const QBTImageAssetDescription& description, const QString& name,
                         const ZWObject* projectObject) override;

    // Font name, style and size ("%ld", rounded pixels of the wearable format) of an app text style.
    struct TizenFontValues {
        QString fontName;
        QString fontStyle;
        QString fontSize;
    };
    static TizenFontValues tizenValuesFromTextStyle(const QBTTextStyleDescriptor* style);

    // --- properties
    QString packageId() const { return m_packageId; }
    void setPackageId(const QString& packageId) { m_packageId = packageId; }
    QString versionCode() const { return m_versionCode; }
    void setVersionCode(const QString& code) { m_versionCode = code; }
    QString versionName() const { return m_versionName; }
    void setVersionName(const QString& name) { m_versionName = name; }
    QString workspaceProjectName() const { return m_workspaceProjectName; }
    QString companionAppChannelId() const { return m_companionAppChannelId; }
    QString companionAppProfileId() const { return m_companionAppProfileId; }
    // The run sets both from the graph (not retained).
    QBTTizenWearableSatelliteAppNode* satelliteNode() const { return m_satelliteNode; }
    void setSatelliteNode(QBTTizenWearableSatelliteAppNode* node) { m_satelliteNode = node; }
    QBTFragment* satelliteMainWidgetFragment() const { return m_satelliteMainWidgetFragment; }
    void setSatelliteMainWidgetFragment(QBTFragment* screen) { m_satelliteMainWidgetFragment = screen; }
    QString libPath() const { return m_libPath; }
    QString includesPath() const { return m_includesPath; }
    QString resourcesPath() const { return m_resourcesPath; }
    QString imageAssetsPath() const { return m_imageAssetsPath; }
    QString sharedResourcesPath() const { return m_sharedResourcesPath; }
    QString uiElementDeclsCode() const { return m_uiElementDeclsCode; }
    QString uiFunctionDeclsCode() const { return m_uiFunctionDeclsCode; }

private:
    void failRun(int code, const QString& message);
    // The template's text (a null text, and the run failed, when it cannot be read).
    QString templateText(const QString& name);
    // Writes `text` to a path relative to the export folder (folders made as needed).
    void writeProjectTextFile(const QString& relative, const QString& text);
    // Ends the run: false with the first failure kept in the error slot.
    bool finishRun(ZWError* error);
    bool prepareFolders();
    void nameScreens(QBTAppPatch& graph);
    bool writeScreens(QBTAppPatch& graph, ZWError* error);
    bool writeFragment(TBNNode& screen, ZWError* error);
    void writeMainSourceAndHeader(QBTAppPatch& graph);
    void writeIDEProjectFiles(QBTAppPatch& graph);
    void writeManifest();
    void writeIcon(QBTAppPatch& graph);
    void writeProjectFilesFromArchive();
    void writeHostData();
    // The main screen's page count (at least 1).
    qint64 mainScreenPageCount() const;

    Environment m_environment;
    QBTAppPatch* m_graph = nullptr;

    QString m_packageId;
    QString m_workspaceProjectName;
    QString m_versionCode;
    QString m_versionName;
    QString m_functionNamePrefix;
    QString m_currentElemNamePrefix;
    QString m_companionAppChannelId;
    QString m_companionAppProfileId;
    QBTTizenWearableSatelliteAppNode* m_satelliteNode = nullptr;
    QBTFragment* m_satelliteMainWidgetFragment = nullptr;
    QString m_libPath;
    QString m_includesPath;
    QString m_resourcesPath;
    QString m_imageAssetsPath;
    QString m_sharedResourcesPath;
    QHash<const TBNNode*, QStringList> m_uiElementDeclsByFragment;
    QString m_uiElementDeclsCode;
    QString m_uiFunctionDeclsCode;
};
