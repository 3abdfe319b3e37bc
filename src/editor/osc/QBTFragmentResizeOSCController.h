#pragma once

#include "VivuCanvasEditingOSC.h"
#include "ZWTrackingAreaOwner.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>

class QBTMenuFragment;

// The square handle just beyond the far corner of a screen whose content size the designer chooses
// (stencils, drawers). Dragging it changes the screen's content size in points: never below 1 point,
// never shorter along the layout flow than the laid-out content, never wider across the flow than 2048
// pixels of the screen's default format. Each drag that changes the size is one undo step.
class QBTFragmentResizeOSCController : public VivuCanvasEditingOSC,
                                       public VivuOSCScreenSettings,
                                       public ZWTrackingAreaOwner {
    ZW_OBJECT(QBTFragmentResizeOSCController, VivuCanvasEditingOSC)
public:
    QBTFragmentResizeOSCController();
    ~QBTFragmentResizeOSCController() override;

    void setFragment(QBTFragment* screen) override;
    QBTFragment* fragment() const;
    void setAutocreateLayoutOverrides(bool) override {}
    void setSnapToGrid(bool) override {}
    void setSnapToGuides(bool) override {}

    // The handle's side in image pixels: 12 view points when grown for a click, else 10.
    double dragHandleSizeForOSCController(VivuCanvasOSCHost& controller, bool expandForClick) const;

    void renderOSCInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller) override;
    bool interpretClickAtImagePosition(QPointF position, const QString& toolName, const ZWEvent* event,
                                       VivuCanvasOSCHost& controller) override;
    bool interpretRightClickAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override { return false; }
    void mouseDraggedAtImagePosition(QPointF position, const ZWEvent* event, VivuCanvasOSCHost& controller) override;
    void mouseUpAtImagePosition(QPointF position, const ZWEvent* event, VivuCanvasOSCHost& controller) override;

    // One area over the handle, {"dragHandle": "resize", "delegate": this control}.
    QVariantList recreateCursorTrackingAreasAndAddToView(ZWOpenGLVendrilView* view,
                                                         VivuCanvasOSCHost& controller) override;
    // The up-down resize cursor for a stencil filling the width, else the crosshair.
    void cursorUpdateWithUserInfo(const QVariantMap& userInfo, const ZWEvent* event) override;
    void mouseEntered(const ZWEvent& event) override;
    void mouseExited(const ZWEvent&) override {}

    void _performClipLayoutAndNotify();

    QRectF handleRect() const { return m_handleRect; }
    bool inDrag() const { return m_inDrag; }
    // Replays a record {"fragment", "contentSizeInPoints"} and registers the reverse.
    void setContentSizeFromUndo(const QVariantMap& record);

private:
    QBTMenuFragment* resizableScreen() const;

    QRectF m_handleRect;
    bool m_inDrag = false;
    bool m_didRegisterUndo = false;
    QPointF m_dragStartPos;
    QSizeF m_origSize;
    std::weak_ptr<ZWObject> m_fragment;
    QPointer<ZWOpenGLVendrilView> m_trackingView;
};
