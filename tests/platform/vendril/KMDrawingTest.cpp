#include "KMDrawing.h"
#include "KMPool.h"
#include "KMSurface.h"
#include "KMTransform3D.h"
#include "VendrilTestHelpers.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

namespace {

// Each test draws inside a pool, as renders do.
class KMDrawing : public ::testing::Test {
protected:
    void SetUp() override { m_pool = KMPoolCreateForThread(); }
    void TearDown() override { KMPoolRelease(m_pool); }

    // A surface filled with one premultiplied colour.
    KMSurfaceRef surface(uint32_t w, uint32_t h, KMRGBA fill = KMZeroRGBA)
    {
        KMSurfaceRef s = KMPoolAutorelease(m_pool, KMSurfaceCreate(w, h, kKMPixelFormat_RGBA8));
        KMSurfaceClearRegionWithRGBA(s, KMSurfaceGetBounds(s), fill);
        return s;
    }

    KMPixelBufferRef buffer(uint32_t w, uint32_t h, const std::vector<uint32_t>& words)
    {
        return KMPoolAutorelease(m_pool, makeBuffer(w, h, words));
    }

    KMDrawContextRef solidContext(KMRGBA color, uint32_t flags, KMTransform3DRef modelView = nullptr)
    {
        KMDrawContextRef c = KMPoolAutorelease(m_pool, KMDrawContextCreate());
        KMShaderRef shader = KMCreateShader_SolidColor(color);
        KMDrawContextSetShader(c, shader);
        KMShaderRelease(shader);
        KMDrawContextSetFlags(c, flags);
        KMDrawContextSetModelViewTransform(c, modelView);
        return c;
    }

    std::vector<uint32_t> row(KMSurfaceRef s, uint32_t y)
    {
        std::vector<uint32_t> out;
        for (uint32_t x = 0; x < KMSurfaceGetWidth(s); ++x)
            out.push_back(pixelOf(s, x, y));
        return out;
    }

    KMPoolRef m_pool = nullptr;
};

} // namespace

TEST_F(KMDrawing, NearestAndBilinearSamplingOfATwoByTwoTextureOnFourByFour)
{
    // Texels: red, green / blue, white (opaque).
    KMPixelBufferRef texture = buffer(2, 2, {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff});
    double quad[16];
    KMSetQuadVerticesXYUV(quad, KMRect{0, 0, 4, 4}, KMUnitRect);

    for (uint32_t sampling : {kKMSamplingNearest, kKMSamplingLinear}) {
        KMSurfaceRef s = surface(4, 4);
        KMDrawContextRef context = KMPoolAutorelease(m_pool, KMDrawContextCreate());
        KMTextureArrayRef array = KMTextureArrayCreateWithTexture(KMPixelBufferGetTexture(texture));
        KMTextureArraySetSamplingAt(array, 0, sampling);
        KMDrawContextSetTextureArray(context, array);
        KMTextureArrayRelease(array);
        KMSurfaceDrawTexturedQuad(s, quad, context);

        if (sampling == kKMSamplingNearest) {
            EXPECT_EQ(row(s, 0), (std::vector<uint32_t>{0xffff0000, 0xffff0000, 0xff00ff00, 0xff00ff00}));
            EXPECT_EQ(row(s, 1), row(s, 0));
            EXPECT_EQ(row(s, 3), (std::vector<uint32_t>{0xff0000ff, 0xff0000ff, 0xffffffff, 0xffffffff}));
        } else {
            // Pixel centres fall at texel positions 0.25, 0.75, 1.25, 1.75 (of 2): edges keep the texel,
            // inner pixels mix 3:1.
            const uint32_t expected[4][4] = {
                {0xffff0000, 0xffbf4000, 0xff40bf00, 0xff00ff00},
                {0xffbf0040, 0xff9f4040, 0xff60bf40, 0xff40ff40},
                {0xff4000bf, 0xff6040bf, 0xff9fbfbf, 0xffbfffbf},
                {0xff0000ff, 0xff4040ff, 0xffbfbfff, 0xffffffff},
            };
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 4; ++x)
                    EXPECT_TRUE(closeTo(pixelOf(s, x, y), expected[y][x], 2))
                        << x << "," << y << ": " << std::hex << pixelOf(s, x, y);
        }
    }
}

TEST_F(KMDrawing, BlendingFlagsAndSolidColours)
{
    double quad[16];
    KMSetQuadVerticesXYUV(quad, KMRect{1, 0, 2, 1}, KMUnitRect);
    const KMRGBA halfBlack = {0, 0, 0, 0.5};

    // Flag 0 replaces, flags 1 and 2 blend over (the colour is straight RGBA).
    const struct {
        uint32_t flags;
        uint32_t inside;
    } rows[] = {{0, 0x80000000}, {kKMDrawFlag_BlendOverPremultiplied, 0xff808080}, {kKMDrawFlag_BlendOver, 0xff808080},
                {kKMDrawFlag_BlendOver | kKMDrawFlag_Reserved10000, 0xff808080}};
    for (const auto& r : rows) {
        KMSurfaceRef s = surface(4, 1, KMRGBA{1, 1, 1, 1});
        KMSurfaceDrawPrimitive(s, kKMPrimitive_Quad, quad, 4, 1, solidContext(halfBlack, r.flags));
        EXPECT_EQ(pixelOf(s, 0, 0), 0xffffffffu) << r.flags;
        EXPECT_TRUE(closeTo(pixelOf(s, 1, 0), r.inside, 1)) << r.flags << std::hex << " " << pixelOf(s, 1, 0);
        EXPECT_TRUE(closeTo(pixelOf(s, 2, 0), r.inside, 1)) << r.flags;
        EXPECT_EQ(pixelOf(s, 3, 0), 0xffffffffu) << r.flags;
    }

    // Through a model-view transform (scale 2, then move by (1, 1)) the quad covers the mapped pixels.
    KMTransform3DRef mv = KMPoolAutorelease(m_pool, KMTransform3DCreateIdentity());
    KMTransform3DScale(mv, 2, 2, 1);
    KMTransform3DTranslate(mv, 1, 1, 0);
    KMSurfaceRef s = surface(8, 8);
    double small[16];
    KMSetQuadVerticesXYUV(small, KMRect{0, 0, 1, 1}, KMUnitRect);
    KMSurfaceDrawPrimitive(s, kKMPrimitive_Quad, small, 4, 1, solidContext(KMRGBA{0, 0, 1, 1}, 2, mv));
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(pixelOf(s, x, y), (x >= 1 && x <= 2 && y >= 1 && y <= 2) ? 0xff0000ffu : 0u) << x << "," << y;

    // KMSurfaceClearRegionWithRGBA takes premultiplied components and covers pixel centres inside.
    KMSurfaceRef c = surface(5, 1);
    KMSurfaceClearRegionWithRGBA(c, KMRect{0.6, -3, 2.8, 10}, KMRGBA{0, 0, 0.5, 0.5});
    EXPECT_EQ(row(c, 0), (std::vector<uint32_t>{0, 0x80000080, 0x80000080, 0, 0}));
}

TEST_F(KMDrawing, LinesStayOnePixelWide)
{
    // A strip and a loop on whole coordinates, through a transform that scales by 3: still one pixel.
    KMTransform3DRef mv = KMPoolAutorelease(m_pool, KMTransform3DCreateIdentity());
    KMTransform3DScale(mv, 3, 3, 1);
    const double strip[] = {1, 1, 0, 1, 3, 1, 0, 1}; // (3, 3) → (9, 3) in surface pixels
    KMSurfaceRef s = surface(12, 6);
    KMSurfaceDrawPrimitive(s, kKMPrimitive_LineStrip, strip, 2, 1, solidContext(KMRGBA{1, 0, 0, 1}, 2, mv));
    for (uint32_t x = 0; x < 12; ++x) {
        EXPECT_EQ(pixelOf(s, x, 3), (x >= 3 && x <= 9) ? 0xffff0000u : 0u) << x;
        EXPECT_EQ(pixelOf(s, x, 2), 0u) << x;
        EXPECT_EQ(pixelOf(s, x, 4), 0u) << x;
    }

    // A closed loop outlines a rectangle; its inside stays empty. z and w (here 0, as the rubber band passes
    // them) do not move the vertices.
    const double loop[] = {1, 1, 0, 0, 5, 1, 0, 0, 5, 4, 0, 0, 1, 4, 0, 0};
    KMSurfaceRef l = surface(8, 6);
    KMSurfaceDrawPrimitive(l, kKMPrimitive_LineLoop, loop, 4, 0, solidContext(KMRGBA{0, 1, 0, 1}, 2));
    EXPECT_EQ(pixelOf(l, 1, 1), 0xff00ff00u);
    EXPECT_EQ(pixelOf(l, 5, 4), 0xff00ff00u);
    EXPECT_EQ(pixelOf(l, 1, 3), 0xff00ff00u); // the closing edge
    EXPECT_EQ(pixelOf(l, 3, 2), 0u);
    EXPECT_EQ(pixelOf(l, 7, 5), 0u);

    // An unknown kind or a wrong vertex count draws nothing and says so.
    ZWLogCapture log;
    KMSurfaceDrawPrimitive(l, 7, loop, 4, 0, solidContext(KMRGBA{1, 1, 1, 1}, 2));
    KMSurfaceDrawPrimitive(l, kKMPrimitive_Quad, loop, 3, 0, solidContext(KMRGBA{1, 1, 1, 1}, 2));
    EXPECT_EQ(log.count(QStringLiteral("*** KMAPI warning: KMSurfaceDrawPrimitive")), 2);
    EXPECT_EQ(pixelOf(l, 3, 2), 0u);
}

TEST_F(KMDrawing, RotatedQuadsAreFilledInside)
{
    // A square turned by 45° about its centre: the centre is covered, the surface corners are not.
    KMTransform3DRef mv = KMPoolAutorelease(m_pool, KMTransform3DCreateIdentity());
    KMTransform3DTranslate(mv, -4, -4, 0);
    KMTransform3DRotate(mv, M_PI / 4, 0, 0, 1);
    KMTransform3DTranslate(mv, 8, 8, 0);
    double quad[16];
    KMSetQuadVerticesXYUV(quad, KMRect{0, 0, 8, 8}, KMUnitRect);
    KMSurfaceRef s = surface(16, 16);
    KMSurfaceDrawPrimitive(s, kKMPrimitive_Quad, quad, 4, 1, solidContext(KMRGBA{1, 1, 1, 1}, 0, mv));
    EXPECT_EQ(pixelOf(s, 8, 8), 0xffffffffu);
    EXPECT_EQ(pixelOf(s, 8, 4), 0xffffffffu); // near the top vertex (8, 2.34)
    EXPECT_EQ(pixelOf(s, 2, 2), 0u);
    EXPECT_EQ(pixelOf(s, 13, 13), 0u);

    // A textured quad through the same transform samples the texture (here one colour) inside only.
    KMPixelBufferRef plain = buffer(2, 2, std::vector<uint32_t>(4, 0xff123456));
    KMDrawContextRef textured = KMDrawContextWithTexture(KMPixelBufferGetTexture(plain));
    KMDrawContextSetModelViewTransform(textured, mv);
    KMSurfaceRef t = surface(16, 16);
    KMSurfaceDrawTexturedQuad(t, quad, textured);
    EXPECT_EQ(pixelOf(t, 8, 8), 0xff123456u);
    EXPECT_EQ(pixelOf(t, 1, 1), 0u);
}

TEST_F(KMDrawing, CompositeAndMaskShaders)
{
    // Composite: texture 1 over texture 0, premultiplied.
    KMPixelBufferRef bottom = buffer(2, 1, {0xff0000ff, 0x00000000});
    KMPixelBufferRef top = buffer(2, 1, {0x80800000, 0x80800000});
    const KMTextureRef pair[2] = {KMPixelBufferGetTexture(bottom), KMPixelBufferGetTexture(top)};
    KMDrawContextRef composite = KMDrawContextWithTexturesAndCount(pair, 2);
    KMShaderRef over = KMCreateCompositeShader_OverOp_Premult();
    KMDrawContextSetShader(composite, KMPoolAutorelease(m_pool, over));
    double quad[16];
    KMSetQuadVerticesXYUV(quad, KMRect{0, 0, 2, 1}, KMUnitRect);
    KMSurfaceRef s = surface(2, 1, KMRGBA{0, 1, 0, 1});
    KMSurfaceDrawTexturedQuad(s, quad, composite);
    EXPECT_TRUE(closeTo(pixelOf(s, 0, 0), 0xff80007f, 1)) << std::hex << pixelOf(s, 0, 0);
    EXPECT_EQ(pixelOf(s, 1, 0), 0x80800000u); // replaces: nothing of the green below is left

    // The mask program: colour of texture 0, alpha scaled by texture 1's alpha, kept premultiplied.
    static const char kProgram[] =
        "!!ARBfp1.0TEMP t1, t2;  TEX t1, fragment.texcoord[0], texture[0], RECT;  TEX t2, fragment.texcoord[1], "
        "texture[1], RECT;  MOV result.color, t1;MUL result.color.a, t1.a, t2.a;END";
    KMError error = {};
    KMShaderRef mask = KMShaderCreateWithString(kProgram, sizeof(kProgram) - 1, 1, 2, &error);
    ASSERT_NE(mask, nullptr);
    KMPixelBufferRef colour = buffer(3, 1, std::vector<uint32_t>(3, 0xff0000ff));
    KMPixelBufferRef alpha = buffer(3, 1, {0xffffffff, 0x80808080, 0x00000000});
    const KMTextureRef masked[2] = {KMPixelBufferGetTexture(colour), KMPixelBufferGetTexture(alpha)};
    KMDrawContextRef maskContext = KMDrawContextWithTexturesAndCount(masked, 2);
    KMDrawContextSetShader(maskContext, mask);
    KMShaderRelease(mask);
    KMSetQuadVerticesXYUV(quad, KMRect{0, 0, 3, 1}, KMUnitRect);
    KMSurfaceRef m = surface(3, 1);
    KMSurfaceDrawPrimitive(m, kKMPrimitive_Quad, quad, 4, 1, maskContext);
    EXPECT_EQ(pixelOf(m, 0, 0), 0xff0000ffu);
    EXPECT_TRUE(closeTo(pixelOf(m, 1, 0), 0x80000080, 1)) << std::hex << pixelOf(m, 1, 0);
    EXPECT_EQ(pixelOf(m, 2, 0), 0u); // no colour left where the mask is clear

    // Any other program is refused with a code and a message.
    EXPECT_EQ(KMShaderCreateWithString("!!ARBfp1.0 MOV result.color, 1; END", 34, 1, 2, &error), nullptr);
    EXPECT_EQ(error.code, kKMErrorUnsupportedProgram);
    EXPECT_NE(error.message, nullptr);
    KMErrorFree(&error);
}

TEST_F(KMDrawing, CopiesAndReadbacks)
{
    KMPixelBufferRef picture = buffer(3, 2, {1, 2, 3, 4, 5, 6});
    KMSurfaceRef s = surface(2, 3, KMRGBA{0, 0, 0, 1});
    KMSurfaceCopyTexture(s, KMPixelBufferGetTexture(picture));
    // The common part is copied; the rest of the surface keeps its pixels.
    EXPECT_EQ(row(s, 0), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(row(s, 1), (std::vector<uint32_t>{4, 5}));
    EXPECT_EQ(row(s, 2), (std::vector<uint32_t>{0xff000000, 0xff000000}));

    // Reading back into a buffer of another size and format: common part converted, the rest cleared.
    KMPixelBufferRef back = KMPoolAutorelease(m_pool, KMPixelBufferCreate(nullptr, 3, 2, kKMPixelFormat_AlphaFirst, nullptr));
    KMError error = {};
    ASSERT_TRUE(KMTextureCopyContentsIntoPixelBuffer(KMSurfaceGetTexture(s), back, &error));
    EXPECT_EQ(wordsOf(back), (std::vector<uint32_t>{1, 2, 0, 4, 5, 0}));
    ASSERT_TRUE(KMSurfaceCopyContentsIntoPixelBuffer(s, back, &error));
    EXPECT_FALSE(KMSurfaceCopyContentsIntoPixelBuffer(s, nullptr, &error));
    EXPECT_EQ(error.code, kKMErrorInvalidArgument);
    KMErrorFree(&error);

    // Surfaces are refused beyond the maximum texture size; texture sizes follow their owner.
    EXPECT_EQ(KMTextureGetWidth(KMSurfaceGetTexture(s)), 2u);
    EXPECT_EQ(KMTextureGetSize(KMPixelBufferGetTexture(picture)).height, 2.0);
    EXPECT_EQ(KMSurfaceCreate(0, 4, kKMPixelFormat_RGBA8, &error), nullptr);
    KMErrorFree(&error);
    EXPECT_EQ(KMSurfaceCreate(4, 4, kKMPixelFormat_AlphaFirst, &error), nullptr);
    EXPECT_EQ(error.code, kKMErrorUnsupportedPixelFormat);
    KMErrorFree(&error);
}

TEST_F(KMDrawing, LargeDrawsSplitIntoBandsGiveTheSamePixels)
{
    // A 700 × 700 texture with varied pixels, drawn bilinear, shifted and scaled, over a large surface
    // (drawn in bands on several threads) and over a small one (one band) placed on the same spot. The two
    // differ only by the rounding of their sample positions to pixman's 16.16 fixed point, which can move a
    // 7-bit interpolation weight by one step (a channel by up to 2 between contrasting texels).
    std::vector<uint32_t> words(700 * 700);
    for (size_t i = 0; i < words.size(); ++i) {
        const uint32_t a = uint32_t(i * 37 % 256), c = uint32_t(i * 11 % (a + 1));
        words[i] = (a << 24) | (c << 16) | ((a - c) << 8) | (c / 2);
    }
    KMPixelBufferRef texture = buffer(700, 700, words);
    KMDrawContextRef context = KMDrawContextWithTexture(KMPixelBufferGetTexture(texture));
    KMDrawContextSetFlags(context, kKMDrawFlag_BlendOverPremultiplied);
    double quad[16];
    KMSetQuadVerticesXYUV(quad, KMRect{-3.3, 2.6, 705.5, 690.25}, KMUnitRect);
    KMSurfaceRef large = surface(700, 700, KMRGBA{0.1, 0.2, 0.3, 1});
    KMSurfaceDrawTexturedQuad(large, quad, context);

    KMTransform3DRef shift = KMPoolAutorelease(m_pool, KMTransform3DCreateIdentity());
    KMTransform3DTranslate(shift, -400, -500, 0);
    KMDrawContextSetModelViewTransform(context, shift);
    KMSurfaceRef small = surface(40, 30, KMRGBA{0.1, 0.2, 0.3, 1});
    KMSurfaceDrawTexturedQuad(small, quad, context);
    for (uint32_t y = 0; y < 30; ++y)
        for (uint32_t x = 0; x < 40; ++x)
            ASSERT_TRUE(closeTo(pixelOf(small, x, y), pixelOf(large, 400 + x, 500 + y), 2))
                << x << "," << y << std::hex << " " << pixelOf(small, x, y) << " " << pixelOf(large, 400 + x, 500 + y);

    // Unscaled at a whole-pixel position the texture arrives unchanged.
    KMDrawContextRef copy = KMDrawContextWithTexture(KMPixelBufferGetTexture(texture));
    KMSetQuadVerticesXYUV(quad, KMRect{0, 0, 700, 700}, KMUnitRect);
    KMSurfaceDrawTexturedQuad(large, quad, copy);
    for (uint32_t y = 0; y < 700; y += 7)
        for (uint32_t x = 0; x < 700; x += 13)
            ASSERT_EQ(pixelOf(large, x, y), words[y * 700 + x]) << x << "," << y;
}
