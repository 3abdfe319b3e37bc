// The project window: its split views and their size rules, the panes made from the registered
// factories and docked in their slots, the document handed to them and taken back, and the
// controller's life after its document went.

#include "DocWindowTestDoubles.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTApplication.h"
#include "QBTDataSheetNode.h"
#include "QBTDocumentPaneLayout.h"
#include "QBTDocumentPaneRegistry.h"
#include "QBTDocumentSplitView.h"
#include "QBTDocumentWindow.h"
#include "QBTFragment.h"
#include "QBTProjectNotifications.h"
#include "QBTSwitchNode.h"
#include "VivuPlayer.h"
#include "ZWBatchPrompter.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWRunLoop.h"
#include "ZWUserDefaults.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

namespace {

using Slot = QBTDocumentPaneSlot;

QSplitter* splitterNamed(const QBTDocumentWindowController& controller, const QString& name)
{
    return controller.window()->findChild<QSplitter*>(name);
}

// Drags the splitter's only handle by `delta` points along its orientation, as a user does.
void dragHandle(QSplitter* splitter, int delta)
{
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    const QPoint to = splitter->orientation() == Qt::Horizontal ? grip + QPoint(delta, 0) : grip + QPoint(0, delta);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(handle, to);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
}

int extent(const QSplitter* splitter, int index)
{
    return splitter->sizes().value(index);
}

} // namespace

TEST_F(DocWindowTest, PanesAreMadeInOrderDockedInTheirSlotsAndHandedTheDocument)
{
    PaneLog log;
    registerRecordingPanes(log);
    auto document = std::make_shared<QBTDocument>();
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
    ASSERT_TRUE(controller);

    EXPECT_EQ(log.filter(QStringLiteral("make ")),
              QStringList({"make Canvas", "make Sequence Editor", "make Device Previews", "make Element Palette",
                           "make Inspector", "make Project Map"}));
    const struct {
        Slot slot;
        const char* splitter;
        int index;
    } places[] = {
        {Slot::ProjectMap, "projectAndCanvasTop", 0}, {Slot::Canvas, "canvasAndSeq", 0},
        {Slot::Sequence, "canvasAndSeq", 1},          {Slot::ElementBox, "elementBoxAndDevPreview", 0},
        {Slot::DevicePreview, "elementBoxAndDevPreview", 1}, {Slot::Inspector, "projectAndInspectorTop", 1},
    };
    for (const auto& slot : places) {
        SCOPED_TRACE(QBTDocumentPaneSlotName(slot.slot).toStdString());
        QSplitter* splitter = splitterNamed(*controller, QString::fromLatin1(slot.splitter));
        ASSERT_TRUE(splitter);
        EXPECT_EQ(splitter->widget(slot.index), controller->pane(slot.slot)->view());
    }
    // "canvasV" fills the canvas area, and holds the two columns.
    QSplitter* canvasV = splitterNamed(*controller, QStringLiteral("canvasV"));
    EXPECT_EQ(canvasV->parentWidget(), controller->window()->canvasArea());
    EXPECT_EQ(splitterNamed(*controller, QStringLiteral("projectAndCanvasTop"))->widget(1), controller->window()->canvasArea());
    EXPECT_EQ(canvasV->widget(0), splitterNamed(*controller, QStringLiteral("canvasAndSeq")));
    EXPECT_EQ(canvasV->widget(1), splitterNamed(*controller, QStringLiteral("elementBoxAndDevPreview")));

    // The set-up and the hand-over, in order; a new project is fresh from its template, so its start
    // screen is not laid out, and no screen stays in editing.
    const QStringList attached = log.mid(log.indexOf(QStringLiteral("make Project Map")) + 1);
    EXPECT_EQ(attached, QStringList({"Project Map setVisibleInTabs yes", "Canvas renderNow",
                                     "Canvas setDocument doc", "Canvas setDelegate window",
                                     "Device Previews setDocument doc", "Device Previews setDelegate window",
                                     "Project Map setDocument doc", "Project Map setDelegate window",
                                     "Inspector setDocument doc", "Inspector setDelegate window",
                                     "Element Palette setDocument doc",
                                     "Sequence Editor setDocument doc", "Sequence Editor setDelegate window",
                                     "Sequence Editor setFragment screen",
                                     "Project Map setTemplateInlineHelpVisible no"}));
    EXPECT_EQ(document->fragmentInEditing(), nullptr);
    QAbstractButton* collapseCanvas = controller->projectMapPane()->collapseCanvasButton();
    QAbstractButton* collapseLeft = controller->projectMapPane()->collapseCanvasButtonLeft();
    EXPECT_TRUE(collapseCanvas->isHidden());
    EXPECT_TRUE(collapseLeft->isHidden());

    log.clear();
    document->removeWindowController(controller);
    EXPECT_EQ(log, QStringList({"Sequence Editor setFragment none", "Project Map setDocument none",
                                "Project Map setDelegate none", "Canvas setDocument none", "Canvas setDelegate none",
                                "Device Previews setDocument none", "Device Previews setDelegate none",
                                "Inspector setDocument none", "Inspector setDelegate none",
                                "Element Palette setDocument none", "Sequence Editor setFragment none",
                                "Sequence Editor setDocument none", "Sequence Editor setDelegate none"}));
}

TEST_F(DocWindowTest, SplitViewsAreTheDocumentSplitViews)
{
    // Each of the five draws its near-black fill under its panes.
    auto document = std::make_shared<QBTDocument>();
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
    ASSERT_TRUE(controller);
    for (const char* name : {"projectAndInspectorTop", "projectAndCanvasTop", "canvasV", "canvasAndSeq",
                             "elementBoxAndDevPreview"}) {
        EXPECT_TRUE(qobject_cast<QBTDocumentSplitView*>(splitterNamed(*controller, QString::fromLatin1(name)))) << name;
    }
}

TEST_F(DocWindowTest, ACanvasThatCannotBeMadeShowsTheCriticalAlertOnceAndNoPaneIsMade)
{
    PaneLog log;
    registerRecordingPanes(log);
    QBTDocumentPaneRegistry::registerPane(Slot::Canvas, [](ZWError* error) -> std::unique_ptr<QBTDocumentPane> {
        ZWError::set(error, kQBTErrorDomain, 1, QStringLiteral("no drawing surface"));
        return nullptr;
    });
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    ZWLogCapture lines;
    auto document = std::make_shared<QBTDocument>();
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
    ASSERT_TRUE(controller);

    EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(controller->canvasPane());
    EXPECT_FALSE(controller->projectMapPane());
    ASSERT_EQ(prompter->records().size(), 1);
    const ZWAlert& alert = prompter->records().first().alert;
    EXPECT_EQ(alert.style, ZWAlertStyle::Critical);
    EXPECT_EQ(alert.messageText,
              QStringLiteral("Canvas UI could not be created. This probably indicates a lack of hardware-accelerated "
                             "graphics capability. Unfortunately the app is unable to proceed.\n"));
    const QString name = QBTApplication::displayName();
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("Are you running macOS in a virtual machine (VM)? %1 needs GPU-accelerated graphics, and "
                             "therefore isn't compatible with a VM that doesn't provide a GPU.\n\nIf you're using a VM, "
                             "please run %1 on either real hardware or a GPU-enabled VM.\n")
                  .arg(name));
    EXPECT_EQ(alert.buttons, QStringList({QStringLiteral("Ok")}));
    EXPECT_TRUE(lines.lines().contains(
        QStringLiteral("** -[QBTDocumentWindowController _createViewControllersIfNeeded]: exception loading canvas view: "
                       "no drawing surface")));
    // The window stays, without panes, and detaching it asks nothing of them.
    document->removeWindowController(controller);
    EXPECT_TRUE(log.isEmpty());
}

// Each divider dragged far to each side, as a user would: the subviews stop at their limits.
TEST_F(DocWindowTest, DividersDraggedFarBothWaysStopAtTheSizeRules)
{
    auto document = std::make_shared<QBTDocument>();
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
    ASSERT_TRUE(controller);
    controller->window()->resize(1600, 900);
    // The canvas area shows (the arrangements show it; a new window opens on the project map alone).
    controller->paneLayout()->setCanvasAndTimelineCollapsed(false);
    document->showWindows();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));

    QSplitter* inspector = splitterNamed(*controller, QStringLiteral("projectAndInspectorTop"));
    // The inspector's divider starts at nearest(0.76 × the split view's width).
    EXPECT_EQ(extent(inspector, 0), qRound(0.76 * inspector->width()));

    const int handle = controller->window()->canvasVSplitter()->handleWidth();
    const struct {
        const char* splitter;
        int startward[2]; // after a drag far left or up: {subview, its extent}
        int endward[2];   // after a drag far right or down
    } rules[] = {
        {"projectAndInspectorTop", {1, 460}, {1, 340}},
        {"canvasAndSeq", {0, 400}, {1, 80}},
        // The right column is no narrower than the palette and the previews side by side.
        {"canvasV", {0, 300}, {1, std::max(120, 100 + 150 + handle)}},
        {"elementBoxAndDevPreview", {0, 100}, {1, 150}},
    };
    for (const auto& rule : rules) {
        SCOPED_TRACE(rule.splitter);
        QSplitter* splitter = splitterNamed(*controller, QString::fromLatin1(rule.splitter));
        ASSERT_TRUE(splitter && splitter->isVisible());
        dragHandle(splitter, -3000);
        EXPECT_EQ(extent(splitter, rule.startward[0]), rule.startward[1]);
        dragHandle(splitter, 3000);
        EXPECT_EQ(extent(splitter, rule.endward[0]), rule.endward[1]);
    }
}

// The palette-and-preview column is hidden while an element is in focus: the rules are applied again
// at the next window resize or divider move.
TEST_F(DocWindowTest, AnElementInFocusHidesThePaletteColumnAtTheNextResize)
{
    auto document = std::make_shared<QBTDocument>();
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
    ASSERT_TRUE(controller);
    controller->paneLayout()->setCanvasAndTimelineCollapsed(false);
    document->showWindows();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    QWidget* column = controller->window()->elementBoxAndDevPreviewSplitter();
    ASSERT_TRUE(column->isVisible());

    const QList<TBNNodePtr> screens = document->appPatch()->fragments();
    ASSERT_FALSE(screens.isEmpty());
    auto* screen = dynamic_cast<QBTFragment*>(screens.first().get());
    ASSERT_TRUE(screen && !screen->clipContainers().isEmpty());
    document->setFragmentInEditing(screen);
    document->setClipInFocus(screen->clipContainers().first()->clips().value(0).get());
    controller->window()->resize(controller->window()->size() + QSize(40, 0));
    EXPECT_FALSE(column->isVisible());

    document->setClipInFocus(nullptr);
    dragHandle(splitterNamed(*controller, QStringLiteral("canvasAndSeq")), -10);
    EXPECT_TRUE(column->isVisible());
}

// The palette-and-preview column at creation, from the saved width.
TEST_F(DocWindowTest, TheSavedColumnWidthSetsTheColumnAndThePreviewRatio)
{
    const struct {
        std::optional<double> saved;
        double width;
        double ratio;
        int preview;
        int palette; // what is left of the width, no less than the palette's minimum
    } cases[] = {
        {std::nullopt, 320, 0.5, 202, 118},
        {200, 260, 0.5, 164, 100},
        {500, 500, 0.7, 315, 185},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved ? c.saved.value() : -1);
        const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
        if (c.saved)
            defaults->setDouble(*c.saved, kQBTDocumentWindowElementBoxAndDevicePreviewTotalWidthKey);
        else
            defaults->removeObjectForKey(kQBTDocumentWindowElementBoxAndDevicePreviewTotalWidthKey);
        auto document = std::make_shared<QBTDocument>();
        std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
        ASSERT_TRUE(controller);
        EXPECT_DOUBLE_EQ(controller->paneLayout()->elementBoxAndDevicePreviewW(), c.width);
        EXPECT_NEAR(controller->paneLayout()->devicePreviewRatio(), c.ratio, 1e-12);
        EXPECT_EQ(controller->devicePreviewPane()->view()->width(), c.preview);
        EXPECT_EQ(controller->elementBoxPane()->view()->width(), c.palette);
    }
}

TEST_F(DocWindowTest, ANewWindowOpensOnTheProjectMapAlone)
{
    auto document = std::make_shared<QBTDocument>();
    std::shared_ptr<QBTDocumentWindowController> controller = showWindow(*document);
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->paneLayout()->canvasAndTimelineCollapsed());
    EXPECT_FALSE(controller->window()->canvasArea()->isVisible());
    QSplitter* top = splitterNamed(*controller, QStringLiteral("projectAndCanvasTop"));
    EXPECT_EQ(controller->projectMapPane()->view()->width(), top->width());
    // The slots without a pane of their own show their name.
    for (const auto& [slot, name] : {std::pair{Slot::Sequence, "Sequence Editor"}, std::pair{Slot::ElementBox, "Element Palette"},
                                     std::pair{Slot::DevicePreview, "Device Previews"}, std::pair{Slot::Inspector, "Inspector"}}) {
        const auto* label = qobject_cast<const QLabel*>(controller->pane(slot)->view());
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(label->text(), QString::fromLatin1(name));
    }
}

// After its document went, the controller lives 0.1 s longer; the project-level selection is emptied
// with no object, and what lived with the document (playback, the help pop-up) ends.
TEST_F(DocWindowTest, DetachingKeepsTheControllerAliveBrieflyAndLetsGoOfTheSelection)
{
    QPointer<QObject> helpPopUp;
    QBTDocumentWindowController::setHelpPopUpFactory([&helpPopUp](QBTDocumentWindowController&) {
        auto popUp = std::make_unique<QObject>();
        helpPopUp = popUp.get();
        return popUp;
    });
    auto document = std::make_shared<QBTDocument>();
    std::weak_ptr<QBTDocumentWindowController> weak = openWindow(*document);
    ASSERT_FALSE(weak.expired());
    EXPECT_TRUE(helpPopUp);

    // Playing when the document goes: playback stops.
    const QList<TBNNodePtr> screens = document->appPatch()->fragments();
    ASSERT_FALSE(screens.isEmpty());
    document->setFragmentInEditing(dynamic_cast<QBTFragment*>(screens.first().get()));
    document->player()->startPlayback();
    ASSERT_TRUE(document->player()->isPlaying());

    QList<ZWNotification> selections;
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentProjectLevelSelectionDidChangeNotification, nullptr,
        [&selections](const ZWNotification& notification) { selections.append(notification); });
    void* const controllerAddress = weak.lock().get();
    QElapsedTimer sinceDetaching;
    sinceDetaching.start();
    document->removeWindowController(weak.lock());
    EXPECT_FALSE(document->player()->isPlaying());
    EXPECT_FALSE(helpPopUp);
    ASSERT_EQ(selections.size(), 1);
    EXPECT_TRUE(selections.first().object().isNull());
    EXPECT_EQ(selections.first().userInfo().value(QStringLiteral("sender")).value<void*>(), controllerAddress);

    // Nobody but the main queue holds it now, and it lets go no sooner than 0.1 s later (a lower bound
    // only: a loaded machine may run the queue late, never early).
    EXPECT_FALSE(weak.expired());
    const QDeadlineTimer deadline(3000);
    while (!weak.expired() && !deadline.hasExpired())
        ZWRunLoop::runFor(0.005);
    EXPECT_TRUE(weak.expired());
    EXPECT_GE(sinceDetaching.elapsed(), 100);
}

// A data sheet of the detached project leaves the shared sheet editor, which closes; another project's
// sheet stays.
TEST_F(DocWindowTest, DetachingClosesTheSheetEditorOnlyForTheProjectsOwnSheet)
{
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "own sheet" : "another project's sheet");
        auto editor = std::make_shared<RecordingSheetEditor>();
        QBTSheetEditorAccess::install(editor);
        auto document = std::make_shared<QBTDocument>();
        auto other = std::make_shared<QBTDocument>();
        auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Tides"));
        (own ? document : other)->appPatch()->addNode(sheet);
        editor->shown = sheet;
        std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
        ASSERT_TRUE(controller);
        document->removeWindowController(controller);
        EXPECT_EQ(editor->calls, own ? QStringList({"set none", "close"}) : QStringList());
    }
}

// The sheet the shared editor opened for this project follows the window: becoming key moves the
// editor back to it, closing the editor forgets it; another editor's notifications and another
// project's sheets count for nothing, and a sheet deleted from the project is not shown again.
TEST_F(DocWindowTest, TheSharedSheetEditorReturnsToTheWindowsSheet)
{
    auto editor = std::make_shared<RecordingSheetEditor>();
    QBTSheetEditorAccess::install(editor);
    auto document = std::make_shared<QBTDocument>();
    auto other = std::make_shared<QBTDocument>();
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Tides"));
    auto foreign = std::make_shared<QBTDataSheetNode>(QStringLiteral("Ferries"));
    document->appPatch()->addNode(sheet);
    other->appPatch()->addNode(foreign);
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
    ASSERT_TRUE(controller);
    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    const auto opened = [&](const std::shared_ptr<QBTDataSheetNode>& shown, ZWObjectRef by) {
        center.post(kQBTDataSheetEditorDidOpenSheetNotification, by, {{QStringLiteral("dataSheet"), ZWVariant(shown)}});
    };
    RecordingSheetEditor stranger;

    opened(sheet, &stranger);
    EXPECT_EQ(controller->lastOpenDataSheet(), nullptr);
    opened(foreign, editor.get());
    EXPECT_EQ(controller->lastOpenDataSheet(), nullptr);
    opened(sheet, editor.get());
    EXPECT_EQ(controller->lastOpenDataSheet(), sheet);

    editor->shown = foreign;
    editor->calls.clear();
    controller->windowDidBecomeKey();
    EXPECT_EQ(editor->calls, QStringList({"set sheet"}));
    EXPECT_EQ(editor->shown, sheet);

    center.post(kQBTDataSheetEditorDidCloseNotification, &stranger);
    EXPECT_EQ(controller->lastOpenDataSheet(), sheet);
    center.post(kQBTDataSheetEditorDidCloseNotification, editor.get());
    EXPECT_EQ(controller->lastOpenDataSheet(), nullptr);

    // Deleted from the project, with a plain change notification of the graph.
    opened(sheet, editor.get());
    document->appPatch()->deleteNode(sheet);
    center.post(kQBTDocumentAppPatchWasModifiedNotification, document->appPatch());
    EXPECT_EQ(controller->lastOpenDataSheet(), nullptr);
    editor->calls.clear();
    controller->windowDidBecomeKey();
    EXPECT_TRUE(editor->calls.isEmpty());

}

// The toolbars are numbered in the order windows are made in the process; the icons of the outside
// applications are asked for once, the simulator's SDK names at every window.
TEST_F(DocWindowTest, EachWindowGetsTheNextToolbarNumber)
{
    int iconRequests = 0;
    int sdkRequests = 0;
    QBTDocumentWindowController::setToolHooks({[&iconRequests] { ++iconRequests; }, [&sdkRequests] { ++sdkRequests; }});
    const int first = windowsOpened();
    auto one = std::make_shared<QBTDocument>();
    auto two = std::make_shared<QBTDocument>();
    std::shared_ptr<QBTDocumentWindowController> a = openWindow(*one);
    std::shared_ptr<QBTDocumentWindowController> b = openWindow(*two);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->toolbar()->objectName(), QStringLiteral("toolbar_%1").arg(first));
    EXPECT_EQ(b->toolbar()->objectName(), QStringLiteral("toolbar_%1").arg(first + 1));
    EXPECT_EQ(a->window()->findChildren<QToolBar*>(), QList<QToolBar*>({a->toolbar()}));
    EXPECT_EQ(iconRequests, 1);
    EXPECT_EQ(sdkRequests, 2);
}

// The document's first launch target is laid out when the window takes the document, unless it is a
// switch or the project is fresh from its template; either way no screen stays in editing.
TEST_F(DocWindowTest, TheHandOverLaysOutTheFirstLaunchScreenOnly)
{
    const struct {
        const char* what;
        bool toSwitch;
        bool fresh;
        int layouts;
    } cases[] = {
        {"a screen", false, false, 1},
        {"a switch", true, false, 0},
        {"a screen, fresh from the template", false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto document = std::make_shared<QBTDocument>();
        QBTAppPatch& graph = *document->appPatch();
        const QList<TBNNodePtr> screens = graph.fragments();
        ASSERT_FALSE(screens.isEmpty());
        TBNNodePtr target = screens.first();
        if (c.toSwitch) {
            target = std::make_shared<QBTSwitchNode>(QStringLiteral("Choice"));
            graph.addNode(target);
        }
        graph.rootNode()->primeInput()->connectToOutput(target->primeOutput());
        ASSERT_EQ(graph.rootNode()->firstLaunchFragment(), target);
        document->setFreshFromTemplate(c.fresh);

        int layouts = 0;
        ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentFocusElementDidChangeNotification, document.get(), [&layouts](const ZWNotification&) { ++layouts; });
        std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
        ASSERT_TRUE(controller);
        EXPECT_EQ(layouts, c.layouts);
        EXPECT_EQ(document->fragmentInEditing(), nullptr);
    }
}
