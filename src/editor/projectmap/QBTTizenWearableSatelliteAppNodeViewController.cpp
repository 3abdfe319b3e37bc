/*
 * Content controller of the Tizen wearable satellite block, built into the
 * "TizenWearableSatelliteAppNodeEmb" interface file. Its view has a header, a companion-app check
 * box, and buttons to add a watch screen, explain companion apps and export to the Tizen IDE. The
 * constructor wires each button it finds to its action. The check box writes isCompanionApp
 * through the base's undoable setter, and a refresh callback binds the block again after each do,
 * undo and redo. Adding a watch screen names, places and inserts a new widget fragment in the
 * satellite's graph, then posts the graph change.
 */
#include "QBTTizenWearableSatelliteAppNodeViewController.h"

#include "QBTAdditionUndo.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTProjectNotifications.h"
#include "QBTSatelliteAppExporting.h"
#include "QBTSatelliteAppNode.h"
#include "QBTTizenWearableWidgetFragment.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWUndoManager.h"

#include <QCheckBox>
#include <QPushButton>

const QString QBTTizenWearableSatelliteAppNodeViewController::kInterfaceFileName =
    QStringLiteral("TizenWearableSatelliteAppNodeEmb");
const QString QBTTizenWearableSatelliteAppNodeViewController::kAddWatchScreenActionName = QStringLiteral("Add Watch Screen");
const QString QBTTizenWearableSatelliteAppNodeViewController::kCompanionAppActionName = QStringLiteral("Set Companion App");

namespace tizensatellite {

using namespace QBTInterfaceFileBuilding;

constexpr int kTizenBlockWidth = 150;

QWidget* buildTizenSatelliteEmbedded(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setAttribute(Qt::WA_TranslucentBackground);
    root->resize(kTizenBlockWidth, 92);
    QLabel* title = label(root, QString(), QRect(4, 0, 140, 16), "_header");
    QFont bold = title->font();
    bold.setPixelSize(10);
    bold.setBold(true);
    title->setFont(bold);
    QFont small = title->font();
    small.setBold(false);
    // These outlet names must match the ones listed in registerInterfaceFile and looked up by the
    // constructor. The title is named "_header" so that the base satellite controller fills it.
    auto* companion = make<QCheckBox>(root, "_companionAppCheckbox", QRect(4, 20, 110, 16));
    companion->setText(QStringLiteral("Companion app"));
    companion->setFont(small);
    auto* help = make<QPushButton>(root, "helpButton", QRect(122, 19, 20, 18));
    help->setText(QStringLiteral("?"));
    help->setFont(small);
    auto* add = make<QPushButton>(root, "addScreenButton", QRect(4, 42, 138, 20));
    add->setText(QStringLiteral("Add Watch Screen"));
    add->setFont(small);
    auto* exporter = make<QPushButton>(root, "exportButton", QRect(4, 66, 138, 20));
    exporter->setText(QStringLiteral("Export to Tizen IDE"));
    exporter->setFont(small);
    return root;
}

void postGraphChange(QBTAppPatch& graph)
{
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(&graph));
}

void refreshCompanionBlock(const TBNNodePtr& node, QBTProjectNodeViewController* controller)
{
    // Runs after the change and after each undo and redo. By then the controller may be gone or
    // bound to another node, and in that case nothing is refreshed. Binding again reads
    // isCompanionApp back into the check box.
    if (controller && controller->node() == node)
        controller->setNode(node);
}

} // namespace tizensatellite

void QBTTizenWearableSatelliteAppNodeViewController::registerInterfaceFile()
{
    if (!QBTInterfaceFile::isRegistered(kInterfaceFileName))
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                      {{QStringLiteral("_header"), QStringLiteral("_companionAppCheckbox"),
                                        QStringLiteral("helpButton"), QStringLiteral("addScreenButton"),
                                        QStringLiteral("exportButton")},
                                       {}},
                                      tizensatellite::buildTizenSatelliteEmbedded);
}

QBTTizenWearableSatelliteAppNodeViewController::QBTTizenWearableSatelliteAppNodeViewController(const QString& interfaceFileName)
    : QBTSatelliteAppNodeViewController(interfaceFileName)
{
    using QBTInterfaceFileBuilding::outlet;
    m_companionAppCheckbox = outlet<QAbstractButton>(view(), "_companionAppCheckbox");
    m_addScreenButton = outlet<QAbstractButton>(view(), "addScreenButton");
    m_helpButton = outlet<QAbstractButton>(view(), "helpButton");
    m_exportButton = outlet<QAbstractButton>(view(), "exportButton");
    // Each action is connected only when its outlet exists. With this controller as context, the
    // connection ends when the controller is destroyed.
    if (m_companionAppCheckbox)
        connect(m_companionAppCheckbox, &QAbstractButton::clicked, this, [this] { toggleIsCompanionAppAction(); });
    if (m_addScreenButton)
        connect(m_addScreenButton, &QAbstractButton::clicked, this, [this] { addSatelliteScreenAction(); });
    if (m_helpButton)
        connect(m_helpButton, &QAbstractButton::clicked, this, [this] { showSatelliteAppHelpAction(); });
    if (m_exportButton)
        connect(m_exportButton, &QAbstractButton::clicked, this, [this] { exportToTizenIDEAction(); });
}

void QBTTizenWearableSatelliteAppNodeViewController::setNode(const TBNNodePtr& node)
{
    QBTSatelliteAppNodeViewController::setNode(node);
    // Only a wearable node sets the check box; any other node leaves it as it was after the base
    // binding.
    const auto* wearable = dynamic_cast<const QBTTizenWearableSatelliteAppNode*>(node.get());
    if (wearable && m_companionAppCheckbox)
        m_companionAppCheckbox->setChecked(wearable->isCompanionApp());
}

void QBTTizenWearableSatelliteAppNodeViewController::toggleIsCompanionAppAction()
{
    // Nothing happens unless a wearable node is bound and the check box exists. When clicked
    // fires, the check box already shows its new state, so isChecked is the value to store.
    if (!dynamic_cast<const QBTTizenWearableSatelliteAppNode*>(node().get()) || !m_companionAppCheckbox)
        return;
    setNodeValueWithUndo(QStringLiteral("isCompanionApp"), m_companionAppCheckbox->isChecked(), kCompanionAppActionName,
                         tizensatellite::refreshCompanionBlock);
}

QString QBTTizenWearableSatelliteAppNodeViewController::nextWatchScreenName(const QBTAppPatch& graph, qint64 count)
{
    // Starts from the count of existing watch screens, e.g. "watchScreen2" when there are two. The
    // name goes through QBTIncrementedNameForCopy at least once, and again while the graph already
    // has a node of that name.
    QString name = ZWFormat(QStringLiteral("watchScreen%ld"), count);
    do
        name = QBTIncrementedNameForCopy(name);
    while (graph.nodeNamed(name));
    return name;
}

QPointF QBTTizenWearableSatelliteAppNodeViewController::watchScreenCenter(const QPointF& satelliteCenter, qint64 count)
{
    // Each earlier screen moves the new one 20 further right and 15 further in negative y: count 0
    // gives the satellite centre plus (45, -90), count 2 plus (85, -120).
    return satelliteCenter + QPointF(double(count) * 20 + 45, -(double(count) * 15 + 90));
}

void QBTTizenWearableSatelliteAppNodeViewController::addSatelliteScreenAction()
{
    const TBNNodePtr satellite = node();
    // The satellite's owner must be an app patch; an expired node or any other owner ends the
    // action.
    auto* graph = satellite ? dynamic_cast<QBTAppPatch*>(satellite->owner()) : nullptr;
    if (!graph)
        return;
    qint64 count = 0;
    // Counts every watch screen in the graph, not only the ones placed for this satellite.
    for (const TBNNodePtr& each : graph->allNodes()) {
        if (dynamic_cast<const QBTTizenWearableWidgetFragment*>(each.get()))
            ++count;
    }
    const QString name = nextWatchScreenName(*graph, count);
    auto screen = std::make_shared<QBTTizenWearableWidgetFragment>(name);
    screen->makeDefaultClipContainers();
    QBTDocument* document = nodeDocument();
    ZWUndoManager* undo = document ? document->undoManager() : nullptr;
    const std::shared_ptr<QBTAppPatch> sharedGraph = document ? document->appPatchPtr() : nullptr;
    // Undo is recorded only when the satellite's graph is the document's own graph; otherwise undo
    // is dropped and the change is only counted below.
    if (undo && sharedGraph.get() == graph)
        undo->beginUndoGrouping();
    else
        undo = nullptr;
    // The screen is added, placed and given its background while the group is open, before the
    // addition is registered for undo.
    graph->addNode(screen);
    screen->setCenterPoint(watchScreenCenter(satellite->centerPoint(), count));
    screen->makeBackgroundShapeWithDefaultColor();
    if (undo) {
        // Registering the addition and naming the action before endUndoGrouping makes them part of
        // the one grouped step.
        QBTAdditionUndo::registerNodeAddition(*undo, sharedGraph, screen);
        undo->setActionName(kAddWatchScreenActionName);
        undo->endUndoGrouping();
    } else if (document) {
        document->updateChangeCount(ZWDocumentChangeType::Done);
    }
    // Posted on both paths, with the graph as the notification's object.
    tizensatellite::postGraphChange(*graph);
    ZWLog(QStringLiteral("added watch screen '%@'"), name);
}

void QBTTizenWearableSatelliteAppNodeViewController::showSatelliteAppHelpAction()
{
    // Informational only: the single button closes the alert and nothing is changed.
    ZWAlert alert;
    alert.style = ZWAlertStyle::Informational;
    alert.messageText = QStringLiteral("Companion apps explained");
    alert.informativeText = QStringLiteral(
        "The Samsung wearables (Gear S2 and Gear Fit 2) are based on the Tizen operating system. It supports two "
        "kinds of apps: standalone and companion.\n\nA companion app works together with a host app that runs on "
        "the user's phone. It typically needs the phone app to be installed to operate. (The Samsung Gear Manager "
        "software on the phone will handle the details of this.)\n\nWhen you choose to make a companion app, there "
        "will be code included in exported the Tizen project to support the communication between wearable and "
        "host app.");
    alert.buttons = {QStringLiteral("Ok")};
    ZWPrompter::current()->runAlert(alert);
}

void QBTTizenWearableSatelliteAppNodeViewController::exportToTizenIDEAction()
{
    QBTDocument* document = nodeDocument();
    // Needs a document with at least one window controller; otherwise the action only logs.
    if (!document || document->windowControllers().isEmpty()) {
        ZWLog(QStringLiteral("** %s: the project has no window"), ZW_METHOD_NAME);
        return;
    }
    // Only the first window controller is asked; if it does not implement
    // QBTSatelliteAppExporting, the action only logs.
    auto* window = dynamic_cast<QBTSatelliteAppExporting*>(document->windowControllers().first().get());
    if (!window) {
        ZWLog(QStringLiteral("** %s: the project's window cannot export"), ZW_METHOD_NAME);
        return;
    }
    // The controller passes itself as the sender.
    window->openInTizenIDE(this);
}
