// How the project window rearranges its panes: the project map alone or with the canvas area, the
// palette-and-preview column as previews go off and on and as an element is entered and left, the canvas
// in a window of its own; what opening a screen checks (the reminder that previews are off, empty
// lists); and the two set-ups of a new project.

#include "DocWindowTestDoubles.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDocumentPaneLayout.h"
#include "QBTDocumentWindow.h"
#include "QBTGridContainerClip.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTProjectNotifications.h"
#include "QBTSingleClipContainer.h"
#include "ZWBatchPrompter.h"
#include "ZWNotificationCenter.h"
#include "ZWPropertyList.h"
#include "ZWUserDefaults.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <cmath>

namespace {

// A project of one portrait screen "Menu", in a shown window with recording panes, opened on the canvas.
struct OpenedScreen {
    PaneLog log;
    std::shared_ptr<QBTDocument> document = std::make_shared<QBTDocument>();
    std::shared_ptr<QBTMenuFragment> screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Menu"));
    std::shared_ptr<QBTDocumentWindowController> controller;

    // `show` opens the window (shown or not).
    bool open(const std::function<std::shared_ptr<QBTDocumentWindowController>(QBTDocument&)>& show)
    {
        registerRecordingPanes(log);
        screen->setSupportsPortraitLayouts(true);
        document->appPatch()->addNode(screen);
        controller = show(*document);
        if (!controller)
            return false;
        auto* map = dynamic_cast<QBTProjectMapStandIn*>(controller->projectMapPane());
        if (!map)
            return false;
        map->openScreen(screen);
        QCoreApplication::processEvents();
        return document->fragmentInEditing() == screen.get();
    }
    QBTDocumentPaneLayout& layout() const { return *controller->paneLayout(); }
    QBTDocumentWindow& window() const { return *controller->window(); }
    QSplitter* column() const { return window().elementBoxAndDevPreviewSplitter(); }
    QWidget* previews() const { return column()->widget(1); }
    // Makes the palette-and-preview column `width` wide, `preview` of it the device previews.
    void setColumn(int width, int preview) const
    {
        layout().setElementBoxAndDevicePreviewW(width);
        layout().moveCanvasVDividerToColumnWidth();
        column()->setSizes({width - preview - column()->handleWidth(), preview});
    }
};

double absoluteTimeNow()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000 - double(ZWPropertyList::kReferenceDateOffsetSeconds);
}

QStringList alertMessages(const ZWBatchPrompter& prompter)
{
    QStringList messages;
    for (const ZWBatchPrompter::Record& record : prompter.records())
        messages.append(record.alert.messageText);
    return messages;
}

} // namespace

// Previews off and on again: the column keeps the palette's part (no less than 120) while they are off,
// and grows back by their share; a share of 0.1 or less doubles the column.
TEST_F(DocWindowTest, DevicePreviewsOffAndOnResizeThePaletteColumn)
{
    struct Case {
        const char* name;
        int column, preview;
        double ratioWhileOff; // negative: the one the previews had
        int columnOff, columnOn, previewOn;
    };
    const Case cases[] = {
        {"half previews", 320, 160, -1, 160, 320, 160},
        // 216 / 320 = 0.675; 120 / 0.325 = 369.2; 369 × 0.675 = 249.1.
        {"narrow palette", 320, 216, -1, 120, 369, 249},
        {"small share", 320, 160, 0.1, 160, 320, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedScreen opened;
        ASSERT_TRUE(opened.open([this](QBTDocument& document) { return showWindow(document); }));
        opened.setColumn(c.column, c.preview);
        QCoreApplication::processEvents();
        ASSERT_EQ(opened.column()->width(), c.column);
        ASSERT_EQ(opened.previews()->width(), c.preview);

        opened.controller->_hideDevicePreview(true);
        QCoreApplication::processEvents();
        EXPECT_TRUE(opened.previews()->isHidden());
        EXPECT_EQ(opened.layout().elementBoxAndDevicePreviewW(), c.columnOff);
        EXPECT_EQ(opened.column()->width(), c.columnOff);
        EXPECT_DOUBLE_EQ(opened.layout().devicePreviewRatio(), double(c.preview) / c.column);
        if (c.ratioWhileOff >= 0)
            opened.layout().setDevicePreviewRatio(c.ratioWhileOff);

        opened.controller->_hideDevicePreview(false);
        QCoreApplication::processEvents();
        EXPECT_TRUE(opened.previews()->isVisible());
        EXPECT_EQ(opened.layout().elementBoxAndDevicePreviewW(), c.columnOn);
        EXPECT_EQ(opened.column()->width(), c.columnOn);
        if (c.previewOn >= 0) {
            EXPECT_EQ(opened.previews()->width(), c.previewOn);
        }
        // Asked again, nothing changes.
        opened.controller->_hideDevicePreview(false);
        EXPECT_EQ(opened.layout().elementBoxAndDevicePreviewW(), c.columnOn);
    }
}

// Entering an element hides the palette-and-preview column, leaving it shows the column again; a click
// on the map's background returns to the map alone and keeps the column's width for the next window.
TEST_F(DocWindowTest, FocusAndTheMapAloneHideThePanesOfTheCanvasArea)
{
    OpenedScreen opened;
    ASSERT_TRUE(opened.open([this](QBTDocument& document) { return showWindow(document); }));
    ASSERT_TRUE(opened.window().canvasArea()->isVisible());
    ASSERT_TRUE(opened.column()->isVisible());
    QAbstractButton* collapse = opened.controller->projectMapPane()->collapseCanvasButton();
    ASSERT_TRUE(collapse);
    EXPECT_TRUE(collapse->isVisible());

    auto element = VivuLayer::create<QBTGridContainerClip>(QStringLiteral("Rows"));
    opened.document->setClipInFocus(element.get());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, opened.document.get());
    EXPECT_FALSE(opened.window().canvasVSplitter()->widget(1)->isVisible());
    opened.document->setClipInFocus(nullptr);
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, opened.document.get());
    EXPECT_TRUE(opened.window().canvasVSplitter()->widget(1)->isVisible());
    QCoreApplication::processEvents();
    const int columnWidth = opened.column()->width();

    auto* map = dynamic_cast<QBTProjectMapStandIn*>(opened.controller->projectMapPane());
    QWidget* content = map->scrollArea()->widget();
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(content->width() - 4, content->height() - 4));
    EXPECT_FALSE(opened.window().canvasArea()->isVisible());
    EXPECT_TRUE(opened.layout().canvasAndTimelineCollapsed());
    EXPECT_EQ(ZWUserDefaults::standardUserDefaults()->doubleForKey(kQBTDocumentWindowElementBoxAndDevicePreviewTotalWidthKey),
              columnWidth);
    // With the map alone the focus is no longer watched: entering an element changes no pane.
    opened.document->setClipInFocus(element.get());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, opened.document.get());
    EXPECT_TRUE(opened.layout().elementBoxAndDevicePreviewShown());
    opened.document->setClipInFocus(nullptr);
}

// The canvas area shows even when the map already has the width it would be given.
TEST_F(DocWindowTest, TheMapAtItsTargetWidthStillShowsTheCanvas)
{
    OpenedScreen opened;
    ASSERT_TRUE(opened.open([this](QBTDocument& document) { return showWindow(document); }));
    const int target = int(std::lround(0.19 * opened.window().frameGeometry().width()));
    ASSERT_EQ(opened.window().projectAndCanvasTopSplitter()->widget(0)->width(), target);
    // Collapsed, with the map not laid out again yet: it still has its target width.
    opened.layout().setCanvasAndTimelineCollapsed(true);
    ASSERT_EQ(opened.window().projectAndCanvasTopSplitter()->widget(0)->width(), target);

    opened.controller->_animateSplittersToShowCanvasAndTimeline();
    EXPECT_FALSE(opened.layout().canvasAndTimelineCollapsed());
    EXPECT_TRUE(opened.window().canvasArea()->isVisible());
    EXPECT_TRUE(opened.controller->canvasPane()->view()->isVisible());
    EXPECT_TRUE(opened.controller->canvasViewControllerShouldRender());
}

// Detaching the canvas: a window "Editing Canvas" at (100, 100) as large as the canvas-and-sequence split
// less 200 points of height, or 900 × 500 when that leaves under 100; it cannot be closed, it is made once,
// and re-attaching puts the canvas back, at least 400 high.
TEST_F(DocWindowTest, TheCanvasDetachesIntoItsOwnWindowAndBack)
{
    struct Case {
        QSize split;
        QSize window;
    };
    for (const Case& c : {Case{QSize(80, 250), QSize(900, 500)}, Case{QSize(800, 700), QSize(800, 500)}}) {
        SCOPED_TRACE(c.split.width());
        PaneLog log;
        registerRecordingPanes(log);
        auto document = std::make_shared<QBTDocument>();
        std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
        ASSERT_TRUE(controller);
        QSplitter* split = controller->window()->canvasAndSeqSplitter();
        split->resize(c.split);
        QWidget* canvas = controller->canvasPane()->view();
        controller->_separateCanvasIntoOwnWindow();
        QWidget* detached = controller->separatedCanvasWindow();
        ASSERT_TRUE(detached);
        EXPECT_EQ(detached->geometry(), QRect(QPoint(100, 100), c.window));
        EXPECT_EQ(detached->windowTitle(), QStringLiteral("Editing Canvas"));
        EXPECT_EQ(canvas->window(), detached);
        EXPECT_NE(split->widget(0), canvas);
        EXPECT_EQ(controller->canvasPane()->detachAsWindowButton()->text(), QStringLiteral("Attach"));
        controller->_separateCanvasIntoOwnWindow();
        EXPECT_EQ(controller->separatedCanvasWindow(), detached);
        // The user cannot close it.
        EXPECT_FALSE(detached->close());
        EXPECT_TRUE(detached->isVisible());

        controller->_rejoinSeparatedWindow();
        EXPECT_FALSE(controller->separatedCanvasWindow());
        EXPECT_EQ(split->widget(0), canvas);
        EXPECT_EQ(controller->canvasPane()->detachAsWindowButton()->text(), QStringLiteral("Detach"));
        controller->_rejoinSeparatedWindow();
        EXPECT_EQ(split->widget(0), canvas);
    }

    // In a shown window the canvas comes back at least 400 high.
    OpenedScreen opened;
    ASSERT_TRUE(opened.open([this](QBTDocument& document) { return showWindow(document); }));
    opened.controller->_separateCanvasIntoOwnWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.window().canvasAndSeqSplitter()->widget(0)->height(), 0);
    opened.controller->_rejoinSeparatedWindow();
    QCoreApplication::processEvents();
    QWidget* canvas = opened.controller->canvasPane()->view();
    EXPECT_TRUE(canvas->isVisible());
    EXPECT_GE(canvas->height(), 400);
    EXPECT_GE(opened.window().canvasAndSeqSplitter()->widget(1)->height(), 80);
}

// With previews off and the reminder not suppressed, opening a screen reminds the user 0.15 s later when
// the reminder was last shown more than 30 minutes ago, never when it was never shown; ticking its box
// suppresses it.
TEST_F(DocWindowTest, TheReminderThatPreviewsAreOffComesAtMostEveryHalfHour)
{
    struct Case {
        double minutesAgo; // negative: the stored time is 0
        bool reminded;
    };
    for (const Case& c : {Case{31, true}, Case{10, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.minutesAgo);
        auto prompter = std::make_shared<ZWBatchPrompter>();
        prompter->answerButton(0, true);
        ZWPrompter::Scope scope(prompter);
        const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
        defaults->setBool(false, QStringLiteral("QBTEnableDevicePreviews"));
        defaults->setBool(false, QStringLiteral("QBT::didExplainHideDevicePreviews::reminderSuppressed"));
        const double stored = c.minutesAgo < 0 ? 0 : absoluteTimeNow() - c.minutesAgo * 60;
        defaults->setDouble(stored, QStringLiteral("QBT::didExplainHideDevicePreviews::t"));

        OpenedScreen opened;
        ASSERT_TRUE(opened.open([this](QBTDocument& document) { return openWindow(document); }));
        EXPECT_TRUE(opened.layout().devicePreviewHidden());
        EXPECT_TRUE(prompter->records().isEmpty());
        QTest::qWait(400);
        if (!c.reminded) {
            EXPECT_TRUE(prompter->records().isEmpty());
            EXPECT_EQ(defaults->doubleForKey(QStringLiteral("QBT::didExplainHideDevicePreviews::t")), stored);
            continue;
        }
        ASSERT_EQ(prompter->records().size(), 1);
        const ZWAlert& alert = prompter->records().at(0).alert;
        EXPECT_EQ(alert.messageText, QStringLiteral("Just a reminder...\n"));
        EXPECT_EQ(alert.informativeText, QStringLiteral("Device previews are currently hidden.\n\nTo show them, look in the View menu.\n"));
        EXPECT_EQ(alert.buttons, QStringList({QStringLiteral("Ok, thanks")}));
        EXPECT_TRUE(alert.showsSuppressionButton);
        EXPECT_TRUE(defaults->boolForKey(QStringLiteral("QBT::didExplainHideDevicePreviews::reminderSuppressed")));
        EXPECT_NEAR(defaults->doubleForKey(QStringLiteral("QBT::didExplainHideDevicePreviews::t")), absoluteTimeNow(), 60);
    }
}

// A list element that cannot show anything is reported 0.3 s after its screen opens: one alert per list
// without a nested block, one for a nested block that is no stencil; a list with a stencil is fine.
TEST_F(DocWindowTest, ListsThatShowNothingAreReportedWhenTheScreenOpens)
{
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    OpenedScreen opened;
    const auto addList = [&opened](const QString& name, const std::shared_ptr<QBTFragment>& nested) {
        auto list = VivuLayer::create<QBTGridContainerClip>(name);
        if (nested)
            list->setNestedFragment(nested);
        auto container = QBTClipContainer::create<QBTSingleClipContainer>();
        container->setClip(list);
        opened.screen->addClipContainer(container);
    };
    addList(QStringLiteral("Ferries"), nullptr);
    addList(QStringLiteral("Tides"), nullptr);
    addList(QStringLiteral("Cafés"), std::make_shared<QBTMenuFragment>(QStringLiteral("Card")));
    addList(QStringLiteral("Piers"), std::make_shared<QBTNestableFragment>(QStringLiteral("Row")));
    ASSERT_TRUE(opened.open([this](QBTDocument& document) { return openWindow(document); }));
    EXPECT_TRUE(prompter->records().isEmpty());
    QTest::qWait(600);
    // One alert per list that shows nothing.
    QStringList messages = alertMessages(*prompter);
    messages.sort();
    EXPECT_EQ(messages, QStringList({QStringLiteral("List element named \"Cafés\" cannot be displayed."),
                                     QStringLiteral("List element named \"Ferries\" is empty."),
                                     QStringLiteral("List element named \"Tides\" is empty.")}));
    for (const ZWBatchPrompter::Record& record : prompter->records()) {
        const bool empty = record.alert.messageText.endsWith(QLatin1String("is empty."));
        EXPECT_EQ(record.alert.buttons, QStringList({empty ? QStringLiteral("Ok, thanks") : QStringLiteral("Ok")}));
        EXPECT_EQ(record.alert.style, ZWAlertStyle::Informational);
    }
}

// A component pack: the root node and one "Scratch pad" screen at (160, 250), the app's first screen,
// in an app named "Untitled Pack".
TEST_F(DocWindowTest, AComponentPackHasOneScratchPadScreen)
{
    PaneLog log;
    registerRecordingPanes(log);
    auto document = std::make_shared<QBTDocument>();
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
    ASSERT_TRUE(controller);
    controller->configureAsReactComponentPack();
    QBTAppPatch* graph = document->appPatch();
    QBTAppPatchRootNode* root = graph->rootNode();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->appDisplayName(), QStringLiteral("Untitled Pack"));
    ASSERT_EQ(graph->allNodes().size(), 2);
    const TBNNodePtr screen = graph->allNodes().at(0).get() == root ? graph->allNodes().at(1) : graph->allNodes().at(0);
    EXPECT_EQ(screen->name(), QStringLiteral("Scratch pad"));
    EXPECT_TRUE(dynamic_cast<QBTFragment*>(screen.get()));
    EXPECT_EQ(screen->centerPoint(), QPointF(160, 250));
    EXPECT_EQ(root->firstLaunchFragment(), screen);
    EXPECT_FALSE(document->fragmentInEditing());
}

// A fixed screen size: a custom-size project whose first screen has no status bar, neither orientation,
// the format 0x3000 and the canvas size given; the graph tells once that the screen changed.
TEST_F(DocWindowTest, AFixedScreenSizeMakesOneCustomSizeScreen)
{
    PaneLog log;
    registerRecordingPanes(log);
    auto document = std::make_shared<QBTDocument>();
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
    ASSERT_TRUE(controller);
    QList<QVariantMap> posted;
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, document->appPatch(),
        [&posted](const ZWNotification& note) { posted.append(note.userInfo()); });
    controller->configureAsReactProjectWithFixedScreenSize(QSizeF(800, 600));

    EXPECT_TRUE(document->appPatch()->isCustomSizeProject());
    std::shared_ptr<QBTFragment> screen;
    for (const TBNNodePtr& node : document->appPatch()->allNodes()) {
        if ((screen = std::dynamic_pointer_cast<QBTFragment>(node)))
            break;
    }
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->disablesStatusBar());
    EXPECT_FALSE(screen->supportsPortraitLayouts());
    EXPECT_FALSE(screen->supportsLandscapeLayouts());
    EXPECT_EQ(screen->defaultScreenFormat(), QBTMobileScreenFormat(0x3000));
    EXPECT_EQ(screen->customCanvasSize(), QSizeF(800, 600));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(ZWObjectFromVariant<QBTFragment>(posted.at(0).value(QStringLiteral("modifiedNode"))), screen);
}
