/*
 * Keeps a 4 × 4 double matrix in each reference-counted transform object and edits it in place.
 * Translate, scale, rotate and concat each build a step matrix and pass it to KMTransform3DAppend.
 * That helper right-multiplies the step, so with row vectors the new step acts after the earlier
 * ones. Inversion uses cofactor expansion and writes back only when every entry is finite; the
 * point and distance mappers read the matrix without changing it. The editors ignore a null
 * transform, and the mappers then leave their inputs untouched.
 */
#include "KMTransform3D.h"

#include "KMObjectsPrivate.h"

#include <cmath>

// Zeroes all sixteen entries before setting the diagonal, because a default-constructed
// KM4x4Matrix local holds indeterminate doubles.
static KM4x4Matrix KMMakeIdentity()
{
    KM4x4Matrix m;
    for (double& e : m.m)
        e = 0;
    m.m11 = m.m22 = m.m33 = m.m44 = 1;
    return m;
}

const KM4x4Matrix KMIdentity4x4Matrix = KMMakeIdentity();

// Row-major product: entry (i, j) is row i of a dotted with column j of b, so a point p maps to (p
// × a) × b. Example: translate by (2, 3, 0), then scale by 2; the bottom row becomes (4, 6, 0, 1)
// and (1, 1, 0) maps to (6, 8, 0).
KM4x4Matrix KM4x4MatrixConcat(const KM4x4Matrix& a, const KM4x4Matrix& b)
{
    KM4x4Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i * 4 + k] * b.m[k * 4 + j];
            r.m[i * 4 + j] = sum;
        }
    }
    return r;
}

KMTransform3DRef KMTransform3DCreateIdentity()
{
    return new _KMTransform3D;
}

KMTransform3DRef KMTransform3DCreateWithMatrix(const KM4x4Matrix* matrix)
{
    auto* transform = new _KMTransform3D;
    // A null matrix keeps whatever matrix a new _KMTransform3D starts with.
    if (matrix)
        transform->matrix = *matrix;
    return transform;
}

KMTransform3DRef KMTransform3DCopy(KMTransform3DRef transform)
{
    // The copy is a separate object with its own reference count, so later edits to either one do
    // not reach the other.
    return transform ? KMTransform3DCreateWithMatrix(&transform->matrix) : nullptr;
}

KMTransform3DRef KMTransform3DRetain(KMTransform3DRef transform)
{
    KMObjectRetain(transform);
    return transform;
}

void KMTransform3DRelease(KMTransform3DRef transform)
{
    KMObjectRelease(transform);
}

// Right-multiplies, so the step acts after everything already in the transform; a null transform
// is skipped without a warning.
static void KMTransform3DAppend(KMTransform3DRef transform, const KM4x4Matrix& step)
{
    if (transform)
        transform->matrix = KM4x4MatrixConcat(transform->matrix, step);
}

void KMTransform3DTranslate(KMTransform3DRef transform, double dx, double dy, double dz)
{
    KM4x4Matrix step = KMIdentity4x4Matrix;
    step.m41 = dx;
    step.m42 = dy;
    step.m43 = dz;
    KMTransform3DAppend(transform, step);
}

void KMTransform3DScale(KMTransform3DRef transform, double sx, double sy, double sz)
{
    KM4x4Matrix step = KMIdentity4x4Matrix;
    step.m11 = sx;
    step.m22 = sy;
    step.m33 = sz;
    KMTransform3DAppend(transform, step);
}

void KMTransform3DRotate(KMTransform3DRef transform, double radians, double x, double y, double z)
{
    // Normalises the axis first; a zero, NaN or infinite length returns early and leaves the
    // transform unchanged.
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0) || !std::isfinite(length))
        return;
    x /= length;
    y /= length;
    z /= length;
    const double c = std::cos(radians), s = std::sin(radians), t = 1 - c;
    // Rotation for row vectors: the transpose of the usual column-vector form.
    KM4x4Matrix step = KMIdentity4x4Matrix;
    // Example: π/2 about (0, 0, 1) gives c = 0, s = 1, t = 1, so m11 = 0, m12 = 1, m21 = −1; the
    // point (1, 0, 0) then maps to (0, 1, 0).
    step.m11 = t * x * x + c;
    step.m12 = t * x * y + s * z;
    step.m13 = t * x * z - s * y;
    step.m21 = t * x * y - s * z;
    step.m22 = t * y * y + c;
    step.m23 = t * y * z + s * x;
    step.m31 = t * x * z + s * y;
    step.m32 = t * y * z - s * x;
    step.m33 = t * z * z + c;
    KMTransform3DAppend(transform, step);
}

void KMTransform3DConcat(KMTransform3DRef transform, KMTransform3DRef other)
{
    // Concatenating a transform with itself squares its matrix: the product is built in a local
    // before it is assigned back.
    if (other)
        KMTransform3DAppend(transform, other->matrix);
}

void KMTransform3DConcatMatrix(KMTransform3DRef transform, const KM4x4Matrix* matrix)
{
    if (matrix)
        KMTransform3DAppend(transform, *matrix);
}

bool KMTransform3DInvert(KMTransform3DRef transform)
{
    if (!transform)
        return false;
    // Each inv entry is a signed 3 × 3 minor, and dividing them all by the determinant gives the
    // inverse. The inverse of a transpose is the transpose of the inverse, so the formula also
    // fits this row-major layout.
    const double* m = transform->matrix.m;
    double inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expands the determinant along the first row, reusing the cofactors already held in inv[0],
    // inv[4], inv[8] and inv[12].
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (!std::isfinite(det) || det == 0.0)
        return false;
    // Builds the result in a local and writes it back only after every entry proves finite, so a
    // failure leaves the transform as it was.
    KM4x4Matrix result;
    for (int i = 0; i < 16; ++i) {
        result.m[i] = inv[i] / det;
        if (!std::isfinite(result.m[i]))
            return false;
    }
    transform->matrix = result;
    return true;
}

bool KMTransform3DGetMatrix(KMTransform3DRef transform, KM4x4Matrix* matrix)
{
    // Writes the identity for a null transform, so a caller that ignores the result still gets a
    // usable matrix.
    if (matrix)
        *matrix = transform ? transform->matrix : KMIdentity4x4Matrix;
    return transform != nullptr;
}

void KMTransform3DSetMatrix(KMTransform3DRef transform, const KM4x4Matrix* matrix)
{
    // A null matrix resets the transform to the identity.
    if (transform)
        transform->matrix = matrix ? *matrix : KMIdentity4x4Matrix;
}

void KMTransform3DTransformVector(KMTransform3DRef transform, double* x, double* y, double* z)
{
    // x and y are required; z is optional and counts as 0 on input.
    if (!transform || !x || !y)
        return;
    const KM4x4Matrix& m = transform->matrix;
    const double px = *x, py = *y, pz = z ? *z : 0.0;
    double X = px * m.m11 + py * m.m21 + pz * m.m31 + m.m41;
    double Y = px * m.m12 + py * m.m22 + pz * m.m32 + m.m42;
    double Z = px * m.m13 + py * m.m23 + pz * m.m33 + m.m43;
    const double W = px * m.m14 + py * m.m24 + pz * m.m34 + m.m44;
    // The built-in steps keep column 4 at (0, 0, 0, 1), so for them W is 1. Only a matrix set or
    // concatenated directly can change W. A W of 0 or a non-finite W leaves X, Y and Z undivided.
    if (W != 1.0 && W != 0.0 && std::isfinite(W)) {
        X /= W;
        Y /= W;
        Z /= W;
    }
    *x = X;
    *y = Y;
    if (z)
        *z = Z;
}

void KMTransform3DTransformDistance(KMTransform3DRef transform, double* dx, double* dy, double* dz)
{
    if (!transform || !dx || !dy)
        return;
    const KM4x4Matrix& m = transform->matrix;
    // Ignores the fourth row (the translation) and the fourth column, so only the 3 × 3 linear
    // part applies; after translating by (5, 0, 0), the distance (1, 0) stays (1, 0).
    const double px = *dx, py = *dy, pz = dz ? *dz : 0.0;
    *dx = px * m.m11 + py * m.m21 + pz * m.m31;
    *dy = px * m.m12 + py * m.m22 + pz * m.m32;
    if (dz)
        *dz = px * m.m13 + py * m.m23 + pz * m.m33;
}
