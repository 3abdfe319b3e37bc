#include "GlyvexImage.h"
#include "GlyvexPixelKernels.h"
#include "TorvixTestHelpers.h"

#include <cairo.h>
#include <random>
#include <vector>

using namespace torvixtest;

namespace {

// An image of premultiplied pixels: transparent, or random (a third of them transparent, some
// opaque, the rest translucent) but for `margin` transparent pixels along every edge.
struct Layer {
    Surface surface;
    std::shared_ptr<GlyvexImage> image;

    Layer(int width, int height)
        : surface(uint32_t(width), uint32_t(height)),
          image(GlyvexImage::surfaceRegion(surface.ref, 0, 0, width, height))
    {
    }

    Layer(int width, int height, uint32_t seed, int margin = 0) : Layer(width, height)
    {
        std::mt19937 random(seed);
        for (int y = margin; y < height - margin; ++y)
            for (int x = margin; x < width - margin; ++x) {
                const uint32_t kind = random() % 3;
                const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : random() % 256;
                const auto channel = [&] { return a ? uint32_t(random() % (a + 1)) : 0u; };
                image->mutableRow(y)[x] = argb(a, channel(), channel(), channel());
            }
    }

    uint32_t at(int x, int y) const { return image->row(y)[x]; }

    std::vector<uint32_t> pixels() const
    {
        std::vector<uint32_t> all;
        for (int y = 0; y < image->height(); ++y)
            all.insert(all.end(), image->row(y), image->row(y) + image->width());
        return all;
    }
};

class GlyvexPixelKernelsTest : public TorvixTest {
protected:
    void TearDown() override { GlyvexSetKernelLevel(GlyvexBestKernelLevel()); }
};

struct BlurCase {
    int width, height;
    double radius, aspect;
    int passes;
};

// Odd sizes leave partial registers, row groups and tiles; 640 × 480 is cut into tiles.
const BlurCase kBlurCases[] = {
    {1, 1, 16, 1, 3},    {5, 3, 2, 1, 3},     {37, 23, 9, 1, 3},   {37, 23, 9, 3, 2},
    {301, 7, 40, 0.2, 3}, {7, 301, 40, 5, 3}, {130, 67, 130, 1, 2}, {640, 480, 16, 1, 3},
    {640, 480, 16, 2.5, 2},
};

// Runs `render` at every kernel level the processor has and answers the results.
template <class Render> std::vector<std::vector<uint32_t>> atEveryLevel(Render&& render)
{
    std::vector<std::vector<uint32_t>> results;
    for (GlyvexKernelLevel level : {GlyvexKernelLevel::Baseline, GlyvexKernelLevel::AVX2})
        if (GlyvexSetKernelLevel(level))
            results.push_back(render());
    return results;
}

TEST_F(GlyvexPixelKernelsTest, EveryKernelLevelGivesTheSamePixels)
{
    if (GlyvexBestKernelLevel() == GlyvexKernelLevel::Baseline)
        GTEST_SKIP() << "this processor runs the baseline kernels only";
    std::vector<uint16_t> scratch;
    for (const BlurCase& c : kBlurCases) {
        SCOPED_TRACE(testing::Message() << "blur " << c.width << "x" << c.height << " radius " << c.radius << " aspect "
                                        << c.aspect << " passes " << c.passes);
        const Layer in(c.width, c.height, 1);
        const auto results = atEveryLevel([&] {
            Layer out(c.width, c.height, 2);
            GlyvexBlurImage(*in.image, c.radius / 3, c.radius * c.aspect / 3, c.passes, *out.image, scratch);
            return out.pixels();
        });
        ASSERT_EQ(results.size(), 2u);
        EXPECT_TRUE(results[0] == results[1]);
    }
    const Layer fg(37, 5, 3), bg(37, 5, 4), mask(37, 5, 5);
    for (int mode = 0; mode < kGlyvexBlendModeCount; ++mode)
        for (float opacity : {1.0f, 0.4f})
            for (int inputs = 0; inputs < 4; ++inputs) { // with or without a mask, a missing layer
                SCOPED_TRACE(testing::Message() << "blend mode " << mode << " opacity " << opacity << " inputs " << inputs);
                const auto results = atEveryLevel([&] {
                    Layer out(37, 5, 6);
                    GlyvexBlendImages(GlyvexBlendMode(mode), opacity, inputs == 2 ? nullptr : fg.image.get(),
                                      inputs == 3 ? nullptr : bg.image.get(), inputs == 1 ? mask.image.get() : nullptr,
                                      *out.image);
                    return out.pixels();
                });
                EXPECT_TRUE(results[0] == results[1]);
            }
    const auto masked = atEveryLevel([&] {
        Layer out(37, 5, 7);
        GlyvexMaskImage(fg.image.get(), mask.image.get(), *out.image);
        return out.pixels();
    });
    EXPECT_TRUE(masked[0] == masked[1]);
    const auto colorized = atEveryLevel([&] {
        Layer out(37, 5, 8);
        GlyvexColorizeImage(fg.image.get(), {0.2, 0.5, 0.9, 0.7}, *out.image);
        return out.pixels();
    });
    EXPECT_TRUE(colorized[0] == colorized[1]);
}

// Rows are blended several pixels at a time and their last pixels one by one: every pixel of a wide
// row must come out as it does alone.
TEST_F(GlyvexPixelKernelsTest, BlendingIsPerPixel)
{
    const int width = 37;
    const Layer fg(width, 1, 11), bg(width, 1, 12), mask(width, 1, 13);
    for (int mode = 0; mode < kGlyvexBlendModeCount; ++mode)
        for (bool masked : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (masked ? " masked" : ""));
            Layer row(width, 1, 14);
            GlyvexBlendImages(GlyvexBlendMode(mode), 0.6f, fg.image.get(), bg.image.get(),
                              masked ? mask.image.get() : nullptr, *row.image);
            for (int x = 0; x < width; ++x) {
                Layer f(1, 1), b(1, 1), m(1, 1), alone(1, 1);
                f.image->mutableRow(0)[0] = fg.at(x, 0);
                b.image->mutableRow(0)[0] = bg.at(x, 0);
                m.image->mutableRow(0)[0] = mask.at(x, 0);
                GlyvexBlendImages(GlyvexBlendMode(mode), 0.6f, f.image.get(), b.image.get(),
                                  masked ? m.image.get() : nullptr, *alone.image);
                EXPECT_EQ(row.at(x, 0), alone.at(0, 0)) << "pixel " << x;
            }
        }
}

// Pictures are drawn onto 2D canvases with the normal blend at full opacity in place of cairo's "over":
// the bytes must be cairo's, at every kernel level.
TEST_F(GlyvexPixelKernelsTest, NormalBlendAtFullOpacityIsCairosOver)
{
    const int width = 61, height = 9;
    const Layer fg(width, height, 21), bg(width, height, 22);
    std::vector<uint32_t> expected = bg.pixels();
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(fg.image->row(0))), CAIRO_FORMAT_ARGB32, width, height,
        int(fg.image->rowBytes()));
    cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(expected.data()),
                                                                  CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_t* cr = cairo_create(target);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    cairo_surface_destroy(source);

    for (GlyvexKernelLevel level : {GlyvexKernelLevel::Baseline, GlyvexKernelLevel::AVX2}) {
        if (!GlyvexSetKernelLevel(level))
            continue;
        Layer out(width, height);
        GlyvexBlendImages(GlyvexBlendMode::Normal, 1.0f, fg.image.get(), bg.image.get(), nullptr, *out.image);
        EXPECT_TRUE(out.pixels() == expected) << "kernel level " << int(level);
    }
}

// Large images are blurred in tiles, each starting its boxes ahead of its own pixels; moving the
// picture by whole dither cells (8 pixels) must move its blur and change nothing else, wherever the
// tile edges fall.
TEST_F(GlyvexPixelKernelsTest, ShiftedPictureBlursToTheShiftedBlur)
{
    const int width = 1000, height = 700, dx = 24, dy = 40;
    const int margin = 140; // beyond the widest reach below, so that no blur meets the image's edges
    const Layer picture(width, height, 21, margin);
    Layer shifted(width, height);
    for (int y = 0; y + dy < height; ++y)
        for (int x = 0; x + dx < width; ++x)
            shifted.image->mutableRow(y + dy)[x + dx] = picture.at(x, y);
    std::vector<uint16_t> scratch;
    const struct {
        double radius, aspect;
        int passes;
    } cases[] = {{4, 1, 3}, {16, 1, 3}, {16, 2.5, 2}, {50, 2.5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " aspect " << c.aspect << " passes " << c.passes);
        Layer a(width, height), b(width, height);
        GlyvexBlurImage(*picture.image, c.radius / 3, c.radius * c.aspect / 3, c.passes, *a.image, scratch);
        GlyvexBlurImage(*shifted.image, c.radius / 3, c.radius * c.aspect / 3, c.passes, *b.image, scratch);
        int differences = 0;
        for (int y = 0; y + dy < height; ++y)
            for (int x = 0; x + dx < width; ++x)
                if (b.at(x + dx, y + dy) != a.at(x, y) && differences++ < 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y;
        EXPECT_EQ(differences, 0);
    }
}

// Large images are blurred in tiles side by side, each writing its rows while others still read
// theirs: an image blurred into itself, or into a part of its surface that overlaps it, must come out
// as a blur into an image apart.
TEST_F(GlyvexPixelKernelsTest, ImageBlurredIntoItsOwnPixels)
{
    const int width = 640, height = 480, border = 48; // beyond the reach of the blur below
    const struct {
        int inX, inY, outX, outY;
    } cases[] = {{0, 0, 0, 0}, {border, border, 0, 0}, {0, 0, 0, border}, {border, 0, 0, border / 2}};
    std::vector<uint16_t> scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.inX << ", " << c.inY << " to " << c.outX << ", " << c.outY);
        const Layer source(width, height, 31);
        Layer apart(width, height);
        GlyvexBlurImage(*source.image, 4, 4, 3, *apart.image, scratch);

        Surface shared(width + border, height + border);
        const auto in = GlyvexImage::surfaceRegion(shared.ref, c.inX, c.inY, width, height);
        const auto out = GlyvexImage::surfaceRegion(shared.ref, c.outX, c.outY, width, height);
        in->copyFrom(*source.image);
        GlyvexBlurImage(*in, 4, 4, 3, *out, scratch);
        int differences = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (out->row(y)[x] != apart.at(x, y) && differences++ < 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y;
        EXPECT_EQ(differences, 0);
    }
}

} // namespace
