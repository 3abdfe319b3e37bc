/*
 * Tests the canvas patch and the script, picture and shape layers that draw into it through the
 * CPU (Cairo) path. CanvasScene builds a screen tiled patch and a canvas patch that share one
 * script container and one surface pool, and adds the canvas's content node to the screen. Tests
 * then add layers to the canvas and either render a tile through the screen or redraw the content
 * node's bitmap from a cleared state. They read pixels back with bitmapPixel. The checks cover
 * sizes, archiving, opacity, transforms, clip inheritance, script parameters and errors, hit
 * testing and coverage.
 */
#include "KMPixelBuffer.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "RenderTestDoubles.h"
#include "VivuBitmapLayer.h"
#include "VivuCanvasBasedContentNode.h"
#include "VivuCanvasPatch.h"
#include "VivuCanvasPatchContainerNode.h"
#include "VivuCanvasScriptLayer.h"
#include "VivuCanvasScriptableNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuNodeSet.h"
#include "VivuRenderTypes.h"
#include "VivuScriptParameter.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "RenderTestSupport.h"
#include "VivuTiledPatch.h"
#include "VivuTorvixCompNode.h"
#include "ZWCairoBitmap.h"
#include "ZWJSContainer.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWNotificationToken.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Fills the 50 × 50 square from (10, 10) to (60, 60) in red; tests sample inside it at (20, 20)
// and outside it at points such as (70, 20) and (20, 5).
const QString kRedSquareScript = QStringLiteral("function generateInCanvas(canvas) {\n"
                                                "  var ctx = canvas.getContext('2d');\n"
                                                "  ctx.fillStyle = 'red';\n"
                                                "  ctx.fillRect(10, 10, 50, 50);\n"
                                                "}\n");

// Copies one 32-bit word straight out of the bitmap's pixel buffer and returns it as stored; tests
// compare it with constants such as 0xffff0000 for opaque red.
uint32_t bitmapPixel(ZWCairoBitmap& bitmap, int x, int y)
{
    bitmap.willModifyFrameBuffer();
    KMPixelBufferRef buffer = bitmap.kmPixelBuffer();
    size_t rowBytes = 0, bytesPerPixel = 0;
    const auto* base = static_cast<const uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, &bytesPerPixel));
    uint32_t word = 0;
    // The byte offset is y × rowBytes + 4 × x; with 2560-byte rows, pixel (3, 2) starts at byte
    // 5132.
    std::memcpy(&word, base + size_t(y) * rowBytes + 4 * size_t(x), 4);
    // Each lock is paired with an unlock before the copied word is returned.
    KMPixelBufferUnlockPixels(buffer);
    return word;
}

// A canvas element's pieces: a screen patch holding the canvas patch's content node, both patches in one
// script container.
struct CanvasScene {
    // Members are initialised in declaration order, so the container exists before both patches
    // and the screen exists before the canvas takes its surface pool; reordering these
    // declarations would pass null pointers on.
    std::shared_ptr<ZWJSContainer> container = std::make_shared<ZWJSContainer>(QStringLiteral("screen"));
    std::shared_ptr<VivuTiledPatch> screen = std::make_shared<VivuTiledPatch>(nullptr, container);
    // The canvas borrows surfaces from the screen's pool, so the canvas and the screen draw from
    // one pool.
    std::shared_ptr<VivuCanvasPatch> canvas = std::make_shared<VivuCanvasPatch>(screen->surfacePool(), container);
    std::shared_ptr<VivuCanvasPatchContainerNode> content = canvas->containerNode();

    CanvasScene()
    {
        VivuRenderRegisterTypes();
        // The content node joins the screen patch, so tiles rendered through the screen reach the
        // canvas drawing.
        screen->addNode(content);
        // Runs after the node is placed; tests later read script globals through interpreter(),
        // which is the canvas's interpreter.
        canvas->_recreateJSSandbox();
    }

    std::shared_ptr<VivuCanvasScriptLayer> addScriptLayer(const QString& script, const QString& name = QStringLiteral("script"))
    {
        auto layer = VivuLayer::create<VivuCanvasScriptLayer>(name);
        canvas->addLayer(layer);
        layer->setLayerScript(script);
        return layer;
    }

    // The canvas drawn again from nothing.
    std::shared_ptr<ZWCairoBitmap> draw()
    {
        // Makes sure a backing bitmap exists at the current size and clears it before rendering,
        // so each call shows only what the current layers draw and nothing left over from an
        // earlier draw.
        content->recreateBackingBitmapIfNeeded();
        content->bitmap()->clear();
        content->renderInCairoBitmap(content->bitmap());
        // The returned bitmap is the node's own, so a later draw() may overwrite what an earlier
        // call returned.
        return content->bitmap();
    }

    ZWJSInterpreter* interpreter() const { return canvas->jsInterpreter(); }
};

// A layer whose only node records the clipping layers it is drawn with on the CPU path.
class ClipRecordingNode : public VivuNode {
    ZW_OBJECT(ClipRecordingNode, VivuNode)
public:
    using VivuNode::VivuNode;
    // Opts into the CPU path, so the canvas calls renderInCairoBitmap on this node when drawing.
    bool supportsCanvas2DRendering() const override { return true; }
    ZWObjectPtr renderInCairoBitmap(const ZWObjectPtr& destination, const QList<TBNArrayListRef>&,
                                    QVariantMap& context) override
    {
        QStringList names;
        // Each entry of the clippingLayers list is a layer object; when the key is absent the list
        // is empty and drawnWithClips becomes empty.
        for (const QVariant& entry : context.value(QStringLiteral("clippingLayers")).toList())
            names.append(ZWObjectFromVariant<VivuLayer>(entry)->name());
        drawnWithClips = names;
        // Returns the destination unchanged: the node records but draws nothing.
        return destination;
    }
    QStringList drawnWithClips;
};

} // namespace

ZW_DEFINE_CLASS(ClipRecordingNode, VivuNode)

TEST(VivuCanvasPatch, NewPatchIs640By480AndTellsItsContentNodeOfChanges)
{
    CanvasScene s;
    EXPECT_EQ(s.canvas->canvasSize(), QSizeF(640, 480));
    ASSERT_TRUE(s.content);
    EXPECT_EQ(s.content->canvasSize(), QSizeF(640, 480));
    ASSERT_TRUE(s.content->bitmap()); // made at once
    EXPECT_EQ(s.content->bitmap()->size(), QSizeF(640, 480));
    EXPECT_EQ(s.content->canvasPatch(), s.canvas.get());

    QVariantMap context;
    // A tile render settles the dirty flag, so the dirty state seen after the additions below
    // comes from adding layers.
    s.content->renderTileRegion(QRectF(0, 0, 64, 64), {}, context); // settles the flags
    EXPECT_FALSE(s.content->bitmapIsDirty());
    auto lower = VivuLayer::create<VivuCanvasScriptLayer>(QStringLiteral("lower"));
    s.canvas->addLayer(lower);
    auto upper = VivuLayer::create<CountingLayer>(QStringLiteral("upper"));
    s.canvas->addLayer(upper);
    EXPECT_TRUE(s.content->bitmapIsDirty());
    // Layers stack in order of addition: upper, added last, lies directly above lower.
    EXPECT_EQ(s.canvas->layerBelowLayer(upper.get()), lower);

    // Non-integral sizes are cut down to whole pixels: 200.7 × 100.2 becomes 200 × 100 on the
    // content node.
    s.canvas->setCanvasSize(QSizeF(200.7, 100.2));
    EXPECT_EQ(s.content->canvasSize(), QSizeF(200, 100));
}

TEST(VivuCanvasPatch, ArchivesOfTheSamePatchAreIdentical)
{
    // Two separately built scenes with the same script must archive identically, so the archive
    // holds nothing tied to one instance.
    CanvasScene a, b;
    a.addScriptLayer(kRedSquareScript);
    b.addScriptLayer(kRedSquareScript);
    EXPECT_EQ(PlinthArchive(a.canvas), PlinthArchive(b.canvas));
    auto decoded = PlinthRoundTrip<VivuCanvasPatch>(a.canvas);
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(decoded->containerNode());
    // Decoding restores the content node's link back to its patch.
    EXPECT_EQ(decoded->containerNode()->canvasPatch(), decoded.get());
}

TEST(VivuCanvasPatch, ScriptLayerDrawsIntoTheCanvasAndItsTiles)
{
    CanvasScene s;
    s.addScriptLayer(kRedSquareScript);
    // Renders the 128 × 128 tile at the origin through the screen; outside the red square the
    // pixels stay fully transparent.
    const auto tile = renderTile(*s.screen, s.content->primeOutput(), QRectF(0, 0, 128, 128));
    ASSERT_TRUE(tile);
    expectPixelSamples(*tile, {{"inside the square", {20, 20}, 0xffff0000},
                               {"beside it", {70, 20}, 0x00000000},
                               {"above it", {20, 5}, 0x00000000}});
    // A later tile of the same canvas copies the same drawing.
    const auto second = renderTile(*s.screen, s.content->primeOutput(), QRectF(0, 0, 128, 128));
    ASSERT_TRUE(second);
    EXPECT_EQ(pixelAt(*second, 20, 20), 0xffff0000u);
}

TEST(VivuCanvasPatch, LayerOpacityAndBlendReachTheScript)
{
    CanvasScene s;
    auto layer = s.addScriptLayer(kRedSquareScript);
    // A script layer keeps a Torvix comp node under the comp role; its opacity and visibility are
    // applied to the script's drawing.
    auto comp = std::dynamic_pointer_cast<VivuTorvixCompNode>(layer->ownedNodeForRole(kVivuLayerNodeRole_Comp));
    ASSERT_TRUE(comp);
    comp->setOpacity(0.5);
    auto bitmap = s.draw();
    // At opacity 0.5, opaque red 0xffff0000 becomes about 0x80800000: alpha and premultiplied red
    // both halve, within 3 per channel.
    EXPECT_TRUE(nearARGB(bitmapPixel(*bitmap, 20, 20), 0x80800000, 3)) << qPrintable(describeARGB(bitmapPixel(*bitmap, 20, 20)));

    // An opacity of 0.0005 leaves the pixel fully clear, as does hiding the layer below.
    comp->setOpacity(0.0005);
    bitmap = s.draw();
    EXPECT_EQ(bitmapPixel(*bitmap, 20, 20), 0u);
    comp->setOpacity(1);
    comp->setVisible(false);
    bitmap = s.draw();
    EXPECT_EQ(bitmapPixel(*bitmap, 20, 20), 0u);

    // Outside a canvas patch the comp node still refuses the CPU path.
    ZWLogCapture log;
    QVariantMap context;
    EXPECT_FALSE(comp->renderInCairoBitmap(bitmap, {}, context));
    EXPECT_TRUE(log.contains(QStringLiteral("this render path is disabled for layer compositing")));
}

TEST(VivuCanvasPatch, PictureLayerIsPlacedByItsTransform)
{
    CanvasScene s;
    QImage red(10, 10, QImage::Format_ARGB32_Premultiplied);
    // A 10 × 10 opaque red image.
    red.fill(qRgb(255, 0, 0));
    auto picture = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("picture"));
    ASSERT_TRUE(picture->loadImage(red));
    s.canvas->addLayer(picture);
    auto* transform = dynamic_cast<VivuLayerTransformNode*>(picture->transformNode().get());
    ASSERT_TRUE(transform);
    // With the anchor at the image's origin and the centre at (100, 50), the image covers (100,
    // 50) to (110, 60): (105, 55) is red, while (111, 55) and (5, 5) stay clear.
    transform->setAnchorPoint(QPointF(0, 0));
    transform->setCenterPoint(QPointF(100, 50));
    auto bitmap = s.draw();
    EXPECT_EQ(bitmapPixel(*bitmap, 105, 55), 0xffff0000u);
    EXPECT_EQ(bitmapPixel(*bitmap, 5, 5), 0u);
    EXPECT_EQ(bitmapPixel(*bitmap, 111, 55), 0u);
}

TEST(VivuCanvasPatch, EmptyPatchClearsTheCanvas)
{
    CanvasScene s;
    auto bitmap = s.content->bitmap();
    // Paints the whole bitmap green by hand, so a clear pixel after the render proves the render
    // cleared it.
    cairo_t* cr = bitmap->lockAndSaveCairoContext();
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    bitmap->unlockAndRestoreCairoContext();
    EXPECT_NE(bitmapPixel(*bitmap, 3, 3), 0u);
    // With no layers the render still reports success and leaves the bitmap transparent.
    EXPECT_TRUE(s.content->renderInCairoBitmap(bitmap));
    EXPECT_EQ(bitmapPixel(*bitmap, 3, 3), 0u);
}

TEST(VivuCanvasPatch, ClipsAreInheritedOnlyAlongInheritingParents)
{
    CanvasScene s;
    // Each clip layer joins the canvas and is flagged as a clip before any layer is given it.
    auto clipOf = [&](const QString& name) {
        auto clip = VivuLayer::create<CountingLayer>(name);
        clip->setIsClipLayer(true);
        s.canvas->addLayer(clip);
        return clip;
    };
    auto grandparent = VivuLayer::create<CountingLayer>(QStringLiteral("grandparent"));
    auto parent = VivuLayer::create<CountingLayer>(QStringLiteral("parent"));
    // The child's only node records which clip layers reach its CPU render.
    auto node = ZWStreamNode::create<ClipRecordingNode>(QStringLiteral("recorder"));
    auto child = makeLayerWithSource<CountingLayer>(QStringLiteral("child"), node);
    for (const auto& layer : {grandparent, parent, child})
        s.canvas->addLayer(layer);
    // Every stack change lets layers go of their clips: the clip layers go in first.
    const auto grandparentClip = clipOf(QStringLiteral("clip of grandparent"));
    const auto parentClip = clipOf(QStringLiteral("clip of parent"));
    const auto childClip = clipOf(QStringLiteral("clip of child"));
    grandparent->_setClippingLayer(grandparentClip);
    parent->_setClippingLayer(parentClip);
    child->_setClippingLayer(childClip);
    // Links run child → parent → grandparent, with each layer having its own clip.
    child->setParentLayer(parent);
    parent->setParentLayer(grandparent);

    struct Row {
        bool childInherits, parentInherits;
        QStringList expected;
    };
    // A layer always gets its own clip. It gets its parent's clip only when it inherits, and the
    // grandparent's only when the parent inherits as well; names run from the child outward.
    const Row rows[] = {
        {true, true, {"clip of child", "clip of parent", "clip of grandparent"}},
        {true, false, {"clip of child", "clip of parent"}},
        {false, true, {"clip of child"}},
    };
    for (const Row& row : rows) {
        child->setInheritsClip(row.childInherits);
        parent->setInheritsClip(row.parentInherits);
        // Each row draws again, so the node records the clips for that row's settings.
        s.draw();
        EXPECT_EQ(node->drawnWithClips, row.expected);
    }
}

TEST(VivuCanvasScriptableNode, CanvasSizeChecksAndBitmapSizes)
{
    auto node = ZWStreamNode::create<VivuCanvasScriptableNode>(QStringLiteral("script"));
    // A lone scriptable node starts at 16 × 16.
    EXPECT_EQ(node->canvasSize(), QSizeF(16, 16));
    EXPECT_FALSE(node->bitmap()); // made when drawing needs it

    ZWLogCapture log;
    const double inf = std::numeric_limits<double>::infinity();
    // Infinite, NaN and oversized (100000) sizes are each rejected with one log line, leaving 16 ×
    // 16; three lines in all.
    for (const QSizeF& bad : {QSizeF(inf, 10), QSizeF(10, std::nan("")), QSizeF(100000, 10)}) {
        node->setCanvasSize(bad);
        EXPECT_EQ(node->canvasSize(), QSizeF(16, 16));
    }
    EXPECT_EQ(log.count(QStringLiteral("invalid size")), 3);

    // Zero is accepted as a size, yet the backing bitmap falls back to 640 × 480 and is flagged
    // for clearing.
    node->setCanvasSize(QSizeF(0, 0));
    EXPECT_EQ(node->canvasSize(), QSizeF(0, 0));
    node->recreateBackingBitmapIfNeeded();
    ASSERT_TRUE(node->bitmap());
    EXPECT_EQ(node->bitmap()->size(), QSizeF(640, 480));
    EXPECT_TRUE(node->bitmapNeedsClear());

    // The tile path draws nothing.
    QVariantMap context;
    EXPECT_FALSE(node->renderTileRegion(QRectF(0, 0, 16, 16), {}, context).isValid());
}

TEST(VivuCanvasScriptableNode, FramesMarkOnlyNodesThatVaryOverTime)
{
    auto node = ZWStreamNode::create<VivuCanvasScriptableNode>(QStringLiteral("script"));
    // The result says whether the node was marked; a node that varies over time is marked at any
    // frame, and its bitmap is flagged for clearing and redrawing.
    EXPECT_TRUE(node->setNeedsRenderAtFrameIndex(0));
    EXPECT_TRUE(node->bitmapNeedsClear());
    EXPECT_TRUE(node->bitmapIsDirty());

    auto constant = ZWStreamNode::create<VivuCanvasScriptableNode>(QStringLiteral("constant"));
    // A node declared constant is not marked by a frame change, and its flags stay clear.
    constant->setVariesOverTime(false);
    EXPECT_FALSE(constant->setNeedsRenderAtFrameIndex(0));
    EXPECT_FALSE(constant->bitmapNeedsClear());
    EXPECT_FALSE(constant->bitmapIsDirty());
}

TEST(VivuCanvasScriptableNode, ParametersBecomeGlobalsWhileTheScriptRuns)
{
    CanvasScene s;
    // The script draws a square as wide as the parameter "side" and records what it saw.
    auto layer = s.addScriptLayer(QStringLiteral("function generateInCanvas(canvas) {\n"
                                                 "  var ctx = canvas.getContext('2d');\n"
                                                 "  ctx.fillStyle = 'red';\n"
                                                 "  ctx.fillRect(0, 0, side, 10);\n"
                                                 "  scene.seen = [side, typeof broken].join(' ');\n"
                                                 "}\n"));
    // The stored value is 5 but the expression yields 30, and it also counts its own evaluations
    // in the script global compiled.
    auto side = std::make_shared<VivuScriptParameter>();
    side->setName(QStringLiteral("side"));
    side->setDoubleValue(5);
    side->setJavaScriptExpression(QStringLiteral("(compiled = (typeof compiled === 'undefined' ? 0 : compiled) + 1), 30"));
    auto broken = std::make_shared<VivuScriptParameter>();
    broken->setName(QStringLiteral("broken"));
    // "1 +" does not compile, so broken gets no computed value.
    broken->setJavaScriptExpression(QStringLiteral("1 +"));
    layer->addScriptParameter(side);
    layer->addScriptParameter(broken);
    // Tells the layer its parameter values changed, so the next draw computes them.
    layer->scriptParamValuesDidChange();

    // Counts computed-values notifications during the draw; one is expected even though there are
    // two parameters.
    int notifications = 0;
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kVivuScriptParameterComputedValuesDidChangeNotification, nullptr, [&](const ZWNotification&) { ++notifications; });
    ZWLogCapture log;
    auto bitmap = s.draw();
    // The expression's 30 beats the stored 5: x = 25 is red and x = 35 is clear.
    EXPECT_EQ(bitmapPixel(*bitmap, 25, 5), 0xffff0000u);
    EXPECT_EQ(bitmapPixel(*bitmap, 35, 5), 0u);
    EXPECT_TRUE(log.contains(QStringLiteral("can't compile function for expression in script param 'broken'")));
    EXPECT_EQ(notifications, 1);
    // The script saw side as 30, and broken as undefined because it had no value.
    EXPECT_EQ(s.interpreter()->evaluateScript(QStringLiteral("scene.seen"))->stringValue(), QStringLiteral("30 undefined"));
    // No parameter stays a global.
    EXPECT_EQ(s.interpreter()->evaluateScript(QStringLiteral("typeof side"))->stringValue(), QStringLiteral("undefined"));

    // The broken expression leaves the values short: they are computed again at the next drawing ...
    log.clear();
    s.draw();
    // One more compile failure is logged and compiled reaches 2: both expressions were compiled
    // again.
    EXPECT_EQ(log.count(QStringLiteral("can't compile")), 1);
    EXPECT_EQ(s.interpreter()->evaluateScript(QStringLiteral("compiled"))->toVariant().toInt(), 2);
    // ... and once every value is there, not again.
    broken->setJavaScriptExpression(QString());
    layer->scriptParamValuesDidChange();
    s.draw();
    s.draw();
    // Two draws raise compiled only to 3: once every value exists, it is computed at one draw and
    // then kept.
    EXPECT_EQ(s.interpreter()->evaluateScript(QStringLiteral("compiled"))->toVariant().toInt(), 3);

    // A temporary override (a slider being dragged) beats the expression.
    side->setHasTemporaryOverrideValue(true);
    side->setDoubleValue(12);
    layer->scriptParamValuesDidChange();
    bitmap = s.draw();
    // The stored 12 now replaces the expression's 30: x = 11 is red and x = 13 is clear.
    EXPECT_EQ(bitmapPixel(*bitmap, 11, 5), 0xffff0000u);
    EXPECT_EQ(bitmapPixel(*bitmap, 13, 5), 0u);
    // The next frame ends the override.
    VivuNodeSet modified;
    layer->applyValuesAtFrameIndex(1, modified);
    EXPECT_FALSE(side->hasTemporaryOverrideValue());
    // Ending the override records the layer's script node as modified at that frame.
    EXPECT_TRUE(modified.contains(layer->scriptNode().get()));
}

TEST(VivuCanvasScriptableNode, ScriptErrorsAreLoggedAndDrawNothing)
{
    CanvasScene s;
    // One script throws while running, the other does not parse; the test expects the thrown
    // message in the log and a clear pixel at (20, 20).
    s.addScriptLayer(QStringLiteral("function generateInCanvas(canvas) { throw new Error('broken drawing'); }"));
    s.addScriptLayer(QStringLiteral("function generateInCanvas(canvas) { 1 + ; }"), QStringLiteral("syntax"));
    ZWLogCapture log;
    auto bitmap = s.draw();
    EXPECT_TRUE(log.contains(QStringLiteral("broken drawing")));
    EXPECT_EQ(bitmapPixel(*bitmap, 20, 20), 0u);
}

TEST(VivuCanvasScriptLayer, ScriptAndParametersSurviveSaveAndCopy)
{
    CanvasScene s;
    auto layer = s.addScriptLayer(kRedSquareScript);
    auto parameter = std::make_shared<VivuScriptParameter>();
    parameter->setName(QStringLiteral("size"));
    layer->addScriptParameter(parameter);
    layer->addScriptParameter(parameter); // once only
    // Null is ignored, leaving the single parameter.
    layer->addScriptParameter(nullptr);
    EXPECT_EQ(layer->scriptParameters().size(), 1);

    auto decoded = PlinthRoundTrip<VivuCanvasScriptLayer>(layer);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->layerScript(), kRedSquareScript);
    ASSERT_EQ(decoded->scriptParameters().size(), 1);
    EXPECT_EQ(decoded->scriptParameters().first()->name(), QStringLiteral("size"));
    // Decoding restores each parameter's owner as the decoded layer.
    EXPECT_EQ(decoded->scriptParameters().first()->owner(), decoded);

    auto copy = std::dynamic_pointer_cast<VivuCanvasScriptLayer>(layer->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->layerScript(), kRedSquareScript);
    ASSERT_EQ(copy->scriptParameters().size(), 1);
    // A copy holds its own parameter objects, not the original's.
    EXPECT_NE(copy->scriptParameters().first(), parameter);

    // Out-of-range indices 5 and −1 change nothing; only index 0 removes the parameter.
    layer->removeScriptParameterAtIndex(5);
    layer->removeScriptParameterAtIndex(-1);
    layer->removeScriptParameterAtIndex(0);
    EXPECT_TRUE(layer->scriptParameters().isEmpty());
    // A removed parameter has no owner.
    EXPECT_FALSE(parameter->owner());
    EXPECT_FALSE(layer->wantsTransformNode());
    EXPECT_TRUE(layer->layerUIControllerClassName().isEmpty()); // inside a canvas patch
}

TEST(VivuCanvasScriptLayer, HitOnlyInsideItsCanvas)
{
    auto layer = VivuLayer::create<VivuCanvasScriptLayer>(QStringLiteral("hit"));
    layer->scriptNode()->setCanvasFrame(QRectF(10, 20, 30, 40));
    struct Row {
        QPointF point;
        bool hit;
    };
    // The frame spans (10, 20) to (40, 60), with left and top edges inside and right and bottom
    // edges outside: (10, 20) and (39.9, 59.9) hit, while (40, 30), (20, 60) and (9.9, 30) miss.
    const Row rows[] = {{{10, 20}, true}, {{39.9, 59.9}, true}, {{40, 30}, false}, {{20, 60}, false}, {{9.9, 30}, false}};
    for (const Row& row : rows)
        EXPECT_EQ(layer->layerAtCanvasPosition(row.point, QSizeF(5, 5)) != nullptr, row.hit) << row.point.x() << "," << row.point.y();
}

TEST(VivuCanvasBasedContentNode, CoverageNeedsATenthOfEachSide)
{
    // The box grown by 1 is (0, 0, 100, 100); the rectangles are 100 wide and 20 high.
    const QRectF box(1, 1, 98, 98);
    // The overlap must reach a tenth of each side of the rectangle, 10 × 2 here: 50 × 3 passes, 50
    // × 1 fails on height, and a rectangle at x = 300 meets nothing.
    EXPECT_TRUE(VivuCanvasBasedContentNode::boxCoversEnoughInRect(box, QRectF(50, 97, 100, 20)));  // 50 × 3
    EXPECT_FALSE(VivuCanvasBasedContentNode::boxCoversEnoughInRect(box, QRectF(50, 99, 100, 20))); // 50 × 1
    EXPECT_FALSE(VivuCanvasBasedContentNode::boxCoversEnoughInRect(box, QRectF(300, 0, 100, 20)));

    auto node = ZWStreamNode::create<VivuCanvasBasedContentNode>(QStringLiteral("content"));
    node->setCanvasFrame(box);
    // The node applies the same test against its canvas frame.
    EXPECT_TRUE(node->coversEnoughInRect(QRectF(50, 97, 100, 20)));
}

TEST(VivuCanvasBasedContentNode, CanvasFollowsTheTransformInWholePixels)
{
    // A subclass sets the content region.
    struct RegionNode : VivuCanvasBasedContentNode {
        using VivuCanvasBasedContentNode::setContentROD;
    };
    auto node = std::make_shared<RegionNode>();
    node->setContentROD(QRectF(0, 0, 10, 20));
    node->setAffineTransform(QTransform().translate(5.5, 0.25).rotate(90));
    // The corners go to (5.5, 0.25), (5.5, 10.25), (−14.5, 10.25), (−14.5, 0.25).
    EXPECT_EQ(node->canvasFrame(), QRectF(-15, 0, 21, 11));
    // Setting the transform flags the bitmap for clearing.
    EXPECT_TRUE(node->bitmapNeedsClear());
    auto copy = std::dynamic_pointer_cast<VivuCanvasBasedContentNode>(node->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->affineTransform(), node->affineTransform());
}

TEST(VivuCanvasScriptableNode, DrawingWithoutInterpreterOrBitmapIsLogged)
{
    auto node = ZWStreamNode::create<VivuCanvasScriptableNode>(QStringLiteral("alone"));
    node->setNodeScript(kRedSquareScript);
    ZWLogCapture log;
    // Outside a canvas patch the node has no interpreter, so drawing fails with a log line.
    EXPECT_FALSE(node->renderInCairoBitmap(ZWCairoBitmap::create(QSizeF(20, 20))));
    EXPECT_TRUE(log.contains(QStringLiteral("js interpreter is missing")));
    // A null bitmap fails too, and so does the context overload given a null destination.
    EXPECT_FALSE(node->renderInCairoBitmap(std::shared_ptr<ZWCairoBitmap>()));
    QVariantMap context;
    EXPECT_FALSE(node->renderInCairoBitmap(ZWObjectPtr(), {}, context));
}

TEST(VivuCanvasScriptableNode, ScriptIsEvaluatedOncePerTextWithTheNodeAsThis)
{
    CanvasScene s;
    const QString script = QStringLiteral("var count = 0;\n"
                                          "function generateInCanvas(canvas) { count++; scene.seen = this.name + ' ' + count; }\n");
    auto layer = s.addScriptLayer(script, QStringLiteral("counter"));
    // The script text is evaluated once, so count keeps its value between draws and reaches 2;
    // this inside generateInCanvas is an object whose name is the layer's name.
    s.draw();
    s.draw();
    const auto seen = [&] { return s.interpreter()->evaluateScript(QStringLiteral("scene.seen"))->stringValue(); };
    EXPECT_EQ(seen(), QStringLiteral("counter 2"));
    // Any change of text, even an added comment, evaluates the script again and resets count, so
    // the next draw gives 1.
    layer->setLayerScript(script + QStringLiteral("// changed\n"));
    s.draw();
    EXPECT_EQ(seen(), QStringLiteral("counter 1"));
}

TEST(VivuCanvasScriptableNode, ClippingLayerLimitsTheScriptsDrawing)
{
    CanvasScene s;
    auto clip = VivuLayer::create<VivuShapeLayer>(QStringLiteral("clip"));
    // A closed 30 × 30 square at the origin with an identity transform.
    clip->shapesNode()->setShapes({RenderTestPolyline({{0, 0}, {30, 0}, {30, 30}, {0, 30}}, true)});
    clip->shapesNode()->setAffineTransform(QTransform());
    s.canvas->addLayer(clip);
    auto layer = s.addScriptLayer(kRedSquareScript);
    clip->setIsClipLayer(true);
    layer->_setClippingLayer(clip);
    auto bitmap = s.draw();
    // (20, 20) lies in both the red square and the clip; (40, 40) lies in the square but outside
    // the clip, so it stays clear.
    EXPECT_EQ(bitmapPixel(*bitmap, 20, 20), 0xffff0000u);
    EXPECT_EQ(bitmapPixel(*bitmap, 40, 40), 0u);
}
