// Speed of the effect filter node's two render paths, each against a baseline in the same run.
//
//   cpu_first_draw_2000    CPU (2D canvas) path: a 2000 × 2000 picture filtered (the template
//                          "blur_slider1" at radius 8), read back, cached and drawn into a bitmap
//   cpu_second_draw_2000   the same draw again without a change: the cached picture drawn
//   tile_whole_1024        GPU path: one 1024 × 1024 tile filtered through the same tree
//   tile_quarter_1024      the same tile with a scissor over a quarter of it
//
// After the runs the program prints the ratios (targets: a second draw within 5 % of the first, a
// quarter scissor within 40 % of the whole tile).

#include "GlyvexTree.h"
#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "KMSurfaceAccessScope.h"
#include "PlinthBenchReporter.h"
#include "TBNArrayList.h"
#include "VivuRenderTypes.h"
#include "VivuSingleTextureSource.h"
#include "VivuTiledPatch.h"
#include "VivuTorvixFilterNode.h"
#include "ZWCairoBitmap.h"
#include "ZWXRenderContext.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// A picture with some structure (so the blur has work that matters), handed over whole.
class PictureNode : public VivuNode, public VivuSingleTextureSource {
    ZW_OBJECT(PictureNode, VivuNode)
public:
    explicit PictureNode(const QString& name = QString()) : VivuNode(name)
    {
        _setOutputs({TBNOutput::create(QStringLiteral("picture"))});
    }
    ~PictureNode() override { KMPixelBufferRelease(m_picture); }

    void setPicture(uint32_t side)
    {
        KMPixelBufferRelease(m_picture);
        m_picture = KMPatternCreateCheckerboardWithTileSizeAndColors(24, KMSizeMake(side, side), KMRGBAMake(0.9, 0.2, 0.1, 1),
                                                                     KMRGBAMake(0.1, 0.3, 0.8, 0.6));
    }
    bool canProvideSingleTexture() const override { return true; }
    KMTextureRef kmTexture() const override { return m_picture ? KMPixelBufferGetTexture(m_picture) : nullptr; }
    QRectF regionOfDefinition() const override
    {
        return m_picture ? QRectF(0, 0, KMPixelBufferGetWidth(m_picture), KMPixelBufferGetHeight(m_picture)) : QRectF();
    }
    QVariant renderTileRegion(const QRectF&, const QList<TBNArrayListRef>&, QVariantMap&) override { return QVariant(); }

private:
    KMPixelBufferRef m_picture = nullptr;
};

ZW_DEFINE_CLASS(PictureNode, VivuNode)

struct Screen {
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<PictureNode> picture = ZWStreamNode::create<PictureNode>(QStringLiteral("picture"));
    std::shared_ptr<VivuTorvixFilterNode> filter = ZWStreamNode::create<VivuTorvixFilterNode>(QStringLiteral("filter"));

    explicit Screen(uint32_t side)
    {
        VivuRenderRegisterTypes();
        patch->setCanvasSize(QSizeF(side, side));
        picture->setPicture(side);
        patch->addNode(picture);
        patch->addNode(filter);
        filter->inputs().first()->connectToOutput(picture->outputs().first());
        filter->setRenderTree(GlyvexTree::treeFromTemplateResource(QStringLiteral("blur_slider1")));
        filter->setDoubleValueForSliderAtIndex(8, 0);
    }
};

void cpuDraw(benchmark::State& state, bool cached)
{
    Screen screen(2000);
    if (!screen.filter->renderTree()) {
        state.SkipWithError("template missing");
        return;
    }
    auto bitmap = ZWCairoBitmap::create(QSizeF(2000, 2000));
    QVariantMap context;
    screen.filter->renderInCairoBitmap(bitmap, {}, context);
    for (auto _ : state) {
        if (!cached)
            screen.filter->setNeedsRender();
        if (!screen.filter->renderInCairoBitmap(bitmap, {}, context))
            state.SkipWithError("draw failed");
        benchmark::ClobberMemory();
    }
}

void tile(benchmark::State& state, bool quarter)
{
    Screen screen(1024);
    if (!screen.filter->renderTree()) {
        state.SkipWithError("template missing");
        return;
    }
    if (quarter) {
        screen.filter->setScissorRect(QRectF(256, 256, 512, 512));
        screen.filter->setScissorEnabled(true);
    }
    KMSurfaceAccessScope access;
    for (auto _ : state) {
        screen.filter->setNeedsRender();
        QVariantMap context{{kVivuPatchCtxKey_RequestedTileRegion, QRectF(0, 0, 1024, 1024)}};
        if (TBNArrayListGetCount(screen.patch->evaluateNode(screen.filter, 0, context)) != 1)
            state.SkipWithError("render failed");
        benchmark::ClobberMemory();
    }
}

void BM_cpu_first_draw_2000(benchmark::State& state) { cpuDraw(state, false); }
void BM_cpu_second_draw_2000(benchmark::State& state) { cpuDraw(state, true); }
void BM_tile_whole_1024(benchmark::State& state) { tile(state, false); }
void BM_tile_quarter_1024(benchmark::State& state) { tile(state, true); }

void printRatios(const PlinthBenchReporter& reporter)
{
    const auto ratio = [&](const char* name, const char* baseline, double targetPercent) {
        const double baseReal = reporter.realTime(baseline), baseCpu = reporter.cpuTime(baseline);
        if (!reporter.contains(name) || baseReal <= 0 || baseCpu <= 0)
            return;
        std::printf("  %-24s %6.1f %% (real) %6.1f %% (process CPU) of %-24s (target %.0f %%)\n", name,
                    100 * reporter.realTime(name) / baseReal, 100 * reporter.cpuTime(name) / baseCpu, baseline,
                    targetPercent);
    };
    std::printf("\nRatios (the process CPU time counts the drawing threads' work too):\n");
    ratio("BM_cpu_second_draw_2000", "BM_cpu_first_draw_2000", 5);
    ratio("BM_tile_quarter_1024", "BM_tile_whole_1024", 40);
}

} // namespace

BENCHMARK(BM_cpu_first_draw_2000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_cpu_second_draw_2000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_tile_whole_1024)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_tile_quarter_1024)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char** argv)
{
    PlinthBenchOptions options;
    options.output = benchmark::ConsoleReporter::OO_Tabular;
    return PlinthBenchMain(argc, argv, printRatios, options);
}
