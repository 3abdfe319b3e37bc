// The layer control as a designer uses it: inside an element open for editing, a red 100 × 100 picture
// anchored at its middle and a green one beside it, driven with QTest mouse and key events on the
// canvas; what the view shows (grab), the layers' transforms and the undo stack are checked. Cases the
// canvas cannot set up (layers without a transform node, labels at another backing scale) drive the
// control against a scripted canvas and read the pixels it drew. Expected positions, scales and colours
// are worked out by hand from the box, handle and drag rules.

#include "CanvasTestHarness.h"
#include "FakeCanvasOSCHost.h"
#include "KMDrawing.h"
#include "KMSurface.h"
#include "PixelTestSupport.h"
#include "QBTCanvasVendrilView.h"
#include "QBTDocument.h"
#include "QBTGraphicClip.h"
#include "QBTMenuFragment.h"
#include "VivuBitmapLayer.h"
#include "VivuCanvasElement.h"
#include "VivuCanvasScriptableNode.h"
#include "VivuDocumentServices.h"
#include "VivuLayerTransformNode.h"
#include "VivuLayerUIController.h"
#include "VivuPatch.h"
#include "VivuTiledPatch.h"
#include "ZWCursor.h"
#include "ZWEvent.h"
#include "ZWLog.h"
#include "ZWNotification.h"
#include "ZWNotificationCenter.h"
#include "ZWRunLoop.h"
#include "ZWSystemInfo.h"
#include "ZWTrackingArea.h"
#include "ZWUndoManager.h"

#include <QImage>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using LayerList = QList<std::shared_ptr<VivuLayer>>;

// Opaque red and green as ARGB words, the fills of the two pictures.
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kGreen = 0xff00ff00;

// Loose bounds so that a pixel still counts as red after antialiasing or a faint overlay.
bool isRed(uint32_t argb)
{
    return qRed(argb) > 200 && qGreen(argb) < 60 && qBlue(argb) < 60;
}
// The golden yellow of a selected layer's outline (255, 219, 15).
bool isGolden(uint32_t argb)
{
    return qRed(argb) > 220 && qGreen(argb) > 190 && qGreen(argb) < 240 && qBlue(argb) < 80;
}
// The near-white of handles and the anchor, over whatever is below (alpha 0.85).
bool isNearWhite(uint32_t argb)
{
    return qRed(argb) > 190 && qGreen(argb) > 190 && qBlue(argb) > 190;
}
// Lines through pixel edges share two pixels: the outline's yellow at half strength over the board.
bool isYellowish(uint32_t argb)
{
    return qRed(argb) > 200 && qGreen(argb) > 150 && qBlue(argb) < qGreen(argb) - 60;
}
// The red picture with something near-white over part of the pixel.
bool isLightenedRed(uint32_t argb)
{
    return qRed(argb) > 200 && qGreen(argb) > 80 && qBlue(argb) > 80;
}
// The red picture under a shadow.
bool isShadowedRed(uint32_t argb)
{
    return qRed(argb) > 60 && qRed(argb) < 200 && qGreen(argb) < 60 && qBlue(argb) < 60;
}
// Used where a handle's shadow falls just outside the handle, over the red picture.
bool isDark(uint32_t argb)
{
    return qRed(argb) < 80 && qGreen(argb) < 80 && qBlue(argb) < 80;
}

// Makes a 100 × 100 picture in one colour and adds it to the patch. The anchor is set to the
// picture's middle, so the centre point is where that middle lands: a centre of (80, 80) puts the
// picture on image pixels 30 to 129. The cast expects create to have given the layer a transform
// node of this type.
std::shared_ptr<VivuBitmapLayer> addPicture(VivuPatch& patch, const QString& name, uint32_t colour, QPointF centre)
{
    auto layer = VivuLayer::create<VivuBitmapLayer>(name);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    layer->loadImage(image);
    patch.addLayer(layer);
    auto* trs = dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get());
    trs->setAnchorPoint(QPointF(50, 50));
    trs->setCenterPoint(centre);
    return layer;
}

// Dereferences the cast without a check, so it is only for layers whose transform node is a
// VivuLayerTransformNode.
VivuLayerTransformNode& trsOf(const std::shared_ptr<VivuLayer>& layer)
{
    return *dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get());
}

// The canvas at 100 %, image origin at the view's, with a white element filling most of the screen
// open for editing; in it the red picture centred on (80, 80) and the green one on (230, 80): the red
// one covers image pixels 30 to 129, its padded box runs from 29.5 to 130.5.
class LayerCanvas {
public:
    CanvasTestHarness harness;
    std::shared_ptr<QBTGraphicClip> element;
    std::shared_ptr<VivuBitmapLayer> red, green;

    // The element is laid out and put in focus, with the focus notification posted and settled,
    // before the pictures go into its subpatch; sublayersWereUpdated then reports both new layers
    // at once.
    LayerCanvas()
    {
        element = addColourBlock(harness.screen(), QStringLiteral("board"), QRectF(0, 0, 300, 200),
                                 ZWColor::colorWithWhite(1, 1));
        harness.layOutAndNotify();
        QBTDocument& document = harness.document();
        document.setClipInFocus(element.get());
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(&document));
        settle();
        red = addPicture(*element->subpatch(), QStringLiteral("red"), kRed, QPointF(80, 80));
        green = addPicture(*element->subpatch(), QStringLiteral("green"), kGreen, QPointF(230, 80));
        element->sublayersWereUpdated();
        show(0);
    }

    QBTCanvasViewController& canvas() { return harness.canvas(); }
    QWidget* view() { return harness.canvas().vendrilView(); }
    ZWUndoManager& undo() { return *harness.document().undoManager(); }
    // Runs the run loop in 20 ms slices until the time the canvas blocks drawing until has passed,
    // then drains the event loop once more.
    void settle()
    {
        while (ZWReferenceTimeGetCurrent() <= canvas().drawingBlockedUntilT())
            ZWRunLoop::runFor(0.02);
        CanvasTestHarness::runEventLoop();
    }
    // Increment 0 is zoom 2^(0 / 2) = 1, and a pan of (0, 0) puts the image origin at the view's,
    // so view points and image pixels coincide.
    void show(double increment)
    {
        canvas()._setZoomIncrementFromNonMouse(increment);
        canvas().setPan(QPointF(0, 0));
        canvas().renderNow(canvas().vendrilView());
    }
    // Drains pending events first so that changes posted by the input are applied, then renders
    // and draws at once instead of waiting for a timer.
    QImage drawAndGrab()
    {
        CanvasTestHarness::runEventLoop();
        canvas().renderNow(canvas().vendrilView());
        canvas().vendrilView()->drawNow();
        return EditorGrab(view());
    }
    // Reads a grabbed pixel; positions are image pixels only while show(0) holds.
    static uint32_t at(const QImage& image, int x, int y) { return image.pixel(x, y); }
    // Selects the layer as a click does (view points at 100 %).
    void select(const std::shared_ptr<VivuLayer>& layer, QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        // A left click on the view, after which the layer must be among the canvas's selected
        // layers.
        EditorInput::click(view(), at, Qt::LeftButton, modifiers);
        ASSERT_TRUE(canvas().selectedLayers().contains(layer));
    }
    // The layer's own controller, or null when it is not a VivuLayerUIController.
    std::shared_ptr<VivuLayerUIController> control(const std::shared_ptr<VivuLayer>& layer)
    {
        return std::dynamic_pointer_cast<VivuLayerUIController>(layer->layerUIController());
    }
};

// A layer of the scripted-canvas cases: a canvas node of the given frame as its source, with or without
// a transform node (identity: centre and anchor at the origin).
std::shared_ptr<VivuLayer> makeCanvasLayer(const QRectF& frame, bool withTransform)
{
    // The canvas node becomes the image source; the optional transform has centre and anchor at
    // the origin, so with scale 1 layer and image coordinates coincide.
    auto layer = VivuLayer::create<VivuLayer>(QStringLiteral("drawn"));
    auto source = std::make_shared<VivuCanvasScriptableNode>(QStringLiteral("canvas"));
    source->setCanvasFrame(frame);
    layer->_setOwnedNode(source, kVivuLayerNodeRole_ImageSource);
    if (withTransform) {
        auto trs = std::make_shared<VivuLayerTransformNode>(QStringLiteral("trs"));
        trs->setCenterPoint(QPointF(0, 0));
        trs->setAnchorPoint(QPointF(0, 0));
        layer->_setOwnedNode(trs, kVivuLayerNodeRole_Transform);
    }
    return layer;
}

std::shared_ptr<VivuLayerUIController> newControl(const std::shared_ptr<VivuLayer>& layer)
{
    // A fresh controller bound to the layer, separate from the one the layer's own
    // layerUIController returns.
    auto control = std::make_shared<VivuLayerUIController>();
    control->setRepresentedObject(std::static_pointer_cast<ZWObject>(layer));
    return control;
}

// A surface of the size, opaque black, and its pixels read back.
struct Drawing {
    KMSurfaceRef surface;
    explicit Drawing(int w, int h) : surface(KMSurfaceCreate(uint32_t(w), uint32_t(h), 1))
    {
        // Opaque black everywhere, so anything the control draws shows as a change in the colour
        // channels.
        KMSurfaceClearRegionWithRGBA(surface, KMSurfaceGetBounds(surface), KMRGBAMake(0, 0, 0, 1));
    }
    ~Drawing() { KMSurfaceRelease(surface); }
    uint32_t at(int x, int y) const
    {
        size_t row = 0;
        const uint8_t* pixels = KMSurfaceGetPixels(surface, &row);
        // Takes the pixel's four bytes as one 32-bit word and compares it through qRed, qGreen and
        // qBlue as ARGB.
        return *reinterpret_cast<const uint32_t*>(pixels + size_t(y) * row + size_t(x) * 4);
    }
    // Whether any pixel differs from black.
    bool anything() const
    {
        // The mask drops the alpha byte, which the clear set to opaque, so only colour counts.
        for (uint32_t y = 0; y < KMSurfaceGetHeight(surface); ++y)
            for (uint32_t x = 0; x < KMSurfaceGetWidth(surface); ++x)
                if ((at(int(x), int(y)) & 0xffffff) != 0)
                    return true;
        return false;
    }
    // The rows holding pixels of any colour but black.
    QPair<int, int> rowsDrawn() const
    {
        // The break ends a row at its first coloured pixel, since one is enough; first stays -1
        // when nothing was drawn.
        int first = -1, last = -1;
        for (int y = 0; y < int(KMSurfaceGetHeight(surface)); ++y)
            for (int x = 0; x < int(KMSurfaceGetWidth(surface)); ++x)
                if ((at(x, y) & 0xffffff) != 0) {
                    if (first < 0)
                        first = y;
                    last = y;
                    break;
                }
        return {first, last};
    }
};

ZWEvent mouseEvent(ZWEventType type, quint64 flags = 0)
{
    ZWEvent event(type);
    event.setModifierFlags(flags);
    // Every event is a single click.
    event.setClickCount(1);
    return event;
}

// A press at `from`, one drag to `to` and the release, as the canvas sends them (image coordinates).
void dragControl(VivuLayerUIController& control, FakeCanvasOSCHost& host, QPointF from, QPointF to, quint64 flags = 0)
{
    // The host is given the press point and the shift state the canvas would hold during a drag,
    // before the press.
    host.dragStart = from;
    host.shift = flags & kZWEventModifierFlagShift;
    const ZWEvent down = mouseEvent(ZWEventType::LeftMouseDown, flags);
    // The press must be taken or the drag and release would reach a control that has no drag under
    // way.
    ASSERT_TRUE(control.interpretClickAtImagePosition(from, QStringLiteral("select"), &down, host));
    const ZWEvent dragged = mouseEvent(ZWEventType::LeftMouseDragged, flags);
    control.mouseDraggedAtImagePosition(to, &dragged, host);
    const ZWEvent up = mouseEvent(ZWEventType::LeftMouseUp, flags);
    control.mouseUpAtImagePosition(to, &up, host);
}

} // namespace

TEST(VivuLayerUIController, ASelectedPictureShowsItsBoxHandlesAndAnchorOnlyWithTheSelectTool)
{
    LayerCanvas f;
    const QImage before = f.drawAndGrab();
    // Before any selection row 31 is plain red: no outline or shadow over the picture yet.
    ASSERT_TRUE(isRed(LayerCanvas::at(before, 80, 60))) << describeARGB(LayerCanvas::at(before, 80, 60)).toStdString();
    ASSERT_TRUE(isRed(LayerCanvas::at(before, 80, 31)));
    // A click inside the red picture, well away from its corners and anchor.
    f.select(f.red, QPointF(60, 60));
    ASSERT_TRUE(f.control(f.red));

    const QImage shown = f.drawAndGrab();
    // The outline runs along 29.5 and 130.5 in the selected colour, over two pixel rows; its shadow one
    // pixel right and down.
    EXPECT_TRUE(isYellowish(LayerCanvas::at(shown, 80, 29))) << describeARGB(LayerCanvas::at(shown, 80, 29)).toStdString();
    EXPECT_TRUE(isYellowish(LayerCanvas::at(shown, 29, 80)));
    EXPECT_TRUE(isYellowish(LayerCanvas::at(shown, 80, 130)));
    // Row 31 lies under the outline's shadow and reads as darkened red; by row 33 the picture is
    // untouched.
    EXPECT_TRUE(isShadowedRed(LayerCanvas::at(shown, 80, 31))) << describeARGB(LayerCanvas::at(shown, 80, 31)).toStdString();
    EXPECT_TRUE(isRed(LayerCanvas::at(shown, 80, 33)));
    // Each corner handle: 5 pixels across centred on the vertex, near-white, its shadow beyond it.
    for (const QPoint& corner : {QPoint(29, 29), QPoint(130, 29), QPoint(130, 130), QPoint(29, 130)}) {
        EXPECT_TRUE(isNearWhite(LayerCanvas::at(shown, corner.x(), corner.y())))
            << corner.x() << "," << corner.y() << " " << describeARGB(LayerCanvas::at(shown, corner.x(), corner.y())).toStdString();
        // Two pixels up and left of the vertex is still inside the 5-pixel handle, which spans 2.5
        // each side.
        EXPECT_TRUE(isNearWhite(LayerCanvas::at(shown, corner.x() - 2, corner.y() - 2)));
        // Three pixels down and right is just past the handle, where its shadow falls.
        EXPECT_TRUE(isDark(LayerCanvas::at(shown, corner.x() + 3, corner.y() + 3)))
            << describeARGB(LayerCanvas::at(shown, corner.x() + 3, corner.y() + 3)).toStdString();
    }
    // The anchor at (80, 80): ticks from 3 to 6 pixels away from its middle (80.5, 80.5).
    EXPECT_TRUE(isLightenedRed(LayerCanvas::at(shown, 80, 75))) << describeARGB(LayerCanvas::at(shown, 80, 75)).toStdString();
    EXPECT_TRUE(isLightenedRed(LayerCanvas::at(shown, 85, 80)));
    EXPECT_TRUE(isRed(LayerCanvas::at(shown, 90, 90)));

    // The handles' areas on the canvas view set the crosshair.
    const std::shared_ptr<VivuLayerUIController> control = f.control(f.red);
    QBTCanvasVendrilView& view = *f.canvas().vendrilView();
    // Five areas: one per corner handle and one for the anchor; the canvas itself serves as the
    // host.
    const QVariantList areas = control->recreateCursorTrackingAreasAndAddToView(&view, f.canvas());
    ASSERT_EQ(areas.size(), 5);
    // The first area's user info names its handle, which sets the crosshair on the view's cursor
    // stack.
    control->cursorUpdateWithUserInfo(areas[0].value<std::shared_ptr<ZWTrackingArea>>()->userInfo(), nullptr);
    EXPECT_EQ(view.cursorStack().current(), ZWCursor::crosshairCursor());
    // The areas are taken off the view so that none are left for the pan tool part.
    for (const QVariant& area : areas)
        view.removeTrackingArea(area.value<std::shared_ptr<ZWTrackingArea>>());

    // Under another tool the control makes no areas and draws nothing: no shadow at row 31, no
    // outline at row 29, no anchor tick at (80, 75).
    f.canvas().setActiveToolName(QStringLiteral("pan"));
    EXPECT_TRUE(control->recreateCursorTrackingAreasAndAddToView(&view, f.canvas()).isEmpty());
    const QImage panning = f.drawAndGrab();
    EXPECT_TRUE(isRed(LayerCanvas::at(panning, 80, 31)));
    EXPECT_FALSE(isYellowish(LayerCanvas::at(panning, 80, 29)));
    EXPECT_TRUE(isRed(LayerCanvas::at(panning, 80, 75)));
}

TEST(VivuLayerUIController, DraggingACornerScalesAboutTheAnchorInOneUndoStep)
{
    LayerCanvas f;
    f.select(f.red, QPointF(60, 60));
    const QImage before = f.drawAndGrab();
    // Column 135 lies beyond the picture's right edge at 129 before the drag.
    ASSERT_FALSE(isRed(LayerCanvas::at(before, 135, 60)));
    // Noted so that a single undo can be shown to bring the stack back to exactly this state.
    const bool couldUndo = f.undo().canUndo();

    // Corner 3 at (130.5, 130.5); its hit square runs from 128.5 to 134.5.
    EditorInput::press(f.view(), QPointF(131, 131));
    // Two moves, 4 and then 10 pixels right of the press; only the total counts for the scale.
    EditorInput::move(f.view(), QPointF(135, 131));
    EditorInput::move(f.view(), QPointF(141, 131));
    const QImage during = f.drawAndGrab();
    // The dragged corner is drawn in the selected colour, the others near-white.
    EXPECT_TRUE(isGolden(LayerCanvas::at(during, 142, 131))) << describeARGB(LayerCanvas::at(during, 142, 131)).toStdString();
    // Corner 1 followed the scale to x = 80 - 50.5 × 1.2.
    EXPECT_TRUE(isNearWhite(LayerCanvas::at(during, 19, 29))) << describeARGB(LayerCanvas::at(during, 19, 29)).toStdString();
    // The release ends the drag, and the checks below see it as one undo step.
    EditorInput::release(f.view(), QPointF(141, 131));

    // 1 + 10 / 50: the anchor is 50 units from the right edge.
    EXPECT_NEAR(trsOf(f.red).scaleX(), 1.2, 1e-9);
    EXPECT_NEAR(trsOf(f.red).scaleY(), 1.0, 1e-9);
    const QImage after = f.drawAndGrab();
    // The right edge moved from 130 to 80 + 50 × 1.2 = 140; the left one from 30 to 20.
    EXPECT_TRUE(isRed(LayerCanvas::at(after, 138, 60))) << describeARGB(LayerCanvas::at(after, 138, 60)).toStdString();
    EXPECT_TRUE(isRed(LayerCanvas::at(after, 22, 60)));
    // 143 lies past the new right edge at 140.
    EXPECT_FALSE(isRed(LayerCanvas::at(after, 143, 60)));

    ASSERT_TRUE(f.undo().canUndo());
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Resize Drag"));
    ASSERT_TRUE(f.undo().undo());
    EXPECT_DOUBLE_EQ(trsOf(f.red).scaleX(), 1.0);
    // Back where it was after one undo, so the two moves and the release were grouped into one
    // step.
    EXPECT_EQ(f.undo().canUndo(), couldUndo) << "the drag was more than one step";
    const QImage undone = f.drawAndGrab();
    // After undo each probe, at both old and new edges and inside, matches the picture before the
    // drag.
    for (const QPoint& p : {QPoint(138, 60), QPoint(22, 60), QPoint(60, 60), QPoint(128, 60)})
        EXPECT_EQ(isRed(LayerCanvas::at(undone, p.x(), p.y())), isRed(LayerCanvas::at(before, p.x(), p.y())))
            << p.x() << "," << p.y();
    // Redo brings the 1.2 back.
    ASSERT_TRUE(f.undo().redo());
    EXPECT_NEAR(trsOf(f.red).scaleX(), 1.2, 1e-9);
}

TEST(VivuLayerUIController, AnAnchorDragMovesThePivotAndLeavesThePictureInPlace)
{
    LayerCanvas f;
    f.select(f.red, QPointF(60, 60));
    const QImage before = f.drawAndGrab();
    // Before the drag (100, 86) is plain red, far from the anchor's ticks.
    EXPECT_TRUE(isRed(LayerCanvas::at(before, 100, 86)));
    // The anchor's hit square: 12 pixels from 75; drag it by (20, 10).
    EditorInput::drag(f.view(), QPointF(81, 81), QPointF(101, 91));
    // The anchor moves by the drag in layer units, (50, 50) to (70, 60), and the centre by the
    // same amount, (80, 80) to (100, 90). The picture's origin, centre minus anchor, stays at (30,
    // 30), so nothing moves on screen.
    EXPECT_NEAR(trsOf(f.red).anchorX(), 70, 1e-9);
    EXPECT_NEAR(trsOf(f.red).anchorY(), 60, 1e-9);
    EXPECT_NEAR(trsOf(f.red).centerX(), 100, 1e-9);
    EXPECT_NEAR(trsOf(f.red).centerY(), 90, 1e-9);
    // An anchor drag touches neither scale.
    EXPECT_DOUBLE_EQ(trsOf(f.red).scaleX(), 1.0);
    const QImage after = f.drawAndGrab();
    // The picture's pixels stay; the anchor symbol is now at (100, 90).
    for (const QPoint& p : {QPoint(31, 40), QPoint(128, 40), QPoint(31, 128), QPoint(128, 128), QPoint(131, 60)})
        EXPECT_EQ(isRed(LayerCanvas::at(after, p.x(), p.y())), isRed(LayerCanvas::at(before, p.x(), p.y())))
            << p.x() << "," << p.y();
    // The ticks now surround (100.5, 90.5): (100, 86) is 4.5 above that middle and lightened,
    // while (80, 75), a tick before, is plain red again.
    EXPECT_TRUE(isLightenedRed(LayerCanvas::at(after, 100, 86))) << describeARGB(LayerCanvas::at(after, 100, 86)).toStdString();
    EXPECT_TRUE(isRed(LayerCanvas::at(after, 80, 75)));
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Anchor Drag"));
}

TEST(VivuLayerUIController, ADragInsideTheBoxMovesEverySelectedLayerAndOneUndoPutsThemBack)
{
    LayerCanvas f;
    f.select(f.red, QPointF(60, 60));
    // A shift click adds green to the selection instead of replacing red.
    f.select(f.green, QPointF(210, 60), Qt::ShiftModifier);
    ASSERT_EQ(f.canvas().selectedLayers().size(), 2);
    const QImage before = f.drawAndGrab();
    const bool couldUndo = f.undo().canUndo();
    // A press inside red's box dragged by (13, 7) moves every selected layer by that amount: red
    // to (93, 87) and green to (243, 87).
    EditorInput::drag(f.view(), QPointF(50, 110), QPointF(63, 117));
    EXPECT_EQ(trsOf(f.red).centerPoint(), QPointF(93, 87));
    EXPECT_EQ(trsOf(f.green).centerPoint(), QPointF(243, 87));
    const QImage after = f.drawAndGrab();
    // Red's pixels now run from 43 to 142, so 138 is red and 40 is not.
    EXPECT_TRUE(isRed(LayerCanvas::at(after, 138, 120)));
    EXPECT_FALSE(isRed(LayerCanvas::at(after, 40, 60)));
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Position Drag"));

    // The observer starts after the drag, so only notifications posted by the undo are collected.
    QList<QVariantMap> posted;
    const ZWNotificationToken observation = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(),
        [&posted](const ZWNotification& n) { posted.append(n.userInfo()); });
    ASSERT_TRUE(f.undo().undo());
    EXPECT_EQ(trsOf(f.red).centerPoint(), QPointF(80, 80));
    EXPECT_EQ(trsOf(f.green).centerPoint(), QPointF(230, 80));
    EXPECT_EQ(f.undo().canUndo(), couldUndo);
    bool namesAll = false;
    for (const QVariantMap& info : posted)
        namesAll |= info.value(QStringLiteral("modifiedProperties")).toStringList()
                    == QStringList({"centerX", "centerY", "anchorX", "anchorY"});
    EXPECT_TRUE(namesAll);
    const QImage undone = f.drawAndGrab();
    // Exact pixel equality: after undo the view, selection overlay included, is the one before the
    // drag.
    for (const QPoint& p : {QPoint(138, 120), QPoint(40, 60), QPoint(31, 31), QPoint(235, 60)})
        EXPECT_EQ(LayerCanvas::at(undone, p.x(), p.y()), LayerCanvas::at(before, p.x(), p.y())) << p.x() << "," << p.y();
}

TEST(VivuLayerUIController, DraggedCentresAreRoundedToTheZoomsStep)
{
    struct Case {
        double increment; // zoom 2^(increment / 2)
        bool tenths;
    };
    // Increment 5 is zoom 2^2.5 ≈ 5.66 and increment 7 is 2^3.5 ≈ 11.31; only at the first does
    // the centre land on tenths.
    for (const Case& c : {Case{5, true}, Case{7, false}}) {
        LayerCanvas f;
        f.select(f.red, QPointF(60, 60));
        f.show(c.increment);
        const double zoom = f.canvas()._currentZoomFactor();
        // With this pan a view point is (image − 40) × zoom, which is how start is worked out
        // below.
        f.canvas().setPan(QPointF(40, 40));
        f.canvas().renderNow(f.canvas().vendrilView());
        // Image point (60, 62), inside the red picture and away from its handles, dragged by 7 view points.
        const QPointF start((60 - 40) * zoom, (62 - 40) * zoom);
        // 7 view points are 7 / zoom image pixels, about 1.24 at increment 5, so the move is never
        // a whole pixel and only the rounding decides the result.
        EditorInput::drag(f.view(), start, start + QPointF(7, 7));
        const QPointF centre = trsOf(f.red).centerPoint();
        // The drag must have moved the centre, or the tenths check would pass on 80 trivially.
        ASSERT_NE(centre, QPointF(80, 80)) << "zoom " << zoom;
        const double tenthsX = centre.x() * 10;
        // tenthsX is whole within 1e-6 exactly when the centre's x lies on a tenth of a pixel.
        EXPECT_EQ(std::fabs(tenthsX - std::round(tenthsX)) < 1e-6, c.tenths) << "zoom " << zoom << ": " << centre.x();
    }
}

TEST(VivuLayerUIController, ArrowKeysNudgeOnePixelPerPressEachItsOwnStep)
{
    LayerCanvas f;
    f.select(f.red, QPointF(60, 60));
    // Each key press is followed by its own event loop pass, so every press is handled before the
    // next.
    EditorInput::keyClick(f.view(), Qt::Key_Right);
    CanvasTestHarness::runEventLoop();
    EditorInput::keyClick(f.view(), Qt::Key_Down);
    CanvasTestHarness::runEventLoop();
    EXPECT_EQ(trsOf(f.red).centerPoint(), QPointF(81, 81));
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Nudge Layer"));
    // One undo takes back only the down press, leaving (81, 80): each press was its own step.
    ASSERT_TRUE(f.undo().undo());
    EXPECT_EQ(trsOf(f.red).centerPoint(), QPointF(81, 80));
    ASSERT_TRUE(f.undo().undo());
    EXPECT_EQ(trsOf(f.red).centerPoint(), QPointF(80, 80));
}

// --- against a scripted canvas

TEST(VivuLayerUIController, ResizeFactorsFollowTheAnchorAndShiftKeepsTheProportions)
{
    auto document = makeCanvasTestDocument(2);
    struct Case {
        const char* what;
        QSizeF scale;
        QPointF anchor;
        QPointF drag; // image pixels
        bool shift;
        QSizeF expected;
    };
    // Worked cases, factor = new distance of the corner from the anchor / old. Middle anchor: 50 →
    // 60 gives 1.2. Anchor on the right edge: x distance 0 is kept, y 50 → 60 gives 1.2. Shift
    // uses the larger factor for both: x 100 → 150 is 1.5, y 50 → 60 is 1.2, so (3, 1.5); or x 100
    // → 120 is 1.2, y 50 → 75 is 1.5, again (3, 1.5). Dragging 150 left turns 50 into −100: −2.
    const Case cases[] = {
        {"anchor in the middle", {1, 1}, {50, 50}, {10, 0}, false, {1.2, 1}},
        {"anchor on the right edge keeps x", {1, 1}, {100, 50}, {10, 10}, false, {1, 1.2}},
        {"shift: x grew more and leads", {2, 1}, {50, 50}, {50, 10}, true, {3, 1.5}},
        {"shift: y grew more and leads", {2, 1}, {50, 50}, {20, 25}, true, {3, 1.5}},
        {"past the anchor: negative", {1, 1}, {50, 50}, {-150, 0}, false, {-2, 1}},
    };
    for (const Case& c : cases) {
        auto layer = makeCanvasLayer(QRectF(0, 0, 100, 100), true);
        trsOf(layer).setScaleSize(c.scale);
        trsOf(layer).setAnchorPoint(c.anchor);
        trsOf(layer).setCenterPoint(c.anchor);
        auto control = newControl(layer);
        FakeCanvasOSCHost host;
        host.document = document.get();
        host.toolName = QStringLiteral("select");
        // No snapping, so the factors are the drag's alone.
        host.snapDistance = 0;
        // Corner 3 (maximum x and y) in image pixels.
        double x = 100, y = 100, z = 0;
        // The corner vertex mapped through the layer's transform into image pixels.
        KMTransform3DTransformVector(trsOf(layer).transform3D(), &x, &y, &z);
        // The box lies half a layer pixel, scaled, beyond the vertex; one more pixel puts the
        // press inside the handle's square, as 131 does for the corner at 130.5 on the canvas.
        const QPointF corner(x + 0.5 * c.scale.width() + 1, y + 0.5 * c.scale.height() + 1);
        dragControl(*control, host, corner, corner + c.drag, c.shift ? quint64(kZWEventModifierFlagShift) : quint64(0));
        EXPECT_NEAR(trsOf(layer).scaleX(), c.expected.width(), 1e-9) << c.what;
        EXPECT_NEAR(trsOf(layer).scaleY(), c.expected.height(), 1e-9) << c.what;
    }
}

TEST(VivuLayerUIController, ACornerSquareOverlappingTheAnchorsTakesThePress)
{
    auto document = makeCanvasTestDocument(2);
    // A 5 × 5 layer with identity transform: its vertex 0 and its anchor at the origin are close
    // enough that their squares overlap.
    auto layer = makeCanvasLayer(QRectF(0, 0, 5, 5), true);
    auto control = newControl(layer);
    FakeCanvasOSCHost host;
    host.document = document.get();
    const ZWEvent down = mouseEvent(ZWEventType::LeftMouseDown);
    // Vertex 0 at (-0.5, -0.5), the anchor at (0, 0): both squares hold (0.5, 0.5).
    ASSERT_TRUE(control->interpretClickAtImagePosition(QPointF(0.5, 0.5), QStringLiteral("select"), &down, host));
    // The corner wins: dragHandle is 1 for vertex 0 here, 5 for the anchor below, and 0 after the
    // release.
    EXPECT_EQ(control->dragHandle(), 1u);
    control->mouseUpAtImagePosition(QPointF(0.5, 0.5), &down, host);
    // The anchor alone, away from the corner squares, begins an anchor drag.
    auto larger = makeCanvasLayer(QRectF(0, 0, 20, 20), true);
    trsOf(larger).setAnchorPoint(QPointF(10, 10));
    trsOf(larger).setCenterPoint(QPointF(10, 10));
    auto anchorControl = newControl(larger);
    ASSERT_TRUE(anchorControl->interpretClickAtImagePosition(QPointF(10.5, 10.5), QStringLiteral("select"), &down, host));
    EXPECT_EQ(anchorControl->dragHandle(), 5u);
    anchorControl->mouseUpAtImagePosition(QPointF(10.5, 10.5), &down, host);
    EXPECT_EQ(anchorControl->dragHandle(), 0u);
    // Neither press moved, so the undo stack stays empty.
    EXPECT_FALSE(document->undoManager()->canUndo()) << "a press that never moved registered something";
}

TEST(VivuLayerUIController, ShiftTranslateDragsRunAlongStraightAndDiagonalLines)
{
    auto document = makeCanvasTestDocument(2);
    const struct {
        QPointF drag, expected;
    } cases[] = {{{10, 3}, {10, 0}}, {{7, 6}, {6.5, 6.5}}, {{-2, -9}, {0, -9}}};
    for (const auto& c : cases) {
        auto layer = makeCanvasLayer(QRectF(0, 0, 100, 100), true);
        auto control = newControl(layer);
        FakeCanvasOSCHost host;
        host.document = document.get();
        host.snapDistance = 0;
        // The layer must be selected for a press inside its box to move it; its centre starts at
        // the origin, so the centre ends equal to the move.
        host.selectedLayers = {layer};
        dragControl(*control, host, QPointF(40, 40), QPointF(40, 40) + c.drag, kZWEventModifierFlagShift);
        EXPECT_NEAR(trsOf(layer).centerX(), c.expected.x(), 1e-9);
        EXPECT_NEAR(trsOf(layer).centerY(), c.expected.y(), 1e-9);
    }
}

TEST(VivuLayerUIController, ALayerWithoutTransformResizesThroughItsCanvasAndUndoesIt)
{
    auto document = makeCanvasTestDocument(2);
    // Captures the log so the warning about the missing transform node can be checked.
    ZWLogCapture logs;
    // Without a transform, layer and image coordinates coincide: the frame covers x 10 to 110.
    auto layer = makeCanvasLayer(QRectF(10, 10, 100, 50), false);
    auto control = newControl(layer);
    FakeCanvasOSCHost host;
    host.document = document.get();
    // Corner 3 at (110.5, 60.5); 20 pixels right doubles the half-width of 50 to 70: factor 1.4.
    dragControl(*control, host, QPointF(111, 61), QPointF(131, 61));
    auto* source = dynamic_cast<VivuCanvasScriptableNode*>(layer->sourceNode().get());
    // The frame's middle x = 60 stays: half-width 70 gives 60 − 70 = −10 and width 140; the drag
    // was horizontal, so y and height keep their values.
    EXPECT_EQ(source->canvasFrame(), QRectF(-10, 10, 140, 50));
    EXPECT_TRUE(logs.contains(QStringLiteral("layer has no transform node, probably can't resize properly")));
    // Undo and redo swap the whole frame back and forth.
    ASSERT_TRUE(document->undoManager()->undo());
    EXPECT_EQ(source->canvasFrame(), QRectF(10, 10, 100, 50));
    ASSERT_TRUE(document->undoManager()->redo());
    EXPECT_EQ(source->canvasFrame(), QRectF(-10, 10, 140, 50));
}

TEST(VivuLayerUIController, NudgesMoveTheCanvasOfALayerWithoutTransformAndRefuseALayerWithNeither)
{
    auto document = makeCanvasTestDocument(2);
    ZWLogCapture logs;
    FakeCanvasOSCHost host;
    host.document = document.get();
    auto drawn = makeCanvasLayer(QRectF(10, 10, 20, 20), false);
    // Without a transform the nudge moves the canvas origin, (10, 10) to (11, 9), and registers it
    // under the nudge's name.
    newControl(drawn)->translateLayerBy(QPointF(1, -1), host);
    EXPECT_EQ(dynamic_cast<VivuCanvasScriptableNode*>(drawn->sourceNode().get())->canvasOrigin(), QPointF(11, 9));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Nudge Layer"));

    // A layer with neither a source canvas nor a transform: the nudge only logs, and a press is
    // declined even while selected.
    auto bare = VivuLayer::create<VivuLayer>(QStringLiteral("bare"));
    auto control = newControl(bare);
    control->translateLayerBy(QPointF(1, 0), host);
    EXPECT_TRUE(logs.contains(QStringLiteral("** can't nudge trs: ")));
    host.selectedLayers = {bare};
    EXPECT_FALSE(control->interpretClickAtImagePosition(QPointF(0, 0), QStringLiteral("select"), nullptr, host));
}

TEST(VivuLayerUIController, SmallLayersAreGraspableAndLayersUnderAPixelShowNothing)
{
    FakeCanvasOSCHost host;
    host.toolName = QStringLiteral("select");
    // View = 4 × image + 20: the box's −2.5 and 5.5 land at 10 and 42.
    host.setImageToView(4, QPointF(20, 20));
    {
        // 3 × 3: a box of 8 × 8 image pixels, (-2.5, -2.5) to (5.5, 5.5), 32 view pixels from 10 to 42.
        auto layer = makeCanvasLayer(QRectF(0, 0, 3, 3), true);
        auto control = newControl(layer);
        Drawing drawing(80, 80);
        control->renderOSCInSurface(drawing.surface, host);
        // x 26 is midway between 10 and 42, on the top and bottom edges; x 10 and 42 at y 30 are
        // the sides.
        EXPECT_TRUE(isGolden(drawing.at(26, 10))) << describeARGB(drawing.at(26, 10)).toStdString();
        EXPECT_TRUE(isGolden(drawing.at(26, 42)));
        EXPECT_TRUE(isGolden(drawing.at(10, 30)));
        EXPECT_TRUE(isGolden(drawing.at(42, 30)));
        // Four pixels past either edge holds no outline.
        EXPECT_FALSE(isGolden(drawing.at(26, 46)));
        EXPECT_FALSE(isGolden(drawing.at(26, 6)));
        // Another tool: nothing drawn, no areas.
        host.toolName = QStringLiteral("pan");
        Drawing panning(80, 80);
        control->renderOSCInSurface(panning.surface, host);
        EXPECT_FALSE(panning.anything());
        EXPECT_TRUE(control->recreateCursorTrackingAreasAndAddToView(nullptr, host).isEmpty());
        host.toolName = QStringLiteral("select");
    }
    {
        // Half a pixel wide: the control draws nothing, takes no press and makes no areas, though
        // the layer is selected.
        auto layer = makeCanvasLayer(QRectF(0, 0, 0.5, 30), true);
        auto control = newControl(layer);
        host.selectedLayers = {layer};
        Drawing drawing(80, 80);
        control->renderOSCInSurface(drawing.surface, host);
        EXPECT_FALSE(drawing.anything());
        const ZWEvent down = mouseEvent(ZWEventType::LeftMouseDown);
        EXPECT_FALSE(control->interpretClickAtImagePosition(QPointF(0.25, 10), QStringLiteral("select"), &down, host));
        EXPECT_TRUE(control->recreateCursorTrackingAreasAndAddToView(nullptr, host).isEmpty());
    }
}

TEST(VivuLayerUIController, AnElementShowsOutlineAndNameOnlyAndItsControlTakesNoClick)
{
    // An element on a 200 × 200 tiled patch, with a control made for it directly.
    auto patch = std::make_shared<VivuTiledPatch>();
    patch->setCanvasSize(QSizeF(200, 200));
    auto element = VivuLayer::create<VivuCanvasElement>(QStringLiteral("Gallery"));
    patch->addLayer(element);
    auto control = newControl(element);
    ASSERT_FALSE(control->layerContentBoundingBox().isEmpty());
    FakeCanvasOSCHost host;
    host.toolName = QStringLiteral("select");
    host.selectedLayers = {element};
    const QRectF box = control->layerContentBoundingBox();
    // Vertices at whole view pixels: the outline on one pixel row.
    host.setImageToView(1, QPointF(10.5, 40.5));
    Drawing drawing(200, 200);
    control->renderOSCInSurface(drawing.surface, host);
    // The outline in light blue; no near-white handle at the corner; the name above the box.
    double vertices[16];
    ASSERT_TRUE(control->getBoundingBoxVertices(vertices));
    // Vertex 0 in view pixels: image position plus the offset, rounded.
    const int x0 = int(std::lround(vertices[0] + 10.5)), y0 = int(std::lround(vertices[1] + 40.5));
    // A point 20 pixels along the box's top edge from vertex 0.
    const uint32_t edge = drawing.at(x0 + 20, y0);
    ASSERT_GT(box.width(), 30) << "the element's box";
    // Light blue: strong blue with red between 130 and 175, unlike the golden outline of a layer.
    EXPECT_TRUE(qBlue(edge) > 230 && qRed(edge) > 130 && qRed(edge) < 175) << describeARGB(edge).toStdString();
    // No corner handle: near-white on both sides of the vertex would mean a handle was drawn.
    EXPECT_FALSE(isNearWhite(drawing.at(x0 - 2, y0 - 2)) && isNearWhite(drawing.at(x0 + 2, y0 + 2)));
    const auto rows = drawing.rowsDrawn();
    // Something is drawn more than 5 rows above the box's top edge, where the name goes.
    EXPECT_LT(rows.first, y0 - 5) << "no name label above the box";
    const ZWEvent down = mouseEvent(ZWEventType::LeftMouseDown);
    // The element's control declines even a press in the middle of its box.
    EXPECT_FALSE(control->interpretClickAtImagePosition(box.center(), QStringLiteral("select"), &down, host));
}

TEST(VivuLayerUIController, HandleAreasCoverTheDrawnHandlesAtRatioTwo)
{
    FakeCanvasOSCHost host;
    host.toolName = QStringLiteral("select");
    host.backingScale = 2;
    // Backing scale and image-to-view ratio of 2, with no offset.
    host.setImageToView(2, QPointF(0, 0));
    auto layer = makeCanvasLayer(QRectF(0, 0, 40, 30), true);
    trsOf(layer).setCenterPoint(QPointF(20, 20));
    auto control = newControl(layer);
    // Areas are made even when no view is given.
    const QVariantList areas = control->recreateCursorTrackingAreasAndAddToView(nullptr, host);
    ASSERT_EQ(areas.size(), 5);
    double vertices[16];
    ASSERT_TRUE(control->getBoundingBoxVertices(vertices));
    QList<int> handles;
    for (int i = 0; i < 5; ++i) {
        const auto area = areas[i].value<std::shared_ptr<ZWTrackingArea>>();
        // Each area's user info names its handle and points back to this control as its delegate.
        handles.append(area->userInfo().value(QStringLiteral("dragHandle")).toInt());
        EXPECT_EQ(ZWObjectFromVariant<VivuLayerUIController>(area->userInfo().value(QStringLiteral("delegate"))), control);
        // The fifth area is the anchor's, which has no box vertex to compare with.
        if (i == 4)
            break;
        // The drawn handle: 2.5 view points each side of the vertex (view points = image pixels here).
        const QRectF drawn(vertices[4 * i] - 2.5, vertices[4 * i + 1] - 2.5, 5, 5);
        EXPECT_TRUE(area->rect().contains(drawn)) << i;
        // Each area is 6 wide, one more than the drawn handle's 5.
        EXPECT_EQ(area->rect().width(), 6);
    }
    // Corners 0 to 3 and the anchor as 5; no area carries 4.
    EXPECT_EQ(handles, QList<int>({0, 1, 2, 3, 5}));
}

TEST(VivuLayerUIController, LabelCachesKeepToTheirBoundsAndFollowTheBackingScale)
{
    FakeCanvasOSCHost host;
    auto layer = makeCanvasLayer(QRectF(0, 0, 40, 30), true);
    trsOf(layer).setCenterPoint(QPointF(60, 60));
    auto control = newControl(layer);
    double vertices[16];
    ASSERT_TRUE(control->getBoundingBoxVertices(vertices));
    // Six distinct names fill the cache with one bitmap each.
    for (int i = 1; i <= 6; ++i) {
        Drawing drawing(200, 200);
        control->drawLayerHeader(QStringLiteral("Layer %1").arg(i), QStringLiteral("Picture"), vertices, drawing.surface, host);
        EXPECT_EQ(control->labelBitmapCount(), i);
    }
    Drawing seventh(200, 200);
    control->drawLayerHeader(QStringLiteral("Layer 7"), QStringLiteral("Picture"), vertices, seventh.surface, host);
    // A seventh name leaves a single bitmap in the cache, and its label is still drawn.
    EXPECT_EQ(control->labelBitmapCount(), 1);
    EXPECT_TRUE(seventh.anything());

    // The same name at ratio 1 and then 2: drawn anew, twice as tall.
    auto element = newControl(makeCanvasLayer(QRectF(0, 0, 40, 30), true));
    Drawing one(300, 300), two(300, 300);
    // A 40 × 30 box with corners from (100, 100) to (140, 130), four numbers per vertex.
    double at[16] = {100, 100, 0, 1, 140, 100, 0, 1, 140, 130, 0, 1, 100, 130, 0, 1};
    element->_drawElementHeader(QStringLiteral("Gallery"), at, one.surface, host);
    host.backingScale = 2;
    element->_drawElementHeader(QStringLiteral("Gallery"), at, two.surface, host);
    // The same name at another backing scale is a second bitmap, not a reuse of the first.
    EXPECT_EQ(element->labelBitmapCount(), 2);
    const auto rowsOne = one.rowsDrawn(), rowsTwo = two.rowsDrawn();
    // The label must have been drawn at ratio 1 for the heights to compare.
    ASSERT_GE(rowsOne.first, 0);
    const int tallOne = rowsOne.second - rowsOne.first, tallTwo = rowsTwo.second - rowsTwo.first;
    // More than 1.5 times as many rows: the ratio-2 bitmap is drawn at its own size, not the first
    // one scaled.
    EXPECT_GT(tallTwo, tallOne * 3 / 2) << tallOne << " then " << tallTwo;
}
