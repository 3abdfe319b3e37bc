#pragma once

#include "KMTransform3D.h"

#include <QImage>
#include <QRectF>
#include <QTransform>

class QPainter;

// A preview layer of a widget preview view: a picture laid over the view and carried by a 3D transform
// onto the display of a drawn device.
//
// The layer's own coordinates run from its bottom-left corner (its anchor), x to the right and y upwards,
// over the frame's size; the contents fill that rectangle upright. A point of the layer goes through
// `transform` (a row-vector 4 × 4 matrix, KMTransform3D.h), is divided by its w (perspective) and is then
// moved to the frame's origin, in the view's coordinates that grow upwards. The layer's plane is z = 0.
//
// Transforms are built as layers build them: each step below is applied to a point *before* the steps
// already in the matrix (the new matrix is step × M), and angles are in degrees.
struct QBTWidgetPreviewLayer {
    QImage contents;
    QRectF frame;
    KM4x4Matrix transform = KMIdentity4x4Matrix;
    // Above 0: the layer shows only inside a rounded rectangle of this corner radius (before the transform).
    double cornerRadius = 0;

    static KM4x4Matrix translated(const KM4x4Matrix& m, double tx, double ty, double tz);
    static KM4x4Matrix scaled(const KM4x4Matrix& m, double sx, double sy, double sz);
    static KM4x4Matrix rotated(const KM4x4Matrix& m, double degrees, double axisX, double axisY, double axisZ);
    // The perspective entry m34 set to `m34` (a plain assignment, not a step).
    static KM4x4Matrix withPerspective(const KM4x4Matrix& m, double m34);

    // `m` on the plane z = 0 as a projective 2D transform of row vectors (x, y, 1).
    static QTransform planeTransform(const KM4x4Matrix& m);
    // A point of the layer to the view: the plane transform, then the move to the frame's origin.
    QTransform toView() const;

    // Draws the contents, when there are any and the frame is not empty, onto a view `boundsHeight` high
    // (the painter in widget coordinates, growing downwards). Nothing is drawn when a corner would land
    // behind the eye (w ≤ 0).
    void draw(QPainter& painter, double boundsHeight) const;
};
