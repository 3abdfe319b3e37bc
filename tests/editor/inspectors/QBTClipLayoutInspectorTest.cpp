#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTClipContainer.h"
#include "QBTClipLayoutInspector.h"
#include "QBTClipLayoutRuleViewController.h"
#include "QBTDocument.h"
#include "QBTExpandingTextClip.h"
#include "QBTImageClip.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTSampleProject.h"
#include "QBTScreenGuide.h"
#include "QBTSingleClipContainer.h"
#include "RecordingInspectorDelegate.h"
#include "ZWBatchPrompter.h"
#include "ZWLog.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWPrompter.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QCheckBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr QBTMobileScreenFormat kIPad = 16;

// The host of the pane, with the keylines in effect.
struct GuidesHost : RecordingInspectorDelegate {
    using RecordingInspectorDelegate::RecordingInspectorDelegate;
    QList<std::shared_ptr<QBTScreenGuide>> guides;
    QList<std::shared_ptr<QBTScreenGuide>> screenGuidesInEffectForInspector(VivuInspector*) override { return guides; }
};

QBTLayoutRulePtr screenRule(quint64 edge, double points)
{
    auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
    rule->setPointOffsetFromConstrainer(points);
    return rule;
}

// The rules of an element as text, in order: every value of each rule, its keyline by identity and
// its point offsets per format.
QStringList rulesOf(const QBTClipBaseElement& element)
{
    QStringList rules;
    for (const QBTLayoutRulePtr& rule : element.layoutRules()) {
        QStringList overrides;
        if (const QBTScreenFormatPropertyOverridePtr override = rule->pointOffsetFromConstrainerOverride()) {
            for (const QBTMobileScreenFormat format : override->overriddenScreenFormats()) {
                double value = 0;
                override->getDouble(&value, format);
                overrides << QStringLiteral("%1:%2").arg(format).arg(value);
            }
        }
        rules << QStringLiteral("edge %1 from %2 of %3 (%4) at %5 + %6 + %7 [%8]")
                     .arg(rule->affectedEdge())
                     .arg(rule->constrainingEdge())
                     .arg(rule->constrainer())
                     .arg(quintptr(rule->customConstrainer().get()))
                     .arg(rule->pointOffsetFromConstrainer())
                     .arg(rule->screenProportionalOffsetFromConstrainer())
                     .arg(rule->gridProportionalOffsetFromConstrainer())
                     .arg(overrides.join(QLatin1Char(',')));
    }
    return rules;
}

QList<quint64> edgesOf(const QBTClipBaseElement& element)
{
    QList<quint64> edges;
    for (const QBTLayoutRulePtr& rule : element.layoutRules())
        edges << rule->affectedEdge();
    return edges;
}

class QBTClipLayoutInspectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorUseTestLook();
        pane = new QBTClipLayoutInspector;
        pane->setDelegate(&host);
        project.document->setFragmentInEditing(project.first.get());
        picture = QBTAddSamplePicture(*project.first);
        project.first->applyClipsToPatch();
        window = std::make_unique<EditorTestWindow>(pane->view(), pane->view()->size());
        undo()->removeAllActions();
    }
    void TearDown() override
    {
        window.reset();
        delete pane;
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    void select(const QList<QBTClipBaseElement*>& elements)
    {
        QList<ZWObject*> objects;
        for (QBTClipBaseElement* element : elements)
            objects << element;
        pane->inspectObjects(objects);
        EditorSettle();
    }
    static void click(QCheckBox* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EditorSettle();
    }

    EditorSmallProject project;
    GuidesHost host{project.document.get()};
    std::shared_ptr<QBTImageClip> picture;
    QBTClipLayoutInspector* pane = nullptr;
    std::unique_ptr<EditorTestWindow> window;
};

// The editors stack top, bottom, left, right with their titles and edges; Tab goes through the points
// and percent fields in that order; top and bottom offer horizontal keylines only, left and right
// vertical ones.
TEST_F(QBTClipLayoutInspectorTest, TheFourEditorsStackWithTheirEdgesAndKeylines)
{
    const QBTClipLayoutRuleViewController* editors[] = {pane->topEditor(), pane->bottomEditor(), pane->leftEditor(),
                                                        pane->rightEditor()};
    const QStringList titles{QStringLiteral("Top:"), QStringLiteral("Bottom:"), QStringLiteral("Left:"),
                             QStringLiteral("Right:")};
    const quint64 edges[] = {QBTLayoutEdgeTop, QBTLayoutEdgeBottom, QBTLayoutEdgeLeft, QBTLayoutEdgeRight};
    QList<ZWNumberScrubField*> expectedTabs;
    int top = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(editors[i]->titleCheckbox()->text(), titles[i]);
        EXPECT_EQ(editors[i]->layoutEdge(), edges[i]);
        EXPECT_EQ(pane->editorForEdge(edges[i]), editors[i]);
        EXPECT_EQ(editors[i]->view()->parentWidget(), pane->view());
        EXPECT_EQ(editors[i]->view()->y(), top);
        EXPECT_EQ(editors[i]->view()->width(), pane->view()->width());
        top += editors[i]->view()->height();
        expectedTabs << editors[i]->offsetInPointsField() << editors[i]->offsetScreenPropField();
    }
    EXPECT_EQ(pane->view()->height(), top);
    EXPECT_EQ(pane->tabbableScrubFields(), expectedTabs);

    const auto across = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(40, 18);
    const auto down = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(20, 18);
    const auto across2 = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(90, 18);
    host.guides = {across, down, across2};
    using Guides = QList<std::shared_ptr<QBTScreenGuide>>;
    EXPECT_EQ(pane->validScreenGuidesForClipLayoutController(pane->topEditor()), (Guides{across, across2}));
    EXPECT_EQ(pane->validScreenGuidesForClipLayoutController(pane->bottomEditor()), (Guides{across, across2}));
    EXPECT_EQ(pane->validScreenGuidesForClipLayoutController(pane->leftEditor()), Guides{down});
    EXPECT_EQ(pane->validScreenGuidesForClipLayoutController(pane->rightEditor()), Guides{down});

    // Tab moves from the top points field to the top percent field, then to the next edge with a rule.
    QBTButtonClip& e = *project.button;
    e.setLayoutRules({screenRule(QBTLayoutEdgeTop, 4), screenRule(QBTLayoutEdgeLeft, 8)});
    select({&e});
    EXPECT_EQ(pane->topEditor()->offsetInPointsField()->nextInFocusChain(), pane->topEditor()->offsetScreenPropField());
    EXPECT_EQ(pane->topEditor()->offsetScreenPropField()->nextInFocusChain(), pane->leftEditor()->offsetInPointsField());
}

// What the editors show of the displayed element: its rules, "Container" in a box or on a stencil, the
// flow's effect on the top and left constrainers and the top percent, the centring box with a left rule.
TEST_F(QBTClipLayoutInspectorTest, TheDisplayFollowsTheElementItsContainerAndTheFlow)
{
    QBTButtonClip& e = *project.button;
    e.setLayoutRules({screenRule(QBTLayoutEdgeTop, 12), screenRule(QBTLayoutEdgeLeft, 8)});
    e.setCenterContentOnLeftEdge(true);
    struct FlowCase {
        bool follows;
        bool horizontal;
        bool topConstrainer;
        bool topPercent;
        bool leftConstrainer;
    };
    const FlowCase flows[] = {
        {false, false, true, true, true},
        {true, false, false, false, true},
        {true, true, true, false, false},
        {false, true, true, true, true},
    };
    for (const FlowCase& c : flows) {
        SCOPED_TRACE(testing::Message() << "follows " << c.follows << ", horizontal " << c.horizontal);
        e.setFollowsLayoutFlow(c.follows);
        project.first->setLayoutIsHorizontal(c.horizontal);
        select({&e});
        EXPECT_TRUE(pane->topEditor()->isEnabled());
        EXPECT_EQ(pane->topEditor()->offsetInPointsField()->doubleValue(), 12);
        EXPECT_FALSE(pane->bottomEditor()->isEnabled());
        EXPECT_FALSE(pane->rightEditor()->isEnabled());
        EXPECT_EQ(pane->topEditor()->constrainerSel()->isEnabled(), c.topConstrainer);
        EXPECT_EQ(pane->topEditor()->offsetScreenPropField()->isEnabled(), c.topPercent);
        EXPECT_EQ(pane->leftEditor()->constrainerSel()->isEnabled(), c.leftConstrainer);
        EXPECT_TRUE(pane->leftEditor()->centerCheckbox()->isVisible());
        EXPECT_TRUE(pane->leftEditor()->centerCheckbox()->isChecked());
    }
    e.setFollowsLayoutFlow(false);
    project.first->setLayoutIsHorizontal(false);

    // Without a left rule the centring box is hidden.
    e.setLayoutRules({screenRule(QBTLayoutEdgeTop, 12)});
    pane->updateDisplay();
    EXPECT_FALSE(pane->leftEditor()->centerCheckbox()->isVisible());
    EXPECT_FALSE(pane->leftEditor()->titleCheckbox()->isChecked());

    // Segment 0: the screen, the container of a box, or the stencil's own area.
    auto label = [&] { return pane->rightEditor()->constrainerSel()->labelForSegment(0); };
    EXPECT_EQ(label(), QStringLiteral("Screen"));
    const auto container = std::dynamic_pointer_cast<QBTClipContainer>(e.clipContainer());
    ASSERT_TRUE(container);
    const auto box = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Box"));
    box->setIsBoxContainer(true);
    container->setContainingBox(box);
    pane->updateDisplay();
    EXPECT_EQ(label(), QStringLiteral("Container"));
    container->setContainingBox(nullptr);
    pane->updateDisplay();
    EXPECT_EQ(label(), QStringLiteral("Screen"));

    const auto stencil = QBTAddSampleStencil(*project.graph, QStringLiteral("Row"), QStringLiteral("Hi"), 2);
    const QList<QBTClipBaseElementPtr> onStencil = stencil->layoutOrderedClips();
    ASSERT_FALSE(onStencil.isEmpty());
    project.document->setFragmentInEditing(stencil.get());
    select({onStencil.first().get()});
    for (const QBTClipLayoutRuleViewController* editor :
         {pane->topEditor(), pane->bottomEditor(), pane->leftEditor(), pane->rightEditor()})
        EXPECT_EQ(editor->constrainerSel()->labelForSegment(0), QStringLiteral("Container"));
    project.document->setFragmentInEditing(project.first.get());
}

// Checking Top on a button with a bottom rule asks whether it may stretch: keeping the size leaves the
// top rule alone, allowing the stretch keeps both; a caption is not asked. Undo restores the rules and
// the size, and the Top box shows unchecked again.
TEST_F(QBTClipLayoutInspectorTest, CheckingAnEdgeAcrossFromAnotherAsksBeforeAButtonStretches)
{
    struct Case {
        const char* name;
        QBTClipBaseElement* element;
        int answer; // −1: not asked
        QList<quint64> edgesAfter;
    };
    const Case cases[] = {
        {"keep the size", project.button.get(), 0, {QBTLayoutEdgeTop}},
        {"allow the stretch", project.button.get(), 1, {QBTLayoutEdgeBottom, QBTLayoutEdgeTop}},
        {"caption", project.text.get(), -1, {QBTLayoutEdgeBottom, QBTLayoutEdgeTop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBTClipBaseElement& e = *c.element;
        e.setLayoutRules({screenRule(QBTLayoutEdgeBottom, 20)});
        project.first->performClipLayoutForFormat(project.first->screenFormatInEditing());
        const QSizeF size = e.contentSizeInPoints();
        const QStringList rules = rulesOf(e);
        undo()->removeAllActions();
        select({&e});
        QCheckBox* topBox = pane->topEditor()->titleCheckbox();
        const QImage uncheckedGrab = EditorGrab(topBox);

        auto prompter = std::make_shared<ZWBatchPrompter>();
        if (c.answer >= 0)
            prompter->answerButton(c.answer);
        ZWPrompter::Scope scope(prompter);
        click(topBox);
        if (c.answer >= 0) {
            ASSERT_EQ(prompter->records().size(), 1);
            const ZWAlert& alert = prompter->records()[0].alert;
            EXPECT_EQ(alert.style, ZWAlertStyle::Informational);
            EXPECT_EQ(alert.messageText, QBTClipLayoutInspector::kStretchAlertMessage);
            EXPECT_EQ(alert.informativeText, QStringLiteral("The element would be stretched because there is an "
                                                             "alignment on the opposite edge too (for example, both "
                                                             "top and bottom edges)."));
            EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("Keep Current Size And Reposition"),
                                                  QStringLiteral("Allow Stretch")}));
        } else {
            EXPECT_TRUE(prompter->records().isEmpty());
        }
        EXPECT_EQ(edgesOf(e), c.edgesAfter);
        const QBTLayoutRulePtr top = e.priorityRuleForEdge(QBTLayoutEdgeTop);
        ASSERT_TRUE(top);
        EXPECT_EQ(top->constrainer(), QBTLayoutConstrainerScreen);
        EXPECT_EQ(top->constrainingEdge(), QBTLayoutEdgeTop);
        EXPECT_TRUE(topBox->isChecked());
        EXPECT_NE(EditorGrab(topBox), uncheckedGrab);
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Toggle Layout Alignment"));

        ASSERT_TRUE(undo()->undo());
        EditorSettle();
        EXPECT_EQ(rulesOf(e), rules);
        EXPECT_EQ(e.contentSizeInPoints(), size);
        EXPECT_FALSE(topBox->isChecked());
        EXPECT_EQ(EditorGrab(topBox), uncheckedGrab);
        EXPECT_FALSE(undo()->canUndo());
    }
}

// The bottom edge of an element in the scroll flow of a vertical screen cannot be changed: the alert
// says why and nothing changes. On a horizontal screen the edge is set.
TEST_F(QBTClipLayoutInspectorTest, TheBottomOfAFlowElementOfAVerticalScreenIsRefused)
{
    QBTExpandingTextClip& e = *project.text;
    e.setFollowsLayoutFlow(true);
    e.setLayoutRules({screenRule(QBTLayoutEdgeTop, 0)});
    const QStringList rules = rulesOf(e);
    select({&e});
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    click(pane->bottomEditor()->titleCheckbox());
    ASSERT_EQ(prompter->records().size(), 1);
    const ZWAlert& alert = prompter->records()[0].alert;
    EXPECT_EQ(alert.messageText,
              QStringLiteral("This alignment is not possible because would be against the layout direction."));
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("This element is in scroll flow, and therefore it's not possible to calculate the "
                             "alignment you tried to set.\n\nYou can move the element into the Foreground group to "
                             "create this alignment.\n"));
    EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("Ok")});
    EXPECT_EQ(rulesOf(e), rules);
    EXPECT_FALSE(pane->bottomEditor()->titleCheckbox()->isChecked());
    EXPECT_FALSE(undo()->canUndo());

    project.first->setLayoutIsHorizontal(true);
    click(pane->bottomEditor()->titleCheckbox());
    EXPECT_EQ(prompter->records().size(), 1);
    const QBTLayoutRulePtr bottom = e.priorityRuleForEdge(QBTLayoutEdgeBottom);
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->constrainingEdge(), QBTLayoutEdgeBottom);
    EXPECT_TRUE(pane->bottomEditor()->titleCheckbox()->isChecked());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Toggle Layout Alignment"));
}

// Unchecking an edge removes it from every selected element; one undo restores every rule and size.
TEST_F(QBTClipLayoutInspectorTest, UncheckingAnEdgeOfSeveralElementsIsOneStep)
{
    QList<QBTClipBaseElement*> elements{project.text.get(), picture.get(), project.button.get()};
    QList<QStringList> rules;
    QList<QSizeF> sizes;
    for (QBTClipBaseElement* e : elements) {
        e->setLayoutRules({screenRule(QBTLayoutEdgeTop, 10), screenRule(QBTLayoutEdgeLeft, 10)});
        if (e != project.button.get())
            e->addLayoutRule(screenRule(QBTLayoutEdgeBottom, 30));
    }
    project.first->performClipLayoutForFormat(project.first->screenFormatInEditing());
    for (QBTClipBaseElement* e : elements) {
        rules << rulesOf(*e);
        sizes << e->contentSizeInPoints();
    }
    select(elements);
    ASSERT_TRUE(pane->topEditor()->titleCheckbox()->isChecked());
    click(pane->topEditor()->titleCheckbox());
    for (QBTClipBaseElement* e : elements)
        EXPECT_FALSE(e->priorityRuleForEdge(QBTLayoutEdgeTop)) << e->name().toStdString();
    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    for (int i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rulesOf(*elements[i]), rules[i]);
        EXPECT_EQ(elements[i]->contentSizeInPoints(), sizes[i]);
    }
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_TRUE(pane->topEditor()->titleCheckbox()->isChecked());
}

// New left values change the elements that have a left rule and log the others, as one step; its
// undo restores the rules and the centring flag, redo sets them again. Without any element to change
// no step is made.
TEST_F(QBTClipLayoutInspectorTest, NewValuesChangeTheElementsWithARuleForTheEdge)
{
    QBTButtonClip& e = *project.button;
    e.setLayoutRules({screenRule(QBTLayoutEdgeTop, 10), screenRule(QBTLayoutEdgeLeft, 10)});
    project.text->setLayoutRules({screenRule(QBTLayoutEdgeTop, 5)});
    picture->setLayoutRules({screenRule(QBTLayoutEdgeTop, 5)});
    const QStringList otherRules = rulesOf(*project.text);
    select({project.text.get(), picture.get(), &e});
    const QStringList before = rulesOf(e);

    ZWLogCapture log;
    const qint64 changesBefore = project.document->changeCount();
    EditorUser::typeText(pane->leftEditor()->offsetInPointsField(), QStringLiteral("24"));
    EditorSettle();
    EXPECT_EQ(project.document->changeCount(), changesBefore + 1);
    EXPECT_EQ(log.count(QStringLiteral(": no rule for edge 1 (")), 2);
    const QBTLayoutRulePtr left = e.priorityRuleForEdge(QBTLayoutEdgeLeft);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->pointOffsetFromConstrainer(), 24);
    EXPECT_EQ(left->constrainingEdge(), QBTLayoutEdgeLeft);
    EXPECT_EQ(rulesOf(*project.text), otherRules);
    EXPECT_FALSE(picture->priorityRuleForEdge(QBTLayoutEdgeLeft));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Layout Properties"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(rulesOf(e), before);
    EXPECT_EQ(pane->leftEditor()->offsetInPointsField()->doubleValue(), 10);

    // The centring box is a new value of the left edge.
    ASSERT_FALSE(e.centerContentOnLeftEdge());
    click(pane->leftEditor()->centerCheckbox());
    EXPECT_TRUE(e.centerContentOnLeftEdge());
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(e.centerContentOnLeftEdge());
    EXPECT_EQ(rulesOf(e), before);
    EXPECT_FALSE(pane->leftEditor()->centerCheckbox()->isChecked());
    ASSERT_TRUE(undo()->redo());
    EXPECT_TRUE(e.centerContentOnLeftEdge());
    EXPECT_TRUE(pane->leftEditor()->centerCheckbox()->isChecked());

    // No element with a right rule: nothing changes, no step.
    undo()->removeAllActions();
    const qint64 changes = project.document->changeCount();
    pane->clipLayoutControllerHasNewValues(pane->rightEditor());
    EditorSettle();
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(project.document->changeCount(), changes);
}

// A drag of an offset field is one step that holds the rules from before the drag.
TEST_F(QBTClipLayoutInspectorTest, DraggingAnOffsetIsOneStep)
{
    QBTButtonClip& e = *project.button;
    e.setLayoutRules({screenRule(QBTLayoutEdgeTop, 10)});
    select({&e});
    const QStringList before = rulesOf(e);
    EditorUser::dragScrubField(pane->topEditor()->offsetInPointsField(), 30, 5);
    EditorSettle();
    const double dragged = e.priorityRuleForEdge(QBTLayoutEdgeTop)->pointOffsetFromConstrainer();
    EXPECT_GT(dragged, 10);
    EXPECT_EQ(pane->topEditor()->offsetInPointsField()->doubleValue(), dragged);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Layout Properties"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(rulesOf(e), before);
    EXPECT_EQ(pane->topEditor()->offsetInPointsField()->doubleValue(), 10);
}

// A rule made when an edge is turned on after another element was shown takes nothing of that
// element's rule; a keyline segment without a keyline leaves the edge's rule as it was.
TEST_F(QBTClipLayoutInspectorTest, NewRulesTakeNothingFromElementsShownBefore)
{
    project.first->setScreenFormatInEditing(kIPad);
    const QBTLayoutRulePtr shown = screenRule(QBTLayoutEdgeTop, 10);
    shown->pointOffsetFromConstrainerOverride()->setDouble(30, kIPad);
    project.button->setLayoutRules({shown});
    project.text->setLayoutRules({screenRule(QBTLayoutEdgeLeft, 0)});
    select({project.button.get()});
    ASSERT_EQ(pane->topEditor()->offsetInPointsField()->doubleValue(), 30);
    select({project.text.get()});
    click(pane->topEditor()->titleCheckbox());
    const QBTLayoutRulePtr made = project.text->priorityRuleForEdge(QBTLayoutEdgeTop);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->pointOffsetFromConstrainer(), 0);
    EXPECT_TRUE(made->pointOffsetFromConstrainerOverride()->overriddenScreenFormats().isEmpty());

    // The keyline segment with no keylines: the top rule stays, and the editor shows it again.
    undo()->removeAllActions();
    EditorUser::clickSegment(pane->topEditor()->constrainerSel(), 2);
    EditorSettle();
    EXPECT_EQ(project.text->priorityRuleForEdge(QBTLayoutEdgeTop), made);
    EXPECT_EQ(pane->topEditor()->constrainerSel()->selectedSegment(), 0);
    EXPECT_FALSE(undo()->canUndo());

    // With a keyline the rule follows it, measured from the keyline.
    const auto keyline = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(60, kIPad);
    host.guides = {keyline};
    EditorUser::clickSegment(pane->topEditor()->constrainerSel(), 2);
    EditorSettle();
    const QBTLayoutRulePtr pinned = project.text->priorityRuleForEdge(QBTLayoutEdgeTop);
    EXPECT_EQ(pinned->constrainer(), QBTLayoutConstrainerCustom);
    EXPECT_EQ(pinned->customConstrainer(), keyline);
    EXPECT_EQ(pinned->constrainingEdge(), QBTLayoutEdgeNone);
}

// The override button of an edge opens the override menu of its rule; a rule without an override gets
// one first. Setting the override for the format is one step.
TEST_F(QBTClipLayoutInspectorTest, TheOverrideButtonOpensTheMenuOfTheRule)
{
    project.first->setScreenFormatInEditing(kIPad);
    const QBTLayoutRulePtr rule = screenRule(QBTLayoutEdgeTop, 14);
    rule->setPointOffsetFromConstrainerOverride(nullptr);
    project.button->setLayoutRules({rule});
    select({project.button.get()});
    ZWLogCapture log;
    EditorUser::answerContextMenu(QStringLiteral("Set override"));
    EditorUser::clickSegment(pane->topEditor()->overrideButton(), 0);
    EditorSettle();
    EXPECT_EQ(log.count(QStringLiteral("warning: override object was missing from layout rule, will fix now")), 1);
    ASSERT_TRUE(rule->pointOffsetFromConstrainerOverride());
    double value = 0;
    EXPECT_TRUE(rule->pointOffsetFromConstrainerOverride()->getDouble(&value, kIPad));
    EXPECT_EQ(value, 14);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Toggle Override"));
    EXPECT_TRUE(pane->topEditor()->overrideButton()->isSelectedForSegment(0));
}

} // namespace
