/*
 * Holds an area's rectangle, options and user info, and reaches its owner only through a weak
 * pointer to the owner's liveness cell. Forwarding the three mouse events therefore stops silently
 * once the owner is destroyed, and the area never keeps its owner alive.
 */
#include "ZWTrackingArea.h"

#include "ZWTrackingAreaOwner.h"

ZWTrackingArea::ZWTrackingArea(const QRectF& rect, quint32 options, ZWTrackingAreaOwner* owner, const QVariantMap& userInfo)
    : m_rect(rect), m_options(options), m_userInfo(userInfo)
{
    if (owner)
        m_owner = owner->m_liveness;
}

ZWTrackingArea::~ZWTrackingArea() = default;

ZWTrackingAreaOwner* ZWTrackingArea::owner() const
{
    // Locking gives the shared cell while the owner lives; once the cell has expired it gives
    // null.
    const std::shared_ptr<ZWTrackingAreaOwner*> owner = m_owner.lock();
    return owner ? *owner : nullptr;
}

bool ZWTrackingArea::containsPoint(const QPointF& point) const
{
    // A half-open test: for the rect (10, 10, 20, 20), a point at x 10 is inside and one at x 30
    // is not.
    return point.x() >= m_rect.left() && point.x() < m_rect.left() + m_rect.width() && point.y() >= m_rect.top()
           && point.y() < m_rect.top() + m_rect.height();
}

void ZWTrackingArea::mouseEntered(const ZWEvent& event)
{
    if (ZWTrackingAreaOwner* target = owner())
        target->mouseEntered(event);
}

void ZWTrackingArea::mouseExited(const ZWEvent& event)
{
    if (ZWTrackingAreaOwner* target = owner())
        target->mouseExited(event);
}

void ZWTrackingArea::mouseMoved(const ZWEvent& event)
{
    if (ZWTrackingAreaOwner* target = owner())
        target->mouseMoved(event);
}
