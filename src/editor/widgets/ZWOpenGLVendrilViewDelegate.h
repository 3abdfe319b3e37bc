#pragma once

#include "KMTypes.h"
#include "ZWDraggingInfo.h"

class ZWEvent;
class ZWOpenGLVendrilView;

// The delegate of a canvas view (ZWOpenGLVendrilView): it draws the view's contents and takes its
// input. Every method but the drawing has a default: no texture and no pool, events not handled,
// drags refused, and cursor updates handed to the tracking area's "delegate".
class ZWOpenGLVendrilViewDelegate {
public:
    virtual ~ZWOpenGLVendrilViewDelegate();

    // --- drawing
    // Draws the view's contents into `surface`, whose pixels are the view's pixels (points times the
    // view's device pixel ratio), origin at the top left. Runs inside a surface access and a pool for
    // the thread; the surface keeps the previous drawing until the delegate draws over it.
    virtual void drawContentsForVendrilView(ZWOpenGLVendrilView* view, KMSurfaceRef surface) = 0;
    // A texture the view copies into its surface before the delegate draws; none by default.
    virtual KMTextureRef contentTextureForVendrilView(ZWOpenGLVendrilView* view);
    // A pool that each surface the view makes is also handed to (it lives at least until the pool is
    // released); none by default.
    virtual KMPoolRef kmPoolForSurfaceCreation();

    // --- events: each answers whether the event was handled
    virtual bool handleMouseDown(const ZWEvent& event, ZWOpenGLVendrilView* view);
    virtual bool handleMouseDragged(const ZWEvent& event, ZWOpenGLVendrilView* view);
    virtual bool handleMouseUp(const ZWEvent& event, ZWOpenGLVendrilView* view);
    virtual bool handleRightMouseDown(const ZWEvent& event, ZWOpenGLVendrilView* view);
    virtual bool handleScrollWheel(const ZWEvent& event, ZWOpenGLVendrilView* view);
    virtual bool handleMagnify(const ZWEvent& event, ZWOpenGLVendrilView* view);
    virtual bool handleSmartMagnify(const ZWEvent& event, ZWOpenGLVendrilView* view);
    virtual bool handleBeginGesture(const ZWEvent& event, ZWOpenGLVendrilView* view);
    virtual bool handleTouchesMovedInGesture(const ZWEvent& event, ZWOpenGLVendrilView* view);
    virtual bool handleEndGesture(const ZWEvent& event, ZWOpenGLVendrilView* view);
    virtual bool handleKeyDown(const ZWEvent& event, ZWOpenGLVendrilView* view);
    virtual bool handleKeyUp(const ZWEvent& event, ZWOpenGLVendrilView* view);

    // A cursor update of the view's mouse tracking: `event` carries the tracking area the mouse
    // entered (or is in, when the view's cursor rectangles were invalidated). By default the object
    // of the area's "delegate" user-info entry sets the cursor, when it is a ZWCursorUpdating.
    virtual void cursorUpdate(const ZWEvent& event);

    // --- drags carrying one of the view's registered types
    // As the drag enters (`didEnter`) and as it moves: copy takes the drag, none refuses it.
    virtual ZWDragOperation dragOperationForDrag(const ZWDraggingInfo& drag, ZWOpenGLVendrilView* view, bool didEnter);
    // The drop: whether it was taken.
    virtual bool performDragOperation(const ZWDraggingInfo& drag, ZWOpenGLVendrilView* view);
    // The drag left the view without a drop.
    virtual void dragExitedVendrilView(ZWOpenGLVendrilView* view);
};
