#pragma once

#include "KMTypes.h"

#include <QTransform>
#include <cairo.h>

// The platform's 2D affine transform is QTransform: six numbers m11, m12, m21, m22, dx, dy acting on row
// vectors (x' = m11·x + m21·y + dx), with the same meaning as the 3D transform's terms.

// The 2D part of a 3D transform: m11, m12, m21, m22 and the translation m41, m42. Null gives the
// identity.
QTransform NSAffineTransformFromKMTransform3D(KMTransform3DRef transform);

// The same transform as a cairo matrix.
cairo_matrix_t ZWCairoMatrixFromNSAffineTransform(const QTransform& transform);
