/*
 * Exercises the text node: its defaults, how its content bounds follow the measured text and its
 * shadow, which setters mark it for redrawing, how a boxed layout splits and fades lines,
 * archiving, font lookup and the tiles it renders. Most tests build a node through the fixture's
 * helper, change settings, call _renderTextInCachedBitmapIfNeeded and then read the cached bitmap
 * through the helpers below. Those helpers lock the bitmap's pixel buffer once for each pixel they
 * read. SetUp registers the render types before every test.
 */
#include "KMPixelBuffer.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "VivuLayer.h"
#include "VivuRenderTypes.h"
#include "VivuTextNode.h"
#include "VivuTiledPatch.h"
#include "ZWCGBitmap.h"
#include "ZWFont.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWShadow.h"
#include "ZWTextAttributes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <cstring>
#include <pango/pangocairo.h>

namespace {

// Used wherever a colour must differ from the node's default black.
const ZWColor kRed = ZWColor::colorWithRGBA(1, 0, 0, 1);

class VivuTextNodeTest : public ::testing::Test {
protected:
    void SetUp() override { VivuRenderRegisterTypes(); }

    static VivuTextNodePtr makeNode(const QString& text, double size = 20)
    {
        // Builds a node named "text" in the given font and point size, so tests can read its
        // bounds straight away.
        auto node = ZWStreamNode::create<VivuTextNode>(QStringLiteral("text"));
        node->setFont(ZWFont::fontWithName(QStringLiteral("Open Sans"), size));
        node->setText(text);
        return node;
    }
};

// Alpha of a bitmap pixel (premultiplied ARGB words).
int alphaAt(ZWCairoBitmap& bitmap, int x, int y)
{
    KMPixelBufferRef buffer = bitmap.kmPixelBuffer();
    size_t rowBytes = 0, bytesPerPixel = 0;
    // The pointer is valid only between lock and unlock, so the word is copied out before
    // unlocking.
    const auto* base = static_cast<const uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, &bytesPerPixel));
    uint32_t word = 0;
    // The offset is y times the row stride plus four bytes per pixel. For x = 3, y = 2 and a
    // stride of 256, the word starts at byte 524. memcpy avoids an unaligned read.
    std::memcpy(&word, base + size_t(y) * rowBytes + 4 * size_t(x), 4);
    KMPixelBufferUnlockPixels(buffer);
    // In a native-endian ARGB word, the top eight bits are alpha.
    return int(word >> 24);
}

// The box of every pixel with some alpha; an empty rectangle when none has any.
QRect inkBox(ZWCairoBitmap& bitmap)
{
    // A default QRect is null, and uniting a null rectangle with another yields the other, so the
    // first inked pixel starts the box.
    QRect box;
    for (int y = 0; y < int(bitmap.pixelsHigh()); ++y)
        for (int x = 0; x < int(bitmap.pixelsWide()); ++x)
            if (alphaAt(bitmap, x, y) > 0)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Summed alpha of the rows [from, to).
qint64 alphaOfRows(ZWCairoBitmap& bitmap, int from, int to)
{
    // A qint64 total keeps large bitmaps, at up to 255 per pixel, from overflowing an int.
    qint64 sum = 0;
    for (int y = from; y < to; ++y)
        for (int x = 0; x < int(bitmap.pixelsWide()); ++x)
            sum += alphaAt(bitmap, x, y);
    return sum;
}

// The logical size pango gives the text in the font, asked directly.
QSizeF pangoLogicalSize(const QString& text, const QString& family, double size)
{
    // Uses its own context from the default cairo font map rather than anything held by the node
    // under test.
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    // With hint metrics off, advances are not rounded to whole pixels, so the width stays
    // fractional until the test rounds it up.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    PangoLayout* layout = pango_layout_new(context);
    const QByteArray utf8 = text.toUtf8();
    // A length of -1 tells pango the text is NUL-terminated.
    pango_layout_set_text(layout, utf8.constData(), -1);
    PangoFontDescription* description = pango_font_description_from_string(family.toUtf8().constData());
    // The size is given in pango units, PANGO_SCALE (1024) per unit, so 23 becomes 23552.
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    PangoRectangle logical{};
    // Only the logical rectangle is requested; the ink rectangle is not needed.
    pango_layout_get_extents(layout, nullptr, &logical);
    pango_font_description_free(description);
    g_object_unref(layout);
    g_object_unref(context);
    // Extents come back in pango units and are scaled back down.
    return QSizeF(double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE);
}

} // namespace

TEST_F(VivuTextNodeTest, NewNodeHasItsDefaultsAndBlankTextGivesNoTile)
{
    auto node = ZWStreamNode::create<VivuTextNode>(QStringLiteral("new"));
    // A fresh node holds a single space, not an empty string.
    EXPECT_EQ(node->text(), QStringLiteral(" "));
    ASSERT_TRUE(node->storedFont());
    EXPECT_EQ(node->storedFont()->familyName(), QStringLiteral("Open Sans"));
    EXPECT_EQ(node->storedFont()->pointSize(), 15);
    EXPECT_EQ(node->textColor(), ZWColor::black());
    EXPECT_GT(node->contentBounds()->height(), 0); // the space is measured

    auto patch = std::make_shared<VivuTiledPatch>();
    patch->addNode(node);
    // Each blank text, whether spaces only, mixed whitespace or empty, must yield no tile and set
    // wasNull.
    for (const QString& blank : {QStringLiteral(" "), QStringLiteral(" \n\t "), QString()}) {
        node->setText(blank);
        bool wasNull = false;
        EXPECT_FALSE(renderTile(*patch, node->primeOutput(), QRectF(0, 0, 64, 64), &wasNull));
        EXPECT_TRUE(wasNull) << qPrintable(blank);
    }
    // The loop ends on the empty QString, so this checks the empty-text bounds, unlike the
    // measured space above.
    EXPECT_EQ(node->contentBounds(), QRectF()); // empty text
}

TEST_F(VivuTextNodeTest, BoundsAreTheMeasuredSizeRoundedUpAndInkStaysInside)
{
    auto node = makeNode(QStringLiteral("Hi there"), 23);
    const QSizeF logical = pangoLogicalSize(QStringLiteral("Hi there"), QStringLiteral("Open Sans"), 23);
    // The bounds sit at the origin with the pango size rounded up; for example, a logical width of
    // 87.3 becomes 88.
    EXPECT_EQ(node->contentBounds(), QRectF(0, 0, std::ceil(logical.width()), std::ceil(logical.height())));

    // Draws the cached bitmap that the checks below read.
    node->_renderTextInCachedBitmapIfNeeded();
    ASSERT_TRUE(node->textBitmap());
    const QRect ink = inkBox(*node->textBitmap());
    // What is drawn lies inside what was measured, within a pixel, and fills most of its width.
    EXPECT_GE(ink.left(), -1);
    // QRect::right() is the last inked column, so right() + 1 is the exclusive edge, compared with
    // the width plus one pixel of slack.
    EXPECT_LE(ink.right() + 1, node->contentBounds()->width() + 1);
    EXPECT_LE(ink.bottom() + 1, node->contentBounds()->height() + 1);
    // Requiring over 80% of the width catches a bitmap that is mostly empty or clipped.
    EXPECT_GT(ink.width(), 0.8 * node->contentBounds()->width());
}

TEST_F(VivuTextNodeTest, ShadowGrowsTheBoundsOnlyWhenVisible)
{
    auto node = makeNode(QStringLiteral("Wide text"));
    const QRectF plain = *node->contentBounds();
    const double w = plain.width(), h = plain.height();

    struct Row {
        const char* name;
        double alpha;
        QSizeF offset;
        double blur;
        QRectF expected;
    };
    // Each expected rectangle is the plain bounds united with the shadow's rectangle: the plain
    // rectangle moved by the offset and grown by the blur on every side. For (3, −3) with blur 2
    // that is (1, −5, w + 4, h + 4), giving the union shown. For (−4, 6) without blur it is (−4,
    // 6, w, h). An alpha of 0.001 counts as invisible, so even a large offset and blur leave the
    // bounds plain.
    const Row rows[] = {
        // A 50 × 20 text gives (0, −5, 55, 25).
        {"up and right, blurred", 1.0, {3, -3}, 2, {0, -5, w + 5, h + 5}},
        {"down and left", 0.5, {-4, 6}, 0, {-4, 0, w + 4, h + 6}},
        {"alpha at the threshold", 0.001, {10, 10}, 5, plain},
    };
    // The same node is reused, so each row's shadow replaces the previous one and the bounds are
    // recomputed from it.
    for (const Row& row : rows) {
        node->setTextShadow(ZWShadow::create(ZWColor::colorWithWhite(0, row.alpha), row.offset, row.blur));
        EXPECT_EQ(*node->contentBounds(), row.expected) << row.name;
    }
}

TEST_F(VivuTextNodeTest, ShadowIsDrawnBlurredAtItsOffset)
{
    auto node = makeNode(QStringLiteral("I"), 40);
    // A single upright letter with a sharp shadow 12 points to the right widens the ink box by the
    // offset alone.
    node->setTextShadow(ZWShadow::create(ZWColor::colorWithWhite(0, 1), QSizeF(12, 0), 0));
    node->setTextColor(kRed);
    node->_renderTextInCachedBitmapIfNeeded();
    const QRect withShadow = inkBox(*node->textBitmap());
    // Clearing the shadow must mark the text for redrawing, or the second bitmap would still hold
    // the shadow.
    node->setTextShadow(nullptr);
    node->_renderTextInCachedBitmapIfNeeded();
    const QRect without = inkBox(*node->textBitmap());
    // One pixel of tolerance covers antialiasing at the glyph edges.
    EXPECT_NEAR(withShadow.width() - without.width(), 12, 1);

    node->setTextShadow(ZWShadow::create(ZWColor::colorWithWhite(0, 1), QSizeF(12, 0), 4));
    node->_renderTextInCachedBitmapIfNeeded();
    // A blur of 4 must widen the box by more than 2 pixels beyond the sharp shadow.
    EXPECT_GT(inkBox(*node->textBitmap()).width(), withShadow.width() + 2); // the blur spreads it
}

TEST_F(VivuTextNodeTest, EqualValuesMarkNothingAndCleanTextIsNotDrawnAgain)
{
    auto node = makeNode(QStringLiteral("ab"));
    node->_renderTextInCachedBitmapIfNeeded();
    // The count after the first draw is the baseline that every later check compares against.
    const qint64 draws = node->textDrawCount();
    EXPECT_FALSE(node->textIsDirty());

    struct Edit {
        const char* name;
        std::function<void()> apply;
    };
    // Each edit sets the value the node already holds: the same text, the font at makeNode's
    // default size, black, alignment 0, kerning 0, no shadow and no upper case.
    const Edit sameValues[] = {
        {"text", [&] { node->setText(QStringLiteral("ab")); }},
        {"font", [&] { node->setFont(ZWFont::fontWithName(QStringLiteral("Open Sans"), 20)); }},
        {"colour", [&] { node->setTextColor(ZWColor::black()); }},
        {"alignment", [&] { node->setTextAlignment(0); }},
        {"kerning", [&] { node->setKerning(0); }},
        {"shadow", [&] { node->setTextShadow(nullptr); }},
        {"upper case", [&] { node->setTransformToUppercase(false); }},
    };
    for (const Edit& edit : sameValues) {
        edit.apply();
        EXPECT_FALSE(node->textIsDirty()) << edit.name;
    }
    node->_renderTextInCachedBitmapIfNeeded();
    // No draw happens, because no edit marked the text.
    EXPECT_EQ(node->textDrawCount(), draws);

    node->setText(QStringLiteral("abc"));
    EXPECT_TRUE(node->textIsDirty());
    node->_renderTextInCachedBitmapIfNeeded();
    // The second call finds the text clean, so only one draw is added.
    node->_renderTextInCachedBitmapIfNeeded();
    EXPECT_EQ(node->textDrawCount(), draws + 1);
}

TEST_F(VivuTextNodeTest, LayoutInABoxMarksLinesBelowItAndFadesOnlyThen)
{
    const QString longText = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    auto node = makeNode(longText, 16);
    // At 16 points the long text needs more lines than fit in the 80 × 50 box.
    node->precomputeLayoutWithSize(QSizeF(80, 50));
    ASSERT_TRUE(node->lineDescriptions());
    const QVariantList lines = *node->lineDescriptions();
    ASSERT_GT(lines.size(), 3);
    EXPECT_TRUE(node->exceedsLayout());
    // A line outside the box has a null display rectangle, while the first line lies inside.
    EXPECT_TRUE(lines.last().toMap().value(VivuTextNode::kDisplayRectKey).toRectF().isNull());
    EXPECT_FALSE(lines.first().toMap().value(VivuTextNode::kDisplayRectKey).toRectF().isNull());
    // The ranges cover the text in order.
    qint64 next = 0;
    // Each range's location must equal the sum of the lengths before it, so lines neither overlap
    // nor skip characters, and together they cover the whole text.
    for (const QVariant& line : lines) {
        const QVariantMap range = line.toMap().value(VivuTextNode::kRangeKey).toMap();
        EXPECT_EQ(range.value(QStringLiteral("location")).toLongLong(), next);
        next += range.value(QStringLiteral("length")).toLongLong();
    }
    EXPECT_EQ(next, longText.size());
    const QRectF bounds = *node->contentBounds();
    // The bounds take the box's width, and their height stays within the box.
    EXPECT_EQ(bounds.width(), 80);
    EXPECT_LE(bounds.height(), 50);

    node->_renderTextInCachedBitmapIfNeeded();
    const int h = int(node->textBitmap()->pixelsHigh());
    // Rows h/2 to h/2 + 2 are left out of both sums, as a margin around the middle.
    const qint64 topPlain = alphaOfRows(*node->textBitmap(), 0, h / 2);
    const qint64 bottomPlain = alphaOfRows(*node->textBitmap(), h / 2 + 2, h);
    node->setFadeOutBottom(true);
    node->setTextColor(ZWColor::colorWithWhite(0.1, 1)); // marks for a drawing
    node->_renderTextInCachedBitmapIfNeeded();
    // With fading, the top half changes by less than 2% and the bottom half loses over a quarter
    // of its alpha.
    EXPECT_NEAR(alphaOfRows(*node->textBitmap(), 0, h / 2), topPlain, topPlain / 50);
    EXPECT_LT(alphaOfRows(*node->textBitmap(), h / 2 + 2, h), bottomPlain * 3 / 4);

    // A text that fits does not fade.
    auto fits = makeNode(QStringLiteral("short"), 16);
    fits->precomputeLayoutWithSize(QSizeF(200, 100));
    EXPECT_FALSE(fits->exceedsLayout());
    fits->_renderTextInCachedBitmapIfNeeded();
    const int fh = int(fits->textBitmap()->pixelsHigh());
    const qint64 before = alphaOfRows(*fits->textBitmap(), 0, fh);
    fits->setFadeOutBottom(true);
    fits->setTextColor(ZWColor::colorWithWhite(0, 1.0));
    // The colour ends as black again, so the only difference from the first drawing is the fade
    // flag.
    fits->setTextColor(ZWColor::black());
    fits->_renderTextInCachedBitmapIfNeeded();
    EXPECT_EQ(alphaOfRows(*fits->textBitmap(), 0, fh), before);
}

TEST_F(VivuTextNodeTest, LayoutOfTextThatCannotBreakEnds)
{
    // One long word in a box narrower than a letter, and line breaks alone: each walk ends.
    for (const QString& text : {QStringLiteral("Supercalifragilistic"), QStringLiteral("\n\n\n"), QStringLiteral("é😀x")}) {
        // The third text mixes an accented letter with an emoji, which takes two UTF-16 units in a
        // QString.
        auto node = makeNode(text);
        // A width of 1 is narrower than any glyph, yet every layout must still finish with some
        // lines.
        node->precomputeLayoutWithSize(QSizeF(1, 1000));
        ASSERT_TRUE(node->lineDescriptions()) << qPrintable(text);
        EXPECT_FALSE(node->lineDescriptions()->isEmpty());
    }
    auto empty = makeNode(QString());
    empty->precomputeLayoutWithSize(QSizeF(100, 100));
    // Empty text gives no line descriptions at all, rather than an empty list.
    EXPECT_FALSE(empty->lineDescriptions());
}

TEST_F(VivuTextNodeTest, LinesPastTheRangeOfPangoPositionsLieInNoBox)
{
    // Forty lines at the widest spacing run past the two million points pango's int positions hold:
    // the lines in a box never climb back up, and none has a negative height.
    auto node = makeNode(QStringLiteral("x\n").repeated(40));
    // Pango positions are ints in 1/1024 point, so they top out near 2147483647 / 1024 ≈ 2097152
    // points; a spacing of 1e300 passes that after the first line.
    node->setLineSpacing(1e300);
    node->precomputeLayoutWithSize(QSizeF(200, 1e12));
    ASSERT_TRUE(node->lineDescriptions());
    const QVariantList lines = *node->lineDescriptions();
    ASSERT_GE(lines.size(), 40);
    // Starts below any real top, so the first boxed rectangle passes.
    double previousTop = -1;
    int inBox = 0;
    for (const QVariant& line : lines) {
        const QRectF rect = line.toMap().value(VivuTextNode::kDisplayRectKey).toRectF();
        // Lines outside the box are skipped; only boxed lines must climb strictly.
        if (rect.isNull())
            continue;
        ++inBox;
        EXPECT_GE(rect.height(), 0);
        EXPECT_GT(rect.top(), previousTop);
        previousTop = rect.top();
    }
    // Some lines fit in the 1e12-point box, but not all 40.
    EXPECT_GT(inBox, 10);
    EXPECT_LT(inBox, 40);
    EXPECT_TRUE(node->exceedsLayout());
}

TEST_F(VivuTextNodeTest, UpperCaseIsForDisplayOnly)
{
    auto node = makeNode(QStringLiteral("Mixed case"));
    auto upper = makeNode(QStringLiteral("MIXED CASE"));
    node->setTransformToUppercase(true);
    // Upper-casing is applied when measuring and drawing, so bounds and ink match a node given the
    // capitals directly.
    EXPECT_EQ(node->contentBounds(), upper->contentBounds());
    node->_renderTextInCachedBitmapIfNeeded();
    upper->_renderTextInCachedBitmapIfNeeded();
    EXPECT_EQ(inkBox(*node->textBitmap()), inkBox(*upper->textBitmap()));

    // After an archive round trip, the stored text is still the mixed-case original.
    auto decoded = PlinthRoundTrip<VivuTextNode>(node);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->text(), QStringLiteral("Mixed case"));
}

TEST_F(VivuTextNodeTest, ArchiveKeepsEverySettingAndReportsAMissingFont)
{
    auto node = makeNode(QStringLiteral("Saved"));
    node->setTextColor(kRed);
    node->setTextAlignment(2);
    node->setLineHeight(4);
    node->setLineSpacing(3);
    node->setKerning(1.5);
    node->setTextShadow(ZWShadow::create(ZWColor::colorWithWhite(0, 0.5), QSizeF(1, 2), 3));
    // Every value set above must survive encoding and decoding.
    auto decoded = PlinthRoundTrip<VivuTextNode>(node);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->text(), node->text());
    ASSERT_TRUE(decoded->storedFont());
    EXPECT_TRUE(decoded->storedFont()->isEqual(*node->storedFont()));
    EXPECT_EQ(decoded->textColor(), kRed);
    EXPECT_EQ(decoded->textAlignment(), 2);
    EXPECT_EQ(decoded->lineHeight(), 4);
    EXPECT_EQ(decoded->lineSpacing(), 3);
    EXPECT_EQ(decoded->kerning(), 1.5);
    ASSERT_TRUE(decoded->textShadow());
    EXPECT_TRUE(decoded->textShadow()->isEqual(*node->textShadow()));
    EXPECT_EQ(decoded->contentBounds(), node->contentBounds());
    // A font that resolves leaves no missing name.
    EXPECT_TRUE(decoded->missingOriginalFontName().isEmpty());

    // The same archive naming a font this machine does not have.
    const QString installed = node->storedFont()->fontName();
    QByteArray archive = PlinthArchive(node);
    // Guards the replacement below: if the name were not in the bytes, the swap would do nothing.
    ASSERT_TRUE(archive.contains(installed.toUtf8()));
    archive.replace(installed.toUtf8(), QByteArrayLiteral("NoSuchFace-Bold"));
    // Captures log output while the archive is decoded.
    ZWLogCapture log;
    auto missing = PlinthUnarchiveAs<VivuTextNode>(archive);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(log.contains(QStringLiteral("** font is missing: NoSuchFace-Bold")));
    // The decoded node records the name it could not find and keeps that name in its stored font.
    EXPECT_EQ(missing->missingOriginalFontName(), QStringLiteral("NoSuchFace-Bold"));
    ASSERT_TRUE(missing->storedFont());
    EXPECT_EQ(missing->storedFont()->fontName(), QStringLiteral("NoSuchFace-Bold"));
}

TEST_F(VivuTextNodeTest, FontsResolveByNameFamilyOrMapping)
{
    // An unknown face name yields no font.
    EXPECT_FALSE(ZWFont::fontWithName(QStringLiteral("NoSuchFace-Bold"), 12));
    // A family that is not installed resolves through a mapping to an installed one, and the font
    // reports that it is mapped.
    const ZWFontPtr mapped = ZWFont::fontWithName(QStringLiteral("Helvetica Neue"), 12);
    ASSERT_TRUE(mapped);
    EXPECT_TRUE(mapped->isMapped());
    EXPECT_EQ(mapped->familyName(), QStringLiteral("Liberation Sans"));
    const ZWFontPtr bold = ZWFont::fontWithName(QStringLiteral("HelveticaNeue-Bold"), 12);
    ASSERT_TRUE(bold);
    ASSERT_TRUE(bold->face());
    // The bold face name maps onto a face of at least bold weight.
    EXPECT_GE(bold->face()->pangoWeight, 700);
    const ZWFontPtr exact = ZWFont::fontWithName(QStringLiteral("OpenSans-Bold"), 12);
    ASSERT_TRUE(exact);
    // An installed face name resolves directly, not through the mapping.
    EXPECT_FALSE(exact->isMapped());
    EXPECT_TRUE(ZWFont::systemFontOfSize(13)->isInstalled());
}

// The font manager's trait masks and the variants of a family that have exactly a mask's traits.
TEST_F(VivuTextNodeTest, FontTraitsAndTraitVariantsOfAFamily)
{
    // Trait value 2 asks for bold (pango weight 700) and value 1 for a slanted style; 3 combines
    // both, and 0 gives the regular weight 400.
    const struct {
        quint64 traits;
        int minWeight, maxWeight;
        bool slanted;
    } cases[] = {{0, 400, 400, false}, {2, 700, 700, false}, {1, 400, 400, true}, {3, 700, 700, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.traits);
        const ZWFontPtr font = ZWFont::fontWithFamilyAndTraits(QStringLiteral("Open Sans"), c.traits, 14);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->pointSize(), 14);
        EXPECT_EQ(font->familyName(), QStringLiteral("Open Sans"));
        EXPECT_GE(font->face()->pangoWeight, c.minWeight);
        EXPECT_LE(font->face()->pangoWeight, c.maxWeight);
        EXPECT_EQ(font->face()->pangoStyle != 0, c.slanted);
        // The font reports back the mask it was asked for.
        EXPECT_EQ(font->traitMask(), c.traits);
    }
    EXPECT_FALSE(ZWFont::fontWithFamilyAndTraits(QStringLiteral("No Such Family"), 2, 14));
    // A face looked up by its bold name carries the bold bit too.
    EXPECT_EQ(ZWFont::fontWithName(QStringLiteral("OpenSans-Bold"), 12)->traitMask(), 2u);
}

TEST_F(VivuTextNodeTest, TextAttributesForExporters)
{
    auto node = makeNode(QStringLiteral("x"));
    node->setTextAlignment(3);
    node->setLineSpacing(2);
    node->setKerning(0.5);
    // Alignment and line spacing are nested in a paragraph-style map, while colour, font and
    // kerning sit at the top level.
    const QVariantMap attributes = node->cocoaTextAttributes();
    EXPECT_EQ(attributes.value(kZWForegroundColorAttributeName).value<ZWColor>(), ZWColor::black());
    EXPECT_EQ(ZWObjectFromVariant<ZWFont>(attributes.value(kZWFontAttributeName)), node->storedFont());
    const QVariantMap paragraph = attributes.value(kZWParagraphStyleAttributeName).toMap();
    EXPECT_EQ(paragraph.value(kZWParagraphStyleAlignmentKey).toLongLong(), 3);
    EXPECT_EQ(paragraph.value(kZWParagraphStyleLineSpacingKey).toDouble(), 2);
    EXPECT_EQ(attributes.value(kZWKernAttributeName).toDouble(), 0.5);

    // With no font set, the attributes omit the font entry, yet font() still returns one.
    node->setFont(nullptr);
    EXPECT_FALSE(node->cocoaTextAttributes().contains(kZWFontAttributeName));
    EXPECT_EQ(node->font()->pointSize(), 13); // the system font stands in
}

TEST_F(VivuTextNodeTest, TileDrawsTheTextWhereItsBoundsLieAndMatchesTheReference)
{
    auto patch = std::make_shared<VivuTiledPatch>();
    auto node = makeNode(QStringLiteral("Plinth"), 30);
    node->setTextColor(kRed);
    node->setTextShadow(ZWShadow::create(ZWColor::colorWithWhite(0, 0.6), QSizeF(3, 3), 2));
    patch->addNode(node);
    const QRectF bounds = *node->contentBounds();
    // The region starts 8 points up and left of the origin, so tile pixel (x, y) shows content
    // point (x − 8, y − 8).
    const QRectF region(-8, -8, 128, 64);
    const auto tile = renderTile(*patch, node->primeOutput(), region);
    ASSERT_TRUE(tile);

    // The tile as an image, against the reference (small differences of anti-aliasing allowed).
    KMPixelBufferRef buffer = tile->kmPixelBuffer();
    QImage image(int(region.width()), int(region.height()), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, pixelAt(*tile, x, y));
    (void)buffer;
    // Nothing outside the content bounds.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!bounds.translated(-region.topLeft()).adjusted(-1, -1, 1, 1).contains(QPointF(x + 0.5, y + 0.5))) {
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
            }

    const QString path = PlinthGoldenPath(QStringLiteral("render/text-tile.png"));
    // Setting PLINTH_UPDATE_GOLDEN=1 writes this render as the reference before comparing, so that
    // run compares the image with itself.
    if (qEnvironmentVariable("PLINTH_UPDATE_GOLDEN") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(image.save(path));
    }
    QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "run with PLINTH_UPDATE_GOLDEN=1 to write " << qPrintable(path);
    // Converting makes pixel() return premultiplied values, like the tile's.
    reference = reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(reference.size(), image.size());
    int differing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = reference.pixel(x, y);
            // Only alpha and red are compared, the channels this red text and black shadow use,
            // each within 24 of 255.
            if (std::abs(qAlpha(a) - qAlpha(b)) > 24 || std::abs(qRed(a) - qRed(b)) > 24)
                ++differing;
        }
    }
    // Fewer than 1% of pixels may differ: 128 × 64 = 8192 pixels allows up to 81.
    EXPECT_LT(differing, image.width() * image.height() / 100);
}

TEST_F(VivuTextNodeTest, RendersAfterEditsMatchRendersFromNothing)
{
    auto patch = std::make_shared<VivuTiledPatch>();
    patch->setCanvasSize(QSizeF(160, 80));
    auto node = makeNode(QStringLiteral("Before"), 24);
    auto layer = VivuLayer::create<VivuLayer>(QStringLiteral("text"));
    // The node is owned by a layer in the image-source role, so it reaches the patch through that
    // layer.
    layer->_setOwnedNode(node, kVivuLayerNodeRole_ImageSource);
    patch->addLayer(layer);
    // Each named edit is applied in turn over the whole 160 × 80 canvas.
    expectRememberedTilesShowEdits(*patch, QRectF(0, 0, 160, 80),
                                   {{"new text", [&] { node->setText(QStringLiteral("After")); }},
                                    {"new colour", [&] { node->setTextColor(kRed); }},
                                    {"upper case", [&] { node->setTransformToUppercase(true); }},
                                    {"shadow", [&] {
                                         node->setTextShadow(ZWShadow::create(ZWColor::black(), QSizeF(2, 2), 1));
                                     }}});
}
