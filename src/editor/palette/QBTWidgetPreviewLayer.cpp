/*
 * Builds the 4 × 4 transform of a preview layer one step at a time, then draws the layer through
 * that transform. translated, scaled and rotated each hand one step to stepBefore. stepBefore
 * makes the step on an identity transform, reads back its matrix and puts that matrix in front of
 * the given one. withPerspective only sets m34. planeTransform reduces the matrix to the 2D
 * projective map of the z = 0 plane, and toView and draw use that map to carry the contents into
 * widget coordinates.
 */
#include "QBTWidgetPreviewLayer.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

// `m` with one more step applied to a point before it: step × M. The step comes from the transform
// functions, which build it from the identity.
KM4x4Matrix stepBefore(const std::function<void(KMTransform3DRef)>& makeStep, const KM4x4Matrix& m)
{
    // Because the transform starts as the identity, the step's matrix holds only what makeStep
    // adds. The transform is released as soon as its matrix has been read.
    KMTransform3DRef transform = KMTransform3DCreateIdentity();
    makeStep(transform);
    KM4x4Matrix step = KMIdentity4x4Matrix;
    KMTransform3DGetMatrix(transform, &step);
    KMTransform3DRelease(transform);
    return KM4x4MatrixConcat(step, m);
}

} // namespace

KM4x4Matrix QBTWidgetPreviewLayer::translated(const KM4x4Matrix& m, double tx, double ty, double tz)
{
    return stepBefore([&](KMTransform3DRef step) { KMTransform3DTranslate(step, tx, ty, tz); }, m);
}

KM4x4Matrix QBTWidgetPreviewLayer::scaled(const KM4x4Matrix& m, double sx, double sy, double sz)
{
    return stepBefore([&](KMTransform3DRef step) { KMTransform3DScale(step, sx, sy, sz); }, m);
}

KM4x4Matrix QBTWidgetPreviewLayer::rotated(const KM4x4Matrix& m, double degrees, double axisX, double axisY, double axisZ)
{
    // KMTransform3DRotate is handed radians, found by dividing by degrees per radian. For example,
    // 90 degrees becomes about 1.5708.
    return stepBefore(
        [&](KMTransform3DRef step) { KMTransform3DRotate(step, degrees / 57.29577951308232, axisX, axisY, axisZ); }, m);
}

KM4x4Matrix QBTWidgetPreviewLayer::withPerspective(const KM4x4Matrix& m, double m34)
{
    KM4x4Matrix result = m;
    result.m34 = m34;
    return result;
}

QTransform QBTWidgetPreviewLayer::planeTransform(const KM4x4Matrix& m)
{
    // (x, y, 0, 1) × M: x' = x·m11 + y·m21 + m41, y' = x·m12 + y·m22 + m42, w = x·m14 + y·m24 + m44.
    return QTransform(m.m11, m.m12, m.m14, m.m21, m.m22, m.m24, m.m41, m.m42, m.m44);
}

QTransform QBTWidgetPreviewLayer::toView() const
{
    // The plane transform runs first and the frame's origin is added after it. With an identity
    // matrix and the frame at (10, 20), the layer point (0, 0) lands at (10, 20).
    return planeTransform(transform) * QTransform::fromTranslate(frame.x(), frame.y());
}

void QBTWidgetPreviewLayer::draw(QPainter& painter, double boundsHeight) const
{
    if (contents.isNull() || !(frame.width() > 0) || !(frame.height() > 0))
        return;
    const QTransform plane = planeTransform(transform);
    for (const QPointF& corner : {QPointF(0, 0), QPointF(frame.width(), 0), QPointF(0, frame.height()),
                                  QPointF(frame.width(), frame.height())}) {
        // This expression is each corner's w, the projective denominator. If any corner gives w ≤
        // 0, or NaN, the whole layer is skipped instead of being drawn folded through the eye.
        if (!(corner.x() * plane.m13() + corner.y() * plane.m23() + plane.m33() > 0))
            return;
    }
    // Image pixels (y down) → layer (y up) → view (y up) → widget (y down).
    const QTransform imageToLayer(frame.width() / contents.width(), 0, 0, -frame.height() / contents.height(), 0,
                                  frame.height());
    // The flip (1, 0, 0, −1, 0, boundsHeight) turns view y, which grows upwards, into widget y,
    // which grows downwards. View y 0 lands at boundsHeight.
    const QTransform layerToWidget = toView() * QTransform(1, 0, 0, -1, 0, boundsHeight);
    painter.save();
    const QTransform base = painter.transform();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (cornerRadius > 0) {
        QPainterPath mask;
        mask.addRoundedRect(QRectF(QPointF(0, 0), frame.size()), cornerRadius, cornerRadius);
        // The mask is set under the layer-to-widget transform, so the rounded rectangle is in
        // layer units and bends with the 3D map. The clip stays in force when the transform is
        // replaced below.
        painter.setTransform(layerToWidget * base);
        painter.setClipPath(mask, Qt::IntersectClip);
    }
    // The transforms compose left to right: image, then layer, then widget, then whatever
    // transform the painter already held.
    painter.setTransform(imageToLayer * layerToWidget * base);
    painter.drawImage(QPointF(0, 0), contents);
    // Restoring undoes the clip, the hint and the transform set above, so later layers start from
    // the painter's own state.
    painter.restore();
}
