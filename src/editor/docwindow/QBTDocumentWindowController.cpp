#include "QBTDocumentWindowController.h"

#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppExporter_Tizen.h"
#include "QBTAppExporter_iOS7.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTApplication.h"
#include "QBTClipBaseElement.h"
#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTDocumentController.h"
#include "QBTDocumentPaneLayout.h"
#include "QBTDocumentPanes.h"
#include "QBTDocumentWindow.h"
#include "QBTExportSetupRunning.h"
#include "QBTMainMenu.h"
#include "QBTFragment.h"
#include "QBTProjectNotifications.h"
#include "QBTSequenceFragment.h"
#include "QBTSheetEditorAccess.h"
#include "QBTTrack.h"
#include "VivuPlayer.h"
#include "ZWErrorText.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"
#include "ZWPathConfinement.h"
#include "ZWPlatformFolders.h"
#include "ZWPrompter.h"
#include "ZWStringFormat.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The application's document controller; none where no application runs (tests of the window alone).
QBTDocumentController* applicationDocumentController()
{
    return dynamic_cast<QBTDocumentController*>(ZWDocumentController::sharedDocumentController());
}

QBTDocumentWindowController::ExporterFactory& exporterFactory()
{
    static QBTDocumentWindowController::ExporterFactory factory;
    return factory;
}

QString joined(const QString& folder, const QString& component)
{
    return folder + QLatin1Char('/') + component;
}

// A folder that could not be made, as the system said it: the errno as the code.
ZWError folderError(const ZWError& creation)
{
    const QVariant number = creation.userInfo.value(QStringLiteral("errno"));
    if (!number.isValid())
        return creation;
    return ZWError(kZWPOSIXErrorDomain, number.toInt(), creation.description, creation.userInfo);
}

bool makeFolder(const QString& path, ZWError* error)
{
    ZWError creation;
    if (ZWPlatformFolders::createFolder(path, &creation))
        return true;
    return ZWError::set(error, folderError(creation));
}

QString settingString(const QVariantMap& settings, const QString& key)
{
    return settings.value(key).toString();
}

// Windows set up in this process: the number of the next window's toolbar.
int& windowsSetUp()
{
    static int count = 0;
    return count;
}

QBTDocumentWindowController::ToolHooks& toolHooks()
{
    static QBTDocumentWindowController::ToolHooks hooks;
    return hooks;
}

QBTDocumentWindowController::HelpPopUpFactory& helpPopUpFactory()
{
    static QBTDocumentWindowController::HelpPopUpFactory factory;
    return factory;
}

// Not terminating (without an application object, as in tests, the application counts as running).
bool applicationIsRunning()
{
    const QBTApplication* application = QBTApplication::shared();
    return !application || !application->isTerminating();
}

} // namespace

QBTDocumentWindowController::QBTDocumentWindowController(QBTDocument& document) : m_document(document) {}

QBTDocumentWindowController::QBTDocumentWindowController(QBTDocument& document, WindowedTag) : m_document(document)
{
    // Once per process, before the first window: the icons of the outside applications.
    static bool iconsRegistered = false;
    if (!iconsRegistered && toolHooks().registerExternalApplicationIcons) {
        iconsRegistered = true;
        toolHooks().registerExternalApplicationIcons();
    }
    m_window = std::make_unique<QBTDocumentWindow>();
    m_layout = std::make_unique<QBTDocumentPaneLayout>(*m_window, [this] {
        const auto* attached = dynamic_cast<const QBTDocument*>(this->document());
        return attached && attached->clipInFocus();
    });
    m_panes = std::make_unique<QBTDocumentPanes>();
    awakeFromNib();
}

QBTDocumentWindowController::~QBTDocumentWindowController()
{
    // The panes in their order, then the layout's connections and the window.
    m_documentObservations.clear();
    m_windowObservations.clear();
    m_panes.reset();
    m_layout.reset();
    m_window.reset();
}

std::shared_ptr<ZWWindowController> QBTDocumentWindowController::makeWindowController(ZWDocument& document)
{
    auto* project = dynamic_cast<QBTDocument*>(&document);
    if (!project)
        return nullptr;
    return std::shared_ptr<QBTDocumentWindowController>(new QBTDocumentWindowController(*project, WindowedTag{}));
}

void QBTDocumentWindowController::setToolHooks(ToolHooks hooks)
{
    toolHooks() = std::move(hooks);
}

void QBTDocumentWindowController::setHelpPopUpFactory(HelpPopUpFactory factory)
{
    helpPopUpFactory() = std::move(factory);
}

QBTCanvasPane* QBTDocumentWindowController::canvasPane() const
{
    return m_panes ? m_panes->canvas() : nullptr;
}

QBTSequencePane* QBTDocumentWindowController::sequencePane() const
{
    return m_panes ? m_panes->sequence() : nullptr;
}

QBTProjectMapPane* QBTDocumentWindowController::projectMapPane() const
{
    return m_panes ? m_panes->projectMap() : nullptr;
}

QBTElementBoxPane* QBTDocumentWindowController::elementBoxPane() const
{
    return m_panes ? m_panes->elementBox() : nullptr;
}

QBTDevicePreviewPane* QBTDocumentWindowController::devicePreviewPane() const
{
    return m_panes ? m_panes->devicePreview() : nullptr;
}

QBTInspectorPane* QBTDocumentWindowController::inspectorPane() const
{
    return m_panes ? m_panes->inspector() : nullptr;
}

QBTDocumentPane* QBTDocumentWindowController::pane(QBTDocumentPaneSlot slot) const
{
    return m_panes ? m_panes->pane(slot) : nullptr;
}

QString QBTDocumentWindowController::controllerDescription() const
{
    return ZWFormat(QStringLiteral("<QBTDocumentWindowController: %p>"), static_cast<const void*>(this));
}

// --- the window

QObject* QBTDocumentWindowController::windowObject() const
{
    return m_window.get();
}

void QBTDocumentWindowController::updateWindowTitle()
{
    if (!m_window)
        return;
    const ZWDocument* attached = document();
    m_window->setWindowTitle((attached ? attached->displayName() : QString()) + QStringLiteral("[*]"));
    m_window->setWindowModified(attached && attached->isDocumentEdited());
}

bool QBTDocumentWindowController::performAction(const QString& selector, QObject*)
{
    if (selector == QLatin1String("exportProject:")) {
        exportProject();
        return true;
    }
    return false;
}

bool QBTDocumentWindowController::windowShouldClose()
{
    QBTDocumentController* documents = applicationDocumentController();
    ZWDocument* attached = document();
    return !documents || !attached || documents->reviewChangesBeforeClosing(*attached);
}

void QBTDocumentWindowController::windowDidClose()
{
    QBTDocumentController* documents = applicationDocumentController();
    ZWDocument* attached = document();
    if (!documents || !attached)
        return;
    documents->windowWillClose(attached);
    // Every document the controller opens is owned by a shared pointer.
    const std::weak_ptr<ZWDocument> closing = std::dynamic_pointer_cast<ZWDocument>(attached->weak_from_this().lock());
    QTimer::singleShot(0, QCoreApplication::instance(), [closing] {
        QBTDocumentController* controller = applicationDocumentController();
        if (const ZWDocumentPtr document = closing.lock(); document && controller)
            controller->closeDocument(document);
    });
}

void QBTDocumentWindowController::showWindow()
{
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void QBTDocumentWindowController::awakeFromNib()
{
    if (!m_window)
        return;
    if (toolHooks().getXcodeSDKNamesIfNeeded)
        toolHooks().getXcodeSDKNamesIfNeeded();

    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    m_window->setPalette(palette);

    // Its items come with the toolbar commands; the window's toolbars are numbered in the order the
    // windows are set up.
    m_toolbar = new QToolBar(m_window.get());
    m_toolbar->setObjectName(ZWFormat(QStringLiteral("toolbar_%d"), windowsSetUp()++));
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_window->addToolBar(m_toolbar);
    if (QBTMainMenu* menu = QBTMainMenu::installed())
        menu->addMenuBarTo(*m_window);
    m_window->setShouldClose([this] { return windowShouldClose(); });
    QObject::connect(m_window.get(), &QBTDocumentWindow::closed, m_window.get(), [this] { windowDidClose(); });

    _createViewControllersIfNeeded();

    // (Windows are placed by the window system: there is no cascading to turn off.)
    if (QBTCanvasPane* canvas = canvasPane()) {
        if (QAbstractButton* button = canvas->detachAsWindowButton())
            QObject::connect(button, &QAbstractButton::clicked, m_window.get(),
                             [this, button] { toggleCanvasWindowSeparatedAction(button); });
    }
    if (document())
        _updateDocValuesInUIAfterLoad();
    QObject::connect(m_window.get(), &QBTDocumentWindow::becameKey, m_window.get(), [this] {
        if (QBTDocumentController* documents = applicationDocumentController())
            documents->windowDidBecomeMain(document());
        windowDidBecomeKey();
    });
    if (QBTCanvasPane* canvas = canvasPane())
        canvas->renderNow();

    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    m_windowObservations.push_back(center.observe(kQBTDataSheetEditorDidOpenSheetNotification, nullptr,
                                                  [this](const ZWNotification&) { sheetEditorDidOpenSheet(); }));
    m_windowObservations.push_back(center.observe(kQBTDataSheetEditorDidCloseNotification, nullptr,
                                                  [this](const ZWNotification&) { sheetEditorDidClose(); }));
}

void QBTDocumentWindowController::_createViewControllersIfNeeded()
{
    if (!m_window || m_panes->isMade() || m_paneCreationFailed)
        return;
    ZWError error;
    if (!m_panes->make(&error)) {
        // Shown once: a window whose canvas failed stays without panes.
        m_paneCreationFailed = true;
        ZWLog(QStringLiteral("** %s: exception loading canvas view: %@"), ZW_METHOD_NAME, error.description);
        const QString name = QBTApplication::displayName();
        ZWPrompter::current()->runAlert(
            ZWAlertStyle::Critical,
            QStringLiteral("Canvas UI could not be created. This probably indicates a lack of hardware-accelerated "
                           "graphics capability. Unfortunately the app is unable to proceed.\n"),
            ZWFormat(QStringLiteral("Are you running macOS in a virtual machine (VM)? %@ needs GPU-accelerated graphics, "
                                    "and therefore isn't compatible with a VM that doesn't provide a GPU.\n\nIf you're "
                                    "using a VM, please run %@ on either real hardware or a GPU-enabled VM.\n"),
                     name, name),
            {QStringLiteral("Ok")});
        return;
    }

    QBTProjectMapPane* map = m_panes->projectMap();
    map->setVisibleInTabs(true);
    if (QAbstractButton* button = map->collapseCanvasButton())
        QObject::connect(button, &QAbstractButton::clicked, m_window.get(), [this, button] { showOrHideCanvasSplitterAction(button); });
    if (QAbstractButton* button = map->collapseCanvasButtonLeft())
        QObject::connect(button, &QAbstractButton::clicked, m_window.get(), [this, button] { showOrHideProjectMapAction(button); });

    m_layout->placeView(QBTDocumentPaneSlot::Inspector, m_panes->inspector()->view());
    m_layout->moveInspectorDividerToFraction(0.76);
    for (QBTDocumentPaneSlot slot : {QBTDocumentPaneSlot::ProjectMap, QBTDocumentPaneSlot::Canvas, QBTDocumentPaneSlot::Sequence,
                                     QBTDocumentPaneSlot::ElementBox, QBTDocumentPaneSlot::DevicePreview})
        m_layout->placeView(slot, m_panes->pane(slot)->view());
    m_layout->takeSavedPaletteAndPreviewColumnWidth();
    // A new window shows the project map alone.
    m_layout->setCanvasAndTimelineCollapsed(true);
    // The layout follows the dividers of every split view (canvasV's included), and the panes keep
    // their views alive wherever the arrangements put them.
}

// --- the document

void QBTDocumentWindowController::setDocument(ZWDocument* document)
{
    if (!m_window) {
        ZWWindowController::setDocument(document);
        return;
    }
    auto* current = dynamic_cast<QBTDocument*>(this->document());
    if (!document && current && current->player() && current->player()->isPlaying())
        current->player()->stopPlayback();
    const bool hadDocument = this->document() != nullptr;
    ZWWindowController::setDocument(document);
    ZWLog(QStringLiteral("==== %s, %@, doc is %@"), ZW_METHOD_NAME, controllerDescription(), document);
    if (auto* project = dynamic_cast<QBTDocument*>(document))
        attachDocument(*project);
    else if (!document && hadDocument)
        detachDocument();
}

void QBTDocumentWindowController::attachDocument(QBTDocument& document)
{
    _createViewControllersIfNeeded();
    _updateDocValuesInUIAfterLoad();
    if (!m_helpPopupCtrl && helpPopUpFactory())
        m_helpPopupCtrl = helpPopUpFactory()(*this);
    m_documentObservations.clear();
    updateWindowTitle();
    m_documentObservations.push_back(ZWNotificationCenter::defaultCenter().observe(
        kZWDocumentEditedStateDidChangeNotification, &document, [this](const ZWNotification&) { updateWindowTitle(); }));
    m_attachedGraph = document.appPatch();
    if (QBTAppPatch* graph = document.appPatch())
        m_documentObservations.push_back(ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentAppPatchWasModifiedNotification, graph, [this](const ZWNotification&) { appPatchWasModified(); }));
}

void QBTDocumentWindowController::detachDocument()
{
    const bool running = applicationIsRunning();
    ZWLog(QStringLiteral("======== clearing out document: %p, running: %i ======="), static_cast<const void*>(this),
          running ? 1 : 0);
    // Work its panes queued may still reach the controller for a moment.
    if (std::shared_ptr<QBTDocumentWindowController> self = weak_from_this().lock())
        ZWMainQueue::after(0.1, std::move(self), [](QBTDocumentWindowController&) {});
    m_documentObservations.clear();
    if (QBTSheetEditorAccess* sheets = QBTSheetEditorAccess::shared()) {
        const std::shared_ptr<QBTDataSheetNode> sheet = sheets->dataSheet();
        if (sheet && m_attachedGraph && sheet->owner() == m_attachedGraph) {
            sheets->setDataSheet(nullptr);
            sheets->close();
        }
    }
    m_attachedGraph = nullptr;
    m_panes->takeBack();
    m_helpPopupCtrl.reset();
    // Shared inspectors let go of the old project's selection.
    if (running)
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification, nullptr,
                                                   {{QStringLiteral("sender"), QVariant::fromValue<void*>(this)}});
}

void QBTDocumentWindowController::_updateDocValuesInUIAfterLoad()
{
    auto* document = dynamic_cast<QBTDocument*>(this->document());
    if (!document)
        return;
    m_panes->handOver(*document, *this);
    if (!document->isFreshFromTemplate()) {
        const QBTAppPatch* graph = document->appPatch();
        const QBTAppPatchRootNode* root = graph ? graph->rootNode() : nullptr;
        // A switch is no screen: nothing is laid out for it.
        const TBNNodePtr first = root ? root->firstLaunchFragment() : nullptr;
        if (auto* screen = dynamic_cast<QBTFragment*>(first.get())) {
            document->setFragmentInEditing(screen);
            _applyCurrentStorypointToFragmentInEditing();
        }
    }
    document->setFragmentInEditing(nullptr);
    if (QBTProjectMapPane* map = projectMapPane()) {
        if (QAbstractButton* button = map->collapseCanvasButton())
            button->setHidden(!document->fragmentInEditing());
        if (QAbstractButton* button = map->collapseCanvasButtonLeft())
            button->setHidden(true);
        map->setTemplateInlineHelpVisible(false);
    }
}

void QBTDocumentWindowController::_applyCurrentStorypointToFragmentInEditing()
{
    auto* document = dynamic_cast<QBTDocument*>(this->document());
    if (!document)
        return;
    if (QBTFragment* fragment = document->fragmentInEditing()) {
        if (auto* sequence = dynamic_cast<QBTSequenceFragment*>(fragment)) {
            sequence->applyCurrentSequencePositionToSublayers(m_currentStorypointInFragment);
            if (auto* markers = dynamic_cast<QBTTrack*>(sequence->pageMarkersTrack().get())) {
                if (const QBTClipBaseElementPtr marker = markers->clipInEffectAtSequencePosition(0))
                    marker->setNeedsLayout(true);
            }
        } else {
            fragment->applyClipsToPatch();
        }
        fragment->performClipLayoutForFormat(fragment->screenFormatInEditing());
    }
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, document);
}

// --- entry points of the toolbar, arrangement and routing commands

void QBTDocumentWindowController::toggleCanvasWindowSeparatedAction(QObject*) {}
void QBTDocumentWindowController::showOrHideCanvasSplitterAction(QObject*) {}
void QBTDocumentWindowController::showOrHideProjectMapAction(QObject*) {}
void QBTDocumentWindowController::windowDidBecomeKey() {}
void QBTDocumentWindowController::sheetEditorDidOpenSheet() {}
void QBTDocumentWindowController::sheetEditorDidClose() {}
void QBTDocumentWindowController::appPatchWasModified() {}

void QBTDocumentWindowController::setExporterFactory(ExporterFactory factory)
{
    exporterFactory() = std::move(factory);
}

std::unique_ptr<QBTAppExporter> QBTDocumentWindowController::makeDefaultExporter(ExportTarget target,
                                                                                const QVariantMap& settings)
{
    if (target == ExportTarget::IOS) {
        auto exporter = std::make_unique<QBTAppExporter_iOS7>();
        exporter->setBundleId(settingString(settings, kQBTExportSettingIOSBundleId));
        exporter->setBundleVersion(settingString(settings, kQBTExportSettingIOSBundleVersion));
        return exporter;
    }
    if (target == ExportTarget::Tizen)
        return std::make_unique<QBTAppExporter_Tizen>();
    auto exporter = std::make_unique<QBTAppExporter_AndroidZavira>();
    exporter->setPackageId(settingString(settings, kQBTExportSettingAndroidPackageName));
    exporter->setVersionCode(settingString(settings, kQBTExportSettingAndroidVersionCode));
    exporter->setVersionName(settingString(settings, kQBTExportSettingAndroidVersionName));
    exporter->setCreateApkExpansionFileEnabled(settings.value(kQBTExportSettingAndroidCreateExpansionFile).toBool());
    exporter->setAppLicenseKey(settingString(settings, kQBTExportSettingAndroidAppLicenseKey));
    return exporter;
}

// --- folder scheme

QString QBTDocumentWindowController::tavrinDocumentsFolderName()
{
    return QBTApplication::displayName();
}

QString QBTDocumentWindowController::_tavrinDocumentsPath()
{
    return joined(ZWPlatformFolders::documentsPath(), tavrinDocumentsFolderName());
}

QString QBTDocumentWindowController::_documentExportPath_combined()
{
    return joined(_tavrinDocumentsPath(), QStringLiteral("Exported Projects"));
}

QString QBTDocumentWindowController::_documentWIPExportPath_Xcode()
{
    return joined(_tavrinDocumentsPath(), QStringLiteral("Works In Progress (Xcode)"));
}

QString QBTDocumentWindowController::_documentWIPExportPath_AndroidZavira()
{
    return joined(_tavrinDocumentsPath(), QStringLiteral("Works In Progress (Android)"));
}

QString QBTDocumentWindowController::_documentWIPExportPath_Tizen()
{
    return joined(_tavrinDocumentsPath(), QStringLiteral("Works In Progress (Tizen)"));
}

QString QBTDocumentWindowController::exportFolderNameForAppName(const QString& appName)
{
    QString name = appName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    name.replace(QChar(u'\0'), QLatin1Char('_'));
    if (name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    return name;
}

QString QBTDocumentWindowController::appDisplayName() const
{
    const QBTAppPatch* patch = m_document.appPatch();
    const QBTAppPatchRootNode* root = patch ? patch->rootNode() : nullptr;
    return root ? root->appDisplayName() : QString();
}

QString QBTDocumentWindowController::exportTargetFolder(bool batchMode, ZWError* error) const
{
    if (batchMode) {
        const auto* controller = dynamic_cast<const QBTDocumentController*>(m_document.documentController());
        if (controller && controller->batchTargetPath())
            return QDir::cleanPath(QDir::current().absoluteFilePath(*controller->batchTargetPath()));
    }
    const QString combined = _documentExportPath_combined();
    const QString name = exportFolderNameForAppName(appDisplayName());
    // Without a name the folder is "Exported Projects" itself; the name check refuses the export.
    if (name.isEmpty())
        return combined;
    if (!makeFolder(combined, error))
        return QString();
    return ZWConfinePath(combined, name, error);
}

// --- the export

void QBTDocumentWindowController::exportProject()
{
    if (QBTExportSetupRunning* setup = QBTExportSetupRunning::installed()) {
        if (setup->runModal(m_document, true, m_window.get()) == 0)
            return;
    } else {
        ZWLog(QStringLiteral("** %s: no export settings window; exporting with the stored settings"), ZW_METHOD_NAME);
    }
    _exportWithBatchMode(false, {});
}

void QBTDocumentWindowController::batchOperationExportWithCompletionHandler(const ExportCompletion& completion)
{
    _exportWithBatchMode(true, completion);
}

bool QBTDocumentWindowController::_checkForAppPropsBeforeExportWithBatchMode(bool batchMode, ZWError* error)
{
    const std::shared_ptr<ZWPrompter> prompter = ZWPrompter::current();
    const QString name = appDisplayName();
    if (name.size() < 2) {
        const QString message = QStringLiteral("The app doesn't have a name.");
        if (!batchMode)
            prompter->runAlert(ZWAlertStyle::Warning, message,
                               QStringLiteral("To export, this app needs to have a name. You can set the name by "
                                              "clicking on the app in the Project view."),
                               {QStringLiteral("Ok")});
        return ZWError::set(error, kQBTDocumentErrorDomain, 601, message);
    }
    if (!batchMode && name == QBTAppPatchRootNode::defaultAppNameForNewProject()) {
        const int answer = prompter->runAlert(
            ZWAlertStyle::Informational, QStringLiteral("This app has the default name. Are you sure you want to export?"),
            ZWFormat(QStringLiteral("Your app will be exported as \"%@\". You may want to change this to a more "
                                    "personalized name.\n\nTo edit the name, click on the app block in the Project "
                                    "Map view and look in the Info view."),
                     name),
            {QStringLiteral("Yes, Export"), QStringLiteral("No, Cancel")});
        if (answer != 0)
            return false;
    }
    const QBTAppPatch* patch = m_document.appPatch();
    const QBTAppPatchRootNode* root = patch ? patch->rootNode() : nullptr;
    if (root && root->firstLaunchFragment())
        return true;
    const QString message = QStringLiteral("The app doesn't have a first launch target.");
    if (!batchMode)
        prompter->runAlert(ZWAlertStyle::Warning, message,
                           QStringLiteral("Your app needs to start somewhere. Currently there is nothing set as the "
                                          "\"first launch\" target, so the app can't do anything.\n\nCreate a screen "
                                          "and set it as the first launch target, then try again."),
                           {QStringLiteral("Ok")});
    return ZWError::set(error, kQBTDocumentErrorDomain, 603, message);
}

void QBTDocumentWindowController::_exportWithBatchMode(bool batchMode, const ExportCompletion& completion)
{
    const std::shared_ptr<ZWPrompter> prompter = ZWPrompter::current();
    const auto finish = [&](const std::optional<ZWError>& error) {
        if (completion)
            completion(error);
    };
    const auto report = [&](const ZWError& error) {
        QBTLog(QStringLiteral("** could not export: %@"), ZWErrorLogText(error));
        if (!batchMode)
            prompter->presentError(error);
        finish(error);
    };

    m_exportWarnings.clear();
    // 1. The target folder exists before the checks run.
    ZWError folderFailure;
    const QString target = exportTargetFolder(batchMode, &folderFailure);
    if (target.isEmpty() || !makeFolder(target, &folderFailure)) {
        report(folderFailure);
        return;
    }

    // 2. The app's name and first launch target.
    ZWError checkError;
    if (!_checkForAppPropsBeforeExportWithBatchMode(batchMode, &checkError)) {
        finish(checkError.isNull() ? std::nullopt : std::optional<ZWError>(checkError));
        return;
    }

    _clearSelection();
    _showProgressSheetWithLabel(QStringLiteral("Compiling app..."));

    const QVariantMap settings = m_document.exportSettings();
    const bool forIOS = settings.value(kQBTExportSettingExportForIOS).toBool();
    const bool forAndroid = settings.value(kQBTExportSettingExportForAndroid).toBool();
    const ExporterFactory& factory = exporterFactory() ? exporterFactory() : ExporterFactory(&makeDefaultExporter);
    QBTAppPatch* patch = m_document.appPatch();
    std::optional<ZWError> exportError;
    QString iosWarnings, androidWarnings;

    // One target's write: a failure leaves its error, and a write that fails without saying why gets one.
    const auto write = [&](ExportTarget kind, const QString& folder, QString& warnings, const QString& heading) {
        std::unique_ptr<QBTAppExporter> exporter = factory(kind, settings);
        ZWError writeError;
        const bool written = exporter && patch
            && exporter->writeAppPatch(*patch, folder, {}, false, m_document.filePath(), &writeError);
        if (!written) {
            if (writeError.isNull())
                writeError = ZWError(kQBTAppExportErrorDomain, 96,
                                     kind == ExportTarget::IOS ? QStringLiteral("The iOS export failed.")
                                                               : QStringLiteral("The Android export failed."));
            exportError = writeError;
        }
        if (!exporter)
            return;
        for (const QString& warning : exporter->warningsDuringWrite()) {
            if (warnings.isEmpty())
                warnings += heading;
            warnings += ZWFormat(QStringLiteral("• %@\n"), warning);
            m_exportWarnings.append((kind == ExportTarget::IOS ? QStringLiteral("iOS: ") : QStringLiteral("Android: ")) + warning);
        }
    };

    if (forIOS) {
        const QString folder = joined(target, QStringLiteral("iOS"));
        ZWError error;
        if (!makeFolder(folder, &error)) {
            _endProgressSheet();
            report(error);
            return;
        }
        write(ExportTarget::IOS, folder, iosWarnings, QStringLiteral("During iOS export:"));
    }

    if (forAndroid) {
        const QString folder = joined(target, QStringLiteral("Android"));
        _checkAndShowAlertForDeletingOldAndroidProjectInDirectory(folder);
        ZWError error;
        if (!makeFolder(folder, &error)) {
            _endProgressSheet();
            report(error);
            return;
        }
        QBTLog(QStringLiteral("%s -- export settings package id: '%@'"), ZW_METHOD_NAME,
               settingString(settings, kQBTExportSettingAndroidPackageName));
        write(ExportTarget::Android, folder, androidWarnings, QStringLiteral("During Android export:"));
    }

    _endProgressSheet();

    if (exportError) {
        QBTLog(QStringLiteral("** exporter failed: %@"), ZWErrorLogText(*exportError));
        if (!batchMode)
            prompter->presentError(*exportError);
        finish(exportError);
        return;
    }
    if (batchMode) {
        // A job that writes nothing has not done what it was asked.
        if (!forIOS && !forAndroid) {
            finish(ZWError(kQBTDocumentErrorDomain, 94,
                           QStringLiteral("The project's export settings choose no target: nothing was exported.")));
            return;
        }
        finish(std::nullopt);
        return;
    }

    const QString warnings = iosWarnings.isEmpty() && androidWarnings.isEmpty()
        ? QString()
        : ZWFormat(QStringLiteral(" However some warnings occurred:\n%@%@"), iosWarnings, androidWarnings);
    const int answer = prompter->runAlert(
        ZWAlertStyle::Informational, QStringLiteral("Success!"),
        ZWFormat(QStringLiteral("This project was exported to:\n\n\"%@ / %@\"\n\nin your Documents folder.%@"),
                 tavrinDocumentsFolderName(), QFileInfo(target).fileName(), warnings),
        {QStringLiteral("Ok"), QStringLiteral("Show in Folder")});
    if (answer == 1)
        prompter->revealInFileViewer(target);
}

void QBTDocumentWindowController::_checkAndShowAlertForDeletingOldAndroidProjectInDirectory(const QString& folder)
{
    const QFileInfo info(folder);
    // A link is the user's own arrangement: nothing is deleted through it (the export writes where it leads).
    if (info.isSymLink()) {
        ZWLog(QStringLiteral("** %s: '%@' is a link; its files are left in place"), ZW_METHOD_NAME, folder);
        return;
    }
    if (!info.isDir()
        || QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty())
        return;
    // Only the folder named "Android" of the target is ever deleted: a path that names anything else
    // (or leaves the target through a link above it) is not touched.
    ZWError confinement;
    if (info.fileName() != QLatin1String("Android")
        || ZWConfinePath(info.absolutePath(), info.fileName(), &confinement).isEmpty()) {
        ZWLog(QStringLiteral("** %s: won't delete '%@': %@"), ZW_METHOD_NAME, folder, confinement.description);
        return;
    }
    const QString standardized = QDir::cleanPath(info.absoluteFilePath());
    const int answer = ZWPrompter::current()->runAlert(
        ZWAlertStyle::Informational,
        QStringLiteral("This project has already been exported to Android Zavira. Unless the old files are deleted now, "
                       "there may be conflicts with your new changes. Should we delete the old files?"),
        ZWFormat(QStringLiteral("\nIt's recommended that you delete the old files, because they may contain data that's "
                                "not meant to be included in the project and will cause errors in Android Zavira.\n\n"
                                "However if you have made any changes to the exported code, deleting the files will "
                                "destroy those changes! In that case you should back up first.\n\nThe folder is:\n  %@\n"),
                 standardized),
        {QStringLiteral("Yes, Delete Old Files"), QStringLiteral("No, Don't Delete (Leave Old Files in Place)")});
    if (answer != 0)
        return;
    ZWLog(QStringLiteral("deleting path: %@"), standardized);
    // Links inside are removed as links: the recursive removal does not descend into them.
    QDir(standardized).removeRecursively();
}

void QBTDocumentWindowController::_clearSelection()
{
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification, &m_document,
                                               {{QStringLiteral("selectedProjectNodes"), QVariantList()},
                                                {QStringLiteral("selectedClips"), QVariantList()},
                                                {QStringLiteral("sender"), QVariant::fromValue<void*>(this)}});
}

void QBTDocumentWindowController::_showProgressSheetWithLabel(const QString& label)
{
    m_progressLabel = label;
    m_showingProgressSheet = true;
    if (!m_window)
        return;
    if (!m_progressSheet) {
        m_progressSheet = new QDialog(m_window.get());
        m_progressSheet->setObjectName(QStringLiteral("progressSheet"));
        m_progressSheet->setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(m_progressSheet);
        auto* text = new QLabel(m_progressSheet);
        text->setObjectName(QStringLiteral("progressLabel"));
        auto* bar = new QProgressBar(m_progressSheet);
        bar->setObjectName(QStringLiteral("progressIndicator"));
        bar->setRange(0, 0); // busy
        bar->setTextVisible(false);
        layout->addWidget(text);
        layout->addWidget(bar);
    }
    m_progressSheet->findChild<QLabel*>(QStringLiteral("progressLabel"))->setText(label);
    m_progressSheet->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QBTDocumentWindowController::_endProgressSheet()
{
    m_showingProgressSheet = false;
    m_showingXcodeBuildProgressSheet = false;
    if (m_progressSheet)
        m_progressSheet->hide();
}
