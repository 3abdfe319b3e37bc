/*
 * Builds the controllers behind project map blocks and runs the base controller. A static factory
 * table maps node kinds to controller classes and embedded interface files.
 * createViewControllerForNode takes the first matching row, and the constructor registers every
 * interface file, loads its own and looks up the outlets. setNode binds a node and resets the
 * preview, showing the nav-bar check box for sequences that may have one. It then asks the
 * delegate's thumbnail queue for a render and observes the graph so it can rebind on change.
 * Nav-bar toggles and key edits register undo actions that call the same helpers with the old
 * value, which gives redo too.
 */
#include "QBTProjectNodeViewController.h"

#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAppPatchRootNodeViewController.h"
#include "QBTAppleWatchWidgetFragment.h"
#include "QBTAssetFolderNode.h"
#include "QBTAssetFolderNodeViewController.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSheetNodeViewController.h"
#include "QBTDataSlotNode.h"
#include "QBTDataSlotNodeViewController.h"
#include "QBTDocument.h"
#include "QBTDocumentWindowController.h"
#include "QBTFragmentNodePreviewView.h"
#include "QBTGateFragment.h"
#include "QBTHelpBubbleNode.h"
#include "QBTHelpBubbleNodeViewController.h"
#include "QBTInterfaceFile.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTLocalizationSheetNodeViewController.h"
#include "QBTMapNoteNodeViewController.h"
#include "QBTMapSectionNodeViewController.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTProjectMapNodeKinds.h"
#include "QBTProjectMapSection.h"
#include "QBTProjectMapThumbnailQueue.h"
#include "QBTProjectNodeViewControllerDelegate.h"
#include "QBTProjectNotifications.h"
#include "QBTSatelliteAppNode.h"
#include "QBTSatelliteAppNodeViewController.h"
#include "QBTScriptedNodeViewController.h"
#include "QBTSequenceFragment.h"
#include "QBTSwitchNode.h"
#include "QBTSwitchNodeViewController.h"
#include "QBTTizenWearableSatelliteAppNodeViewController.h"
#include "QBTTizenWearableWidgetFragment.h"
#include "QBTUserNode.h"
#include "QBTUserNodeViewController.h"
#include "QBTWidgetFragment.h"
#include "VivuDocumentServices.h"
#include "VivuTiledPatch.h"
#include "ZWError.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <QCheckBox>
#include <QLabel>
#include <QWidget>
#include <functional>

// applyNavBar names its undo action with this string, which is also the text the undo menu shows.
const QString QBTProjectNodeViewController::kToggleNavBarActionName = QStringLiteral("Toggle Nav Bar");

namespace {

// Outlet names must match the object names the builders below give their widgets, and the lists
// passed to registerFile; the constructor looks widgets up by them.
const QString kHeaderOutlet = QStringLiteral("_header");
const QString kDevicePreviewOutlet = QStringLiteral("_devicePreview");
const QString kHasNavBarOutlet = QStringLiteral("_hasNavBarCheckbox");
// userInfo keys of the graph's modification notification; appPatchWasModified reads the
// single-node and app-wide keys, and applyNavBar writes the node-list and sender keys.
const QString kModifiedNodeKey = QStringLiteral("modifiedNode");
const QString kModifiedNodesKey = QStringLiteral("modifiedNodes");
const QString kAppWideVisualChangeKey = QStringLiteral("isAppWideVisualPropertyChange");
const QString kSenderKey = QStringLiteral("sender");

// The sizes of the embedded views the block interface files make.
constexpr int kEmbeddedWidth = 150;
// A screen block is 16 + 4 + 110 = 130 points tall: check box, gap, thumbnail.
constexpr int kHeaderHeight = 16;
constexpr int kPreviewHeight = 110;
constexpr int kCheckboxHeight = 16;

// A dynamic_cast test, so subclasses match too and row order in the factory table decides between
// kinds.
template <class T>
bool isKind(const TBNNode& node)
{
    return dynamic_cast<const T*>(&node) != nullptr;
}

using Maker = std::function<QBTProjectNodeViewController*(const QString& interfaceFile)>;

template <class Controller>
Maker maker()
{
    // Returns a raw pointer; createViewControllerForNode wraps it in a unique_ptr at once.
    return [](const QString& file) { return new Controller(file); };
}

// The factory table: the first row whose test the node passes decides the controller class, and the
// row's interface file (empty: the name derived from the node's class).
struct FactoryRow {
    std::function<bool(const TBNNode&)> test;
    Maker make;
    QString interfaceFile;
};

// Built once on first use. Because the first passing row wins, a row listed after another row that
// its nodes also pass is never reached.
const QList<FactoryRow>& factoryTable()
{
    static const QList<FactoryRow> rows = {
        {isKind<QBTFragment>, maker<QBTProjectNodeViewController>(), QString()},
        {isKind<QBTAppPatchRootNode>, maker<QBTAppPatchRootNodeViewController>(), QString()},
        {isKind<QBTLocalizationSheetNode>, maker<QBTLocalizationSheetNodeViewController>(),
         QStringLiteral("LocalizationSheetNodeEmb")},
        {isKind<QBTDataSheetNode>, maker<QBTDataSheetNodeViewController>(), QStringLiteral("DataSheetNodeEmb")},
        {isKind<QBTDataSlotNode>, maker<QBTDataSlotNodeViewController>(), QString()},
        {QBTIsServiceNode, maker<QBTScriptedNodeViewController>(), QStringLiteral("ScriptedNodeEmb")},
        {isKind<QBTTizenWearableSatelliteAppNode>, maker<QBTTizenWearableSatelliteAppNodeViewController>(), QString()},
        {isKind<QBTSatelliteAppNode>, maker<QBTSatelliteAppNodeViewController>(), QString()},
        {isKind<QBTHelpBubbleNode>, maker<QBTHelpBubbleNodeViewController>(), QString()},
        {isKind<QBTAssetFolderNode>, maker<QBTAssetFolderNodeViewController>(), QString()},
        {isKind<QBTUserNode>, maker<QBTUserNodeViewController>(), QString()},
        {isKind<QBTSwitchNode>, maker<QBTSwitchNodeViewController>(), QString()},
        {isKind<QBTProjectMapSection>, maker<QBTMapSectionNodeViewController>(), QStringLiteral("MapSectionNodeEmb")},
        {QBTIsMapNote, maker<QBTMapNoteNodeViewController>(), QStringLiteral("MapNoteNodeEmb")},
    };
    return rows;
}

const FactoryRow* factoryRowForNode(const TBNNode& node)
{
    for (const FactoryRow& row : factoryTable()) {
        if (row.test(node))
            return &row;
    }
    // Nodes of no listed kind get no controller.
    return nullptr;
}

// Sequences are tested before nestables, so a class that is both gets SequenceFragmentEmb. The
// gate is matched by exact class name, so its subclasses fall through. Anything else gets the
// derived name, e.g. QBTMenuFragment gives MenuFragmentEmb.
QString screenInterfaceFileName(const QBTFragment& screen)
{
    if (isKind<QBTSequenceFragment>(screen))
        return QStringLiteral("SequenceFragmentEmb");
    if (isKind<QBTNestableFragment>(screen))
        return QStringLiteral("StencilEmb");
    if (screen.classInfo().name() == QLatin1String("QBTGateFragment"))
        return QStringLiteral("SequenceFragmentEmb");
    return QBTProjectNodeViewController::derivedInterfaceFileName(screen.classInfo().name());
}

QWidget* buildHeader(QWidget* root)
{
    auto* header = new QLabel(root);
    header->setObjectName(kHeaderOutlet);
    header->setGeometry(0, 0, kEmbeddedWidth, kHeaderHeight);
    return header;
}

// A screen block: the nav-bar check box over the thumbnail.
QWidget* buildScreenEmbedded(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setAttribute(Qt::WA_TranslucentBackground);
    root->resize(kEmbeddedWidth, kCheckboxHeight + 4 + kPreviewHeight);
    // The header of screen blocks says nothing; the check box and the thumbnail say it all.
    buildHeader(root)->hide();
    auto* navBar = new QCheckBox(QStringLiteral("Nav bar"), root);
    navBar->setObjectName(kHasNavBarOutlet);
    // The check box takes the left half of the top row, 75 points wide.
    navBar->setGeometry(0, 0, kEmbeddedWidth / 2, kCheckboxHeight);
    QFont font = navBar->font();
    font.setPixelSize(10);
    navBar->setFont(font);
    auto* preview = new QBTFragmentNodePreviewView(root);
    preview->setObjectName(kDevicePreviewOutlet);
    // The thumbnail starts below the check box row and its 4-point gap, at y = 20.
    preview->setGeometry(0, kCheckboxHeight + 4, kEmbeddedWidth, kPreviewHeight);
    return root;
}

// Any other block: a header until the kind's controls come.
QWidget* buildPlainEmbedded(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setAttribute(Qt::WA_TranslucentBackground);
    root->resize(kEmbeddedWidth, kHeaderHeight);
    buildHeader(root);
    return root;
}

QVariant nodeVariant(const TBNNodePtr& node)
{
    // Wraps the node as a ZWObject variant so it can travel in notification userInfo.
    return ZWVariant(std::static_pointer_cast<ZWObject>(node));
}

QBTAppPatch* graphOf(const TBNNode& node)
{
    // Null when the node's owner is not an app patch, and then the helpers below do no graph work.
    return dynamic_cast<QBTAppPatch*>(node.owner());
}

QBTDocument* documentOfGraph(const QBTAppPatch* graph)
{
    return graph ? dynamic_cast<QBTDocument*>(graph->document()) : nullptr;
}

// Lays the screen out for its format in editing and posts the patch change.
void layOutScreenAndNotify(QBTFragment& screen, QObject* sender)
{
    // The patch is taken before layout, to be the object of the posted notification.
    const std::shared_ptr<VivuTiledPatch> patch = screen.tiledPatch();
    screen.performClipLayoutForFormat(screen.screenFormatInEditing());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, patch.get(),
                                               {{kSenderKey, QVariant::fromValue<QObject*>(sender)}});
}

// Gives the screen the nav bar `value` and tells everyone that follows it; registers the way back.
void applyNavBar(const std::shared_ptr<QBTSequenceFragment>& screen, bool value,
                 const QPointer<QBTProjectNodeViewController>& sender)
{
    // The model changes first; the check box is then set to match, so undo and redo move it too
    // while its block exists.
    screen->setHasNavBar(value);
    if (sender && sender->hasNavBarCheckbox())
        sender->hasNavBarCheckbox()->setChecked(value);
    QBTAppPatch* graph = graphOf(*screen);
    QBTDocument* document = documentOfGraph(graph);
    if (graph) {
        // Connections from fragment links are rebuilt after the nav-bar change, before the
        // modification is posted.
        graph->recreateConnectionsForFragmentLinks();
        ZWNotificationCenter::defaultCenter().post(
            kQBTDocumentAppPatchWasModifiedNotification, graph,
            {{kModifiedNodesKey, QVariantList{nodeVariant(screen)}}, {kSenderKey, QVariant::fromValue<QObject*>(sender.data())}});
    }
    if (document && !document->windowControllers().isEmpty()) {
        // Only the document's first window controller is told.
        if (auto* window = dynamic_cast<QBTDocumentWindowController*>(document->windowControllers().first().get()))
            window->fragmentLevelLayoutPropertiesWereUpdated();
    }
    layOutScreenAndNotify(*screen, sender.data());
    // With no document or undo manager, the change applies with no undo.
    if (ZWUndoManager* undo = document ? document->undoManager() : nullptr) {
        const std::weak_ptr<QBTSequenceFragment> weak = screen;
        // The closure holds the screen weakly so it does not keep it alive. Undo calls applyNavBar
        // with the opposite value, which registers its own inverse, so redo works the same way.
        undo->registerUndo(ZWObjectRef(screen.get()), [weak, value, sender](const QVariant&) {
            if (const std::shared_ptr<QBTSequenceFragment> shown = weak.lock())
                applyNavBar(shown, !value, sender);
        });
        undo->setActionName(QBTProjectNodeViewController::kToggleNavBarActionName);
    }
}

// Sets the key through the table, runs `after` and registers the way back, which does the same.
void applyValueWithUndo(const std::weak_ptr<TBNNode>& weakNode, const QString& key, const QVariant& value,
                        const QString& actionName, const QPointer<ZWUndoManager>& undo,
                        const QBTProjectNodeViewController::AfterChange& after,
                        const QPointer<QBTProjectNodeViewController>& controller)
{
    // A node that has gone makes the call do nothing, including an undo or redo that arrives
    // later.
    const TBNNodePtr node = weakNode.lock();
    if (!node)
        return;
    // The old value is read before setting, so the undo step can restore it.
    const QVariant before = node->valueForKey(key);
    ZWError error;
    // On failure nothing is registered and `after` is skipped, so a failed set leaves no undo
    // step.
    if (!node->setValueForKey(value, key, &error)) {
        ZWLog(QStringLiteral("** could not set %@ of %@: %@"), key, node->name(), error.description);
        return;
    }
    if (undo) {
        // Undo re-enters this function with the old value, which registers the inverse as redo;
        // the same `after` runs on every step.
        undo->registerUndo(ZWObjectRef(node.get()), [weakNode, key, before, actionName, undo, after, controller](const QVariant&) {
            applyValueWithUndo(weakNode, key, before, actionName, undo, after, controller);
        });
        undo->setActionName(actionName);
    }
    // `after` gets a null controller once the block is gone.
    if (after)
        after(node, controller.data());
}

} // namespace

// --- factory

QString QBTProjectNodeViewController::derivedInterfaceFileName(const QString& className)
{
    // Drops everything up to and including the first "QBT", then appends "Emb"; e.g. QBTUserNode
    // gives UserNodeEmb, FooBar gives FooBarEmb.
    const qsizetype at = className.indexOf(QLatin1String("QBT"));
    const QString base = at < 0 ? className : className.mid(at + 3);
    return base + QStringLiteral("Emb");
}

QString QBTProjectNodeViewController::interfaceFileNameForNode(const TBNNode& node)
{
    // A node with no row gets an empty name. Screens ignore the row's file and use their own rule.
    const FactoryRow* row = factoryRowForNode(node);
    if (!row)
        return QString();
    if (const auto* screen = dynamic_cast<const QBTFragment*>(&node))
        return screenInterfaceFileName(*screen);
    return row->interfaceFile.isEmpty() ? derivedInterfaceFileName(node.classInfo().name()) : row->interfaceFile;
}

std::unique_ptr<QBTProjectNodeViewController> QBTProjectNodeViewController::createViewControllerForNode(const TBNNodePtr& node)
{
    // A null node or an unlisted kind yields no controller.
    const FactoryRow* row = node ? factoryRowForNode(*node) : nullptr;
    if (!row)
        return nullptr;
    return std::unique_ptr<QBTProjectNodeViewController>(row->make(interfaceFileNameForNode(*node)));
}

void QBTProjectNodeViewController::registerInterfaceFiles()
{
    // Screen files share one builder. Each name is registered only if no file of that name exists
    // yet, so calling this on every construction costs only the lookups.
    const QStringList screenFiles = {QStringLiteral("SequenceFragmentEmb"), QStringLiteral("StencilEmb"),
                                     QStringLiteral("FragmentEmb"), QStringLiteral("MenuFragmentEmb")};
    for (const QString& name : screenFiles) {
        if (!QBTInterfaceFile::isRegistered(name))
            QBTInterfaceFile::registerFile(name, {{kDevicePreviewOutlet, kHasNavBarOutlet, kHeaderOutlet}, {}},
                                          buildScreenEmbedded);
    }
    // Kind controllers register their own files first, so the plain builder below only takes names
    // still free.
    QBTAppPatchRootNodeViewController::registerInterfaceFile();
    QBTDataSlotNodeViewController::registerInterfaceFile();
    QBTDataSheetNodeViewController::registerInterfaceFile();
    QBTLocalizationSheetNodeViewController::registerInterfaceFile();
    QBTScriptedNodeViewController::registerInterfaceFile();
    QBTAssetFolderNodeViewController::registerInterfaceFile();
    QBTUserNodeViewController::registerInterfaceFile();
    QBTSwitchNodeViewController::registerInterfaceFile();
    QBTTizenWearableSatelliteAppNodeViewController::registerInterfaceFile();
    QBTHelpBubbleNodeViewController::registerInterfaceFile();
    const QStringList plainFiles = {
        QStringLiteral("AppPatchRootNodeEmb"),     QStringLiteral("LocalizationSheetNodeEmb"),
        QStringLiteral("DataSheetNodeEmb"),        QStringLiteral("DataSlotNodeEmb"),
        QStringLiteral("ScriptedNodeEmb"),         QStringLiteral("TizenWearableSatelliteAppNodeEmb"),
        QStringLiteral("AppleWatchSatelliteAppNodeEmb"), QStringLiteral("SamsungEdgeSatelliteAppNodeEmb"),
        QStringLiteral("AndroidWearSatelliteAppNodeEmb"), QStringLiteral("HelpBubbleNodeEmb"),
        QStringLiteral("AssetFolderNodeEmb"),      QStringLiteral("UserNodeEmb"),
        QStringLiteral("SwitchNodeEmb")};
    for (const QString& name : plainFiles) {
        if (!QBTInterfaceFile::isRegistered(name))
            QBTInterfaceFile::registerFile(name, {{kHeaderOutlet}, {}}, buildPlainEmbedded);
    }
    // Section and note files are registered after the plain loop, which does not name them.
    QBTMapSectionNodeViewController::registerInterfaceFile();
    QBTMapNoteNodeViewController::registerInterfaceFile();
}

// --- the controller

QBTProjectNodeViewController::QBTProjectNodeViewController(const QString& interfaceFileName)
    : m_interfaceFileName(interfaceFileName)
{
    // Registration must come before load, or the named file may not exist yet.
    registerInterfaceFiles();
    m_view = QBTInterfaceFile::load(interfaceFileName);
    m_header = QBTInterfaceFile::outlet(m_view, kHeaderOutlet);
    // Plain files have no preview or check box, so these outlets can be null; every later use
    // checks them.
    m_devicePreview = dynamic_cast<QBTFragmentNodePreviewView*>(QBTInterfaceFile::outlet(m_view, kDevicePreviewOutlet));
    m_hasNavBarCheckbox = dynamic_cast<QAbstractButton*>(QBTInterfaceFile::outlet(m_view, kHasNavBarOutlet));
    // The preview's built frame is kept so each setNode can start from it after a tab-bar resize.
    if (m_devicePreview)
        m_previewFrame = m_devicePreview->geometry();
    if (m_hasNavBarCheckbox)
        connect(m_hasNavBarCheckbox, &QAbstractButton::clicked, this, [this] { toggleHasNavBarAction(); });
}

QBTProjectNodeViewController::~QBTProjectNodeViewController()
{
    // m_view yields null if the view is already gone, and deleting null does nothing.
    delete m_view.data();
}

QBTDocument* QBTProjectNodeViewController::document() const
{
    // With no delegate there is no document.
    return m_delegate ? m_delegate->documentForNodeViewController(const_cast<QBTProjectNodeViewController*>(this)) : nullptr;
}

void QBTProjectNodeViewController::setDelegate(QBTProjectNodeViewControllerDelegate* delegate)
{
    m_delegate = delegate;
    // Requesting needs the delegate's queue, so a node bound before the delegate gets its render
    // asked for here.
    requestThumbnail();
}

void QBTProjectNodeViewController::setNode(const TBNNodePtr& node)
{
    const TBNNodePtr before = m_node.lock();
    // The old graph observation is dropped before rebinding, so a previous graph's notifications
    // stop calling this block.
    m_graphObservation = ZWNotificationToken();
    m_node = node;
    // A block keeps its picture while the same screen's new one is on its way.
    if (m_devicePreview) {
        // Rebinding the same node keeps its picture; another node clears it.
        if (before != node)
            m_devicePreview->setPreviewImage(QImage());
        m_devicePreview->setHasBorder(false);
    }
    if (m_hasNavBarCheckbox)
        m_hasNavBarCheckbox->hide();
    auto* screen = dynamic_cast<QBTFragment*>(node.get());
    if (!screen)
        return;
    // Starts from the remembered frame on every bind, so a tab bar's smaller frame does not stick.
    QRect frame = m_previewFrame;
    auto* menu = dynamic_cast<QBTMenuFragment*>(screen);
    auto* sequence = dynamic_cast<QBTSequenceFragment*>(screen);
    if (menu && menu->menuFormat() == QBTMenuFormatTabBar) {
        // A tab-bar menu shows a 140 × 26 strip instead of a full screen preview.
        frame.setSize(QSize(140, 26));
    } else if (sequence && m_devicePreview) {
        // Multi-page when the sequence has more than one clip point or expands from a data sheet.
        m_devicePreview->setIsMultiPage(sequence->durationInClipPoints() > 1
                                        || sequence->makesAutoexpandingSequenceFromDataSheet());
    }
    if (sequence && m_hasNavBarCheckbox) {
        const auto* widget = dynamic_cast<QBTWidgetFragment*>(screen);
        // Non-widget sequences always show the check box; widget sequences only when they allow a
        // nav bar.
        if (!widget || widget->canHaveNavBar()) {
            m_hasNavBarCheckbox->setChecked(sequence->hasNavBar());
            m_hasNavBarCheckbox->show();
        }
    }
    if (m_devicePreview) {
        m_devicePreview->setGeometry(frame);
        if (!screen->thumbnailImage().isNull())
            m_devicePreview->setPreviewImage(screen->thumbnailImage());
    }
    // Asked after the frame is set; the queue is skipped when the screen already has a thumbnail.
    requestThumbnail();
    if (QBTAppPatch* graph = graphOf(*screen)) {
        // Any modification that names this node, or is app-wide, rebinds it through
        // appPatchWasModified.
        m_graphObservation = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentAppPatchWasModifiedNotification, graph,
            [this](const ZWNotification& notification) { appPatchWasModified(notification.userInfo()); });
    }
}

void QBTProjectNodeViewController::requestThumbnail()
{
    const auto screen = std::dynamic_pointer_cast<QBTFragment>(m_node.lock());
    // Only screens without a thumbnail ask, and only once a delegate can provide the queue.
    if (!screen || !screen->thumbnailImage().isNull() || !m_delegate)
        return;
    if (QBTProjectMapThumbnailQueue* queue = m_delegate->thumbnailQueueForNodeViewController(this))
        queue->requestThumbnail(screen, this);
}

void QBTProjectNodeViewController::thumbnailDidArrive()
{
    const auto screen = std::dynamic_pointer_cast<QBTFragment>(m_node.lock());
    // The image is read from the screen, where the queue stored it.
    if (screen && m_devicePreview && !screen->thumbnailImage().isNull())
        m_devicePreview->setPreviewImage(screen->thumbnailImage());
}

void QBTProjectNodeViewController::appPatchWasModified(const QVariantMap& userInfo)
{
    const TBNNodePtr node = m_node.lock();
    if (!node)
        return;
    // Rebinds only when this node is the single modified node or the change is app-wide.
    const bool named = ZWObjectFromVariant<TBNNode>(userInfo.value(kModifiedNodeKey)) == node;
    if (!named && !userInfo.value(kAppWideVisualChangeKey).toBool())
        return;
    if (QBTProjectMapThumbnailQueue* queue = m_delegate ? m_delegate->thumbnailQueueForNodeViewController(this) : nullptr)
        queue->forgetFailure(dynamic_cast<const QBTFragment*>(node.get()));
    // Rebinding the same node keeps its current picture until the new thumbnail arrives.
    setNode(node);
}

QString QBTProjectNodeViewController::displayNameForNode() const
{
    const TBNNodePtr node = m_node.lock();
    if (!node)
        return QString();
    const auto* screen = dynamic_cast<const QBTFragment*>(node.get());
    if (!screen)
        return node->displayName();
    // Watch and Tizen widgets use their kind's short name. The menu test is by exact class name,
    // so menu subclasses fall through to kindDisplayName.
    if (dynamic_cast<const QBTAppleWatchWidgetFragment*>(screen))
        return QBTAppleWatchWidgetFragment::shortDisplayNameOfKind();
    if (dynamic_cast<const QBTTizenWearableWidgetFragment*>(screen))
        return QBTTizenWearableWidgetFragment::shortDisplayNameOfKind();
    if (screen->classInfo().name() == QLatin1String("QBTMenuFragment")) {
        switch (static_cast<const QBTMenuFragment*>(screen)->menuFormat()) {
        case QBTMenuFormatScreen:
            return QStringLiteral("Screen");
        case QBTMenuFormatDrawer:
            return QStringLiteral("Drawer");
        case QBTMenuFormatTabBar:
        case QBTMenuFormatCustomTab:
            return QStringLiteral("Tabs");
        default:
            break;
        }
    }
    return screen->kindDisplayName();
}

void QBTProjectNodeViewController::_performClipLayoutAndNotify()
{
    const TBNNodePtr node = m_node.lock();
    auto* screen = dynamic_cast<QBTFragment*>(node.get());
    // A block that is not a screen lays out the screen in editing instead, found through the
    // delegate's document.
    if (!screen) {
        QBTDocument* document = this->document();
        if (!document) {
            ZWLog(QStringLiteral("** %s, %@: could not get document (del %@)"), ZW_METHOD_NAME, controllerClassName(),
                  m_delegate ? QStringLiteral("set") : QStringLiteral("(null)"));
            return;
        }
        screen = document->fragmentInEditing();
    }
    if (screen)
        layOutScreenAndNotify(*screen, this);
}

QBTDocument* QBTProjectNodeViewController::nodeDocument() const
{
    const TBNNodePtr node = m_node.lock();
    // The document of the node's own graph comes first; the delegate's document is the fallback.
    if (QBTDocument* document = node ? documentOfGraph(graphOf(*node)) : nullptr)
        return document;
    return document();
}

void QBTProjectNodeViewController::setNodeValueWithUndo(const QString& key, const QVariant& value,
                                                        const QString& actionName, const AfterChange& after)
{
    QBTDocument* document = nodeDocument();
    // With no document the value is still set, but no undo step is registered.
    applyValueWithUndo(m_node, key, value, actionName, document ? document->undoManager() : nullptr, after, this);
}

void QBTProjectNodeViewController::toggleHasNavBarAction()
{
    const auto screen = std::dynamic_pointer_cast<QBTSequenceFragment>(m_node.lock());
    if (!screen)
        return;
    // Flips the screen's current value, not the check box state, and records the change for undo.
    applyNavBar(screen, !screen->hasNavBar(), this);
}
