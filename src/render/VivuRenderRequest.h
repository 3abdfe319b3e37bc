#pragma once

#include "KMTypes.h"
#include "TBNOutput.h"
#include "ZWError.h"

#include <QList>
#include <QRectF>
#include <QVariant>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <memory>

class VivuPatch;
class VivuPatchRenderLocking;
class ZWKMPixelBuffer;

// One tile of a render as the request is about to evaluate it; the request's tile callback may change
// its background and add context keys.
struct VivuRenderTile {
    // The index of the output in the request's outputs (0 for a request of one output).
    int outputIndex = 0;
    // The tile's region, in canvas pixels.
    QRectF region;
    // The tile's "backgroundImage" (the request's, or what makeBackgroundImage answered).
    QVariant backgroundImage;
    // Context keys for this tile only, over the request's extraContext.
    QVariantMap context;
};

// What a render evaluates, when the caller decides it under the screen's lock (planWhileLocked).
struct VivuRenderPlan {
    QList<TBNOutputPtr> outputs;
    QList<QRectF> tileRegions;
};

// One render of a patch, as every render caller performs it (VivuPerformRenderRequest).
struct VivuRenderRequest {
    // The patch to render.
    VivuPatch* patch = nullptr;
    // For renders of a whole screen: the screen, whose render lock is held around the render.
    VivuPatchRenderLocking* screenLock = nullptr;
    // What to evaluate; none evaluates the patch's published output "compositedLayers".
    TBNOutputPtr output;
    // The tile object given to the patch as its published input "backgroundImage" (an object that
    // answers kmTexture), or none.
    QVariant backgroundImage;
    // The tile regions to evaluate, in canvas pixels, in order (VivuTileRegionsCoveringRegion gives the
    // patch's tile grid).
    QList<QRectF> tileRegions;
    // Further context keys for every tile ("isBelowFold", "maxYVisibleInLayout", …).
    QVariantMap extraContext;
    // Renders of a whole screen, of an element for export and of nested screens pass a clean-up list;
    // without one, nodes that draw from the pool keep or hand over their tiles themselves.
    bool passCleanupList = true;
    // Called for each tile with its region and the tile object (a surface or other object that answers
    // kmTexture, the null marker for an empty tile, or an invalid QVariant when nothing was produced).
    // The tile is valid only during the call: copy what you keep.
    std::function<void(const QRectF& region, const QVariant& tile)> receiveTile;
    // The preview renderer drops the patch's caches after the render.
    bool invalidateCachesAfterRender = false;
    // Called once the lock, the surface access and the pool are held, before the first tile; a valid
    // answer is the "backgroundImage" in place of backgroundImage (a background drawn with the rendering
    // framework, which needs the access).
    std::function<QVariant()> makeBackgroundImage;
    // Called after the last tile, still inside the locks and before the patch's clean-up (which may
    // purge its surface pool): the caller gives back here what it lent from the pool for the render.
    std::function<void()> afterLastTile;
    // Whether a skipped render is logged here; callers with messages of their own turn it off.
    bool logsSkippedRender = true;

    // Renders of several outputs under one lock (the canvas's render groups), and renders whose tiles
    // depend on the screen's layout: called once the screen's render lock is held, before the surface
    // access is asked for (the caller may bring the screen up to date here), it answers the outputs to
    // evaluate, in order, each over the tile regions it answers; `output` and `tileRegions` are then
    // unused. Tiles reach receiveOutputTile with the index of their output.
    std::function<VivuRenderPlan()> planWhileLocked;
    // Called before each tile is evaluated; false skips the tile (nothing is evaluated or received).
    std::function<bool(VivuRenderTile& tile)> prepareTile;
    // Called for each tile with the index of its output (see receiveTile).
    std::function<void(int outputIndex, const QRectF& region, const QVariant& tile)> receiveOutputTile;
    // When set, an exception thrown by a tile's evaluation is caught and handed here; the tile is then
    // received as nothing (an invalid QVariant) and the render goes on with the next tile.
    std::function<void(const std::exception& failure, const QRectF& region)> evaluationFailed;
};

enum class VivuRenderOutcome {
    Rendered,
    // The screen's render lock was not obtained within its wait: nothing was rendered.
    SkippedLockBusy,
    // The rendering framework refused the thread's surface access: nothing was rendered.
    SkippedNoSurfaceAccess,
    // No patch was given.
    NoPatch,
};

// Performs a render request:
//  1. takes the screen's render lock (when a screen is given), then the rendering framework's surface
//     access for the thread and a pool for the thread;
//  2. gives "backgroundImage" (or what makeBackgroundImage answers) to the patch as an external input
//     value;
//  3. evaluates the output (or each output of planWhileLocked, in turn) once per tile with a context naming
//     the tile ("requestedTileRegion"), the clean-up list ("surfaceCleanupStack", one for the whole render),
//     the extra keys and those prepareTile adds, and hands each tile to receiveTile and receiveOutputTile;
//  4. after the last tile calls afterLastTile, then cleanupAfterEvalRender on the patch, gives every object left in the
//     clean-up list back to the patch's surface pool, and invalidates the caches when asked;
//  5. releases pool, access and lock in reverse order.
// Runs on the main thread.
VivuRenderOutcome VivuPerformRenderRequest(const VivuRenderRequest& request);

// The output node of the topmost render-visible layer, the preview renderer's choice of output; none
// without such a layer.
TBNOutputPtr VivuTopmostRenderVisibleOutput(const VivuPatch& patch);

// Renders `region` of the patch into a new pixel buffer (format 1) of the region's whole-pixel size,
// assembling the patch's tiles; empty tiles stay transparent. None (with `error` filled) when the render
// was skipped, the buffer cannot be made or a tile cannot be copied into it (never a buffer that is
// partly unfilled).
std::shared_ptr<ZWKMPixelBuffer> VivuRenderPatchRegionToPixelBuffer(VivuPatch& patch, const QRectF& region,
                                                                    const QVariant& backgroundImage,
                                                                    VivuPatchRenderLocking* screenLock,
                                                                    ZWError* error = nullptr);

// Renders `region` of the patch alone: over a fully transparent 4 × 4 background, with the patch's caches
// invalidated before and after (what an element's or a sub-canvas's picture is made of, without the
// screen below it). A new buffer the caller owns (format 1, the region's whole-pixel size), or none;
// failures are logged with `method`: "** %s: unable to lock km context for render",
// "*** %s: could not create pixelbuffer (%i, %s)", "*** %s: could not do readback (%i, %s)".
KMPixelBufferRef VivuCreatePixelBufferByRenderingPatchRegionAlone(VivuPatch& patch, const QRectF& region,
                                                                  const QString& method);
