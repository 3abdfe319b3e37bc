/*
 * Drives QBTFragmentPreviewRenderer over test screens and checks the pixel buffers and point-sized
 * images it returns, sampling pixels at chosen points. The fixture registers the test classes
 * before each test and builds screens that hold a red square in the middle of the canvas. The
 * tests cover the canvas size limit, background colour choice by darkness, custom background
 * textures, and failure paths: a held render lock, refused surface access, and an evaluation that
 * gives nothing. After each of those failures the screen's lock must still be free and no pool
 * surface may stay lent. The menu tests add real screens to a project graph, linked by tap events,
 * to check image elements, tab-bar strips and the layout a render leaves behind.
 */
#include "FragmentTestDoubles.h"
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "KMSurface.h"
#include "PixelTestSupport.h"
#include "QBTAppPatchRootNode.h"
#include "QBTFragmentPreviewRenderer.h"
#include "QBTImageClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTScreenElements.h"
#include "QBTSingleClipContainer.h"
#include "TransformTestSupport.h"
#include "VivuImageSourceNode.h"
#include "VivuRenderRequest.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWClassRegistry.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWXSurfacePool.h"

#include <gtest/gtest.h>

#include <semaphore>
#include <thread>

// A screen whose patch holds what the test puts there; it counts the calls the renderer makes of it.
class PreviewTestFragment : public ListFragment {
    ZW_OBJECT(PreviewTestFragment, ListFragment)
public:
    using ListFragment::ListFragment;
    // Raised once for each render of this screen; the override never calls the base, so the test
    // screen only counts.
    int clipsApplied = 0;
    void applyClipsToPatch() override { ++clipsApplied; }
};

ZW_DEFINE_CLASS(PreviewTestFragment, ListFragment)

// A picture source whose evaluation gives nothing.
class BlankTestNode : public VivuNode {
    ZW_OBJECT(BlankTestNode, VivuNode)
public:
    using VivuNode::VivuNode;
    // Gives an empty QVariant for any region, which the failure test uses as an evaluation with no
    // picture.
    QVariant renderTileRegion(const QRectF&, const QList<TBNArrayListRef>&, QVariantMap&) override { return {}; }
};

ZW_DEFINE_CLASS(BlankTestNode, VivuNode)

namespace {

constexpr QBTMobileScreenFormat kIPhone = 18;  // 750 × 1334, portrait
constexpr QBTMobileScreenFormat kAndroid = 10; // a phone in portrait
// Colours are compared as whole 32-bit words, so the same constants are written into textures and
// read back from renders.
constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kBlack = 0xff000000u;
constexpr uint32_t kRed = 0xffff0000u;
constexpr uint32_t kGreen = 0xff00ff00u;
constexpr uint32_t kBlue = 0xff0000ffu;
// At 750 × 1334 pixels the middle is (375, 667), which falls inside the 100 × 100 square.
const QPoint kSquarePoint(375, 667);     // inside the test square, in the middle of the iPhone canvas
// Clear of the square and also clear of the texture's red column (x 100 … 109) and blue row (y 100
// … 109), so it samples the plain field.
const QPoint kBackgroundPoint(600, 1000); // clear of it

// A buffer the test owns, released when it goes.
struct Buffer {
    KMPixelBufferRef ref = nullptr;
    explicit Buffer(KMPixelBufferRef buffer) : ref(buffer) {}
    // Releases whatever reference it was given when it leaves scope; copying is deleted so no two
    // Buffers release the same reference.
    ~Buffer() { KMPixelBufferRelease(ref); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    explicit operator bool() const { return ref != nullptr; }
    // An empty QSize for a null buffer, so a failed render never matches an expected size.
    QSize size() const { return ref ? QSize(int(KMPixelBufferGetWidth(ref)), int(KMPixelBufferGetHeight(ref))) : QSize(); }
    // Wraps the buffer anew for every sample; expectPixels asserts a non-null buffer before any
    // sample is read.
    uint32_t pixel(const QPoint& p) const { return pixelAt(*ZWKMPixelBuffer::createWithKMPixelBuffer(ref, true), p.x(), p.y()); }
};

void expectPixels(const Buffer& buffer, const QList<PixelSample>& samples)
{
    // A fatal assertion in a helper returns only from the helper: the test records the failure and
    // skips the samples.
    ASSERT_TRUE(buffer);
    expectPixelSamples([&](const QPoint& p) { return buffer.pixel(p); }, samples);
}

class PreviewRenderer : public ::testing::Test {
protected:
    // Runs before every test, so the two test classes above are known to the shared registry
    // before any screen of them is made.
    void SetUp() override
    {
        RegisterScreenTestTypes();
        registerTransformTestTypes();
        auto& registry = ZWClassRegistry::shared();
        registry.registerClass<PreviewTestFragment>();
        registry.registerClass<BlankTestNode>();
    }

    // A screen of the iPhone format's size (or a fixed canvas) with a red 100 × 100 square in the middle.
    static std::shared_ptr<PreviewTestFragment> makeScreen(const QSizeF& fixedCanvas = QSizeF())
    {
        // With the default empty size the canvas follows the format passed to the renderer; a
        // given size is set on both the screen and its patch, with portrait layouts turned off.
        auto screen = std::make_shared<PreviewTestFragment>(QStringLiteral("Preview"));
        if (!fixedCanvas.isEmpty()) {
            screen->setSupportsPortraitLayouts(false);
            screen->setCustomCanvasSize(fixedCanvas);
            screen->tiledPatch()->setCanvasSize(fixedCanvas);
        }
        // The square lands in the middle of the canvas.
        screen->tiledPatch()->addLayer(TestPictureLayer::createSolid(QStringLiteral("square"), 100, 100, kRed));
        // Shortened so that a render facing a lock held elsewhere gives up after 20 ms instead of
        // stalling the failure test.
        screen->setRenderLockWait(std::chrono::milliseconds(20));
        return screen;
    }
    static void setDark(QBTFragment& screen, bool dark)
    {
        screen.setOverridesAppWideBackgroundColor(true);
        screen.setUsesDarkBackgroundOverride(dark);
    }
    // A texture of the size whose pixels are green but for a red column at x 100 … 109 and a blue row at
    // y 100 … 109.
    static Buffer makeTexture(int width, int height)
    {
        KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, uint32_t(width), uint32_t(height), kKMPixelFormat_RGBA8, nullptr);
        size_t rowBytes = 0, bytesPerPixel = 0;
        // Rows are stepped by the rowBytes the lock reports rather than by width × 4, so padded
        // rows are written correctly.
        auto* base = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, &bytesPerPixel));
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * rowBytes);
            for (int x = 0; x < width; ++x)
                row[x] = (x >= 100 && x < 110) ? kRed : (y >= 100 && y < 110) ? kBlue : kGreen;
        }
        KMPixelBufferUnlockPixels(buffer);
        // The returned Buffer owns the created reference and releases it.
        return Buffer(buffer);
    }
};

// 2048 on either side renders, 2049 on either side gives nothing, and so does a width of 0.5; a
// refusal must leave the log empty.
TEST_F(PreviewRenderer, CanvasSizeLimits)
{
    QBTFragmentPreviewRenderer renderer;
    EXPECT_EQ(renderer.pixelBufferMaxSize(), QSizeF(2048, 2048));
    struct Case {
        QSizeF canvas;
        bool renders;
    };
    const Case cases[] = {
        {{300, 2048}, true}, {{300, 2049}, false}, {{2048, 300}, true}, {{2049, 300}, false}, {{0.5, 300}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.canvas.width()).arg(c.canvas.height()).toStdString());
        auto screen = makeScreen(c.canvas);
        ZWLogCapture log;
        const Buffer buffer(renderer.renderKMPixelBufferForFragment(screen.get(), kIPhone));
        EXPECT_EQ(bool(buffer), c.renders);
        if (buffer) {
            // A buffer that renders matches the requested canvas exactly, e.g. 300 × 2048.
            EXPECT_EQ(buffer.size(), c.canvas.toSize());
        }
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
    }
    // The size is the renderer's setting (the device previews raise it).
    renderer.setPixelBufferMaxSize(QSize(4096, 4096));
    auto tall = makeScreen(QSizeF(300, 2049));
    EXPECT_TRUE(Buffer(renderer.renderKMPixelBufferForFragment(tall.get(), kIPhone)));
    EXPECT_EQ(renderer.renderKMPixelBufferForFragment(nullptr, kIPhone), nullptr);
}

// Neither an empty patch nor one whose only layer is hidden gives a buffer, and neither writes a
// log line.
TEST_F(PreviewRenderer, AScreenWithoutAVisibleLayerGivesNothingSilently)
{
    auto screen = std::make_shared<PreviewTestFragment>(QStringLiteral("Empty"));
    QBTFragmentPreviewRenderer renderer;
    ZWLogCapture log;
    EXPECT_EQ(renderer.renderKMPixelBufferForFragment(screen.get(), kIPhone), nullptr);
    auto hidden = TestPictureLayer::createSolid(QStringLiteral("hidden"), 10, 10, kRed);
    hidden->setHidden(true);
    screen->tiledPatch()->addLayer(hidden);
    EXPECT_EQ(renderer.renderKMPixelBufferForFragment(screen.get(), kIPhone), nullptr);
    EXPECT_TRUE(log.lines().isEmpty());
    // It was still prepared and laid out for the format.
    EXPECT_EQ(screen->clipsApplied, 2);
    EXPECT_EQ(screen->layouts, 2);
    EXPECT_EQ(screen->tiledPatch()->canvasSize(), QSizeF(750, 1334));
}

TEST_F(PreviewRenderer, BackgroundColourFollowsTheScreensDarkness)
{
    // Only the light screen joins the graph with the root node, so the root's status-bar setting
    // below reaches it.
    auto graph = std::make_shared<QBTAppPatch>();
    auto root = std::make_shared<QBTAppPatchRootNode>(QStringLiteral("_root"));
    graph->addNode(root);
    auto light = makeScreen();
    auto dark = makeScreen();
    setDark(*dark, true);
    graph->addNode(light);

    QBTFragmentPreviewRenderer renderer;
    // Blue for light screens and green for dark ones, so the sampled background shows which colour
    // was chosen.
    renderer.setBackgroundColor(ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1));
    renderer.setBackgroundColorDark(ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1));
    // One renderer, screens of different darkness in a row: each gets its own colour.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        expectPixels(Buffer(renderer.renderKMPixelBufferForFragment(light.get(), kIPhone)),
                     {{"square", kSquarePoint, kRed}, {"light background", kBackgroundPoint, kBlue}});
        expectPixels(Buffer(renderer.renderKMPixelBufferForFragment(dark.get(), kIPhone)),
                     {{"dark background", kBackgroundPoint, kGreen}});
    }
    EXPECT_FALSE(renderer._bgColorImage()); // kept only while a render runs

    // White status-bar text in the project makes any screen of it dark.
    root->setUseWhiteTextInStatusBar(true);
    expectPixels(Buffer(renderer.renderKMPixelBufferForFragment(light.get(), kIPhone)),
                 {{"white status-bar text", kBackgroundPoint, kGreen}});

    // The defaults: white for light screens, black for dark ones.
    QBTFragmentPreviewRenderer defaults;
    expectPixels(Buffer(defaults.renderKMPixelBufferForFragment(dark.get(), kIPhone)),
                 {{"default dark", kBackgroundPoint, kBlack}});
    root->setUseWhiteTextInStatusBar(false);
    expectPixels(Buffer(defaults.renderKMPixelBufferForFragment(light.get(), kIPhone)),
                 {{"default light", kBackgroundPoint, kWhite}});
}

// The canvas is 750 × 1334; a texture at least that large is drawn, and a smaller one on either
// axis leaves the black colour.
TEST_F(PreviewRenderer, ACustomTextureIsDrawnOnlyWhenItCoversTheCanvas)
{
    auto screen = makeScreen();
    QBTFragmentPreviewRenderer renderer;
    renderer.setBackgroundColor(ZWColor::colorWithRGBA_sRGB(0, 0, 0, 1));
    struct Case {
        const char* what;
        QSize texture;
        QPointF offset;
        QList<PixelSample> samples;
    };
    const Case cases[] = {
        {"covering", {760, 1340}, {}, {{"column", {105, 700}, kRed}, {"row", {600, 105}, kBlue}, {"field", kBackgroundPoint, kGreen}}},
        {"with an offset",
         {760, 1340},
         {10, 20},
         {{"column", {95, 700}, kRed}, {"left of it", {85, 700}, kGreen}, {"row", {600, 85}, kBlue}, {"below it", {600, 95}, kGreen}}},
        {"narrower", {700, 1340}, {}, {{"colour", kBackgroundPoint, kBlack}}},
        {"shorter", {760, 1300}, {}, {{"colour", kBackgroundPoint, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Buffer texture = makeTexture(c.texture.width(), c.texture.height());
        // The texture Buffer lives for the whole iteration, so it outlives the render that draws
        // it.
        renderer.setCustomBackgroundTexture(KMPixelBufferGetTexture(texture.ref));
        renderer.setCustomBackgroundTextureOffset(c.offset);
        const Buffer buffer(renderer.renderKMPixelBufferForFragment(screen.get(), kIPhone));
        expectPixels(buffer, c.samples);
        expectPixels(buffer, {{"square over it", kSquarePoint, kRed}});
        // Each render must give back every surface it borrowed from the patch's pool.
        EXPECT_EQ(screen->tiledPatch()->surfacePool()->lentSurfaceCount(), 0u);
    }
}

TEST_F(PreviewRenderer, FailedRendersGiveNothingAndLeaveTheScreenUsable)
{
    QBTFragmentPreviewRenderer renderer;
    auto screen = makeScreen();
    const auto pool = screen->tiledPatch()->surfacePool();
    const size_t lentBefore = pool->lentSurfaceCount();

    // The render lock held by another thread: the render waits its (shortened) time and gives up.
    {
        // held tells the test that the other thread has tried the lock; done tells that thread to
        // let go, so the render runs while the lock is held.
        std::binary_semaphore held{0}, done{0};
        std::thread holder([&] {
            const bool locked = screen->lockPatchForRender();
            held.release();
            done.acquire();
            // Unlocks only if the lock was obtained, so a failed attempt never releases a lock it
            // does not hold.
            if (locked)
                screen->unlockPatch();
        });
        held.acquire();
        ZWLogCapture log;
        EXPECT_EQ(renderer.renderKMPixelBufferForFragment(screen.get(), kIPhone), nullptr);
        // Exactly one line is logged, after the 20 ms wait set in makeScreen.
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("** unable to lock patch for render")});
        done.release();
        holder.join();
    }
    // The failed render left the lock free: it can be taken and given back at once, and the pool
    // lends as many surfaces as before.
    EXPECT_TRUE(screen->lockPatchForRender());
    screen->unlockPatch();
    EXPECT_EQ(pool->lentSurfaceCount(), lentBefore);

    // Access to the rendering framework refused: the lock is given back.
    {
        KMPlatformSettings settings = KMPlatformGetSettings();
        settings.refuseSurfaceAccess = true;
        // The override holds only for this block, so later renders get surface access again.
        KMPlatformSettingsOverride refuse(settings);
        ZWLogCapture log;
        EXPECT_EQ(renderer.renderKMPixelBufferForFragment(screen.get(), kIPhone), nullptr);
        EXPECT_TRUE(log.contains(QStringLiteral("** unable to lock km context for render")));
        // The patch lock was obtained and only the context lock failed; the check after the block
        // shows that the patch lock was given back.
        EXPECT_FALSE(log.contains(QStringLiteral("unable to lock patch")));
    }
    EXPECT_TRUE(screen->lockPatchForRender());
    screen->unlockPatch();
    EXPECT_EQ(pool->lentSurfaceCount(), lentBefore);

    // An evaluation that gives no picture.
    auto blank = VivuLayer::create(QStringLiteral("blank"));
    // Sets the blank node as the layer's image source, so the patch has a visible layer that
    // evaluates to nothing.
    blank->_setOwnedNode(ZWStreamNode::create<BlankTestNode>(QStringLiteral("blank")), kVivuLayerNodeRole_ImageSource);
    screen->tiledPatch()->addLayer(blank);
    EXPECT_EQ(renderer.renderKMPixelBufferForFragment(screen.get(), kIPhone), nullptr);
    EXPECT_TRUE(screen->lockPatchForRender());
    screen->unlockPatch();
    EXPECT_EQ(pool->lentSurfaceCount(), lentBefore);

    // And the screen renders again once the picture is back.
    screen->tiledPatch()->removeLayer(blank);
    // Removing the blank layer leaves only the square, and the same renderer draws it again.
    expectPixels(Buffer(renderer.renderKMPixelBufferForFragment(screen.get(), kIPhone)), {{"square", kSquarePoint, kRed}});
}

TEST_F(PreviewRenderer, ImageIsScaledAndSizedInPointsFromTheFullRender)
{
    auto screen = makeScreen();
    QBTFragmentPreviewRenderer renderer;
    ZWLogCapture log;
    // The requested size is truncated to whole pixels, 100 × 50, while the point size is that of
    // the full render: 750 × 1334 pixels are 375 × 667 points.
    const ZWPointSizedImage image = renderer.renderImageForFragment(screen.get(), kIPhone, QSizeF(100.7, 50.2));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.representation.size(), QSize(100, 50));
    EXPECT_EQ(image.pointSize, QSizeF(375, 667));
    // Scaled down, the square stays in the middle (50, 25), while (90, 40) falls on the default
    // white background.
    EXPECT_EQ(image.representation.pixel(90, 40), kWhite);
    EXPECT_EQ(image.representation.pixel(50, 25), kRed);
    EXPECT_TRUE(log.lines().isEmpty());

    // A size that cannot be scaled to falls back to the full render, with one line.
    const ZWPointSizedImage full = renderer.renderImageForFragment(screen.get(), kIPhone, QSizeF(0, 50));
    ASSERT_FALSE(full.isNull());
    EXPECT_EQ(full.representation.size(), QSize(750, 1334));
    EXPECT_EQ(full.pointSize, QSizeF(375, 667));
    EXPECT_EQ(full.representation.pixel(kSquarePoint), kRed);
    EXPECT_EQ(log.count(QStringLiteral("** -[QBTFragmentPreviewRenderer renderImageForFragment]: could not scale pixbuf: ")), 1);
    EXPECT_EQ(log.lines().size(), 1);

    // Nothing rendered, no image.
    EXPECT_TRUE(renderer.renderImageForFragment(makeScreen(QSizeF(300, 3000)).get(), kIPhone, QSizeF(10, 10)).isNull());
}

// --- single-page screens

class PreviewRendererMenus : public PreviewRenderer {
protected:
    // Each test gets its own graph; addScreen puts every screen in it, which the links and
    // forward-link checks rely on.
    std::shared_ptr<QBTAppPatch> graph = std::make_shared<QBTAppPatch>();

    QBTMenuFragmentPtr addScreen(const QString& name, quint64 menuFormat = QBTMenuFormatScreen)
    {
        auto screen = std::make_shared<QBTMenuFragment>(name);
        screen->setMenuFormat(menuFormat);
        screen->makeDefaultClipContainers();
        // Tab bars get no background shape; every other format gets one in the default colour.
        if (menuFormat != QBTMenuFormatTabBar)
            screen->makeBackgroundShapeWithDefaultColor();
        graph->addNode(screen);
        return screen;
    }
    // A tab bar of the colour whose background goes to `target` on tap.
    QBTMenuFragmentPtr addTabBar(const QString& name, const ZWColor& colour, const QBTFragmentPtr& target)
    {
        auto bar = addScreen(name, QBTMenuFormatTabBar);
        bar->setUseCustomTabBarColor(true);
        bar->setCustomTabBarColor(colour);
        // The event is set on the element of the bar's last clip container.
        linkTo(QBTElementOfClipContainer(bar->clipContainers().last()), target);
        return bar;
    }
    // Builds a one-step go-to-target sequence, stores it under the given touch kind, and adds that
    // kind to the interactions already enabled.
    static void linkTo(const QBTClipBaseElementPtr& element, const QBTFragmentPtr& target,
                       quint64 touch = QBTTouchInteractionTap)
    {
        auto step = std::make_shared<QBTInteractEventDescriptor>();
        step->setEventAction(QBTInteractEventActionGoToTarget);
        step->setTargetInProject(target);
        auto sequence = std::make_shared<QBTInteractEventSequence>();
        sequence->insertInteractEvent(step, 0);
        element->setInteractEvents(sequence, qint64(touch));
        element->setEnabledInteractions(element->enabledInteractions() | touch);
    }
};

// A real screen with a coloured background and one image element of 64 × 64 points at (20, 100) whose
// picture is dark blue above orange: the render shows the background around the element and the
// picture's own pixels inside its frame. The element's bottom layer (its root) draws nothing, and the
// background must still come through it.
TEST_F(PreviewRendererMenus, AnImageElementShowsItsPictureOverTheScreensBackground)
{
    constexpr uint32_t kTeal = 0xff20a0a0u;
    constexpr uint32_t kDarkBlue = 0xff1a4a8au;
    constexpr uint32_t kOrange = 0xffe08020u;
    auto screen = addScreen(QStringLiteral("Pier"));
    // The screen's background shape, in a colour of its own.
    const QBTClipBaseElementPtr background = QBTElementOfClipContainer(screen->clipContainers().last());
    ASSERT_TRUE(background && background->subpatch());
    for (const VivuLayerPtr& layer : background->subpatch()->layers()) {
        const auto* shapes = dynamic_cast<const VivuShapeLayer*>(layer.get());
        // Recolours the first shape of each non-clip shape layer that has any, then reports the
        // change to the shapes node.
        if (shapes && !layer->isClipLayer() && !shapes->shapesNode()->shapes().isEmpty()) {
            shapes->shapesNode()->shapes().first()->setFillColor(ZWColor::colorWithRGBA_sRGB(0x20 / 255.0, 0xa0 / 255.0, 0xa0 / 255.0, 1));
            shapes->shapesNode()->shapesWereUpdated();
        }
    }

    auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("picture"), &QBTImageClip::staticClassInfo());
    screen->addClipContainer(container);
    auto image = std::dynamic_pointer_cast<QBTImageClip>(container->clip());
    ASSERT_TRUE(image);
    image->setContentSizeInPoints(QSizeF(64, 64));
    // Pins the element 20 points from the screen's left edge and 100 points from its top, so its
    // frame spans x 20 … 84 and y 100 … 164 points.
    for (const auto& [edge, offset] : {std::pair{QBTLayoutEdgeLeft, 20.0}, std::pair{QBTLayoutEdgeTop, 100.0}}) {
        auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
        rule->setConstrainer(QBTLayoutConstrainerScreen);
        rule->setPointOffsetFromConstrainer(offset);
        image->addLayoutRule(rule);
    }
    KMPixelBufferRef picture = KMPixelBufferCreate(nullptr, 64, 64, kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0;
    auto* rows = static_cast<uint8_t*>(KMPixelBufferLockPixels(picture, &rowBytes, nullptr));
    // Rows 0 … 31 are dark blue and 32 … 63 orange, each row stepped by the reported rowBytes.
    for (size_t y = 0; y < 64; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(rows + y * rowBytes), 64, y < 32 ? kDarkBlue : kOrange);
    KMPixelBufferUnlockPixels(picture);
    image->imageSourceNode()->setKMPixelBuffer(picture);
    KMPixelBufferRelease(picture);

    // A point of the screen given in points, in the render's pixels.
    const double pixelsPerPoint = QBTMobileScreenFormatPixelsPerPoint(kIPhone);
    const auto at = [pixelsPerPoint](double x, double y) { return QPoint(int(x * pixelsPerPoint), int(y * pixelsPerPoint)); };

    QBTFragmentPreviewRenderer renderer;
    const Buffer buffer(renderer.renderKMPixelBufferForFragment(screen.get(), kIPhone));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer.size(), QSize(750, 1334));
    // At x 52, y 116 is in the picture's top half (100 … 132) and y 148 in its bottom half (132 …
    // 164); (10, 132) lies left of the frame and (52, 180) below it.
    expectPixels(buffer, {{"background", kBackgroundPoint, kTeal},
                          {"left of the picture", at(10, 132), kTeal},
                          {"below the picture", at(52, 180), kTeal},
                          {"picture's top half", at(52, 116), kDarkBlue},
                          {"picture's bottom half", at(52, 148), kOrange}});
}

TEST_F(PreviewRendererMenus, IPhoneAndIPadRendersCarryTheStripOfALinkingTabBar)
{
    auto home = addScreen(QStringLiteral("Home"));
    auto bar = addTabBar(QStringLiteral("Tabs"), ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1), home);
    // A second tab bar that links to the first: the first one's render must not carry its strip.
    auto otherBar = addTabBar(QStringLiteral("More tabs"), ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1), bar);
    linkTo(QBTElementOfClipContainer(bar->clipContainers().last()), otherBar, QBTTouchInteractionLongPress);
    ASSERT_EQ(home->fragmentsWithForwardLinksHere(), QList<QBTFragmentPtr>{bar});
    ASSERT_EQ(bar->fragmentsWithForwardLinksHere(), QList<QBTFragmentPtr>{otherBar});

    QBTFragmentPreviewRenderer renderer;
    // The strip is the tab bar's own render, laid along the bottom edge.
    const Buffer strip(renderer.renderKMPixelBufferForFragment(bar.get(), kIPhone));
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip.size().width(), 750);
    const int stripHeight = strip.size().height();
    ASSERT_GT(stripHeight, 10);
    EXPECT_EQ(strip.pixel(QPoint(375, stripHeight / 2)), kRed) << "a tab bar's own render has no strip";

    // Taken before home's render: if drawing bar's strip also drew otherBar's strip, otherBar's
    // render lock would record another timed wait.
    const int waitsOfOtherBar = otherBar->renderLock().timedWaitCount();
    const Buffer phone(renderer.renderKMPixelBufferForFragment(home.get(), kIPhone));
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone.size(), QSize(750, 1334));
    // Each point in home's bottom stripHeight rows matches the strip's pixel at the same x and y −
    // (1334 − stripHeight); two rows above the strip is home's white background.
    for (const QPoint p : {QPoint(5, 1333), QPoint(375, 1334 - stripHeight), QPoint(740, 1334 - stripHeight / 2)})
        EXPECT_EQ(phone.pixel(p), strip.pixel(p - QPoint(0, 1334 - stripHeight))) << p.x() << "," << p.y();
    EXPECT_EQ(phone.pixel(QPoint(375, 1334 - stripHeight - 2)), kWhite);
    EXPECT_EQ(otherBar->renderLock().timedWaitCount(), waitsOfOtherBar) << "the strip render drew a strip itself";

    // An iPad format carries it too; an Android format does not.
    const Buffer pad(renderer.renderKMPixelBufferForFragment(home.get(), 16));
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad.pixel(QPoint(10, pad.size().height() - 1)), kRed);
    const Buffer android(renderer.renderKMPixelBufferForFragment(home.get(), kAndroid));
    ASSERT_TRUE(android);
    EXPECT_EQ(android.pixel(QPoint(10, android.size().height() - 1)), kWhite);
}

TEST_F(PreviewRendererMenus, ARenderLeavesTheScreenLaidOutWithItsElementsInThePatch)
{
    auto screen = addScreen(QStringLiteral("Home"));
    const QBTClipBaseElementPtr background = QBTElementOfClipContainer(screen->clipContainers().last());
    const std::shared_ptr<VivuTiledPatch> patch = screen->tiledPatch();
    const QSizeF android = *screen->renderSizeForFormat(kAndroid);
    // The patch already has the format's size, so only the render's own layout pass can fit the element.
    patch->setCanvasSize(android);
    ASSERT_NE(background->layoutFrame().size(), android);
    // The background layer is removed first, so the check after the render shows the render put
    // the element back into the patch.
    patch->removeLayer(background);

    QBTFragmentPreviewRenderer renderer;
    const Buffer buffer(renderer.renderKMPixelBufferForFragment(screen.get(), kAndroid));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer.size(), android.toSize());
    EXPECT_TRUE(patch->layers().contains(background));
    // After the render the element is back in the patch and fills the whole canvas, from (0, 0) to
    // the Android size.
    EXPECT_EQ(background->layoutFrame(), QRectF(QPointF(), android));
    // The caches were dropped: the pool holds no surface.
    EXPECT_EQ(patch->surfacePool()->surfaceCount(), 0u);
}

} // namespace
