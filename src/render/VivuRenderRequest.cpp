/*
 * Puts every patch render through one sequence. VivuPerformRenderRequest takes the screen lock,
 * settles the outputs and tile regions, gets surface access, and builds the external inputs. It
 * then evaluates each output over each tile, hands the results to the request's callbacks, and
 * cleans up. VivuRenderPatchRegionToPixelBuffer builds a request whose receiveTile copies each
 * tile's overlap with the target into one RGBA8 buffer.
 * VivuCreatePixelBufferByRenderingPatchRegionAlone wraps that with a transparent background and
 * cache invalidation on both sides. Lock and access are held by scope objects, so every early
 * return releases what was taken.
 */
#include "VivuRenderRequest.h"

#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "KMSurfaceAccessScope.h"
#include "TBNArrayListDictionary.h"
#include "VivuLayer.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuPatch.h"
#include "VivuPatchRenderLocking.h"
#include "VivuRenderSupport.h"
#include "VivuTiledPatch.h"
#include "ZWCoder.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWMutableArray.h"
#include "ZWXSurfacePool.h"

#include <cmath>

namespace {
// Holds the screen's render lock for the length of a render.
class ScreenLockScope {
public:
    // Without a screen the scope counts as locked, so screenless renders proceed.
    explicit ScreenLockScope(VivuPatchRenderLocking* screen)
        : m_screen(screen), m_locked(screen ? screen->lockPatchForRender() : true)
    {
    }
    ~ScreenLockScope()
    {
        // Only a lock actually obtained is released; a timed-out wait must not unlock someone
        // else's hold.
        if (m_screen && m_locked)
            m_screen->unlockPatch();
    }
    // Copying would release the lock twice.
    ScreenLockScope(const ScreenLockScope&) = delete;
    ScreenLockScope& operator=(const ScreenLockScope&) = delete;
    bool locked() const { return m_locked; }

private:
    VivuPatchRenderLocking* m_screen;
    bool m_locked;
};
} // namespace

VivuRenderOutcome VivuPerformRenderRequest(const VivuRenderRequest& request)
{
    VivuPatch* patch = request.patch;
    if (!patch)
        return VivuRenderOutcome::NoPatch;

    ScreenLockScope lock(request.screenLock);
    if (!lock.locked()) {
        if (request.logsSkippedRender)
            ZWLog(QStringLiteral("** %s: render lock of patch '%@' not obtained, render skipped"), ZW_METHOD_NAME,
                  patch->name());
        return VivuRenderOutcome::SkippedLockBusy;
    }
    VivuRenderPlan plan;
    // Runs under the screen lock but before surface access; request.output and tileRegions are
    // then ignored.
    if (request.planWhileLocked) {
        plan = request.planWhileLocked();
    } else {
        // Exactly one output here; if it is null, every tile evaluates to the empty list below.
        plan.outputs.append(request.output ? request.output
                                           : patch->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers));
        plan.tileRegions = request.tileRegions;
    }
    // Failing here returns through the lock scope's destructor, which releases the screen lock.
    KMSurfaceAccessScope access;
    if (!access.granted()) {
        if (request.logsSkippedRender)
            ZWLog(QStringLiteral("** %s: unable to lock km context for render"), ZW_METHOD_NAME);
        return VivuRenderOutcome::SkippedNoSurfaceAccess;
    }

    auto externalInputs = std::make_shared<TBNArrayListDictionary>();
    QVariant backgroundImage = request.backgroundImage;
    // A made background replaces the request's only when it is valid.
    if (request.makeBackgroundImage) {
        if (QVariant made = request.makeBackgroundImage(); made.isValid())
            backgroundImage = std::move(made);
    }
    if (backgroundImage.isValid())
        externalInputs->setArrayListWithObject(backgroundImage, kVivuPatchPublishedInput_BackgroundImage);
    // One list for the whole render, shared by every output and tile; null when not asked for.
    const auto cleanupList = request.passCleanupList ? ZWMutableArray::create() : nullptr;

    // Output-major order: 2 outputs over 3 regions give 6 evaluations with indices 0,0,0,1,1,1.
    for (int index = 0; index < plan.outputs.size(); ++index) {
        const TBNOutputPtr& output = plan.outputs.at(index);
        for (const QRectF& region : plan.tileRegions) {
            // Copied fresh for each tile, so keys added for one tile never reach the next.
            QVariantMap context = request.extraContext;
            auto tileInputs = externalInputs;
            if (request.prepareTile) {
                VivuRenderTile tile{index, region, backgroundImage, {}};
                if (!request.prepareTile(tile))
                    continue;
                // insert replaces, so a tile's key wins over the same key in extraContext.
                for (auto it = tile.context.cbegin(); it != tile.context.cend(); ++it)
                    context.insert(it.key(), it.value());
                // Each tile may have its own background: it gets an input list of its own.
                tileInputs = std::make_shared<TBNArrayListDictionary>();
                // A tile whose background was cleared gets no background input at all, even when
                // the request had one.
                if (tile.backgroundImage.isValid())
                    tileInputs->setArrayListWithObject(tile.backgroundImage, kVivuPatchPublishedInput_BackgroundImage);
            }
            // Inserted last, so these keys override same-named ones from extraContext or
            // prepareTile.
            context.insert(kTBNCtxKey_ExternalInputValues, ZWVariant(tileInputs));
            context.insert(kVivuPatchCtxKey_RequestedTileRegion, region);
            if (cleanupList)
                context.insert(kVivuPatchCtxKey_SurfaceCleanupStack, ZWVariant(cleanupList));
            TBNArrayListRef result = nullptr;
            if (!output) {
                result = TBNEmptyArrayList();
            } else if (request.evaluationFailed) {
                try {
                    result = patch->evaluateOutput(output, context);
                } catch (const std::exception& failure) {
                    request.evaluationFailed(failure, region);
                }
            } else {
                result = patch->evaluateOutput(output, context);
            }
            const QVariant tile = result ? TBNArrayListFirstObject(result) : QVariant();
            if (request.receiveTile)
                request.receiveTile(region, tile);
            if (request.receiveOutputTile)
                request.receiveOutputTile(index, region, tile);
            // Released after both callbacks, which is why a tile is valid only during the call.
            if (result)
                TBNArrayListRelease(result);
        }
    }

    if (request.afterLastTile)
        request.afterLastTile();
    patch->cleanupAfterEvalRender();
    if (cleanupList) {
        const auto pool = patch->surfacePool();
        // Objects without a surface, or any object when there is no pool, are just dropped from
        // the list.
        for (const QVariant& tile : cleanupList->takeAllObjects()) {
            KMSurfaceRef surface = VivuSurfaceOfTileObject(tile);
            if (surface && pool)
                pool->returnSurfaceToPool(surface);
        }
    }
    if (request.invalidateCachesAfterRender)
        patch->invalidateCaches();
    return VivuRenderOutcome::Rendered;
}

TBNOutputPtr VivuTopmostRenderVisibleOutput(const VivuPatch& patch)
{
    const VivuLayerPtr layer = patch.layerWithRenderVisibilityBelowLayer(nullptr);
    const VivuLayerOwnedBaseNodePtr node = layer ? layer->outputNode() : nullptr;
    // A missing layer or a layer without an output node both give null.
    return node ? node->primeOutput() : nullptr;
}

std::shared_ptr<ZWKMPixelBuffer> VivuRenderPatchRegionToPixelBuffer(VivuPatch& patch, const QRectF& region,
                                                                    const QVariant& backgroundImage,
                                                                    VivuPatchRenderLocking* screenLock, ZWError* error)
{
    // Floors to whole pixels: 10.7 × 3.2 becomes 10 × 3. Anything under 1, or too large for
    // uint32_t, fails as code 1.
    const double width = std::floor(region.width());
    const double height = std::floor(region.height());
    if (!(width >= 1 && height >= 1 && width < 4294967296.0 && height < 4294967296.0)) {
        ZWError::set(error, kVivuErrorDomain, 1, QStringLiteral("The region to render is empty."));
        return nullptr;
    }
    KMError kmError = {0, nullptr, nullptr};
    KMPixelBufferRef buffer =
        KMPixelBufferCreate(nullptr, uint32_t(width), uint32_t(height), kKMPixelFormat_RGBA8, &kmError);
    if (!buffer) {
        ZWError::set(error, kVivuErrorDomain, 2,
                     QStringLiteral("Could not create a pixel buffer (%1).")
                         .arg(QString::fromUtf8(kmError.message ? kmError.message : "")));
        KMErrorFree(&kmError);
        return nullptr;
    }
    auto result = ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false);
    const QRectF target(region.x(), region.y(), width, height);
    bool copied = true;

    auto* tiled = dynamic_cast<VivuTiledPatch*>(&patch);
    VivuRenderRequest request;
    request.patch = &patch;
    request.screenLock = screenLock;
    request.backgroundImage = backgroundImage;
    // A non-tiled patch is covered with canvas-sized regions.
    request.tileRegions = VivuTileRegionsCoveringRegion(target, tiled ? tiled->tileSize() : patch.canvasSize());
    request.receiveTile = [&](const QRectF& tileRegion, const QVariant& tile) {
        KMTextureRef texture = VivuTextureOfTileObject(tile);
        if (!texture) {
            // An empty tile (or none) stays transparent; a tile whose pixels cannot be read fails the render.
            if (tile.isValid() && !ZWIsNullValue(tile))
                copied = false;
            return;
        }
        size_t rowBytes = 0;
        const uint8_t* pixels = KMTextureGetPixels(texture, &rowBytes);
        if (!pixels) {
            copied = false;
            return;
        }
        // Uses the texture's real size at the tile's origin rather than the grid cell.
        const QRectF textureRect(tileRegion.x(), tileRegion.y(), KMTextureGetWidth(texture), KMTextureGetHeight(texture));
        const QRectF overlap = textureRect.intersected(target);
        if (overlap.isEmpty())
            return;
        // Example: target (100,50,300,200) and a 256 × 256 tile at (256,0) overlap at
        // (256,50,144,200). That gives sx 0, sy 50 and destination (156,0,144,200); the source
        // starts 50 rows down, at 4 bytes per RGBA8 pixel.
        const size_t sx = size_t(overlap.x() - textureRect.x());
        const size_t sy = size_t(overlap.y() - textureRect.y());
        const KMRect destination =
            KMRectMake(overlap.x() - target.x(), overlap.y() - target.y(), overlap.width(), overlap.height());
        // A failed write only clears copied; later tiles are still written, and the buffer is
        // dropped at the end.
        if (!KMPixelBufferWriteRegionWithPixelFormatConversion(buffer, destination, pixels + sy * rowBytes + sx * 4,
                                                               rowBytes, kKMPixelFormat_RGBA8, nullptr))
            copied = false;
    };
    const VivuRenderOutcome outcome = VivuPerformRenderRequest(request);
    // Every outcome other than Rendered maps to code 3.
    if (outcome != VivuRenderOutcome::Rendered) {
        ZWError::set(error, kVivuErrorDomain, 3, QStringLiteral("The render was skipped."));
        return nullptr;
    }
    if (!copied) {
        ZWError::set(error, kVivuErrorDomain, 4, QStringLiteral("A tile of the render could not be read back."));
        return nullptr;
    }
    return result;
}

KMPixelBufferRef VivuCreatePixelBufferByRenderingPatchRegionAlone(VivuPatch& patch, const QRectF& region,
                                                                  const QString& method)
{
    KMSurfaceAccessScope access;
    if (!access.granted()) {
        ZWLog(QStringLiteral("** %@: unable to lock km context for render"), method);
        return nullptr;
    }
    KMError kmError{};
    KMPixelBufferRef transparent =
        KMPatternCreateCheckerboardWithTileSizeAndColors(4, KMSizeMake(4, 4), KMZeroRGBA, KMZeroRGBA, &kmError);
    if (!transparent) {
        ZWLog(QStringLiteral("*** %@: could not create pixelbuffer (%i, %s)"), method, int(kmError.code),
              kmError.message ? kmError.message : "");
        KMErrorFree(&kmError);
        return nullptr;
    }
    const QVariant background = ZWVariant(ZWKMPixelBuffer::createWithKMPixelBuffer(transparent, false));

    // Before, so nothing cached from earlier renders is reused; after, so what was cached over
    // this background is not reused later.
    patch.invalidateCaches();
    ZWError error;
    const std::shared_ptr<ZWKMPixelBuffer> picture =
        VivuRenderPatchRegionToPixelBuffer(patch, region, background, nullptr, &error);
    patch.invalidateCaches();
    if (!picture) {
        // Only code 4 is reported as readback; codes 1 to 3 all log as "could not create
        // pixelbuffer".
        const char* what = error.code == 4 ? "could not do readback" : "could not create pixelbuffer";
        ZWLog(QStringLiteral("*** %@: %s (%i, %@)"), method, what, int(error.code), error.description);
        return nullptr;
    }
    // Retained so the caller keeps the buffer after picture, its wrapper, is destroyed on return.
    return KMPixelBufferRetain(picture->kmPixelBuffer());
}
