/*
 * Drives the layout-flow inspector pane through its checkboxes and checks the element's flags and
 * rules, undo and redo, the patch-modified notification and the flow pictures it draws. Each test
 * builds a small project, points the pane at a recording delegate, puts the first fragment in
 * editing and hosts the pane's view in a test window. A test calls show() to inspect an element,
 * then clicks a box and checks the model and the pane. Tests that change the model directly call
 * updateDisplay() before checking the pane, because those changes are not shown until a refresh.
 */
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "QBTButtonClip.h"
#include "QBTClipLayoutFlowInspector.h"
#include "QBTDocument.h"
#include "QBTExpandingTextClip.h"
#include "QBTFragmentLayoutAndNotify.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTScreenGuide.h"
#include "RecordingInspectorDelegate.h"
#include "VivuDocumentServices.h"
#include "VivuTiledPatch.h"
#include "ZWNotificationCenter.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Screen format that holds every per-format override in these tests; the first fragment edits it
// only where a case needs the override written.
constexpr QBTMobileScreenFormat kIPad = 16;

// Records the patch-modified notifications posted while it lives.
struct PatchNotifications {
    // The lambda captures this, so the struct must stay where it was built; copying or moving it
    // would leave the callback appending to the old object.
    PatchNotifications()
        : token(ZWNotificationCenter::defaultCenter().observe(kQBTDocumentPatchWasModifiedNotification, {},
                                                              [this](const ZWNotification& n) { posted << n; }))
    {
    }
    QList<ZWNotification> posted;
    ZWNotificationToken token;
};

// Holds the four values a flow switch can change, so a whole rule compares in one EXPECT_EQ; the
// defaulted == compares all four.
struct RuleState {
    quint64 constrainer;
    double points;
    double fraction;
    double grid;
    bool operator==(const RuleState&) const = default;
};

// Lets gtest print a RuleState when a comparison fails.
std::ostream& operator<<(std::ostream& out, const RuleState& r)
{
    return out << "{" << r.constrainer << ", " << r.points << ", " << r.fraction << ", " << r.grid << "}";
}

RuleState stateOf(const QBTLayoutRulePtr& rule)
{
    return {rule->constrainer(), rule->pointOffsetFromConstrainer(), rule->screenProportionalOffsetFromConstrainer(),
            rule->gridProportionalOffsetFromConstrainer()};
}

// Gives the screen fraction 0.1 and the grid 2 so that a switch that zeroes them shows;
// ruleFor(top, screen, 20) yields {screen, 20, 0.1, 2}.
QBTLayoutRulePtr ruleFor(quint64 edge, quint64 constrainer, double points)
{
    auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
    rule->setConstrainer(constrainer);
    rule->setPointOffsetFromConstrainer(points);
    rule->setScreenProportionalOffsetFromConstrainer(0.1);
    rule->setGridProportionalOffsetFromConstrainer(2);
    return rule;
}

class QBTClipLayoutFlowInspectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The delegate is set before any element is inspected, and the fragment is put in editing
        // before the window shows the view.
        EditorUseTestLook();
        pane = new QBTClipLayoutFlowInspector;
        pane->setDelegate(&host);
        project.document->setFragmentInEditing(project.first.get());
        window = std::make_unique<EditorTestWindow>(pane->view(), pane->view()->size());
    }
    void TearDown() override
    {
        // The window, which shows the pane's view, is destroyed before the pane.
        window.reset();
        delete pane;
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    void show(QBTClipBaseElement* element)
    {
        pane->inspectObject(element);
        EditorSettle();
    }
    void click(QCheckBox* box)
    {
        // The click lands 6 points in from the left at half height, on the box itself rather than
        // on its title; EditorSettle then lets queued updates finish.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EditorSettle();
    }

    EditorSmallProject project;
    RecordingInspectorDelegate host{project.document.get()};
    QBTClipLayoutFlowInspector* pane = nullptr;
    std::unique_ptr<EditorTestWindow> window;
};

// Switching the flow moves the leading rule (top, or left on a horizontal screen) between the screen
// and the flow with every offset 0, leaves a keyline rule and the other edge alone, and changes the
// format's value when the format has an override; undo puts every rule and flag back as they were.
TEST_F(QBTClipLayoutFlowInspectorTest, SwitchingTheFlowMovesTheLeadingRuleAndUndoRestoresIt)
{
    // Used only by the keyline case, as the custom constrainer of its leading rule.
    const auto guide = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(100, 18);
    struct Case {
        const char* name;
        bool horizontal;
        bool overrideInFormat;
        bool followsBefore;
        quint64 constrainer; // of the leading rule
        RuleState expected;
    };
    // The states expected after a switch: the constrainer changes and the point, fraction and grid
    // offsets all become 0.
    const RuleState screenZero{QBTLayoutConstrainerScreen, 0, 0, 0};
    const RuleState flowZero{QBTLayoutConstrainerLayoutFlow, 0, 0, 0};
    // The keyline case expects the rule unchanged, {custom, 20, 0.1, 2}, because the pane leaves a
    // keyline rule alone.
    const std::vector<Case> cases{
        {"on: screen rule to flow", false, false, false, QBTLayoutConstrainerScreen, flowZero},
        {"off: flow rule to screen", false, false, true, QBTLayoutConstrainerLayoutFlow, screenZero},
        {"horizontal: the left rule", true, false, false, QBTLayoutConstrainerScreen, flowZero},
        {"keyline rule kept", false, false, false, QBTLayoutConstrainerCustom, {QBTLayoutConstrainerCustom, 20, 0.1, 2}},
        {"override of the format", false, true, false, QBTLayoutConstrainerScreen, flowZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBTButtonClip& e = *project.button;
        // The same button serves every case, so its rules and flag are reset each time.
        e.setLayoutRules({});
        e.setFollowsLayoutFlow(c.followsBefore);
        // A fresh override for each case; it holds a value for kIPad only in the override case, so
        // the click writes that value and not the base flag.
        const auto followsOverride = QBTScreenFormatPropertyOverride::overrideWithPropertyName(QStringLiteral("followsLayoutFlow"));
        if (c.overrideInFormat)
            followsOverride->setBool(c.followsBefore, kIPad);
        e.setFollowsLayoutFlowOverride(followsOverride);
        const quint64 leadingEdge = c.horizontal ? QBTLayoutEdgeLeft : QBTLayoutEdgeTop;
        const quint64 otherEdge = c.horizontal ? QBTLayoutEdgeTop : QBTLayoutEdgeLeft;
        const QBTLayoutRulePtr leading = ruleFor(leadingEdge, c.constrainer, 20);
        if (c.constrainer == QBTLayoutConstrainerCustom)
            leading->setCustomConstrainer(guide);
        // A per-format point offset of 7, checked after the click to show that the switch keeps
        // per-format values.
        leading->pointOffsetFromConstrainerOverride()->setDouble(7, kIPad);
        const QBTLayoutRulePtr other = ruleFor(otherEdge, QBTLayoutConstrainerScreen, 20);
        e.addLayoutRule(other);
        e.addLayoutRule(leading);
        project.first->setLayoutIsHorizontal(c.horizontal);
        // Editing kIPad only in the override case makes the pane switch the format's value rather
        // than followsLayoutFlow itself.
        project.first->setScreenFormatInEditing(c.overrideInFormat ? kIPad : project.first->defaultScreenFormat());
        // Clears the undo stack so the action name and canUndo checks see only the click.
        undo()->removeAllActions();
        show(&e);
        ASSERT_EQ(pane->followsFlowCheckbox()->isChecked(), c.followsBefore);

        PatchNotifications notifications;
        click(pane->followsFlowCheckbox());
        const bool on = !c.followsBefore;
        // Starts opposite to the expected value, so the check only passes if getBool writes it.
        bool formatValue = !on;
        if (c.overrideInFormat) {
            ASSERT_TRUE(e.followsLayoutFlowOverride()->getBool(&formatValue, kIPad));
            EXPECT_EQ(formatValue, on);
            EXPECT_EQ(e.followsLayoutFlow(), c.followsBefore);
        } else {
            EXPECT_EQ(e.followsLayoutFlow(), on);
        }
        // The pane changes the leading rule in place (a keyline rule it leaves alone; the layout then
        // gives an element in the flow a flow rule of its own).
        const bool keyline = c.constrainer == QBTLayoutConstrainerCustom;
        if (!keyline) {
            // The same pointer, so the rule was changed in place and not replaced.
            EXPECT_EQ(e.priorityRuleForEdge(leadingEdge), leading);
        }
        EXPECT_EQ(stateOf(leading), c.expected);
        double kept = 0;
        EXPECT_TRUE(leading->pointOffsetFromConstrainerOverride()->getDouble(&kept, kIPad));
        EXPECT_EQ(stateOf(other), (RuleState{QBTLayoutConstrainerScreen, 20, 0.1, 2}));
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Layout Flow"));
        EXPECT_EQ(pane->layoutInfoText()->text(),
                  on ? QStringLiteral("This element is in the scroll flow.")
                     : QStringLiteral("This element is fixed to the screen (not included in scroll flow)."));
        // Exactly one patch-modified notification for the click, flagged as a flow change and
        // naming the button.
        ASSERT_EQ(notifications.posted.size(), 1);
        const QVariantMap info = notifications.posted[0].userInfo();
        EXPECT_TRUE(info.value(QStringLiteral("didChangeLayoutFlowProperties")).toBool());
        EXPECT_EQ(ZWObjectFromVariant(info.value(QStringLiteral("layoutModifiedForClips")).toList().value(0)).get(), &e);

        ASSERT_TRUE(undo()->undo());
        EditorSettle();
        EXPECT_EQ(e.followsLayoutFlow(), c.followsBefore);
        if (c.overrideInFormat) {
            ASSERT_TRUE(e.followsLayoutFlowOverride()->getBool(&formatValue, kIPad));
            EXPECT_EQ(formatValue, c.followsBefore);
        }
        // The leading rule recorded comes back (as the copy taken before the switch); the other stays.
        const QBTLayoutRulePtr restored = e.priorityRuleForEdge(leadingEdge);
        ASSERT_TRUE(restored);
        EXPECT_EQ(stateOf(restored), (RuleState{c.constrainer, 20, 0.1, 2}));
        EXPECT_EQ(e.priorityRuleForEdge(otherEdge), other);
        EXPECT_EQ(e.layoutRules().size(), 2);
        EXPECT_EQ(pane->followsFlowCheckbox()->isChecked(), c.followsBefore);
        // Nothing left to undo, so the click made a single undo step.
        EXPECT_FALSE(undo()->canUndo());

        // Redo switches again.
        ASSERT_TRUE(undo()->redo());
        if (!keyline) {
            EXPECT_EQ(stateOf(e.priorityRuleForEdge(leadingEdge)), c.expected);
        }
        // Undoes the redo so the stack is back to the pre-click state before the next case.
        ASSERT_TRUE(undo()->undo());
    }
}

// An element without a leading rule gets none when it leaves the flow.
TEST_F(QBTClipLayoutFlowInspectorTest, AnElementWithoutALeadingRuleGetsNone)
{
    QBTButtonClip& e = *project.button;
    // With no rules and the flag on, the click turns the flag off and adds no rule.
    e.setLayoutRules({});
    e.setFollowsLayoutFlow(true);
    show(&e);
    click(pane->followsFlowCheckbox());
    EXPECT_FALSE(e.followsLayoutFlow());
    EXPECT_TRUE(e.layoutRules().isEmpty());
}

// Contributes shows off and disabled, with its override button, while the element is fixed to the
// screen; once it follows, the box switches the flag as one undo step.
TEST_F(QBTClipLayoutFlowInspectorTest, ContributesIsOffAndDisabledForAFixedElement)
{
    QBTButtonClip& e = *project.button;
    e.setFollowsLayoutFlow(false);
    e.setContributesToLayoutFlow(true);
    show(&e);
    // The override button has to exist for the enabled-state checks that follow.
    ZWSegmentedControl* button = pane->contributesOverrideButton();
    ASSERT_TRUE(button);
    EXPECT_FALSE(pane->contributesToLayoutCheckbox()->isChecked());
    EXPECT_FALSE(pane->contributesToLayoutCheckbox()->isEnabled());
    EXPECT_FALSE(button->isEnabled());

    e.setFollowsLayoutFlow(true);
    e.setContributesToLayoutFlow(false);
    // Changes made straight to the model only show after updateDisplay.
    pane->updateDisplay();
    EXPECT_TRUE(pane->contributesToLayoutCheckbox()->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    // Cleared so that the one action left after the click is the contributes step.
    undo()->removeAllActions();
    click(pane->contributesToLayoutCheckbox());
    EXPECT_TRUE(e.contributesToLayoutFlow());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Contributes to Layout Flow"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(e.contributesToLayoutFlow());
    EXPECT_FALSE(pane->contributesToLayoutCheckbox()->isChecked());
}

// The pane refreshes for another sender's notification naming its element only.
TEST_F(QBTClipLayoutFlowInspectorTest, OnlyOtherSendersNamingTheElementRefreshThePane)
{
    QBTButtonClip& e = *project.button;
    e.setFollowsLayoutFlow(false);
    show(&e);
    // Changed after show, so the checkbox stays unchecked until the pane refreshes.
    e.setFollowsLayoutFlow(true);
    // Runs the layout of the first fragment and posts its notification with the given sender,
    // naming one clip.
    auto post = [&](const QVariant& sender, const std::shared_ptr<ZWObject>& named) {
        QBTPerformClipLayoutAndNotify(*project.first, sender, QVariantList{ZWVariant(named)});
        EditorSettle();
    };
    // The pane as sender: ignored, so the checkbox stays stale.
    post(QVariant::fromValue(ZWObjectRef(pane)), project.button);
    EXPECT_FALSE(pane->followsFlowCheckbox()->isChecked());
    // Another sender naming a different clip: also ignored.
    post(QVariant(), project.text);
    EXPECT_FALSE(pane->followsFlowCheckbox()->isChecked());
    // Another sender naming the displayed button: the pane refreshes and shows the flag on.
    post(QVariant(), project.button);
    EXPECT_TRUE(pane->followsFlowCheckbox()->isChecked());
}

// The pictures: 24 × 20 points, the outline inset by 1.5 in the selection colour, the black shadow
// one point below it (more under the bottom edge than over the top), lighter outside the flow.
TEST_F(QBTClipLayoutFlowInspectorTest, TheFlowPicturesAreOutlinesWithAShadowBelow)
{
    struct Case {
        const char* name;
        QImage image;
        QColor stroke;
    };
    const Case cases[] = {
        {"in the flow", QBTClipLayoutFlowInspector::_helperImageForClipInLayout(), QColor::fromRgbF(0.02f, 0.58f, 1.0f)},
        {"outside the flow", QBTClipLayoutFlowInspector::_helperImageForClipOutsideLayout(),
         QColor::fromRgbF(1.0f, 0.5f, 0.52f)},
    };
    // Alpha of the bottom-row shadow of each picture; the picture for the flow must have the
    // darker shadow.
    int belowAlpha[2] = {};
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.image.size(), QSize(24, 20));
        // The outline's pixels (left edge, top edge) in the stroke colour, nearly opaque.
        for (const QPoint at : {QPoint(1, 10), QPoint(12, 1), QPoint(22, 10)}) {
            const QColor pixel = c.image.pixelColor(at);
            EXPECT_NEAR(pixel.red(), c.stroke.red(), 5);
            EXPECT_NEAR(pixel.green(), c.stroke.green(), 5);
            EXPECT_NEAR(pixel.blue(), c.stroke.blue(), 5);
            EXPECT_GE(pixel.alpha(), 246);
        }
        // Inside the outline nothing but a faint shadow.
        EXPECT_LT(c.image.pixelColor(12, 10).alpha(), 40);
        // The bottom row (19) and the top row (0) show that the shadow sits lower: pure black
        // below and clearly more opaque than above.
        const QColor below = c.image.pixelColor(12, 19);
        const QColor above = c.image.pixelColor(12, 0);
        EXPECT_GT(below.alpha(), 20);
        EXPECT_EQ(below.red(), 0);
        EXPECT_EQ(below.blue(), 0);
        EXPECT_GT(below.alpha(), above.alpha() + 10);
        belowAlpha[i] = below.alpha();
    }
    EXPECT_GT(belowAlpha[0], belowAlpha[1]);

    // The pane shows the picture that fits the element.
    project.button->setFollowsLayoutFlow(true);
    show(project.button.get());
    // The pane draws at its label's device pixel ratio, so the helper is called with the same
    // ratio and both sides are converted to one pixel format before they are compared.
    const double ratio = pane->layoutInfoImage()->devicePixelRatioF();
    EXPECT_EQ(pane->layoutInfoImage()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              QBTClipLayoutFlowInspector::_helperImageForClipInLayout(ratio));
    project.button->setFollowsLayoutFlow(false);
    pane->updateDisplay();
    EXPECT_EQ(pane->layoutInfoImage()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              QBTClipLayoutFlowInspector::_helperImageForClipOutsideLayout(ratio));
}

} // namespace
