// Speed of the drop shadow of an element's output, against the effect it runs, in the same run.
//
//   shadow_first_1080x1920    the first render of a 1080 × 1920 element tile through the shadow node
//                             (blur radius 20): the node makes its renderer, reads its effect and renders
//   tree_padded_1080x1920     baseline: one render of the same effect tree over a surface of the padded
//                             size (1120 × 1960) by a renderer made beforehand
//
// After the runs the program prints the ratio (target: at most 1.5 ×).

#include "GlyvexKMMultipassRender.h"
#include "GlyvexTree.h"
#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "KMSurfaceAccessScope.h"
#include "PlinthBenchReporter.h"
#include "QBTShadowFilterNode.h"
#include "TBNArrayList.h"
#include "TBNOutput.h"
#include "VivuRenderSupport.h"
#include "VivuRenderTypes.h"
#include "VivuTiledPatch.h"
#include "ZWKMPixelBuffer.h"
#include "ZWShadow.h"
#include "ZWXRenderContext.h"
#include "ZWXSurfacePool.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr double kWidth = 1080;
constexpr double kHeight = 1920;
constexpr double kRadius = 20;

// The element's picture: a checkerboard with holes, handed over as the tile of every region.
class ContentNode : public VivuNode {
    ZW_OBJECT(ContentNode, VivuNode)
public:
    explicit ContentNode(const QString& name = QString()) : VivuNode(name)
    {
        _setOutputs({TBNOutput::create(QStringLiteral("picture"))});
        m_picture = ZWKMPixelBuffer::createWithKMPixelBuffer(
            KMPatternCreateCheckerboardWithTileSizeAndColors(40, KMSizeMake(kWidth, kHeight), KMRGBAMake(0.9, 0.2, 0.1, 1),
                                                             KMRGBAMake(0, 0, 0, 0)),
            false);
    }
    bool cachesTiles() const override { return false; }
    QRectF regionOfDefinition() const override { return QRectF(0, 0, kWidth, kHeight); }
    QVariant renderTileRegion(const QRectF&, const QList<TBNArrayListRef>&, QVariantMap&) override
    {
        return ZWVariant(m_picture);
    }

private:
    std::shared_ptr<ZWKMPixelBuffer> m_picture;
};
ZW_DEFINE_CLASS(ContentNode, VivuNode)

std::shared_ptr<ZWShadow> benchShadow()
{
    return ZWShadow::create(ZWColor::colorWithRGBA_sRGB(0, 0, 0, 0.5), QSizeF(0, 6), kRadius);
}

void BM_shadow_first_1080x1920(benchmark::State& state)
{
    VivuRenderRegisterTypes();
    auto patch = std::make_shared<VivuTiledPatch>();
    patch->setCanvasSize(QSizeF(kWidth, kHeight));
    auto content = ZWStreamNode::create<ContentNode>(QStringLiteral("content"));
    patch->addNode(content);
    KMSurfaceAccessScope access;
    for (auto _ : state) {
        state.PauseTiming();
        // A new node each time: the first render makes its renderer and reads its effect.
        auto shadow = ZWStreamNode::create<QBTShadowFilterNode>(QStringLiteral("_shadow"));
        shadow->setShadow(benchShadow());
        patch->addNode(shadow);
        shadow->inputs().first()->connectToOutput(content->outputs().first());
        state.ResumeTiming();
        QVariantMap context{{kVivuPatchCtxKey_RequestedTileRegion, QRectF(0, 0, kWidth, kHeight)}};
        TBNArrayListRef list = patch->evaluateNode(shadow, 0, context);
        if (TBNArrayListGetCount(list) != 1 || shadow->treeRenderCount() != 1)
            state.SkipWithError("render failed");
        TBNArrayListRelease(list);
        state.PauseTiming();
        patch->cleanupAfterEvalRender();
        patch->deleteNode(shadow);
        state.ResumeTiming();
    }
}

void BM_tree_padded_1080x1920(benchmark::State& state)
{
    auto pool = std::make_shared<ZWXSurfacePool>();
    GlyvexKMMultipassRender renderer(pool);
    const auto tree = GlyvexTree::treeFromTemplateResource(QStringLiteral("colorize_and_blur_for_shadow"));
    if (!tree) {
        state.SkipWithError("template missing");
        return;
    }
    KMSurfaceAccessScope access;
    const auto content = ZWStreamNode::create<ContentNode>(QStringLiteral("content"));
    const QSizeF padded(kWidth + 2 * kRadius, kHeight + 2 * kRadius);
    KMSurfaceRef input = pool->surfaceWithSize(padded);
    KMSurfaceRef output = pool->surfaceWithSize(padded);
    QVariantMap none;
    KMSurfaceClear(input);
    KMSurfaceCopyTexture(input, VivuTextureOfTileObject(content->renderTileRegion({}, {}, none)));
    ZWXRenderContext context;
    context.setKMTexture(KMSurfaceGetTexture(input), 0);
    context.setDoubleValue(kRadius, ZWXStandardParamName(kZWXStandardParamKind_Slider, 0));
    context.setRGBAValue({0, 0, 0, 0.5}, ZWXStandardParamName(kZWXStandardParamKind_Color, 0));
    for (auto _ : state) {
        if (!renderer.kmRenderTree(tree, output, KMRectMake(0, 0, padded.width(), padded.height()), &context))
            state.SkipWithError("render failed");
        benchmark::ClobberMemory();
    }
    pool->returnSurfaceToPool(input);
    pool->returnSurfaceToPool(output);
}

void printRatio(const PlinthBenchReporter& reporter)
{
    const double base = reporter.realTime("BM_tree_padded_1080x1920");
    if (!reporter.contains("BM_shadow_first_1080x1920") || base <= 0)
        return;
    std::printf("\n  first shadow render / padded tree render: %.2f x (real time; target 1.5 x)\n",
                reporter.realTime("BM_shadow_first_1080x1920") / base);
}

} // namespace

BENCHMARK(BM_shadow_first_1080x1920)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_tree_padded_1080x1920)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return PlinthBenchMain(argc, argv, printRatio);
}
