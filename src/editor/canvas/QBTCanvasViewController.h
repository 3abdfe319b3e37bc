#pragma once

#include "KMTypes.h"
#include "QBTCanvasPane.h"
#include "QBTMobileScreenFormat.h"
#include "QBTInlineTextEditorDelegate.h"
#include "VivuCanvasOSCElementEditing.h"
#include "VivuCanvasOSCHost.h"
#include "ZWColor.h"
#include "ZWCursor.h"
#include "ZWEvent.h"
#include "ZWNotificationToken.h"
#include "VivuCanvasShapeToolsControllerDelegate.h"
#include "VivuColorPickerDelegate.h"
#include "ZWGViewControllerActionDelegate.h"
#include "ZWOpenGLVendrilViewDelegate.h"

#include <QHash>
#include <functional>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

class JXTTileCache;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QBTCanvasHelpPopupWindowController;
class QBTCanvas3DBlowOutWindowController;
class QBTNestableFragment;
class QBTDataSheetNode;
class QBTCanvasResizerWindowController;
class QBTPickingSessionDelegate;
class VivuCanvasShapeToolsController;
class VivuColorPicker;
class ZWGToolbarViewController_cocoa;
class ZWNumberScrubField;
class ZWPopUpButton;
class ZWSegmentedControl;
class ZWClassInfo;
class ZWTrackingArea;
class QBTCanvasCreationRecord;
class QBTScreenGuide;
struct QBTCanvasKeylineState;
class QBTCanvasDropDescription;
class QBTCanvasVendrilView;
class QBTCanvasViewControllerDelegate;
class QBTClipBaseElement;
class QBTClipContainer;
class VivuElement;
class VivuNode;
class QBTFragment;
class QBTPendingPreviewElement;
class QLabel;
class TBNNode;
class VivuCanvasEditingOSC;
class VivuOSCNewShapeSettings;
class VivuLayer;
class VivuTiledPatch;
class ZWKMPixelBuffer;
class ZWEvent;
class ZWNotification;

// One tile as the latest render handed it to the engine.
struct QBTCanvasRenderTile {
    QRectF region;
    bool isBelowFold = false;
    double maxYVisibleInLayout = 0;
    QVariant background;
};

// The name of the queued render request (object: the canvas controller).
extern const QString kVivuCanvasNeedsRenderNotification;        // "VivuCanvasNeedsRenderNotification"
extern const QString kQBTCanvasTrackingAreasNeedUpdateNotification; // "QBTCanvasTrackingAreasNeedUpdateNotification"

// The tools of the palette (the other three are "select", "zoom" and "pan").
extern const QString kVivuToolID_DrawShape;                // "drawShape"
extern const QString kVivuToolID_DrawRect;                 // "drawRect"
extern const QString kVivuToolID_DrawOval;                 // "drawOval"
extern const QString kVivuToolID_DrawBrushStroke;          // "drawBrushStroke"
extern const QString kVivuToolID_DrawLine;                 // "drawLine"
extern const QString kVivuToolID_GradientFill;             // "gradient"
extern const QString kVivuToolID_ShapeComponentSelect;     // "shapeComponentSelect"
extern const QString kVivuToolID_ShapeComponentDelete;     // "shapeComponentDelete"
extern const QString kVivuToolID_ShapeComponentSubdivide;  // "shapeComponentSubdivide"
extern const QString kVivuToolID_CreateOrEditText_Expanding; // "textExpanding"
extern const QString kVivuToolID_CreateOrEditText_Fixed;   // "textFixed"

// What shape controls post when they enter and leave point editing (object: the control).
extern const QString kVivuLayerUIControllerDidEnterSubobjectSelectionNotification;
extern const QString kVivuLayerUIControllerDidExitSubobjectSelectionNotification;
// What the shape control being drawn with posts when its shape is complete.
extern const QString kVivuShapeOSCDrawingFinishedNotification;

// User defaults of the canvas.
extern const QString kQBTCanvasViewFlagsDefaultsKey;  // "QBTCanvasViewFlags"
extern const QString kQBTCanvasSnapFlagsDefaultsKey;  // "QBTCanvasSnapFlags"

// The controller of the editing canvas, one per project window. It binds the canvas to the document
// (the screen in editing, the element in focus, the patch rendered, the selection), turns the
// document's notifications into renders and reloads, and renders the patch tile by tile into tile
// caches, one per render node, which the drawing shows later as often as the view needs.
//
// Coordinates: image pixels are the screen rendered at its format in editing, origin top left, y
// down; view pixels are the canvas view's points times its backing scale; the image-to-view transform
// maps p to (p − pan) × zoom factor × backing scale.
//
// Its logic runs without a shown window. Main thread only.
class QBTCanvasViewController : public QObject,
                                public QBTCanvasPane,
                                public ZWOpenGLVendrilViewDelegate,
                                public VivuCanvasOSCHost,
                                public VivuCanvasOSCElementEditing,
                                public QBTInlineTextEditorDelegate,
                                public ZWGViewControllerActionDelegate,
                                public VivuColorPickerDelegate,
                                public VivuCanvasShapeToolsControllerDelegate {
    Q_OBJECT
public:
    QBTCanvasViewController();
    ~QBTCanvasViewController() override;

    QBTCanvasVendrilView* vendrilView() const { return m_vendrilView; }
    QLabel* deviceInfoField() const { return m_deviceInfoField; }

    // --- the view, built in code: the tool palette left of the canvas view with the colour picker under
    // it, the control bar under the canvas view (zoom controls, display and snap switches, automatic
    // keyframing, the device line) and the tool settings strip, an overlay along the top edge.
    void loadView();
    ZWGToolbarViewController_cocoa* toolbarController() const { return m_toolbarController; }
    VivuColorPicker* colorPicker() const { return m_colorPicker; }
    VivuCanvasShapeToolsController* shapeToolsController() const { return m_shapeToolsCtrl; }
    ZWPopUpButton* zoomPopup() const { return m_zoomPopup; }
    QLineEdit* zoomField() const { return m_zoomField; }
    ZWSegmentedControl* zoomSegmentedControl() const { return m_zoomSeg; }
    QAbstractButton* showGridButton() const { return m_showGridButton; }
    QAbstractButton* showGuidesButton() const { return m_showGuidesButton; }
    QAbstractButton* showTriggeredClipsButton() const { return m_showTriggeredClipsButton; }
    QAbstractButton* snapToGridButton() const { return m_snapToGridButton; }
    QAbstractButton* snapToGuidesButton() const { return m_snapToGuidesButton; }
    QAbstractButton* autokeyframeButton() const { return m_autokeyframeButton; }
    ZWPopUpButton* autokeyframeAffectedPropsPopup() const { return m_autokeyframeAffectedPropsPopup; }
    QCheckBox* autoselectLayerCheckbox() const { return m_autoselectLayerCheckbox; }
    QCheckBox* autocreateDeviceOverrideCheckbox() const { return m_autocreateDeviceOverrideCheckbox; }
    // The settings strip and the overlay panel that shows it (none until a tool with settings is chosen).
    QWidget* toolSettingsView() const { return m_toolSettingsSeparateView; }
    QWidget* toolsChildWindow() const { return m_toolsChildWindow; }
    bool toolSettingsVisible() const;
    QLabel* selectedToolInfoField() const { return m_selectedToolInfoField; }
    QLabel* shapeCreationInfo() const { return m_shapeCreationInfo; }
    QPushButton* shapeCreationFinishButton() const { return m_shapeCreationFinishButton; }
    QLabel* shapeFillImageView() const { return m_shapeFillImageView; }
    QLabel* shapeStrokeImageView() const { return m_shapeStrokeImageView; }
    QCheckBox* rectCreateFixedCheckbox() const { return m_rectCreateFixedCheckbox; }
    QCheckBox* brushVaryStrokeCheckbox() const { return m_brushVaryStrokeCheckbox; }
    ZWNumberScrubField* brushStrokeWidth() const { return m_brushStrokeWidth; }
    ZWNumberScrubField* lineStrokeWidth() const { return m_lineStrokeWidth; }
    ZWSegmentedControl* gradientFillTypeSeg() const { return m_gradientFillTypeSeg; }
    // The settings boxes by the tool they serve ("select", "drawShape", "drawRect", "drawBrushStroke",
    // "drawLine", "gradient").
    QWidget* toolSettingsBoxForTool(const QString& tool) const;

    // --- tools
    // The palette's click (and the tool keys): applies the selected tool and tells the selected layers'
    // controls.
    void actionInViewController(QObject* viewController, const QVariant& context, const QVariant& info) override;
    void _updateToolViewForSelectedTool(const QString& tool);
    // The tool's title in the settings strip; "" for an identifier outside the palette.
    static QString _titleForTool(const QString& tool);
    void _setToolSettingsViewVisible(bool visible);
    void _placeToolsDetailView(QWidget* view, VivuCanvasShapeToolsController* controller);
    void _repositionToolsChildWindow();
    // The shape tools bar above the canvas view while a shape's points are edited.
    void _displayAdditionalDetailViewForShapeSubobjectSelection(bool show);
    bool showingSubobjectSelectionTools() const { return m_showingSubobjectSelectionTools; }
    bool inSubobjectSelection() const { return m_inSubobjectSelection; }
    void layerUIControllerDidEnterSubobjectSelection(const ZWNotification& notification);
    void layerUIControllerDidExitSubobjectSelection(const ZWNotification& notification);
    void _finishShapeIfDrawingToolIsActiveWithNewTool(const QString& tool);
    void shapeOSCDrawingFinished(const ZWNotification& notification);
    bool shapeDrawFinished() const { return m_shapeDrawFinished; }
    void setShapeDrawFinished(bool finished) { m_shapeDrawFinished = finished; }
    // The tool of the latest press a layer control took (recorded at its release).
    void setOSCLatestActiveTool(const QString& tool) { m_oscLatestActiveTool = tool; }
    void applyShapeToolAction(ZWSegmentedControl* sender);
    void convertShapePointsAction(QObject* sender);
    // The topmost selected layer's control, when it has one.
    std::shared_ptr<VivuCanvasEditingOSC> topmostSelectedLayerUIController() const;

    // --- zoom and pan controls
    // A menu item: 100 %; the zoom pop-up: its item's factor; the zoom field: its percentage.
    void setZoomFactorAction(QObject* sender);
    // Actual size with the image's origin at the view's origin.
    void resetZoomAction(QObject* sender);
    void _updateZoomDisplay();
    // The controls of the selected layers, then the screen resize control, install fresh cursor
    // tracking areas; the cursor follows 1 ms later.
    void _resetTrackingAreas();
    void _updateCursorFromTrackingAreas();
    const QList<std::shared_ptr<ZWTrackingArea>>& cursorTrackingAreas() const { return m_cursorTrackingAreas; }
    int trackingAreaRebuildCount() const { return m_trackingAreaRebuilds; }

    // --- view, snap and animation settings (preferences and view state: no undo steps)
    void _saveViewAndSnapFlags();
    void toggleVisibleElementsAction(QObject* sender);
    void toggleSnapAction(QObject* sender);
    void toggleAutocreateDeviceOverrideAction(QObject* sender);
    void toggleAutoselectLayersAction(QObject* sender);
    bool autoselectLayers() const { return m_autoselectLayers; }
    bool snapToGrid() const { return m_snapToGrid; }
    bool snapToGuides() const { return m_snapToGuides; }
    bool showTriggeredClips() const { return m_showTriggeredClips; }
    // The autokeyframe button switches automatic keyframing, the shape tools bar automatic posing.
    void toggleAutokeyframeAction(QObject* sender);
    void toggleAutokeyframeAction(VivuCanvasShapeToolsController* bar) override;
    void selectAutokeyframePropertyMaskAction(QObject* sender);
    void finishShapeAction(QObject* sender);
    void _updateOnionSkinForSelection();
    void toggleOnionSkinAction(VivuCanvasShapeToolsController* bar) override;
    void selectOnionSkinTypeAction(VivuCanvasShapeToolsController* bar) override;
    // A disc of diameter 21 in the colour with a soft shadow, 24 × 24 points.
    static QImage _makeRoundSwatchForColor(const QColor& color, double pixelRatio = 1.0);
    void updateShapeDrawColorSwatches();
    void colorsDidChangeInPicker(VivuColorPicker* picker) override;
    void _saveColorPickerUserDefaults();
    // The window's menu commands the canvas answers (zoom, centring, display and snap switches).
    bool handleAction(const QString& selector, QObject* sender, QWidget* window) override;

    // --- document binding
    void setDocument(QBTDocument* document) override;
    QBTDocument* document() const { return m_doc; }
    void setDelegate(QBTDocumentWindowController* delegate) override;
    void setCanvasDelegate(QBTCanvasViewControllerDelegate* delegate) { m_delegate = delegate; }
    QBTCanvasViewControllerDelegate* delegate() const { return m_delegate; }
    QBTFragment* fragment() const { return m_fragment; }
    QBTClipBaseElement* clipInFocus() const { return m_clipInFocus; }
    VivuTiledPatch* patch() const { return m_patch.get(); }
    const QList<std::shared_ptr<VivuLayer>>& selectedLayers() const { return m_selectedLayers; }
    const QVariantList& selectedScreenGuides() const { return m_selectedScreenGuides; }
    void setSelectedScreenGuides(const QVariantList& guides) { m_selectedScreenGuides = guides; }
    bool autocreateDeviceOverrides() const { return m_autocreateDeviceOverrides; }
    QRectF clipFocusHighlightRect() const { return m_clipFocusHighlightRect; }
    // While drawing shows only the clear colour (reference clock, seconds).
    double drawingBlockedUntilT() const { return m_drawingBlockedUntilT; }

    void _loadFragmentFromDoc();
    void _applyDocPropertiesToUI();
    // The colour behind the screen's elements and its 4 × 4 image.
    void _recreateBgColor();
    // The checkerboard beyond the first screenful, of the patch's tile size.
    void _recreateBgPatternIfNeeded();
    ZWColor bgColor() const { return m_bgColor; }
    std::shared_ptr<ZWKMPixelBuffer> _backgroundWithScreenColor();
    std::shared_ptr<ZWKMPixelBuffer> _backgroundForOverflow();
    void _setSelectedLayers(const QList<std::shared_ptr<VivuLayer>>& layers);
    bool _docUIUpdatesAreDisabled() const { return false; }
    void viewWillHide() override;
    void revealAnimationDidFinish() override;
    void vendrilViewFrameDidChange();

    // --- document notifications
    void patchWasModified(const ZWNotification& notification);
    void documentTimeDidChange(const ZWNotification&) {}
    void projectLevelSelectionDidChange(const ZWNotification& notification);
    void layerSelectionDidChange(const ZWNotification& notification);
    void documentFocusElementDidChange(const ZWNotification& notification);
    void screenFormatInEditingDidChange(const ZWNotification& notification);
    void appPatchWasModified(const ZWNotification& notification);

    // --- render requests and the render
    void enqueueRender() override;
    void _enqueueRenderWithInfo(const QVariantMap& userInfo);
    void canvasNeedsRenderNotification(const ZWNotification& notification);
    void canvasTrackingAreasNeedUpdateNotification(const ZWNotification& notification);
    // Renders at once; with a sender other than the controller the view draws at once too.
    void renderNow() override { renderNow(nullptr); }
    void renderNow(QObject* sender);
    bool renderPending() const { return m_renderPending; }
    QList<std::shared_ptr<QBTPendingPreviewElement>> _fragmentScriptedClipsWithPendingPreviews() const;
    // Captures the origin tile of the node's latest render (none: the latest rendered node).
    void _captureLatestRenderForNode(TBNNode* node);
    void _releaseCapturedRenderResults();
    void _readRenderedTextureForWidgetPreview(const QVariant& renderedObject);
    bool _layerIsActive(const VivuLayer* layer) const;
    double vendrilViewBackingScale() const;
    KMTextureRef contentTextureForVendrilView(ZWOpenGLVendrilView*) override { return nullptr; }
    KMPoolRef kmPoolForSurfaceCreation() override { return nullptr; }

    // --- drawing (each display of the canvas view): the captured tiles through the image-to-view
    // transform, then the tab bar and the overlays, or the 3D blow-out view's planes.
    void drawContentsForVendrilView(ZWOpenGLVendrilView* view, KMSurfaceRef surface) override;
    void _draw3DBlowOutViewInSurface(KMSurfaceRef surface);
    // The soft shadow around the screen's canvas (25 faint quads; 9 wider-spaced ones when light).
    void _drawLayerShadowInSurface(KMSurfaceRef surface, KMTransform3DRef transform, bool light);
    void _drawLayerOutlineInSurface(KMSurfaceRef surface, KMTransform3DRef transform);
    // Dims what lies outside `rect` (image pixels) and outlines it one image pixel outside.
    void drawHighlightRect(const QRectF& rect, KMSurfaceRef surface);
    void drawGridForFragment(QBTFragment* screen, KMSurfaceRef surface);
    // The guides' controls, the fold line and the drop markers.
    void drawScreenGuidesForFragment(QBTFragment* screen, KMSurfaceRef surface);
    void drawRubberbandSelectionInSurface(KMSurfaceRef surface);

    // --- states the mouse handling, the drops and the view's bars set; the drawing shows them
    bool showGrid() const { return m_showGrid; }
    void setShowGrid(bool show) { m_showGrid = show; }
    bool screenGuidesVisible() const { return m_showGuides; }
    // The rubber band being dragged, in view pixels (the extents may be negative).
    void setRubberbandSelection(bool inRubberband, const QRectF& rectInViewPixels = QRectF());
    bool inDrag() const { return m_inDrag; }
    void setInDrag(bool inDrag) { m_inDrag = inDrag; }
    // The element in focus was entered only to draw a new shape in it: no focus highlight.
    void setInTempClipFocus(bool temporary) { m_inTempClipFocus = temporary; }
    // A drop into the layout flow (over an element or not) or onto an element's property.
    void setLayoutFlowDrop(bool inDrop, const std::shared_ptr<QBTClipBaseElement>& overClip = nullptr);
    void setPropertyDrop(bool inDrop, const std::shared_ptr<QBTClipBaseElement>& overClip = nullptr);
    qint64 blowOutDepthLevel() const { return m_3DBlowOutDepthLevel; }
    void set3DBlowOutDepthLevel(qint64 level) { m_3DBlowOutDepthLevel = level; }
    quint64 blowOutRenderMode() const { return m_3DBlowOutRenderMode; }
    void set3DBlowOutRenderMode(quint64 mode) { m_3DBlowOutRenderMode = mode; }
    // The resize control of a resizable screen, made by the first drawing that shows one.
    std::shared_ptr<VivuCanvasEditingOSC> fragmentResizeOSC() const { return m_fragmentResizeOSC; }
    // The layer the current tool works on when `layer` is selected.
    std::shared_ptr<VivuLayer> _affectedLayerForCurrentToolFromSelectedLayer(const std::shared_ptr<VivuLayer>& layer) const;
    // Gives a control the document's undo manager (none in a temporary focus) and the screen and
    // settings it answers.
    void _setupLayerUIControllerForAction(VivuCanvasEditingOSC& control);
    // Registers the step that puts guides and rules back as `before` holds them (its redo the same way).
    void registerKeylineUndo(const std::shared_ptr<QBTCanvasKeylineState>& before, const QString& name);
    // After guides or rules changed outside a drag: tells the panes, lays out and redraws.
    void screenGuidesDidChange();

    // --- hit testing and selection (points in view pixels or image pixels, as named)
    QPointF _convertCanvasPointFromWindowPoint(const QPointF& windowPoint) const;
    QPointF _convertCanvasPointFromEvent(const ZWEvent& event) const;
    // Without a render yet there is no transform: logged, and the view pixels come back unchanged.
    QPointF _convertCanvasPointForOSCFromEvent(const ZWEvent& event) const;
    // The topmost layer under the point within 3 × 3 view pixels, skipping locked layers and the
    // elements of containers hidden from editing; outside focus editing only elements.
    std::shared_ptr<VivuLayer> _findLayerAtImagePosition(const QPointF& imagePos, const ZWEvent* event) const;
    QList<std::shared_ptr<VivuLayer>> _findLayersIntersectingImageRect(const QRectF& imageRect) const;
    bool _isImagePointWithinSelectedLayer(const QPointF& imagePos) const;
    // Offers the press to the selected layers' controls, last selected first; true when one took it.
    bool _handleMouseDownInSelectedLayers(const ZWEvent& event, const QPointF& imagePos, bool wasJustSelected);
    bool _handleRightMouseDownInSelectedLayers(const ZWEvent& event);
    // The selection rules of a release (click, Shift, Ctrl, rubber band, point editing).
    void _finishSelectionAtMouseUp(const ZWEvent& event, const QPointF& imagePos);

    // --- mouse, gesture and key handling (the canvas view's delegate)
    bool handleMouseDown(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleMouseDragged(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleMouseUp(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleRightMouseDown(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleScrollWheel(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleMagnify(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleSmartMagnify(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleBeginGesture(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleTouchesMovedInGesture(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleEndGesture(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleKeyDown(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleKeyUp(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    void cursorUpdate(const ZWEvent& event) override;
    static ZWCursor zoomInCursor();
    static ZWCursor zoomOutCursor();
    void _nudgeBy(const QPointF& offset);
    void _zoomMouseEvent(const ZWEvent& event);
    void _startAutoselectAtMouseDownIfRequested();
    void _endBoxingSession();
    QBTPickingSessionDelegate* pickingSessionDelegate() const { return m_pickingSessionDelegate; }
    QBTClipBaseElement* boxingSessionClip() const { return m_boxingSessionClip.get(); }
    QBTCanvasHelpPopupWindowController* helpPopupController() const { return m_helpPopupCtrl.get(); }
    // The number of the click that closed the inline text editor: that click does nothing here.
    void setInlineEditorDismissEventNumber(qint64 number) { m_inlineEditorDismissEventNum = number; }
    qint64 inlineEditorDismissEventNumber() const { return m_inlineEditorDismissEventNum; }
    bool spacebarIsPressed() const { return m_spacebarIsPressed; }
    bool inShapeDraw() const { return m_inShapeDraw; }
    bool inRubberband() const { return m_inRubberband; }
    QRectF rubberbandSelRect() const { return m_rubberbandSelRect; }
    std::shared_ptr<VivuLayer> oscActiveLayer() const { return m_oscActiveLayer; }
    // The clock that times trackpad redraws (seconds; ZWReferenceTimeGetCurrent unless set, for tests).
    void setGestureClock(std::function<double()> clock) { m_gestureClock = std::move(clock); }

    // --- host services of the on-screen controls
    KMTransform3DRef imageToViewKMTransform() const override { return m_latestImageToViewTransform; }
    KMTransform3DRef viewToImageKMTransform() const override { return m_latestViewToImageTransform; }
    QSizeF imageKMSize() const override;
    QSizeF viewKMSize() const override;
    double oscViewBackingScaleFactor() const override { return vendrilViewBackingScale(); }
    QBTDocument* oscActiveDocument() const override { return m_doc; }
    bool oscIsAltPressed() const override;
    bool oscIsShiftPressed() const override;
    bool oscIsControlPressed() const override;
    int oscIndexOfMouseButton() const override;
    int oscMouseClickCount() const override;
    bool oscLayerWasSelectedWithSameEvent() const override { return m_oscLayerSelectionIsFresh; }
    QPointF oscDragStartPointInImage() const override;
    bool oscInTemporaryEditingWithinElement() const override { return m_inTempClipFocus; }
    double oscSnapDistanceInImagePixels() const override;
    QSizeF oscLayoutSize() const override { return _canvasLayoutSize(); }
    QSizeF oscScreenSize() const override;
    QString oscActiveToolName() const override;
    QStringList oscActiveToolStack() const override;
    const QList<std::shared_ptr<VivuLayer>>& oscAllSelectedLayersForTranslate() const override { return m_selectedLayers; }
    quint64 oscDisplayModeForTriggeredClips() const override { return m_showTriggeredClips ? 0 : 2; }
    void oscSetNeedsDisplay(bool needsDisplay) override;
    void oscSetCursorUpdatesDisabled(bool disabled) override { m_cursorUpdatesDisabled = disabled; }
    bool cursorUpdatesDisabled() const { return m_cursorUpdatesDisabled; }
    void oscPopUpMenu(QMenu* menu, QPointF imagePosition) override;
    void oscShowPopUpHelpForTopic(const QString&, bool) override {}
    // The text tool's drag ended without a usable box: the element it created goes, with its undo step.
    void oscCancelTextCreationForLayerUIController(VivuCanvasEditingOSC& control) override;
    // The shape drawn into a new element is done: an empty one goes with its undo step; otherwise the
    // creation becomes the step "Create Element" and the element the selection. Only once per drawing.
    void oscFinishShapeEditingForLayerUIController(VivuCanvasEditingOSC& control) override;
    // Opens the in-place text editor over the control's element (a text or a button title): laid over
    // the element's layout frame less a button's padding (at least 15 view pixels high), 3 points wider
    // each side, in the element's font scaled by the zoom, in black.
    void oscEnterFieldEditorForLayerUIController(VivuCanvasEditingOSC& control) override;
    // A nested block's control enters the block's screen: the screen being left and the block are
    // remembered for going back, with a capture of everything behind the block (none for the backmost
    // layer), drawn behind the nested screen at the block's position. Answers the capture (the canvas
    // keeps it); none when the block is not a layer of the screen or the surface access is refused.
    KMSurfaceRef oscEnterNestedEditingForClipWithLayerUIController(VivuCanvasEditingOSC& control) override;
    bool oscFragmentInEditingShouldChange(QBTFragment* screen) override;
    void oscChangeFragmentInEditing(QBTFragment* screen) override;
    // Writes the editor's plain text into its element as the undo step "Edit Text" and lays the screen
    // out; an element no longer there is skipped with a log line. The click that closed the editor is
    // remembered (an Escape leaves -1).
    void inlineTextEditorWillClose(QBTInlineTextEditorWindowController& editor) override;
    // Replays an "Edit Text" record {"element", "text", "cachedText"} and registers the reverse.
    void setElementTextFromUndo(const QVariantMap& record);

    // The element being created (set by the creating tool, which registers its undo step on it).
    void setPendingCreation(const std::shared_ptr<QBTCanvasCreationRecord>& record) { m_pendingCreation = record; }
    const std::shared_ptr<QBTCanvasCreationRecord>& pendingCreation() const { return m_pendingCreation; }
    // --- creation and removal of layers and elements (undo records are dictionaries: the layer record
    // {"layerInfos": [{"layer", "parent", "layerIndex"}]}, the container record {"clipContainerInfos":
    // [{"clipContainer", "group", "index"}]})
    // The shape layer a drawing tool draws into: in the element in focus, else in a new graphic element
    // opened in a temporary focus whose undo group "Create Element" stays open until the drawing ends.
    std::shared_ptr<VivuLayer> _promptForShapeLayerCreation();
    std::shared_ptr<VivuLayer> _createShapeLayer(const std::shared_ptr<VivuElement>& element);
    // A new text element at the press ("Create Text"); none while an element is in focus.
    std::shared_ptr<VivuLayer> _createTextElementWithEvent(const ZWEvent& event, bool isFixed);
    // A new text layer in the element in focus, centred on the press ("Create Text Layer").
    std::shared_ptr<VivuLayer> _createTextLayerWithEvent(const ZWEvent& event);
    void _addLayer(const std::shared_ptr<VivuLayer>& layer, const std::shared_ptr<VivuElement>& element);
    void notifyOfModifiedNode(const std::shared_ptr<VivuNode>& node, const std::shared_ptr<VivuLayer>& layer);
    void _updateEntireCompAndNotify();
    void deleteLayersFromUndo(const QVariantMap& info);
    void restoreLayersFromUndo(const QVariantMap& info);
    void deleteTracksFromUndo(const QVariantMap& info);
    void addTracksFromUndo(const QVariantMap& info);
    // The container record of the containers that the screen finds a group for.
    QVariantMap containerUndoRecord(const QList<std::shared_ptr<QBTClipContainer>>& containers) const;
    bool inTempClipFocus() const { return m_inTempClipFocus; }
    // The colour behind the screen's elements (each screen load sets it again).
    void setBgColor(const ZWColor& colour) { m_bgColor = colour; }

    // --- drops (the canvas view's drag delegate)
    ZWDragOperation dragOperationForDrag(const ZWDraggingInfo& drag, ZWOpenGLVendrilView* view, bool didEnter) override;
    bool performDragOperation(const ZWDraggingInfo& drag, ZWOpenGLVendrilView* view) override;
    void dragExitedVendrilView(ZWOpenGLVendrilView* view) override;
    // Finds the layout-flow element under the point (canvas view pixels): the new element goes after it.
    void _updateDropIndicatorAtDragLocation(const QPointF& viewPixels);
    // Alt held in the application's current event (else in the drag being handled).
    bool _dropWillBeInLayoutFlow() const;
    // Whether `a` shows `b` through nested blocks, directly or through further nesting.
    static bool _fragmentHasNestedLinkToFragment(QBTFragment* a, QBTFragment* b);
    bool inLayoutFlowDrop() const { return m_inLayoutFlowDrop; }
    bool inPropertyDrop() const { return m_inPropertyDrop; }
    std::shared_ptr<QBTClipBaseElement> dropOverClip() const { return m_dropOverClip; }

    // Announces the canvas's new selection to the document's panes (and so to the canvas).
    void _notifyOfSelection(const QList<std::shared_ptr<VivuLayer>>& layers);
    // The screen's containers changed: applied to the patch, laid out, and the document window told.
    void _didModifyTracks();

    // What the mouse handling and the tools set for the services: the event passed to a layer's control
    // (not owned; none between presses), the latest left press in view pixels, whether that press
    // selected the layer, the selected tool and sub-object selection.
    void setOSCEvent(const ZWEvent* event) { m_oscEvent = event; }
    const ZWEvent* oscEvent() const { return m_oscEvent; }
    void setClickStartPoint(const QPointF& viewPixels) { m_clickStartPoint = viewPixels; }
    void setOSCLayerSelectionIsFresh(bool fresh) { m_oscLayerSelectionIsFresh = fresh; }
    // Selects the tool in the palette without applying it (as the tool keys' lookup does).
    void setActiveToolName(const QString& toolName);
    void setInSubobjectSelection(bool on) { m_inSubobjectSelection = on; }
    void setShowTriggeredClips(bool show) { m_showTriggeredClips = show; }

    // What the latest render left behind.
    KMTransform3DRef latestImageToViewTransform() const { return m_latestImageToViewTransform; }
    KMTransform3DRef latestViewToImageTransform() const { return m_latestViewToImageTransform; }
    QSizeF latestImageSize() const { return m_latestImageSize; }
    TBNNode* latestRenderedNode() const { return m_latestRenderedNode; }
    // The tile cache of each node of the latest render, in render order.
    QList<std::pair<TBNNode*, std::shared_ptr<JXTTileCache>>> capturedRenderResults() const;
    const QList<QList<std::shared_ptr<VivuLayer>>>& capturedLayerRenderGroups() const
    {
        return m_capturedLayerRenderGroups;
    }
    KMSurfaceRef latestRenderedTileCaptureSurf() const { return m_latestRenderedTileCaptureSurf; }
    KMPixelBufferRef tabBarPixbuf() const { return m_tabBarPixbuf; }
    // The tiles the latest render evaluated, in order (the first node's, in the 3D view).
    const QList<QBTCanvasRenderTile>& latestRenderTiles() const { return m_latestRenderTiles; }
    int latestRenderTileCount() const { return int(m_latestRenderTiles.size()); }

    // --- zoom and pan (image pixels)
    // The zoom step stays within ±12 (1/64 … 64 times).
    static constexpr double kMaximumZoomIncrement = 12.0;
    double _currentZoomFactor() const;
    static double _zoomIncrementFromFactor(double factor);
    void _setZoomIncrementFromNonMouse(double increment);
    double zoomIncrement() const { return m_zoomIncrement; }
    QPointF pan() const { return QPointF(m_panX, m_panY); }
    void setPan(const QPointF& pan);
    void centerCanvasAction(QObject* sender);
    void _centerPanValues();
    // The part of the image the view shows, in image pixels.
    QRectF _viewVisibleAreaInCanvasCoords() const;
    // The size of the laid-out area in image pixels: the patch's canvas, longer along the direction the
    // screen scrolls when its layout runs further.
    QSizeF _canvasLayoutSize() const;
    // The tile regions of a layout of size `layout`, row by row (none for an empty tile size).
    static QList<QRectF> tileRegionsForLayout(const QSizeF& layout, const QSizeF& tile);

    // --- 3D blow-out view
    bool render3DBlowOut() const { return m_render3DBlowOut; }
    void setRender3DBlowOut(bool on) { m_render3DBlowOut = on; }

    // Lays the edited screen out for its format, tells the panes, and asks for a render.
    void _performClipLayoutAndNotifyOfClips(const std::optional<QVariantList>& clips);

    // --- keylines and the editing commands (QBTCanvasViewControllerKeylines.cpp)
    // Delete and duplicate, taken only while the focus is on the canvas view or inside it: selected
    // guides take delete first, then the topmost selected control. False leaves the command to the
    // next pane.
    bool _handleEditCommand(const QString& selector, QObject* sender, QWidget* window);
    // Asks, then deletes the selected guides; every rule on one of them becomes a screen rule that keeps
    // its element where it was. One undo step.
    void _deleteSelectedScreenGuides();
    // Turns every rule of the screen's elements that is on `guide` into a screen rule at the same place;
    // each element changed is added to `changed` once.
    void _removedReferencesToScreenGuide(const std::shared_ptr<QBTScreenGuide>& guide, QBTFragment& screen,
                                         QList<std::shared_ptr<QBTClipBaseElement>>* changed = nullptr);
    // The rectangle (image pixels of `format`) the elements take by their rules alone; elements in the
    // layout flow are stacked from 0 in the order given. Empty: the zero rectangle.
    QRectF _calcLayoutBoundsForElements(const QList<std::shared_ptr<QBTClipBaseElement>>& elements,
                                        QBTMobileScreenFormat format) const;
    // The quick tools' menu items (a QAction whose "data" is the command, or a guide, and whose "tag"
    // property chooses centring): a keyline at the selection's left edge, right edge or centre with the
    // selected elements attached, and the alignments to the screen or a keyline. Each one undo step.
    void newKeylineFromQuickTools(QObject* sender);
    void alignFromQuickTools(QObject* sender);
    QList<std::shared_ptr<QBTClipBaseElement>> selectedElementsForLayout() const;

    // --- the project window's other calls, which later canvas work takes up
    QAbstractButton* detachAsWindowButton() const override { return nullptr; }
    // Saves the flag and redraws over the latest render.
    void setScreenGuidesVisible(bool visible) override;
    void startLayoutBoxingSessionWithClip(const std::shared_ptr<QBTClipBaseElement>& element) override;
    void startPickingSessionWithDelegate(QBTPickingSessionDelegate* delegate) override;
    void endPickingSession() override;
    void nudgeSelectionIfMouseInViewByAmount(const QPointF& offset) override;
    QImage renderedWidgetPreviewImage() const override { return m_renderedWidgetPreviewImage; }
    // While a nested screen is edited: the capture of the parent screen behind the block entered last,
    // and the block's origin in the parent's image pixels (none and the origin otherwise).
    KMTextureRef backgroundTextureOverride() const override;
    QPointF backgroundTextureOverrideOffset() const override;

    // --- nested-block editing (QBTCanvasViewControllerNesting.cpp): one entry per level entered, the
    // outermost first, each with its block, the capture of the block's parent screen and the block's
    // origin there.
    // Enters the screen of a nested block of the screen in editing, as a double click on the block does
    // (the window is asked first). Answers whether the block's screen is now the screen in editing.
    bool enterNestedEditingOfElement(const std::shared_ptr<QBTClipBaseElement>& block);
    // Back one level: to the screen of the block entered before, or from the first level to the screen
    // edited before it. The level is left only when the window allows the change; nothing changes when
    // the surface access is refused ("** %s: unable to get km lock").
    void goBackInNestedStack(QObject* sender);
    bool canGoBackInNestedStack() const { return !m_nestedBlockBackStack.isEmpty(); }
    QList<std::shared_ptr<QBTClipBaseElement>> nestedBlockEditClipBackStack() const;
    // The capture kept for each level (none where nothing was captured).
    QList<KMSurfaceRef> nestedBlockCapturedSurfaceBackStack() const;
    QBTFragment* nestedBlockEditStartFragment() const { return m_nestedBlockEditStartFragment.lock().get(); }
    // Forgets every level and releases the captures. With the surface access refused the levels are
    // put aside whole ("** %s: unable to get surface lock"): they no longer count, and the next clearing
    // or entering releases them.
    void _clearNestedBlockBackStack();
    // Levels put aside by a clearing that could not release them.
    qsizetype nestedBlockEntriesAwaitingRelease() const { return m_nestedBlockEntriesToRelease.size(); }
    // How often the quick tools were asked to show or hide themselves (their bar follows the canvas's
    // state; entering a nested screen asks 1 ms later).
    int quickToolsRefreshCount() const { return m_quickToolsRefreshCount; }

    // --- the quick tools bar and the 3D blow-out controls (QBTCanvasViewControllerQuickTools.cpp)
    // Shows the shared bar with the commands for the selection ("Align...", "Create keyline...", "Make
    // nested block", "Make list") and, inside a nested block, "Back to previous"; hides it when there is
    // nothing to offer or the 3D blow-out view is on.
    void _showOrHideQuickTools();
    void _hideQuickTools();
    void _repositionQuickTools();
    // A call of the canvas's action `selector` with no sender.
    std::function<void()> _invocationForSelector(const QString& selector);
    // The 3D blow-out view on or off, with its controls panel.
    void toggle3DBlowOutAction(QObject* sender);
    void set3DBlowOutZoomLevel(qint64 level);
    void set3DBlowOutMode(quint64 mode);
    void _show3DBlowOutControls();
    void _hide3DBlowOutControls();
    void _reposition3DBlowOutControlsChildWindow();
    QBTCanvas3DBlowOutWindowController* blowOutWindowController() const { return m_3DBlowOutWinCtrl.get(); }

    // --- containers from the selection (QBTCanvasViewControllerContainers.cpp)
    // The selected elements move into a new stencil on the project map, shown in their place by a
    // nested block element. One undo step "Make Component".
    void makeNestedBlockFromSelected(QObject* sender);
    // The same with a list element repeating the stencil per data-sheet row; the user is asked whether a
    // sample data sheet ("List data", five rows) is made for it. One undo step "Make List".
    void makeRepeatingListFromSelected(QObject* sender);
    // Groups the selected elements in place inside a new transparent box that grows around them. One
    // undo step "Make Box".
    void makeExpandingBoxFromSelected(QObject* sender);
    // Copies the elements into a new stencil (added to the project and the focused map section) whose
    // copies sit where the elements sat relative to their bounds. Out: the bounds (image pixels) and
    // whether every element came from a group in the layout flow.
    std::shared_ptr<QBTNestableFragment> _copyLayersIntoNewStencil(const QList<std::shared_ptr<QBTClipBaseElement>>& elements,
                                                                   const QString& proposedName, bool removeCenterAlignment,
                                                                   QRectF* boundsOnScreen, bool* inScrollFlow);
    // Whether a node of the project has its map centre less than 10 units across or 8 up or down from `point`.
    bool _nodesExistNearPoint(const QPointF& point) const;
    // Takes a container (and first, for a box, the containers inside it) off the screen, appending one
    // record per container, children first.
    void _removeClipContainerAndChildren(const std::shared_ptr<QBTClipContainer>& container, QVariantList& undoInfos);
    // Registers taking the stencil (and the data sheet, when given) off the project and the focused map
    // section as part of the open undo step; its redo puts them back.
    void _registerStencilRemovalUndo(const std::shared_ptr<QBTFragment>& stencil, const std::shared_ptr<QBTDataSheetNode>& sheet);
    // Takes the selected elements' containers off the screen and adds a new container of the element
    // class `kind` named from `name`, registering both and the stencil's (and sheet's) removal as the
    // undo step `actionName`. Answers the new container.
    std::shared_ptr<QBTClipContainer> _replaceSelectionWithContainer(const QList<std::shared_ptr<QBTClipBaseElement>>& selection,
                                                                     const QString& name, const ZWClassInfo& kind,
                                                                     const QString& actionName,
                                                                     const std::shared_ptr<QBTFragment>& stencil,
                                                                     const std::shared_ptr<QBTDataSheetNode>& sheet);

private:
    struct RenderRun;

    void observeDocument();
    // The layer's on-screen control, when it has one.
    static std::shared_ptr<VivuCanvasEditingOSC> controlOf(const std::shared_ptr<VivuLayer>& layer);
    // Hands a control that draws new shapes the settings of the drawing tool.
    void handNewShapeSettings(VivuOSCNewShapeSettings& control, const QString& tool) const;
    // The walk of the hit searches skips locked layers and the elements of containers hidden from editing.
    static bool skippedByHitSearch(const VivuLayer& layer);
    // Whether a hit may be selected: unlocked, and an element unless an element is open for editing.
    bool isSelectableHit(const VivuLayer* hit) const;
    double currentGestureTime() const;
    // Hands a drag (or the release) of a press to the control that took the press: the screen resize
    // control, the selected screen guides' controls, or the active layer's control.
    void sendToPressTaker(const ZWEvent& event, const QPointF& imagePos, bool release);
    // Pans by a trackpad move (the touch followed since the gesture began) and times the redraw.
    void applyGestureMove(const ZWEvent& event);
    // Takes the element's container off the screen and tells the panes it was deleted.
    void removeClipContainerOfElement(QBTClipBaseElement& element);
    // Registers the removal of a new container as the step of the creation record: withdrawing the
    // record's actions takes exactly that step away.
    void registerCreationUndo(const std::shared_ptr<QBTCanvasCreationRecord>& record, const QVariantMap& info);
    // Ends the temporary focus of shape drawing on a path other than the finished drawing (a screen
    // change, the canvas hidden, the document closing, another tool): the "Create Element" group is
    // closed, and an element left without a drawing goes with its step.
    // `reloadCanvas` false: the caller loads the screen and focus itself.
    void _endTemporaryClipFocus(bool reloadCanvas = true);
    // Closes the temporary focus's creation: an empty graphic element leaves the screen with its step,
    // otherwise the group closes as "Create Element". Answers whether the element stays.
    bool closeTemporaryFocusCreation(const std::shared_ptr<QBTClipBaseElement>& element, QBTFragment* screen);
    // The drop, once the description was read.
    bool performDropOfDescription(const QBTCanvasDropDescription& description, const QPointF& viewPixels);
    void showGradientToolAlert();
    void popDragCursors(bool keepOpenHand);
    void _zoomOrPanNeedsDisplay();
    void releaseTransforms();
    void replaceTabBar(KMPixelBufferRef pixbuf);
    void renderTabBarIfNeeded();
    void takeOverCapturedRenderResults(RenderRun& run);
    void captureTile(RenderRun& run, int outputIndex, const QRectF& region, const QVariant& tile);
    void evaluationFailed(const QString& method, const std::exception& failure);
    QBTMobileScreenFormat formatInEditing() const;
    // Draws the tiles of the node's capture (and the fallback where none) with the given sampling.
    void drawTiles(KMSurfaceRef surface, const std::shared_ptr<JXTTileCache>& cache, KMTextureRef fallback,
                   bool nearest);
    void drawFoldAndDropMarkers(QBTFragment* screen, KMSurfaceRef surface);
    void drawControls(KMSurfaceRef surface);
    // View building.
    void buildControlBar(QWidget* bar);
    void buildToolSettingsBoxes();
    void buildToolPalette();
    void readViewAndSnapFlags();
    void readColorPickerDefaults();
    void applyFlagsToButtons();
    // The zoom menu's factors by index (25 % … 400 %).
    static const QList<double>& zoomMenuFactors();
    // Sets a finite, positive factor from the controls; anything else changes nothing.
    void setZoomFactorFromControls(double factor);
    void _showNoLayersSelectedAlert();
    void showPointToolAlert();
    // One view distance carried into image units (the latest view-to-image transform's scale).
    double imageUnitsForViewPixels(double viewPixels) const;

    // Hooks of the canvas's later parts (tools, bars, sessions, nested editing, onion skin, tracking
    // areas): nothing happens until they land.
    // One level of nested-block editing; the capture is an owned reference.
    struct NestedBlockEntry {
        std::shared_ptr<QBTClipBaseElement> container;
        KMSurfaceRef capture = nullptr;
        QPointF layoutOffset;
    };
    // Releases the captures of the entries and empties the list (the caller holds the surface access).
    static void releaseNestedBlockEntries(QList<NestedBlockEntry>& entries);
    // Whether the last level's block shows `screen`.
    bool lastNestedBlockShows(const QBTFragment* screen) const;
    // Hooks for a property list over the canvas: nothing to do.
    void _hideReactPropertyList() {}
    void _showReactPropertyList() {}

    // document binding
    QBTDocument* m_doc = nullptr;
    QBTFragment* m_fragment = nullptr;
    QBTClipBaseElement* m_clipInFocus = nullptr;
    std::shared_ptr<VivuTiledPatch> m_patch;
    bool m_inTempClipFocus = false;
    // selection
    QList<std::shared_ptr<VivuLayer>> m_selectedLayers;
    QVariantList m_selectedScreenGuides;
    // views
    QWidget* m_container = nullptr;
    QBTCanvasVendrilView* m_vendrilView = nullptr;
    QLabel* m_deviceInfoField = nullptr;
    // background
    std::shared_ptr<ZWKMPixelBuffer> m_bgPattern;
    std::shared_ptr<ZWKMPixelBuffer> m_bgColorImage;
    ZWColor m_bgColor;
    // render results
    TBNNode* m_latestRenderedNode = nullptr;
    KMSurfaceRef m_latestRenderedTileCaptureSurf = nullptr;
    QRectF m_clipFocusHighlightRect;
    KMPixelBufferRef m_tabBarPixbuf = nullptr;
    QSizeF m_latestImageSize;
    KMTransform3DRef m_latestImageToViewTransform = nullptr;
    KMTransform3DRef m_latestViewToImageTransform = nullptr;
    QList<QList<std::shared_ptr<VivuLayer>>> m_capturedLayerRenderGroups;
    QList<std::pair<TBNNode*, std::shared_ptr<JXTTileCache>>> m_capturedRenderResults;
    // Per node and captured region, the serial of the rendered tile its surface was copied from.
    QHash<TBNNode*, QHash<QString, quint64>> m_capturedSerials;
    QList<QBTCanvasRenderTile> m_latestRenderTiles;
    // drawing
    bool m_didInitView = false;
    bool m_inDrawing = false;
    bool m_showGrid = false;
    bool m_inRubberband = false;
    QRectF m_rubberbandSelRect;
    bool m_inDrag = false;
    bool m_inLayoutFlowDrop = false;
    bool m_inPropertyDrop = false;
    std::shared_ptr<QBTClipBaseElement> m_dropOverClip;
    std::shared_ptr<VivuCanvasEditingOSC> m_fragmentResizeOSC;
    // host services
    const ZWEvent* m_oscEvent = nullptr;
    QPointF m_clickStartPoint;
    bool m_oscLayerSelectionIsFresh = false;
    bool m_cursorUpdatesDisabled = false;
    std::shared_ptr<QBTCanvasCreationRecord> m_pendingCreation;
    // The element opened for drawing a new shape, its screen and the tool that opened it.
    std::shared_ptr<QBTClipBaseElement> m_tempClipFocusElement;
    QBTFragment* m_tempClipFocusFragment = nullptr;
    QString m_tempClipFocusTool;
    // The modifiers of the drag being handled (ZWEvent flags).
    quint64 m_dragModifierFlags = 0;
    // render requests
    bool m_renderPending = false;
    bool m_renderWasFlushed = false;
    double m_drawingBlockedUntilT = 0;
    // 3D blow-out view
    bool m_render3DBlowOut = false;
    std::unique_ptr<QBTCanvas3DBlowOutWindowController> m_3DBlowOutWinCtrl;
    qint64 m_3DBlowOutDepthLevel = 3;
    quint64 m_3DBlowOutRenderMode = 0;
    // zoom and pan
    double m_zoomIncrement = 0;
    double m_panX = 0;
    double m_panY = 0;
    // tools and their settings
    ZWGToolbarViewController_cocoa* m_toolbarController = nullptr;
    QWidget* m_paletteColumn = nullptr;
    QWidget* m_subobjectToolsSpace = nullptr;
    QWidget* m_toolSettingsSeparateView = nullptr;
    QWidget* m_toolsChildWindow = nullptr;
    QLabel* m_selectedToolInfoField = nullptr;
    QWidget* m_layerToolsBox = nullptr;
    QWidget* m_shapeCreationToolsBox = nullptr;
    QWidget* m_rectToolsBox = nullptr;
    QWidget* m_brushToolsBox = nullptr;
    QWidget* m_lineToolsBox = nullptr;
    QWidget* m_gradientToolsBox = nullptr;
    QWidget* m_shapeAuxToolsBox = nullptr;
    QCheckBox* m_shapeFillCheckbox = nullptr;
    QCheckBox* m_shapeStrokeCheckbox = nullptr;
    QLabel* m_shapeFillImageView = nullptr;
    QLabel* m_shapeStrokeImageView = nullptr;
    QLabel* m_shapeCreationInfo = nullptr;
    QPushButton* m_shapeCreationFinishButton = nullptr;
    QCheckBox* m_rectCreateFixedCheckbox = nullptr;
    ZWNumberScrubField* m_brushStrokeWidth = nullptr;
    QCheckBox* m_brushVaryStrokeCheckbox = nullptr;
    ZWNumberScrubField* m_lineStrokeWidth = nullptr;
    ZWSegmentedControl* m_gradientFillTypeSeg = nullptr;
    VivuCanvasShapeToolsController* m_shapeToolsCtrl = nullptr;
    VivuColorPicker* m_colorPicker = nullptr;
    std::unique_ptr<QBTCanvasResizerWindowController> m_resizerWindowController;
    bool m_showingSubobjectSelectionTools = false;
    bool m_shapeDrawFinished = false;
    QString m_oscLatestActiveTool;
    // the control bar
    ZWPopUpButton* m_zoomPopup = nullptr;
    QLineEdit* m_zoomField = nullptr;
    ZWSegmentedControl* m_zoomSeg = nullptr;
    QAbstractButton* m_showGridButton = nullptr;
    QAbstractButton* m_showGuidesButton = nullptr;
    QAbstractButton* m_showTriggeredClipsButton = nullptr;
    QAbstractButton* m_snapToGridButton = nullptr;
    QAbstractButton* m_snapToGuidesButton = nullptr;
    QAbstractButton* m_autokeyframeButton = nullptr;
    ZWPopUpButton* m_autokeyframeAffectedPropsPopup = nullptr;
    QCheckBox* m_autoselectLayerCheckbox = nullptr;
    QCheckBox* m_autocreateDeviceOverrideCheckbox = nullptr;
    ZWSegmentedControl* m_render3DBlowOutSeg = nullptr;
    ZWSegmentedControl* m_bgSeg = nullptr;
    // cursor tracking
    QList<std::shared_ptr<ZWTrackingArea>> m_cursorTrackingAreas;
    int m_trackingAreaRebuilds = 0;
    // flags
    bool m_autoselectLayers = true;
    bool m_snapToGrid = true;
    bool m_snapToGuides = true;
    bool m_inSubobjectSelection = false;
    bool m_autocreateDeviceOverrides = true;
    bool m_showTriggeredClips = true;
    bool m_showGuides = true;
    bool m_didHideToolsChildWindow = false;
    std::shared_ptr<QBTClipBaseElement> m_boxingSessionClip;
    std::unique_ptr<QBTCanvasHelpPopupWindowController> m_helpPopupCtrl;
    QBTPickingSessionDelegate* m_pickingSessionDelegate = nullptr;
    // mouse, gesture and key handling
    bool m_pressIgnored = false; // the press came before the first render: its drags and release do nothing
    bool m_didDrag = false;
    bool m_isInPanDrag = false;
    double m_panDragStartX = 0;
    double m_panDragStartY = 0;
    bool m_isInDrawToolDrag = false;
    bool m_spacebarIsPressed = false;
    bool m_didPushCursorForDrag_open = false;
    bool m_didPushCursorForDrag_closed = false;
    bool m_doAutoselectAtMouseUp = false;
    bool m_inShapeDraw = false;
    std::shared_ptr<VivuLayer> m_oscActiveLayer;
    std::shared_ptr<VivuCanvasEditingOSC> m_oscActiveScreenGuide;
    std::shared_ptr<VivuCanvasEditingOSC> m_oscActiveResize;
    ZWNotificationToken m_shapeDrawingObservation;
    qint64 m_inlineEditorDismissEventNum = -1;
    std::optional<ZWTouch> m_gestureStartTouch;
    QPointF m_gestureStartPanPoint;
    double m_gestureRenderT = 0;
    bool m_gestureMovedWasDiscarded = false;
    std::optional<ZWEvent> m_discardedGestureMove;
    std::function<double()> m_gestureClock;
    // nested-block editing
    QList<NestedBlockEntry> m_nestedBlockBackStack;
    QList<NestedBlockEntry> m_nestedBlockEntriesToRelease;
    std::weak_ptr<QBTFragment> m_nestedBlockEditStartFragment;
    int m_quickToolsRefreshCount = 0;
    // delegate and widget image
    QBTCanvasViewControllerDelegate* m_delegate = nullptr;
    QImage m_renderedWidgetPreviewImage;

    // observations
    std::vector<ZWNotificationToken> m_documentObservations;
    ZWNotificationToken m_patchObservation;
    ZWNotificationToken m_formatObservation;
    std::vector<ZWNotificationToken> m_ownObservations;
};
