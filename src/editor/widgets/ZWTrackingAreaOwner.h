#pragma once

#include <memory>

class ZWEvent;

// What owns a tracking area (ZWTrackingArea): the object told when the mouse enters, leaves or moves
// inside the area. Areas do not keep their owner alive; an owner that is destroyed while its areas are
// still on a view is simply no longer told anything.
class ZWTrackingAreaOwner {
public:
    ZWTrackingAreaOwner();
    virtual ~ZWTrackingAreaOwner();
    // A copy is an owner of its own: the areas of the original stay with the original.
    ZWTrackingAreaOwner(const ZWTrackingAreaOwner&);
    ZWTrackingAreaOwner& operator=(const ZWTrackingAreaOwner&) { return *this; }

    virtual void mouseEntered(const ZWEvent& event);
    virtual void mouseExited(const ZWEvent& event);
    virtual void mouseMoved(const ZWEvent& event);

private:
    friend class ZWTrackingArea;
    // Areas hold a weak reference to this; it expires with the owner.
    std::shared_ptr<ZWTrackingAreaOwner*> m_liveness;
};
