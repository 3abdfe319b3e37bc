/*
 * Checks the multipart button element on a test stage: the layout and drawing for the segmented
 * look (format 5) and the radio look (format 8), how its title list maps to text layers in its
 * subpatch, and what copying and archiving keep. Each test builds a MultipartStage, so the button
 * picks up a red highlight colour and an action text style from the screen's root. Expected
 * geometry is recomputed here from the format's pixels per point and compared value for value.
 */
#include "ElementStage.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTDataSlotNode.h"
#include "QBTElementTypes.h"
#include "ZWClassRegistry.h"
#include "QBTMultipartButtonClip.h"
#include "QBTTextStyleDescriptor.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWCoder.h"
#include "ZWFont.h"
#include "ZWStyledOval.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Set as the root's highlight colour; titles, dividers and the segmented border are expected in
// it, but the radio circles are drawn in grey.
const ZWColor kRed = ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1);
// One format for each look; isAndroid() is expected true only for the radio one.
constexpr QBTMobileScreenFormat kIPhone = 5;  // segmented look
constexpr QBTMobileScreenFormat kAndroid = 8; // radio look

// A multipart button on a screen whose highlight colour is red and whose action text style is `actionSize`
// points.
struct MultipartStage {
    ElementStage stage{QSizeF(600, 200)};
    QBTMultipartButtonClipPtr button;

    // actionSize feeds the root's action text style, though the layout test expects the title font
    // at 6 points either way; the button is placed with an empty rect, so its size comes only from
    // later layout calls.
    explicit MultipartStage(double actionSize = 8)
    {
        stage.graph->root->colors[QBTClipColorTypeHighlight] = kRed;
        stage.graph->root->action = std::make_shared<QBTTextStyleDescriptor>();
        stage.graph->root->action->setBaseFontSizeInPoints(actionSize);
        button = stage.place<QBTMultipartButtonClip>(QStringLiteral("parts"), QRectF());
    }
};

// The width of a title as a text node of the given font draws it.
double titleWidth(const QString& title, const ZWFontPtr& font)
{
    // A fresh node with only font and text set, so the width is what the title layer is expected
    // to measure; callers round it up.
    VivuTextNode node;
    node.setFont(font);
    node.setText(title);
    return node.regionOfDefinition().width();
}

QRectF rectOf(const ZWStyledShapePtr& shape)
{
    // Any shape that is not a ZWStyledRect yields an empty rect, which no expected rectangle here
    // equals.
    const auto rect = std::dynamic_pointer_cast<ZWStyledRect>(shape);
    return rect ? QRectF(rect->kmRect().x, rect->kmRect().y, rect->kmRect().w, rect->kmRect().h) : QRectF();
}

} // namespace

// The drawing per format family: segments between dividers inside a stroked border on iOS formats, a
// circle before each title and an unstroked border elsewhere; the natural width from the insets, gaps,
// circles and title widths; titles at 6 points whatever the action style's size.
TEST(MultipartButtonClip, LayoutPerFormatFamily)
{
    struct Case {
        const char* name;
        QBTMobileScreenFormat format;
        QStringList titles;
        double actionSize;
    };
    const QStringList defaults = {QStringLiteral("Part 1"), QStringLiteral("Part 2"), QStringLiteral("Part 3")};
    const Case cases[] = {
        {"three default titles, iPhone", kIPhone, defaults, 8},
        {"three default titles, Android", kAndroid, defaults, 8},
        {"no titles, iPhone", kIPhone, {}, 8},
        {"no titles, Android", kAndroid, {}, 8},
        {"one title, large action style, iPhone", kIPhone, {QStringLiteral("Only")}, 30},
        {"two titles, large action style, Android", kAndroid, {QStringLiteral("Yes"), QStringLiteral("No")}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultipartStage s(c.actionSize);
        s.button->setButtonTitles(c.titles);
        // The 10 × 10 suggestion is smaller than the control; the size checked below is the
        // natural width the loop builds up, so the suggestion does not shrink it.
        s.button->applySuggestedLayoutSize(QSizeF(10, 10), c.format);

        const bool segmented = c.format == kIPhone;
        const double p = QBTMobileScreenFormatPixelsPerPoint(c.format);
        // The height and gaps are whole pixels rounded from points: with p = 2 they would be h =
        // 30, g8 = 16, g6 = 12 and g4 = 8, and the circle diameter d = 18.
        const double h = std::round(15 * p), g8 = std::round(8 * p), g6 = std::round(6 * p), g4 = std::round(4 * p);
        const double d = 0.6 * h;
        EXPECT_EQ(s.button->isAndroid(), !segmented);
        // Besides one text layer per title, the subpatch holds the content shape layer and the
        // element root.
        EXPECT_EQ(s.button->subpatch()->layerCount(), 2 + c.titles.size());

        // x walks left to right in pixels, starting at the left inset (6 pt segmented, 4 pt radio)
        // and ending as the natural width.
        double x = segmented ? g6 : g4;
        QList<double> dividers, circles;
        for (qsizetype i = 0; i < c.titles.size(); ++i) {
            const auto layer = s.button->titleLayer(i);
            ASSERT_TRUE(layer);
            EXPECT_EQ(layer->textNode()->text(), c.titles[i]);
            const ZWFontPtr font = layer->textNode()->font();
            EXPECT_NEAR(font->pointSize(), 6 * p, 1e-9);
            EXPECT_EQ(layer->textNode()->textColor().rgba_sRGB(), kRed.rgba_sRGB());
            if (!segmented) {
                // Radio look: each title is preceded by its circle and a 4 pt gap.
                circles.append(x);
                x += d + g4;
            }
            const auto* transform = dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get());
            ASSERT_TRUE(transform);
            // The title layer's centre point x is expected at the title's left edge as computed
            // here.
            EXPECT_EQ(transform->centerPoint().x(), x);
            // Rounding the measured width up keeps x a whole number of pixels.
            x += std::ceil(titleWidth(c.titles[i], font));
            if (!segmented) {
                x += g4;
            } else if (i + 1 < c.titles.size()) {
                dividers.append(x + g8 / 2);
                x += g8;
            } else {
                x += g6;
            }
        }
        EXPECT_EQ(s.button->sizeAfterLayout(), QSizeF(x, h));

        const auto shapes = s.button->contentLayer()->shapesNode()->shapes();
        // Circles or dividers come first, in title order, and the border last; neither look has
        // both kinds.
        ASSERT_EQ(shapes.size(), dividers.size() + circles.size() + 1);
        for (qsizetype i = 0; i < circles.size(); ++i) {
            ASSERT_TRUE(std::dynamic_pointer_cast<ZWStyledOval>(shapes[i]));
            // Circles sit below the middle: their top is 65% of the spare height, e.g. with h = 30
            // and d = 18, (30 − 18) × 0.65 = 7.8.
            EXPECT_EQ(rectOf(shapes[i]), QRectF(circles[i], (h - d) * 0.65, d, d));
            EXPECT_EQ(shapes[i]->strokeStyle(), ZWStyledShape::StrokeSolid);
            EXPECT_DOUBLE_EQ(shapes[i]->strokeWidth(), 0.8 * p);
        }
        for (qsizetype i = 0; i < dividers.size(); ++i) {
            // Dividers are one-segment paths from the top edge to the bottom edge, not rectangles.
            EXPECT_FALSE(std::dynamic_pointer_cast<ZWStyledRect>(shapes[i]));
            ASSERT_EQ(shapes[i]->numberOfSegments(), 1);
            const KMCurveSegment segment = shapes[i]->segmentAtIndex(0);
            EXPECT_EQ(ZWSegmentStart(segment), QPointF(dividers[i], 0));
            EXPECT_EQ(ZWSegmentEnd(segment), QPointF(dividers[i], h));
            EXPECT_EQ(shapes[i]->strokeColor().rgba_sRGB(), kRed.rgba_sRGB());
        }
        const auto border = std::dynamic_pointer_cast<ZWStyledRect>(shapes.last());
        ASSERT_TRUE(border);
        // The border spans the whole natural size with 2 pt corners and no fill; only the
        // segmented look strokes it.
        EXPECT_EQ(rectOf(border), QRectF(0, 0, x, h));
        EXPECT_DOUBLE_EQ(border->cornerRadius(), 2 * p);
        EXPECT_EQ(border->fillStyle(), ZWStyledShape::FillNone);
        EXPECT_EQ(border->strokeStyle(), segmented ? ZWStyledShape::StrokeSolid : ZWStyledShape::StrokeNone);
        if (segmented) {
            EXPECT_EQ(border->strokeColor().rgba_sRGB(), kRed.rgba_sRGB());
            EXPECT_DOUBLE_EQ(border->strokeWidth(), 0.5 * p);
        }
    }
}

// Titles set to nothing keep the titles and their layers; a new list makes the layers again, the first
// title's layer the one just in front of the content layer.
TEST(MultipartButtonClip, TitlesAndLayers)
{
    MultipartStage s;
    const auto before = s.button->subpatch()->layers();
    // The default button has three titles, listed last title first: Part 3 at index 0 and Part 1
    // at 2, then the content shape layer and the element root.
    ASSERT_EQ(before.size(), 5);
    EXPECT_EQ(before[0]->name(), QStringLiteral("Part 3"));
    EXPECT_EQ(before[2]->name(), QStringLiteral("Part 1"));
    EXPECT_EQ(before[3]->name(), QStringLiteral("shape"));
    EXPECT_EQ(before[4]->name(), QStringLiteral("_elementroot"));
    EXPECT_EQ(s.button->displayableTypeString(), QStringLiteral("Multipart Button"));

    // A null QVariant is not taken as an empty list: titles and layers stay as they were, through
    // the setter and through key-value setting alike, which still reports success.
    s.button->setButtonTitles(QVariant());
    EXPECT_EQ(s.button->buttonTitles().size(), 3);
    EXPECT_EQ(s.button->subpatch()->layers(), before);
    EXPECT_TRUE(s.button->setValueForKey(QVariant(), QStringLiteral("buttonTitles")));
    EXPECT_EQ(s.button->subpatch()->layers(), before);

    // A new list rebuilds the title layers but keeps the same content layer object, now at index
    // 2, with the first title's layer just before it.
    s.button->setButtonTitles(QStringList{QStringLiteral("A"), QStringLiteral("B")});
    const auto after = s.button->subpatch()->layers();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(s.button->titleLayer(0)->textNode()->text(), QStringLiteral("A"));
    EXPECT_EQ(after[1], s.button->titleLayer(0));
    EXPECT_EQ(after[2], before[3]);
    // Past the last title, titleLayer gives a null pointer.
    EXPECT_FALSE(s.button->titleLayer(2));
}

// Rendered at its natural size: the segmented look's border in the highlight colour along its edges;
// the radio look's first circle in grey at its left edge, empty inside.
TEST(MultipartButtonClip, DrawsBorderAndCircles)
{
    {
        MultipartStage s;
        // An empty suggestion still gives the natural size, which the frame then takes at (10,
        // 10).
        s.button->applySuggestedLayoutSize(QSizeF(), kIPhone);
        const QSizeF size = s.button->sizeAfterLayout();
        s.button->applyLayoutFrame(QRectF(QPointF(10, 10), size));
        const auto picture = renderRegion(*s.stage.screen->patch, QRectF(0, 0, 600, 200));
        ASSERT_TRUE(picture);
        const int midY = 10 + int(size.height() / 2);
        // Colours are ARGB words: opaque red on the border's edges, fully transparent inside the
        // left inset and outside the control.
        expectPixelSamples(*picture, {{"border's left edge", QPoint(10, midY), 0xffff0000},
                                      {"border's top edge", QPoint(10 + int(size.width() / 2), 10), 0xffff0000},
                                      {"inside the left inset", QPoint(13, midY), 0},
                                      {"left of the control", QPoint(7, midY), 0}});
    }
    {
        MultipartStage s;
        s.button->applySuggestedLayoutSize(QSizeF(), kAndroid);
        const QSizeF size = s.button->sizeAfterLayout();
        s.button->applyLayoutFrame(QRectF(QPointF(10, 10), size));
        const auto picture = renderRegion(*s.stage.screen->patch, QRectF(0, 0, 600, 200));
        ASSERT_TRUE(picture);
        // The first shape is the first circle in the button's own coordinates; moving it by the
        // frame origin places it on the screen.
        const QRectF circle = rectOf(s.button->contentLayer()->shapesNode()->shapes().first()).translated(10, 10);
        const int y = int(circle.center().y());
        // The circle is stroked in grey and left unfilled, and the radio look's border draws
        // nothing.
        expectPixelSamples(*picture, {{"circle's left edge", QPoint(int(circle.left()), y), opaqueGrey(0.4)},
                                      {"circle's centre", QPoint(int(circle.center().x()), y), 0},
                                      {"unstroked border", QPoint(10, 10 + int(size.height() / 2)), 0}});
    }
}

// Copies and archives carry the ten properties; a copy makes its own title layers. An archive without
// titles opens with no parts, one without a colour type with the highlight role; the slot survives when
// it is archived too.
TEST(MultipartButtonClip, CopyAndArchive)
{
    MultipartStage s;
    // Registration lets the archive round trip find both classes by name.
    QBTElementsRegisterTypes();
    ZWClassRegistry::shared().registerClass<QBTDataSlotNode>();
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("choice"));
    // The same values go to the on-screen button and to the off-screen one, so their titles can be
    // compared after the copy and the decode.
    const auto configure = [&slot](QBTMultipartButtonClip& button) {
        button.setButtonTitles(QStringList{QStringLiteral("Tea"), QStringLiteral("Coffee")});
        button.setClipColorType(2);
        button.setUseCustomColor(true);
        button.setCustomColor(kRed);
        button.setDataFormat(QBTMultipartButtonDataFormatTitle);
        button.setUpdatesContentFromDataSlot(true);
        button.setSavesContentToDataSlot(true);
        button.setContentUpdateSourceDataSlot(slot);
    };
    configure(*s.button);

    const auto copy = std::dynamic_pointer_cast<QBTMultipartButtonClip>(s.button->copyObject());
    ASSERT_TRUE(copy);
    // The copy's title layers are read only after it joins the container, as the decoded element's
    // are below.
    s.stage.container->addElement(copy);
    EXPECT_EQ(copy->buttonTitles(), s.button->buttonTitles());
    ASSERT_TRUE(copy->titleLayer(1));
    // Different layer objects with the same text: the copy builds its own layers instead of
    // sharing the source's.
    EXPECT_NE(copy->titleLayer(1), s.button->titleLayer(1));
    EXPECT_EQ(copy->titleLayer(1)->textNode()->text(), QStringLiteral("Coffee"));
    EXPECT_EQ(copy->clipColorType(), 2);
    EXPECT_EQ(copy->contentUpdateSourceDataSlot(), slot);

    // An element outside a screen, as a document holds it beside its slot.
    auto stored = VivuLayer::create<QBTMultipartButtonClip>(QStringLiteral("parts"));
    configure(*stored);
    const auto both = PlinthRoundTripAll({stored, slot});
    ASSERT_TRUE(both);
    const auto decoded = both->at<QBTMultipartButtonClip>(0);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->buttonTitles(), s.button->buttonTitles());
    EXPECT_EQ(decoded->clipColorType(), 2);
    EXPECT_TRUE(decoded->useCustomColor());
    EXPECT_EQ(decoded->customColor().rgba_sRGB(), kRed.rgba_sRGB());
    EXPECT_EQ(decoded->dataFormat(), QBTMultipartButtonDataFormatTitle);
    EXPECT_TRUE(decoded->updatesContentFromDataSlot());
    EXPECT_TRUE(decoded->savesContentToDataSlot());
    // After decoding, the slot reference points at the decoded slot, not at the original object.
    EXPECT_EQ(decoded->contentUpdateSourceDataSlot(), both->at<QBTDataSlotNode>(1));
    s.stage.container->addElement(decoded);
    ASSERT_TRUE(decoded->titleLayer(1));
    EXPECT_EQ(decoded->titleLayer(1)->textNode()->text(), QStringLiteral("Coffee"));
    EXPECT_FALSE(decoded->titleLayer(2));

    // This archive holds only a data format, so the button opens with no titles and with the
    // highlight colour type.
    const auto bare = PlinthReadArchiveWrittenAs<QBTMultipartButtonClip>(
        QStringLiteral("QBTMultipartButtonClip"),
        [](ZWCoder& coder) { coder.encodeInt64(0, QStringLiteral("QBT::dataFormat")); });
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->buttonTitles().isEmpty());
    EXPECT_EQ(bare->clipColorType(), QBTClipColorTypeHighlight);

    // An empty string means the newly made button's archive matches the stored golden file.
    EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("elements/multipart-button-clip"),
                                       VivuLayer::create<QBTMultipartButtonClip>(QStringLiteral("parts"))),
              QString());
}
