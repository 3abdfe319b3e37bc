// The project map's connectors: colours by type key, widths, arrow heads, fading, and the curve's
// points, checked on recorded drawing calls and on the map's pixels. Expected arrow placements were
// worked out by hand from the arrow rule (tip, then the two arm ends, in scene coordinates).

#include "ProjectMapLinkTestSupport.h"
#include "QBTProjectConnectionTypes.h"
#include "QBTProjectGraphCompConnector.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTProjectNotifications.h"
#include "TBNInput.h"
#include "ZWNotificationCenter.h"

#include <QLinearGradient>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// A connector whose four points are set by the test (scene coordinates), joined to real ports.
class PlacedConnector : public QBTProjectGraphCompConnector {
public:
    // Scene points that the override below hands out unchanged, so painting uses the test's
    // geometry instead of the one derived from the joined ports.
    QPointF start, end, control1, control2;
    void getStartEndControlPoints(QPointF& s, QPointF& e, QPointF& c1, QPointF& c2) const override
    {
        s = start;
        e = end;
        c1 = control1;
        c2 = control2;
    }
};

// Screens A and B on a map; connectors join B's output to A's input.
struct JoinedMap {
    // Member order matters: shown is built from project, and output and input are read from shown.
    LinkMapProject project;
    LinkMapInWindow shown{project};
    // value(0) gives nullptr when a block has no port, which each test checks before use.
    EDUICompOutputView* output = shown.viewOf(*project.b)->outputViews().value(0);
    EDUICompInputView* input = shown.viewOf(*project.a)->inputViews().value(0);

    // A connector of `key` through the given points, joined and in the map's scene, with A holding B
    // among its back-linked screens or not.
    std::unique_ptr<PlacedConnector> place(const QString& key, const QPointF& start, const QPointF& end,
                                           const QPointF& control1, const QPointF& control2, bool backLinked = false)
    {
        // Back links are cleared on every call, so a back-linked row does not carry over to the
        // rows after it.
        project.a->clearBacklinkedFragments();
        if (backLinked)
            project.a->addBacklinkedFragment(project.b.get());
        auto connector = std::make_unique<PlacedConnector>();
        connector->start = start;
        connector->end = end;
        connector->control1 = control1;
        connector->control2 = control2;
        // The key is set before joining, and joining applies the key's colours again, as the
        // colour test shows.
        connector->setTypeKey(key);
        connector->connectFrom(output, input);
        // Adding the connector to the map's scene lets it paint and measure itself there like the
        // map's own connectors.
        shown.map->compView()->scene()->addItem(connector.get());
        return connector;
    }
};

// What one paint of the connector draws.
struct Painted {
    QList<RecordedDraw> curves; // filled shapes (the curve, the note box)
    QList<RecordedDraw> arrows; // stroked paths
};

// The painter is scoped so that it ends before the recorded draws are read.
Painted paintConnector(EDUICompConnector& connector)
{
    RecordingPaintDevice device;
    {
        QPainter painter(&device);
        connector.paint(&painter, nullptr, nullptr);
    }
    Painted painted;
    for (const RecordedDraw& draw : device.engine().draws)
        (draw.stroked() ? painted.arrows : painted.curves).append(draw);
    return painted;
}

// The alpha at the end of a gradient-filled curve.
double endAlphaOf(const RecordedDraw& curve)
{
    const QGradient* gradient = curve.brush.gradient();
    // Reads the last gradient stop's alpha, or the alpha of a solid brush when the curve is not
    // gradient-filled.
    return gradient ? gradient->stops().constLast().second.alphaF() : curve.brush.color().alphaF();
}

void expectNear(const QPointF& shown, const QPointF& expected, const char* what)
{
    EXPECT_NEAR(shown.x(), expected.x(), 1e-3) << what;
    EXPECT_NEAR(shown.y(), expected.y(), 1e-3) << what;
}

struct ColourRow {
    const char* key;
    std::array<double, 4> start;
    std::array<double, 4> end;
    bool gradient;
};

void expectRgba(const QColor& colour, const std::array<double, 4>& rgba, const std::string& what)
{
    // Extended components are kept as half floats: a few thousandths.
    EXPECT_NEAR(colour.redF(), rgba[0], 2e-3) << what;
    EXPECT_NEAR(colour.greenF(), rgba[1], 2e-3) << what;
    EXPECT_NEAR(colour.blueF(), rgba[2], 2e-3) << what;
    EXPECT_NEAR(colour.alphaF(), rgba[3], 2e-3) << what;
}

} // namespace

TEST(ProjectMapConnector, ColoursFollowTheTypeKeyAndJoiningAppliesThemAgain)
{
    JoinedMap joined;
    ASSERT_TRUE(joined.output && joined.input);
    EDUICompOutputView* output = joined.output;
    EDUICompInputView* input = joined.input;
    const std::array<double, 4> navigationStart{0.1, 0.15, 0.3, 0.65};
    // An end blue of 1.14 lies beyond 1, so navigation colours use extended components.
    const std::array<double, 4> navigationEnd{0.105, 0.84, 1.14, 0.85};
    // Only the nested and data-source keys have their own colours here. "projectMap::goTo", "id",
    // "" and any other key all get the navigation pair with a gradient.
    const ColourRow rows[] = {
        {"projectMap::nested", {0.44, 0.9, 0.82, 0.85}, {0.44, 0.9, 0.82, 0.85}, false},
        {"projectMap::dataSource", {1.0, 0.58, 0.41, 0.98}, {1.0, 0.5, 0.38, 0.8}, true},
        {"projectMap::goTo", navigationStart, navigationEnd, true},
        {"id", navigationStart, navigationEnd, true},
        {"", navigationStart, navigationEnd, true},
        {"someOtherKey", navigationStart, navigationEnd, true},
    };
    for (const ColourRow& row : rows) {
        const std::string what = std::string("key \"") + row.key + "\"";
        QBTProjectGraphCompConnector connector;
        connector.setTypeKey(QString::fromLatin1(row.key));
        expectRgba(connector.startColor(), row.start, what + " start");
        expectRgba(connector.endColor(), row.end, what + " end");
        EXPECT_EQ(connector.usesGradient(), row.gradient) << what;

        // The colours and the gradient flag are first set wrong, so the checks after connectFrom
        // prove that joining restores them from the key.
        connector.setStartColor(Qt::black);
        connector.setEndColor(Qt::black);
        connector.setUseConnectorGradientStroke(!row.gradient);
        connector.connectFrom(output, input);
        expectRgba(connector.startColor(), row.start, what + " start after joining");
        expectRgba(connector.endColor(), row.end, what + " end after joining");
        EXPECT_EQ(connector.usesGradient(), row.gradient) << what << " after joining";
    }
    // The blue beyond 1 is clamped where it is painted, not in the connector.
    QBTProjectGraphCompConnector navigation;
    navigation.setTypeKey(kQBTProjectConnectionType_GoTo);
    // EDUIPaintableColor brings the 1.14 blue down to 1 for painting, while endColor() keeps the
    // value above 1.1.
    const QColor painted = EDUIPaintableColor(navigation.endColor());
    EXPECT_TRUE(painted.isValid());
    EXPECT_FLOAT_EQ(painted.blueF(), 1.0f);
    EXPECT_GT(navigation.endColor().blueF(), 1.1f);
}

TEST(ProjectMapConnector, CurvePointsSitOnThePortsAndBendByTheirDistances)
{
    JoinedMap joined;
    ASSERT_TRUE(joined.output && joined.input);
    EDUICompOutputView* output = joined.output;
    EDUICompInputView* input = joined.input;
    QBTProjectGraphCompConnector connector;
    connector.setTypeKey(kQBTProjectConnectionType_GoTo);
    connector.connectFrom(output, input);
    QPointF start, end, control1, control2;
    connector.getStartEndControlPoints(start, end, control1, control2);

    // Measured y up from the ports' bottom left corners: 8 across, 1 below the output port and 10 up
    // into the input port.
    const QRectF out = output->sceneBoundingRect();
    const QRectF in = input->sceneBoundingRect();
    // Start: 8 right of the output port's left edge and 1 past its bottom edge. End: 8 right of
    // the input port's left edge and 10 up from its bottom edge.
    expectNear(start, QPointF(out.left() + 8, out.bottom() + 1), "start");
    expectNear(end, QPointF(in.left() + 8, in.bottom() - 10), "end");
    // B is right of A: the first control point goes right by 5 % of the distance, the second too.
    const double dx = end.x() - start.x();
    ASSERT_LT(dx, 0);
    // Vertically, the control points sit 30 % and 70 % of the way from start to end: from y 0 to y
    // -100, they sit at -30 and -70.
    expectNear(control1, QPointF(start.x() - dx * 0.05, start.y() + (end.y() - start.y()) * 0.3), "control 1");
    expectNear(control2, QPointF(end.x() - dx * 0.05, start.y() + (end.y() - start.y()) * 0.7), "control 2");
}

TEST(ProjectMapConnector, WidthsAndArrowHeadsAsATable)
{
    JoinedMap joined;
    ASSERT_TRUE(joined.output && joined.input);

    const struct {
        const char* what;
        QString key;
        bool backLinked;
        QPointF endOffset; // the end from the start (scene)
        double width;
        QList<double> arrowWidths;
        bool drawsCurve;
    } rows[] = {
        {"nested", kQBTProjectConnectionType_Nested, false, {200, -200}, 0.75, {}, false},
        {"data source", kQBTProjectConnectionType_DataSource, false, {200, -200}, 0.75, {}, true},
        {"plain navigation", kQBTProjectConnectionType_GoTo, false, {200, -200}, 1.6, {0.95}, true},
        {"back-linked navigation", kQBTProjectConnectionType_GoTo, true, {200, -200}, 3, {1.6, 1.6}, true},
        {"ends within 0.8", kQBTProjectConnectionType_GoTo, false, {0.7, -0.8}, 1.6, {}, true},
        {"ends 0.9 apart in x", kQBTProjectConnectionType_GoTo, false, {0.9, 0}, 1.6, {0.95}, true},
    };
    for (const auto& row : rows) {
        const QPointF start(100, -50);
        const QPointF end = start + row.endOffset;
        // The control points lie 10 right and 20 up from the start and 10 left and 20 down from
        // the end.
        const auto connector
            = joined.place(row.key, start, end, start + QPointF(10, -20), end + QPointF(-10, 20), row.backLinked);
        EXPECT_EQ(connector->isBacklinked(), row.backLinked) << row.what;
        EXPECT_DOUBLE_EQ(connector->defaultLineWidth(), row.width) << row.what;

        const Painted painted = paintConnector(*connector);
        EXPECT_EQ(!painted.curves.isEmpty(), row.drawsCurve) << row.what;
        ASSERT_EQ(painted.arrows.size(), row.arrowWidths.size()) << row.what;
        for (qsizetype i = 0; i < painted.arrows.size(); ++i) {
            EXPECT_DOUBLE_EQ(painted.arrows.at(i).pen.widthF(), row.arrowWidths.at(i)) << row.what;
            // The second arrow of a back-linked connector is blended in soft light.
            EXPECT_EQ(painted.arrows.at(i).mode,
                      i == 1 ? QPainter::CompositionMode_SoftLight : QPainter::CompositionMode_SourceOver)
                << row.what;
        }
    }
}

TEST(ProjectMapConnector, ArrowHeadsArePlacedByTheArrowRule)
{
    JoinedMap joined;
    ASSERT_TRUE(joined.output && joined.input);

    struct Expected {
        QPointF tip, rightArm, leftArm;
    };
    const struct {
        const char* what;
        QPointF start, end;
        double control1X, control2X;
        bool backLinked;
        QList<Expected> arrows;
    } rows[] = {
        {"up and right", {100, -50}, {300, -250}, 0, 290, false,
         {{{100.751244, -48}, {105.775252, -53.025867}, {96.819752, -53.919745}}}},
        {"steep: the slope factor is capped at 1.8", {100, -50}, {120.1, -250}, 0, 200, false,
         {{{100.975, -48}, {105.972625, -53.052103}, {97.012567, -53.899078}}}},
        {"the turn is clamped at 30 degrees", {100, -50}, {300, -250}, 0, 2100, false,
         {{{100.751244, -48}, {107.398358, -50.513140}, {99.604129, -55.013140}}}},
        {"leftwards: no shift of 1", {300, -50}, {100, -250}, 0, 110, false,
         {{{300.248756, -48}, {304.180248, -53.919745}, {295.224748, -53.025867}}}},
        {"back-linked: the second arrow at the end, turned round", {100, -50}, {300, -250}, 110, 290, true,
         {{{100.751244, -48}, {105.775252, -53.025867}, {96.819752, -53.919745}},
          {{299.751244, -249}, {294.727235, -243.974133}, {303.682735, -243.080255}}}},
    };
    for (const auto& row : rows) {
        const auto connector = joined.place(kQBTProjectConnectionType_GoTo, row.start, row.end,
                                            QPointF(row.control1X, -100), QPointF(row.control2X, -200), row.backLinked);
        const Painted painted = paintConnector(*connector);
        ASSERT_EQ(painted.arrows.size(), row.arrows.size()) << row.what;
        for (qsizetype i = 0; i < row.arrows.size(); ++i) {
            const RecordedDraw& arrow = painted.arrows.at(i);
            // The chevron's three points as drawn.
            ASSERT_EQ(arrow.path.elementCount(), 3) << row.what;
            // The path's points are stored as left arm, tip, right arm, and the recorded transform
            // maps them into scene coordinates for comparison.
            const QPointF left = arrow.transform.map(QPointF(arrow.path.elementAt(0)));
            const QPointF tip = arrow.transform.map(QPointF(arrow.path.elementAt(1)));
            const QPointF right = arrow.transform.map(QPointF(arrow.path.elementAt(2)));
            expectNear(tip, row.arrows.at(i).tip, row.what);
            expectNear(right, row.arrows.at(i).rightArm, row.what);
            expectNear(left, row.arrows.at(i).leftArm, row.what);
            // Everything drawn lies inside the connector's bounds.
            EXPECT_TRUE(connector->boundingRect().contains(tip)) << row.what;
        }
    }
}

TEST(ProjectMapConnector, LongConnectorsFadeTowardsTheirEnd)
{
    JoinedMap joined;
    ASSERT_TRUE(joined.output && joined.input);
    const double visibleHeight = joined.shown.visibleHeight();
    ASSERT_GT(visibleHeight, 100);

    const struct {
        const char* what;
        double length;
        double endAlpha;
        // Each length L gives an end of start + (0.6 L, -0.8 L), a 3-4-5 triangle, so the ends are
        // exactly L apart: L = 300 gives an offset of (180, -240).
        double arrowAlpha; // the average of the start alpha 0.65 and the end alpha
    } rows[] = {
        {"300 long", 300, 0.85, 0.75},
        {"a little longer", 300 + 0.05 * visibleHeight / 0.9, 0.85 - 0.85 * std::pow(0.05, 0.3), -1},
        {"300 + H / 0.9 long", 300 + visibleHeight / 0.9, 0.1, 0.375},
        {"twice as long", 300 + 2 * visibleHeight / 0.9, 0.1, 0.375},
    };
    for (const auto& row : rows) {
        const QPointF start(100, -50);
        const QPointF end = start + QPointF(row.length * 0.6, -row.length * 0.8);
        // The control points equal the ends, so the curve is a straight line of exactly the row's
        // length.
        const auto connector = joined.place(kQBTProjectConnectionType_GoTo, start, end, start, end);
        const Painted painted = paintConnector(*connector);
        ASSERT_FALSE(painted.curves.isEmpty()) << row.what;
        EXPECT_NEAR(endAlphaOf(painted.curves.constLast()), row.endAlpha, 0.005) << row.what;
        ASSERT_EQ(painted.arrows.size(), 1) << row.what;
        if (row.arrowAlpha >= 0) {
            EXPECT_NEAR(painted.arrows.constFirst().pen.color().alphaF(), row.arrowAlpha, 0.005) << row.what;
        }
        // The connector keeps its own end colour.
        EXPECT_NEAR(connector->endColor().alphaF(), 0.85, 1e-3) << row.what;
    }
}

TEST(ProjectMapConnector, NotesAndShadowsTakeTheMapsLook)
{
    QBTProjectGraphCompConnector connector;
    const QFont font = connector.noteTextAttributes();
    EXPECT_TRUE(font.bold());
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 9);
    const QColor text = connector.noteTextColor();
    EXPECT_NEAR(text.redF(), 0.95, 1e-3);
    EXPECT_NEAR(text.greenF(), 0.94, 1e-3);
    EXPECT_NEAR(text.blueF(), 0.98, 1e-3);
    EXPECT_NEAR(connector.shadowBaseColor().redF(), 0.9, 1e-3);
    // Shadow opacity is compared with a plain EDUICompConnector, so the map keeps the base class's
    // value.
    EXPECT_DOUBLE_EQ(connector.proposedShadowOpacity(), EDUICompConnector().proposedShadowOpacity());
}

namespace {

// The connectors joining A and B, either way.
QList<QBTProjectGraphCompConnector*> connectorsBetween(const LinkMapInWindow& shown, const TBNNode& p, const TBNNode& q)
{
    QList<QBTProjectGraphCompConnector*> found;
    for (EDUICompConnector* connector : shown.map->compViewController()->connectors()) {
        // A connector counts in either direction between the two nodes. The dynamic_cast yields
        // nullptr for a connector of another class.
        const TBNNode* from = connector->fromOutput()->nodeView()->node().get();
        const TBNNode* to = connector->toInput()->nodeView()->node().get();
        if ((from == &p && to == &q) || (from == &q && to == &p))
            found.append(dynamic_cast<QBTProjectGraphCompConnector*>(connector));
    }
    return found;
}

// The curve's point halfway, from its four points.
QPointF halfwayAlong(const QBTProjectGraphCompConnector& connector)
{
    QPointF start, end, control1, control2;
    connector.getStartEndControlPoints(start, end, control1, control2);
    // The cubic Bézier at t = 0.5 weighs its four points 1, 3, 3 and 1 out of 8. For example,
    // start (0, 0), controls (8, 0) and (8, 8), and end (0, 8) give (6, 4).
    return (start + 3 * control1 + 3 * control2 + end) / 8;
}

// Whether the map shows something other than `before` at the scene point (or within a pixel of it).
bool changedAt(const LinkMapInWindow& shown, const QImage& before, const QImage& after, const QPointF& scene)
{
    // The scene point and its four neighbours one unit away are tried, so rounding between scene
    // and grab pixels cannot miss a thin line. A colour distance above 20 counts as a change.
    for (const QPointF& nudge : {QPointF(0, 0), QPointF(1, 0), QPointF(0, 1), QPointF(-1, 0), QPointF(0, -1)}) {
        if (colourDistance(shown.colourAt(after, scene + nudge), shown.colourAt(before, scene + nudge)) > 20)
            return true;
    }
    return false;
}

} // namespace

TEST(ProjectMapConnector, AGoToLinkShowsAsAnArrowedConnectorThatFollowsTheBlocks)
{
    LinkMapProject project;
    LinkMapInWindow shown(project);
    ASSERT_TRUE(connectorsBetween(shown, *project.a, *project.b).isEmpty());
    const QImage unlinked = EditorGrab(shown.viewport());

    // A button of A goes to B; the connections are rebuilt and announced.
    QBTAddSampleButton(*project.a, QStringLiteral("Next"), 0, QBTInteractEventActionGoToTarget, project.b);
    // The links are rebuilt, then announced with the modified notification, and the map updates
    // from that notification.
    project.graph->recreateConnectionsForFragmentLinks();
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, project.graph);
    EditorSettle();
    QList<QBTProjectGraphCompConnector*> between = connectorsBetween(shown, *project.a, *project.b);
    ASSERT_EQ(between.size(), 1);
    QBTProjectGraphCompConnector* connector = between.first();
    // The link leaves B's output (the top of B's block) for A's input.
    EXPECT_EQ(connector->fromOutput()->nodeView()->node(), project.b);
    EXPECT_DOUBLE_EQ(connector->defaultLineWidth(), 1.6);
    QList<QBTProjectGraphCompConnector::Arrow> arrows = connector->arrows();
    ASSERT_EQ(arrows.size(), 1);
    const QRectF port = connector->fromOutput()->sceneBoundingRect();
    // The arrow's tip is the origin of its transform, so mapping (0, 0) gives the tip in scene
    // coordinates.
    const QPointF tip = arrows.first().transform.map(QPointF(0, 0));
    EXPECT_LE(std::abs(tip.x() - port.center().x()), 4);
    EXPECT_LE(std::abs(tip.y() - port.bottom()), 4);
    QImage linked = EditorGrab(shown.viewport());
    EXPECT_TRUE(changedAt(shown, unlinked, linked, halfwayAlong(*connector))) << "no curve halfway";
    // A point in the arrow's own coordinates, mapped by the same transform, where the chevron's
    // pixels are looked for.
    EXPECT_TRUE(changedAt(shown, unlinked, linked, arrows.first().transform.map(QPointF(2.5, 3.05))))
        << "no arrow at B's output";

    // B links back (the state the rebuild leaves for screens that both show a nav bar): 3 wide, arrows at
    // both ends, the second at A's input.
    project.a->addBacklinkedFragment(project.b.get());
    // After changing the back links directly, appPatchWasModified() makes the map refresh.
    shown.map->appPatchWasModified();
    EditorSettle();
    between = connectorsBetween(shown, *project.a, *project.b);
    ASSERT_EQ(between.size(), 1);
    connector = between.first();
    EXPECT_DOUBLE_EQ(connector->defaultLineWidth(), 3);
    arrows = connector->arrows();
    ASSERT_EQ(arrows.size(), 2);
    const QRectF input = connector->toInput()->sceneBoundingRect();
    const QPointF backTip = arrows.at(1).transform.map(QPointF(0, 0));
    EXPECT_LE(std::abs(backTip.x() - input.center().x()), 4);
    // The second tip sits at the input port's bottom minus 10, the same height the curve's end
    // uses.
    EXPECT_LE(std::abs(backTip.y() - (input.bottom() - 10)), 4);
    // Back links are cleared again so that the drag below works on a plain connector. The
    // connector is looked up afresh after every refresh instead of reusing the earlier pointer.
    project.a->clearBacklinkedFragments();
    shown.map->appPatchWasModified();
    EditorSettle();
    connector = connectorsBetween(shown, *project.a, *project.b).value(0);
    ASSERT_TRUE(connector);

    // Dragging B moves the curve's B end; undo puts B and the curve back.
    const QPointF halfwayBefore = halfwayAlong(*connector);
    linked = EditorGrab(shown.viewport());
    const QRectF frame = shown.viewOf(*project.b)->frameInScene();
    // The drag starts inside B's frame, 20 from its left edge and 5 from its bottom edge,
    // converted from the scene to the viewport.
    const QPointF from = shown.viewportPoint(QPointF(frame.left() + 20, frame.bottom() - 5));
    EditorInput::drag(shown.viewport(), from, from + QPointF(90, 120));
    EditorSettle();
    // Dragging 90 right and 120 down in the viewport moves B from (450, -100) to (540, -220): x
    // follows one to one, and scene y runs opposite to viewport y.
    EXPECT_EQ(project.b->centerPoint(), QPointF(540, -220));
    connector = connectorsBetween(shown, *project.a, *project.b).value(0);
    ASSERT_TRUE(connector);
    const QPointF halfwayAfter = halfwayAlong(*connector);
    EXPECT_GT(QLineF(halfwayBefore, halfwayAfter).length(), 30);
    const QImage dragged = EditorGrab(shown.viewport());
    EXPECT_TRUE(changedAt(shown, unlinked, dragged, halfwayAfter)) << "no curve at its new place";
    // Compares the new grab with the linked grab at the old halfway point, so the old curve must
    // no longer show there.
    EXPECT_TRUE(changedAt(shown, dragged, linked, halfwayBefore)) << "the old curve stayed";

    ASSERT_TRUE(project.document->undoManager()->undo());
    EditorSettle();
    EXPECT_EQ(project.b->centerPoint(), QPointF(450, -100));
    connector = connectorsBetween(shown, *project.a, *project.b).value(0);
    ASSERT_TRUE(connector);
    // Undo must restore the curve exactly, not just approximately.
    EXPECT_LT(QLineF(halfwayAlong(*connector), halfwayBefore).length(), 1e-9);
    const QImage undone = EditorGrab(shown.viewport());
    EXPECT_TRUE(changedAt(shown, unlinked, undone, halfwayBefore)) << "the curve did not come back";
}
