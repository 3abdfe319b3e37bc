/*
 * Exercises the shape, text, adjustment and canvas-script layers against a fresh 400 × 300 tiled
 * patch. Most tests build a layer and add it to the patch. Adding is what gives text layers their
 * anchor and adjustment layers their filter node. A test then changes a node and calls
 * ownedNodeWasModified so the layer re-derives the transforms being checked. The archive tests
 * round-trip layers through PlinthMemoryCoder or decode fixture files with PlinthUnarchive.
 */
#include "KMTransform3D.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "RenderTestSupport.h"
#include "VivuAdjustmentLayer.h"
#include "VivuCanvasScriptLayer.h"
#include "VivuCanvasScriptableNode.h"
#include "ZWCairoBitmap.h"
#include "VivuCanvasPatch.h"
#include "VivuElement.h"
#include "VivuLayerTransformNode.h"
#include "VivuRenderTypes.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "VivuTiledPatch.h"
#include "VivuTorvixFilterNode.h"
#include "ZWAffineTransformConversions.h"
#include "ZWCoder.h"
#include "ZWFont.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

namespace {

class DrawnLayersTest : public ::testing::Test {
protected:
    // Runs before every test, so the layer and node classes are registered before any is created
    // or decoded.
    void SetUp() override { VivuRenderRegisterTypes(); }

    // An immediately invoked lambda builds the patch when the fixture is constructed, so each test
    // starts from its own empty 400 × 300 canvas.
    std::shared_ptr<VivuTiledPatch> patch = [] {
        auto p = std::make_shared<VivuTiledPatch>();
        p->setCanvasSize(QSizeF(400, 300));
        return p;
    }();
};

// dynamic_cast yields null if the transform node is of another class; every caller dereferences
// the result directly.
VivuLayerTransformNode* transformOf(const VivuLayer& layer)
{
    return dynamic_cast<VivuLayerTransformNode*>(layer.transformNode().get());
}

// A shape layer holding a 20 × 10 rectangle at the origin, placed at `centre` with its anchor at (0, 0).
std::shared_ptr<VivuShapeLayer> addRectangleLayer(VivuPatch& patch, const QString& name, const QPointF& centre)
{
    auto layer = VivuLayer::create<VivuShapeLayer>(name);
    patch.addLayer(layer);
    layer->shapesNode()->setShapes({RenderTestPolyline({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, true)});
    transformOf(*layer)->setAnchorPoint(QPointF(0, 0));
    transformOf(*layer)->setCenterPoint(centre);
    // Tells the layer its transform node changed, so it recomputes the shapes transform and the
    // placement from the new anchor and centre; the tests read those derived values.
    layer->ownedNodeWasModified(layer->transformNode());
    return layer;
}

// An element whose area the test sets.
class AreaElement : public VivuElement {
    ZW_OBJECT(AreaElement, VivuElement)
public:
    // Reports the area the test sets as the content bounds; containingElementWasUpdated copies it
    // into the adjustment filter's scissor rect.
    QRectF contentBounds() const override { return area; }
    QRectF area;
};

} // namespace

ZW_DEFINE_CLASS(AreaElement, VivuElement)

TEST_F(DrawnLayersTest, ShapeLayerSplitsItsTransformBetweenShapesAndPlacement)
{
    auto layer = addRectangleLayer(*patch, QStringLiteral("shape"), QPointF(100, 50));
    VivuLayerTransformNode* transform = transformOf(*layer);
    // A shape layer does not render its own transform: the checks below show the scale landing on
    // the shapes node while the transform node keeps only the placement.
    EXPECT_FALSE(transform->rendersTransform());
    EXPECT_EQ(layer->shapesNode()->name(), QStringLiteral("shape"));

    // With the anchor at (0, 0), a 2× scale followed by the notification gives the shapes node a
    // pure scale, while the placement translation stays at the centre (100, 50).
    transform->setScaleSize(QSizeF(2, 2));
    layer->ownedNodeWasModified(layer->transformNode());
    ASSERT_TRUE(layer->shapesNode()->affineTransform());
    EXPECT_EQ(*layer->shapesNode()->affineTransform(), QTransform::fromScale(2, 2));
    const QTransform placement = NSAffineTransformFromKMTransform3D(transform->transform3D());
    EXPECT_EQ(QPointF(placement.dx(), placement.dy()), QPointF(100, 50));
}

TEST_F(DrawnLayersTest, ShapeLayerFollowsItsParentsScale)
{
    auto parent = addRectangleLayer(*patch, QStringLiteral("parent"), QPointF(0, 0));
    auto child = addRectangleLayer(*patch, QStringLiteral("child"), QPointF(10, 10));
    // Parenting alone is not enough; the child is notified again before its shapes transform
    // reflects the parent, whose scale is still 1.
    child->setParentLayer(parent);
    child->ownedNodeWasModified(child->transformNode());
    EXPECT_EQ(child->shapesNode()->affineTransform()->m11(), 1);

    transformOf(*parent)->setScaleSize(QSizeF(3, 3));
    child->ownedNodeWasModified(parent->transformNode()); // a node of the parent layer changed
    // The parent's 3× scale reaches the child's shapes transform with dx 0, because translation
    // stays in the child's placement.
    EXPECT_EQ(child->shapesNode()->affineTransform()->m11(), 3);
    EXPECT_EQ(child->shapesNode()->affineTransform()->dx(), 0);
}

TEST_F(DrawnLayersTest, ShapeLayerHitTestInLayerSpace)
{
    auto layer = addRectangleLayer(*patch, QStringLiteral("shape"), QPointF(100, 50));
    struct Row {
        const char* name;
        QPointF point;
        QSizeF threshold;
        bool hit;
    };
    // The rectangle covers (100, 50) to (120, 60) on the canvas. (110, 55) lies inside it. (122,
    // 55) is 2 px past the right edge and is still hit by a 6 × 6 probe. (130, 55) is 10 px past
    // the edge and is missed by a 4 × 4 probe. A zero-size probe misses even a point inside.
    const Row rows[] = {
        {"inside", {110, 55}, {4, 4}, true},
        {"near the edge, within the probe", {122, 55}, {6, 6}, true},
        {"beside it", {130, 55}, {4, 4}, false},
        {"an empty probe never hits", {110, 55}, {0, 0}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(layer->layerAtCanvasPosition(row.point, row.threshold) != nullptr, row.hit) << row.name;
}

TEST_F(DrawnLayersTest, ShapeLayerWithFilterCannotRenderInACanvasPatch)
{
    auto layer = addRectangleLayer(*patch, QStringLiteral("shape"), QPointF(0, 0));
    auto canvas = std::make_shared<VivuCanvasPatch>();
    const QList<ZWObject*> inCanvas{canvas.get()};
    // Inside a canvas patch the layer renders correctly until its Torvix filter is switched on; in
    // the tiled patch it still does with the filter on.
    EXPECT_TRUE(layer->canRenderCorrectlyWithParents(inCanvas));
    layer->setTorvixFilterEnabled(true);
    EXPECT_FALSE(layer->canRenderCorrectlyWithParents(inCanvas));
    EXPECT_TRUE(layer->canRenderCorrectlyWithParents({patch.get()}));
}

TEST_F(DrawnLayersTest, TextLayerAnchorsAtTheMiddleOfItsText)
{
    auto layer = VivuLayer::create<VivuTextLayer>(QStringLiteral("text"));
    layer->textNode()->setFont(ZWFont::fontWithName(QStringLiteral("Open Sans"), 17));
    layer->textNode()->setText(QStringLiteral("Anchored text"));
    // With a 17-point font the default anchor is (0, 17), whatever content size is passed in.
    EXPECT_EQ(layer->defaultAnchorPointFromContentSize(QSizeF(1, 1)), QPointF(0, 17));
    patch->addLayer(layer);
    const QRectF bounds = *layer->textNode()->contentBounds();
    // Whole pixels, halves away from zero: 101 × 21 gives (51, 11).
    const auto half = [](double side) { return double((qint64(side) + 1) / 2); };
    // The truncation happens before halving, so a 101.7 × 20.3 bound gives (101 + 1) / 2 = 51 and
    // (20 + 1) / 2 = 10.
    EXPECT_EQ(transformOf(*layer)->anchorPoint(), QPointF(half(bounds.width()), half(bounds.height())));
    // Unlike a shape layer, a text layer renders its own transform.
    EXPECT_TRUE(transformOf(*layer)->rendersTransform());

    // A layer that already has a transform node keeps its anchor.
    transformOf(*layer)->setAnchorPoint(QPointF(3, 4));
    patch->removeLayer(layer);
    patch->addLayer(layer);
    EXPECT_EQ(transformOf(*layer)->anchorPoint(), QPointF(3, 4));
}

TEST_F(DrawnLayersTest, TextLayerIsHitWhereItsBoundsCoverEnough)
{
    auto layer = VivuLayer::create<VivuTextLayer>(QStringLiteral("text"));
    layer->textNode()->setText(QStringLiteral("Hit me"));
    patch->addLayer(layer);
    // The transform node's region of definition is the layer's footprint on the canvas, so
    // querying with exactly that rectangle must find the layer.
    const QRectF onCanvas = transformOf(*layer)->regionOfDefinition();
    EXPECT_EQ(layer->layersIntersectingCanvasRect(onCanvas).size(), 1);
    // A sliver of the rectangle's width does not count.
    const QRectF sliver(onCanvas.right() - 1, onCanvas.top(), 100, onCanvas.height());
    // The sliver overlaps only 1 px of the text's width over its full height, and it finds
    // nothing.
    EXPECT_TRUE(layer->layersIntersectingCanvasRect(sliver).isEmpty());
}

TEST_F(DrawnLayersTest, TextLayerReadsTheOlderVariableKeys)
{
    auto layer = VivuLayer::create<VivuTextLayer>(QStringLiteral("text"));
    layer->setContentVariableName(QStringLiteral("current"));
    // Archiving writes only the current key; the older keys are planted by hand into the same map
    // below.
    QVariantMap archive = PlinthMemoryCoder::archive(layer);
    EXPECT_FALSE(archive.contains(QStringLiteral("Vivu::textExportVarName"))); // never written

    archive.insert(QStringLiteral("Vivu::textExportVarName"), QStringLiteral("legacyName"));
    archive.insert(QStringLiteral("Vivu::textIsDynamic"), true);
    // The map now holds both the current name "current" and the older key, and the decoded layer
    // takes the older key's value. textIsDynamic sets the dynamic flag.
    auto decoded = std::dynamic_pointer_cast<VivuTextLayer>(PlinthMemoryCoder::unarchive(archive));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->contentVariableName(), QStringLiteral("legacyName"));
    EXPECT_TRUE(decoded->isDynamic());

    // Without the older keys, a round trip keeps the current name and leaves the layer not
    // dynamic.
    auto plain = std::dynamic_pointer_cast<VivuTextLayer>(PlinthMemoryCoder::unarchive(PlinthMemoryCoder::archive(layer)));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->contentVariableName(), QStringLiteral("current"));
    EXPECT_FALSE(plain->isDynamic());
}

TEST_F(DrawnLayersTest, AdjustmentLayerFiltersWhatLiesBelowIt)
{
    auto adjustment = VivuLayer::create<VivuAdjustmentLayer>(QStringLiteral("adjust"));
    // The filter node exists only once the layer is in a patch.
    EXPECT_FALSE(adjustment->adjustmentFilterNode());
    patch->addLayer(adjustment);
    auto filter = adjustment->adjustmentFilterNode();
    ASSERT_TRUE(filter);
    // The filter is named after the layer, added to the patch's nodes and controlled by the layer,
    // and it becomes the layer's output node.
    EXPECT_EQ(filter->name(), QStringLiteral("adjustment layer filter: adjust"));
    EXPECT_TRUE(patch->containsNode(filter.get()));
    EXPECT_EQ(filter->controllingLayer(), adjustment);
    EXPECT_EQ(adjustment->outputNode(), filter);
    // At the bottom: the patch's background image.
    const TBNOutputPtr background = patch->outputForInputBinding(kVivuPatchPublishedInput_BackgroundImage);
    ASSERT_TRUE(background);
    EXPECT_EQ(filter->primeInput()->connectedOutput(), background);

    // Above a layer: that layer's image.
    auto screen = std::make_shared<VivuTiledPatch>();
    auto below = addRectangleLayer(*screen, QStringLiteral("below"), QPointF(0, 0));
    auto above = VivuLayer::create<VivuAdjustmentLayer>(QStringLiteral("above"));
    screen->addLayer(above);
    EXPECT_EQ(above->adjustmentFilterNode()->primeInput()->connectedOutput(), below->outputNode()->primeOutput());
}

TEST_F(DrawnLayersTest, AdjustmentLayerScissorFollowsTheElementArea)
{
    auto adjustment = VivuLayer::create<VivuAdjustmentLayer>(QStringLiteral("adjust"));
    patch->addLayer(adjustment);
    auto element = VivuLayer::create<AreaElement>(QStringLiteral("element"));
    element->area = QRectF(10, 20, 300, 200);
    // Each update copies the element's content bounds into the scissor rect and enables the
    // scissor.
    adjustment->containingElementWasUpdated(*element);
    EXPECT_TRUE(adjustment->adjustmentFilterNode()->isScissorEnabled());
    EXPECT_EQ(adjustment->adjustmentFilterNode()->scissorRect(), element->area);

    // An area only half a pixel wide turns the scissor off rather than clipping to it.
    element->area = QRectF(10, 20, 0.5, 300);
    adjustment->containingElementWasUpdated(*element);
    EXPECT_FALSE(adjustment->adjustmentFilterNode()->isScissorEnabled());
}

TEST_F(DrawnLayersTest, HostileArchivesReadAsSoundLayers)
{
    // An unopened file makes the expectation fail, and readAll then returns empty data, which is
    // still passed to PlinthUnarchive.
    const auto read = [](const QString& name) {
        QFile file(PlinthFixturePath(QStringLiteral("hostile/drawn_layer_archive/") + name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
        return PlinthUnarchive(file.readAll());
    };
    // The capture lasts until the end of the test and covers everything logged while the archives
    // are decoded and drawn.
    ZWLogCapture log;

    // Sizes, spacing and shadow of absurd size: the font is kept at its largest size and nothing
    // is drawn that does not fit a bitmap.
    auto text = std::dynamic_pointer_cast<VivuTextLayer>(read(QStringLiteral("text-huge-values.xml")));
    ASSERT_TRUE(text);
    ASSERT_TRUE(text->textNode()->storedFont());
    EXPECT_EQ(text->textNode()->storedFont()->pointSize(), ZWFont::kMaximumPointSize);
    patch->addLayer(text);
    text->textNode()->precomputeLayoutWithSize(QSizeF(100, 100));
    // The layout, the cached bitmap and a 64 × 64 tile are made in turn. The tile check accepts a
    // null value or any valid QVariant, so the test passes as long as these calls return.
    text->textNode()->_renderTextInCachedBitmapIfNeeded();
    QVariantMap context;
    const QVariant tile = text->textNode()->renderTileRegion(QRectF(0, 0, 64, 64), {}, context);
    EXPECT_TRUE(ZWIsNullValue(tile) || tile.isValid());

    // A canvas whose size and origin cannot be read: a canvas of the default size, or none.
    auto canvas = std::dynamic_pointer_cast<VivuCanvasScriptLayer>(read(QStringLiteral("canvas-script-bad-canvas.xml")));
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->layerScript(), QStringLiteral("function generateInCanvas(c) {}"));
    // No bitmap at all is allowed. If one is made, it must be 640 × 480, and the failure message
    // prints the canvas size that was read.
    canvas->scriptNode()->recreateBackingBitmapIfNeeded();
    if (const auto bitmap = canvas->scriptNode()->bitmap()) {
        EXPECT_EQ(bitmap->size(), QSizeF(640, 480)) << qPrintable(ZWStringFromSize(canvas->scriptNode()->canvasSize()));
    }
    // With or without a bitmap, a point on the canvas does not hit the layer.
    EXPECT_FALSE(canvas->layerAtCanvasPosition(QPointF(10, 10), QSizeF(1, 1)));
}
