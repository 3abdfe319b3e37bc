#pragma once

#include "KMTypes.h"

#include <QSizeF>

class QBTDocument;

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
    // Asks the canvas to draw again.
    virtual void oscSetNeedsDisplay(bool needsDisplay) = 0;
};
