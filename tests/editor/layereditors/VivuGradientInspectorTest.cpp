/*
 * Checks the gradient inspector panel against a square with a gradient fill on a shape layer, and
 * checks the gradient view on its own. The fixture builds the small project, adds the shape layer
 * to the first screen's tiled patch and shows the panel in its own window, with a recording
 * delegate as host. Each test first calls inspect(), which gives the shape a fresh gradient style
 * and points the panel at it. The test then drives controls with simulated clicks, keys and
 * typing. Results are read back from the shape's current style and from the document's undo
 * manager, whose action names and undo order are part of what is checked.
 */
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTDocument.h"
#include "QBTMenuFragment.h"
#include "RecordingInspectorDelegate.h"
#include "ShapesTestSupport.h"
#include "VivuGradientInspector.h"
#include "VivuGradientView.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWColorHelpers.h"
#include "ZWColorWell.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// One colour stop, either read back or expected. Colours are kept in RGB spec because QColor's
// equality also compares the spec.
struct Stop {
    QColor color;
    double position;
};

// Builds an opaque sRGB colour from 0–255 channels, so rgb(0, 255, 0) gives components (0, 1, 0,
// 1).
ZWColor rgb(int r, int g, int b)
{
    return ZWColor::colorWithRGBA_sRGB(r / 255.0, g / 255.0, b / 255.0, 1);
}

// A gradient of `colors` at `positions` (written out by hand in each case).
ZWGradientPtr gradientOf(const QList<ZWColor>& colors, const QList<double>& positions, qint64 type = ZWGradient::Linear)
{
    // Positions pair with colours by index. The kind defaults to Linear, which is also the kind
    // the number-of-points control leaves behind.
    return std::make_shared<ZWGradient>(colors, positions, type);
}

// Reads stops in index order and converts each colour with toRgb(), so it compares equal to values
// made by q().
QList<Stop> stopsOf(const ZWGradient& gradient)
{
    QList<Stop> stops;
    for (qint64 i = 0; i < gradient.numberOfColorStops(); ++i)
        stops << Stop{ZWQColorFromColor(gradient.colorStopAtIndex(i)).toRgb(), gradient.positionOfColorStopAtIndex(i)};
    return stops;
}

// A count mismatch ends only this helper, through ASSERT_EQ's early return, and the calling test
// goes on. Positions match within 1e-9 because values such as 0.44 come out of floating-point
// arithmetic in the panel.
void expectStops(const ZWGradient& gradient, const QList<Stop>& expected, const std::string& what)
{
    const QList<Stop> stops = stopsOf(gradient);
    ASSERT_EQ(stops.size(), expected.size()) << what;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        EXPECT_EQ(stops[i].color, expected[i].color.toRgb()) << what << " stop " << i;
        EXPECT_NEAR(stops[i].position, expected[i].position, 1e-9) << what << " stop " << i;
    }
}

// Shared colours built once at namespace scope. They are used both to make gradients and, through
// q(), as expected values.
const ZWColor kRed = rgb(255, 0, 0);
const ZWColor kGreen = rgb(0, 255, 0);
const ZWColor kBlue = rgb(0, 0, 255);
const ZWColor kWhite = rgb(255, 255, 255);
const ZWColor kBlack = rgb(0, 0, 0);

// Converts to the RGB QColor form that stopsOf() produces, for comparison against stops and the
// colour well's colour.
QColor q(const ZWColor& color)
{
    return ZWQColorFromColor(color).toRgb();
}

// One square with a gradient fill on a shape layer of the small project's first screen; the panel on
// its own window, answered by a recording host.
class VivuGradientInspectorTest : public ::testing::Test {
protected:
    // The test look is applied once for the whole suite, before any fixture is built.
    static void SetUpTestSuite() { EditorUseTestLook(); }

    void SetUp() override
    {
        // The first screen must be the fragment in editing before tiledPatch() is asked for. The
        // assertion stops SetUp if no patch comes back.
        project.document->setFragmentInEditing(project.first.get());
        patch = project.document->tiledPatch();
        ASSERT_TRUE(patch);
        layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
        patch->addLayer(layer);
        shape = makeSquare(10, 10, 40, kRed);
        // Only the fill style is switched here; the gradient itself comes from inspect(), so each
        // test chooses its own stops.
        shape->setFillStyle(ZWStyledShape::FillGradient);
        layer->shapesNode()->setShapes({shape});
        inspector = std::make_unique<VivuGradientInspector>();
        // The panel reports to the recording host, whose `calls` list the picking test reads.
        inspector->setDelegate(&host);
        inspector->setVisible(true);
        window = std::make_unique<EditorTestWindow>(inspector->view(), inspector->view()->size());
        EditorSettle();
    }
    void TearDown() override
    {
        // The colour panel is a shared object that outlives each test, so it is hidden here in
        // case a test opened it through the colour well. The window is then destroyed before the
        // panel whose view it holds.
        ZWColorWell::sharedColorPanel()->hide();
        window.reset();
        inspector.reset();
    }

    // The shape gets `gradient` from (1, 2) to (3, 4) and the panel shows it as the host would.
    void inspect(const ZWGradientPtr& gradient)
    {
        // A new style is made on every call, so repeated inspect() calls in a loop never see edits
        // from an earlier case.
        auto style = ZWGradientStyle::gradientStyleWithGradient(gradient);
        style->setOriginPoint(QPointF(1, 2));
        style->setEndPoint(QPointF(3, 4));
        shape->setFillGradientStyle(style);
        inspector->inspectObject(shape.get());
        // The container is set after inspectObject() and names the layer's shapes node as the node
        // holding the inspected shape.
        inspector->setProperty("nodeContainingInspectedObject",
                               QVariant::fromValue(ZWObjectRef(layer->shapesNode().get())));
        EditorSettle();
    }
    // Reads through the shape's current style each time, because edits install a new style object;
    // undo is checked to restore the earlier pointer.
    const ZWGradient& gradient() const { return *shape->fillGradientStyle()->gradient(); }
    void clickSegment(ZWSegmentedControl* control, int segment)
    {
        EditorUser::clickSegment(control, segment);
        EditorSettle();
    }
    // The document's undo manager. Tests check its action names, and that a pure selection adds no
    // step.
    ZWUndoManager* undo() const { return project.document->undoManager(); }

    // Declared before `host`, so `project.document` is already built when `host` is initialised
    // from it.
    EditorSmallProject project;
    VivuPatch* patch = nullptr;
    std::shared_ptr<VivuShapeLayer> layer;
    ZWStyledShapePtr shape;
    RecordingInspectorDelegate host{project.document.get()};
    std::unique_ptr<VivuGradientInspector> inspector;
    std::unique_ptr<EditorTestWindow> window;
};

TEST_F(VivuGradientInspectorTest, SevenStopsShowFivePointsAndTheEndPointsSliderIsOff)
{
    // Seven stops at 0, 0.1 … 0.5, 1 are shown as five points, so the number-of-points control
    // sits on segment 3 (points − 2).
    inspect(gradientOf({kRed, kGreen, kBlue, kGreen, kBlue, kGreen, kWhite}, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 1}));
    EXPECT_EQ(inspector->infoText()->text(), QStringLiteral("Showing fill gradient for selected shape"));
    EXPECT_EQ(inspector->numberOfPointsControl()->selectedSegment(), 3);
    ASSERT_EQ(inspector->pointSelector()->segmentCount(), 5);
    EXPECT_EQ(inspector->pointSelector()->labelForSegment(4), QStringLiteral("5"));
    // Start Y of 2 and end X of 3 come from the (1, 2) to (3, 4) points set by inspect().
    EXPECT_EQ(inspector->startYField()->doubleValue(), 2);
    EXPECT_EQ(inspector->endXField()->doubleValue(), 3);
    // Point 0 is the starting stop, whose position is fixed, so the slider is disabled and shows
    // 0.
    EXPECT_FALSE(inspector->positionSlider()->isEnabled()) << "point 0";
    EXPECT_EQ(inspector->positionSlider()->value(), 0);

    clickSegment(inspector->pointSelector(), 2);
    EXPECT_EQ(inspector->selectedPoint(), 2);
    EXPECT_TRUE(inspector->positionSlider()->isEnabled());
    // Point 2 is the stop at 0.2, and a slider value of 200 fits value = position × kSliderSteps.
    EXPECT_EQ(inspector->positionSlider()->value(), 200);
    EXPECT_EQ(inspector->colorWell()->color().toRgb(), q(kBlue));

    // Point 4, the last one shown, is the ending stop (white at 1), so the slider is disabled
    // again and sits at kSliderSteps.
    clickSegment(inspector->pointSelector(), 4);
    EXPECT_FALSE(inspector->positionSlider()->isEnabled());
    EXPECT_EQ(inspector->positionSlider()->value(), VivuGradientInspector::kSliderSteps);
    // Only the selection has changed, so the undo stack is still empty.
    EXPECT_FALSE(undo()->canUndo()) << "choosing a point is no step";
}

// Each case: the gradient shown, the number of points chosen, the stops expected (by hand).
TEST_F(VivuGradientInspectorTest, NumberOfPointsKeepsInnerStopsAndSpreadsNewOnesInTheEndingColor)
{
    // `points` is the count chosen and `expected` is the full stop list after the change.
    struct Case {
        std::string name;
        ZWGradientPtr start;
        int points;
        QList<Stop> expected;
    };
    // Every starting gradient is Radial so the reset to Linear can be seen. For 2 to 4, the new
    // blue stops land at 0.5 and 0.75 before the ending stop at 1. For 5 to 3, only the first
    // inner stop (green at 0.2) survives.
    const QList<Case> cases = {
        {"2 to 4", gradientOf({kRed, kBlue}, {0, 1}, ZWGradient::Radial), 4,
         {{q(kRed), 0}, {q(kBlue), 0.5}, {q(kBlue), 0.75}, {q(kBlue), 1}}},
        // New stops start just past the last inner stop, not at the ending one.
        {"3 to 5", gradientOf({kRed, kGreen, kBlue}, {0, 0.4, 1}, ZWGradient::Radial), 5,
         {{q(kRed), 0}, {q(kGreen), 0.4}, {q(kBlue), 0.44}, {q(kBlue), 0.72}, {q(kBlue), 1}}},
        {"5 to 3", gradientOf({kRed, kGreen, kWhite, kBlack, kBlue}, {0, 0.2, 0.4, 0.6, 1}, ZWGradient::Radial), 3,
         {{q(kRed), 0}, {q(kGreen), 0.2}, {q(kBlue), 1}}},
    };
    for (const Case& c : cases) {
        inspect(c.start);
        const ZWGradientStylePtr before = shape->fillGradientStyle();
        // The segment index is points − 2, so choosing 4 points clicks segment 2.
        clickSegment(inspector->numberOfPointsControl(), c.points - 2);
        expectStops(gradient(), c.expected, c.name);
        EXPECT_EQ(gradient().gradientType(), ZWGradient::Linear) << c.name << ": the kind starts again";
        // Rebuilding the stops keeps the style's end points from inspect().
        EXPECT_EQ(shape->fillGradientStyle()->originPoint(), QPointF(1, 2)) << c.name;
        EXPECT_EQ(inspector->pointSelector()->segmentCount(), c.points) << c.name;
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Gradient Color")) << c.name;
        undo()->undo();
        EditorSettle();
        // Undo must put back the very style object held in `before`, not an equal copy.
        EXPECT_EQ(shape->fillGradientStyle().get(), before.get()) << c.name << ": undo puts the style back";
        // The old gradient still has its original number of stops, so the change did not alter it
        // in place.
        EXPECT_EQ(stopsOf(*before->gradient()).size(), c.start->numberOfColorStops()) << c.name << ": left as it was";
    }
}

TEST_F(VivuGradientInspectorTest, LoweringThePointsMovesTheSelectionToTheLastPointShown)
{
    // Five points with point 4 selected, then 3 points (segment 1): the selection moves to point
    // 2, which is now the ending stop and is blue.
    inspect(gradientOf({kRed, kGreen, kWhite, kBlack, kBlue}, {0, 0.2, 0.4, 0.6, 1}));
    clickSegment(inspector->pointSelector(), 4);
    clickSegment(inspector->numberOfPointsControl(), 1);
    EXPECT_EQ(inspector->selectedPoint(), 2);
    EXPECT_EQ(inspector->pointSelector()->selectedSegment(), 2);
    EXPECT_EQ(inspector->colorWell()->color().toRgb(), q(kBlue));
}

TEST_F(VivuGradientInspectorTest, ReverseColorAndPositionEditsKeepTheKind)
{
    inspect(gradientOf({kRed, kGreen, kBlue}, {0, 0.3, 1}, ZWGradient::Radial));
    // Reverse swaps the colour order and mirrors positions as 1 − p, so green at 0.3 goes to 0.7
    // while the Radial kind is kept.
    EditorInput::click(inspector->reverseButton(), QPointF(5, 5));
    EditorSettle();
    expectStops(gradient(), {{q(kBlue), 0}, {q(kGreen), 0.7}, {q(kRed), 1}}, "reversed");
    EXPECT_EQ(gradient().gradientType(), ZWGradient::Radial);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Reverse Gradient Colors"));

    // Point 0's colour from the colour panel.
    EditorInput::click(inspector->colorWell(), QPointF(5, 5));
    // The colour-well click just before shows the shared colour panel. Setting its current colour
    // then edits the selected point, which is point 0.
    ZWColorWell::sharedColorPanel()->setCurrentColor(q(kWhite));
    EditorSettle();
    expectStops(gradient(), {{q(kWhite), 0}, {q(kGreen), 0.7}, {q(kRed), 1}}, "colour");
    EXPECT_EQ(gradient().gradientType(), ZWGradient::Radial);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Gradient Color"));
    ZWColorWell::sharedColorPanel()->hide();

    // Point 1 (green at 0.7) is selected and the focused slider gets PageDown, which lowers it by
    // its page step. The new position is read back from the slider rather than assumed.
    clickSegment(inspector->pointSelector(), 1);
    inspector->positionSlider()->setFocus();
    QTest::keyClick(inspector->positionSlider(), Qt::Key_PageDown);
    EditorSettle();
    const double moved = double(inspector->positionSlider()->value()) / VivuGradientInspector::kSliderSteps;
    EXPECT_LT(moved, 0.7);
    expectStops(gradient(), {{q(kWhite), 0}, {q(kGreen), moved}, {q(kRed), 1}}, "position");
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Gradient Position"));

    // Every step back in turn.
    for (int i = 0; i < 3; ++i)
        undo()->undo();
    EditorSettle();
    // Three undos together restore the gradient exactly as inspect() gave it, stop for stop.
    expectStops(gradient(), {{q(kRed), 0}, {q(kGreen), 0.3}, {q(kBlue), 1}}, "undone");
}

TEST_F(VivuGradientInspectorTest, TypedEndPointAndKindAreStepsOfTheirOwn)
{
    inspect(gradientOf({kRed, kBlue}, {0, 1}));
    // Typing 80 into end Y changes only the end point, from (3, 4) to (3, 80), as one step named
    // Set Gradient Point.
    EditorUser::typeText(inspector->endYField(), QStringLiteral("80"));
    EditorSettle();
    EXPECT_EQ(shape->fillGradientStyle()->endPoint(), QPointF(3, 80));
    EXPECT_EQ(shape->fillGradientStyle()->originPoint(), QPointF(1, 2));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Gradient Point"));
    // Type segment 1 is Radial. It is a step of its own, so two undos are needed to get back to
    // the starting state.
    clickSegment(inspector->typeControl(), 1);
    EXPECT_EQ(gradient().gradientType(), ZWGradient::Radial);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Gradient Type"));
    undo()->undo();
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(shape->fillGradientStyle()->endPoint(), QPointF(3, 4));
    EXPECT_EQ(gradient().gradientType(), ZWGradient::Linear);
}

// The layer is turned 90° about its centre (100, 50) with its anchor at its origin: a canvas point q is
// the layer point (q.y − 50, 100 − q.x).
TEST_F(VivuGradientInspectorTest, PickingMovesTheOriginLiveInLayerPointsAndIsOneStep)
{
    // The layer's transform node must be a VivuLayerTransformNode; the assertion ends the test
    // otherwise.
    auto* transform = dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get());
    ASSERT_TRUE(transform);
    transform->setAnchorPoint(QPointF(0, 0));
    transform->setCenterPoint(QPointF(100, 50));
    transform->setRotationInDegrees(90);
    inspect(gradientOf({kRed, kBlue}, {0, 1}));
    const ZWGradientStylePtr before = shape->fillGradientStyle();
    // No steps exist yet, so the later canUndo check can prove the pick left exactly one.
    EXPECT_FALSE(undo()->canUndo());

    // Pressing the pick-start button checks it and asks the host to start picking.
    EditorInput::click(inspector->pickStartButton(), QPointF(5, 5));
    EditorSettle();
    EXPECT_TRUE(inspector->pickStartButton()->isChecked());
    EXPECT_TRUE(host.calls.contains(QStringLiteral("startPicking")));

    // Canvas points paired with the layer points expected under the mapping above. For example,
    // (80, 70) gives (70 − 50, 100 − 80) = (20, 20).
    const QList<std::pair<QPointF, QPointF>> drags = {
        {{100, 60}, {10, 0}}, {{90, 50}, {0, 10}}, {{80, 70}, {20, 20}}};
    for (const auto& [image, expected] : drags) {
        // Each picked point moves the origin and the start X field at once, while the end point
        // stays at (3, 4).
        inspector->pickingSessionControllerPickedPointInImage(nullptr, image, {});
        const QPointF origin = shape->fillGradientStyle()->originPoint();
        EXPECT_NEAR(origin.x(), expected.x(), 1e-9);
        EXPECT_NEAR(origin.y(), expected.y(), 1e-9);
        EXPECT_NEAR(inspector->startXField()->doubleValue(), expected.x(), 1e-9) << "shown live";
        EXPECT_EQ(shape->fillGradientStyle()->endPoint(), QPointF(3, 4));
    }
    // Live moves add no undo step.
    EXPECT_FALSE(undo()->canUndo()) << "no step while dragging";
    // Mouse-up ends the session: the host's last call is endPicking, the button unchecks and the
    // origin keeps the last dragged value.
    inspector->pickingSessionControllerMouseUpAtPointInImage(nullptr, QPointF(80, 70), {});
    EditorSettle();
    EXPECT_EQ(host.calls.last(), QStringLiteral("endPicking"));
    EXPECT_FALSE(inspector->pickStartButton()->isChecked());
    EXPECT_NEAR(shape->fillGradientStyle()->originPoint().x(), 20, 1e-9);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Gradient Point"));
    undo()->undo();
    EditorSettle();
    // A single undo brings back the style from before picking, so every drag move was folded into
    // one step.
    EXPECT_EQ(shape->fillGradientStyle().get(), before.get());
    EXPECT_EQ(shape->fillGradientStyle()->originPoint(), QPointF(1, 2));
    EXPECT_FALSE(undo()->canUndo()) << "the whole pick was one step";
}

TEST(VivuGradientViewTest, ShowsItsGradientFromLeftToRight)
{
    EditorUseTestLook();
    // A bare view, in no window, sized 100 by 20 and showing black at 0 to white at 1.
    VivuGradientView view;
    view.resize(100, 20);
    view.setGradient(gradientOf({kBlack, kWhite}, {0, 1}));
    const QImage image = view.grab().toImage();
    // The first and last pixels inside the frame.
    const QColor left = pixelAtPoint(image, QPointF(1.5, 10));
    const QColor right = pixelAtPoint(image, QPointF(98.5, 10));
    // Every channel must be within 2 of black at the left and within 2 of white at the right.
    EXPECT_LE(std::max({left.red(), left.green(), left.blue()}), 2);
    EXPECT_GE(std::min({right.red(), right.green(), right.blue()}), 253);
    // Red rising from x = 30 to x = 70 shows that the ramp runs left to right.
    EXPECT_LT(pixelAtPoint(image, QPointF(30, 10)).red(), pixelAtPoint(image, QPointF(70, 10)).red());
}

} // namespace
