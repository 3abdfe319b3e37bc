/*
 * Runs a project window: it builds the window, toolbar and panes, follows the attached project
 * document, and routes menu and toolbar commands by selector name. It also moves the splitters
 * between the project-map-only view and the canvas-and-timeline view, and exports the project
 * through exporters made per target. Panes, layout and window are owned here and torn down in a
 * fixed order. Hooks, factories and the store-window shower are process-wide and installed through
 * static setters before use. Document and window notifications reach the controller through
 * observation tokens that it clears before anything they touch goes away.
 */
#include "QBTDocumentWindowController.h"

#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppExporter_Tizen.h"
#include "QBTAppExporter_iOS7.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTApplication.h"
#include "QBTClipBaseElement.h"
#include "QBTClipPlacementChooserWindowController.h"
#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTDocumentController.h"
#include "QBTDocumentPaneLayout.h"
#include "QBTDocumentPanes.h"
#include "QBTDevicePreviewPane.h"
#include "QBTDocumentWindow.h"
#include "QBTElementBoxPane.h"
#include "QBTExportSetupRunning.h"
#include "QBTMainMenu.h"
#include "QBTFragment.h"
#include "QBTIDECommands.h"
#include "QBTProjectNotifications.h"
#include "QBTSequenceFragment.h"
#include "QBTClipContainer.h"
#include "QBTGridContainerClip.h"
#include "QBTNestedLayoutHooks.h"
#include "QBTProjectMapPane.h"
#include "QBTSequencePane.h"
#include "QBTCanvasPane.h"
#include "QBTSheetEditorAccess.h"
#include "QBTStartScreenMaker.h"
#include "QBTTrack.h"
#include "QBTWidgetFragment.h"
#include "VivuPlayer.h"
#include "VivuTiledPatch.h"
#include "ZWFontLookupPass.h"
#include "ZWErrorText.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotification.h"
#include "ZWNotificationCenter.h"
#include "ZWPathConfinement.h"
#include "ZWPlatformFolders.h"
#include "ZWPrompter.h"
#include "ZWPropertyList.h"
#include "ZWRunLoop.h"
#include "ZWXSurfacePool.h"
#include "ZWStringFormat.h"
#include "ZWUserDefaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QAction>
#include <QDateTime>
#include <QSplitter>
#include <QStyle>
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
#include <algorithm>
#include <cmath>

namespace {

// The reminder that the device previews are off: suppressed; when it was last shown (in seconds of
// absolute time, the key of the hint about hiding them).
const QString kQBTDevicePreviewReminderSuppressedKey = QStringLiteral("QBT::didExplainHideDevicePreviews::reminderSuppressed");

// The application's document controller; none where no application runs (tests of the window alone).
QBTDocumentController* applicationDocumentController()
{
    // The cast yields null both when no shared controller exists and when it is of another class,
    // so every caller must check the result before using it.
    return dynamic_cast<QBTDocumentController*>(ZWDocumentController::sharedDocumentController());
}

// Process-wide and empty until setExporterFactory installs one; makeExporter then falls back to
// makeDefaultExporter.
QBTDocumentWindowController::ExporterFactory& exporterFactory()
{
    static QBTDocumentWindowController::ExporterFactory factory;
    return factory;
}

// Plain concatenation with no separator cleanup: "Docs/" and "X" give "Docs//X", so callers pass
// folders without a trailing slash.
QString joined(const QString& folder, const QString& component)
{
    return folder + QLatin1Char('/') + component;
}

// A folder that could not be made, as the system said it: the errno as the code.
ZWError folderError(const ZWError& creation)
{
    // An errno entry that is present is turned into a POSIX-domain error carrying that number as
    // its code; when it is absent, the platform error is returned unchanged.
    const QVariant number = creation.userInfo.value(QStringLiteral("errno"));
    if (!number.isValid())
        return creation;
    return ZWError(kZWPOSIXErrorDomain, number.toInt(), creation.description, creation.userInfo);
}

// Reports failure through ZWError::set with the errno-based error, and every caller treats the
// result as false on failure.
bool makeFolder(const QString& path, ZWError* error)
{
    ZWError creation;
    if (ZWPlatformFolders::createFolder(path, &creation))
        return true;
    return ZWError::set(error, folderError(creation));
}

// A missing key gives an invalid QVariant, whose string is empty, so absent settings reach the
// exporters as empty strings.
QString settingString(const QVariantMap& settings, const QString& key)
{
    return settings.value(key).toString();
}

// Windows set up in this process: the number of the next window's toolbar.
int& windowsSetUp()
{
    // Read and then post-incremented in awakeFromNib, so the first window's toolbar is
    // "toolbar_0", the next "toolbar_1", and so on; closing windows never lowers the count.
    static int count = 0;
    return count;
}

// Hooks, the store shower and the help factory are function-local statics: one set per process,
// shared by every window and empty until a setter fills them.
QBTDocumentWindowController::ToolHooks& toolHooks()
{
    static QBTDocumentWindowController::ToolHooks hooks;
    return hooks;
}

QBTDocumentWindowController::StoreWindowShower& storeWindowShower()
{
    static QBTDocumentWindowController::StoreWindowShower shower;
    return shower;
}

QBTDocumentWindowController::HelpPopUpFactory& helpPopUpFactory()
{
    static QBTDocumentWindowController::HelpPopUpFactory factory;
    return factory;
}

// Not terminating (without an application object, as in tests, the application counts as running).
bool applicationIsRunning()
{
    // With no application object this returns true; otherwise it returns false only once
    // termination has begun, and detachDocument uses it to skip the selection notification.
    const QBTApplication* application = QBTApplication::shared();
    return !application || !application->isTerminating();
}

} // namespace

// The windowless form builds no window, layout or panes, so most methods return early on the
// m_window or m_layout checks, and setDocument only passes the document to the base class.
QBTDocumentWindowController::QBTDocumentWindowController(QBTDocument& document) : m_document(document) {}

QBTDocumentWindowController::QBTDocumentWindowController(QBTDocument& document, WindowedTag) : m_document(document)
{
    // Once per process, before the first window: the icons of the outside applications.
    static bool iconsRegistered = false;
    // The flag is set only when the hook exists. If no hook is installed before the first window,
    // a later window registers the icons once a hook appears.
    if (!iconsRegistered && toolHooks().registerExternalApplicationIcons) {
        iconsRegistered = true;
        toolHooks().registerExternalApplicationIcons();
    }
    m_window = std::make_unique<QBTDocumentWindow>();
    // The layout asks this callback whether a clip is in focus. It reads the document live, so it
    // follows documents that are attached later.
    m_layout = std::make_unique<QBTDocumentPaneLayout>(*m_window, [this] {
        const auto* attached = dynamic_cast<const QBTDocument*>(this->document());
        return attached && attached->clipInFocus();
    });
    m_panes = std::make_unique<QBTDocumentPanes>();
    // The window, layout and panes must exist before this runs, because awakeFromNib builds the
    // toolbar and panes on them.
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
    // Any other kind of document gets no window controller, and the caller receives null.
    auto* project = dynamic_cast<QBTDocument*>(&document);
    if (!project)
        return nullptr;
    // Held in a shared pointer from the start, because weak_from_this is used later in
    // detachDocument and in the mobile-preview callbacks.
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

void QBTDocumentWindowController::setStoreWindowShower(StoreWindowShower shower)
{
    storeWindowShower() = std::move(shower);
}

void QBTDocumentWindowController::showStoreWindow()
{
    // Nothing happens when no shower is installed.
    if (storeWindowShower())
        storeWindowShower()();
}

void QBTDocumentWindowController::toggleSheetEditor()
{
    // The sheet editor is shared across windows; without one the command does nothing.
    if (QBTSheetEditorAccess* sheets = QBTSheetEditorAccess::shared())
        sheets->toggleShown();
}

QBTCanvasPane* QBTDocumentWindowController::canvasPane() const
{
    // Each pane accessor returns null both before the panes exist and in a windowless controller,
    // where m_panes was never made.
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
    // The pointer value identifies this controller in the log lines written by setDocument.
    return ZWFormat(QStringLiteral("<QBTDocumentWindowController: %p>"), static_cast<const void*>(this));
}

// --- the window

QObject* QBTDocumentWindowController::windowObject() const
{
    return m_window.get();
}

void QBTDocumentWindowController::updateWindowTitle()
{
    // The "[*]" placeholder lets Qt show the modified mark from setWindowModified; with no
    // document the title is just that placeholder, and the mark stays off.
    if (!m_window)
        return;
    const ZWDocument* attached = document();
    m_window->setWindowTitle((attached ? attached->displayName() : QString()) + QStringLiteral("[*]"));
    m_window->setWindowModified(attached && attached->isDocumentEdited());
}

bool QBTDocumentWindowController::performAction(const QString& selector, QObject* sender)
{
    // Order matters: direct commands, then the view table, then additions, then block actions, and
    // then pane routing. A false result means the selector is not claimed here, so the caller may
    // route it elsewhere.
    if (selector == QLatin1String("exportProject:")) {
        exportProject();
        return true;
    }
    if (selector == QLatin1String("runInSimulator:")) {
        runInSimulator(sender);
        return true;
    }
    if (selector == QLatin1String("exportToMobilePreview:")) {
        exportToMobilePreview();
        return true;
    }
    if (selector == QLatin1String("publishUsingStoreAgent:")) {
        publishUsingStoreAgent();
        return true;
    }
    if (selector == QLatin1String("showStoreWindow:")) {
        showStoreWindow();
        return true;
    }
    if (selector == QLatin1String("toggleSheetEditor:")) {
        toggleSheetEditor();
        return true;
    }
    // Toolbar items that do nothing.
    if (selector == QLatin1String("showInspector:") || selector == QLatin1String("showTextBlockEditor:"))
        return true;
    if (selector == QLatin1String("openInXcode:")) {
        openInXcode(sender);
        return true;
    }
    if (selector == QLatin1String("openInAndroidZavira:")) {
        openInAndroidZavira(sender);
        return true;
    }
    if (selector == QLatin1String("openInTizenIDE:")) {
        openInTizenIDE(sender);
        return true;
    }
    if (selector == QLatin1String("showLatestHelpPopup:")) {
        showLatestHelpPopUp();
        return true;
    }
    // The view commands.
    using ViewCommand = void (QBTDocumentWindowController::*)(QObject*);
    // Built once on first use and shared by all windows. The members are called on this controller
    // with the sender, so a menu action can update its own check state.
    static const QHash<QString, ViewCommand> viewCommands = {
        {QStringLiteral("toggleDevicePreviews:"), &QBTDocumentWindowController::toggleDevicePreviews},
        {QStringLiteral("toggleCanvasWindowSeparatedAction:"), &QBTDocumentWindowController::toggleCanvasWindowSeparatedAction},
        {QStringLiteral("showOrHideCanvasSplitterAction:"), &QBTDocumentWindowController::showOrHideCanvasSplitterAction},
        {QStringLiteral("showOrHideProjectMapAction:"), &QBTDocumentWindowController::showOrHideProjectMapAction},
    };
    if (const auto command = viewCommands.constFind(selector); command != viewCommands.cend()) {
        (this->*command.value())(sender);
        return true;
    }
    // The commands that add guides, elements and media to the screen in editing.
    using Command = void (QBTDocumentWindowController::*)(QObject*);
    // Same dispatch as the view commands. These add guides, elements and imported media to the
    // screen in editing.
    static const QHash<QString, Command> additions = {
        {QStringLiteral("addScreenGuide:"), &QBTDocumentWindowController::addScreenGuide},
        {QStringLiteral("addScrollTrigger:"), &QBTDocumentWindowController::addScrollTrigger},
        {QStringLiteral("addScriptedClipToFragment:"), &QBTDocumentWindowController::addScriptedClipToFragment},
        {QStringLiteral("addTextBlock:"), &QBTDocumentWindowController::addTextBlock},
        {QStringLiteral("addGraphic:"), &QBTDocumentWindowController::addGraphic},
        {QStringLiteral("importImageOrGraphics:"), &QBTDocumentWindowController::importImageOrGraphics},
        {QStringLiteral("importVectorGraphics:"), &QBTDocumentWindowController::importVectorGraphics},
        {QStringLiteral("importGraphicsAsButton:"), &QBTDocumentWindowController::importGraphicsAsButton},
        {QStringLiteral("importImage:"), &QBTDocumentWindowController::importImage},
        {QStringLiteral("importMovie:"), &QBTDocumentWindowController::importMovie},
        {QStringLiteral("importAudio:"), &QBTDocumentWindowController::importAudio},
    };
    if (const auto command = additions.constFind(selector); command != additions.cend()) {
        (this->*command.value())(sender);
        return true;
    }
    // Selectors that performBlockAction takes stop here, before the pane routing below.
    if (performBlockAction(selector, sender))
        return true;
    // Select All is taken and does nothing: no pane selects everything.
    if (selector == QLatin1String("selectAll:"))
        return true;
    // The editing commands go to the panes in this order; the first that takes one ends it.
    QList<QBTDocumentPane*> panes;
    // The project map sees Duplicate first, so a duplicate with a selection in the map goes there
    // before the canvas gets a chance.
    if (selector == QLatin1String("duplicateSelected:"))
        panes = {projectMapPane(), canvasPane(), sequencePane()};
    else if (selector == QLatin1String("delete:") || selector == QLatin1String("copy:") ||
             selector == QLatin1String("cut:") || selector == QLatin1String("paste:"))
        panes = {canvasPane(), sequencePane()};
    // The screen commands, only while a screen is being edited and the canvas and timeline are shown.
    else if (selector == QLatin1String("mergeSelectedElements:") || selector == QLatin1String("makeDefaultBackgroundShape:") ||
             selector == QLatin1String("nestSelectedElements:") || selector == QLatin1String("nestSelectedElementsAndMakeList:")) {
        const auto* document = dynamic_cast<QBTDocument*>(this->document());
        // The alert also answers the command: it returns true so nothing else handles it.
        if (!document || !document->fragmentInEditing() || (m_layout && m_layout->canvasAndTimelineCollapsed())) {
            _showNoFragmentInEditingAlert();
            return true;
        }
        panes = {canvasPane(), sequencePane()};
    }
    // The canvas's view commands go to the canvas with their sender.
    else if (selector == QLatin1String("setZoomFactorAction:") || selector == QLatin1String("centerCanvasAction:") ||
             selector == QLatin1String("toggleVisibleElementsAction:") || selector == QLatin1String("toggleSnapAction:"))
        panes = {canvasPane()};
    else
        return false;
    // Null panes are skipped. When no pane takes the command it is still reported as handled,
    // because the selector belongs to this window.
    for (QBTDocumentPane* pane : panes) {
        if (pane && pane->handleAction(selector, sender, m_window.get()))
            return true;
    }
    return true;
}

bool QBTDocumentWindowController::windowShouldClose()
{
    // Without a document controller or a document, the window closes without asking. Otherwise the
    // controller's review of unsaved changes decides.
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
    // Deferred to the next turn of the event loop so the close finishes first. The controller is
    // looked up again, because it may be gone by then.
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
    // Show, raise and activate together bring the window to the front and give it keyboard focus.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void QBTDocumentWindowController::awakeFromNib()
{
    if (!m_window)
        return;
    // Hook supplied from outside; the controller only calls it when it is installed.
    if (toolHooks().getXcodeSDKNamesIfNeeded)
        toolHooks().getXcodeSDKNamesIfNeeded();

    QPalette palette = m_window->palette();
    // A light grey, 0.9 in each channel, for the window background.
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    m_window->setPalette(palette);

    // The window's toolbars are numbered in the order the windows are set up.
    m_toolbar = new QToolBar(m_window.get());
    m_toolbar->setObjectName(ZWFormat(QStringLiteral("toolbar_%d"), windowsSetUp()++));
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_window->addToolBar(m_toolbar);
    // Items are added after the toolbar is in the window, so they land in this toolbar.
    addToolbarItems();
    if (QBTMainMenu* menu = QBTMainMenu::installed())
        menu->addMenuBarTo(*m_window);
    // The window asks this before closing, and a false answer keeps it open. windowDidClose runs
    // only after the close has happened.
    m_window->setShouldClose([this] { return windowShouldClose(); });
    QObject::connect(m_window.get(), &QBTDocumentWindow::closed, m_window.get(), [this] { windowDidClose(); });

    // The panes must exist before the detach button and the first render below can be reached
    // through canvasPane.
    _createViewControllersIfNeeded();

    // (Windows are placed by the window system: there is no cascading to turn off.)
    if (QBTCanvasPane* canvas = canvasPane()) {
        if (QAbstractButton* button = canvas->detachAsWindowButton())
            QObject::connect(button, &QAbstractButton::clicked, m_window.get(),
                             [this, button] { toggleCanvasWindowSeparatedAction(button); });
    }
    // A document attached before the window was set up gets its values shown now; later documents
    // go through attachDocument.
    if (document())
        _updateDocValuesInUIAfterLoad();
    // The application's document controller hears first, then the shared sheet editor is pointed
    // back at this window's last sheet.
    QObject::connect(m_window.get(), &QBTDocumentWindow::becameKey, m_window.get(), [this] {
        if (QBTDocumentController* documents = applicationDocumentController())
            documents->windowDidBecomeMain(document());
        windowDidBecomeKey();
    });
    if (QBTCanvasPane* canvas = canvasPane())
        canvas->renderNow();

    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    // Both observations listen to every sender. The handlers then check that the notification came
    // from the shared sheet editor.
    m_windowObservations.push_back(center.observe(kQBTDataSheetEditorDidOpenSheetNotification, nullptr,
                                                  [this](const ZWNotification& note) { sheetEditorDidOpenSheet(note); }));
    m_windowObservations.push_back(center.observe(kQBTDataSheetEditorDidCloseNotification, nullptr,
                                                  [this](const ZWNotification& note) { sheetEditorDidClose(note); }));
}

void QBTDocumentWindowController::_createViewControllersIfNeeded()
{
    // The failure flag makes the alert appear at most once per window. Later attach calls return
    // here and leave the window without panes.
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

    // After a successful make, the project map and every slot used below are assumed to exist,
    // since they are dereferenced without checks.
    QBTProjectMapPane* map = m_panes->projectMap();
    map->setVisibleInTabs(true);
    if (QAbstractButton* button = map->collapseCanvasButton())
        QObject::connect(button, &QAbstractButton::clicked, m_window.get(), [this, button] { showOrHideCanvasSplitterAction(button); });
    if (QAbstractButton* button = map->collapseCanvasButtonLeft())
        QObject::connect(button, &QAbstractButton::clicked, m_window.get(), [this, button] { showOrHideProjectMapAction(button); });

    // The inspector is placed first and its divider set to 0.76 of the span before the other slots
    // are filled.
    m_layout->placeView(QBTDocumentPaneSlot::Inspector, m_panes->inspector()->view());
    m_layout->moveInspectorDividerToFraction(0.76);
    for (QBTDocumentPaneSlot slot : {QBTDocumentPaneSlot::ProjectMap, QBTDocumentPaneSlot::Canvas, QBTDocumentPaneSlot::Sequence,
                                     QBTDocumentPaneSlot::ElementBox, QBTDocumentPaneSlot::DevicePreview})
        m_layout->placeView(slot, m_panes->pane(slot)->view());
    // The saved palette and preview widths are read only after every view has been placed, so the
    // widths apply to real views.
    m_layout->takeSavedPaletteAndPreviewColumnWidth();
    // A new window shows the project map alone.
    m_layout->setCanvasAndTimelineCollapsed(true);
    // The layout follows the dividers of every split view (canvasV's included), and the panes keep
    // their views alive wherever the arrangements put them.
}

// --- the document

void QBTDocumentWindowController::setDocument(ZWDocument* document)
{
    // A windowless controller just records the document, with no panes or observations to update.
    if (!m_window) {
        ZWWindowController::setDocument(document);
        return;
    }
    auto* current = dynamic_cast<QBTDocument*>(this->document());
    // Playback is stopped only when the document is being cleared, before the base class drops it.
    if (!document && current && current->player() && current->player()->isPlaying())
        current->player()->stopPlayback();
    // Read before the base class changes it, so detachDocument runs only when a document was
    // actually attached and not on a repeated null.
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
    // Pane creation is attempted here as well, so a document set before awakeFromNib created the
    // panes still gets them.
    _createViewControllersIfNeeded();
    _updateDocValuesInUIAfterLoad();
    // The help pop-up is made once per controller, on the first attach with a factory installed,
    // and the record of shown topics starts empty with it.
    if (!m_helpPopupCtrl && helpPopUpFactory()) {
        m_helpPopupCtrl = helpPopUpFactory()(*this);
        m_shownHelpTopics.clear();
    }
    // Observations of an earlier document are dropped before new ones are added, so a reattach
    // never leaves two title observers.
    m_documentObservations.clear();
    updateWindowTitle();
    m_documentObservations.push_back(ZWNotificationCenter::defaultCenter().observe(
        kZWDocumentEditedStateDidChangeNotification, &document, [this](const ZWNotification&) { updateWindowTitle(); }));
    // Kept as a plain pointer to compare sheet owners against later, even after the document's
    // notifications stop.
    m_attachedGraph = document.appPatch();
    if (QBTAppPatch* graph = document.appPatch())
        m_documentObservations.push_back(ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentAppPatchWasModifiedNotification, graph, [this](const ZWNotification&) { appPatchWasModified(); }));
}

void QBTDocumentWindowController::detachDocument()
{
    // Read once, so the log and the closing notification agree.
    const bool running = applicationIsRunning();
    ZWLog(QStringLiteral("======== clearing out document: %p, running: %i ======="), static_cast<const void*>(this),
          running ? 1 : 0);
    // Work its panes queued may still reach the controller for a moment.
    if (std::shared_ptr<QBTDocumentWindowController> self = weak_from_this().lock())
        ZWMainQueue::after(0.1, std::move(self), [](QBTDocumentWindowController&) {});
    m_documentObservations.clear();
    if (QBTSheetEditorAccess* sheets = QBTSheetEditorAccess::shared()) {
        const std::shared_ptr<QBTDataSheetNode> sheet = sheets->dataSheet();
        // Only a sheet owned by this project's graph is taken out of the shared editor; a sheet of
        // another window's project stays open.
        if (sheet && m_attachedGraph && sheet->owner() == m_attachedGraph) {
            sheets->setDataSheet(nullptr);
            sheets->close();
        }
    }
    m_focusObservation.reset();
    // A detached canvas window is joined back before the panes give up their views.
    _rejoinSeparatedWindow();
    m_attachedGraph = nullptr;
    m_lastOpenDataSheet.reset();
    // The panes give up the project here, the counterpart of handOver in
    // _updateDocValuesInUIAfterLoad.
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
    // Every pane receives the document and this controller before any screen state is touched.
    m_panes->handOver(*document, *this);
    // For a document not fresh from a template, the first launch screen is laid out at the current
    // story point. A first launch node that is not a screen is skipped.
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
    // Whatever was set above, the document ends with no screen in editing, so the new window opens
    // on the project map alone.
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
    // A sequence screen lays out its sublayers at the current story point; any other screen
    // reapplies its clips to the patch. Both are then laid out for the format in editing.
    if (QBTFragment* fragment = document->fragmentInEditing()) {
        if (auto* sequence = dynamic_cast<QBTSequenceFragment*>(fragment)) {
            sequence->applyCurrentSequencePositionToSublayers(m_currentStorypointInFragment);
            // The marker at position 0 of the page markers track is marked for layout, so it
            // redraws at the next layout pass.
            if (auto* markers = dynamic_cast<QBTTrack*>(sequence->pageMarkersTrack().get())) {
                if (const QBTClipBaseElementPtr marker = markers->clipInEffectAtSequencePosition(0))
                    marker->setNeedsLayout(true);
            }
        } else {
            fragment->applyClipsToPatch();
        }
        fragment->performClipLayoutForFormat(fragment->screenFormatInEditing());
    }
    // Posted even when no screen is in editing, so observers of the focus element hear of every
    // reapplication.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, document);
}

// --- the screen in editing

bool QBTDocumentWindowController::fragmentInEditingShouldChange(QBTFragment*)
{
    auto* document = dynamic_cast<QBTDocument*>(this->document());
    // A change is refused, with an alert, only while a clip is in focus; without a document or a
    // focused clip it is allowed.
    if (!document || !document->clipInFocus())
        return true;
    ZWPrompter::current()->runAlert(ZWAlertStyle::Informational,
                                    QStringLiteral("You are currently editing an element. Please go back to the main "
                                                   "level, then try again."),
                                    QStringLiteral("Click on the Back button to return."), {QStringLiteral("Ok")});
    return false;
}

void QBTDocumentWindowController::fragmentInEditingWillChange()
{
    auto* document = dynamic_cast<QBTDocument*>(this->document());
    QBTFragment* old = document ? document->fragmentInEditing() : nullptr;
    // The screen left behind keeps no render caches and no surfaces.
    if (const std::shared_ptr<VivuTiledPatch> patch = old ? old->tiledPatch() : nullptr) {
        // Caches are invalidated before the pool is purged, so no cached tile refers to a surface
        // that has been released.
        patch->invalidateCaches();
        if (const std::shared_ptr<ZWXSurfacePool> pool = patch->surfacePool())
            pool->purgePool();
    }
    // The preview's share of the column is saved only while it is visible, so the next screen
    // opens with the same split.
    if (m_layout && !m_layout->canvasAndTimelineCollapsed() && !m_layout->devicePreviewHidden())
        m_layout->takeDevicePreviewRatioFromWidths();
}

void QBTDocumentWindowController::fragmentInEditingDidChange()
{
    auto* document = dynamic_cast<QBTDocument*>(this->document());
    if (!document)
        return;
    QBTFragment* fragment = document->fragmentInEditing();
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    // Previews count as off when there are no defaults or the enable key is false; a fixed-size
    // screen further below also turns them off.
    bool previewsOff = !defaults || !defaults->boolForKey(kQBTEnableDevicePreviewsKey);
    if (fragment) {
        const QBTAppPatch* graph = document->appPatch();
        const qint64 appType = graph ? graph->appType() : 0;
        // Any app type other than 0 and 1280 counts as fixed, and a fixed app is always edited in
        // the screen's default format.
        const bool fixedApp = appType != 0 && appType != 1280;
        const bool noOrientation = !fragment->supportsPortraitLayouts() && !fragment->supportsLandscapeLayouts();
        if (noOrientation || fixedApp)
            fragment->setScreenFormatInEditing(fragment->defaultScreenFormat());
        // Applied after the default format above, so for a widget screen its first widget format
        // wins when the list is not empty.
        if (const auto* widget = dynamic_cast<const QBTWidgetFragment*>(fragment)) {
            // A widget screen is edited in its first widget format.
            if (!widget->widgetScreenFormats().isEmpty())
                fragment->setScreenFormatInEditing(widget->widgetScreenFormats().constFirst());
        } else if (noOrientation && !fixedApp) {
            // A screen of one fixed size has no other format to preview.
            previewsOff = true;
        } else if (previewsOff) {
            scheduleDevicePreviewReminderIfDue();
        }
        // Problem lists raise delayed alerts, and the screen's caches are cleared so the canvas
        // renders it anew.
        checkListElementsOfFragment(*fragment);
        if (const std::shared_ptr<VivuTiledPatch> patch = fragment->tiledPatch())
            patch->invalidateCaches();
    }
    if (QBTSequencePane* sequence = sequencePane())
        sequence->setFragment(fragment);
    // Every newly opened screen starts at story point 0.
    m_currentStorypointInFragment = 0;
    if (QBTElementBoxPane* palette = elementBoxPane()) {
        // Widget screens limit the palette; every other screen takes every element.
        qint64 availability = QBTElementAvailabilityAll;
        QString placeholder;
        QVariantList classes;
        // Only widget screens narrow the palette. Any other screen, or none, resets it to every
        // element with no placeholder and no class list.
        if (const auto* widget = dynamic_cast<const QBTWidgetFragment*>(fragment)) {
            availability = widget->elementAvailability();
            classes = widget->supportedElementClasses();
            if (availability == QBTElementAvailabilityTextAndGraphicsOnly)
                placeholder = QStringLiteral("This type of block can't contain elements other than text and graphics.");
            else if (availability == QBTElementAvailabilitySupportedClassesOnly)
                placeholder = ZWFormat(QStringLiteral("%@ only supports a limited number of elements."), widget->kindDisplayName());
        }
        palette->setElementAvailability(availability);
        palette->setElementsUnavailablePlaceholderString(placeholder);
        palette->setSupportedElementClasses(classes);
        palette->setDocument(document);
    }
    if (fragment && m_layout) {
        const bool askForDefaultElements = fragment->askUserAboutDefaultElementsOnOpen();
        // The flag is cleared at once, so the question is asked at most once per screen, even if
        // the delayed prompt below never runs.
        if (askForDefaultElements)
            fragment->setAskUserAboutDefaultElementsOnOpen(false);
        // When the canvas is already shown, the previews and renders update at once. Otherwise the
        // splitters open first and the prompt waits for the panes.
        if (!m_layout->canvasAndTimelineCollapsed()) {
            _hideDevicePreview(previewsOff);
            if (QBTCanvasPane* canvas = canvasPane())
                canvas->enqueueRender();
            if (QBTDevicePreviewPane* previews = devicePreviewPane())
                previews->updateViewForDefaultFormat();
            if (askForDefaultElements)
                _promptForDefaultElements(fragment);
        } else {
            // Opening a screen ends the template state, and its inline help on the map is hidden.
            document->setFreshFromTemplate(false);
            if (QBTProjectMapPane* map = projectMapPane())
                map->setTemplateInlineHelpVisible(false);
            _animateSplittersToShowCanvasAndTimeline();
            // The palette and preview column is shown only when no clip is in focus; the focus
            // observer hides it again for a focused clip.
            if (!document->clipInFocus())
                _showElementBoxAndDevicePreview(true);
            _hideDevicePreview(previewsOff);
            if (askForDefaultElements) {
                // Once the panes have appeared; only while the screen is still the one in editing.
                std::weak_ptr<QBTFragment> opened = fragment->sharedAs<QBTFragment>();
                // After 0.6 s the prompt appears only if the screen still exists and is still the
                // one in editing, so a quick switch to another screen drops it.
                ZWMainQueue::after(0.6, m_window.get(), [this, opened] {
                    const std::shared_ptr<QBTFragment> screen = opened.lock();
                    auto* current = dynamic_cast<QBTDocument*>(this->document());
                    if (screen && current && current->fragmentInEditing() == screen.get())
                        _promptForDefaultElements(screen.get());
                });
            }
        }
    }
    // Runs on every change, including a change to no screen, so the focus notification always
    // follows.
    _applyCurrentStorypointToFragmentInEditing();
}

void QBTDocumentWindowController::scheduleDevicePreviewReminderIfDue()
{
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    // Once the user ticks the suppression box, this returns here for good.
    if (!defaults || defaults->boolForKey(kQBTDevicePreviewReminderSuppressedKey))
        return;
    const double shown = defaults->doubleForKey(kQBTDidExplainHideDevicePreviewsKey);
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000 - double(ZWPropertyList::kReferenceDateOffsetSeconds);
    // A reminder is due only when an earlier time is stored and more than 1800 s have passed.
    // Stored at 1000 and now 2900, the gap is 1900 > 1800, so it fires. A stored value of zero or
    // less never fires.
    if (!(shown > 0 && now - shown > 1800))
        return;
    // The time is stored before the alert is shown, so screens opened within the next 1800 s do
    // not repeat it.
    defaults->setDouble(now, kQBTDidExplainHideDevicePreviewsKey);
    ZWMainQueue::after(0.15, m_window.get(), [] {
        ZWAlert alert;
        alert.style = ZWAlertStyle::Informational;
        alert.messageText = QStringLiteral("Just a reminder...\n");
        alert.informativeText = QStringLiteral("Device previews are currently hidden.\n\nTo show them, look in the View menu.\n");
        alert.buttons = {QStringLiteral("Ok, thanks")};
        alert.showsSuppressionButton = true;
        const ZWAlertResponse response = ZWPrompter::current()->runAlert(alert);
        // The defaults are fetched again inside the delayed call instead of capturing the earlier
        // pointer.
        if (const std::shared_ptr<ZWUserDefaults> current = ZWUserDefaults::standardUserDefaults())
            current->setBool(response.suppressed, kQBTDevicePreviewReminderSuppressedKey);
    });
}

void QBTDocumentWindowController::checkListElementsOfFragment(QBTFragment& fragment)
{
    // Every list element in every clip container is checked. Each faulty list gets its own delayed
    // alert, so two bad lists give two alerts.
    for (const QBTClipContainerPtr& container : fragment.clipContainers()) {
        if (!container)
            continue;
        for (const QBTClipBaseElementPtr& element : container->clipsAndGaps()) {
            const auto list = std::dynamic_pointer_cast<QBTGridContainerClip>(element);
            if (!list)
                continue;
            QString message;
            QString informative;
            QString button;
            // A list with no nested block is reported as empty. A nested block that is not a
            // QBTStencilContentSizing cannot be shown in a list. Any other list passes.
            if (!list->hasNestedFragment()) {
                message = QStringLiteral("List element named \"%@\" is empty.");
                informative = QStringLiteral("To make the list display something, check that it has both an item to "
                                             "display (a nested block) and a data source.");
                button = QStringLiteral("Ok, thanks");
            } else if (!dynamic_cast<const QBTStencilContentSizing*>(list->nestedFragment().get())) {
                message = QStringLiteral("List element named \"%@\" cannot be displayed.");
                informative = QStringLiteral("That list element is currently using a nested block (component) that "
                                             "doesn't work inside a list. Please change it to a different block.");
                button = QStringLiteral("Ok");
            } else {
                continue;
            }
            // The list itself is captured, so its name is read when the alert is shown, 0.3 s
            // later; the alert is tied to the window's lifetime through the after call.
            ZWMainQueue::after(0.3, m_window.get(), [list, message, informative, button] {
                ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, ZWFormat(message, list->name()),
                                                informative, {button});
            });
        }
    }
}

void QBTDocumentWindowController::projectMapClicked()
{
    // Clicking the map collapses the canvas only while the canvas is open.
    if (!m_layout || m_layout->canvasAndTimelineCollapsed())
        return;
    _animateSplittersToShowProjectMapOnly();
}

bool QBTDocumentWindowController::canvasViewControllerShouldRender() const
{
    // Renders go on only while the canvas and timeline are shown; canvasViewControllerDidRender
    // checks this too.
    return m_layout && !m_layout->canvasAndTimelineCollapsed();
}

void QBTDocumentWindowController::actionDidStartInCanvasViewController()
{
    // During a canvas drag or edit, preview renders are held back. A render requested meanwhile is
    // only recorded in m_pendingRender.
    m_inCanvasAction = true;
    m_pendingRender = false;
    QBTDevicePreviewPane* previews = devicePreviewPane();
    if (!previews)
        return;
    previews->dequeueRender();
    auto* document = dynamic_cast<QBTDocument*>(this->document());
    QBTFragment* fragment = document ? document->fragmentInEditing() : nullptr;
    // When the previews last rendered in another format, the screen is switched back to its own
    // editing format before the action changes it.
    if (fragment && previews->lastRenderedScreenFormat() != fragment->screenFormatInEditing())
        fragmentInEditingWasRenderedForPreviews(previews->lastRenderedScreenFormat());
}

void QBTDocumentWindowController::actionDidEndInCanvasViewController()
{
    m_inCanvasAction = false;
    // A render that arrived during the action runs once now; several renders during one action
    // give one refresh.
    if (m_pendingRender) {
        m_pendingRender = false;
        canvasViewControllerDidRender();
    }
}

void QBTDocumentWindowController::canvasViewControllerDidRender()
{
    auto* document = dynamic_cast<QBTDocument*>(this->document());
    QBTDevicePreviewPane* previews = devicePreviewPane();
    // Previews are not refreshed during splitter animation, while the canvas is hidden, while a
    // clip is in focus or while the player is playing.
    if (!document || !previews || inCanvasAnim() || !canvasViewControllerShouldRender() || document->clipInFocus() ||
        (document->player() && document->player()->isPlaying()))
        return;
    if (m_inCanvasAction) {
        m_pendingRender = true;
        return;
    }
    // Outside the default run-loop mode (a mouse drag), this retries every 0.5 s until the mode
    // returns to default.
    if (ZWRunLoop::currentMode() != ZWRunLoopMode::Default) {
        // Tracking the mouse: the previews wait until the drag is over.
        ZWMainQueue::after(0.5, m_window.get(), [this] { canvasViewControllerDidRender(); });
        return;
    }
    QBTCanvasPane* canvas = canvasPane();
    // A single-image widget preview takes the canvas's rendered image directly; every other
    // preview gets the canvas background and a render request.
    if (previews->isSingleImageWidgetPreview()) {
        previews->setWidgetPreviewImage(canvas ? canvas->renderedWidgetPreviewImage() : QImage());
        return;
    }
    previews->setCustomBackgroundTexture(canvas ? canvas->backgroundTextureOverride() : nullptr);
    previews->setCustomBackgroundTextureOffset(canvas ? canvas->backgroundTextureOverrideOffset() : QPointF());
    previews->enqueueRender();
}

void QBTDocumentWindowController::fragmentScreenFormatInEditingDidChangeFrom(QBTMobileScreenFormat previous)
{
    auto* document = dynamic_cast<QBTDocument*>(this->document());
    QBTFragment* fragment = document ? document->fragmentInEditing() : nullptr;
    if (!fragment)
        return;
    // Observers get both formats as unsigned 64-bit values under "newValue" and "oldValue".
    ZWNotificationCenter::defaultCenter().post(kQBTFragmentScreenFormatInEditingDidChangeNotification, fragment,
                                               {{QStringLiteral("newValue"), QVariant::fromValue<quint64>(fragment->screenFormatInEditing())},
                                                {QStringLiteral("oldValue"), QVariant::fromValue<quint64>(previous)}});
    _applyCurrentStorypointToFragmentInEditing();
    if (QBTDevicePreviewPane* previews = devicePreviewPane())
        previews->updateViewForScreenFormatInEditing();
    QBTCanvasPane* canvas = canvasPane();
    // The canvas render is skipped during splitter animation; the reveal handlers render once it
    // ends.
    if (canvas && !inCanvasAnim())
        canvas->enqueueRender();
}

void QBTDocumentWindowController::toggleDevicePreviews(QObject* sender)
{
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    if (!defaults)
        return;
    // The stored value is flipped and the menu item's check mark follows it, so both agree even
    // when the item's own toggle drifted.
    const bool enable = !defaults->boolForKey(kQBTEnableDevicePreviewsKey);
    if (auto* item = qobject_cast<QAction*>(sender))
        item->setChecked(enable);
    defaults->setBool(enable, kQBTEnableDevicePreviewsKey);
    // The preview column changes only while the canvas is shown; a collapsed canvas picks the
    // setting up in fragmentInEditingDidChange.
    if (m_layout && !m_layout->canvasAndTimelineCollapsed())
        _hideDevicePreview(!enable);
    // The canvas renders again, and its render refreshes the previews.
    ZWMainQueue::after(0.3, m_window.get(), [this] {
        if (QBTCanvasPane* canvas = canvasPane())
            canvas->enqueueRender();
    });
}

bool QBTDocumentWindowController::sequenceViewControllerShouldChangeCurrentStorypoint(qint64)
{
    return true;
}

void QBTDocumentWindowController::sequenceViewControllerDidChangeCurrentStorypoint(qint64 index)
{
    // The sequence pane already moved, so only the index is kept and the layout is reapplied.
    m_currentStorypointInFragment = index;
    _applyCurrentStorypointToFragmentInEditing();
}

void QBTDocumentWindowController::setSelectedNodes(const QList<std::shared_ptr<TBNNode>>& nodes)
{
    QBTProjectMapPane* map = projectMapPane();
    if (!map)
        return;
    // The map's selection is replaced, not extended; an empty list leaves nothing selected.
    map->clearSelection();
    for (const std::shared_ptr<TBNNode>& node : nodes)
        map->addNodeToSelection(node);
}

void QBTDocumentWindowController::projectLevelVisualPropertiesWereUpdated()
{
    auto* document = dynamic_cast<QBTDocument*>(this->document());
    if (!document)
        return;
    QVariantList selected;
    // The selection sent holds only the screen in editing, or nothing at all when no screen is in
    // editing.
    if (QBTFragment* fragment = document->fragmentInEditing())
        selected.append(ZWVariant(fragment->sharedAs<QBTFragment>()));
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification, document,
                                               {{QStringLiteral("selectedProjectNodes"), selected}});
}

void QBTDocumentWindowController::fragmentInEditingWasRenderedForPreviews(QBTMobileScreenFormat format)
{
    auto* document = dynamic_cast<QBTDocument*>(this->document());
    QBTFragment* fragment = document ? document->fragmentInEditing() : nullptr;
    // After the previews have laid the screen out in another format, the screen reapplies its own
    // editing format so the canvas shows the right one.
    if (fragment && format != fragment->screenFormatInEditing())
        fragment->applyScreenFormat(fragment->screenFormatInEditing());
}

// --- the inspector host and the sequence editor

void QBTDocumentWindowController::startPickingSessionWithDelegate(QBTPickingSessionDelegate* delegate)
{
    if (QBTCanvasPane* canvas = canvasPane())
        canvas->startPickingSessionWithDelegate(delegate);
}

void QBTDocumentWindowController::endPickingSession()
{
    if (QBTCanvasPane* canvas = canvasPane())
        canvas->endPickingSession();
}

QBTProjectMapSection* QBTDocumentWindowController::focusedProjectMapSection() const
{
    QBTProjectMapPane* map = projectMapPane();
    return map ? map->focusSection() : nullptr;
}

void QBTDocumentWindowController::fragmentLevelLayoutPropertiesWereUpdated()
{
    _applyCurrentStorypointToFragmentInEditing();
    // Setting the same fragment again makes the sequence pane rebuild its tracks from the changed
    // layout.
    if (QBTSequencePane* sequence = sequencePane())
        sequence->setFragment(sequence->fragment());
}

void QBTDocumentWindowController::trackContentsInSequenceDidChange()
{
    fragmentLevelLayoutPropertiesWereUpdated();
}

bool QBTDocumentWindowController::sequenceViewControllerClipContainerWasSelected(const QList<qint64>& storyPointIndexes)
{
    // An empty selection, or one at the current story point, changes nothing. Only the first index
    // of a multiple selection is used, and the result is always true.
    if (storyPointIndexes.isEmpty() || storyPointIndexes.constFirst() == m_currentStorypointInFragment)
        return true;
    const qint64 index = storyPointIndexes.constFirst();
    if (QBTSequencePane* sequence = sequencePane())
        sequence->setCurrentStorypoint(index);
    m_currentStorypointInFragment = index;
    _applyCurrentStorypointToFragmentInEditing();
    return true;
}

void QBTDocumentWindowController::sequenceViewControllerMayNudgeCanvasSelectionBy(const QPointF& offset)
{
    if (QBTCanvasPane* canvas = canvasPane())
        canvas->nudgeSelectionIfMouseInViewByAmount(offset);
}

// --- pane arrangements

namespace {

// The collapse-canvas button shows while a screen is in editing, pointing where the canvas area goes.
void pointCollapseCanvasButton(QAbstractButton* button, bool screenInEditing, QStyle::StandardPixmap arrow)
{
    if (!button)
        return;
    // The button is hidden when no screen is in editing; its icon points left after the canvas
    // collapses and right after it opens.
    button->setHidden(!screenInEditing);
    button->setIcon(QApplication::style()->standardIcon(arrow));
}

} // namespace

bool QBTDocumentWindowController::hasProjectAndCanvasPanes(const QString& method) const
{
    // The top splitter must hold at least the map and the canvas area; with fewer children the
    // view is logged as broken and left alone.
    const QSplitter* top = m_window->projectAndCanvasTopSplitter();
    if (top->count() >= 2)
        return true;
    ZWLog(QStringLiteral("** %s: invalid splitter subviews, should rebuild view: splitter is %@, subviews %@"), method,
          top->objectName(), QString::number(top->count()));
    return false;
}

bool QBTDocumentWindowController::inCanvasAnim() const
{
    return m_layout && m_layout->inCanvasAnim();
}

void QBTDocumentWindowController::_animateSplittersToShowProjectMapOnly()
{
    if (!m_layout)
        return;
    if (!hasProjectAndCanvasPanes(ZW_METHOD_NAME))
        return;
    // Renders stay held back until the flag is cleared below, so the canvas and previews do not
    // draw while their views are hidden.
    m_layout->setInCanvasAnim(true);
    if (QBTCanvasPane* canvas = canvasPane())
        canvas->viewWillHide();
    if (QBTSequencePane* sequence = sequencePane())
        sequence->viewWillHide();
    // A hidden column keeps the width it had.
    if (m_layout->elementBoxAndDevicePreviewShown() && !m_window->elementBoxAndDevPreviewSplitter()->isHidden()) {
        // The palette column's width and the preview's share are saved only while the column is
        // visible, since a hidden column reports no useful width.
        m_layout->setElementBoxAndDevicePreviewW(m_layout->paletteColumnWidth());
        if (!m_layout->devicePreviewHidden())
            m_layout->takeDevicePreviewRatioFromWidths();
    }
    // The saved total width is restored on the next launch through
    // takeSavedPaletteAndPreviewColumnWidth.
    if (const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults())
        defaults->setDouble(m_layout->elementBoxAndDevicePreviewW(), kQBTDocumentWindowElementBoxAndDevicePreviewTotalWidthKey);
    m_layout->hideCanvasAreaViews();
    // Also when the map fills the split view already: the panes are hidden, so the window must know.
    auto* document = dynamic_cast<QBTDocument*>(this->document());
    if (document)
        document->setClipInFocus(nullptr);
    // Focus changes are no longer followed while the canvas is hidden; showing the canvas observes
    // them again.
    m_focusObservation.reset();
    m_layout->setInCanvasAnim(false);
    m_layout->setCanvasAndTimelineCollapsed(true);
    if (QBTProjectMapPane* map = projectMapPane()) {
        pointCollapseCanvasButton(map->collapseCanvasButton(), document && document->fragmentInEditing(),
                                  QStyle::SP_ArrowLeft);
        if (QAbstractButton* left = map->collapseCanvasButtonLeft())
            left->setHidden(true);
    }
}

void QBTDocumentWindowController::_animateSplittersToShowCanvasAndTimeline()
{
    if (!m_layout)
        return;
    QSplitter* top = m_window->projectAndCanvasTopSplitter();
    if (!hasProjectAndCanvasPanes(ZW_METHOD_NAME)) {
        // The alert names the splitter and its child count so a report carries the broken state.
        ZWPrompter::current()->runAlert(
            ZWAlertStyle::Informational, QStringLiteral("Error loading views."),
            ZWFormat(QStringLiteral("Sorry, this is an internal programming error that should never occur. Please restart "
                                    "the application and try again.\n\nCould you please report this error to the "
                                    "developer? We'd like to fix this as soon as possible. The email address is:\n%@\n\n"
                                    "Error context: %@, n %ld"),
                     QBTApplication::shared() ? QBTApplication::shared()->supportEmailAddress() : QString(),
                     top->objectName(), qint64(top->count())),
            {QStringLiteral("Ok")});
        return;
    }
    m_layout->setInCanvasAnim(true);
    // The map takes 19% of the window frame: a 1200 px frame gives lround(228.0) = 228 px.
    const int mapWidth = int(std::lround(0.19 * m_window->frameGeometry().width()));
    // The map may have its target width already: then only the resizing is skipped.
    const bool resize = top->widget(0)->width() != mapWidth || top->widget(1)->isHidden();
    m_layout->showCanvasAreaViews();
    if (resize)
        m_layout->resizeForCanvasAndTimeline(mapWidth);
    QBTSequencePane* sequence = sequencePane();
    QSplitter* tracks = sequence ? sequence->trackSplit() : nullptr;
    // The first track column is fixed at 240 px and the second takes the rest. An 800 px splitter
    // with a 4 px handle gives 240 and 556; too small a splitter gives the second 0.
    const auto sizeTracks = [tracks] {
        if (tracks && tracks->count() >= 2)
            tracks->setSizes({240, std::max(0, tracks->width() - tracks->handleWidth() - 240)});
    };
    if (resize) {
        sizeTracks();
        m_layout->moveCanvasVDividerToColumnWidth();
    }
    m_layout->setInCanvasAnim(false);
    m_layout->setCanvasAndTimelineCollapsed(false);
    // Applied again after the collapsed flag is cleared, so the track split ends at 240 px whether
    // or not the resize ran.
    sizeTracks();
    if (sequence)
        sequence->splitViewDidResizeSubviews();
    auto* document = dynamic_cast<QBTDocument*>(this->document());
    if (QBTProjectMapPane* map = projectMapPane()) {
        pointCollapseCanvasButton(map->collapseCanvasButton(), document && document->fragmentInEditing(),
                                  QStyle::SP_ArrowRight);
        if (QAbstractButton* left = map->collapseCanvasButtonLeft())
            left->setHidden(false);
    }
    if (QBTCanvasPane* canvas = canvasPane())
        canvas->revealAnimationDidFinish();
    if (sequence)
        sequence->revealAnimationDidFinish();
    if (QBTDevicePreviewPane* previews = devicePreviewPane()) {
        previews->revealAnimationDidFinish();
        previews->updateViewForDefaultFormat();
    }
    // While the canvas is shown, a focus change shows or hides the palette and preview column.
    if (document)
        m_focusObservation = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentFocusElementDidChangeNotification, document,
            [this](const ZWNotification&) { documentFocusElementDidChange(); });
}

void QBTDocumentWindowController::_showElementBoxAndDevicePreview(bool show)
{
    if (!m_layout)
        return;
    // Renders are held back only for the duration of the layout change itself.
    m_layout->setInCanvasAnim(true);
    m_layout->showElementBoxAndDevicePreview(show);
    m_layout->setInCanvasAnim(false);
    // The previews are told their reveal ended only when they are actually visible afterwards.
    if (show && !m_layout->devicePreviewHidden()) {
        if (QBTDevicePreviewPane* previews = devicePreviewPane())
            previews->revealAnimationDidFinish();
    }
}

void QBTDocumentWindowController::_hideDevicePreview(bool hide)
{
    if (!m_layout)
        return;
    m_layout->setInCanvasAnim(true);
    // The layout reports whether anything changed; the previews are told only when they have just
    // been shown.
    const bool changed = m_layout->hideDevicePreview(hide);
    m_layout->setInCanvasAnim(false);
    if (changed && !hide) {
        if (QBTDevicePreviewPane* previews = devicePreviewPane())
            previews->revealAnimationDidFinish();
    }
}

void QBTDocumentWindowController::documentFocusElementDidChange()
{
    auto* document = dynamic_cast<QBTDocument*>(this->document());
    if (!m_layout || !document)
        return;
    // A focused clip hides the palette and previews; returning to the screen shows them again.
    _showElementBoxAndDevicePreview(!document->clipInFocus());
    QSplitter* column = m_window->elementBoxAndDevPreviewSplitter();
    const double ratio = m_layout->devicePreviewRatio();
    // The saved split is restored only for a real column, a visible preview and a ratio between
    // 0.1 and 0.95. A 400 px column with ratio 0.25 gives the palette lround(300.0) = 300 px, and
    // the preview gets the rest after the handle.
    if (column->width() > 2 && !m_layout->devicePreviewHidden() && ratio > 0.1 && ratio < 0.95) {
        const int palette = int(std::lround(column->width() * (1 - ratio)));
        column->setSizes({palette, std::max(0, column->width() - column->handleWidth() - palette)});
    }
}

QWidget* QBTDocumentWindowController::separatedCanvasWindow() const
{
    return m_layout ? m_layout->separatedCanvasWindow() : nullptr;
}

void QBTDocumentWindowController::_separateCanvasIntoOwnWindow()
{
    // Without panes there is no canvas to detach.
    if (!m_layout || !canvasPane() || !m_layout->separateCanvasIntoOwnWindow())
        return;
    // The button's title names what a click does next; rejoining sets it back to "Detach".
    if (QBTCanvasPane* canvas = canvasPane(); canvas && canvas->detachAsWindowButton())
        canvas->detachAsWindowButton()->setText(QStringLiteral("Attach"));
}

void QBTDocumentWindowController::_rejoinSeparatedWindow()
{
    // Returns early when the layout reports nothing to rejoin, so the title is left alone.
    if (!m_layout || !m_layout->rejoinSeparatedWindow())
        return;
    if (QBTCanvasPane* canvas = canvasPane(); canvas && canvas->detachAsWindowButton())
        canvas->detachAsWindowButton()->setText(QStringLiteral("Detach"));
}

// --- set-ups of a new project

void QBTDocumentWindowController::configureAsReactComponentPack()
{
    auto* document = dynamic_cast<QBTDocument*>(this->document());
    QBTAppPatch* graph = document ? document->appPatch() : nullptr;
    const std::shared_ptr<QBTAppPatchRootNode> root = graph ? graph->rootNodePtr() : nullptr;
    if (!root)
        return;
    root->setAppDisplayName(QStringLiteral("Untitled Pack"));
    // A copy of the node list is taken first, so deleting nodes does not disturb the loop; only
    // the root survives.
    const QList<TBNNodePtr> nodes = graph->allNodes();
    for (const TBNNodePtr& node : nodes) {
        if (node != root)
            graph->deleteNode(node);
    }
    if (const std::shared_ptr<QBTStartScreenMaker> maker = QBTAppPatch::startScreenMaker()) {
        // The new screen gets default containers, sits at (160, 250) on the map and gets a
        // background shape. It is wired to the root's prime input only when both ends exist.
        if (const QBTProjectNodePtr screen = maker->makeStartScreen(QStringLiteral("Scratch pad"))) {
            maker->makeDefaultClipContainers(*screen);
            screen->setCenterPoint(QPointF(160, 250));
            graph->addNode(screen);
            maker->makeBackgroundShapeWithDefaultColor(*screen);
            maker->applyClipsToPatch(*screen);
            if (root->primeInput() && screen->primeOutput())
                root->primeInput()->connectToOutput(screen->primeOutput());
        }
    } else {
        ZWLog(QStringLiteral("** %s: no start screen maker installed; the pack has no screen"), ZW_METHOD_NAME);
    }
    // The panes are refreshed after the graph has been rebuilt, and the template help is hidden
    // for the pack.
    _updateDocValuesInUIAfterLoad();
    if (QBTProjectMapPane* map = projectMapPane())
        map->setTemplateInlineHelpVisible(false);
}

void QBTDocumentWindowController::configureAsReactProjectWithFixedScreenSize(const QSizeF& size)
{
    auto* document = dynamic_cast<QBTDocument*>(this->document());
    QBTAppPatch* graph = document ? document->appPatch() : nullptr;
    if (!graph)
        return;
    graph->setCustomSizeProject(true);
    std::shared_ptr<QBTFragment> screen;
    // The first fragment in the graph's node order is the one that gets the fixed size; without
    // one the project is only marked custom-size.
    for (const TBNNodePtr& node : graph->allNodes()) {
        if ((screen = std::dynamic_pointer_cast<QBTFragment>(node)))
            break;
    }
    if (!screen)
        return;
    screen->setDisablesStatusBar(true);
    // With no orientation and a fixed format, fragmentInEditingDidChange later edits this screen
    // in its default format and turns its previews off.
    screen->setSupportsPortraitLayouts(false);
    screen->setSupportsLandscapeLayouts(false);
    screen->setDefaultScreenFormat(0x3000);
    screen->setCustomCanvasSize(size);
    // The modified screen travels with the notification so observers can update that node only.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, graph,
                                               {{QStringLiteral("modifiedNode"), ZWVariant(screen)}});
}

// --- the view commands

void QBTDocumentWindowController::toggleCanvasWindowSeparatedAction(QObject*)
{
    // One command both detaches and reattaches, depending on whether a separate canvas window
    // exists.
    if (separatedCanvasWindow())
        _rejoinSeparatedWindow();
    else
        _separateCanvasIntoOwnWindow();
}

bool QBTDocumentWindowController::projectMapWidthCountsAsCollapsed(double width)
{
    // Widths within 1 px of the collapsed width count as collapsed, so kCollapsedProjectMapWidth ±
    // 1 both qualify.
    return std::abs(width - kCollapsedProjectMapWidth) <= 1;
}

bool QBTDocumentWindowController::projectMapIsCollapsed() const
{
    return m_window && m_window->projectAndCanvasTopSplitter()->count() >= 2 &&
           projectMapWidthCountsAsCollapsed(m_window->projectAndCanvasTopSplitter()->widget(0)->width());
}

void QBTDocumentWindowController::showOrHideCanvasSplitterAction(QObject* sender)
{
    if (!m_layout)
        return;
    // A collapsed map comes back first.
    if (projectMapIsCollapsed())
        showOrHideProjectMapAction(sender);
    else if (m_layout->canvasAndTimelineCollapsed())
        _animateSplittersToShowCanvasAndTimeline();
    else
        _animateSplittersToShowProjectMapOnly();
}

void QBTDocumentWindowController::showOrHideProjectMapAction(QObject*)
{
    if (!m_window || !hasProjectAndCanvasPanes(ZW_METHOD_NAME))
        return;
    QSplitter* top = m_window->projectAndCanvasTopSplitter();
    QWidget* map = top->widget(0);
    int mapWidth = 0;
    // A collapsed map reopens at its remembered width when that is wider than the collapsed width,
    // else at the default. An open map records its width and then collapses.
    if (projectMapWidthCountsAsCollapsed(map->width())) {
        mapWidth = m_projectMapW > kCollapsedProjectMapWidth ? int(std::lround(m_projectMapW)) : kExpandedProjectMapDefaultWidth;
        m_projectMapCollapsed = false;
    } else {
        m_projectMapW = map->width();
        mapWidth = kCollapsedProjectMapWidth;
        m_projectMapCollapsed = true;
    }
    // The map may be narrower than its views would like while it is collapsed.
    map->setMinimumWidth(kCollapsedProjectMapWidth);
    // The handle is left out of the room: with 1000 px, a 5 px handle and a map of 228 px, the
    // canvas area gets 767 px.
    const int room = top->width() - top->handleWidth();
    top->setSizes({mapWidth, std::max(0, room - mapWidth)});
}

// --- the shared sheet editor

void QBTDocumentWindowController::forgetLastOpenDataSheetIfGone()
{
    if (!m_lastOpenDataSheet)
        return;
    // A deleted node may keep its owner: only the project's own list of nodes tells.
    const bool inProject = m_attachedGraph && m_lastOpenDataSheet->owner() == m_attachedGraph &&
                           m_attachedGraph->allNodes().contains(TBNNodePtr(m_lastOpenDataSheet));
    if (!inProject)
        m_lastOpenDataSheet.reset();
}

void QBTDocumentWindowController::windowDidBecomeKey()
{
    forgetLastOpenDataSheetIfGone();
    QBTSheetEditorAccess* sheets = QBTSheetEditorAccess::shared();
    // The shared editor switches to this window's sheet only when it is already showing; it is
    // never opened here.
    if (m_lastOpenDataSheet && sheets && sheets->isVisible())
        sheets->setDataSheet(m_lastOpenDataSheet);
}

void QBTDocumentWindowController::sheetEditorDidOpenSheet(const ZWNotification& notification)
{
    QBTSheetEditorAccess* sheets = QBTSheetEditorAccess::shared();
    // Only the shared editor's own notifications count, and only sheets of this window's project
    // are remembered.
    if (!sheets || notification.object() != ZWObjectRef(sheets))
        return;
    auto sheet = ZWObjectFromVariant<QBTDataSheetNode>(notification.userInfo().value(QStringLiteral("dataSheet")));
    if (sheet && m_attachedGraph && sheet->owner() == m_attachedGraph)
        m_lastOpenDataSheet = std::move(sheet);
}

void QBTDocumentWindowController::sheetEditorDidClose(const ZWNotification& notification)
{
    QBTSheetEditorAccess* sheets = QBTSheetEditorAccess::shared();
    // Any close of the shared editor forgets the sheet for this window.
    if (sheets && notification.object() == ZWObjectRef(sheets))
        m_lastOpenDataSheet.reset();
}

void QBTDocumentWindowController::appPatchWasModified()
{
    forgetLastOpenDataSheetIfGone();
}

void QBTDocumentWindowController::setExporterFactory(ExporterFactory factory)
{
    exporterFactory() = std::move(factory);
}

std::unique_ptr<QBTAppExporter> QBTDocumentWindowController::makeExporter(ExportTarget target, const QVariantMap& settings)
{
    // An installed factory replaces the defaults entirely, including for targets it returns null
    // for.
    return exporterFactory() ? exporterFactory()(target, settings) : makeDefaultExporter(target, settings);
}

std::unique_ptr<QBTAppExporter> QBTDocumentWindowController::makeDefaultExporter(ExportTarget target,
                                                                                const QVariantMap& settings)
{
    // The iOS target reads only the bundle id and version. Tizen reads no settings, and any other
    // target gets the Android exporter with its five settings.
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
    // A missing setting reads as false, so no expansion file is created unless it is asked for.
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
    // Every export folder sits inside a folder named after the application, inside the user's
    // Documents folder.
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
    // Each slash, backslash and NUL becomes "_", and a leading dot gets "_" in front: "My/App"
    // gives "My_App", ".hidden" gives "_.hidden". An empty name stays empty.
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
    // Empty when the project has no graph or no root node, which the name check during export
    // refuses.
    return root ? root->appDisplayName() : QString();
}

QString QBTDocumentWindowController::exportTargetFolder(bool batchMode, ZWError* error) const
{
    if (batchMode) {
        const auto* controller = dynamic_cast<const QBTDocumentController*>(m_document.documentController());
        // In batch mode a target path set on the document controller wins, resolved against the
        // current directory and cleaned; otherwise the per-app folder is used.
        if (controller && controller->batchTargetPath())
            return QDir::cleanPath(QDir::current().absoluteFilePath(*controller->batchTargetPath()));
    }
    const QString combined = _documentExportPath_combined();
    const QString name = exportFolderNameForAppName(appDisplayName());
    // Without a name the folder is "Exported Projects" itself; the name check refuses the export.
    if (name.isEmpty())
        return combined;
    // The parent folder is made first so that ZWConfinePath can resolve it; the confined path is
    // the one that gets created later.
    if (!makeFolder(combined, error))
        return QString();
    return ZWConfinePath(combined, name, error);
}

// --- the export

void QBTDocumentWindowController::exportProject()
{
    if (QBTExportSetupRunning* setup = QBTExportSetupRunning::installed()) {
        // A modal result of 0 means the settings window was cancelled, and nothing is exported.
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
    // Names shorter than two characters are refused with code 601. In batch mode no alert is shown
    // and only the error is returned.
    if (name.size() < 2) {
        const QString message = QStringLiteral("The app doesn't have a name.");
        if (!batchMode)
            prompter->runAlert(ZWAlertStyle::Warning, message,
                               QStringLiteral("To export, this app needs to have a name. You can set the name by "
                                              "clicking on the app in the Project view."),
                               {QStringLiteral("Ok")});
        return ZWError::set(error, kQBTDocumentErrorDomain, 601, message);
    }
    // The default-name question is asked only interactively. Answering "No, Cancel" returns false
    // without setting an error, so the export ends quietly.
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
    // The first launch target is required in both modes; without it the check fails with code 603.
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
    // Both callbacks capture by reference and are used only within this call, and finish does
    // nothing when no completion was given.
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

    // Cleared per export, so m_exportWarnings holds only this run's warnings.
    m_exportWarnings.clear();
    // 1. The target folder exists before the checks run.
    ZWError folderFailure;
    const QString target = exportTargetFolder(batchMode, &folderFailure);
    // An empty target means the folder could not be chosen or confined; folderFailure then carries
    // the reason set by exportTargetFolder.
    if (target.isEmpty() || !makeFolder(target, &folderFailure)) {
        report(folderFailure);
        return;
    }

    // 2. The app's name and first launch target.
    ZWError checkError;
    if (!_checkForAppPropsBeforeExportWithBatchMode(batchMode, &checkError)) {
        // A cancelled default-name check leaves checkError null, and the completion then gets no
        // error.
        finish(checkError.isNull() ? std::nullopt : std::optional<ZWError>(checkError));
        return;
    }

    _clearSelection();
    // The sheet is shown before the exporters run; every exit after this point ends it first.
    _showProgressSheetWithLabel(QStringLiteral("Compiling app..."));

    const QVariantMap settings = m_document.exportSettings();
    const bool forIOS = settings.value(kQBTExportSettingExportForIOS).toBool();
    const bool forAndroid = settings.value(kQBTExportSettingExportForAndroid).toBool();
    const ExporterFactory& factory = exporterFactory() ? exporterFactory() : ExporterFactory(&makeDefaultExporter);
    QBTAppPatch* patch = m_document.appPatch();
    std::optional<ZWError> exportError;
    QString iosWarnings, androidWarnings;
    const ZWFontLookupPass fonts; // each format lays out every text again, in the same fonts

    // One target's write: a failure leaves its error, and a write that fails without saying why gets one.
    const auto write = [&](ExportTarget kind, const QString& folder, QString& warnings, const QString& heading) {
        // A null exporter or a null patch counts as a failed write, and a failure without its own
        // error gets code 96 for its target.
        std::unique_ptr<QBTAppExporter> exporter = factory(kind, settings);
        ZWError writeError;
        const bool written = exporter && patch
            && exporter->writeAppPatch(*patch, folder, {}, false, m_document.filePath(), &writeError);
        if (!written) {
            if (writeError.isNull())
                writeError = ZWError(kQBTAppExportErrorDomain, 96,
                                     kind == ExportTarget::IOS ? QStringLiteral("The iOS export failed.")
                                                               : QStringLiteral("The Android export failed."));
            // Both targets write into one slot, so when both fail the Android error is the one
            // reported.
            exportError = writeError;
        }
        if (!exporter)
            return;
        for (const QString& warning : exporter->warningsDuringWrite()) {
            // The heading is added once, before the first warning, so a target without warnings
            // adds nothing to the summary.
            if (warnings.isEmpty())
                warnings += heading;
            warnings += ZWFormat(QStringLiteral("• %@\n"), warning);
            m_exportWarnings.append((kind == ExportTarget::IOS ? QStringLiteral("iOS: ") : QStringLiteral("Android: ")) + warning);
        }
    };

    // Each target writes into its own subfolder of the target folder; a subfolder that cannot be
    // made ends the whole export.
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
        // The old Android folder may be deleted, after asking, before the new one is made and
        // written.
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

    // A write error is reported only after both targets have been tried, so one failure does not
    // stop the other target.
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
    // The second button, "Show in Folder", opens the target folder in the file viewer.
    if (answer == 1)
        prompter->revealInFileViewer(target);
}

void QBTDocumentWindowController::_checkAndShowAlertForDeletingOldAndroidProjectInDirectory(const QString& folder,
                                                                                          const QString& expectedName)
{
    const QFileInfo info(folder);
    // A link is the user's own arrangement: nothing is deleted through it (the export writes where it leads).
    if (info.isSymLink()) {
        ZWLog(QStringLiteral("** %s: '%@' is a link; its files are left in place"), ZW_METHOD_NAME, folder);
        return;
    }
    // Anything that is not a folder, or a folder with no entries (hidden ones counted), needs no
    // question.
    if (!info.isDir()
        || QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty())
        return;
    // Only the folder of the expected name is ever deleted: a path that names anything else (or leaves
    // its parent through a link above it) is not touched.
    ZWError confinement;
    // An empty expected name is always refused, as is any other name, and so is a folder that does
    // not confine to its own parent.
    if (expectedName.isEmpty() || info.fileName() != expectedName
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
    // Only the first button, "Yes, Delete Old Files", deletes; any other answer keeps the files.
    if (answer != 0)
        return;
    ZWLog(QStringLiteral("deleting path: %@"), standardized);
    // Links inside are removed as links: the recursive removal does not descend into them.
    QDir(standardized).removeRecursively();
}

QBTIDECommands& QBTDocumentWindowController::ideCommands()
{
    // Made on first use and kept for the controller's lifetime; every IDE command shares the one
    // instance.
    if (!m_ideCommands)
        m_ideCommands = std::make_unique<QBTIDECommands>(*this);
    return *m_ideCommands;
}

void QBTDocumentWindowController::runInSimulator(QObject*)
{
    ideCommands().runInSimulator();
}

void QBTDocumentWindowController::openInXcode(QObject*)
{
    ideCommands().openInXcode();
}

void QBTDocumentWindowController::openInAndroidZavira(QObject*)
{
    ideCommands().openInAndroidZavira();
}

void QBTDocumentWindowController::openInTizenIDE(QObject*)
{
    ideCommands().openInTizenIDE();
}

void QBTDocumentWindowController::_clearSelection()
{
    // The empty selection carries this controller as sender, so observers can tell the window that
    // cleared it.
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
    // The sheet is built once and reused, its label found by object name on each call; a 0–0 range
    // makes the bar a busy indicator.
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
    // Pending events are processed without user input, so the sheet paints before the export runs
    // on this thread.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QBTDocumentWindowController::_endProgressSheet()
{
    m_showingProgressSheet = false;
    // The build-progress flag is cleared together with the sheet, so no sheet is left marked as
    // showing.
    m_showingXcodeBuildProgressSheet->store(false);
    if (m_progressSheet)
        m_progressSheet->hide();
}
