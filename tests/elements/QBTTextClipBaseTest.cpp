#include "PlinthArchiveTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSlotNode.h"
#include "QBTTextStyleDescriptor.h"
#include "TextClipTestSupport.h"
#include "ZWKeyedArchiver.h"
#include "ZWLog.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class TextClipBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlinthTestUseProjectFonts();
        registerTextClipTestTypes();
    }

    ElementStage stage{QSizeF(400, 300)};

    std::shared_ptr<TestTextClip> placedText(const QString& text = QStringLiteral("Hello"))
    {
        auto clip = stage.place<TestTextClip>(QStringLiteral("Title"), QRectF(10, 10, 80.5, 20));
        clip->textNode()->setText(text);
        return clip;
    }
};

QStringList overrideNames(const QBTTextClipBase& clip)
{
    return {clip.baseFontSizeInPointsOverride()->propertyName(), clip.lineSpacingInPointsOverride()->propertyName(),
            clip.kerningInPointsOverride()->propertyName()};
}

bool overridesAreEmpty(const QBTTextClipBase& clip)
{
    return clip.baseFontSizeInPointsOverride()->overriddenScreenFormats().isEmpty() &&
           clip.lineSpacingInPointsOverride()->overriddenScreenFormats().isEmpty() &&
           clip.kerningInPointsOverride()->overriddenScreenFormats().isEmpty();
}

} // namespace

TEST_F(TextClipBase, ANewElementHasTheTextDefaultsAndItsKindsOwn)
{
    const auto clip = VivuLayer::create<TestTextClip>(QStringLiteral("Label"));
    EXPECT_EQ(clip->baseFontSizeInPoints(), 12.0); // the kind's own default, set after the base's
    EXPECT_EQ(clip->lineSpacingInPoints(), 0.0);
    EXPECT_EQ(clip->kerningInPoints(), 0.0);
    EXPECT_EQ(clip->overrideFontSizeInGridUnits(), 0.0);
    EXPECT_EQ(overrideNames(*clip),
              (QStringList{"baseFontSizeInPoints", "lineSpacingInPoints", "kerningInPoints"}));
    EXPECT_TRUE(overridesAreEmpty(*clip));
    EXPECT_TRUE(clip->useSystemFont());
    EXPECT_FALSE(clip->useCustomTextStyle());
    EXPECT_EQ(clip->clipTextStyle(), quint64(QBTClipTextStyleBody));
    EXPECT_EQ(clip->clipColorType(), quint64(QBTClipColorTypeBaseText));
    EXPECT_FALSE(clip->useCustomColor());
    EXPECT_EQ(clip->textShadowType(), 0u);
    EXPECT_TRUE(clip->textShadow());
    EXPECT_FALSE(clip->updatesContentFromDataSlot());
    EXPECT_FALSE(clip->contentUpdateSourceDataSlot());
    // No sub-patch yet: no text layer, so no colour, and setting one does nothing.
    EXPECT_FALSE(clip->customColor().isValid());
    clip->setCustomColor(ZWColor::white());
    EXPECT_FALSE(clip->customColor().isValid());
    EXPECT_TRUE(clip->displayOverrideLabel().isNull());
    EXPECT_FALSE(clip->takeContentsFromDataLinkageValue(QStringLiteral("x"), QString()));
}

TEST_F(TextClipBase, DecodesMissingAndDamagedKeysAsOlderArchivesNeed)
{
    const auto source = placedText();
    source->setBaseFontSizeInPoints(20);
    source->setLineSpacingInPoints(2);
    source->setKerningInPoints(3);
    source->kerningInPointsOverride()->setDouble(4, 5);
    source->baseFontSizeInPointsOverride()->setDouble(22, 5);
    source->setUseSystemFont(false);
    source->setUseCustomTextStyle(false);
    const QVariantMap archive = PlinthMemoryCoder::archive(source);
    ASSERT_TRUE(archive.contains(QStringLiteral("QBT::fontSizePt")));
    // A size of 0 grid units is not written.
    EXPECT_FALSE(archive.contains(QStringLiteral("QBT::overrideFontSizeInGridUnits")));

    const struct {
        const char* name;
        QVariantMap edits; // keys replaced; an invalid value removes the key
        std::function<void(const TestTextClip&)> check;
    } cases[] = {
        {"complete", {}, [](const TestTextClip& c) {
             EXPECT_EQ(c.baseFontSizeInPoints(), 20);
             EXPECT_EQ(c.kerningInPoints(), 3);
             EXPECT_FALSE(c.useSystemFont());
             EXPECT_FALSE(c.useCustomTextStyle());
             EXPECT_EQ(c.overrideFontSizeInGridUnits(), 0);
             double v = 0;
             EXPECT_TRUE(c.kerningInPointsOverride()->getDouble(&v, 5) && v == 4);
         }},
        {"no font size: the kind's defaults", {{"QBT::fontSizePt", QVariant()}}, [](const TestTextClip& c) {
             EXPECT_EQ(c.baseFontSizeInPoints(), 12);
             EXPECT_EQ(c.lineSpacingInPoints(), 0);
             EXPECT_TRUE(c.useSystemFont());
             EXPECT_EQ(c.kerningInPoints(), 3); // kerning is read either way
         }},
        {"no own-style flag: own style", {{"QBT::overrideClipTextStyle", QVariant()}}, [](const TestTextClip& c) {
             EXPECT_TRUE(c.useCustomTextStyle());
         }},
        {"no kerning: none, and an empty override", {{"QBT::kerningPt", QVariant()}}, [](const TestTextClip& c) {
             EXPECT_EQ(c.kerningInPoints(), 0);
             EXPECT_TRUE(c.kerningInPointsOverride()->overriddenScreenFormats().isEmpty());
             EXPECT_EQ(c.kerningInPointsOverride()->propertyName(), QStringLiteral("kerningInPoints"));
         }},
        {"no size overrides: empty ones", {{"QBT::fontSizePtOverride", QVariant()}}, [](const TestTextClip& c) {
             EXPECT_TRUE(c.baseFontSizeInPointsOverride()->overriddenScreenFormats().isEmpty());
             EXPECT_EQ(overrideNames(c), (QStringList{"baseFontSizeInPoints", "lineSpacingInPoints", "kerningInPoints"}));
         }},
        {"numbers that are not finite keep the defaults",
         {{"QBT::fontSizePt", qQNaN()},
          {"QBT::lineSpacingPt", qInf()},
          {"QBT::kerningPt", -qInf()},
          {"QBT::overrideFontSizeInGridUnits", qQNaN()}},
         [](const TestTextClip& c) {
             EXPECT_EQ(c.baseFontSizeInPoints(), 8);
             EXPECT_EQ(c.lineSpacingInPoints(), 0);
             EXPECT_EQ(c.kerningInPoints(), 0);
             EXPECT_EQ(c.overrideFontSizeInGridUnits(), 0);
         }},
        {"no shadow: a new one", {{"QBT::textShadow", QVariant()}}, [](const TestTextClip& c) {
             EXPECT_TRUE(c.textShadow());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap edited = archive;
        for (auto it = c.edits.cbegin(); it != c.edits.cend(); ++it) {
            if (it.value().isValid())
                edited.insert(it.key(), it.value());
            else
                edited.remove(it.key());
        }
        ZWLogCapture log;
        ZWError error;
        const auto decoded = std::dynamic_pointer_cast<TestTextClip>(PlinthMemoryCoder::unarchive(edited, &error));
        ASSERT_TRUE(decoded) << error.description.toStdString();
        c.check(*decoded);
        if (QLatin1String(c.name).startsWith(QLatin1String("numbers"))) {
            EXPECT_EQ(log.count(QStringLiteral("is out of range")), 4);
        }
    }
}

TEST_F(TextClipBase, ArchivesTheTextKeysInOrderAndCopiesEveryValue)
{
    const auto source = placedText();
    const auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("userName"));
    const auto colorSlot = std::make_shared<QBTDataSlotNode>(QStringLiteral("tint"));
    source->setOverrideFontSizeInGridUnits(1.5);
    source->setClipColorType(QBTClipColorTypePrimary);
    source->setUseDataSlotColor(true);
    source->setColorSourceDataSlot(colorSlot);
    source->setTextShadowType(4096);
    source->textShadow()->setSizeInPoints(3);
    source->setUpdatesContentFromDataSlot(true);
    source->setContentUpdateSourceDataSlot(slot);
    source->setOverrideTextForLayout(QStringLiteral("longest"));
    source->setContentNeedsUpdateInLayout(true);
    source->setCustomColor(ZWColor::colorWithRGBA(1, 0, 0, 1));

    const QByteArray xml = PlinthArchive(source);
    qsizetype last = -1;
    for (const char* key :
         {"QBT::fontSizePt", "QBT::overrideFontSizeInGridUnits", "QBT::lineSpacingPt", "QBT::kerningPt",
          "QBT::fontSizePtOverride", "QBT::lineSpacingPtOverride", "QBT::kerningPtOverride", "QBT::clipColorType",
          "QBT::overrideClipColor", "QBT::useDataSlotColor", "QBT::colorSourceDataSlot", "QBT::clipTextStyle",
          "QBT::overrideClipTextStyle", "QBT::useSystemFont", "QBT::updatesContentFromDataSlot",
          "QBT::textShadowType", "QBT::textShadow"}) {
        const qsizetype at = xml.indexOf(QByteArray("<key>") + key + "</key>");
        EXPECT_GT(at, last) << key;
        last = at;
    }
    // The content slot is a conditional reference: the project graph archives it, here nobody does.
    const auto decoded = PlinthUnarchiveAs<TestTextClip>(xml);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->contentUpdateSourceDataSlot());
    EXPECT_TRUE(decoded->colorSourceDataSlot());
    EXPECT_EQ(decoded->overrideFontSizeInGridUnits(), 1.5);
    EXPECT_EQ(decoded->textShadow()->sizeInPoints(), 3);

    const auto copy = std::dynamic_pointer_cast<TestTextClip>(source->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->overrideFontSizeInGridUnits(), 1.5);
    EXPECT_EQ(copy->clipColorType(), quint64(QBTClipColorTypePrimary));
    EXPECT_EQ(copy->colorSourceDataSlot(), colorSlot); // shared
    EXPECT_EQ(copy->contentUpdateSourceDataSlot(), slot);
    EXPECT_NE(copy->textShadow(), source->textShadow()); // its own copy
    EXPECT_EQ(copy->textShadow()->sizeInPoints(), 3);
    EXPECT_NE(copy->baseFontSizeInPointsOverride(), source->baseFontSizeInPointsOverride());
    EXPECT_EQ(overrideNames(*copy), overrideNames(*source));
    EXPECT_TRUE(copy->overrideTextForLayout().isNull());
    EXPECT_FALSE(copy->contentNeedsUpdateInLayout());
    // The colour travels in the copied text layer.
    EXPECT_EQ(copy->customColor(), ZWColor::colorWithRGBA(1, 0, 0, 1));
    EXPECT_EQ(copy->textNode()->text(), QStringLiteral("Hello"));
}

TEST_F(TextClipBase, ANewElementOnAWatchScreenTakesTheScreensTextColourOnce)
{
    stage.screen->defaultTextColor = QVariant::fromValue(ZWColor::white());
    auto added = VivuLayer::create<TestTextClip>(QStringLiteral("Added"));
    added->setNewlyCreated(true);
    stage.container->addElement(added);
    EXPECT_TRUE(added->useCustomColor());
    EXPECT_EQ(added->customColor(), ZWColor::white());
    EXPECT_FALSE(added->isNewlyCreated());

    // Moved onto an ordinary screen later, it keeps the colour.
    ElementStage ordinary(QSizeF(100, 100));
    ordinary.container->addElement(added);
    EXPECT_TRUE(added->useCustomColor());
    EXPECT_EQ(added->customColor(), ZWColor::white());

    // A decoded element (and one the system makes) keeps its own settings.
    auto black = VivuLayer::create<TestTextClip>(QStringLiteral("Black"));
    ordinary.container->addElement(black);
    black->setCustomColor(ZWColor::black());
    const auto decoded = PlinthRoundTrip<TestTextClip>(black);
    ASSERT_TRUE(decoded);
    stage.container->addElement(decoded);
    EXPECT_FALSE(decoded->useCustomColor());
    EXPECT_EQ(decoded->customColor(), ZWColor::black());
}

TEST_F(TextClipBase, TheContentSlotIsKnownByObjectOrByItsLegacyName)
{
    const QVariantMap archive = PlinthMemoryCoder::archive(VivuLayer::create<TestTextClip>(QStringLiteral("Old")));
    QVariantMap legacy = archive;
    legacy.insert(QStringLiteral("QBT::sourceDataSlotName"), QStringLiteral("score"));
    const auto clip = std::dynamic_pointer_cast<TestTextClip>(PlinthMemoryCoder::unarchive(legacy));
    ASSERT_TRUE(clip);
    const auto score = std::make_shared<QBTDataSlotNode>(QStringLiteral("score"));
    const auto other = std::make_shared<QBTDataSlotNode>(QStringLiteral("other"));
    EXPECT_EQ(clip->contentUpdateSourceDataSlotName(), QStringLiteral("score"));
    EXPECT_TRUE(clip->isContentUpdateSourceDataSlotEqualTo(score));
    EXPECT_FALSE(clip->isContentUpdateSourceDataSlotEqualTo(other));
    EXPECT_FALSE(clip->isContentUpdateSourceDataSlotEqualTo(nullptr));
    // Copies keep the legacy name.
    const auto copy = std::dynamic_pointer_cast<TestTextClip>(clip->copyObject());
    EXPECT_EQ(copy->contentUpdateSourceDataSlotName(), QStringLiteral("score"));

    // A slot object takes over: its name, and the legacy name is gone.
    clip->setContentUpdateSourceDataSlot(other);
    EXPECT_EQ(clip->contentUpdateSourceDataSlotName(), QStringLiteral("other"));
    EXPECT_TRUE(clip->isContentUpdateSourceDataSlotEqualTo(other));
    EXPECT_FALSE(clip->isContentUpdateSourceDataSlotEqualTo(score));
    EXPECT_TRUE(clip->_contentUpdateSourceDataSlotName_deprecated().isEmpty());
}

TEST_F(TextClipBase, DataLinkageValuesBecomeTheText)
{
    const auto clip = placedText(QStringLiteral("42"));
    EXPECT_FALSE(clip->takeContentsFromDataLinkageValue(QStringLiteral("42"), QString()));
    EXPECT_FALSE(clip->takeContentsFromDataLinkageValue(42, QString())); // the same text
    EXPECT_TRUE(clip->takeContentsFromDataLinkageValue(2.5, QString()));
    EXPECT_EQ(clip->textNode()->text(), QStringLiteral("2.5"));
    EXPECT_TRUE(clip->takeContentsFromDataLinkageValue(QVariant(), QString()));
    EXPECT_EQ(clip->textNode()->text(), QStringLiteral(" "));
    EXPECT_EQ(clip->displayOverrideLabel(), QStringLiteral(" "));
}

TEST_F(TextClipBase, SystemFontNamesByScreenFormat)
{
    const QString apple = QBTClipBaseElement::availableAppleSystemFontName();
    for (QBTMobileScreenFormat format : {3, 4, 5, 6, 15, 16, 17, 18, 19, 20, 23, 24})
        EXPECT_EQ(QBTTextClipBase::systemFontNameForScreenFormat(format), apple) << format;
    for (QBTMobileScreenFormat format : {0, 1, 2, 7, 8, 14, 21, 22, 25, 0x1000})
        EXPECT_EQ(QBTTextClipBase::systemFontNameForScreenFormat(format), QStringLiteral("Roboto")) << format;
}

TEST_F(TextClipBase, TapsAndSystemFontFollowTheScreenAndTheAppStyle)
{
    const auto clip = placedText();
    EXPECT_FALSE(clip->hasDefaultTouchInteractions());
    stage.screen->tapActionsOnAnyElement = true;
    EXPECT_TRUE(clip->hasDefaultTouchInteractions());

    auto headline = std::make_shared<QBTTextStyleDescriptor>();
    headline->setUseSystemFont(false);
    stage.graph->root->headline = headline;
    clip->setClipTextStyle(QBTClipTextStyleHeadline);
    EXPECT_FALSE(clip->renderUsingSystemFont()); // the app style's flag
    clip->setUseCustomTextStyle(true);
    EXPECT_TRUE(clip->renderUsingSystemFont()); // the element's own
}

namespace {

// The iOS attribute block of a text element laid out as in the example: a centred black 24-pixel font.
class IOSTextAttributes : public TextClipBase {
protected:
    RecordingElementExporter exporter;
    std::shared_ptr<TestTextClip> clip;

    void SetUp() override
    {
        TextClipBase::SetUp();
        exporter.setFragmentPatchPixelsToDeviceUnitsScale(0.5);
        clip = placedText();
        clip->setUseCustomTextStyle(true);
        clip->textNode()->setFont(installedFont(QStringLiteral("Roboto-Regular"), 24));
        clip->textNode()->setTextAlignment(2);
        clip->textNode()->setTextColor(ZWColor::black());
    }
};

} // namespace

TEST_F(IOSTextAttributes, WritesColourFontKernThenTheParagraphStyle)
{
    EXPECT_EQ(clip->_writeIOSTextAttrsInitWithExporter(&exporter, QStringLiteral("title")),
              QStringLiteral("    NSMutableParagraphStyle *pstyle_title = [[NSMutableParagraphStyle alloc] init];\n"
                             "    pstyle_title.alignment = NSTextAlignmentCenter;\n"
                             "    NSMutableDictionary *titleTextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{\n"
                             "        NSForegroundColorAttributeName: [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:1.0],\n"
                             "        NSFontAttributeName: [UIFont systemFontOfSize:12.2],\n"
                             "        NSKernAttributeName: @0,\n"
                             "        NSParagraphStyleAttributeName: pstyle_title\n"
                             "    }];\n"));
}

TEST_F(IOSTextAttributes, LineHeightAlignmentAndFontVariants)
{
    const auto block = [&](double lineHeight) {
        return clip->_writeIOSTextAttrsInitWithExporter(&exporter, QStringLiteral("t"), lineHeight);
    };
    EXPECT_FALSE(block(0).contains(QStringLiteral("LineHeight")));
    EXPECT_FALSE(block(-1).contains(QStringLiteral("LineHeight")));
    // 40 pixels × 0.5 × 0.99
    EXPECT_TRUE(block(40).contains(QStringLiteral("    pstyle_t.minimumLineHeight = 19.8;\n"
                                                  "    pstyle_t.maximumLineHeight = 19.8;\n")));

    clip->textNode()->setTextAlignment(3);
    EXPECT_TRUE(block(-1).contains(QStringLiteral("    pstyle_t.firstLineHeadIndent = 0.05;\n"
                                                  "    pstyle_t.alignment = NSTextAlignmentJustified;\n")));
    clip->textNode()->setTextAlignment(1);
    EXPECT_TRUE(block(-1).contains(QStringLiteral("NSTextAlignmentRight")));

    clip->textNode()->setFont(installedFont(QStringLiteral("Roboto-Bold"), 24));
    EXPECT_TRUE(block(-1).contains(QStringLiteral("NSFontAttributeName: [UIFont boldSystemFontOfSize:12.2],")));

    clip->setUseSystemFont(false);
    clip->textNode()->setFont(installedFont(QStringLiteral("LiberationSerif"), 30));
    EXPECT_TRUE(block(-1).contains(
        QStringLiteral("NSFontAttributeName: ([UIFont fontWithName:@\"LiberationSerif\" size:15.2] ? [UIFont "
                       "fontWithName:@\"LiberationSerif\" size:15.2] : [UIFont systemFontOfSize:15.2]),")))
        << block(-1).toStdString();
}

TEST_F(TextClipBase, WatchLabelsBySizeAndStyle)
{
    RecordingElementExporter exporter;
    const auto clip = placedText(QStringLiteral("Tom & \"Jerry\""));
    clip->applyLayoutFrame(QRectF(0, 0, 40.5, 12));
    const struct {
        const char* name;
        bool customStyle;
        quint64 appStyle;
        double fontPixels;
        QString inner; // null: no inner XML
    } cases[] = {
        {"26 px: 13 and a 42 mm size of 15", true, 0, 26,
         QStringLiteral("<fontDescription key=\"font\" type=\"system\" pointSize=\"13.0\" />\n"
                        "<variation key=\"device=watch42mm\">\n"
                        "    <fontDescription key=\"font\" type=\"system\" pointSize=\"15.0\"/>\n</variation>\n")},
        {"6 px: no 42 mm size", true, 0, 6,
         QStringLiteral("<fontDescription key=\"font\" type=\"system\" pointSize=\"3.0\" />\n")},
        {"headline style, no size", false, QBTClipTextStyleHeadline, 26,
         QStringLiteral("<fontDescription key=\"font\" style=\"UICTFontTextStyleHeadline\"/>\n")},
        {"body style: nothing", false, QBTClipTextStyleBody, 26, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clip->setUseCustomTextStyle(c.customStyle);
        clip->setClipTextStyle(c.appStyle);
        clip->textNode()->setFont(installedFont(QStringLiteral("Roboto-Regular"), c.fontPixels));
        const std::optional<QVariantMap> label = clip->exportForWatchKitWithExporter(&exporter, QString());
        ASSERT_TRUE(label);
        EXPECT_EQ(label->value(QStringLiteral("storyboardElementType")).toString(), QStringLiteral("label"));
        EXPECT_EQ(label->value(QStringLiteral("className")).toString(), QStringLiteral("WKInterfaceLabel"));
        EXPECT_EQ(label->value(QStringLiteral("sizeInPt")).toSizeF(), QSizeF(41, 0));
        EXPECT_EQ(label->contains(QStringLiteral("elementInnerXMLString")), !c.inner.isNull());
        EXPECT_EQ(label->value(QStringLiteral("elementInnerXMLString")).toString(), c.inner);
        const QString attributes = label->value(QStringLiteral("storyboardElementAttributesString")).toString();
        EXPECT_EQ(attributes, QStringLiteral(" alignment=\"left\" text=\"Tom &amp; &quot;Jerry&quot;\""));
        const QString element = QStringLiteral("<document><label%1>%2</label></document>").arg(attributes, c.inner);
        EXPECT_TRUE(PlinthXMLIsWellFormed(element.toUtf8()));
    }
}

namespace {

QString textSnippets(QBTTextClipBase& clip, QBTAppExporter& exporter)
{
    QString all;
    const auto add = [&](const char* name, const std::optional<QString>& code) {
        all += QStringLiteral("// %1\n%2\n").arg(QLatin1String(name), code.value_or(QStringLiteral("(none)\n")));
    };
    const QString clipVar = QStringLiteral("title"), source = QStringLiteral("source");
    add("iOS content update", clip.writeIOSContentUpdateCodeWithExporter(&exporter, clipVar, source));
    add("iOS data sheet", clip.writeIOSTakeValuesFromDataSheetCodeWithExporter(&exporter, clipVar, QStringLiteral("value"),
                                                                                QStringLiteral("type"), QStringLiteral("name")));
    add("iOS colour update", clip.writeIOSColorUpdateCodeWithExporter(&exporter, clipVar, QStringLiteral("color")));
    add("iOS text update", clip.writeIOSTextUpdateCodeWithExporter(&exporter, clipVar, source));
    add("iOS data collection", clip.dataCollectionExpressionForIOSControlWithExporter(&exporter, clipVar));
    const QString field = QStringLiteral("mTitle");
    add("Android content update", clip.writeAndroidContentUpdateCodeWithExporter(&exporter, field, source));
    add("Android data sheet",
        clip.writeAndroidTakeValuesFromDataSheetCodeWithExporter(&exporter, field, QStringLiteral("value"),
                                                                 QStringLiteral("type"), QStringLiteral("name")));
    add("Android colour update", clip.writeAndroidColorUpdateCodeWithExporter(&exporter, field, QStringLiteral("color")));
    add("Android text update", clip.writeAndroidTextUpdateCodeWithExporter(&exporter, field, source));
    add("Android data collection", clip.dataCollectionExpressionForAndroidWidgetWithExporter(&exporter, field));
    return all;
}

} // namespace

TEST_F(TextClipBase, UpdateSnippetsMatchTheirGoldensAndCompile)
{
    RecordingElementExporter exporter;
    const auto clip = placedText();
    clip->localizable = true;
    QString golden = textSnippets(*clip, exporter);
    clip->localizable = false;
    clip->setUpdatesContentFromDataSlot(true);
    golden += QStringLiteral("// --- not localizable, content from a data slot\n") + textSnippets(*clip, exporter);
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/text_clip_snippets.txt"), golden.toUtf8()), QString());

    // Every snippet in the place the screen writers put it.
    clip->localizable = true;
    clip->setUpdatesContentFromDataSlot(false);
    exporter.setFragmentPatchPixelsToDeviceUnitsScale(0.5);
    const QString objc =
        QStringLiteral("#import <UIKit/UIKit.h>\n\n@interface TitleController : NSObject\n"
                       "@property (nonatomic) UILabel *title;\n@property (nonatomic) NSMutableArray *dataSheetUpdatedElems;\n"
                       "@end\n\n@implementation TitleController\n"
                       "- (void)updateWithSource:(id)source value:(id)value type:(NSString *)type color:(UIColor *)color\n{\n"
                       "    UILabel *title = self.title;\n%1%2%3%4"
                       "    NSString *collected = %5;\n    (void)collected;\n}\n@end\n")
            .arg(clip->_writeIOSTextAttrsInitWithExporter(&exporter, QStringLiteral("title"), 30),
                 VivuIndentedString(*clip->writeIOSContentUpdateCodeWithExporter(&exporter, QStringLiteral("title"),
                                                                                QStringLiteral("source")), 4),
                 VivuIndentedString(*clip->writeIOSTakeValuesFromDataSheetCodeWithExporter(
                                        &exporter, QStringLiteral("title"), QStringLiteral("value"),
                                        QStringLiteral("type"), QStringLiteral("name")), 4),
                 VivuIndentedString(*clip->writeIOSTextUpdateCodeWithExporter(&exporter, QStringLiteral("title"),
                                                                             QStringLiteral("@\"Hallo\"")), 4),
                 *clip->dataCollectionExpressionForIOSControlWithExporter(&exporter, QStringLiteral("title")));
    EXPECT_TRUE(PlinthObjectiveCCompiles(objc));

    const QString java =
        QStringLiteral("package generated;\n\nimport android.widget.TextView;\nimport java.util.ArrayList;\n\n"
                       "public class TitleFragment {\n    TextView mTitle;\n    ArrayList<Object> mDataSheetUpdatedElems;\n\n"
                       "    void update(String source, Object value, String type, int color) {\n%1%2%3%4"
                       "        String collected = %5;\n    }\n}\n")
            .arg(VivuIndentedString(*clip->writeAndroidContentUpdateCodeWithExporter(&exporter, QStringLiteral("mTitle"),
                                                                                    QStringLiteral("source")), 8),
                 VivuIndentedString(*clip->writeAndroidTakeValuesFromDataSheetCodeWithExporter(
                                        &exporter, QStringLiteral("mTitle"), QStringLiteral("value"),
                                        QStringLiteral("type"), QStringLiteral("name")), 8),
                 VivuIndentedString(*clip->writeAndroidColorUpdateCodeWithExporter(&exporter, QStringLiteral("mTitle"),
                                                                                  QStringLiteral("color")), 8),
                 VivuIndentedString(*clip->writeAndroidTextUpdateCodeWithExporter(&exporter, QStringLiteral("mTitle"),
                                                                                 QStringLiteral("\"Hallo\"")), 8),
                 *clip->dataCollectionExpressionForAndroidWidgetWithExporter(&exporter, QStringLiteral("mTitle")));
    QTemporaryDir folder;
    EXPECT_TRUE(PlinthJavaCompiles(folder.path(), {{QStringLiteral("generated/TitleFragment.java"), java}}));
}
