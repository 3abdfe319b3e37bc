// The shape control as a designer uses it: inside a white element open for editing, a shape layer
// selected on the canvas and drawn on with QTest mouse events; the model, what the view shows (grab) and
// the undo stack are checked. Cases about the control's own arithmetic (picking colours, brush samples,
// point edits, whole-shape undo records) drive it against a scripted canvas. Expected points, colours
// and counts are worked out by hand from the drawing and editing rules.

#include "CanvasTestHarness.h"
#include "EditorSmallProject.h"
#include "FakeCanvasOSCHost.h"
#include "QBTCanvasVendrilView.h"
#include "QBTDocument.h"
#include "QBTEditorTypes.h"
#include "QBTGraphicClip.h"
#include "QBTMenuFragment.h"
#include "RecordingInspectorDelegate.h"
#include "EditorUserActions.h"
#include "VivuColorPicker.h"
#include "VivuLayerTransformNode.h"
#include "VivuLayerUIController_Shapes.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapeLayerInspector.h"
#include "VivuShapesNode.h"
#include "ZWBatchPrompter.h"
#include "ZWEvent.h"
#include "ZWLog.h"
#include "ZWNotification.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWRunLoop.h"
#include "ZWStyledOval.h"
#include "ZWStyledRect.h"
#include "ZWSystemInfo.h"
#include "ZWTrackingArea.h"
#include "ZWCursor.h"
#include "ZWUndoManager.h"

#include <QCheckBox>
#include <QImage>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

bool near(uint32_t argb, int r, int g, int b)
{
    return std::abs(qRed(argb) - r) <= 2 && std::abs(qGreen(argb) - g) <= 2 && std::abs(qBlue(argb) - b) <= 2;
}

ZWStyledShapePtr polygon(const QList<QPointF>& points, bool closed)
{
    auto shape = std::make_shared<ZWStyledShape>();
    for (qsizetype i = 1; i < points.size(); ++i)
        shape->insertContinuousSegment(ZWCurveSegmentMake(ZWCurveList::SegmentStraight, points[i - 1], points[i]),
                                       shape->numberOfSegments());
    if (closed)
        shape->close();
    return shape;
}

ZWStyledShapePtr square(double x, double y, double side)
{
    return polygon({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true);
}

QList<QPointF> handlesOf(const ZWStyledShape& shape)
{
    QList<QPointF> points(shape.numberOfHandles());
    shape.getHandlePointsInArray(points.data(), points.size());
    return points;
}

// The canvas at 100 %, image origin at the view's, a white element (0, 0, 300, 200) open for editing
// with an empty shape layer in it, selected; the document's undo manager empty.
class ShapeCanvas {
public:
    CanvasTestHarness harness;
    std::shared_ptr<QBTGraphicClip> element;
    std::shared_ptr<VivuShapeLayer> layer;
    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope{prompter};

    ShapeCanvas()
    {
        QBTEditorRegisterTypes();
        element = addColourBlock(harness.screen(), QStringLiteral("board"), QRectF(0, 0, 300, 200),
                                 ZWColor::colorWithWhite(1, 1));
        harness.layOutAndNotify();
        QBTDocument& document = harness.document();
        document.setClipInFocus(element.get());
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(&document));
        while (ZWReferenceTimeGetCurrent() <= canvas().drawingBlockedUntilT())
            ZWRunLoop::runFor(0.02);
        CanvasTestHarness::runEventLoop();
        layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
        element->subpatch()->addLayer(layer);
        element->sublayersWereUpdated();
        canvas().colorPicker()->setForegroundColor(QColor(0, 0, 255));
        show();
        canvas()._notifyOfSelection({layer});
        CanvasTestHarness::runEventLoop();
        undo().removeAllActions();
    }

    QBTCanvasViewController& canvas() { return harness.canvas(); }
    QWidget* view() { return harness.canvas().vendrilView(); }
    ZWUndoManager& undo() { return *harness.document().undoManager(); }
    VivuLayerUIController_Shapes& control()
    {
        return *std::dynamic_pointer_cast<VivuLayerUIController_Shapes>(layer->layerUIController());
    }
    QList<ZWStyledShapePtr> shapes() { return layer->shapesNode()->shapes(); }
    void show()
    {
        canvas()._setZoomIncrementFromNonMouse(0);
        canvas().setPan(QPointF(0, 0));
        canvas().renderNow(canvas().vendrilView());
    }
    QImage drawAndGrab()
    {
        CanvasTestHarness::runEventLoop();
        canvas().renderNow(canvas().vendrilView());
        canvas().vendrilView()->drawNow();
        return EditorGrab(view());
    }
    void clickWithTool(const QString& tool, QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        canvas().setActiveToolName(tool);
        EditorInput::click(view(), at, Qt::LeftButton, modifiers);
    }
    QStringList alerts() const
    {
        QStringList found;
        for (const ZWBatchPrompter::Record& record : prompter->records())
            if (record.kind == ZWBatchPrompter::Record::Kind::Alert)
                found.append(record.alert.messageText);
        return found;
    }
};

TEST(VivuLayerUIController_Shapes, TheShapeLayersControlIsTheShapeControl)
{
    ShapeCanvas f;
    auto& control = f.control();
    EXPECT_EQ(control.classInfo().name(), QStringLiteral("VivuLayerUIController_Shapes"));
    EXPECT_EQ(control.selectedShapeIndex(), std::nullopt);
    EXPECT_EQ(control.selectedTool(), kVivuShapeToolNone);
    EXPECT_TRUE(control.newShapeVariesBrushStrokeWidth());
    EXPECT_DOUBLE_EQ(control.newShapeStrokeWidth(), 1.0);
}

// A drag of a pixel makes nothing and says so; a longer one makes the rectangle. The first shape of the
// empty layer moves the layer's centre to the shape's middle and shows where it was drawn; undo takes it away.
TEST(VivuLayerUIController_Shapes, TheRectangleToolDrawsAShapeWhereItIsDraggedOnceItMovesFarEnough)
{
    ShapeCanvas f;
    f.canvas().setActiveToolName(kVivuToolID_DrawRect);
    // The tool settings' "Fixed shape" off: the rectangle arrives as a plain shape.
    QCheckBox* fixed = nullptr;
    for (QCheckBox* box : f.canvas().toolSettingsView()->findChildren<QCheckBox*>())
        fixed = box->text() == QStringLiteral("Fixed shape") ? box : fixed;
    ASSERT_TRUE(fixed);
    fixed->setChecked(false);
    EditorInput::drag(f.view(), QPointF(40, 40), QPointF(41, 41), 2);
    CanvasTestHarness::runEventLoop();
    EXPECT_TRUE(f.shapes().isEmpty());
    EXPECT_EQ(f.alerts(), QStringList{QStringLiteral("No shape was created.")});
    EXPECT_FALSE(f.undo().canUndo());

    const QImage before = f.drawAndGrab();
    EditorInput::drag(f.view(), QPointF(40, 40), QPointF(120, 100), 4);
    CanvasTestHarness::runEventLoop();
    ASSERT_EQ(f.shapes().size(), 1);
    const ZWStyledShapePtr drawn = f.shapes().first();
    EXPECT_EQ(drawn->classInfo().name(), QStringLiteral("ZWStyledShape")) << "a plain, point-editable shape";
    EXPECT_TRUE(drawn->allowsPointLevelModification());
    EXPECT_EQ(drawn->numberOfHandles(), 4);
    EXPECT_EQ(f.control().selectedShapeIndex(), 0);
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Create Shape"));
    // The layer's centre is the middle of the drawn rectangle: the shape sits around the layer's origin.
    const QRectF bounds = VivuShapesNode::boundsForCurveList(drawn.get());
    EXPECT_NEAR(bounds.center().x(), 0, 1);
    EXPECT_NEAR(bounds.center().y(), 0, 1);
    const QImage shown = f.drawAndGrab();
    EXPECT_TRUE(near(shown.pixel(80, 70), 0, 0, 255)) << std::hex << shown.pixel(80, 70);
    EXPECT_TRUE(near(shown.pixel(60, 55), 0, 0, 255));
    EXPECT_TRUE(near(shown.pixel(30, 30), 255, 255, 255)) << "nothing outside the rectangle";
    EXPECT_TRUE(near(shown.pixel(130, 110), 255, 255, 255));

    ASSERT_TRUE(f.undo().undo());
    EXPECT_TRUE(f.shapes().isEmpty());
    EXPECT_TRUE(near(f.drawAndGrab().pixel(80, 70), 255, 255, 255));
    ASSERT_TRUE(f.undo().redo());
    ASSERT_EQ(f.shapes().size(), 1);
    EXPECT_EQ(f.shapes().first(), drawn);
    (void)before;
}

TEST(VivuLayerUIController_Shapes, AFixedRectangleStaysARectangleAndAnOvalStaysAnOval)
{
    for (const auto& [tool, fixed, className] :
         {std::tuple{kVivuToolID_DrawRect, true, "ZWStyledRect"}, std::tuple{kVivuToolID_DrawOval, false, "ZWStyledOval"},
          std::tuple{kVivuToolID_DrawLine, false, "ZWStyledShape"}}) {
        SCOPED_TRACE(tool.toStdString());
        ShapeCanvas f;
        FakeCanvasOSCHost host;
        host.viewSize = QSizeF(400, 300);
        host.toolName = tool;
        f.control().setUndoManager(&f.undo());
        f.control().setCreatesFixedShapeForNewShape(fixed);
        ZWEvent press(ZWEventType::LeftMouseDown);
        press.setClickCount(1);
        ASSERT_TRUE(f.control().interpretClickAtImagePosition(QPointF(40, 40), tool, &press, host));
        f.control().mouseDraggedAtImagePosition(QPointF(41.5, 38.5), &press, host);
        EXPECT_FALSE(f.control().editShape()) << "1.5 pixels is not yet a shape";
        f.control().mouseDraggedAtImagePosition(QPointF(41.6, 40), &press, host);
        EXPECT_TRUE(f.control().editShape()) << "1.6 pixels is";
        f.control().mouseDraggedAtImagePosition(QPointF(80, 70), &press, host);
        f.control().mouseUpAtImagePosition(QPointF(80, 70), &press, host);
        ASSERT_EQ(f.shapes().size(), 1);
        EXPECT_EQ(f.shapes().first()->classInfo().name(), QString::fromLatin1(className));
    }
}

// Three clicks and a click within 3.9 view pixels of the start close the shape; undo takes it away and
// redo puts it back at its index.
TEST(VivuLayerUIController_Shapes, ThePenClicksPointsAndClosesTheShapeNearItsStart)
{
    ShapeCanvas f;
    f.clickWithTool(kVivuToolID_DrawShape, QPointF(40, 40));
    f.clickWithTool(kVivuToolID_DrawShape, QPointF(140, 40));
    f.clickWithTool(kVivuToolID_DrawShape, QPointF(140, 120));
    EXPECT_TRUE(f.shapes().isEmpty()) << "still being drawn";
    ASSERT_TRUE(f.control().editShape());
    EXPECT_EQ(f.control().editShape()->numberOfSegments(), 2);
    int finished = 0;
    const ZWNotificationToken observation = ZWNotificationCenter::defaultCenter().observe(
        kVivuShapeOSCDrawingFinishedNotification, ZWObjectRef(&f.control()), [&](const ZWNotification&) { ++finished; });
    f.clickWithTool(kVivuToolID_DrawShape, QPointF(42, 42));
    CanvasTestHarness::runEventLoop();
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(f.shapes().size(), 1);
    const ZWStyledShapePtr shape = f.shapes().first();
    EXPECT_TRUE(shape->isClosed());
    EXPECT_EQ(shape->numberOfSegments(), 2);
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Create Shape"));
    // Inside the triangle (40,40) (140,40) (140,120): the fill; the outline is drawn over its edges.
    const QImage shown = f.drawAndGrab();
    EXPECT_TRUE(near(shown.pixel(120, 60), 0, 0, 255)) << std::hex << shown.pixel(120, 60);
    EXPECT_TRUE(near(shown.pixel(60, 100), 255, 255, 255));

    ASSERT_TRUE(f.undo().undo());
    EXPECT_TRUE(f.shapes().isEmpty());
    EXPECT_TRUE(near(f.drawAndGrab().pixel(120, 60), 255, 255, 255));
    ASSERT_TRUE(f.undo().redo());
    ASSERT_EQ(f.shapes().size(), 1);
    EXPECT_EQ(f.shapes().first(), shape);
}

// The select tool's double click enters point editing; the inspector's style controls then reach the
// shape the canvas picked, through the real control.
TEST(VivuLayerUIController_Shapes, PointEditingPicksAShapeWhoseStyleTheInspectorEdits)
{
    ShapeCanvas f;
    f.layer->shapesNode()->setShapes({square(-60, -40, 50), square(0, 0, 50)});
    f.layer->shapesNode()->shapesWereUpdated();
    auto* trs = dynamic_cast<VivuLayerTransformNode*>(f.layer->transformNode().get());
    trs->setAnchorPoint(QPointF(0, 0));
    trs->setCenterPoint(QPointF(100, 100));
    f.show();
    int entered = 0;
    const ZWNotificationToken enter = ZWNotificationCenter::defaultCenter().observe(
        kVivuLayerUIControllerDidEnterSubobjectSelectionNotification, ZWObjectRef(&f.control()),
        [&](const ZWNotification&) { ++entered; });
    f.canvas().setActiveToolName(QStringLiteral("select"));
    EditorInput::clicks(f.view(), QPointF(120, 120), 2);
    CanvasTestHarness::runEventLoop();
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(f.control().isInSubobjectSelection());
    // Point editing makes room above the canvas view; the image goes back to the view's origin. A later
    // single click picks the square under it (image (140, 140) is layer (40, 40): the second).
    f.show();
    EditorInput::click(f.view(), QPointF(140, 140));
    CanvasTestHarness::runEventLoop();
    ASSERT_EQ(f.control().selectedShapeIndex(), 1);
    EXPECT_EQ(f.control().selectedPoints(), (std::set<qint64>{0, 1, 2, 3}));

    // The point tools' area over the layer sets the crosshair over a handle (layer (0, 0) is view
    // (100, 100)) and the arrow elsewhere.
    QBTCanvasVendrilView& view = *f.canvas().vendrilView();
    const QVariantList areas = f.control().recreateCursorTrackingAreasAndAddToView(&view, f.canvas());
    ASSERT_EQ(areas.size(), 1);
    const auto area = areas[0].value<std::shared_ptr<ZWTrackingArea>>();
    EXPECT_TRUE(area->userInfo().value(QStringLiteral("isShapeSelectROD")).toBool());
    EXPECT_TRUE(area->rect().contains(QPointF(100, 100)));
    ZWEvent moved(ZWEventType::MouseMoved);
    moved.setGlobalLocation(view.mapToGlobal(QPointF(100, 100)));
    f.control().mouseMoved(moved);
    EXPECT_EQ(view.cursorStack().current(), ZWCursor::crosshairCursor());
    moved.setGlobalLocation(view.mapToGlobal(QPointF(125, 125)));
    f.control().mouseMoved(moved);
    EXPECT_EQ(view.cursorStack().current(), ZWCursor::arrowCursor());
    view.removeTrackingArea(area);

    // The shapes panel on the same document edits the shape the canvas picked, and its own choice of a
    // row reaches the canvas's control without the control announcing it again.
    RecordingInspectorDelegate host{&f.harness.document()};
    VivuShapeLayerInspector inspector;
    inspector.setDelegate(&host);
    inspector.setVisible(true);
    EditorTestWindow window(inspector.view(), inspector.view()->size());
    inspector.inspectObject(f.layer.get());
    EditorSettle();
    const ZWStyledShapePtr picked = f.shapes().at(1);
    EditorUser::typeText(inspector.strokeWidthField(), QStringLiteral("4"));
    EditorSettle();
    EXPECT_EQ(f.shapes().at(1)->strokeWidth(), 4);
    EXPECT_EQ(f.shapes().at(0)->strokeWidth(), 1);
    EXPECT_EQ(picked->strokeWidth(), 1) << "the old shape stays for undo";
    ASSERT_TRUE(f.undo().undo());
    EXPECT_EQ(f.shapes().at(1)->strokeWidth(), 1);

    // A scrub drag of the width is one step however many increments it passes.
    inspector.strokeWidthField()->clearFocus();
    EditorSettle();
    EditorUser::dragScrubField(inspector.strokeWidthField(), 6, 3);
    EditorSettle();
    const double scrubbed = f.shapes().at(1)->strokeWidth();
    EXPECT_GT(scrubbed, 1);
    EXPECT_EQ(inspector.strokeWidthField()->doubleValue(), scrubbed);
    EXPECT_EQ(f.undo().groupingLevel(), 0);
    ASSERT_TRUE(f.undo().undo());
    EXPECT_EQ(f.shapes().at(1)->strokeWidth(), 1) << "the whole drag undone at once";
    EXPECT_EQ(f.shapes().at(1), picked);
    ASSERT_TRUE(f.undo().redo());
    EXPECT_EQ(f.shapes().at(1)->strokeWidth(), scrubbed);

    int fromControl = 0;
    const ZWNotificationToken posted = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentSubObjectSelectionDidChangeNotification, {}, [&](const ZWNotification& n) {
            fromControl += n.userInfo().value(QStringLiteral("sender")).value<ZWObjectRef>().identity() ==
                           ZWObjectRef(&f.control()).identity();
        });
    f.control().setSelectedShapeIndexesFromInspector({0});
    EXPECT_EQ(f.control().selectedShapeIndex(), 0);
    f.control().setSelectedShapeIndexesFromInspector({0, 1});
    EXPECT_EQ(f.control().selectedShapeIndex(), std::nullopt);
    EXPECT_EQ(fromControl, 0);

    // The duplicate command goes to the shape control: a copy 20 units along, undone at once.
    f.control().setSelectedShapeIndexesFromInspector({1});
    f.view()->setFocus();
    EXPECT_TRUE(f.canvas().handleAction(QStringLiteral("duplicateSelected:"), nullptr, f.view()->window()));
    ASSERT_EQ(f.shapes().size(), 3);
    EXPECT_EQ(handlesOf(*f.shapes().at(2)).first(), QPointF(20, 20));
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Duplicate Selected Shape(s)"));
    ASSERT_TRUE(f.undo().undo());
    EXPECT_EQ(f.shapes().size(), 2);
}


// A shape layer with an identity transform (layer units are image pixels) and its control, driven by a
// scripted canvas of 400 × 300 view pixels at 100 %, with an undo manager of its own.
class ScriptedShapes {
public:
    std::shared_ptr<VivuShapeLayer> layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
    std::shared_ptr<VivuLayerUIController_Shapes> control = std::make_shared<VivuLayerUIController_Shapes>();
    FakeCanvasOSCHost host;
    ZWUndoManager undo;
    ZWLogCapture logs;

    explicit ScriptedShapes(const QList<ZWStyledShapePtr>& shapes = {}, double zoom = 1.0)
    {
        // Outside a patch the layer has no transform node of its own yet.
        if (!layer->transformNode())
            layer->_setOwnedNode(std::make_shared<VivuLayerTransformNode>(QStringLiteral("trs")), kVivuLayerNodeRole_Transform);
        auto* trs = dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get());
        trs->setAnchorPoint(QPointF(0, 0));
        trs->setCenterPoint(QPointF(0, 0));
        layer->shapesNode()->setShapes(shapes);
        control->setRepresentedObject(std::static_pointer_cast<ZWObject>(layer));
        control->setUndoManager(&undo);
        host.viewSize = QSizeF(400, 300);
        host.imageSize = QSizeF(400, 300);
        host.setImageToView(zoom, QPointF(0, 0));
    }
    ~ScriptedShapes() { undo.removeAllActions(); }
    QList<ZWStyledShapePtr> shapes() const { return layer->shapesNode()->shapes(); }
    ZWEvent event(int clicks = 1, quint64 flags = 0) const
    {
        ZWEvent e(ZWEventType::LeftMouseDown);
        e.setClickCount(clicks);
        e.setModifierFlags(flags);
        return e;
    }
    bool press(const QString& tool, QPointF at, int clicks = 1, quint64 flags = 0)
    {
        host.toolName = tool;
        host.clicks = clicks;
        const ZWEvent e = event(clicks, flags);
        return control->interpretClickAtImagePosition(at, tool, &e, host);
    }
    void dragTo(QPointF at)
    {
        const ZWEvent e = event();
        control->mouseDraggedAtImagePosition(at, &e, host);
    }
    void release(QPointF at, int clicks = 1)
    {
        const ZWEvent e = event(clicks);
        control->mouseUpAtImagePosition(at, &e, host);
    }
    // Selects shape `index` with every point, as point editing does after a pick.
    void selectAll(qint64 index)
    {
        control->setSelectedShapeIndexesFromInspector({index});
        control->_setToolID(QStringLiteral("shapeComponentSelect"));
        control->selectAllPointsAction(nullptr);
    }
};

TEST(VivuLayerUIController_ShapesPicking, IndexColoursCodeTheIndexPlusOneLowByteInRed)
{
    const struct {
        qint64 index;
        int r, g, b;
    } cases[] = {{0, 1, 0, 0}, {254, 255, 0, 0}, {255, 0, 1, 0}, {65535, 0, 0, 1}, {16777214, 255, 255, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const KMRGBA colour = oscObjectSelectionMap_pixelRGBAForShapeIndex(c.index);
        EXPECT_DOUBLE_EQ(colour.r * 255, c.r);
        EXPECT_DOUBLE_EQ(colour.g * 255, c.g);
        EXPECT_DOUBLE_EQ(colour.b * 255, c.b);
        EXPECT_DOUBLE_EQ(colour.a, 1.0);
        const uint8_t pixel[4] = {uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), 255};
        EXPECT_EQ(oscObjectSelectionMap_shapeIndexForPixel_BGRA(pixel, 4, 0, 0), c.index);
    }
    EXPECT_EQ(oscObjectSelectionMap_pixelRGBAForShapeIndex(kVivuShapeNotFound).a, 0.0);
    for (const uint8_t alpha : {uint8_t(0), uint8_t(255)}) {
        const uint8_t black[4] = {0, 0, 0, alpha};
        EXPECT_EQ(oscObjectSelectionMap_shapeIndexForPixel_BGRA(black, 4, 0, 0), kVivuShapeNotFound);
    }
}

TEST(VivuLayerUIController_ShapesPicking, TheLaterOfOverlappingShapesAndStrokesWithinTheirLinesArePicked)
{
    auto stroke = polygon({{20, 200}, {200, 200}}, false);
    ZWStyledVertexInfo weight;
    weight.flags = kZWStyledVertexInfoPresent | kZWStyledVertexHasStrokeWeight;
    weight.strokeWeight = 1;
    stroke->setVertexInfo(weight, 0);
    auto line = polygon({{20, 250}, {200, 250}}, false);
    line->setStrokeWidth(2);
    ScriptedShapes s({square(10, 10, 100), square(60, 60, 100), stroke, line});
    const struct {
        QPointF at;
        qint64 picked;
    } cases[] = {{{30, 30}, 0},   {{80, 80}, 1},   {{140, 140}, 1}, {{300, 30}, kVivuShapeNotFound},
                 {{100, 202}, 2}, {{100, 206}, kVivuShapeNotFound}, {{100, 250.5}, 3}, {{100, 253}, kVivuShapeNotFound},
                 {{-5, 30}, kVivuShapeNotFound}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.at.x()).arg(c.at.y()).toStdString());
        EXPECT_EQ(s.control->_pickFilledShapeIndexAtImagePosition(c.at, s.host, true), c.picked);
        EXPECT_EQ(s.control->_pickFilledShapeIndexAtImagePosition(c.at, s.host, false), c.picked);
    }
    // At backing scale 2 the view's pixels double and the whole view still picks.
    s.host.backingScale = 2;
    s.host.setImageToView(2, QPointF(0, 0));
    EXPECT_EQ(s.control->_pickFilledShapeIndexAtImagePosition(QPointF(140, 140), s.host, false), 1);
    EXPECT_EQ(s.control->_pickFilledShapeIndexAtImagePosition(QPointF(199, 149), s.host, false), kVivuShapeNotFound);

    // Without a canvas, or with a view of no width, nothing is picked and the program goes on.
    s.control->setSelectedShapeIndexesFromInspector({1});
    s.control->_doPickingSelectionAtImagePosition(QPointF(30, 30), nullptr);
    s.host.viewSize = QSizeF(0, 300);
    s.control->_doPickingSelectionAtImagePosition(QPointF(30, 30), &s.host);
    EXPECT_EQ(s.control->selectedShapeIndex(), 1);
    EXPECT_TRUE(s.logs.contains(QStringLiteral("oscController view size w is zero")));
}

TEST(VivuLayerUIController_ShapesPicking, TheSmallPictureFindsWhatTheWholeViewFinds)
{
    QList<ZWStyledShapePtr> shapes;
    QRandomGenerator random(128);
    for (int i = 0; i < 40; ++i) {
        const double x = random.bounded(380), y = random.bounded(280);
        if (i % 3 == 0)
            shapes << polygon({{x, y}, {x + random.bounded(60), y + random.bounded(60) - 30}}, false);
        else
            shapes << polygon({{x, y}, {x + 30 + random.bounded(40), y + 5}, {x + 10, y + 20 + random.bounded(40)}}, true);
    }
    ScriptedShapes s(shapes);
    int hits = 0;
    for (int i = 0; i < 200; ++i) {
        const QPointF at(random.bounded(4000) / 10.0, random.bounded(3000) / 10.0);
        const qint64 full = s.control->_pickFilledShapeIndexAtImagePosition(at, s.host, false);
        EXPECT_EQ(s.control->_pickFilledShapeIndexAtImagePosition(at, s.host, true), full) << at.x() << "," << at.y();
        hits += full != kVivuShapeNotFound;
    }
    EXPECT_GT(hits, 20) << "the points must meet shapes to compare anything";
}

TEST(VivuLayerUIController_ShapesPoints, HandlesAreHitAroundTheirPointsAndSnappingRoundsToPixelCentres)
{
    const auto shape = square(10, 10, 40);
    EXPECT_EQ(VivuLayerUIController_Shapes::_indexOfHandleInShape(shape.get(), QPointF(50, 12), QSizeF(1, 1)), 1);
    EXPECT_EQ(VivuLayerUIController_Shapes::_indexOfHandleInShape(shape.get(), QPointF(18, 18), QSizeF(1, 1)), 0);
    EXPECT_EQ(VivuLayerUIController_Shapes::_indexOfHandleInShape(shape.get(), QPointF(19, 19), QSizeF(1, 1)),
              kVivuShapeNotFound);
    EXPECT_EQ(VivuLayerUIController_Shapes::_indexOfHandleInShape(shape.get(), QPointF(20, 20), QSizeF(2, 2)), 0);
    EXPECT_EQ(snapPoint(2.2, -2.2, 1, 1), QPointF(1.5, -2.5));
    EXPECT_EQ(snapPoint(2.5, -2.5, 1, 1), QPointF(2.5, -3.5)) << "halves away from zero";
}

// Three selected points move by the drag and land on pixel centres below zoom 4, on centres of tenths up
// to zoom 10 and where the mouse put them above; undo of the whole drag gives the mouse-down's shape.
TEST(VivuLayerUIController_ShapesPoints, DraggedPointsMoveTogetherRoundedByTheZoomAndUndoAsOneStep)
{
    const struct {
        double snap;
        double expectX;
    } cases[] = {{1.0, 12.5}, {0.1, 13.25}, {0.0, 13.33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.snap);
        const auto original = polygon({{10, 10}, {50, 10}, {50, 50}, {10, 50}}, false);
        ScriptedShapes s({original});
        s.host.snapDistance = c.snap;
        s.control->setSelectedShapeIndexesFromInspector({0});
        s.control->_setToolID(QStringLiteral("shapeComponentSelect"));
        s.control->setSelectedPoints({0, 1, 2});
        ASSERT_TRUE(s.press(QStringLiteral("shapeComponentSelect"), QPointF(10, 10)));
        s.dragTo(QPointF(11, 11));
        s.dragTo(QPointF(13.33, 13.33));
        s.release(QPointF(13.33, 13.33));
        const QList<QPointF> points = handlesOf(*s.shapes().first());
        EXPECT_NEAR(points[0].x(), c.expectX, 1e-9);
        EXPECT_NEAR(points[1].x(), 50 + c.expectX - 10, 1e-9);
        EXPECT_NEAR(points[2].y(), 50 + c.expectX - 10, 1e-9);
        EXPECT_EQ(points[3], QPointF(10, 50)) << "an unselected point stays";
        EXPECT_EQ(s.undo.groupingLevel(), 0);
        ASSERT_TRUE(s.undo.undo());
        EXPECT_EQ(s.shapes().first(), original);
        EXPECT_FALSE(s.undo.canUndo()) << "one step for the drag";
    }
}

TEST(VivuLayerUIController_ShapesPoints, ClicksOnPointsChooseThemAsTheirCountSays)
{
    ScriptedShapes s({polygon({{10, 10}, {50, 10}, {50, 50}, {10, 50}}, false)});
    s.control->setSelectedShapeIndexesFromInspector({0});
    s.control->setSelectedPoints({0, 1, 2});
    ASSERT_TRUE(s.press(QStringLiteral("shapeComponentSelect"), QPointF(48, 8)));
    s.release(QPointF(48, 8));
    EXPECT_EQ(s.control->selectedPoints(), std::set<qint64>{1}) << "a click without Shift on a selected point";
    ASSERT_TRUE(s.press(QStringLiteral("shapeComponentSelect"), QPointF(48, 48), 2));
    s.release(QPointF(48, 48), 2);
    EXPECT_EQ(s.control->selectedPoints(), (std::set<qint64>{0, 1, 2, 3}));
}

TEST(VivuLayerUIController_ShapesPoints, ConvertSubdivideAndDeleteEditTheSelectedShape)
{
    // The convert segments: in and out types of the segments around point 1.
    const struct {
        int segment;
        quint64 in, out;
    } converts[] = {{0, 0, 0}, {1, 6, 6}, {2, 6, 0}, {3, 0, 6}};
    for (const auto& c : converts) {
        SCOPED_TRACE(c.segment);
        ScriptedShapes s({polygon({{10, 10}, {50, 10}, {50, 50}, {10, 50}}, false)});
        s.control->setSelectedShapeIndexesFromInspector({0});
        s.control->setSelectedPoints({1});
        s.control->convertSelectedPointsWithSegment(c.segment);
        const ZWStyledShapePtr shape = s.shapes().first();
        EXPECT_EQ(shape->segmentAtIndex(0).type, c.in);
        EXPECT_EQ(shape->segmentAtIndex(1).type, c.out);
        EXPECT_EQ(shape->segmentAtIndex(2).type, 0u);
        EXPECT_EQ(s.undo.undoActionName(), QStringLiteral("Convert Shape Points"));
    }

    ScriptedShapes s({polygon({{10, 10}, {50, 10}, {50, 50}, {10, 50}}, false)});
    const ZWStyledShapePtr original = s.shapes().first();
    s.control->setSelectedShapeIndexesFromInspector({0});
    s.control->setSelectedPoints({1});
    s.control->subdivideSelectedPointsAction(nullptr);
    ASSERT_EQ(s.shapes().first()->numberOfHandles(), 5);
    const QList<QPointF> cut = handlesOf(*s.shapes().first());
    EXPECT_EQ(cut, (QList<QPointF>{{10, 10}, {40, 10}, {50, 20}, {50, 50}, {10, 50}}));
    EXPECT_EQ(s.control->selectedPoints(), std::set<qint64>{2});
    ASSERT_TRUE(s.undo.undo());
    EXPECT_EQ(s.shapes().first(), original);
    EXPECT_EQ(s.control->selectedPoints(), std::set<qint64>{1});

    // Point 0 of an open shape has no closing segment to cut: nothing changes, nothing is registered.
    s.control->setSelectedPoints({0});
    s.control->subdivideSelectedPointsAction(nullptr);
    EXPECT_EQ(s.shapes().first(), original);
    EXPECT_FALSE(s.undo.canUndo());

    // Deleting needs three segments.
    s.control->setSelectedPoints({1});
    s.control->deleteSelectedPointsAction(nullptr);
    EXPECT_EQ(handlesOf(*s.shapes().first()), (QList<QPointF>{{10, 10}, {50, 50}, {10, 50}}));
    s.control->deleteSelectedPointsAction(nullptr);
    EXPECT_EQ(s.shapes().first()->numberOfSegments(), 2) << "two segments are kept";
}

TEST(VivuLayerUIController_ShapesPoints, ThePointMenuOffersWhatFitsWhereItIsOpened)
{
    ScriptedShapes s({polygon({{10, 10}, {50, 10}, {50, 50}}, false)});
    s.selectAll(0);
    const ZWEvent e = s.event();
    EXPECT_TRUE(s.control->interpretRightClickAtImagePosition(QPointF(48, 8), &e, s.host));
    EXPECT_EQ(s.control->lastPointMenuItems(),
              (QStringList{QStringLiteral("Subdivide point"), QStringLiteral("Delete point"), QStringLiteral("Convert point")}));
    EXPECT_EQ(s.control->selectedPoints(), std::set<qint64>{1});
    EXPECT_TRUE(s.control->interpretRightClickAtImagePosition(QPointF(200, 200), &e, s.host));
    EXPECT_EQ(s.control->lastPointMenuItems(),
              (QStringList{QStringLiteral("Subdivide selected points"), QStringLiteral("Convert selected points")}));
    EXPECT_TRUE(s.host.operations.contains(QStringLiteral("popUpMenu")));
}

TEST(VivuLayerUIController_ShapesWhole, DuplicateDeleteAndNudgeUndoAndRedoAtTheirIndexes)
{
    ScriptedShapes s({square(10, 10, 20), square(100, 100, 20)});
    const QList<ZWStyledShapePtr> before = s.shapes();
    s.control->setSelectedShapeIndexesFromInspector({0});
    s.control->duplicateSelected(nullptr);
    ASSERT_EQ(s.shapes().size(), 3);
    EXPECT_EQ(handlesOf(*s.shapes().at(2)).first(), QPointF(30, 30));
    EXPECT_EQ(s.control->selectedShapeIndex(), 2);
    ASSERT_TRUE(s.undo.undo());
    EXPECT_EQ(s.shapes(), before);
    ASSERT_TRUE(s.undo.redo());
    ASSERT_EQ(s.shapes().size(), 3);
    const ZWStyledShapePtr copy = s.shapes().at(2);
    s.undo.undo();

    s.control->setSelectedShapeIndexesFromInspector({0});
    EXPECT_TRUE(s.control->handleDeleteSelection());
    EXPECT_EQ(s.shapes(), QList<ZWStyledShapePtr>{before.at(1)});
    EXPECT_EQ(s.undo.undoActionName(), QStringLiteral("Delete Selected Shape"));
    ASSERT_TRUE(s.undo.undo());
    EXPECT_EQ(s.shapes(), before);
    EXPECT_EQ(s.control->selectedShapeIndex(), 0);

    // Every point selected: the shape moves whole; two points: only they move. Each nudge is a step.
    s.selectAll(1);
    EXPECT_TRUE(s.control->handleNudgeBy(QPointF(1, -2)));
    EXPECT_EQ(handlesOf(*s.shapes().at(1)).first(), QPointF(101, 98));
    EXPECT_EQ(s.undo.undoActionName(), QStringLiteral("Nudge Shape"));
    s.control->setSelectedPoints({0, 1});
    s.control->handleNudgeBy(QPointF(0, 5));
    EXPECT_EQ(handlesOf(*s.shapes().at(1)), (QList<QPointF>{{101, 103}, {121, 103}, {121, 118}, {101, 118}}));
    ASSERT_TRUE(s.undo.undo());
    ASSERT_TRUE(s.undo.undo());
    EXPECT_EQ(s.shapes().at(1), before.at(1));
    s.control->setSelectedShapeIndexesFromInspector({});
    EXPECT_FALSE(s.control->handleNudgeBy(QPointF(1, 1)));
    EXPECT_FALSE(s.control->handleDeleteSelection());

    // A record whose index no longer fits is logged and ignored.
    s.control->replaceShapeFromUndo({{QStringLiteral("shapeIndex"), 2}, {QStringLiteral("shape"), ZWVariant(std::static_pointer_cast<ZWObject>(copy))}});
    s.control->deleteShapesFromUndo({{QStringLiteral("shapeIndexes"), QVariantList{2}}});
    EXPECT_EQ(s.shapes(), before);
    EXPECT_TRUE(s.logs.contains(QStringLiteral("invalid index (2, 2)")));
    EXPECT_TRUE(s.logs.contains(QStringLiteral("invalid indexes (last 2, count is 2)")));
}

// The brush drops samples closer than 3.5 view pixels, merges a slow straight stroke into few segments
// (at most 32 in a row), weighs faster samples more, stays finite at every zoom and adds nothing for a
// press without a drag.
TEST(VivuLayerUIController_ShapesBrush, SamplesMergeAndWeighByDistanceAtEveryZoom)
{
    ScriptedShapes s;
    ASSERT_TRUE(s.press(kVivuToolID_DrawBrushStroke, QPointF(10, 10)));
    s.dragTo(QPointF(12, 10));
    EXPECT_EQ(s.control->editShape()->numberOfSegments(), 0) << "2 pixels is under 3.5";
    s.dragTo(QPointF(14, 10));
    ASSERT_EQ(s.control->editShape()->numberOfSegments(), 1);
    EXPECT_DOUBLE_EQ(s.control->editShape()->vertexInfoForIndex(0).strokeWeight, 0.4);
    // One pixel at a time: 15 to 17 are too close, 18 to 49 merge into the segment (32 times), 50 starts
    // a new one, and the rest merge into that.
    for (int x = 15; x <= 60; ++x)
        s.dragTo(QPointF(x, 10));
    EXPECT_EQ(s.control->editShape()->numberOfSegments(), 2);
    s.release(QPointF(60, 10));
    ASSERT_EQ(s.shapes().size(), 1);
    EXPECT_TRUE(s.shapes().first()->hasPerVertexStrokeWeights());

    // A slow sample (5 pixels) weighs less than a fast one (40 pixels).
    ScriptedShapes fast;
    fast.press(kVivuToolID_DrawBrushStroke, QPointF(10, 10));
    fast.dragTo(QPointF(15, 10));
    fast.dragTo(QPointF(15, 55));
    const ZWStyledShapePtr stroke = fast.control->editShape();
    ASSERT_EQ(stroke->numberOfSegments(), 2);
    EXPECT_LT(stroke->vertexInfoForIndex(1).strokeWeight, stroke->vertexInfoForIndex(2).strokeWeight);

    // One view pixel a third of an image pixel: every weight finite.
    ScriptedShapes zoomed({}, 3.0);
    zoomed.press(kVivuToolID_DrawBrushStroke, QPointF(10, 10));
    for (int i = 1; i <= 6; ++i)
        zoomed.dragTo(QPointF(10 + 3 * i, 10 + (i % 2) * 2));
    const ZWStyledShapePtr zoomedStroke = zoomed.control->editShape();
    ASSERT_GE(zoomedStroke->numberOfSegments(), 1);
    for (qint64 i = 0; i <= zoomedStroke->numberOfSegments(); ++i)
        EXPECT_TRUE(std::isfinite(zoomedStroke->vertexInfoForIndex(i).strokeWeight)) << i;

    ScriptedShapes click;
    click.press(kVivuToolID_DrawBrushStroke, QPointF(10, 10));
    click.release(QPointF(10, 10));
    EXPECT_TRUE(click.shapes().isEmpty());
    EXPECT_FALSE(click.undo.canUndo());
}

// The gradient tool fills the first shape whatever is selected; a click with the solid fill registers
// its step too, and undo gives the shape back.
TEST(VivuLayerUIController_ShapesGradient, TheFirstShapeIsFilledAndUndoRestoresIt)
{
    ScriptedShapes s({square(10, 10, 50), square(100, 100, 50)});
    const QList<ZWStyledShapePtr> before = s.shapes();
    s.control->setSelectedShapeIndexesFromInspector({1});
    ASSERT_TRUE(s.press(kVivuToolID_GradientFill, QPointF(10, 10)));
    s.dragTo(QPointF(11, 11));
    s.dragTo(QPointF(60, 10));
    s.release(QPointF(60, 10));
    EXPECT_EQ(s.shapes().first()->fillStyle(), ZWStyledShape::FillGradient);
    EXPECT_EQ(s.shapes().at(1), before.at(1));
    EXPECT_EQ(s.undo.undoActionName(), QStringLiteral("Set Gradient Fill"));
    ASSERT_TRUE(s.undo.undo());
    EXPECT_EQ(s.shapes(), before);

    s.control->setSolidGradientFillForNewShape(true);
    s.control->setGradientStartColorForNewShape(ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
    s.press(kVivuToolID_GradientFill, QPointF(10, 10));
    s.release(QPointF(10, 10));
    EXPECT_EQ(s.shapes().first()->fillStyle(), ZWStyledShape::FillColor);
    EXPECT_EQ(s.shapes().first()->fillColor().rgba_sRGB()[0], 1);
    ASSERT_TRUE(s.undo.canUndo()) << "a click with the solid fill is a step too";
    s.undo.undo();
    EXPECT_EQ(s.shapes(), before);
}

// A double click after one segment leaves an open line drawn in the fill colour (2 wide for a width of
// 0); Option-clicks make smooth points, and a smooth start smooths the closing segment too.
TEST(VivuLayerUIController_ShapesPen, OneSegmentBecomesAVisibleLineAndOptionClicksAreSmooth)
{
    ScriptedShapes line;
    line.control->setFillColorForNewShape(ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
    line.control->setStrokeWidthForNewShape(0);
    line.control->setStrokeStyleForNewShape(0);
    line.press(kVivuToolID_DrawShape, QPointF(10, 10));
    line.press(kVivuToolID_DrawShape, QPointF(60, 10));
    line.press(kVivuToolID_DrawShape, QPointF(60, 10), 2);
    ASSERT_EQ(line.shapes().size(), 1);
    const ZWStyledShapePtr drawn = line.shapes().first();
    EXPECT_FALSE(drawn->isClosed());
    EXPECT_EQ(drawn->numberOfSegments(), 1);
    EXPECT_EQ(drawn->strokeStyle(), ZWStyledShape::StrokeSolid);
    EXPECT_EQ(drawn->strokeColor().rgba_sRGB(), (std::array<double, 4>{1, 0, 0, 1}));
    EXPECT_EQ(drawn->strokeWidth(), 2.0);
    EXPECT_TRUE(line.host.operations.contains(QStringLiteral("popUpHelp")));

    ScriptedShapes smooth;
    smooth.press(kVivuToolID_DrawShape, QPointF(10, 10), 1, kZWEventModifierFlagOption);
    smooth.press(kVivuToolID_DrawShape, QPointF(60, 10));
    smooth.press(kVivuToolID_DrawShape, QPointF(60, 60), 1, kZWEventModifierFlagOption);
    smooth.press(kVivuToolID_DrawShape, QPointF(10, 60), 1, kZWEventModifierFlagOption);
    EXPECT_EQ(smooth.control->editShape()->segmentAtIndex(0).type, ZWCurveList::SegmentStraight);
    smooth.press(kVivuToolID_DrawShape, QPointF(11, 11));
    ASSERT_EQ(smooth.shapes().size(), 1);
    const ZWStyledShapePtr closed = smooth.shapes().first();
    EXPECT_TRUE(closed->isClosed());
    for (qint64 i = 0; i < 3; ++i)
        EXPECT_EQ(closed->segmentAtIndex(i).type, ZWCurveList::SegmentCardinal) << i;
    EXPECT_EQ(closed->closingSegment().type, ZWCurveList::SegmentCardinal);
}

} // namespace
