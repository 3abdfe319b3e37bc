/*
 * Drives a QBTClipLayoutRuleViewController through its widgets and checks two things: what the
 * controls show for a given QBTLayoutRule, and the rule the controller builds back from them.
 * SetUp builds a fresh controller for each test, wires RecordingOwner in as its delegate, offers
 * two keylines and places the controller's view in a test window. show() enables the editor, loads
 * a rule and settles pending events before any check. The owner's fields steer the controller's
 * questions: may a constrainer be chosen, which keylines are valid, which screen format is being
 * edited. Its calls list records the messages sent back, so tests clear it and then assert the
 * exact order of notifications.
 */
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTClipLayoutRuleViewController.h"
#include "QBTClipLayoutRuleViewControllerDelegate.h"
#include "QBTLayoutRule.h"
#include "QBTScreenGuide.h"
#include "ZWLog.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"

#include <QCheckBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Format keys for point-offset overrides. The tests only need them to differ from each other and
// from format 18, which later serves as a format with no override.
constexpr QBTMobileScreenFormat kIPad = 16;
constexpr QBTMobileScreenFormat kIPhone5Landscape = 5;

// The editor's owner: answers from its fields and records each message, one word per call.
struct RecordingOwner : QBTClipLayoutRuleViewControllerDelegate {
    // Answer to the segment check. Setting it false makes the controller refuse a constrainer
    // click.
    bool allowConstrainer = true;
    QList<std::shared_ptr<QBTScreenGuide>> guides;
    QBTMobileScreenFormat format = 0;
    // Only the selection, toggle, new-value and override messages are recorded. The keyline and
    // format queries leave no entry, so assertions on calls see only those four kinds of message.
    QStringList calls;

    // Records the segment before answering, so a refused click still leaves exactly one entry.
    bool clipLayoutControllerShouldSelectConstrainer(QBTClipLayoutRuleViewController*, int segment) override
    {
        calls << QStringLiteral("shouldSelect %1").arg(segment);
        return allowConstrainer;
    }
    QList<std::shared_ptr<QBTScreenGuide>> validScreenGuidesForClipLayoutController(QBTClipLayoutRuleViewController*) override
    {
        return guides;
    }
    QBTMobileScreenFormat currentScreenFormatForClipLayoutController(QBTClipLayoutRuleViewController*) override
    {
        return format;
    }
    void clipLayoutControllerWasToggled(QBTClipLayoutRuleViewController*) override { calls << QStringLiteral("toggled"); }
    void clipLayoutControllerHasNewValues(QBTClipLayoutRuleViewController*) override { calls << QStringLiteral("newValues"); }
    void clipLayoutControllerShouldToggleOverrideForProperty(QBTClipLayoutRuleViewController*, const QString& property,
                                                             QWidget*) override
    {
        calls << QStringLiteral("override ") + property;
    }
};

// Both edges are set to Top here, so a rebuilt rule reporting None proves the controller does not
// carry edges over. Fraction and grid are stored as fractions: 0.125 shows as 12.5 in the percent
// and grid fields.
QBTLayoutRulePtr makeRule(quint64 constrainer, double points, double fraction, double grid)
{
    auto rule = std::make_shared<QBTLayoutRule>();
    rule->setAffectedEdge(QBTLayoutEdgeTop);
    rule->setConstrainingEdge(QBTLayoutEdgeTop);
    rule->setConstrainer(constrainer);
    rule->setPointOffsetFromConstrainer(points);
    rule->setScreenProportionalOffsetFromConstrainer(fraction);
    rule->setGridProportionalOffsetFromConstrainer(grid);
    return rule;
}

// value starts at -1 and is returned unchanged if getDouble does not write it.
double overrideValue(const QBTLayoutRulePtr& rule, QBTMobileScreenFormat format)
{
    double value = -1;
    rule->pointOffsetFromConstrainerOverride()->getDouble(&value, format);
    return value;
}

class QBTClipLayoutRuleViewControllerTest : public ::testing::Test {
protected:
    // The keylines are handed to the owner before any show(), so the pop-up is filled from them.
    // The window is created last, sized from the view as the controller laid it out.
    void SetUp() override
    {
        EditorUseTestLook();
        editor = std::make_unique<QBTClipLayoutRuleViewController>();
        editor->setDelegate(&owner);
        editor->setLayoutEdge(QBTLayoutEdgeTop);
        keylineA = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(40, 18);
        keylineA->setName(QStringLiteral("Header"));
        keylineB = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(300, 18);
        keylineB->setName(QStringLiteral("Footer"));
        owner.guides = {keylineA, keylineB};
        window = std::make_unique<EditorTestWindow>(editor->view(), editor->view()->size());
    }
    // Destroys the window first, then the controller whose view it holds: the reverse of SetUp.
    void TearDown() override
    {
        window.reset();
        editor.reset();
    }
    // The editor is enabled before the rule is loaded. EditorSettle lets queued updates land
    // before the test reads any widget.
    void show(const QBTLayoutRulePtr& rule)
    {
        editor->setEnabled(true);
        editor->takeValuesFromLayoutRule(*rule);
        EditorSettle();
    }

    RecordingOwner owner;
    std::unique_ptr<QBTClipLayoutRuleViewController> editor;
    std::shared_ptr<QBTScreenGuide> keylineA;
    std::shared_ptr<QBTScreenGuide> keylineB;
    std::unique_ptr<EditorTestWindow> window;
};

// A rule shows as its segment, keyline, points, percent and hundredths of a grid unit, and the rule
// built back from the controls holds the same values (percent and grid ÷ 100), its edges left 0.
TEST_F(QBTClipLayoutRuleViewControllerTest, RulesRoundTripThroughTheControls)
{
    // A keyline that owner.guides never offers, so a rule pointing at it must lose the keyline
    // when rebuilt.
    const auto stray = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(80, 18);
    struct Case {
        const char* name;
        quint64 constrainer;
        std::shared_ptr<QBTScreenGuide> guide;
        int segment;
        QString guideTitle; // shown in the pop-up
        quint64 rebuiltConstrainer;
        std::shared_ptr<QBTScreenGuide> rebuiltGuide;
    };
    // Screen maps to segment 0, flow to 1 and Custom to 2. Constrainer 7 also lands on segment 2
    // and is rebuilt as Custom. A keyline that is not offered still selects segment 2, but the
    // pop-up shows no title and the rebuilt rule has no keyline.
    const std::vector<Case> cases{
        {"screen", QBTLayoutConstrainerScreen, nullptr, 0, QString(), QBTLayoutConstrainerScreen, nullptr},
        {"flow", QBTLayoutConstrainerLayoutFlow, nullptr, 1, QString(), QBTLayoutConstrainerLayoutFlow, nullptr},
        {"keyline", QBTLayoutConstrainerCustom, keylineB, 2, QStringLiteral("Footer"), QBTLayoutConstrainerCustom, keylineB},
        {"keyline not valid here", QBTLayoutConstrainerCustom, stray, 2, QString(), QBTLayoutConstrainerCustom, nullptr},
        {"unknown constrainer", 7, nullptr, 2, QString(), QBTLayoutConstrainerCustom, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QBTLayoutRulePtr rule = makeRule(c.constrainer, 8, 0.125, 0.125);
        rule->setCustomConstrainer(c.guide);
        show(rule);
        EXPECT_EQ(editor->constrainerSel()->selectedSegment(), c.segment);
        EXPECT_EQ(editor->lastConstrainerValue(), c.segment);
        EXPECT_EQ(editor->offsetInPointsField()->doubleValue(), 8);
        EXPECT_EQ(editor->offsetScreenPropField()->doubleValue(), 12.5);
        EXPECT_EQ(editor->offsetGridPropField()->doubleValue(), 12.5);
        // The pop-up is enabled and lists both offered keylines only on segment 2; on the other
        // segments it is disabled and empty.
        EXPECT_EQ(editor->guideSel()->isEnabled(), c.segment == 2);
        EXPECT_EQ(editor->guideSel()->currentText(), c.guideTitle);
        EXPECT_EQ(editor->guideSel()->count(), c.segment == 2 ? 2 : 0);

        const QBTLayoutRulePtr rebuilt = editor->layoutRuleWithUIValues();
        // The rebuilt rule is a new object. Its edges read None although makeRule set Top on both.
        EXPECT_NE(rebuilt, rule);
        EXPECT_EQ(rebuilt->affectedEdge(), QBTLayoutEdgeNone);
        EXPECT_EQ(rebuilt->constrainingEdge(), QBTLayoutEdgeNone);
        EXPECT_EQ(rebuilt->constrainer(), c.rebuiltConstrainer);
        EXPECT_EQ(rebuilt->customConstrainer(), c.rebuiltGuide);
        EXPECT_EQ(rebuilt->pointOffsetFromConstrainer(), 8);
        EXPECT_EQ(rebuilt->screenProportionalOffsetFromConstrainer(), 0.125);
        EXPECT_EQ(rebuilt->gridProportionalOffsetFromConstrainer(), 0.125);
    }

    // Typed values go in as the user sees them: 12.5 % is an eighth of the screen side.
    show(makeRule(QBTLayoutConstrainerScreen, 0, 0, 0));
    owner.calls.clear();
    // Each typed field sends one newValues. Percent 12.5 becomes 0.125 and grid 250 becomes 2.5,
    // both divided by 100.
    EditorUser::typeText(editor->offsetScreenPropField(), QStringLiteral("12.5"));
    EditorUser::typeText(editor->offsetGridPropField(), QStringLiteral("250"));
    EditorSettle();
    EXPECT_EQ(owner.calls, (QStringList{QStringLiteral("newValues"), QStringLiteral("newValues")}));
    const QBTLayoutRulePtr typed = editor->layoutRuleWithUIValues();
    EXPECT_EQ(typed->screenProportionalOffsetFromConstrainer(), 0.125);
    EXPECT_EQ(typed->gridProportionalOffsetFromConstrainer(), 2.5);
}

// With an override for the format in editing the field shows and edits that format's offset only; the
// base offset stays. A constrainer change zeroes the base offset and keeps the overrides of other
// formats, the percent and the grid values.
TEST_F(QBTClipLayoutRuleViewControllerTest, TheOverriddenFormatTakesTheTypedOffset)
{
    const QBTLayoutRulePtr rule = makeRule(QBTLayoutConstrainerScreen, 10, 0.2, 0.5);
    // Two overrides are set while kIPad is being edited. The field shows the kIPad value 30
    // instead of base 10, and override segment 0 is selected.
    rule->pointOffsetFromConstrainerOverride()->setDouble(30, kIPad);
    rule->pointOffsetFromConstrainerOverride()->setDouble(5, kIPhone5Landscape);
    owner.format = kIPad;
    show(rule);
    EXPECT_EQ(editor->offsetInPointsField()->doubleValue(), 30);
    EXPECT_TRUE(editor->overrideButton()->isSelectedForSegment(0));

    // Captures log lines written while saving. Exactly one line names the typed and base offsets,
    // and one lists the overrides.
    ZWLogCapture log;
    EditorUser::typeText(editor->offsetInPointsField(), QStringLiteral("42"));
    EditorSettle();
    const QBTLayoutRulePtr built = editor->layoutRuleWithUIValues();
    EXPECT_EQ(built->pointOffsetFromConstrainer(), 10);
    // Only the kIPad override takes 42; the base offset 10 and the kIPhone5Landscape override 5
    // stay as loaded.
    EXPECT_EQ(overrideValue(built, kIPad), 42);
    EXPECT_EQ(overrideValue(built, kIPhone5Landscape), 5);
    EXPECT_EQ(log.count(QStringLiteral("saving offset 42.000, base offset 10.000")), 1);
    EXPECT_EQ(log.count(QStringLiteral("... overrides: ")), 1);
    // The shown rule itself is untouched.
    EXPECT_EQ(overrideValue(rule, kIPad), 30);

    // On the base format the field edits the base offset; a constrainer change starts it from 0.
    owner.format = 18;
    show(rule);
    EXPECT_EQ(editor->offsetInPointsField()->doubleValue(), 10);
    EXPECT_FALSE(editor->overrideButton()->isSelectedForSegment(0));
    owner.calls.clear();
    // Choosing flow asks the owner first, then reports newValues. The base offset resets to 0,
    // while both overrides and the percent and grid values survive into the built rule.
    EditorUser::clickSegment(editor->constrainerSel(), 1);
    EditorSettle();
    EXPECT_EQ(owner.calls, (QStringList{QStringLiteral("shouldSelect 1"), QStringLiteral("newValues")}));
    EXPECT_EQ(editor->offsetInPointsField()->doubleValue(), 0);
    const QBTLayoutRulePtr moved = editor->layoutRuleWithUIValues();
    EXPECT_EQ(moved->constrainer(), QBTLayoutConstrainerLayoutFlow);
    EXPECT_EQ(moved->pointOffsetFromConstrainer(), 0);
    EXPECT_EQ(overrideValue(moved, kIPad), 30);
    EXPECT_EQ(overrideValue(moved, kIPhone5Landscape), 5);
    EXPECT_EQ(moved->screenProportionalOffsetFromConstrainer(), 0.2);
    EXPECT_EQ(moved->gridProportionalOffsetFromConstrainer(), 0.5);
}

// A refused constrainer puts the previous segment back and sends nothing more; the keyline segment
// without keylines shows an enabled, empty pop-up and builds a keyline rule without a keyline.
TEST_F(QBTClipLayoutRuleViewControllerTest, ConstrainerRefusalAndAnEmptyKeylineMenu)
{
    show(makeRule(QBTLayoutConstrainerScreen, 4, 0, 0));
    // With the owner refusing, the click yields only the shouldSelect entry. Segment 0 comes back
    // and the offset 4 is kept.
    owner.allowConstrainer = false;
    owner.calls.clear();
    EditorUser::clickSegment(editor->constrainerSel(), 2);
    EditorSettle();
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("shouldSelect 2")});
    EXPECT_EQ(editor->constrainerSel()->selectedSegment(), 0);
    EXPECT_EQ(editor->offsetInPointsField()->doubleValue(), 4);

    owner.allowConstrainer = true;
    // With no keylines, segment 2 leaves the pop-up enabled but empty. The built Custom rule then
    // has no keyline, and hasCompleteRule reports false.
    owner.guides.clear();
    EditorUser::clickSegment(editor->constrainerSel(), 2);
    EditorSettle();
    EXPECT_TRUE(editor->guideSel()->isEnabled());
    EXPECT_EQ(editor->guideSel()->count(), 0);
    EXPECT_EQ(editor->guideSel()->currentText(), QString());
    const QBTLayoutRulePtr built = editor->layoutRuleWithUIValues();
    EXPECT_EQ(built->constrainer(), QBTLayoutConstrainerCustom);
    EXPECT_FALSE(built->customConstrainer());
    EXPECT_FALSE(editor->hasCompleteRule());

    // With keylines the first is chosen, and choosing another one is a new value.
    owner.guides = {keylineA, keylineB};
    // Reloading with keylines restored: segment 2 picks the first one offered, keylineA, and the
    // rule counts as complete.
    show(makeRule(QBTLayoutConstrainerScreen, 0, 0, 0));
    EditorUser::clickSegment(editor->constrainerSel(), 2);
    EditorSettle();
    EXPECT_EQ(editor->layoutRuleWithUIValues()->customConstrainer(), keylineA);
    EXPECT_TRUE(editor->hasCompleteRule());
    owner.calls.clear();
    // ASSERT stops the test if Footer cannot be chosen, since the checks after it depend on that
    // choice. A different keyline is reported as one newValues.
    ASSERT_TRUE(EditorUser::choosePopUpItem(editor->guideSel(), QStringLiteral("Footer")));
    EditorSettle();
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("newValues")});
    EXPECT_EQ(editor->layoutRuleWithUIValues()->customConstrainer(), keylineB);
}

// Turning the edge off shows segment 0, zeros and no keyline, leaves the override button as it was, and
// forgets the offsets of the rule shown: turned on again, the editor builds a rule from nothing.
TEST_F(QBTClipLayoutRuleViewControllerTest, TurningOffForgetsTheRuleShown)
{
    const QBTLayoutRulePtr rule = makeRule(QBTLayoutConstrainerCustom, 10, 0.2, 0.5);
    rule->setCustomConstrainer(keylineA);
    rule->pointOffsetFromConstrainerOverride()->setDouble(30, kIPad);
    owner.format = kIPad;
    show(rule);
    ASSERT_TRUE(editor->overrideButton()->isSelectedForSegment(0));
    owner.calls.clear();
    // One user click on the checkbox sends only toggled. Afterwards the editor, the selector and
    // all three fields are disabled and show segment 0 and zeros.
    QTest::mouseClick(editor->titleCheckbox(), Qt::LeftButton, {}, QPoint(6, editor->titleCheckbox()->height() / 2));
    EditorSettle();
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("toggled")});
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_FALSE(editor->titleCheckbox()->isChecked());
    EXPECT_EQ(editor->constrainerSel()->selectedSegment(), 0);
    EXPECT_FALSE(editor->constrainerSel()->isEnabled());
    for (ZWNumberScrubField* field :
         {editor->offsetInPointsField(), editor->offsetScreenPropField(), editor->offsetGridPropField()}) {
        EXPECT_EQ(field->doubleValue(), 0);
        EXPECT_FALSE(field->isEnabled());
    }
    // Index -1 means the pop-up shows no keyline. The override button keeps the selection it had
    // before the toggle.
    EXPECT_EQ(editor->guideSel()->currentIndex(), -1);
    EXPECT_TRUE(editor->overrideButton()->isSelectedForSegment(0));

    // Turning the edge on again builds from nothing: Screen, zero offsets, and an override object
    // with no formats, although kIPad had an override before.
    QTest::mouseClick(editor->titleCheckbox(), Qt::LeftButton, {}, QPoint(6, editor->titleCheckbox()->height() / 2));
    EditorSettle();
    EXPECT_TRUE(editor->isEnabled());
    const QBTLayoutRulePtr fresh = editor->layoutRuleWithUIValues();
    EXPECT_EQ(fresh->constrainer(), QBTLayoutConstrainerScreen);
    EXPECT_EQ(fresh->pointOffsetFromConstrainer(), 0);
    EXPECT_EQ(fresh->screenProportionalOffsetFromConstrainer(), 0);
    ASSERT_TRUE(fresh->pointOffsetFromConstrainerOverride());
    EXPECT_TRUE(fresh->pointOffsetFromConstrainerOverride()->overriddenScreenFormats().isEmpty());

    // The override button asks the owner about the point offset.
    owner.calls.clear();
    // The override button reports the point offset property by name, along with a widget.
    EditorUser::clickSegment(editor->overrideButton(), 0);
    EditorSettle();
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("override pointOffsetFromConstrainer")});
}

// Segment 0 names the container inside a box or stencil, the screen elsewhere.
TEST_F(QBTClipLayoutRuleViewControllerTest, SegmentZeroNamesTheContainerOrTheScreen)
{
    // Labels are read straight after setInContainer with no settle, so the label changes
    // synchronously both ways.
    EXPECT_EQ(editor->constrainerSel()->labelForSegment(0), QStringLiteral("Screen"));
    editor->setInContainer(true);
    EXPECT_EQ(editor->constrainerSel()->labelForSegment(0), QStringLiteral("Container"));
    editor->setInContainer(false);
    EXPECT_EQ(editor->constrainerSel()->labelForSegment(0), QStringLiteral("Screen"));
}

} // namespace
