#pragma once

#include "QBTLayerUIController_Clip.h"

// The control of nested blocks: a double click with the select tool opens the block's screen for
// editing. The window is asked first; when it allows the change, the canvas remembers the screen being
// left (and captures its picture behind the block), then the window makes the block's screen the one in
// editing and the project map selects it. A block without a screen, or a refusal, changes nothing.
class QBTLayerUIController_NestingContainerClip : public QBTLayerUIController_Clip {
    ZW_OBJECT(QBTLayerUIController_NestingContainerClip, QBTLayerUIController_Clip)
public:
    void doubleClickWithSelectToolAtPosition(QPointF position, const ZWEvent* event,
                                             VivuCanvasOSCHost& controller) override;
    // The double click's work: answers whether the block's screen became the screen in editing.
    bool enterNestedFragment(VivuCanvasOSCHost& controller);
};
