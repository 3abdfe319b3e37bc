#pragma once

#include "QBTCanvasViewControllerDelegate.h"
#include "QBTClipPlacementChooserDelegate.h"
#include "QBTCreateDataSlotPromptWindowController.h"
#include "QBTCreatePropertyPromptWindowController.h"
#include "QBTDevicePreviewViewControllerDelegate.h"
#include "QBTDocumentPane.h"
#include "QBTMobileScreenFormat.h"
#include "QBTProjectGraphViewDelegate.h"
#include "QBTSatelliteAppExporting.h"
#include "QBTSequenceViewControllerDelegate.h"
#include "QBTTemplatePickerViewController.h"
#include "ZWError.h"
#include "ZWNotificationToken.h"
#include "ZWWindowController.h"

#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QBTAppExporter;
class QBTIDECommands;
class QBTCanvasPane;
class QBTClipContainer;
class QBTClipPlacementChooserWindowController;
class QBTMovieImporting;
class QBTDevicePreviewPane;
class QBTDataSheetNode;
class QBTDataSlotNode;
class QBTDocument;
class QBTDocumentPaneLayout;
class QBTDocumentPanes;
class QBTDocumentWindow;
class QBTElementBoxPane;
class QBTFragment;
class QBTInspectorPane;
class QBTPickingSessionDelegate;
class QBTProjectMapSection;
class QBTProjectMapPane;
class QBTSequencePane;
class QBTScriptedPlugin;
class QDialog;
class QObject;
class TBNMutablePatch;
class TBNNode;
class QToolBar;
class QBTClipBaseElement;
class QAction;
class QImage;
class QWidget;
class ZWClassInfo;
class ZWNotification;
class ZWObject;

// The toolbar's system items, by their identifiers.
extern const QString kQBTToolbarFlexibleSpaceItemIdentifier;    // "QBTToolbarFlexibleSpaceItem"
extern const QString kQBTToolbarSpaceItemIdentifier;            // "QBTToolbarSpaceItem"
extern const QString kQBTToolbarSeparatorItemIdentifier;        // "QBTToolbarSeparatorItem"
extern const QString kQBTToolbarShowColorsItemIdentifier;       // "QBTToolbarShowColorsItem"
extern const QString kQBTToolbarCustomizeToolbarItemIdentifier; // "QBTToolbarCustomizeToolbarItem"

// The controller of a project window. It comes in two forms:
//   - windowed (makeWindowController, the editor's window-controller factory): a QBTDocumentWindow
//     whose split views hold the six editor panes (QBTDocumentPanes, laid out by
//     QBTDocumentPaneLayout), set up when the controller is made and handed the document when the
//     document attaches it;
//   - windowless (the constructor alone, batch runs): no window and no panes; it only records its
//     document and carries the commands that need no window, the export command and batch jobs.
//
// Attaching a document (setDocument with a document) hands it to the panes and opens the window on
// the project map alone; detaching (setDocument with none) takes it back from the panes, posts an empty
// project-level selection with no object, and keeps the controller alive 0.1 s longer on the main
// queue (when a shared_ptr owns it), so that work queued by its panes still finds it.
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
//
// The window reports becoming the main window and closing to the application's document controller
// (QBTDocumentController); closing it asks that controller whether the document may close, and after
// it closed the document closes too (its windows go once the close event has returned).
class QBTDocumentWindowController : public ZWWindowController,
                                    public QBTCanvasViewControllerDelegate,
                                    public QBTProjectGraphViewDelegate,
                                    public QBTCreateDataSlotPromptDelegate,
                                    public QBTCreatePropertyPromptDelegate,
                                    public QBTDevicePreviewViewControllerDelegate,
                                    public QBTSequenceViewControllerDelegate,
                                    public QBTClipPlacementChooserDelegate,
                                    public QBTTemplatePickerDelegate,
                                    public QBTSatelliteAppExporting,
                                    public std::enable_shared_from_this<QBTDocumentWindowController> {
public:
    // Tizen: the wearable satellite app, written by the command that opens the project in the Tizen IDE.
    enum class ExportTarget { IOS, Android, Tizen };
    // Makes the exporter of one target, configured from the document's export settings (the Tizen exporter
    // takes none). The default makes the real exporters; tests install exporters of their own.
    using ExporterFactory = std::function<std::unique_ptr<QBTAppExporter>(ExportTarget target, const QVariantMap& settings)>;
    using ExportCompletion = std::function<void(const std::optional<ZWError>& error)>;

    // The windowless form.
    explicit QBTDocumentWindowController(QBTDocument& document);
    ~QBTDocumentWindowController() override;

    // The editor's window-controller factory (ZWDocument::setWindowControllerFactory): a windowed
    // controller for a project document, none for any other document.
    static std::shared_ptr<ZWWindowController> makeWindowController(ZWDocument& document);

    QBTDocument& projectDocument() const { return m_document; }

    // --- the window (all null in the windowless form)
    QBTDocumentWindow* window() const { return m_window.get(); }
    QObject* windowObject() const override;
    QToolBar* toolbar() const { return m_toolbar; }
    QBTDocumentPaneLayout* paneLayout() const { return m_layout.get(); }
    QBTCanvasPane* canvasPane() const;
    QBTSequencePane* sequencePane() const;
    QBTProjectMapPane* projectMapPane() const;
    QBTElementBoxPane* elementBoxPane() const;
    QBTDevicePreviewPane* devicePreviewPane() const;
    QBTInspectorPane* inspectorPane() const;
    QBTDocumentPane* pane(QBTDocumentPaneSlot slot) const;
    // The current page of the screen in editing.
    qint64 currentStorypointInFragment() const { return m_currentStorypointInFragment; }

    // What the window asks, when it is set up, of the simulator and IDE commands, which come later:
    // their icons once per process, and the simulator's SDK names (determined once). Unset: nothing.
    struct ToolHooks {
        std::function<void()> registerExternalApplicationIcons;
        std::function<void()> getXcodeSDKNamesIfNeeded;
    };
    static void setToolHooks(ToolHooks hooks);
    // Makes the help pop-up controller of a window when a document is attached (the help pop-up
    // installs it; unset: none).
    using HelpPopUpFactory = std::function<std::unique_ptr<QObject>(QBTDocumentWindowController& controller)>;
    static void setHelpPopUpFactory(HelpPopUpFactory factory);
    QObject* helpPopUpController() const { return m_helpPopupCtrl.get(); }
    // Fills the help bubble from a topic's texts and shows it 0.3 s later: only once per window when
    // asked, never while help bubbles are turned off ("Vivu::ShowPopUpHelp"). The first two topics of a
    // window show the mini message. The latest topic is kept in every case.
    void showHelpForTopic(const QString& topic, bool onlyOnce);
    void showLatestHelpPopUp();
    // Publishing through the store agent is going away: the user is told so.
    void publishUsingStoreAgent();
    // Shows the application's plug-in store window (through the shower the application installs; unset:
    // nothing), and shows or orders out the shared sheet editor (none installed: nothing).
    using StoreWindowShower = std::function<void()>;
    static void setStoreWindowShower(StoreWindowShower shower);
    void showStoreWindow();
    void toggleSheetEditor();
    // Obtains a cloud preview session for the project unless it has one; a failure is logged and shown.
    void exportToMobilePreview();
    void _doTavrinCloudWebExportAsPreview(bool asPreview);
    std::optional<QString> latestHelpTopic() const { return m_latestHelpTopic; }
    bool hasShownHelpTopic(const QString& topic) const { return m_shownHelpTopics.contains(topic); }

    // Attaches (a document) or detaches (none) the project. The windowless form only records it.
    void setDocument(ZWDocument* document) override;
    void showWindow() override;
    // The window's title: the document's display name, marked while the document is edited.
    void updateWindowTitle();

    // A command of the main menu for the key window ("exportProject:", "copy:", …); answers whether
    // it was taken. The window takes the export and the editing commands: "selectAll:" does nothing;
    // "duplicateSelected:" is offered to the project map, the canvas and the sequence editor, and
    // "delete:", "copy:", "cut:" and "paste:" to the canvas and the sequence editor, in that order,
    // until a pane takes it; so are "mergeSelectedElements:" and "makeDefaultBackgroundShape:", but only
    // while a screen is being edited and the canvas and timeline are not collapsed.
    bool performAction(const QString& selector, QObject* sender);

    // --- set-up of the window and its panes
    // Sets the window up once it exists: background, toolbar "toolbar_<n>" (n counts the windows of
    // the process from 0), the panes, their connections, and the observations.
    void awakeFromNib();
    // Makes the panes and places them, once. When the canvas cannot be made, the critical alert is
    // shown (once per window) and no pane is made.
    void _createViewControllersIfNeeded();
    // Hands the document to the panes, lays the first launch screen out (unless the document is fresh
    // from a template, and unless that target is a switch), then leaves no screen in editing: the
    // window opens on the project map alone.
    void _updateDocValuesInUIAfterLoad();
    // Lays the screen in editing out at the current page in its edited format and posts the focus
    // notification (also with no screen in editing).
    void _applyCurrentStorypointToFragmentInEditing();

    // --- the screen in editing. A pane that changes it asks first (an element in focus refuses, with an
    // alert), then announces the change, sets the document's screen and reports it done.
    bool fragmentInEditingShouldChange(QBTFragment* proposed) override;
    void fragmentInEditingWillChange() override;
    // Feeds the screen in editing to the panes, chooses its edited format and shows the canvas area
    // when only the project map showed; then lays the screen out at its first page.
    void fragmentInEditingDidChange() override;
    // The project map's background was clicked: back to the project map alone.
    void projectMapClicked() override;
    // A block-palette entry dropped on the map. Making the block of each kind comes with the map's
    // editing commands; until then every kind is refused with a log line.
    void projectGraphReceivedDrag(const QVariantMap& description, const QPointF& point) override;
    // The canvas draws only while the canvas area shows.
    bool canvasViewControllerShouldRender() const;
    // A mouse action on the canvas: the canvas renders as often as it likes, the device previews once,
    // when the action ends. A render reported while a drag tracks the mouse (a run-loop mode other
    // than the default) is reported again 0.5 s later.
    void actionDidStartInCanvasViewController();
    void actionDidEndInCanvasViewController();
    void canvasViewControllerDidRender();
    // The same, as the canvas sends them (QBTCanvasViewControllerDelegate).
    bool canvasViewControllerShouldRender(QBTCanvasViewController*) override { return canvasViewControllerShouldRender(); }
    void canvasViewControllerDidRender(QBTCanvasViewController*) override { canvasViewControllerDidRender(); }
    void actionDidStartInCanvasViewController(QBTCanvasViewController*) override
    {
        actionDidStartInCanvasViewController();
    }
    void actionDidEndInCanvasViewController(QBTCanvasViewController*) override { actionDidEndInCanvasViewController(); }
    // A new element on the canvas (drawn with a tool or dropped), by the class name and the plug-in's
    // package identifier (empty: none) of a palette entry: addClipContainerWithClipClass with the class
    // of the class registry and the loaded plug-in. An unknown class or plug-in is logged and makes
    // nothing.
    std::shared_ptr<QBTClipContainer> addClipContainerWithClipClass(const QString& clipClass, const QString& plugin,
                                                                   const QString& name,
                                                                   bool takeLayoutFromUserPreferences) override;
    // The device previews: the user picked another format to edit (the screen's edited format was
    // `previous`). Posts the format notification with both, lays the screen out and renders it again.
    void fragmentScreenFormatInEditingDidChangeFrom(QBTMobileScreenFormat previous) override;
    // The device previews' show/hide button: flips "QBTEnableDevicePreviews" and shows or hides them.
    void toggleDevicePreviews(QObject* sender) override;

    // --- the sequence editor: the page shown follows it
    bool sequenceViewControllerShouldChangeCurrentStorypoint(qint64 index) override;
    void sequenceViewControllerDidChangeCurrentStorypoint(qint64 index) override;

    // --- the inspectors
    // Selects the nodes on the project map, in order.
    void setSelectedNodes(const QList<std::shared_ptr<TBNNode>>& nodes) override;
    // Posts the project-level selection (the screen in editing, or nothing) so the inspectors read it again.
    void projectLevelVisualPropertiesWereUpdated();

    // The device previews rendered the screen in editing in `format`, which leaves its layout in that
    // format: the screen takes its edited format again.
    void fragmentInEditingWasRenderedForPreviews(QBTMobileScreenFormat format) override;

    // --- the inspector host's questions: no effect-graph or keyframe editor is offered; an element
    // picking session runs on the canvas.
    bool inspectionUIUpdatesAreDisabled() const { return false; }
    QObject* torvixWindowController() const { return nullptr; }
    QObject* showKeyframeEditorForParameterNamed(const QString&, QObject*) { return nullptr; }
    QObject* curveWindowControllerForLayer(QObject*, const QString&) { return nullptr; }
    void startPickingSessionWithDelegate(QBTPickingSessionDelegate* delegate);
    void endPickingSession();
    void openDataPluginSetup() {}
    QBTProjectMapSection* focusedProjectMapSection() const override;
    // The screen's layout or its tracks changed: laid out again at the current page, and the sequence
    // editor rebuilt.
    void fragmentLevelLayoutPropertiesWereUpdated();
    void trackContentsInSequenceDidChange() override;
    // The sequence editor selected a container at these pages: the first becomes the current page.
    bool sequenceViewControllerClipContainerWasSelected(const QList<qint64>& storyPointIndexes) override;
    // The sequence editor passes arrow-key nudges to the canvas.
    void sequenceViewControllerMayNudgeCanvasSelectionBy(const QPointF& offset) override;

    // --- pane arrangements; all immediate. The project map alone, or with canvas, sequence editor,
    // palette and previews:
    void _animateSplittersToShowProjectMapOnly();
    void _animateSplittersToShowCanvasAndTimeline();
    // The palette-and-preview column, and the device previews within it.
    void _showElementBoxAndDevicePreview(bool show);
    void _hideDevicePreview(bool hide);
    // The canvas in a window of its own ("Editing Canvas"), and back.
    void _separateCanvasIntoOwnWindow();
    void _rejoinSeparatedWindow();
    QWidget* separatedCanvasWindow() const;
    // An element was entered or left: the palette-and-preview column hides or shows.
    void documentFocusElementDidChange();
    // True while the panes are being rearranged.
    bool inCanvasAnim() const;

    // --- set-ups of a new project, asked for by the welcome window
    // One "Scratch pad" screen, the app's first screen, in an app named "Untitled Pack".
    void configureAsReactComponentPack();
    // A custom-size project whose first screen is `size` (pixels) in one fixed format.
    void configureAsReactProjectWithFixedScreenSize(const QSizeF& size);

    // --- new blocks of the project map (QBTDocumentWindowBlockCreation.cpp). Every creator names its
    // block uniquely from its kind's pattern and count, places it in the part of the map shown, tells
    // the panes (the graph's modified notification), hides the map's inline help, and registers one
    // undo step "Add <kind>" that takes the new blocks away again (with their links) and puts them back.
    // What a command is sent with: a block template of an Add Block picker (a dictionary), or the
    // represented object of a menu item ("tabBar", a plug-in), or nothing.
    // A screen (QBTMenuFragment) of the template's "menuFormat" (a menu item's "tabBar": a tab bar). The
    // first screen of the app becomes its launch target; a tab bar asks about its buttons.
    void addMenu(const QVariant& sender);
    // A one-page multi-page screen, fixed-size when the project's app type is neither 0 nor 1280.
    void addSequence(const QVariant& sender);
    std::shared_ptr<QBTFragment> _addSequenceBlockAsFixedSize(bool fixedSize);
    void addDataSlot(const QVariant& sender);
    std::shared_ptr<TBNNode> _addDataSlot();
    // A sticky note of the map (the class registry's "QBTProjectMapNote"), named by a new UUID, left at
    // its initial centre; none, with a log line, when that class is not registered.
    std::shared_ptr<TBNNode> _addNote();
    void addNote(const QVariant& sender);
    void addAssetFolder(const QVariant& sender);
    void addDataSheet(const QVariant& sender);
    std::shared_ptr<TBNNode> addLocalDataSheet(const QVariant& sender);
    // A data sheet of the class (QBTDataSheetNode or a subclass).
    std::shared_ptr<TBNNode> _addDataSheetOfType(const ZWClassInfo& sheetClass);
    void addNestableFragment(const QVariant& sender);
    std::shared_ptr<QBTFragment> _addNestableFragmentWithPluginPresetName(const QString& presetName);
    void addGate(const QVariant& sender);
    std::shared_ptr<QBTFragment> _addGate();
    void addSwitch(const QVariant& sender);
    std::shared_ptr<TBNNode> _addSwitch();
    // The template's satellite app ("class") with its first screen ("initialFragmentClass",
    // "initialFragmentName"); a second app of a kind is refused with an alert.
    void addSatelliteApp(const QVariant& sender);

    // A service (or web-service) block of the plug-in: a menu item's represented plug-in or a template's
    // "plugin". Named by the plug-in's default name, numbered only when that is taken; a second block of
    // a plug-in that allows one instance only is refused with an alert.
    void addServiceNodePlugin(const QVariant& sender);
    void addWebServiceNodePlugin(const QVariant& sender);
    // Copies of the blocks of the template's preset plug-in ("plugin"), each named uniquely.
    void addProjectMapPresetPlugin(const QVariant& sender);
    // Where the pickers' plug-in entries come from: the installed plug-ins (the plug-in controller's
    // lists) unless a source is installed (tests install their own; null: the controller again).
    struct BlockPlugins {
        QList<std::shared_ptr<ZWObject>> presets;
        QList<std::shared_ptr<QBTScriptedPlugin>> services;
        QList<std::shared_ptr<QBTScriptedPlugin>> webServices;
    };
    using BlockPluginSource = std::function<BlockPlugins()>;
    static void setBlockPluginSource(BlockPluginSource source);
    static BlockPlugins blockPlugins();

    // The block commands by selector ("addMenu:", "addDataSheet:", "addVisualBlock:", …); a menu item
    // (QAction) sends its data as its represented object, a control opens a picker under itself.
    // Answers whether the selector is one of them.
    bool performBlockAction(const QString& selector, QObject* sender);
    // --- the toolbar (QBTDocumentWindowToolbar.cpp). It is not customisable: the allowed items stay as
    // data. Each item is an action named by its identifier.
    // The window's items in their order: the three block buttons, the three imports, Add Keyline, a
    // flexible space and a space, the simulator, the three IDEs, publishing and Export.
    static QStringList toolbarDefaultItemIdentifiers();
    // Show colours, customise, flexible space, space and separator.
    static QStringList toolbarAllowedItemIdentifiers();
    // A new item (owned by `parent`). The block items are views (QWidgetAction) holding one button of the
    // 11-point font: "Visual Block..." (object "QBTAddVisualBlockButton") at (45, 0, 88, 22) after the label
    // "Create:" at (0, 0, 43, 18), "Data Block..." ("QBTAddDataBlock") at (0, 0, 84, 22) and "Satellite
    // App..." ("QBTAddSatelliteApp") at (0, 0, 90, 22); each opens its picker under the button. The
    // picture items carry their picture (ZWImageNamed), label and command (the "selector" property),
    // sent with the item through performAction; "Android Zavira" is disabled unless the installed icon
    // lookup finds an icon. The Tizen IDE's and publishing's places, and any unknown identifier, are
    // empty disabled items that send nothing.
    QAction* toolbarItemForItemIdentifier(const QString& identifier, QWidget* parent);
    // Fills the window's toolbar with the default items; picture items are at least 32 × 32.
    void addToolbarItems();
    // Answers the icon of Android Zavira, or none when it is not installed (the application installs
    // the outside-application lookup; unset: none, and the item stays disabled).
    using IconLookup = std::function<QImage()>;
    static void setAndroidZaviraIconLookup(IconLookup lookup);

    // --- the Add Block pickers (QBTDocumentWindowBlockCreation.cpp): each shows its templates in a
    // template picker in a pop-up under the sending control; a click creates the block and closes it.
    void addVisualBlock(QWidget* sender);
    void addDataBlock(QWidget* sender);
    void addSatelliteAppBlock(QWidget* sender);
    void addReadymadeBlocks(QObject*) {}
    void templateItemClicked(const QVariantMap& blockTemplate, QBTTemplatePickerViewController* picker) override;
    // The pickers' templates and sizes.
    // The visual picker's own entries, and with one entry per project-map preset.
    static QVariantList visualBlockTemplates();
    static QVariantList visualBlockTemplatesWithPresets();
    // The data picker's own entries, and with one entry per service and web-service plug-in (their
    // descriptions and icons asked of temporary blocks in this project). Plug-in entries carry
    // "pluginKind" ("preset", "service", "webService"), which chooses their creator.
    static QVariantList dataBlockBuiltInTemplates();
    QVariantList dataBlockTemplates();
    static QVariantList satelliteAppBlockTemplates();
    static QSize dataBlockPickerSize(qint64 pluginCount);
    // The picker last shown, while its pop-up is open.
    QBTTemplatePickerViewController* shownTemplatePicker() const;

    // --- new things in the project (QBTDocumentWindowNewElements.cpp). Each prompt ending and each
    // default-elements answer that adds something registers one named undo step; adding one element
    // registers none (its callers register theirs).
    using DataSlotPromptCompletion = std::function<void(const std::shared_ptr<QBTDataSlotNode>& slot)>;
    // What the property prompt made: nothing, a data slot, or the name of a component property.
    using PropertyPromptResult = std::variant<std::monostate, std::shared_ptr<QBTDataSlotNode>, QString>;
    using PropertyPromptCompletion = std::function<void(const PropertyPromptResult& result)>;
    // Asks for the name of a new data slot in a sheet on the window; the completion gets the new slot,
    // or none. A second prompt of the same kind replaces the first (whose completion is dropped).
    void showCreateDataSlotPromptWithCompletionHandler(DataSlotPromptCompletion completion);
    // The data-slot prompt ended. A name that is empty or blanks only counts as none. Otherwise the
    // slot, named uniquely, is added at (100, 100) with an empty comment, the graph's modified
    // notification names it, and the undo step "New Data Slot" takes it away again.
    void createaDataSlotPromptEndedWithSlotName(const std::optional<QString>& name) override;
    // Asks for the name of a new component property, and whether a data slot is made for it.
    void showCreatePropertyPromptWithCompletionHandler(PropertyPromptCompletion completion);
    // The property prompt ended: none (or a blank name) gives none; with `createDataSlot` a data slot
    // as above; otherwise the graph's component property (undo step "New Property"), and its name.
    void createPropertyPromptEndedWithPropertyName(const std::optional<QString>& name, bool createDataSlot) override;
    QBTCreateDataSlotPromptWindowController* createDataSlotPrompt() const { return m_createDataSlotPrompt.get(); }
    QBTCreatePropertyPromptWindowController* createPropertyPrompt() const { return m_createPropertyPrompt.get(); }

    // Offers the default elements of a screen opened for the first time: buttons for a tab bar ("Add 3
    // Buttons", "Add 2 Buttons", one undo step "Add Buttons"), a background shape for other screens.
    void _promptForDefaultElements(QBTFragment* fragment);
    // The Design menu's "Add Default Background Element" on the screen in editing: the installed maker
    // (the window's design commands install it; unset: nothing is made).
    void makeDefaultBackgroundShape(QObject* sender);
    using DefaultBackgroundShapeMaker = std::function<void(QBTDocumentWindowController& controller, QObject* sender)>;
    static void setDefaultBackgroundShapeMaker(DefaultBackgroundShapeMaker maker);

    // Adds one element of class K (an element class of the class registry) or of the plug-in (a loaded
    // plug-in, or none) to the screen in editing, in a new container named `name` made unique on the
    // screen, and answers the container (none, logged, with no screen in editing or when no element of
    // the class can be made). The element spans a multi-page screen, is marked newly created, follows
    // the layout flow in a flow group, and a plug-in element runs its script's "onCreatePlugin". The
    // caller sizes and places it and registers the undo step. The boolean changes nothing.
    std::shared_ptr<QBTClipContainer> addClipContainerWithClipClass(const ZWClassInfo* clipClass,
                                                                   const std::shared_ptr<ZWObject>& plugin,
                                                                   const QString& name,
                                                                   bool takeLayoutFromUserPreferences);

    // --- guides, empty elements and the placement of a new element (QBTDocumentWindowAdditions.cpp).
    // Each addition is one undo step on the document's undo manager.
    // A keyline (vertical guide) named "Keyline <n>", n counting every guide of the screen with the
    // master guides, and the canvas shows guides. Needs a screen in editing and the canvas shown.
    void addScreenGuide(QObject* sender);
    // A scroll trigger (horizontal guide), "Scroll trigger <n>" in the same numbering; the canvas may be
    // collapsed.
    void addScrollTrigger(QObject* sender);
    // Empty elements with their fixed names and rules: "scripted", "text block", "graphic".
    void addScriptedClipToFragment(QObject* sender);
    void addTextBlock(QObject* sender);
    void addGraphic(QObject* sender);
    // The "Nothing in editing" alert.
    void _showNoFragmentInEditingAlert();
    // The element waiting for its placement, and what loads its content once it joined its screen.
    // Storing one replaces the element pending before; the placement sheet is scheduled 0.5 s later,
    // once for as long as an element is pending. The element joins the screen in editing now.
    using PendingTrackFinisher = std::function<void()>;
    void setPendingNewTrack(const std::shared_ptr<QBTClipContainer>& container, PendingTrackFinisher finisher);
    const std::shared_ptr<QBTClipContainer>& pendingNewTrack() const { return m_pendingNewTrack; }
    // Shows the placement sheet ("Draw Frame" 1, "Fill Screen" 2, "Cancel" 0) for the pending element.
    void _runClipPlacementChooserForPendingNewTrack();
    QBTClipPlacementChooserWindowController* clipPlacementChooser() const { return m_clipPlacementWinCtrl.get(); }
    // The sheet ended: 0 drops the pending element; 2 pins its four edges to the screen; 1 pins left and
    // top, makes it 0.1 × 0.1 points and lets the user draw its frame on the canvas. The element joins
    // the screen it was imported into (dropped, with a log line, when that screen left the project), its
    // content is loaded, and the addition is one undo step. No element pending: nothing happens.
    void clipPlacementChooserEndedWithSelection(qint64 selection) override;

    // --- media import (QBTDocumentWindowMediaImport.cpp). Each needs a screen in editing and the canvas
    // shown; the file comes from the prompter's open panel.
    void importImageOrGraphics(QObject* sender);
    void importVectorGraphics(QObject* sender);
    // An SVG graphic as the icon of a new 54 × 30 points button, placed at once (one undo step).
    void importGraphicsAsButton(QObject* sender);
    void importImage(QObject* sender);
    // A movie that does not meet the publishing rules is converted first (under the progress sheet)
    // into its proxy file; a failed conversion is reported in an alert.
    void importMovie(QObject* sender);
    void importAudio(QObject* sender);
    // "<Documents>/<application>/Converted Videos/<name>_<SHA-1 of the path, 40 hex digits>.mp4".
    static QString proxyPathForVideoAtPath(const QString& path);
    void _startVideoImporterConversion(const std::shared_ptr<QBTMovieImporting>& importer, const QString& originalPath);
    // The conversion's progress sheet ended.
    void _videoImportSheetDidEnd(int returnCode);
    // The pending video element for the movie (the proxy, with the user's file as its original path).
    void _finishMovieImportWithPath(const QString& moviePath, const std::optional<QString>& originalPath);
    // Makes the movie checker and converter for a path (null: the real one, QBTVideoImporter).
    using MovieImporterFactory = std::function<std::shared_ptr<QBTMovieImporting>(const QString& moviePath)>;
    static void setMovieImporterFactory(MovieImporterFactory factory);

    // --- the view commands (the View menu, the project map's two collapse buttons, the canvas's detach
    // button). The sender is ignored.
    // The canvas into a window of its own, or back when it is there.
    void toggleCanvasWindowSeparatedAction(QObject* sender);
    // A collapsed project map is expanded first; otherwise the canvas area shows when only the map
    // shows, and hides when it shows.
    void showOrHideCanvasSplitterAction(QObject* sender);
    // Collapses the project map to 22 points, keeping its width, or expands it back to that width (200
    // when it had none above 22); the canvas area takes the rest of "projectAndCanvasTop".
    void showOrHideProjectMapAction(QObject* sender);
    static constexpr int kCollapsedProjectMapWidth = 22;
    static constexpr int kExpandedProjectMapDefaultWidth = 200;
    // A map within 1 point of 22 wide counts as collapsed.
    static bool projectMapWidthCountsAsCollapsed(double width);
    bool projectMapIsCollapsed() const;
    bool projectMapCollapsed() const { return m_projectMapCollapsed; }
    double projectMapW() const { return m_projectMapW; }

    // --- the shared sheet editor: the sheet of this project it last opened follows the window (becoming
    // key moves the editor back to it while its window shows). Only the shared editor's own
    // notifications count; a sheet that left the project is forgotten.
    void windowDidBecomeKey();
    void sheetEditorDidOpenSheet(const ZWNotification& notification);
    void sheetEditorDidClose(const ZWNotification& notification);
    void appPatchWasModified();
    const std::shared_ptr<QBTDataSheetNode>& lastOpenDataSheet() const { return m_lastOpenDataSheet; }

    // Installs the exporter factory for every controller (null: the real exporters again).
    static void setExporterFactory(ExporterFactory factory);
    static std::unique_ptr<QBTAppExporter> makeDefaultExporter(ExportTarget target, const QVariantMap& settings);
    // The exporter of the installed factory (else the default).
    static std::unique_ptr<QBTAppExporter> makeExporter(ExportTarget target, const QVariantMap& settings);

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
    // targets over the window, then, after Export, the interactive export. Cancel ends the command. With no window
    // installed, nobody can be asked: the export runs with the stored settings.
    void exportProject();
    // Runs the export of the document with the batch settings; calls `completion` once with no error
    // on success, or with the error.
    void batchOperationExportWithCompletionHandler(const ExportCompletion& completion);
    // The export run. In batch mode nothing is shown and `completion` is always called; after an
    // interactive success the closing alert is shown instead.
    void _exportWithBatchMode(bool batchMode, const ExportCompletion& completion);
    // The warnings of the last export run, in the order the exporters gave them, each after its target
    // ("iOS: …", then "Android: …"): what a batch run prints.
    const QStringList& exportWarnings() const { return m_exportWarnings; }
    // The app's name has at least 2 characters (601), the default name is confirmed outside batch
    // mode, and the project has a first launch target (603).
    bool _checkForAppPropsBeforeExportWithBatchMode(bool batchMode, ZWError* error);
    // Asks whether the old Android project in `folder` is to be deleted (only when the folder holds
    // something); the first answer deletes it. Only a real folder named `expectedName` ("Android" for
    // the export, the work folder's name for Open in Android Zavira) is deleted, never what a link
    // leads to.
    void _checkAndShowAlertForDeletingOldAndroidProjectInDirectory(const QString& folder,
                                                                   const QString& expectedName = QStringLiteral("Android"));

    // --- the outside tools (QBTIDECommands): Run in the iOS Simulator, and Open in Xcode, in Android
    // Zavira and in the Tizen IDE. The sender is ignored.
    void runInSimulator(QObject* sender);
    void openInXcode(QObject* sender);
    void openInAndroidZavira(QObject* sender);
    void openInTizenIDE(QObject* sender) override;
    QBTIDECommands& ideCommands();
    // Set while the build's progress sheet shows; cleared by _endProgressSheet (read by background steps).
    const std::shared_ptr<std::atomic<bool>>& xcodeBuildSheetFlag() const { return m_showingXcodeBuildProgressSheet; }
    // Empties the project-level selection (posts the selection notification with empty lists).
    void _clearSelection();

    // --- progress sheet: a window-modal dialog over the window with the label and a busy bar (the
    // windowless form keeps only the state). The export blocks the main thread, so showing it paints
    // it at once (one pass of the event loop that takes no user input).
    void _showProgressSheetWithLabel(const QString& label);
    void _endProgressSheet();
    bool isShowingProgressSheet() const { return m_showingProgressSheet; }
    QString progressSheetLabel() const { return m_progressLabel; }
    QDialog* progressSheet() const { return m_progressSheet; }

private:
    struct WindowedTag {};
    QBTDocumentWindowController(QBTDocument& document, WindowedTag);
    void attachDocument(QBTDocument& document);
    void detachDocument();
    bool windowShouldClose();
    // Forgets the last open sheet when it is no longer in the attached project.
    void forgetLastOpenDataSheetIfGone();
    void windowDidClose();
    QString controllerDescription() const;

    QBTDocument& m_document;
    // The windowed form's window and what it holds; the panes go before the window.
    std::unique_ptr<QBTDocumentWindow> m_window;
    std::unique_ptr<QBTDocumentPaneLayout> m_layout;
    std::unique_ptr<QBTDocumentPanes> m_panes;
    QToolBar* m_toolbar = nullptr;
    bool m_paneCreationFailed = false;
    qint64 m_currentStorypointInFragment = 0;
    std::unique_ptr<QObject> m_helpPopupCtrl;
    QSet<QString> m_shownHelpTopics;
    std::optional<QString> m_latestHelpTopic;
    // The graph of the attached document (compared, never read: it may be gone while detaching).
    const TBNMutablePatch* m_attachedGraph = nullptr;
    // Observations of the window's life (the sheet editor) and of the attached document's.
    std::vector<ZWNotificationToken> m_windowObservations;
    std::vector<ZWNotificationToken> m_documentObservations;
    bool m_showingProgressSheet = false;
    std::shared_ptr<std::atomic<bool>> m_showingXcodeBuildProgressSheet = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<QBTIDECommands> m_ideCommands;
    QString m_progressLabel;
    QDialog* m_progressSheet = nullptr; // owned by the window
    QStringList m_exportWarnings;
    std::shared_ptr<QBTDataSheetNode> m_lastOpenDataSheet;
    bool m_inCanvasAction = false;
    // The name prompts and their completions, kept from showing a prompt to its ending.
    std::unique_ptr<QBTCreateDataSlotPromptWindowController> m_createDataSlotPrompt;
    DataSlotPromptCompletion m_createDataSlotPromptCompletion;
    std::unique_ptr<QBTCreatePropertyPromptWindowController> m_createPropertyPrompt;
    PropertyPromptCompletion m_createPropertyPromptCompletion;
    // A data slot of that name (not blank) at (100, 100), added with its notification; none without a graph.
    std::shared_ptr<QBTDataSlotNode> createDataSlotNamed(const QString& name);
    // Adds n tab-bar buttons to the screen as one undo step.
    void addDefaultTabBarButtons(QBTFragment& screen, int count);
    // The function the container undo steps run after a change: the screen laid out again, the panes told.
    std::function<void()> containerUndoFollowUp(QBTFragment& screen);
    bool m_pendingRender = false;
    // The project map's width before it was collapsed (0: never measured), and whether it is collapsed.
    double m_projectMapW = 0;
    bool m_projectMapCollapsed = false;
    // The element waiting for its placement, its finisher, the screen it joins, and the sheet.
    std::shared_ptr<QBTClipContainer> m_pendingNewTrack;
    PendingTrackFinisher m_pendingNewTrackFinisher;
    std::weak_ptr<QBTFragment> m_pendingNewTrackScreen;
    bool m_placementChooserScheduled = false;
    std::unique_ptr<QBTClipPlacementChooserWindowController> m_clipPlacementWinCtrl;
    // No screen in editing (and, with `needsCanvas`, the canvas collapsed): shows the alert and answers none.
    QBTFragment* fragmentForAddition(bool needsCanvas);
    // Adds an empty element of the class, named, with the rules (one undo step).
    void addEmptyElement(const QString& name, const ZWClassInfo* clipClass,
                         const std::function<void(QBTClipBaseElement&)>& addRules);
    // A new container of the screen's kind holding one element of the class, not yet on the screen; on a
    // multi-page screen its element spans the screen's pages when `spanPages`.
    std::shared_ptr<QBTClipContainer> makeClipContainer(QBTFragment& screen, const QString& name,
                                                        const ZWClassInfo* clipClass, bool spanPages);
    // Registers the addition of the container to the screen as one named undo step.
    void registerContainerAdditionUndo(QBTFragment& screen, const std::shared_ptr<QBTClipContainer>& container,
                                       const QString& actionName);
    // The focus notification, observed while canvas and timeline show.
    ZWNotificationToken m_focusObservation;
    // Schedules the list checks of a newly opened screen.
    void checkListElementsOfFragment(QBTFragment& fragment);
    // Whether "projectAndCanvasTop" holds its two panes; logged for `method` when not.
    bool hasProjectAndCanvasPanes(const QString& method) const;
    void scheduleDevicePreviewReminderIfDue();
    // The block creators' shared steps.
    QString uniqueBlockName(const QString& candidate) const;
    // The graph's modified notification, and the inline help of the map hidden.
    void announceNewBlocks();
    void addToFocusSection(const std::shared_ptr<TBNNode>& node);
    void addScriptedServiceBlock(const QVariant& sender, bool webService);
    void showTemplatePicker(QWidget* sender, const QVariantList& templates, const QSize& size);
    QPointer<QObject> m_shownTemplatePicker;
};
