/*
 * Tests the graphic clip, an element that lays out layers of styled shapes in a frame. It uses a
 * root null layer, a clip mask, and an optional scripted painter that draws the shapes in their
 * place. GraphicStage builds a graphic from one list of shapes per content layer and lays it out
 * in a frame and format. The tests read the root null's scale, centre and anchor, the shapes
 * themselves, the mask, the layer order and the rendered pixels. They cover the four crop modes,
 * resizing a lone rectangle or line, which layer may stretch, gradient points across pixel
 * densities, archives new and older, copies, shadows, focus editing and the painter path.
 */
#include "ElementStage.h"
#include "GraphicClipTestSupport.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTGraphicClip.h"
#include "QBTShadowFilterNode.h"
#include "VivuBitmapLayer.h"
#include "VivuImageSourceNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWAffineTransformConversions.h"
#include "ZWCurveList.h"
#include "ZWGradient.h"
#include "ZWGradientStyle.h"
#include "ZWLog.h"
#include "ZWStyledOval.h"
#include "ZWStyledRect.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Records what the graphic hands it.
class RecordingShapePainter : public QBTScriptedShapePainterBase {
public:
    // One render request: the size, the shapes and the transform it was given.
    struct Call {
        QSizeF size;
        QList<ZWStyledShapePtr> shapes;
        QTransform transform;
    };
    QList<Call> calls;
    // Appends the arguments unchanged and draws nothing.
    void renderContentWithSize(const QSizeF& size, const QList<ZWStyledShapePtr>& shapes,
                               const QTransform& transform) override
    {
        calls.append({size, shapes, transform});
    }
    // A non-empty slot map. While this painter is set, the graphic reports that it updates its
    // content from a data slot.
    std::optional<QMap<QString, QString>> linkedDataSlotsByIOSPropertyName() const override
    {
        return QMap<QString, QString>{{QStringLiteral("level"), QStringLiteral("battery")}};
    }
    // The copy is a fresh recorder with no calls, so the copy test can tell it apart from the
    // original.
    ZWObjectPtr copyObject() const override { return std::make_shared<RecordingShapePainter>(); }
};

// Layer names in the sub-patch's order, first to last.
QStringList layerNames(const QBTGraphicClip& graphic)
{
    QStringList names;
    for (const VivuLayerPtr& layer : graphic.subpatch()->layers())
        names << layer->name();
    return names;
}

} // namespace

// The sub-patch of a new graphic, and content layers sitting between the mask and the painter layer.
TEST(GraphicClip, NewGraphicBuildsItsLayers)
{
    // One content layer holding two rectangles.
    GraphicStage g({{rectShape(QRectF(0, 0, 10, 10)), rectShape(QRectF(20, 0, 10, 10))}});
    // The content layer sits between the mask and the painter layer, and the root null comes last.
    EXPECT_EQ(layerNames(*g.graphic),
              (QStringList{"mask shape", "shapes", "shape painter", "element root"}));
    EXPECT_EQ(g.graphic->cropMode(), 0u);
    EXPECT_EQ(g.graphic->baseShapeLayer(), g.layers.first());
    EXPECT_EQ(g.graphic->contentShapeLayers(), QList<VivuLayerPtr>{g.layers.first()});
    // The root null and the painter layer start hidden, and the mask is a clip layer.
    EXPECT_TRUE(g.graphic->rootNullLayer()->isHidden());
    EXPECT_TRUE(g.graphic->shapePainterBitmapLayer()->isHidden());
    EXPECT_TRUE(g.graphic->shapePainterBitmapLayer()->imageSourceNode()->imageIsDynamicallyUpdatedInProject());
    EXPECT_TRUE(g.graphic->_maskLayer()->isClipLayer());
    EXPECT_FALSE(g.graphic->iconForTrackDisplay().isNull());
    EXPECT_TRUE(g.graphic->isVisibleInRender());
}

// The root null scale for every crop mode: content of two shapes (not stretchable) in a 300 × 300 frame,
// and with absolute height kept.
TEST(GraphicClip, CropModeChoosesFitOrFill)
{
    // scales[m] is the expected root scale in crop mode m.
    struct Case {
        QSizeF content;
        double scales[4];
    };
    // For 100 × 50 in 300 × 300 the width ratio is 3 and the height ratio 6. Mode 0 takes the
    // smaller ratio (3), mode 1 the width ratio, mode 2 the height ratio and mode 3 the larger
    // (6). The 50 × 100 case swaps the two ratios, giving 3, 6, 3, 6.
    for (const Case& c : {Case{QSizeF(100, 50), {3, 3, 6, 6}}, Case{QSizeF(50, 100), {3, 6, 3, 6}}}) {
        const double half = c.content.width() / 2;
        // The content is split into two halves, so it is never a single rectangle to resize.
        GraphicStage g({{rectShape(QRectF(10, 20, half, c.content.height())),
                         rectShape(QRectF(10 + half, 20, half, c.content.height()))}});
        for (quint64 mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(QStringLiteral("%1 × %2 mode %3").arg(c.content.width()).arg(c.content.height()).arg(mode).toStdString());
            g.graphic->setCropMode(mode);
            g.graphic->setMaintainsAbsoluteImageHeight(false);
            g.layOut(QRectF(50, 40, 300, 300));
            EXPECT_DOUBLE_EQ(g.rootTransform().scaleX(), c.scales[mode]);
            EXPECT_DOUBLE_EQ(g.rootTransform().scaleY(), c.scales[mode]);
            // The centre is the frame's middle, (50 + 150, 40 + 150), and the anchor is the
            // content's middle, so the content is scaled about its own centre onto the frame's.
            EXPECT_EQ(g.rootTransform().centerPoint(), QPointF(200, 190));
            EXPECT_EQ(g.rootTransform().anchorPoint(),
                      QPointF(10 + c.content.width() / 2, 20 + c.content.height() / 2));
            g.graphic->setMaintainsAbsoluteImageHeight(true);
            g.layOut(QRectF(50, 40, 300, 300));
            // Keeping the absolute height gives scale 1 in every mode.
            EXPECT_DOUBLE_EQ(g.rootTransform().scaleX(), 1);
        }
    }
}

// A single rectangle is resized to the frame instead of scaled; the mask follows the frame.
TEST(GraphicClip, SingleRectangleIsResizedToTheFrame)
{
    auto rect = rectShape(QRectF(0, 0, 100, 50));
    GraphicStage g({{rect}});
    g.layOut(QRectF(30, 20, 300, 300));
    const KMRect r = rect->kmRect();
    // The rectangle itself takes the frame's size at the origin, and the root null stays unscaled.
    EXPECT_EQ(QRectF(r.x, r.y, r.w, r.h), QRectF(0, 0, 300, 300));
    EXPECT_DOUBLE_EQ(g.rootTransform().scaleX(), 1);
    const auto mask = std::dynamic_pointer_cast<ZWStyledRect>(
        std::dynamic_pointer_cast<VivuShapeLayer>(g.graphic->_maskLayer())->shapesNode()->shapes().first());
    const KMRect m = mask->kmRect();
    // The mask rectangle is in the frame's coordinates, at the frame's position.
    EXPECT_EQ(QRectF(m.x, m.y, m.w, m.h), QRectF(30, 20, 300, 300));
    EXPECT_EQ(g.graphic->layoutFrame(), QRectF(30, 20, 300, 300));
}

TEST(GraphicClip, LineEndsAreFittedToTheBox)
{
    struct Case {
        QPointF p0, p4;
        QSizeF box;
        QPointF newP0, newP4;
    };
    // Horizontal and vertical lines end up across the middle of the box, with point 0 at the far
    // end (x = 200 or y = 200) and point 4 at 0. Diagonal lines keep their direction, with each
    // end on a corner.
    for (const Case& c : {Case{{0, 5}, {80, 5}, {200, 40}, {200, 20}, {0, 20}},
                          Case{{3, 0}, {3, 90}, {40, 200}, {20, 200}, {20, 0}},
                          Case{{10, 10}, {0, 0}, {200, 40}, {200, 40}, {0, 0}},
                          Case{{0, 10}, {10, 0}, {200, 40}, {0, 40}, {200, 0}}}) {
        // Points 0 and 4 are set after the segment is made, and only those two ends are checked.
        KMCurveSegment segment = ZWCurveSegmentMake(0, c.p4, c.p0);
        ZWSetSegmentPoint(segment, 0, c.p0);
        ZWSetSegmentPoint(segment, 4, c.p4);
        // The returned point is the new point 0.
        const QPointF answer = QBTGraphicClip::applyLayoutSizeToFixedLineSegment(segment, c.box.width(), c.box.height());
        EXPECT_EQ(answer, c.newP0);
        EXPECT_EQ(ZWSegmentPoint(segment, 0), c.newP0);
        EXPECT_EQ(ZWSegmentPoint(segment, 4), c.newP4);
    }
}

// A stretchable shape turned by the designer keeps its turn, place and scale; an unturned one is reset.
TEST(GraphicClip, RotatedStretchableShapeKeepsItsTransform)
{
    GraphicStage g({{std::make_shared<ZWStyledOval>()}});
    auto* transform = dynamic_cast<VivuLayerTransformNode*>(g.layers.first()->transformNode().get());
    // The layer's transform is given a 30° turn, centre (7, 9) and scale 2.
    transform->setRotationInDegrees(30);
    transform->setCenterPoint(QPointF(7, 9));
    transform->setScaleX(2);
    g.graphic->applySuggestedLayoutSize(QSizeF(120, 80), 5);
    EXPECT_EQ(transform->centerPoint(), QPointF(7, 9));
    EXPECT_EQ(transform->scaleX(), 2);
    EXPECT_EQ(transform->rotationInDegrees(), 30);
    transform->setRotationInDegrees(0);
    g.graphic->applySuggestedLayoutSize(QSizeF(120, 80), 5);
    // At rotation 0 the layout resets the centre to the origin and the scale to 1.
    EXPECT_EQ(transform->centerPoint(), QPointF(0, 0));
    EXPECT_EQ(transform->scaleX(), 1);
}

// Which layer may be stretched: only a lone single-shape layer; a two-segment path is passed over before
// the candidate but ends the walk after it.
TEST(GraphicClip, StretchableLayerWalk)
{
    // Three points, so the path has two segments.
    const auto path = [] { return pathShape({{0, 0}, {10, 0}, {10, 10}}); };
    const auto rect = [] { return rectShape(QRectF(0, 0, 10, 10)); };
    struct Case {
        const char* what;
        QList<QList<ZWStyledShapePtr>> content;
        int stretchable; // index of the layer, or -1
    };
    const QList<Case> cases = {
        {"two shapes in a layer", {{rect(), rect()}}, -1},
        {"two single-shape layers", {{rect()}, {rect()}}, -1},
        {"path before the candidate", {{path()}, {rect()}}, 1},
        {"path after the candidate", {{rect()}, {path()}}, -1},
        {"an empty layer is skipped", {{}, {rect()}}, 1},
        {"a one-segment line", {{pathShape({{0, 0}, {5, 5}})}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphicStage g(c.content);
        // Returns the stretchable layer or null; it is compared with the stage's layer at the
        // case's index.
        const auto found = g.graphic->_shapeLayerThatCanBeStretchedToFillLayout();
        EXPECT_EQ(found, c.stretchable < 0 ? nullptr : g.layers.at(c.stretchable));
    }
}

// A gradient's end points stay at the same points of the frame in formats of different pixel ratios; a
// gradient the map has not seen keeps its points and is logged.
TEST(GraphicClip, GradientEndPointsStayInPoints)
{
    auto a = rectShape(QRectF(0, 0, 40, 20), 2);
    auto b = rectShape(QRectF(40, 0, 40, 20), 1);
    auto style = ZWGradientStyle::gradientStyleWithGradient(std::make_shared<ZWGradient>(
        QList<ZWColor>{ZWColor::colorWithWhite(0, 1), ZWColor::colorWithWhite(1, 1)}, QList<double>{0, 1}));
    // The gradient spans rectangle a corner to corner, from (0, 0) to (40, 20).
    style->setOriginPoint(QPointF(0, 0));
    style->setEndPoint(QPointF(40, 20));
    a->setFillGradientStyle(style);
    GraphicStage g({{a, b}});
    // Two format codes whose pixels per point differ.
    const QBTMobileScreenFormat low = 5, high = 1;
    const double lowPpp = QBTMobileScreenFormatPixelsPerPoint(low), highPpp = QBTMobileScreenFormatPixelsPerPoint(high);
    ASSERT_NE(lowPpp, highPpp);
    g.stage.screen->formatInEditing = low;
    // Content 80 × 20 in a 160 × 80 frame gives ratios 2 and 4, and the default crop mode 0 takes
    // 2.
    g.layOut(QRectF(10, 30, 160, 80), low);
    // The designer sets the gradient's ends on the laid-out shape; the canvas reports the style edit.
    style->setOriginPoint(QPointF(0, 0));
    style->setEndPoint(QPointF(40, 20));
    g.graphic->shapeStylesWereEdited();
    // Laying out again in the format being edited leaves the gradient where the designer put it on the
    // shape, although the content is scaled by 2 and moved.
    g.layOut(QRectF(10, 30, 160, 80), low);
    ASSERT_DOUBLE_EQ(g.rootTransform().scaleX(), 2);
    EXPECT_NEAR(style->originPoint().x(), 0, 1e-9);
    EXPECT_NEAR(style->originPoint().y(), 0, 1e-9);
    EXPECT_NEAR(style->endPoint().x(), 40, 1e-9);
    EXPECT_NEAR(style->endPoint().y(), 20, 1e-9);
    // Where the gradient's ends sit, in points from the frame's top-left corner.
    const auto inPoints = [&](const QRectF& frame, double ppp) {
        const QTransform root = NSAffineTransformFromKMTransform3D(g.rootTransform().transform3D());
        return std::pair{(root.map(style->originPoint()) - frame.topLeft()) / ppp,
                         (root.map(style->endPoint()) - frame.topLeft()) / ppp};
    };
    const auto before = inPoints(QRectF(10, 30, 160, 80), lowPpp);
    // The same frame scaled to the high format's density, so in points it is unchanged.
    const QRectF highFrame(10 * highPpp / lowPpp, 30 * highPpp / lowPpp, 160 * highPpp / lowPpp, 80 * highPpp / lowPpp);
    g.layOut(highFrame, high);
    const auto after = inPoints(highFrame, highPpp);
    EXPECT_NEAR(after.first.x(), before.first.x(), 1e-9);
    EXPECT_NEAR(after.first.y(), before.first.y(), 1e-9);
    EXPECT_NEAR(after.second.x(), before.second.x(), 1e-9);
    EXPECT_NEAR(after.second.y(), before.second.y(), 1e-9);

    // A second gradient added without a collection.
    auto other = std::dynamic_pointer_cast<ZWGradientStyle>(style->copyObject());
    b->setFillStyle(2);
    b->setFillGradientStyle(other);
    const QPointF otherEnd = other->endPoint();
    ZWLogCapture log;
    g.layOut(QRectF(10, 30, 160, 80), low);
    // The copy has no entry in the graphic's gradient map yet, so it is left as it was and logged
    // once.
    EXPECT_EQ(log.lines().filter(QStringLiteral("can't apply, no value in map")).size(), 1);
    EXPECT_EQ(other->endPoint(), otherEnd);
    // After the edit report the map holds the copy, and the next layout logs nothing.
    g.graphic->shapeStylesWereEdited();
    ZWLogCapture quiet;
    g.layOut(QRectF(10, 30, 160, 80), low);
    EXPECT_FALSE(quiet.contains(QStringLiteral("can't apply")));
}

// The platform's transform conventions: a translate or scale added to a transform applies first.
TEST(GraphicClip, TransformCompositionAppliesNewStepsFirst)
{
    QTransform t = QTransform::fromScale(2, 2);
    t.translate(10, 0);
    // The translate runs first, taking (1, 1) to (11, 1), and then the scale takes it to (22, 2).
    EXPECT_EQ(t.map(QPointF(1, 1)), QPointF(22, 2));
}

TEST(GraphicClip, EmptyContentLaysOutWithFiniteTransforms)
{
    // Two content cases: no layers at all, and two zero-size rectangles at one point. In every
    // crop mode each must keep scale 1 and finite matrix entries, although the content has no size
    // to divide by.
    for (const QList<QList<ZWStyledShapePtr>>& content :
         {QList<QList<ZWStyledShapePtr>>{}, QList<QList<ZWStyledShapePtr>>{{rectShape(QRectF(5, 5, 0, 0)),
                                                                            rectShape(QRectF(5, 5, 0, 0))}}}) {
        GraphicStage g(content);
        for (quint64 mode = 0; mode < 4; ++mode) {
            g.graphic->setCropMode(mode);
            g.layOut(QRectF(0, 0, 300, 200));
            EXPECT_EQ(g.rootTransform().scaleX(), 1);
            const QTransform t = NSAffineTransformFromKMTransform3D(g.rootTransform().transform3D());
            EXPECT_TRUE(std::isfinite(t.m11()) && std::isfinite(t.dx()) && std::isfinite(t.dy()));
        }
    }
}

TEST(GraphicClip, ArchivesAndDecodesOlderArchives)
{
    GraphicStage g({{rectShape(QRectF(0, 0, 10, 10)), rectShape(QRectF(20, 0, 10, 10))}});
    g.graphic->setCropMode(2);
    g.graphic->setMaintainsRelativeImageHeight(true);
    auto decoded = PlinthRoundTrip<QBTGraphicClip>(g.graphic);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->cropMode(), 2u);
    EXPECT_TRUE(decoded->maintainsRelativeImageHeight());
    // Keeping the relative height makes the decoded element keep its content's aspect by resizing
    // in the layout direction.
    EXPECT_TRUE(decoded->maintainsIntrinsicContentAspectByResizingInLayoutDirection());
    EXPECT_TRUE(decoded->needsLayout()) << "the painter key marks the element for layout";
    // No painter was set, so none is decoded, while the root null, base shape layer and painter
    // layer are all found.
    EXPECT_FALSE(decoded->scriptedShapePainter());
    EXPECT_TRUE(decoded->rootNullLayer());
    EXPECT_TRUE(decoded->baseShapeLayer());
    EXPECT_TRUE(decoded->shapePainterBitmapLayer());

    // Written before the crop switches and the painter: mode 3, and the painter layer is added above
    // the root null.
    g.graphic->subpatch()->removeLayer(g.graphic->shapePainterBitmapLayer());
    // Only the base element's fields are written, under the graphic's class name, after the
    // painter layer was removed.
    auto old = PlinthReadArchiveWrittenAs<QBTGraphicClip>(
        QStringLiteral("QBTGraphicClip"), [&](ZWCoder& c) { g.graphic->QBTClipBaseElement::encodeWithCoder(c); });
    ASSERT_TRUE(old);
    // An archive without the crop fields decodes to crop mode 3.
    EXPECT_EQ(old->cropMode(), 3u);
    const QStringList names = layerNames(*old);
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names.mid(names.size() - 2), (QStringList{"shape painter", "element root"}));
    EXPECT_TRUE(old->subpatch()->layers().at(names.size() - 2)->isHidden());
}

TEST(GraphicClip, ShadowTypeSwitchesTheFilterOnlyOnChange)
{
    GraphicStage g({});
    // Type 2 turns the filter on, and the layout gives the filter node a shadow.
    g.graphic->setElementShadowType(2);
    EXPECT_TRUE(g.graphic->shadowFilterEnabled());
    g.layOut(QRectF(0, 0, 50, 50));
    EXPECT_TRUE(std::dynamic_pointer_cast<QBTShadowFilterNode>(g.graphic->shadowFilterNode())->shadow());
    g.graphic->setShadowFilterEnabled(false);
    g.graphic->setElementShadowType(2); // same value: the filter is left alone
    EXPECT_FALSE(g.graphic->shadowFilterEnabled());
    g.graphic->setShadowFilterEnabled(true);
    // Type 0 is a change, so the filter is turned off.
    g.graphic->setElementShadowType(0);
    EXPECT_FALSE(g.graphic->shadowFilterEnabled());
}

TEST(GraphicClip, CopyKeepsSettingsAndCopiesThePainter)
{
    GraphicStage g({});
    g.graphic->setCropMode(1);
    g.graphic->setMaintainsAbsoluteImageHeight(true);
    g.graphic->setMaintainsRelativeImageHeight(true);
    g.graphic->setElementShadowType(4096);
    g.graphic->elementShadow()->setSizeInPoints(7);
    auto painter = std::make_shared<RecordingShapePainter>();
    g.graphic->setScriptedShapePainter(painter);
    auto copy = std::dynamic_pointer_cast<QBTGraphicClip>(g.graphic->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->cropMode(), 1u);
    EXPECT_TRUE(copy->maintainsAbsoluteImageHeight());
    EXPECT_TRUE(copy->maintainsRelativeImageHeight());
    EXPECT_EQ(copy->elementShadowType(), 4096u);
    ASSERT_TRUE(copy->elementShadow());
    // The shadow is a separate object with the same size.
    EXPECT_NE(copy->elementShadow(), g.graphic->elementShadow());
    EXPECT_EQ(copy->elementShadow()->sizeInPoints(), 7);
    ASSERT_TRUE(std::dynamic_pointer_cast<RecordingShapePainter>(copy->scriptedShapePainter()));
    // The painter is copied, the copy is owned by the new graphic, and the original stays with the
    // first graphic.
    EXPECT_NE(copy->scriptedShapePainter(), painter);
    EXPECT_EQ(copy->scriptedShapePainter()->owner(), copy.get());
    EXPECT_EQ(painter->owner(), g.graphic.get());
}

// With a painter the shapes are hidden and the painter draws them at every layout, given the frame's size,
// the base layer's shapes and the mapping to the frame's pixels; the mask keeps its rectangle.
TEST(GraphicClip, ShapePainterDrawsInsteadOfTheShapes)
{
    // Two 50 × 50 squares side by side, so the content runs from (10, 20) to (110, 70) and is 100
    // × 50.
    auto a = rectShape(QRectF(10, 20, 50, 50));
    auto b = rectShape(QRectF(60, 20, 50, 50));
    GraphicStage g({{a, b}});
    g.layOut(QRectF(20, 30, 300, 300));
    auto maskNode = std::dynamic_pointer_cast<VivuShapeLayer>(g.graphic->_maskLayer())->shapesNode();
    const KMRect maskBefore = std::dynamic_pointer_cast<ZWStyledRect>(maskNode->shapes().first())->kmRect();

    auto painter = std::make_shared<RecordingShapePainter>();
    g.graphic->setScriptedShapePainter(painter);
    EXPECT_EQ(painter->owner(), g.graphic.get());
    EXPECT_TRUE(g.graphic->needsLayout());
    EXPECT_TRUE(g.layers.first()->isHidden());
    EXPECT_FALSE(g.graphic->shapePainterBitmapLayer()->isHidden());
    EXPECT_TRUE(g.graphic->updatesContentFromDataSlot());

    g.graphic->setCropMode(0);
    // In crop mode 0 a 200 × 100 frame gives ratios of 2 and 2, so the scale is 2.
    g.layOut(QRectF(40, 50, 200, 100));
    ASSERT_EQ(painter->calls.size(), 1);
    const auto& call = painter->calls.first();
    EXPECT_EQ(call.size, QSizeF(200, 100));
    EXPECT_EQ(call.shapes, (QList<ZWStyledShapePtr>{a, b}));
    // Content 100 × 50 fitted to 200 × 100: scale 2, the content's corners on the frame's corners.
    EXPECT_EQ(call.transform.map(QPointF(10, 20)), QPointF(0, 0));
    EXPECT_EQ(call.transform.map(QPointF(110, 70)), QPointF(200, 100));
    // The painter path leaves the mask rectangle as the earlier layout set it.
    const KMRect maskAfter = std::dynamic_pointer_cast<ZWStyledRect>(maskNode->shapes().first())->kmRect();
    EXPECT_EQ(QRectF(maskAfter.x, maskAfter.y, maskAfter.w, maskAfter.h),
              QRectF(maskBefore.x, maskBefore.y, maskBefore.w, maskBefore.h));
    // Each layout calls the painter again, even with the same frame.
    g.layOut(QRectF(40, 50, 200, 100));
    EXPECT_EQ(painter->calls.size(), 2);

    // Clearing the painter reverses all of this and drops its owner.
    g.graphic->setScriptedShapePainter(nullptr);
    EXPECT_EQ(painter->owner(), nullptr);
    EXPECT_FALSE(g.layers.first()->isHidden());
    EXPECT_TRUE(g.graphic->shapePainterBitmapLayer()->isHidden());
    EXPECT_FALSE(g.graphic->updatesContentFromDataSlot());
}

TEST(GraphicClip, ThumbnailSize)
{
    // Both sides shrink by one factor, which keeps the aspect: 1000 × 10 becomes 200 × 2 and 400 ×
    // 200 becomes 100 × 50, while 50 × 50 is kept.
    EXPECT_EQ(QBTGraphicClip::thumbnailTargetSize(QSize(1000, 10)), QSize(200, 2));
    EXPECT_EQ(QBTGraphicClip::thumbnailTargetSize(QSize(10, 1000)), QSize(2, 200));
    EXPECT_EQ(QBTGraphicClip::thumbnailTargetSize(QSize(50, 50)), QSize(50, 50));
    EXPECT_EQ(QBTGraphicClip::thumbnailTargetSize(QSize(400, 200)), QSize(100, 50));
}

// Focus editing takes the mask and the painter layer out and shows the shapes; leaving puts them back.
TEST(GraphicClip, FocusEditingTakesMaskAndPainterOut)
{
    GraphicStage g({{rectShape(QRectF(0, 0, 10, 10))}});
    const QStringList names = layerNames(*g.graphic);
    // Entering focus leaves only the content layer and the root null in the sub-patch.
    g.graphic->clipWillEnterFocus();
    EXPECT_EQ(layerNames(*g.graphic), (QStringList{"shapes", "element root"}));
    // Captured before the calls that are expected to log.
    ZWLogCapture log;
    EXPECT_FALSE(g.graphic->_maskLayer());
    g.graphic->applyLayoutFrame(QRectF(1, 2, 3, 4));
    EXPECT_TRUE(log.contains(QStringLiteral("shouldn't read mask while in focus")));
    EXPECT_TRUE(log.contains(QStringLiteral("shouldn't do layout while in focus")));
    g.graphic->clipWillExitFocus();
    EXPECT_EQ(layerNames(*g.graphic), names);
    // Leaving focus restores the layer order and the gradient map.
    EXPECT_TRUE(g.graphic->hasGradientStylesMap());
    // A second exit without an enter only logs.
    g.graphic->clipWillExitFocus();
    EXPECT_TRUE(log.contains(QStringLiteral("mismatched enter/exit")));
}

// A graphic placed before it has any shapes is wired into the screen as drawing nothing; once shapes are
// added through its editing path the screen draws them.
TEST(GraphicClip, ShapesAddedAfterPlacingAreDrawnOnTheScreen)
{
    ElementStage stage{QSizeF(400, 400)};
    auto graphic = stage.place<QBTGraphicClip>(QStringLiteral("graphic"), QRectF(0, 0, 100, 100));
    // Counts opaque pure-red pixels in the screen's render of the whole stage, or returns none
    // when nothing renders.
    const auto redPixels = [&] {
        const auto picture = renderRegion(*stage.screen->patch, QRectF(0, 0, 400, 400));
        int red = 0;
        for (int y = 0; picture && y < 400; ++y)
            for (int x = 0; x < 400; ++x)
                red += pixelAt(*picture, x, y) == 0xffff0000u;
        return red;
    };
    // With no shapes the graphic is not visible in the render.
    EXPECT_FALSE(graphic->isVisibleInRender());
    EXPECT_EQ(redPixels(), 0);

    auto layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
    // One red 10 × 10 square in a new shape layer.
    layer->shapesNode()->setShapes({rectShape(QRectF(0, 0, 10, 10), 1, ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1))});
    graphic->addContentLayers({layer}, 1);
    // The suggested size is applied before the frame.
    graphic->applySuggestedLayoutSize(QSizeF(100, 100), 5);
    graphic->applyLayoutFrame(QRectF(0, 0, 100, 100));
    ASSERT_TRUE(graphic->isVisibleInRender());
    EXPECT_GT(redPixels(), 0);
}

// Two shapes side by side, filled into a square frame: the middle of the content shows, centred, and the
// mask cuts what sticks out at the frame's edges.
TEST(GraphicClip, CropModeThreeFillsTheFrameCentredAndCutAtItsEdges)
{
    const ZWColor red = ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1), blue = ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1);
    GraphicStage g({{rectShape(QRectF(0, 0, 50, 50), 1, red), rectShape(QRectF(50, 0, 50, 50), 1, blue)}});
    g.graphic->setCropMode(3);
    g.layOut(QRectF(100, 100, 100, 100));
    const auto picture = renderRegion(*g.stage.screen->patch, QRectF(0, 0, 400, 400));
    ASSERT_TRUE(picture);
    // Scaled by 2 the content is 200 × 100, centred on the frame: x 50 … 250, cut to 100 … 200.
    const uint32_t none = 0, redWord = 0xffff0000u, blueWord = 0xff0000ffu;
    expectPixelSamples(*picture, {{"cut left of the frame", QPoint(97, 150), none},
                                  {"left edge", QPoint(102, 150), redWord},
                                  {"left of centre", QPoint(147, 150), redWord},
                                  {"right of centre", QPoint(152, 150), blueWord},
                                  {"right edge", QPoint(197, 150), blueWord},
                                  {"cut right of the frame", QPoint(202, 150), none},
                                  {"top edge", QPoint(120, 102), redWord},
                                  {"above the frame", QPoint(120, 97), none},
                                  {"bottom edge", QPoint(180, 197), blueWord},
                                  {"below the frame", QPoint(180, 202), none}});
}
