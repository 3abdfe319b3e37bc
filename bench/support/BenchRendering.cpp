/*
 * Renders a tiled patch's full canvas in one request, whose tiles cover the canvas at the patch's
 * tile size, and passes each tile's texture to the benchmark sink.
 */
#include "BenchRendering.h"

#include "VivuRenderRequest.h"
#include "VivuRenderSupport.h"
#include "VivuTiledPatch.h"

#include <benchmark/benchmark.h>

void BenchRenderWholeCanvas(VivuTiledPatch& patch)
{
    VivuRenderRequest request;
    request.patch = &patch;
    request.tileRegions = VivuTileRegionsCoveringRegion(QRectF(QPointF(0, 0), patch.canvasSize()), patch.tileSize());
    request.receiveTile = [](const QRectF&, const QVariant& tile) {
        benchmark::DoNotOptimize(VivuTextureOfTileObject(tile));
    };
    VivuPerformRenderRequest(request);
}
