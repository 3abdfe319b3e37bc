// The help bubble block: its buttons clicked on the map and checked against a recording services double,
// and the reload of web-fed data sheets against scripted web services and a local HTTP server for the
// pictures. Expected rows, names and texts are written out by hand.

#include "EDUICompViewController.h"
#include "EDUICompositionView.h"
#include "EditorTestSupport.h"
#include "PlinthHttpTestServer.h"
#include "ProjectMapBlockTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTDataSheetLoadingProgressWindowController.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSheetWebService.h"
#include "QBTDocument.h"
#include "QBTHelpBubbleNode.h"
#include "QBTHelpBubbleNodeView.h"
#include "QBTHelpBubbleNodeViewController.h"
#include "QBTHelpBubbleServices.h"
#include "QBTMapGeometry.h"
#include "QBTProjectGraphNodeView.h"
#include "QBTProjectGraphViewController.h"
#include "QBTProjectNotifications.h"
#include "QBTSampleProject.h"
#include "QBTSheetRow.h"
#include "ZWBatchPrompter.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"
#include "ZWWindowController.h"

#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace helpbubble_test {

// Records what the block opens.
class RecordingHelpServices : public QBTHelpBubbleServices {
public:
    QUrl makerWebSiteURL() const override { return QUrl(QStringLiteral("https://site.test")); }
    // Chat is the only service that keeps a sender, and the first test expects exactly one sender:
    // the button with tag 1.
    void openSupportChat(QObject* sender) override
    {
        calls.append(QStringLiteral("chat"));
        senders.append(sender);
    }
    // Each service appends one label, and the tests compare the whole list in order, so every
    // label's text must stay exactly as the expectations spell it.
    void openStore() override { calls.append(QStringLiteral("store")); }
    void loadPageInStore(const QUrl& url) override { calls.append(QStringLiteral("store page ") + url.toString()); }
    void openAddress(const QUrl& url) override { calls.append(QStringLiteral("address ") + url.toString()); }
    void createScreenshots(QBTDocument&) override { calls.append(QStringLiteral("screenshots")); }
    // Labels are kept in arrival order and are never cleared here; the first test clears them
    // itself before the screenshot clicks.
    QStringList calls;
    QList<QObject*> senders;
};

// A web-service block whose reads start (or not) as told; the test answers them through the delegates.
class ScriptedSheetService : public QBTProjectNode, public QBTDataSheetWebService {
public:
    // With starts left at true, every read is kept pending until the test answers it.
    explicit ScriptedSheetService(const QString& name, bool starts = true) : QBTProjectNode(name), starts(starts) {}
    bool hasReadDataSheetCapability() const override { return true; }
    // The async entry forwards to the start path, so a read is recorded the same way whichever one
    // the block calls; the started-or-not result is dropped here.
    void readDataSheetAsync(QBTDataSheetNode& sheet, std::shared_ptr<QBTDataSheetLoadDelegate> delegate) override
    {
        startReadingDataSheet(sheet, std::move(delegate));
    }
    // The sheet's name is recorded even when the read does not start, which is why the "does not
    // start" case sees one read but nothing pending.
    bool startReadingDataSheet(QBTDataSheetNode& sheet, std::shared_ptr<QBTDataSheetLoadDelegate> delegate) override
    {
        reads.append(sheet.name());
        // Only a kept delegate can be answered later; with starts false, answer() would fail its
        // assertion.
        if (starts)
            delegates.append(std::move(delegate));
        return starts;
    }
    // Answers the last read.
    void answer(const std::optional<ZWError>& error, const std::optional<QBTSheetRows>& rows)
    {
        // ASSERT_FALSE in a void helper only leaves this function, so the calling test goes on
        // after the failure is recorded.
        ASSERT_FALSE(delegates.isEmpty());
        // takeLast removes the delegate, so each read is answered at most once and the list lets
        // go of its reference.
        delegates.takeLast()->scriptedWebServiceDidReadDataSheet(*this, error, rows);
    }
    // Public so that a case can turn reads off after HelpMap has built the service and before the
    // reload is clicked.
    bool starts;
    QStringList reads;
    QList<std::shared_ptr<QBTDataSheetLoadDelegate>> delegates;
};

// The project window as far as the block needs it: the window the progress sheet sits on.
class HelpTestWindowController : public ZWWindowController {
public:
    // Keeps a raw pointer; the widget belongs to HelpMap's EditorTestWindow, which HelpMap
    // destroys only after this controller has been removed from the document.
    explicit HelpTestWindowController(QWidget* window) : m_window(window) {}
    // The reload test checks that the progress dialog's parent is this same widget.
    QObject* windowObject() const override { return m_window; }

private:
    QWidget* m_window;
};

// Builds count rows, each with a "text" cell titled "Row i" and an "image" cell pointing at the
// same URL; for example, helpRows(150, url) gives "Row 0" to "Row 149", of which the sheets are
// expected to keep "Row 0" to "Row 99".
QBTSheetRows helpRows(int count, const QString& pictureURL)
{
    QBTSheetRows rows;
    for (int i = 0; i < count; ++i) {
        QBTSheetRowRecord row;
        // Each cell is a pair of column name and a pair of cell type and value.
        row.append({QStringLiteral("title"), {QStringLiteral("text"), QStringLiteral("Row %1").arg(i)}});
        row.append({QStringLiteral("picture"), {QStringLiteral("image"), pictureURL}});
        rows.append(row);
    }
    return rows;
}

// Encodes a solid 4 × 4 PNG; the reload test expects a loaded picture of exactly that size, with
// pixel (1, 1) equal to the colour given.
QByteArray helpPNG(const QColor& colour)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    // QBuffer writes straight into bytes, and it must be open for writing before save, or nothing
    // is written and the function returns an empty array.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A project with its help block, two sheets fed by one service and a third fed by another, shown on the
// map in a window that is the project's window.
struct HelpMap {
    HelpMap()
        : document(QBTMakeEmptySampleDocument(QStringLiteral("Help"), QStringLiteral("com.example.help"))),
          graph(document->appPatch())
    {
        // Lays out the sample project's blocks in a row at y = -500, 240 apart from x = 100 (100,
        // 340, 580, …), and picks up any help bubble block already there.
        double x = 100;
        for (const TBNNodePtr& node : graph->allNodes()) {
            node->setCenterPoint(QPointF(x, -500));
            x += 240;
            if (auto bubble = std::dynamic_pointer_cast<QBTHelpBubbleNode>(node))
                help = bubble;
        }
        // Falls back to adding a help block named "_help" when the sample project has none.
        if (!help) {
            help = std::make_shared<QBTHelpBubbleNode>(QStringLiteral("_help"));
            graph->addNode(help);
        }
        // The help block sits at (200, -200), away from the row at y = -500 and from the feed
        // service at (700, -600).
        help->setCenterPoint(QPointF(200, -200));
        feeds = std::make_shared<ScriptedSheetService>(QStringLiteral("Feed"));
        graph->addNode(feeds);
        feeds->setCenterPoint(QPointF(700, -600));
        // Both sheets share one service, and each starts with one row {"old": "kept"} and the
        // column order ["old"], which the undo and error cases check are restored or kept.
        for (const QString& name : {QStringLiteral("Places"), QStringLiteral("Shops")}) {
            auto sheet = std::make_shared<QBTDataSheetNode>(name);
            graph->addNode(sheet);
            sheet->setWebServiceNode(feeds);
            sheet->parseRowsFromJSONArray({QVariantMap{{QStringLiteral("old"), QStringLiteral("kept")}}});
            sheet->setUserOrderedColumnNames({QStringLiteral("old")});
            sheets.append(sheet);
        }
        // Clearing the undo stack and the change count after setup makes isDocumentEdited reflect
        // only what a test does later.
        document->undoManager()->removeAllActions();
        document->updateChangeCount(ZWDocumentChangeType::Cleared);
        map = std::make_unique<QBTProjectGraphViewController>();
        window = std::make_unique<EditorTestWindow>(map->view(), QSize(900, 700));
        windowController = std::make_shared<HelpTestWindowController>(window->window());
        // The window controller is added before the map gets the document, so the project's window
        // already exists when the block is shown.
        document->addWindowController(windowController);
        map->setDocument(document.get());
        // Lets layout and pending events finish, so the block's view and buttons exist before any
        // test looks them up.
        EditorSettle();
    }
    ~HelpMap()
    {
        // Each step undoes a setup link before the members are destroyed in reverse order:
        // windowController first, then window, then map.
        document->removeWindowController(windowController);
        map->setDocument(nullptr);
        // A Qt widget deletes its children, and the window is destroyed before map; unparenting
        // the view keeps the window from deleting a view the map still holds.
        map->view()->setParent(nullptr);
    }
    QWidget* viewport() const { return map->compView()->viewport(); }
    // Null when the help block has no view on the map or its view is of another type.
    QBTProjectGraphNodeView* block() const
    {
        return dynamic_cast<QBTProjectGraphNodeView*>(map->compViewController()->findNodeViewWithNode(help.get()));
    }
    QBTHelpBubbleNodeViewController* controller() const
    {
        QBTProjectGraphNodeView* shown = block();
        return shown ? dynamic_cast<QBTHelpBubbleNodeViewController*>(shown->embeddedViewController()) : nullptr;
    }
    // Expects a shown block and a button with this tag, and dereferences both unchecked. The
    // embedded frame is stored y-up, so it is flipped with the frame height. The button's top-left
    // in the controller's view, plus half its size, gives its centre. That point is then mapped to
    // the scene and on to the viewport for the click.
    void clickTag(int tag) const
    {
        QBTProjectGraphNodeView* shown = block();
        QWidget* button = controller()->buttonWithTag(tag);
        const QRectF embedded = QBTMapRectFromYUp(shown->embeddedViewFrame(), shown->frameSize().height());
        const QPointF inView = QPointF(button->mapTo(controller()->view(), QPoint(0, 0)))
                               + QPointF(button->width() / 2.0, button->height() / 2.0);
        EditorInput::click(viewport(), map->compView()->viewportPointFromScene(shown->mapToScene(embedded.topLeft() + inView)));
        // Settling after the click lets the services, prompts and reads it starts be recorded
        // before the test checks them.
        EditorSettle();
    }

    std::shared_ptr<QBTDocument> document;
    // Points into the document's patch and stays valid only while the document does.
    QBTAppPatch* graph;
    std::shared_ptr<QBTHelpBubbleNode> help;
    std::shared_ptr<ScriptedSheetService> feeds;
    QList<std::shared_ptr<QBTDataSheetNode>> sheets;
    std::unique_ptr<QBTProjectGraphViewController> map;
    std::unique_ptr<EditorTestWindow> window;
    // Shared, because the document also holds it until the destructor removes it.
    std::shared_ptr<HelpTestWindowController> windowController;
};

// The sheet-reload posts: the sheet named, and whether it said "modifiedOutsideEditor".
struct ReloadPosts {
    // Listens to the posts from every sender, skips any without "modifiedOutsideEditor" set to
    // true, and records the modified node's name, or an empty string when the value holds no node.
    ReloadPosts()
        : token(ZWNotificationCenter::defaultCenter().observe(kQBTDocumentAppPatchWasModifiedNotification, nullptr,
                                                              [this](const ZWNotification& n) {
                                                                  if (!n.userInfo().value(QStringLiteral("modifiedOutsideEditor")).toBool())
                                                                      return;
                                                                  const auto sheet = ZWObjectFromVariant<TBNNode>(
                                                                      n.userInfo().value(QStringLiteral("modifiedNode")));
                                                                  names.append(sheet ? sheet->name() : QString());
                                                              }))
    {
    }
    QStringList names;
    ZWNotificationToken token;
};

// Gives one entry per row, its "title" cell as a string; a row without a title gives an empty
// string, so the restored {"old": "kept"} row yields {""}.
QStringList helpTitles(const QBTDataSheetNode& sheet)
{
    QStringList titles;
    for (const QBTSheetRowPtr& row : sheet.sheetRows())
        titles.append(row->valueForExactKey(QStringLiteral("title")).toString());
    return titles;
}

TEST(HelpBubbleBlock, TheButtonsOpenChatForumPageAndStoreAndScreenshotsAfterOK)
{
    // Both scopes are created before HelpMap, so the block uses the recording services and the
    // batch prompter from its first click.
    auto services = std::make_shared<RecordingHelpServices>();
    const QBTHelpBubbleServices::Scope installed(services);
    auto prompter = std::make_shared<ZWBatchPrompter>();
    const ZWPrompter::Scope scope(prompter);
    HelpMap shown;
    QBTProjectGraphNodeView* block = shown.block();
    ASSERT_TRUE(block && shown.controller());
    EXPECT_EQ(block->viewClassName(), QStringLiteral("QBTHelpBubbleNodeView"));
    EXPECT_FALSE(block->hasNodeNameField());
    // The view is 200 × 90 points: 20 by 14 around it.
    EXPECT_EQ(block->frameSize(), QSizeF(220, 104));
    // The block's texts in the bubble's light colour.
    ASSERT_FALSE(shown.controller()->activeTextFields().isEmpty());
    const QColor text = shown.controller()->activeTextFields().first()->palette().color(QPalette::WindowText);
    // The colour is compared without alpha first, and then the alpha is checked alone within 0.01
    // of 0.66.
    EXPECT_EQ(QColor(text.red(), text.green(), text.blue()), QColor(251, 248, 240));
    EXPECT_NEAR(text.alphaF(), 0.66, 0.01);

    // Capturing starts before the clicks, so the log lines they write are caught.
    ZWLogCapture log;
    // Four clicks yield the five calls expected below, so one of these tags records two calls.
    for (int tag = 1; tag <= 4; ++tag)
        shown.clickTag(tag);
    EXPECT_EQ(services->calls, (QStringList{QStringLiteral("chat"), QStringLiteral("store"),
                                            QStringLiteral("store page https://site.test/forum"),
                                            QStringLiteral("address https://site.test/"), QStringLiteral("store")}));
    ASSERT_EQ(services->senders.size(), 1);
    EXPECT_EQ(services->senders[0], shown.controller()->buttonWithTag(1));
    EXPECT_TRUE(log.contains(QStringLiteral("help bubble: opening help link: https://site.test/forum")));
    EXPECT_TRUE(log.contains(QStringLiteral("help bubble: opening external link: https://site.test/")));
    EXPECT_TRUE(log.contains(QStringLiteral("help bubble: opening store")));

    // Screenshots: "Cancel" does nothing, "OK" creates them.
    services->calls.clear();
    // The answers index into the buttons ["OK", "Cancel"]: 1 is Cancel, and 0 is OK.
    prompter->answerButton(1);
    shown.clickTag(5);
    EXPECT_TRUE(services->calls.isEmpty());
    prompter->answerButton(0);
    shown.clickTag(5);
    EXPECT_EQ(services->calls, QStringList{QStringLiteral("screenshots")});
    // One prompt per click on tag 5, whichever button was answered.
    ASSERT_EQ(prompter->records().size(), 2);
    EXPECT_EQ(prompter->records()[0].alert.messageText,
              QStringLiteral("Do you want to create screenshots of the screens in the project?"));
    EXPECT_EQ(prompter->records()[0].alert.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));

    // The bubble over black: selected, 0.3168, 0.4224, 0.589 at 0.4.
    EXPECT_EQ(QBTHelpBubbleNodeView::bubbleFrameFor(QSizeF(220, 104)), QRectF(12.5, 13.5, 196, 84));
    block->setSelected(true);
    // The point (16, 52) lies inside that frame (x 12.5 to 208.5, y 13.5 to 97.5). Over black,
    // each channel is the colour times the alpha: 0.3168 × 0.4 × 255 ≈ 32, 0.4224 × 0.4 × 255 ≈
    // 43, 0.589 × 0.4 × 255 ≈ 60.
    const QColor inside = blockPixelOverBlack(*block, QPointF(16, 52));
    EXPECT_NEAR(inside.red(), 32, 3);
    EXPECT_NEAR(inside.green(), 43, 3);
    EXPECT_NEAR(inside.blue(), 60, 3);
}

TEST(HelpBubbleReload, OneServiceFeedsTwoSheetsWithTheFirstHundredRowsAndTheirPictures)
{
    PlinthHttpTestServer server;
    server.route("/red.png", PlinthHttpTestServer::answer(200, helpPNG(QColor(220, 20, 20)), "image/png"));
    auto prompter = std::make_shared<ZWBatchPrompter>();
    const ZWPrompter::Scope scope(prompter);
    HelpMap shown;
    // Created after HelpMap, so the posts made while the sheets were set up are not recorded.
    ReloadPosts posts;
    // Tag 6 is the reload button.
    shown.clickTag(6);
    auto* controller = shown.controller();
    ASSERT_TRUE(controller);
    // One read for the two sheets, the progress sheet on the project's window.
    EXPECT_EQ(shown.feeds->reads, QStringList{QStringLiteral("Places")});
    EXPECT_EQ(controller->awaitingWebServices().size(), 1);
    ASSERT_TRUE(controller->progressWindowController());
    const QPointer<QDialog> progress = controller->progressWindowController()->window();
    ASSERT_TRUE(progress && progress->isVisible());
    EXPECT_EQ(progress->parentWidget(), shown.window->window());
    EXPECT_TRUE(progress->testAttribute(Qt::WA_TransparentForMouseEvents));

    // 150 rows come in, so 50 lie beyond the 100 kept, and every picture cell points at the local
    // server.
    shown.feeds->answer(std::nullopt, helpRows(150, server.baseURL() + QStringLiteral("/red.png")));
    // The pictures are fetched over HTTP, so the test waits up to 20 s for the service to leave
    // the pending list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->awaitingWebServices().isEmpty(); }, 20000));
    EditorSettle();
    EXPECT_FALSE(progress && progress->isVisible());
    EXPECT_FALSE(controller->progressWindowController());
    for (const auto& sheet : shown.sheets) {
        ASSERT_EQ(sheet->numberOfRows(), 100) << sheet->name().toStdString();
        EXPECT_EQ(helpTitles(*sheet).first(), QStringLiteral("Row 0"));
        EXPECT_EQ(helpTitles(*sheet).last(), QStringLiteral("Row 99"));
        // The new column order follows the order of the cells in the answered rows and replaces
        // ["old"].
        EXPECT_EQ(sheet->userOrderedColumnNames(), (QStringList{QStringLiteral("title"), QStringLiteral("picture")}));
        // After loading, a picture cell holds a QImage rather than its URL.
        const QImage picture = sheet->sheetRows().first()->valueForExactKey(QStringLiteral("picture")).value<QImage>();
        ASSERT_FALSE(picture.isNull()) << sheet->name().toStdString();
        EXPECT_EQ(picture.size(), QSize(4, 4));
        EXPECT_EQ(picture.pixelColor(1, 1), QColor(220, 20, 20));
    }
    EXPECT_EQ(posts.names, (QStringList{QStringLiteral("Places"), QStringLiteral("Shops")}));
    ASSERT_EQ(prompter->records().size(), 1);
    // The count in the alert is 150 - 100 = 50.
    EXPECT_TRUE(prompter->records()[0].alert.informativeText.contains(
        QStringLiteral("\u201CFeed\u201D: 50 rows beyond the first 100 were left out.")))
        << prompter->records()[0].alert.informativeText.toStdString();
    EXPECT_TRUE(shown.document->isDocumentEdited());

    // Undo puts both sheets' rows and column order back, posting again; redo reloads them.
    ZWUndoManager* undo = shown.document->undoManager();
    // The reload of both sheets is one undo step.
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Reload Data Sheets"));
    posts.names.clear();
    ASSERT_TRUE(undo->undo());
    for (const auto& sheet : shown.sheets) {
        EXPECT_EQ(helpTitles(*sheet), QStringList{QString()});
        EXPECT_EQ(sheet->sheetRows().first()->valueForExactKey(QStringLiteral("old")).toString(), QStringLiteral("kept"));
        EXPECT_EQ(sheet->userOrderedColumnNames(), QStringList{QStringLiteral("old")});
    }
    EXPECT_EQ(posts.names, (QStringList{QStringLiteral("Places"), QStringLiteral("Shops")}));
    // The change count was cleared at setup, so undoing the only change leaves the document
    // unedited again.
    EXPECT_FALSE(shown.document->isDocumentEdited());
    ASSERT_TRUE(undo->redo());
    for (const auto& sheet : shown.sheets)
        EXPECT_EQ(sheet->numberOfRows(), 100);
}

TEST(HelpBubbleReload, Cases)
{
    PlinthHttpTestServer server;
    server.route("/red.png", PlinthHttpTestServer::answer(200, helpPNG(QColor(220, 20, 20)), "image/png"));
    // This route never answers, so only the block's picture timeout ends that request.
    server.route("/slow.png", PlinthHttpTestServer::silent());
    // 11 MiB is over the 10 MiB limit named in the case below.
    server.route("/huge.png", PlinthHttpTestServer::answer(200, QByteArray(11 * 1024 * 1024, 'x'), "image/png"));
    server.route("/text.png", PlinthHttpTestServer::answer(200, QByteArray("not a picture"), "image/png"));
    auto prompter = std::make_shared<ZWBatchPrompter>();
    const ZWPrompter::Scope scope(prompter);

    // No web-fed sheets: nothing starts, nothing shows.
    {
        // With no sheet linked to it, Feed still stands on the map but gets no read.
        HelpMap shown;
        for (const auto& sheet : shown.sheets)
            sheet->setWebServiceNode(nullptr);
        shown.clickTag(6);
        EXPECT_FALSE(shown.controller()->progressWindowController());
        EXPECT_TRUE(shown.feeds->reads.isEmpty());
        EXPECT_TRUE(prompter->records().isEmpty());
    }
    // A read that does not start: nothing pending, no progress sheet left, the alert names it.
    {
        HelpMap shown;
        // Set after setup and before the click, so the first read is refused.
        shown.feeds->starts = false;
        shown.clickTag(6);
        EXPECT_EQ(shown.feeds->reads.size(), 1);
        EXPECT_TRUE(shown.controller()->awaitingWebServices().isEmpty());
        EXPECT_FALSE(shown.controller()->progressWindowController());
        ASSERT_EQ(prompter->records().size(), 1);
        EXPECT_TRUE(prompter->records()[0].alert.informativeText.contains(QStringLiteral("\u201CFeed\u201D: the read could not be started.")));
        // The prompter is shared by all the cases, so its records are cleared to let the next case
        // count from zero.
        prompter->clearRecords();
    }
    // An error answer: rows kept, progress closed, the alert names the message.
    {
        HelpMap shown;
        shown.clickTag(6);
        ZWError error;
        error.description = QStringLiteral("quota exceeded");
        // An answer with an error and no rows leaves the sheet's single old row and its column
        // order in place.
        shown.feeds->answer(error, std::nullopt);
        EXPECT_FALSE(shown.controller()->progressWindowController());
        EXPECT_EQ(shown.sheets[0]->userOrderedColumnNames(), QStringList{QStringLiteral("old")});
        EXPECT_EQ(shown.sheets[0]->numberOfRows(), 1);
        ASSERT_EQ(prompter->records().size(), 1);
        EXPECT_TRUE(prompter->records()[0].alert.informativeText.contains(QStringLiteral("\u201CFeed\u201D: quota exceeded")));
        EXPECT_FALSE(shown.document->isDocumentEdited());
        prompter->clearRecords();
    }
    // Picture cells that are left out: null, refused schemes, a silent server (the editor keeps handling
    // events meanwhile), a body over 10 MiB, bytes that are no picture; one good picture stays.
    {
        HelpMap shown;
        // At 800 ms, the silent request gives up well inside the 20 s wait below.
        shown.controller()->setImageTimeoutMs(800);
        ZWLogCapture log;
        shown.clickTag(6);
        const QString base = server.baseURL();
        const struct {
            const char* column;
            QVariant value;
        } cells[] = {{"null", QVariant::fromValue(nullptr)},
                     {"file", QStringLiteral("file:///etc/passwd")},
                     {"data", QStringLiteral("data:image/png;base64,iVBORw0KGgo=")},
                     {"bare", QStringLiteral("red.png")},
                     {"slow", base + QStringLiteral("/slow.png")},
                     {"huge", base + QStringLiteral("/huge.png")},
                     {"text", base + QStringLiteral("/text.png")},
                     {"good", base + QStringLiteral("/red.png")}};
        QBTSheetRowRecord row;
        for (const auto& c : cells)
            row.append({QString::fromLatin1(c.column), {QStringLiteral("image"), c.value}});
        // An "inline-html" cell; the test expects its stored text to begin with "Hi", so the
        // leading <b> tag is not kept.
        row.append({QStringLiteral("html"), {QStringLiteral("inline-html"), QStringLiteral("<b>Hi</b><img src=\"file:///etc/passwd\">")}});
        shown.feeds->answer(std::nullopt, QBTSheetRows{row});
        // While the slow picture is awaited the event loop keeps running: a timer fires in time.
        bool ticked = false;
        // A 50 ms timer firing while the silent picture is still awaited shows the event loop
        // keeps running.
        QTimer::singleShot(50, [&] { ticked = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticked; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.controller()->awaitingWebServices().isEmpty(); }, 20000));
        const QVariantMap cellsShown = shown.sheets[0]->sheetRows().first()->dictionary();
        // QVariantMap keeps its keys sorted, so "good" comes before "html" whatever order the
        // cells were in.
        EXPECT_EQ(QStringList(cellsShown.keys()), (QStringList{QStringLiteral("good"), QStringLiteral("html")}));
        EXPECT_TRUE(cellsShown.value(QStringLiteral("html")).toString().startsWith(QStringLiteral("Hi")));
        for (const char* url : {"file:///etc/passwd", "data:image/png", "red.png"})
            EXPECT_TRUE(log.contains(QStringLiteral("** could not load data sheet image from url: ") + QString::fromLatin1(url)))
                << url;
        const QList<PlinthHttpRequest> requests = server.requests();
        // No request for the file URL's path reached the local server.
        for (const PlinthHttpRequest& request : requests)
            EXPECT_NE(request.path, QByteArray("/etc/passwd"));
        prompter->clearRecords();
    }
    // A second click while loading starts only services not already pending.
    {
        HelpMap shown;
        // Other feeds no sheet yet, so the first click reads only from Feed.
        auto other = std::make_shared<ScriptedSheetService>(QStringLiteral("Other"));
        shown.graph->addNode(other);
        shown.clickTag(6);
        EXPECT_EQ(shown.feeds->reads.size(), 1);
        auto extra = std::make_shared<QBTDataSheetNode>(QStringLiteral("Extra"));
        shown.graph->addNode(extra);
        extra->setWebServiceNode(other);
        // Called directly with tag 6 instead of clicking the map; the same reload action runs
        // while Feed is still pending.
        shown.controller()->openHelpLinkAction(6, nullptr);
        EXPECT_EQ(shown.feeds->reads.size(), 1);
        EXPECT_EQ(other->reads, QStringList{QStringLiteral("Extra")});
        EXPECT_EQ(shown.controller()->awaitingWebServices().size(), 2);
        const QBTDataSheetLoadingProgressWindowController* progress = shown.controller()->progressWindowController();
        // Empty successful answers leave Other pending, so the same progress controller must stay.
        shown.feeds->answer(std::nullopt, QBTSheetRows{});
        EXPECT_EQ(shown.controller()->progressWindowController(), progress) << "the same sheet stays while one is pending";
        other->answer(std::nullopt, QBTSheetRows{});
        EXPECT_FALSE(shown.controller()->progressWindowController());
        // Successful empty answers raise no alert.
        EXPECT_TRUE(prompter->records().isEmpty());
    }
}

} // namespace helpbubble_test
