// Speed of a plug-in's image effect drawn in tiles, against the same script called once, in the same run.
//
//   tiled_1242x2688    an image element of 1242 × 2688 pixels with the default vignette (its script draws
//                      the input and a gradient over it), its screen rendered in 256-pixel tiles, each tile
//                      through the element's scripted filter node
//   single_1242x2688   baseline: the effect asked once for the whole content frame
//
// The script of each tile sees the whole content frame (moved by the tile's origin) but draws only the
// part the tile shows; the program prints the tiled render against the number of tiles times the single
// call (target: at most 1.2 ×), and how many times the effect compiled its tile translation (one).
//
//   bench_scripted_effects --benchmark_repetitions=5

#include "KMPixelBuffer.h"
#include "PlinthBenchReporter.h"
#include "PlinthResourceDir.h"
#include "QBTDocument.h"
#include "QBTImageClip.h"
#include "QBTPluginsTypes.h"
#include "QBTScriptedImageEffect.h"
#include "QBTScriptedPlugin.h"
#include "VivuImageSourceNode.h"
#include "VivuRenderRequest.h"
#include "VivuTiledPatch.h"
#include "ZWKMPixelBuffer.h"

#include <QCoreApplication>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr double kWidth = 1242;
constexpr double kHeight = 2688;
constexpr double kTile = 256;

int tileCount()
{
    return int(std::ceil(kWidth / kTile) * std::ceil(kHeight / kTile));
}

// A grey picture of the element's size.
KMPixelBufferRef greyPicture()
{
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, uint32_t(kWidth), uint32_t(kHeight), kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0;
    auto* rows = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    for (uint32_t y = 0; y < uint32_t(kHeight); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(rows + y * rowBytes);
        for (uint32_t x = 0; x < uint32_t(kWidth); ++x)
            row[x] = 0xff808080u;
    }
    KMPixelBufferUnlockPixels(buffer);
    return buffer;
}

// The document, the screen and its image element with the vignette, made once for both benchmarks.
struct EffectScreen {
    QBTDocument document;
    std::shared_ptr<VivuTiledPatch> screen = std::make_shared<VivuTiledPatch>();
    QBTImageClipPtr image;
    std::shared_ptr<QBTScriptedImageEffect> effect = std::make_shared<QBTScriptedImageEffect>();
    KMPixelBufferRef picture = greyPicture();

    EffectScreen()
    {
        screen->setCanvasSize(QSizeF(kWidth, kHeight));
        image = VivuLayer::create<QBTImageClip>(QStringLiteral("photo"));
        screen->addLayer(image);
        image->imageSourceNode()->setKMPixelBuffer(picture);
        effect->initWithNameAndPlugin(QStringLiteral("vignette"),
                                      QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(
                                          QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src/Vignette.plugin"))));
        effect->setAppPatch(document.appPatch());
        image->setScriptedImageEffect(effect);
        image->applyLayoutFrame(QRectF(0, 0, kWidth, kHeight));
    }
    ~EffectScreen() { KMPixelBufferRelease(picture); }
};

std::unique_ptr<EffectScreen> s_effectScreen;

EffectScreen& effectScreen()
{
    if (!s_effectScreen) {
        QBTPluginsRegisterTypes();
        s_effectScreen = std::make_unique<EffectScreen>();
    }
    return *s_effectScreen;
}

void BM_tiled_1242x2688(benchmark::State& state)
{
    EffectScreen& s = effectScreen();
    for (auto _ : state) {
        for (double y = 0; y < kHeight; y += kTile) {
            for (double x = 0; x < kWidth; x += kTile) {
                const QRectF tile(x, y, std::min(kTile, kWidth - x), std::min(kTile, kHeight - y));
                if (!VivuRenderPatchRegionToPixelBuffer(*s.screen, tile, QVariant(), nullptr))
                    state.SkipWithError("render failed");
            }
        }
    }
}

void BM_single_1242x2688(benchmark::State& state)
{
    EffectScreen& s = effectScreen();
    const QRectF frame(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        if (!s.effect->renderContentUsingJS(s.picture, frame, frame))
            state.SkipWithError("no picture");
        benchmark::ClobberMemory();
    }
}

void printRatio(const PlinthBenchReporter& reporter)
{
    const double single = reporter.realTime("BM_single_1242x2688");
    if (reporter.contains("BM_tiled_1242x2688") && single > 0) {
        std::printf("\n  tiled render / (%d tiles × single call): %.2f x (real time; target 1.2 x)\n", tileCount(),
                    reporter.realTime("BM_tiled_1242x2688") / (tileCount() * single));
    }
    if (s_effectScreen)
        std::printf("  translation compiled %d time(s)\n", s_effectScreen->effect->translationCompileCount());
}

} // namespace

BENCHMARK(BM_tiled_1242x2688)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_single_1242x2688)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    PlinthBenchOptions options;
    options.tearDown = [] { s_effectScreen.reset(); };
    return PlinthBenchMain(argc, argv, printRatio, options);
}
