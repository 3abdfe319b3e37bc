/*
 * Tests of the expanding box clip: where it puts its children and how it grows around them, how it
 * draws its styling shape on a stage, how its shadow type drives the shadow filter, how focus
 * editing carries styles back, and how copying and archiving keep its fields. Helpers build a box
 * pinned to the screen's left edge and children with fixed frames. A third helper compares
 * rectangles within 1e-9, because the format's pixels per point is not a whole number and offsets
 * built from it are not exact.
 */
#include "ElementStage.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTExpandingBoxClip.h"
#include "QBTLayoutRule.h"
#include "QBTScaledShadow.h"
#include "QBTShadowFilterNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Format 10: an Android phone of about 4.2503 pixels per point, so rounding shows.
constexpr QBTMobileScreenFormat kFormat = 10;

// Pixels per point of the pinned format, used to turn point paddings and offsets into the pixels
// the box reports.
double ppp()
{
    return QBTMobileScreenFormatPixelsPerPoint(kFormat);
}

// A box whose left edge is pinned to the screen's left edge, `points` away.
QBTExpandingBoxClipPtr pinnedBox(const QString& name, double points)
{
    // The rule pins the box's left edge to the screen's left edge; no other edge is constrained.
    auto box = VivuLayer::create<QBTExpandingBoxClip>(name);
    auto rule = QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeLeft);
    rule->setConstrainer(QBTLayoutConstrainerScreen);
    rule->setConstrainingEdge(QBTLayoutEdgeLeft);
    rule->setPointOffsetFromConstrainer(points);
    box->addLayoutRule(rule);
    return box;
}

std::shared_ptr<TestClip> child(const QRectF& frame)
{
    // The child's frame is applied directly, with no layout rule, so it stays where the test puts
    // it.
    auto element = VivuLayer::create<TestClip>(QStringLiteral("child"));
    element->applyLayoutFrame(frame);
    return element;
}

void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

} // namespace

// Children start at the box's content corner: the pinned edge's whole pixels plus the padding; the box
// grows to padding + content + padding around them, measured from its own content corner and those of
// the boxes around it; without children (or with only empty ones) it keeps the size it was given.
TEST(ExpandingBoxClip, OffsetsChildrenAndGrowsAroundThem)
{
    registerClipTestTypes();
    const double p = ppp();
    auto outer = pinnedBox(QStringLiteral("outer"), 10);
    const QPointF outerOffset = outer->computedOffsetForChildrenWithFormat(kFormat);
    // With p about 4.2503, 10 points is 42.503 pixels, which rounds to 43; adding the 2-point
    // padding of about 8.5006 gives about 51.5006. The y offset has no pin, so it is only the
    // padding.
    EXPECT_DOUBLE_EQ(outerOffset.x(), std::round(10 * p) + 2 * p);
    EXPECT_DOUBLE_EQ(outerOffset.y(), 2 * p);

    struct Case {
        const char* name;
        QList<QBTExpandingBoxClipPtr> parents;
    };
    // The same kind of box is checked alone and nested in the outer box. Its children are placed
    // at the box's corner plus each parent's, so in both cases they start exactly at the box's
    // content corner.
    for (const Case& c : {Case{"alone", {}}, Case{"inside a box", {outer}}}) {
        SCOPED_TRACE(c.name);
        auto box = pinnedBox(QStringLiteral("box"), 10);
        QList<ZWObjectPtr> parents(c.parents.begin(), c.parents.end());
        box->setLayoutBoxContainerParents(parents);
        QPointF corner = box->computedOffsetForChildrenWithFormat(kFormat);
        for (const auto& parent : c.parents)
            corner += parent->computedOffsetForChildrenWithFormat(kFormat);
        // The second child has zero size and must not make the box any bigger.
        box->setSubclips({child(QRectF(corner, QSizeF(100, 40))), child(QRectF(corner, QSizeF(0, 0)))});
        // The suggested 5 by 5 is smaller than the content, and the box grows past it anyway.
        box->applySuggestedLayoutSize(QSizeF(5, 5), kFormat);
        // The width is 100 plus 2p of padding on each side, about 117.001; the height is likewise
        // 40 + 4p, about 57.001.
        EXPECT_NEAR(box->sizeAfterLayout().width(), 4 * p + 100, 1e-9);
        EXPECT_NEAR(box->sizeAfterLayout().height(), 4 * p + 40, 1e-9);
        // As a container, the frame reaches 4p past the content on every side: about (-17.001,
        // -17.001, 134.002, 74.002).
        expectRect(box->computedLayoutFrameAsContainer(), QRectF(-4 * p, -4 * p, 100 + 8 * p, 40 + 8 * p));
    }

    auto empty = pinnedBox(QStringLiteral("empty"), 10);
    empty->applySuggestedLayoutSize(QSizeF(30, 20), kFormat);
    EXPECT_EQ(empty->sizeAfterLayout(), QSizeF(30, 20));
    // With no children the container frame is a null rectangle.
    EXPECT_EQ(empty->computedLayoutFrameAsContainer(), QRectF());
    // A single empty child still counts as no content, so the given 30 by 20 size stays.
    empty->setSubclips({child(QRectF())});
    empty->applySuggestedLayoutSize(QSizeF(30, 20), kFormat);
    EXPECT_EQ(empty->sizeAfterLayout(), QSizeF(30, 20));
}

// On the canvas the box draws its styling shape at its laid-out size, centred in the frame: fill inside,
// the border across the edge, nothing outside.
TEST(ExpandingBoxClip, DrawsItsStyledRectangle)
{
    ElementStage stage(QSizeF(200, 120));
    // Placed with an empty frame; size and frame come later from the explicit layout calls.
    auto box = stage.place<QBTExpandingBoxClip>(QStringLiteral("box"), QRectF());
    const auto layers = box->subpatch()->layers();
    // The styling shape's layer comes first, below the element root, and is the one the box
    // reports as its base shape layer.
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers[0]->name(), QStringLiteral("shape"));
    EXPECT_EQ(layers[1]->name(), QStringLiteral("_elementroot"));
    EXPECT_EQ(box->baseShapeLayer(), layers[0]);

    // A 6-wide blue border makes the edges show in the samples against the default white fill.
    box->boxContentStylingShape()->setStrokeColor(ZWColor::colorWithRGBA(0, 0, 1, 1));
    box->boxContentStylingShape()->setStrokeWidth(6);
    box->applySuggestedLayoutSize(QSizeF(100, 60), kFormat);
    box->applyLayoutFrame(QRectF(20, 30, 100, 60));
    const auto picture = renderRegion(*stage.screen->patch, QRectF(0, 0, 200, 120));
    ASSERT_TRUE(picture);
    // The frame spans x 20 to 120 and y 30 to 90. So (70, 60) is inside, x = 20 and y = 89 lie on
    // the border, and x = 10 and x = 130 are outside it.
    expectPixelSamples(*picture, {{"inside", QPoint(70, 60), 0xffffffff},
                                  {"on the left edge", QPoint(20, 60), 0xff0000ff},
                                  {"on the bottom edge", QPoint(70, 89), 0xff0000ff},
                                  {"outside", QPoint(10, 60), 0x00000000},
                                  {"beyond the right edge", QPoint(130, 60), 0x00000000}});
}

// A shadow type switches the shadow filter on; each layout gives it the preset at the format's scale.
TEST(ExpandingBoxClip, ShadowFilterFollowsTheType)
{
    ElementStage stage(QSizeF(200, 120));
    auto box = stage.place<QBTExpandingBoxClip>(QStringLiteral("box"), QRectF());
    EXPECT_FALSE(box->shadowFilterEnabled());
    // Setting shadow type 2 turns the filter on; type 0 turns it off again at the end.
    box->setElementShadowType(2);
    ASSERT_TRUE(box->shadowFilterEnabled());
    // The filter gets its shadow from a layout, which scales the type's preset by the format's
    // pixels per point.
    box->applySuggestedLayoutSize(QSizeF(50, 50), kFormat);
    const auto* filter = dynamic_cast<QBTShadowFilterNode*>(box->shadowFilterNode().get());
    ASSERT_TRUE(filter);
    ASSERT_TRUE(filter->shadow());
    // The expected blur and offset come from the same scaling helper, given the element's shadow
    // and ppp().
    const QBTShadowDescription expected = QBTScaledShadowForClipShadowType(2, box->elementShadow().get(), false, ppp());
    EXPECT_DOUBLE_EQ(filter->shadow()->shadowBlurRadius(), expected.blurRadius);
    EXPECT_EQ(filter->shadow()->shadowOffset(), expected.offset);
    box->setElementShadowType(0);
    EXPECT_FALSE(box->shadowFilterEnabled());
}

// Leaving focus editing keeps the styles edited on the canvas (the corner radius among them) in the
// styling shape, and the next layout draws them.
TEST(ExpandingBoxClip, FocusEditingKeepsTheEditedStyle)
{
    ElementStage stage(QSizeF(200, 120));
    auto box = stage.place<QBTExpandingBoxClip>(QStringLiteral("box"), QRectF());
    box->applySuggestedLayoutSize(QSizeF(80, 40), kFormat);
    box->applyLayoutFrame(QRectF(10, 10, 80, 40));
    // Entering focus puts an editable styled rectangle in the base shape layer; it is edited there
    // as on the canvas.
    box->clipWillEnterFocus();
    auto edited = std::dynamic_pointer_cast<ZWStyledRect>(box->baseShapeLayer()->shapesNode()->shapes().first());
    ASSERT_TRUE(edited);
    edited->setCornerRadius(7);
    edited->setFillColor(ZWColor::colorWithRGBA(0, 1, 0, 1));
    edited->setStrokeStyle(0);
    // Leaving focus copies the corner radius, fill and stroke style back into the styling shape
    // and marks the box for layout.
    box->clipWillExitFocus();
    EXPECT_DOUBLE_EQ(box->boxContentStylingShape()->cornerRadius(), 7);
    EXPECT_EQ(box->boxContentStylingShape()->fillColor(), ZWColor::colorWithRGBA(0, 1, 0, 1));
    EXPECT_EQ(box->boxContentStylingShape()->strokeStyle(), 0u);
    EXPECT_TRUE(box->needsLayout());
    // The next layout draws a new rectangle object built from the styling shape, so the radius of
    // 7 survives.
    box->applyLayoutFrame(QRectF(10, 10, 80, 40));
    const auto drawn = std::dynamic_pointer_cast<ZWStyledRect>(box->baseShapeLayer()->shapesNode()->shapes().first());
    ASSERT_TRUE(drawn);
    EXPECT_NE(drawn, edited);
    EXPECT_DOUBLE_EQ(drawn->cornerRadius(), 7);
}

// Copies own their shadow and styling shape; the archive keeps every field, an archive without the top
// padding gives four paddings of 2, and an archive of the layout's former stand-in (paddings only) reads
// its paddings with the default shadow and style. The format is pinned.
TEST(ExpandingBoxClip, ArchiveAndCopy)
{
    registerClipTestTypes();
    auto box = VivuLayer::create<QBTExpandingBoxClip>(QStringLiteral("box"));
    // Defaults of a new box: white fill, black stroke at half alpha, stroke style 1 and width 1.5.
    EXPECT_EQ(box->boxContentStylingShape()->fillColor(), ZWColor::colorWithWhite(1, 1, ZWColor::Space::DeviceWhite));
    EXPECT_EQ(box->boxContentStylingShape()->strokeColor(), ZWColor::colorWithWhite(0, 0.5, ZWColor::Space::DeviceWhite));
    EXPECT_EQ(box->boxContentStylingShape()->strokeStyle(), 1u);
    EXPECT_DOUBLE_EQ(box->boxContentStylingShape()->strokeWidth(), 1.5);
    box->setTopPaddingInPoints(1);
    box->setBottomPaddingInPoints(3);
    box->setLeftPaddingInPoints(5);
    box->setRightPaddingInPoints(7);
    // Type 4096 also switches the shadow filter on.
    box->setElementShadowType(4096);
    EXPECT_TRUE(box->shadowFilterEnabled());
    box->elementShadow()->setSizeInPoints(4);
    box->boxContentStylingShape()->setCornerRadius(3);

    const auto copy = std::dynamic_pointer_cast<QBTExpandingBoxClip>(box->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->boxContentStylingShape(), box->boxContentStylingShape());
    EXPECT_NE(copy->elementShadow(), box->elementShadow());
    // Changing the copy's fill and shadow size leaves the original's white fill and size 4 as they
    // were.
    copy->boxContentStylingShape()->setFillColor(ZWColor::colorWithRGBA(1, 0, 0, 1));
    copy->elementShadow()->setSizeInPoints(9);
    EXPECT_EQ(box->boxContentStylingShape()->fillColor(), ZWColor::colorWithWhite(1, 1, ZWColor::Space::DeviceWhite));
    EXPECT_DOUBLE_EQ(box->elementShadow()->sizeInPoints(), 4);
    EXPECT_DOUBLE_EQ(copy->rightPaddingInPoints(), 7);
    EXPECT_EQ(copy->elementShadowType(), 4096u);

    // A write-and-read round trip keeps all four paddings, the shadow type with its filter, the
    // shadow size and the corner radius.
    const auto decoded = PlinthRoundTrip<QBTExpandingBoxClip>(box);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(QList<double>({decoded->topPaddingInPoints(), decoded->bottomPaddingInPoints(),
                             decoded->leftPaddingInPoints(), decoded->rightPaddingInPoints()}),
              QList<double>({1, 3, 5, 7}));
    EXPECT_EQ(decoded->elementShadowType(), 4096u);
    EXPECT_TRUE(decoded->shadowFilterEnabled());
    EXPECT_DOUBLE_EQ(decoded->elementShadow()->sizeInPoints(), 4);
    EXPECT_DOUBLE_EQ(decoded->boxContentStylingShape()->cornerRadius(), 3);

    // Bottom, left and right are written but top is missing, and then none of the written values
    // is used: all four paddings read as 2.
    const auto withoutTop = PlinthReadArchiveWrittenAs<QBTExpandingBoxClip>(
        QStringLiteral("QBTExpandingBoxClip"), [](ZWCoder& coder) {
            coder.encodeDouble(3, QStringLiteral("QBT::padding::bottom"));
            coder.encodeDouble(5, QStringLiteral("QBT::padding::left"));
            coder.encodeDouble(7, QStringLiteral("QBT::padding::right"));
        });
    ASSERT_TRUE(withoutTop);
    EXPECT_EQ(QList<double>({withoutTop->topPaddingInPoints(), withoutTop->bottomPaddingInPoints(),
                             withoutTop->leftPaddingInPoints(), withoutTop->rightPaddingInPoints()}),
              QList<double>({2, 2, 2, 2}));

    // An archive holding only the four paddings keeps them, with shadow type 0 and a default
    // shadow and styling shape.
    const auto standIn = PlinthReadArchiveWrittenAs<QBTExpandingBoxClip>(
        QStringLiteral("QBTExpandingBoxClip"), [](ZWCoder& coder) {
            coder.encodeDouble(1, QStringLiteral("QBT::padding::top"));
            coder.encodeDouble(3, QStringLiteral("QBT::padding::bottom"));
            coder.encodeDouble(5, QStringLiteral("QBT::padding::left"));
            coder.encodeDouble(7, QStringLiteral("QBT::padding::right"));
        });
    ASSERT_TRUE(standIn);
    EXPECT_EQ(QList<double>({standIn->topPaddingInPoints(), standIn->bottomPaddingInPoints(),
                             standIn->leftPaddingInPoints(), standIn->rightPaddingInPoints()}),
              QList<double>({1, 3, 5, 7}));
    EXPECT_EQ(standIn->elementShadowType(), 0u);
    ASSERT_TRUE(standIn->elementShadow());
    ASSERT_TRUE(standIn->boxContentStylingShape());
    EXPECT_DOUBLE_EQ(standIn->boxContentStylingShape()->strokeWidth(), 1.5);

    // A fresh box's archive is compared with the stored golden file; an empty string means they
    // match.
    EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("elements/box-clip"),
                                       VivuLayer::create<QBTExpandingBoxClip>(QStringLiteral("box")))
                  .toStdString(),
              std::string());
}
