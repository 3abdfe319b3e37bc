// The project window's new blocks of the project map: the creators of every kind of block, and the three
// Add Block pickers that offer them.

#include "QBTAdditionUndo.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAssetFolderNode.h"
#include "QBTClipContainer.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTDocumentWindow.h"
#include "QBTDocumentWindowController.h"
#include "QBTGateFragment.h"
#include "QBTLocalDataSheetNode.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTPluginController.h"
#include "QBTProjectMapPane.h"
#include "QBTProjectMapPresetPlugin.h"
#include "QBTProjectMapSection.h"
#include "QBTProjectNotifications.h"
#include "QBTSatelliteAppNode.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedServiceNode.h"
#include "QBTScriptedWebServiceNode.h"
#include "QBTSequenceFragment.h"
#include "QBTSwitchNode.h"
#include "QBTTemplatePickerViewController.h"
#include "QBTWidgetFragment.h"
#include "ZWCairoBitmap.h"
#include "ZWClassRegistry.h"
#include "ZWImageNamed.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpWindow.h"
#include "ZWPrompter.h"
#include "ZWStringFormat.h"
#include "ZWUndoManager.h"
#include "ZWWidgetDrawing.h"

#include <QAction>
#include <QHash>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>

namespace blockcreation {

// Keys of a template dictionary, shared by the pickers, templateItemClicked and the creators.
const QString kId = QStringLiteral("id");
const QString kTitle = QStringLiteral("title");
const QString kDesc = QStringLiteral("desc");
const QString kClass = QStringLiteral("class");
const QString kImage = QStringLiteral("image");
const QString kMenuFormat = QStringLiteral("menuFormat");
const QString kPlugin = QStringLiteral("plugin");
const QString kInitialFragmentClass = QStringLiteral("initialFragmentClass");
const QString kInitialFragmentName = QStringLiteral("initialFragmentName");
// Which list a plug-in template came from: it chooses the creator.
const QString kPluginKind = QStringLiteral("pluginKind");
// The three values of kPluginKind, one for each plug-in list.
const QString kPresetKind = QStringLiteral("preset");
const QString kServiceKind = QStringLiteral("service");
const QString kWebServiceKind = QStringLiteral("webService");

// A fixed-size screen in a project without a custom size gets this canvas.
const QSizeF kFallbackFixedCanvasSize(1280, 720);

// The application type of a voice-skill project.
constexpr quint64 kVoiceSkillAppType = 0x6000;

// Counts nodes whose dynamic type is T or derives from it; the count gives both the number in a
// new block's name and its placement offset.
template <class T> qint64 countOf(const QList<TBNNodePtr>& nodes)
{
    return std::count_if(nodes.begin(), nodes.end(), [](const TBNNodePtr& node) { return dynamic_cast<const T*>(node.get()); });
}

void postGraphModified(QBTAppPatch& graph)
{
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(&graph));
}

// The refusals are application-modal alerts, not sheets of the window.
void showRefusal(const QString& message, const QString& informative)
{
    ZWAlert alert;
    alert.style = ZWAlertStyle::Informational;
    alert.messageText = message;
    alert.informativeText = informative;
    alert.buttons = {QStringLiteral("OK")};
    ZWPrompter::current()->runAlert(alert);
}

// The key under which each picker entry carries its description font.
const QString kDescFont = QStringLiteral("descFont");

// The attributes of the descriptions of the visual and data pickers.
QFont descriptionFont()
{
    // A ten-point light system font.
    return ZWSystemFontOfSize(10, QFont::Light);
}

QVariantMap blockTemplate(const QString& id, const QString& title, const QString& className, const QString& image,
                          const QString& desc)
{
    // The image is looked up by name here, so each entry carries the image itself rather than its
    // name.
    return {{kId, id}, {kTitle, title}, {kClass, className}, {kImage, ZWImageNamed(image)}, {kDesc, desc}};
}

// The same with the description's attributes.
QVariantList withDescriptionFont(QVariantList templates)
{
    // Each entry is copied out as a map, given the font and written back, because toMap returns a
    // copy.
    for (QVariant& entry : templates) {
        QVariantMap map = entry.toMap();
        map.insert(kDescFont, descriptionFont());
        entry = map;
    }
    return templates;
}

// The template of a command's sender, or an empty dictionary.
QVariantMap templateOf(const QVariant& sender)
{
    // Anything but a dictionary, such as a string, a plug-in object or an empty QVariant, gives an
    // empty map whose lookups yield invalid QVariants.
    return sender.typeId() == QMetaType::QVariantMap ? sender.toMap() : QVariantMap();
}

// One undo group of a creator: the nodes added are registered when it closes, which also counts the
// document's change.
class AdditionStep {
public:
    // The group opens at construction, so every node added while the step is alive joins one undo
    // step; without an undo manager no group opens.
    AdditionStep(QBTDocument& document, QString actionName) : m_document(document), m_actionName(std::move(actionName))
    {
        if (ZWUndoManager* undo = m_document.undoManager())
            undo->beginUndoGrouping();
    }
    // Only nodes passed here are registered for undo; a node added to the graph but never passed
    // here stays out of the step.
    void added(const TBNNodePtr& node) { m_nodes.append(node); }
    // Runs when the step leaves scope, after the creator's work. Without an undo manager the
    // change is counted only if a node was added; with one, the group closes even when no node was
    // added.
    ~AdditionStep()
    {
        ZWUndoManager* undo = m_document.undoManager();
        // The graph is fetched only when the step closes, so the registrations go to the
        // document's app patch as it is then.
        const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
        if (!undo) {
            if (!m_nodes.isEmpty())
                m_document.updateChangeCount(ZWDocumentChangeType::Done);
            return;
        }
        for (const TBNNodePtr& node : m_nodes)
            QBTAdditionUndo::registerNodeAddition(*undo, graph, node);
        undo->setActionName(m_actionName);
        undo->endUndoGrouping();
    }

private:
    QBTDocument& m_document;
    QString m_actionName;
    QList<TBNNodePtr> m_nodes;
};

} // namespace blockcreation

// --- shared steps

QString QBTDocumentWindowController::uniqueBlockName(const QString& candidate) const
{
    // QBTIncrementedNameForCopy always runs at least once, so the candidate itself is never the
    // answer. It keeps going while a node of that name exists, and without a graph the first
    // increment is taken.
    const QBTAppPatch* graph = m_document.appPatch();
    QString name = candidate;
    do
        name = QBTIncrementedNameForCopy(name);
    while (graph && graph->nodeNamed(name));
    return name;
}

void QBTDocumentWindowController::addToFocusSection(const std::shared_ptr<TBNNode>& node)
{
    // The node joins the project map's focus section only when the map pane exists and has a focus
    // section.
    if (QBTProjectMapPane* map = projectMapPane())
        if (QBTProjectMapSection* section = map->focusSection())
            section->addProjectNode(node);
}

// Besides notifying the graph, this hides the map's template inline help once a block has been
// added.
void QBTDocumentWindowController::announceNewBlocks()
{
    if (QBTAppPatch* graph = m_document.appPatch())
        blockcreation::postGraphModified(*graph);
    if (QBTProjectMapPane* map = projectMapPane())
        map->setTemplateInlineHelpVisible(false);
}

namespace blockcreation {

// The part of the map shown, in map units (none without a map).
QRectF visibleRectOf(QBTProjectMapPane* map)
{
    // An empty rect at 0,0 when there is no map, so the placements below are offsets from the
    // origin.
    return map ? map->visibleMapRect() : QRectF();
}

// The root node's orientations on a new screen.
void takeOrientations(QBTFragment& screen, const QBTAppPatchRootNode* root)
{
    // Without a root node the screen keeps the orientations it was made with.
    if (!root)
        return;
    screen.setSupportsPortraitLayouts(root->supportsPortraitLayouts());
    screen.setSupportsLandscapeLayouts(root->supportsLandscapeLayouts());
}

// Screens and data sheets: right of the initial centre by the count, a little above it.
void placeAsScreen(TBNNode& node, const QRectF& visible, qint64 count)
{
    // Example: visible rect at (100, 50), initial centre (200, 300) and count 2 give (330, 340);
    // each block of the same kind lands 15 units further right.
    const QPointF centre = node.centerPoint();
    node.setCenterPoint(QPointF(visible.x() + centre.x() + 15 * count, visible.y() + centre.y() - 10));
}

// Data slots and switches: near the right edge of what is shown.
void placeAsSlot(TBNNode& node, const QRectF& visible, qint64 count)
{
    // Example: visible rect (0, 0, 1000, 600), count 1 and initial y 200 give x = 1000 - 150 - 15
    // = 835 and y = 190; each later block steps 15 units left.
    node.setCenterPoint(QPointF(visible.x() + visible.width() - 150 - 15 * count, visible.y() + node.centerPoint().y() - 10));
}

} // namespace blockcreation

// --- screens

void QBTDocumentWindowController::addMenu(const QVariant& sender)
{
    using namespace blockcreation;
    // Without an app graph, no menu is added.
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    if (!graph)
        return;
    // The format comes from the sender: the string tabBar picks the tab bar, a template gives its
    // menuFormat (0 when the key is missing), and anything else gives a plain screen.
    quint64 format = QBTMenuFormatScreen;
    if (sender.typeId() == QMetaType::QString && sender.toString() == QStringLiteral("tabBar"))
        format = QBTMenuFormatTabBar;
    else if (sender.typeId() == QMetaType::QVariantMap)
        format = templateOf(sender).value(kMenuFormat).toULongLong();
    QString base;
    QString kind;
    // base names the block and kind names the undo action; any format other than the three listed
    // reads as Screen.
    switch (format) {
    case QBTMenuFormatDrawer:
        base = QStringLiteral("Drawer");
        break;
    case QBTMenuFormatTabBar:
        base = QStringLiteral("Tab bar");
        kind = QStringLiteral("Tab Bar");
        break;
    case QBTMenuFormatCustomTab:
        base = QStringLiteral("Customtab");
        kind = QStringLiteral("Custom Tab");
        break;
    default:
        base = QStringLiteral("Screen");
    }
    if (kind.isEmpty())
        kind = base;
    // The number comes from counting existing menu screens among the graph's fragments; for
    // example, two existing ones give the candidate Screen 2, which uniqueBlockName then
    // increments.
    const qint64 count = countOf<QBTMenuFragment>(graph->fragments());
    auto screen = std::make_shared<QBTMenuFragment>(uniqueBlockName(ZWFormat(QStringLiteral("%@ %ld"), base, count)));
    screen->setMenuFormat(format);
    screen->makeDefaultClipContainers();
    // Only plain screens ask about default elements when first opened; tab bars are asked right
    // after the step below.
    screen->setAskUserAboutDefaultElementsOnOpen(format == QBTMenuFormatScreen);
    const std::shared_ptr<QBTAppPatchRootNode> root = graph->rootNodePtr();
    {
        // The step's scope ends before the tab-bar prompt, so the undo group is already closed
        // when the prompt runs.
        AdditionStep step(m_document, QStringLiteral("Add ") + kind);
        graph->addNode(screen);
        step.added(screen);
        addToFocusSection(screen);
        takeOrientations(*screen, root.get());
        // The root's default screen format is reapplied through the document once the new screen
        // is in the graph.
        if (root)
            m_document.setAppDefaultFormatInRootAndFragments(root->defaultScreenFormat());
        // Each menu screen lands 15 units further right than the one before, counting menu screens
        // only.
        placeAsScreen(*screen, visibleRectOf(projectMapPane()), count);
        // The app's first screen: shown at launch (the root's "app launch" input leads to it).
        const TBNInputPtr launch = root ? root->primeInput() : nullptr;
        // The new screen becomes the launch input's target only while that input is unconnected;
        // later screens are left unconnected.
        if (launch && !launch->isConnected() && screen->primeOutput())
            launch->connectToOutput(screen->primeOutput());
        announceNewBlocks();
    }
    // Tab bars get the default-elements prompt right away, followed by a second graph
    // notification.
    if (format == QBTMenuFormatTabBar) {
        _promptForDefaultElements(screen.get());
        postGraphModified(*graph);
    }
}

// Builds and adds a paged screen without opening an undo step; callers wrap it in an AdditionStep
// and pass the screen to step.added. Of announceNewBlocks' work it only hides the inline help.
std::shared_ptr<QBTFragment> QBTDocumentWindowController::_addSequenceBlockAsFixedSize(bool fixedSize)
{
    using namespace blockcreation;
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    if (!graph)
        return nullptr;
    const qint64 count = countOf<QBTSequenceFragment>(graph->fragments());
    // The name comes from the count of existing paged screens, for example Screen 0 for the first,
    // before uniqueBlockName increments it.
    auto screen = std::make_shared<QBTSequenceFragment>(uniqueBlockName(ZWFormat(QStringLiteral("%@ %ld"), QStringLiteral("Screen"), count)));
    screen->makeDefaultClipContainers();
    screen->setAskUserAboutDefaultElementsOnOpen(true);
    graph->addNode(screen);
    addToFocusSection(screen);
    // Every new screen starts with one page.
    if (const QBTClipContainerPtr markers = screen->pageMarkersTrack())
        if (const QList<QBTClipBaseElementPtr> pages = markers->clipsAndGaps(); !pages.isEmpty() && pages.last())
            pages.last()->setDurationInClipPoints(1);
    const std::shared_ptr<QBTAppPatchRootNode> root = graph->rootNodePtr();
    // A fixed-size screen has no status bar and no orientations of its own. It takes the root's
    // default format, or the class default without a root. It also takes the graph's custom canvas
    // size, or 1280 by 720 when that size is empty.
    if (fixedSize) {
        screen->setDisablesStatusBar(true);
        screen->setSupportsPortraitLayouts(false);
        screen->setSupportsLandscapeLayouts(false);
        const QBTMobileScreenFormat format = root ? root->defaultScreenFormat() : QBTFragment::kDefaultScreenFormat;
        screen->setDefaultScreenFormat(format);
        ZWLog(QStringLiteral("frag is fixed size, setting default screen format %ld"), qint64(format));
        screen->setCustomCanvasSize(graph->customCanvasSize());
        if (screen->customCanvasSize().isEmpty())
            screen->setCustomCanvasSize(kFallbackFixedCanvasSize);
    } else {
        takeOrientations(*screen, root.get());
        if (root)
            m_document.setAppDefaultFormatInRootAndFragments(root->defaultScreenFormat());
    }
    placeAsScreen(*screen, visibleRectOf(projectMapPane()), count);
    if (QBTProjectMapPane* map = projectMapPane())
        map->setTemplateInlineHelpVisible(false);
    return screen;
}

void QBTDocumentWindowController::addSequence(const QVariant&)
{
    const QBTAppPatch* graph = m_document.appPatch();
    if (!graph)
        return;
    // Any app type other than 0 or 1280 makes the new screen fixed size.
    const bool fixedSize = graph->appType() != 0 && graph->appType() != 1280;
    // The step is open before the helper runs; if the helper answers null, the step closes with
    // nothing registered and nothing counted.
    blockcreation::AdditionStep step(m_document, QStringLiteral("Add Screen"));
    if (const std::shared_ptr<QBTFragment> screen = _addSequenceBlockAsFixedSize(fixedSize)) {
        step.added(screen);
        announceNewBlocks();
    }
}

// Adds a stencil without opening an undo step of its own; its callers open the AdditionStep and
// call announceNewBlocks.
std::shared_ptr<QBTFragment> QBTDocumentWindowController::_addNestableFragmentWithPluginPresetName(const QString&)
{
    using namespace blockcreation;
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    if (!graph)
        return nullptr;
    // Stencils are counted among all nodes, not only among the graph's fragments.
    const qint64 count = countOf<QBTNestableFragment>(graph->allNodes());
    auto stencil = std::make_shared<QBTNestableFragment>(uniqueBlockName(ZWFormat(QStringLiteral("Stencil %ld"), count)));
    stencil->makeDefaultClipContainers();
    stencil->setAskUserAboutDefaultElementsOnOpen(true);
    graph->addNode(stencil);
    addToFocusSection(stencil);
    const std::shared_ptr<QBTAppPatchRootNode> root = graph->rootNodePtr();
    takeOrientations(*stencil, root.get());
    if (root)
        m_document.setAppDefaultFormatInRootAndFragments(root->defaultScreenFormat());
    placeAsScreen(*stencil, visibleRectOf(projectMapPane()), count);
    if (QBTProjectMapPane* map = projectMapPane())
        map->setTemplateInlineHelpVisible(false);
    return stencil;
}

void QBTDocumentWindowController::addNestableFragment(const QVariant&)
{
    blockcreation::AdditionStep step(m_document, QStringLiteral("Add Stencil"));
    if (const std::shared_ptr<QBTFragment> stencil = _addNestableFragmentWithPluginPresetName(QString())) {
        step.added(stencil);
        announceNewBlocks();
    }
}

// Unlike the paged-screen and stencil helpers, this opens its own undo step and announces the
// block itself, so addGate and the drop handler call it bare.
std::shared_ptr<QBTFragment> QBTDocumentWindowController::_addGate()
{
    using namespace blockcreation;
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    if (!graph)
        return nullptr;
    const qint64 count = countOf<QBTGateFragment>(graph->allNodes());
    auto gate = std::make_shared<QBTGateFragment>(uniqueBlockName(ZWFormat(QStringLiteral("Login %ld"), count)));
    gate->makeDefaultClipContainers();
    gate->setAskUserAboutDefaultElementsOnOpen(true);
    // The step opens after the gate is built and lives until the function returns, so it closes
    // after announceNewBlocks.
    AdditionStep step(m_document, QStringLiteral("Add Login Gate"));
    graph->addNode(gate);
    step.added(gate);
    addToFocusSection(gate);
    const std::shared_ptr<QBTAppPatchRootNode> root = graph->rootNodePtr();
    takeOrientations(*gate, root.get());
    if (root)
        m_document.setAppDefaultFormatInRootAndFragments(root->defaultScreenFormat());
    placeAsScreen(*gate, visibleRectOf(projectMapPane()), count);
    announceNewBlocks();
    return gate;
}

void QBTDocumentWindowController::addGate(const QVariant&)
{
    _addGate();
}

// --- data blocks

std::shared_ptr<TBNNode> QBTDocumentWindowController::_addDataSlot()
{
    using namespace blockcreation;
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    if (!graph)
        return nullptr;
    const qint64 count = countOf<QBTDataSlotNode>(graph->allNodes());
    // The name comes from the count of existing data slots, for example slot0 for the first,
    // before uniqueBlockName increments it.
    auto slot = std::make_shared<QBTDataSlotNode>(uniqueBlockName(ZWFormat(QStringLiteral("slot%ld"), count)));
    // The slot gets its tag from the document before it joins the graph.
    slot->setTag(m_document.retainAvailableTag());
    AdditionStep step(m_document, QStringLiteral("Add Data Slot"));
    graph->addNode(slot);
    step.added(slot);
    addToFocusSection(slot);
    placeAsSlot(*slot, visibleRectOf(projectMapPane()), count);
    announceNewBlocks();
    return slot;
}

void QBTDocumentWindowController::addDataSlot(const QVariant&)
{
    _addDataSlot();
}

std::shared_ptr<TBNNode> QBTDocumentWindowController::_addNote()
{
    using namespace blockcreation;
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    if (!graph)
        return nullptr;
    // The note class is looked up by name. When it is not registered, or creates something that is
    // not a node, no note is added and null is answered.
    const ZWClassInfo* noteClass = ZWClassRegistry::shared().classNamed(QStringLiteral("QBTProjectMapNote"));
    const auto note = std::dynamic_pointer_cast<TBNNode>(noteClass ? noteClass->create() : nullptr);
    if (!note) {
        ZWLog(QStringLiteral("** %s: no sticky note class QBTProjectMapNote"), ZW_METHOD_NAME);
        return nullptr;
    }
    // Notes are named with a fresh upper-case UUID instead of a counted name, so uniqueBlockName
    // is not used.
    note->setName(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    AdditionStep step(m_document, QStringLiteral("Add Note"));
    graph->addNode(note);
    // Notes are neither added to the focus section nor placed; they keep the position they were
    // made with.
    step.added(note);
    announceNewBlocks();
    return note;
}

void QBTDocumentWindowController::addNote(const QVariant&)
{
    _addNote();
}

void QBTDocumentWindowController::addAssetFolder(const QVariant&)
{
    using namespace blockcreation;
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    if (!graph)
        return;
    const qint64 count = countOf<QBTAssetFolderNode>(graph->allNodes());
    auto folder = std::make_shared<QBTAssetFolderNode>(uniqueBlockName(ZWFormat(QStringLiteral("assets%ld"), count)));
    AdditionStep step(m_document, QStringLiteral("Add Asset Folder"));
    graph->addNode(folder);
    step.added(folder);
    const QRectF visible = visibleRectOf(projectMapPane());
    // Folders are not added to the focus section. Example: visible rect (0, 0, 1000, 600) and one
    // existing folder put the new one at (785, 450); each further folder steps 15 units left.
    folder->setCenterPoint(QPointF(visible.x() + visible.width() - 200 - 15 * count, visible.y() + visible.height() - 150));
    announceNewBlocks();
}

std::shared_ptr<TBNNode> QBTDocumentWindowController::_addDataSheetOfType(const ZWClassInfo& sheetClass)
{
    using namespace blockcreation;
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    // A class that does not derive from QBTDataSheetNode is refused before anything is counted or
    // made.
    if (!graph || !sheetClass.isSubclassOf(QBTDataSheetNode::staticClassInfo()))
        return nullptr;
    const QList<TBNNodePtr>& nodes = graph->allNodes();
    // The localization sheet is a data sheet of its own kind; it is not counted.
    const qint64 count = countOf<QBTDataSheetNode>(nodes) - countOf<QBTLocalizationSheetNode>(nodes);
    // create() may give an object of another type; the cast then yields null and nothing is added.
    const auto sheet = std::dynamic_pointer_cast<QBTDataSheetNode>(sheetClass.create());
    if (!sheet)
        return nullptr;
    sheet->setName(uniqueBlockName(ZWFormat(QStringLiteral("Sheet %ld"), count)));
    sheet->setTag(m_document.retainAvailableTag());
    AdditionStep step(m_document, QStringLiteral("Add Data Sheet"));
    graph->addNode(sheet);
    step.added(sheet);
    addToFocusSection(sheet);
    if (const std::shared_ptr<QBTAppPatchRootNode> root = graph->rootNodePtr())
        m_document.setAppDefaultFormatInRootAndFragments(root->defaultScreenFormat());
    placeAsScreen(*sheet, visibleRectOf(projectMapPane()), count);
    announceNewBlocks();
    return sheet;
}

void QBTDocumentWindowController::addDataSheet(const QVariant&)
{
    _addDataSheetOfType(QBTDataSheetNode::staticClassInfo());
}

std::shared_ptr<TBNNode> QBTDocumentWindowController::addLocalDataSheet(const QVariant&)
{
    return _addDataSheetOfType(QBTLocalDataSheetNode::staticClassInfo());
}

std::shared_ptr<TBNNode> QBTDocumentWindowController::_addSwitch()
{
    using namespace blockcreation;
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    if (!graph)
        return nullptr;
    const qint64 count = countOf<QBTSwitchNode>(graph->allNodes());
    // The name comes from the count of existing switches, for example switch0 for the first,
    // before uniqueBlockName increments it.
    auto node = std::make_shared<QBTSwitchNode>(uniqueBlockName(ZWFormat(QStringLiteral("switch%ld"), count)));
    AdditionStep step(m_document, QStringLiteral("Add Switch"));
    graph->addNode(node);
    step.added(node);
    addToFocusSection(node);
    // Switches are placed like data slots, near the right edge of what is shown.
    placeAsSlot(*node, visibleRectOf(projectMapPane()), count);
    announceNewBlocks();
    return node;
}

void QBTDocumentWindowController::addSwitch(const QVariant&)
{
    _addSwitch();
}

// --- blocks dropped from the block palette

void QBTDocumentWindowController::projectGraphReceivedDrag(const QVariantMap& description, const QPointF& point)
{
    using namespace blockcreation;
    // A missing or non-string blockId becomes empty and matches no branch, so the drop ends as a
    // logged failure.
    const QVariant idValue = description.value(QStringLiteral("blockId"));
    const QString blockId = idValue.typeId() == QMetaType::QString ? idValue.toString() : QString();
    const QVariant pluginValue = description.value(QStringLiteral("pluginName"));
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    // Screens, stencils, gates and switches have no place in a voice skill.
    const bool voiceSkill = graph && graph->appType() == kVoiceSkillAppType;
    TBNNodePtr node;
    // With no graph, or in a voice skill for any block other than a data sheet, data slot or note,
    // the empty branches leave node null and the drop ends in the log below.
    if (!graph) {
    } else if (blockId == QLatin1String("dataSheet")) {
        node = _addDataSheetOfType(QBTDataSheetNode::staticClassInfo());
    } else if (blockId == QLatin1String("dataSlot")) {
        node = _addDataSlot();
    } else if (blockId == QLatin1String("note")) {
        node = _addNote();
    } else if (voiceSkill) {
    } else if (blockId == QLatin1String("screen") || blockId == QLatin1String("screen_fixed")) {
        // Paged screens and stencils are wrapped here because their helpers open no undo step; the
        // gate, switch, slot, sheet and note helpers open their own.
        AdditionStep step(m_document, QStringLiteral("Add Screen"));
        node = _addSequenceBlockAsFixedSize(blockId == QLatin1String("screen_fixed"));
        if (node)
            step.added(node);
    } else if (blockId == QLatin1String("component")) {
        // A plug-in name is accepted only when it is absent, null or a string; any other type is
        // logged here, nothing is made, and the failure log below reports it too.
        if (pluginValue.isValid() && !pluginValue.isNull() && pluginValue.typeId() != QMetaType::QString) {
            ZWLog(QStringLiteral("** %s: ignoring a plug-in name that is not a string"), ZW_METHOD_NAME);
        } else {
            AdditionStep step(m_document, QStringLiteral("Add Stencil"));
            node = _addNestableFragmentWithPluginPresetName(pluginValue.toString());
            if (node)
                step.added(node);
        }
    } else if (blockId == QLatin1String("loginGate")) {
        node = _addGate();
    } else if (blockId == QLatin1String("switch")) {
        node = _addSwitch();
    }
    if (!node) {
        // The log shows the raw id value, which prints empty for a non-string id.
        ZWLog(QStringLiteral("** %s: couldn't create: %@"), ZW_METHOD_NAME, idValue.toString());
        return;
    }
    // The creator's step has marked the document changed (through its undo step, or directly).
    node->setCenterPoint(point);
    // The node was moved to the drop point after the creator's undo step closed; this notification
    // reports the graph again with the node in place.
    postGraphModified(*graph);
}

// --- satellite apps

void QBTDocumentWindowController::addSatelliteApp(const QVariant& sender)
{
    using namespace blockcreation;
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    const QVariantMap entry = templateOf(sender);
    // The template's class name has to name a registered subclass of QBTSatelliteAppNode;
    // otherwise nothing happens and no alert is shown.
    const ZWClassInfo* appClass = ZWClassRegistry::shared().classNamed(entry.value(kClass).toString());
    if (!graph || !appClass || !appClass->isSubclassOf(QBTSatelliteAppNode::staticClassInfo()))
        return;
    qint64 widgets = 0;
    bool present = false;
    // One pass counts widget screens, which set the new app's offset, and finds whether an app of
    // this class or a subclass is already in the graph.
    for (const TBNNodePtr& node : graph->allNodes()) {
        if (dynamic_cast<const QBTWidgetFragment*>(node.get()))
            ++widgets;
        if (node->classInfo().isSubclassOf(*appClass))
            present = true;
    }
    if (present) {
        showRefusal(QStringLiteral("Satellite app already included in project."),
                    QStringLiteral("You already have this kind of satellite app in the project."));
        return;
    }
    const auto app = std::dynamic_pointer_cast<QBTSatelliteAppNode>(appClass->create());
    if (!app)
        return;
    // The app takes its display name without a uniqueness check; the check above already keeps one
    // app of each class.
    app->setName(app->displayName());
    AdditionStep step(m_document, QStringLiteral("Add Satellite App"));
    graph->addNode(app);
    step.added(app);
    const std::shared_ptr<QBTAppPatchRootNode> root = graph->rootNodePtr();
    if (root)
        m_document.setAppDefaultFormatInRootAndFragments(root->defaultScreenFormat());
    const QPointF rootCentre = root ? root->centerPoint() : QPointF();
    const double w = double(widgets);
    // Example: root centre (0, 0) and 2 widget screens give (240, 180); past 4 widget screens the
    // vertical step per screen drops from 70 to 15.
    const QPointF appCentre(rootCentre.x() + 180 + 30 * w, rootCentre.y() + 40 + w * (widgets <= 4 ? 70 : 15));
    app->setCenterPoint(appCentre);
    // The optional start screen comes from the template's initialFragmentClass; when that is
    // missing or unregistered, only the app is added.
    if (const ZWClassInfo* screenClass = ZWClassRegistry::shared().classNamed(entry.value(kInitialFragmentClass).toString())) {
        if (const auto screen = std::dynamic_pointer_cast<QBTFragment>(screenClass->create())) {
            const QString name = entry.value(kInitialFragmentName).toString();
            // An initialFragmentName that is present is used even when empty; without the key, the
            // screen takes its kind display name.
            screen->setName(entry.contains(kInitialFragmentName) ? name : screen->kindDisplayName());
            screen->makeDefaultClipContainers();
            // The app's main input is wired to the screen's output before the screen joins the
            // graph, inside the same undo step.
            if (app->primeInput() && screen->primeOutput())
                app->primeInput()->connectToOutput(screen->primeOutput());
            graph->addNode(screen);
            step.added(screen);
            // Example: app centre (240, 180) and w = 2 put the screen at (480, -150), above and to
            // the right of the app.
            screen->setCenterPoint(QPointF(appCentre.x() + 180 + 30 * w, appCentre.y() - (210 + 60 * w)));
            screen->makeBackgroundShapeWithDefaultColor();
        }
    }
    announceNewBlocks();
}

// --- plug-in blocks

namespace blockcreation {

// The process-wide source of block plug-ins. It stays empty until setBlockPluginSource sets one,
// and while it is empty blockPlugins asks the plug-in controller.
QBTDocumentWindowController::BlockPluginSource& blockPluginSource()
{
    static QBTDocumentWindowController::BlockPluginSource source;
    return source;
}

// The plug-in a command was sent with: a template's "plugin", or the sender itself.
ZWObjectPtr pluginOf(const QVariant& sender)
{
    // Template entries carry the plug-in under kPlugin; any other sender is converted as a whole.
    if (sender.typeId() == QMetaType::QVariantMap)
        return ZWObjectFromVariant(sender.toMap().value(kPlugin));
    return ZWObjectFromVariant(sender);
}

// A block of the plug-in that lives only inside one call: made, added to the graph (a service block,
// so that its script runs) or only given the graph as owner (a web-service block), and always taken
// away again when the holder goes, whatever its script did.
class TemporaryServiceBlock {
public:
    TemporaryServiceBlock(const std::shared_ptr<QBTAppPatch>& graph, const QBTScriptedPluginPtr& plugin, bool webService,
                          bool inGraph)
        : m_graph(graph), m_inGraph(inGraph)
    {
        // Made with an empty name, since the block only exists to be asked for a name, description
        // or icon.
        if (webService)
            m_node = QBTScriptedWebServiceNode::makeWithPlugin(QString(), plugin);
        else
            m_node = QBTScriptedServiceNode::makeWithPlugin(QString(), plugin);
        // When the block or the graph is missing, nothing is attached and the destructor does
        // nothing either.
        if (!m_node || !m_graph)
            return;
        if (m_inGraph)
            m_graph->addNode(m_node);
        else
            m_node->setOwner(m_graph.get());
    }
    ~TemporaryServiceBlock()
    {
        if (!m_node || !m_graph)
            return;
        // A web-service block is only detached from its owner. A service block is deleted only if
        // it is still in the graph, since its script may already have removed it.
        if (!m_inGraph)
            m_node->setOwner(nullptr);
        else if (m_graph->allNodes().contains(m_node))
            m_graph->deleteNode(m_node);
    }
    // Not copyable, so the block is taken away exactly once.
    TemporaryServiceBlock(const TemporaryServiceBlock&) = delete;
    TemporaryServiceBlock& operator=(const TemporaryServiceBlock&) = delete;
    QBTScriptedServiceBaseNode* node() const { return m_node.get(); }

private:
    std::shared_ptr<QBTAppPatch> m_graph;
    std::shared_ptr<QBTScriptedServiceBaseNode> m_node;
    bool m_inGraph = true;
};

} // namespace blockcreation

void QBTDocumentWindowController::setBlockPluginSource(BlockPluginSource source)
{
    blockcreation::blockPluginSource() = std::move(source);
}

QBTDocumentWindowController::BlockPlugins QBTDocumentWindowController::blockPlugins()
{
    // A source that is set replaces the plug-in controller entirely, even when it answers empty
    // lists.
    if (const BlockPluginSource& source = blockcreation::blockPluginSource())
        return source();
    BlockPlugins plugins;
    // Without a shared plug-in controller, all three lists are empty.
    if (QBTPluginController* controller = QBTPluginController::sharedController()) {
        plugins.presets = controller->projectMapPresetPlugins();
        plugins.services = controller->serviceNodePlugins();
        plugins.webServices = controller->webServiceNodePlugins();
    }
    return plugins;
}

void QBTDocumentWindowController::addServiceNodePlugin(const QVariant& sender)
{
    addScriptedServiceBlock(sender, false);
}

void QBTDocumentWindowController::addWebServiceNodePlugin(const QVariant& sender)
{
    addScriptedServiceBlock(sender, true);
}

void QBTDocumentWindowController::addScriptedServiceBlock(const QVariant& sender, bool webService)
{
    using namespace blockcreation;
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    // The plug-in has to be a QBTScriptedPlugin, taken from a template's kPlugin or from the
    // sender itself.
    const auto plugin = std::dynamic_pointer_cast<QBTScriptedPlugin>(pluginOf(sender));
    if (!graph || !plugin)
        return;
    const ZWClassInfo& blockClass =
        webService ? QBTScriptedWebServiceNode::staticClassInfo() : QBTScriptedServiceNode::staticClassInfo();
    // Plug-ins whose blocks allow multiple instances skip this check. Otherwise any existing block
    // of the same kind and plug-in stops the addition with an alert.
    for (const TBNNodePtr& node : graph->allNodes()) {
        const auto* block = dynamic_cast<const QBTScriptedServiceBaseNode*>(node.get());
        if (!block || !node->classInfo().isSubclassOf(blockClass) || block->plugin() != plugin || block->allowsMultipleInstances())
            continue;
        const QString what = webService ? QStringLiteral("Web service") : QStringLiteral("Service");
        const QString which = webService ? QStringLiteral("web service") : QStringLiteral("service");
        showRefusal(what + QStringLiteral(" is already in project."),
                    QStringLiteral("Each %1 should be included in a project only once. This service is already included. "
                                   "You should be able to find it in the Project Map.")
                        .arg(which));
        return;
    }
    // The default name comes from a temporary block that is added to the graph and taken away when
    // the inner scope ends, before the real block or the undo step exists.
    QString name;
    {
        TemporaryServiceBlock temporary(graph, plugin, webService, true);
        if (temporary.node())
            name = temporary.node()->defaultNameForNewInstance();
    }
    // Without a default name the plug-in's name is used, incremented while a node has it; unlike
    // uniqueBlockName, a name that is already free is kept unchanged.
    if (name.isEmpty())
        name = plugin->pluginName();
    while (graph->nodeNamed(name))
        name = QBTIncrementedNameForCopy(name);
    std::shared_ptr<QBTScriptedServiceBaseNode> block;
    if (webService)
        block = QBTScriptedWebServiceNode::makeWithPlugin(name, plugin);
    else
        block = QBTScriptedServiceNode::makeWithPlugin(name, plugin);
    // The real block is added in one undo step named for its kind, after the temporary block is
    // gone.
    AdditionStep step(m_document, webService ? QStringLiteral("Add Web Service") : QStringLiteral("Add Service"));
    graph->addNode(block);
    step.added(block);
    addToFocusSection(block);
    if (const std::shared_ptr<QBTAppPatchRootNode> root = graph->rootNodePtr())
        m_document.setAppDefaultFormatInRootAndFragments(root->defaultScreenFormat());
    const QRectF visible = visibleRectOf(projectMapPane());
    // Example: visible rect (0, 0, 1000, 600) and a block made at x 100 go to (130, 560), near the
    // bottom of the view.
    block->setCenterPoint(QPointF(visible.x() + block->centerPoint().x() + 30, visible.y() + visible.height() - 40));
    announceNewBlocks();
}

void QBTDocumentWindowController::addProjectMapPresetPlugin(const QVariant& sender)
{
    using namespace blockcreation;
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    const auto preset = std::dynamic_pointer_cast<QBTProjectMapPresetPlugin>(pluginOf(sender));
    if (!graph || !preset)
        return;
    const QRectF visible = visibleRectOf(projectMapPane());
    const std::shared_ptr<QBTAppPatchRootNode> root = graph->rootNodePtr();
    AdditionStep step(m_document, QStringLiteral("Add Preset"));
    // Each preset node is renamed through validateNodeName, added in the same undo step, and moved
    // by the visible rect's top-left, so the preset keeps its own layout relative to the view.
    for (const TBNNodePtr& node : preset->nodes()) {
        node->setName(graph->validateNodeName(node->name(), 0));
        graph->addNode(node);
        step.added(node);
        addToFocusSection(node);
        if (auto* screen = dynamic_cast<QBTFragment*>(node.get()))
            takeOrientations(*screen, root.get());
        node->setCenterPoint(node->centerPoint() + visible.topLeft());
    }
    if (QBTProjectMapPane* map = projectMapPane())
        map->setTemplateInlineHelpVisible(false);
    // The default format is applied once after all nodes are in; announceNewBlocks is not called,
    // so the help is hidden and the graph notified here instead.
    if (root)
        m_document.setAppDefaultFormatInRootAndFragments(root->defaultScreenFormat());
    postGraphModified(*graph);
}

// --- the pickers

QVariantList QBTDocumentWindowController::visualBlockTemplates()
{
    using namespace blockcreation;
    // The visual picker's built-in entries; templateItemClicked dispatches each one on the class
    // it names.
    QVariantMap screen = blockTemplate(
        QStringLiteral("menu"), QStringLiteral("Screen"), QStringLiteral("QBTSequenceFragment"), QStringLiteral("template_menu_fullscreen"),
        QStringLiteral("A basic screen.\n\nThe default scroll flow direction is vertical, but you can change this to horizontal."));
    screen.insert(QStringLiteral("defaultNumPages"), 1);
    QVariantMap tabBar = blockTemplate(
        QStringLiteral("menu_nativeTabBar"), QStringLiteral("Native tab bar"), QStringLiteral("QBTMenuFragment"),
        QStringLiteral("template_menu_tabbar"),
        QStringLiteral("A tab bar with the native look and feel. On iOS it's placed at the bottom, on Android at the top.\nNote "
                       "that you can only place buttons in this menu. When those buttons contain \"Go to\" actions, they will "
                       "open inside the tab bar."));
    // addMenu reads these kMenuFormat values back from the entry.
    tabBar.insert(kMenuFormat, 2);
    QVariantMap pages = blockTemplate(
        QStringLiteral("sequence"), QStringLiteral("Multi-page screen"), QStringLiteral("QBTSequenceFragment"),
        QStringLiteral("template_storyline"),
        QStringLiteral("A screen that contains multiple pages of content. The user can browse through the pages by flicking "
                       "horizontally."));
    pages.insert(QStringLiteral("defaultNumPages"), 3);
    QVariantMap drawer = blockTemplate(
        QStringLiteral("menu_edgeBar"), QStringLiteral("Drawer"), QStringLiteral("QBTMenuFragment"), QStringLiteral("template_menu_sidebar"),
        QStringLiteral("A menu that is configured to display as a drawer that pops up from the edge of the screen.\n\nTo make a "
                       "drawer appear in your app, add a \"Reveal/Hide\" interaction to a button or other element."));
    drawer.insert(kMenuFormat, 1);
    return withDescriptionFont({screen,
            tabBar,
            pages,
            drawer,
            blockTemplate(QStringLiteral("gate"), QStringLiteral("Login Gate"), QStringLiteral("QBTGateFragment"),
                          QStringLiteral("template_logingate"),
                          QStringLiteral("A screen that displays a login and proceeds if it checks out. You can use either a "
                                         "simple password or a web service plugin to check the login.\n\nThe convention is "
                                         "that text field elements used for login should be named \"password\" and "
                                         "\"username\".")),
            blockTemplate(QStringLiteral("nestable"), QStringLiteral("Stencil"), QStringLiteral("QBTNestableFragment"),
                          QStringLiteral("template_stencil"),
                          QStringLiteral("A resizable block that can be nested, i.e. embedded inside an element.\n\nA stencil "
                                         "can be filled out with data from a Data Sheet.")),
            blockTemplate(QStringLiteral("switch"), QStringLiteral("Switch"), QStringLiteral("QBTSwitchNode"), QStringLiteral("template_switch"),
                          QStringLiteral("A navigation endpoint which determines the target screen\nbased on the value of a "
                                         "specified data slot in runtime."))});
}

QVariantList QBTDocumentWindowController::visualBlockTemplatesWithPresets()
{
    using namespace blockcreation;
    QVariantList templates = visualBlockTemplates();
    // Each preset plug-in follows the built-ins, and objects in the list that are not presets are
    // skipped. Its entry has no class, which sends a click to the plug-in branch of
    // templateItemClicked.
    for (const ZWObjectPtr& object : blockPlugins().presets) {
        const auto preset = std::dynamic_pointer_cast<QBTProjectMapPresetPlugin>(object);
        if (!preset)
            continue;
        templates.append(QVariantMap{{kId, QStringLiteral("plugin_") + preset->packageIdentifier()},
                                     {kTitle, preset->pluginName()},
                                     {kDesc, preset->userNote()},
                                     {kPlugin, ZWVariant(preset)},
                                     {kImage, ZWImageNamed(QStringLiteral("template_preset"))},
                                     {kPluginKind, kPresetKind},
                                     {kDescFont, descriptionFont()}});
    }
    return templates;
}

namespace blockcreation {

// The data picker's entry of a service or web-service plug-in: the description and icon of a temporary
// block, or the kind's fallbacks.
QVariantMap servicePluginTemplate(const std::shared_ptr<QBTAppPatch>& graph, const QBTScriptedPluginPtr& plugin, bool webService)
{
    QString desc;
    QImage icon;
    {
        // A service block is added to the graph while it is asked, and a web-service block is only
        // given the graph as owner; both go when the scope ends.
        TemporaryServiceBlock temporary(graph, plugin, webService, !webService);
        if (QBTScriptedServiceBaseNode* block = temporary.node()) {
            desc = block->displayDescription();
            // The icon is the bitmap the block's script renders, at its own size; when rendering
            // gives nothing, icon stays null and the fallback below applies.
            if (const std::shared_ptr<ZWCairoBitmap> bitmap = block->renderIconUsingJS())
                icon = bitmap->imageWithPointSize(bitmap->size());
        }
    }
    if (desc.isEmpty())
        desc = webService ? QStringLiteral("A plugin that provides web services to your app.")
                          : QStringLiteral("A plugin that provides services to your app.");
    if (icon.isNull())
        icon = ZWImageNamed(webService ? QStringLiteral("template_webserviceplugin") : QStringLiteral("template_serviceplugin"));
    return {{kId, QStringLiteral("plugin_") + plugin->packageIdentifier()},
            {kTitle, plugin->pluginName()},
            {kDesc, desc},
            {kPlugin, ZWVariant(plugin)},
            {kImage, icon},
            {kPluginKind, webService ? kWebServiceKind : kServiceKind},
            {kDescFont, descriptionFont()}};
}

} // namespace blockcreation

QVariantList QBTDocumentWindowController::dataBlockTemplates()
{
    using namespace blockcreation;
    QVariantList templates = dataBlockBuiltInTemplates();
    const BlockPlugins plugins = blockPlugins();
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    // Service entries follow the built-ins and web-service entries follow them; null plug-ins are
    // skipped.
    for (const QBTScriptedPluginPtr& plugin : plugins.services)
        if (plugin)
            templates.append(servicePluginTemplate(graph, plugin, false));
    for (const QBTScriptedPluginPtr& plugin : plugins.webServices)
        if (plugin)
            templates.append(servicePluginTemplate(graph, plugin, true));
    return templates;
}

// Built-in entries of the data picker; templateItemClicked matches them by id rather than by
// class.
QVariantList QBTDocumentWindowController::dataBlockBuiltInTemplates()
{
    using namespace blockcreation;
    return withDescriptionFont({blockTemplate(QStringLiteral("dataSlot"), QStringLiteral("Data slot"), QStringLiteral("QBTDataSlotNode"),
                          QStringLiteral("template_dataslot"),
                          QStringLiteral("A place to store a piece of data when your app is running.\n\nFor example, a camera "
                                         "element can store its image into a data slot, and then another element can access "
                                         "the slot to display the image elsewhere.")),
            blockTemplate(QStringLiteral("dataSheet"), QStringLiteral("Data sheet"), QStringLiteral("QBTDataSheetNode"),
                          QStringLiteral("template_datasheet"),
                          QStringLiteral("A spreadsheet-style grid that can contain both text and images. The sheet can be "
                                         "used to fill out repeating elements on the fly (e.g. a list or grid).\nSheets can be "
                                         "dynamic: they can be updated based on user actions, and their contents can be "
                                         "loaded from (or synced to) a web service.")),
            blockTemplate(QStringLiteral("assetFolder"), QStringLiteral("Asset folder"), QStringLiteral("QBTAssetFolderNode"),
                          QStringLiteral("template_folder"),
                          QStringLiteral("Link to a folder that will be embedded in your app. Very useful for web content "
                                         "that needs to be included within the app.")),
            blockTemplate(QStringLiteral("note"), QStringLiteral("Sticky note"), QStringLiteral("QBTProjectMapNote"),
                          QStringLiteral("template_note"),
                          QStringLiteral("A note on the project map for yourself and your team. It is not part of the app."))});
}

// templateItemClicked matches these entries by class, as subclasses of QBTSatelliteAppNode.
QVariantList QBTDocumentWindowController::satelliteAppBlockTemplates()
{
    using namespace blockcreation;
    QVariantMap watch = blockTemplate(QStringLiteral("applewatch-widget"), QStringLiteral("Apple Watch app"),
                                      QStringLiteral("QBTAppleWatchSatelliteAppNode"), QStringLiteral("applewatch-outline"),
                                      QStringLiteral("A smartwatch app that works on the Apple Watch."));
    // The watch and Gear entries carry a start-screen class and name; the Edge entry has a class
    // but no name, so addSatelliteApp names its screen by kind.
    watch.insert(kInitialFragmentClass, QStringLiteral("QBTAppleWatchWidgetFragment"));
    watch.insert(kInitialFragmentName, QStringLiteral("Watch start screen"));
    QVariantMap gear = blockTemplate(QStringLiteral("samsunggears2-widget"), QStringLiteral("Samsung Gear S2/S3 app"),
                                     QStringLiteral("QBTTizenWearableSatelliteAppNode"), QStringLiteral("gears2-bg1"),
                                     QStringLiteral("A smartwatch app that works on the Samsung Gear S2 and S3."));
    gear.insert(kInitialFragmentClass, QStringLiteral("QBTTizenWearableWidgetFragment"));
    gear.insert(kInitialFragmentName, QStringLiteral("Watch start screen"));
    QVariantMap edge = blockTemplate(QStringLiteral("edge-widget"), QStringLiteral("Samsung Edge app"),
                                     QStringLiteral("QBTSamsungEdgeSatelliteAppNode"), QStringLiteral("samsung-note-edge-outline"),
                                     QStringLiteral("A multitasking panel that works on the Samsung Note Edge and Samsung Galaxy "
                                                    "S6 Edge phones."));
    edge.insert(kInitialFragmentClass, QStringLiteral("QBTSamsungEdgeWidgetFragment"));
    return {watch, gear, edge};
}

QSize QBTDocumentWindowController::dataBlockPickerSize(qint64 pluginCount)
{
    // The height allows at most 3.3 plug-in rows and the width doubles past three plug-ins.
    // Example: 2 plug-ins give 370 by 450, and 5 give 740 by 593.
    const double shown = std::min(double(pluginCount), 3.3);
    return QSize(pluginCount > 3 ? 740 : 370, qRound(230 + 110 * shown));
}

QBTTemplatePickerViewController* QBTDocumentWindowController::shownTemplatePicker() const
{
    return static_cast<QBTTemplatePickerViewController*>(m_shownTemplatePicker.data());
}

void QBTDocumentWindowController::showTemplatePicker(QWidget* sender, const QVariantList& templates, const QSize& size)
{
    // The pop-up owns the picker; both go when it closes.
    auto* popover = new ZWPopUpWindow(QRect(QPoint(), size), m_window.get());
    popover->setObjectName(QStringLiteral("addBlockPopover"));
    popover->setDraggable(false);
    popover->setReleasedWhenClosed(true);
    auto* picker = new QBTTemplatePickerViewController;
    // With the pop-up as parent, the picker goes when the pop-up is released.
    picker->setParent(popover);
    auto* layout = new QVBoxLayout(popover->contentView());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picker->view());
    picker->view()->resize(size);
    picker->setTemplates(templates);
    picker->setDelegate(this);
    // Under the control, centred on it.
    QPoint anchor;
    // Example: a control whose bottom centre maps to (500, 330) and a 370-wide picker give the
    // anchor (315, 330). Without a sender the pop-up opens at the global origin.
    if (sender) {
        const QPoint bottomCentre = sender->mapToGlobal(QPoint(sender->width() / 2, sender->height()));
        anchor = QPoint(bottomCentre.x() - size.width() / 2, bottomCentre.y());
    }
    popover->setGeometry(QRect(anchor, size));
    popover->displayPopUp();
    // The pop-up is handed to the picker after it is displayed; templateItemClicked later finds it
    // there to hide it.
    picker->setContainingPopover(popover);
    m_shownTemplatePicker = picker;
}

void QBTDocumentWindowController::addVisualBlock(QWidget* sender)
{
    // A fixed 740 by 420 pop-up, with the preset plug-ins after the built-in entries.
    showTemplatePicker(sender, visualBlockTemplatesWithPresets(), QSize(740, 420));
}

void QBTDocumentWindowController::addDataBlock(QWidget* sender)
{
    const BlockPlugins plugins = blockPlugins();
    // The picker grows with the number of service and web-service plug-ins; dataBlockTemplates
    // asks blockPlugins for them a second time.
    showTemplatePicker(sender, dataBlockTemplates(), dataBlockPickerSize(plugins.services.size() + plugins.webServices.size()));
}

void QBTDocumentWindowController::addSatelliteAppBlock(QWidget* sender)
{
    showTemplatePicker(sender, satelliteAppBlockTemplates(), QSize(370, 400));
}

void QBTDocumentWindowController::templateItemClicked(const QVariantMap& entry, QBTTemplatePickerViewController* picker)
{
    using namespace blockcreation;
    const QString id = entry.value(kId).toString();
    const QString className = entry.value(kClass).toString();
    // An empty class name skips the registry lookup.
    const ZWClassInfo* blockClass = className.isEmpty() ? nullptr : ZWClassRegistry::shared().classNamed(className);
    // Ids are tested first, then class names, then the plug-in kind, and the first match wins.
    // Menu and paged-screen entries are passed whole, so addMenu can read kMenuFormat. An entry
    // that matches nothing still closes the picker below.
    if (id == QStringLiteral("dataSlot"))
        addDataSlot(QVariant());
    else if (id == QStringLiteral("dataSheet"))
        addDataSheet(QVariant());
    else if (id == QStringLiteral("localDataSheet"))
        addLocalDataSheet(QVariant());
    else if (id == QStringLiteral("assetFolder"))
        addAssetFolder(QVariant());
    else if (id == QStringLiteral("note"))
        addNote(QVariant());
    else if (className == QStringLiteral("QBTMenuFragment"))
        addMenu(entry);
    else if (className == QStringLiteral("QBTSequenceFragment"))
        addSequence(entry);
    else if (className == QStringLiteral("QBTGateFragment"))
        addGate(QVariant());
    else if (className == QStringLiteral("QBTNestableFragment"))
        addNestableFragment(QVariant());
    else if (blockClass && blockClass->isSubclassOf(QBTSatelliteAppNode::staticClassInfo()))
        addSatelliteApp(entry);
    else if (className == QStringLiteral("QBTSwitchNode"))
        addSwitch(QVariant());
    else if (className.isEmpty() && entry.contains(kPlugin)) {
        // The list the entry came from decides, whatever its plug-in's identifier says.
        const QString kind = entry.value(kPluginKind).toString();
        if (kind == kPresetKind)
            addProjectMapPresetPlugin(entry);
        else if (kind == kServiceKind)
            addServiceNodePlugin(entry);
        else if (kind == kWebServiceKind)
            addWebServiceNodePlugin(entry);
    }
    // A pop-up that is not a QBTClosablePopUp stays open, but the picker still forgets it.
    if (picker) {
        if (auto* popover = dynamic_cast<QBTClosablePopUp*>(picker->containingPopover()))
            popover->hidePopUp();
        picker->setContainingPopover(nullptr);
    }
}

// --- commands

bool QBTDocumentWindowController::performBlockAction(const QString& selector, QObject* sender)
{
    // Null when the sender is not a widget, such as a menu action; a picker then opens at the
    // global origin.
    QWidget* control = qobject_cast<QWidget*>(sender);
    if (selector == QLatin1String("addVisualBlock:"))
        addVisualBlock(control);
    else if (selector == QLatin1String("addDataBlock:"))
        addDataBlock(control);
    else if (selector == QLatin1String("addSatelliteAppBlock:"))
        addSatelliteAppBlock(control);
    else if (selector == QLatin1String("addReadymadeBlocks:"))
        addReadymadeBlocks(sender);
    else {
        using Command = void (QBTDocumentWindowController::*)(const QVariant&);
        // The table is built on first use and shared by every controller. Each command gets the
        // sender's QAction data as its argument, or an empty QVariant.
        static const QHash<QString, Command> commands = {
            {QStringLiteral("addMenu:"), &QBTDocumentWindowController::addMenu},
            {QStringLiteral("addSequence:"), &QBTDocumentWindowController::addSequence},
            {QStringLiteral("addDataSlot:"), &QBTDocumentWindowController::addDataSlot},
            {QStringLiteral("addAssetFolder:"), &QBTDocumentWindowController::addAssetFolder},
            {QStringLiteral("addDataSheet:"), &QBTDocumentWindowController::addDataSheet},
            {QStringLiteral("addNestableFragment:"), &QBTDocumentWindowController::addNestableFragment},
            {QStringLiteral("addGate:"), &QBTDocumentWindowController::addGate},
            {QStringLiteral("addSwitch:"), &QBTDocumentWindowController::addSwitch},
            {QStringLiteral("addNote:"), &QBTDocumentWindowController::addNote},
            {QStringLiteral("addServiceNodePlugin:"), &QBTDocumentWindowController::addServiceNodePlugin},
            {QStringLiteral("addWebServiceNodePlugin:"), &QBTDocumentWindowController::addWebServiceNodePlugin},
        };
        const QVariant represented = qobject_cast<QAction*>(sender) ? static_cast<QAction*>(sender)->data() : QVariant();
        // addLocalDataSheet is dispatched by hand because it answers a node, so it does not fit
        // the table's void member-pointer type.
        if (selector == QLatin1String("addLocalDataSheet:"))
            addLocalDataSheet(represented);
        else if (const auto command = commands.constFind(selector); command != commands.cend())
            (this->*command.value())(represented);
        else
            return false;
    }
    // Answers false only for a selector it does not know; any known selector answers true, even
    // when its command added nothing.
    return true;
}

