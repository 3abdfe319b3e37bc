/*
 * Tests the behaviour shared by text elements through the test kind TestTextClip: its defaults,
 * how archives decode when keys are missing or hold non-finite numbers, the order of the archived
 * text keys, and what copies share or duplicate. It also covers a watch screen's default text
 * colour for newly created elements, the legacy content slot name, data linkage values becoming
 * the text, the system font for each screen format, and how taps and the system font follow the
 * screen and the app style. Each test gets a fresh 400 × 300 stage, and SetUp loads the project
 * fonts and registers the test types before any test body runs.
 */
#include "PlinthArchiveTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "PlinthTestSupport.h"
#include "QBTDataSlotNode.h"
#include "QBTTextStyleDescriptor.h"
#include "TextClipTestSupport.h"
#include "ZWKeyedArchiver.h"
#include "ZWLog.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The stage member is built when the fixture is constructed, so it exists before SetUp loads fonts
// and registers types; only elements made in the test bodies depend on that registration.
class TextClipBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlinthTestUseProjectFonts();
        registerTextClipTestTypes();
    }

    ElementStage stage{QSizeF(400, 300)};

    // Placing the clip gives it a sub-patch, so textNode() is available and setText takes effect;
    // an element made with VivuLayer::create alone has no text layer yet.
    std::shared_ptr<TestTextClip> placedText(const QString& text = QStringLiteral("Hello"))
    {
        auto clip = stage.place<TestTextClip>(QStringLiteral("Title"), QRectF(10, 10, 80.5, 20));
        clip->textNode()->setText(text);
        return clip;
    }
};

// The three names come in a fixed order (font size, line spacing, kerning), so a list comparison
// also checks that decoding or copying keeps each override tied to its own property.
QStringList overrideNames(const QBTTextClipBase& clip)
{
    return {clip.baseFontSizeInPointsOverride()->propertyName(), clip.lineSpacingInPointsOverride()->propertyName(),
            clip.kerningInPointsOverride()->propertyName()};
}

// True only when none of the three per-format overrides has any screen format set.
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
    // On an element with no sub-patch the call reports no change.
    EXPECT_FALSE(clip->takeContentsFromDataLinkageValue(QStringLiteral("x"), QString()));
}

TEST_F(TextClipBase, DecodesMissingAndDamagedKeysAsOlderArchivesNeed)
{
    const auto source = placedText();
    source->setBaseFontSizeInPoints(20);
    source->setLineSpacingInPoints(2);
    source->setKerningInPoints(3);
    // setDouble(value, format): 4 points of kerning and 22 points of size for screen format 5; the
    // "complete" case reads the kerning back at format 5.
    source->kerningInPointsOverride()->setDouble(4, 5);
    source->baseFontSizeInPointsOverride()->setDouble(22, 5);
    source->setUseSystemFont(false);
    source->setUseCustomTextStyle(false);
    // The in-memory archive is a map keyed by archive key, so each case below can delete or
    // replace single keys before decoding.
    const QVariantMap archive = PlinthMemoryCoder::archive(source);
    ASSERT_TRUE(archive.contains(QStringLiteral("QBT::fontSizePt")));
    // A size of 0 grid units is not written.
    EXPECT_FALSE(archive.contains(QStringLiteral("QBT::overrideFontSizeInGridUnits")));

    // Each case names an edit to the archive and the values the decoded clip must then show; the
    // source values are size 20, spacing 2, kerning 3, no system font and no own style.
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
             // Without the size key the clip keeps the kind's 12 points, spacing 0 and the system
             // font instead of the archived 20, 2 and false, so these three values are read
             // together with the size.
             EXPECT_EQ(c.baseFontSizeInPoints(), 12);
             EXPECT_EQ(c.lineSpacingInPoints(), 0);
             EXPECT_TRUE(c.useSystemFont());
             EXPECT_EQ(c.kerningInPoints(), 3); // kerning is read either way
         }},
        {"no own-style flag: own style", {{"QBT::overrideClipTextStyle", QVariant()}}, [](const TestTextClip& c) {
             // A missing own-style flag is read as true, even though the source wrote false.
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
             // A NaN size yields 8, not the 12 that a missing key gives, so a key that is present
             // but not finite is handled differently from an absent one.
             EXPECT_EQ(c.baseFontSizeInPoints(), 8);
             EXPECT_EQ(c.lineSpacingInPoints(), 0);
             EXPECT_EQ(c.kerningInPoints(), 0);
             EXPECT_EQ(c.overrideFontSizeInGridUnits(), 0);
         }},
        {"no shadow: a new one", {{"QBT::textShadow", QVariant()}}, [](const TestTextClip& c) {
             EXPECT_TRUE(c.textShadow());
         }},
    };
    // Every case starts from a fresh copy of the untouched archive, so edits never leak from one
    // case into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap edited = archive;
        for (auto it = c.edits.cbegin(); it != c.edits.cend(); ++it) {
            // An invalid QVariant in the edit table means "remove this key"; any other value
            // replaces it.
            if (it.value().isValid())
                edited.insert(it.key(), it.value());
            else
                edited.remove(it.key());
        }
        // The capture collects log output from this decode only; the non-finite case expects
        // exactly four warnings, one for each of the four edited keys.
        ZWLogCapture log;
        ZWError error;
        const auto decoded = std::dynamic_pointer_cast<TestTextClip>(PlinthMemoryCoder::unarchive(edited, &error));
        // On failure the decoder's error text is printed with the assertion.
        ASSERT_TRUE(decoded) << error.description.toStdString();
        c.check(*decoded);
        if (QLatin1String(c.name).startsWith(QLatin1String("numbers"))) {
            EXPECT_EQ(log.count(QStringLiteral("is not a finite number")), 4);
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

    // Each key's first position in the XML must be greater than the previous key's, which proves
    // the write order; a missing key gives -1 from indexOf and fails the check.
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
    // The colour slot comes back after decoding although nothing else archived it, unlike the
    // content slot above.
    EXPECT_TRUE(decoded->colorSourceDataSlot());
    EXPECT_EQ(decoded->overrideFontSizeInGridUnits(), 1.5);
    EXPECT_EQ(decoded->textShadow()->sizeInPoints(), 3);

    // The copy shares both slot objects by pointer but gets its own text shadow and overrides; the
    // layout-only state (override text and the needs-update flag) starts cleared.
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
    // With a default text colour on the screen, a newly created text element takes that colour
    // when it is added.
    stage.screen->defaultTextColor = QVariant::fromValue(ZWColor::white());
    auto added = VivuLayer::create<TestTextClip>(QStringLiteral("Added"));
    // The newly-created flag is what makes addElement apply the screen colour, and adding clears
    // it (checked below), so the colour is applied once.
    added->setNewlyCreated(true);
    stage.container->addElement(added);
    EXPECT_TRUE(added->useCustomColor());
    EXPECT_EQ(added->customColor(), ZWColor::white());
    EXPECT_FALSE(added->isNewlyCreated());

    // Moved onto an ordinary screen later, it keeps the colour.
    ElementStage ordinary(QSizeF(100, 100));
    // Moving the element to a screen without a default colour leaves the custom colour and flag as
    // they were.
    ordinary.container->addElement(added);
    EXPECT_TRUE(added->useCustomColor());
    EXPECT_EQ(added->customColor(), ZWColor::white());

    // A decoded element (and one the system makes) keeps its own settings.
    auto black = VivuLayer::create<TestTextClip>(QStringLiteral("Black"));
    // The element is added first so that it has a text layer; without one, setCustomColor is
    // ignored, as the defaults test shows.
    ordinary.container->addElement(black);
    black->setCustomColor(ZWColor::black());
    const auto decoded = PlinthRoundTrip<TestTextClip>(black);
    ASSERT_TRUE(decoded);
    stage.container->addElement(decoded);
    // The decoded element is not marked newly created, so the watch screen's white is not applied
    // and the black from its text layer stays.
    EXPECT_FALSE(decoded->useCustomColor());
    EXPECT_EQ(decoded->customColor(), ZWColor::black());
}

TEST_F(TextClipBase, TheContentSlotIsKnownByObjectOrByItsLegacyName)
{
    const QVariantMap archive = PlinthMemoryCoder::archive(VivuLayer::create<TestTextClip>(QStringLiteral("Old")));
    QVariantMap legacy = archive;
    // The legacy key stores only a slot name; no slot object is decoded for it.
    legacy.insert(QStringLiteral("QBT::sourceDataSlotName"), QStringLiteral("score"));
    const auto clip = std::dynamic_pointer_cast<TestTextClip>(PlinthMemoryCoder::unarchive(legacy));
    ASSERT_TRUE(clip);
    const auto score = std::make_shared<QBTDataSlotNode>(QStringLiteral("score"));
    const auto other = std::make_shared<QBTDataSlotNode>(QStringLiteral("other"));
    EXPECT_EQ(clip->contentUpdateSourceDataSlotName(), QStringLiteral("score"));
    // While only the legacy name is known, a slot matches by name: any slot named "score" counts
    // as equal, and null never does.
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
    // A value whose text equals the current text reports no change; the integer 42 becomes "42"
    // and also reports false.
    EXPECT_FALSE(clip->takeContentsFromDataLinkageValue(QStringLiteral("42"), QString()));
    EXPECT_FALSE(clip->takeContentsFromDataLinkageValue(42, QString())); // the same text
    EXPECT_TRUE(clip->takeContentsFromDataLinkageValue(2.5, QString()));
    EXPECT_EQ(clip->textNode()->text(), QStringLiteral("2.5"));
    // A null value becomes a single space, which is also returned as the display override label.
    EXPECT_TRUE(clip->takeContentsFromDataLinkageValue(QVariant(), QString()));
    EXPECT_EQ(clip->textNode()->text(), QStringLiteral(" "));
    EXPECT_EQ(clip->displayOverrideLabel(), QStringLiteral(" "));
}

TEST_F(TextClipBase, SystemFontNamesByScreenFormat)
{
    // Formats in the first list expect the Apple system font that the base element reports as
    // available; those in the second list, including a code as large as 0x1000, expect Roboto.
    const QString apple = QBTClipBaseElement::availableAppleSystemFontName();
    for (QBTMobileScreenFormat format : {3, 4, 5, 6, 15, 16, 17, 18, 19, 20, 23, 24})
        EXPECT_EQ(QBTTextClipBase::systemFontNameForScreenFormat(format), apple) << format;
    for (QBTMobileScreenFormat format : {0, 1, 2, 7, 8, 14, 21, 22, 25, 0x1000})
        EXPECT_EQ(QBTTextClipBase::systemFontNameForScreenFormat(format), QStringLiteral("Roboto")) << format;
}

TEST_F(TextClipBase, TapsAndSystemFontFollowTheScreenAndTheAppStyle)
{
    const auto clip = placedText();
    // Taps stay off until the screen turns on tap actions for every element.
    EXPECT_FALSE(clip->hasDefaultTouchInteractions());
    stage.screen->tapActionsOnAnyElement = true;
    EXPECT_TRUE(clip->hasDefaultTouchInteractions());

    // With its own style off, the clip takes the system-font flag from the app's headline style;
    // once its own style is on, its own flag decides, and that flag is true by default.
    auto headline = std::make_shared<QBTTextStyleDescriptor>();
    headline->setUseSystemFont(false);
    stage.graph->root->headline = headline;
    clip->setClipTextStyle(QBTClipTextStyleHeadline);
    EXPECT_FALSE(clip->renderUsingSystemFont()); // the app style's flag
    clip->setUseCustomTextStyle(true);
    EXPECT_TRUE(clip->renderUsingSystemFont()); // the element's own
}
