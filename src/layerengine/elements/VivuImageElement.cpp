/*
 * Renders an image element's sub-patch on its own into one pixel buffer that covers the owner's
 * whole canvas.
 */
#include "VivuImageElement.h"

#include "VivuPatch.h"
#include "VivuRenderRequest.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS(VivuImageElement, VivuBitmapBaseElement)

KMPixelBufferRef VivuImageElement::_renderSubpatchIntoPixelBufferWithRenderedRegionPtr(QRectF* renderedRegion)
{
    // Without an owner the region is empty, so the caller still gets an empty rectangle and no
    // buffer is made.
    const QRectF region(QPointF(0, 0), owner() ? owner()->canvasSize() : QSizeF());
    if (renderedRegion)
        *renderedRegion = region;
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch || region.isEmpty())
        return nullptr;
    return VivuCreatePixelBufferByRenderingPatchRegionAlone(*patch, region, ZW_METHOD_NAME);
}
