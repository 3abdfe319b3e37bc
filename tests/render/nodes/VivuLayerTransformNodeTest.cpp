#include "KMPlatform.h"
#include "KMTransform3D.h"
#include "PlinthMemoryCoder.h"
#include "TBNMutablePatch.h"
#include "TransformTestSupport.h"
#include "VivuParentTransformOffsetNode.h"
#include "ZWAffineTransformConversions.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Expected pixel values for the pictures these tests build; kClear is what pixelAt must return
// wherever nothing is drawn.
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kClear = 0x00000000;

// Each test can build a picture node feeding a VivuLayerTransformNode inside a tiled patch, place
// the transform, then check its region or render a tile through it.
class VivuLayerTransformNodeTest : public ::testing::Test {
protected:
    // Runs before every test, so each test, including those that never call makeChain, starts with
    // the test types registered.
    void SetUp() override { registerTransformTestTypes(); }

    // A patch of the canvas size with one node of each kind: a picture feeding a transform node.
    void makeChain(const QSizeF& canvas, int pictureWidth, int pictureHeight, uint32_t colour = kRed)
    {
        // Each call replaces patch, picture and trs, so a loop that calls makeChain once per row
        // starts every row from a fresh patch.
        patch = std::make_shared<VivuTiledPatch>();
        patch->setCanvasSize(canvas);
        picture = ZWStreamNode::create<TestPictureNode>(QStringLiteral("picture"));
        picture->setSolidPicture(pictureWidth, pictureHeight, colour);
        trs = ZWStreamNode::create<VivuLayerTransformNode>(QStringLiteral("trs"));
        patch->addNode(picture);
        patch->addNode(trs);
        // The transform's prime input reads the picture's prime output, so the transform's content
        // is the solid picture.
        trs->primeInput()->connectToOutput(picture->primeOutput());
    }

    // Sets centre, anchor, scale and rotation together; degrees defaults to 0, so callers that
    // leave it out get an unturned layer.
    void place(const QPointF& centre, const QPointF& anchor, const QSizeF& scale, double degrees = 0)
    {
        trs->setCenterPoint(centre);
        trs->setAnchorPoint(anchor);
        trs->setScaleSize(scale);
        trs->setRotationInDegrees(degrees);
    }

    // Set by makeChain; empty until it is called.
    std::shared_ptr<VivuTiledPatch> patch;
    std::shared_ptr<TestPictureNode> picture;
    std::shared_ptr<VivuLayerTransformNode> trs;
};

// Two layers in a patch, the child parented to the parent.
struct ParentedLayers {
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<TestPictureLayer> parent = TestPictureLayer::createSolid(QStringLiteral("parent"), 10, 10, kRed);
    std::shared_ptr<TestPictureLayer> child = TestPictureLayer::createSolid(QStringLiteral("child"), 10, 10, kRed);

    // The parent's anchor is 0 and its centre is (50, 50), and the child's anchor is 0 and its
    // centre is (10, 20), so the child's combined translation is (60, 70).
    ParentedLayers()
    {
        patch->setCanvasSize(QSizeF(200, 200));
        patch->addLayer(parent);
        patch->addLayer(child);
        child->setParentLayer(parent);
        parent->transform()->setCenterPoint(QPointF(50, 50));
        parent->transform()->setAnchorPoint(QPointF(0, 0));
        child->transform()->setCenterPoint(QPointF(10, 20));
        child->transform()->setAnchorPoint(QPointF(0, 0));
    }
};

// Takes only the translation part (dx, dy) of the affine form, so scale, rotation or shear in the
// transform do not affect the result.
QPointF translationOf(KMTransform3DRef transform)
{
    const QTransform affine = NSAffineTransformFromKMTransform3D(transform);
    return QPointF(affine.dx(), affine.dy());
}

} // namespace

TEST_F(VivuLayerTransformNodeTest, RegionOfDefinitionIsTheMappedContentInWholePixels)
{
    // One case per row: placement values, picture size and the region regionOfDefinition must
    // return.
    struct Row {
        const char* name;
        QPointF centre, anchor;
        QSizeF scale;
        double degrees;
        int pictureWidth, pictureHeight; // 0: nothing connected
        QRectF expected;
    };
    // Worked rows: scale 2 about anchor (50, 50) at centre (100, 100) maps content 0…100 to
    // (x−50)·2+100 = 0…200. A 10×10 picture at 10.5 covers 10.5…20.5, widened to 10…21, giving
    // width 11. A 20×10 picture turned 90° about (10, 5) spans ±5 by ±10, so at 50.5 it covers
    // 45.5…55.5 by 40.5…60.5, widened to 45…56 by 40…61. With nothing connected, the expected
    // region is one whole pixel at the fractional centre.
    const Row rows[] = {
        {"scaled about the anchor", {100, 100}, {50, 50}, {2, 2}, 0, 100, 100, {0, 0, 200, 200}},
        {"fractional centre", {10.5, 10.5}, {0, 0}, {1, 1}, 0, 10, 10, {10, 10, 11, 11}},
        {"turned a quarter", {50.5, 50.5}, {10, 5}, {1, 1}, 90, 20, 10, {45, 40, 11, 21}},
        {"nothing connected", {10.5, 10.5}, {0, 0}, {1, 1}, 0, 0, 0, {10, 10, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The chain always needs a picture, so a row with size 0 still gets a 1×1 picture, which
        // is then disconnected.
        makeChain(QSizeF(300, 300), std::max(row.pictureWidth, 1), std::max(row.pictureHeight, 1));
        if (row.pictureWidth == 0)
            trs->primeInput()->disconnect();
        place(row.centre, row.anchor, row.scale, row.degrees);
        EXPECT_EQ(trs->regionOfDefinition(), row.expected);
    }
}

// Scale 2 about (50, 50) at centre (100, 100) maps a tile point t back to content (t−100)/2+50, so
// the 0…100 tile needs only content 0…50. The picture must get exactly that request, once.
TEST_F(VivuLayerTransformNodeTest, TileAsksForExactlyTheSourceItNeedsAndFillsTheTileWithIt)
{
    makeChain(QSizeF(100, 100), 100, 100);
    place({100, 100}, {50, 50}, {2, 2});
    const auto tile = renderTile(*patch, trs->primeOutput(), QRectF(0, 0, 100, 100));
    ASSERT_TRUE(tile);
    EXPECT_EQ(picture->requestedRegions, QList<QRectF>{QRectF(0, 0, 50, 50)});
    for (const QPoint p : {QPoint(0, 0), QPoint(99, 0), QPoint(50, 50), QPoint(0, 99), QPoint(99, 99)})
        EXPECT_EQ(pixelAt(*tile, p.x(), p.y()), kRed) << p.x() << "," << p.y();
}

// A 10×10 layer at (200, 200) covers 200…210, which is wholly outside the 0…100 tile.
TEST_F(VivuLayerTransformNodeTest, TileOutsideTheLayerIsTheNullMarkerWithoutAskingUpstream)
{
    makeChain(QSizeF(100, 100), 10, 10);
    place({200, 200}, {0, 0}, {1, 1});
    // Starts false, so the later true shows renderTile set it.
    bool wasNull = false;
    EXPECT_FALSE(renderTile(*patch, trs->primeOutput(), QRectF(0, 0, 100, 100), &wasNull));
    EXPECT_TRUE(wasNull);
    // No render of the picture shows the empty tile was decided without evaluating upstream.
    EXPECT_EQ(picture->renders, 0);
}

// With rendersTransform off, the translation is centre minus anchor: (50, 60) − (10, 10) = (30,
// 40).
TEST_F(VivuLayerTransformNodeTest, TranslateOnlyModeMovesTheImageAtItsOwnSize)
{
    makeChain(QSizeF(100, 100), 20, 20);
    place({50, 60}, {10, 10}, {2, 2});
    trs->setRendersTransform(false);
    EXPECT_EQ(translationOf(trs->transform3D()), QPointF(30, 40));
    // The region still reports the scaled size, 20·2 = 40, while the drawn image below keeps its
    // own 20×20 size, covering 30…49 by 40…59.
    EXPECT_EQ(trs->regionOfDefinition(), QRectF(30, 40, 40, 40)); // the full transform

    const auto tile = renderTile(*patch, trs->primeOutput(), QRectF(0, 0, 100, 100));
    ASSERT_TRUE(tile);
    EXPECT_EQ(pixelAt(*tile, 30, 40), kRed);
    EXPECT_EQ(pixelAt(*tile, 49, 59), kRed);
    EXPECT_EQ(pixelAt(*tile, 50, 60), kClear);
    EXPECT_EQ(pixelAt(*tile, 29, 39), kClear);
}

// A 40×40 square is turned 45° about its middle and placed at (50, 50).
TEST_F(VivuLayerTransformNodeTest, RotationDrawsTheTurnedImageNotItsBoundingBox)
{
    makeChain(QSizeF(100, 100), 40, 40);
    place({50, 50}, {20, 20}, {1, 1}, 45);
    const auto tile = renderTile(*patch, trs->primeOutput(), QRectF(0, 0, 100, 100));
    ASSERT_TRUE(tile);
    // The square turned by 45° is a diamond reaching 28.28 pixels from its centre along the axes.
    for (const QPoint p : {QPoint(50, 50), QPoint(50, 25), QPoint(25, 50), QPoint(74, 50), QPoint(50, 74)})
        EXPECT_EQ(pixelAt(*tile, p.x(), p.y()), kRed) << p.x() << "," << p.y();
    // Corners of the unturned square, and of the bounding box, lie outside the diamond.
    for (const QPoint p : {QPoint(31, 31), QPoint(68, 31), QPoint(31, 68), QPoint(68, 68), QPoint(23, 23)})
        EXPECT_EQ(pixelAt(*tile, p.x(), p.y()), kClear) << p.x() << "," << p.y();
}

TEST_F(VivuLayerTransformNodeTest, ShearFromTheParentDrawsAParallelogram)
{
    // A node of another kind may feed input 1: here a shear that adds y to x (m21 = 1).
    class ShearNode : public ZWStreamNode {
    public:
        // Has outputs but no inputs, so evaluating it needs nothing upstream.
        ShearNode() { _setOutputs({TBNOutput::create(QStringLiteral("transform"))}); }
        TBNArrayListRef evaluateOutputAtIndex(qint64, const QList<TBNArrayListRef>&, QVariantMap&) override
        {
            // Sixteen numbers equal to the identity except for the entry the comment above calls
            // m21, which is 1.
            return TBNArrayListCreateWithArray({1.0, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0});
        }
    };
    makeChain(QSizeF(100, 100), 20, 20);
    place({10, 10}, {0, 0}, {1, 1});
    auto shearNode = ZWStreamNode::create<ShearNode>();
    patch->addNode(shearNode);
    // Input index 1 is the parent transform, so the shear is applied after the node's own
    // placement: content (x, y) becomes (x+10, y+10), then (x+10+y+10, y+10).
    trs->inputAtIndex(1)->connectToOutput(shearNode->primeOutput());
    // Content (x, y) lands on (x + y + 20, y + 10).
    EXPECT_EQ(trs->regionOfDefinition(), QRectF(20, 10, 40, 20));

    const auto tile = renderTile(*patch, trs->primeOutput(), QRectF(0, 0, 100, 100));
    ASSERT_TRUE(tile);
    // Row 15 spans x 25…45, row 25 spans 35…55.
    for (const QPoint p : {QPoint(27, 15), QPoint(43, 15), QPoint(37, 25), QPoint(53, 25)})
        EXPECT_EQ(pixelAt(*tile, p.x(), p.y()), kRed) << p.x() << "," << p.y();
    // Inside the bounding box, outside the parallelogram.
    for (const QPoint p : {QPoint(23, 15), QPoint(33, 25), QPoint(21, 28), QPoint(57, 12)})
        EXPECT_EQ(pixelAt(*tile, p.x(), p.y()), kClear) << p.x() << "," << p.y();
}

TEST_F(VivuLayerTransformNodeTest, UnchangedValuesKeepTheCachedTransformAndTheCentreDefault)
{
    // Not in any patch, so the centre stays at (160, 120), the value the next lines set again.
    auto node = ZWStreamNode::create<VivuLayerTransformNode>(QStringLiteral("trs"));
    KMTransform3DRef cached = node->transform3D();
    node->setCenterX(160);
    node->setCenterY(120);
    node->setCenterPoint(QPointF(160, 120));
    node->setScaleX(1);
    node->setAnchorPoint(QPointF(0, 0));
    // Setting each value to what it already holds leaves transform3D equal to the one read before,
    // and the centre still counts as the default.
    EXPECT_EQ(node->transform3D(), cached);
    EXPECT_TRUE(node->centerIsDefault());

    node->setCenterX(161);
    EXPECT_FALSE(node->centerIsDefault());
    // Anchor 0 and scale 1, so the translation is the centre itself.
    EXPECT_EQ(translationOf(node->transform3D()), QPointF(161, 120));
    // A NaN counts as different from anything, itself included: the value is stored.
    node->setScaleX(std::nan(""));
    // The second NaN is not equal to the stored NaN, so it is stored again; a later 1 likewise
    // differs from NaN and is kept.
    node->setScaleX(std::nan(""));
    EXPECT_TRUE(std::isnan(node->scaleX()));
    node->setScaleX(1);
    EXPECT_EQ(node->scaleX(), 1);
}

TEST_F(VivuLayerTransformNodeTest, CentreDefaultsToTheMiddleOfTheOwnersCanvas)
{
    auto patch640 = std::make_shared<VivuTiledPatch>();
    // A 640×360 canvas, so a new node added here should take its middle, (320, 180).
    patch640->setCanvasSize(QSizeF(640, 360));
    auto node = ZWStreamNode::create<VivuLayerTransformNode>(QStringLiteral("new"));
    patch640->addNode(node);
    EXPECT_EQ(node->centerPoint(), QPointF(320, 180));

    auto plainGraph = std::make_shared<TBNMutablePatch>();
    auto elsewhere = ZWStreamNode::create<VivuLayerTransformNode>(QStringLiteral("elsewhere"));
    plainGraph->addNode(elsewhere);
    // A plain TBNMutablePatch gives no canvas, so the node keeps (160, 120).
    EXPECT_EQ(elsewhere->centerPoint(), QPointF(160, 120));

    auto placed = ZWStreamNode::create<VivuLayerTransformNode>(QStringLiteral("placed"));
    // The centre is set before the node joins the patch, so adding it must not replace the value
    // with the canvas middle.
    placed->setCenterPoint(QPointF(5, 6));
    patch640->addNode(placed);
    EXPECT_EQ(placed->centerPoint(), QPointF(5, 6));
}

TEST_F(VivuLayerTransformNodeTest, ChildFollowsItsParentWithoutBeingInvalidated)
{
    ParentedLayers f;
    VivuLayerTransformNode* child = f.child->transform();
    // The parent's translation (50, 50) plus the child's own (10, 20).
    EXPECT_EQ(translationOf(child->transform3D()), QPointF(60, 70));

    f.parent->transform()->setCenterPoint(QPointF(80, 50));
    EXPECT_EQ(translationOf(child->transform3D()), QPointF(90, 70));
    // The drawn child moves too.
    const auto moved = renderRegion(*f.patch, QRectF(0, 0, 200, 200));
    ASSERT_TRUE(moved);
    // The 10×10 child now covers 90…100 by 70…80, and its old place at 65 is clear; the parent at
    // 80…90 by 50…60 does not reach either point.
    EXPECT_EQ(pixelAt(*moved, 95, 75), kRed);
    EXPECT_EQ(pixelAt(*moved, 65, 75), kClear);

    f.parent->transform()->setCenterPoint(QPointF(120, 50));
    const auto movedAgain = renderRegion(*f.patch, QRectF(0, 0, 200, 200));
    ASSERT_TRUE(movedAgain);
    // After the parent moves to x 120, the child covers 130…140, and 95 is no longer drawn.
    EXPECT_EQ(pixelAt(*movedAgain, 135, 75), kRed);
    EXPECT_EQ(pixelAt(*movedAgain, 95, 75), kClear);
}

TEST_F(VivuLayerTransformNodeTest, ChildThatDoesNotInheritUsesTheIdentity)
{
    ParentedLayers f;
    // The parent-transform node must still exist, while the child's transform drops the parent's
    // offset and its parentMatrix is the identity.
    f.child->setInheritsTransform(false);
    ASSERT_TRUE(f.child->ownedNodeForRole(kVivuLayerNodeRole_TransformParent));
    EXPECT_EQ(translationOf(f.child->transform()->transform3D()), QPointF(10, 20));
    const KM4x4Matrix parentMatrix = f.child->transform()->parentMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(parentMatrix.m[i], KMIdentity4x4Matrix.m[i]) << i;
}

TEST_F(VivuLayerTransformNodeTest, ParentTransformNodeOutputsSixteenNumbers)
{
    ParentedLayers f;
    // Reached through the child's owned-node role, not through an input, since the node has no
    // inputs.
    auto parentNode = std::dynamic_pointer_cast<VivuParentTransformOffsetNode>(
        f.child->ownedNodeForRole(kVivuLayerNodeRole_TransformParent));
    ASSERT_TRUE(parentNode);
    EXPECT_EQ(parentNode->typeOfOutputAtIndex(3), 1);
    EXPECT_TRUE(parentNode->inputs().isEmpty());

    TBNArrayListRef list = f.patch->evaluateNode(parentNode, 0);
    ASSERT_EQ(TBNArrayListGetCount(list), 16);
    // Entries 12 and 13 hold the parent's translation (50, 50); entry 0 stays 1 because the parent
    // is unscaled.
    EXPECT_EQ(list->objectAtIndex(12).toDouble(), 50); // m41: the parent's translation
    EXPECT_EQ(list->objectAtIndex(13).toDouble(), 50);
    EXPECT_EQ(list->objectAtIndex(0).toDouble(), 1);

    // Without a parent layer: the identity.
    f.child->setParentLayer(nullptr);
    list = f.patch->evaluateNode(parentNode, 0);
    ASSERT_EQ(TBNArrayListGetCount(list), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(list->objectAtIndex(i).toDouble(), KMIdentity4x4Matrix.m[i]) << i;
}

TEST_F(VivuLayerTransformNodeTest, ParentListThatIsNotSixteenFiniteNumbersLeavesTheIdentity)
{
    class ListNode : public ZWStreamNode {
    public:
        ListNode() { _setOutputs({TBNOutput::create(QStringLiteral("transform"))}); }
        TBNArrayListRef evaluateOutputAtIndex(qint64, const QList<TBNArrayListRef>&, QVariantMap&) override
        {
            // Returns whatever list the test stored in numbers, so each row can feed a different
            // list.
            return TBNArrayListCreateWithArray(numbers);
        }
        QVariantList numbers;
    };
    makeChain(QSizeF(100, 100), 10, 10);
    place({10, 10}, {0, 0}, {1, 1});
    auto feeder = ZWStreamNode::create<ListNode>();
    patch->addNode(feeder);
    trs->inputAtIndex(1)->connectToOutput(feeder->primeOutput());

    QVariantList translated;
    // Builds the identity as a list, then sets entry 12 to 5, which adds 5 to the x translation.
    for (double value : KMIdentity4x4Matrix.m)
        translated.append(value);
    translated[12] = 5.0;
    const QVariantList withNaN = [&] {
        QVariantList list = translated;
        list[0] = std::nan("");
        return list;
    }();
    const QVariantList withInfinity = [&] {
        QVariantList list = translated;
        list[5] = INFINITY;
        return list;
    }();
    struct Row {
        const char* name;
        QVariantList numbers;
        double expectedX;
    };
    // Only the first row is accepted: x = 10 + 5 = 15. Each other row yields the centre alone, 10,
    // even right after a valid row, so a rejected list falls back to the identity rather than
    // keeping the previous parent.
    const Row rows[] = {
        {"sixteen finite numbers", translated, 15},
        {"a NaN", withNaN, 10},
        {"an infinity", withInfinity, 10},
        {"fifteen numbers", translated.mid(0, 15), 10},
        {"nothing", {}, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        feeder->numbers = row.numbers;
        // The result is discarded; the call evaluates the node against the feeder's current
        // numbers before transform3D is read.
        trs->regionOfDefinition();
        EXPECT_EQ(translationOf(trs->transform3D()).x(), row.expectedX);
    }
}

TEST_F(VivuLayerTransformNodeTest, ArchiveKeepsTheValuesAndTheDrawMode)
{
    auto node = ZWStreamNode::create<VivuLayerTransformNode>(QStringLiteral("trs"));
    node->setCenterPoint(QPointF(12.5, -3));
    node->setScaleSize(QSizeF(0.5, 3));
    node->setAnchorPoint(QPointF(7, 8));
    node->setRotationInDegrees(33);
    node->setRendersTransform(false);

    const QVariantMap archived = PlinthMemoryCoder::archive(node);
    // The centre is stored under trsX and trsY, the scale under sclX and sclY, and the rotation
    // under rotInDeg.
    EXPECT_EQ(archived.value(QStringLiteral("Vivu::trsX")).toDouble(), 12.5);
    EXPECT_EQ(archived.value(QStringLiteral("Vivu::sclY")).toDouble(), 3);
    EXPECT_EQ(archived.value(QStringLiteral("Vivu::rotInDeg")).toDouble(), 33);
    auto decoded = std::dynamic_pointer_cast<VivuLayerTransformNode>(PlinthMemoryCoder::unarchive(archived));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->centerPoint(), QPointF(12.5, -3));
    EXPECT_EQ(decoded->scaleSize(), QSizeF(0.5, 3));
    EXPECT_EQ(decoded->anchorPoint(), QPointF(7, 8));
    EXPECT_EQ(decoded->rotationInDegrees(), 33);
    EXPECT_FALSE(decoded->rendersTransform());
    // A decoded node with a stored anchor does not wait to centre its anchor, and it has both
    // inputs.
    EXPECT_FALSE(decoded->needsAnchorSetAtCenter());
    ASSERT_EQ(decoded->inputs().size(), 2);

    // A decoded centre is never replaced by the canvas centre.
    auto patch640 = std::make_shared<VivuTiledPatch>();
    // Unlike the new node at 212, a decoded centre survives joining a 640-wide patch.
    patch640->addNode(decoded);
    EXPECT_EQ(decoded->centerPoint(), QPointF(12.5, -3));
}

TEST_F(VivuLayerTransformNodeTest, OldArchivesGainTheParentInputAndSensibleDefaults)
{
    // An archive from before the parent input, the scale and the anchor were stored: one input port.
    QVariantMap old = PlinthMemoryCoder::archive(ZWStreamNode::create<VivuLayerTransformNode>(QStringLiteral("old")));
    // Removing these keys makes the archive look like one without scale or anchor.
    for (const QString& key : {QStringLiteral("Vivu::sclX"), QStringLiteral("Vivu::sclY"), QStringLiteral("Vivu::anchorX"),
                               QStringLiteral("Vivu::anchorY")})
        old.remove(key);
    old.insert(QStringLiteral("Vivu::trsX"), 40.0);
    old.insert(QStringLiteral("Vivu::trsY"), 30.0);
    const QString inputsKey = QStringLiteral("TBNNode::inputs");
    ASSERT_EQ(old.value(inputsKey).toList().size(), 2);
    // Keeps only the first archived input, so the decoded node must add the parent input itself.
    old.insert(inputsKey, QVariantList{old.value(inputsKey).toList().first()});

    auto decoded = std::dynamic_pointer_cast<VivuLayerTransformNode>(PlinthMemoryCoder::unarchive(old));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->inputs().size(), 2);
    EXPECT_EQ(decoded->inputAtIndex(1)->name(), QStringLiteral("parent transform"));
    EXPECT_EQ(decoded->typeOfInputAtIndex(1), 1);
    EXPECT_EQ(decoded->scaleSize(), QSizeF(1, 1));
    // Without a stored anchor, the anchor sits at (0, 0) and is marked to be centred later.
    EXPECT_TRUE(decoded->needsAnchorSetAtCenter());
    EXPECT_EQ(decoded->anchorPoint(), QPointF(0, 0));

    // The anchor waits for the controlling layer, then takes the middle of the content.
    auto layer = TestPictureLayer::createSolid(QStringLiteral("old layer"), 30, 20, kRed);
    layer->_setOwnedNode(decoded, kVivuLayerNodeRole_Transform);
    auto patch = std::make_shared<VivuTiledPatch>();
    patch->setCanvasSize(QSizeF(100, 100));
    patch->addLayer(layer);
    // Once the layer owning the node is in a patch, the anchor becomes half the 30×20 content,
    // (15, 10), and the stored centre (40, 30) is kept.
    EXPECT_FALSE(decoded->needsAnchorSetAtCenter());
    EXPECT_EQ(decoded->anchorPoint(), QPointF(15, 10));
    EXPECT_EQ(decoded->centerPoint(), QPointF(40, 30));
    // And the layer draws, unscaled, around its centre.
    const auto pixels = renderRegion(*patch, QRectF(0, 0, 100, 100));
    ASSERT_TRUE(pixels);
    // The content covers 40−15 = 25…55 by 30−10 = 20…40, so (26, 21) is drawn and (24, 30) is not.
    EXPECT_EQ(pixelAt(*pixels, 40, 30), kRed);
    EXPECT_EQ(pixelAt(*pixels, 26, 21), kRed);
    EXPECT_EQ(pixelAt(*pixels, 24, 30), kClear);
}

TEST_F(VivuLayerTransformNodeTest, CopyKeepsTheValuesAndThePlace)
{
    auto node = ZWStreamNode::create<VivuLayerTransformNode>(QStringLiteral("trs"));
    auto patch640 = std::make_shared<VivuTiledPatch>();
    patch640->setCanvasSize(QSizeF(640, 360));
    patch640->addNode(node);
    // The node first took (320, 180) from the canvas; setting (160, 120) afterwards makes it a
    // placed value, even though it equals the default for a node outside a patch.
    node->setCenterPoint(QPointF(160, 120)); // placed, where a new node would start
    node->setScaleSize(QSizeF(2, 3));
    node->setAnchorPoint(QPointF(4, 5));
    node->setRotationInDegrees(10);
    node->setRendersTransform(false);

    auto copy = std::dynamic_pointer_cast<VivuLayerTransformNode>(node->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->scaleSize(), QSizeF(2, 3));
    EXPECT_EQ(copy->anchorPoint(), QPointF(4, 5));
    EXPECT_EQ(copy->rotationInDegrees(), 10);
    EXPECT_FALSE(copy->rendersTransform());
    auto otherPatch = std::make_shared<VivuTiledPatch>();
    otherPatch->setCanvasSize(QSizeF(640, 360));
    otherPatch->addNode(copy);
    // The copy keeps (160, 120) in a new 640×360 patch instead of taking that canvas's middle
    // (320, 180).
    EXPECT_EQ(copy->centerPoint(), QPointF(160, 120));
}

TEST_F(VivuLayerTransformNodeTest, KeyValueCodingReachesTheKeyframedValues)
{
    auto node = ZWStreamNode::create<VivuLayerTransformNode>(QStringLiteral("trs"));
    // Every keyframeable key must accept a double through setValueForKey and read it back
    // unchanged.
    for (const QString& key : node->keyframeableProperties()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(node->setValueForKey(QVariant(3.5), key));
        EXPECT_EQ(node->valueForKey(key).toDouble(), 3.5);
    }
    // The exact keys, in order, so changing this list breaks the test.
    EXPECT_EQ(node->keyframeableProperties(),
              (QStringList{"centerX", "centerY", "scaleX", "scaleY", "anchorX", "anchorY", "rotationInDegrees"}));
}

TEST_F(VivuLayerTransformNodeTest, PoolWithoutASurfaceSkipsTheTileWithALogLine)
{
    makeChain(QSizeF(100, 100), 10, 10);
    place({5, 5}, {0, 0}, {1, 1});
    KMPlatformSettings tiny = KMPlatformGetSettings();
    // A 50×50 texture limit is smaller than the 100×100 tile, so no tile surface can be made.
    tiny.maxTextureWidth = 50;
    tiny.maxTextureHeight = 50;
    // Kept alive until the test ends, so the limit holds during the render.
    KMPlatformSettingsOverride limit(tiny);
    ZWLogCapture log;
    // Starts true, so the false below shows renderTile cleared it: a missing surface is reported
    // as a failure, not as the null marker of an empty tile.
    bool wasNull = true;
    EXPECT_FALSE(renderTile(*patch, trs->primeOutput(), QRectF(0, 0, 100, 100), &wasNull));
    EXPECT_FALSE(wasNull);
    // On failure, the captured log is printed to show which lines were written instead.
    EXPECT_TRUE(log.contains(QStringLiteral("got no tile surface"))) << log.lines().join(QLatin1Char('\n')).toStdString();
}
