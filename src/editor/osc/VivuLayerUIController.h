#pragma once

#include "KMTypes.h"
#include "VivuCanvasEditingOSC.h"
#include "ZWTrackingAreaOwner.h"
#include "ZWUndoManager.h"

#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>
#include <memory>

class TBNNode;
class VivuLayer;
class VivuLayerTransformNode;
class VivuNode;
class ZWCGBitmap;

// The on-screen control of a layer (pictures, movies, texts, canvas-script layers, canvas elements),
// and the base of the element and shape controls. With the select tool it draws the layer's box (the
// content box padded so small layers stay graspable, carried through the layer's transform), its four
// corner handles and its anchor; an element shows its outline and name only. Dragging a corner scales
// the layer about its anchor, dragging the anchor moves the pivot without moving the picture, dragging
// inside the box moves every selected layer; arrows nudge. Each drag is one step on the document's undo
// manager, whatever undo manager the canvas gave the control.
class VivuLayerUIController : public VivuCanvasEditingOSC, public ZWTrackingAreaOwner {
    ZW_OBJECT(VivuLayerUIController, VivuCanvasEditingOSC)
public:
    VivuLayerUIController();
    ~VivuLayerUIController() override;

    // --- the protocol
    void renderOSCInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller) override;
    bool interpretClickAtImagePosition(QPointF position, const QString& toolName, const ZWEvent* event,
                                       VivuCanvasOSCHost& controller) override;
    bool interpretRightClickAtImagePosition(QPointF position, const ZWEvent* event,
                                            VivuCanvasOSCHost& controller) override;
    void mouseDraggedAtImagePosition(QPointF position, const ZWEvent* event, VivuCanvasOSCHost& controller) override;
    void mouseUpAtImagePosition(QPointF position, const ZWEvent* event, VivuCanvasOSCHost& controller) override;
    void translateLayerBy(QPointF offset, VivuCanvasOSCHost& controller) override;
    QVariantList recreateCursorTrackingAreasAndAddToView(ZWOpenGLVendrilView* view,
                                                         VivuCanvasOSCHost& controller) override;
    void cursorUpdateWithUserInfo(const QVariantMap& userInfo, const ZWEvent* event) override;

    bool inLiveResize() const { return m_inLiveResize; }
    void setInLiveResize(bool inLiveResize) { m_inLiveResize = inLiveResize; }

    // --- colours and sizes
    virtual KMRGBA wireframeRGBA() const;
    // Light blue for an element, golden yellow for any other layer.
    virtual KMRGBA selectedWireframeRGBA() const;
    // A handle's side in image pixels: 6 view points expanded for a click, else 2.5.
    double dragHandleSizeForOSCController(VivuCanvasOSCHost& controller, bool expandForClick) const;
    // The tools with which the box is drawn: "select".
    virtual QStringList _toolsThatShowBoundingBoxInOSC() const;

    // --- the box
    // The source node's content bounds, else its region, in the layer's own coordinates.
    virtual QRectF layerContentBoundingBox() const;
    // The padded box's corners in image coordinates, four doubles each (x, y, 0, 1); false when the
    // content is under one pixel wide or high.
    bool getBoundingBoxVertices(double vertices[16]) const;
    // The rectangle's corners in vertex order, each carried by the transform (none: unchanged).
    static void getVerticesFromRect(double vertices[16], QRectF rect, KMTransform3DRef transform);

    // --- drawing
    void drawBoundingBoxOSCInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller, bool omitHandles);
    virtual void drawOSCWireframeStyleVertices(const double* vertices, int64_t count, KMSurfaceRef surface,
                                               VivuCanvasOSCHost& controller);
    void _drawElementHeader(const QString& text, const double vertices[16], KMSurfaceRef surface,
                            VivuCanvasOSCHost& controller);
    // A two-part label placed at the content box's top left that turns with the layer and keeps its
    // size on screen.
    void drawLayerHeader(const QString& header, const QString& detail, const double vertices[16],
                         KMSurfaceRef surface, VivuCanvasOSCHost& controller);
    // The control's rubber band (_rubberbandSelRect), outlined in `color` with its shadow; a context
    // may be given (none: a solid-colour one is made).
    void drawRubberbandSelectionInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller,
                                          KMDrawContextRef context, KMRGBA color);

    // --- tracking areas and cursor
    virtual QVariantList recreateBoundingBoxOSCTrackingAreasForView(ZWOpenGLVendrilView* view,
                                                                    VivuCanvasOSCHost& controller);
    void _updateCursorForDragHandle(int64_t handle);
    void _deferredCursorUpdate(const QVariantMap& userInfo);
    void mouseEntered(const ZWEvent& event) override;
    void mouseExited(const ZWEvent& event) override;

    // --- undo grouping: one group on the control's undo manager (nothing without one)
    void startUIAction();
    void endUIAction();

    // --- resize and anchor drags
    virtual bool checkForResizeDragStartAtImagePosition(QPointF position, const ZWEvent* event,
                                                        VivuCanvasOSCHost& controller);
    void beginResizeDragForCorner(quint64 corner);
    void beginAnchorDrag();
    void _captureOriginalTransformValues();
    virtual bool checkForResizeDragContinuesAtImagePosition(QPointF position, const ZWEvent* event,
                                                            VivuCanvasOSCHost& controller);
    void doResizeDragAtImagePosition(QPointF position, const ZWEvent* event, VivuCanvasOSCHost& controller);
    void doAnchorDragAtImagePosition(QPointF position, const ZWEvent* event, VivuCanvasOSCHost& controller);
    virtual bool checkForResizeDragEndAtImagePosition(QPointF position, const ZWEvent* event,
                                                      VivuCanvasOSCHost& controller);
    void endResizeOrAnchorDrag();

    // --- translate drags
    bool checkForTranslateDragStartAtImagePosition(QPointF position, const ZWEvent* event,
                                                   VivuCanvasOSCHost& controller);
    virtual void beginTranslateDragAtImagePosition(QPointF position, const ZWEvent* event);
    bool checkForTranslateDragContinuesAtImagePosition(QPointF position, const ZWEvent* event,
                                                       VivuCanvasOSCHost& controller);
    virtual void translateDragContinuesAtImagePosition(QPointF position, const ZWEvent* event,
                                                       VivuCanvasOSCHost& controller);
    bool checkForTranslateDragEndAtImagePosition(QPointF position, const ZWEvent* event,
                                                 VivuCanvasOSCHost& controller);
    virtual void endTranslateDragAtImagePosition(QPointF position, const ZWEvent* event);

    // --- notification and undo
    // Tells the layer and its patch, keys the change when automatic keyframing is on and posts the
    // patch-modified notification ("__didModifyTimeline" in `modifiedProperties` marks a timeline change).
    void notifyOfModifiedNode(const std::shared_ptr<TBNNode>& node, VivuCanvasOSCHost* controller,
                              const QStringList& modifiedProperties);
    // Records: "target" (the node, weakly), "property", "value" (before the change), "OSCController",
    // optionally "modifiedProperties". A record whose node is gone is skipped with a log line.
    void setNodePropertyFromUndo(const QVariantMap& record);
    void setNodePropertiesFromUndo(const QVariantList& records);

    bool isInTranslateDrag() const { return m_isInTranslateDrag; }
    quint64 dragHandle() const { return m_dragHandle; }
    // How many label bitmaps are cached (element and layer headers).
    qsizetype labelBitmapCount() const { return m_labelBitmaps.size(); }

protected:
    std::shared_ptr<VivuLayer> representedLayer() const;
    VivuLayerTransformNode* transformNodeOfLayer() const;
    VivuNode* sourceNodeOfLayer() const;
    // The layer's ancestors' transforms while it inherits its parent's (none: identity); owned by the caller.
    KMTransform3DRef createAncestorsTransform() const;
    // The control of a selected layer: this one for its own layer, else the layer's.
    std::shared_ptr<VivuLayerUIController> controlOfLayer(const std::shared_ptr<VivuLayer>& layer);
    // Opens the drag's group on the first step, then one nested step: notification, records, name.
    void performUndoableDragStep(VivuCanvasOSCHost& controller, const std::shared_ptr<TBNNode>& node,
                                 const QVariant& records, bool recordList, const QStringList& notifiedProperties,
                                 const QString& actionName);

    quint64 m_dragHandle = 0;
    QRectF m_origBoundingBox;
    KMTransform3DRef m_origTransform = nullptr;
    double m_origScaleX = 1.0;
    double m_origScaleY = 1.0;
    bool m_isInTranslateDrag = false;
    double m_origX = 0.0;
    double m_origY = 0.0;
    double m_origAnchorX = 0.0;
    double m_origAnchorY = 0.0;
    bool m_didPerformFirstDrag = false;
    QHash<QString, std::shared_ptr<ZWCGBitmap>> m_labelBitmaps;
    QPointF m_clickStartPoint;
    bool m_didDrag = false;
    bool m_inRubberband = false;
    QRectF m_rubberbandSelRect;
    bool m_inLiveResize = false;
    // The view the tracking areas were last added to (its cursor is the one set).
    QPointer<QWidget> m_trackingView;

private:
    // The canvas that last built the areas with the select tool, and the view they are on.
    VivuCanvasOSCHost* docViewController() const;
    VivuCanvasOSCHost* m_docViewController = nullptr;
    QPointer<QObject> m_docViewControllerObject;
    bool m_docViewControllerIsObject = false;
    // Whether the undo group of startUIAction is open, and on which manager.
    QPointer<ZWUndoManager> m_openActionManager;
};

// One square handle of half-side `half` centred on (x, y), drawn as `kind`.
void VivuLayerUIDrawDragHandle(KMSurfaceRef surface, KMDrawContextRef context, uint32_t kind, double x, double y,
                               double half);
// The anchor symbol: ticks along both axes, a centre dot and a circle of radius size / 2 around
// (x + 0.5, y + 0.5).
void VivuLayerUIDrawAnchorHandle(KMSurfaceRef surface, KMDrawContextRef context, double x, double y, double size);
