// Canvas element drawing speed: a canvas patch of 20 canvas-script layers, each of whose
// generateInCanvas fills 100 paths, drawn again every frame by the canvas patch's content node (the
// parameters as globals, the patch's script method call, every layer through its comp node). The
// baseline, in the same run and the same interpreter, calls the same 20 functions directly on one
// canvas object over a bitmap of the same size. Target: at most 1.5x the baseline. The ratio of CPU
// times (medians when repeated) is printed at the end:
//
//   bench_canvas --benchmark_repetitions=5

#include "PlinthBenchReporter.h"
#include "VivuCanvasPatch.h"
#include "VivuCanvasPatchContainerNode.h"
#include "VivuCanvasScriptLayer.h"
#include "VivuRenderTypes.h"
#include "VivuTiledPatch.h"
#include "ZWCairoBitmap.h"
#include "ZWJSBridge_2DCanvas.h"
#include "ZWJSContainer.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kLayers = 20;
const QSizeF kCanvasSize(640, 480);

// The drawing of layer `index`: 100 filled triangles in a colour of its own.
QString functionBody(int index)
{
    return QStringLiteral("  var ctx = canvas.getContext('2d');\n"
                          "  ctx.fillStyle = 'rgba(%1, 80, %2, 0.5)';\n"
                          "  for (var i = 0; i < 100; i++) {\n"
                          "    var x = (i * 37 + %3) %% 600, y = (i * 53 + %4) %% 440;\n"
                          "    ctx.beginPath(); ctx.moveTo(x, y); ctx.lineTo(x + 30, y + 5); ctx.lineTo(x + 10, y + 35);\n"
                          "    ctx.closePath(); ctx.fill();\n"
                          "  }\n")
        .arg(index * 12)
        .arg(255 - index * 12)
        .arg(index * 7)
        .arg(index * 11)
        .replace(QStringLiteral("%%"), QStringLiteral("%"));
}

struct CanvasScreen {
    std::shared_ptr<ZWJSContainer> container = std::make_shared<ZWJSContainer>(QStringLiteral("bench"));
    std::shared_ptr<VivuTiledPatch> screen;
    std::shared_ptr<VivuCanvasPatch> canvas;
    std::shared_ptr<VivuCanvasPatchContainerNode> content;

    CanvasScreen()
    {
        VivuRenderRegisterTypes();
        screen = std::make_shared<VivuTiledPatch>(nullptr, container);
        canvas = std::make_shared<VivuCanvasPatch>(screen->surfacePool(), container);
        content = canvas->containerNode();
        screen->addNode(content);
        canvas->_recreateJSSandbox();
        for (int i = 0; i < kLayers; ++i) {
            auto layer = VivuLayer::create<VivuCanvasScriptLayer>(QStringLiteral("layer %1").arg(i));
            canvas->addLayer(layer);
            layer->setLayerScript(QStringLiteral("function generateInCanvas(canvas) {\n%1}\n").arg(functionBody(i)));
        }
    }
};

void CanvasPatchFrame(benchmark::State& state)
{
    CanvasScreen screen;
    const std::shared_ptr<ZWCairoBitmap> bitmap = screen.content->bitmap();
    for (auto _ : state) {
        bitmap->clear();
        screen.content->renderInCairoBitmap(bitmap);
    }
}
BENCHMARK(CanvasPatchFrame)->Unit(benchmark::kMillisecond);

void DirectCanvasCalls(benchmark::State& state)
{
    CanvasScreen screen; // the same interpreter set-up
    ZWJSInterpreter* interpreter = screen.canvas->jsInterpreter();
    const std::shared_ptr<ZWCairoBitmap> bitmap = ZWCairoBitmap::create(kCanvasSize);
    auto canvas = std::make_shared<ZWJSBridge_2DCanvas>(interpreter->context(), nullptr, bitmap, QStringLiteral("canvas"));
    QList<ZWJSValuePtr> functions;
    for (int i = 0; i < kLayers; ++i)
        functions.append(interpreter->compileScript(functionBody(i), QStringLiteral("generateInCanvas"),
                                                    {QStringLiteral("canvas")}));
    for (auto _ : state) {
        bitmap->clear();
        for (const ZWJSValuePtr& function : functions)
            function->callWithThis(QVariant(), QVariantList{ZWVariant(canvas)});
        canvas->finishContext();
    }
}
BENCHMARK(DirectCanvasCalls)->Unit(benchmark::kMillisecond);

void printSummary(const PlinthBenchReporter& reporter)
{
    const double baseline = reporter.cpuTime("DirectCanvasCalls");
    if (baseline > 0 && reporter.contains("CanvasPatchFrame"))
        std::printf("canvas patch frame / direct generateInCanvas calls: %.2fx (target: at most 1.5x)\n",
                    reporter.cpuTime("CanvasPatchFrame") / baseline);
}

} // namespace

int main(int argc, char** argv)
{
    // The script interpreter needs an application object.
    QCoreApplication app(argc, argv);
    VivuRenderRegisterTypes();
    return PlinthBenchMain(argc, argv, printSummary);
}
