// Containers from the selection: "Make nested block" and "Make list" clicked on the quick tools bar move
// the selected elements into a new stencil on the project map and show it in their place, in one undo
// step that also takes the stencil (and the list's sample data sheet) away; the stencil's copies keep
// their places relative to the selection. "Make expanding box" groups the selection in place.

#include "CanvasTestHarness.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTCardClip.h"
#include "QBTCanvasQuickToolsWindowController.h"
#include "QBTCanvasVendrilView.h"
#include "QBTClipContainer.h"
#include "QBTClipContainerGroup.h"
#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTEditorTypes.h"
#include "QBTExpandingBoxClip.h"
#include "QBTExpandingTextClip.h"
#include "QBTGraphicClip.h"
#include "QBTGridContainerClip.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTNestingContainerClip.h"
#include "QBTScreenElements.h"
#include "QBTScreenGuide.h"
#include "QBTSequenceFragment.h"
#include "QBTTrack.h"
#include "QBTSheetRow.h"
#include "QBTSingleClipContainer.h"
#include "VivuTextNode.h"
#include "ZWBatchPrompter.h"
#include "ZWPrompter.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The edited screen's centre on the project map, set by each fixture; stencil places are checked
// as offsets from it, such as centre + (30, −100) for the first stencil.
const QPointF kScreenCentre(5000, 5000);

// Compares only red, green and blue, each within 2 levels, and ignores alpha, so small rounding
// differences between two grabs of the same look still pass.
bool near(uint32_t a, uint32_t b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// A harness whose edited screen sits at kScreenCentre with the project's default format set to its
// editing format; helpers add elements, settle a selection, grab the view, click the quick tools
// bar, and find stencils and elements by name.
class ContainerCanvas {
public:
    CanvasTestHarness harness;
    // Declared after harness, so it is initialised after it; with zoom increment 0 and no pan, a
    // point p lands on view pixel p * ppp, which is how the tests turn point frames into sample
    // pixels.
    double ppp = QBTMobileScreenFormatPixelsPerPoint(harness.screen().screenFormatInEditing());

    ContainerCanvas()
    {
        QBTEditorRegisterTypes();
        // Fixes where the screen sits on the map, so the places of the stencils made from it can
        // be predicted.
        harness.screen().setCenterPoint(kScreenCentre);
        // The project's default format is the one the screen is edited at, as in a project made on it.
        if (QBTAppPatchRootNode* root = harness.document().appPatch()->rootNode())
            root->setDefaultScreenFormat(harness.screen().screenFormatInEditing());
    }
    // The quick tools bar's controller is shared, so it is hidden here to keep one test's bar from
    // showing in the next.
    ~ContainerCanvas() { QBTCanvasQuickToolsWindowController::sharedController().hide(); }
    QBTCanvasViewController& canvas() { return harness.canvas(); }
    QBTAppPatch& graph() { return *harness.document().appPatch(); }
    ZWUndoManager& undo() { return *harness.document().undoManager(); }
    // Red unless a colour is given; the block is added to the edited screen.
    std::shared_ptr<QBTGraphicClip> add(const QString& name, const QRectF& frame, const ZWColor& colour = ZWColor::colorWithRGBA(1, 0, 0, 1))
    {
        return addColourBlock(harness.screen(), name, frame, colour);
    }
    // Lays out, resets zoom and pan so points map to pixels by ppp, selects, and lets the event
    // loop run; the undo stack is then emptied, so the next undo step is the action under test and
    // an action that does nothing leaves canUndo false.
    void settle(const QList<std::shared_ptr<VivuLayer>>& selection)
    {
        harness.layOutAndNotify();
        canvas()._setZoomIncrementFromNonMouse(0);
        canvas().setPan(QPointF(0, 0));
        canvas()._notifyOfSelection(selection);
        CanvasTestHarness::runEventLoop();
        undo().removeAllActions();
    }
    // Renders and draws synchronously after running the event loop, so the grab shows the state
    // after the last action and not a stale frame.
    QImage grab()
    {
        CanvasTestHarness::runEventLoop();
        canvas().renderNow(canvas().vendrilView());
        canvas().vendrilView()->drawNow();
        return EditorGrab(canvas().vendrilView());
    }
    // Clicks the bar's button as a user does.
    void clickBar(const QString& title)
    {
        // Matches each direct child's first segment label against the title and clicks at (10, 10)
        // inside it as a pointer would; ADD_FAILURE does not stop the test, so a missing button
        // shows up as this failure plus the later ones.
        QWidget* panel = QBTCanvasQuickToolsWindowController::sharedController().window();
        for (ZWSegmentedControl* button : panel->findChildren<ZWSegmentedControl*>(Qt::FindDirectChildrenOnly)) {
            if (button->labelForSegment(0) == title) {
                EditorInput::click(button, QPointF(10, 10));
                CanvasTestHarness::runEventLoop();
                return;
            }
        }
        ADD_FAILURE() << "no button " << title.toStdString();
    }
    // A text element showing `text`, placed at `frame` (points).
    std::shared_ptr<QBTExpandingTextClip> addText(const QString& name, const QString& text, const QRectF& frame)
    {
        // Returns nullptr when the container's clip is not an expanding text or has no text node,
        // so callers assert on the result before use.
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(name, &QBTExpandingTextClip::staticClassInfo());
        harness.screen().addClipContainer(container);
        auto element = std::dynamic_pointer_cast<QBTExpandingTextClip>(container->clip());
        if (!element || !element->textNode())
            return nullptr;
        element->textNode()->setText(text);
        element->setContentSizeInPoints(frame.size());
        // Left and top get new rules pinned to the screen with the frame's x and y as offsets; the
        // size alone fixes right and bottom.
        for (const auto& [edge, offset] : {std::pair{QBTLayoutEdgeLeft, frame.x()}, std::pair{QBTLayoutEdgeTop, frame.y()}}) {
            auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
            rule->setConstrainer(QBTLayoutConstrainerScreen);
            rule->setPointOffsetFromConstrainer(offset);
            element->addLayoutRule(rule);
        }
        return element;
    }
    // Returns the first node of the map of type T with that name, or nullptr, which the undo
    // checks rely on; the default type finds stencils, QBTDataSheetNode finds sheets.
    template <class T = QBTNestableFragment>
    std::shared_ptr<T> stencilNamed(const QString& name)
    {
        for (const TBNNodePtr& node : graph().allNodes())
            if (auto stencil = std::dynamic_pointer_cast<T>(node); stencil && stencil->name() == name)
                return stencil;
        return nullptr;
    }
    // Matches the container's name, not the element's: in the track test the element is renamed
    // "first" but is still found as "row".
    std::shared_ptr<QBTClipBaseElement> elementNamed(QBTFragment& screen, const QString& name)
    {
        for (const QBTClipContainerGroupPtr& group : screen.clipContainerGroups())
            for (const QBTClipContainerPtr& container : group->contents())
                if (container->name() == name)
                    return QBTElementOfClipContainer(container);
        return nullptr;
    }
    // NaN when the element or its rule for that edge is missing, so a missing rule fails
    // EXPECT_NEAR and EXPECT_DOUBLE_EQ instead of crashing.
    static double offset(const QBTClipBaseElementPtr& element, quint64 edge)
    {
        const QBTLayoutRulePtr rule = element ? element->priorityRuleForEdge(edge) : nullptr;
        return rule ? rule->pointOffsetFromConstrainer() : std::nan("");
    }
};

} // namespace

TEST(QBTCanvasViewControllerContainers, MakeNestedBlockFromTheBarKeepsTheLookAndUndoesWithTheStencil)
{
    ContainerCanvas f;
    const auto a = f.add(QStringLiteral("a"), QRectF(30, 10, 20, 20));
    // A non-default shadow, checked later both on the copy in the stencil and on the element left
    // behind.
    a->setElementShadowType(1);
    f.settle({a});
    // Nothing on the map lies across or along the stencil's first place.
    const QPointF expectedPlace = kScreenCentre + QPointF(30, -100);
    for (const TBNNodePtr& node : f.graph().allNodes())
        ASSERT_TRUE(std::abs(node->centerPoint().x() - expectedPlace.x()) >= 10 &&
                    std::abs(node->centerPoint().y() - expectedPlace.y()) >= 8);
    // The group and index are kept so that undo can be checked to put the container back in the
    // same slot.
    const QBTClipContainerPtr aContainer = std::dynamic_pointer_cast<QBTClipContainer>(a->clipContainer());
    const QBTClipContainerGroupPtr aGroup = f.harness.screen().groupForClipContainer(aContainer);
    const qsizetype aIndex = aGroup->contents().indexOf(aContainer);
    const qsizetype nodesBefore = f.graph().allNodes().size();
    const QImage before = f.grab();
    const QRectF aFrame = a->layoutFrame();
    // a covers x 30…50 and y 10…30 in points, so (40, 20) is its centre; (80, 20) is to its right
    // and must not change.
    const QPoint inside(int(40 * f.ppp), int(20 * f.ppp));
    const QPoint outside(int(80 * f.ppp), int(20 * f.ppp));

    f.clickBar(QStringLiteral("Make nested block"));

    const auto stencil = f.stencilNamed(QStringLiteral("nested"));
    ASSERT_NE(stencil, nullptr);
    // Exactly one new node, the stencil.
    EXPECT_EQ(f.graph().allNodes().size(), nodesBefore + 1);
    EXPECT_EQ(stencil->centerPoint(), expectedPlace);
    // The stencil takes the selection's bounds, here a's 20 × 20, and the copy sits at its origin,
    // so both offsets are 0.
    EXPECT_EQ(stencil->contentSizeInPoints(), QSizeF(20, 20));
    const auto copy = f.elementNamed(*stencil, QStringLiteral("a"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a);
    EXPECT_DOUBLE_EQ(ContainerCanvas::offset(copy, QBTLayoutEdgeLeft), 0);
    EXPECT_DOUBLE_EQ(ContainerCanvas::offset(copy, QBTLayoutEdgeTop), 0);
    // The shadow stays on the element and goes with its copy.
    EXPECT_EQ(std::dynamic_pointer_cast<QBTGraphicClip>(copy)->elementShadowType(), 1u);
    EXPECT_EQ(a->elementShadowType(), 1u);

    // The block on the screen carries the stencil's name and a's offsets (30, 10), while a's
    // container is in no group afterwards.
    const auto block = std::dynamic_pointer_cast<QBTNestingContainerClip>(f.elementNamed(f.harness.screen(), QStringLiteral("nested")));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->nestedFragment(), stencil);
    EXPECT_DOUBLE_EQ(ContainerCanvas::offset(block, QBTLayoutEdgeLeft), 30);
    EXPECT_DOUBLE_EQ(ContainerCanvas::offset(block, QBTLayoutEdgeTop), 10);
    EXPECT_EQ(block->contentSizeInPoints(), QSizeF(20, 20));
    EXPECT_EQ(f.harness.screen().groupForClipContainer(aContainer), nullptr);
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Make Component"));
    // The selection follows the action through the event loop, so the test waits until it holds
    // one layer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.canvas().selectedLayers().size() == 1; }));
    EXPECT_EQ(f.canvas().selectedLayers().first(), block);
    // The block takes the element's place on the screen.
    const QImage after = f.grab();
    const QRectF frame = block->layoutFrame();
    EXPECT_NEAR(frame.x(), aFrame.x(), 1e-6);
    EXPECT_NEAR(frame.y(), aFrame.y(), 1e-6);
    // The origin must match within 1e-6 but the width only within half a point.
    EXPECT_NEAR(frame.width(), aFrame.width(), 0.5);
    // The block shows the element's copy where the element was, and nothing around it changed.
    EXPECT_TRUE(near(after.pixel(inside), before.pixel(inside))) << std::hex << after.pixel(inside) << " " << before.pixel(inside);
    EXPECT_TRUE(near(after.pixel(outside), before.pixel(outside))) << std::hex << after.pixel(outside) << " " << before.pixel(outside);

    // One undo removes the block and the stencil and puts a back in its old group and index, with
    // its shadow.
    ASSERT_TRUE(f.undo().undo());
    EXPECT_EQ(f.harness.screen().groupForClipContainer(aContainer), aGroup);
    EXPECT_EQ(aGroup->contents().indexOf(aContainer), aIndex);
    EXPECT_EQ(a->elementShadowType(), 1u);
    EXPECT_EQ(f.elementNamed(f.harness.screen(), QStringLiteral("nested")), nullptr);
    EXPECT_EQ(f.stencilNamed(QStringLiteral("nested")), nullptr);
    EXPECT_EQ(f.graph().allNodes().size(), nodesBefore);
    f.grab();
    EXPECT_TRUE(near(f.grab().pixel(inside), before.pixel(inside))) << "the element shows again";

    // Redo brings back the same stencil and block objects, compared by pointer, not new ones.
    ASSERT_TRUE(f.undo().redo());
    EXPECT_EQ(f.stencilNamed(QStringLiteral("nested")), stencil);
    EXPECT_EQ(f.elementNamed(f.harness.screen(), QStringLiteral("nested")), block);
    EXPECT_EQ(f.harness.screen().groupForClipContainer(aContainer), nullptr);
}

TEST(QBTCanvasViewControllerContainers, StencilCopiesKeepTheirPlacesRelativeToTheSelection)
{
    // Screen width in points, from the render size.
    {
        SCOPED_TRACE("right edge on the screen and on a guide");
        ContainerCanvas f;
        const QBTMobileScreenFormat format = f.harness.screen().screenFormatInEditing();
        // The render size is in pixels; dividing by ppp gives the screen width in points.
        const double width = f.harness.screen().renderSizeForFormat(format)->width() / f.ppp;
        // b ends 20 points before the right edge and is pinned there; c's right edge is on a guide at 60.
        const auto b = f.add(QStringLiteral("b"), QRectF(width - 40, 10, 20, 20));
        auto right = QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeRight);
        right->setPointOffsetFromConstrainer(-20);
        b->addLayoutRule(right);
        const auto c = f.add(QStringLiteral("c"), QRectF(width - 70, 40, 20, 20));
        // The guide is placed in pixels, (width − 60) * ppp; with c's right offset 10 from it, c's
        // right edge is at width − 50, matching its frame width − 70 plus 20.
        auto guide = QBTScreenGuide::screenGuideParallelToYAxisAtPosition((width - 60) * f.ppp, format);
        f.harness.screen().addScreenGuide(guide);
        auto onGuide = QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeRight);
        onGuide->setConstrainer(QBTLayoutConstrainerCustom);
        onGuide->setCustomConstrainer(guide);
        onGuide->setPointOffsetFromConstrainer(10);
        c->addLayoutRule(onGuide);
        f.settle({b, c});
        // Called directly with no sender, without the bar, so the test does not depend on the
        // bar's buttons.
        f.canvas().makeNestedBlockFromSelected(nullptr);
        CanvasTestHarness::runEventLoop();
        const auto stencil = f.stencilNamed(QStringLiteral("nested"));
        ASSERT_NE(stencil, nullptr);
        // Bounds: x from width − 70 to width − 20.
        EXPECT_NEAR(ContainerCanvas::offset(f.elementNamed(*stencil, QStringLiteral("b")), QBTLayoutEdgeRight), 0, 1e-9);
        // guide + old offset − bounds' right = (w − 60) + 10 − (w − 20) = −30.
        EXPECT_NEAR(ContainerCanvas::offset(f.elementNamed(*stencil, QStringLiteral("c")), QBTLayoutEdgeRight), -30, 1e-9);
        EXPECT_NEAR(ContainerCanvas::offset(f.elementNamed(*stencil, QStringLiteral("c")), QBTLayoutEdgeLeft), 0, 1e-9);
        // The bounds' top is b's 10, so b's top becomes 0 and c's 40 becomes 30; c is leftmost, so
        // its left is 0.
        EXPECT_NEAR(ContainerCanvas::offset(f.elementNamed(*stencil, QStringLiteral("b")), QBTLayoutEdgeTop), 0, 1e-9);
        EXPECT_NEAR(ContainerCanvas::offset(f.elementNamed(*stencil, QStringLiteral("c")), QBTLayoutEdgeTop), 30, 1e-9);
    }
    // alert tells whether the selection is expected to raise an alert, seen through the queued
    // answer being used.
    struct Case {
        const char* name;
        bool secondOnOtherKeyline;
        bool alert;
    };
    for (const Case& c : {Case{"both centred on one keyline", false, false}, Case{"two keylines", true, true}}) {
        SCOPED_TRACE(c.name);
        ContainerCanvas f;
        // One answer is queued; pendingAnswerCount is 0 at the end when an alert took it and 1
        // when none was shown.
        auto prompter = std::make_shared<ZWBatchPrompter>();
        prompter->answerButton(0);
        ZWPrompter::Scope scope(prompter);
        const QBTMobileScreenFormat format = f.harness.screen().screenFormatInEditing();
        // Keylines at 60 and 90 points; guides are placed in pixels, hence the ppp factor.
        auto k1 = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(60 * f.ppp, format);
        auto k2 = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(90 * f.ppp, format);
        f.harness.screen().addScreenGuide(k1);
        f.harness.screen().addScreenGuide(k2);
        const auto x = f.add(QStringLiteral("x"), QRectF(0, 10, 20, 20));
        const auto y = f.add(QStringLiteral("y"), QRectF(0, 40, 40, 20));
        // Each element's left edge is held on its keyline at offset 0 with its content centred on
        // that edge; y goes to the second keyline only in the second case.
        for (const auto& [element, guide] : {std::pair{x, k1}, std::pair{y, c.secondOnOtherKeyline ? k2 : k1}}) {
            const QBTLayoutRulePtr left = element->priorityRuleForEdge(QBTLayoutEdgeLeft);
            left->setConstrainer(QBTLayoutConstrainerCustom);
            left->setCustomConstrainer(guide);
            left->setPointOffsetFromConstrainer(0);
            element->setCenterContentOnLeftEdge(true);
        }
        f.settle({x, y});
        f.canvas().makeNestedBlockFromSelected(nullptr);
        CanvasTestHarness::runEventLoop();
        const auto stencil = f.stencilNamed(QStringLiteral("nested"));
        ASSERT_NE(stencil, nullptr);
        const auto block = f.elementNamed(f.harness.screen(), QStringLiteral("nested"));
        ASSERT_NE(block, nullptr);
        const QBTLayoutRulePtr left = block->priorityRuleForEdge(QBTLayoutEdgeLeft);
        // With both on one keyline the block takes over the keyline and the centring; with two
        // keylines the block's left falls back to the screen, not centred, after an alert answered
        // with button 0.
        if (!c.secondOnOtherKeyline) {
            // Centred on the keyline at 60: the block is too, and the copies are no longer centred.
            EXPECT_EQ(left->customConstrainer(), k1);
            EXPECT_TRUE(block->centerContentOnLeftEdge());
            EXPECT_FALSE(f.elementNamed(*stencil, QStringLiteral("x"))->centerContentOnLeftEdge());
            EXPECT_FALSE(f.elementNamed(*stencil, QStringLiteral("y"))->centerContentOnLeftEdge());
        } else {
            EXPECT_EQ(left->constrainer(), QBTLayoutConstrainerScreen);
            EXPECT_FALSE(block->centerContentOnLeftEdge());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.canvas().selectedLayers().size() == 1; }));
        EXPECT_EQ(prompter->pendingAnswerCount(), c.alert ? 0 : 1);
    }
    {
        SCOPED_TRACE("flow elements keep their flow offsets after the first");
        ContainerCanvas f;
        // Elements are moved from the group they were added to into the end of the screen's
        // "Scroll Flow" group, with their tops constrained by the flow and gaps 10 and 15.
        const QBTClipContainerGroupPtr flow = f.harness.screen().clipContainerGroupNamed(QStringLiteral("Scroll Flow"));
        ASSERT_NE(flow, nullptr);
        QList<std::shared_ptr<QBTGraphicClip>> elements;
        for (const auto& [name, gap] : {std::pair{QStringLiteral("x"), 10.0}, std::pair{QStringLiteral("y"), 15.0}}) {
            const auto element = f.add(name, QRectF(0, gap, 20, 20));
            const auto container = std::dynamic_pointer_cast<QBTClipContainer>(element->clipContainer());
            f.harness.screen().groupForClipContainer(container)->removeClipContainer(container);
            flow->insertClipContainer(container, flow->contents().size());
            element->priorityRuleForEdge(QBTLayoutEdgeTop)->setConstrainer(QBTLayoutConstrainerLayoutFlow);
            element->setContributesToLayoutFlow(true);
            elements.append(element);
        }
        // The screen is told its groups' contents changed before laying out, since the containers
        // were moved by hand.
        f.harness.screen().contentsDidChangeForClipContainerGroups();
        f.settle({elements.at(0), elements.at(1)});
        f.canvas().makeNestedBlockFromSelected(nullptr);
        CanvasTestHarness::runEventLoop();
        const auto stencil = f.stencilNamed(QStringLiteral("nested"));
        ASSERT_NE(stencil, nullptr);
        // The first in the stencil's order starts the flow; the other keeps its gap.
        QList<double> tops;
        for (const QString& name : {QStringLiteral("x"), QStringLiteral("y")}) {
            const auto copy = f.elementNamed(*stencil, name);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->priorityRuleForEdge(QBTLayoutEdgeTop)->constrainer(), QBTLayoutConstrainerLayoutFlow) << name.toStdString();
            tops.append(ContainerCanvas::offset(copy, QBTLayoutEdgeTop));
        }
        // Either order is accepted: x first gives {0, 15}, y first gives {10, 0}.
        EXPECT_TRUE(tops == (QList<double>{0, 15}) || tops == (QList<double>{10, 0})) << tops.at(0) << " " << tops.at(1);
        // The block takes their place in the flow.
        const auto block = f.elementNamed(f.harness.screen(), QStringLiteral("nested"));
        ASSERT_NE(block, nullptr);
        // The block takes the selection's place in the flow group, its top held by the flow.
        EXPECT_EQ(f.harness.screen().groupForClipContainer(std::dynamic_pointer_cast<QBTClipContainer>(block->clipContainer())), flow);
        EXPECT_EQ(block->priorityRuleForEdge(QBTLayoutEdgeTop)->constrainer(), QBTLayoutConstrainerLayoutFlow);
    }
    {
        // One card selected alone, 60 × 40 at (10, 20); its copy is expected in the stencil's
        // "Background" group with all four edges on the screen at 0.
        SCOPED_TRACE("a single card lands in the background pinned right and bottom");
        ContainerCanvas f;
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("card"), &QBTCardClip::staticClassInfo());
        f.harness.screen().addClipContainer(container);
        const auto card = std::dynamic_pointer_cast<QBTCardClip>(container->clip());
        ASSERT_NE(card, nullptr);
        card->setContentSizeInPoints(QSizeF(60, 40));
        for (const auto& [edge, offset] : {std::pair{QBTLayoutEdgeLeft, 10.0}, std::pair{QBTLayoutEdgeTop, 20.0}}) {
            auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
            rule->setConstrainer(QBTLayoutConstrainerScreen);
            rule->setPointOffsetFromConstrainer(offset);
            card->addLayoutRule(rule);
        }
        f.settle({card});
        f.canvas().makeNestedBlockFromSelected(nullptr);
        CanvasTestHarness::runEventLoop();
        const auto stencil = f.stencilNamed(QStringLiteral("nested"));
        ASSERT_NE(stencil, nullptr);
        const auto copy = f.elementNamed(*stencil, QStringLiteral("card"));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(stencil->groupForClipContainer(std::dynamic_pointer_cast<QBTClipContainer>(copy->clipContainer())),
                  stencil->clipContainerGroupNamed(QStringLiteral("Background")));
        for (quint64 edge : {QBTLayoutEdgeLeft, QBTLayoutEdgeRight, QBTLayoutEdgeTop, QBTLayoutEdgeBottom}) {
            ASSERT_NE(copy->priorityRuleForEdge(edge), nullptr) << edge;
            EXPECT_EQ(copy->priorityRuleForEdge(edge)->constrainer(), QBTLayoutConstrainerScreen) << edge;
            EXPECT_NEAR(ContainerCanvas::offset(copy, edge), 0, 1e-9) << edge;
        }
    }
    {
        SCOPED_TRACE("a second stencil steps along the map past the first");
        ContainerCanvas f;
        const auto a = f.add(QStringLiteral("a"), QRectF(0, 10, 20, 20));
        const auto b = f.add(QStringLiteral("b"), QRectF(0, 50, 20, 20));
        f.settle({a});
        f.canvas().makeNestedBlockFromSelected(nullptr);
        CanvasTestHarness::runEventLoop();
        f.canvas()._notifyOfSelection({b});
        f.canvas().makeNestedBlockFromSelected(nullptr);
        CanvasTestHarness::runEventLoop();
        const auto first = f.stencilNamed(QStringLiteral("nested"));
        const auto second = f.stencilNamed(QStringLiteral("nested 2"));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // The second stencil is named "nested 2" and steps 30 right and 20 up from the first's
        // centre.
        EXPECT_EQ(second->centerPoint(), first->centerPoint() + QPointF(30, -20));
    }
}

TEST(QBTCanvasViewControllerContainers, MakeListAsksForASheetAndUndoesWithTheStencilAndTheSheet)
{
    // answer is the button index in the order checked below: 0 creates a sheet, 1 makes the list
    // without one, 2 cancels; height is the box's height, which sets the bounds.
    struct Case {
        const char* name;
        int answer;
        double height;
        bool list;
        bool sheet;
    };
    for (const Case& c : {Case{"cancel", 2, 40, false, false}, Case{"without a sheet", 1, 40, true, false},
                          Case{"with a sheet", 0, 100, true, true}}) {
        SCOPED_TRACE(c.name);
        ContainerCanvas f;
        auto prompter = std::make_shared<ZWBatchPrompter>();
        prompter->answerButton(c.answer);
        ZWPrompter::Scope scope(prompter);
        const auto hi = f.addText(QStringLiteral("title"), QStringLiteral("Hi"), QRectF(20, 10, 60, 20));
        ASSERT_NE(hi, nullptr);
        // The block gives the selection its bounds.
        const auto box = f.add(QStringLiteral("box"), QRectF(20, 10, 60, c.height));
        f.settle({hi, box});
        const qsizetype nodesBefore = f.graph().allNodes().size();
        const QBTClipContainerPtr boxContainer = std::dynamic_pointer_cast<QBTClipContainer>(box->clipContainer());

        f.clickBar(QStringLiteral("Make list"));

        ASSERT_EQ(prompter->records().size(), 1);
        const ZWAlert& asked = prompter->records().first().alert;
        EXPECT_EQ(asked.messageText, QStringLiteral("Should we create a data sheet for this list?"));
        EXPECT_EQ(asked.effectiveButtons(), (QStringList{QStringLiteral("Create Data Sheet"), QStringLiteral("Don't Create Data Sheet"),
                                                         QStringLiteral("Cancel (Don't Make List)")}));
        const auto list = std::dynamic_pointer_cast<QBTGridContainerClip>(f.elementNamed(f.harness.screen(), QStringLiteral("list")));
        const auto stencil = f.stencilNamed(QStringLiteral("List item"));
        const auto sheet = f.stencilNamed<QBTDataSheetNode>(QStringLiteral("List data"));
        // Cancelling leaves the map and screen as they were and, as settle emptied the undo stack,
        // registers no undo step.
        if (!c.list) {
            EXPECT_EQ(list, nullptr);
            EXPECT_EQ(stencil, nullptr);
            EXPECT_EQ(f.graph().allNodes().size(), nodesBefore);
            EXPECT_NE(f.harness.screen().groupForClipContainer(boxContainer), nullptr);
            EXPECT_FALSE(f.undo().canUndo());
            continue;
        }
        ASSERT_NE(list, nullptr);
        ASSERT_NE(stencil, nullptr);
        EXPECT_EQ(f.harness.screen().groupForClipContainer(boxContainer), nullptr);
        EXPECT_EQ(list->nestedFragment(), stencil);
        EXPECT_EQ(stencil->contentSizeInPoints(), QSizeF(60, c.height));
        // At least 150 points high, else 2.1 times the stencil.
        EXPECT_EQ(list->contentSizeInPoints(), QSizeF(60, c.height == 40 ? 150 : 210));
        EXPECT_DOUBLE_EQ(ContainerCanvas::offset(list, QBTLayoutEdgeLeft), 20);
        EXPECT_DOUBLE_EQ(ContainerCanvas::offset(list, QBTLayoutEdgeTop), 10);
        EXPECT_NE(f.elementNamed(*stencil, QStringLiteral("title")), nullptr);
        EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Make List"));
        // The stencil alone adds one node; the sheet adds a second.
        EXPECT_EQ(f.graph().allNodes().size(), nodesBefore + (c.sheet ? 2 : 1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.canvas().selectedLayers().size() == 1; }));
        EXPECT_EQ(f.canvas().selectedLayers().first(), list);
        if (c.sheet) {
            ASSERT_NE(sheet, nullptr);
            // The sheet is placed 190 right of and 20 above the stencil's centre.
            EXPECT_EQ(sheet->centerPoint(), stencil->centerPoint() + QPointF(190, -20));
            EXPECT_TRUE(list->takeContentsFromDataSheet());
            EXPECT_EQ(list->sourceDataSheet(), sheet);
            // The column takes the text element's name and the text type; five sample rows repeat
            // the text with its row number.
            EXPECT_EQ(sheet->typeForColumnNamed(QStringLiteral("title")), QStringLiteral("text"));
            QStringList titles;
            for (const QBTSheetRowPtr& row : sheet->sheetRows())
                titles.append(row->dictionary().value(QStringLiteral("title")).toString());
            EXPECT_EQ(titles, (QStringList{QStringLiteral("Hi (row 1)"), QStringLiteral("Hi (row 2)"), QStringLiteral("Hi (row 3)"),
                                           QStringLiteral("Hi (row 4)"), QStringLiteral("Hi (row 5)")}));
        } else {
            EXPECT_EQ(sheet, nullptr);
            EXPECT_EQ(list->sourceDataSheet(), nullptr);
        }

        // One undo removes the list, the stencil and the sheet together and puts the box back on
        // the screen.
        ASSERT_TRUE(f.undo().undo());
        EXPECT_EQ(f.elementNamed(f.harness.screen(), QStringLiteral("list")), nullptr);
        EXPECT_EQ(f.stencilNamed(QStringLiteral("List item")), nullptr);
        EXPECT_EQ(f.stencilNamed<QBTDataSheetNode>(QStringLiteral("List data")), nullptr);
        EXPECT_EQ(f.graph().allNodes().size(), nodesBefore);
        EXPECT_NE(f.harness.screen().groupForClipContainer(boxContainer), nullptr);

        // Redo restores the same three objects, compared by pointer.
        ASSERT_TRUE(f.undo().redo());
        EXPECT_EQ(f.elementNamed(f.harness.screen(), QStringLiteral("list")), list);
        EXPECT_EQ(f.stencilNamed(QStringLiteral("List item")), stencil);
        EXPECT_EQ(f.stencilNamed<QBTDataSheetNode>(QStringLiteral("List data")), sheet);
        EXPECT_EQ(f.harness.screen().groupForClipContainer(boxContainer), nullptr);
    }
}

TEST(QBTCanvasViewControllerContainers, DataSheetRowsFallBackToTheElementNameAndTheRowNumber)
{
    // A text without text names its element; a selection with no sheet-fed element fills "column 1".
    ContainerCanvas f;
    auto prompter = std::make_shared<ZWBatchPrompter>();
    // Two answers, one for each Make List, both creating a sheet.
    prompter->answerButton(0);
    prompter->answerButton(0);
    ZWPrompter::Scope scope(prompter);
    // The caption is empty, so its rows fall back to the element's name; the swatch, a colour
    // block with no text, is selected alone for the second list.
    const auto empty = f.addText(QStringLiteral("caption"), QString(), QRectF(0, 0, 40, 20));
    const auto block = f.add(QStringLiteral("swatch"), QRectF(0, 100, 40, 20));
    ASSERT_NE(empty, nullptr);
    f.settle({empty});
    f.canvas().makeRepeatingListFromSelected(nullptr);
    CanvasTestHarness::runEventLoop();
    f.canvas()._notifyOfSelection({block});
    f.canvas().makeRepeatingListFromSelected(nullptr);
    CanvasTestHarness::runEventLoop();
    const auto named = f.stencilNamed<QBTDataSheetNode>(QStringLiteral("List data"));
    const auto numbered = f.stencilNamed<QBTDataSheetNode>(QStringLiteral("List data 2"));
    ASSERT_NE(named, nullptr);
    ASSERT_NE(numbered, nullptr);
    ASSERT_EQ(named->sheetRows().size(), 5);
    ASSERT_EQ(numbered->sheetRows().size(), 5);
    // The failure message prints the row's caption value and its keys, since comparing whole maps
    // shows neither.
    EXPECT_EQ(named->sheetRows().at(2)->dictionary(), (QVariantMap{{QStringLiteral("caption"), QStringLiteral("caption, row 3")}}))
        << named->sheetRows().at(2)->dictionary().value(QStringLiteral("caption")).toString().toStdString() << " / "
        << QStringList(named->sheetRows().at(2)->dictionary().keys()).join(QLatin1Char(',')).toStdString();
    // The second sheet is named "List data 2" and, with no text element, gets one "column 1"
    // filled with "Row n".
    EXPECT_EQ(numbered->sheetRows().at(4)->dictionary(), (QVariantMap{{QStringLiteral("column 1"), QStringLiteral("Row 5")}}));
}

TEST(QBTCanvasViewControllerContainers, MakeExpandingBoxGroupsInPlaceAndUndoesInOneStep)
{
    // Boxes lay their children out on screens of pages.
    ContainerCanvas f;
    const QBTMobileScreenFormat format = f.harness.screen().screenFormatInEditing();
    auto screenRef = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    QBTSequenceFragment& screen = *screenRef;
    screen.makeDefaultClipContainers();
    screen.setScreenFormatInEditing(format);
    // a covers x 30…50, y 40…60; b covers x 60…80, y 20…40; c's frame is replaced by its keyline
    // rule below, which puts its left edge at 100 + 5.
    const auto a = addColourTrack(screen, QStringLiteral("a"), QRectF(30, 40, 20, 20), ZWColor::colorWithRGBA(1, 0, 0, 1));
    const auto b = addColourTrack(screen, QStringLiteral("b"), QRectF(60, 20, 20, 20), ZWColor::colorWithRGBA(0, 0, 1, 1));
    // c's left edge is on a keyline: that rule stays as it is.
    auto keyline = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(100 * f.ppp, format);
    screen.addScreenGuide(keyline);
    const auto c = addColourTrack(screen, QStringLiteral("c"), QRectF(0, 50, 10, 10), ZWColor::colorWithRGBA(0, 1, 0, 1));
    ASSERT_TRUE(a && b && c);
    const QBTLayoutRulePtr cLeft = c->priorityRuleForEdge(QBTLayoutEdgeLeft);
    cLeft->setConstrainer(QBTLayoutConstrainerCustom);
    cLeft->setCustomConstrainer(keyline);
    cLeft->setPointOffsetFromConstrainer(5);
    // settle's steps are repeated by hand here for the screen being edited, without its layout
    // call.
    f.harness.editScreen(screenRef);
    f.canvas()._setZoomIncrementFromNonMouse(0);
    f.canvas().setPan(QPointF(0, 0));
    f.canvas()._notifyOfSelection({a, b, c});
    CanvasTestHarness::runEventLoop();
    f.undo().removeAllActions();
    const auto containerOf = [](const QBTClipBaseElementPtr& element) {
        return std::dynamic_pointer_cast<QBTClipContainer>(element->clipContainer());
    };
    // Each element's group and index are kept for the undo check.
    QList<std::pair<QBTClipContainerGroupPtr, qsizetype>> places;
    for (const auto& element : {QBTClipBaseElementPtr(a), QBTClipBaseElementPtr(b), QBTClipBaseElementPtr(c)}) {
        const QBTClipContainerGroupPtr group = screen.groupForClipContainer(containerOf(element));
        places.append({group, group->contents().indexOf(containerOf(element))});
    }
    const QImage before = f.grab();
    // Inside a, inside b, and inside the box between them.
    const QList<QPoint> samples{QPoint(int(40 * f.ppp), int(50 * f.ppp)), QPoint(int(70 * f.ppp), int(30 * f.ppp)),
                                QPoint(int(55 * f.ppp), int(35 * f.ppp)), QPoint(int(45 * f.ppp), int(25 * f.ppp))};
    const auto expectLook = [&](const char* when) {
        const QImage now = f.grab();
        for (const QPoint& p : samples)
            EXPECT_TRUE(near(now.pixel(p), before.pixel(p))) << when << " at " << p.x() << "," << p.y() << ": " << std::hex
                                                             << now.pixel(p) << " " << before.pixel(p);
    };

    // The action is dispatched by name; the result tells whether the canvas handled it.
    ASSERT_TRUE(f.canvas().handleAction(QStringLiteral("makeExpandingBoxFromSelected:"), nullptr, nullptr));

    const auto box = std::dynamic_pointer_cast<QBTExpandingBoxClip>(f.elementNamed(screen, QStringLiteral("group")));
    ASSERT_NE(box, nullptr);
    const QBTClipContainerPtr boxContainer = containerOf(box);
    EXPECT_TRUE(boxContainer->isBoxContainer());
    // No padding on any side, so children keep their laid-out places inside the box.
    EXPECT_DOUBLE_EQ(box->leftPaddingInPoints() + box->rightPaddingInPoints() + box->topPaddingInPoints() + box->bottomPaddingInPoints(), 0);
    ASSERT_NE(box->boxContentStylingShape(), nullptr);
    EXPECT_EQ(box->boxContentStylingShape()->strokeStyle(), 0u);
    EXPECT_EQ(box->boxContentStylingShape()->fillStyle(), 0u);
    // The smallest origin of the laid-out frames (whole pixels): a's x (30; c sits on the keyline at 100)
    // and b's y (20).
    const double x0 = ContainerCanvas::offset(box, QBTLayoutEdgeLeft);
    const double y0 = ContainerCanvas::offset(box, QBTLayoutEdgeTop);
    // The box's origin is rounded to whole pixels, so one pixel, 1 / ppp points, is allowed.
    EXPECT_NEAR(x0, 30, 1 / f.ppp);
    EXPECT_NEAR(y0, 20, 1 / f.ppp);
    const QBTClipContainerGroupPtr boxGroup = screen.groupForClipContainer(boxContainer);
    ASSERT_NE(boxGroup, nullptr);
    const qsizetype boxIndex = boxGroup->contents().indexOf(boxContainer);
    // Each tuple holds the element's offsets relative to the bounds origin (30, 20) and its place
    // after the box container: a, b, c follow it at indices 1, 2, 3.
    for (const auto& [element, left, top, order] : {std::tuple{QBTClipBaseElementPtr(a), 0.0, 20.0, 1}, std::tuple{QBTClipBaseElementPtr(b), 30.0, 0.0, 2},
                                                    std::tuple{QBTClipBaseElementPtr(c), 5.0, 30.0, 3}}) {
        SCOPED_TRACE(element->name().toStdString());
        EXPECT_EQ(containerOf(element)->containingBox(), boxContainer);
        EXPECT_EQ(boxGroup->contents().indexOf(containerOf(element)), boxIndex + order);
        // Screen offsets less the box's; the keyline's offset stays.
        EXPECT_NEAR(ContainerCanvas::offset(element, QBTLayoutEdgeLeft), element == c ? 5.0 : left + 30 - x0, 1e-9);
        EXPECT_NEAR(ContainerCanvas::offset(element, QBTLayoutEdgeTop), top + 20 - y0, 1e-9);
    }
    EXPECT_EQ(c->priorityRuleForEdge(QBTLayoutEdgeLeft)->customConstrainer(), keyline);
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Make Box"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.canvas().selectedLayers().size() == 1; }));
    EXPECT_EQ(f.canvas().selectedLayers().first(), box);
    expectLook("boxed");

    ASSERT_TRUE(f.undo().undo());
    EXPECT_EQ(f.elementNamed(screen, QStringLiteral("group")), nullptr);
    qsizetype i = 0;
    // After undo every element is out of the box, back in its old group and index, with its
    // original offsets: a (30, 40), b (60, 20), c 5 from the keyline and 50 down.
    for (const auto& [element, left, top] : {std::tuple{QBTClipBaseElementPtr(a), 30.0, 40.0}, std::tuple{QBTClipBaseElementPtr(b), 60.0, 20.0},
                                             std::tuple{QBTClipBaseElementPtr(c), 5.0, 50.0}}) {
        SCOPED_TRACE(element->name().toStdString());
        EXPECT_EQ(containerOf(element)->containingBox(), nullptr);
        EXPECT_EQ(screen.groupForClipContainer(containerOf(element)), places.at(i).first);
        EXPECT_EQ(places.at(i).first->contents().indexOf(containerOf(element)), places.at(i).second);
        EXPECT_DOUBLE_EQ(ContainerCanvas::offset(element, QBTLayoutEdgeLeft), left);
        EXPECT_DOUBLE_EQ(ContainerCanvas::offset(element, QBTLayoutEdgeTop), top);
        ++i;
    }
    expectLook("after undo");

    ASSERT_TRUE(f.undo().redo());
    EXPECT_EQ(f.elementNamed(screen, QStringLiteral("group")), box);
    EXPECT_EQ(containerOf(a)->containingBox(), boxContainer);
    // Redo moves b back to 60 − x0 and 20 − y0, about (30, 0).
    EXPECT_NEAR(ContainerCanvas::offset(b, QBTLayoutEdgeLeft), 60 - x0, 1e-9);
    EXPECT_NEAR(ContainerCanvas::offset(b, QBTLayoutEdgeTop), 20 - y0, 1e-9);
    expectLook("after redo");
}

TEST(QBTCanvasViewControllerContainers, AnElementOnATrackGoesIntoTheStencilItself)
{
    // The selected element is the track's first item; a later item follows it on the track.
    ContainerCanvas f;
    auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    screen->makeDefaultClipContainers();
    screen->setScreenFormatInEditing(f.harness.screen().screenFormatInEditing());
    screen->setCenterPoint(kScreenCentre);
    // The element is added as the first item of a track container named "row", then renamed, so
    // that container and element names differ.
    const auto first = addColourTrack(*screen, QStringLiteral("row"), QRectF(10, 10, 20, 20), ZWColor::colorWithRGBA(1, 0, 0, 1));
    ASSERT_NE(first, nullptr);
    first->setName(QStringLiteral("first"));
    const auto track = std::dynamic_pointer_cast<QBTTrack>(first->clipContainer());
    ASSERT_NE(track, nullptr);
    const auto later = VivuLayer::create<QBTGraphicClip>(QStringLiteral("later"));
    track->addClip(later);
    // later must be the track's last clip or gap, so the stencil's size below shows it was not
    // taken along.
    ASSERT_EQ(track->clipsAndGaps().constLast(), later);
    f.harness.editScreen(screen);
    f.canvas()._notifyOfSelection({first});
    CanvasTestHarness::runEventLoop();

    f.canvas().makeNestedBlockFromSelected(nullptr);
    CanvasTestHarness::runEventLoop();

    const auto stencil = f.stencilNamed(QStringLiteral("nested"));
    ASSERT_NE(stencil, nullptr);
    const auto copy = f.elementNamed(*stencil, QStringLiteral("row"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), QStringLiteral("first"));
    EXPECT_NE(copy, first);
    // Only the selected first item goes into the stencil: its bounds are that item's 20 × 20.
    EXPECT_EQ(stencil->contentSizeInPoints(), QSizeF(20, 20));
}
