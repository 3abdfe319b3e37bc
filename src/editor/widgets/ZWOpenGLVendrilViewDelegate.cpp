/*
 * Gives the delegate its defaults: no content texture, no surface pool, every event handler
 * answering false, drags answered with None, drops with false, and a drag exit that does nothing.
 * Only cursorUpdate does work, handing the update to the object named in the tracking area's user
 * info.
 */
#include "ZWOpenGLVendrilViewDelegate.h"

#include "ZWCursorUpdating.h"
#include "ZWEvent.h"
#include "ZWTrackingArea.h"

ZWOpenGLVendrilViewDelegate::~ZWOpenGLVendrilViewDelegate() = default;

// Null: the view gets no texture to copy in before the delegate draws.
KMTextureRef ZWOpenGLVendrilViewDelegate::contentTextureForVendrilView(ZWOpenGLVendrilView*)
{
    return nullptr;
}

// Null: the surfaces the view makes are handed to no pool.
KMPoolRef ZWOpenGLVendrilViewDelegate::kmPoolForSurfaceCreation()
{
    return nullptr;
}

// Each handler from here through handleKeyUp returns false; the view then ignores an unhandled
// key, scroll or gesture event so that it reaches the parent widget.
bool ZWOpenGLVendrilViewDelegate::handleMouseDown(const ZWEvent&, ZWOpenGLVendrilView*)
{
    return false;
}

bool ZWOpenGLVendrilViewDelegate::handleMouseDragged(const ZWEvent&, ZWOpenGLVendrilView*)
{
    return false;
}

bool ZWOpenGLVendrilViewDelegate::handleMouseUp(const ZWEvent&, ZWOpenGLVendrilView*)
{
    return false;
}

bool ZWOpenGLVendrilViewDelegate::handleRightMouseDown(const ZWEvent&, ZWOpenGLVendrilView*)
{
    return false;
}

bool ZWOpenGLVendrilViewDelegate::handleScrollWheel(const ZWEvent&, ZWOpenGLVendrilView*)
{
    return false;
}

bool ZWOpenGLVendrilViewDelegate::handleMagnify(const ZWEvent&, ZWOpenGLVendrilView*)
{
    return false;
}

bool ZWOpenGLVendrilViewDelegate::handleSmartMagnify(const ZWEvent&, ZWOpenGLVendrilView*)
{
    return false;
}

bool ZWOpenGLVendrilViewDelegate::handleBeginGesture(const ZWEvent&, ZWOpenGLVendrilView*)
{
    return false;
}

bool ZWOpenGLVendrilViewDelegate::handleTouchesMovedInGesture(const ZWEvent&, ZWOpenGLVendrilView*)
{
    return false;
}

bool ZWOpenGLVendrilViewDelegate::handleEndGesture(const ZWEvent&, ZWOpenGLVendrilView*)
{
    return false;
}

bool ZWOpenGLVendrilViewDelegate::handleKeyDown(const ZWEvent&, ZWOpenGLVendrilView*)
{
    return false;
}

bool ZWOpenGLVendrilViewDelegate::handleKeyUp(const ZWEvent&, ZWOpenGLVendrilView*)
{
    return false;
}

void ZWOpenGLVendrilViewDelegate::cursorUpdate(const ZWEvent& event)
{
    const std::shared_ptr<ZWTrackingArea> area = event.trackingArea();
    // An update that carries no tracking area has nobody to hand it to.
    if (!area)
        return;
    const QVariantMap userInfo = area->userInfo();
    // The same map both names the ZWCursorUpdating and is passed to it; when the lookup gives
    // null, no cursor is set.
    if (ZWCursorUpdating* delegate = ZWCursorUpdating::delegateInUserInfo(userInfo))
        delegate->cursorUpdateWithUserInfo(userInfo, &event);
}

ZWDragOperation ZWOpenGLVendrilViewDelegate::dragOperationForDrag(const ZWDraggingInfo&, ZWOpenGLVendrilView*, bool)
{
    // None makes the view ignore the drag as it enters and moves.
    return ZWDragOperation::None;
}

bool ZWOpenGLVendrilViewDelegate::performDragOperation(const ZWDraggingInfo&, ZWOpenGLVendrilView*)
{
    return false;
}

void ZWOpenGLVendrilViewDelegate::dragExitedVendrilView(ZWOpenGLVendrilView*)
{
}
