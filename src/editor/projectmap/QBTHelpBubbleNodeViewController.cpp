/*
 * Builds and drives the help bubble block's embedded panel, whose six tagged buttons are each
 * routed through openHelpLinkAction either to QBTHelpBubbleServices or to the data-sheet reload. A
 * reload walks the owning graph's nodes and starts one read per distinct web service, tracking
 * each pending service in m_awaiting. Every read shares one LoadDelegate, which forwards answers
 * only while the controller lives. An answer, once any pictures have loaded, is written into every
 * sheet fed by that service and registered as an undo step that reverses itself on replay.
 * readEnded is the one place that closes the progress window and shows the collected m_problems,
 * once nothing is pending and no read is still being started.
 */
#include "QBTHelpBubbleNodeViewController.h"

#include "QBTAppPatch.h"
#include "QBTDataSheetLoadingProgressWindowController.h"
#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTHelpBubbleServices.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTProjectNotifications.h"
#include "QBTSheetImageLoader.h"
#include "QBTSheetRow.h"
#include "QBTWebServiceAnswer.h"
#include "ZWColor.h"
#include "ZWColorHelpers.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWUndoManager.h"

#include <QDialog>
#include <QPushButton>
#include <algorithm>

const QString QBTHelpBubbleNodeViewController::kInterfaceFileName = QStringLiteral("HelpBubbleNodeEmb");
const QString QBTHelpBubbleNodeViewController::kReloadActionName = QStringLiteral("Reload Data Sheets");
const QString QBTHelpBubbleNodeViewController::kActiveTextColor = QStringLiteral("rgba(251, 248, 240, 0.66)");

namespace helpbubble {

using namespace QBTInterfaceFileBuilding;

// Width of the embedded root; the title spans 188 of it from x 6, and the buttons form two 92-wide
// columns at x 6 and x 102.
constexpr int kHelpBubbleWidth = 200;

// One panel button: its tag picks the case in openHelpLinkAction, and its outlet is the name it is
// built under and registered under in registerInterfaceFile.
struct HelpButton {
    int tag;
    const char* title;
    const char* outlet;
};

// Array order sets each button's grid slot in buildHelpBubbleEmbedded and the order of m_buttons;
// the tags 1 to 6 match the cases of openHelpLinkAction.
const HelpButton kHelpButtons[] = {{1, "Chat with us", "chatButton"},       {2, "Help forum", "forumButton"},
                                   {3, "Web site", "webSiteButton"},        {4, "Plug-in store", "storeButton"},
                                   {5, "Screenshots", "screenshotsButton"}, {6, "Reload sheets", "reloadButton"}};

QWidget* buildHelpBubbleEmbedded(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setAttribute(Qt::WA_TranslucentBackground);
    root->resize(kHelpBubbleWidth, 90);
    QLabel* title = label(root, QStringLiteral("Need help?"), QRect(6, 2, 188, 16), "titleField");
    QFont font = title->font();
    font.setPixelSize(11);
    font.setBold(true);
    title->setFont(font);
    QFont small = font;
    small.setBold(false);
    small.setPixelSize(10);
    int index = 0;
    for (const HelpButton& entry : kHelpButtons) {
        // Two columns, one row per pair: index 3 gives column 1 and row 1, so x = 6 + 96 = 102 and
        // y = 22 + 22 = 44; the last row starts at y 66 and ends at 86, inside the 90-high root.
        const QRect frame(6 + (index % 2) * 96, 22 + (index / 2) * 22, 92, 20);
        auto* button = make<QPushButton>(root, entry.outlet, frame);
        button->setText(QString::fromLatin1(entry.title));
        button->setFont(small);
        // The tag rides on the widget as a dynamic property, so the constructor and buttonWithTag
        // read it back from the built button rather than from this array.
        button->setProperty("tag", entry.tag);
        ++index;
    }
    return root;
}

QVariant sheetVariant(const std::shared_ptr<QBTDataSheetNode>& sheet)
{
    return ZWVariant(std::static_pointer_cast<ZWObject>(sheet));
}

// Posts the graph-modified notification for one sheet, flagged as changed outside the editor;
// observers such as other block controllers compare modifiedNode with the node they show.
void postSheetReloaded(QBTAppPatch& graph, const std::shared_ptr<QBTDataSheetNode>& sheet)
{
    ZWNotificationCenter::defaultCenter().post(
        kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(&graph),
        {{QStringLiteral("modifiedNode"), sheetVariant(sheet)}, {QStringLiteral("modifiedOutsideEditor"), true}});
}

// What a reload changes of a sheet: its rows (the row objects themselves) and its column order.
struct SheetContents {
    std::weak_ptr<QBTDataSheetNode> sheet;
    QList<QBTSheetRowPtr> rows;
    QStringList columnOrder;
};

// The row list keeps the same row pointers, so restoring reinserts those very row objects rather
// than copies.
SheetContents contentsOf(const std::shared_ptr<QBTDataSheetNode>& sheet)
{
    return {sheet, sheet->sheetRows(), sheet->userOrderedColumnNames()};
}

void restoreContents(QBTDataSheetNode& sheet, const SheetContents& contents)
{
    // Iterates over an explicit copy of the row list because removeSheetRow changes the sheet's
    // rows during the loop.
    for (const QBTSheetRowPtr& row : QList<QBTSheetRowPtr>(sheet.sheetRows()))
        sheet.removeSheetRow(row);
    qint64 index = 0;
    // Inserting at 0, 1, 2 … puts the saved rows back in their saved order.
    for (const QBTSheetRowPtr& row : contents.rows)
        sheet.insertSheetRow(row, index++);
    sheet.setUserOrderedColumnNames(contents.columnOrder);
    // Columns are inferred again only after both the rows and the column order are back in place.
    sheet.inferColumnsFromData();
}

// Registers the step that puts `before` back; replaying it registers the way forward again.
void registerContentsReturn(const QPointer<ZWUndoManager>& undo, const std::weak_ptr<QBTAppPatch>& graph,
                            const QList<SheetContents>& before)
{
    // Without both a live undo manager and a live graph nothing is registered, and that change
    // then simply has no undo step.
    const std::shared_ptr<QBTAppPatch> held = graph.lock();
    if (!undo || !held)
        return;
    // On replay the closure first snapshots the current contents of the sheets still alive, then
    // restores the saved ones, notifying once per sheet; sheets destroyed in between are skipped.
    undo->registerUndo(ZWObjectRef(held), [undo, graph, before](const QVariant&) {
        const std::shared_ptr<QBTAppPatch> shown = graph.lock();
        if (!shown)
            return;
        QList<SheetContents> now;
        for (const SheetContents& contents : before) {
            if (const std::shared_ptr<QBTDataSheetNode> sheet = contents.sheet.lock())
                now.append(contentsOf(sheet));
        }
        for (const SheetContents& contents : before) {
            if (const std::shared_ptr<QBTDataSheetNode> sheet = contents.sheet.lock()) {
                restoreContents(*sheet, contents);
                postSheetReloaded(*shown, sheet);
            }
        }
        // Registering the snapshot taken just before restoring makes the next replay go back the
        // other way, so undo and redo alternate through this one function.
        registerContentsReturn(undo, graph, now);
        if (undo)
            undo->setActionName(QBTHelpBubbleNodeViewController::kReloadActionName);
    });
}

// Wraps a node's name in curly quotes for the problem list; a null node shows as a question mark.
QString quotedNodeName(const QBTProjectNode* node)
{
    return QStringLiteral("\u201C%1\u201D").arg(node ? node->name() : QStringLiteral("?"));
}

} // namespace helpbubble

// Hands a read's answer to the controller while it lives.
class QBTHelpBubbleNodeViewController::LoadDelegate : public QBTDataSheetLoadDelegate {
public:
    // The QPointer clears when the controller is destroyed, so a read that answers later is
    // dropped here.
    explicit LoadDelegate(QBTHelpBubbleNodeViewController* controller) : m_controller(controller) {}
    void scriptedWebServiceDidReadDataSheet(QBTDataSheetWebService& service, const std::optional<ZWError>& error,
                                            const std::optional<QBTSheetRows>& rowData) override
    {
        if (m_controller)
            m_controller->scriptedWebServiceDidReadDataSheet(service, error, rowData);
    }

private:
    QPointer<QBTHelpBubbleNodeViewController> m_controller;
};

void QBTHelpBubbleNodeViewController::registerInterfaceFile()
{
    // Registration is done once per process; the outlets are the title followed by each button's
    // outlet in array order.
    if (QBTInterfaceFile::isRegistered(kInterfaceFileName))
        return;
    QStringList outlets{QStringLiteral("titleField")};
    for (const helpbubble::HelpButton& entry : helpbubble::kHelpButtons)
        outlets.append(QString::fromLatin1(entry.outlet));
    QBTInterfaceFile::registerFile(kInterfaceFileName, {outlets, {}}, helpbubble::buildHelpBubbleEmbedded);
}

QBTHelpBubbleNodeViewController::QBTHelpBubbleNodeViewController(const QString& interfaceFileName)
    : QBTProjectNodeViewController(interfaceFileName), m_loadDelegate(std::make_shared<LoadDelegate>(this))
{
    // Null outlets are still appended, so m_buttons stays index-aligned with kHelpButtons; only
    // buttons that exist are connected.
    for (const helpbubble::HelpButton& entry : helpbubble::kHelpButtons) {
        QAbstractButton* button = QBTInterfaceFileBuilding::outlet<QAbstractButton>(view(), entry.outlet);
        m_buttons.append(button);
        if (button) {
            const int tag = button->property("tag").toInt();
            // The clicked button is passed as sender, which case 1 hands on to openSupportChat.
            connect(button, &QAbstractButton::clicked, this, [this, tag, button] { openHelpLinkAction(tag, button); });
        }
    }
    // The colour is parsed once and applied to every label directly under the view, which in the
    // built panel is the title.
    const QColor textColour = ZWQColorFromColor(ZWColor::colorWithHTMLFormattedString(kActiveTextColor));
    for (QLabel* field : activeTextFields()) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::WindowText, textColour);
        field->setPalette(palette);
    }
}

QBTHelpBubbleNodeViewController::~QBTHelpBubbleNodeViewController()
{
    // Stops a progress window still open when the controller goes away mid-reload.
    if (m_progressWinCtrl)
        m_progressWinCtrl->stop();
}

QAbstractButton* QBTHelpBubbleNodeViewController::buttonWithTag(int tag) const
{
    // Linear search by the tag property; destroyed buttons are skipped, and an unknown tag gives
    // null.
    for (const QPointer<QAbstractButton>& button : m_buttons) {
        if (button && button->property("tag").toInt() == tag)
            return button.data();
    }
    return nullptr;
}

QList<QLabel*> QBTHelpBubbleNodeViewController::activeTextFields() const
{
    return view() ? view()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly) : QList<QLabel*>();
}

void QBTHelpBubbleNodeViewController::openHelpLinkAction(int tag, QObject* sender)
{
    const std::shared_ptr<QBTHelpBubbleServices> services = QBTHelpBubbleServices::current();
    // current() never returns null, so each case can call the services directly; unknown tags fall
    // through to default and do nothing.
    switch (tag) {
    case 1:
        services->openSupportChat(sender);
        break;
    case 2: {
        // The forum is opened inside the store window: it is brought up first, then the site's
        // "/forum" address is loaded into it.
        const QUrl url = QBTHelpBubbleServices::helpForumURL(services->makerWebSiteURL());
        services->openStore();
        services->loadPageInStore(url);
        QBTLog(QStringLiteral("help bubble: opening help link: %@"), url.toString());
        break;
    }
    case 3: {
        const QUrl url = QBTHelpBubbleServices::externalPageURL(services->makerWebSiteURL());
        services->openAddress(url);
        QBTLog(QStringLiteral("help bubble: opening external link: %@"), url.toString());
        break;
    }
    case 4:
        services->openStore();
        QBTLog(QStringLiteral("help bubble: opening store"));
        break;
    case 5: {
        QBTDocument* document = nodeDocument();
        ZWAlert alert;
        alert.messageText = QStringLiteral("Do you want to create screenshots of the screens in the project?");
        alert.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
        alert.window = document ? document->windowForSheet() : nullptr;
        // The alert runs even without a document, but screenshots are made only when the first
        // button, "OK", was chosen and a document exists.
        if (ZWPrompter::current()->runAlert(alert).buttonIndex == 0 && document)
            services->createScreenshots(*document);
        break;
    }
    case 6:
        reloadDataSheetsAction();
        break;
    default:
        break;
    }
}

// --- reloading

QList<QBTProjectNodePtr> QBTHelpBubbleNodeViewController::awaitingWebServices() const
{
    // Services whose node has been destroyed are left out, so this list can be shorter than
    // m_awaiting.
    QList<QBTProjectNodePtr> nodes;
    for (const Awaiting& awaiting : m_awaiting) {
        if (QBTProjectNodePtr node = awaiting.node.lock())
            nodes.append(node);
    }
    return nodes;
}

bool QBTHelpBubbleNodeViewController::isAwaiting(const QBTDataSheetWebService* service) const
{
    // Matches by service pointer identity.
    return std::any_of(m_awaiting.begin(), m_awaiting.end(), [service](const Awaiting& a) { return a.service == service; });
}

void QBTHelpBubbleNodeViewController::showProgress()
{
    // One progress window serves a whole batch; later starts of the same batch reuse it.
    if (m_progressWinCtrl)
        return;
    m_progressWinCtrl = std::make_unique<QBTDataSheetLoadingProgressWindowController>();
    QBTDocument* document = nodeDocument();
    m_progressWinCtrl->runWithParentWindow(document ? qobject_cast<QWidget*>(document->windowForSheet()) : nullptr);
}

void QBTHelpBubbleNodeViewController::reloadDataSheetsAction()
{
    const TBNNodePtr help = node();
    auto* graph = help ? dynamic_cast<QBTAppPatch*>(help->owner()) : nullptr;
    if (!graph)
        return;
    const QList<TBNNodePtr> nodes = graph->allNodes();
    // asked drops repeat services within this pass, and isAwaiting drops services still pending
    // from an earlier pass. With two sheets on service S, only the first starts a read, and
    // applyAnswer later fills both.
    QList<const QBTDataSheetWebService*> asked;
    // Answers that come while reads are being started end nothing before the last read has started.
    m_startingReads = true;
    for (const TBNNodePtr& each : nodes) {
        auto* sheet = dynamic_cast<QBTDataSheetNode*>(each.get());
        const QBTProjectNodePtr serviceNode = sheet ? sheet->webServiceNode() : nullptr;
        QBTDataSheetWebService* service = sheet ? sheet->webService() : nullptr;
        if (!service || isAwaiting(service) || asked.contains(service))
            continue;
        asked.append(service);
        showProgress();
        // The entry is added before the read starts so that an answer arriving during
        // startReadingDataSheet still finds its service in m_awaiting.
        m_awaiting.append({serviceNode, service});
        if (!service->startReadingDataSheet(*sheet, m_loadDelegate)) {
            ZWLog(QStringLiteral("** help bubble: the web service '%@' did not start reading data sheet '%@'"),
                  serviceNode->name(), sheet->name());
            m_problems.append(QStringLiteral("%1: the read could not be started.").arg(helpbubble::quotedNodeName(serviceNode.get())));
            // A read that did not start is reported and is not left pending.
            m_awaiting.removeIf([service](const Awaiting& a) { return a.service == service; });
        }
    }
    m_startingReads = false;
    // A check with no service: if nothing started, or every read already answered, the progress
    // window closes and the problems are shown now.
    readEnded(nullptr);
}

void QBTHelpBubbleNodeViewController::readEnded(const QBTDataSheetWebService* service)
{
    // Removes the ended service first; the batch finishes only when nothing is pending and the
    // start loop has finished.
    if (service)
        m_awaiting.removeIf([service](const Awaiting& a) { return a.service == service; });
    if (!m_awaiting.isEmpty() || m_startingReads)
        return;
    if (m_progressWinCtrl) {
        m_progressWinCtrl->stop();
        m_progressWinCtrl.reset();
    }
    if (m_problems.isEmpty())
        return;
    // Takes the problems out before the alert, so the next batch starts with an empty list.
    const QStringList problems = std::exchange(m_problems, {});
    QBTDocument* document = nodeDocument();
    ZWAlert alert;
    alert.messageText = QStringLiteral("Some data sheets were not reloaded completely.");
    alert.informativeText = problems.join(QLatin1Char('\n'));
    alert.buttons = {QStringLiteral("OK")};
    alert.window = document ? document->windowForSheet() : nullptr;
    ZWPrompter::current()->runAlert(alert);
}

void QBTHelpBubbleNodeViewController::scriptedWebServiceDidReadDataSheet(QBTDataSheetWebService& service,
                                                                          const std::optional<ZWError>& error,
                                                                          const std::optional<QBTSheetRows>& rowData)
{
    QBTDataSheetWebService* const answering = &service;
    std::shared_ptr<QBTProjectNode> serviceNode;
    // Looks up the node recorded when this service's read was started; a destroyed node leaves
    // serviceNode null.
    for (const Awaiting& awaiting : m_awaiting) {
        if (awaiting.service == answering)
            serviceNode = awaiting.node.lock();
    }
    // Answers for services not pending, or whose node is gone, change nothing.
    if (!serviceNode) {
        ZWLog(QStringLiteral("** help bubble: an answer from a web service that was not asked is dropped"));
        return;
    }
    if (error) {
        // An error becomes one problem line, for example "“Prices”: <error description>", and ends
        // this service's read.
        m_problems.append(QStringLiteral("%1: %2").arg(helpbubble::quotedNodeName(serviceNode.get()), error->description));
        readEnded(answering);
        return;
    }
    const std::optional<QBTWebServiceAnswer> answer = rowData ? QBTWebServiceAnswer::fromRows(*rowData) : std::nullopt;
    // No rows, or rows that do not form an answer, end the read without touching any sheet and
    // without a problem line.
    if (!answer) {
        readEnded(answering);
        return;
    }
    if (answer->droppedRows > 0)
        m_problems.append(QStringLiteral("%1: %2 rows beyond the first %3 were left out.")
                              .arg(helpbubble::quotedNodeName(serviceNode.get()))
                              .arg(answer->droppedRows)
                              .arg(QBTWebServiceAnswer::kMaximumRows));
    const QStringList urls = answer->fetchableImageURLs();
    if (urls.isEmpty()) {
        applyAnswer(serviceNode, *answer, {});
        readEnded(answering);
        return;
    }
    // The rows wait for their pictures; the service stays pending meanwhile.
    auto* loader = new QBTSheetImageLoader(this);
    loader->setTimeoutMs(m_imageTimeoutMs);
    loader->setMaximumImageBytes(kMaximumImageBytes);
    const std::weak_ptr<QBTProjectNode> weakService = serviceNode;
    // The answer is copied into the callback because the optional holding it ends with this call.
    const QBTWebServiceAnswer taken = *answer;
    loader->loadImages(urls, [this, loader, weakService, taken, answering](std::optional<QHash<QString, QImage>> images) {
        loader->deleteLater();
        if (const std::shared_ptr<QBTProjectNode> node = weakService.lock())
            applyAnswer(node, taken, images.value_or(QHash<QString, QImage>()));
        // The service is removed from the pending set even when its node vanished while the
        // pictures loaded.
        readEnded(answering);
    });
}

void QBTHelpBubbleNodeViewController::applyAnswer(const std::shared_ptr<QBTProjectNode>& serviceNode,
                                                  const QBTWebServiceAnswer& answer, const QHash<QString, QImage>& images)
{
    const TBNNodePtr help = node();
    auto* graph = help ? dynamic_cast<QBTAppPatch*>(help->owner()) : nullptr;
    if (!graph)
        return;
    QList<std::shared_ptr<QBTDataSheetNode>> sheets;
    // Every sheet whose web-service node is this service gets the same rows, not only the sheet
    // that started the read.
    for (const TBNNodePtr& each : graph->allNodes()) {
        auto sheet = std::dynamic_pointer_cast<QBTDataSheetNode>(each);
        if (sheet && sheet->webServiceNode() == serviceNode)
            sheets.append(sheet);
    }
    if (sheets.isEmpty())
        return;
    const QVariantList packed = answer.packedRows(images);
    QBTDocument* document = nodeDocument();
    const QPointer<ZWUndoManager> undo = document ? document->undoManager() : nullptr;
    const std::shared_ptr<QBTAppPatch> sharedGraph = document ? document->appPatchPtr() : nullptr;
    // Contents are captured before any sheet changes, so the undo step restores the state from
    // before the whole answer.
    QList<helpbubble::SheetContents> before;
    for (const std::shared_ptr<QBTDataSheetNode>& sheet : sheets)
        before.append(helpbubble::contentsOf(sheet));
    // Each sheet takes the answer's column order before its rows are parsed, and posts its own
    // change notification.
    for (const std::shared_ptr<QBTDataSheetNode>& sheet : sheets) {
        sheet->setUserOrderedColumnNames(answer.columns);
        sheet->parseRowsFromJSONArray(packed);
        helpbubble::postSheetReloaded(*graph, sheet);
    }
    // An undo step is registered only when the document's shared graph is this very graph;
    // otherwise the document is just marked changed.
    if (undo && sharedGraph.get() == graph) {
        // One group around the registration makes the whole answer a single undo step named
        // kReloadActionName.
        undo->beginUndoGrouping();
        helpbubble::registerContentsReturn(undo, sharedGraph, before);
        undo->setActionName(kReloadActionName);
        undo->endUndoGrouping();
    } else if (document) {
        document->updateChangeCount(ZWDocumentChangeType::Done);
    }
}
