#pragma once

class VivuCanvasShapeToolsController;

// What the shape tools bar (VivuCanvasShapeToolsController) passes on to its owner, the canvas
// controller: each of the bar's actions, with the bar.
class VivuCanvasShapeToolsControllerDelegate {
public:
    virtual ~VivuCanvasShapeToolsControllerDelegate() = default;

    virtual void toggleAutokeyframeAction(VivuCanvasShapeToolsController* bar) = 0;
    virtual void toggleOnionSkinAction(VivuCanvasShapeToolsController* bar) = 0;
    virtual void selectOnionSkinTypeAction(VivuCanvasShapeToolsController* bar) = 0;
};
