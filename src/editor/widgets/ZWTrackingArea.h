#pragma once

#include <QRectF>
#include <QVariantMap>
#include <memory>

class ZWEvent;
class ZWTrackingAreaOwner;

// Option bits of a tracking area, with the platform's values (the editor passes 0x27, 0x47 and 0x223).
enum : quint32 {
    kZWTrackingMouseEnteredAndExited = 0x01, // the owner hears the mouse enter and leave
    kZWTrackingMouseMoved = 0x02,            // the owner hears every move inside
    kZWTrackingCursorUpdate = 0x04,          // entering sends the view's delegate a cursor update
    kZWTrackingActiveInKeyWindow = 0x20,     // only while the view's window is the active window
    kZWTrackingActiveInActiveApp = 0x40,     // only while the application is active
    kZWTrackingActiveAlways = 0x80,
    kZWTrackingInVisibleRect = 0x200,        // the area is the view's whole visible rectangle
    kZWTrackingEnabledDuringMouseDrag = 0x400, // also while a mouse button is held
};

// A rectangle of a view (ZWOpenGLVendrilView::addTrackingArea) in which the view follows the mouse:
// it tells the owner when the mouse enters, leaves and moves inside, and sends cursor updates for
// it through the view's delegate. The rectangle is in the view's points, y down; it holds the points
// from its top left corner up to, but not including, its right and bottom edges.
//
// An area that no activity option names (key window, active application, always) is always active.
// Without kZWTrackingEnabledDuringMouseDrag an area is silent while a mouse button is held; what
// changed meanwhile is told at the release. The user info is the caller's (the editor's controls put
// "delegate" and what the area covers there). Areas are shared: the view and whoever made them hold
// them.
class ZWTrackingArea {
public:
    ZWTrackingArea(const QRectF& rect, quint32 options, ZWTrackingAreaOwner* owner, const QVariantMap& userInfo = {});
    virtual ~ZWTrackingArea();
    ZWTrackingArea(const ZWTrackingArea&) = delete;
    ZWTrackingArea& operator=(const ZWTrackingArea&) = delete;

    QRectF rect() const { return m_rect; }
    quint32 options() const { return m_options; }
    QVariantMap userInfo() const { return m_userInfo; }
    // The owner, or null once it is gone.
    ZWTrackingAreaOwner* owner() const;

    // Whether `point` (view points) lies in the rectangle.
    bool containsPoint(const QPointF& point) const;

    // Called by the view; each tells the owner. A subclass may tell it differently.
    virtual void mouseEntered(const ZWEvent& event);
    virtual void mouseExited(const ZWEvent& event);
    virtual void mouseMoved(const ZWEvent& event);

private:
    QRectF m_rect;
    quint32 m_options;
    std::weak_ptr<ZWTrackingAreaOwner*> m_owner;
    QVariantMap m_userInfo;
};
