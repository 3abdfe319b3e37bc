#pragma once

#include "KMTypes.h"
#include "VivuBitmapBaseElement.h"

#include <QRectF>

// A static picture element: its sub-patch shows the same picture at every frame, and can be rendered
// into one pixel buffer.
class VivuImageElement : public VivuBitmapBaseElement {
    ZW_OBJECT(VivuImageElement, VivuBitmapBaseElement)
public:
    VivuImageElement() = default;

    bool isTimeVariant() const override { return false; }
    // The sub-patch's composited layers over a transparent background, rendered alone for the region
    // (0, 0, the owner's canvas size), which `renderedRegion` receives when given: a new buffer the
    // caller owns (pixel format 1), or none (logged) when nothing could be rendered or read back.
    KMPixelBufferRef _renderSubpatchIntoPixelBufferWithRenderedRegionPtr(QRectF* renderedRegion);
};

using VivuImageElementPtr = std::shared_ptr<VivuImageElement>;
