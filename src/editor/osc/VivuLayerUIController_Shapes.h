#pragma once

#include "VivuLayerUIController.h"
#include "VivuShapeSelectionControlling.h"
#include "ZWColor.h"
#include "ZWStyledShape.h"

#include <limits>
#include <set>

class QMenu;
class VivuShapesNode;
class ZWCairoBitmap;

extern const QString kVivuLayerUIControllerDidEnterSubobjectSelectionNotification;
extern const QString kVivuLayerUIControllerDidExitSubobjectSelectionNotification;
extern const QString kVivuShapeOSCDrawingFinishedNotification;

// What the shape control acts for, from the canvas's tool.
enum VivuShapeToolCode : qint64 {
    kVivuShapeToolNone = -1,
    kVivuShapeToolSelectPoints = 0, // "shapeComponentSelect", also point editing entered with "select"
    kVivuShapeToolPen = 1,          // "drawShape"
    kVivuShapeToolRect = 2,         // "drawRect"
    kVivuShapeToolOval = 3,         // "drawOval"
    kVivuShapeToolBrush = 4,        // "drawBrushStroke"
    kVivuShapeToolLine = 5,         // "drawLine"
    kVivuShapeToolGradient = 6,     // "gradient"
    kVivuShapeToolDeletePoints = 256, // "shapeComponentDelete"
};

// The index that means "no shape" or "no point".
constexpr qint64 kVivuShapeNotFound = std::numeric_limits<qint64>::max();

// The picking colour of a shape index: k + 1 spread over red (low byte), green and blue; transparent
// black for kVivuShapeNotFound.
KMRGBA oscObjectSelectionMap_pixelRGBAForShapeIndex(qint64 index);
// The index coded in one pixel of a cairo bitmap (bytes blue, green, red, alpha); none for black.
qint64 oscObjectSelectionMap_shapeIndexForPixel_BGRA(const uint8_t* pixels, size_t rowBytes, qint64 x, qint64 y);
// Each coordinate to the nearest multiple of its step (halves away from zero), then half a step back.
QPointF snapPoint(double x, double y, double stepX, double stepY);

// The on-screen control of a shape layer. It draws the layer's shapes as outlines with point handles,
// picks the shape under a click by drawing the shapes in index colours, keeps the selected shape and its
// selected points, and turns the drawing tools' presses into shapes: the pen clicks points, the
// rectangle, oval and line drag one out, the brush samples a freehand stroke of varying width, the
// gradient tool fills the first shape. Points are selected, dragged, converted, subdivided and deleted;
// shapes duplicated, nudged and deleted. Every edit registers its undo step on the control's undo
// manager (none while the canvas draws into a newly created element, whose creation is the step).
class VivuLayerUIController_Shapes : public VivuLayerUIController,
                                     public VivuShapeSelectionControlling,
                                     public VivuOSCNewShapeSettings,
                                     public VivuOSCOnionSkin,
                                     public VivuOSCShapeCommands {
    ZW_OBJECT(VivuLayerUIController_Shapes, VivuLayerUIController)
public:
    VivuLayerUIController_Shapes();
    ~VivuLayerUIController_Shapes() override;

    // --- the layer's shapes
    QList<ZWStyledShapePtr> shapesArray() const;
    std::shared_ptr<VivuShapesNode> shapesNode() const;
    void setRepresentedObject(const ZWObjectPtr& object) override;
    using VivuCanvasEditingOSC::setRepresentedObject;
    // Posts the shape selection again when selected with a shape selected; the flag is not kept.
    void setSelected(bool selected) override;

    // --- the protocol
    void renderOSCInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller) override;
    bool interpretClickAtImagePosition(QPointF position, const QString& toolName, const ZWEvent* event,
                                       VivuCanvasOSCHost& controller) override;
    bool interpretRightClickAtImagePosition(QPointF position, const ZWEvent* event,
                                            VivuCanvasOSCHost& controller) override;
    void mouseDraggedAtImagePosition(QPointF position, const ZWEvent* event, VivuCanvasOSCHost& controller) override;
    void mouseUpAtImagePosition(QPointF position, const ZWEvent* event, VivuCanvasOSCHost& controller) override;
    void updateForToolID(const QString& toolID) override;
    // With a point tool on the canvas's tool stack: one area over the layer's region that follows the
    // mouse for the point cursor; otherwise the layer control's areas.
    QVariantList recreateCursorTrackingAreasAndAddToView(ZWOpenGLVendrilView* view,
                                                         VivuCanvasOSCHost& controller) override;
    QVariantList _recreateShapeSelectOSCTrackingAreasForView(ZWOpenGLVendrilView* view, VivuCanvasOSCHost& controller);
    void cursorUpdateWithUserInfo(const QVariantMap& userInfo, const ZWEvent* event) override;
    void mouseMoved(const ZWEvent& event) override;
    // The crosshair over a handle of the selected shape, else the arrow.
    void _updateCursorForShapeSelectWithEvent(const ZWEvent* event);
    bool handleNudgeBy(QPointF offset) override;
    bool handleDeleteSelection() override;

    // --- tools and state
    bool _setToolID(const QString& toolID);
    qint64 selectedTool() const { return m_selTool; }
    bool isInSubobjectSelection() const { return m_overrideToSubobjectSel; }
    const std::set<qint64>& selectedPoints() const { return m_selPoints; }
    void setSelectedPoints(const std::set<qint64>& points) { m_selPoints = points; }
    const ZWStyledShapePtr& editShape() const { return m_editShape; }

    // --- picking and hits
    // One view pixel in image pixels (needs the last canvas).
    QSizeF _pixelSizeForOSC() const;
    static qint64 _indexOfHandleInShape(const ZWStyledShape* shape, QPointF point, QSizeF pixelSize);
    void _doPickingSelectionAtImagePosition(QPointF position, VivuCanvasOSCHost* controller);
    // The topmost shape at the image position drawn in index colours over the whole view, or, with
    // `smallPicture`, over only a square of 16 view pixels around the position (the same answer, far
    // less to draw).
    qint64 _pickFilledShapeIndexAtImagePosition(QPointF position, VivuCanvasOSCHost& controller,
                                                bool smallPicture = true);
    static QPointF _snapPoint(QPointF point, VivuCanvasOSCHost& controller, KMTransform3DRef inverseTransform);

    // --- pen and brush
    void beginEditShapeAtPoint(QPointF point, quint64 modifierFlags);
    void addEditShapePoint(QPointF point, quint64 modifierFlags);
    ZWStyledShapePtr finishEditShape();
    void beginBrushEditShapeAtPoint(QPointF point);
    void addBrushEditShapePoint(QPointF point);
    ZWStyledShapePtr finishBrushEditShape();
    void _addShapeToModelAndEndUIAction(const ZWStyledShapePtr& shape);
    void _setGradientInShapeWithSegment(const KMCurveSegment& segment);

    // --- point operations
    static void _convertPoints(const std::set<qint64>& points, ZWStyledShape& shape, quint64 typeIn, quint64 typeOut);
    static void _subdividePoints(const std::set<qint64>& points, ZWStyledShape& shape);
    static void _deletePointAtIndex(qint64 index, ZWStyledShape& shape);
    // The converting types by the tool bar's segment (0 straight, 1 smooth, 2 smooth in, 3 smooth out);
    // -1 lets the segment leaving the first selected point decide.
    void convertSelectedPointsWithSegment(int segment);
    void deleteSelectedPointsAction(QObject* sender);
    void newShapeFinishAction(QObject* sender) override;
    void selectAllPointsAction(QObject* sender) override;
    void subdivideSelectedPointsAction(QObject* sender) override;
    void convertSelectedPointsAction(QObject* sender) override;

    // --- whole shapes
    QList<ZWStyledShapePtr> _selectedShapes() const;
    void duplicateSelected(QObject* sender);
    void replaceShapeFromUndo(const QVariantMap& record);
    void addShapesFromUndo(const QVariantMap& record);
    void deleteShapesFromUndo(const QVariantMap& record);
    void _didModifyShapes();
    void _notifyOfSubobjectSelectionChange();

    // --- the shapes panel
    std::optional<qint64> selectedShapeIndex() const override;
    void setSelectedShapeIndexesFromInspector(const QList<qint64>& indexes) override;

    // --- new-shape settings
    void setStrokeColorForNewShape(const ZWColor& color) override { m_newShapeStrokeC = color; }
    void setFillColorForNewShape(const ZWColor& color) override { m_newShapeFillC = color; }
    void setStrokeWidthForNewShape(double width) override { m_newShapeStrokeW = width; }
    void setStrokeStyleForNewShape(int style) override { m_newShapeStrokeStyle = quint64(std::max(style, 0)); }
    void setVaryingStrokeWidthForNewShape(bool varying) override { m_newShapeVaryStrokeW = varying; }
    void setCreatesFixedShapeForNewShape(bool fixed) override { m_newShapeIsFixedSubclass = fixed; }
    void setGradientStartColorForNewShape(const ZWColor& color) override { m_gradientStartColor = color; }
    void setGradientEndColorForNewShape(const ZWColor& color) override { m_gradientEndColor = color; }
    void setSolidGradientFillForNewShape(bool solid) override { m_useSolidFill = solid; }
    void setOnionSkinEnabled(bool enabled) override { m_onionSkinEnabled = enabled; }
    void setOnionSkinFramesBackward(int backward, int forward) override
    {
        m_onionNumFramesBackward = backward;
        m_onionNumFramesForward = forward;
    }
    const ZWColor& fillColorForNewShape() const { return m_newShapeFillC; }
    const ZWColor& strokeColorForNewShape() const { return m_newShapeStrokeC; }
    double newShapeStrokeWidth() const { return m_newShapeStrokeW; }
    quint64 newShapeStrokeStyle() const { return m_newShapeStrokeStyle; }
    bool newShapeVariesBrushStrokeWidth() const { return m_newShapeVaryStrokeW; }
    bool newShapeIsFixedShapeSubclass() const { return m_newShapeIsFixedSubclass; }
    bool onionSkinEnabled() const { return m_onionSkinEnabled; }

    // The last point menu offered (its items' texts; tests).
    QStringList lastPointMenuItems() const { return m_lastPointMenuItems; }

private:
    bool hasValidSelection() const;
    void replaceShapeAt(qint64 index, const ZWStyledShapePtr& shape);
    KMTransform3DRef layerTransform() const;
    KMTransform3DRef layerInverseTransform() const;
    QPointF toLayer(QPointF imagePoint) const;
    void redraw();
    void registerUndo(void (VivuLayerUIController_Shapes::*handler)(const QVariantMap&), const QVariantMap& record,
                      const QString& actionName);
    void showAlert(const QString& message, const QString& informative);
    ZWStyledShapePtr newStyledShape(qint64 toolCode) const;
    void applyGradient(ZWStyledShape& shape, const KMCurveSegment& segment) const;
    void _drawOSCShapesInSurface(KMSurfaceRef surface, bool drawHandles, VivuCanvasOSCHost& controller);
    void _drawBrushEditLayerInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller);
    void renderBrushPreview();
    void exitSubobjectSelection();

    qint64 m_selShape = kVivuShapeNotFound;
    std::set<qint64> m_selPoints;
    ZWStyledShapePtr m_dragShape;
    qint64 m_clickedPointIndex = kVivuShapeNotFound;
    bool m_shiftDownOnClick = false;
    std::set<qint64> m_rubberbandSelPoints;
    bool m_hasRubberbandSelPoints = false;
    std::optional<std::set<qint64>> m_selPointsToClearAtMouseUp;
    qint64 m_selTool = kVivuShapeToolNone;
    bool m_overrideToSubobjectSel = false;
    VivuCanvasOSCHost* m_oscController = nullptr;
    QPointer<QObject> m_oscControllerObject;
    ZWStyledShapePtr m_editShape;
    QPointF m_editStartPoint;
    bool m_editShapeStartIsSmoothed = false;
    bool m_editShapeHasSmoothed = false;
    std::shared_ptr<VivuShapesNode> m_brushEditTempNode;
    std::shared_ptr<ZWCairoBitmap> m_brushEditTempBitmap;
    qint64 m_brushEditSmoothedCount = 0;
    // Whether the gradient press recorded the first shape (the record is taken at the first change).
    bool m_gradientRecorded = false;
    ZWColor m_newShapeFillC;
    ZWColor m_newShapeStrokeC;
    double m_newShapeStrokeW = 1.0;
    quint64 m_newShapeStrokeStyle = 0;
    bool m_newShapeVaryStrokeW = true;
    bool m_newShapeIsFixedSubclass = false;
    bool m_onionSkinEnabled = false;
    qint64 m_onionNumFramesBackward = 0;
    qint64 m_onionNumFramesForward = 0;
    bool m_useSolidFill = false;
    ZWColor m_gradientStartColor;
    ZWColor m_gradientEndColor;
    QStringList m_lastPointMenuItems;
    QPointer<QWidget> m_trackedView;
};
