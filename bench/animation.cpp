// Layer animation: 100 layers, each with a source → transform → comp chain and 20 keyframes holding
// all 8 keyframeable parameters (the transform's seven and opacity), applied at 300 consecutive frames
// as an element applies a frame to its layers (one set of modified nodes per frame). Measured without
// expressions (the baseline) and with one expression per layer (a different text for each layer), run
// in the patch's interpreter.
//
//   bench_animation --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Prints the time per frame of both, their ratio, and how many F-curves were built and expression
// texts compiled over the whole run: each curve once per parameter and frame rate, each text once.

#include "PlinthBenchReporter.h"
#include "VivuKeyframe.h"
#include "VivuLayer.h"
#include "VivuLayerAnimator.h"
#include "VivuNode.h"
#include "VivuNodeSet.h"
#include "VivuPatch.h"
#include "VivuRenderTypes.h"
#include "VivuTweenDescriptor.h"
#include "ZWJSContainer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

constexpr int kLayers = 100;
constexpr int kKeyframes = 20;
constexpr int kFrames = 300;

class BenchSourceNode : public VivuNode {
    ZW_OBJECT(BenchSourceNode, VivuNode)
public:
    explicit BenchSourceNode(const QString& name = QString()) : VivuNode(name)
    {
        _setOutputs({TBNOutput::create(QStringLiteral("image"))});
    }
};
ZW_DEFINE_CLASS(BenchSourceNode, VivuNode)

class BenchLayer : public VivuLayer {
    ZW_OBJECT(BenchLayer, VivuLayer)
public:
    void setOwner(VivuPatch* owner) override
    {
        VivuLayer::setOwner(owner);
        if (!owner)
            return;
        createTransformNodeAndConnectToOutput(sourceNode()->primeOutput());
        createCompNodeIfNeededAndConnect();
    }
};
ZW_DEFINE_CLASS(BenchLayer, VivuLayer)

struct AnimatedPatch {
    std::shared_ptr<ZWJSContainer> container = std::make_shared<ZWJSContainer>(QStringLiteral("bench"));
    std::shared_ptr<VivuPatch> patch = std::make_shared<VivuPatch>(nullptr, container);

    explicit AnimatedPatch(bool withExpressions)
    {
        patch->_recreateJSSandbox();
        patch->setDurationInFrames(kFrames);
        for (int i = 0; i < kLayers; ++i) {
            auto layer = VivuLayer::create<BenchLayer>(QStringLiteral("layer %1").arg(i));
            layer->_setOwnedNode(ZWStreamNode::create<BenchSourceNode>(QStringLiteral("source %1").arg(i)),
                                 kVivuLayerNodeRole_ImageSource);
            patch->addLayer(layer);
            const QStringList parameters = layer->allKeyframeableProperties();
            for (int k = 0; k < kKeyframes; ++k) {
                auto keyframe = std::make_shared<VivuKeyframe>();
                keyframe->setFrameIndex(k * (kFrames / kKeyframes));
                for (int p = 0; p < parameters.size(); ++p) {
                    keyframe->setValue(std::fmod(i * 7.0 + k * 13.0 + p * 3.0, 50.0) / 50.0 * (p == 7 ? 1 : 100),
                                       parameters[p]);
                    // Rotation eases along curves; the rest tweens linearly.
                    const bool curved = parameters[p] == QStringLiteral("rotationInDegrees");
                    auto tween = std::make_shared<VivuTweenDescriptor>(curved ? VivuTweenDescriptor::TweenModeCurve
                                                                              : VivuTweenDescriptor::TweenModeLinear);
                    if (curved) {
                        tween->setControlPoint1(QPointF(keyframe->frameIndex() - 5, 0));
                        tween->setControlPoint2(QPointF(keyframe->frameIndex() + 5, 0));
                    }
                    keyframe->setTweenDescriptor(tween, parameters[p]);
                }
                layer->addKeyframe(keyframe);
            }
            if (withExpressions)
                layer->setExpression(QStringLiteral("key + Math.sin(frame / fps + %1) * 10").arg(i),
                                     QStringLiteral("rotationInDegrees"));
        }
    }

    qsizetype applyAllFrames() const
    {
        qsizetype modified = 0;
        for (qint64 frame = 0; frame < kFrames; ++frame) {
            VivuNodeSet nodes;
            for (const VivuLayerPtr& layer : patch->layers())
                layer->applyValuesAtFrameIndex(frame, nodes);
            modified += nodes.size();
        }
        return modified;
    }
};

struct Counts {
    quint64 builds = 0;
    quint64 compiles = 0;
    qint64 iterations = 0;
};
std::map<std::string, Counts> g_counts; // of the last run of each benchmark

void runFrames(benchmark::State& state, bool withExpressions, const char* name)
{
    const quint64 builds = VivuLayerAnimator::fcurveBuildCount();
    const quint64 compiles = VivuLayerAnimator::expressionCompileCount();
    AnimatedPatch animated(withExpressions);
    for (auto _ : state)
        benchmark::DoNotOptimize(animated.applyAllFrames());
    state.counters["frames"] = kFrames;
    g_counts[name] = {VivuLayerAnimator::fcurveBuildCount() - builds,
                      VivuLayerAnimator::expressionCompileCount() - compiles, qint64(state.iterations())};
}

void BM_FramesWithoutExpressions(benchmark::State& state)
{
    runFrames(state, false, "BM_FramesWithoutExpressions");
}
BENCHMARK(BM_FramesWithoutExpressions)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FramesWithOneExpressionPerLayer(benchmark::State& state)
{
    runFrames(state, true, "BM_FramesWithOneExpressionPerLayer");
}
BENCHMARK(BM_FramesWithOneExpressionPerLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

void printSummary(const PlinthBenchReporter& reporter)
{
    const double plain = reporter.realTime("BM_FramesWithoutExpressions");
    const double expressions = reporter.realTime("BM_FramesWithOneExpressionPerLayer");
    if (plain > 0 && expressions > 0) {
        std::printf("\n%d layers x %d keyframed parameters x %d keyframes, per frame: without expressions %.1f us, "
                    "with one expression per layer %.1f us (%.2fx)\n",
                    kLayers, 8, kKeyframes, plain / kFrames * 1e6, expressions / kFrames * 1e6, expressions / plain);
    }
    for (const auto& [name, counts] : g_counts)
        std::printf("%s: %llu F-curves built and %llu expression texts compiled for one patch over %lld "
                    "iterations of %d frames\n",
                    name.c_str(), static_cast<unsigned long long>(counts.builds),
                    static_cast<unsigned long long>(counts.compiles), static_cast<long long>(counts.iterations),
                    kFrames);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The comp nodes read their blend tree from the resources, which needs the effect-node kinds.
    VivuRenderRegisterTypes();
    return PlinthBenchMain(argc, argv, printSummary);
}
