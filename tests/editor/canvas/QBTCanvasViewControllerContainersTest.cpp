// Containers from the selection: "Make nested block" clicked on the quick tools bar moves the selected
// elements into a new stencil on the project map and shows it in their place, in one undo step that
// also takes the stencil away; the stencil's copies keep their places relative to the selection.

#include "CanvasTestHarness.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTCanvasQuickToolsWindowController.h"
#include "QBTCanvasVendrilView.h"
#include "QBTClipContainer.h"
#include "QBTClipContainerGroup.h"
#include "QBTDocument.h"
#include "QBTEditorTypes.h"
#include "QBTGraphicClip.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTNestingContainerClip.h"
#include "QBTScreenElements.h"
#include "QBTScreenGuide.h"
#include "ZWBatchPrompter.h"
#include "ZWPrompter.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

const QPointF kScreenCentre(5000, 5000);

bool near(uint32_t a, uint32_t b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

class ContainerCanvas {
public:
    CanvasTestHarness harness;
    double ppp = QBTMobileScreenFormatPixelsPerPoint(harness.screen().screenFormatInEditing());

    ContainerCanvas()
    {
        QBTEditorRegisterTypes();
        harness.screen().setCenterPoint(kScreenCentre);
        // The project's default format is the one the screen is edited at, as in a project made on it.
        if (QBTAppPatchRootNode* root = harness.document().appPatch()->rootNode())
            root->setDefaultScreenFormat(harness.screen().screenFormatInEditing());
    }
    ~ContainerCanvas() { QBTCanvasQuickToolsWindowController::sharedController().hide(); }
    QBTCanvasViewController& canvas() { return harness.canvas(); }
    QBTAppPatch& graph() { return *harness.document().appPatch(); }
    ZWUndoManager& undo() { return *harness.document().undoManager(); }
    std::shared_ptr<QBTGraphicClip> add(const QString& name, const QRectF& frame, const ZWColor& colour = ZWColor::colorWithRGBA(1, 0, 0, 1))
    {
        return addColourBlock(harness.screen(), name, frame, colour);
    }
    void settle(const QList<std::shared_ptr<VivuLayer>>& selection)
    {
        harness.layOutAndNotify();
        canvas()._setZoomIncrementFromNonMouse(0);
        canvas().setPan(QPointF(0, 0));
        canvas()._notifyOfSelection(selection);
        CanvasTestHarness::runEventLoop();
        undo().removeAllActions();
    }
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
    std::shared_ptr<QBTNestableFragment> stencilNamed(const QString& name)
    {
        for (const TBNNodePtr& node : graph().allNodes())
            if (auto stencil = std::dynamic_pointer_cast<QBTNestableFragment>(node); stencil && stencil->name() == name)
                return stencil;
        return nullptr;
    }
    std::shared_ptr<QBTClipBaseElement> elementNamed(QBTFragment& screen, const QString& name)
    {
        for (const QBTClipContainerGroupPtr& group : screen.clipContainerGroups())
            for (const QBTClipContainerPtr& container : group->contents())
                if (container->name() == name)
                    return QBTElementOfClipContainer(container);
        return nullptr;
    }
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
    a->setElementShadowType(1);
    f.settle({a});
    // Nothing on the map lies across or along the stencil's first place.
    const QPointF expectedPlace = kScreenCentre + QPointF(30, -100);
    for (const TBNNodePtr& node : f.graph().allNodes())
        ASSERT_TRUE(std::abs(node->centerPoint().x() - expectedPlace.x()) >= 10 &&
                    std::abs(node->centerPoint().y() - expectedPlace.y()) >= 8);
    const QBTClipContainerPtr aContainer = std::dynamic_pointer_cast<QBTClipContainer>(a->clipContainer());
    const QBTClipContainerGroupPtr aGroup = f.harness.screen().groupForClipContainer(aContainer);
    const qsizetype aIndex = aGroup->contents().indexOf(aContainer);
    const qsizetype nodesBefore = f.graph().allNodes().size();
    const QImage before = f.grab();
    const QRectF aFrame = a->layoutFrame();
    const QPoint inside(int(40 * f.ppp), int(20 * f.ppp));
    const QPoint outside(int(80 * f.ppp), int(20 * f.ppp));

    f.clickBar(QStringLiteral("Make nested block"));

    const auto stencil = f.stencilNamed(QStringLiteral("nested"));
    ASSERT_NE(stencil, nullptr);
    EXPECT_EQ(f.graph().allNodes().size(), nodesBefore + 1);
    EXPECT_EQ(stencil->centerPoint(), expectedPlace);
    EXPECT_EQ(stencil->contentSizeInPoints(), QSizeF(20, 20));
    const auto copy = f.elementNamed(*stencil, QStringLiteral("a"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a);
    EXPECT_DOUBLE_EQ(ContainerCanvas::offset(copy, QBTLayoutEdgeLeft), 0);
    EXPECT_DOUBLE_EQ(ContainerCanvas::offset(copy, QBTLayoutEdgeTop), 0);
    // The shadow stays on the element and goes with its copy.
    EXPECT_EQ(std::dynamic_pointer_cast<QBTGraphicClip>(copy)->elementShadowType(), 1u);
    EXPECT_EQ(a->elementShadowType(), 1u);

    const auto block = std::dynamic_pointer_cast<QBTNestingContainerClip>(f.elementNamed(f.harness.screen(), QStringLiteral("nested")));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->nestedFragment(), stencil);
    EXPECT_DOUBLE_EQ(ContainerCanvas::offset(block, QBTLayoutEdgeLeft), 30);
    EXPECT_DOUBLE_EQ(ContainerCanvas::offset(block, QBTLayoutEdgeTop), 10);
    EXPECT_EQ(block->contentSizeInPoints(), QSizeF(20, 20));
    EXPECT_EQ(f.harness.screen().groupForClipContainer(aContainer), nullptr);
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Make Component"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.canvas().selectedLayers().size() == 1; }));
    EXPECT_EQ(f.canvas().selectedLayers().first(), block);
    // The block takes the element's place on the screen.
    const QImage after = f.grab();
    const QRectF frame = block->layoutFrame();
    EXPECT_NEAR(frame.x(), aFrame.x(), 1e-6);
    EXPECT_NEAR(frame.y(), aFrame.y(), 1e-6);
    EXPECT_NEAR(frame.width(), aFrame.width(), 0.5);
    // The block shows the element's copy where the element was, and nothing around it changed.
    EXPECT_TRUE(near(after.pixel(inside), before.pixel(inside))) << std::hex << after.pixel(inside) << " " << before.pixel(inside);
    EXPECT_TRUE(near(after.pixel(outside), before.pixel(outside))) << std::hex << after.pixel(outside) << " " << before.pixel(outside);

    ASSERT_TRUE(f.undo().undo());
    EXPECT_EQ(f.harness.screen().groupForClipContainer(aContainer), aGroup);
    EXPECT_EQ(aGroup->contents().indexOf(aContainer), aIndex);
    EXPECT_EQ(a->elementShadowType(), 1u);
    EXPECT_EQ(f.elementNamed(f.harness.screen(), QStringLiteral("nested")), nullptr);
    EXPECT_EQ(f.stencilNamed(QStringLiteral("nested")), nullptr);
    EXPECT_EQ(f.graph().allNodes().size(), nodesBefore);
    f.grab();
    EXPECT_TRUE(near(f.grab().pixel(inside), before.pixel(inside))) << "the element shows again";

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
        const double width = f.harness.screen().renderSizeForFormat(format)->width() / f.ppp;
        // b ends 20 points before the right edge and is pinned there; c's right edge is on a guide at 60.
        const auto b = f.add(QStringLiteral("b"), QRectF(width - 40, 10, 20, 20));
        auto right = QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeRight);
        right->setPointOffsetFromConstrainer(-20);
        b->addLayoutRule(right);
        const auto c = f.add(QStringLiteral("c"), QRectF(width - 70, 40, 20, 20));
        auto guide = QBTScreenGuide::screenGuideParallelToYAxisAtPosition((width - 60) * f.ppp, format);
        f.harness.screen().addScreenGuide(guide);
        auto onGuide = QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeRight);
        onGuide->setConstrainer(QBTLayoutConstrainerCustom);
        onGuide->setCustomConstrainer(guide);
        onGuide->setPointOffsetFromConstrainer(10);
        c->addLayoutRule(onGuide);
        f.settle({b, c});
        f.canvas().makeNestedBlockFromSelected(nullptr);
        CanvasTestHarness::runEventLoop();
        const auto stencil = f.stencilNamed(QStringLiteral("nested"));
        ASSERT_NE(stencil, nullptr);
        // Bounds: x from width − 70 to width − 20.
        EXPECT_NEAR(ContainerCanvas::offset(f.elementNamed(*stencil, QStringLiteral("b")), QBTLayoutEdgeRight), 0, 1e-9);
        // guide + old offset − bounds' right = (w − 60) + 10 − (w − 20) = −30.
        EXPECT_NEAR(ContainerCanvas::offset(f.elementNamed(*stencil, QStringLiteral("c")), QBTLayoutEdgeRight), -30, 1e-9);
        EXPECT_NEAR(ContainerCanvas::offset(f.elementNamed(*stencil, QStringLiteral("c")), QBTLayoutEdgeLeft), 0, 1e-9);
        EXPECT_NEAR(ContainerCanvas::offset(f.elementNamed(*stencil, QStringLiteral("b")), QBTLayoutEdgeTop), 0, 1e-9);
        EXPECT_NEAR(ContainerCanvas::offset(f.elementNamed(*stencil, QStringLiteral("c")), QBTLayoutEdgeTop), 30, 1e-9);
    }
    struct Case {
        const char* name;
        bool secondOnOtherKeyline;
        bool alert;
    };
    for (const Case& c : {Case{"both centred on one keyline", false, false}, Case{"two keylines", true, true}}) {
        SCOPED_TRACE(c.name);
        ContainerCanvas f;
        auto prompter = std::make_shared<ZWBatchPrompter>();
        prompter->answerButton(0);
        ZWPrompter::Scope scope(prompter);
        const QBTMobileScreenFormat format = f.harness.screen().screenFormatInEditing();
        auto k1 = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(60 * f.ppp, format);
        auto k2 = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(90 * f.ppp, format);
        f.harness.screen().addScreenGuide(k1);
        f.harness.screen().addScreenGuide(k2);
        const auto x = f.add(QStringLiteral("x"), QRectF(0, 10, 20, 20));
        const auto y = f.add(QStringLiteral("y"), QRectF(0, 40, 40, 20));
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
        EXPECT_EQ(second->centerPoint(), first->centerPoint() + QPointF(30, -20));
    }
}
