#pragma once

#include "KMTypes.h"

class ZWCairoBitmap;
class ZWStreamPatch;

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariant>
#include <memory>

// Helpers for the tile objects that travel between render nodes, tile caches and render callers. A
// tile is a QVariant holding an object (ZWKMSurface, ZWKMPixelBuffer, ZWCairoBitmap …), the null marker
// for an empty tile, or a surface handle as a pointer value (void*).

// The surface a tile object stands for: an object's kmSurface (ZWKMSurface), or the handle of a pointer
// value; null for anything else.
KMSurfaceRef VivuSurfaceOfTileObject(const QVariant& tile);
// The texture of a tile object that answers kmTexture (surface, pixel buffer and bitmap objects), or
// null (also for the null marker).
KMTextureRef VivuTextureOfTileObject(const QVariant& tile);
// Whether the tile object answers kmPixelBuffer (pixel buffer and bitmap objects).
bool VivuTileObjectAnswersPixelBuffer(const QVariant& tile);
// A surface handle as a tile object (its "pointer value").
QVariant VivuTileObjectWithSurfacePointer(KMSurfaceRef surface);

// The regions of the tile grid (column × tile width, row × tile height) that meet `region`, row by row.
// None for an empty region or a tile size with a side below 1.
QList<QRectF> VivuTileRegionsCoveringRegion(const QRectF& region, const QSizeF& tileSize);

// Draws the whole texture at its own size with its top left at `origin` (surface pixels), over what the
// surface holds.
void VivuDrawTextureAtPoint(KMSurfaceRef surface, KMTextureRef texture, const QPointF& origin);
// A tile of `region` from the patch's pool for a node that draws one cached picture: cleared, with the
// texture drawn where its top left lies at `origin` (canvas pixels). The tile object is a ZWKMSurface
// stamped with the current reference time; an invalid QVariant, logged with the node's name, when the
// patch gives no surface.
QVariant VivuTileWithTextureAtCanvasPoint(ZWStreamPatch* patch, const QRectF& region, KMTextureRef texture,
                                          const QPointF& origin, const QString& nodeName);

// The bitmap of a node's canvas: `size`, or 640 × 480 when a side is below 1; none, logged with `method`,
// for a size that is not finite or a bitmap that cannot be made.
std::shared_ptr<ZWCairoBitmap> VivuCreateCanvasBitmap(const QSizeF& size, const QString& method);
