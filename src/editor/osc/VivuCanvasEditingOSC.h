#pragma once

#include "KMTypes.h"
#include "VivuLayerUIControlling.h"
#include "ZWObject.h"

#include <QPointF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

class ZWTrackingArea;
Q_DECLARE_METATYPE(std::shared_ptr<ZWTrackingArea>)

class QBTFragment;
class QObject;
class ZWColor;
class VivuCanvasOSCHost;
class ZWEvent;
class ZWOpenGLVendrilView;
class ZWUndoManager;

// An on-screen control: what the canvas keeps for something the user edits on it directly (a selected
// layer or element, a screen guide, the resize handle of a resizable screen). The canvas draws every
// control over the rendered screen, offers it mouse presses in image coordinates and routes the rest
// of a press to the control that took it. Controls ask the canvas everything through its host
// services (VivuCanvasOSCHost).
//
// Controls are model objects, so that senders, undo targets and weak references know when one is gone;
// a control made for a layer is that layer's UI controller too.
class VivuCanvasEditingOSC : public ZWObject, public VivuLayerUIControlling {
    ZW_OBJECT(VivuCanvasEditingOSC, ZWObject)
public:
    ~VivuCanvasEditingOSC() override;

    // --- what every control answers
    virtual void renderOSCInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller) = 0;
    // True: the control took the press, and the rest of it comes here.
    virtual bool interpretClickAtImagePosition(QPointF position, const QString& toolName, const ZWEvent* event,
                                               VivuCanvasOSCHost& controller) = 0;
    virtual bool interpretRightClickAtImagePosition(QPointF position, const ZWEvent* event,
                                                    VivuCanvasOSCHost& controller) = 0;
    virtual void mouseDraggedAtImagePosition(QPointF position, const ZWEvent* event, VivuCanvasOSCHost& controller) = 0;
    virtual void mouseUpAtImagePosition(QPointF position, const ZWEvent* event, VivuCanvasOSCHost& controller) = 0;
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }
    // The edited object: the layer, element or screen guide (the screen resize control has none).
    ZWObjectPtr representedObject() const { return m_representedObject.lock(); }
    virtual void setRepresentedObject(const ZWObjectPtr& object) { m_representedObject = object; }
    void setRepresentedObject(const std::weak_ptr<VivuLayer>& layer) override;
    // Where edits register their undo steps; none while an element is in temporary focus.
    ZWUndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(ZWUndoManager* undoManager) { m_undoManager = undoManager; }

    // --- what the canvas sends without asking first; the answers are the layer control's
    // An arrow-key nudge; false: the canvas moves the selected layers itself.
    virtual bool handleNudgeBy(QPointF offset);
    virtual void translateLayerBy(QPointF offset, VivuCanvasOSCHost& controller);
    // The delete command; false: the canvas deletes the selected layers itself.
    virtual bool handleDeleteSelection();
    virtual void updateForToolID(const QString& toolID);
    // The cursor tracking areas the control adds to the view, each a std::shared_ptr<ZWTrackingArea> in
    // its QVariant (none by default).
    virtual QVariantList recreateCursorTrackingAreasAndAddToView(ZWOpenGLVendrilView* view,
                                                                 VivuCanvasOSCHost& controller);
    virtual void cursorUpdateWithUserInfo(const QVariantMap& userInfo, const ZWEvent* event);

private:
    bool m_selected = false;
    std::weak_ptr<ZWObject> m_representedObject;
    ZWUndoManager* m_undoManager = nullptr;
};

// The screen and settings a control takes when the canvas prepares it (controls that edit elements).
class VivuOSCScreenSettings {
public:
    virtual ~VivuOSCScreenSettings();
    virtual void setFragment(QBTFragment* screen) = 0;
    virtual void setAutocreateLayoutOverrides(bool autocreate) = 0;
    virtual void setSnapToGrid(bool snap) = 0;
    virtual void setSnapToGuides(bool snap) = 0;
};

// The new-shape settings of the drawing tools, handed to a control that answers them before a click and
// on tool changes (the shape control); the tool settings bring the stroke widths, fill and gradient
// settings beside the colour.
class VivuOSCNewShapeSettings {
public:
    virtual ~VivuOSCNewShapeSettings();
    virtual void setStrokeColorForNewShape(const ZWColor& color) = 0;
    virtual void setFillColorForNewShape(const ZWColor& color) = 0;
    virtual void setStrokeWidthForNewShape(double width) = 0;
    // 1: the stroke is drawn; 0: none.
    virtual void setStrokeStyleForNewShape(int style) = 0;
    // The brush's stroke varies in width.
    virtual void setVaryingStrokeWidthForNewShape(bool varying) = 0;
    // The rectangle tool makes the fixed-shape kind of rectangle.
    virtual void setCreatesFixedShapeForNewShape(bool fixed) = 0;
    virtual void setGradientStartColorForNewShape(const ZWColor& color) = 0;
    virtual void setGradientEndColorForNewShape(const ZWColor& color) = 0;
    virtual void setSolidGradientFillForNewShape(bool solid) = 0;
};

// A control whose shapes take the gradient tool's fill: told when a gradient press ends.
class VivuOSCShapeStyles {
public:
    virtual ~VivuOSCShapeStyles();
    virtual void shapeStylesWereEdited() = 0;
};

// The control of an element whose box the user draws right after placing it: the press, the drags
// and the end of that drawing.
class VivuOSCBoxingResize {
public:
    virtual ~VivuOSCBoxingResize();
    virtual void beginBoxingResizeDragAtImagePosition(QPointF position, const ZWEvent* event,
                                                      VivuCanvasOSCHost& controller) = 0;
    virtual void continueBoxingResizeDragAtImagePosition(QPointF position, const ZWEvent* event,
                                                         VivuCanvasOSCHost& controller) = 0;
    virtual void endBoxingResizeDrag(const ZWEvent* event) = 0;
};

// The onion skin of a control that draws frames around the current one.
class VivuOSCOnionSkin {
public:
    virtual ~VivuOSCOnionSkin();
    virtual void setOnionSkinEnabled(bool enabled) = 0;
    virtual void setOnionSkinFramesBackward(int backward, int forward) = 0;
};

// The shape commands of the canvas's tool bar and menus, for a control editing a shape's points.
class VivuOSCShapeCommands {
public:
    virtual ~VivuOSCShapeCommands();
    virtual void newShapeFinishAction(QObject* sender) = 0;
    virtual void selectAllPointsAction(QObject* sender) = 0;
    virtual void subdivideSelectedPointsAction(QObject* sender) = 0;
    virtual void convertSelectedPointsAction(QObject* sender) = 0;
};

// A new control of the registered class `className` (the names layers and guides ask for), or none
// when no class of that name is registered.
std::shared_ptr<VivuCanvasEditingOSC> VivuCanvasEditingOSCNamed(const QString& className);
