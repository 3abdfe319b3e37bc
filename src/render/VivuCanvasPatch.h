#pragma once

#include "VivuSeparatelyRenderingElementPatch.h"

class VivuCanvasPatchContainerNode;

// The sub-patch of a canvas element: its content node (VivuCanvasPatchContainerNode) draws the patch's
// layers on the CPU into a cairo bitmap. A new patch is 640 × 480.
class VivuCanvasPatch : public VivuSeparatelyRenderingElementPatch {
    ZW_OBJECT(VivuCanvasPatch, VivuSeparatelyRenderingElementPatch)
public:
    explicit VivuCanvasPatch(std::shared_ptr<ZWXSurfacePool> surfacePool = nullptr,
                             std::shared_ptr<ZWJSContainer> sharedJSContainer = nullptr);
    ~VivuCanvasPatch() override;

    std::shared_ptr<VivuCanvasPatchContainerNode> containerNode() const;
    // A new container node named after the patch ("content node for canvas patch '<name>'"), so that
    // archives of one project are the same every time.
    void createContentNode() override;

protected:
    void contentNodeWasDecoded() override;
};

using VivuCanvasPatchPtr = std::shared_ptr<VivuCanvasPatch>;
