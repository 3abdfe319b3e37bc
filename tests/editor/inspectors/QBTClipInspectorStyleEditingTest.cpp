// The element pane's text, font, colour, button and multipart editing, driven as a user does.

#include "ClipElementTestDoubles.h"
#include "EditorPostedNotifications.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "PlinthTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTButtonClipPropertiesViewController.h"
#include "QBTClipColorPropertiesViewController.h"
#include "QBTClipInspector.h"
#include "QBTClipShadowPropertiesViewController.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTExpandingBoxClip.h"
#include "QBTExpandingTextClip.h"
#include "QBTFontStyleViewController.h"
#include "QBTIconTemplateProviding.h"
#include "QBTMenuFragment.h"
#include "QBTMobileScreenFormat.h"
#include "QBTMultipartButtonClip.h"
#include "QBTMultipartButtonClipPropertiesViewController.h"
#include "QBTProjectNotifications.h"
#include "QBTSampleProject.h"
#include "QBTScreenFormatPropertyOverride.h"
#include "QBTSequenceNavClip.h"
#include "QBTShadow.h"
#include "QBTSingleClipContainer.h"
#include "QBTTextClipPropertiesViewController.h"
#include "RecordingInspectorDelegate.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextNode.h"
#include "ZWBatchPrompter.h"
#include "ZWClassInfo.h"
#include "ZWColorHelpers.h"
#include "ZWColorWell.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWStyledRect.h"
#include "ZWStyledShape.h"
#include "ZWUndoManager.h"
#include "ZWWidgetDrawing.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

// An icon template of one small square.
class SquareIconTemplate : public ZWObject, public QBTIconTemplateProviding {
    // ZW_OBJECT ties the class into the ZW class system, and ZW_DEFINE_CLASS after StyledTestClip
    // supplies the matching definition.
    ZW_OBJECT(SquareIconTemplate, ZWObject)
public:
    // A fixed plugin name, so the template popup has something to list for this template.
    QString pluginName() const override { return QStringLiteral("Square"); }
    // Returns one 10 by 10 rectangle at the origin, which later checks can tell apart from the
    // shapes an SVG import produces.
    QList<ZWStyledShapePtr> shapesForBasePlatform() const override
    {
        auto rect = std::make_shared<ZWStyledRect>();
        rect->setKMRect(KMRectMake(0, 0, 10, 10));
        return {rect};
    }
};

// An element with a text style and no text shadow.
class StyledTestClip : public TestClip {
    ZW_OBJECT(StyledTestClip, TestClip)
public:
    // Registers both accessors by property name with their getter and setter, so code that works
    // on properties by name can read and write them on this element.
    static void defineProperties(ZWClassInfo& info)
    {
        info.addProperty("clipTextStyle", &StyledTestClip::clipTextStyle, &StyledTestClip::setClipTextStyle);
        info.addProperty("useCustomTextStyle", &StyledTestClip::useCustomTextStyle, &StyledTestClip::setUseCustomTextStyle);
    }
    quint64 clipTextStyle() const { return m_style; }
    void setClipTextStyle(quint64 style) { m_style = style; }
    bool useCustomTextStyle() const { return m_custom; }
    void setUseCustomTextStyle(bool custom) { m_custom = custom; }

private:
    // A new element starts on style 0 with the own-style flag off.
    quint64 m_style = 0;
    bool m_custom = false;
};

// ZW_DEFINE_CLASS_WITH_PROPERTIES on the next line is the form that goes with a class that has a
// defineProperties function.
ZW_DEFINE_CLASS(SquareIconTemplate, ZWObject)
ZW_DEFINE_CLASS_WITH_PROPERTIES(StyledTestClip, TestClip)

namespace {

using P = QBTClipInspectorPanel;
using TextPanel = QBTTextClipPropertiesViewController;

// A null button fails here, but an ASSERT in a void helper only returns from the helper, so the
// calling test goes on running after the failure.
void clickButton(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    // Clicks 6 pixels in from the left edge and halfway down, then settles, so the pane has
    // handled the click before the caller reads anything.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    EditorSettle();
}

// True if any posted notification's user info has the key "layoutModifiedForClips". An empty list
// gives false.
bool laidOut(const QList<ZWNotification>& posts)
{
    for (const ZWNotification& posted : posts)
        if (posted.userInfo().contains(QStringLiteral("layoutModifiedForClips")))
            return true;
    return false;
}

// Whether a patch-modified notification without user info came from `patch` (a text node announced).
bool announcedFrom(const QList<ZWNotification>& posts, const ZWObjectRef& patch)
{
    // Compares by identity rather than by reference, so a different ZWObjectRef to the same object
    // still counts.
    for (const ZWNotification& posted : posts)
        if (posted.userInfo().isEmpty() && posted.object().identity() == patch.identity())
            return true;
    return false;
}

class QBTClipInspectorStyleEditingTest : public ::testing::Test {
protected:
    // The test look is set once for the whole suite, before any fixture is built.
    static void SetUpTestSuite() { EditorUseTestLook(); }

    // The fragment in editing is set before the pane exists. The window is 1800 tall so every
    // panel fits, and paths remembered by open panels are cleared so each test starts with none.
    void SetUp() override
    {
        project.document->setFragmentInEditing(project.first.get());
        pane = std::make_unique<QBTClipInspector>();
        pane->setDelegate(&host);
        window = std::make_unique<EditorTestWindow>(pane->view(), QSize(260, 1800));
        ZWPrompter::forgetPathsPickedInOpenPanels();
    }
    // The window goes before the pane whose view it shows.
    void TearDown() override
    {
        window.reset();
        pane.reset();
    }

    void inspect(const QList<ZWObject*>& elements)
    {
        // inspectObjects is followed by a settle, so the panels reflect the selection before the
        // caller reads them.
        pane->inspectObjects(elements);
        EditorSettle();
    }
    void inspect(ZWObject* element) { inspect(QList<ZWObject*>{element}); }
    void startFresh()
    {
        // Settles first so pending edits land before the undo stack is emptied. Then the document
        // is marked unchanged, so later canUndo and isDocumentEdited checks see only what comes
        // after this call.
        EditorSettle();
        undo()->removeAllActions();
        project.document->updateChangeCount(ZWDocumentChangeType::Cleared);
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    QBTFontStyleViewController* editor() const { return pane->textPanel()->customFontStyle(); }
    QBTButtonClipPropertiesViewController* buttonPanel() const { return pane->buttonPanel(); }
    // The screen format the first screen is editing in; override reads and writes below are keyed
    // by it.
    QBTMobileScreenFormat format() const { return project.first->screenFormatInEditing(); }
    // An element placed on the first screen.
    template <class T> std::shared_ptr<T> place(const std::shared_ptr<T>& element)
    {
        // Wraps the element in a single-element container on the first screen and returns the same
        // pointer the caller passed in.
        auto container = std::make_shared<QBTSingleClipContainer>();
        container->setClip(element);
        project.first->addClipContainer(container);
        return element;
    }
    std::shared_ptr<QBTButtonClip> addButton(const QString& title, double top)
    {
        // Adds a sample button with the given title and top, then applies the screen's elements to
        // its patch.
        auto button = QBTAddSampleButton(*project.first, title, top, 0, nullptr);
        project.first->applyClipsToPatch();
        return button;
    }

    // Members are built in declaration order, so project must come before host, which takes the
    // project's document.
    EditorSmallProject project;
    RecordingInspectorDelegate host{project.document.get()};
    // The pane and window are held by unique_ptr so TearDown can choose the order they are
    // destroyed in.
    std::unique_ptr<QBTClipInspector> pane;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

// The style choices stand for the app styles and the element's own style; anything else shows custom.
TEST_F(QBTClipInspectorStyleEditingTest, StyleChoiceStoresTheAppStyleOrTheOwnStyle)
{
    QBTExpandingTextClip* text = project.text.get();
    struct Case {
        int tag;
        quint64 style;
        bool custom;
    };
    // Style 2 is set before the loop, so the first click changes something.
    text->setClipTextStyle(2);
    // The order matters: the custom case keeps style 1 from the headline case before it and only
    // turns the flag on. Body then stores 0, and action stores 2.
    for (const Case& c : {Case{TextPanel::kHeadlineStyleTag, 1, false}, Case{TextPanel::kCustomStyleTag, 1, true},
                          Case{TextPanel::kBodyStyleTag, 0, false}, Case{TextPanel::kActionStyleTag, 2, false}}) {
        inspect(text);
        clickButton(pane->textPanel()->styleButton(c.tag));
        EXPECT_EQ(text->clipTextStyle(), c.style) << c.tag;
        EXPECT_EQ(text->useCustomTextStyle(), c.custom) << c.tag;
        // After each click, the clicked choice shows as checked.
        EXPECT_TRUE(pane->textPanel()->styleButton(c.tag)->isChecked()) << c.tag;
    }
    // One step puts back the style and the flag.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(text->clipTextStyle(), 0u);

    // Style 3 is none of the values 0, 1 or 2 the app choices store, so with the flag off the pane
    // still shows the custom choice.
    text->setUseCustomTextStyle(false);
    text->setClipTextStyle(3);
    inspect(text);
    EXPECT_TRUE(pane->textPanel()->styleButton(TextPanel::kCustomStyleTag)->isChecked());
    EXPECT_EQ(QBTClipInspector::textStyleTagForElement(text), TextPanel::kCustomStyleTag);
}

// Alignment segments run left, centre, right, justified; the node's values run left, right, centre,
// justified. Undo puts the alignment back, lays out and announces the text node again.
TEST_F(QBTClipInspectorStyleEditingTest, AlignmentSegmentsMapToTheNodeAndUndoAnnouncesTheText)
{
    QBTExpandingTextClip* text = project.text.get();
    const std::shared_ptr<VivuTextNode> node = text->textNode();
    ASSERT_TRUE(node);
    ZWSegmentedControl* align = pane->textPanel()->alignSeg();
    // Pairs of node value and segment. Values 1 and 2 swap places: node value 1 shows on segment
    // 2, and node value 2 shows on segment 1.
    const std::pair<qint64, int> table[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}};
    for (const auto& [value, segment] : table) {
        node->setTextAlignment(value);
        inspect(text);
        EXPECT_EQ(align->selectedSegment(), segment) << value;
    }
    for (const auto& [value, segment] : table) {
        // Starts from 3 when clicking segment 0 and from 0 otherwise, so every click makes a real
        // change. For example, for segment 3 the node goes from 0 to 3.
        node->setTextAlignment(segment == 0 ? 3 : 0);
        inspect(text);
        EditorUser::clickSegment(align, segment);
        EditorSettle();
        EXPECT_EQ(node->textAlignment(), value) << segment;
    }

    // The loop ends with the node on 3. Clicking segment 1 below stores 2.
    startFresh();
    EditorUser::clickSegment(align, 1);
    EditorSettle();
    EXPECT_EQ(node->textAlignment(), 2);
    // The recorder starts after the click, so it only collects what the undo posts.
    Posted posts(kQBTDocumentPatchWasModifiedNotification);
    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    // Undo brings back 3, and the segment control follows it to segment 3.
    EXPECT_EQ(node->textAlignment(), 3);
    EXPECT_EQ(align->selectedSegment(), 3);
    EXPECT_TRUE(laidOut(posts.list));
    // The text layer's owner is expected among the posts that have no user info.
    EXPECT_TRUE(announcedFrom(posts.list, ZWObjectRef(text->textLayer()->owner())));
}

// The panel's height follows the shadow controls: 415 without, 460 with, 545 while a shadow is chosen.
// The custom shadow shows in its well, and undo puts shadow type and shadow back.
TEST_F(QBTClipInspectorStyleEditingTest, ShadowControlsSetThePanelHeightAndShadowEditsUndo)
{
    // An element without text shadow properties gets the 415-point panel, with the shadow segments
    // hidden.
    auto plain = place(std::make_shared<StyledTestClip>());
    inspect(plain.get());
    EXPECT_EQ(pane->panelView(P::Text)->height(), 415);
    EXPECT_FALSE(editor()->shadowSeg()->isVisible());
    QBTExpandingTextClip* text = project.text.get();
    text->setUseCustomTextStyle(true);
    // With an own style, shadow type 0 gives 460 points and type 2 gives 545.
    text->setTextShadowType(0);
    inspect(text);
    EXPECT_EQ(pane->panelView(P::Text)->height(), 460);
    text->setTextShadowType(2);
    inspect(text);
    EXPECT_EQ(pane->panelView(P::Text)->height(), 545);
    // Back to type 0 and the 460 layout, so the click below makes the panel grow.
    text->setTextShadowType(0);
    inspect(text);

    // Choosing the custom shadow: 85 points taller, and the host is asked to pack its panes again.
    startFresh();
    Posted selections(kQBTDocumentProjectLevelSelectionDidChangeNotification);
    // Segment 4 stores the custom type 4096 and grows the panel from 460 to 545. One
    // selection-change post is the request to pack the panes again.
    EditorUser::clickSegment(editor()->shadowSeg(), 4);
    EditorSettle();
    EXPECT_EQ(text->textShadowType(), 4096u);
    EXPECT_EQ(pane->panelView(P::Text)->height(), 545);
    EXPECT_EQ(selections.list.size(), 1);
    // The pane's height must equal the header plus the height of each panel now shown.
    EXPECT_EQ(pane->view()->height(), pane->headerHeight() + [&] {
        int sum = 0;
        for (P panel : pane->shownPanels())
            sum += pane->panelView(panel)->height();
        return sum;
    }());

    // A custom colour shows in the well of the panel's grab.
    const QColor red(220, 30, 40);
    ASSERT_TRUE(text->textShadow());
    // Works on a copy of the descriptor and sets the copy on the element, rather than changing the
    // shared descriptor in place.
    auto custom = std::dynamic_pointer_cast<QBTShadow>(text->textShadow()->copyObject());
    custom->setColor(ZWColorFromQColor(red));
    text->setTextShadow(custom);
    inspect(text);
    ZWColorWell* well = editor()->shadowColor();
    ASSERT_TRUE(well->isVisible());
    const QImage grab = EditorGrab(pane->textPanel()->view());
    const QPoint center = well->mapTo(pane->textPanel()->view(), well->rect().center());
    // The grab is in device pixels, so the well's centre in points is scaled by the expected pixel
    // ratio before it is sampled. Each channel may differ by up to 3.
    const QColor shown = QColor::fromRgba(EditorGrabPixel(grab, center * EditorExpectedPixelRatio()));
    EXPECT_NEAR(shown.red(), red.red(), 3);
    EXPECT_NEAR(shown.green(), red.green(), 3);
    EXPECT_NEAR(shown.blue(), red.blue(), 3);

    // Changing the size only refreshes; undo restores the descriptor and lays the screen out.
    startFresh();
    selections.list.clear();
    const QBTShadowPtr before = text->textShadow();
    // Either way the same shadow-properties action runs. When the field is disabled, the value is
    // set and the action is called directly, with the field as sender.
    if (editor()->shadowSizeField()->isEnabled()) {
        EditorUser::typeText(editor()->shadowSizeField(), QStringLiteral("7"));
    } else {
        editor()->shadowSizeField()->setDoubleValue(7);
        pane->setTextShadowPropertiesAction(editor()->shadowSizeField());
    }
    EditorSettle();
    EXPECT_EQ(text->textShadow()->sizeInPoints(), 7);
    // A size change posts no selection change, so the panes are not packed again.
    EXPECT_TRUE(selections.list.isEmpty());
    // Collects only what the undo below posts.
    Posted posts(kQBTDocumentPatchWasModifiedNotification);
    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    // Compares pointers, so undo must put back that same descriptor object, still with its red
    // colour.
    EXPECT_EQ(text->textShadow(), before);
    EXPECT_EQ(text->textShadow()->color(), ZWColorFromQColor(red));
    EXPECT_TRUE(laidOut(posts.list));
    EXPECT_TRUE(announcedFrom(posts.list, ZWObjectRef(text->textLayer()->owner())));

}

// On an own style, the size field edits the size, or only the override of the format in editing when it
// has one; line spacing likewise. An app style refuses font edits and keeps the font.
TEST_F(QBTClipInspectorStyleEditingTest, SizeAndLineSpacingWriteTheFormatsOverrideWhereItHasOne)
{
    QBTExpandingTextClip* text = project.text.get();
    const std::shared_ptr<VivuTextNode> node = text->textNode();
    text->setUseCustomTextStyle(true);
    text->setBaseFontSizeInPoints(12);
    inspect(text);
    startFresh();
    // The drawn size before the edit. Only "larger" is checked, since the drawn size need not
    // equal the base size.
    const double shownBefore = node->font()->pointSize();
    EditorUser::typeText(editor()->sizeField(), QStringLiteral("18"));
    EditorSettle();
    EXPECT_EQ(text->baseFontSizeInPoints(), 18);
    EXPECT_GT(node->font()->pointSize(), shownBefore); // the text is drawn larger
    EXPECT_TRUE(project.document->isDocumentEdited());
    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    EXPECT_EQ(text->baseFontSizeInPoints(), 12);
    // Typing one value makes a single undo step.
    EXPECT_FALSE(undo()->canUndo()); // one step

    // With an override for the format in editing, only that format changes.
    const QBTMobileScreenFormat other = format() == 16 ? 3 : 16;
    auto sizes = text->baseFontSizeInPointsOverride();
    ASSERT_TRUE(sizes);
    // Overrides: size 14 for the editing format and 20 for the other; spacing 3 for the editing
    // format. The base spacing is 1.
    sizes->setDouble(14, format());
    sizes->setDouble(20, other);
    auto spacings = text->lineSpacingInPointsOverride();
    ASSERT_TRUE(spacings);
    spacings->setDouble(3, format());
    text->setLineSpacingInPoints(1);
    inspect(text);
    // The fields show the override values 14 and 3, not the base values 12 and 1, and the override
    // button marks segment 0.
    EXPECT_EQ(editor()->sizeField()->doubleValue(), 14);
    EXPECT_TRUE(editor()->sizeOverrideButton()->isSelectedForSegment(0));
    EXPECT_EQ(editor()->lineSpacingField()->doubleValue(), 3);
    startFresh();
    EditorUser::typeText(editor()->sizeField(), QStringLiteral("18"));
    EditorUser::typeText(editor()->lineSpacingField(), QStringLiteral("5"));
    EditorSettle();
    double value = 0;
    // After typing, the editing format's override is 18, the other format keeps 20, and the base
    // size stays 12. Spacing goes the same way: override 5, base 1.
    ASSERT_TRUE(text->baseFontSizeInPointsOverride()->getDouble(&value, format()));
    EXPECT_EQ(value, 18);
    ASSERT_TRUE(text->baseFontSizeInPointsOverride()->getDouble(&value, other));
    EXPECT_EQ(value, 20);
    EXPECT_EQ(text->baseFontSizeInPoints(), 12);
    ASSERT_TRUE(text->lineSpacingInPointsOverride()->getDouble(&value, format()));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(text->lineSpacingInPoints(), 1);
    // Two typed fields make two steps, undone newest first: spacing back to 3, then size back to
    // 14.
    ASSERT_TRUE(undo()->undo());
    ASSERT_TRUE(text->lineSpacingInPointsOverride()->getDouble(&value, format()));
    EXPECT_EQ(value, 3);
    ASSERT_TRUE(undo()->undo());
    ASSERT_TRUE(text->baseFontSizeInPointsOverride()->getDouble(&value, format()));
    EXPECT_EQ(value, 14);

    // An app-wide style: the alert, and nothing changes.
    text->setUseCustomTextStyle(false);
    inspect(text);
    // The batch prompter records alerts in place of showing them, for as long as the scope lives.
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    const QString fontName = node->font()->fontName();
    const double fontSize = node->font()->pointSize();
    startFresh();
    EditorUser::typeText(editor()->sizeField(), QStringLiteral("30"));
    EditorUser::clickSegment(editor()->fontTypeSeg(), 0);
    EditorSettle();
    // Each of the two refused edits records one alert. The first alert's texts are compared
    // against the inspector's constants.
    ASSERT_EQ(prompter->records().size(), 2);
    EXPECT_EQ(prompter->records().first().alert.messageText, QBTClipInspector::kCustomTextStyleAlertMessage);
    EXPECT_EQ(prompter->records().first().alert.informativeText, QBTClipInspector::kCustomTextStyleAlertInformativeText);
    EXPECT_EQ(node->font()->fontName(), fontName);
    EXPECT_EQ(node->font()->pointSize(), fontSize);
    EXPECT_EQ(text->baseFontSizeInPoints(), 12);
    // Nothing changed, so nothing reached the undo stack.
    EXPECT_FALSE(undo()->canUndo());
}

// The override button's menu sets the format's own size from the current size, as one undo step.
TEST_F(QBTClipInspectorStyleEditingTest, OverrideMenuSetsTheFormatsSizeAsANumber)
{
    QBTExpandingTextClip* text = project.text.get();
    text->setUseCustomTextStyle(true);
    text->setBaseFontSizeInPoints(13);
    // The tablet format, not the base format, so the menu offers "Set override".
    const QBTMobileScreenFormat other = 16;
    // Format 16 must differ from the screen's default format; that is why the override menu offers
    // "Set override".
    ASSERT_NE(project.first->defaultScreenFormat(), other);
    project.first->setScreenFormatInEditing(other);
    inspect(text);
    startFresh();
    // The answer is queued before the click, so the context menu opened by that click picks "Set
    // override".
    EditorUser::answerContextMenu(QStringLiteral("Set override"));
    EditorUser::clickSegment(editor()->sizeOverrideButton(), 0);
    EditorSettle();
    double value = 0;
    ASSERT_TRUE(text->baseFontSizeInPointsOverride()->getDouble(&value, other));
    // The new override copies the current base size, 13.
    EXPECT_EQ(value, 13);
    EXPECT_TRUE(editor()->sizeOverrideButton()->isSelectedForSegment(0));
    ASSERT_TRUE(undo()->undo());
    // After undo, getDouble returns false, so the format has no override at all.
    EXPECT_FALSE(text->baseFontSizeInPointsOverride()->getDouble(&value, other));
}

// Style changes of a button whose icon sits above its title: 12 points taller into style 2, 12 shorter
// out of it above 14.4 points; the same style changes nothing; segment 0 is the hot spot.
TEST_F(QBTClipInspectorStyleEditingTest, ButtonStyleChangesTheHeightForAnIconAboveTheTitle)
{
    QBTButtonClip* button = project.button.get();
    button->setButtonStyle(0);
    // Icon position 2 with a 36-point height is the case under test.
    button->setIconPosition(2);
    button->setContentSizeInPoints(QSizeF(140, 36));
    inspect(button);
    ZWSegmentedControl* style = buttonPanel()->buttonStyleSeg();
    // Style 0 shows on segment 1, and the help text is entry 0.
    EXPECT_EQ(style->selectedSegment(), 1);
    EXPECT_EQ(buttonPanel()->infoField()->text(), QBTClipInspector::kButtonStyleHelpTexts[0]);
    startFresh();
    // Segment 3 is style 2. Entering it adds 12 points: 36 becomes 48.
    EditorUser::clickSegment(style, 3);
    EditorSettle();
    EXPECT_EQ(button->buttonStyle(), 2u);
    EXPECT_EQ(button->contentSizeInPoints().height(), 48);
    // Clicking the style already chosen leaves the height at 48.
    EditorUser::clickSegment(style, 3);
    EditorSettle();
    EXPECT_EQ(button->contentSizeInPoints().height(), 48);
    // Leaving style 2 for style 0 takes the 12 points off again: 48 becomes 36.
    EditorUser::clickSegment(style, 1);
    EditorSettle();
    EXPECT_EQ(button->buttonStyle(), 0u);
    EXPECT_EQ(button->contentSizeInPoints().height(), 36);
    // One step each; undo puts back style and height.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(button->buttonStyle(), 2u);
    EXPECT_EQ(button->contentSizeInPoints().height(), 48);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(button->buttonStyle(), 0u);
    EXPECT_EQ(button->contentSizeInPoints().height(), 36);
    // The repeated click made no step, so the two undos empty the stack.
    EXPECT_FALSE(undo()->canUndo());

    // A button of 14.4 points or less is not made shorter (14.4 itself counts as taller).
    for (const auto& [height, after] : {std::pair{14.0, 14.0}, std::pair{14.4, 14.4 - 12}}) {
        button->setButtonStyle(2);
        button->setContentSizeInPoints(QSizeF(140, height));
        inspect(button);
        EditorUser::clickSegment(style, 1);
        EditorSettle();
        EXPECT_EQ(button->buttonStyle(), 0u) << height;
        EXPECT_DOUBLE_EQ(button->contentSizeInPoints().height(), after) << height;
    }

    // The hot spot.
    EditorUser::clickSegment(style, 0);
    EditorSettle();
    EXPECT_EQ(button->buttonStyle(), 255u);
    EXPECT_EQ(buttonPanel()->infoField()->text(), QBTClipInspector::kButtonStyleHelpTexts[4]);
    EXPECT_TRUE(buttonPanel()->infoField()->text().contains(QStringLiteral("hot spot")));
}

// The border style popup selects the item of the element's own data slot; choosing one stores style and slot.
TEST_F(QBTClipInspectorStyleEditingTest, BorderStyleSelectsTheElementsOwnSlot)
{
    // Two slots in the graph, so a popup that selected the first slot would fail the check.
    auto first = std::make_shared<QBTDataSlotNode>(QStringLiteral("first"));
    auto second = std::make_shared<QBTDataSlotNode>(QStringLiteral("second"));
    project.graph->addNode(first);
    project.graph->addNode(second);
    QBTButtonClip* button = project.button.get();
    button->setButtonStyle(2);
    button->setBorderColorStyle(2);
    button->setBorderColorDataSlot(second);
    inspect(button);
    const ZWMenuItem* selected = buttonPanel()->borderStylePopup()->selectedItem();
    ASSERT_NE(selected, nullptr);
    // The selected item's represented object is a map whose "dataSlot" entry must be the element's
    // own slot, second.
    EXPECT_EQ(ZWObjectFromVariant(selected->representedObject().toMap().value(QStringLiteral("dataSlot"))), second);
    // A data slot style hides the custom colour well.
    EXPECT_FALSE(buttonPanel()->borderColorWell()->isVisible());

    startFresh();
    ASSERT_TRUE(EditorUser::choosePopUpItem(buttonPanel()->borderStylePopup(), QStringLiteral("Custom")));
    EditorSettle();
    // Custom stores 4096, drops the slot and shows the well. One undo puts back both style 2 and
    // the slot.
    EXPECT_EQ(button->borderColorStyle(), 4096u);
    EXPECT_EQ(button->borderColorDataSlot(), nullptr);
    EXPECT_TRUE(buttonPanel()->borderColorWell()->isVisible());
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(button->borderColorStyle(), 2u);
    EXPECT_EQ(button->borderColorDataSlot(), second);
}

// Three selected elements take the custom colour in one click and one step; a border width typed with
// two buttons selected changes the last one only.
TEST_F(QBTClipInspectorStyleEditingTest, ColourGoesToEverySelectedElementOtherEditsToTheLast)
{
    auto second = addButton(QStringLiteral("Two"), 260);
    auto third = addButton(QStringLiteral("Three"), 320);
    auto plain = place(std::make_shared<TestClip>());
    // Three buttons plus a plain TestClip. Only the buttons are checked after the colour click.
    QList<ZWObject*> selection{project.button.get(), plain.get(), second.get(), third.get()};
    inspect(selection);
    const QColor green(20, 160, 60);
    // The colour is set in the well before startFresh, so only the click below makes an undo step.
    pane->colorPanel()->customColorWell()->setColor(green);
    startFresh();
    clickButton(pane->colorPanel()->choiceButton(QBTClipColorPropertiesViewController::kCustomTag));
    for (QBTButtonClip* button : {project.button.get(), second.get(), third.get()}) {
        EXPECT_TRUE(button->useCustomColor());
        EXPECT_EQ(button->storedCustomColor(), ZWColorFromQColor(green));
    }
    // One undo step takes the colour off all three buttons.
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(undo()->canUndo());
    for (QBTButtonClip* button : {project.button.get(), second.get(), third.get()})
        EXPECT_FALSE(button->useCustomColor());

    // A theme colour for all, then the data slot flag.
    clickButton(pane->colorPanel()->choiceButton(QBTClipColorPropertiesViewController::kPrimaryTag));
    EXPECT_EQ(third->clipColorType(), 2);
    EXPECT_EQ(project.button->clipColorType(), 2);

    // Two buttons selected, third last in the list.
    inspect({second.get(), third.get()});
    startFresh();
    const double before = second->borderWidthInPoints();
    EditorUser::typeText(buttonPanel()->borderWidthField(), QStringLiteral("3"));
    EditorSettle();
    // The typed width reaches only third; second keeps the width it had.
    EXPECT_EQ(third->borderWidthInPoints(), 3);
    EXPECT_EQ(second->borderWidthInPoints(), before);
}

// The parts of a multipart button.
TEST_F(QBTClipInspectorStyleEditingTest, MultipartPartsAreAddedRemovedAndRetitled)
{
    auto parts = QBTAddSampleMultipartButton(*project.first, QStringLiteral("Parts"),
                                             {QStringLiteral("Sea"), QStringLiteral("Land")}, 300, nullptr);
    ASSERT_TRUE(parts);
    inspect(parts.get());
    QBTMultipartButtonClipPropertiesViewController* panel = pane->multipartPanel();
    // The part-count segment is the count minus one: two parts shows segment 1.
    EXPECT_EQ(panel->numPartsSeg()->selectedSegment(), 1);
    EXPECT_EQ(panel->partLabel(1)->text(), QStringLiteral("Land"));
    // Segment 3 makes four parts. The new ones are titled "Part 3" and "Part 4", and the existing
    // titles are kept.
    EditorUser::clickSegment(panel->numPartsSeg(), 3);
    EditorSettle();
    EXPECT_EQ(parts->buttonTitles(), (QStringList{QStringLiteral("Sea"), QStringLiteral("Land"), QStringLiteral("Part 3"),
                                                  QStringLiteral("Part 4")}));
    // Segment 0 keeps only the first title.
    EditorUser::clickSegment(panel->numPartsSeg(), 0);
    EditorSettle();
    EXPECT_EQ(parts->buttonTitles(), QStringList{QStringLiteral("Sea")});

    // Back to three parts: "Land" is not brought back, and slot 2 gets "Part 2".
    EditorUser::clickSegment(panel->numPartsSeg(), 2);
    EditorSettle();
    EditorUser::typeText(panel->partLabel(1), QStringLiteral("Air"));
    // Part 4 does not exist with three parts, so the text typed there changes no title.
    EditorUser::typeText(panel->partLabel(4), QStringLiteral("Ignored"));
    EditorSettle();
    EXPECT_EQ(parts->buttonTitles(), (QStringList{QStringLiteral("Sea"), QStringLiteral("Air"), QStringLiteral("Part 3")}));
    // Undo takes back only the retitle to "Air", giving "Part 2" again.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(parts->buttonTitles(), (QStringList{QStringLiteral("Sea"), QStringLiteral("Part 2"), QStringLiteral("Part 3")}));

    // Data format segment 1 stores format 1.
    EditorUser::clickSegment(panel->dataFormatSeg(), 1);
    EditorSettle();
    EXPECT_EQ(parts->dataFormat(), 1);
}

// An SVG file becomes the icon's shapes in one step that undo takes back whole; a broken file changes
// nothing and says why.
TEST_F(QBTClipInspectorStyleEditingTest, SvgImportReplacesTheIconShapesAndUndoRestoresThem)
{
    QBTButtonClip* button = project.button.get();
    button->setButtonStyle(2);
    auto square = std::make_shared<SquareIconTemplate>();
    // The template's square gives the starting shapes, kept in `before` for comparison.
    button->setIconTemplatePlugin(square);
    const std::shared_ptr<VivuShapeLayer> inner = button->innerIconShapeLayer();
    ASSERT_TRUE(inner);
    const QList<ZWStyledShapePtr> before = inner->shapesNode()->shapes();
    inspect(button);
    startFresh();

    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    // The path is queued before the click, so the open panel the button shows gets it as its
    // answer.
    prompter->answerPath(PlinthFixturePath(QStringLiteral("svg/filled-path.svg")));
    QTest::mouseClick(buttonPanel()->importImageButton(), Qt::LeftButton);
    EditorSettle();
    ASSERT_FALSE(prompter->records().isEmpty());
    // The open panel lets only the svg type be picked.
    EXPECT_EQ(prompter->records().first().openPanel.allowedFileTypes, QStringList{QStringLiteral("svg")});
    const std::shared_ptr<VivuShapeLayer> after = button->innerIconShapeLayer();
    ASSERT_TRUE(after);
    const QList<ZWStyledShapePtr> imported = after->shapesNode()->shapes();
    ASSERT_EQ(imported.size(), 1);
    EXPECT_NE(imported, before);
    // The triangle of the file, at the pixels per point of the format in editing.
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format());
    const qint64 count = imported.first()->numberOfHandles();
    ASSERT_GT(count, 0);
    QList<QPointF> handles(count);
    imported.first()->getHandlePointsInArray(handles.data(), count);
    double right = 0;
    for (const QPointF& point : handles)
        right = std::max(right, point.x());
    EXPECT_NEAR(right, 20 * ppp, 0.01);
    EXPECT_TRUE(imported.first()->hasFillColor());
    // Importing also clears the template, and marks the document edited.
    EXPECT_EQ(button->iconTemplatePlugin(), nullptr);
    EXPECT_TRUE(project.document->isDocumentEdited());

    ASSERT_TRUE(undo()->undo());
    // A single undo step puts back both the shapes and the template.
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(button->innerIconShapeLayer()->shapesNode()->shapes(), before);
    EXPECT_EQ(button->iconTemplatePlugin(), square);

    // A file that is no SVG document.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString broken = dir.filePath(QStringLiteral("broken.svg"));
    {
        // The file is closed when this block ends, before the import reads it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A cut-off document that cannot be parsed as SVG.
        file.write("<svg><path d=");
    }
    prompter->clearRecords();
    prompter->answerPath(broken);
    // Called directly instead of by clicking; the queued path still answers the open panel.
    pane->importButtonImageAction();
    EditorSettle();
    // Two records: the open panel, then the failure alert. The alert's informative text starts
    // with the fixed lead-in before the error.
    ASSERT_EQ(prompter->records().size(), 2);
    EXPECT_EQ(prompter->records().last().alert.messageText, QBTClipInspector::kImportFailedAlertMessage);
    EXPECT_TRUE(prompter->records().last().alert.informativeText.startsWith(
        QStringLiteral("It may be in an unsupported format. The error was:\n\n")));
    EXPECT_EQ(button->innerIconShapeLayer()->shapesNode()->shapes(), before);
    EXPECT_EQ(button->iconTemplatePlugin(), square);
    // A failed import leaves shapes and template as they were and adds no undo step.
    EXPECT_FALSE(undo()->canUndo());
}

// "Not from template" clears the icon's template; undo brings it back.
TEST_F(QBTClipInspectorStyleEditingTest, NotFromTemplateClearsTheTemplate)
{
    QBTButtonClip* button = project.button.get();
    button->setButtonStyle(2);
    auto square = std::make_shared<SquareIconTemplate>();
    button->setIconTemplatePlugin(square);
    inspect(button);
    startFresh();
    // Choosing "Not from template" clears the template, and one undo brings the same template
    // back.
    ASSERT_TRUE(EditorUser::choosePopUpItem(buttonPanel()->iconTemplatePopup(), QStringLiteral("Not from template")));
    EditorSettle();
    EXPECT_EQ(button->iconTemplatePlugin(), nullptr);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(button->iconTemplatePlugin(), square);
}

// The title, the spacing fields and the icon-button defaults a properties panel reports.
TEST_F(QBTClipInspectorStyleEditingTest, TitleAndSpacingEditsAndIconButtonDefaults)
{
    QBTButtonClip* button = project.button.get();
    inspect(button);
    EXPECT_EQ(buttonPanel()->buttonLabelField()->text(), QStringLiteral("Next"));
    startFresh();
    // Posts on the app patch are collected to see that the title reached it.
    Posted graphPosts(kQBTDocumentAppPatchWasModifiedNotification);
    EditorUser::typeText(buttonPanel()->buttonLabelField(), QStringLiteral("Onward"));
    EditorSettle();
    EXPECT_EQ(button->textNode()->text(), QStringLiteral("Onward"));
    // The text node and the cached text both take the new title, and undo restores both.
    EXPECT_EQ(button->cachedText(), QStringLiteral("Onward"));
    EXPECT_FALSE(graphPosts.list.isEmpty()); // the localization sheet took the title
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(button->textNode()->text(), QStringLiteral("Next"));
    EXPECT_EQ(button->cachedText(), QStringLiteral("Next"));

    inspect(button);
    // The corner radius set here, 6, is what the style change below resets to 0.
    EditorUser::typeText(buttonPanel()->cornerRadiusField(), QStringLiteral("6"));
    EditorSettle();
    EXPECT_EQ(button->cornerRadiusInPoints(), 6);

    button->setButtonStyle(0);
    button->setBorderColorStyle(1);
    // Calling the style handler directly with style 1 (from style 0) also resets border style 1 to
    // 0 and radius 6 to 0, sets icon position 2 and sets icon padding 2.0.
    pane->reactUIButtonClipPropertiesHasNewButtonStyle(1);
    EditorSettle();
    EXPECT_EQ(button->buttonStyle(), 1u);
    EXPECT_EQ(button->borderColorStyle(), 0u);
    EXPECT_EQ(button->cornerRadiusInPoints(), 0);
    EXPECT_EQ(button->iconPosition(), 2u);
    EXPECT_EQ(button->iconPaddingInPoints(), 2.0);
}

// Page markers: style segments are the style, type segments 0, 1, 2 the types 0, 2, 3.
TEST_F(QBTClipInspectorStyleEditingTest, PageMarkerStyleAndType)
{
    auto markers = place(std::make_shared<QBTSequenceNavClip>());
    inspect(markers.get());
    // Controls are looked up by name within the navigation panel; a null result fails the ASSERT
    // below.
    auto* type = pane->control<ZWSegmentedControl>(P::Navigation, "navTypeSeg");
    auto* style = pane->control<ZWSegmentedControl>(P::Navigation, "navStyleSeg");
    ASSERT_TRUE(type && style);
    ASSERT_EQ(type->segmentCount(), 3);
    // Every text is shown whole ("Page number" the longest): each segment is as wide as its text, and
    // the control holds its segments and lies inside the panel.
    const QFontMetricsF metrics(ZWSystemFontOfSize(type->fontPointSize()));
    for (int segment = 0; segment < type->segmentCount(); ++segment)
        EXPECT_GE(type->segmentRect(segment).width(), metrics.horizontalAdvance(type->labelForSegment(segment))) << segment;
    // The last segment's right edge must not pass the control's width.
    EXPECT_LE(type->segmentRect(type->segmentCount() - 1).right(), double(type->width()));
    QWidget* panel = pane->panelView(P::Navigation);
    ASSERT_TRUE(panel);
    // The control's rectangle, mapped into panel coordinates, must lie wholly inside the panel.
    const QRect inPanel(type->mapTo(panel, QPoint(0, 0)), type->size());
    EXPECT_TRUE(panel->rect().contains(inPanel)) << inPanel.x() << "," << inPanel.y() << " " << inPanel.width() << "x"
                                                 << inPanel.height() << " in " << panel->width() << "x" << panel->height();
    // The order 1, 2, 0 makes every click change the value: segment 1 gives 2, segment 2 gives 3,
    // segment 0 gives 0.
    for (const auto& [segment, value] : {std::pair{1, 2}, std::pair{2, 3}, std::pair{0, 0}}) {
        EditorUser::clickSegment(type, segment);
        EditorSettle();
        EXPECT_EQ(markers->navType(), quint64(value)) << segment;
    }
    EditorUser::clickSegment(style, 2);
    EditorSettle();
    EXPECT_EQ(markers->navVisualStyle(), 2u);
}

// The element shadow of a box: type from the segments (5 is custom), the descriptor replaced by a copy.
TEST_F(QBTClipInspectorStyleEditingTest, ElementShadowEditsUndo)
{
    auto box = place(std::make_shared<QBTExpandingBoxClip>());
    inspect(box.get());
    // A standalone shadow panel. Its controls are set in code and the pane's action is called with
    // the panel and the control as sender.
    QBTClipShadowPropertiesViewController panel;
    startFresh();
    // Segment 5 stores the custom type 4096.
    panel.shadowSeg()->setSelectedSegment(5);
    pane->setClipShadowPropertiesAction(&panel, panel.shadowSeg());
    EditorSettle(); // one gesture
    EXPECT_EQ(box->elementShadowType(), 4096u);
    const QBTShadowPtr before = box->elementShadow();
    // Both distances are set before one call, with the Y field as sender. The result is the single
    // distance (2, -3).
    panel.shadowDistanceXField()->setDoubleValue(2);
    panel.shadowDistanceYField()->setDoubleValue(-3);
    pane->setClipShadowPropertiesAction(&panel, panel.shadowDistanceYField());
    EditorSettle();
    EXPECT_EQ(box->elementShadow()->distanceInPoints(), QPointF(2, -3));
    // Undo restores the very descriptor held before, a pointer comparison. A second undo takes the
    // type back to 0.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(box->elementShadow(), before);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(box->elementShadowType(), 0u);
}
