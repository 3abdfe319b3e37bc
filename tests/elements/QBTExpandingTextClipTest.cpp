/*
 * Tests the expanding and fixed text clips on an element stage. The tests cover how each text fit
 * mode sizes the font and the box, and how spacing and kerning are rounded. They also check when
 * the text is measured again, the single text layer and its transform, archiving and copying, and
 * drawing against a reference image. Most tests install their own text engine through
 * setTextLineMeasurer, so every expected size can be worked out by hand from modelLines. The tests
 * that place a clip directly, or that set an empty measurer, measure with the clip's own engine
 * instead. Each test gets a 400 × 600 stage and lays out in a format whose density is one pixel
 * per point.
 */
#include "ElementStage.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "PlinthTestSupport.h"
#include "QBTExpandingTextClip.h"
#include "QBTFixedTextClip.h"
#include "QBTTextStyleDescriptor.h"
#include "TextClipTestSupport.h"
#include "VivuLayerTransformNode.h"
#include "ZWCGBitmap.h"
#include "KMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWTextAttributes.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// A code without a size: one pixel per point.
constexpr QBTMobileScreenFormat kOnePixelPerPoint = 999;

// The test's own text engine: every character is half the font size wide, lines break at "\n" and wrap
// by characters at the box width, and each line is 1.2 × the font size high plus the line spacing (a
// fraction on purpose, so that rounding shows).
QList<QRectF> modelLines(const QString& text, const QVariantMap& attributes, const QSizeF& box)
{
    const double size = ZWObjectFromVariant<ZWFont>(attributes.value(kZWFontAttributeName))->pointSize();
    const double spacing =
        attributes.value(kZWParagraphStyleAttributeName).toMap().value(kZWParagraphStyleLineSpacingKey).toDouble();
    const double charWidth = size * 0.5;
    // Whole characters per line, at least one even when the box is narrower than a character. At
    // 10 pt a box 100 wide holds 100 / 5 = 20.
    const qsizetype perLine = std::max<qsizetype>(1, qsizetype(box.width() / charWidth));
    QList<QRectF> lines;
    double top = 0;
    // Each paragraph between \n characters gives at least one line, so an empty paragraph, as in
    // "a\n\nb", still adds a line of zero width.
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        qsizetype left = paragraph.size();
        // A do-while, so a paragraph of length 0 appends one line before left is tested.
        do {
            const qsizetype taken = std::min(left, perLine);
            // Lines stack from top 0 with no gap beyond the spacing. At 10 pt with no spacing each
            // line is 12 high.
            lines.append(QRectF(0, top, double(taken) * charWidth, size * 1.2 + spacing));
            top += size * 1.2 + spacing;
            left -= taken;
        } while (left > 0);
    }
    return lines;
}

// Sums the height the way the clip is expected to: each model line is rounded up on its own, at
// the given size and width. The 16000 height is not read by modelLines.
double modelHeight(const QString& text, double fontSize, double width)
{
    QVariantMap attributes{{kZWFontAttributeName, ZWVariant(ZWFont::systemFontOfSize(fontSize))}};
    double height = 0;
    for (const QRectF& line : modelLines(text, attributes, QSizeF(width, 16000)))
        height += std::ceil(line.height());
    return height;
}

// SetUp registers the project fonts and the test clip types before any clip is placed, and gives
// the stage root a black first colour and a fresh style descriptor.
class ExpandingTextClip : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlinthTestUseProjectFonts();
        registerTextClipTestTypes();
        stage.graph->root->colors[0] = ZWColor::black();
        stage.graph->root->body = std::make_shared<QBTTextStyleDescriptor>();
    }

    ElementStage stage{QSizeF(400, 600)};
    // Counts calls to the model measurer, so a test can tell whether a layout measured the text
    // again.
    int measurements = 0;

    // An element with its own style and font (10 pt) and the model text engine.
    template <class T = QBTExpandingTextClip> std::shared_ptr<T> placedText(const QString& text, double fontSize = 10)
    {
        // With a custom style and no system font, the base size and the Roboto font set next are
        // what the fit modes start from.
        auto clip = stage.place<T>(QStringLiteral("Caption"), QRectF(10, 20, 100, 50));
        clip->setUseCustomTextStyle(true);
        clip->setUseSystemFont(false);
        clip->setBaseFontSizeInPoints(fontSize);
        clip->textNode()->setFont(installedFont(QStringLiteral("Roboto-Regular"), fontSize));
        clip->textNode()->setText(text);
        // The lambda captures this, so the clip must not measure after the fixture is gone.
        clip->setTextLineMeasurer([this](const QString& t, const QVariantMap& a, const QSizeF& s) {
            ++measurements;
            return modelLines(t, a, s);
        });
        return clip;
    }
    // Applies the suggested size in the one-pixel-per-point format and returns the size the clip
    // settled on, which can differ from the one suggested.
    static QSizeF layOut(QBTExpandingTextClip& clip, const QSizeF& size)
    {
        clip.applySuggestedLayoutSize(size, kOnePixelPerPoint);
        return clip.sizeAfterLayout();
    }
};

TEST_F(ExpandingTextClip, FitsTheTextToItsBoxInEachMode)
{
    // Each case gives the value passed to setTextFitMode, whether a fixed clip is placed, the
    // suggested size, the base font size and the checks run on the laid-out clip.
    const struct {
        const char* name;
        QString text;
        quint64 mode;
        bool fixed;
        QSizeF size;
        double fontSize;
        std::function<void(const QBTExpandingTextClip&, const QSizeF&)> check;
    } cases[] = {
        {"an empty text lays out as one blank line", "", 0, false, {100, 50}, 10,
         [](const QBTExpandingTextClip& c, const QSizeF& laidOut) {
             EXPECT_EQ(c.textNode()->text(), QStringLiteral(" "));
             EXPECT_EQ(c.computedNumLines(), 1);
             EXPECT_EQ(laidOut.height(), 12);
         }},
        {"grow: the line heights rounded up one by one", "a\nb\nc", 0, false, {100, 50}, 10.5,
         [](const QBTExpandingTextClip& c, const QSizeF& laidOut) {
             EXPECT_EQ(laidOut.height(), 39); // 3 × ceil(12.6), not ceil(37.8)
             EXPECT_EQ(c.computedNumLines(), 3);
             EXPECT_EQ(c.textNode()->font()->pointSize(), 10.5);
             EXPECT_TRUE(c.textNode()->lineDescriptions().has_value());
             EXPECT_DOUBLE_EQ(c.contentSizeInPoints().height(), 39);
         }},
        {"grow, fixed: the box keeps its height, the text is still laid out in it", "a\nb\nc", 0, true, {100, 20}, 10.5,
         [](const QBTExpandingTextClip& c, const QSizeF& laidOut) {
             // The fixed clip keeps the suggested height of 20 although the text needs 39, so the
             // node reports that it exceeds its layout.
             EXPECT_EQ(laidOut.height(), 20);
             EXPECT_TRUE(c.textNode()->lineDescriptions().has_value());
             EXPECT_TRUE(c.textNode()->exceedsLayout());
         }},
        {"scale to width: three lines", "a\nbb\nccc", 2, false, {90, 50}, 10,
         [](const QBTExpandingTextClip& c, const QSizeF& laidOut) {
             const double lineH = 90 / (15.0 / 12.0) * 0.99; // widest line 15 wide, 12 high
             // lineH = 90 / 1.25 × 0.99 = 71.28, so the font is floor(53.46) = 53 and the three
             // lines take 3 × 1.1 × 71.28 = 235.224.
             EXPECT_DOUBLE_EQ(c.textNode()->font()->pointSize(), std::floor(lineH * 0.75));
             EXPECT_DOUBLE_EQ(laidOut.height(), 3 * 1.1 * lineH);
             EXPECT_DOUBLE_EQ(c.computedActualLineH(), lineH);
         }},
        {"scale to width, fixed: the font follows the widest line, the height stays", "a\nbb\nccc", 2, true, {90, 50}, 10,
         [](const QBTExpandingTextClip& c, const QSizeF& laidOut) {
             // This is the same 53 pt as in the non-fixed case; only the height differs.
             EXPECT_DOUBLE_EQ(c.textNode()->font()->pointSize(), std::floor(90 / 1.25 * 0.99 * 0.75));
             EXPECT_EQ(laidOut.height(), 50);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixed clip converts to the expanding clip's pointer, so every case is laid out and
        // checked through the same type.
        const QBTExpandingTextClipPtr clip =
            c.fixed ? placedText<QBTFixedTextClip>(c.text, c.fontSize) : placedText(c.text, c.fontSize);
        clip->setTextFitMode(c.mode);
        c.check(*clip, layOut(*clip, c.size));
        // Every mode must leave a finite font size.
        EXPECT_TRUE(std::isfinite(clip->textNode()->font()->pointSize()));
    }
}

TEST_F(ExpandingTextClip, FitFontGrowsShortTextsAndShrinksLongOnesBySteps)
{
    // At 10 pt a 100 × 40 box holds three model lines of 12 (36 high) but not four (48 high).
    const QSizeF box(100, 40);
    // Three characters fit one line at a larger size; eighty need four lines at the base size, one too many.
    for (const QString& text : {QStringLiteral("abc"), QString(80, QLatin1Char('w'))}) {
        SCOPED_TRACE(text.toStdString());
        const auto clip = placedText(text);
        clip->setTextFitMode(1);
        layOut(*clip, box);
        // Refit with nothing else changed: no colour change, so no precomputed layout.
        clip->setNeedsLayout(true);
        const QSizeF laidOut = layOut(*clip, box);
        EXPECT_EQ(laidOut.height(), 40);
        EXPECT_FALSE(clip->textNode()->lineDescriptions().has_value());

        const double size = clip->textNode()->font()->pointSize();
        // The chosen size must fit the box under the model's rounded-up line heights.
        EXPECT_LE(modelHeight(text, size, 100), 40);
        // The first estimate, from the text's area at the base size.
        const QList<QRectF> lines = modelLines(text, {{kZWFontAttributeName, ZWVariant(ZWFont::systemFontOfSize(10))}},
                                               QSizeF(100, 16000));
        // Widths are rounded up one by one. For "abc", total is 15 and tallest 12, so the estimate
        // is 10 × (4000 / 180) / 0.95 ≈ 233.9. Eighty w's give four lines of 100, so the estimate
        // is 10 × (4000 / 4800) / 0.95 ≈ 8.77.
        double total = 0, tallest = 0;
        for (const QRectF& line : lines) {
            total += std::ceil(line.width());
            tallest = std::max(tallest, line.height());
        }
        const double estimate = 10 * (40 * 100 / (total * tallest)) / 0.95;
        // steps counts the factors of 0.95 between the estimate and the chosen size, and it must
        // be a whole number.
        const double steps = std::log(size / estimate) / std::log(0.95);
        EXPECT_NEAR(steps, std::round(steps), 1e-6);
        if (steps > 0.5) { // the step before did not fit
            EXPECT_GT(modelHeight(text, size / 0.95, 100), 40);
        }
        // The reported line height is the tallest line measured at the base size, 12, whatever
        // size was chosen.
        EXPECT_DOUBLE_EQ(clip->computedActualLineH(), tallest);
        if (text.size() < 5) {
            EXPECT_GT(size, 10);
        } else {
            EXPECT_LT(size, 10);
        }
    }
}

TEST_F(ExpandingTextClip, RoundsSpacingAndKerningAndRefitsOnlyWhenSomethingChanged)
{
    const auto clip = placedText(QStringLiteral("twenty-five characters.."));
    // The 2.4 pt spacing becomes 2 on the node, so each model line is 12 + 2 = 14 high.
    clip->setLineSpacingInPoints(2.4);
    clip->setKerningInPoints(0.123);
    EXPECT_EQ(layOut(*clip, {100, 50}).height(), 2 * std::ceil(12 + 2)); // 20 + 4 characters
    // Spacing is rounded to a whole point and kerning to two decimals.
    EXPECT_EQ(clip->textNode()->lineSpacing(), 2);
    EXPECT_EQ(clip->textNode()->kerning(), 0.12);

    // The same density and width: nothing is measured again.
    measurements = 0;
    layOut(*clip, {100, 50});
    EXPECT_EQ(measurements, 0);
    // The same density at another width (the device turned): its own line breaks and height.
    EXPECT_EQ(layOut(*clip, {200, 50}).height(), 14);
    EXPECT_GT(measurements, 0);
    EXPECT_EQ(clip->computedNumLines(), 1);
}

TEST_F(ExpandingTextClip, TextsWithoutAreaOrWidthKeepTheBaseFontSize)
{
    for (const quint64 mode : {quint64(1), quint64(2)}) {
        SCOPED_TRACE(mode);
        const auto clip = placedText(QStringLiteral("   "));
        clip->setTextFitMode(mode);
        // The measurer returns a single line of zero width. Both the width ratio and the area
        // estimate then have a zero to divide by, and the clip must keep the base size of 10.
        clip->setTextLineMeasurer([](const QString&, const QVariantMap&, const QSizeF&) {
            return QList<QRectF>{QRectF(0, 0, 0, 12)};
        });
        const QSizeF laidOut = layOut(*clip, {100, 50});
        EXPECT_EQ(clip->textNode()->font()->pointSize(), 10);
        EXPECT_TRUE(std::isfinite(laidOut.height()));
    }
}

TEST_F(ExpandingTextClip, MeasuresWithTheEngineThatDraws)
{
    // No measurer is installed, so the clip measures with its own engine.
    const auto clip = stage.place<QBTExpandingTextClip>(QStringLiteral("Caption"), QRectF(0, 0, 120, 50));
    clip->textNode()->setFont(installedFont(QStringLiteral("Roboto-Regular"), 20));
    const QString text = QStringLiteral("one two three four five six");
    clip->textNode()->setText(text);
    QVariantMap attributes = clip->textNode()->cocoaTextAttributes();
    QList<QRectF> lines;
    // The text is measured with the node's own attributes in a box 120 wide; the lines come back
    // through the pointer.
    const double plain = clip->_computeLayoutHeightForText(text, attributes, QSizeF(120, 16000), &lines);
    ASSERT_GT(lines.size(), 1);
    double sum = 0;
    for (const QRectF& line : lines) {
        EXPECT_LE(line.width(), 120);
        // Line widths come back rounded up to whole points and no wider than the box.
        EXPECT_EQ(line.width(), std::ceil(line.width()));
        sum += std::ceil(line.height());
    }
    // The height is the sum of the line heights, each rounded up on its own.
    EXPECT_EQ(plain, sum);
    // What the node draws in a box of that width is as high, line for line.
    clip->textNode()->precomputeLayoutWithSize(QSizeF(120, 16000));
    ASSERT_EQ(clip->textNode()->lineDescriptions()->size(), lines.size());

    // Spacing follows every line; kerning widens the lines.
    attributes.insert(kZWParagraphStyleAttributeName, QVariantMap{{kZWParagraphStyleLineSpacingKey, 5.0}});
    // A 5-point spacing adds about 5 per line; the tolerance allows one point per line for
    // rounding.
    EXPECT_NEAR(clip->_computeLayoutHeightForText(text, attributes, QSizeF(120, 16000), nullptr),
                plain + 5.0 * double(lines.size()), double(lines.size()));
    attributes.insert(kZWKernAttributeName, 3.0);
    QList<QRectF> kerned;
    clip->_computeLayoutHeightForText(QStringLiteral("one"), attributes, QSizeF(500, 16000), &kerned);
    QList<QRectF> plainOne;
    clip->_computeLayoutHeightForText(QStringLiteral("one"), clip->textNode()->cocoaTextAttributes(), QSizeF(500, 16000),
                                      &plainOne);
    // A kern of 3 over the characters of "one" must widen the line by at least two gaps' worth, 2
    // × 3 = 6.
    EXPECT_GE(kerned.value(0).width(), plainOne.value(0).width() + 6);
    // An empty text measures 0 high and empties the list passed in, although that list held lines
    // before.
    EXPECT_EQ(clip->_computeLayoutHeightForText(QString(), attributes, QSizeF(120, 100), &lines), 0);
    EXPECT_TRUE(lines.isEmpty());
    // There are three \n characters, counting the empty paragraph between two of them.
    EXPECT_EQ(QBTExpandingTextClip::countFixedLineBreaksInText(QStringLiteral("a\nb\n\nc")), 3);
}

TEST_F(ExpandingTextClip, HasOneTextLayerThatFollowsTheFrame)
{
    const auto clip = stage.place<QBTExpandingTextClip>(QStringLiteral("Caption"), QRectF(10, 20, 100, 50));
    // A new clip's sub-patch holds exactly one layer.
    ASSERT_EQ(clip->subpatch()->layers().size(), 1);
    const VivuLayerPtr layer = clip->textLayer();
    EXPECT_EQ(layer->name(), QStringLiteral("text"));
    auto* transform = dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get());
    // With the anchor at the origin, the centre point is the frame's top-left corner, here (10,
    // 20).
    EXPECT_EQ(transform->anchorPoint(), QPointF(0, 0));
    EXPECT_EQ(transform->centerPoint(), QPointF(10, 20));
    // Moving the frame changes only the centre point.
    clip->applyLayoutFrame(QRectF(30, 40, 100, 50));
    EXPECT_EQ(transform->centerPoint(), QPointF(30, 40));
    EXPECT_EQ(clip->layoutFrame(), QRectF(30, 40, 100, 50));

    // A sub-patch that lost its layers gets the text layer again.
    clip->subpatch()->removeLayer(layer);
    // The log is captured before textLayer() is called, because that call recreates the removed
    // layer and logs once.
    ZWLogCapture log;
    ASSERT_TRUE(clip->textLayer());
    EXPECT_EQ(log.count(QStringLiteral("no text layer")), 1);
    EXPECT_EQ(clip->displayableTypeString(), QStringLiteral("Expanding Text"));
    EXPECT_FALSE(clip->iconForTrackDisplay().isNull());
    EXPECT_EQ(clip->dataCollectionTypeId(), QStringLiteral("text"));
    // The fixed subclass reports its own type string.
    const auto fixed = stage.place<QBTFixedTextClip>(QStringLiteral("Terms"), QRectF(0, 0, 100, 50));
    EXPECT_EQ(fixed->displayableTypeString(), QStringLiteral("Fixed Text"));
}

// --- archives and copies

TEST_F(ExpandingTextClip, ArchivesTheFitModeAndGuessesTheSystemFontOfOldDocuments)
{
    const auto clip = placedText(QStringLiteral("Hello"));
    clip->setTextFitMode(2);
    clip->setAllowsHTMLContent(true);
    clip->setTruncatesOverflowingLines(true);
    // The fit mode, the HTML and truncation flags and the text all survive a round trip.
    const auto decoded = PlinthRoundTrip<QBTExpandingTextClip>(clip);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->textFitMode(), 2u);
    EXPECT_TRUE(decoded->allowsHTMLContent());
    EXPECT_TRUE(decoded->truncatesOverflowingLines());
    EXPECT_EQ(decoded->textNode()->text(), QStringLiteral("Hello"));

    // A named font that is not the system font. The archive still records useSystemFont, which
    // placedText set to false.
    clip->textNode()->setFont(ZWFont::fontWithName(QStringLiteral("Helvetica"), 12));
    const QVariantMap archive = PlinthMemoryCoder::archive(clip);
    ASSERT_TRUE(archive.contains(QStringLiteral("QBT::useSystemFont")));
    QVariantMap withoutFlag = archive;
    // Without these two keys, decoding sets useSystemFont to true and the fit mode to 0, even for
    // this Helvetica font.
    withoutFlag.remove(QStringLiteral("QBT::useSystemFont"));
    withoutFlag.remove(QStringLiteral("QBT::textFitMode"));
    const auto old = std::dynamic_pointer_cast<QBTExpandingTextClip>(PlinthMemoryCoder::unarchive(withoutFlag));
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->useSystemFont());
    EXPECT_EQ(old->textFitMode(), 0u);
    // With the key present, its stored false is kept.
    const auto current = std::dynamic_pointer_cast<QBTExpandingTextClip>(PlinthMemoryCoder::unarchive(archive));
    EXPECT_FALSE(current->useSystemFont());
}

TEST_F(ExpandingTextClip, TheArchiveFormatIsPinned)
{
    // Elements without a sub-patch: the layers' nodes carry tags of their own.
    const auto text = VivuLayer::create<QBTExpandingTextClip>(QStringLiteral("Headline"));
    text->setTextFitMode(1);
    text->setAllowsHTMLContent(true);
    // Compares the archive with the stored golden archive of that name. An empty string means they
    // match; otherwise the string holds the failure shown by the expectation.
    const QString textFailure = PlinthCheckArchiveGolden(QStringLiteral("elements/expanding-text-clip"), text);
    EXPECT_TRUE(textFailure.isEmpty()) << textFailure.toStdString();
    const auto fixed = VivuLayer::create<QBTFixedTextClip>(QStringLiteral("Terms"));
    fixed->setFadeOutBottom(true);
    const QString fixedFailure = PlinthCheckArchiveGolden(QStringLiteral("elements/fixed-text-clip"), fixed);
    EXPECT_TRUE(fixedFailure.isEmpty()) << fixedFailure.toStdString();
}

// Alpha summed over rows [from, to) of a bitmap.
qint64 alphaOfRows(ZWCairoBitmap& bitmap, int from, int to)
{
    // The buffer stays locked for the reads and is unlocked before returning; rows are rowBytes
    // apart.
    KMPixelBufferRef buffer = bitmap.kmPixelBuffer();
    size_t rowBytes = 0, bytesPerPixel = 0;
    const auto* base = static_cast<const uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, &bytesPerPixel));
    qint64 sum = 0;
    for (int y = from; y < to; ++y)
        for (int x = 0; x < int(bitmap.pixelsWide()); ++x) {
            uint32_t word = 0;
            // Each pixel is copied out as a 4-byte word with memcpy, which avoids an unaligned
            // read, and alpha is taken from its top byte.
            std::memcpy(&word, base + size_t(y) * rowBytes + 4 * size_t(x), 4);
            sum += word >> 24;
        }
    KMPixelBufferUnlockPixels(buffer);
    return sum;
}

TEST_F(ExpandingTextClip, FixedTextArchivesAndCopiesItsFade)
{
    const auto fixed = placedText<QBTFixedTextClip>(QStringLiteral("one two three four five six seven eight nine ten"), 16);
    // An empty measurer is set in place of the model engine from placedText.
    fixed->setTextLineMeasurer({});
    fixed->setFadeOutBottom(true);
    // The clip passes the fade to its text node at once.
    EXPECT_TRUE(fixed->textNode()->fadeOutBottom());
    const QVariantMap archive = PlinthMemoryCoder::archive(fixed);
    // The fade is archived as a bool under its own key; a missing key decodes as false.
    EXPECT_EQ(archive.value(QStringLiteral("QBT::fadeOutBottom")).typeId(), QMetaType::Bool);
    const auto decoded = std::dynamic_pointer_cast<QBTFixedTextClip>(PlinthMemoryCoder::unarchive(archive));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->fadeOutBottom());
    EXPECT_TRUE(decoded->textNode()->fadeOutBottom());
    QVariantMap withoutFade = archive;
    withoutFade.remove(QStringLiteral("QBT::fadeOutBottom"));
    EXPECT_FALSE(std::dynamic_pointer_cast<QBTFixedTextClip>(PlinthMemoryCoder::unarchive(withoutFade))->fadeOutBottom());
    EXPECT_TRUE(PlinthRoundTrip<QBTFixedTextClip>(fixed)->fadeOutBottom());

    // The copy keeps the fade, and its text fades towards the bottom of its box.
    const auto copy = std::dynamic_pointer_cast<QBTFixedTextClip>(fixed->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->fadeOutBottom());
    // Ten words at 16 pt overflow a 90 × 60 box. The fixed clip keeps the box height, so the node
    // exceeds its layout.
    copy->applySuggestedLayoutSize(QSizeF(90, 60), kOnePixelPerPoint);
    const std::shared_ptr<VivuTextNode> node = copy->textNode();
    EXPECT_TRUE(node->fadeOutBottom());
    EXPECT_TRUE(node->exceedsLayout());
    node->_renderTextInCachedBitmapIfNeeded();
    ASSERT_TRUE(node->textBitmap());
    const int h = int(node->textBitmap()->pixelsHigh());
    // The lower half of the bitmap must carry less than three quarters of the upper half's alpha.
    EXPECT_LT(alphaOfRows(*node->textBitmap(), h / 2, h), alphaOfRows(*node->textBitmap(), 0, h / 2) * 3 / 4);
}

TEST_F(ExpandingTextClip, RendersItsFittedLabelLikeTheReference)
{
    // The clip is placed directly, so its own engine measures, with an 18 pt base and font in a
    // 150 × 40 box.
    const auto clip = stage.place<QBTExpandingTextClip>(QStringLiteral("Caption"), QRectF(0, 0, 150, 40));
    clip->setUseCustomTextStyle(true);
    clip->setUseSystemFont(false);
    clip->setBaseFontSizeInPoints(18);
    clip->textNode()->setFont(installedFont(QStringLiteral("Roboto-Regular"), 18));
    clip->textNode()->setText(QStringLiteral("A label that wraps to fit its box"));
    clip->applySuggestedLayoutSize(QSizeF(150, 40), kOnePixelPerPoint);
    const std::shared_ptr<VivuTextNode> node = clip->textNode();
    ASSERT_GT(clip->computedNumLines(), 1);
    // The measured height holds every line the drawing lays out.
    EXPECT_FALSE(node->exceedsLayout());
    node->_renderTextInCachedBitmapIfNeeded();
    ASSERT_TRUE(node->textBitmap());
    const QSizeF size(node->textBitmap()->pixelsWide(), node->textBitmap()->pixelsHigh());
    // The bitmap is read at its pixel size and converted to ARGB32, like the reference, so pixels
    // compare one for one.
    const QImage image = node->textBitmap()->imageWithPointSize(size).convertToFormat(QImage::Format_ARGB32);

    const QString path = PlinthGoldenPath(QStringLiteral("elements/expanding_text_label.png"));
    // With PLINTH_UPDATE_GOLDEN=1 the reference is first written from this image, so the
    // comparison after it matches.
    if (qEnvironmentVariable("PLINTH_UPDATE_GOLDEN") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(image.save(path));
    }
    QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "run with PLINTH_UPDATE_GOLDEN=1 to write " << qPrintable(path);
    reference = reference.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(reference.size(), image.size());
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = reference.pixel(x, y);
            // A pixel counts as differing when its alpha or grey level is off by more than 24 of
            // 255. Fewer than 1 % of the pixels may differ.
            differing += std::abs(qAlpha(a) - qAlpha(b)) > 24 || std::abs(qGray(a) - qGray(b)) > 24;
        }
    EXPECT_LT(differing, image.width() * image.height() / 100);
}

} // namespace
