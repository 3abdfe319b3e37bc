// The canvas controller: binding to the document and its screen in editing, the screen colour and the
// overflow pattern, render requests, and the render into tile caches, checked against renders from
// nothing.

#include "CanvasTestHarness.h"
#include "JXTTileCache.h"
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "KMSurface.h"
#include "KMSurfaceAccessScope.h"
#include "PixelTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTCanvasVendrilView.h"
#include "QBTDocument.h"
#include "QBTDocumentServices.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTGraphicClip.h"
#include "QBTLayoutRule.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTMenuFragment.h"
#include "QBTPendingPreviewElement.h"
#include "QBTProjectNotifications.h"
#include "QBTSequenceFragment.h"
#include "QBTSingleClipContainer.h"
#include "QBTTizenWearableWidgetFragment.h"
#include "QBTWebStatusLink.h"
#include "QBTWidgetFragment.h"
#include "TBNArrayListDictionary.h"
#include "TransformTestSupport.h"
#include "VivuDocumentServices.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuPatch.h"
#include "VivuPlayer.h"
#include "VivuRenderRequest.h"
#include "VivuRenderSupport.h"
#include "VivuTiledPatch.h"
#include "ZWKMPixelBuffer.h"
#include "ZWKMSurface.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWRunLoopModeScope.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

// Premultiplied ARGB words of opaque colours.
constexpr uint32_t kWhite = 0xffffffff;
// Opaque colour words in the same 0xAARRGGBB layout as kWhite; pixels are compared against these
// with nearARGB.
constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kGreen = 0xff00ff00;
constexpr uint32_t kBlue = 0xff0000ff;

// Returns null for a null texture and for a failed allocation or copy. Otherwise it returns an
// RGBA8 copy the size of the texture, which callers then check with ASSERT before reading pixels.
std::shared_ptr<ZWKMPixelBuffer> copyOfTexture(KMTextureRef texture)
{
    if (!texture)
        return nullptr;
    KMPixelBufferRef buffer =
        KMPixelBufferCreate(nullptr, KMTextureGetWidth(texture), KMTextureGetHeight(texture), kKMPixelFormat_RGBA8, nullptr);
    if (!buffer || !KMTextureCopyContentsIntoPixelBuffer(texture, buffer, nullptr))
        return nullptr;
    return ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false);
}

// The pixels the canvas captured for the region of the only rendered node.
std::shared_ptr<ZWKMPixelBuffer> capturedTile(QBTCanvasViewController& canvas, const QRectF& region, int node = 0)
{
    // Indexes the canvas's captured results by node; an index past the end gives null instead of
    // reading out of range.
    const auto results = canvas.capturedRenderResults();
    if (node >= results.size())
        return nullptr;
    return copyOfTexture(VivuTextureOfTileObject(results.at(node).second->objectForRegion(region)));
}

// Takes the red, green and blue bytes of an ARGB word and ignores its alpha, so the colour is
// always opaque. For example, kRed 0xffff0000 gives (1, 0, 0, 1).
ZWColor colourOf(uint32_t argb)
{
    return ZWColor::colorWithRGBA_sRGB(((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0,
                                       1.0);
}

// Every pixel of `actual` within 2/255 of `expected`.
void expectSamePixels(const ZWKMPixelBuffer& actual, const ZWKMPixelBuffer& expected, const char* what)
{
    const KMSize size = KMPixelBufferGetSize(expected.kmPixelBuffer());
    // The sizes must match before any pixel is read; the ASSERTs return early on a mismatch.
    ASSERT_EQ(KMPixelBufferGetSize(actual.kmPixelBuffer()).width, size.width) << what;
    ASSERT_EQ(KMPixelBufferGetSize(actual.kmPixelBuffer()).height, size.height) << what;
    int differing = 0;
    for (int y = 0; y < int(size.height); ++y) {
        for (int x = 0; x < int(size.width); ++x) {
            // The post-increment reports only the first three mismatches (counts 0, 1 and 2) while
            // still counting every one, so the final EXPECT gives the total.
            if (!nearARGB(pixelAt(actual, x, y), pixelAt(expected, x, y)) && differing++ < 3)
                ADD_FAILURE() << what << " at (" << x << ", " << y << "): "
                              << describeARGB(pixelAt(actual, x, y)).toStdString() << ", expected "
                              << describeARGB(pixelAt(expected, x, y)).toStdString();
        }
    }
    EXPECT_EQ(differing, 0) << what;
}

// Records the crash reports handed to the shared web status link.
class RecordingWebStatusLink : public QBTWebStatusLink {
public:
    // The list is not owned; it must outlive the link.
    explicit RecordingWebStatusLink(QStringList* reports) : m_reports(reports) {}
    void sendCrashLog(const QByteArray& report, const QString& account, const QString& email) override
    {
        // Joins report, account and email with "|", and the crash test matches the tail of that
        // string.
        m_reports->append(QString::fromUtf8(report) + QStringLiteral("|") + account + QStringLiteral("|") + email);
    }

private:
    QStringList* m_reports;
};

// A transparent picture layer over the whole layout, on top of the screen's patch, that keeps each
// region and context it is rendered with.
struct ContextProbe {
    // Created solid with 0 and sized to the layout, so it covers the whole layout without changing
    // any pixel.
    std::shared_ptr<TestPictureLayer> layer;
    QList<std::pair<QRectF, QVariantMap>> contexts;

    ContextProbe(VivuTiledPatch& patch, const QSizeF& layout)
    {
        layer = TestPictureLayer::createSolid(QStringLiteral("probe"), int(layout.width()), int(layout.height()), 0);
        patch.addLayer(layer);
        // Zero anchor and centre points put the layer's origin at the layout origin, so rendered
        // regions line up with tile regions.
        layer->transform()->setAnchorPoint(QPointF());
        layer->transform()->setCenterPoint(QPointF());
        // The callback captures this, so the probe must stay at its address once constructed; a
        // copied or moved probe would leave the callback writing into the old object.
        layer->picture()->willRender = [this](const QRectF& region, const QVariantMap& context) {
            contexts.append({region, context});
        };
    }
    // The context of the render of the tile (asked of the picture for that region).
    QVariantMap contextFor(const QRectF& tile) const
    {
        // Matches either the region the picture was rendered for or the tile region the patch
        // requested in its context; with no match it returns an empty map.
        for (const auto& [region, context] : contexts) {
            if (region == tile || context.value(kVivuPatchCtxKey_RequestedTileRegion).toRectF() == tile)
                return context;
        }
        return {};
    }
};

} // namespace

// --- binding

TEST(QBTCanvasViewController, AttachingBindsTheScreenAndDetachingEndsEveryObservation)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    ASSERT_EQ(canvas.fragment(), &harness.screen());
    EXPECT_EQ(canvas.patch(), harness.screen().tiledPatch().get());
    EXPECT_EQ(harness.document().player()->canvasController(), &canvas);

    // The same document again changes nothing (drawing is not blocked anew).
    const double blockedUntil = canvas.drawingBlockedUntilT();
    // Setting the same document again must not reload; the unchanged blocked-until time shows
    // drawing was not blocked afresh.
    canvas.setDocument(&harness.document());
    EXPECT_EQ(canvas.drawingBlockedUntilT(), blockedUntil);
    EXPECT_EQ(canvas.fragment(), &harness.screen());

    // Detaching clears the screen, the patch and the focused clip, and unregisters the canvas from
    // the document's player.
    canvas.setDocument(nullptr);
    EXPECT_EQ(canvas.fragment(), nullptr);
    EXPECT_EQ(canvas.patch(), nullptr);
    EXPECT_EQ(canvas.clipInFocus(), nullptr);
    EXPECT_EQ(harness.document().player()->canvasController(), nullptr);

    // Later notifications reach nothing: no reload, no render request.
    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    center.post(kQBTDocumentFocusElementDidChangeNotification, &harness.document());
    center.post(kQBTDocumentPatchWasModifiedNotification, harness.screen().tiledPatch().get());
    EXPECT_EQ(canvas.fragment(), nullptr);
    EXPECT_FALSE(canvas.renderPending());
}

TEST(QBTCanvasViewController, DeviceLineNamesTheFormatInEditing)
{
    // The device line joins the localized device name and the pixel size of format 18.
    CanvasTestHarness harness(18);
    const QString line = harness.canvas().deviceInfoField()->text();
    EXPECT_TRUE(line.endsWith(QStringLiteral(", 750 × 1334"))) << line.toStdString();
    EXPECT_TRUE(line.startsWith(QBTLocalizedDeviceNameForMobileScreenFormat(18) + QStringLiteral(", ")))
        << line.toStdString();

    // Format 0 leaves the device line empty once the screen is reloaded.
    harness.screen().setScreenFormatInEditing(0);
    harness.canvas()._loadFragmentFromDoc();
    EXPECT_TRUE(harness.canvas().deviceInfoField()->text().isEmpty());
}

TEST(QBTCanvasViewController, WearableWidgetScreenLoadsAtSixtyPercent)
{
    CanvasTestHarness harness;
    auto wearable = std::make_shared<QBTTizenWearableWidgetFragment>();
    harness.document().appPatch()->addNode(wearable);
    harness.document().setFragmentInEditing(wearable.get());
    // The focus notification is what makes the canvas load the new screen in editing.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, &harness.document());
    ASSERT_EQ(harness.canvas().fragment(), wearable.get());
    EXPECT_NEAR(harness.canvas()._currentZoomFactor(), 0.6, 1e-12);
}

// --- screen colour and overflow pattern

TEST(QBTCanvasViewController, ScreenColourFollowsFocusDarkScreensAndStatusBarText)
{
    struct Case {
        const char* what;
        bool focus;
        bool darkScreen;
        bool whiteStatusText;
        uint32_t expected;
    };
    const QList<Case> cases = {
        {"plain screen", false, false, false, kWhite},
        {"dark screen", false, true, false, kBlack},
        {"white status-bar text", false, false, true, kBlack},
        {"element in focus", true, true, true, 0xff4d4d4d},
    };
    for (const Case& c : cases) {
        CanvasTestHarness harness;
        // Without this override the screen's own dark-background setting would not count, and the
        // dark screen case would not differ from the plain one.
        harness.screen().setOverridesAppWideBackgroundColor(true);
        harness.screen().setUsesDarkBackgroundOverride(c.darkScreen);
        harness.document().appPatch()->rootNode()->setUseWhiteTextInStatusBar(c.whiteStatusText);
        std::shared_ptr<QBTGraphicClip> block;
        if (c.focus) {
            block = addColourBlock(harness.screen(), QStringLiteral("block"), QRectF(10, 10, 40, 40), colourOf(kRed));
            harness.document().setClipInFocus(block.get());
        }
        harness.canvas()._loadFragmentFromDoc();
        const auto image = harness.canvas()._backgroundWithScreenColor();
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(KMPixelBufferGetWidth(image->kmPixelBuffer()), 4u) << c.what;
        EXPECT_TRUE(nearARGB(pixelAt(*image, 3, 3), c.expected, 1))
            << c.what << ": " << describeARGB(pixelAt(*image, 3, 3)).toStdString();
        // Focus is cleared before the harness is destroyed, so the document holds no pointer to a
        // block that is going away.
        harness.document().setClipInFocus(nullptr);
    }
}

TEST(QBTCanvasViewController, OverflowPatternIsGreySquaresOrTransparentForHorizontalScreens)
{
    CanvasTestHarness harness;
    const auto pattern = harness.canvas()._backgroundForOverflow();
    ASSERT_TRUE(pattern);
    const QSizeF tile = harness.canvas().patch()->tileSize();
    EXPECT_EQ(KMPixelBufferGetWidth(pattern->kmPixelBuffer()), uint32_t(tile.width()));
    EXPECT_EQ(KMPixelBufferGetHeight(pattern->kmPixelBuffer()), uint32_t(tile.height()));
    // The same grey returns at (16, 16) and the other grey appears at (16, 0) and (0, 16), which
    // makes a checkerboard of 16-pixel squares the size of a tile.
    expectPixelSamples(*pattern, {{"first square", {0, 0}, 0xff808080},
                                  {"its far corner", {15, 15}, 0xff808080},
                                  {"square to the right", {16, 0}, 0xff737373},
                                  {"square below", {0, 16}, 0xff737373},
                                  {"diagonal square", {16, 16}, 0xff808080}});

    harness.screen().setLayoutIsHorizontal(true);
    harness.canvas()._loadFragmentFromDoc();
    const auto horizontal = harness.canvas()._backgroundForOverflow();
    ASSERT_TRUE(horizontal);
    // A horizontal screen gets a fully transparent overflow pattern.
    expectPixelSamples(*horizontal, {{"first square", {0, 0}, 0}, {"square to the right", {16, 0}, 0}});
}

// --- notifications

TEST(QBTCanvasViewController, FormatChangeKeepsPhysicalSizeAndTheCentrePoint)
{
    // The phone formats closest to 2 and 3 pixels per point.
    QBTMobileScreenFormat twoX = 0, threeX = 0;
    // Scans formats 1 to 29 and keeps, for each target, the first format with the smallest
    // distance from 2 and from 3 pixels per point. The strict < keeps the earlier format on a tie,
    // and a zero value takes the first format.
    for (QBTMobileScreenFormat f = 1; f < 30; ++f) {
        const double ratio = QBTMobileScreenFormatPixelsPerPoint(f);
        if (!twoX || std::abs(ratio - 2.0) < std::abs(QBTMobileScreenFormatPixelsPerPoint(twoX) - 2.0))
            twoX = f;
        if (!threeX || std::abs(ratio - 3.0) < std::abs(QBTMobileScreenFormatPixelsPerPoint(threeX) - 3.0))
            threeX = f;
    }
    const double oldRatio = QBTMobileScreenFormatPixelsPerPoint(twoX);
    const double newRatio = QBTMobileScreenFormatPixelsPerPoint(threeX);
    // Requires a ratio change large enough that a zoom left unchanged would clearly fail the
    // checks.
    ASSERT_GT(newRatio, oldRatio * 1.3);

    for (const bool renderedBefore : {true, false}) {
        // A canvas that may not render (its area hidden) has no transform yet.
        CanvasTestHarness harness(twoX, false);
        QBTCanvasViewController& canvas = harness.canvas();
        canvas.setCanvasDelegate(&harness.delegate);
        harness.delegate.shouldRender = renderedBefore;
        canvas.setDocument(&harness.document());
        canvas._setZoomIncrementFromNonMouse(-2); // zoom 0.5
        canvas.setPan(QPointF(100, 40));
        ASSERT_EQ(canvas.latestViewToImageTransform() != nullptr, renderedBefore);
        // The image point at the view centre, in points.
        const double zoom = canvas._currentZoomFactor();
        // (200, 150) is used as the view centre in view pixels. If oldRatio were exactly 2, the
        // view centre in pixels would be (100 + 400, 40 + 300) = (500, 340), which is (250, 170)
        // in points.
        const QPointF centre = (QPointF(100, 40) + QPointF(200, 150) / zoom) / oldRatio;

        harness.screen().setScreenFormatInEditing(threeX);
        ZWNotificationCenter::defaultCenter().post(kQBTFragmentScreenFormatInEditingDidChangeNotification,
                                                   &harness.screen(),
                                                   {{QStringLiteral("oldValue"), qint64(twoX)},
                                                    {QStringLiteral("newValue"), qint64(threeX)}});
        // The zoom scales by oldRatio / newRatio so the on-screen physical size stays the same;
        // for example 0.5 × 2 / 3 ≈ 0.333.
        EXPECT_NEAR(canvas._currentZoomFactor(), zoom * oldRatio / newRatio, 1e-9) << renderedBefore;
        const QPointF after = (canvas.pan() + QPointF(200, 150) / canvas._currentZoomFactor()) / newRatio;
        EXPECT_NEAR(after.x(), centre.x(), 1e-9) << renderedBefore;
        EXPECT_NEAR(after.y(), centre.y(), 1e-9) << renderedBefore;
    }
}

TEST(QBTCanvasViewController, ProjectNodeChangesReachOnlyTheirPart)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    QBTAppPatch& graph = *harness.document().appPatch();
    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    int layoutsPosted = 0;
    // Counts only modification notifications whose sender is the canvas, that is, the ones it
    // posts after laying the screen out.
    ZWNotificationToken watch =
        center.observe(kQBTDocumentPatchWasModifiedNotification, harness.screen().tiledPatch().get(),
                       [&](const ZWNotification& n) {
                           if (n.userInfo().value(QStringLiteral("sender")).value<QObject*>() == &canvas)
                               ++layoutsPosted;
                       });
    // Posts an app-patch change naming the modified node, the way a project edit would.
    auto post = [&](const ZWObjectPtr& node) {
        center.post(kQBTDocumentAppPatchWasModifiedNotification, &graph, {{QStringLiteral("modifiedNode"), ZWVariant(node)}});
    };

    // Another node: nothing.
    post(harness.screen().sharedAs<ZWObject>());
    EXPECT_EQ(layoutsPosted, 0);
    EXPECT_FALSE(canvas.renderPending());

    // The root node: only the colour.
    graph.rootNode()->setUseWhiteTextInStatusBar(true);
    post(graph.rootNode()->sharedAs<ZWObject>());
    // The root node's white status text turns the screen colour black without a layout or a
    // render.
    EXPECT_TRUE(nearARGB(pixelAt(*canvas._backgroundWithScreenColor(), 0, 0), kBlack, 1));
    EXPECT_EQ(layoutsPosted, 0);
    EXPECT_FALSE(canvas.renderPending());

    // The localization sheet: localized again, laid out, announced and rendered.
    ASSERT_TRUE(graph.localizationSheet());
    post(graph.localizationSheet()->sharedAs<ZWObject>());
    EXPECT_EQ(layoutsPosted, 1);
    EXPECT_TRUE(canvas.renderPending());
}

// --- requests

TEST(QBTCanvasViewController, RequestsCoalesceIntoOneRenderPerTurn)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    CanvasTestHarness::runEventLoop();
    // Renders are counted by the delegate's question; the view's paints, which ask it too, are held.
    canvas.vendrilView()->setUpdatesEnabled(false);
    harness.delegate.shouldRenderAsked = 0;

    canvas.enqueueRender();
    canvas.enqueueRender();
    // Two requests in one turn stay pending as one, and the next event loop asks the delegate only
    // once.
    EXPECT_TRUE(canvas.renderPending());
    CanvasTestHarness::runEventLoop();
    EXPECT_EQ(harness.delegate.shouldRenderAsked, 1);
    EXPECT_FALSE(canvas.renderPending());

    // During a drag the request still goes out.
    {
        // A drag run-loop mode still delivers the queued render request.
        ZWRunLoopModeScope drag;
        canvas.enqueueRender();
        CanvasTestHarness::runEventLoop();
    }
    EXPECT_EQ(harness.delegate.shouldRenderAsked, 2);

    // While the player plays requests are dropped.
    harness.document().player()->startPlayback();
    ASSERT_TRUE(harness.document().player()->isPlaying());
    canvas.enqueueRender();
    // While the player plays, a request is not even queued, so nothing is pending and the count
    // stays at 2.
    EXPECT_FALSE(canvas.renderPending());
    CanvasTestHarness::runEventLoop();
    harness.document().player()->stopPlayback();
    EXPECT_EQ(harness.delegate.shouldRenderAsked, 2);
}

namespace {

// An element whose outside picture may be waiting (a scripted element's preview).
class PendingPreviewClip : public QBTGraphicClip, public QBTPendingPreviewElement {
public:
    // Starts dirty; the canvas reads and clears this through the pending-preview interface.
    bool dirty = true;
    bool previewRenderingIsDirty() const override { return dirty; }
    void setPreviewRenderingIsDirty(bool value) override { dirty = value; }
};

} // namespace

TEST(QBTCanvasViewController, PendingPreviewsDuringADragWaitUntilIdle)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("scripted"));
    auto scripted = VivuLayer::create<PendingPreviewClip>(QStringLiteral("scripted"));
    container->setClip(scripted);
    harness.screen().addClipContainer(container);
    CanvasTestHarness::runEventLoop();
    // Renders are counted by the delegate's question; the view's paints, which ask it too, are held.
    canvas.vendrilView()->setUpdatesEnabled(false);
    harness.delegate.shouldRenderAsked = 0;
    scripted->dirty = true;

    {
        ZWRunLoopModeScope drag;
        // During a drag, an immediate render request for a screen with a dirty preview neither
        // asks the delegate nor takes the preview, even after the loop runs in that mode.
        canvas.renderNow(&canvas);
        EXPECT_EQ(harness.delegate.shouldRenderAsked, 0);
        EXPECT_TRUE(scripted->dirty);
        CanvasTestHarness::runEventLoop();
        EXPECT_EQ(harness.delegate.shouldRenderAsked, 0);
    }
    // Idle in the default mode: the preview is taken and the screen rendered.
    CanvasTestHarness::runEventLoop();
    EXPECT_EQ(harness.delegate.shouldRenderAsked, 1);
    EXPECT_FALSE(scripted->dirty);
}

// --- the render

TEST(QBTCanvasViewController, TileGridBackgroundsAndFoldAsTheEngineSeesThem)
{
    struct Case {
        const char* what;
        bool horizontal;
        bool tileIsDeviceScreen;
    };
    for (const Case& c : {Case{"vertical", false, true}, Case{"horizontal", true, true}, Case{"tile not the screen", false, false}}) {
        CanvasTestHarness harness;
        QBTCanvasViewController& canvas = harness.canvas();
        QBTMenuFragment& screen = harness.screen();
        screen.setLayoutIsHorizontal(c.horizontal);
        if (!c.tileIsDeviceScreen) {
            // A drawer is narrower than the device screen.
            screen.setMenuFormat(QBTMenuFormatDrawer);
            screen.setContentSizeInPoints(QSizeF(100, 100));
        }
        screen.applyScreenFormat(screen.screenFormatInEditing());
        canvas._loadFragmentFromDoc();
        VivuTiledPatch& patch = *canvas.patch();
        const QSizeF t = patch.tileSize();
        EXPECT_EQ(t == QBTMobileScreenFormatResolutionInPixels(screen.screenFormatInEditing()), c.tileIsDeviceScreen)
            << c.what;
        // The layout runs on for half a tile.
        screen._setComputedLayoutExtent(1.5 * (c.horizontal ? t.width() : t.height()));
        canvas._setZoomIncrementFromNonMouse(-6); // the whole layout in view
        canvas.setPan(QPointF(-10, -10));
        canvas.renderNow(nullptr);

        // Both rows were evaluated; the engine saw the first row's values (the layers of the screen
        // are not asked for a tile beyond the device screen).
        EXPECT_EQ(canvas.latestRenderTileCount(), 2) << c.what;
        // The first tile has the screen colour behind it (an empty screen shows it).
        const auto firstTile = capturedTile(canvas, QRectF(0, 0, t.width(), t.height()));
        ASSERT_TRUE(firstTile) << c.what;
        // A pixel near the right edge at mid-height shows the screen colour, since the screen has
        // no elements.
        EXPECT_TRUE(nearARGB(pixelAt(*firstTile, int(t.width()) - 2, int(t.height()) / 2), kWhite)) << c.what;
        const ZWObjectPtr colour = canvas._backgroundWithScreenColor();
        const QBTCanvasRenderTile first = canvas.latestRenderTiles().value(0);
        EXPECT_EQ(first.region, QRectF(0, 0, t.width(), t.height())) << c.what;
        EXPECT_FALSE(first.isBelowFold) << c.what;
        // The last layout row visible in this tile is its bottom pixel row, at tile height minus
        // one.
        EXPECT_EQ(first.maxYVisibleInLayout, t.height() - 1.0) << c.what;
        EXPECT_EQ(ZWObjectFromVariant<ZWObject>(first.background), colour) << c.what;
        // The second row as handed to the render.
        const QBTCanvasRenderTile second = canvas.latestRenderTiles().value(1);
        EXPECT_EQ(second.region, c.horizontal ? QRectF(t.width(), 0, t.width(), t.height())
                                              : QRectF(0, t.height(), t.width(), t.height()))
            << c.what;
        // Only when the tile is the device screen does the second row count as below the fold and
        // get the overflow pattern; otherwise it keeps the screen colour.
        EXPECT_EQ(second.isBelowFold, c.tileIsDeviceScreen) << c.what;
        // A vertical layout ends half a tile into the second row; for a 1334-pixel tile the last
        // visible row is 667 − 1 = 666.
        EXPECT_EQ(second.maxYVisibleInLayout, c.horizontal ? t.height() - 1.0 : t.height() / 2 - 1.0) << c.what;
        EXPECT_EQ(ZWObjectFromVariant<ZWObject>(second.background),
                  c.tileIsDeviceScreen ? ZWObjectPtr(canvas._backgroundForOverflow()) : colour)
            << c.what;

        // With only a corner of the first tile in view the second is not evaluated.
        canvas._setZoomIncrementFromNonMouse(0);
        // At zoom increment 0, this pan keeps only a corner of the first tile in view, so a single
        // tile is evaluated.
        canvas.setPan(QPointF(-390, -270));
        canvas.renderNow(nullptr);
        EXPECT_EQ(canvas.latestRenderTileCount(), 1) << c.what;
    }
}

TEST(QBTCanvasViewController, BlowOutViewRendersEachRenderGroupAloneOverTransparency)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    // A multi-page screen: red in the background group, green and blue above it outside any group.
    auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    screen->makeDefaultClipContainers();
    screen->setScreenFormatInEditing(2);
    auto red = addColourTrack(*screen, QStringLiteral("red"), QRectF(10, 10, 30, 30), colourOf(kRed),
                              QStringLiteral("Background"));
    auto green = addColourTrack(*screen, QStringLiteral("green"), QRectF(60, 20, 30, 30), colourOf(kGreen));
    auto blue = addColourTrack(*screen, QStringLiteral("blue"), QRectF(20, 70, 30, 30), colourOf(kBlue));
    ASSERT_TRUE(red && green && blue);
    harness.editScreen(screen);
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(screen->screenFormatInEditing());
    // Converts screen points to pixel coordinates in the tile, truncated to whole pixels.
    const auto at = [ppp](double x, double y) { return QPoint(int(x * ppp), int(y * ppp)); };
    const QPoint redCentre = at(25, 25), greenCentre = at(75, 35), blueCentre = at(35, 85);

    canvas.setRender3DBlowOut(true);
    canvas.renderNow(nullptr);
    const auto groups = canvas.capturedLayerRenderGroups();
    const auto results = canvas.capturedRenderResults();
    ASSERT_GE(groups.size(), 2);
    ASSERT_EQ(results.size(), groups.size());
    // The screen is built plainly again after the render.
    EXPECT_TRUE(canvas.patch()->layerRenderGroups().isEmpty());

    const QRectF origin(QPointF(), canvas.patch()->tileSize());
    bool sawRed = false, sawGreenAndBlue = false;
    // For each group, the result node must be the output node of the group's last layer, and its
    // cache must differ from those of every earlier group (the inner loop compares against each of
    // them).
    for (qsizetype g = 0; g < groups.size(); ++g) {
        // One node per group, the last layer's, with a cache of its own.
        EXPECT_EQ(results.at(g).first, groups.at(g).last()->outputNode().get()) << g;
        for (qsizetype other = 0; other < g; ++other)
            EXPECT_NE(results.at(g).second, results.at(other).second) << g;
        const auto tile = capturedTile(canvas, origin, int(g));
        ASSERT_TRUE(tile) << g;
        const QList<VivuLayerPtr>& group = groups.at(g);
        if (group.contains(red)) {
            sawRed = true;
            EXPECT_TRUE(nearARGB(pixelAt(*tile, redCentre.x(), redCentre.y()), kRed)) << g;
            // An exact 0 means a fully transparent pixel: the red group's render contains nothing
            // of the other tracks.
            EXPECT_EQ(pixelAt(*tile, greenCentre.x(), greenCentre.y()), 0u) << "nothing of the others";
        } else if (group.contains(green)) {
            EXPECT_TRUE(group.contains(blue));
            sawGreenAndBlue = true;
            EXPECT_TRUE(nearARGB(pixelAt(*tile, greenCentre.x(), greenCentre.y()), kGreen)) << g;
            EXPECT_TRUE(nearARGB(pixelAt(*tile, blueCentre.x(), blueCentre.y()), kBlue)) << g;
            EXPECT_EQ(pixelAt(*tile, redCentre.x(), redCentre.y()), 0u) << "transparent where the group draws nothing";
        }
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawGreenAndBlue);

    // Back in the plain view one node composites the whole screen over the screen colour.
    canvas.setRender3DBlowOut(false);
    canvas.renderNow(nullptr);
    // Leaving blow-out gives a single result node again, with all tracks composited in one tile.
    ASSERT_EQ(canvas.capturedRenderResults().size(), 1);
    const auto plain = capturedTile(canvas, origin);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(nearARGB(pixelAt(*plain, redCentre.x(), redCentre.y()), kRed));
    EXPECT_TRUE(nearARGB(pixelAt(*plain, greenCentre.x(), greenCentre.y()), kGreen));
}

TEST(QBTCanvasViewController, WidgetScreenWithOneFormatShowsItsRenderAsThePreviewImage)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    // A single-page screen of an ordinary project makes no preview image.
    addColourBlock(harness.screen(), QStringLiteral("red"), QRectF(10, 10, 30, 30), colourOf(kRed));
    harness.layOutAndNotify();
    canvas.renderNow(nullptr);
    // An ordinary single-page screen gives a null preview image.
    EXPECT_TRUE(canvas.renderedWidgetPreviewImage().isNull());

    auto widget = std::make_shared<QBTWidgetFragment>(QStringLiteral("Widget"));
    widget->makeDefaultClipContainers();
    // The widget must have exactly one format, which is the case in which its render becomes the
    // preview image.
    ASSERT_EQ(widget->widgetScreenFormats().size(), 1);
    addColourTrack(*widget, QStringLiteral("red"), QRectF(10, 10, 30, 30), colourOf(kRed));
    harness.editScreen(widget);
    canvas.renderNow(nullptr);
    const QImage image = canvas.renderedWidgetPreviewImage();
    ASSERT_FALSE(image.isNull());
    const QSizeF t = canvas.patch()->tileSize();
    EXPECT_EQ(image.size(), QSize(int(t.width()), int(t.height())));
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(widget->screenFormatInEditing());
    const QColor inside = image.pixelColor(int(25 * ppp), int(25 * ppp));
    // Loose bounds of 253 and 2 allow for rounding in the conversion to a QImage.
    EXPECT_GE(inside.red(), 253);
    EXPECT_LE(inside.green(), 2);
    EXPECT_LE(inside.blue(), 2);
    // Outside the block the image shows what the canvas captured there.
    const auto captured = capturedTile(canvas, QRectF(QPointF(), t));
    ASSERT_TRUE(captured);
    const QPoint outside(int(60 * ppp), int(60 * ppp));
    // Outside the block, the image's pixel must match the captured tile there and must not be red,
    // so the image is the render itself and not a fill.
    EXPECT_TRUE(nearARGB(image.pixelColor(outside).rgba(), pixelAt(*captured, outside.x(), outside.y())));
    EXPECT_FALSE(nearARGB(image.pixelColor(outside).rgba(), kRed));
}

TEST(QBTCanvasViewController, CapturedTilesEqualARenderFromNothingAlsoAfterAMove)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    QBTMenuFragment& screen = harness.screen();
    addColourBlock(screen, QStringLiteral("red"), QRectF(10, 10, 30, 30), colourOf(kRed));
    auto green = addColourBlock(screen, QStringLiteral("green"), QRectF(60, 20, 30, 30), colourOf(kGreen));
    addColourBlock(screen, QStringLiteral("blue"), QRectF(20, 70, 30, 30), colourOf(kBlue));
    harness.layOutAndNotify();
    CanvasTestHarness::runEventLoop();

    VivuTiledPatch& patch = *canvas.patch();
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(screen.screenFormatInEditing());
    // Checks that there is exactly one result with cached tiles. Then, for each tile region that
    // covers the layout and meets the visible area, it compares the captured tile with a render
    // made from nothing.
    auto expectTilesAsFromNothing = [&](const char* what) {
        const auto results = canvas.capturedRenderResults();
        ASSERT_EQ(results.size(), 1) << what;
        const QStringList regions = results.first().second->cachedRegions();
        ASSERT_FALSE(regions.isEmpty()) << what;
        const QSizeF t = patch.tileSize();
        for (const QRectF& region : VivuTileRegionsCoveringRegion(QRectF(QPointF(), canvas._canvasLayoutSize()), t)) {
            if (!region.intersects(canvas._viewVisibleAreaInCanvasCoords()))
                continue;
            // The capture is copied before the caches are invalidated, so it survives, and the
            // reference render cannot reuse those cached tiles.
            const auto captured = capturedTile(canvas, region);
            ASSERT_TRUE(captured) << what;
            patch.invalidateCaches();
            ZWError error;
            const auto expected =
                VivuRenderPatchRegionToPixelBuffer(patch, region, ZWVariant(canvas._backgroundWithScreenColor()), &screen, &error);
            ASSERT_TRUE(expected) << error.description.toStdString();
            expectSamePixels(*captured, *expected, what);
        }
    };
    expectTilesAsFromNothing("first render");
    const auto before = capturedTile(canvas, QRectF(QPointF(), patch.tileSize()));
    ASSERT_TRUE(before);
    const QPoint greenCentre(int(75 * ppp), int(35 * ppp));
    EXPECT_TRUE(nearARGB(pixelAt(*before, greenCentre.x(), greenCentre.y()), kGreen));
    EXPECT_TRUE(nearARGB(pixelAt(*before, int(25 * ppp), int(25 * ppp)), kRed));
    EXPECT_TRUE(nearARGB(pixelAt(*before, int(35 * ppp), int(85 * ppp)), kBlue));

    // The green block moves down by 40 points, as a drag's layout edit does.
    for (const QBTLayoutRulePtr& rule : green->layoutRules()) {
        if (rule->affectedEdge() == QBTLayoutEdgeTop)
            rule->setPointOffsetFromConstrainer(60);
    }
    harness.layOutAndNotify();
    CanvasTestHarness::runEventLoop();
    expectTilesAsFromNothing("after the move");
    const auto after = capturedTile(canvas, QRectF(QPointF(), patch.tileSize()));
    ASSERT_TRUE(after);
    EXPECT_TRUE(nearARGB(pixelAt(*after, greenCentre.x(), greenCentre.y()), kWhite));
    // At y = 75 points the pixel is inside the moved block.
    EXPECT_TRUE(nearARGB(pixelAt(*after, greenCentre.x(), int(75 * ppp)), kGreen));
}

TEST(QBTCanvasViewController, RefusedAccessKeepsTransformsAndTilesAndABusyLockIsReported)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    addColourBlock(harness.screen(), QStringLiteral("red"), QRectF(10, 10, 30, 30), colourOf(kRed));
    harness.layOutAndNotify();
    canvas.renderNow(nullptr);
    KMTransform3DRef transform = canvas.latestImageToViewTransform();
    ASSERT_TRUE(transform);
    const auto results = canvas.capturedRenderResults();
    ASSERT_EQ(results.size(), 1);
    const QStringList regions = results.first().second->cachedRegions();
    ASSERT_FALSE(regions.isEmpty());

    {
        ZWLogCapture log;
        // The override refuses surface access only within this scope, so the lock check after the
        // scope can succeed again.
        KMPlatformSettings settings = KMPlatformGetSettings();
        settings.refuseSurfaceAccess = true;
        KMPlatformSettingsOverride refuse(settings);
        // A changed pan triggers a render, which cannot lock the context and logs instead.
        canvas.setPan(QPointF(-50, -50)); // a new pan: the render would make new transforms
        EXPECT_TRUE(log.contains(QStringLiteral("** unable to lock km context for render")));
    }
    // The failed render leaves the previous transform, cache object and cached regions in place.
    EXPECT_EQ(canvas.latestImageToViewTransform(), transform);
    ASSERT_EQ(canvas.capturedRenderResults().size(), 1);
    EXPECT_EQ(canvas.capturedRenderResults().first().second, results.first().second);
    EXPECT_EQ(canvas.capturedRenderResults().first().second->cachedRegions(), regions);
    ASSERT_TRUE(harness.screen().lockPatchForRender());
    harness.screen().unlockPatch();

    // Another thread holds the render lock.
    harness.screen().setRenderLockWait(std::chrono::milliseconds(20));
    std::atomic<bool> locked = false, release = false;
    std::thread holder([&] {
        locked = harness.screen().lockPatchForRender();
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        harness.screen().unlockPatch();
    });
    // Waits until the holder thread has the lock, so the render really does meet a busy lock.
    while (!locked)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ZWLogCapture log;
    canvas.renderNow(nullptr);
    // The lock is released only after the render has returned, so the render could not lock within
    // its wait.
    release = true;
    holder.join();
    EXPECT_TRUE(log.contains(QStringLiteral("-[QBTCanvasViewController renderNow]: could not lock"))) << log.lines().join('\n').toStdString();
    EXPECT_EQ(canvas.capturedRenderResults().first().second->cachedRegions(), regions);
}

TEST(QBTCanvasViewController, ThrowingNodeIsLoggedOtherTilesCapturedAndOneReportSent)
{
    QStringList reports;
    // The recording link is installed before the canvas is created and is removed at the end of
    // the test.
    QBTWebStatusLink::_setSharedWebStatusLink(std::make_unique<RecordingWebStatusLink>(&reports));
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    VivuTiledPatch& patch = *canvas.patch();
    const QSizeF t = patch.tileSize();
    // A layout two tiles high gives two rows, so the render can go on after a failure in the first
    // row.
    harness.screen()._setComputedLayoutExtent(2 * t.height());
    canvas._setZoomIncrementFromNonMouse(-6);
    canvas.setPan(QPointF(-10, -10));
    ContextProbe probe(patch, canvas._canvasLayoutSize());
    // The node fails in the first row.
    probe.layer->picture()->willRender = [&](const QRectF&, const QVariantMap&) {
        throw std::runtime_error("probe failed");
    };

    ZWLogCapture log;
    canvas.renderNow(nullptr);
    canvas.renderNow(nullptr);
    // Both renders log the failure, but only one report is sent.
    EXPECT_EQ(log.count(QStringLiteral("exception during eval: std::runtime_error: probe failed")), 2)
        << log.lines().join('\n').toStdString();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.first().startsWith(QStringLiteral("-- Exception at -[QBTCanvasViewController renderNow]\n\n"
                                                          "std::runtime_error: probe failed\n\nCall stack: ")));
    EXPECT_TRUE(reports.first().endsWith(QStringLiteral("|(exception, no account id)|(exception, no email)")));
    // The render went on with the second row after the failure.
    const QStringList lines = log.lines();
    const qsizetype failed = lines.indexOf(lines.filter(QStringLiteral("exception during eval")).value(0));
    // Finds the first log line naming the region that starts at y = tile height, which is the
    // second row, and requires it to come after the failure line.
    const qsizetype next = lines.indexOf(lines.filter(QStringLiteral("region was {{0, %1}").arg(t.height())).value(0));
    EXPECT_GE(failed, 0);
    EXPECT_GT(next, failed);
    QBTWebStatusLink::_setSharedWebStatusLink(nullptr);
}

TEST(QBTCanvasViewController, LayerIsActiveOnlyInsideThePatchAndAtFramesItsElementShows)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    auto block = addColourBlock(harness.screen(), QStringLiteral("red"), QRectF(10, 10, 30, 30), colourOf(kRed));
    harness.layOutAndNotify();
    ASSERT_FALSE(block->subpatch()->layers().isEmpty());
    const VivuLayerPtr inner = block->subpatch()->layers().first();

    // A null layer, and a layer that is not in the screen's patch, are both inactive.
    EXPECT_FALSE(canvas._layerIsActive(nullptr));
    auto outside = TestPictureLayer::createSolid(QStringLiteral("elsewhere"), 1, 1, 0);
    EXPECT_FALSE(canvas._layerIsActive(outside.get()));
    EXPECT_TRUE(canvas._layerIsActive(block.get()));
    EXPECT_TRUE(canvas._layerIsActive(inner.get()));

    // Moving the block's in-frame 100 frames past the current frame stops it producing output
    // there, and its inner layer then counts as inactive.
    block->setInFrame(harness.document().currentFrame() + 100);
    ASSERT_FALSE(block->producesOutputAtFrame(harness.document().currentFrame()));
    EXPECT_FALSE(canvas._layerIsActive(inner.get()));
}

namespace {

// A preview renderer that counts the screens it renders and answers a 1 × 1 picture.
class CountingPreviewRenderer : public QBTFragmentPreviewRendering {
public:
    explicit CountingPreviewRenderer(QStringList* rendered) : m_rendered(rendered) {}
    KMPixelBufferRef renderKMPixelBufferForFragment(QBTFragment* fragment, QBTMobileScreenFormat) override
    {
        // Records the name of each screen it renders; a null fragment records an empty string.
        m_rendered->append(fragment ? fragment->name() : QString());
        // A 1 × 1 buffer is enough for the canvas to hold a tab bar picture.
        return KMPixelBufferCreate(nullptr, 1, 1, kKMPixelFormat_RGBA8, nullptr);
    }
    void setPixelBufferMaxSize(QSize) override {}

private:
    QStringList* m_rendered;
};

} // namespace

TEST(QBTCanvasViewController, TabBarLinkingHereRendersOncePerScreenLoad)
{
    QStringList rendered;
    // The previous factory is saved and restored after the harness scope ends, so the canvas is
    // gone before the original renderer comes back.
    const QBTDocumentServices::PreviewRendererFactory previous = QBTDocumentServices::previewRendererFactory();
    QBTDocumentServices::setPreviewRendererFactory(
        [&rendered] { return std::make_unique<CountingPreviewRenderer>(&rendered); });
    {
        CanvasTestHarness harness;
        QBTCanvasViewController& canvas = harness.canvas();
        // A tab of the bar goes to the screen in editing.
        addTabBarLinkingTo(harness.document(), harness.screen());
        ASSERT_EQ(harness.screen().fragmentsWithForwardLinksHere().size(), 1);

        canvas.renderNow(nullptr);
        canvas.renderNow(nullptr);
        // Two renders of the same loaded screen render the tab bar screen only once.
        EXPECT_EQ(rendered, QStringList{QStringLiteral("Tabs")});
        EXPECT_TRUE(canvas.tabBarPixbuf());

        // Reloading the screen drops the tab bar picture, so the next render creates it again.
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, &harness.document());
        EXPECT_EQ(canvas.tabBarPixbuf(), nullptr);
        canvas.renderNow(nullptr);
        EXPECT_EQ(rendered.size(), 2);
    }
    QBTDocumentServices::setPreviewRendererFactory(previous);
}

TEST(QBTCanvasViewController, OriginTileCaptureUsesTheLatestRenderOrRendersItself)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    addColourBlock(harness.screen(), QStringLiteral("red"), QRectF(10, 10, 30, 30), colourOf(kRed));
    harness.layOutAndNotify();
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(harness.screen().screenFormatInEditing());
    const QPoint red(int(25 * ppp), int(25 * ppp));

    for (const bool originInView : {true, false}) {
        // Pan (0, 0) keeps the origin tile in view; (5000, 5000) moves it out, and the latest
        // render then caches nothing.
        canvas.setPan(originInView ? QPointF(0, 0) : QPointF(5000, 5000));
        ASSERT_EQ(canvas.capturedRenderResults().value(0).second->count() > 0, originInView);
        // Either way the capture is a full tile wide and shows the red block, whether it is taken
        // from the latest render or rendered for this call.
        canvas._captureLatestRenderForNode(nullptr);
        KMSurfaceRef capture = canvas.latestRenderedTileCaptureSurf();
        ASSERT_TRUE(capture) << originInView;
        EXPECT_EQ(KMSurfaceGetWidth(capture), uint32_t(canvas.patch()->tileSize().width()));
        const auto pixels = copyOfTexture(KMSurfaceGetTexture(capture));
        ASSERT_TRUE(pixels);
        EXPECT_TRUE(nearARGB(pixelAt(*pixels, red.x(), red.y()), kRed)) << originInView;
        // At y = 60 points, below the block that ends at 40, the capture shows the white screen
        // colour.
        EXPECT_TRUE(nearARGB(pixelAt(*pixels, 1, int(60 * ppp)), kWhite)) << originInView;
    }
}
