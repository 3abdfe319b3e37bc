#pragma once

// 3D affine transforms in double precision.
//
// A point is a row vector (x, y, z, 1) multiplied on the right by the 4 × 4 matrix: x' = x·m11 + y·m21
// + z·m31 + m41, and so on; the translation sits in m41, m42, m43. Translate, scale, rotate and concat
// append a step that is applied after the steps already in the transform (M becomes M × S).

#include "KMTypes.h"

struct KM4x4Matrix {
    union {
        struct {
            double m11, m12, m13, m14;
            double m21, m22, m23, m24;
            double m31, m32, m33, m34;
            double m41, m42, m43, m44;
        };
        double m[16]; // row by row: m[1] is m12, m[5] is m22
    };
};

extern const KM4x4Matrix KMIdentity4x4Matrix;

// m × n: first m, then n.
KM4x4Matrix KM4x4MatrixConcat(const KM4x4Matrix& m, const KM4x4Matrix& n);

KMTransform3DRef KMTransform3DCreateIdentity();
KMTransform3DRef KMTransform3DCreateWithMatrix(const KM4x4Matrix* matrix); // null: identity
KMTransform3DRef KMTransform3DCopy(KMTransform3DRef transform);           // null: null
KMTransform3DRef KMTransform3DRetain(KMTransform3DRef transform);
void KMTransform3DRelease(KMTransform3DRef transform);

void KMTransform3DTranslate(KMTransform3DRef transform, double dx, double dy, double dz);
void KMTransform3DScale(KMTransform3DRef transform, double sx, double sy, double sz);
// Rotation by `radians` about the axis (x, y, z) (normalised here); a positive angle about (0, 0, 1)
// turns the x axis towards the y axis. A zero axis leaves the transform unchanged.
void KMTransform3DRotate(KMTransform3DRef transform, double radians, double axisX, double axisY, double axisZ);
void KMTransform3DConcat(KMTransform3DRef transform, KMTransform3DRef other);
void KMTransform3DConcatMatrix(KMTransform3DRef transform, const KM4x4Matrix* matrix);

// Inverts in place. A transform that cannot be inverted (a scale of 0, say) is left unchanged and the
// answer is false.
bool KMTransform3DInvert(KMTransform3DRef transform);

// The matrix; false (and the identity in *matrix) for a null transform.
bool KMTransform3DGetMatrix(KMTransform3DRef transform, KM4x4Matrix* matrix);
void KMTransform3DSetMatrix(KMTransform3DRef transform, const KM4x4Matrix* matrix);

// Carries a point in place, translation included. `z` may be null (taken as 0). A null transform
// leaves the point unchanged.
void KMTransform3DTransformVector(KMTransform3DRef transform, double* x, double* y, double* z);
// Carries a distance in place: the linear part only, without translation.
void KMTransform3DTransformDistance(KMTransform3DRef transform, double* dx, double* dy, double* dz);
