/*
 * Passes each mouse move on to an owner that implements QBTCanvasTrackingAreaOwner, together with
 * the area; any other owner is ignored.
 */
#include "QBTCanvasTrackingArea.h"

#include "ZWTrackingAreaOwner.h"

QBTCanvasTrackingAreaOwner::~QBTCanvasTrackingAreaOwner() = default;

void QBTCanvasTrackingArea::mouseMoved(const ZWEvent& event)
{
    if (auto* owner = dynamic_cast<QBTCanvasTrackingAreaOwner*>(this->owner()))
        owner->mouseMovedInTrackingArea(event, *this);
}
