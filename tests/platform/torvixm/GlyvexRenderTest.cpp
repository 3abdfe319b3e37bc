/*
 * Renders Glyvex trees through GlyvexKMMultipassRender and checks the pixels it writes. Each test
 * fills Surface objects, hands their textures to a ZWXRenderContext by index (0 foreground or
 * source, 1 background, 2 mask) along with slider and colour values under standard parameter
 * names, then calls kmRenderTree or kmRenderTreePart with a target rectangle. channels reads a
 * pixel back as a, r, g, b. The cases cover blend and premultiply arithmetic, the shape of the
 * Gaussian blur, which pixels a render may write, refused input, the order of side-bus callbacks
 * and the shadow and pattern templates.
 */
#include "GlyvexBufNode_GaussianBlur.h"
#include "GlyvexKMMultipassRender.h"
#include "GlyvexOpNode_Premultiply.h"
#include "GlyvexSideBusDelegate.h"
#include "GlyvexTextureSourceNode.h"
#include "GlyvexTree.h"
#include "TorvixTestHelpers.h"
#include "ZWXRenderContext.h"
#include "ZWXSurfacePool.h"

#include <cmath>

using namespace torvixtest;

namespace {

// The name under which the templates publish the blend opacity and the blur radius (Opacity=Slider
// 1, Radius=Slider 1 in GlyvexTreeTest, which also checks that this name is "Slider 1");
// setDoubleValue under it feeds those parameters.
const QString kSlider1 = ZWXStandardParamName(256, 0);

class GlyvexRenderTest : public TorvixTest {};

// The blend templates and their screen and multiply copies, per pixel: foreground (128, 100, 50, 0)
// (premultiplied a, r, g, b) over an opaque and a translucent background, with opacity and mask.
struct BlendCase {
    const char* label;
    const char* resource;
    // An index into the blend node's "Blend mode" menu; 5 is Screen and 6 is Multiply, as
    // ScreenAndMultiplyCopiesLeaveTheTemplateAlone checks.
    qint64 blendMode; // -1: as the template has it
    double opacity;
    // The alpha of every mask pixel. Only the clip-mask template's expectations depend on it: 128
    // gives the half-opacity result and 0 leaves the background.
    int maskAlpha;
    uint32_t background;
    std::array<int, 4> expected; // a, r, g, b
};

const uint32_t kForeground = argb(128, 100, 50, 0);
const uint32_t kOpaque = argb(255, 40, 200, 120);
const uint32_t kTranslucent = argb(128, 64, 0, 32);

// Normal over opaque is source-over on premultiplied values: each channel is fg + bg × (1 −
// 128/255). So red is 100 + 40 × 0.498 ≈ 120 and alpha is 128 + 255 × 0.498 ≈ 255. Screen is fg +
// bg − fg × bg / 255, so red is 140 − 15.7 ≈ 124. Half opacity first halves the foreground to (64,
// 50, 25, 0), so red becomes 50 + 40 × 0.749 ≈ 80.
const BlendCase kBlendCases[] = {
    {"normal", "blend-over-normal", -1, 1.0, 255, kOpaque, {255, 120, 150, 60}},
    {"screen", "blend-over-normal", 5, 1.0, 255, kOpaque, {255, 124, 211, 120}},
    {"multiply", "blend-over-normal", 6, 1.0, 255, kOpaque, {255, 36, 139, 60}},
    {"normal half opacity", "blend-over-normal", -1, 0.5, 255, kOpaque, {255, 80, 175, 90}},
    {"normal translucent", "blend-over-normal", -1, 1.0, 255, kTranslucent, {192, 132, 50, 16}},
    {"screen translucent", "blend-over-normal", 5, 1.0, 255, kTranslucent, {192, 139, 50, 32}},
    {"multiply translucent", "blend-over-normal", 6, 1.0, 255, kTranslucent, {192, 107, 25, 16}},
    {"clip mask opaque", "blend-clipmask-combine-alpha", -1, 1.0, 255, kOpaque, {255, 120, 150, 60}},
    {"clip mask half", "blend-clipmask-combine-alpha", -1, 1.0, 128, kOpaque, {255, 80, 175, 90}},
    {"clip mask clear", "blend-clipmask-combine-alpha", -1, 1.0, 0, kOpaque, {255, 40, 200, 120}},
    {"clip mask translucent", "blend-clipmask-combine-alpha", -1, 1.0, 128, kTranslucent, {160, 98, 25, 24}},
};

TEST_F(GlyvexRenderTest, BlendTemplatesPerPixel)
{
    for (const BlendCase& c : kBlendCases) {
        SCOPED_TRACE(c.label);
        auto tree = templateTree(QString::fromLatin1(c.resource));
        ASSERT_TRUE(tree);
        // Only the screen and multiply cases change the mode, and they do so on a copy, so the
        // tree that templateTree answered keeps its own menu index.
        if (c.blendMode >= 0) {
            tree = tree->copy();
            tree->rootNode()->parameterNamed(QStringLiteral("Blend mode"))->setIndexOfSelectedItem(c.blendMode);
        }
        // Odd sizes exercise the last, unpaired pixel of each row.
        Surface fg(5, 3, kForeground), bg(5, 3, c.background), mask(5, 3, argb(uint32_t(c.maskAlpha), 0, 0, 0));
        // Starts with a nonzero fill so that any pixel the renderer skipped fails the comparison.
        Surface out(5, 3, 0xdeadbeef);
        ZWXRenderContext context;
        context.setKMTexture(fg.texture(), 0);
        context.setKMTexture(bg.texture(), 1);
        context.setKMTexture(mask.texture(), 2);
        // The published opacity reads this value; every clip-mask case passes 1.0 so that the mask
        // alone sets the weight.
        context.setDoubleValue(c.opacity, kSlider1);
        GlyvexKMMultipassRender renderer;
        // The last argument is the side-bus delegate, which these cases do not need.
        ASSERT_TRUE(renderer.kmRenderTree(tree, out.ref, KMRect{0, 0, 5, 3}, &context, nullptr));
        // Samples the last row at its first pixel, a paired pixel and the unpaired fifth. Every
        // input is uniform, so all three must match the same expectation within one level of
        // rounding.
        for (uint32_t x : {0u, 3u, 4u}) {
            const auto got = channels(out.at(x, 2));
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(got[i], c.expected[i], 1) << "pixel " << x << " channel " << i;
        }
    }
}

TEST_F(GlyvexRenderTest, ScreenAndMultiplyCopiesLeaveTheTemplateAlone)
{
    auto normal = templateTree(QStringLiteral("blend-over-normal"));
    ASSERT_TRUE(normal);
    auto screen = normal->copy();
    // Only the copy is changed; the template tree must still report index 0 afterwards.
    screen->rootNode()->parameterNamed(QStringLiteral("Blend mode"))->setIndexOfSelectedItem(5);
    EXPECT_EQ(normal->rootNode()->parameterNamed(QStringLiteral("Blend mode"))->indexOfSelectedItem(), 0);
    // Ties the mode numbers 5 and 6 used in kBlendCases to the menu entries they select.
    EXPECT_EQ(screen->rootNode()->parameterNamed(QStringLiteral("Blend mode"))->menuItems().at(5), QStringLiteral("Screen"));
    EXPECT_EQ(screen->rootNode()->parameterNamed(QStringLiteral("Blend mode"))->menuItems().at(6), QStringLiteral("Multiply"));
}

// A missing background is transparent; a missing foreground leaves the background.
TEST_F(GlyvexRenderTest, MissingTexturesAreTransparent)
{
    auto tree = templateTree(QStringLiteral("blend-over-normal"));
    ASSERT_TRUE(tree);
    Surface fg(2, 2, kForeground), bg(2, 2, kOpaque), out(2, 2, 0xdeadbeef);
    GlyvexKMMultipassRender renderer;
    ZWXRenderContext onlyForeground;
    onlyForeground.setKMTexture(fg.texture(), 0);
    // Only texture 0 is set. The absent background reads as transparent, so normal blending must
    // return the foreground exactly.
    ASSERT_TRUE(renderer.kmRenderTree(tree, out.ref, KMRect{0, 0, 2, 2}, &onlyForeground, nullptr));
    EXPECT_EQ(out.at(1, 1), kForeground);
    ZWXRenderContext onlyBackground;
    // A fresh context with only texture 1 set: the absent foreground adds nothing, and the opaque
    // background comes through unchanged.
    onlyBackground.setKMTexture(bg.texture(), 1);
    ASSERT_TRUE(renderer.kmRenderTree(tree, out.ref, KMRect{0, 0, 2, 2}, &onlyBackground, nullptr));
    EXPECT_EQ(out.at(1, 1), kOpaque);
}

// The premultiply node multiplies the colour by the alpha, as its program does with straight colours:
// (128, 128, 64, 0) is straight (1, 0.5, 0) at alpha 0.5, which the program makes (0.5, 0.25, 0) at
// alpha 0.5, premultiplied (128, 64, 32, 0).
TEST_F(GlyvexRenderTest, PremultiplyOnTheCPUComputesWhatItsProgramDoes)
{
    // Builds source → premultiply → root by hand. Each node is created for the tree and added to
    // it, then wired output to input, ending at the root input.
    auto tree = GlyvexTree::create();
    auto source = GlyvexNode::createWithName<GlyvexTextureSourceNode>(QStringLiteral("source"), tree);
    auto premultiply = GlyvexNode::createWithName<GlyvexOpNode_Premultiply>(QStringLiteral("premult"), tree);
    tree->addNode(source);
    tree->addNode(premultiply);
    premultiply->inputs().at(0)->connectToOutput(source->outputs().at(0));
    tree->rootInput()->connectToOutput(premultiply->outputs().at(0));
    // The whole tree works per pixel, so it has a fragment program, and its MUL is the multiply
    // the rendered pixels are compared with.
    ASSERT_TRUE(tree->arbFragProgRepresentation().contains(QStringLiteral("MUL")));

    const struct {
        uint32_t in;
        std::array<int, 4> expected;
    } cases[] = {{argb(128, 128, 64, 0), {128, 64, 32, 0}}, {argb(255, 10, 200, 255), {255, 10, 200, 255}},
                 {0, {0, 0, 0, 0}}, {argb(1, 1, 1, 0), {1, 0, 0, 0}}};
    for (const auto& c : cases) {
        Surface in(3, 2, c.in), out(3, 2, 0xdeadbeef);
        ZWXRenderContext context;
        context.setKMTexture(in.texture(), 0);
        GlyvexKMMultipassRender renderer;
        ASSERT_TRUE(renderer.kmRenderTree(tree, out.ref, KMRect{0, 0, 3, 2}, &context, nullptr));
        // (2, 1) is the far corner of the uniform 3×2 image.
        const auto got = channels(out.at(2, 1));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1) << "input " << std::hex << c.in << " channel " << i;
    }
}

// Blurs one white pixel in the middle of a clear image; answers the image.
std::vector<uint32_t> blurDot(int side, double radius, double verticalAspect, bool fast)
{
    // Answers an empty vector when the template cannot be read; callers check the size before they
    // index.
    auto tree = templateTree(QStringLiteral("blur_slider1"));
    if (!tree)
        return {};
    // Changes the first Gaussian blur node found and stops. The radius is not set here but comes
    // from slider 1 in the context.
    for (const auto& node : tree->allNodes())
        if (node->isKindOf<GlyvexBufNode_GaussianBlur>()) {
            node->parameterNamed(QStringLiteral("Vertical aspect"))->setFloatValue(float(verticalAspect));
            node->parameterNamed(QStringLiteral("Fast approximation"))->setBoolValue(fast);
            break;
        }
    Surface in{uint32_t(side), uint32_t(side)}, out{uint32_t(side), uint32_t(side)};
    // Opaque white at (side/2, side/2); for side 81 that is (40, 40), the centre the tests measure
    // from.
    in.at(uint32_t(side / 2), uint32_t(side / 2)) = 0xffffffff;
    ZWXRenderContext context;
    context.setKMTexture(in.texture(), 0);
    context.setDoubleValue(radius, kSlider1);
    GlyvexKMMultipassRender renderer;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value; the pixels are answered whatever the render did.
    EXPECT_TRUE(renderer.kmRenderTree(tree, out.ref, KMRect{0, 0, double(side), double(side)}, &context, nullptr));
    std::vector<uint32_t> pixels;
    // Row-major order: pixel (x, y) lands at index y × side + x.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pixels.push_back(out.at(uint32_t(x), uint32_t(y)));
    return pixels;
}

// The blur's results are dithered to whole levels, so mirrored pixels may differ by one level.
TEST_F(GlyvexRenderTest, BlurOfOnePixelIsSymmetricAndKeepsItsEnergy)
{
    // Runs the smooth and the fast blur at a small and a large radius. With 81 pixels, a reach of
    // 16 fits on every side of the centre at 40.
    for (bool fast : {false, true}) {
        for (double radius : {4.0, 16.0}) {
            SCOPED_TRACE(testing::Message() << (fast ? "fast approximation" : "smooth") << ", radius " << radius);
            const int side = 81, c = side / 2;
            const auto pixels = blurDot(side, radius, 1, fast);
            ASSERT_EQ(pixels.size(), size_t(side * side));
            const auto alpha = [&](int x, int y) { return channels(pixels[size_t(y * side + x)])[0]; };
            double energy[4] = {0, 0, 0, 0};
            int reach = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const auto ch = channels(pixels[size_t(y * side + x)]);
                    for (int i = 0; i < 4; ++i)
                        energy[i] += ch[i];
                    // White premultiplied has every channel equal to alpha, so red must track
                    // alpha in every blurred pixel.
                    EXPECT_EQ(ch[1], ch[0]); // white stays white
                    if (ch[0] > 0)
                        reach = std::max({reach, std::abs(x - c), std::abs(y - c)});
                }
            // Radius 16 spreads one pixel so thin that each level counts for 0.4 %.
            const double tolerance = radius > 8 ? 0.02 : 0.01;
            // The input holds 255 in each channel at one pixel, so each channel summed over the
            // image must stay near 255 wherever the blur moved it.
            for (double e : energy)
                EXPECT_NEAR(e, 255.0, 255.0 * tolerance);
            // Less than half of the dot may stay at the centre pixel, which shows the blur really
            // spread it.
            EXPECT_LT(alpha(c, c), 128);
            // Nonzero alpha must reach no farther than the radius and at least half of it; for
            // radius 4 that is 2 to 4 pixels from the centre.
            EXPECT_LE(reach, int(radius));
            EXPECT_GE(reach, int(radius / 2));
            // At every distance up to the radius, compares left with right, up with down,
            // horizontal with vertical, and one diagonal pair, allowing one level apart.
            for (int d = 1; d <= int(radius); ++d) {
                EXPECT_NEAR(alpha(c + d, c), alpha(c - d, c), 1) << d;
                EXPECT_NEAR(alpha(c, c + d), alpha(c, c - d), 1) << d;
                EXPECT_NEAR(alpha(c + d, c), alpha(c, c + d), 1) << d;
                EXPECT_NEAR(alpha(c + d, c + d), alpha(c - d, c - d), 1) << d;
            }
        }
    }
}

TEST_F(GlyvexRenderTest, VerticalAspectTwoBlursTwiceAsFarVertically)
{
    const int side = 81, c = side / 2;
    // Radius 9, vertical aspect 2, smooth blur.
    const auto pixels = blurDot(side, 9, 2, false);
    ASSERT_EQ(pixels.size(), size_t(side * side));
    // Standard deviations of the alpha along each axis.
    double sum = 0, vx = 0, vy = 0;
    int reachX = 0, reachY = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double a = channels(pixels[size_t(y * side + x)])[0];
            sum += a;
            // Second moments about the centre, weighted by alpha; dividing them by sum gives each
            // axis's variance.
            vx += a * (x - c) * (x - c);
            vy += a * (y - c) * (y - c);
            if (a > 0) {
                reachX = std::max(reachX, std::abs(x - c));
                reachY = std::max(reachY, std::abs(y - c));
            }
        }
    ASSERT_GT(sum, 0);
    // The vertical spread must be twice the horizontal, within 10 %.
    EXPECT_NEAR(std::sqrt(vy / sum) / std::sqrt(vx / sum), 2.0, 0.2);
    // Horizontally the reach stays within radius 9; vertically it must pass 9 and stay within 2 ×
    // 9 = 18.
    EXPECT_LE(reachX, 9);
    EXPECT_GT(reachY, 9);
    EXPECT_LE(reachY, 18);
}

// The blur spreads into a texture's padding and stays inside the output rectangle.
TEST_F(GlyvexRenderTest, OutputRectangleIsTheOnlyPartWritten)
{
    auto tree = templateTree(QStringLiteral("blend-over-normal"));
    ASSERT_TRUE(tree);
    Surface fg(2, 2, kForeground), bg(2, 2, kOpaque);
    ZWXRenderContext context;
    context.setKMTexture(fg.texture(), 0);
    context.setKMTexture(bg.texture(), 1);
    // The fill that pixels outside the rectangle must keep.
    const uint32_t sentinel = 0x12345678;
    GlyvexKMMultipassRender renderer;
    {
        Surface out(4, 4, sentinel);
        // The rectangle covers (1, 1) to (2, 2) of a 4×4 surface. The corners outside keep the
        // fill, and inside holds the normal-over colour (255, 120, 150, 60) from kBlendCases.
        ASSERT_TRUE(renderer.kmRenderTree(tree, out.ref, KMRect{1, 1, 2, 2}, &context, nullptr));
        EXPECT_EQ(out.at(0, 0), sentinel);
        EXPECT_EQ(out.at(3, 3), sentinel);
        EXPECT_EQ(channels(out.at(1, 1)), channels(argb(255, 120, 150, 60)));
        EXPECT_EQ(out.at(2, 2), out.at(1, 1));
    }
    {
        // Half beyond the surface: the visible quarter is written.
        Surface out(4, 4, sentinel);
        // The rectangle (3, 3, 2, 2) reaches past the 4×4 surface and only (3, 3) lies inside, yet
        // kmRenderTree still succeeds, while kmRenderTreePart refuses such a rectangle below.
        ASSERT_TRUE(renderer.kmRenderTree(tree, out.ref, KMRect{3, 3, 2, 2}, &context, nullptr));
        EXPECT_EQ(out.at(2, 2), sentinel);
        EXPECT_EQ(out.at(3, 2), sentinel);
        EXPECT_EQ(channels(out.at(3, 3)), channels(argb(255, 120, 150, 60)));
    }
}

// A part rendered alone reads every texture at the same place: its pixels equal that part of a render
// of the whole surface, and nothing else is written. A part beyond the surface is refused.
TEST_F(GlyvexRenderTest, PartRenderEqualsThatPartOfTheWholeRender)
{
    for (const char* resource : {"blend-over-normal", "blend-clipmask-combine-alpha"}) {
        SCOPED_TRACE(resource);
        auto tree = templateTree(QString::fromLatin1(resource));
        ASSERT_TRUE(tree);
        // Gradients make neighbouring pixels differ, so a part read at the wrong offset would not
        // match the whole render.
        Surface fg(7, 5, 0), bg(7, 5, 0), mask(7, 5, 0);
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 7; ++x) {
                fg.at(x, y) = argb(40 * x, 30 * x, 10 * y, 5 * x);
                bg.at(x, y) = argb(255, 20 * y, 30 * x, 100);
                mask.at(x, y) = argb(50 * y, 0, 0, 0);
            }
        ZWXRenderContext context;
        context.setKMTexture(fg.texture(), 0);
        context.setKMTexture(bg.texture(), 1);
        context.setKMTexture(mask.texture(), 2);
        context.setDoubleValue(0.7, kSlider1);
        GlyvexKMMultipassRender renderer;
        // whole is the reference; part starts filled, so unwritten pixels stay recognisable.
        Surface whole(7, 5, 0), part(7, 5, 0x12345678);
        ASSERT_TRUE(renderer.kmRenderTree(tree, whole.ref, KMRect{0, 0, 7, 5}, &context, nullptr));
        // Takes a raw tree pointer and no side bus. The rectangle covers x 2 to 5 and y 1 to 3.
        ASSERT_TRUE(renderer.kmRenderTreePart(tree.get(), part.ref, KMRect{2, 1, 4, 3}, &context));
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 7; ++x) {
                const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
                EXPECT_EQ(part.at(x, y), inside ? whole.at(x, y) : 0x12345678u) << x << ", " << y;
            }
        // x 5 plus width 4 ends at 9, beyond the width of 7, so the part is refused.
        EXPECT_FALSE(renderer.kmRenderTreePart(tree.get(), part.ref, KMRect{5, 1, 4, 3}, &context));
    }
}

TEST_F(GlyvexRenderTest, TexturesOfAnotherSizeAreStretched)
{
    auto tree = GlyvexTree::create();
    auto source = GlyvexNode::createWithName<GlyvexTextureSourceNode>(QStringLiteral("source"), tree);
    tree->addNode(source);
    ASSERT_TRUE(tree->rootInput()->connectToOutput(source->outputs().first()));
    // A red 2×2 texture with a blue bottom-right texel, drawn into an 8×8 output.
    Surface texture(2, 2, argb(255, 255, 0, 0));
    texture.at(1, 1) = argb(255, 0, 0, 255);
    Surface out(8, 8, 0);
    ZWXRenderContext context;
    context.setKMTexture(texture.texture(), 0);
    GlyvexKMMultipassRender renderer;
    ASSERT_TRUE(renderer.kmRenderTree(tree, out.ref, KMRect{0, 0, 8, 8}, &context, nullptr));
    // Each corner of the output takes the colour of the matching corner texel.
    EXPECT_EQ(out.at(0, 0), argb(255, 255, 0, 0));
    EXPECT_EQ(out.at(7, 7), argb(255, 0, 0, 255));
}

TEST_F(GlyvexRenderTest, NothingToRenderAnswersFalseAndLeavesTheSurface)
{
    const uint32_t sentinel = 0x12345678;
    Surface out(4, 4, sentinel);
    GlyvexKMMultipassRender renderer;
    ZWXRenderContext context;
    auto blend = templateTree(QStringLiteral("blend-over-normal"));
    ASSERT_TRUE(blend);
    // Each of these is refused: an empty tree with no root, a null tree, a null surface, zero
    // width, a rectangle wholly outside the 4×4 surface, and a NaN width.
    EXPECT_FALSE(renderer.kmRenderTree(GlyvexTree::create(), out.ref, KMRect{0, 0, 4, 4}, &context, nullptr));
    EXPECT_FALSE(renderer.kmRenderTree(nullptr, out.ref, KMRect{0, 0, 4, 4}, &context, nullptr));
    EXPECT_FALSE(renderer.kmRenderTree(blend, nullptr, KMRect{0, 0, 4, 4}, &context, nullptr));
    EXPECT_FALSE(renderer.kmRenderTree(blend, out.ref, KMRect{0, 0, 0, 4}, &context, nullptr));
    EXPECT_FALSE(renderer.kmRenderTree(blend, out.ref, KMRect{10, 10, 4, 4}, &context, nullptr));
    EXPECT_FALSE(renderer.kmRenderTree(blend, out.ref, KMRect{0, 0, NAN, 4}, &context, nullptr));
    // The surface must still hold its fill after all six refusals.
    EXPECT_EQ(out.at(0, 0), sentinel);
}

// A side-bus delegate that records each node's name in the order the renderer reports it. It also
// checks that every intermediate image is 3 pixels wide, the width of the render below.
class RecordingSideBus : public ZWObject, public GlyvexSideBusDelegate {
public:
    QStringList names;
    void multipassRenderDidRenderNode(const GlyvexKMMultipassRender&, const GlyvexNode& node, const GlyvexImage& result) override
    {
        names.append(node.name());
        EXPECT_EQ(result.width(), 3);
    }
};

TEST_F(GlyvexRenderTest, SideBusDelegateSeesEveryNodeUpstreamFirst)
{
    auto tree = templateTree(QStringLiteral("colorize_and_blur_for_shadow"));
    ASSERT_TRUE(tree);
    Surface in(3, 3, kForeground), out(3, 3);
    ZWXRenderContext context;
    context.setKMTexture(in.texture(), 0);
    RecordingSideBus sideBus;
    // A renderer with its own surface pool and a name; neither is checked further here.
    GlyvexKMMultipassRender renderer(std::make_shared<ZWXSurfacePool>());
    renderer.setName(QStringLiteral("(owned by: test)"));
    ASSERT_TRUE(renderer.kmRenderTree(tree, out.ref, KMRect{0, 0, 3, 3}, &context, &sideBus));
    // Source comes before the colouring node and the colouring node before the blur, so each node
    // is reported after the nodes it reads.
    EXPECT_EQ(sideBus.names, (QStringList{QStringLiteral("Source"), QStringLiteral("Shadow color"), QStringLiteral("Shadow blur")}));
}

// The shadow template: the input's shape in colour 1, blurred by slider 1.
TEST_F(GlyvexRenderTest, ShadowTemplateColoursAndBlurs)
{
    auto tree = templateTree(QStringLiteral("colorize_and_blur_for_shadow"));
    ASSERT_TRUE(tree);
    Surface in(21, 21), out(21, 21);
    // An opaque white 5×5 square at 8..12 inside a clear 21×21 image.
    for (uint32_t y = 8; y <= 12; ++y)
        for (uint32_t x = 8; x <= 12; ++x)
            in.at(x, y) = argb(255, 255, 255, 255);
    ZWXRenderContext context;
    context.setKMTexture(in.texture(), 0);
    // Radius 0 first. Colour (1, 0, 0, 0.5) premultiplied is red 0.5 at alpha 0.5, which rounds to
    // 128 at 255 levels.
    context.setDoubleValue(0, kSlider1);
    context.setRGBAValue({1, 0, 0, 0.5}, ZWXStandardParamName(512, 0));
    GlyvexKMMultipassRender renderer;
    ASSERT_TRUE(renderer.kmRenderTree(tree, out.ref, KMRect{0, 0, 21, 21}, &context, nullptr));
    EXPECT_EQ(out.at(10, 10), argb(128, 128, 0, 0));
    // (5, 10) is three pixels left of the square, so without blur it stays clear.
    EXPECT_EQ(out.at(5, 10), 0u);
    // Radius 6 reaches (5, 10) with red only and pulls the centre's alpha below the unblurred 128.
    context.setDoubleValue(6, kSlider1);
    ASSERT_TRUE(renderer.kmRenderTree(tree, out.ref, KMRect{0, 0, 21, 21}, &context, nullptr));
    EXPECT_GT(channels(out.at(5, 10))[0], 0);
    EXPECT_EQ(channels(out.at(5, 10))[2], 0); // red only
    EXPECT_LT(channels(out.at(10, 10))[0], 128);
}

// The patterns take their colours from colour 1 and colour 2 and are the same on every render.
TEST_F(GlyvexRenderTest, PatternTemplatesUseTheirColours)
{
    for (const char* name : {"Paper 3 pattern", "Plain noise template pattern"}) {
        SCOPED_TRACE(name);
        auto tree = templateTree(QString::fromLatin1(name));
        ASSERT_TRUE(tree);
        ZWXRenderContext context;
        // Colour 1 is opaque blue and colour 2 opaque red, so any mix of them has green 0 and red
        // + blue = 255.
        context.setRGBAValue({0, 0, 1, 1}, ZWXStandardParamName(512, 0));
        context.setRGBAValue({1, 0, 0, 1}, ZWXStandardParamName(512, 1));
        Surface first(48, 40), second(48, 40);
        GlyvexKMMultipassRender renderer;
        ASSERT_TRUE(renderer.kmRenderTree(tree, first.ref, KMRect{0, 0, 48, 40}, &context, nullptr));
        ASSERT_TRUE(renderer.kmRenderTree(tree, second.ref, KMRect{0, 0, 48, 40}, &context, nullptr));
        int reddish = 0;
        for (uint32_t y = 0; y < 40; ++y)
            for (uint32_t x = 0; x < 48; ++x) {
                // Two renders with the same context must match pixel for pixel.
                ASSERT_EQ(first.at(x, y), second.at(x, y));
                const auto ch = channels(first.at(x, y));
                EXPECT_EQ(ch[0], 255);
                EXPECT_EQ(ch[2], 0); // no green in a mix of blue and red
                EXPECT_NEAR(ch[1] + ch[3], 255, 1);
                reddish += ch[1] > 0;
            }
        // More than a quarter of the 1920 pixels, that is over 480, must carry some red, so colour
        // 2 really reaches the output.
        EXPECT_GT(reddish, 48 * 40 / 4);
    }
}

} // namespace
