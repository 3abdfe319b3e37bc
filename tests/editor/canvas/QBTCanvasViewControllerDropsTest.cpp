// Element kinds dragged onto the offscreen canvas view (QDragEnterEvent, QDragMoveEvent, QDragLeaveEvent
// and QDropEvent carrying the element palette's drag data): the elements made, their names, places and
// defaults, the layout flow, the refusals and the nesting alert, the undo steps, and what the view shows,
// against a render of the screen from nothing. Expected names, offsets and indexes are written by hand.

#include "BrevaneInitialize.h"
#include "CanvasTestHarness.h"
#include "PixelTestSupport.h"
#include "PlinthResourceDir.h"
#include "QBTButtonClip.h"
#include "QBTCanvasDropDescription.h"
#include "QBTCanvasVendrilView.h"
#include "QBTCardClip.h"
#include "QBTClipContainer.h"
#include "QBTClipContainerGroup.h"
#include "QBTDocument.h"
#include "QBTAppPatch.h"
#include "QBTEditorTypes.h"
#include "QBTElementDragPayload.h"
#include "QBTGraphicClip.h"
#include "QBTIconTemplateProviding.h"
#include "QBTImageClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTNestingContainerClip.h"
#include "QBTPluginController.h"
#include "QBTSubimageLayer.h"
#include "QBTScreenElements.h"
#include "QBTSingleClipContainer.h"
#include "VivuBitmapBaseNode.h"
#include "VivuBitmapLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTiledPatch.h"
#include "ZWBaseApplication.h"
#include "ZWBatchPrompter.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"
#include "ZWPropertyList.h"
#include "ZWRunLoop.h"
#include "ZWSystemInfo.h"
#include "ZWUndoManager.h"

#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Drives element drags through the canvas view and checks what they leave in the document, in the
// undo manager and on screen. DropCanvas owns a CanvasTestHarness, a batch prompter installed for
// its lifetime and a log capture. Its constructor waits until drawing is allowed, then renders at
// zoom increment 0 with zero pan. dropAt sends enter, move and drop at one point and then runs the
// event loop, so checks see the finished result. drawAndGrab renders, draws and grabs the view,
// and the tests compare those grabs with each other or with expectCanvasShowsRenderFromNothing.
// kFlowGroup is the name of the screen's group that holds layout-flow elements, looked up by
// flowGroup().
const QString kFlowGroup = QStringLiteral("Scroll Flow");

// The pixels of `rect` (view pixels) that differ between two grabs.
int differingPixels(const QImage& a, const QImage& b, const QRect& rect)
{
    // Both loops use <= because QRect's right() and bottom() are the last pixel inside the rect,
    // not one past it: a 3 by 2 rect visits 6 pixels. The rect must lie inside both images, so
    // callers first intersect it with the grab's bounds.
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return count;
}

// A palette entry for a button. The size is written as a "{w, h}" string, and the first test reads
// it back as a 60 by 30 point content size.
QVariantMap buttonEntry()
{
    return {{QStringLiteral("className"), QStringLiteral("QBTButtonClip")},
            {QStringLiteral("defaultInstanceName"), QStringLiteral("Button")},
            {QStringLiteral("defaultContentSize"), QStringLiteral("{60, 30}")},
            {QStringLiteral("defaultText"), QStringLiteral("Tap")}};
}

// Wraps the one entry in a list for QBTElementDragMimeData; the caller owns the returned mime
// data.
std::unique_ptr<QMimeData> dragOf(const QVariantMap& entry)
{
    return QBTElementDragMimeData({entry});
}

// The harness's screen at 100 % with the image's origin at the view's (view points = image pixels), with
// a prompter that answers alerts.
class DropCanvas {
public:
    // Members are built in this order, so the harness exists before the prompter scope is opened.
    // Alerts raised during a drop go to the batch prompter, and the tests read them from
    // prompter->records().
    CanvasTestHarness harness;
    // Shared with the scope below; the tests keep this pointer to inspect the recorded alerts.
    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope{prompter};
    // Collects log lines for the fixture's lifetime; the picture and description tests look for
    // their messages with logs.contains.
    ZWLogCapture logs;

    DropCanvas()
    {
        // Spins the run loop in 0.02 second slices until the reference clock passes the canvas's
        // drawingBlockedUntilT, then drains queued events, and only then renders through show().
        while (ZWReferenceTimeGetCurrent() <= canvas().drawingBlockedUntilT())
            ZWRunLoop::runFor(0.02);
        CanvasTestHarness::runEventLoop();
        show();
    }

    QBTCanvasViewController& canvas() { return harness.canvas(); }
    QWidget* view() { return canvas().vendrilView(); }
    QBTMenuFragment& screen() { return harness.screen(); }
    ZWUndoManager& undo() { return *harness.document().undoManager(); }
    // View pixels per point for the screen format being edited. Layout offsets are in points, so a
    // drop at pixel 100 is expected at an offset of 100 / ppp().
    double ppp() { return QBTMobileScreenFormatPixelsPerPoint(screen().screenFormatInEditing()); }
    void show()
    {
        // Zoom increment 0 and zero pan put the image origin at the view origin, so layoutFrame()
        // values can be compared with drop points directly. Tests call show() again after adding
        // blocks, so frames are read after a fresh render.
        canvas()._setZoomIncrementFromNonMouse(0);
        canvas().setPan(QPointF(0, 0));
        canvas().renderNow(canvas().vendrilView());
    }
    // What the view shows once the turn's queued work (renders, redraws) has run.
    QImage drawAndGrab()
    {
        // Queued work runs first so the render sees every change; renderNow and drawNow then bring
        // the widget up to date before grab() copies it.
        CanvasTestHarness::runEventLoop();
        canvas().renderNow(canvas().vendrilView());
        canvas().vendrilView()->drawNow();
        return canvas().vendrilView()->grab().toImage();
    }
    // A whole drag: it enters, moves to `at` and drops there.
    bool dropAt(const QMimeData& data, const QPointF& at, Qt::KeyboardModifiers modifiers = {})
    {
        // Enter, move and drop all use the same point and modifiers. The move is the step that
        // carries the Alt modifier for the layout-flow tests.
        EditorInput::dragEnter(view(), data, at, modifiers);
        EditorInput::dragMove(view(), data, at, modifiers);
        const bool taken = EditorInput::drop(view(), data, at, modifiers);
        // Runs the turn's queued work after the drop, so callers can check containers and undo
        // steps at once.
        CanvasTestHarness::runEventLoop();
        return taken;
    }
    QBTClipContainerPtr containerNamed(const QString& name)
    {
        // Linear search that returns the first container with this name, or nullptr. Tests use it
        // both to fetch a dropped element and to assert that one is gone.
        for (const QBTClipContainerPtr& container : screen().clipContainers()) {
            if (container->name() == name)
                return container;
        }
        return nullptr;
    }
    QBTClipContainerGroupPtr flowGroup() { return screen().clipContainerGroupNamed(kFlowGroup); }
    // A grey block of `height` points in the layout flow, `gap` points below the one before it.
    // With a negative gap the block's top is held `-gap` points below the screen's top instead.
    std::shared_ptr<QBTGraphicClip> addFlowBlock(const QString& name, double height, double gap)
    {
        // The block's top is max(0, -gap): a gap of 5 gives a top of 0, which the flow rule below
        // then replaces. A gap of -3 gives a fixed top of 3.
        auto block = addColourBlock(screen(), name, QRectF(10, std::max(0.0, -gap), 80, height),
                                    ZWColor::colorWithWhite(0.5, 1));
        const auto container = std::dynamic_pointer_cast<QBTClipContainer>(block->clipContainer());
        // The container leaves its current group before it joins the flow group, so it belongs to
        // one group only. It is inserted at the end, after every earlier flow block.
        screen().groupForClipContainer(container)->removeClipContainer(container);
        flowGroup()->insertClipContainer(container, flowGroup()->contents().size());
        // Tells the screen that its groups changed after the move.
        screen().contentsDidChangeForClipContainerGroups();
        block->setFollowsLayoutFlow(true);
        block->setContributesToLayoutFlow(true);
        // The top edge's priority rule is tied to the bottom of the previous flow element, gap
        // points away. With two blocks of gap 5, a's top is 5 points below the flow's start and
        // b's top is 5 points below a's bottom.
        if (gap >= 0) {
            const QBTLayoutRulePtr top = block->priorityRuleForEdge(QBTLayoutEdgeTop);
            top->setConstrainer(QBTLayoutConstrainerLayoutFlow);
            top->setConstrainingEdge(QBTLayoutEdgeBottom);
            top->setPointOffsetFromConstrainer(gap);
        }
        // Lays out again so the block's layoutFrame() reflects the new rules before it is
        // returned.
        harness.layOutAndNotify();
        return block;
    }
    // A stencil of the project holding one nested block that shows `shown`.
    std::shared_ptr<QBTNestableFragment> addStencilNesting(const QString& name, const std::shared_ptr<QBTFragment>& shown)
    {
        // The stencil is added to the document's app patch, which is where a drop's
        // nestedFragmentName finds it: the nesting test expects a block named "X" to nest this
        // stencil.
        auto stencil = std::make_shared<QBTNestableFragment>(name);
        stencil->makeDefaultClipContainers();
        harness.document().appPatch()->addNode(stencil);
        // With a null `shown` the stencil nests nothing; the cycle test relies on this for V,
        // whose link it adds later.
        if (shown) {
            auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("nested"),
                                                                                &QBTNestingContainerClip::staticClassInfo());
            stencil->addClipContainer(container);
            // The single container's element is a nesting clip, and it is pointed at `shown`.
            std::dynamic_pointer_cast<QBTNestingContainerClip>(QBTElementOfClipContainer(container))->setNestedFragment(shown);
        }
        return stencil;
    }
};

TEST(QBTCanvasViewControllerDrops, DropsNameTheirContainersInTurnAndPlaceTheElementAtTheDropPoint)
{
    DropCanvas f;
    // Grab of the empty screen, kept for the pixel comparisons after the drop, the undo and the
    // redo.
    const QImage before = f.drawAndGrab();
    expectCanvasShowsRenderFromNothing(f.canvas(), f.screen(), before);
    const std::unique_ptr<QMimeData> data = dragOf(buttonEntry());

    // The drop point 100.4, 50.6 lands as offsets of 100 and 51 pixels, converted to points
    // through ppp(). The checks below show the point is rounded to whole pixels before that
    // conversion.
    ASSERT_TRUE(f.dropAt(*data, QPointF(100.4, 50.6)));
    const QBTClipContainerPtr first = f.containerNamed(QStringLiteral("Button"));
    ASSERT_TRUE(first);
    const QBTClipBaseElementPtr button = QBTElementOfClipContainer(first);
    ASSERT_TRUE(dynamic_cast<QBTButtonClip*>(button.get()));
    EXPECT_DOUBLE_EQ(button->priorityRuleForEdge(QBTLayoutEdgeLeft)->pointOffsetFromConstrainer(), 100 / f.ppp());
    EXPECT_DOUBLE_EQ(button->priorityRuleForEdge(QBTLayoutEdgeTop)->pointOffsetFromConstrainer(), 51 / f.ppp());
    EXPECT_EQ(button->contentSizeInPoints(), QSizeF(60, 30));
    // The new element becomes the whole selection. The delegate sees exactly one action start and
    // one end, and the undo step is named "Create Element".
    EXPECT_EQ(f.canvas().selectedLayers(), (QList<std::shared_ptr<VivuLayer>>{button}));
    EXPECT_EQ(f.harness.delegate.actionsStarted, 1);
    EXPECT_EQ(f.harness.delegate.actionsEnded, 1);
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Create Element"));
    EXPECT_NEAR(button->layoutFrame().left(), 100, 1e-9);
    EXPECT_NEAR(button->layoutFrame().top(), 51, 1e-9);

    // What the view shows is the screen as a render from nothing shows it, with the button where it was dropped
    // (deselected: its control's outline and name are not part of the screen).
    f.canvas()._notifyOfSelection({});
    const QImage shown = f.drawAndGrab();
    expectCanvasShowsRenderFromNothing(f.canvas(), f.screen(), shown);
    // The frame is clipped to the grab, so differingPixels reads only pixels that exist in both
    // images.
    const QRect frame = button->layoutFrame().toAlignedRect().intersected(QRect(QPoint(), shown.size()));
    EXPECT_GT(differingPixels(shown, before, frame), 0) << "nothing shows where the button was dropped";

    // The same entry dropped again gets the next free name, "Button 2", because "Button" is taken.
    ASSERT_TRUE(f.dropAt(*data, QPointF(20, 200)));
    EXPECT_TRUE(f.containerNamed(QStringLiteral("Button 2")));

    // Undo takes the second and then the first away, and the view shows what it showed before.
    CanvasTestHarness::runEventLoop();
    ASSERT_TRUE(f.undo().undo());
    EXPECT_FALSE(f.containerNamed(QStringLiteral("Button 2")));
    // The first button's group and index are recorded before its undo, so the redo can be checked
    // to put it back in the same place.
    const QBTClipContainerGroupPtr group = f.screen().groupForClipContainer(first);
    const qsizetype index = group->contents().indexOf(first);
    ASSERT_TRUE(f.undo().undo());
    EXPECT_FALSE(f.screen().clipContainers().contains(first));
    EXPECT_TRUE(f.canvas().selectedLayers().isEmpty());
    const QImage undone = f.drawAndGrab();
    // The undone grab must differ from the shown one inside the button's frame, then match a
    // render from nothing of the emptied screen.
    EXPECT_GT(differingPixels(undone, shown, frame), 0) << "the button still shows after undo";
    expectCanvasShowsRenderFromNothing(f.canvas(), f.screen(), undone);
    ASSERT_TRUE(f.undo().redo());
    EXPECT_EQ(f.screen().groupForClipContainer(first), group);
    EXPECT_EQ(group->contents().indexOf(first), index);
    // After redo the button's frame must match the earlier grab pixel for pixel.
    EXPECT_EQ(differingPixels(f.drawAndGrab(), shown, frame), 0) << "redo shows another picture";
}

TEST(QBTCanvasViewControllerDrops, AnAltDropGoesIntoTheFlowAfterTheElementItsBandHolds)
{
    // Blocks of 10 points in the flow, 5 points below the flow's start and below each other: a's band is
    // its frame widened up to the flow's start, b's reaches up to a's bottom (its flow gap).
    enum Where { AboveAll, InA, InBsGap, BelowLastTop };
    struct Case {
        const char* what;
        Where where;
        qsizetype index;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"above every flow element", AboveAll, 0, Qt::AltModifier},
        {"in a's frame", InA, 1, Qt::AltModifier},
        {"in b's flow gap, above its frame", InBsGap, 2, Qt::AltModifier},
        {"below the last element's top", BelowLastTop, 2, Qt::AltModifier},
        {"without Alt", InA, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, so the dropped element is always named "Button" and the
        // undo stack starts empty.
        DropCanvas f;
        auto a = f.addFlowBlock(QStringLiteral("a"), 10, 5);
        auto b = f.addFlowBlock(QStringLiteral("b"), 10, 5);
        f.show();
        const double gap = 5 * f.ppp();
        // Checked in view pixels: b's top sits one gap below a's bottom, within a pixel.
        ASSERT_NEAR(b->layoutFrame().top(), a->layoutFrame().bottom() + gap, 1.0);
        // The flow's start must be at least 3 pixels down, so the AboveAll point, 2 pixels above
        // it, stays inside the view.
        ASSERT_GE(a->layoutFrame().top() - gap, 3);
        double y = 0;
        switch (c.where) {
        case AboveAll: y = a->layoutFrame().top() - gap - 2; break;
        case InA: y = a->layoutFrame().center().y(); break;
        case InBsGap: y = b->layoutFrame().top() - gap / 2; break;
        case BelowLastTop: y = b->layoutFrame().bottom() + 10; break;
        }
        const std::unique_ptr<QMimeData> data = dragOf(buttonEntry());
        ASSERT_TRUE(f.dropAt(*data, QPointF(30, y), c.modifiers));
        const QBTClipContainerPtr dropped = f.containerNamed(QStringLiteral("Button"));
        ASSERT_TRUE(dropped);
        EXPECT_EQ(f.flowGroup()->contents().indexOf(dropped), c.index);
        CanvasTestHarness::runEventLoop();
        // Undo takes the button out of the flow group, and redo must put it back at the same
        // index.
        ASSERT_TRUE(f.undo().undo());
        EXPECT_FALSE(f.flowGroup()->contents().contains(dropped));
        ASSERT_TRUE(f.undo().redo());
        EXPECT_EQ(f.flowGroup()->contents().indexOf(dropped), c.index);
    }
}

TEST(QBTCanvasViewControllerDrops, TheFlowMarkerShowsDuringAnAltDragAndGoesWhenTheDragLeaves)
{
    DropCanvas f;
    auto a = f.addFlowBlock(QStringLiteral("a"), 10, 5);
    f.show();
    const std::unique_ptr<QMimeData> data = dragOf(buttonEntry());
    const QPointF over(30, a->layoutFrame().center().y());
    // The marker is expected near a's bottom, the line a drop after a would take; int() truncates
    // the frame's bottom edge.
    const int markerY = int(a->layoutFrame().bottom());
    // The marker's blue on one of the rows around the line.
    const auto bluish = [&](const QImage& shown) {
        for (int y = markerY - 2; y <= markerY + 2; ++y) {
            // Samples column 5 on five rows around the line; `shown` must be at least 6 pixels
            // wide and reach markerY + 2.
            const QRgb p = shown.pixel(5, y);
            // A pixel counts as marker blue only when its blue exceeds its red by more than 60.
            // The blocks' grey has equal channels, so it never counts.
            if (qBlue(p) - qRed(p) > 60)
                return true;
        }
        return false;
    };

    EditorInput::dragEnter(f.view(), *data, over, Qt::AltModifier);
    EditorInput::dragMove(f.view(), *data, over, Qt::AltModifier);
    // While the Alt drag is over a, the canvas is in a layout-flow drop with a as the clip under
    // it. dragLeave must reset both and remove the marker from the next grab.
    EXPECT_TRUE(f.canvas().inLayoutFlowDrop());
    EXPECT_EQ(f.canvas().dropOverClip(), a);
    EXPECT_TRUE(bluish(f.drawAndGrab())) << "no flow marker under the dragged element";

    EditorInput::dragLeave(f.view());
    EXPECT_FALSE(f.canvas().inLayoutFlowDrop());
    EXPECT_EQ(f.canvas().dropOverClip(), nullptr);
    EXPECT_FALSE(bluish(f.drawAndGrab())) << "the flow marker stayed after the drag left";
}

TEST(QBTCanvasViewControllerDrops, RefusedDragsChangeNothingAndLeaveNoStep)
{
    // Builds mime data that holds only the given bytes under this one format, with no URLs.
    const auto withData = [](const QByteArray& bytes) {
        auto data = std::make_unique<QMimeData>();
        data->setData(QStringLiteral("com.tavrin.trackClassDesc"), bytes);
        return data;
    };
    QVariantMap notElement = buttonEntry();
    // Same entry, but className names a class that is not an element class.
    notElement.insert(QStringLiteral("className"), QStringLiteral("QBTDocument"));
    std::vector<std::pair<const char*, std::unique_ptr<QMimeData>>> drags;
    {
        auto url = std::make_unique<QMimeData>();
        url->setUrls({QUrl(QStringLiteral("file:///tmp/picture.png"))});
        drags.emplace_back("a URL", std::move(url));
        auto both = dragOf(buttonEntry());
        // A URL added to a valid description: this drag must be refused as well.
        both->setUrls({QUrl(QStringLiteral("https://example.com/"))});
        drags.emplace_back("a URL with a description", std::move(both));
        drags.emplace_back("a description that is no dictionary",
                           withData(ZWPropertyList::dataFromPropertyList(QVariantList{QStringLiteral("QBTButtonClip")},
                                                                         ZWPropertyListFormat::XML)));
        drags.emplace_back("no property list", withData("className=QBTButtonClip"));
        drags.emplace_back("a class that is no element class", dragOf(notElement));
    }
    // Each refused drag gets its own fixture. dropAt must return false, the containers must stay
    // the same, and there must be no undo step, no alert and no started action.
    for (const auto& [what, data] : drags) {
        SCOPED_TRACE(what);
        DropCanvas f;
        const QList<QBTClipContainerPtr> containers = f.screen().clipContainers();
        EXPECT_FALSE(f.dropAt(*data, QPointF(50, 50)));
        EXPECT_EQ(f.screen().clipContainers(), containers);
        EXPECT_FALSE(f.undo().canUndo());
        EXPECT_TRUE(f.prompter->records().isEmpty());
        EXPECT_EQ(f.harness.delegate.actionsStarted, 0);
    }
}

TEST(QBTCanvasViewControllerDrops, ANestedBlockThatWouldShowTheEditedScreenIsRefusedWithTheAlert)
{
    struct Case {
        const char* what;
        const char* nestedName;
        // An empty string here expects the alert's informative text to be empty.
        const char* informative; // empty: none
    };
    // T nests the edited screen and U nests T, so each named block would show the screen inside
    // itself. A block naming the screen itself gets no informative text; the other two name the
    // stencil.
    const Case cases[] = {
        {"the edited screen itself", "Canvas screen", ""},
        {"a stencil nesting the edited screen", "T", "'T' has nested link to this component."},
        {"two levels deep", "U", "'U' has nested link to this component."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DropCanvas f;
        ASSERT_EQ(f.screen().name(), QStringLiteral("Canvas screen"));
        // Both stencils are built in every case, so only the dropped name differs between cases.
        auto t = f.addStencilNesting(QStringLiteral("T"), f.screen().sharedAs<QBTFragment>());
        f.addStencilNesting(QStringLiteral("U"), t);
        const QList<QBTClipContainerPtr> containers = f.screen().clipContainers();
        const std::unique_ptr<QMimeData> data =
            dragOf({{QStringLiteral("className"), QStringLiteral("QBTNestingContainerClip")},
                    {QStringLiteral("defaultInstanceName"), QStringLiteral("Block")},
                    {QStringLiteral("nestedFragmentName"), QString::fromLatin1(c.nestedName)}});
        EXPECT_FALSE(f.dropAt(*data, QPointF(50, 50)));
        // Exactly one alert is recorded, with this message and a single OK button, and nothing is
        // added or left to undo.
        ASSERT_EQ(f.prompter->records().size(), 1);
        EXPECT_EQ(f.prompter->records()[0].alert.messageText, QStringLiteral("Component can't have link to itself"));
        EXPECT_EQ(f.prompter->records()[0].alert.informativeText, QString::fromLatin1(c.informative));
        EXPECT_EQ(f.prompter->records()[0].alert.buttons, QStringList{QStringLiteral("OK")});
        EXPECT_EQ(f.screen().clipContainers(), containers);
        EXPECT_FALSE(f.undo().canUndo());
    }
}

TEST(QBTCanvasViewControllerDrops, StencilsNestingEachOtherEndTheNestingTestAndABlockShowsTheNamedStencil)
{
    DropCanvas f;
    // V nests nothing at first and W nests V; V then gets a block that nests W, so V and W nest
    // each other.
    auto v = f.addStencilNesting(QStringLiteral("V"), nullptr);
    auto w = f.addStencilNesting(QStringLiteral("W"), v);
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("back"),
                                                                        &QBTNestingContainerClip::staticClassInfo());
    v->addClipContainer(container);
    std::dynamic_pointer_cast<QBTNestingContainerClip>(QBTElementOfClipContainer(container))->setNestedFragment(w);
    // The link test must finish on this cycle: from V it finds W, but it never finds the edited
    // screen.
    EXPECT_FALSE(QBTCanvasViewController::_fragmentHasNestedLinkToFragment(v.get(), &f.screen()));
    EXPECT_TRUE(QBTCanvasViewController::_fragmentHasNestedLinkToFragment(v.get(), w.get()));

    auto x = f.addStencilNesting(QStringLiteral("X"), nullptr);
    const std::unique_ptr<QMimeData> data = dragOf({{QStringLiteral("className"), QStringLiteral("QBTNestingContainerClip")},
                                                     {QStringLiteral("defaultInstanceName"), QStringLiteral("Block")},
                                                     {QStringLiteral("nestedFragmentName"), QStringLiteral("X")}});
    // A block naming X, which nests nothing, is taken without an alert, and its nested fragment is
    // the stencil named X.
    ASSERT_TRUE(f.dropAt(*data, QPointF(50, 50)));
    EXPECT_TRUE(f.prompter->records().isEmpty());
    auto block = std::dynamic_pointer_cast<QBTNestingContainerClip>(QBTElementOfClipContainer(f.containerNamed(QStringLiteral("Block"))));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->nestedFragment(), x);
}

TEST(QBTCanvasViewControllerDrops, EntryDefaultsReachTheNewElement)
{
    DropCanvas f;
    // The entry's presets and tap interaction must reach the new button. The border preset gives
    // colour style 1 and width 0.4; the background preset gives radius 15, colour style 1, icon
    // padding 14 and a custom colour.
    ASSERT_TRUE(f.dropAt(*dragOf({{QStringLiteral("className"), QStringLiteral("QBTButtonClip")},
                                  {QStringLiteral("defaultInstanceName"), QStringLiteral("Fab")},
                                  {QStringLiteral("buttonStyle"), 0},
                                  {QStringLiteral("defaultBorderStyle"), QStringLiteral("rounded-thin")},
                                  {QStringLiteral("defaultBackgroundStyle"), QStringLiteral("fab")},
                                  {QStringLiteral("defaultTapInteraction"), QStringLiteral("goBack")}}),
                         QPointF(40, 40)));
    auto button = std::dynamic_pointer_cast<QBTButtonClip>(QBTElementOfClipContainer(f.containerNamed(QStringLiteral("Fab"))));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->borderColorStyle(), 1u);
    EXPECT_DOUBLE_EQ(button->borderWidthInPoints(), 0.4);
    // The background preset comes after the border preset.
    EXPECT_DOUBLE_EQ(button->cornerRadiusInPoints(), 15.0);
    EXPECT_EQ(button->backgroundColorStyle(), 1u);
    EXPECT_DOUBLE_EQ(button->iconPaddingInPoints(), 14.0);
    EXPECT_TRUE(button->useCustomColor());
    // Tap is then the only enabled interaction, and its sequence holds one go-back event with the
    // default animation.
    EXPECT_EQ(button->enabledInteractions(), quint64(QBTTouchInteractionTap));
    const QBTInteractEventSequencePtr tap = button->interactEventsForTouchInteraction(QBTTouchInteractionTap);
    ASSERT_TRUE(tap);
    ASSERT_EQ(tap->interactEvents().size(), 1);
    EXPECT_EQ(tap->interactEvents()[0]->eventAction(), quint64(QBTInteractEventActionGoBack));
    EXPECT_EQ(tap->interactEvents()[0]->animationId(), kQBTAnimateAction_Default);

    // The card's isBoxContainer flag is set on its container, and the card's shadow type is
    // checked as well.
    ASSERT_TRUE(f.dropAt(*dragOf({{QStringLiteral("className"), QStringLiteral("QBTCardClip")},
                                  {QStringLiteral("defaultInstanceName"), QStringLiteral("Card")},
                                  {QStringLiteral("isBoxContainer"), true}}),
                         QPointF(40, 120)));
    const QBTClipContainerPtr card = f.containerNamed(QStringLiteral("Card"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isBoxContainer());
    EXPECT_EQ(std::dynamic_pointer_cast<QBTCardClip>(QBTElementOfClipContainer(card))->elementShadowType(), 4u);
}

TEST(QBTCanvasViewControllerDrops, APictureIsSearchedAmongTheResourcesAsJpgThenPngAndOnlyByAPlainName)
{
    QTemporaryDir resources;
    ASSERT_TRUE(resources.isValid());
    // The same 8 by 8 picture is saved under every name. "both" exists as .png and .jpg, so the
    // search order decides which path is picked.
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(resources.filePath(QStringLiteral("only.png"))));
    ASSERT_TRUE(picture.save(resources.filePath(QStringLiteral("both.png"))));
    ASSERT_TRUE(picture.save(resources.filePath(QStringLiteral("both.jpg"))));
    // x.png exists in the folder, so a refusal of "../x" can only come from the name check, as its
    // log line states.
    ASSERT_TRUE(picture.save(resources.filePath(QStringLiteral("x.png"))));
    std::unique_ptr<ZWBaseApplication> made;
    // An application object is made only when none is shared; `made` owns it until the test
    // returns.
    if (!ZWBaseApplication::shared())
        made = std::make_unique<ZWBaseApplication>();
    ZWBaseApplication& application = *ZWBaseApplication::shared();
    // The previous resource path is kept and set back at the end of the test.
    const QString previous = application.resourcePath();
    application.setResourcePath(resources.path());

    DropCanvas f;
    // Drops an image element with the given name and follows the element, its base bitmap layer
    // and that layer's source node down to the node's path. It returns "(no bitmap)" when any link
    // is missing, so an empty path still shows a node was made.
    const auto pathOfDropped = [&](const QString& name, const QPointF& at) {
        const bool taken = f.dropAt(*dragOf({{QStringLiteral("className"), QStringLiteral("QBTImageClip")},
                                             {QStringLiteral("defaultInstanceName"), name},
                                             {QStringLiteral("defaultContentImageName"), name}}),
                                    at);
        EXPECT_TRUE(taken);
        auto image = std::dynamic_pointer_cast<QBTImageClip>(QBTElementOfClipContainer(f.containerNamed(name)));
        auto layer = image ? std::dynamic_pointer_cast<VivuBitmapLayer>(image->baseBitmapLayer()) : nullptr;
        auto node = layer ? std::dynamic_pointer_cast<VivuBitmapBaseNode>(layer->sourceNode()) : nullptr;
        return node ? node->path() : QStringLiteral("(no bitmap)");
    };
    EXPECT_EQ(pathOfDropped(QStringLiteral("only"), QPointF(10, 10)), resources.filePath(QStringLiteral("only.png")));
    // With both files present the .jpg is chosen; with only a .png, the .png is chosen.
    EXPECT_EQ(pathOfDropped(QStringLiteral("both"), QPointF(10, 80)), resources.filePath(QStringLiteral("both.jpg")));
    // A missing picture leaves an empty path on the node and logs that it can't be found.
    EXPECT_EQ(pathOfDropped(QStringLiteral("missing"), QPointF(10, 150)), QString());
    EXPECT_TRUE(f.logs.contains(QStringLiteral("can't find content image 'missing'")));
    EXPECT_EQ(pathOfDropped(QStringLiteral("../x"), QPointF(10, 220)), QString());
    EXPECT_TRUE(f.logs.contains(QStringLiteral("content image name '../x' is not a plain file name")));
    application.setResourcePath(previous);
}

// The reader of the drag's description: each value is taken only in its own kind.
TEST(QBTCanvasDropDescription, ValuesOfTheWrongKindCountAsAbsentAndSizesAreBounded)
{
    // Element classes are known by name once the application's start-up has registered them.
    BrevaneInitialize(0, 0, nullptr);
    ZWLogCapture logs;
    // Every value has its own kind. A 100000 by 0 size is accepted, a number given as default text
    // is read as the string "12.5", and isBoxContainer is a bool.
    const QVariantMap good{{QStringLiteral("className"), QStringLiteral("QBTButtonClip")},
                           {QStringLiteral("defaultInstanceName"), QStringLiteral("Button")},
                           {QStringLiteral("defaultContentSize"), QStringLiteral("{100000, 0}")},
                           {QStringLiteral("iconPosition"), 2},
                           {QStringLiteral("defaultText"), 12.5},
                           {QStringLiteral("isBoxContainer"), true}};
    // The same dictionary is read from both XML and binary property list data, and each gives the
    // same fields.
    for (ZWPropertyListFormat format : {ZWPropertyListFormat::XML, ZWPropertyListFormat::Binary}) {
        const auto read = QBTCanvasDropDescription::fromPasteboardData(ZWPropertyList::dataFromPropertyList(good, format));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->clipClass, &QBTButtonClip::staticClassInfo());
        EXPECT_EQ(read->defaultContentSize, std::optional<QSizeF>(QSizeF(100000, 0)));
        EXPECT_EQ(read->iconPosition, std::optional<qint64>(2));
        EXPECT_EQ(read->defaultText, std::optional<QString>(QStringLiteral("12.5")));
        EXPECT_TRUE(read->isBoxContainer);
        // A key missing from the entry leaves that field empty.
        EXPECT_FALSE(read->defaultTapInteraction);
    }
    // Each value has the wrong kind. A number as className gives no class, bytes as the instance
    // name fall back to "Item", and the rest count as absent; the wrong kind of iconPosition is
    // also logged.
    const QVariantMap wrong{{QStringLiteral("className"), 7},
                            {QStringLiteral("defaultInstanceName"), QByteArray("x")},
                            {QStringLiteral("defaultContentSize"), QVariantMap()},
                            {QStringLiteral("iconPosition"), QStringLiteral("left")},
                            {QStringLiteral("buttonStyle"), 1.5},
                            {QStringLiteral("defaultText"), QVariantList{1}},
                            {QStringLiteral("nestedFragmentName"), 3}};
    const auto read = QBTCanvasDropDescription::fromPropertyList(wrong);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->clipClass, nullptr);
    EXPECT_EQ(read->defaultInstanceName, QStringLiteral("Item"));
    EXPECT_FALSE(read->defaultContentSize || read->iconPosition || read->buttonStyle || read->defaultText
                 || read->nestedFragmentName);
    EXPECT_TRUE(logs.contains(QStringLiteral("'iconPosition' of a dropped element is")));
    // By these cases, each side must lie in 0 to 100000: 100001, -1, 1e300 and a height of -0.5
    // each leave the size absent.
    for (const char* size : {"{100001, 5}", "{-1, 5}", "{1e300, 5}", "{5, -0.5}"}) {
        SCOPED_TRACE(size);
        QVariantMap entry = good;
        entry.insert(QStringLiteral("defaultContentSize"), QString::fromLatin1(size));
        EXPECT_FALSE(QBTCanvasDropDescription::fromPropertyList(entry)->defaultContentSize);
    }
    // A list at the top level, even one holding a good entry, gives no description.
    EXPECT_FALSE(QBTCanvasDropDescription::fromPropertyList(QVariantList{good}));
    // Names that climb up ("..", "../x"), that hold a slash of either kind, or that are empty are
    // refused, as is a name ending in a NUL; a plain name with an underscore is accepted.
    for (const char* name : {"../x", "a/b", "a\\b", "..", ""})
        EXPECT_FALSE(QBTCanvasDropDescription::isSafeResourceName(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(QBTCanvasDropDescription::isSafeResourceName(QStringLiteral("a") + QChar(0)));
    EXPECT_TRUE(QBTCanvasDropDescription::isSafeResourceName(QStringLiteral("sampleimage_swamp")));
}

TEST(QBTCanvasViewControllerDrops, AButtonDroppedWithAnIconTemplateDrawsTheApplicationsIcon)
{
    // The registry over the application's own resources, as the editor makes it.
    std::unique_ptr<QTemporaryDir> scratch = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("drop-icons"));
    QBTPluginFolders folders;
    folders.builtInPluginsPath = scratch->path() + QStringLiteral("/PlugIns");
    folders.resourcesPath = QStringLiteral(PLINTH_RESOURCE_DIR);
    QBTPluginController::Services services;
    services.defaultPluginArchivesPath = scratch->path() + QStringLiteral("/archives");
    QBTPluginController registry(folders, services);
    // The registry is shared for this test only. Uninstall is declared after the registry, so its
    // destructor clears the shared pointer before the registry is destroyed, and also when an
    // ASSERT returns early.
    QBTPluginRegistry::setShared(&registry);
    struct Uninstall {
        ~Uninstall() { QBTPluginRegistry::setShared(nullptr); }
    } uninstall;
    // The "Left arrow" template must be found before any drop, and the dropped button must hold
    // this same object.
    const ZWObjectPtr back = registry.iconTemplatePluginNamed(QStringLiteral("Left arrow"));
    ASSERT_TRUE(back);

    DropCanvas f;
    const QImage before = f.drawAndGrab();
    ASSERT_TRUE(f.dropAt(*dragOf({{QStringLiteral("className"), QStringLiteral("QBTButtonClip")},
                                  {QStringLiteral("defaultInstanceName"), QStringLiteral("Back")},
                                  {QStringLiteral("defaultContentSize"), QStringLiteral("{40, 40}")},
                                  {QStringLiteral("buttonStyle"), 1},
                                  {QStringLiteral("iconTemplatePluginName"), QStringLiteral("Left arrow")}}),
                         QPointF(60, 60)));
    auto button = std::dynamic_pointer_cast<QBTButtonClip>(QBTElementOfClipContainer(f.containerNamed(QStringLiteral("Back"))));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->iconTemplatePlugin(), back);
    const auto inner = button->innerIconShapeLayer();
    ASSERT_TRUE(inner);
    const auto& plugin = dynamic_cast<const QBTIconTemplateProviding&>(*back);
    // The inner icon layer has as many shapes as the template's base-platform shapes, and the
    // first shape has the same number of segments.
    ASSERT_EQ(inner->shapesNode()->shapes().size(), plugin.shapesForBasePlatform().size());
    // The button tints the icon: the outline is the template's.
    EXPECT_EQ(inner->shapesNode()->shapes().first()->numberOfSegments(), plugin.shapesForBasePlatform().first()->numberOfSegments());

    // The view shows the arrow where the icon is, as a render from nothing does.
    f.canvas()._notifyOfSelection({});
    const QImage shown = f.drawAndGrab();
    expectCanvasShowsRenderFromNothing(f.canvas(), f.screen(), shown);
    // The icon transform's region of definition is the icon's area in view pixels, clipped to the
    // grab like the button's frame in the first test.
    const auto* iconTransform = dynamic_cast<VivuLayerTransformNode*>(button->iconLayer()->transformNode().get());
    ASSERT_TRUE(iconTransform);
    const QRect iconInView = iconTransform->regionOfDefinition().toAlignedRect().intersected(QRect(QPoint(), shown.size()));
    ASSERT_FALSE(iconInView.isEmpty());
    EXPECT_GT(differingPixels(shown, before, iconInView), 0) << "no icon shows";

    // Undo removes the button, and the icon's area must then match the empty screen's grab
    // exactly.
    ASSERT_TRUE(f.undo().undo());
    EXPECT_FALSE(f.containerNamed(QStringLiteral("Back")));
    EXPECT_EQ(differingPixels(f.drawAndGrab(), before, iconInView), 0) << "the icon still shows after undo";
}

} // namespace
