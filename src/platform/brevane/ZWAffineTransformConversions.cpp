/*
 * Converts the 3D transform type to QTransform and QTransform to a cairo matrix by copying the six
 * affine terms, so each keeps the same row-vector mapping.
 */
#include "ZWAffineTransformConversions.h"

#include "KMTransform3D.h"

QTransform NSAffineTransformFromKMTransform3D(KMTransform3DRef transform)
{
    KM4x4Matrix m;
    if (!KMTransform3DGetMatrix(transform, &m))
        return QTransform();
    return QTransform(m.m11, m.m12, m.m21, m.m22, m.m41, m.m42);
}

cairo_matrix_t ZWCairoMatrixFromNSAffineTransform(const QTransform& t)
{
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
    return matrix;
}
