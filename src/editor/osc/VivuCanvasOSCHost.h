#pragma once

#include "KMTypes.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <memory>

class QBTDocument;
class QMenu;
class VivuCanvasEditingOSC;
class VivuLayer;

// What an on-screen control may ask of the canvas it is drawn on: the transforms between image
// pixels (the screen rendered at its format in editing) and view pixels (the canvas view's points
// times its backing scale), and the sizes of both. The canvas controller implements it; tests drive
// controls against a scriptable fake.
class VivuCanvasOSCHost {
public:
    virtual ~VivuCanvasOSCHost();

    // The transforms of the latest render, kept by the canvas; null before the first render.
    virtual KMTransform3DRef imageToViewKMTransform() const = 0;
    virtual KMTransform3DRef viewToImageKMTransform() const = 0;
    // The rendered patch's canvas (image pixels) and the canvas view's frame (points).
    virtual QSizeF imageKMSize() const = 0;
    virtual QSizeF viewKMSize() const = 0;
    virtual double oscViewBackingScaleFactor() const = 0;
    virtual QBTDocument* oscActiveDocument() const = 0;

    // --- the mouse event the canvas is passing to a layer's control (none: false and 0)
    virtual bool oscIsAltPressed() const = 0;
    virtual bool oscIsShiftPressed() const = 0;
    virtual bool oscIsControlPressed() const = 0;
    virtual int oscIndexOfMouseButton() const = 0;
    virtual int oscMouseClickCount() const = 0;
    // The press being dispatched is the one that selected the layer.
    virtual bool oscLayerWasSelectedWithSameEvent() const = 0;
    // The latest left press, in image pixels; (0, 0) before the first render.
    virtual QPointF oscDragStartPointInImage() const = 0;

    // --- the canvas's settings and sizes
    // An element was entered only to draw a new shape in it.
    virtual bool oscInTemporaryEditingWithinElement() const = 0;
    // The step dragged positions are rounded to: 1 below zoom 4, 0.1 up to zoom 10, none above.
    virtual double oscSnapDistanceInImagePixels() const = 0;
    // The laid-out area and the device screen, image pixels.
    virtual QSizeF oscLayoutSize() const = 0;
    virtual QSizeF oscScreenSize() const = 0;
    // The selected tool (empty: none) and, in shape point selection, "shapeComponentSelect" after it.
    virtual QString oscActiveToolName() const = 0;
    virtual QStringList oscActiveToolStack() const = 0;
    virtual const QList<std::shared_ptr<VivuLayer>>& oscAllSelectedLayersForTranslate() const = 0;
    // 0 while elements with visual triggers are shown, 2 when they are not.
    virtual quint64 oscDisplayModeForTriggeredClips() const = 0;

    // --- operations on the canvas
    // Draws the canvas again (no new render).
    virtual void oscSetNeedsDisplay(bool needsDisplay) = 0;
    virtual void oscSetCursorUpdatesDisabled(bool disabled) = 0;
    // Pops the menu up at the current event's location (the image position is not used).
    virtual void oscPopUpMenu(QMenu* menu, QPointF imagePosition) = 0;
    virtual void oscShowPopUpHelpForTopic(const QString& topic, bool onlyOnce) = 0;
    // A shape control finished (or gave up) the shape it was drawing: the canvas ends the drawing into a
    // newly created element, if it is in one (nothing by default).
    virtual void oscFinishShapeEditingForLayerUIController(VivuCanvasEditingOSC& control) { (void)control; }
};
