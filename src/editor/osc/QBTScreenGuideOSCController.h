#pragma once

#include "QBTMobileScreenFormat.h"
#include "QBTSnapPositionProviding.h"
#include "VivuCanvasEditingOSC.h"

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QVariantMap>

class QBTScreenGuide;
class ZWCGBitmap;

// The on-canvas control of one screen guide: the guide line across the canvas with a diamond handle
// beyond the screen's edge. Dragging the handle moves the guide in whole image pixels, into its base
// position or the edited format's override; each drag is one undo step. Element drags ask it where the
// guide lies to snap to it.
class QBTScreenGuideOSCController : public VivuCanvasEditingOSC,
                                    public VivuOSCScreenSettings,
                                    public QBTSnapPositionProviding {
    ZW_OBJECT(QBTScreenGuideOSCController, VivuCanvasEditingOSC)
public:
    QBTScreenGuideOSCController();
    ~QBTScreenGuideOSCController() override;

    void setFragment(QBTFragment* screen) override;
    QBTFragment* fragment() const;
    void setAutocreateLayoutOverrides(bool autocreate) override { m_autocreateLayoutOverrides = autocreate; }
    bool autocreateLayoutOverrides() const { return m_autocreateLayoutOverrides; }
    void setSnapToGrid(bool) override {}
    void setSnapToGuides(bool) override {}

    std::shared_ptr<QBTScreenGuide> guide() const;
    // Whether the guide runs horizontally (its position is a y coordinate); a scroll-trigger guide runs
    // across the screen's layout direction.
    bool isHorizontal() const;
    // Image pixels along the guide's axis per stored pixel for `format`.
    double _conversionToScreenFormat(QBTMobileScreenFormat format) const;
    // The same for the base position, stored in pixels of the guide's base format.
    double _conversionToBaseFormat(QBTMobileScreenFormat format) const;

    void renderOSCInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller) override;
    bool interpretClickAtImagePosition(QPointF position, const QString& toolName, const ZWEvent* event,
                                       VivuCanvasOSCHost& controller) override;
    bool interpretRightClickAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override { return false; }
    void mouseDraggedAtImagePosition(QPointF position, const ZWEvent* event, VivuCanvasOSCHost& controller) override;
    void mouseUpAtImagePosition(QPointF position, const ZWEvent* event, VivuCanvasOSCHost& controller) override;
    // Horizontal guides answer for the top and bottom edges (3, 4) only.
    bool getSnapPosition(double* position, quint64 edge, VivuCanvasOSCHost& controller) override;
    void _performClipLayoutAndNotify();
    // Draws the guide's name beside the line's start at `origin` (image pixels), from a bitmap cache of
    // at most three labels, and keeps where it went as the label rectangle.
    void _drawScreenGuideHeader(const QString& name, QPointF origin, bool horizontal, KMSurfaceRef surface,
                                VivuCanvasOSCHost& controller);
    qsizetype labelCacheCount() const { return m_labelBitmaps.size(); }

    QRectF handleRect() const { return m_handleRect; }
    // The name label's rectangle of the last drawing, image pixels; empty when none was drawn.
    QRectF labelRect() const { return m_labelRect; }
    bool inDrag() const { return m_inDrag; }
    // Replays a guide record {"basePosition", "positionOverride"} and registers the reverse.
    void setGuidePositionFromUndo(const QVariantMap& record);

private:
    QVariantMap positionRecord() const;

    QRectF m_handleRect;
    QRectF m_labelRect;
    // Label bitmaps by backing scale and name.
    QHash<QString, std::shared_ptr<ZWCGBitmap>> m_labelBitmaps;
    bool m_inDrag = false;
    bool m_didRegisterUndo = false;
    QPointF m_dragStartPos;
    double m_origPos = 0;
    QVariantMap m_dragStartRecord;
    bool m_autocreateLayoutOverrides = false;
    std::weak_ptr<ZWObject> m_fragment;
};
