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

// Pictures are drawn onto 2D canvases with the normal blend at full opacity in place of cairo's "over",
// into a third image or onto the background in place: the bytes must be cairo's, at every kernel level,
// for random pixels and for runs of clear, opaque or translucent pixels of any length and alignment
// (the kernels pass whole runs through).
TEST_F(GlyvexPixelKernelsTest, NormalBlendAtFullOpacityIsCairosOver)
{
    const int width = 61, height = 9;
    const Layer random(width, height, 21), bg(width, height, 22);
    Layer runs(width, height, 23);
    std::mt19937 lengths(24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width;) {
            const int length = 1 + int(lengths() % 24), kind = int(lengths() % 3);
            for (int end = std::min(width, x + length); x < end; ++x) {
                uint32_t& pixel = runs.image->mutableRow(y)[x];
                pixel = kind == 0 ? 0 : kind == 1 ? pixel | 0xff000000u : pixel;
            }
        }
    for (const Layer* fg : {&random, static_cast<const Layer*>(&runs)}) {
        std::vector<uint32_t> expected = bg.pixels();
        cairo_surface_t* source = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(fg->image->row(0))), CAIRO_FORMAT_ARGB32, width,
            height, int(fg->image->rowBytes()));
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
            for (bool inPlace : {false, true}) {
                Layer out(width, height);
                if (inPlace)
                    out.image->copyFrom(*bg.image);
                GlyvexBlendImages(GlyvexBlendMode::Normal, 1.0f, fg->image.get(), inPlace ? out.image.get() : bg.image.get(),
                                  nullptr, *out.image);
                EXPECT_TRUE(out.pixels() == expected)
                    << "kernel level " << int(level) << (fg == &runs ? ", runs" : ", random") << (inPlace ? ", in place" : "");
            }
        }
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

// A white square in the middle of a transparent image large enough to hold its whole blur: the blur
// spreads the square's light but keeps all of it, however wide it spreads. (Each channel is summed.)
TEST_F(GlyvexPixelKernelsTest, BlurKeepsTheLightAtEveryRadius)
{
    const int side = 32;
    std::vector<uint16_t> scratch;
    for (const double radius : {4.0, 16.0, 64.0, 200.0, 400.0}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        const int size = side + 2 * int(radius) + 16;
        Layer in(size, size), out(size, size);
        const int at = (size - side) / 2;
        for (int y = at; y < at + side; ++y)
            for (int x = at; x < at + side; ++x)
                in.image->mutableRow(y)[x] = argb(255, 255, 255, 255);
        GlyvexBlurImage(*in.image, radius / 3, radius / 3, 3, *out.image, scratch);
        std::array<double, 4> light{};
        for (const uint32_t p : out.pixels())
            for (int c = 0; c < 4; ++c)
                light[c] += channels(p)[c];
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(light[c] / (255.0 * side * side), 1.0, 0.01) << "channel " << c;
    }
}

// The box filters of the blur in doubles, one channel, over a transparent surround (a reference).
std::vector<double> referenceBoxBlur(const std::vector<double>& values, int width, int height,
                                     const std::vector<int>& widthsX, const std::vector<int>& widthsY)
{
    const auto along = [](std::vector<double> line, const std::vector<int>& widths) {
        int reach = 0;
        for (int w : widths)
            reach += w / 2;
        const size_t n = line.size();
        std::vector<double> padded(n + 2 * size_t(reach), 0.0);
        std::copy(line.begin(), line.end(), padded.begin() + reach);
        for (int w : widths) {
            std::vector<double> sums(padded.size() + 1, 0.0); // sums[i]: the first i values
            for (size_t i = 0; i < padded.size(); ++i)
                sums[i + 1] = sums[i] + padded[i];
            const long last = long(padded.size());
            for (long i = 0; i < last; ++i)
                padded[size_t(i)] = (sums[size_t(std::min(last, i + w / 2 + 1))] - sums[size_t(std::max(0L, i - w / 2))]) / w;
        }
        std::copy(padded.begin() + reach, padded.begin() + reach + long(n), line.begin());
        return line;
    };
    std::vector<double> out(values);
    for (int y = 0; y < height; ++y) {
        const auto row = along({out.begin() + long(y) * width, out.begin() + long(y + 1) * width}, widthsX);
        std::copy(row.begin(), row.end(), out.begin() + long(y) * width);
    }
    for (int x = 0; x < width; ++x) {
        std::vector<double> column(static_cast<size_t>(height), 0.0);
        for (int y = 0; y < height; ++y)
            column[size_t(y)] = out[size_t(y) * size_t(width) + size_t(x)];
        column = along(column, widthsY);
        for (int y = 0; y < height; ++y)
            out[size_t(y) * size_t(width) + size_t(x)] = column[size_t(y)];
    }
    return out;
}

// Boxes up to 256 pixels wide are filtered in fixed point, wider ones in floats: both must give the blur
// over a transparent surround (an opaque image blurred just below and just above that width, and a
// small one whose blur reaches far beyond it).
TEST_F(GlyvexPixelKernelsTest, FixedAndFloatBlursGiveTheBlurOverATransparentSurround)
{
    const struct {
        int side;
        double radius;
        bool floats;
    } cases[] = {{300, 380, false}, {300, 385, true}, {40, 380, false}, {40, 400, true}, {200, 200, false}, {40, 50, false}};
    std::vector<uint16_t> scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " pixels, radius " << c.radius);
        const std::vector<int> widths = GlyvexBoxWidthsForGaussian(c.radius / 3, 3);
        ASSERT_EQ(*std::max_element(widths.begin(), widths.end()) > 256, c.floats);
        Layer in(c.side, c.side), out(c.side, c.side);
        std::vector<double> green(size_t(c.side) * size_t(c.side));
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x) {
                const uint32_t g = uint32_t(x * 255 / c.side);
                in.image->mutableRow(y)[x] = argb(255, 255, g, 0);
                green[size_t(y) * size_t(c.side) + size_t(x)] = g;
            }
        GlyvexBlurImage(*in.image, c.radius / 3, c.radius / 3, 3, *out.image, scratch);
        const std::vector<double> opaque(green.size(), 255.0);
        const std::vector<double> alpha = referenceBoxBlur(opaque, c.side, c.side, widths, widths);
        const std::vector<double> expectedGreen = referenceBoxBlur(green, c.side, c.side, widths, widths);
        // The result is dithered to whole levels (each pixel within a level of its value, the levels
        // right on average), and the boxes round in steps of their own: every pixel within a level and
        // a half, and no drift over the image.
        double worst = 0, drift[3] = {0, 0, 0};
        const std::vector<uint32_t> pixels = out.pixels();
        for (size_t i = 0; i < pixels.size(); ++i) {
            const double errors[3] = {channels(pixels[i])[0] - alpha[i], channels(pixels[i])[1] - alpha[i],
                                      channels(pixels[i])[2] - expectedGreen[i]};
            for (int e = 0; e < 3; ++e) {
                worst = std::max(worst, std::abs(errors[e]));
                drift[e] += errors[e] / double(pixels.size());
            }
        }
        EXPECT_LE(worst, 1.5);
        for (const double d : drift)
            EXPECT_LE(std::abs(d), 0.1);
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
