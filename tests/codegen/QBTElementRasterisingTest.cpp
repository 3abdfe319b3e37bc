/*
 * Tests QBTCreatePixelBufferFromSubpatchWithRegion, which renders part of an element's sub-patch
 * into a new pixel buffer, and QBTCreateCroppedPixbuf, which cuts a layout frame out of an already
 * rendered picture. ThreeLayerElement gives a known scene to sample. GuardedSource gives a picture
 * whose every pixel encodes its own coordinates, inside a guarded margin, and pixelOf reads single
 * pixels back. The render tests also check that no surface stays lent from the patch's pool, and
 * that failures render nothing and log why.
 */
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "KMUtilities.h"
#include "QBTElementRasterising.h"
#include "TransformTestSupport.h"
#include "VivuSubpatchOwner.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWXSurfacePool.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kGreen = 0xff00ff00;
constexpr uint32_t kBlue = 0xff0000ff;

// An element's sub-patch of three layers, top to bottom: a small blue square, a green square at half
// opacity and a red square; transparent right of x = 100.
class ThreeLayerElement : public VivuSubpatchOwner {
public:
    // Square positions are centres: red spans 0 to 100 on both axes, green 30 to 70 across and 10
    // to 50 down, blue 80 to 100 across and 10 to 30 down. Layers added later draw over earlier
    // ones.
    ThreeLayerElement()
    {
        registerTransformTestTypes();
        patch->setCanvasSize(QSizeF(300, 200));
        red = addSquareLayer(*patch, QStringLiteral("red"), 100, kRed, QPointF(50, 50));
        green = addSquareLayer(*patch, QStringLiteral("green"), 40, kGreen, QPointF(50, 30));
        green->comp()->setOpacity(0.5f);
        blue = addSquareLayer(*patch, QStringLiteral("blue"), 20, kBlue, QPointF(90, 20));
    }
    std::shared_ptr<VivuPatch> subpatch() const override { return patch; }
    QList<std::shared_ptr<VivuLayer>> sublayers() const override { return patch->layers(); }
    qint64 inFrame() const override { return 0; }
    bool producesOutputAtFrame(qint64) const override { return true; }

    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<TestPictureLayer> red, green, blue;
};

// A source picture inside a larger block of memory whose margin holds a colour no source pixel has, so
// that a crop that reads outside the picture shows it. Source pixel (x, y) is 0xff00xxyy.
class GuardedSource {
public:
    static constexpr uint32_t kGuard = 0xffdeadbe;
    static constexpr size_t kMargin = 16;

    // The stride counts a margin on both sides of each row, and all memory starts as kGuard, so
    // only the picture's own pixels are overwritten.
    GuardedSource(uint32_t width, uint32_t height)
        : m_stride(width + 2 * kMargin), m_memory(m_stride * (height + 2 * kMargin), kGuard)
    {
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                m_memory[(y + kMargin) * m_stride + x + kMargin] = pixel(x, y);
        // The buffer starts at the first picture pixel inside the margin and uses the padded row
        // length in bytes. A read up to kMargin past any edge therefore lands on guard pixels.
        buffer = KMPixelBufferCreateForData(width, height, kKMPixelFormat_RGBA8, &m_memory[kMargin * m_stride + kMargin],
                                            m_stride * 4, nullptr, nullptr, nullptr);
    }
    // Releases the buffer it created; the memory that buffer points into lives exactly as long as
    // this object.
    ~GuardedSource() { KMPixelBufferRelease(buffer); }
    // x goes in the second byte and y in the lowest. With both below 256 every pixel differs, so a
    // crop's offset can be checked by value.
    static uint32_t pixel(uint32_t x, uint32_t y) { return 0xff000000u | (x << 8) | y; }

    KMPixelBufferRef buffer = nullptr;

private:
    size_t m_stride;
    std::vector<uint32_t> m_memory;
};

uint32_t pixelOf(KMPixelBufferRef buffer, uint32_t x, uint32_t y)
{
    size_t rowBytes = 0, bytesPerPixel = 0;
    // Reads one 32-bit word per pixel at the row length the buffer reports, so it suits only
    // four-byte pixels.
    const auto* base = static_cast<const uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, &bytesPerPixel, nullptr));
    const uint32_t value = reinterpret_cast<const uint32_t*>(base + y * rowBytes)[x];
    KMPixelBufferUnlockPixels(buffer);
    return value;
}

} // namespace

TEST(QBTElementRasterising, ARegionOfTheSubpatchRendersOverTransparency)
{
    ThreeLayerElement element;
    // The size is rounded down to whole pixels, so 100.7 by 50.2 gives 100 by 50. Sample points
    // are buffer pixels offset from the canvas by the region's origin (20, 10). For example, (30,
    // 10) lies at canvas (50, 20), inside both green and red.
    const auto buffer = QBTCreatePixelBufferFromSubpatchWithRegion(element, QRectF(20, 10, 100.7, 50.2));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->size(), QSizeF(100, 50));
    expectPixelSamples(*buffer, {
                                    {"red", {0, 0}, kRed},
                                    {"green at half over red", {30, 10}, 0xff808000},
                                    {"blue", {65, 5}, kBlue},
                                    {"red below the others", {70, 45}, kRed},
                                    {"transparent beyond the red square", {95, 25}, 0},
                                });
    // Every surface borrowed from the pool for the render must have been given back.
    EXPECT_EQ(element.patch->surfacePool()->lentSurfaceCount(), 0u);

    // Every rendering starts afresh.
    const int renders = element.blue->picture()->renders;
    ASSERT_TRUE(QBTCreatePixelBufferFromSubpatchWithRegion(element, QRectF(20, 10, 100.7, 50.2)));
    // renders counts draws of the blue layer's picture, so a cached result would leave it
    // unchanged.
    EXPECT_GT(element.blue->picture()->renders, renders);
}

TEST(QBTElementRasterising, NothingIsRenderedWithoutSurfaceAccessOrSubpatch)
{
    ThreeLayerElement element;
    KMPlatformSettings settings = KMPlatformGetSettings();
    // With refuseSurfaceAccess set, the render cannot lock a context. The override ends with the
    // block, before the null-patch check.
    settings.refuseSurfaceAccess = true;
    {
        KMPlatformSettingsOverride refuse(settings);
        ZWLogCapture log;
        EXPECT_EQ(QBTCreatePixelBufferFromSubpatchWithRegion(element, QRectF(0, 0, 50, 50)), nullptr);
        EXPECT_TRUE(log.contains(QStringLiteral("unable to lock km context for render")));
    }
    // The refused attempt must not have drawn any layer.
    EXPECT_EQ(element.red->picture()->renders, 0);
    EXPECT_EQ(element.blue->picture()->renders, 0);

    element.patch = nullptr;
    // Without a sub-patch the result is null too, even with surface access back to normal.
    EXPECT_EQ(QBTCreatePixelBufferFromSubpatchWithRegion(element, QRectF(0, 0, 50, 50)), nullptr);
}

TEST(QBTElementRasterising, ARegionSmallerThanAPixelGivesNoPicture)
{
    ThreeLayerElement element;
    ZWLogCapture log;
    // A width of 0.5 rounds to zero pixels, so no buffer can be created, and no surface may stay
    // lent after the failure.
    EXPECT_EQ(QBTCreatePixelBufferFromSubpatchWithRegion(element, QRectF(10, 10, 0.5, 40)), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("could not create pixelbuffer")));
    EXPECT_EQ(element.patch->surfacePool()->lentSurfaceCount(), 0u);
}

TEST(QBTElementRasterising, CropsCutTheLayoutFrameOutOfTheRenderedRegion)
{
    GuardedSource source(120, 160);
    // Along the layout, the origin is subtracted, and a frame starting before it is moved to 0
    // with its size kept: (0, 150) with origin y 200 gives (0, 0, 10, 10). Across the layout, and
    // past the far edges, the frame is cut instead: (-20, 210, 50, 30) gives x 0 and width 30, and
    // (100, 140, 50, 50) in a 120 by 160 source becomes 20 by 20. Origins round half away from
    // zero while sizes round down.
    const struct {
        const char* what;
        QRectF frame;
        QPointF origin;
        bool horizontal;
        QRect expected; // empty: nothing
    } cases[] = {
        {"vertical: the origin's y is subtracted, x kept", {10, 300, 50, 40}, {0, 200}, false, {10, 100, 50, 40}},
        {"horizontal: the origin's x is subtracted, y kept", {250, 20, 30, 30}, {200, 999}, true, {50, 20, 30, 30}},
        {"cut at the source's edge", {100, 340, 50, 50}, {0, 200}, false, {100, 140, 20, 20}},
        {"starts beyond the source", {130, 210, 10, 10}, {0, 200}, false, {}},
        {"starts below the source", {10, 400, 10, 10}, {0, 200}, false, {}},
        {"vertical frame left of the screen", {-20, 210, 50, 30}, {0, 200}, false, {0, 10, 30, 30}},
        {"vertical frame wholly left of the screen", {-60, 210, 50, 30}, {0, 200}, false, {}},
        {"horizontal frame above the screen", {210, -5, 20, 20}, {200, 0}, true, {10, 0, 20, 15}},
        {"origins rounded half away from zero", {10.5, 200.5, 5.7, 3.2}, {0, 200}, false, {11, 1, 5, 3}},
        {"before the origin along the layout", {0, 150, 10, 10}, {0, 200}, false, {0, 0, 10, 10}},
        {"no size", {10, 210, 0, 10}, {0, 200}, false, {}},
        {"not a number", {qQNaN(), 210, 10, 10}, {0, 200}, false, {}},
    };
    for (const auto& c : cases) {
        const auto cropped = QBTCreateCroppedPixbuf(source.buffer, c.frame, c.origin, c.horizontal);
        // A default QRect in the table is empty and means the crop must be null.
        if (c.expected.isEmpty()) {
            EXPECT_EQ(cropped, nullptr) << c.what;
            continue;
        }
        ASSERT_TRUE(cropped) << c.what;
        ASSERT_EQ(cropped->size(), QSizeF(c.expected.size())) << c.what;
        // Every pixel of the crop must equal the source pixel at the expected offset, so a guard
        // pixel or a shifted row makes this false.
        bool allMatch = true;
        for (int y = 0; y < c.expected.height(); ++y)
            for (int x = 0; x < c.expected.width(); ++x)
                allMatch &= pixelOf(cropped->kmPixelBuffer(), uint32_t(x), uint32_t(y)) ==
                            GuardedSource::pixel(uint32_t(c.expected.x() + x), uint32_t(c.expected.y() + y));
        EXPECT_TRUE(allMatch) << c.what;
    }
    ZWLogCapture log;
    QBTCreateCroppedPixbuf(source.buffer, {10, 300, 50, 40}, {0, 200}, false);
    // The log line gives the crop rectangle after the origin shift, here (10, 300) less y 200.
    EXPECT_TRUE(log.contains(QStringLiteral(" ... cropping to 10, 100, 50, 40")));
    // A null source gives a null crop.
    EXPECT_EQ(QBTCreateCroppedPixbuf(nullptr, {0, 0, 10, 10}, {}, false), nullptr);
}
