// Picking on the shape control: which of 500 shapes of a layer lies under a click on a canvas view of
// 2880 × 1800 view pixels (1440 × 900 points at backing scale 2, zoom 2). Measured:
//   - pickSmall: one pick drawing only a square of 16 view pixels around the point;
//   - pickFullView, the baseline of the same run: one pick drawing the whole view.
// Both pick at the same 64 points in turn.
//
//   bench_canvas_shapes --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Printed at the end: the time per pick of both and their ratio (target at most 0.05).

#include "KMTransform3D.h"
#include "PlinthBenchReporter.h"
#include "QBTEditorTypes.h"
#include "VivuCanvasOSCHost.h"
#include "VivuLayerTransformNode.h"
#include "VivuLayerUIController_Shapes.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"

#include <QApplication>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// A canvas as the control sees it: image pixels times 2 are view pixels.
class BenchHost : public VivuCanvasOSCHost {
public:
    BenchHost() : m_toView(KMTransform3DCreateIdentity()), m_toImage(KMTransform3DCreateIdentity())
    {
        // The two scalings are inverses: image point (100, 50) maps to view (200, 100), and the
        // view-to-image transform maps it back.
        KMTransform3DScale(m_toView, 2, 2, 1);
        KMTransform3DScale(m_toImage, 0.5, 0.5, 1);
    }
    ~BenchHost() override
    {
        // Releases the two transforms the constructor created.
        KMTransform3DRelease(m_toView);
        KMTransform3DRelease(m_toImage);
    }
    // Copying is deleted because a copy would hold the same two transform references and release
    // them a second time.
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;
    KMTransform3DRef imageToViewKMTransform() const override { return m_toView; }
    KMTransform3DRef viewToImageKMTransform() const override { return m_toImage; }
    QSizeF imageKMSize() const override { return QSizeF(1440, 900); }
    QSizeF viewKMSize() const override { return QSizeF(1440, 900); }
    double oscViewBackingScaleFactor() const override { return 2; }
    QBTDocument* oscActiveDocument() const override { return nullptr; }
    bool oscIsAltPressed() const override { return false; }
    bool oscIsShiftPressed() const override { return false; }
    bool oscIsControlPressed() const override { return false; }
    int oscIndexOfMouseButton() const override { return 0; }
    int oscMouseClickCount() const override { return 1; }
    bool oscLayerWasSelectedWithSameEvent() const override { return false; }
    QPointF oscDragStartPointInImage() const override { return {}; }
    bool oscInTemporaryEditingWithinElement() const override { return false; }
    double oscSnapDistanceInImagePixels() const override { return 0.5; }
    QSizeF oscLayoutSize() const override { return QSizeF(1440, 900); }
    QSizeF oscScreenSize() const override { return QSizeF(1440, 900); }
    QString oscActiveToolName() const override { return QStringLiteral("shapeComponentSelect"); }
    QStringList oscActiveToolStack() const override { return {}; }
    // Returns the empty member list rather than a temporary, so the returned reference stays valid
    // for as long as the host lives.
    const QList<std::shared_ptr<VivuLayer>>& oscAllSelectedLayersForTranslate() const override { return m_none; }
    quint64 oscDisplayModeForTriggeredClips() const override { return 2; }
    // The benchmark shows nothing on screen, so requests to redisplay, change the cursor or show
    // menus and help are dropped.
    void oscSetNeedsDisplay(bool) override {}
    void oscSetCursorUpdatesDisabled(bool) override {}
    void oscPopUpMenu(QMenu*, QPointF) override {}
    void oscShowPopUpHelpForTopic(const QString&, bool) override {}

private:
    KMTransform3DRef m_toView;
    KMTransform3DRef m_toImage;
    QList<std::shared_ptr<VivuLayer>> m_none;
};

// The shared scene of both pick benchmarks: one layer of 500 shapes, the control that represents
// it, the host it picks through and the 64 pick points.
struct Fixture {
    std::shared_ptr<VivuShapeLayer> layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
    std::shared_ptr<VivuLayerUIController_Shapes> control = std::make_shared<VivuLayerUIController_Shapes>();
    BenchHost host;
    QList<QPointF> points;

    Fixture()
    {
        // Outside a patch the layer has no transform node of its own yet.
        if (!layer->transformNode())
            layer->_setOwnedNode(std::make_shared<VivuLayerTransformNode>(QStringLiteral("trs")), kVivuLayerNodeRole_Transform);
        auto* trs = dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get());
        trs->setAnchorPoint(QPointF(0, 0));
        trs->setCenterPoint(QPointF(0, 0));
        // The fixed seed makes every run build the same shapes and the same points, so the two
        // benchmarks' times stay comparable across runs.
        QRandomGenerator random(500);
        QList<ZWStyledShapePtr> shapes;
        for (int i = 0; i < 500; ++i) {
            // The top-left corner lies in 0..1399 × 0..859. For example, at (100, 200) with random
            // width 40 and height 50, the corners are (100, 200), (140, 200), (130, 250) and (100,
            // 230).
            const QPointF at(random.bounded(1400), random.bounded(860));
            auto shape = std::make_shared<ZWStyledShape>();
            const QPointF corners[] = {at, at + QPointF(20 + random.bounded(60), 0),
                                       at + QPointF(30, 20 + random.bounded(60)), at + QPointF(0, 30)};
            // Each pass joins a corner to the one before it, appending at the end of the shape,
            // which gives three straight sides; close() finishes the outline back at the first
            // corner.
            for (int k = 1; k < 4; ++k)
                shape->insertContinuousSegment(ZWCurveSegmentMake(ZWCurveList::SegmentStraight, corners[k - 1], corners[k]),
                                               shape->numberOfSegments());
            shape->close();
            shapes << shape;
        }
        layer->shapesNode()->setShapes(shapes);
        // The control is given the layer as its represented object, so its picks search this
        // layer's shapes.
        control->setRepresentedObject(std::static_pointer_cast<ZWObject>(layer));
        // The points are drawn after the shapes, from the same generator. Tenths give 0.0..1439.9
        // by 0.0..899.9, which covers the whole image, including places where no shape lies.
        for (int i = 0; i < 64; ++i)
            points << QPointF(random.bounded(14400) / 10.0, random.bounded(9000) / 10.0);
    }
};

Fixture& fixture()
{
    // Built on first use, which comes after main has created the application and registered the
    // types. Both benchmarks then share the same fixture.
    static Fixture f;
    return f;
}

void pick(benchmark::State& state, bool small)
{
    Fixture& f = fixture();
    // Steps through the 64 points in turn, wrapping to the first after the last.
    qsizetype i = 0;
    qint64 found = 0;
    for (auto _ : state) {
        // The comparison adds 1 for each hit. The running count is passed to DoNotOptimize so the
        // picks cannot be discarded.
        found += f.control->_pickFilledShapeIndexAtImagePosition(f.points.at(i), f.host, small) != kVivuShapeNotFound;
        i = (i + 1) % f.points.size();
    }
    benchmark::DoNotOptimize(found);
}

void pickFullView(benchmark::State& state)
{
    pick(state, false);
}

void pickSmall(benchmark::State& state)
{
    pick(state, true);
}

BENCHMARK(pickFullView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(pickSmall)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Runs without a display unless a platform is already set in the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The types must be registered before the first benchmark builds the fixture.
    QBTEditorRegisterTypes();
    return PlinthBenchMain(argc, argv, [](const PlinthBenchReporter& results) {
        const double full = results.realTime("pickFullView");
        const double small = results.realTime("pickSmall");
        // Prints nothing when either time is missing, zero or NaN, which also avoids a division by
        // zero.
        if (!(full > 0) || !(small > 0))
            return;
        // The times arrive in seconds and are printed in milliseconds. For example, 0.004 and
        // 0.00012 print as 4.000 ms, 0.120 ms and a ratio of 0.0300.
        std::printf("\npick over the whole view %.3f ms, around the point %.3f ms: %.4f of the whole view (target at "
                    "most 0.05)\n",
                    full * 1000, small * 1000, small / full);
    });
}
