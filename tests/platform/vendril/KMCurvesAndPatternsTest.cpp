/*
 * Tests curve sampling, arc approximation and generated pattern buffers of the drawing library.
 * segment builds a segment from a type number and four points, with every other field zeroed. The
 * tests use type 0 for straight segments, 3 for cubic Bézier curves and 6 for the Hermite form.
 * Pattern checks compare buffer words through wordsOf and release each buffer afterwards.
 */
#include "KMCurves.h"
#include "KMPatterns.h"
#include "VendrilTestHelpers.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

KMCurveSegment segment(uint64_t type, KMPoint start, KMPoint c1, KMPoint c2, KMPoint end)
{
    KMCurveSegment s = {};
    s.type = type;
    s.pts[kKMCurveSegmentStart] = start;
    s.pts[kKMCurveSegmentControl1] = c1;
    s.pts[kKMCurveSegmentControl2] = c2;
    s.pts[kKMCurveSegmentEnd] = end;
    return s;
}

} // namespace

TEST(KMCurves, SamplingRunsFromStartToEnd)
{
    const KMCurveSegment bezier = segment(3, {0, 0}, {0, 10}, {10, 10}, {10, 0});
    KMPoint points[5];
    // Five samples include both ends, so the third one is the curve at u = 0.5: x = 0.375·10 +
    // 0.125·10 = 5 and y = 0.375·10 + 0.375·10 = 7.5.
    KMCalcBezierCurve(&bezier, points, 5);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[0].y, 0);
    EXPECT_EQ(points[4].x, 10);
    EXPECT_EQ(points[4].y, 0);
    EXPECT_DOUBLE_EQ(points[2].x, 5);   // the midpoint of this symmetric curve
    EXPECT_DOUBLE_EQ(points[2].y, 7.5); // 3/4 of the handles' height
    // The Hermite form with tangents from the handles traces the same curve.
    KMPoint hermite[5];
    // Same points as the Bézier curve; only the type differs.
    const KMCurveSegment smooth = segment(6, {0, 0}, {0, 10}, {10, 10}, {10, 0});
    KMCalcHermiteCurve(&smooth, hermite, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(hermite[i].x, points[i].x, 1e-12);
        EXPECT_NEAR(hermite[i].y, points[i].y, 1e-12);
    }
    // Straight segments stay on their line whatever the control points hold; u is clamped.
    const KMCurveSegment line = segment(0, {2, 2}, {99, 99}, {-99, 7}, {6, 10});
    const KMPoint quarter = KMCalcCurvePointAtU(&line, 0.25);
    // From (2, 2) to (6, 10) at u = 0.25: x = 2 + 0.25·4 = 3 and y = 2 + 0.25·8 = 4.
    EXPECT_DOUBLE_EQ(quarter.x, 3);
    EXPECT_DOUBLE_EQ(quarter.y, 4);
    // u = 7 clamps to 1, giving the end point's x of 6; u = −1 clamps to 0, giving the start
    // point's y of 2.
    EXPECT_EQ(KMCalcCurvePointAtU(&line, 7).x, 6);
    EXPECT_EQ(KMCalcCurvePointAtU(&line, -1).y, 2);
    KMPoint one;
    // A single sample is the start point.
    KMCalcBezierCurve(&bezier, &one, 1);
    EXPECT_EQ(one.x, 0);
}

TEST(KMCurves, ArcsAreQuarterTurnsOnTheCircle)
{
    uint32_t count = 0;
    // A full turn of radius 2 about (5, −3) splits into four quarter-turn cubic segments, starting
    // at angle 0, which is (7, −3).
    KMCurveSegment* circle = KMCreateBezierCurvesForArc(KMPoint{5, -3}, 2, 0, 2 * M_PI, &count);
    ASSERT_EQ(count, 4u);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(circle[i].type, 3u);
        KMPoint samples[9];
        KMCalcBezierCurve(&circle[i], samples, 9);
        for (const KMPoint& p : samples)
            EXPECT_NEAR(std::hypot(p.x - 5, p.y + 3), 2, 2 * 3e-4); // the usual cubic error, 0.03 %
        if (i > 0) { // continuous
            EXPECT_DOUBLE_EQ(circle[i].pts[kKMCurveSegmentStart].x, circle[i - 1].pts[kKMCurveSegmentEnd].x);
            EXPECT_DOUBLE_EQ(circle[i].pts[kKMCurveSegmentStart].y, circle[i - 1].pts[kKMCurveSegmentEnd].y);
        }
    }
    EXPECT_DOUBLE_EQ(circle[0].pts[kKMCurveSegmentStart].x, 7);
    // The last segment closes the circle back at x = 7, up to rounding.
    EXPECT_NEAR(circle[3].pts[kKMCurveSegmentEnd].x, 7, 1e-12);
    km_free(circle);

    // A short arc backwards is one segment; an empty arc is none.
    KMCurveSegment* back = KMCreateBezierCurvesForArc(KMPoint{0, 0}, 1, M_PI / 2, 0, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_NEAR(back[0].pts[kKMCurveSegmentEnd].x, 1, 1e-12);
    km_free(back);
    // Equal start and end angles produce no segments and set count to 0.
    EXPECT_EQ(KMCreateBezierCurvesForArc(KMPoint{0, 0}, 1, 1, 1, &count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(KMPatterns, CheckerboardsAndPlaceholders)
{
    // Width 5.9 becomes 5 columns. With tile size 2, rows 0 and 1 read w w g g w and row 2 swaps
    // the colours. The grey is 0.9·255 = 229.5, stored as 0xe6.
    KMPixelBufferRef board =
        KMPatternCreateCheckerboardWithTileSizeAndColors(2, KMSize{5.9, 3}, KMRGBA{1, 1, 1, 1}, KMRGBA{0.9, 0.9, 0.9, 1});
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(KMPixelBufferGetWidth(board), 5u);
    const uint32_t w = 0xffffffff, g = 0xffe6e6e6;
    EXPECT_EQ(wordsOf(board), (std::vector<uint32_t>{w, w, g, g, w, w, w, g, g, w, g, g, w, w, g}));
    KMPixelBufferRelease(board);

    // Both colours transparent: a fully transparent 4 × 4 picture; equal colours: a plain field.
    KMPixelBufferRef clear = KMPatternCreateCheckerboardWithTileSizeAndColors(4, KMSize{4, 4}, KMZeroRGBA, KMZeroRGBA);
    EXPECT_EQ(wordsOf(clear), std::vector<uint32_t>(16, 0));
    KMPixelBufferRef plain = KMPatternCreateCheckerboardWithTileSizeAndColors(100, KMSize{4, 4}, KMRGBA{0, 0, 1, 0.5},
                                                                              KMRGBA{0, 0, 1, 0.5});
    // Blue with alpha 0.5 gives alpha and premultiplied blue of 0x80 each. Equal colours leave no
    // tiles to see, even with a tile of 100.
    EXPECT_EQ(wordsOf(plain), std::vector<uint32_t>(16, 0x80000080));
    KMError error = {};
    // A width below one pixel is refused with a size code; the error is freed afterwards.
    EXPECT_EQ(KMPatternCreateCheckerboardWithTileSizeAndColors(4, KMSize{0.5, 4}, KMZeroRGBA, KMZeroRGBA, &error),
              nullptr);
    EXPECT_EQ(error.code, kKMErrorSizeOutOfRange);
    KMErrorFree(&error);

    KMPixelBufferRef bars = KMPatternCreateGradientColorBars();
    EXPECT_TRUE(KMPixelBufferMatchesSize(bars, KMSize{960, 540}));
    EXPECT_FALSE(KMPixelBufferHasTransparency(bars));
    KMPixelBufferRef movie = KMPatternCreate75PercentColorBars();
    EXPECT_TRUE(KMPixelBufferMatchesSize(movie, KMSize{960, 540}));
    const std::vector<uint32_t> words = wordsOf(movie);
    // 0.75·255 = 191.25, stored as 0xbf.
    EXPECT_EQ(words[0], 0xffbfbfbfu);       // 75 % white
    EXPECT_EQ(words[959], 0xff0000bfu);     // 75 % blue
    // board was already released above; this loop releases the remaining four.
    for (KMPixelBufferRef b : {clear, plain, bars, movie})
        KMPixelBufferRelease(b);
}
