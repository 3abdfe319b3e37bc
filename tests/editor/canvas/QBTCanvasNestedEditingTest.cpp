// Nested blocks entered from the canvas: a double click on a nested block makes its stencil the screen in
// editing, drawn over the picture of what lies behind the block on the parent screen, shifted so that
// the block's origin is the stencil's; going back returns level by level, and the levels end when
// another screen is opened or the canvas hides. Driven with clicks on the offscreen canvas; the checks
// read the document's screen, the levels kept, what the window was told, the undo stack and the
// canvas's pixels, whose colours are worked out by hand from the blocks' places.

#include "CanvasTestHarness.h"
#include "KMPlatform.h"
#include "KMSurface.h"
#include "PixelTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTCanvasVendrilView.h"
#include "QBTClipContainer.h"
#include "QBTDocument.h"
#include "QBTGraphicClip.h"
#include "QBTLayerUIController_NestingContainerClip.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTNestingContainerClip.h"
#include "QBTScreenElements.h"
#include "QBTSingleClipContainer.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"
#include "ZWRunLoop.h"
#include "ZWSystemInfo.h"
#include "ZWUndoManager.h"
#include "ZWXSurfacePool.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kBlue = 0xff0000ff;
constexpr uint32_t kGreen = 0xff00ff00;

// The phone format of the tests (640 × 960 pixels) and its pixels per point.
constexpr QBTMobileScreenFormat kFormat = 4;
double ppp()
{
    return QBTMobileScreenFormatPixelsPerPoint(kFormat);
}
// A rectangle given in pixels, in points.
QRectF points(const QRectF& pixels)
{
    return QRectF(pixels.topLeft() / ppp(), pixels.size() / ppp());
}

// A stencil of `size` pixels, edited at the phone format.
std::shared_ptr<QBTNestableFragment> addStencil(QBTDocument& document, const QString& name, const QSizeF& size)
{
    auto stencil = std::make_shared<QBTNestableFragment>(name);
    stencil->makeDefaultClipContainers();
    document.appPatch()->addNode(stencil);
    stencil->setScreenFormatInEditing(kFormat);
    stencil->setContentSizeInPoints(size / ppp());
    stencil->applyScreenFormat(kFormat);
    return stencil;
}

// A nested block showing `shown`, placed at `pixels` on `screen`, in front of what is there.
std::shared_ptr<QBTNestingContainerClip> addBlock(QBTFragment& screen, const QString& name, const QRectF& pixels,
                                                  const std::shared_ptr<QBTFragment>& shown)
{
    const QRectF frame = points(pixels);
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(name, &QBTNestingContainerClip::staticClassInfo());
    screen.addClipContainer(container);
    auto block = std::dynamic_pointer_cast<QBTNestingContainerClip>(QBTElementOfClipContainer(container));
    block->setNestedFragment(shown);
    block->setContentSizeInPoints(frame.size());
    for (const auto& [edge, offset] : {std::pair{QBTLayoutEdgeLeft, frame.x()}, std::pair{QBTLayoutEdgeTop, frame.y()}}) {
        auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
        rule->setConstrainer(QBTLayoutConstrainerScreen);
        rule->setPointOffsetFromConstrainer(offset);
        block->addLayoutRule(rule);
    }
    screen.performClipLayoutForFormat(kFormat);
    return block;
}

ZWColor colour(uint32_t argb)
{
    return ZWColor::colorWithRGBA_sRGB(qRed(argb) / 255.0, qGreen(argb) / 255.0, qBlue(argb) / 255.0, 1.0);
}

// The parent: a 640 × 960 phone screen (2 pixels per point) with a red band at y 0…40 and a blue band at
// y 80…120 (pixels), and in front of them the block "Card" at y 40, 640 × 200 pixels, showing the stencil
// "Card" of the same size, whose green square sits at (200, 60)…(240, 100). The stencil has a block of
// its own, "Badge" at y 120, showing a 640 × 50 stencil.
class NestedCanvas {
public:
    CanvasTestHarness harness{kFormat};
    ZWLogCapture logs;
    std::shared_ptr<QBTNestableFragment> card;
    std::shared_ptr<QBTNestableFragment> badge;
    std::shared_ptr<QBTNestingContainerClip> block;
    std::shared_ptr<QBTNestingContainerClip> badgeBlock;

    NestedCanvas()
    {
        QBTMenuFragment& parent = harness.screen();
        addColourBlock(parent, QStringLiteral("Red"), points(QRectF(0, 0, 640, 40)), colour(kRed));
        addColourBlock(parent, QStringLiteral("Blue"), points(QRectF(0, 80, 640, 40)), colour(kBlue));
        card = addStencil(harness.document(), QStringLiteral("Card"), QSizeF(640, 200));
        addColourBlock(*card, QStringLiteral("Green"), points(QRectF(200, 60, 40, 40)), colour(kGreen));
        badge = addStencil(harness.document(), QStringLiteral("Badge"), QSizeF(640, 50));
        badgeBlock = addBlock(*card, QStringLiteral("Badge"), QRectF(0, 120, 640, 50), badge);
        block = addBlock(parent, QStringLiteral("Card"), QRectF(0, 40, 640, 200), card);
        harness.layOutAndNotify();
        while (ZWReferenceTimeGetCurrent() <= canvas().drawingBlockedUntilT())
            ZWRunLoop::runFor(0.02);
        CanvasTestHarness::runEventLoop();
        canvas().setActiveToolName(QStringLiteral("select"));
        render();
    }

    QBTCanvasViewController& canvas() { return harness.canvas(); }
    QWidget* view() { return canvas().vendrilView(); }
    QBTFragment* editing() { return harness.document().fragmentInEditing(); }
    // Another screen opened, as the project map opens one.
    void openScreen(QBTFragment& screen)
    {
        harness.document().setFragmentInEditing(&screen);
        canvas()._loadFragmentFromDoc();
    }
    QStringList& calls() { return harness.delegate.fragmentChangeCalls; }
    // At 100 % with the image's origin at the view's, rendered and drawn now.
    void render()
    {
        CanvasTestHarness::runEventLoop();
        canvas()._setZoomIncrementFromNonMouse(0);
        canvas().setPan(QPointF(0, 0));
        canvas().renderNow(canvas().vendrilView());
    }
    // A double click on the image point (at 100 % without pan, view points are image pixels).
    void doubleClick(const QPointF& imagePoint)
    {
        render();
        EditorInput::clicks(view(), imagePoint, 2);
        render();
    }
    double grabRatio() { return view()->devicePixelRatioF(); }
    QPoint at(double x, double y) { return QPoint(int(x * grabRatio()), int(y * grabRatio())); }
    // The samples at image points (the view shows the image 1:1 in view points).
    void expectShown(const QList<PixelSample>& samples)
    {
        render();
        QList<PixelSample> scaled;
        for (const PixelSample& sample : samples)
            scaled.append({sample.what, at(sample.point.x(), sample.point.y()), sample.expected});
        expectGrabSamples(view(), scaled);
    }
    uint32_t shownAt(double x, double y)
    {
        render();
        return EditorGrabPixel(EditorGrab(view()), at(x, y));
    }
};

} // namespace

TEST(QBTCanvasNestedEditing, ADoubleClickEntersTheStencilOverTheParentsPictureAndBackReturnsLevelByLevel)
{
    NestedCanvas f;
    QBTMenuFragment& parent = f.harness.screen();
    const std::shared_ptr<VivuTiledPatch> parentPatch = parent.tiledPatch();
    ASSERT_LT(parentPatch->indexOfLayer(f.block.get()), parentPatch->layerCount() - 1) << "the block has layers behind it";
    const QString undoBefore = f.harness.document().undoManager()->undoActionName();
    EXPECT_FALSE(f.canvas().canGoBackInNestedStack());

    // In: the stencil is the screen in editing, one level, drawn over the parent's picture shifted up by
    // the block's 40 pixels: white where the parent is white at y 40…80, blue where the blue band lies
    // at y 80…120, never the red band above the block.
    f.doubleClick(QPointF(300, 150));
    ASSERT_EQ(f.editing(), f.card.get());
    EXPECT_EQ(f.calls(), (QStringList{QStringLiteral("should Card"), QStringLiteral("will"), QStringLiteral("did"),
                                      QStringLiteral("select Card")}));
    EXPECT_EQ(f.canvas().nestedBlockEditClipBackStack(), (QList<std::shared_ptr<QBTClipBaseElement>>{f.block}));
    EXPECT_EQ(f.canvas().nestedBlockEditStartFragment(), &parent);
    EXPECT_EQ(f.canvas().backgroundTextureOverrideOffset(), f.block->layoutFrame().topLeft());
    EXPECT_NEAR(f.canvas().backgroundTextureOverrideOffset().y(), 40, 0.5);
    ASSERT_NE(f.canvas().backgroundTextureOverride(), nullptr);
    EXPECT_EQ(KMTextureGetHeight(f.canvas().backgroundTextureOverride()), 960u) << "a tile of the parent";
    const QList<PixelSample> levelOne = {{"parent white above the band", QPoint(100, 20), kWhite},
                                         {"the blue band, shifted up by 40", QPoint(100, 45), kBlue},
                                         {"the blue band's lower part", QPoint(100, 75), kBlue},
                                         {"parent white below the band", QPoint(100, 90), kWhite},
                                         {"the stencil's own square", QPoint(220, 80), kGreen}};
    f.expectShown(levelOne);

    // Each render lends the shifted picture from the stencil's pool and gives it back.
    const std::shared_ptr<ZWXSurfacePool> cardPool = f.card->tiledPatch()->surfacePool();
    const size_t lent = cardPool->lentSurfaceCount();
    f.render();
    f.render();
    EXPECT_EQ(cardPool->lentSurfaceCount(), lent);

    // A second level: the badge block at y 120 of the stencil; its picture is the stencil's.
    f.calls().clear();
    f.doubleClick(QPointF(300, 145));
    ASSERT_EQ(f.editing(), f.badge.get());
    EXPECT_EQ(f.canvas().nestedBlockEditClipBackStack(),
              (QList<std::shared_ptr<QBTClipBaseElement>>{f.block, f.badgeBlock}));
    EXPECT_EQ(f.canvas().backgroundTextureOverrideOffset(), f.badgeBlock->layoutFrame().topLeft());
    EXPECT_NEAR(f.canvas().backgroundTextureOverrideOffset().y(), 120, 0.5);
    EXPECT_EQ(f.canvas().nestedBlockEditStartFragment(), &parent) << "the start stays the first level's";

    // A window that refuses keeps the level whole.
    f.calls().clear();
    f.harness.delegate.allowFragmentChange = false;
    f.canvas().goBackInNestedStack(nullptr);
    EXPECT_EQ(f.editing(), f.badge.get());
    EXPECT_EQ(f.canvas().nestedBlockEditClipBackStack().size(), 2);
    EXPECT_EQ(f.canvas().backgroundTextureOverrideOffset(), f.badgeBlock->layoutFrame().topLeft());
    EXPECT_EQ(f.calls(), QStringList{QStringLiteral("should Card")});

    // Back to the stencil: its own level's offset and picture again.
    f.calls().clear();
    f.harness.delegate.allowFragmentChange = true;
    f.canvas().goBackInNestedStack(nullptr);
    ASSERT_EQ(f.editing(), f.card.get());
    EXPECT_EQ(f.calls(), (QStringList{QStringLiteral("should Card"), QStringLiteral("will"), QStringLiteral("did"),
                                      QStringLiteral("select Card")}));
    EXPECT_EQ(f.canvas().nestedBlockEditClipBackStack(), (QList<std::shared_ptr<QBTClipBaseElement>>{f.block}));
    EXPECT_EQ(f.canvas().backgroundTextureOverrideOffset(), f.block->layoutFrame().topLeft());
    f.expectShown(levelOne);

    // Back to the start: nothing kept, no picture behind, and no undo step on the way.
    f.canvas().goBackInNestedStack(nullptr);
    EXPECT_EQ(f.editing(), &parent);
    EXPECT_FALSE(f.canvas().canGoBackInNestedStack());
    EXPECT_EQ(f.canvas().nestedBlockEditStartFragment(), nullptr);
    EXPECT_EQ(f.canvas().backgroundTextureOverride(), nullptr);
    EXPECT_EQ(f.canvas().latestRenderedTileCaptureSurf(), nullptr);
    EXPECT_EQ(f.harness.document().undoManager()->undoActionName(), undoBefore);
    f.expectShown({{"the parent's red band", QPoint(100, 20), kRed}});
    f.canvas().goBackInNestedStack(nullptr);
    EXPECT_EQ(f.editing(), &parent) << "nothing further back";
}

TEST(QBTCanvasNestedEditing, APictureThatDoesNotReachBelowTheStencilIsNotUsed)
{
    NestedCanvas f;
    // The block at y 800 of 960: the parent's picture ends 40 pixels short of the stencil's 200.
    f.block->priorityRuleForEdge(QBTLayoutEdgeTop)->setPointOffsetFromConstrainer(800 / ppp());
    f.harness.layOutAndNotify();
    ASSERT_NEAR(f.block->layoutFrame().top(), 800, 0.5);
    f.render();
    f.canvas().setPan(QPointF(0, 700));
    f.canvas().renderNow(f.canvas().vendrilView());
    EditorInput::clicks(f.view(), QPointF(300, 850) - f.canvas().pan(), 2);
    ASSERT_EQ(f.editing(), f.card.get());
    ASSERT_NE(f.canvas().backgroundTextureOverride(), nullptr);
    // The stencil's own background, the grey pattern, rather than white or blue.
    const uint32_t shown = f.shownAt(100, 45);
    EXPECT_LT(qGray(shown), 160) << std::hex << shown;
    EXPECT_GT(qGray(shown), 90) << std::hex << shown;
}

TEST(QBTCanvasNestedEditing, LevelsEndWithAnotherScreenOrAHiddenCanvasAndSurviveARefusedSurfaceAccess)
{
    NestedCanvas f;
    QBTCanvasViewController& canvas = f.canvas();
    const auto enter = [&] {
        f.openScreen(f.harness.screen());
        f.doubleClick(QPointF(300, 150));
        ASSERT_EQ(f.editing(), f.card.get());
        ASSERT_TRUE(canvas.canGoBackInNestedStack());
    };

    // Another screen that is not the block's: every level goes with its picture.
    enter();
    f.openScreen(*f.badge);
    EXPECT_FALSE(canvas.canGoBackInNestedStack());
    EXPECT_EQ(canvas.nestedBlockEditStartFragment(), nullptr);
    EXPECT_EQ(canvas.nestedBlockEntriesAwaitingRelease(), 0);

    // The canvas hidden: the same.
    enter();
    canvas.viewWillHide();
    EXPECT_FALSE(canvas.canGoBackInNestedStack());
    EXPECT_EQ(canvas.backgroundTextureOverride(), nullptr);

    // Without the surface access: going back changes nothing, and clearing puts the levels aside whole,
    // released by the next clearing.
    enter();
    {
        KMPlatformSettings settings = KMPlatformGetSettings();
        settings.refuseSurfaceAccess = true;
        KMPlatformSettingsOverride refused(settings);
        canvas.goBackInNestedStack(nullptr);
        EXPECT_EQ(f.editing(), f.card.get());
        EXPECT_EQ(canvas.nestedBlockEditClipBackStack().size(), 1);
        EXPECT_EQ(f.logs.count(QStringLiteral("unable to get km lock")), 1);

        canvas._clearNestedBlockBackStack();
        EXPECT_EQ(f.logs.count(QStringLiteral("unable to get surface lock")), 1);
        EXPECT_FALSE(canvas.canGoBackInNestedStack());
        EXPECT_EQ(canvas.backgroundTextureOverride(), nullptr) << "put aside, the levels draw nothing";
        EXPECT_EQ(canvas.nestedBlockEntriesAwaitingRelease(), 1);

        // Entering needs the access too.
        const auto control = std::dynamic_pointer_cast<VivuCanvasEditingOSC>(f.badgeBlock->layerUIController());
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(canvas.oscEnterNestedEditingForClipWithLayerUIController(*control), nullptr);
        EXPECT_TRUE(f.logs.contains(QStringLiteral("unable to lock km context")));
        EXPECT_FALSE(canvas.canGoBackInNestedStack());
    }
    canvas._clearNestedBlockBackStack();
    EXPECT_EQ(canvas.nestedBlockEntriesAwaitingRelease(), 0);
}

TEST(QBTCanvasNestedEditing, TheBackmostLayerCapturesNothingAndTheQuickToolsFollowOneMillisecondLater)
{
    NestedCanvas f;
    QBTCanvasViewController& canvas = f.canvas();
    // A screen whose only element is a block: nothing lies behind it.
    auto plain = std::make_shared<QBTMenuFragment>(QStringLiteral("Plain"));
    plain->makeDefaultClipContainers();
    plain->setScreenFormatInEditing(4);
    f.harness.document().appPatch()->addNode(plain);
    plain->applyScreenFormat(4);
    auto lone = addBlock(*plain, QStringLiteral("Lone"), QRectF(0, 0, 320, 100), f.card);
    f.openScreen(*plain);
    f.render();
    const std::shared_ptr<VivuTiledPatch> patch = plain->tiledPatch();
    ASSERT_EQ(patch->indexOfLayer(lone.get()), patch->layerCount() - 1);

    const auto control = std::dynamic_pointer_cast<VivuCanvasEditingOSC>(lone->layerUIController());
    ASSERT_NE(control, nullptr);
    const int refreshes = canvas.quickToolsRefreshCount();
    EXPECT_EQ(canvas.oscEnterNestedEditingForClipWithLayerUIController(*control), nullptr);
    EXPECT_EQ(canvas.nestedBlockCapturedSurfaceBackStack(), QList<KMSurfaceRef>{nullptr});
    EXPECT_EQ(canvas.backgroundTextureOverride(), nullptr);
    EXPECT_EQ(canvas.quickToolsRefreshCount(), refreshes) << "not at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return (canvas.quickToolsRefreshCount()) == (refreshes + 1); }));
    canvas._clearNestedBlockBackStack();

    // A block that is not on the screen in editing is refused with a log line.
    const auto stray = std::dynamic_pointer_cast<VivuCanvasEditingOSC>(f.badgeBlock->layerUIController());
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(canvas.oscEnterNestedEditingForClipWithLayerUIController(*stray), nullptr);
    EXPECT_TRUE(f.logs.contains(QStringLiteral("layer not in patch")));
    EXPECT_FALSE(canvas.canGoBackInNestedStack());
    // A window that refuses the change: nothing is kept and the screen stays.
    f.harness.delegate.allowFragmentChange = false;
    EXPECT_FALSE(canvas.enterNestedEditingOfElement(lone));
    EXPECT_EQ(f.editing(), plain.get());
    EXPECT_FALSE(canvas.canGoBackInNestedStack());
    f.harness.delegate.allowFragmentChange = true;
    lone->setNestedFragment(nullptr);
    EXPECT_FALSE(canvas.enterNestedEditingOfElement(lone));
    EXPECT_EQ(f.editing(), plain.get());
    EXPECT_FALSE(canvas.canGoBackInNestedStack());
}
