// The device preview panel as the project window and the user drive it: the formats it lists, passes of
// renders paced on a clock the test moves, conversions on the worker thread reaching the list's pixels
// and the screen's thumbnail, hiding with its one-time hint, groups, double-clicks, focus and widget
// screens.

#include "BrevaneInitialize.h"
#include "DevicePreviewTestSupport.h"
#include "EditorSmallProject.h"
#include "EditorFakeTime.h"
#include "EditorTestSupport.h"
#include "KMPixelBuffer.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAppleWatchWidgetFragment.h"
#include "QBTAppleWatchWidgetPreviewView.h"
#include "QBTButtonClip.h"
#include "QBTDevicePreviewListView.h"
#include "QBTDevicePreviewViewController.h"
#include "QBTDevicePreviewViewControllerDelegate.h"
#include "QBTDocument.h"
#include "QBTDocumentPaneRegistry.h"
#include "QBTDocumentWindowController.h"
#include "QBTMenuFragment.h"
#include "QBTPaletteRegisterPanes.h"
#include "QBTProjectNotifications.h"
#include "QBTTizenWearableWidgetFragment.h"
#include "QBTTizenWearableWidgetPreviewView.h"
#include "ZWBatchPrompter.h"
#include "ZWNotificationCenter.h"
#include "ZWRunLoop.h"
#include "ZWUserDefaults.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

using Formats = QList<QBTMobileScreenFormat>;

// Renders one colour per format, and records what it was asked.
struct RecordingRenderer : QBTFragmentPreviewRendering {
    // Created once by the fixture and shared through the pointer with every renderer the panel's
    // factory makes, so the test sees all render calls in order whichever renderer instance served
    // them; a format in `failing` makes its render return null.
    struct Log {
        QList<QBTMobileScreenFormat> formats;
        QList<QSize> maxSizes;
        QSet<QBTMobileScreenFormat> failing;
    };
    std::shared_ptr<Log> log;
    // The last size the panel passed to setPixelBufferMaxSize, stored with each render so a test
    // can check the limit in force at that call; it stays an invalid QSize until the panel sets
    // one.
    QSize maxSize;
    explicit RecordingRenderer(std::shared_ptr<Log> l) : log(std::move(l)) {}
    void setPixelBufferMaxSize(QSize size) override { maxSize = size; }
    // The format and max size are logged before the failure check, so a failing format still
    // appears in `formats`; the cancelled-or-failed test depends on this when it expects both of
    // the first two visible formats. Other formats get a 60 × 100 image in their own colour.
    KMPixelBufferRef renderKMPixelBufferForFragment(QBTFragment*, QBTMobileScreenFormat format) override
    {
        log->formats.append(format);
        log->maxSizes.append(maxSize);
        if (log->failing.contains(format))
            return nullptr;
        return KMPixelBufferCreateFromNSBitmapImageRep(solidImage(60, 100, colourOf(format)), nullptr);
    }
    // Hue is format × 37 modulo 360, at full saturation and value 230; format 18 gives 666 % 360 =
    // 306. Neighbouring formats thus differ in hue, and pixel checks can tell which render a
    // device shows.
    static QColor colourOf(QBTMobileScreenFormat format) { return QColor::fromHsv(int(format * 37 % 360), 255, 230); }
};

// Counts hide/show toggles and keeps, in call order, each format reported as rendered last in a
// pass and each format that was in editing before a change.
struct RecordingDelegate : QBTDevicePreviewViewControllerDelegate {
    int toggles = 0;
    QList<QBTMobileScreenFormat> renderedLast;
    QList<QBTMobileScreenFormat> previousFormats;
    void toggleDevicePreviews(QObject*) override { ++toggles; }
    void fragmentInEditingWasRenderedForPreviews(QBTMobileScreenFormat format) override { renderedLast.append(format); }
    void fragmentScreenFormatInEditingDidChangeFrom(QBTMobileScreenFormat previous) override
    {
        previousFormats.append(previous);
    }
};

// Conversions done and their results handed to the GUI thread.
void settleConversions()
{
    // Waits for every queued conversion on the global pool, then turns the run loop five times for
    // 10 ms so the results they post back to the GUI thread are delivered before pixels, previews
    // or thumbnails are checked.
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 5; ++i)
        ZWRunLoop::runFor(0.01);
}

// Members are built in declaration order, so the project, log, delegate and fake clock exist
// before the constructor body makes the panel that uses them.
struct PanelFixture {
    EditorSmallProject project;
    std::shared_ptr<RecordingRenderer::Log> log = std::make_shared<RecordingRenderer::Log>();
    RecordingDelegate delegate;
    EditorFakeTime time;
    std::unique_ptr<QBTDevicePreviewViewController> panel;
    std::unique_ptr<EditorTestWindow> window;

    // Previews are switched on and the hint's key is removed, so each fixture starts with previews
    // enabled and the hide hint not yet given. Phone, tablet and orientation support are set
    // before the panel is made, and the scheduler comes from the fake clock, so every pause is
    // recorded and runs only when the test moves time.
    explicit PanelFixture(bool phones = true, bool tablets = true, QSize size = QSize(220, 600))
    {
        BrevaneInitialize(0, 0, nullptr);
        if (auto defaults = ZWUserDefaults::standardUserDefaults()) {
            defaults->setBool(true, QStringLiteral("QBTEnableDevicePreviews"));
            defaults->removeObjectForKey(QStringLiteral("QBT::didExplainHideDevicePreviews::t"));
        }
        QBTAppPatchRootNode* root = project.graph->rootNode();
        root->setSupportsPhoneLayouts(phones);
        root->setSupportsTabletLayouts(tablets);
        project.first->setSupportsPortraitLayouts(true);
        project.first->setSupportsLandscapeLayouts(true);
        project.document->setFragmentInEditing(project.first.get());
        panel = std::make_unique<QBTDevicePreviewViewController>();
        panel->setScheduler(time.scheduler());
        // Each renderer the panel asks for shares the fixture's log, so calls are recorded
        // wherever they happen.
        panel->setRendererFactory([this] { return std::make_unique<RecordingRenderer>(log); });
        panel->setPreviewDelegate(&delegate);
        window = std::make_unique<EditorTestWindow>(panel->view(), size);
        EditorSettle();
        // The list scrolls to its top 10 ms after it was made.
        ZWRunLoop::runFor(0.03);
        panel->setDocument(project.document.get());
        EditorSettle();
    }
    // Pending conversions are finished and delivered first; the window, which holds the panel's
    // view, is then destroyed before the panel.
    ~PanelFixture()
    {
        settleConversions();
        window.reset();
        panel.reset();
    }
    // A pass as the window asks for one: the request reaches the panel once the loop is idle.
    void requestPass()
    {
        // The request is handled only once the loop is idle, so the 50 ms run lets it reach the
        // panel and schedule the pass on the fake clock; no render runs until the test advances
        // time.
        panel->enqueueRender();
        ZWRunLoop::runFor(0.05);
    }
};

} // namespace

TEST(QBTDevicePreviewViewController, ListsTheFormatsOfTheTargetedDevicesAndOrientations)
{
    struct Case {
        const char* name;
        bool phones, tablets, portrait, landscape;
        Formats expected;
    };
    // Expected lists alternate portrait then landscape for each device (2 then 1, 18 then 17);
    // without landscape support only the first of each pair is left.
    const QList<Case> cases = {
        {"phones and tablets, both orientations", true, true, true, true,
         {2, 1, 4, 3, 6, 5, 8, 7, 18, 17, 10, 9, 20, 19, 12, 11, 24, 23, 16, 15}},
        {"phones only", true, false, true, true, {2, 1, 4, 3, 6, 5, 8, 7, 18, 17, 10, 9, 20, 19, 12, 11, 24, 23}},
        {"tablets only", false, true, true, true, {16, 15}},
        {"a portrait-only screen", true, true, true, false, {2, 4, 6, 8, 18, 10, 20, 12, 24, 16}},
        {"neither phones nor tablets", false, false, true, true, {}},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case; orientation support is changed after construction, and
        // revealAnimationDidFinish makes the panel list the formats again.
        PanelFixture f(c.phones, c.tablets);
        f.project.first->setSupportsPortraitLayouts(c.portrait);
        f.project.first->setSupportsLandscapeLayouts(c.landscape);
        f.panel->revealAnimationDidFinish();
        EXPECT_EQ(f.panel->shownFormats(), c.expected) << c.name;
    }

    // A group toggled off by the user drops its devices; a collapsed panel keeps what it listed.
    PanelFixture f;
    // Clicking the large-phones toggle leaves only bits 1 and 4 of the filter mask set and drops
    // formats 20, 19, 12, 11, 24 and 23 from the list.
    QTest::mouseClick(f.panel->groupToggle(QBTDevicePreviewViewController::kLargePhonesTag), Qt::LeftButton);
    EXPECT_EQ(f.panel->filterMask(), 1u | 4u);
    EXPECT_EQ(f.panel->shownFormats(), Formats({2, 1, 4, 3, 6, 5, 8, 7, 18, 17, 10, 9, 16, 15}));
    // At zero width the panel counts as collapsed, so turning landscape off and revealing again
    // leaves the list as it was.
    f.panel->view()->resize(0, f.panel->view()->height());
    f.project.first->setSupportsLandscapeLayouts(false);
    f.panel->revealAnimationDidFinish();
    EXPECT_EQ(f.panel->shownFormats(), Formats({2, 1, 4, 3, 6, 5, 8, 7, 18, 17, 10, 9, 16, 15}));
}

TEST(QBTDevicePreviewViewController, APassRendersTheVisibleFormatsThenTheDefaultOneAndShowsThem)
{
    PanelFixture f;
    const QBTMobileScreenFormat base = f.project.first->defaultScreenFormat();
    const Formats visible = f.panel->previewListView()->visibleFormats();
    ASSERT_FALSE(visible.isEmpty());
    ASSERT_LT(visible.size(), f.panel->shownFormats().size()) << "the list must need scrolling for this test";

    // Requests before the loop idles make one pass.
    f.panel->enqueueRender();
    f.panel->enqueueRender();
    ZWRunLoop::runFor(0.05);
    // A pass renders the visible formats in list order, then the default format only if it is not
    // already among them; with visible formats 18 and 17 and default 10, the pass is 18, 17, 10.
    Formats pass = visible;
    if (!pass.contains(base))
        pass.append(base);
    // The first entry has already been taken from the queue and scheduled, so one fewer remains
    // queued.
    ASSERT_EQ(f.panel->renderQueue().size(), pass.size() - 1) << "the first entry is on its way";
    f.time.runAll();
    EXPECT_EQ(f.log->formats, pass);
    EXPECT_EQ(f.log->maxSizes.value(0), QSize(4096, 4096));
    // The pauses: 0.02 s before the first render, 0.01 s more for each place further in the pass.
    for (int i = 0; i < pass.size(); ++i)
        EXPECT_DOUBLE_EQ(f.time.delays.value(f.time.delays.size() - pass.size() + i), 0.02 + 0.01 * i) << i;
    EXPECT_EQ(f.delegate.renderedLast, Formats({pass.last()}));
    EXPECT_EQ(f.panel->lastRenderedScreenFormat(), pass.last());

    // Shown formats the pass skipped, in list order; these are the ones that scrolling later
    // brings into view.
    Formats hidden;
    for (QBTMobileScreenFormat format : f.panel->shownFormats())
        if (!pass.contains(format))
            hidden.append(format);
    EXPECT_EQ(f.panel->formatsHiddenByScroll(), hidden);

    // The conversions reach the list: the device of the first visible format shows its render.
    settleConversions();
    const QBTDevicePreviewDictionary previews = f.panel->previews();
    EXPECT_EQ(previews.keys().size(), pass.size());
    QBTDevicePreviewListView* list = f.panel->previewListView();
    const QRectF slot = list->displayRectsByFormat().value(visible.first());
    ASSERT_FALSE(slot.isEmpty());
    const QImage shown = grabImage(*list);
    // Slot rectangles grow upwards from the list's bottom, so the widget's y is the height minus
    // the centre's y.
    const QPoint centre(int(slot.center().x()), int(list->height() - slot.center().y()));
    EXPECT_TRUE(nearColor(shown.pixelColor(centre), RecordingRenderer::colourOf(visible.first()), 3));

    // The default format's render became the screen's thumbnail, of its thumbnail size.
    EXPECT_FALSE(f.project.first->thumbnailImage().isNull());

    // Scrolling down queues the formats that come into view, once each, and renders them.
    f.log->formats.clear();
    QScrollBar* bar = f.panel->previewScrollView()->verticalScrollBar();
    // Only newly visible formats that were skipped are rendered, in visible order; ones rendered
    // already, the default included, are not queued again.
    bar->setValue(bar->maximum());
    const Formats nowVisible = list->visibleFormats();
    Formats expected;
    for (QBTMobileScreenFormat format : nowVisible)
        if (hidden.contains(format))
            expected.append(format);
    ASSERT_FALSE(expected.isEmpty());
    f.time.runAll();
    EXPECT_EQ(f.log->formats, expected);
}

TEST(QBTDevicePreviewViewController, ACancelledOrFailedRenderEndsThePass)
{
    PanelFixture f;
    const Formats visible = f.panel->previewListView()->visibleFormats();
    ASSERT_GE(visible.size(), 2);
    f.requestPass();
    // 21 ms is just past the 20 ms pause before the first render, so exactly one render has run.
    f.time.advanceTo(f.time.now + 0.021); // the first render
    ASSERT_EQ(f.log->formats.size(), 1);
    f.panel->dequeueRender();
    EXPECT_TRUE(f.panel->renderQueue().isEmpty());
    f.time.runAll();
    EXPECT_EQ(f.log->formats.size(), 1);
    EXPECT_TRUE(f.delegate.renderedLast.isEmpty());

    f.log->formats.clear();
    // The second visible format fails, so the pass stops after it: both are logged, nothing after
    // them renders, and the delegate is never told of a last render.
    f.log->failing.insert(visible.at(1));
    f.requestPass();
    f.time.runAll();
    EXPECT_EQ(f.log->formats, Formats({visible.at(0), visible.at(1)}));
    EXPECT_TRUE(f.delegate.renderedLast.isEmpty());
}

TEST(QBTDevicePreviewViewController, AProjectWithNoListedFormatStillRendersTheDefaultOneForTheThumbnail)
{
    // With neither phones nor tablets the list is empty, yet the pass still renders the default
    // format for the thumbnail.
    PanelFixture f(false, false);
    ASSERT_TRUE(f.panel->shownFormats().isEmpty());
    QList<QVariant> modified;
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, f.project.graph,
        [&](const ZWNotification& n) { modified.append(n.userInfo().value(QStringLiteral("modifiedNode"))); });
    f.requestPass();
    f.time.runAll();
    EXPECT_EQ(f.log->formats, Formats({f.project.first->defaultScreenFormat()}));
    settleConversions();
    const QImage thumbnail = f.project.first->thumbnailImage();
    ASSERT_FALSE(thumbnail.isNull());
    const QSizeF size = f.project.first->thumbnailDefaultSize();
    // The thumbnail takes the default thumbnail size with each side truncated to an integer.
    EXPECT_EQ(thumbnail.size(), QSize(int(size.width()), int(size.height())));
    EXPECT_TRUE(nearColor(thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2),
                          RecordingRenderer::colourOf(f.project.first->defaultScreenFormat()), 3));
    // Storing the thumbnail posts exactly one modification notice for the graph, naming the edited
    // screen as the modified node.
    ASSERT_EQ(modified.size(), 1);
    EXPECT_EQ(ZWObjectFromVariant<QBTFragment>(modified.first()), f.project.first);
}

TEST(QBTDevicePreviewViewController, HidingExplainsOnceWhereToShowThePreviewsAgain)
{
    PanelFixture f;
    auto prompter = std::make_shared<ZWBatchPrompter>();
    // While this scope lives, alerts go to the batch prompter and are recorded instead of shown.
    ZWPrompter::Scope prompting(prompter);
    QTest::mouseClick(f.panel->showHideButton(), Qt::LeftButton);
    EXPECT_EQ(f.delegate.toggles, 1);
    auto defaults = ZWUserDefaults::standardUserDefaults();
    // The hint's key is set at the click itself, though the alert waits 0.1 s on the fake clock.
    EXPECT_GT(defaults->doubleForKey(QStringLiteral("QBT::didExplainHideDevicePreviews::t")), 0);
    EXPECT_TRUE(prompter->records().isEmpty()) << "the hint comes 0.1 s later";
    f.time.advanceTo(f.time.now + 0.1);
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records().first().alert.messageText, "To show device previews again, look in the View menu.\n");
    EXPECT_EQ(prompter->records().first().alert.buttons, QStringList({"Got it"}));

    // The window turned the previews off: the next request hides the list.
    defaults->setBool(false, QStringLiteral("QBTEnableDevicePreviews"));
    // Turning the setting off takes effect on the next request, right away and without running the
    // loop.
    f.panel->enqueueRender();
    EXPECT_TRUE(f.panel->previewScrollView()->isHidden());
    EXPECT_EQ(f.panel->showHideButton()->text(), "Show");
    EXPECT_TRUE(f.panel->disabledInfo()->isVisible());
    EXPECT_EQ(f.panel->disabledInfo()->text(), "Previews hidden.\n");

    // Showing and hiding again: no further hint.
    defaults->setBool(true, QStringLiteral("QBTEnableDevicePreviews"));
    f.panel->enqueueRender();
    EXPECT_FALSE(f.panel->previewScrollView()->isHidden());
    EXPECT_EQ(f.panel->showHideButton()->text(), "Hide");
    // With the key already set, hiding again adds a toggle but schedules no second hint.
    QTest::mouseClick(f.panel->showHideButton(), Qt::LeftButton);
    f.time.runAll();
    EXPECT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(f.delegate.toggles, 2);
}

TEST(QBTDevicePreviewViewController, DoubleClickingADeviceEditsThatFormat)
{
    PanelFixture f;
    const QBTMobileScreenFormat before = f.project.first->screenFormatInEditing();
    QBTDevicePreviewListView* list = f.panel->previewListView();
    // The second visible format, so it differs from the format in editing; the click point is
    // flipped from upward-growing slot coordinates into widget coordinates.
    const QBTMobileScreenFormat target = list->visibleFormats().value(1);
    ASSERT_NE(target, before);
    const QRectF slot = list->displayRectsByFormat().value(target);
    QTest::mouseDClick(list, Qt::LeftButton, {}, QPoint(int(slot.center().x()), int(list->height() - slot.center().y())));
    EXPECT_EQ(f.project.first->screenFormatInEditing(), target);
    EXPECT_EQ(f.delegate.previousFormats, Formats({before}));

    // Without a screen in editing nothing happens.
    f.project.document->setFragmentInEditing(nullptr);
    // Calling the list's delegate method directly with no screen in editing reports no format
    // change.
    f.panel->devicePreviewList(list, before);
    EXPECT_EQ(f.delegate.previousFormats.size(), 1);
}

TEST(QBTDevicePreviewViewController, AnElementInFocusClearsAndDisablesThePreviews)
{
    PanelFixture f;
    f.requestPass();
    f.time.runAll();
    settleConversions();
    ASSERT_FALSE(f.panel->previews().isEmpty());
    // Setting the focused clip alone is not enough; the panel reacts to the focus notification
    // that follows, clearing its previews and disabling the list.
    f.project.document->setClipInFocus(f.project.button.get());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, f.project.document.get());
    EXPECT_TRUE(f.panel->previews().isEmpty());
    EXPECT_TRUE(f.panel->previewListView()->isDisabled());
    f.log->formats.clear();
    // While an element has focus, requested passes render nothing.
    f.requestPass();
    f.time.runAll();
    EXPECT_TRUE(f.log->formats.isEmpty());
}

TEST(QBTDevicePreviewViewController, WidgetScreensShowTheirDeviceInsteadOfTheList)
{
    PanelFixture f;
    auto watch = std::make_shared<QBTAppleWatchWidgetFragment>(QStringLiteral("Glance"));
    f.project.graph->addNode(watch);
    f.project.document->setFragmentInEditing(watch.get());
    f.panel->revealAnimationDidFinish();
    ASSERT_NE(dynamic_cast<QBTAppleWatchWidgetPreviewView*>(f.panel->widgetView()), nullptr);
    // A watch screen swaps the scroll area's widget for its own view and disables the group
    // toggles.
    EXPECT_EQ(f.panel->previewScrollView()->widget(), f.panel->widgetView());
    EXPECT_TRUE(f.panel->isSingleImageWidgetPreview());
    EXPECT_FALSE(f.panel->groupToggle(QBTDevicePreviewViewController::kSmallPhonesTag)->isEnabled());
    f.panel->setWidgetPreviewImage(solidImage(40, 40, Qt::green));
    EXPECT_FALSE(f.panel->widgetView()->previewImage().isNull());

    // A wearable screen renders both its formats and hands them to its view.
    auto wearable = std::make_shared<QBTTizenWearableWidgetFragment>(QStringLiteral("Wrist"));
    f.project.graph->addNode(wearable);
    f.project.document->setFragmentInEditing(wearable.get());
    f.panel->revealAnimationDidFinish();
    ASSERT_NE(dynamic_cast<QBTTizenWearableWidgetPreviewView*>(f.panel->widgetView()), nullptr);
    EXPECT_FALSE(f.panel->isSingleImageWidgetPreview());
    f.log->formats.clear();
    f.requestPass();
    f.time.runAll();
    // A wearable pass renders exactly the screen's widget formats, in that order, instead of the
    // list's formats.
    EXPECT_EQ(f.log->formats, wearable->widgetScreenFormats());
    settleConversions();
    EXPECT_EQ(f.panel->previews().keys(), wearable->widgetScreenFormats());

    // Back to an ordinary screen: the list again, its toggles enabled.
    f.project.document->setFragmentInEditing(f.project.first.get());
    f.panel->revealAnimationDidFinish();
    EXPECT_EQ(f.panel->widgetView(), nullptr);
    EXPECT_EQ(f.panel->previewScrollView()->widget(), f.panel->previewListView());
    EXPECT_TRUE(f.panel->groupToggle(QBTDevicePreviewViewController::kSmallPhonesTag)->isEnabled());
}

// In a project window: the panel docks in its slot and a pass of the real renderer gives the screen its
// thumbnail.
TEST(QBTDevicePreviewViewController, DocksInAProjectWindowAndRendersWithTheRealRenderer)
{
    BrevaneInitialize(0, 0, nullptr);
    ZWDocument::setWindowControllerFactory(&QBTDocumentWindowController::makeWindowController);
    // The registry is emptied before the palette panes register, so the window controller finds
    // only those panes.
    QBTDocumentPaneRegistry::unregisterAllPanes();
    QBTPaletteRegisterPanes();
    std::weak_ptr<ZWWindowController> opened;
    {
        EditorSmallProject project;
        project.document->makeWindowControllers();
        auto controller = std::dynamic_pointer_cast<QBTDocumentWindowController>(project.document->windowControllers().value(0));
        ASSERT_TRUE(controller);
        opened = controller;
        auto* panel = dynamic_cast<QBTDevicePreviewViewController*>(controller->devicePreviewPane());
        ASSERT_NE(panel, nullptr);
        project.document->setFragmentInEditing(project.first.get());
        // This scheduler runs work at once and ignores the delay, so the real renderer's pass
        // needs no fake clock.
        panel->setScheduler([](double, std::function<void()> work) { work(); });
        panel->enqueueRender();
        ZWRunLoop::runFor(0.05);
        settleConversions();
        EXPECT_FALSE(project.first->thumbnailImage().isNull());
        EXPECT_NE(panel->lastRenderedScreenFormat(), 0u);
    }
    // After the project goes out of scope the loop runs for up to 150 × 20 ms = 3 s, until the
    // window controller has been released.
    for (int i = 0; i < 150 && !opened.expired(); ++i)
        ZWRunLoop::runFor(0.02);
    // The factory and pane registry are reset so later tests start without project windows.
    ZWDocument::setWindowControllerFactory(nullptr);
    QBTDocumentPaneRegistry::unregisterAllPanes();
}
