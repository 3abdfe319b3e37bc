#pragma once

#include "ZWTrackingArea.h"

class QBTCanvasTrackingArea;

// An owner that wants to know which of its areas the mouse moves in (the element control's edges).
class QBTCanvasTrackingAreaOwner {
public:
    virtual ~QBTCanvasTrackingAreaOwner();
    virtual void mouseMovedInTrackingArea(const ZWEvent& event, QBTCanvasTrackingArea& area) = 0;
};

// A tracking area of the canvas view that tells its owner a mouse move together with the area itself
// (an owner that does not take that hears nothing of the move).
class QBTCanvasTrackingArea : public ZWTrackingArea {
public:
    using ZWTrackingArea::ZWTrackingArea;
    void mouseMoved(const ZWEvent& event) override;
};
