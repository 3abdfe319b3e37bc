#pragma once

#include "KMTypes.h"

#include <QPointF>
#include <QRectF>
#include <memory>

class VivuSubpatchOwner;
class ZWKMPixelBuffer;

// Pictures of elements for export (elements exported as images rather than native views). The base
// element's _createPixelBufferFromSubpatchWithRegion and _createCroppedPixbufFrom… answer with these.

// Renders `region` (in the sub-patch's pixels) of the element's sub-patch alone
// (VivuCreatePixelBufferByRenderingPatchRegionAlone: over a fully transparent background, the sub-patch's
// caches dropped before and after, every borrowed surface back in the sub-patch's pool) into a new pixel
// buffer of format 1 whose sides are the region's truncated to whole pixels; where the output gives no
// picture the buffer stays transparent. None when the element has no sub-patch, when the thread's surface
// access is refused (nothing is evaluated; logged), when the buffer cannot be made or a read-back fails
// (logged).
std::shared_ptr<ZWKMPixelBuffer> QBTCreatePixelBufferFromSubpatchWithRegion(const VivuSubpatchOwner& element,
                                                                           const QRectF& region);

// Cuts the part that the element's layout frame covers out of a picture rendered from a region whose
// origin is `regionOrigin`. The region's origin is subtracted along the layout's axis only (x in a
// horizontal layout, y in a vertical one), a negative result clamped to 0; on the other axis the frame's
// own coordinate is used, and where it is negative the part before 0 is cut off the size. Origins are
// rounded half away from zero, the size is cut at the source's edge and truncated; nothing outside the
// source is read. None when the cut is empty or the copy fails (logged).
std::shared_ptr<ZWKMPixelBuffer> QBTCreateCroppedPixbuf(KMPixelBufferRef source, const QRectF& layoutFrame,
                                                        const QPointF& regionOrigin, bool layoutIsHorizontal);
