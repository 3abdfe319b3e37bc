// What the text and drawing tools create on the canvas, driven by presses on the offscreen canvas view,
// and the undo records that take layers and containers away and back. The checks read the model, the
// selection, the undo stack and the log; expected names, offsets and orders are written out by hand.

#include "CanvasTestHarness.h"
#include "QBTCanvasVendrilView.h"
#include "QBTClipContainer.h"
#include "QBTClipContainerGroup.h"
#include "QBTDocument.h"
#include "QBTEditorTypes.h"
#include "QBTExpandingTextClip.h"
#include "QBTFixedTextClip.h"
#include "QBTGraphicClip.h"
#include "QBTImageClip.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTProjectNotifications.h"
#include "QBTScreenElements.h"
#include "QBTSingleClipContainer.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuLayerTransformNode.h"
#include "VivuShapeLayer.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "VivuTiledPatch.h"
#include "ZWFont.h"
#include "ZWLog.h"
#include "ZWNotification.h"
#include "ZWNotificationCenter.h"
#include "ZWRunLoop.h"
#include "ZWSystemInfo.h"
#include "ZWUndoManager.h"

#include <gtest/gtest.h>

namespace {

using LayerList = QList<std::shared_ptr<VivuLayer>>;

// A control that takes every press and notes it with its layer's name.
class PressTakingControl : public VivuCanvasEditingOSC {
public:
    // Shared by every control: each one appends to the list this points at, and while it is null
    // presses are still taken but not noted. The fixture sets it on construction and clears it on
    // destruction, so only one fixture may be alive at a time.
    static QStringList* log;
    void renderOSCInSurface(KMSurfaceRef, VivuCanvasOSCHost&) override {}
    // Notes one press as "<layer name> <tool> at <x>,<y>". For example, a press at (100,60) on the
    // layer "text block" gives "text block <tool> at 100,60". Returning true claims the press.
    bool interpretClickAtImagePosition(QPointF p, const QString& tool, const ZWEvent*, VivuCanvasOSCHost&) override
    {
        // The represented object may not be a layer; the note then starts with an empty name.
        auto layer = std::dynamic_pointer_cast<VivuLayer>(representedObject());
        if (log)
            log->append(QStringLiteral("%1 %2 at %3,%4").arg(layer ? layer->name() : QString(), tool).arg(p.x()).arg(p.y()));
        return true;
    }
    // Right clicks are declined, so the canvas handles them itself.
    bool interpretRightClickAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override { return false; }
    void mouseDraggedAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override {}
    void mouseUpAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override {}
};
QStringList* PressTakingControl::log = nullptr;

// The harness's screen at 100 % with the image's origin at the view's (view points = image pixels),
// every layer getting a press-taking control.
class CreationCanvas {
public:
    CanvasTestHarness harness;
    QStringList presses;
    ZWLogCapture logs;

    // The constructor points the shared log at this fixture, replaces the layer UI controller
    // factory, waits out the canvas's drawing block and then renders.
    CreationCanvas()
    {
        PressTakingControl::log = &presses;
        // Any non-empty controller class name gets a press-taking control; an empty name gets no
        // control at all.
        VivuLayer::setLayerUIControllerFactory([](const QString& className) -> std::shared_ptr<VivuLayerUIControlling> {
            return className.isEmpty() ? nullptr : std::make_shared<PressTakingControl>();
        });
        // Runs the run loop in 0.02 second steps until the current reference time passes
        // drawingBlockedUntilT, so the presses and the render that follow come after that time.
        while (ZWReferenceTimeGetCurrent() <= canvas().drawingBlockedUntilT())
            ZWRunLoop::runFor(0.02);
        CanvasTestHarness::runEventLoop();
        render();
    }
    ~CreationCanvas()
    {
        PressTakingControl::log = nullptr;
        // Runs after the constructor replaced the layer UI controller factory, which every later
        // VivuLayer uses.
        QBTEditorRegisterTypes();
    }

    QBTCanvasViewController& canvas() { return harness.canvas(); }
    QWidget* view() { return canvas().vendrilView(); }
    QBTDocument& document() { return harness.document(); }
    QBTMenuFragment& screen() { return harness.screen(); }
    ZWUndoManager& undo() { return *document().undoManager(); }
    // Pixels per point of the screen format being edited; the tests divide view positions by it to
    // get points.
    double ppp() { return QBTMobileScreenFormatPixelsPerPoint(screen().screenFormatInEditing()); }
    // Resets zoom and pan and renders at once, so that presses land on an up-to-date view.
    void render()
    {
        canvas()._setZoomIncrementFromNonMouse(0);
        canvas().setPan(QPointF(0, 0));
        canvas().renderNow(canvas().vendrilView());
    }
    // One full click with `tool` active: the press and the release at the same point, then a turn
    // of the event loop.
    void pressWithTool(const QString& tool, const QPointF& at)
    {
        canvas().setActiveToolName(tool);
        EditorInput::press(view(), at);
        EditorInput::release(view(), at);
        // The step registered without a group of its own closes with the turn.
        CanvasTestHarness::runEventLoop();
    }
    // Returns the first container with `name` in the screen's order, or nullptr when there is
    // none, so callers can assert on the result.
    QBTClipContainerPtr containerNamed(const QString& name)
    {
        for (const QBTClipContainerPtr& container : screen().clipContainers()) {
            if (container->name() == name)
                return container;
        }
        return nullptr;
    }
    // An element of `clipClass` on the screen, opened for editing as a double click opens it.
    QBTClipBaseElementPtr openElementOfClass(const QString& clipClass)
    {
        // Adds a container named "open" holding a fresh element of `clipClass`, then lays out so
        // the element has a place before it takes focus.
        const QBTClipBaseElementPtr element =
            QBTElementOfClipContainer(harness.delegate.addClipContainerWithClipClass(clipClass, {}, QStringLiteral("open"), false));
        harness.layOutAndNotify();
        document().setClipInFocus(element.get());
        // The focus is set on the document first and the notification comes after, so the canvas
        // sees the new focus when it reacts.
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(&document()));
        // Leaves the undo stack empty, so later checks see only the steps taken after the element
        // was opened.
        undo().removeAllActions();
        render();
        return element;
    }
};

TEST(QBTCanvasViewControllerCreation, TheTextToolsCreateATextBlockAtThePressSelectedAndUndoRestoresItsPlace)
{
    // Each text tool is paired with the clip class it must create, and each gets a fresh fixture.
    for (const auto& [tool, clipClass] : {std::pair{kVivuToolID_CreateOrEditText_Expanding, QStringLiteral("QBTExpandingTextClip")},
                                          std::pair{kVivuToolID_CreateOrEditText_Fixed, QStringLiteral("QBTFixedTextClip")}}) {
        SCOPED_TRACE(tool.toStdString());
        CreationCanvas f;
        f.pressWithTool(tool, QPointF(100, 60));

        const QBTClipContainerPtr container = f.containerNamed(QStringLiteral("text block"));
        ASSERT_TRUE(container);
        const QBTClipBaseElementPtr element = QBTElementOfClipContainer(container);
        EXPECT_EQ(element->classInfo().name(), clipClass);
        EXPECT_EQ(element->contentSizeInPoints(), QSizeF(0, 0));
        // The press was given in view points, which equal image pixels, and the rule holds points.
        // For example, with 2 pixels per point the left offset is 100 / 2 = 50.
        EXPECT_DOUBLE_EQ(element->priorityRuleForEdge(QBTLayoutEdgeLeft)->pointOffsetFromConstrainer(), 100 / f.ppp());
        EXPECT_DOUBLE_EQ(element->priorityRuleForEdge(QBTLayoutEdgeTop)->pointOffsetFromConstrainer(), 60 / f.ppp());
        EXPECT_EQ(f.canvas().selectedLayers(), LayerList{element});
        // Only one press is noted, from the new element's own control, so the click went through
        // to the element.
        EXPECT_EQ(f.presses, QStringList{QStringLiteral("text block %1 at 100,60").arg(tool)}) << "the press went on to the new element";
        const QBTClipContainerGroupPtr group = f.screen().groupForClipContainer(container);
        ASSERT_TRUE(group);
        // The group and the index are taken before the undo, so the redo can be checked to put the
        // container back in the same place.
        const qsizetype index = group->contents().indexOf(container);

        EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Create Text"));
        ASSERT_TRUE(f.undo().undo());
        EXPECT_FALSE(f.screen().clipContainers().contains(container));
        EXPECT_TRUE(f.canvas().selectedLayers().isEmpty());
        ASSERT_TRUE(f.undo().redo());
        EXPECT_EQ(f.screen().groupForClipContainer(container), group);
        EXPECT_EQ(group->contents().indexOf(container), index);
        // After the redo nothing is left to redo, so the create step was the only one.
        EXPECT_FALSE(f.undo().canRedo());
    }
}

TEST(QBTCanvasViewControllerCreation, ACancelledTextTakesItsStepAwayAndATextPressInAnOpenGraphicCreatesNothing)
{
    CreationCanvas f;
    // Taken before the press, so that the cancel can be shown to leave the undo stack as it found
    // it.
    const bool couldUndo = f.undo().canUndo();
    f.pressWithTool(kVivuToolID_CreateOrEditText_Expanding, QPointF(40, 40));
    const QBTClipBaseElementPtr element = QBTElementOfClipContainer(f.containerNamed(QStringLiteral("text block")));
    ASSERT_TRUE(element);
    // The cancel is driven through the new element's own control, cast to the editing control
    // type.
    f.canvas().oscCancelTextCreationForLayerUIController(*std::dynamic_pointer_cast<VivuCanvasEditingOSC>(element->layerUIController()));
    EXPECT_FALSE(f.containerNamed(QStringLiteral("text block")));
    EXPECT_EQ(f.undo().canUndo(), couldUndo);

    // Opening the element clears the undo stack, so the last check expects nothing at all to undo.
    const QBTClipBaseElementPtr graphic = f.openElementOfClass(QStringLiteral("QBTGraphicClip"));
    const qsizetype layers = graphic->subpatch()->layerCount();
    f.pressWithTool(kVivuToolID_CreateOrEditText_Expanding, QPointF(40, 40));
    EXPECT_EQ(graphic->subpatch()->layerCount(), layers);
    EXPECT_FALSE(f.undo().canUndo());
}

TEST(QBTCanvasViewControllerCreation, ADrawingToolOpensANamedGraphicForDrawingAndHandsThePressToItsShapeLayer)
{
    // Each drawing tool is paired with the name its container gets. Free shapes and brush strokes
    // both give "graphic".
    for (const auto& [tool, name] : {std::pair{kVivuToolID_DrawRect, "rectangle"}, std::pair{kVivuToolID_DrawOval, "ellipse"},
                                     std::pair{kVivuToolID_DrawLine, "line"}, std::pair{kVivuToolID_DrawShape, "graphic"},
                                     std::pair{kVivuToolID_DrawBrushStroke, "graphic"}}) {
        SCOPED_TRACE(tool.toStdString());
        CreationCanvas f;
        f.canvas().setActiveToolName(tool);
        // Only the press is sent here; the release comes at the end of the loop, so the creation
        // group is still open when it is checked.
        EditorInput::press(f.view(), QPointF(30, 40));

        const QBTClipBaseElementPtr element = QBTElementOfClipContainer(f.containerNamed(QString::fromLatin1(name)));
        ASSERT_TRUE(element);
        EXPECT_TRUE(dynamic_cast<QBTGraphicClip*>(element.get()));
        EXPECT_EQ(f.document().clipInFocus(), element.get());
        EXPECT_TRUE(f.canvas().inTempClipFocus());
        EXPECT_EQ(f.canvas().clipFocusHighlightRect(), QRectF());
        ASSERT_EQ(f.canvas().selectedLayers().size(), 1);
        EXPECT_EQ(f.canvas().selectedLayers()[0]->name(), QStringLiteral("Shape layer"));
        // The selected shape layer is the first layer of the element's subpatch.
        EXPECT_EQ(element->subpatch()->layers().value(0), f.canvas().selectedLayers()[0]);
        EXPECT_EQ(f.presses, QStringList{QStringLiteral("Shape layer %1 at 30,40").arg(tool)});
        EXPECT_TRUE(f.logs.contains(QStringLiteral("did enter temp focus clip for draw")));
        EXPECT_EQ(f.undo().groupingLevel(), 1) << "the creation stays open while the shape is drawn";
        EditorInput::release(f.view(), QPointF(30, 40));
    }
}

// The temporary focus ends on every path that leaves it; an element left without a drawing goes, and
// the creation's group is closed without leaving a step.
TEST(QBTCanvasViewControllerCreation, EveryPathThatEndsADrawingsFocusClosesItsCreation)
{
    // Each entry ends the drawing's temporary focus in a different way; each is run on its own
    // fresh fixture.
    const std::vector<std::pair<const char*, std::function<void(CreationCanvas&)>>> paths = {
        {"screen change",
         [](CreationCanvas& f) {
             auto other = std::make_shared<QBTMenuFragment>(QStringLiteral("Other"));
             other->makeDefaultClipContainers();
             other->setScreenFormatInEditing(f.screen().screenFormatInEditing());
             f.harness.editScreen(other);
         }},
        {"canvas hidden", [](CreationCanvas& f) { f.canvas().viewWillHide(); }},
        {"document closing",
         [](CreationCanvas& f) {
             ZWNotificationCenter::defaultCenter().post(kQBTDocumentWillCloseNotification, ZWObjectRef(&f.document()));
         }},
        {"tool change", [](CreationCanvas& f) { f.canvas()._updateToolViewForSelectedTool(QStringLiteral("select")); }},
    };
    for (const auto& [what, end] : paths) {
        SCOPED_TRACE(what);
        CreationCanvas f;
        const bool couldUndo = f.undo().canUndo();
        f.canvas().setActiveToolName(kVivuToolID_DrawRect);
        EditorInput::press(f.view(), QPointF(30, 40));
        EditorInput::release(f.view(), QPointF(30, 40));
        const QBTClipContainerPtr container = f.containerNamed(QStringLiteral("rectangle"));
        ASSERT_TRUE(container);
        // Unlike a text press, the rectangle's group stays open after the release, because the
        // focus on the drawing is still held.
        ASSERT_EQ(f.undo().groupingLevel(), 1);

        end(f);
        EXPECT_EQ(f.undo().groupingLevel(), 0);
        EXPECT_FALSE(f.canvas().inTempClipFocus());
        EXPECT_EQ(f.document().clipInFocus(), nullptr);
        EXPECT_FALSE(f.screen().clipContainers().contains(container)) << "the empty element stayed";
        // One more turn lets any step still waiting for the turn to end close before the undo
        // stack is compared.
        CanvasTestHarness::runEventLoop();
        EXPECT_EQ(f.undo().canUndo(), couldUndo) << "a step that only brings back an empty element";
    }
}

TEST(QBTCanvasViewControllerCreation, AShapeLayerInAnOpenElementIsUndoneAndRedoneAtTheTop)
{
    CreationCanvas f;
    const QBTClipBaseElementPtr element = f.openElementOfClass(QStringLiteral("QBTGraphicClip"));
    // Layers are added to and checked in the focus-editing patch, while the notifications are
    // observed on the canvas's patch.
    const std::shared_ptr<VivuPatch> contents = element->patchForFocusEditing();
    auto below = VivuLayer::create<VivuShapeLayer>(QStringLiteral("below"));
    // "below" is already in the patch, so the test can check where the new layer goes relative to
    // existing layers.
    contents->addLayer(below);
    const QList<VivuLayerPtr> before = contents->layers();
    int layerPosts = 0;
    // Counts only the posts that flag modified layers; other patch posts are ignored.
    const ZWNotificationToken observation = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(f.canvas().patch()), [&](const ZWNotification& n) {
            layerPosts += n.userInfo().value(QStringLiteral("layersWereModified")).toBool() ? 1 : 0;
        });

    // With an element already open, the drawing tool adds its layer to that element instead of
    // opening a temporary focus.
    f.canvas().setActiveToolName(kVivuToolID_DrawRect);
    EditorInput::press(f.view(), QPointF(30, 40));
    EditorInput::release(f.view(), QPointF(30, 40));
    CanvasTestHarness::runEventLoop();
    EXPECT_FALSE(f.canvas().inTempClipFocus());
    ASSERT_EQ(contents->layerCount(), before.size() + 1);
    // Index 0 is the top of the stack.
    const VivuLayerPtr created = contents->layers()[0];
    EXPECT_EQ(created->name(), QStringLiteral("Shape layer"));
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Create Shape Layer"));

    // Reset so that the undo and the redo are each shown to post exactly one layer change.
    layerPosts = 0;
    ASSERT_TRUE(f.undo().undo());
    EXPECT_EQ(contents->layers(), before);
    EXPECT_EQ(layerPosts, 1);
    ASSERT_TRUE(f.undo().redo());
    EXPECT_EQ(contents->layers(), QList<VivuLayerPtr>{created} + before);
    EXPECT_EQ(layerPosts, 2);
}

// A record of several layers comes back in the stacking order it was taken from, whatever patch is edited
// when it is replayed.
TEST(QBTCanvasViewControllerCreation, ALayerRecordOfTwoLayersRestoresBothAtTheirPlaces)
{
    CreationCanvas f;
    auto block = addColourBlock(f.screen(), QStringLiteral("block"), QRectF(0, 0, 20, 20), ZWColor::black());
    const std::shared_ptr<VivuPatch> patch = block->subpatch();
    QList<VivuLayerPtr> original;
    for (const char* name : {"c", "b", "a"}) {
        auto layer = VivuLayer::create<VivuShapeLayer>(QString::fromLatin1(name));
        patch->addLayer(layer);
    }
    original = patch->layers();
    ASSERT_GE(original.size(), 4); // a, b, c and the block's own layers
    QList<VivuLayerPtr> remaining = original;
    // Index 2 is removed before index 0, so the first removal does not shift the second. With
    // original L0 to L3, what remains is L1 and L3.
    remaining.removeAt(2);
    remaining.removeAt(0);
    const auto entry = [&](const VivuLayerPtr& layer, qint64 index) {
        return QVariantMap{{QStringLiteral("layer"), ZWVariant(layer)},
                           {QStringLiteral("parent"), ZWVariant(patch)},
                           {QStringLiteral("layerIndex"), index}};
    };
    // Cleared so that the undo below reverses only the deletion.
    f.undo().removeAllActions();
    // The record lists both layers with their original indexes in ascending order, and the patch
    // they came from.
    f.canvas().deleteLayersFromUndo({{QStringLiteral("layerInfos"), QVariantList{entry(original[0], 0), entry(original[2], 2)}}});
    EXPECT_EQ(patch->layers(), remaining);
    // Lets the deletion's step close before it is undone.
    CanvasTestHarness::runEventLoop();
    ASSERT_TRUE(f.undo().undo());
    EXPECT_EQ(patch->layers(), original);
    ASSERT_TRUE(f.undo().redo());
    EXPECT_EQ(patch->layers(), remaining);
}

TEST(QBTCanvasViewControllerCreation, AContainerEntryBeyondItsGroupGoesToTheFrontWithALogLine)
{
    CreationCanvas f;
    const QBTClipContainerGroupPtr group = f.screen().clipContainerGroups().first();
    // The group is filled to at least three containers, so the count used below is at least 3.
    while (group->contents().size() < 3)
        addColourBlock(f.screen(), QStringLiteral("block"), QRectF(0, 0, 10, 10), ZWColor::black());
    const qint64 count = group->contents().size();
    // Either value lies past the end of the group. For example, a count of 3 gives 7 and a count
    // of 5 gives 9.
    const qint64 beyond = count == 3 ? 7 : count + 4;
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("late"), &QBTGraphicClip::staticClassInfo());
    f.canvas().addTracksFromUndo({{QStringLiteral("clipContainerInfos"),
                                   QVariantList{QVariantMap{{QStringLiteral("clipContainer"), ZWVariant(container)},
                                                            {QStringLiteral("group"), ZWVariant(group)},
                                                            {QStringLiteral("index"), quint64(beyond)}}}}});
    EXPECT_EQ(group->contents().indexOf(container), 0);
    // The log line names the container, the group, the bad index and the group's count.
    EXPECT_TRUE(f.logs.contains(QStringLiteral("invalid index for 'late' within group '%1': %2, count is %3 (reverting to zero)")
                                    .arg(group->name())
                                    .arg(beyond)
                                    .arg(count)));
}

TEST(QBTCanvasViewControllerCreation, ATextLayerTakesItsColourFromTheCanvasGreyAndItsSizeFromTheFormat)
{
    // Each canvas grey is paired with whether the text should be white: a grey of 0.2 gives white
    // text, while 0.5 and 0.9 give black.
    for (const auto& [grey, white] : {std::pair{0.2, true}, std::pair{0.5, false}, std::pair{0.9, false}}) {
        SCOPED_TRACE(grey);
        CreationCanvas f;
        const QBTClipBaseElementPtr image = f.openElementOfClass(QStringLiteral("QBTImageClip"));
        f.canvas().setBgColor(ZWColor::colorWithWhite(grey, 1));
        f.pressWithTool(kVivuToolID_CreateOrEditText_Expanding, QPointF(100, 60));

        // The new text layer is expected on top, at index 0, of the image's editing patch.
        const VivuLayerPtr top = image->patchForFocusEditing()->layers().value(0);
        auto text = std::dynamic_pointer_cast<VivuTextLayer>(top);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->name(), QStringLiteral("Text layer"));
        const std::shared_ptr<VivuTextNode> node = text->textNode();
        EXPECT_EQ(node->textColor(), white ? ZWColor::white() : ZWColor::black());
        // The font is 15 points in pixels; with 2 pixels per point that is 30.
        EXPECT_DOUBLE_EQ(node->font()->pointSize(), 15 * f.ppp());
        auto transform = std::dynamic_pointer_cast<VivuLayerTransformNode>(text->transformNode());
        ASSERT_TRUE(transform);
        // Unlike the text block's offsets, which are in points, the centre is kept at the press
        // point in image pixels.
        EXPECT_EQ(QPointF(transform->centerX(), transform->centerY()), QPointF(100, 60));
        EXPECT_EQ(f.canvas().selectedLayers(), LayerList{text});
        EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Create Text Layer"));
        ASSERT_TRUE(f.undo().undo());
        EXPECT_FALSE(image->patchForFocusEditing()->layers().contains(text));
    }
}

} // namespace
