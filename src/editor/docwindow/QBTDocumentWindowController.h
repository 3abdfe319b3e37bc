#pragma once

#include "ZWError.h"
#include "ZWWindowController.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QBTAppExporter;
class QBTDocument;

// The controller of a project window. Until the editor exists it has no window: it carries the
// project's commands that need none, which are the export command and the entry point of batch jobs.
//
// Folder scheme, all under the user's Documents folder (ZWPlatformFolders::documentsPath()):
//
//   <Documents>/<application display name>                       the application folder
//   <application folder>/Exported Projects                      _documentExportPath_combined
//   <application folder>/Works In Progress (Xcode|Android|Tizen)  the work folders of run and open
//
// The export writes into "iOS" and "Android" inside its target folder: the batch job's target path
// when one is given, else "Exported Projects/<the app's display name>". The display name becomes one
// safe folder name first (see exportFolderNameForAppName) and stays inside "Exported Projects".
//
// Every question goes to the current ZWPrompter (a batch run installs a ZWBatchPrompter, which gives
// every question its first, default answer); the folder is revealed through the prompter too.
class QBTDocumentWindowController : public ZWWindowController {
public:
    enum class ExportTarget { IOS, Android };
    // Makes the exporter of one target, configured from the document's export settings. The default
    // makes the real exporters; tests install exporters of their own.
    using ExporterFactory = std::function<std::unique_ptr<QBTAppExporter>(ExportTarget target, const QVariantMap& settings)>;
    using ExportCompletion = std::function<void(const std::optional<ZWError>& error)>;

    explicit QBTDocumentWindowController(QBTDocument& document);
    ~QBTDocumentWindowController() override;

    QBTDocument& projectDocument() const { return m_document; }

    // Installs the exporter factory for every controller (null: the real exporters again).
    static void setExporterFactory(ExporterFactory factory);
    static std::unique_ptr<QBTAppExporter> makeDefaultExporter(ExportTarget target, const QVariantMap& settings);

    // --- folder scheme
    static QString tavrinDocumentsFolderName();
    static QString _tavrinDocumentsPath();
    static QString _documentExportPath_combined();
    static QString _documentWIPExportPath_Xcode();
    static QString _documentWIPExportPath_AndroidZavira();
    static QString _documentWIPExportPath_Tizen();
    // The app's display name as one folder name: "/" and NUL become "_", and a name that starts with
    // "." gets "_" in front, so that no name leaves its folder or hides.
    static QString exportFolderNameForAppName(const QString& appName);
    // The folder an export of this document writes into (batch target path, else "Exported Projects"
    // and the folder name of the app); empty, with `error` filled, when the name cannot stay inside.
    QString exportTargetFolder(bool batchMode, ZWError* error) const;
    // The app's display name as the project's root node has it.
    QString appDisplayName() const;

    // --- the export
    // The Export command: the installed export settings window (QBTExportSetupRunning) with its box of
    // targets, then, after Export, the interactive export. Cancel ends the command. With no window
    // installed, nobody can be asked: the export runs with the stored settings.
    void exportProject();
    // Runs the export of the document with the batch settings; calls `completion` once with no error
    // on success, or with the error.
    void batchOperationExportWithCompletionHandler(const ExportCompletion& completion);
    // The export run. In batch mode nothing is shown and `completion` is always called; after an
    // interactive success the closing alert is shown instead.
    void _exportWithBatchMode(bool batchMode, const ExportCompletion& completion);
    // The app's name has at least 2 characters (601), the default name is confirmed outside batch
    // mode, and the project has a first launch target (603).
    bool _checkForAppPropsBeforeExportWithBatchMode(bool batchMode, ZWError* error);
    // Asks whether the old Android project in `folder` is to be deleted (only when the folder holds
    // something); the first answer deletes it. Only a real folder named "Android" is deleted, never
    // what a link leads to.
    void _checkAndShowAlertForDeletingOldAndroidProjectInDirectory(const QString& folder);
    // Empties the project-level selection (posts the selection notification with empty lists).
    void _clearSelection();

    // --- progress sheet (the window comes with the editor: the state is kept for it)
    void _showProgressSheetWithLabel(const QString& label);
    void _endProgressSheet();
    bool isShowingProgressSheet() const { return m_showingProgressSheet; }
    QString progressSheetLabel() const { return m_progressLabel; }

private:
    QBTDocument& m_document;
    bool m_showingProgressSheet = false;
    bool m_showingXcodeBuildProgressSheet = false;
    QString m_progressLabel;
};
