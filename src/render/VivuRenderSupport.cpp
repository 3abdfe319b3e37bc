/*
 * Converts between the forms a render tile can take in a QVariant and the KM surfaces and textures
 * the renderer draws with. A tile can be a bare surface handle stored as void*, or a ZWObjectPtr
 * to a surface, pixel buffer or bitmap object. The file also splits a canvas region into
 * grid-aligned tile rectangles and draws a texture onto a surface as one linearly sampled quad. It
 * builds a tile by clearing a surface from the patch's pool and drawing a texture into it, which
 * uses the draw helper. It also makes a canvas bitmap with a fallback size.
 */
#include "VivuRenderSupport.h"

#include "KMDrawing.h"
#include "KMSurface.h"
#include "ZWCairoBitmap.h"
#include "ZWKMPixelBuffer.h"
#include "ZWKMSurface.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWStreamPatch.h"
#include "ZWSystemInfo.h"
#include "ZWXSurfacePool.h"

#include <cmath>

namespace {
// Yields null for variants that hold no ZWObjectPtr, such as the void* handle form or an invalid
// QVariant, so callers can chain dynamic_pointer_cast on the result.
ZWObjectPtr objectOf(const QVariant& tile)
{
    return tile.canConvert<ZWObjectPtr>() ? tile.value<ZWObjectPtr>() : nullptr;
}
} // namespace

KMSurfaceRef VivuSurfaceOfTileObject(const QVariant& tile)
{
    // The pointer-value form is checked first: it holds no object, so objectOf would give null for
    // it.
    if (tile.metaType() == QMetaType::fromType<void*>())
        return static_cast<KMSurfaceRef>(tile.value<void*>());
    if (auto surface = std::dynamic_pointer_cast<ZWKMSurface>(objectOf(tile)))
        return surface->kmSurface();
    return nullptr;
}

KMTextureRef VivuTextureOfTileObject(const QVariant& tile)
{
    const ZWObjectPtr object = objectOf(tile);
    // The object kinds are tried in turn. A void* handle falls through every cast because objectOf
    // gave null, and its texture is then asked of the surface itself.
    if (auto surface = std::dynamic_pointer_cast<ZWKMSurface>(object))
        return surface->kmTexture();
    if (auto buffer = std::dynamic_pointer_cast<ZWKMPixelBuffer>(object))
        return buffer->kmTexture();
    if (auto bitmap = std::dynamic_pointer_cast<ZWCairoBitmap>(object))
        return bitmap->kmTexture();
    if (tile.metaType() == QMetaType::fromType<void*>()) {
        // A null handle stored as void* gives no texture rather than being passed to
        // KMSurfaceGetTexture.
        if (auto surface = static_cast<KMSurfaceRef>(tile.value<void*>()))
            return KMSurfaceGetTexture(surface);
    }
    return nullptr;
}

bool VivuTileObjectAnswersPixelBuffer(const QVariant& tile)
{
    const ZWObjectPtr object = objectOf(tile);
    // Only pixel buffer and bitmap objects count; a surface object or a bare handle answers false.
    return std::dynamic_pointer_cast<ZWKMPixelBuffer>(object) || std::dynamic_pointer_cast<ZWCairoBitmap>(object);
}

QVariant VivuTileObjectWithSurfacePointer(KMSurfaceRef surface)
{
    // Stored as a plain void*, the meta type that VivuSurfaceOfTileObject and
    // VivuTextureOfTileObject recognise. The QVariant holds only the address and keeps no
    // reference to the surface.
    return QVariant::fromValue(static_cast<void*>(surface));
}

QList<QRectF> VivuTileRegionsCoveringRegion(const QRectF& region, const QSizeF& tileSize)
{
    QList<QRectF> tiles;
    // Tile sides are floored to whole pixels, so a tile size of 256.7 gives a 256-pixel grid.
    const double tw = std::floor(tileSize.width());
    const double th = std::floor(tileSize.height());
    // The negated comparisons also reject NaN sides, because every comparison with NaN is false.
    if (!(tw >= 1 && th >= 1) || !(region.width() > 0 && region.height() > 0))
        return tiles;
    // Column c covers [c*tw, (c+1)*tw). For a region from x 100 to 600 with tw 256: firstColumn is
    // floor(0.39)=0 and lastColumn is ceil(2.34)-1=2, so three columns. A right edge exactly on a
    // grid line, 512, gives ceil(2)-1=1 and adds no extra column.
    const qint64 firstColumn = static_cast<qint64>(std::floor(region.left() / tw));
    const qint64 lastColumn = static_cast<qint64>(std::ceil(region.right() / tw)) - 1;
    const qint64 firstRow = static_cast<qint64>(std::floor(region.top() / th));
    const qint64 lastRow = static_cast<qint64>(std::ceil(region.bottom() / th)) - 1;
    // Rows form the outer loop, so the list runs row by row and left to right within a row.
    for (qint64 row = firstRow; row <= lastRow; ++row) {
        for (qint64 column = firstColumn; column <= lastColumn; ++column)
            tiles.append(QRectF(double(column) * tw, double(row) * th, tw, th));
    }
    return tiles;
}

void VivuDrawTextureAtPoint(KMSurfaceRef surface, KMTextureRef texture, const QPointF& origin)
{
    // Nothing is drawn unless there is both a target surface and a source texture.
    if (!surface || !texture)
        return;
    KMDrawContextRef drawContext = KMDrawContextCreate();
    KMTextureArrayRef textures = KMTextureArrayCreateWithTexture(texture);
    // The single texture sits at index 0 of the array; linear sampling matters when the origin is
    // fractional.
    KMTextureArraySetSamplingAt(textures, 0, kKMSamplingLinear);
    KMDrawContextSetTextureArray(drawContext, textures);
    const KMSize size = KMTextureGetSize(texture);
    double vertices[16];
    // The quad is placed at origin with the texture's own size, and the unit rectangle serves as
    // texture coordinates, so the whole texture is drawn unscaled.
    KMSetQuadVerticesXYUV(vertices, KMRect{origin.x(), origin.y(), size.width, size.height}, KMUnitRect);
    KMSurfaceDrawTexturedQuad(surface, vertices, drawContext);
    // The array and the context are released once the draw call has been issued, in reverse order
    // of creation.
    KMTextureArrayRelease(textures);
    KMDrawContextRelease(drawContext);
}

QVariant VivuTileWithTextureAtCanvasPoint(ZWStreamPatch* patch, const QRectF& region, KMTextureRef texture,
                                          const QPointF& origin, const QString& nodeName)
{
    // A missing patch and a missing pool both end in the logged failure below.
    const std::shared_ptr<ZWXSurfacePool> pool = patch ? patch->surfacePool() : nullptr;
    KMSurfaceRef surface = pool ? pool->surfaceWithSize(region.size()) : nullptr;
    if (!surface) {
        ZWLog(QStringLiteral("** %s: no tile surface for '%@' (pool %p)"), "VivuTileWithTextureAtCanvasPoint", nodeName,
              static_cast<const void*>(pool.get()));
        return QVariant();
    }
    // A pooled surface may still hold an earlier tile's pixels, so it is cleared before drawing.
    KMSurfaceClear(surface);
    // Converts canvas coordinates to tile coordinates. With the region at (512, 256) and the
    // origin at (600, 300), the texture lands at (88, 44) on the tile.
    VivuDrawTextureAtPoint(surface, texture, origin - region.topLeft());
    auto tile = ZWKMSurface::createWithKMSurface(surface, false);
    // The tile carries the current reference time as its sample time.
    tile->setSampleReferenceTime(ZWReferenceTimeGetCurrent());
    return ZWVariant(tile);
}

std::shared_ptr<ZWCairoBitmap> VivuCreateCanvasBitmap(const QSizeF& size, const QString& method)
{
    QSizeF bitmapSize = size;
    // Only sides below 1 fall back to 640 × 480. NaN is not below 1 and neither is +infinity, so
    // both go on to the finiteness check; a side of -infinity is replaced here.
    if (bitmapSize.width() < 1 || bitmapSize.height() < 1)
        bitmapSize = QSizeF(640, 480);
    if (!std::isfinite(bitmapSize.width()) || !std::isfinite(bitmapSize.height())) {
        // The log shows the size the caller asked for, not the fallback.
        ZWLog(QStringLiteral("** %@: invalid size: %@"), method, ZWStringFromSize(size));
        return nullptr;
    }
    ZWError error;
    std::shared_ptr<ZWCairoBitmap> bitmap = ZWCairoBitmap::create(bitmapSize, &error);
    // A failed create fills error with the reason, and the null bitmap is still returned.
    if (!bitmap)
        ZWLog(QStringLiteral("** %@: no bitmap of size %@: %@"), method, ZWStringFromSize(bitmapSize), error.description);
    return bitmap;
}
