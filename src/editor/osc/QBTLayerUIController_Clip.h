#pragma once

#include "QBTCanvasTrackingArea.h"
#include "QBTLayoutRule.h"
#include "QBTScreenFormatPropertyOverride.h"
#include "VivuLayerUIController.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <vector>

class QBTClipBaseElement;
class QBTFragment;
class QBTOSCPositioningHelperWindowController;
class ZWCursor;

// The bit mask of an element's grabbed edges: 1 left, 2 right, 4 top, 8 bottom, corners as sums.
using QBTClipDragEdge = quint64;

// The on-screen control of an app element. Elements are placed by layout rules, not coordinates: the
// control draws the element's wireframe in the selection colours with markers for its pinned edges and
// how far they sit from what pins them, offers edge and corner areas with resize cursors, and moves the
// element by rewriting the point offsets of its edge rules (per screen format when asked), snapping to
// screen guides, screen edges and grid columns, or binding an edge to a guide with Alt. A small
// floating read-out follows the pointer with the offsets. Each drag and each nudge is one undo step.
//
// Coordinates: image pixels of the screen at its format in editing (y down); view pixels of the canvas;
// rule offsets are points, image pixels = points × pixels per point of the format in editing.
class QBTLayerUIController_Clip : public VivuLayerUIController,
                                  public VivuOSCScreenSettings,
                                  public QBTCanvasTrackingAreaOwner,
                                  public VivuOSCBoxingResize {
    ZW_OBJECT(QBTLayerUIController_Clip, VivuLayerUIController)
public:
    QBTLayerUIController_Clip();
    ~QBTLayerUIController_Clip() override;

    // --- settings the canvas hands over before an action and before each drawing
    // Keeps the screen (not owned) and takes the pixels per point of its format in editing.
    void setFragment(QBTFragment* screen) override;
    QBTFragment* fragment() const;
    bool autocreateLayoutOverrides() const { return m_autocreateLayoutOverrides; }
    void setAutocreateLayoutOverrides(bool autocreate) override { m_autocreateLayoutOverrides = autocreate; }
    bool snapToGrid() const { return m_snapToGrid; }
    void setSnapToGrid(bool snap) override { m_snapToGrid = snap; }
    bool snapToGuides() const { return m_snapToGuides; }
    void setSnapToGuides(bool snap) override { m_snapToGuides = snap; }
    double pixelsPerPoint() const { return m_pxPerPt; }

    // --- colours
    static KMRGBA selectionColorForClipInLayoutFlow();
    static KMRGBA selectionColorForClipOutsideLayoutFlow();
    KMRGBA wireframeRGBA() const override;
    // The in-flow colour for an element in the layout flow, else the outside-flow colour.
    KMRGBA selectedWireframeRGBA() const override;

    // --- the box, edges and cursors
    // The element's layout frame (image pixels); empty without an element.
    QRectF layerContentBoundingBox() const override;
    // The edge rectangles in view pixels, in the order top, bottom, left, right; a box too thin for an
    // edge leaves that rectangle empty. False when the box has no vertices.
    bool getClipEdgeDragRects(QRectF rects[4], VivuCanvasOSCHost& controller);
    QVariantList recreateBoundingBoxOSCTrackingAreasForView(ZWOpenGLVendrilView* view,
                                                            VivuCanvasOSCHost& controller) override;
    void cursorUpdateWithUserInfo(const QVariantMap& userInfo, const ZWEvent* event) override;
    void mouseMovedInTrackingArea(const ZWEvent& event, QBTCanvasTrackingArea& area) override;
    void _updateCursorForClipDragEdge(QBTClipDragEdge edge);
    // The cursor of an edge value; false for a value that names no edge or corner.
    static bool cursorForClipDragEdge(QBTClipDragEdge edge, ZWCursor* cursor);
    static ZWCursor resizeNWCursor();
    static ZWCursor resizeNECursor();
    static ZWCursor resizeSWCursor();
    static ZWCursor resizeSECursor();

    // --- drawing
    void drawOSCWireframeStyleVertices(const double* vertices, int64_t count, KMSurfaceRef surface,
                                       VivuCanvasOSCHost& controller) override;

    // --- presses
    bool interpretClickAtImagePosition(QPointF position, const QString& toolName, const ZWEvent* event,
                                       VivuCanvasOSCHost& controller) override;
    virtual void doubleClickWithSelectToolAtPosition(QPointF position, const ZWEvent* event,
                                                     VivuCanvasOSCHost& controller);
    // --- resizes
    // A press on an edge or corner area grabs it: the mask is set, the rules captured, the read-out shown.
    bool checkForResizeDragStartAtImagePosition(QPointF position, const ZWEvent* event,
                                                VivuCanvasOSCHost& controller) override;
    bool checkForResizeDragContinuesAtImagePosition(QPointF position, const ZWEvent* event,
                                                    VivuCanvasOSCHost& controller) override;
    bool checkForResizeDragEndAtImagePosition(QPointF position, const ZWEvent* event,
                                              VivuCanvasOSCHost& controller) override;
    QBTClipDragEdge dragEdge() const { return m_dragEdge; }
    // The parameter of p's projection onto the line from a to b; 0 for a line of zero length.
    static double _projectPointToLine(QPointF p, QPointF a, QPointF b);
    // The box of a new element drawn in the canvas's boxing session.
    void beginBoxingResizeDragAtImagePosition(QPointF position, const ZWEvent* event,
                                              VivuCanvasOSCHost& controller) override;
    void continueBoxingResizeDragAtImagePosition(QPointF position, const ZWEvent* event,
                                                 VivuCanvasOSCHost& controller) override;
    void endBoxingResizeDrag(const ZWEvent* event) override;

    // --- moves
    // The snap targets of a move along x (horizontal) or y, in priority order; none without a screen.
    struct SnapTarget {
        double position = 0;        // a plain position in image pixels
        ZWObjectPtr guideControl;   // or the control of a screen guide, asked for its position
        bool horizontal = true;     // a target along x
    };
    std::vector<SnapTarget> _collectSnapTargetsForDirectionIsHorizontal(bool horizontal);
    void beginTranslateDragAtImagePosition(QPointF position, const ZWEvent* event) override;
    void translateDragContinuesAtImagePosition(QPointF position, const ZWEvent* event,
                                               VivuCanvasOSCHost& controller) override;
    void endTranslateDragAtImagePosition(QPointF position, const ZWEvent* event) override;
    // An arrow-key nudge of `offset` points.
    void translateLayerBy(QPointF offset, VivuCanvasOSCHost& controller) override;
    // Replays a layout record {"OSCController", "rule_L", "rule_R", "rule_T", "rule_B", and for resizes
    // "contentSize", "contentSizeOverride"} and registers the reverse.
    void setLayoutRulesFromUndo(const QVariantMap& record);

    // --- shared steps
    // Lays the screen (the control's, else the canvas document's in editing) out and posts the
    // patch-modified notification naming the element; held back while a layout batch is open.
    void _performClipLayoutAndNotify(VivuCanvasOSCHost* controller);
    void _captureOriginalLayoutRules();
    // The read-out placed for a drag that starts with `event` (its global position).
    QBTOSCPositioningHelperWindowController& _setupPositioningFloaterWithEvent(const ZWEvent* event);

    // Marks the live drag on the control and on the element (hides the control's own setter, so every
    // drag step of this control reaches the element).
    void setInLiveResize(bool inLiveResize);

    bool dragCancelled() const { return m_dragCancelled; }
    QString snapInfo() const { return m_snapInfo; }

protected:
    std::shared_ptr<QBTClipBaseElement> element() const;
    // The captured rule of an edge (1 to 4).
    QBTLayoutRulePtr& capturedRule(quint64 edge);
    // Writes the point offset of `edge` moved by `delta` image pixels (and `extra`), by the rule
    // captured for it; answers the offset written (points).
    double writeOffset(quint64 edge, double delta, double extra);
    // The point offset of a rule in effect for the format in editing, and whether it comes from the
    // rule's override.
    double pointOffsetInEffect(const QBTLayoutRule& rule, bool* fromOverride) const;
    // The current image position of a captured edge for snapping; false when it cannot be known.
    bool currentEdgePosition(quint64 edge, double* position) const;
    // A guide is asked for edge `edge`, or the left (top) edge when 0.
    bool snapTargetPosition(const SnapTarget& target, bool horizontal, VivuCanvasOSCHost& controller,
                            double* position, quint64 edge = 0) const;
    // Binds the edge to the guide with offset 0, unless it is bound to it already; true when it did.
    bool keylineSnap(quint64 edge, const std::shared_ptr<ZWObject>& guide, double delta);
    QVariantMap layoutUndoRecord(VivuCanvasOSCHost& controller, const QBTLayoutRulePtr rules[4]) const;
    void registerLayoutUndo(ZWUndoManager* manager, const QVariantMap& record);

    QBTLayoutRulePtr m_origRule_L, m_origRule_R, m_origRule_T, m_origRule_B;
    QSizeF m_origContentSize;
    QBTScreenFormatPropertyOverridePtr m_origContentSizeOverride;
    QRectF m_origBoxPaddings;
    bool m_dragCancelled = false;
    double m_pxPerPt = 1.0;
    QBTClipDragEdge m_dragEdge = 0;
    QSizeF m_intrinsicContentSize;
    std::vector<SnapTarget> m_snapTargetsX;
    std::vector<SnapTarget> m_snapTargetsY;
    std::vector<SnapTarget> m_snapTargetsEdge;
    QPointF m_snapExtraOffset;
    QString m_snapInfo;
    bool m_autocreateLayoutOverrides = false;
    bool m_snapToGuides = false;
    bool m_snapToGrid = false;
    std::weak_ptr<ZWObject> m_fragment;
    // The rules as they were when the current drag began: what its undo puts back.
    QBTLayoutRulePtr m_dragStartRules[4];
    // The global position of the press that began the current drag, for the read-out.
    QPointF m_dragStartGlobal;
};
