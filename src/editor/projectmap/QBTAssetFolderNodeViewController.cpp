/*
 * Drives an asset folder's block on the project map. A registered builder makes the small embedded
 * view, and the controller finds the path label and the browse button in it by object name, then
 * shows the node's folder path. A click asks the prompter for a folder. A chosen folder is written
 * to the node's "folderPath" through setNodeValueWithUndo, with postFolderChange as the step run
 * after the value is set; that step notifies the project graph and lays out the screen in editing
 * again.
 */
#include "QBTAssetFolderNodeViewController.h"

#include "QBTAppPatch.h"
#include "QBTAssetFolderNode.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTProjectNotifications.h"
#include "VivuTiledPatch.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"

#include <QPushButton>

const QString QBTAssetFolderNodeViewController::kInterfaceFileName = QStringLiteral("AssetFolderNodeEmb");
const QString QBTAssetFolderNodeViewController::kSetFolderActionName = QStringLiteral("Set Asset Folder");

namespace {

using namespace QBTInterfaceFileBuilding;

// Width shared by the root view and the path label; the button is narrower, at 90.
constexpr int kWidth = 150;

QWidget* buildAssetFolderEmbedded(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setAttribute(Qt::WA_TranslucentBackground);
    // The block's name field covers the top right: the controls start below it.
    root->resize(kWidth, 64);
    // The path text can't be selected or clicked.
    QLabel* path = label(root, QString(), QRect(0, 18, kWidth, 16), "folderPathField");
    path->setTextInteractionFlags(Qt::NoTextInteraction);
    auto* browse = make<QPushButton>(root, "browseButton", QRect(0, 40, 90, 22));
    browse->setText(QStringLiteral("Choose…"));
    // The label and the button both get a 10-pixel font taken from the label's default, which
    // keeps its other settings.
    QFont font = path->font();
    font.setPixelSize(10);
    path->setFont(font);
    browse->setFont(font);
    return root;
}

// Tells the graph that the folder changed, then lays out the screen in editing again (through the
// block's controller while it lives, else through the node's document).
void postFolderChange(const TBNNodePtr& node, QBTProjectNodeViewController* controller)
{
    // A graph exists only when the node's owner is a QBTAppPatch; without one no graph
    // notification is posted and the document fallback below is skipped too.
    auto* graph = dynamic_cast<QBTAppPatch*>(node->owner());
    if (graph)
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, graph,
                                                   {{QStringLiteral("modifiedNode"), ZWVariant(std::static_pointer_cast<ZWObject>(node))}});
    auto* shown = dynamic_cast<QBTAssetFolderNodeViewController*>(controller);
    // The controller passed in may show another node or none; only when it still shows this node
    // does it refresh and lay out, and the document path is skipped.
    if (shown && shown->node() == node) {
        shown->updateDisplay();
        shown->_performClipLayoutAndNotify();
        return;
    }
    // Without a matching controller the layout goes through the document's screen in editing; a
    // missing graph, document or screen leaves nothing laid out.
    auto* document = graph ? dynamic_cast<QBTDocument*>(graph->document()) : nullptr;
    if (QBTFragment* screen = document ? document->fragmentInEditing() : nullptr) {
        const std::shared_ptr<VivuTiledPatch> patch = screen->tiledPatch();
        screen->performClipLayoutForFormat(screen->screenFormatInEditing());
        // The sender entry holds a null QObject, so no controller is named as the source of this
        // patch change.
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, patch.get(),
                                                   {{QStringLiteral("sender"), QVariant::fromValue<QObject*>(nullptr)}});
    }
}

} // namespace

void QBTAssetFolderNodeViewController::registerInterfaceFile()
{
    // Registers the builder and its two outlet names once; a later call finds the name registered
    // and does nothing.
    if (!QBTInterfaceFile::isRegistered(kInterfaceFileName))
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                      {{QStringLiteral("folderPathField"), QStringLiteral("browseButton")}, {}},
                                      buildAssetFolderEmbedded);
}

QBTAssetFolderNodeViewController::QBTAssetFolderNodeViewController(const QString& interfaceFileName)
    : QBTProjectNodeViewController(interfaceFileName)
{
    // A missing outlet stays null and each use checks for it, so no click handler is connected
    // without a button.
    m_folderPathField = outlet<QLabel>(view(), "folderPathField");
    m_browseButton = outlet<QAbstractButton>(view(), "browseButton");
    if (m_browseButton)
        connect(m_browseButton, &QAbstractButton::clicked, this, [this] { browseForFolderAction(); });
}

void QBTAssetFolderNodeViewController::setNode(const TBNNodePtr& node)
{
    QBTProjectNodeViewController::setNode(node);
    updateDisplay();
}

void QBTAssetFolderNodeViewController::updateDisplay()
{
    const auto folder = std::dynamic_pointer_cast<QBTAssetFolderNode>(node());
    if (!m_folderPathField)
        return;
    // A node that isn't an asset folder shows an empty path and tooltip.
    const QString path = folder ? folder->folderPath() : QString();
    m_folderPathField->setText(path);
    m_folderPathField->setToolTip(path);
}

void QBTAssetFolderNodeViewController::browseForFolderAction()
{
    const auto folder = std::dynamic_pointer_cast<QBTAssetFolderNode>(node());
    if (!folder)
        return;
    ZWOpenPanelOptions options;
    options.canChooseFiles = false;
    options.canChooseDirectories = true;
    options.directory = folder->folderPath();
    options.window = view() ? view()->window() : nullptr;
    const std::optional<QString> chosen = ZWPrompter::current()->runOpenPanel(options);
    // Cancel gives no value and an empty choice is treated the same, so neither makes an undo
    // step.
    if (!chosen || chosen->isEmpty())
        return;
    // One undo step named kSetFolderActionName; postFolderChange then runs with the node and this
    // controller.
    setNodeValueWithUndo(QStringLiteral("folderPath"), *chosen, kSetFolderActionName, postFolderChange);
}
