#pragma once

#include "KMTypes.h"

#include <QRect>
#include <QRectF>

// An image effect that can limit a tile's drawing to the part of its picture the tile shows. The answer
// is the effect's picture of the content frame's size, as renderContentUsingJS answers it, but only the
// pixels inside `part` (pixels of that picture) are drawn for this tile; the rest keeps whatever an
// earlier tile left there.
class QBTTilePartImageEffect {
public:
    virtual ~QBTTilePartImageEffect() = default;
    virtual KMPixelBufferRef renderContentPartUsingJS(KMPixelBufferRef input, const QRectF& contentFrame,
                                                      const QRectF& tileRegion, const QRect& part) = 0;
};
