/*
 * Tests the font style inspector controller against its loaded view. The tests cover how face
 * titles come from PostScript names, when the family menu is rebuilt, and which controls loading
 * creates. They also cover how text style descriptors and fonts flow into the controls and back
 * out. Most tests first give the controller its supported families with setSupportedFontNames.
 * They then load values with takeValuesFromTextStyleDescriptor or takeValuesFromFont, and read the
 * result back through textStyleDescriptorWithUIValues, fontWithUIValues or the controls
 * themselves. customStyle builds a non-system descriptor in the one family used here, and
 * hasInkInRows checks drawn samples.
 */
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTClipBaseElement.h"
#include "QBTFontStyleViewController.h"
#include "QBTInterfaceFile.h"
#include "ZWFontConfiguration.h"
#include "ZWLog.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Editor = QBTFontStyleViewController;
// The family every custom style here uses; its faces are picked by PostScript names such as
// LiberationSans-Bold.
const QString kFamily = QStringLiteral("Liberation Sans");
// Start of the log line written when the family menu is rebuilt; counting it tells a rebuild from
// a call that changed nothing.
const QString kRecreated = QStringLiteral("recreated menu");

// Titles of the pop-up's menu items in menu order, so a whole menu can be compared with one
// QStringList.
QStringList itemTitles(const ZWPopUpButton* popup)
{
    QStringList titles;
    for (const ZWMenuItem& item : popup->menuModel().items())
        titles << item.title();
    return titles;
}

// Builds a non-system descriptor in kFamily with the given PostScript face, point size and trait
// bits; traits default to 0, so a test can see whether the editor derives them from the face
// instead.
std::shared_ptr<QBTTextStyleDescriptor> customStyle(const QString& face, double size, quint64 traits = 0)
{
    auto style = std::make_shared<QBTTextStyleDescriptor>();
    style->setUseSystemFont(false);
    style->setCustomFontFamily(kFamily);
    style->setCustomFontPostscriptName(face);
    style->setBaseFontSizeInPoints(size);
    style->setFontTraits(traits);
    return style;
}

// Whether any pixel of the rows [top, bottom) is not transparent.
bool hasInkInRows(const QImage& image, int top, int bottom)
{
    // Rows are clamped to the image, so a band such as [-5, 50) on a 40-row image scans rows 0 to
    // 39; pixels with alpha 40 or less are ignored.
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 40)
                return true;
    return false;
}

} // namespace

TEST(QBTFontStyleViewController, FaceTitlesArePostScriptNamesAfterTheirFirstHyphen)
{
    // Each pair is a PostScript name and its expected title: the part after the first hyphen,
    // Regular when there is no hyphen, and an empty title when nothing follows the hyphen; A-B-C
    // shows that only the first hyphen splits.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Family-Bold"), QStringLiteral("Bold")},
        {QStringLiteral("LiberationSans"), QStringLiteral("Regular")},
        {QStringLiteral("A-B-C"), QStringLiteral("B-C")},
        {QStringLiteral("Trailing-"), QString()},
    };
    for (const auto& [name, title] : cases)
        EXPECT_EQ(Editor::faceTitleForPostScriptName(name), title) << name.toStdString();
}

TEST(QBTFontStyleViewController, TheFamilyMenuIsRebuiltOnlyForADifferentList)
{
    Editor editor;
    ZWLogCapture log;
    const QStringList families{kFamily, QStringLiteral("Roboto")};
    editor.setSupportedFontNames(families);
    // The same list a second time must not rebuild, so the log holds one rebuild only.
    editor.setSupportedFontNames(families);
    EXPECT_EQ(log.count(kRecreated), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("recreated menu, 2 fonts")));
    // The family menu's model carries this fixed title, separate from its item titles.
    EXPECT_EQ(editor.fontPopup()->menuModel().title(), QStringLiteral("<fontFamilies>"));
    EXPECT_EQ(itemTitles(editor.fontPopup()), families);

    // A null list leaves the current menu in place rather than emptying it.
    editor.setSupportedFontNames(std::nullopt);
    EXPECT_EQ(itemTitles(editor.fontPopup()), families);
    // A different list does rebuild, bringing the count to 2 and replacing the items.
    editor.setSupportedFontNames(QStringList{QStringLiteral("Roboto")});
    EXPECT_EQ(log.count(kRecreated), 2);
    EXPECT_EQ(itemTitles(editor.fontPopup()), QStringList{QStringLiteral("Roboto")});
}

// The interface file's outlets and the loaded controls: six scrub fields in tabbing order with their
// increments, and the note and popups of the font type.
TEST(QBTFontStyleViewController, LoadingPreparesTheControls)
{
    Editor editor;
    QWidget* view = editor.view();
    // Every outlet the interface file declares must be found by name in the loaded view.
    for (const QString& outlet : QBTInterfaceFile::declaration(Editor::kInterfaceFileName).outlets)
        EXPECT_NE(QBTInterfaceFile::outlet(view, outlet), nullptr) << outlet.toStdString();
    // The tab order the controller reports: size, line spacing, kerning, then shadow size and the
    // two shadow offsets.
    const QList<ZWNumberScrubField*> expected{editor.sizeField(),       editor.lineSpacingField(),
                                              editor.kerningField(),    editor.shadowSizeField(),
                                              editor.shadowDistanceXField(), editor.shadowDistanceYField()};
    EXPECT_EQ(editor.tabbableScrubFields(), expected);
    // The two shadow offset fields step by 0.1, the other four by 1.
    const double increments[] = {1, 1, 1, 1, 0.1, 0.1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i]->increment(), increments[i]) << i;
    // Override buttons were not asked for before loading, so none exists.
    EXPECT_EQ(editor.sizeOverrideButton(), nullptr);

    view->show();
    // A new controller starts in custom-font mode: segment 1, with the family pop-up visible and
    // the note hidden.
    EXPECT_FALSE(editor.useSystemFont());
    EXPECT_EQ(editor.fontTypeSeg()->selectedSegment(), 1);
    EXPECT_TRUE(editor.fontPopup()->isVisible());
    EXPECT_FALSE(editor.fontInfo()->isVisible());
    // Switching to the system font selects segment 0, hides both pop-ups and shows the note naming
    // each platform's system font.
    editor.setUseSystemFont(true);
    EXPECT_EQ(editor.fontTypeSeg()->selectedSegment(), 0);
    EXPECT_FALSE(editor.fontPopup()->isVisible());
    EXPECT_FALSE(editor.familyMemberPopup()->isVisible());
    EXPECT_TRUE(editor.fontInfo()->isVisible());
    EXPECT_EQ(editor.fontInfo()->text(), QStringLiteral("Android: Roboto,\niOS: Helvetica Neue or San Francisco."));

    // Tab from the size field walks the six fields in order.
    view->activateWindow();
    // Focus starts in the size field; each Tab click goes to the field holding focus and must move
    // it to the next field in the list.
    editor.sizeField()->setFocus();
    for (int i = 1; i < 6; ++i) {
        QTest::keyClick(expected[i - 1], Qt::Key_Tab);
        EXPECT_EQ(view->focusWidget(), expected[i]) << i;
    }
}

TEST(QBTFontStyleViewController, OverrideButtonsExistOnlyWhenAskedForBeforeLoading)
{
    // Asking only after the view has loaded has no effect: no override button, and the view holds
    // just its three segmented controls.
    Editor late;
    late.view();
    late.setHasOverrideButtons(true);
    EXPECT_EQ(late.sizeOverrideButton(), nullptr);
    EXPECT_EQ(late.view()->findChildren<ZWSegmentedControl*>().size(), 3); // font type, style, shadow

    Editor asked;
    // Asked before loading, one override button is made beside each of the size, line spacing and
    // kerning fields.
    asked.setHasOverrideButtons(true);
    asked.view();
    const std::tuple<ZWSegmentedControl*, ZWNumberScrubField*, int> buttons[] = {
        {asked.sizeOverrideButton(), asked.sizeField(), 701},
        {asked.lineSpacingOverrideButton(), asked.lineSpacingField(), 702},
        {asked.kerningOverrideButton(), asked.kerningField(), 703},
    };
    for (const auto& [button, field, tag] : buttons) {
        ASSERT_NE(button, nullptr) << tag;
        EXPECT_EQ(button->property("tag").toInt(), tag);
        EXPECT_EQ(button->parentWidget(), field->parentWidget());
        // Each button sits 22 points right of its field's right edge and 1 point above its top, 54
        // by 18; for example, a field at x 100, y 40 and 60 wide gives QRect(182, 39, 54, 18).
        EXPECT_EQ(button->geometry(), QRect(field->x() + field->width() + 22, field->y() - 1, 54, 18)) << tag;
        EXPECT_EQ(button->labelForSegment(0), QStringLiteral("Override"));
    }
}

TEST(QBTFontStyleViewController, TheChosenFaceDecidesTheTraits)
{
    Editor editor;
    editor.setSupportedFontNames(QStringList{kFamily});
    // The descriptor names the Bold face but carries traits 0, so anything bold read back must
    // come from the face.
    editor.takeValuesFromTextStyleDescriptor(*customStyle(QStringLiteral("LiberationSans-Bold"), 12, 0));
    EXPECT_EQ(editor.familyMemberPopup()->menuModel().title(), QStringLiteral("<fonts>"));
    ASSERT_NE(editor.familyMemberPopup()->selectedItem(), nullptr);
    EXPECT_EQ(editor.familyMemberPopup()->selectedItem()->title(), QStringLiteral("Bold"));
    // Loading a custom face leaves style segment 1 unselected.
    EXPECT_FALSE(editor.styleSeg()->isSelectedForSegment(1));
    // The family's four faces are all made at 10 points, whatever the descriptor's size of 12.
    EXPECT_EQ(editor.fontsInFamily().size(), 4);
    for (const ZWFontPtr& face : editor.fontsInFamily())
        EXPECT_EQ(face->pointSize(), 10);

    const QBTTextStyleDescriptorPtr style = editor.textStyleDescriptorWithUIValues();
    EXPECT_FALSE(style->useSystemFont());
    EXPECT_EQ(style->customFontFamily(), kFamily);
    EXPECT_EQ(style->customFontPostscriptName(), QStringLiteral("LiberationSans-Bold"));
    // The Bold trait is read back, taken from the chosen face even though the descriptor carried
    // 0.
    EXPECT_EQ(style->fontTraits(), ZWFontConfiguration::kBoldTrait);
    EXPECT_EQ(style->baseFontSizeInPoints(), 12);

    // An unknown face selects the first one.
    editor.takeValuesFromTextStyleDescriptor(*customStyle(QStringLiteral("LiberationSans-Nothing"), 12));
    // A PostScript name matching no face falls back to index 0.
    EXPECT_EQ(editor.familyMemberPopup()->currentIndex(), 0);
}

TEST(QBTFontStyleViewController, SystemFontModeNamesTheSystemFamilyAndItsMatchingFace)
{
    Editor editor;
    // A default descriptor given only a size and the Bold trait; loading it turns on the system
    // font and selects style segment 1.
    auto system = std::make_shared<QBTTextStyleDescriptor>();
    system->setBaseFontSizeInPoints(15);
    system->setFontTraits(ZWFontConfiguration::kBoldTrait);
    editor.takeValuesFromTextStyleDescriptor(*system);
    EXPECT_TRUE(editor.useSystemFont());
    EXPECT_TRUE(editor.styleSeg()->isSelectedForSegment(1));

    // The expected answer is worked out on its own: the system family's face that has the Bold
    // trait.
    const ZWFontPtr systemFont = ZWFont::fontWithName(QBTClipBaseElement::availableAppleSystemFontName(), 10);
    ASSERT_TRUE(systemFont);
    const std::optional<ZWFontFace> bold =
        ZWFontConfiguration::faceWithFamilyAndTraits(systemFont->familyName(), ZWFontConfiguration::kBoldTrait);
    ASSERT_TRUE(bold);
    const QBTTextStyleDescriptorPtr style = editor.textStyleDescriptorWithUIValues();
    EXPECT_TRUE(style->useSystemFont());
    // Even in system mode the descriptor names a concrete family and face, here the system family
    // and its bold face.
    EXPECT_EQ(style->customFontFamily(), systemFont->familyName());
    EXPECT_EQ(style->customFontPostscriptName(), bold->postScriptName);
    EXPECT_EQ(style->fontTraits(), ZWFontConfiguration::kBoldTrait);
    const ZWFontPtr font = editor.fontWithUIValues();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->fontName(), bold->postScriptName);
    // The font keeps the descriptor's size of 15.
    EXPECT_EQ(font->pointSize(), 15);
}

TEST(QBTFontStyleViewController, AFontLoadsItsFamilyFaceSizeAndTraits)
{
    Editor editor;
    editor.setSupportedFontNames(QStringList{QStringLiteral("Roboto"), kFamily});
    // Loading a font selects its family, the face after the hyphen, its size, and both style
    // segments for BoldItalic.
    editor.takeValuesFromFont(ZWFont::fontWithName(QStringLiteral("LiberationSans-BoldItalic"), 21));
    EXPECT_EQ(editor.fontPopup()->selectedItem()->title(), kFamily);
    EXPECT_EQ(editor.familyMemberPopup()->selectedItem()->title(), QStringLiteral("BoldItalic"));
    EXPECT_EQ(editor.sizeField()->doubleValue(), 21);
    EXPECT_TRUE(editor.styleSeg()->isSelectedForSegment(0));
    EXPECT_TRUE(editor.styleSeg()->isSelectedForSegment(1));

    // No font: the face menu stays, its first face is selected, size 0 and no style.
    const QStringList faces = itemTitles(editor.familyMemberPopup());
    // A null font keeps the face menu, selects its first face, zeroes the size and clears both
    // style segments.
    editor.takeValuesFromFont(nullptr);
    EXPECT_EQ(itemTitles(editor.familyMemberPopup()), faces);
    EXPECT_EQ(editor.familyMemberPopup()->currentIndex(), 0);
    EXPECT_EQ(editor.sizeField()->doubleValue(), 0);
    EXPECT_FALSE(editor.styleSeg()->isSelectedForSegment(0));
    EXPECT_FALSE(editor.styleSeg()->isSelectedForSegment(1));
}

// As a user: typing a size and choosing the bold face gives that font.
TEST(QBTFontStyleViewController, TypingASizeAndChoosingAFaceGivesThatFont)
{
    Editor editor;
    editor.setSupportedFontNames(QStringList{kFamily});
    editor.takeValuesFromTextStyleDescriptor(*customStyle(QStringLiteral("LiberationSans"), 12));
    editor.view()->show();
    // Typing 14 replaces the loaded 12, and choosing Bold replaces the regular face;
    // fontWithUIValues must reflect both.
    EditorUser::typeText(editor.sizeField(), QStringLiteral("14"));
    ASSERT_TRUE(EditorUser::choosePopUpItem(editor.familyMemberPopup(), QStringLiteral("Bold")));
    const ZWFontPtr font = editor.fontWithUIValues();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), 14);
    EXPECT_EQ(font->fontName(), QStringLiteral("LiberationSans-Bold"));
}

TEST(QBTFontStyleViewController, SamplesOfTheSystemAndACustomStyle)
{
    Editor editor;
    editor.setSupportedFontNames(QStringList{kFamily});
    auto system = std::make_shared<QBTTextStyleDescriptor>();
    system->setBaseFontSizeInPoints(16);
    // A system descriptor sized 16 gives two runs, both at 11.5 points: a heading with the size
    // printed to one decimal, and a line naming the Android font.
    const ZWAttributedText systemSample = editor.sampleForTextStyleDescriptor(*system);
    ASSERT_EQ(systemSample.runs().size(), 2);
    EXPECT_EQ(systemSample.runs()[0].text, QStringLiteral("System font,  16.0pt\n"));
    EXPECT_EQ(systemSample.runs()[0].font->pointSize(), 11.5);
    EXPECT_EQ(systemSample.runs()[1].text, QStringLiteral("Android system font: Roboto"));
    EXPECT_EQ(systemSample.runs()[1].font->familyName(), QStringLiteral("Roboto"));
    EXPECT_EQ(systemSample.runs()[1].font->pointSize(), 11.5);
    // With lines at most 15.5 high, both lines fit in the 40-pixel image drawn below.
    EXPECT_EQ(systemSample.maximumLineHeight(), 15.5);
    // The second run's background is fully transparent.
    EXPECT_EQ(systemSample.runs()[1].backgroundColor.alpha(), 0);

    // Both lines are drawn: ink in the band of each.
    const QImage drawn = systemSample.image(QSize(220, 40));
    EXPECT_TRUE(hasInkInRows(drawn, 0, 12));
    EXPECT_TRUE(hasInkInRows(drawn, 15, 30));

    const ZWAttributedText customSample =
        editor.sampleForTextStyleDescriptor(*customStyle(QStringLiteral("LiberationSans-Bold"), 17));
    ASSERT_EQ(customSample.runs().size(), 1);
    const ZWFontPtr bold = ZWFont::fontWithName(QStringLiteral("LiberationSans-Bold"), 13.5);
    // The string is checked both against the bold face's display name and as a literal.
    EXPECT_EQ(customSample.string(), bold->displayName() + QStringLiteral(" 17.0pt"));
    EXPECT_EQ(customSample.string(), QStringLiteral("Liberation Sans Bold 17.0pt"));
    EXPECT_EQ(customSample.runs()[0].font->pointSize(), 13.5);
    // Drawing a sample leaves the controls on its style.
    EXPECT_FALSE(editor.useSystemFont());
    // Sampling has loaded the descriptor into the controls: custom mode, size 17, Bold face.
    EXPECT_EQ(editor.sizeField()->doubleValue(), 17);
    EXPECT_EQ(editor.familyMemberPopup()->selectedItem()->title(), QStringLiteral("Bold"));
}
