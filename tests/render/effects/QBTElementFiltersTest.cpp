/*
 * Tests the element filter nodes (blur, scripted image effect, background shape and shadow). Each
 * filter is wired behind a content node in a tiled patch, and the tile it renders is read back.
 * FilterFixture builds the patch and evaluates one region, copying the tile into a QImage so
 * pixels can still be compared after the patch's post-render cleanup. RectPaintNode paints an
 * opaque red rectangle and records each region it is asked for. Other tests cover archive defaults
 * and round trips, pooled surfaces that come back dirty, and whether a canvas cut into 256-pixel
 * tiles gives the same pixels as a single tile.
 */
#include "FilterPatternTestSupport.h"
#include "GlyvexBufNode_GaussianBlur.h"
#include "GlyvexKMMultipassRender.h"
#include "GlyvexParameter.h"
#include "GlyvexTree.h"
#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "KMSurfaceAccessScope.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "QBTBackgroundShapeFilterNode.h"
#include "QBTBlurFilterNode.h"
#include "QBTScriptedFilterNode.h"
#include "QBTShadowFilterNode.h"
#include "TBNArrayList.h"
#include "TBNOutput.h"
#include "VivuRenderSupport.h"
#include "VivuTiledPatch.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"
#include "ZWKMSurface.h"
#include "ZWLog.h"
#include "ZWShadow.h"
#include "ZWXRenderContext.h"
#include "ZWXSurfacePool.h"

#include <QImage>
#include <QPainter>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Opaque red as a word; this is what RectPaintNode's KMRGBAMake(1, 0, 0, 1) fill reads back as.
constexpr uint32_t kRed = 0xffff0000u;

// A content node of a known region: its tiles (of the requested region's size) hold an opaque colour
// over `rect` (canvas pixels) and nothing elsewhere.
class RectPaintNode : public VivuNode {
    ZW_OBJECT(RectPaintNode, VivuNode)
public:
    explicit RectPaintNode(const QString& name = QString()) : VivuNode(name)
    {
        _setOutputs({TBNOutput::create(QStringLiteral("out"))});
    }
    // Turns tile caching off, so the tests see the regions the filter asks for at each evaluation.
    bool cachesTiles() const override { return false; }
    bool usesPatchSourcedSurfacesAsTiles() const override { return true; }
    QRectF regionOfDefinition() const override { return rect; }
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&, QVariantMap&) override
    {
        // The surface has the requested region's size and is cleared first, since pooled surfaces
        // can come back holding the pixels of their last use.
        KMSurfaceRef surface = streamPatch()->surfacePool()->surfaceWithSize(region.size());
        KMSurfaceClear(surface);
        // The painted rect is clipped to the region and moved into tile coordinates. For example,
        // rect (200, 180, 120, 120) requested at (256, 0, 256, 256) intersects to (256, 180, 64,
        // 76) and is painted at (0, 180, 64, 76).
        const QRectF part = rect.intersected(region).translated(-region.topLeft());
        if (!part.isEmpty())
            KMSurfaceClearRegionWithRGBA(surface, KMRectMake(part.x(), part.y(), part.width(), part.height()),
                                         KMRGBAMake(1, 0, 0, 1));
        // Records every region the filter asked for. The blur test expects a single request for
        // the input's whole region, not the tile.
        requested.append(region);
        return ZWVariant(ZWKMSurface::createWithKMSurface(surface, false));
    }

    QRectF rect;
    QList<QRectF> requested;
};
ZW_DEFINE_CLASS(RectPaintNode, VivuNode)

// A scripted effect standing in for a plug-in: it fills the content frame with its colour (a
// premultiplied ARGB word, archived) and notes what it was given.
class FillEffect : public QBTScriptedImageEffectBase {
    ZW_OBJECT(FillEffect, QBTScriptedImageEffectBase)
public:
    FillEffect() = default;
    ~FillEffect() override { KMPixelBufferRelease(m_drawn); }
    // Registers colour as an archived property under "test::colour". The encodeWithCoder and
    // initWithCoder overrides below write and read it.
    static void defineProperties(ZWClassInfo& info)
    {
        info.addProperty("colour", &FillEffect::colour, &FillEffect::setColour).archived("test::colour");
    }
    qint64 colour() const { return m_colour; }
    void setColour(qint64 colour) { m_colour = colour; }

    // Notes the input's size and the tile region. It then returns a new buffer the size of the
    // content frame, filled with the colour; the tests expect this drawing at the frame's place in
    // the tile. A frame narrower or shorter than one pixel returns null, and the tile stays empty.
    KMPixelBufferRef renderContentUsingJS(KMPixelBufferRef input, const QRectF& contentFrame,
                                          const QRectF& tileRegion) override
    {
        inputSize = QSize(int(KMPixelBufferGetWidth(input)), int(KMPixelBufferGetHeight(input)));
        lastTileRegion = tileRegion;
        // The previous drawing is released here and in the destructor, so a returned buffer stays
        // valid until the next call or until the effect is destroyed.
        KMPixelBufferRelease(m_drawn);
        m_drawn = nullptr;
        if (contentFrame.width() < 1 || contentFrame.height() < 1)
            return nullptr;
        // Fractional frame sizes are truncated: a 30.7 × 40.2 frame gives a 30 × 40 buffer.
        m_drawn = KMPixelBufferCreate(nullptr, uint32_t(contentFrame.width()), uint32_t(contentFrame.height()),
                                      kKMPixelFormat_RGBA8, nullptr);
        size_t rowBytes = 0, bytesPerPixel = 0;
        auto* pixels = static_cast<uint8_t*>(KMPixelBufferLockPixels(m_drawn, &rowBytes, &bytesPerPixel));
        for (int y = 0; y < int(contentFrame.height()); ++y) {
            for (int x = 0; x < int(contentFrame.width()); ++x)
                reinterpret_cast<uint32_t*>(pixels + size_t(y) * rowBytes)[x] = uint32_t(m_colour);
        }
        KMPixelBufferUnlockPixels(m_drawn);
        return m_drawn;
    }
    bool supportsCustomContentRendering() const override { return true; }
    void encodeWithCoder(ZWCoder& coder) const override
    {
        QBTScriptedImageEffectBase::encodeWithCoder(coder);
        // Properties are encoded after the base's keys.
        encodeProperties(coder, staticClassInfo());
    }
    bool initWithCoder(ZWCoder& coder) override
    {
        // The properties are decoded only if the base decode succeeds, because && short-circuits.
        // A failed base decode therefore returns false and leaves colour at its default.
        return QBTScriptedImageEffectBase::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
    }

    QSize inputSize;
    QRectF lastTileRegion;

private:
    qint64 m_colour = 0xff00ff00;
    KMPixelBufferRef m_drawn = nullptr;
};
ZW_DEFINE_CLASS_WITH_PROPERTIES(FillEffect, QBTScriptedImageEffectBase)

void registerTypes()
{
    registerFilterPatternTestTypes();
    PlinthRegisterArchiveTestTypes();
    ZWClassRegistry::shared().registerClass<RectPaintNode>();
    ZWClassRegistry::shared().registerClass<FillEffect>();
}

// A patch of the canvas size with a content node of `content` feeding the filter node. A canvas side
// above 8000 pixels cuts the canvas into tiles of 256 × 256.
template <class Filter> struct FilterFixture {
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<RectPaintNode> source;
    std::shared_ptr<Filter> filter;

    FilterFixture(const QSizeF& canvas, const QRectF& content, bool connected = true)
    {
        // Types are registered in every fixture, so each test that builds one has these classes in
        // the registry.
        registerTypes();
        // A canvas side above 8000 pixels switches the patch to 256 × 256 tiles, which
        // expectSamePixelsInTiles relies on.
        patch->setCanvasSize(canvas);
        source = ZWStreamNode::create<RectPaintNode>(QStringLiteral("content"));
        source->rect = content;
        filter = ZWStreamNode::create<Filter>(QStringLiteral("filter"));
        patch->addNode(source);
        patch->addNode(filter);
        // With connected false, the filter's first input stays unlinked; the no-input tests use
        // this.
        if (connected)
            filter->inputs().first()->connectToOutput(source->outputs().first());
    }

    // The tile of the region (its pixels, copied) with the context it was evaluated with.
    std::shared_ptr<QImage> evaluate(const QRectF& region, QVariantMap* contextOut = nullptr)
    {
        // Surface access is held across the evaluation and the pixel copy below.
        KMSurfaceAccessScope access;
        EXPECT_TRUE(access.granted());
        // The requested tile region goes into the context. The blur test checks that the caller
        // gets the same value back.
        QVariantMap context{{kVivuPatchCtxKey_RequestedTileRegion, region}};
        // Evaluates output 0 of the filter; the tile is the first object in the returned list.
        TBNArrayListRef list = patch->evaluateNode(filter, 0, context);
        const QVariant tile = TBNArrayListFirstObject(list);
        // The image size truncates the region to whole pixels. Where there is no tile, every pixel
        // gets tilePixel's fixed marker word.
        auto image = std::make_shared<QImage>(int(region.width()), int(region.height()), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x)
                image->setPixel(x, y, tilePixel(tile, x, y));
        }
        // Pixels are copied out before the list is released and the patch cleans up after the
        // render, so the image stays readable afterwards.
        TBNArrayListRelease(list);
        patch->cleanupAfterEvalRender();
        if (contextOut)
            *contextOut = context;
        return image;
    }
};

uint32_t px(const std::shared_ptr<QImage>& image, int x, int y)
{
    return image->pixel(x, y);
}

// Expects the tiles of a multi-tile canvas to hold the same pixels, at the same canvas places, as one
// tile of a small canvas with the same content.
template <class Filter>
void expectSamePixelsInTiles(const QRectF& content, const std::function<void(Filter&)>& setUp,
                             const QList<QRectF>& tiles)
{
    // Uses the same content on a 600 × 600 canvas, which is a single tile, and on an 8200 × 600
    // canvas, which the fixture cuts into 256 × 256 tiles. Each listed tile of the cut canvas is
    // compared with the same canvas place in the whole render.
    FilterFixture<Filter> single(QSizeF(600, 600), content);
    FilterFixture<Filter> cut(QSizeF(8200, 600), content);
    setUp(*single.filter);
    setUp(*cut.filter);
    ASSERT_EQ(cut.patch->tileSize(), QSizeF(256, 256));
    const auto whole = single.evaluate(QRectF(0, 0, 600, 600));
    for (const QRectF& tile : tiles) {
        const auto part = cut.evaluate(tile);
        int differing = 0;
        for (int y = 0; y < int(tile.height()); ++y) {
            for (int x = 0; x < int(tile.width()); ++x) {
                if (px(part, x, y) != px(whole, int(tile.x()) + x, int(tile.y()) + y)) {
                    // Only the first five differing pixels are reported, while the count covers
                    // all of them.
                    if (differing < 5)
                        ADD_FAILURE() << x << "," << y << " " << std::hex << px(part, x, y) << " vs "
                                      << px(whole, int(tile.x()) + x, int(tile.y()) + y);
                    ++differing;
                }
            }
        }
        EXPECT_EQ(differing, 0) << "tile at " << tile.x() << ", " << tile.y();
    }
}

// Content (200, 180, 120, 120) spans x 200..320 and y 180..300. These tiles hold its top left
// part, the part across x = 256, and the part across y = 256.
const QList<QRectF> kTilesAroundContent = {QRectF(0, 0, 256, 256), QRectF(256, 0, 256, 256),
                                            QRectF(256, 256, 256, 256)};

} // namespace

// --- blur

TEST(QBTBlurFilterNode, SettingsOfTheBlurFollowItsSizeAndTheInputsShape)
{
    struct Case {
        double size;
        QRectF input;
        bool fast;
        float aspect;
    };
    // Size 150 turns the fast approximation on and size 100 does not. The vertical aspect is the
    // input's width over its height: 200/100 = 2 and 100/200 = 0.5.
    for (const Case& c : {Case{150, QRectF(0, 0, 200, 100), true, 2.0f}, Case{100, QRectF(0, 0, 200, 100), false, 2.0f},
                          Case{100, QRectF(0, 0, 100, 200), false, 0.5f}}) {
        FilterFixture<QBTBlurFilterNode> f(QSizeF(400, 400), c.input);
        f.filter->setBlurSize(c.size);
        f.evaluate(QRectF(0, 0, 400, 400));
        ASSERT_TRUE(f.filter->renderTree());
        // The blur is the render tree's second node. value(1) gives null if the tree has fewer
        // nodes, and ASSERT_TRUE then stops the test.
        auto blur = std::dynamic_pointer_cast<GlyvexBufNode_GaussianBlur>(f.filter->renderTree()->allNodes().value(1));
        ASSERT_TRUE(blur);
        EXPECT_EQ(blur->parameterNamed(QStringLiteral("Fast approximation"))->boolValue(), c.fast) << c.size;
        EXPECT_FLOAT_EQ(blur->parameterNamed(QStringLiteral("Vertical aspect"))->floatValue(), c.aspect);
    }
}

TEST(QBTBlurFilterNode, BlursTheWholeInputIntoItsRegionAndLeavesTheCallersTileRegion)
{
    FilterFixture<QBTBlurFilterNode> f(QSizeF(400, 400), QRectF(0, 0, 200, 100));
    f.filter->setBlurSize(6);
    QVariantMap context;
    const QRectF tile(0, 0, 400, 400);
    const auto image = f.evaluate(tile, &context);
    // The node may read its own region through the context, but the caller must see its tile
    // region unchanged afterwards.
    EXPECT_EQ(context.value(kVivuPatchCtxKey_RequestedTileRegion).toRectF(), tile);
    // The content node is asked once, for its whole 200 × 100 region of definition, not for the
    // 400 × 400 tile.
    ASSERT_EQ(f.source->requested, QList<QRectF>{QRectF(0, 0, 200, 100)});
    EXPECT_EQ(px(image, 100, 50), kRed);               // the inside stays red
    EXPECT_LT(qAlpha(px(image, 199, 50)), 0xff);       // the edge fades
    EXPECT_GT(qAlpha(px(image, 199, 50)), 0);
    EXPECT_EQ(px(image, 201, 50), 0u);                 // nothing beyond the input's region
    EXPECT_EQ(px(image, 300, 300), 0u);
}

TEST(QBTBlurFilterNode, ArchiveKeepsTheSizeAndAMissingSizeReadsZero)
{
    registerTypes();
    auto node = ZWStreamNode::create<QBTBlurFilterNode>(QStringLiteral("_blur"));
    // A new node's blur size is 10.
    EXPECT_EQ(node->blurSize(), 10.0);
    node->setBlurSize(33);
    EXPECT_EQ(PlinthRoundTrip<QBTBlurFilterNode>(node)->blurSize(), 33.0);
    EXPECT_EQ(std::dynamic_pointer_cast<QBTBlurFilterNode>(node->copyObject())->blurSize(), 33.0);

    QVariantMap encoded = PlinthMemoryCoder::archive(node);
    // Without this key, decoding gives 0 rather than the new-node default of 10.
    encoded.remove(QStringLiteral("QBT::blurSize"));
    auto decoded = std::dynamic_pointer_cast<QBTBlurFilterNode>(PlinthMemoryCoder::unarchive(encoded));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->blurSize(), 0.0);
}

// --- scripted image effect

TEST(QBTScriptedFilterNode, TheEffectsDrawingLandsAtTheContentFrame)
{
    FilterFixture<QBTScriptedFilterNode> f(QSizeF(200, 100), QRectF(0, 0, 200, 100));
    auto effect = std::make_shared<FillEffect>();
    f.filter->setScriptedImageEffect(effect);

    // No content frame: the drawing has no place, the tile stays empty.
    auto image = f.evaluate(QRectF(0, 0, 200, 100));
    EXPECT_EQ(px(image, 0, 0), 0u);
    EXPECT_EQ(px(image, 100, 50), 0u);
    // Even without a frame, the effect is called with the whole 200 × 100 input.
    EXPECT_EQ(effect->inputSize, QSize(200, 100));

    // Frame (10, 20, 30, 40) covers pixels x 10..39 and y 20..59. setNeedsRender makes the next
    // evaluation render again after the change.
    f.filter->setContentFrame(QRectF(10, 20, 30, 40));
    f.filter->setNeedsRender();
    image = f.evaluate(QRectF(0, 0, 200, 100));
    EXPECT_EQ(px(image, 10, 20), 0xff00ff00u);
    EXPECT_EQ(px(image, 39, 59), 0xff00ff00u);
    // One pixel right of the frame and one pixel left of it, both bare.
    EXPECT_EQ(px(image, 40, 20), 0u);
    EXPECT_EQ(px(image, 9, 20), 0u);
    EXPECT_EQ(effect->lastTileRegion, QRectF(0, 0, 200, 100));
}

namespace {
// A scripted node whose read-back of its input fails.
class FailingReadBackNode : public QBTScriptedFilterNode {
    ZW_OBJECT(FailingReadBackNode, QBTScriptedFilterNode)
public:
    using QBTScriptedFilterNode::QBTScriptedFilterNode;

protected:
    bool readBackTexture(KMTextureRef, KMPixelBufferRef, KMError* error) const override
    {
        // Code 7 is the number that the expected log line checks for.
        error->code = 7;
        return false;
    }
};
} // namespace
ZW_DEFINE_CLASS(FailingReadBackNode, QBTScriptedFilterNode)

TEST(QBTScriptedFilterNode, AnInputThatCannotBeReadGivesAnEmptyTile)
{
    FilterFixture<FailingReadBackNode> f(QSizeF(64, 64), QRectF(0, 0, 64, 64));
    auto effect = std::make_shared<FillEffect>();
    f.filter->setScriptedImageEffect(effect);
    f.filter->setContentFrame(QRectF(0, 0, 64, 64));
    // Captures the log during evaluation so the read-back failure message can be found.
    ZWLogCapture log;
    const auto image = f.evaluate(QRectF(0, 0, 64, 64));
    EXPECT_EQ(px(image, 10, 10), 0u);
    EXPECT_EQ(effect->inputSize, QSize()); // the effect was not asked
    EXPECT_TRUE(log.contains(QStringLiteral("could not copy texture to pixbuf: 7 / ")));
}

TEST(QBTScriptedFilterNode, ArchiveAlwaysNamesTheEffect)
{
    registerTypes();
    auto node = ZWStreamNode::create<QBTScriptedFilterNode>(QStringLiteral("imagefx"));
    // The effect key is written even when no effect has been set.
    EXPECT_TRUE(PlinthArchive(node).contains("QBT::scriptedImageEffect"));

    auto effect = std::make_shared<FillEffect>();
    effect->setColour(0xff0000ff);
    node->setScriptedImageEffect(effect);
    node->setContentFrame(QRectF(1, 2, 3, 4));
    auto decoded = PlinthRoundTrip<QBTScriptedFilterNode>(node);
    ASSERT_TRUE(decoded);
    auto decodedEffect = std::dynamic_pointer_cast<FillEffect>(decoded->scriptedImageEffect());
    ASSERT_TRUE(decodedEffect);
    EXPECT_EQ(decodedEffect->colour(), 0xff0000ff);
    EXPECT_EQ(decoded->contentFrame(), QRectF()); // the element sets it again at layout
}

// --- background shape

namespace {
struct PixelsPerPoint {
    // The current provider is saved by this member initializer, which runs before the constructor
    // body replaces it. The destructor restores it, so later tests see the original.
    QBTBackgroundShapeFilterNode::PixelsPerPointProvider saved = QBTBackgroundShapeFilterNode::pixelsPerPointProvider();
    explicit PixelsPerPoint(double value)
    {
        QBTBackgroundShapeFilterNode::setPixelsPerPointProvider([value] { return value; });
    }
    ~PixelsPerPoint() { QBTBackgroundShapeFilterNode::setPixelsPerPointProvider(saved); }
};
} // namespace

TEST(QBTBackgroundShapeFilterNode, DrawsTheShapeUnderTheContentAtTheFrame)
{
    const PixelsPerPoint ppp(2.0);
    struct Case {
        const char* what;
        double padding;
        bool transparentContent;
        QList<std::pair<QPoint, uint32_t>> samples;
    };
    // 0x80000080 is blue at half alpha as a premultiplied word, matching the sRGB (0, 0, 1, 0.5)
    // colour set below.
    const uint32_t halfBlue = 0x80000080u;
    // Frame (10, 20, 100, 50) covers x 10..109 and y 20..69. Four points of padding at 2 px/pt add
    // 8 pixels on each side, giving x 2..117 and y 12..77. The content at (35, 35) stays red
    // unless it is marked transparent, in which case the shape shows there.
    const QList<Case> cases = {
        {"no padding", 0, false,
         {{{10, 20}, halfBlue}, {{109, 69}, halfBlue}, {{35, 35}, kRed}, {{9, 20}, 0}, {{110, 20}, 0}, {{10, 70}, 0}}},
        {"4 pt padding", 4, false, {{{2, 12}, halfBlue}, {{117, 77}, halfBlue}, {{1, 12}, 0}, {{118, 12}, 0}, {{35, 35}, kRed}}},
        {"transparent content", 0, true, {{{35, 35}, halfBlue}, {{10, 20}, halfBlue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FilterFixture<QBTBackgroundShapeFilterNode> f(QSizeF(200, 100), QRectF(30, 30, 20, 20));
        f.filter->setContentFrame(QRectF(10, 20, 100, 50));
        f.filter->setBackgroundColor(ZWColor::colorWithRGBA_sRGB(0, 0, 1, 0.5));
        f.filter->setPaddingSize(c.padding);
        f.filter->setContentIsTransparent(c.transparentContent);
        const auto image = f.evaluate(QRectF(0, 0, 200, 100));
        for (const auto& [point, expected] : c.samples)
            EXPECT_TRUE(nearARGB(px(image, point.x(), point.y()), expected))
                << point.x() << "," << point.y() << ": " << describeARGB(px(image, point.x(), point.y())).toStdString();
        // The region of definition is the content's region grown by twice the padding on each
        // side; with 4 pt that is 8 pixels, giving (22, 22, 36, 36).
        EXPECT_EQ(f.filter->regionOfDefinition(), QRectF(30, 30, 20, 20).adjusted(-2 * c.padding, -2 * c.padding,
                                                                                   2 * c.padding, 2 * c.padding));
    }
}

TEST(QBTBackgroundShapeFilterNode, ANewNodeShowsTheContentOnly)
{
    // With no background colour set, only the content shows and everything around it stays
    // transparent.
    FilterFixture<QBTBackgroundShapeFilterNode> f(QSizeF(200, 100), QRectF(30, 30, 20, 20));
    f.filter->setContentFrame(QRectF(0, 0, 200, 100));
    const auto image = f.evaluate(QRectF(0, 0, 200, 100));
    EXPECT_EQ(px(image, 35, 35), kRed);
    EXPECT_EQ(px(image, 5, 5), 0u);

    // Without an input: nothing to show.
    FilterFixture<QBTBackgroundShapeFilterNode> alone(QSizeF(200, 100), QRectF(30, 30, 20, 20), false);
    alone.filter->setContentFrame(QRectF(0, 0, 200, 100));
    EXPECT_EQ(px(alone.evaluate(QRectF(0, 0, 200, 100)), 35, 35), 0u);
}

TEST(QBTBackgroundShapeFilterNode, RoundedCornersFollowTheRadiusAndItsUnit)
{
    const PixelsPerPoint ppp(2.0);
    struct Case {
        const char* what;
        double radius;
        bool points;
        QList<std::pair<QPoint, bool>> covered;
    };
    // A 100 × 40 background at (10, 10).
    const QList<Case> cases = {
        {"square", 0, true, {{{10, 10}, true}, {{12, 12}, true}}},
        {"half the height: a pill of radius 20", 0.5, false,
         {{{10, 10}, false}, {{14, 14}, false}, {{11, 30}, true}, {{60, 10}, true}, {{109, 49}, false}}},
        {"5 pt at 2 px/pt: radius 10", 5, true, {{{11, 11}, false}, {{14, 14}, true}, {{10, 25}, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FilterFixture<QBTBackgroundShapeFilterNode> f(QSizeF(200, 100), QRectF(), false);
        f.filter->setContentFrame(QRectF(10, 10, 100, 40));
        f.filter->setBackgroundColor(ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1));
        f.filter->setCornerRadius(c.radius);
        f.filter->setCornerRadiusUnitIsPoints(c.points);
        const auto image = f.evaluate(QRectF(0, 0, 200, 100));
        for (const auto& [point, covered] : c.covered) {
            const int alpha = qAlpha(px(image, point.x(), point.y()));
            // Alpha above 200 counts as covered and below 50 as bare. An antialiased value in
            // between fails one of the two checks, so samples must sit clear of the edge.
            EXPECT_EQ(alpha > 200, covered) << point.x() << "," << point.y() << " alpha " << alpha;
            EXPECT_EQ(alpha < 50, !covered) << point.x() << "," << point.y() << " alpha " << alpha;
        }
    }
}

TEST(QBTBackgroundShapeFilterNode, ArchiveAndCopy)
{
    registerTypes();
    auto node = ZWStreamNode::create<QBTBackgroundShapeFilterNode>(QStringLiteral("_background"));
    // A new node measures its corner radius in points and treats its content as opaque.
    EXPECT_TRUE(node->cornerRadiusUnitIsPoints());
    EXPECT_FALSE(node->contentIsTransparent());
    node->setCornerRadius(0.25);
    node->setCornerRadiusUnitIsPoints(false);
    node->setPaddingSize(3);
    node->setBackgroundColor(ZWColor::colorWithRGBA_sRGB(1, 0.5, 0, 1));
    node->setContentFrame(QRectF(1.5, 2, 30, 40));
    node->setContentIsTransparent(true);

    const QVariantMap encoded = PlinthMemoryCoder::archive(node);
    // The frame is archived as a string made by ZWStringFromRect.
    EXPECT_EQ(encoded.value(QStringLiteral("QBT::contentFrame")).toString(), ZWStringFromRect(QRectF(1.5, 2, 30, 40)));
    for (const auto& other : {PlinthRoundTrip<QBTBackgroundShapeFilterNode>(node),
                              std::dynamic_pointer_cast<QBTBackgroundShapeFilterNode>(node->copyObject())}) {
        ASSERT_TRUE(other);
        EXPECT_EQ(other->cornerRadius(), 0.25);
        EXPECT_FALSE(other->cornerRadiusUnitIsPoints());
        EXPECT_EQ(other->paddingSize(), 3.0);
        EXPECT_EQ(other->backgroundColor().rgba_sRGB(), (std::array<double, 4>{1, 0.5, 0, 1}));
        EXPECT_EQ(other->contentFrame(), QRectF(1.5, 2, 30, 40));
        EXPECT_FALSE(other->contentIsTransparent()); // the element sets it again at layout
    }

    // Older archives: no frame, no unit, no colour.
    QVariantMap old = encoded;
    old.remove(QStringLiteral("QBT::contentFrame"));
    old.remove(QStringLiteral("QBT::cornerRadiusIsPts"));
    old.remove(QStringLiteral("QBT::backgroundColor"));
    auto decoded = std::dynamic_pointer_cast<QBTBackgroundShapeFilterNode>(PlinthMemoryCoder::unarchive(old));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->contentFrame(), QRectF());
    // Without the unit key, the radius unit reads as not points, unlike a new node's default of
    // points.
    EXPECT_FALSE(decoded->cornerRadiusUnitIsPoints());
    EXPECT_FALSE(decoded->backgroundColor().isValid());
}

// --- shadow

namespace {
// A shadow node that notes what its effect renders with.
class RecordingShadowNode : public QBTShadowFilterNode {
    ZW_OBJECT(RecordingShadowNode, QBTShadowFilterNode)
public:
    using QBTShadowFilterNode::QBTShadowFilterNode;
    // Records the padded size and the first slider value of each tree render, then renders as the
    // base does.
    void renderTreeInto(KMSurfaceRef surface, const QSizeF& size, const ZWXRenderContext& context) override
    {
        paddedSizes.append(size);
        sliders.append(context.doubleValueForParameterNamed(ZWXStandardParamName(kZWXStandardParamKind_Slider, 0)));
        QBTShadowFilterNode::renderTreeInto(surface, size, context);
    }
    QList<QSizeF> paddedSizes;
    QList<double> sliders;
};
} // namespace
ZW_DEFINE_CLASS(RecordingShadowNode, QBTShadowFilterNode)

TEST(QBTShadowFilterNode, ShadowOfTheTileBlurredAndOffsetUnderTheInput)
{
    FilterFixture<RecordingShadowNode> f(QSizeF(64, 64), QRectF(20, 20, 10, 10));
    EXPECT_FALSE(f.filter->renderTree()); // made on the first render
    f.filter->setShadow(ZWShadow::create(ZWColor::colorWithRGBA_sRGB(0, 0, 0, 1), QSizeF(0, 3), 4.2));
    const auto image = f.evaluate(QRectF(0, 0, 64, 64));
    ASSERT_TRUE(f.filter->renderTree());
    // A radius of 4.2 gives a reach of 5 pixels: the slider reads 5, and 64 + 2 × 5 = 74 on each
    // side.
    EXPECT_EQ(f.filter->paddedSizes, QList<QSizeF>{QSizeF(74, 74)});
    EXPECT_EQ(f.filter->sliders, QList<double>{5.0});
    EXPECT_EQ(px(image, 25, 25), kRed);               // the input over its shadow
    EXPECT_GT(qAlpha(px(image, 25, 31)), 0x80);        // the shadow, 3 pixels lower
    EXPECT_EQ(qRed(px(image, 25, 31)), 0);
    EXPECT_EQ(px(image, 25, 16), 0u);                  // above it, only the blur reaches: 3 down, 5 out
    EXPECT_GT(qAlpha(px(image, 25, 36)), 0);           // the blur reaches 5 pixels further
    EXPECT_EQ(px(image, 25, 40), 0u);
}

TEST(QBTShadowFilterNode, NoShadowOrAnInvisibleColourShowsTheInputAlone)
{
    // No shadow, a fully transparent colour, and a colour of alpha 0.001 all skip the tree render.
    for (const ZWShadowPtr& shadow : {ZWShadowPtr(), ZWShadow::create(ZWColor::colorWithRGBA_sRGB(0, 0, 0, 0), QSizeF(0, 3), 4),
                                      ZWShadow::create(ZWColor::colorWithRGBA_sRGB(0, 0, 0, 0.001), QSizeF(0, 3), 4)}) {
        FilterFixture<QBTShadowFilterNode> f(QSizeF(64, 64), QRectF(20, 20, 10, 10));
        f.filter->setShadow(shadow);
        const auto image = f.evaluate(QRectF(0, 0, 64, 64));
        EXPECT_EQ(f.filter->treeRenderCount(), 0);
        EXPECT_EQ(px(image, 25, 25), kRed);
        EXPECT_EQ(px(image, 25, 31), 0u);
    }
}

// Surfaces come back from the pool with the pixels of their last use; the shadow's output, its framed
// input and its blurred shadow are then filled anew, and a changed input is blurred again. Each render
// is compared with the same render in a new patch (nothing kept, nothing pooled).
TEST(QBTShadowFilterNode, PooledSurfacesAndAChangedInputGiveTheRenderOfANewNode)
{
    // The reference render is made in a new fixture, with its own patch and pool.
    const auto freshRender = [](const QRectF& content, const ZWShadowPtr& shadow) {
        FilterFixture<QBTShadowFilterNode> fresh(QSizeF(64, 64), content);
        fresh.filter->setShadow(shadow);
        return fresh.evaluate(QRectF(0, 0, 64, 64));
    };
    const QRectF first(20, 20, 10, 10), moved(30, 12, 14, 8);
    // Offsets inside the blur cover the output with the shadow; one beyond it leaves the output cleared.
    for (const QSizeF& offset : {QSizeF(0, 3), QSizeF(9, -7)}) {
        SCOPED_TRACE(offset.width());
        const auto shadow = ZWShadow::create(ZWColor::colorWithRGBA_sRGB(0, 0.2, 0, 0.8), offset, 4);
        FilterFixture<QBTShadowFilterNode> f(QSizeF(64, 64), first);
        f.filter->setShadow(shadow);
        {
            KMSurfaceAccessScope access;
            const auto pool = f.patch->surfacePool();
            QList<KMSurfaceRef> dirty;
            // 64 matches the output tile. 72 is the padded size for radius 4 (64 + 2 × 4), needed
            // twice: once for the framed input and once for its blur. Each surface is filled with
            // opaque blue and returned dirty.
            for (const QSizeF& size : {QSizeF(64, 64), QSizeF(72, 72), QSizeF(72, 72)}) {
                dirty.append(pool->surfaceWithSize(size));
                KMSurfaceClearRegionWithRGBA(dirty.last(), KMRectMake(0, 0, size.width(), size.height()),
                                             KMRGBAMake(0, 0, 1, 1));
            }
            for (KMSurfaceRef surface : dirty)
                pool->returnSurfaceToPool(surface);
        }
        // QImage equality compares every pixel, so any blue left over from the pool fails this
        // check.
        EXPECT_TRUE(*f.evaluate(QRectF(0, 0, 64, 64)) == *freshRender(first, shadow));
        EXPECT_EQ(f.filter->treeRenderCount(), 1);

        // Both nodes are marked for a new render after the content moves. The tree render count
        // reaching 2 shows the shadow was blurred again.
        f.source->rect = moved;
        f.source->setNeedsRender();
        f.filter->setNeedsRender();
        EXPECT_TRUE(*f.evaluate(QRectF(0, 0, 64, 64)) == *freshRender(moved, shadow));
        EXPECT_EQ(f.filter->treeRenderCount(), 2);
    }
}

// The tile is the input drawn over the shadow: the shadow's effect rendered over the framed input,
// placed at the shadow's offset. The expected tile is composed here from the effect's own render with
// Qt's painter; shadows that cover the tile and shadows that leave part of it bare alike.
TEST(QBTShadowFilterNode, TileIsTheInputOverTheOffsetShadow)
{
    const QSizeF canvas(64, 48);
    const QRectF content(20, 14, 12, 10);
    const double radius = 4;
    const std::array<double, 4> colour{0.1, 0.2, 0.6, 0.7};
    registerTypes();
    // The shadow effect's tree is rendered directly here to build the expected shadow.
    const auto tree = GlyvexTree::treeFromTemplateResource(QStringLiteral("colorize_and_blur_for_shadow"));
    ASSERT_TRUE(tree);
    for (const QSizeF& offset : {QSizeF(0, 3), QSizeF(-2, 1), QSizeF(9, -7)}) {
        SCOPED_TRACE(testing::Message() << "offset " << offset.width() << ", " << offset.height());
        FilterFixture<QBTShadowFilterNode> f(canvas, content);
        f.filter->setShadow(ZWShadow::create(ZWColor::colorWithRGBA_sRGB(colour[0], colour[1], colour[2], colour[3]),
                                             offset, radius));
        const auto tile = f.evaluate(QRectF(QPointF(0, 0), canvas));

        // The effect over the input framed by the blur's reach, and the two composed by the painter.
        const QSizeF padded(canvas.width() + 2 * radius, canvas.height() + 2 * radius);
        QImage shadow(padded.toSize(), QImage::Format_ARGB32_Premultiplied);
        {
            KMSurfaceAccessScope access;
            const auto pool = std::make_shared<ZWXSurfacePool>();
            KMSurfaceRef framed = pool->surfaceWithSize(padded), blurred = pool->surfaceWithSize(padded);
            KMSurfaceClear(framed);
            // The input is drawn red at its canvas place, shifted by the radius into the padded
            // frame.
            KMSurfaceClearRegionWithRGBA(framed, KMRectMake(content.x() + radius, content.y() + radius, content.width(),
                                                            content.height()),
                                         KMRGBAMake(1, 0, 0, 1));
            ZWXRenderContext context;
            context.setKMTexture(KMSurfaceGetTexture(framed), 0);
            // Slider 0 carries the blur radius and colour 0 carries the shadow colour.
            context.setDoubleValue(radius, ZWXStandardParamName(kZWXStandardParamKind_Slider, 0));
            context.setRGBAValue(colour, ZWXStandardParamName(kZWXStandardParamKind_Color, 0));
            GlyvexKMMultipassRender renderer(pool);
            ASSERT_TRUE(renderer.kmRenderTree(tree, blurred, KMRectMake(0, 0, padded.width(), padded.height()), &context));
            size_t rowBytes = 0;
            const uint8_t* pixels = KMSurfaceGetPixels(blurred, &rowBytes);
            for (int y = 0; y < shadow.height(); ++y)
                std::memcpy(shadow.scanLine(y), pixels + size_t(y) * rowBytes, size_t(shadow.width()) * 4);
            pool->returnSurfaceToPool(framed);
            pool->returnSurfaceToPool(blurred);
        }
        QImage expected(canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            // The shadow is drawn in Source mode so its pixels replace the transparent fill,
            // placed at the offset minus the radius to undo the padding. The red content then goes
            // over it in SourceOver mode.
            painter.drawImage(QPointF(offset.width() - radius, offset.height() - radius), shadow);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.fillRect(content, QColor(255, 0, 0));
        }
        int differing = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if (px(tile, x, y) != expected.pixel(x, y) && differing++ < 5)
                    ADD_FAILURE() << x << "," << y << " " << std::hex << px(tile, x, y) << " vs " << expected.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// --- all filters

TEST(QBTElementFilters, WithoutAnInputTheTileIsCleared)
{
    // Fixtures built with connected false leave every filter without an input; each tile must have
    // no nonzero pixel.
    FilterFixture<QBTBlurFilterNode> blur(QSizeF(64, 64), QRectF(0, 0, 64, 64), false);
    FilterFixture<QBTScriptedFilterNode> scripted(QSizeF(64, 64), QRectF(0, 0, 64, 64), false);
    FilterFixture<QBTShadowFilterNode> shadow(QSizeF(64, 64), QRectF(0, 0, 64, 64), false);
    shadow.filter->setShadow(ZWShadow::create(ZWColor::colorWithRGBA_sRGB(0, 0, 0, 1), QSizeF(2, 2), 3));
    scripted.filter->setScriptedImageEffect(std::make_shared<FillEffect>());
    scripted.filter->setContentFrame(QRectF(0, 0, 64, 64));
    for (const auto& image : {blur.evaluate(QRectF(0, 0, 64, 64)), scripted.evaluate(QRectF(0, 0, 64, 64)),
                              shadow.evaluate(QRectF(0, 0, 64, 64))}) {
        int set = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                set += px(image, x, y) != 0;
        EXPECT_EQ(set, 0);
    }
}

TEST(QBTElementFilters, ATileOfACanvasCutIntoTilesShowsWhatOneTileShows)
{
    // The content straddles the tiles' borders at x = 256 and y = 256.
    const QRectF content(200, 180, 120, 120);
    expectSamePixelsInTiles<QBTBlurFilterNode>(content, [](QBTBlurFilterNode& n) { n.setBlurSize(8); },
                                               kTilesAroundContent);
    expectSamePixelsInTiles<QBTScriptedFilterNode>(
        content,
        [](QBTScriptedFilterNode& n) {
            n.setScriptedImageEffect(std::make_shared<FillEffect>());
            // The frame spans y 240..270, across the tile border at y = 256.
            n.setContentFrame(QRectF(240, 240, 40, 30));
        },
        kTilesAroundContent);
    // Pixels per point stay fixed at 2 for the background shape's padding until the test ends.
    const PixelsPerPoint ppp(2.0);
    expectSamePixelsInTiles<QBTBackgroundShapeFilterNode>(
        content,
        [](QBTBackgroundShapeFilterNode& n) {
            n.setContentFrame(QRectF(190, 170, 140, 140));
            n.setPaddingSize(3);
            n.setCornerRadius(12);
            n.setBackgroundColor(ZWColor::colorWithRGBA_sRGB(0, 0, 1, 0.5));
        },
        kTilesAroundContent);
}
