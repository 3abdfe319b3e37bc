// The canvas's drawing, read from the canvas view as the user sees it (QWidget::grab): the clear
// colours, the tiles against renders from nothing, sampling, the screen's shadow, the fold line, the
// focus highlight, the grid, the rubber band, the order of the on-screen controls, the 3D blow-out
// view's planes, and the sequencing of drawings and renders (with the renders a drawing runs itself
// after a format change or in a drag without tiles). Colours, offsets and counts are written out by hand.

#include "CanvasTestHarness.h"
#include "JXTTileCache.h"
#include "KMDrawing.h"
#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "KMTransform3D.h"
#include "PixelTestSupport.h"
#include "QBTCanvasVendrilView.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTDocumentServices.h"
#include "QBTEditorTypes.h"
#include "QBTFragmentGridDescriptor.h"
#include "QBTGraphicClip.h"
#include "QBTLayerUIController_Clip.h"
#include "QBTMenuFragment.h"
#include "QBTSequenceFragment.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuCanvasOSCHost.h"
#include "VivuLayer.h"
#include "VivuRenderRequest.h"
#include "VivuRenderSupport.h"
#include "VivuTiledPatch.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWNotification.h"
#include "ZWRunLoop.h"
#include "ZWSystemInfo.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kGreen = 0xff00ff00;
constexpr uint32_t kBlue = 0xff0000ff;
// The clear colours, 0.17 grey and (0.25, 0.5, 0.45), in 8 bits.
constexpr uint32_t kClearDefault = 0xff2b2b2b;
constexpr uint32_t kClearOther = 0xff408073;

ZWColor colourOf(uint32_t argb)
{
    return ZWColor::colorWithRGBA_sRGB(((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0,
                                       1.0);
}

// `over` with straight alpha `alpha` blended over the opaque `under`, per channel.
uint32_t blend(uint32_t over, double alpha, uint32_t under)
{
    uint32_t out = 0xff000000;
    for (int shift : {16, 8, 0}) {
        const double c = alpha * ((over >> shift) & 0xff) + (1 - alpha) * ((under >> shift) & 0xff);
        out |= uint32_t(std::lround(c)) << shift;
    }
    return out;
}

uint32_t scaled(uint32_t colour, double factor)
{
    return blend(kBlack, 1 - factor, colour);
}

// A grey under `count` shadow quads of black at 2/127, each blended into 8 bits.
uint32_t shadowed(uint32_t grey, int count)
{
    int v = int(grey & 0xff);
    for (int i = 0; i < count; ++i)
        v = int(v * (1 - 2.0 / 127.0));
    return 0xff000000u | uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v);
}

void waitOutDrawingBlock(QBTCanvasViewController& canvas)
{
    while (ZWReferenceTimeGetCurrent() <= canvas.drawingBlockedUntilT())
        ZWRunLoop::runFor(0.02);
}

// Draws the canvas view now and reads what it shows.
QImage drawAndGrab(QBTCanvasViewController& canvas)
{
    canvas.vendrilView()->drawNow();
    return canvas.vendrilView()->grab().toImage();
}

QImage grab(QBTCanvasViewController& canvas)
{
    return canvas.vendrilView()->grab().toImage();
}

::testing::AssertionResult pixelNear(const QImage& image, int x, int y, uint32_t expected, int tolerance = 2)
{
    if (!image.rect().contains(x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the view";
    const uint32_t actual = image.pixel(x, y);
    if (nearARGB(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << "): " << describeARGB(actual).toStdString()
                                         << ", expected " << describeARGB(expected).toStdString();
}

// The view pixel of an image point at zoom factor `zoom` and pan `pan` (backing scale 1).
QPoint viewPoint(const QPointF& image, const QPointF& pan, double zoom)
{
    return QPoint(int(std::lround((image.x() - pan.x()) * zoom)), int(std::lround((image.y() - pan.y()) * zoom)));
}

// The harness's screen edited at its default format (dark grey clear colour).
void editAtDefaultFormat(CanvasTestHarness& harness)
{
    harness.screen().setDefaultScreenFormat(harness.screen().screenFormatInEditing());
}

// Shows the harness's screen at a zoom increment and pan, rendered and drawn.
QImage showAt(CanvasTestHarness& harness, double increment, const QPointF& pan)
{
    QBTCanvasViewController& canvas = harness.canvas();
    waitOutDrawingBlock(canvas);
    canvas._setZoomIncrementFromNonMouse(increment);
    canvas.setPan(pan);
    canvas.renderNow(canvas.vendrilView());
    return drawAndGrab(canvas);
}

} // namespace

TEST(QBTCanvasViewControllerDrawing, ClearColourFollowsTheFormatAndBeforeTheFirstRenderIsAllThereIs)
{
    struct Case {
        const char* what;
        bool otherFormat;
        uint32_t clear;
    };
    for (const Case& c : {Case{"default format", false, kClearDefault}, Case{"other format", true, kClearOther}}) {
        // The project window lets no render through until it shows the screen.
        CanvasTestHarness harness(2, false);
        QBTCanvasViewController& canvas = harness.canvas();
        QBTMenuFragment& screen = harness.screen();
        screen.setDefaultScreenFormat(c.otherFormat ? 1 : screen.screenFormatInEditing());
        ASSERT_EQ(screen.defaultScreenFormat() != screen.screenFormatInEditing(), c.otherFormat) << c.what;
        harness.delegate.shouldRender = false;
        canvas.setCanvasDelegate(&harness.delegate);
        canvas.setDocument(&harness.document());
        waitOutDrawingBlock(canvas);
        canvas._setZoomIncrementFromNonMouse(-2);
        canvas.setPan(QPointF(-40, -40));
        CanvasTestHarness::runEventLoop();
        ASSERT_EQ(canvas.latestImageToViewTransform(), nullptr) << c.what;
        // A drawing before the first render: the clear colour everywhere, no tile or shadow.
        harness.delegate.shouldRender = true;
        const QImage before = drawAndGrab(canvas);
        for (const QPoint& p : {QPoint(2, 2), QPoint(40, 40), QPoint(60, 80), QPoint(300, 100)})
            EXPECT_TRUE(pixelNear(before, p.x(), p.y(), c.clear)) << c.what << " before the first render";
        EXPECT_EQ(harness.delegate.didRender, 0) << c.what;

        canvas.renderNow(canvas.vendrilView());
        const QImage after = grab(canvas);
        // The screen (white, at (20, 20) in the view at 50 %) over the clear colour.
        EXPECT_TRUE(pixelNear(after, 60, 80, kWhite)) << c.what;
        EXPECT_TRUE(pixelNear(after, 300, 100, c.clear)) << c.what;
    }
}

TEST(QBTCanvasViewControllerDrawing, ThreeElementsShowAsARenderFromNothingWithShadowFoldAndOverflow)
{
    CanvasTestHarness harness;
    editAtDefaultFormat(harness);
    QBTCanvasViewController& canvas = harness.canvas();
    QBTMenuFragment& screen = harness.screen();
    addColourBlock(screen, QStringLiteral("red"), QRectF(10, 10, 30, 30), colourOf(kRed));
    addColourBlock(screen, QStringLiteral("green"), QRectF(60, 20, 30, 30), colourOf(kGreen));
    addColourBlock(screen, QStringLiteral("blue"), QRectF(20, 70, 30, 30), colourOf(kBlue));
    harness.layOutAndNotify();
    CanvasTestHarness::runEventLoop();
    VivuTiledPatch& patch = *canvas.patch();
    const QSizeF device = patch.canvasSize();
    ASSERT_EQ(device, QSizeF(240, 320));
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(screen.screenFormatInEditing());

    // 100 %: the first 240 × 240 image pixels against a render from nothing.
    const QPointF pan(-40, -40);
    QImage shown = showAt(harness, 0, pan);
    patch.invalidateCaches();
    ZWError error;
    const auto expected = VivuRenderPatchRegionToPixelBuffer(patch, QRectF(0, 0, 240, 240),
                                                             ZWVariant(canvas._backgroundWithScreenColor()), &screen, &error);
    ASSERT_TRUE(expected) << error.description.toStdString();
    int differing = 0;
    for (int y = 0; y < 240 && y + 40 < shown.height(); ++y) {
        for (int x = 0; x < 240; ++x) {
            if (!nearARGB(shown.pixel(x + 40, y + 40), pixelAt(*expected, x, y)) && differing++ < 3)
                ADD_FAILURE() << "image (" << x << ", " << y << "): " << describeARGB(shown.pixel(x + 40, y + 40)).toStdString()
                              << ", rendered from nothing " << describeARGB(pixelAt(*expected, x, y)).toStdString();
        }
    }
    EXPECT_EQ(differing, 0);
    // Each element's colour at its centre, the screen colour between them.
    EXPECT_TRUE(pixelNear(shown, int(25 * ppp) + 40, int(25 * ppp) + 40, kRed));
    EXPECT_TRUE(pixelNear(shown, int(75 * ppp) + 40, int(35 * ppp) + 40, kGreen));
    EXPECT_TRUE(pixelNear(shown, int(35 * ppp) + 40, int(85 * ppp) + 40, kBlue));
    EXPECT_TRUE(pixelNear(shown, int(50 * ppp) + 40, int(55 * ppp) + 40, kWhite));

    // The shadow: quads of alpha 2/127 offset by 3.5 view pixels across and 2.6 down, five by five. Three
    // pixels left of the screen lie in 2 columns × 5 rows of them, three above in 5 × 1; far off in none.
    EXPECT_TRUE(pixelNear(shown, 40 - 3, 140, shadowed(kClearDefault, 10)));
    EXPECT_TRUE(pixelNear(shown, 140, 40 - 3, shadowed(kClearDefault, 5)));
    EXPECT_TRUE(pixelNear(shown, 40 - 20, 140, kClearDefault));

    // A layout three device heights long: the overflow checkerboard below the device screen (16-pixel
    // squares of 0.5 and 0.45 grey), and the fold line at the device height, 60 view pixels beyond both
    // sides at 100 % and at 50 %.
    screen._setComputedLayoutExtent(3 * device.height());
    ASSERT_EQ(canvas._canvasLayoutSize(), QSizeF(240, 960));
    const uint32_t foldOverClear = blend(0xff450d7a, 0.8, kClearDefault); // (0.27, 0.05, 0.48) at 0.8
    for (const auto& [increment, zoom] : {std::pair{0.0, 1.0}, std::pair{-2.0, 0.5}}) {
        const QPointF foldPan(-80 / zoom, device.height() - 120 / zoom);
        shown = showAt(harness, increment, foldPan);
        const QPoint foldLeft = viewPoint(QPointF(0, device.height()), foldPan, zoom);
        ASSERT_EQ(foldLeft, QPoint(80, 120)) << zoom;
        EXPECT_TRUE(pixelNear(shown, foldLeft.x() - 58, foldLeft.y(), foldOverClear, 3)) << zoom;
        EXPECT_TRUE(pixelNear(shown, foldLeft.x() - 64, foldLeft.y(), kClearDefault)) << zoom;
        const int right = viewPoint(QPointF(device.width(), 0), foldPan, zoom).x();
        EXPECT_TRUE(pixelNear(shown, right + 58, foldLeft.y(), foldOverClear, 3)) << zoom;
        EXPECT_TRUE(pixelNear(shown, right + 64, foldLeft.y(), kClearDefault)) << zoom;
        // Below the fold: the checkerboard's squares at their centres.
        const QPoint first = viewPoint(QPointF(8, device.height() + 40), foldPan, zoom);
        const QPoint second = viewPoint(QPointF(24, device.height() + 40), foldPan, zoom);
        EXPECT_TRUE(pixelNear(shown, first.x(), first.y(), 0xff808080)) << zoom;
        EXPECT_TRUE(pixelNear(shown, second.x(), second.y(), 0xff737373)) << zoom;
    }
}

TEST(QBTCanvasViewControllerDrawing, WholePowerOfTwoZoomsSampleNearestOthersLinear)
{
    struct Case {
        double increment;
        bool hardEdges;
    };
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    const QSizeF t = canvas.patch()->tileSize();
    for (const Case& c : {Case{0, true}, Case{2, true}, Case{4, true}, Case{1, false}, Case{-2, false}, Case{0.5, false}}) {
        waitOutDrawingBlock(canvas);
        canvas._setZoomIncrementFromNonMouse(c.increment);
        const double zoom = canvas._currentZoomFactor();
        // The middle of the first tile at the view's (100, 100).
        const QPointF pan(t.width() / 2 - 100 / zoom, t.height() / 2 - 100 / zoom);
        canvas.setPan(pan);
        canvas.renderNow(canvas.vendrilView());
        // The first tile's capture becomes a 2 × 2 checker stretched over the tile.
        const auto results = canvas.capturedRenderResults();
        ASSERT_EQ(results.size(), 1);
        KMPixelBufferRef checker = KMPatternCreateCheckerboardWithTileSizeAndColors(
            1, KMSizeMake(2, 2), KMRGBAMake(0, 0, 0, 1), KMRGBAMake(1, 1, 1, 1));
        results.first().second->setObject(ZWVariant(ZWKMPixelBuffer::createWithKMPixelBuffer(checker, false)),
                                          QRectF(QPointF(), t));
        const QImage shown = drawAndGrab(canvas);
        // Along the row through the tile's middle, across the edge between the squares.
        int between = 0;
        for (int x = 100 - 20; x <= 100 + 20; ++x) {
            const int grey = qRed(shown.pixel(x, 90));
            if (grey > 4 && grey < 251)
                ++between;
        }
        EXPECT_EQ(between == 0, c.hardEdges) << "increment " << c.increment << ": " << between << " blended pixels";
    }
}

TEST(QBTCanvasViewControllerDrawing, FocusHighlightDimsAroundAndOutlinesOnePixelOutside)
{
    CanvasTestHarness harness;
    editAtDefaultFormat(harness);
    QBTCanvasViewController& canvas = harness.canvas();
    const QPointF pan(-40, -40);
    const QImage before = showAt(harness, 0, pan);
    const QRectF frame(20, 30, 50, 40);
    canvas.drawHighlightRect(frame, canvas.vendrilView()->surface());
    const QImage shown = grab(canvas);
    struct Sample {
        const char* what;
        QPointF image;
        uint32_t expected;
    };
    const uint32_t outline = blend(kRed, 0.5, scaled(kWhite, 0.5));
    for (const Sample& s : {Sample{"inside", QPointF(45, 50), kWhite},
                            Sample{"above (below the status bar)", QPointF(45, 25), scaled(kWhite, 0.5)},
                            Sample{"left", QPointF(5, 50), scaled(kWhite, 0.5)},
                            Sample{"outside the screen", QPointF(-30, 50), scaled(kClearDefault, 0.5)},
                            Sample{"top outline", QPointF(45, 29), outline},
                            Sample{"left outline", QPointF(19, 50), outline},
                            Sample{"right outline", QPointF(71, 50), outline},
                            Sample{"bottom outline", QPointF(45, 71), outline}}) {
        const QPoint p = viewPoint(s.image, pan, 1);
        EXPECT_TRUE(pixelNear(shown, p.x(), p.y(), s.expected, 3)) << s.what;
    }
    EXPECT_EQ(before.pixel(viewPoint(QPointF(45, 50), pan, 1)), shown.pixel(viewPoint(QPointF(45, 50), pan, 1)));
}

TEST(QBTCanvasViewControllerDrawing, GridColumnsSpanTheViewAndAMissingGridIsLogged)
{
    CanvasTestHarness harness;
    editAtDefaultFormat(harness);
    QBTCanvasViewController& canvas = harness.canvas();
    QBTMenuFragment& screen = harness.screen();
    screen.setBaseGrid(nullptr);
    canvas.setShowGrid(true);
    const QPointF pan(-40, -40);
    // A layout longer than the device screen, so the fold line shows the other overlays are drawn.
    screen._setComputedLayoutExtent(400);
    {
        ZWLogCapture log;
        const QImage shown = showAt(harness, -2, QPointF(-80, -80));
        EXPECT_TRUE(log.contains(QStringLiteral("drawGridForFragment]: no grid"))) << log.lines().join('\n').toStdString();
        const QPoint fold = viewPoint(QPointF(-20, 320), QPointF(-80, -80), 0.5);
        EXPECT_TRUE(pixelNear(shown, fold.x(), fold.y(), blend(0xff450d7a, 0.8, kClearDefault), 3));
    }
    // Two columns over the 240 pixels, margins 40 and a gutter of 20: edges at 40, 110, 130 and 200.
    auto grid = std::make_shared<QBTFragmentGridDescriptor>();
    grid->setNumberOfColumns(2);
    grid->setMarginWidthInPixels(40);
    grid->setGutterWidthInPixels(20);
    screen.setBaseGrid(grid);
    const QImage shown = showAt(harness, 0, pan);
    const uint32_t overWhite = blend(0xff00b3e6, 0.6, kWhite);   // (0, 0.7, 0.9) at 0.6
    const uint32_t overClear = blend(0xff00b3e6, 0.6, kClearDefault);
    for (int edge : {40, 110, 130, 200}) {
        EXPECT_TRUE(pixelNear(shown, edge + 40, 100, overWhite, 3)) << edge;
        // Over the whole height of the view, above the screen too.
        EXPECT_TRUE(pixelNear(shown, edge + 40, 0, overClear, 3)) << edge;
        EXPECT_TRUE(pixelNear(shown, edge + 40 + 2, 100, kWhite)) << edge;
    }
    EXPECT_TRUE(pixelNear(shown, 75 + 40, 100, kWhite));
}

TEST(QBTCanvasViewControllerDrawing, RubberbandOfZeroWidthDrawsNothingAndADragUpLeftItsOutline)
{
    CanvasTestHarness harness;
    editAtDefaultFormat(harness);
    QBTCanvasViewController& canvas = harness.canvas();
    const QImage before = showAt(harness, -2, QPointF(-40, -40));
    canvas.setRubberbandSelection(true, QRectF(300, 100, 0, 50));
    EXPECT_EQ(drawAndGrab(canvas), before);

    // Dragged from (350, 150) up and left to (300.4, 100.6): the start corner rounded down, the end
    // corner up.
    canvas.setRubberbandSelection(true, QRectF(350, 150, -49.6, -49.4));
    const QImage shown = drawAndGrab(canvas);
    const uint32_t band = blend(0xffffcc00, 0.9, kClearDefault);
    for (const QPoint& p : {QPoint(325, 150), QPoint(325, 101), QPoint(350, 125), QPoint(301, 125)})
        EXPECT_TRUE(pixelNear(shown, p.x(), p.y(), band, 3));
    EXPECT_TRUE(pixelNear(shown, 325, 125, kClearDefault));
    canvas.setRubberbandSelection(false);
    EXPECT_EQ(drawAndGrab(canvas), before);
}

TEST(QBTCanvasViewControllerDrawing, ARequestLetsOneDrawingOfTheOldTilesThroughAndTheNextRenderTellsTheDelegateOnce)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    QBTMenuFragment& screen = harness.screen();
    const QImage empty = showAt(harness, -2, QPointF(-40, -40));
    // A render has just run; nothing drew since.
    canvas.canvasNeedsRenderNotification(ZWNotification(kVivuCanvasNeedsRenderNotification, &canvas));
    const int toldBefore = harness.delegate.didRender;

    // An edit asks for a render; before it runs, the first drawing shows the old tiles (and tells the
    // delegate of the render before) and later ones leave the surface as it is.
    addColourBlock(screen, QStringLiteral("red"), QRectF(0, 0, 100, 100), colourOf(kRed));
    screen.performClipLayoutForFormat(screen.screenFormatInEditing());
    canvas.enqueueRender();
    KMSurfaceClearRegionWithRGBA(canvas.vendrilView()->surface(), KMRectMake(0, 0, 10, 10), KMRGBAMake(0, 0, 1, 1));
    EXPECT_EQ(drawAndGrab(canvas), empty);
    EXPECT_EQ(harness.delegate.didRender, toldBefore + 1);
    KMSurfaceClearRegionWithRGBA(canvas.vendrilView()->surface(), KMRectMake(0, 0, 10, 10), KMRGBAMake(0, 0, 1, 1));
    EXPECT_TRUE(pixelNear(drawAndGrab(canvas), 5, 5, kBlue)) << "a second drawing before the render drew";
    EXPECT_EQ(harness.delegate.didRender, toldBefore + 1);

    // The render runs when the loop turns; the drawing after it shows the element and tells the
    // delegate, once.
    CanvasTestHarness::runEventLoop();
    const QImage after = drawAndGrab(canvas);
    EXPECT_TRUE(pixelNear(after, 40, 40, kRed));
    drawAndGrab(canvas);
    EXPECT_EQ(harness.delegate.didRender, toldBefore + 2);
}

namespace {

// A control that fills its layer's frame (or, without a layer, a fixed square) with its colour, through
// the canvas's transform, and notes when it drew.
class FillingControl : public VivuCanvasEditingOSC, public VivuOSCScreenSettings {
public:
    static QStringList* log;
    uint32_t colour = kBlack;
    QRectF square;
    QBTFragment* screen = nullptr;

    void renderOSCInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& host) override
    {
        QRectF frame = square;
        if (auto element = std::dynamic_pointer_cast<QBTClipBaseElement>(representedObject()))
            frame = element->layoutFrame();
        if (log)
            log->append(describeARGB(colour));
        fillImageRectAsControl(surface, frame,
                               KMRGBAMake(qRed(colour) / 255.0, qGreen(colour) / 255.0, qBlue(colour) / 255.0, 1.0),
                               host);
    }
    bool interpretClickAtImagePosition(QPointF, const QString&, const ZWEvent*, VivuCanvasOSCHost&) override
    {
        return false;
    }
    bool interpretRightClickAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override { return false; }
    void mouseDraggedAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override {}
    void mouseUpAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override {}
    void setFragment(QBTFragment* fragment) override { screen = fragment; }
    void setAutocreateLayoutOverrides(bool) override {}
    void setSnapToGrid(bool) override {}
    void setSnapToGuides(bool) override {}
};
QStringList* FillingControl::log = nullptr;

} // namespace

TEST(QBTCanvasViewControllerDrawing, SelectedLayersControlsDrawLastSelectedFirstAndOnlyForActiveLayers)
{
    QStringList drawn;
    FillingControl::log = &drawn;
    {
        CanvasTestHarness harness;
        VivuLayer::setLayerUIControllerFactory([](const QString&) { return std::make_shared<FillingControl>(); });
        QBTCanvasViewController& canvas = harness.canvas();
        QBTMenuFragment& screen = harness.screen();
        // Two overlapping elements, selected as a, then b; and an element of another screen, which
        // does not show here.
        auto a = addColourBlock(screen, QStringLiteral("a"), QRectF(10, 10, 60, 60), colourOf(kRed));
        auto b = addColourBlock(screen, QStringLiteral("b"), QRectF(40, 40, 60, 60), colourOf(kRed));
        auto other = std::make_shared<QBTMenuFragment>(QStringLiteral("Other"));
        other->makeDefaultClipContainers();
        auto stray = addColourBlock(*other, QStringLiteral("stray"), QRectF(0, 0, 10, 10), colourOf(kRed));
        harness.layOutAndNotify();
        for (const auto& [element, colour] : {std::pair{a, kGreen}, {b, kBlue}, {stray, kWhite}}) {
            auto control = std::dynamic_pointer_cast<FillingControl>(element->layerUIController());
            ASSERT_TRUE(control);
            control->colour = colour;
        }
        // What the opening of the screen queued has run (it would replace the selection).
        waitOutDrawingBlock(canvas);
        CanvasTestHarness::runEventLoop();
        canvas._setSelectedLayers({a, b, stray});
        const QImage shown = showAt(harness, 0, QPointF(-40, -40));
        const double ppp = QBTMobileScreenFormatPixelsPerPoint(screen.screenFormatInEditing());
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_EQ(drawn.mid(drawn.size() - 2), QStringList({describeARGB(kBlue), describeARGB(kGreen)}));
        EXPECT_FALSE(drawn.contains(describeARGB(kWhite))) << "the inactive layer's control drew";
        EXPECT_EQ(std::dynamic_pointer_cast<FillingControl>(a->layerUIController())->screen, &screen);
        // a on top where they overlap, b beyond a.
        EXPECT_TRUE(pixelNear(shown, int(55 * ppp) + 40, int(55 * ppp) + 40, kGreen));
        EXPECT_TRUE(pixelNear(shown, int(85 * ppp) + 40, int(85 * ppp) + 40, kBlue));
    }
    FillingControl::log = nullptr;
    QBTEditorRegisterTypes();
}

TEST(QBTCanvasViewControllerDrawing, ControlsAreMadeOnlyForRegisteredClassNames)
{
    CanvasTestHarness harness;
    auto element = addColourBlock(harness.screen(), QStringLiteral("a"), QRectF(10, 10, 60, 60), colourOf(kRed));
    // Elements get the element control, resizable screens the resize handle; unknown names nothing.
    EXPECT_TRUE(std::dynamic_pointer_cast<QBTLayerUIController_Clip>(element->layerUIController()));
    EXPECT_TRUE(VivuCanvasEditingOSCNamed(QStringLiteral("QBTFragmentResizeOSCController")));
    EXPECT_EQ(VivuCanvasEditingOSCNamed(QStringLiteral("QBTNoSuchControl")), nullptr);
    EXPECT_EQ(VivuCanvasEditingOSCNamed(QStringLiteral("QBTGraphicClip")), nullptr) << "a model class is no control";
}

namespace {

// The preview renderer's double: every screen renders as a red field of the given pixel size.
class SolidPreviewRenderer : public QBTFragmentPreviewRendering {
public:
    explicit SolidPreviewRenderer(QSize size) : m_size(size) {}
    KMPixelBufferRef renderKMPixelBufferForFragment(QBTFragment*, QBTMobileScreenFormat) override
    {
        return KMPatternCreateCheckerboardWithTileSizeAndColors(4, KMSizeMake(m_size.width(), m_size.height()),
                                                                KMRGBAMake(1, 0, 0, 1), KMRGBAMake(1, 0, 0, 1));
    }
    void setPixelBufferMaxSize(QSize) override {}

private:
    QSize m_size;
};

} // namespace

TEST(QBTCanvasViewControllerDrawing, TabBarSitsOnTheBottomOfTheLayoutOnPhoneFormatsOnly)
{
    const QBTDocumentServices::PreviewRendererFactory previous = QBTDocumentServices::previewRendererFactory();
    QBTDocumentServices::setPreviewRendererFactory([] { return std::make_unique<SolidPreviewRenderer>(QSize(300, 100)); });
    for (const auto& [format, shown] : {std::pair{QBTMobileScreenFormat(18), true}, {QBTMobileScreenFormat(10), false}}) {
        CanvasTestHarness harness(format);
        editAtDefaultFormat(harness);
        QBTCanvasViewController& canvas = harness.canvas();
        addTabBarLinkingTo(harness.document(), harness.screen());
        // The layout runs three device heights.
        const QSizeF device = canvas.patch()->canvasSize();
        harness.screen()._setComputedLayoutExtent(3 * device.height());
        const double bottom = 3 * device.height();
        const QPointF pan(-40, bottom - 400);
        const QImage image = showAt(harness, -2, pan);
        // The middle of the bar (300 × 100 pixels, from the left edge up from the layout's bottom).
        const QPoint middle = viewPoint(QPointF(150, bottom - 50), pan, 0.5);
        const QRgb pixel = image.pixel(middle);
        EXPECT_EQ(nearARGB(pixel, kRed), shown) << format << ": " << describeARGB(pixel).toStdString();
        // Above the bar: the overflow below the fold.
        const QPoint above = viewPoint(QPointF(150, bottom - 130), pan, 0.5);
        EXPECT_LT(std::abs(qRed(image.pixel(above)) - qGreen(image.pixel(above))), 10) << format;
    }
    QBTDocumentServices::setPreviewRendererFactory(previous);
}

TEST(QBTCanvasViewControllerDrawing, BlowOutViewStacksTheGroupsAsTiltedPlanesWithoutOverlays)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    // A multi-page screen of two groups: red in the background group, green in the front one.
    auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    screen->makeDefaultClipContainers();
    screen->setScreenFormatInEditing(2);
    screen->setDefaultScreenFormat(2);
    auto red = addColourTrack(*screen, QStringLiteral("red"), QRectF(10, 10, 30, 30), colourOf(kRed),
                              QStringLiteral("Background"));
    auto green = addColourTrack(*screen, QStringLiteral("green"), QRectF(60, 20, 30, 30), colourOf(kGreen));
    ASSERT_TRUE(red && green);
    harness.editScreen(screen);
    ASSERT_EQ(canvas.patch()->canvasSize(), QSizeF(240, 320));
    canvas.setRender3DBlowOut(true);
    canvas.set3DBlowOutDepthLevel(3);
    canvas.set3DBlowOutRenderMode(0);
    const QPointF pan(0, -160);
    const QImage shown = showAt(harness, -2, pan);
    const auto groups = canvas.capturedLayerRenderGroups();
    // Then the status bar, above every group.
    ASSERT_EQ(groups.size(), 3);
    ASSERT_TRUE(groups.at(0).contains(red));
    ASSERT_TRUE(groups.at(1).contains(green));

    // Image point (x, y) of group i lands, at 50 % with the pan above, on the view point
    //   ((X + 200) / 2, (Y + 150 − 300 i + 160) / 2), where
    //   X = x cos 30° − (0.85 y − x tan 10°) sin 30°, Y = x sin 30° + (0.85 y − x tan 10°) cos 30°.
    // Worked out by hand: the red element's centre (37.5, 37.5) → (109.9, 175.3) in group 0 and
    // (109.9, 25.3) one group up; the green one's (112.5, 52.5) → (142.5, 43.9) in group 1 and (142.5, 193.9)
    // in group 0; the empty (120, 200) → (114.8, 249.4) in group 0 and (114.8, 99.4) in group 1; the left
    // edge's (−2, 160) → (65.1, 213.5) in group 0 and (65.1, 63.5) in group 1.
    struct Sample {
        const char* what;
        QPoint view;
        uint32_t expected;
    };
    // The empty part of group 0 lies under all nine quads of its light shadow (20 view pixels lower).
    for (const Sample& s : {Sample{"red in group 0", QPoint(110, 175), kRed},
                            Sample{"green 300 units higher, in group 1", QPoint(143, 44), kGreen},
                            Sample{"no red at group 1's height", QPoint(110, 25), kClearDefault},
                            Sample{"group 0 shadowed where empty", QPoint(115, 249), shadowed(kClearDefault, 9)},
                            Sample{"group 1 unshadowed where empty", QPoint(115, 99), kClearDefault}})
        EXPECT_TRUE(pixelNear(shown, s.view.x(), s.view.y(), s.expected, 3)) << s.what;
    EXPECT_FALSE(nearARGB(shown.pixel(143, 194), kGreen, 60)) << "green at group 0's height";
    // Across the left edge: group 1 has a faint white outline, group 0 none (only its shadow).
    int brightest0 = 0, brightest1 = 0;
    for (int x = 58; x <= 72; ++x) {
        brightest0 = std::max(brightest0, qRed(shown.pixel(x, 214)));
        brightest1 = std::max(brightest1, qRed(shown.pixel(x, 64)));
    }
    EXPECT_LE(brightest0, int(kClearDefault & 0xff) + 2);
    EXPECT_GE(brightest1, int(kClearDefault & 0xff) + 15);

    // The grid, the fold line of a long layout and a rubber band are not drawn in this view...
    auto grid = std::make_shared<QBTFragmentGridDescriptor>();
    grid->setNumberOfColumns(2);
    grid->setMarginWidthInPixels(40);
    grid->setGutterWidthInPixels(20);
    screen->setBaseGrid(grid);
    canvas.setShowGrid(true);
    ASSERT_TRUE(canvas.screenGuidesVisible());
    screen->_setComputedLayoutExtent(3 * 320);
    canvas.setRubberbandSelection(true, QRectF(300, 200, 60, 60));
    EXPECT_EQ(drawAndGrab(canvas), shown);
    // ...but are in the plain one.
    canvas.setRender3DBlowOut(false);
    const QImage plain = drawAndGrab(canvas);
    EXPECT_TRUE(pixelNear(plain, 330, 200, blend(0xffffcc00, 0.9, kClearDefault), 3)) << "rubber band";
    EXPECT_TRUE(pixelNear(plain, 20, 2, blend(0xff00b3e6, 0.6, kClearDefault), 3)) << "grid column at 40";
}

TEST(QBTCanvasViewControllerDrawing, AFormatChangeSinceTheRenderRendersBeforeDrawing)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    QBTMenuFragment& screen = harness.screen();
    screen.setDefaultScreenFormat(2);
    const QPointF pan(-40, -40);
    const QImage before = showAt(harness, -2, pan);
    ASSERT_EQ(canvas.patch()->canvasSize(), QSizeF(240, 320));
    // Beyond the 240 × 320 screen: clear colour.
    EXPECT_TRUE(pixelNear(before, 170, 70, kClearDefault));
    EXPECT_TRUE(pixelNear(before, 70, 220, kClearDefault));

    // Format 8 is 480 × 800 pixels; no render has run since the change.
    screen.setScreenFormatInEditing(8);
    screen.setDefaultScreenFormat(8);
    const QImage after = drawAndGrab(canvas);
    EXPECT_EQ(canvas.patch()->canvasSize(), QSizeF(480, 800));
    // The image points (300, 100) and (100, 400), inside the larger screen only, show its white.
    EXPECT_TRUE(pixelNear(after, 170, 70, kWhite));
    EXPECT_TRUE(pixelNear(after, 70, 220, kWhite));
    EXPECT_FALSE(canvas.renderPending());
}

TEST(QBTCanvasViewControllerDrawing, ADragWithoutTilesRendersAndTheDrawingShowsTheNewTiles)
{
    for (const bool inDrag : {false, true}) {
        // A canvas that has never rendered (the project window let none through yet): no tiles captured.
        CanvasTestHarness harness(2, false);
        QBTCanvasViewController& canvas = harness.canvas();
        QBTMenuFragment& screen = harness.screen();
        harness.delegate.shouldRender = false;
        canvas.setCanvasDelegate(&harness.delegate);
        screen.setDefaultScreenFormat(2);
        addColourBlock(screen, QStringLiteral("red"), QRectF(0, 0, 100, 100), colourOf(kRed));
        harness.layOutAndNotify();
        canvas.setDocument(&harness.document());
        waitOutDrawingBlock(canvas);
        canvas._setZoomIncrementFromNonMouse(-2);
        canvas.setPan(QPointF(-40, -40));
        CanvasTestHarness::runEventLoop();
        // A render's turn has just come and gone without rendering; nothing drew since.
        canvas.canvasNeedsRenderNotification(ZWNotification(kVivuCanvasNeedsRenderNotification, &canvas));
        ASSERT_EQ(canvas.latestImageToViewTransform(), nullptr) << inDrag;

        harness.delegate.shouldRender = true;
        canvas.enqueueRender();
        canvas.setInDrag(inDrag);
        const QImage shown = drawAndGrab(canvas);
        // In a drag the element (image 0 to 150 at 1.5 pixels per point; the view's (60, 60) is the image's
        // (80, 80)) shows at once, in this drawing; otherwise the clear colour until the render has run.
        EXPECT_TRUE(pixelNear(shown, 60, 60, inDrag ? kRed : kClearDefault)) << inDrag;
        EXPECT_EQ(canvas.renderPending(), !inDrag) << inDrag;
        EXPECT_EQ(harness.delegate.didRender, inDrag ? 1 : 0) << inDrag;
        canvas.setInDrag(false);
        // The render lock was given back: a render still goes through.
        CanvasTestHarness::runEventLoop();
        EXPECT_TRUE(pixelNear(drawAndGrab(canvas), 60, 60, kRed)) << inDrag;
    }
}
