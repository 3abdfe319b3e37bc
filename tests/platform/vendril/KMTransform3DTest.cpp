#include "KMTransform3D.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

KM4x4Matrix rows(std::initializer_list<double> values)
{
    KM4x4Matrix m;
    int i = 0;
    for (double v : values)
        m.m[i++] = v;
    return m;
}

void expectMatrix(KMTransform3DRef t, const KM4x4Matrix& expected, double tolerance = 0)
{
    KM4x4Matrix m;
    ASSERT_TRUE(KMTransform3DGetMatrix(t, &m));
    for (int i = 0; i < 16; ++i) {
        if (tolerance == 0)
            EXPECT_EQ(m.m[i], expected.m[i]) << "element " << i;
        else
            EXPECT_NEAR(m.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

} // namespace

TEST(KMTransform3D, StepsAreAppliedAfterTheOnesBefore)
{
    KMTransform3DRef t = KMTransform3DCreateIdentity();
    expectMatrix(t, KMIdentity4x4Matrix);
    KMTransform3DTranslate(t, 10, 20, 30);
    KMTransform3DScale(t, 2, 3, 4);
    // Translate first, then scale: the translation is scaled too.
    expectMatrix(t, rows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 20, 60, 120, 1}));

    double x = 1, y = 1, z = 1;
    KMTransform3DTransformVector(t, &x, &y, &z);
    EXPECT_EQ(x, 22);
    EXPECT_EQ(y, 63);
    EXPECT_EQ(z, 124);
    double dx = 1, dy = 1, dz = 1;
    KMTransform3DTransformDistance(t, &dx, &dy, &dz);
    EXPECT_EQ(dx, 2);
    EXPECT_EQ(dy, 3);
    EXPECT_EQ(dz, 4);
    double px = 0.5, py = -1; // no z: taken as 0
    KMTransform3DTransformVector(t, &px, &py, nullptr);
    EXPECT_EQ(px, 21);
    EXPECT_EQ(py, 57);

    // Concat appends the other transform (and a matrix) likewise.
    KMTransform3DRef other = KMTransform3DCreateIdentity();
    KMTransform3DTranslate(other, 1, 0, 0);
    KMTransform3DConcat(t, other);
    const KM4x4Matrix half = rows({0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    KMTransform3DConcatMatrix(t, &half);
    expectMatrix(t, rows({1, 0, 0, 0, 0, 1.5, 0, 0, 0, 0, 4, 0, 10.5, 30, 120, 1}));
    KMTransform3DRelease(other);
    KMTransform3DRelease(t);
}

TEST(KMTransform3D, LayerPlacementAndRotationDirection)
{
    // Anchor (50, 50) onto centre (100, 100) at scale 2: (0, 0) stays, (100, 100) lands on (200, 200).
    KMTransform3DRef layer = KMTransform3DCreateIdentity();
    KMTransform3DTranslate(layer, -50, -50, 0);
    KMTransform3DScale(layer, 2, 2, 1);
    KMTransform3DRotate(layer, 0, 0, 0, 1);
    KMTransform3DTranslate(layer, 100, 100, 0);
    expectMatrix(layer, rows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // Anchor (10, 10), scale 2, centre (50, 60): translation terms (30, 40).
    KMTransform3DRef shifted = KMTransform3DCreateIdentity();
    KMTransform3DTranslate(shifted, -10, -10, 0);
    KMTransform3DScale(shifted, 2, 2, 1);
    KMTransform3DTranslate(shifted, 50, 60, 0);
    KM4x4Matrix m;
    KMTransform3DGetMatrix(shifted, &m);
    EXPECT_EQ(m.m41, 30);
    EXPECT_EQ(m.m42, 40);

    // A positive angle about z turns the x axis towards the y axis; a non-unit axis is normalised.
    KMTransform3DRef quarter = KMTransform3DCreateIdentity();
    KMTransform3DRotate(quarter, M_PI / 2, 0, 0, 5);
    expectMatrix(quarter, rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 1e-15);
    KMTransform3DRef aboutX = KMTransform3DCreateIdentity();
    KMTransform3DRotate(aboutX, M_PI / 2, 1, 0, 0); // y towards z
    double x = 0, y = 1, z = 0;
    KMTransform3DTransformVector(aboutX, &x, &y, &z);
    EXPECT_NEAR(x, 0, 1e-15);
    EXPECT_NEAR(y, 0, 1e-15);
    EXPECT_NEAR(z, 1, 1e-15);
    // A zero axis changes nothing.
    KMTransform3DRotate(aboutX, 1.0, 0, 0, 0);
    for (KMTransform3DRef t : {layer, shifted, quarter, aboutX})
        KMTransform3DRelease(t);
}

TEST(KMTransform3D, InversionAndFailures)
{
    const KM4x4Matrix m = rows({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5, 0, 6, -8, 1, 1});
    KMTransform3DRef t = KMTransform3DCreateWithMatrix(&m);
    KMTransform3DRef copy = KMTransform3DCopy(t);
    ASSERT_TRUE(KMTransform3DInvert(t));
    expectMatrix(t, rows({0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 2, 0, -3, 2, -2, 1}));
    expectMatrix(copy, m); // the copy is independent

    // A rotated and scaled transform times its inverse is the identity.
    KMTransform3DRef r = KMTransform3DCreateIdentity();
    KMTransform3DScale(r, 3, 0.25, 2);
    KMTransform3DRotate(r, 0.7, 1, 2, 3);
    KMTransform3DTranslate(r, -5, 7, 11);
    KMTransform3DRef inverse = KMTransform3DCopy(r);
    ASSERT_TRUE(KMTransform3DInvert(inverse));
    KMTransform3DConcat(r, inverse);
    expectMatrix(r, KMIdentity4x4Matrix, 1e-12);

    // A scale of 0 cannot be inverted: the answer is false and the transform stays as it was.
    KMTransform3DRef flat = KMTransform3DCreateIdentity();
    KMTransform3DScale(flat, 0, 1, 1);
    KMTransform3DTranslate(flat, 3, 4, 0);
    EXPECT_FALSE(KMTransform3DInvert(flat));
    expectMatrix(flat, rows({0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 0, 1}));

    // Null transforms: no matrix (identity given), points unchanged, nothing to invert.
    KM4x4Matrix none;
    EXPECT_FALSE(KMTransform3DGetMatrix(nullptr, &none));
    EXPECT_EQ(none.m11, 1);
    EXPECT_EQ(none.m41, 0);
    double x = 3, y = 4;
    KMTransform3DTransformVector(nullptr, &x, &y, nullptr);
    EXPECT_EQ(x, 3);
    EXPECT_FALSE(KMTransform3DInvert(nullptr));
    EXPECT_EQ(KMTransform3DCopy(nullptr), nullptr);
    for (KMTransform3DRef x : {t, copy, r, inverse, flat})
        KMTransform3DRelease(x);
    KMTransform3DRelease(nullptr);
}
