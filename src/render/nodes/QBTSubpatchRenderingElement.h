#pragma once

#include "KMTypes.h"

#include <QRectF>
#include <memory>

class VivuLayer;
class VivuPatch;

// What QBTSubpatchTiledRenderer needs of the image element whose sub-patch it renders for export; the
// image element implements it.
class QBTSubpatchRenderingElement {
public:
    virtual ~QBTSubpatchRenderingElement();

    // The element's own patch (a tiled patch whose superpatch is the screen's).
    virtual std::shared_ptr<VivuPatch> subpatch() const = 0;
    // The bitmap layer that shows the element's picture, or none.
    virtual std::shared_ptr<VivuLayer> baseBitmapLayer() const = 0;
    // The layer every other layer of the element hangs from (its transform places the content), or none.
    virtual std::shared_ptr<VivuLayer> rootNullLayer() const = 0;
    // Switches off what only the editor's preview shows (mask, image effect), and back on.
    virtual void _disablePreviewModifiers() = 0;
    virtual void _reenablePreviewModifiers() = 0;
    // The region of the sub-patch rendered alone (see VivuCreatePixelBufferByRenderingPatchRegionAlone),
    // in a new buffer the caller owns, or none.
    virtual KMPixelBufferRef _createPixelBufferFromSubpatchWithRegion(const QRectF& region) = 0;
};
