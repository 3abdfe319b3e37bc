// The canvas controller's drawing: the captured tiles composited through the image-to-view transform,
// the tab bar, the overlays and the on-screen controls, or the 3D blow-out view's planes; and the
// geometry the controls ask of the canvas.

#include "QBTCanvasViewController.h"

#include "QBTFragmentPreviewRenderer.h"
#include "JXTTileCache.h"
#include "KMDrawing.h"
#include "KMPixelBuffer.h"
#include "KMPool.h"
#include "KMSurface.h"
#include "KMTransform3D.h"
#include "QBTCanvasVendrilView.h"
#include "QBTCanvasViewControllerDelegate.h"
#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTFragmentGridDescriptor.h"
#include "QBTMenuFragment.h"
#include "QBTScreenGuide.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuLayer.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuOSCRubberband.h"
#include "VivuRenderSupport.h"
#include "VivuTiledPatch.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWNotification.h"
#include "ZWNotificationQueue.h"
#include "ZWRunLoop.h"
#include "ZWSystemInfo.h"
#include "ZWUndoManager.h"

#include <cmath>

namespace {

// Composites the canvas on each redraw of the view. `drawContentsForVendrilView` clears, checks
// the block time, the delegate and the pending render, locks the screen's patch, and may render
// with the lock released. It then picks the tile cache of the latest rendered node and draws
// through `m_latestImageToViewTransform` either the 3D blow-out planes or the flat canvas: shadow,
// tiles over a fallback background, tab bar, focus highlight, grid, guides and controls. Drawing
// contexts and transforms are held by small scope owners that release them on exit.
// `imageUnitsForViewPixels` turns sizes given in view pixels into image units, and
// `tileRegionsForLayout` gives the grid of tile regions that both the flat and the 3D drawing
// walk.
const KMRGBA kClearDefaultFormat = KMRGBAMake(0.17, 0.17, 0.17, 1.0);
// Used instead of the default clear colour while the screen's format in editing is not its default
// format.
const KMRGBA kClearOtherFormat = KMRGBAMake(0.25, 0.5, 0.45, 1.0);
const KMRGBA kFocusDim = KMRGBAMake(0, 0, 0, 0.5);
const KMRGBA kFocusOutline = KMRGBAMake(1.0, 0, 0, 0.5);
const KMRGBA kGridColumn = KMRGBAMake(0, 0.7, 0.9, 0.6);
const KMRGBA kFoldShadow = KMRGBAMake(1.0, 1.0, 1.0, 0.33);
const KMRGBA kFoldLine = KMRGBAMake(0.27, 0.05, 0.48, 0.8);
const KMRGBA kDropShadow = KMRGBAMake(0.3, 0.95, 1.0, 0.5);
const KMRGBA kDropMarker = KMRGBAMake(0.07, 0.4, 0.99, 0.98);
const KMRGBA kRubberband = KMRGBAMake(1.0, 0.8, 0, 0.9);
// The alpha of one shadow quad; overlapping quads add up to a darker core.
const KMRGBA kScreenShadowQuad = KMRGBAMake(0, 0, 0, 2.0 / 127.0);
const KMRGBA kPlaneOutline = KMRGBAMake(1.0, 1.0, 1.0, 0.2);

// A solid-colour draw context, blended over, owned by the caller's scope.
class SolidContext {
public:
    // The shader is handed to the context and the local reference dropped; the context itself is
    // released by the destructor.
    SolidContext(KMRGBA colour, KMTransform3DRef transform)
    {
        m_context = KMDrawContextCreate();
        KMShaderRef shader = KMCreateShader_SolidColor(colour);
        KMDrawContextSetShader(m_context, shader);
        KMShaderRelease(shader);
        KMDrawContextSetFlags(m_context, kKMDrawFlag_BlendOver);
        KMDrawContextSetModelViewTransform(m_context, transform);
    }
    ~SolidContext() { KMDrawContextRelease(m_context); }
    // Not copyable, so each context is released once.
    SolidContext(const SolidContext&) = delete;
    SolidContext& operator=(const SolidContext&) = delete;
    // Lets the owner be passed wherever a draw context is expected.
    operator KMDrawContextRef() const { return m_context; }

private:
    KMDrawContextRef m_context = nullptr;
};

// A transform owned by the caller's scope.
struct OwnedTransform {
    KMTransform3DRef ref;
    // Takes over the reference it is given and releases it at the end of the scope.
    explicit OwnedTransform(KMTransform3DRef transform) : ref(transform) {}
    ~OwnedTransform() { KMTransform3DRelease(ref); }
    OwnedTransform(const OwnedTransform&) = delete;
    OwnedTransform& operator=(const OwnedTransform&) = delete;
};

// The transform followed by one view pixel right and down: where the light shadows of lines go.
KMTransform3DRef createShadowTransform(KMTransform3DRef imageToView)
{
    // A copy, so the transform passed in is left unchanged; a failed copy returns null without the
    // offset.
    KMTransform3DRef shadow = KMTransform3DCopy(imageToView);
    if (shadow)
        KMTransform3DTranslate(shadow, 1.0, 1.0, 0);
    return shadow;
}

// Draws the points (x, y) as `kind`, each vertex (x, y, 0, 1).
void drawShape(KMSurfaceRef surface, KMDrawContextRef context, uint32_t kind, std::initializer_list<QPointF> points,
               int32_t vertexFlag = 1)
{
    // Four doubles per vertex; `vertexFlag` is passed through to the surface unchanged.
    std::vector<double> vertices;
    vertices.reserve(points.size() * 4);
    for (const QPointF& p : points)
        vertices.insert(vertices.end(), {p.x(), p.y(), 0, 1});
    KMSurfaceDrawPrimitive(surface, kind, vertices.data(), uint32_t(points.size()), vertexFlag, context);
}

void fillRect(KMSurfaceRef surface, KMDrawContextRef context, const QRectF& r, int32_t vertexFlag = 1)
{
    // Corners in order top-left, top-right, bottom-right, bottom-left.
    drawShape(surface, context, kKMPrimitive_Quad, {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()},
              vertexFlag);
}

void drawTexturedQuad(KMSurfaceRef surface, KMTextureRef texture, const QRectF& region, KMTransform3DRef transform,
                      bool nearest)
{
    // A texture array and context are made for each quad and released at the end of it.
    KMTextureArrayRef textures = KMTextureArrayCreateWithTexture(texture);
    KMTextureArraySetSamplingAt(textures, 0, nearest ? kKMSamplingNearest : kKMSamplingLinear);
    KMDrawContextRef context = KMDrawContextCreate();
    KMDrawContextSetTextureArray(context, textures);
    KMDrawContextSetFlags(context, kKMDrawFlag_BlendOverPremultiplied);
    KMDrawContextSetModelViewTransform(context, transform);
    double vertices[16];
    // The region is mapped onto the whole texture, so each tile fills its region exactly.
    KMSetQuadVerticesXYUV(vertices, KMRectMake(region.x(), region.y(), region.width(), region.height()), KMUnitRect);
    KMSurfaceDrawTexturedQuad(surface, vertices, context);
    KMDrawContextRelease(context);
    KMTextureArrayRelease(textures);
}

std::shared_ptr<JXTTileCache> cacheOfNode(const QList<std::pair<TBNNode*, std::shared_ptr<JXTTileCache>>>& results,
                                          const TBNNode* node)
{
    // A linear search returning the first cache rendered for the node, or null.
    for (const auto& [rendered, cache] : results) {
        if (rendered == node)
            return cache;
    }
    return nullptr;
}


} // namespace

void QBTCanvasViewController::drawContentsForVendrilView(ZWOpenGLVendrilView*, KMSurfaceRef surface)
{
    const QString method = ZW_METHOD_NAME;
    QBTFragment* screen = m_fragment;
    const KMRGBA clearColour = screen && screen->screenFormatInEditing() != screen->defaultScreenFormat()
                                   ? kClearOtherFormat
                                   : kClearDefaultFormat;
    // The cleared region reaches one unit past the surface's width and height.
    KMRect bounds = KMSurfaceGetBounds(surface);
    bounds.w += 1.0;
    bounds.h += 1.0;

    const bool blocked = m_drawingBlockedUntilT > ZWReferenceTimeGetCurrent();
    bool cleared = false;
    // The first drawing, and each blocked one, clears at once; `cleared` keeps the later clear
    // from running twice.
    if (!m_didInitView || blocked) {
        KMSurfaceClearRegionWithRGBA(surface, bounds, clearColour);
        cleared = true;
        m_didInitView = true;
    }
    if (blocked)
        return;
    if (m_delegate && !m_delegate->canvasViewControllerShouldRender(this))
        return;
    // One drawing goes through between a request and its render; it still shows the old tiles.
    if (m_renderPending && m_renderWasFlushed)
        return;
    // True for the first drawing since `m_renderWasFlushed` was reset; only then is the delegate
    // told at the end.
    const bool first = !m_renderWasFlushed;
    m_renderWasFlushed = true;
    const double half = m_zoomIncrement / 2.0;
    // Nearest sampling only when the zoom increment is non-negative and its half is a whole
    // number: 4 gives nearest, 3 and -2 give linear.
    const bool nearest = m_zoomIncrement >= 0 && std::fabs(half - std::round(half)) < 0.0001;

    if (!m_patch || !screen)
        return;
    // From here on, every path either reaches the unlock at the end or returns after a failed
    // relock, holding nothing.
    if (!screen->lockPatchForRender()) {
        ZWLog(QStringLiteral("** couldn't lock patch for render"));
        return;
    }
    // Renders while the screen is unlocked; false when the lock could not be taken again, and the
    // drawing stops holding nothing.
    const auto renderUnlocked = [&](QObject* sender) {
        // The lock is released for the render and taken again afterwards; `m_inDrawing` is set
        // only while rendering.
        screen->unlockPatch();
        m_renderPending = false;
        m_inDrawing = true;
        renderNow(sender);
        m_inDrawing = false;
        if (screen->lockPatchForRender())
            return true;
        ZWLog(QStringLiteral("** couldn't lock patch for render"));
        return false;
    };
    // The format in editing changed since the latest render.
    if (!m_clipInFocus && m_patch->canvasSize() != screen->canvasSizeInEditing() && !renderUnlocked(this))
        return;

    // Falls back to the output of the front visible layer; that node only picks the fallback
    // background, while the cache below is always looked up by `m_latestRenderedNode`.
    const auto latestNode = [&] {
        TBNNode* node = m_latestRenderedNode;
        if (!node && !m_patch->layersVisibleInEditing().isEmpty()) {
            if (const VivuLayerPtr front = m_patch->layerWithRenderVisibilityBelowLayer(nullptr))
                node = front->outputNode().get();
        }
        return node;
    };
    TBNNode* node = latestNode();
    std::shared_ptr<JXTTileCache> cache = cacheOfNode(m_capturedRenderResults, m_latestRenderedNode);
    // A drag with nothing captured to show: render now, and this drawing shows the new tiles.
    if (m_renderPending && m_inDrag && (!cache || cache->count() == 0)) {
        if (!renderUnlocked(nullptr))
            return;
        node = latestNode();
        cache = cacheOfNode(m_capturedRenderResults, m_latestRenderedNode);
    }

    // A pool for this thread, held over the drawing and released before the delegate is told.
    KMPoolRef pool = KMPoolCreateForThread();
    if (!cleared)
        KMSurfaceClearRegionWithRGBA(surface, bounds, clearColour);
    // Before the first render there is no transform to draw through: the clear colour only.
    if (m_latestImageToViewTransform) {
        if (m_render3DBlowOut) {
            _draw3DBlowOutViewInSurface(surface);
        } else {
            // With a rendered node the overflow background fills missing tiles; without one, the
            // screen-colour background.
            const std::shared_ptr<ZWKMPixelBuffer> fallback = node ? _backgroundForOverflow() : _backgroundWithScreenColor();
            _drawLayerShadowInSurface(surface, m_latestImageToViewTransform, false);
            drawTiles(surface, cache, fallback ? KMPixelBufferGetTexture(fallback->kmPixelBuffer()) : nullptr, nearest);
            const QSizeF layout = _canvasLayoutSize();
            // The tab bar sits at the bottom of the layout at its pixel size: a layout 800 high
            // and a bar 49 high put it at y = 751.
            if (m_tabBarPixbuf && QBTFragmentPreviewRenderer::screenFormatShowsTabBarStrip(screen->screenFormatInEditing())) {
                if (KMTextureRef tabBar = KMPixelBufferGetTexture(m_tabBarPixbuf)) {
                    const KMSize size = KMPixelBufferGetSize(m_tabBarPixbuf);
                    drawTexturedQuad(surface, tabBar,
                                     QRectF(0, layout.height() - size.height, size.width, size.height),
                                     m_latestImageToViewTransform, nearest);
                }
            }
            // The highlight is skipped in the temporary focus and for an empty rect.
            if (m_clipInFocus && !m_inTempClipFocus && m_clipFocusHighlightRect.width() > 0 &&
                m_clipFocusHighlightRect.height() > 0)
                drawHighlightRect(m_clipFocusHighlightRect, surface);
            if (m_showGrid)
                drawGridForFragment(screen, surface);
            if (m_showGuides)
                drawScreenGuidesForFragment(screen, surface);
            drawControls(surface);
        }
    }
    KMPoolRelease(pool);
    // The delegate hears only of a first drawing that had a transform to draw through.
    if (first && m_latestImageToViewTransform && m_delegate)
        m_delegate->canvasViewControllerDidRender(this);
    screen->unlockPatch();
}

void QBTCanvasViewController::drawTiles(KMSurfaceRef surface, const std::shared_ptr<JXTTileCache>& cache,
                                        KMTextureRef fallback, bool nearest)
{
    const QRectF visible = _viewVisibleAreaInCanvasCoords();
    // Regions outside the visible area are skipped; a region without a tile uses the fallback
    // texture, and with neither the clear colour shows.
    for (const QRectF& region : tileRegionsForLayout(_canvasLayoutSize(), m_patch->tileSize())) {
        if (!region.intersects(visible))
            continue;
        KMTextureRef texture = cache ? VivuTextureOfTileObject(cache->objectForRegion(region)) : nullptr;
        if (!texture)
            texture = fallback;
        if (texture)
            drawTexturedQuad(surface, texture, region, m_latestImageToViewTransform, nearest);
    }
}

void QBTCanvasViewController::drawControls(KMSurfaceRef surface)
{
    QBTFragment* screen = m_fragment;
    auto* resizable = dynamic_cast<QBTMenuFragment*>(screen);
    // The resize control exists only for a resizable menu screen with no element in focus; it is
    // made once, by name.
    if (!m_clipInFocus && resizable && resizable->isResizable()) {
        if (!m_fragmentResizeOSC) {
            m_fragmentResizeOSC = VivuCanvasEditingOSCNamed(QStringLiteral("QBTFragmentResizeOSCController"));
            // After the control is made, one tracking-area update is queued for idle time, with
            // repeats of the same name and sender coalesced into it.
            if (m_fragmentResizeOSC)
                ZWNotificationQueue::defaultQueue().enqueue(
                    ZWNotification(kQBTCanvasTrackingAreasNeedUpdateNotification, this),
                    ZWNotificationQueue::PostingStyle::WhenIdle,
                    ZWNotificationQueue::Coalescing(ZWNotificationQueue::CoalesceOnName) |
                        ZWNotificationQueue::CoalesceOnSender,
                    ZWRunLoopModes(ZWRunLoopMode::Default));
        }
        if (m_fragmentResizeOSC) {
            if (auto* settings = dynamic_cast<VivuOSCScreenSettings*>(m_fragmentResizeOSC.get()))
                settings->setFragment(screen);
            m_fragmentResizeOSC->renderOSCInSurface(surface, *this);
        }
    } else if (auto* settings = dynamic_cast<VivuOSCScreenSettings*>(m_fragmentResizeOSC.get())) {
        // Otherwise an existing resize control lets go of the screen.
        settings->setFragment(nullptr);
    }

    // The first selected layer's control is drawn last, on top.
    for (qsizetype i = m_selectedLayers.size() - 1; i >= 0; --i) {
        const std::shared_ptr<VivuLayer>& selected = m_selectedLayers.at(i);
        // Inactive layers draw no control; the current tool may pick a different affected layer,
        // whose UI controller is drawn only when it is a canvas editing control.
        if (!_layerIsActive(selected.get()))
            continue;
        const std::shared_ptr<VivuLayer> layer = _affectedLayerForCurrentToolFromSelectedLayer(selected);
        const auto control = layer ? std::dynamic_pointer_cast<VivuCanvasEditingOSC>(layer->layerUIController()) : nullptr;
        if (!control)
            continue;
        if (auto* settings = dynamic_cast<VivuOSCScreenSettings*>(control.get()))
            settings->setFragment(screen);
        control->renderOSCInSurface(surface, *this);
    }
    // The rubber band is drawn after all controls, on top.
    if (m_inRubberband)
        drawRubberbandSelectionInSurface(surface);
}

void QBTCanvasViewController::_draw3DBlowOutViewInSurface(KMSurfaceRef surface)
{
    // Mode 1 mirrors the view: the skew, the rotation and the offset all flip.
    const bool reversed = m_3DBlowOutRenderMode == 1;
    const double skew = (reversed ? -10.0 : 10.0) * M_PI / 180.0;
    const double rotation = (reversed ? -30.0 : 30.0) * M_PI / 180.0;
    const QPointF offset = reversed ? QPointF(-300.0, 450.0) : QPointF(200.0, 150.0);
    // Each group's plane is raised by the depth level times 100: at level 2, the third group sits
    // 400 units above the first.
    const double depthStep = double(m_3DBlowOutDepthLevel) * 100.0;
    const QList<QRectF> regions = tileRegionsForLayout(_canvasLayoutSize(), m_patch->tileSize());

    for (qsizetype i = 0; i < m_capturedLayerRenderGroups.size(); ++i) {
        const QList<std::shared_ptr<VivuLayer>>& group = m_capturedLayerRenderGroups.at(i);
        // The last layer of a group names the output node whose cache holds that group's tiles.
        const VivuLayerOwnedBaseNodePtr output = group.isEmpty() ? nullptr : group.last()->outputNode();
        const std::shared_ptr<JXTTileCache> cache = cacheOfNode(m_capturedRenderResults, output.get());

        KM4x4Matrix matrix = KMIdentity4x4Matrix;
        // A shear by the tangent of the skew and a vertical squash to 0.85; each plane then
        // rotates, moves up by its depth and goes through the image-to-view transform.
        matrix.m[1] -= std::tan(skew);
        matrix.m[5] *= 0.85;
        const OwnedTransform plane(KMTransform3DCreateWithMatrix(&matrix));
        KMTransform3DRotate(plane.ref, rotation, 0, 0, 1.0);
        KMTransform3DTranslate(plane.ref, offset.x(), offset.y() - double(i) * depthStep, 0);
        KMTransform3DConcat(plane.ref, m_latestImageToViewTransform);
        // Only the bottom plane gets a shadow, 20 units below it; every other plane gets an
        // outline.
        if (i == 0) {
            const OwnedTransform shadow(KMTransform3DCopy(plane.ref));
            KMTransform3DTranslate(shadow.ref, 0, 20.0, 0);
            _drawLayerShadowInSurface(surface, shadow.ref, true);
        } else {
            _drawLayerOutlineInSurface(surface, plane.ref);
        }
        // A group with no cache shows only its outline or shadow.
        if (!cache)
            continue;
        for (const QRectF& region : regions) {
            if (KMTextureRef texture = VivuTextureOfTileObject(cache->objectForRegion(region)))
                drawTexturedQuad(surface, texture, region, plane.ref, false);
        }
    }
}

void QBTCanvasViewController::_drawLayerShadowInSurface(KMSurfaceRef surface, KMTransform3DRef transform, bool light)
{
    if (!m_patch)
        return;
    // One view pixel in image units, so the shadow keeps its size on screen at any zoom.
    const double u = imageUnitsForViewPixels(1.0);
    const QSizeF canvas = m_patch->canvasSize();
    const QRectF grown(-u, -u, canvas.width() + 2 * u, canvas.height() + 2 * u);
    const double sx = light ? 3.5 * 1.5 : 3.5;
    const double sy = 2.6;
    // The flat shadow uses offsets i = -4, -2, 0, 2, 4 and j = -2, 0, 2, 4, 6, giving 25 quads;
    // the light one uses i = -4, -1, 2 and j = -2, 1, 4, giving 9 wider quads.
    const int step = light ? 3 : 2;
    QList<QRectF> quads;
    for (int j = -2; j <= 6; j += step) {
        for (int i = -4; i <= 4; i += step)
            quads.append(grown.translated(i * sx * u, j * sy * u));
    }
    // The part that every quad covers; it is empty when the canvas is smaller than the spread of
    // the offsets.
    QRectF common = quads.first();
    for (const QRectF& quad : quads)
        common &= quad;
    const SolidContext context(kScreenShadowQuad, transform);
    if (light || common.isEmpty()) {
        // The 3D view's planes are turned (and a tiny screen has no part all quads share): each quad as
        // it is.
        for (const QRectF& quad : quads)
            fillRect(surface, context, quad, 0);
        return;
    }
    // Where every quad overlaps (most of the screen) their blends come to one of the combined alpha;
    // each quad is drawn only where it differs from the others. Edges shared by the parts cover each
    // pixel once.
    for (const QRectF& q : quads) {
        // Four strips per quad: above, below, left and right of the common part, covering the quad
        // outside it once.
        for (const QRectF& part : {QRectF(QPointF(q.left(), q.top()), QPointF(q.right(), common.top())),
                                   QRectF(QPointF(q.left(), common.bottom()), QPointF(q.right(), q.bottom())),
                                   QRectF(QPointF(q.left(), common.top()), QPointF(common.left(), common.bottom())),
                                   QRectF(QPointF(common.right(), common.top()), QPointF(q.right(), common.bottom()))}) {
            if (part.width() > 0 && part.height() > 0)
                fillRect(surface, context, part, 0);
        }
    }
    KMRGBA combined = kScreenShadowQuad;
    // n blends of alpha a give 1 - (1 - a)^n; with 25 quads of alpha 2/127 that is about 0.33.
    combined.a = 1 - std::pow(1 - kScreenShadowQuad.a, double(quads.size()));
    const SolidContext once(combined, transform);
    fillRect(surface, once, common, 0);
}

void QBTCanvasViewController::_drawLayerOutlineInSurface(KMSurfaceRef surface, KMTransform3DRef transform)
{
    if (!m_patch)
        return;
    const double u = imageUnitsForViewPixels(1.0);
    const SolidContext context(kPlaneOutline, transform);
    const QSizeF canvas = m_patch->canvasSize();
    // One view pixel outside the canvas on every side.
    const QRectF r(-u, -u, canvas.width() + 2 * u, canvas.height() + 2 * u);
    drawShape(surface, context, kKMPrimitive_LineLoop, {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()},
              0);
}

void QBTCanvasViewController::drawHighlightRect(const QRectF& rect, KMSurfaceRef surface)
{
    const QRectF visible = _viewVisibleAreaInCanvasCoords();
    const double x0 = visible.left(), y0 = visible.top(), x1 = visible.right(), y1 = visible.bottom();
    const double left = rect.x(), top = rect.y(), right = rect.x() + rect.width(), bottom = rect.y() + rect.height();
    {
        // Four quads dim the visible area outside the rect: full-width bands above and below, and
        // side pieces between its top and bottom; the scope releases the dim context before the
        // outline.
        const SolidContext dim(kFocusDim, m_latestImageToViewTransform);
        drawShape(surface, dim, kKMPrimitive_Quad, {{x0, y0}, {x1, y0}, {x1, top}, {x0, top}});
        drawShape(surface, dim, kKMPrimitive_Quad, {{x0, bottom}, {x1, bottom}, {x1, y1}, {x0, y1}});
        drawShape(surface, dim, kKMPrimitive_Quad, {{x0, top}, {left, top}, {left, bottom}, {x0, bottom}});
        drawShape(surface, dim, kKMPrimitive_Quad, {{right, top}, {x1, top}, {x1, bottom}, {right, bottom}});
    }
    const SolidContext outline(kFocusOutline, m_latestImageToViewTransform);
    // The outline lies one image unit outside the rect.
    drawShape(surface, outline, kKMPrimitive_LineLoop,
              {{left - 1, top - 1}, {right + 1, top - 1}, {right + 1, bottom + 1}, {left - 1, bottom + 1}});
}

void QBTCanvasViewController::drawGridForFragment(QBTFragment* screen, KMSurfaceRef surface)
{
    if (!screen)
        return;
    const QBTMobileScreenFormat format = screen->screenFormatInEditing();
    const QBTFragmentGridDescriptorPtr grid = screen->gridForScreenFormat(format);
    if (!grid) {
        ZWLog(QStringLiteral("%s: no grid"), ZW_METHOD_NAME);
        return;
    }
    const SolidContext context(kGridColumn, m_latestImageToViewTransform);
    const QRectF visible = _viewVisibleAreaInCanvasCoords();
    const double y0 = visible.top(), y1 = visible.bottom();
    const double width = grid->columnWidthForScreenFormat(format);
    // Each column is drawn as two vertical lines, at its left edge and at its left edge plus the
    // column width, spanning the visible height.
    for (qint64 i = 0; i < grid->numberOfColumns(); ++i) {
        const double left = grid->positionOfColumnAtIndex(i, format);
        drawShape(surface, context, kKMPrimitive_LineStrip, {{left, y0}, {left, y1}});
        drawShape(surface, context, kKMPrimitive_LineStrip, {{left + width, y0}, {left + width, y1}});
    }
}

void QBTCanvasViewController::drawScreenGuidesForFragment(QBTFragment* screen, KMSurfaceRef surface)
{
    if (!screen)
        return;
    for (const QBTScreenGuidePtr& guide : screen->screenGuidesIncludingMaster()) {
        const auto control = guide ? std::dynamic_pointer_cast<VivuCanvasEditingOSC>(guide->canvasEditingUIController())
                                   : nullptr;
        if (!control)
            continue;
        // Each guide's control gets the undo manager, screen and snapping settings before it
        // draws.
        _setupLayerUIControllerForAction(*control);
        control->renderOSCInSurface(surface, *this);
    }
    // The fold and drop markers follow the guides.
    drawFoldAndDropMarkers(screen, surface);
}

void QBTCanvasViewController::drawFoldAndDropMarkers(QBTFragment* screen, KMSurfaceRef surface)
{
    const QSizeF layout = _canvasLayoutSize();
    const std::shared_ptr<VivuTiledPatch> devicePatch = screen->tiledPatch();
    const QSizeF device = devicePatch ? devicePatch->canvasSize() : QSizeF();
    const OwnedTransform shadow(createShadowTransform(m_latestImageToViewTransform));
    // The fold line is drawn only when the layout is taller than the device patch, at the device
    // height, 60 view pixels beyond each side; the light shadow goes first, then the line.
    if (devicePatch && layout.height() > device.height()) {
        const double d = imageUnitsForViewPixels(60.0);
        for (const auto& [colour, transform] : {std::pair{kFoldShadow, shadow.ref}, {kFoldLine, m_latestImageToViewTransform}}) {
            const SolidContext context(colour, transform);
            drawShape(surface, context, kKMPrimitive_LineStrip, {{-d, device.height()}, {layout.width() + d, device.height()}});
        }
    }
    if (m_inLayoutFlowDrop) {
        double y = 0;
        // The drop line sits at the bottom of the clip under the drop, else at the screen's layout
        // top for the format in editing.
        if (m_dropOverClip) {
            const QRectF frame = m_dropOverClip->layoutFrame();
            y = frame.y() + frame.height();
        } else {
            double bottom = 0, left = 0, right = 0;
            screen->getLayoutTop(&y, &bottom, &left, &right, screen->screenFormatInEditing());
        }
        const double d = imageUnitsForViewPixels(80.0);
        // The arrow head left of the canvas is a fifth of the overhang: 80 view pixels give 16.
        const double k = 0.2 * d;
        for (const auto& [colour, transform] : {std::pair{kDropShadow, shadow.ref}, {kDropMarker, m_latestImageToViewTransform}}) {
            const SolidContext context(colour, transform);
            drawShape(surface, context, kKMPrimitive_LineStrip,
                      {{-d, y}, {-d - k, y - k}, {-d - k, y + k}, {-d, y}, {layout.width() + d, y}});
        }
    } else if (m_inPropertyDrop && m_dropOverClip) {
        // A property drop fills the frame of the clip under it, through the shadow transform.
        const SolidContext context(kDropShadow, shadow.ref);
        fillRect(surface, context, m_dropOverClip->layoutFrame());
    }
}

void QBTCanvasViewController::drawRubberbandSelectionInSurface(KMSurfaceRef surface)
{
    const QRectF& band = m_rubberbandSelRect;
    // A band with zero width or height draws nothing.
    if (band.width() == 0 || band.height() == 0)
        return;
    // The band is in view pixels: no model-view transform.
    const SolidContext context(kRubberband, nullptr);
    renderRubberbandSelection(surface, context, kKMPrimitive_LineLoop, band.x(), band.y(), band.x() + band.width(),
                              band.y() + band.height());
}

void QBTCanvasViewController::setRubberbandSelection(bool inRubberband, const QRectF& rectInViewPixels)
{
    m_inRubberband = inRubberband;
    m_rubberbandSelRect = rectInViewPixels;
}

void QBTCanvasViewController::setLayoutFlowDrop(bool inDrop, const std::shared_ptr<QBTClipBaseElement>& overClip)
{
    m_inLayoutFlowDrop = inDrop;
    // Both drops share `m_dropOverClip`, so ending either clears the clip set by the other.
    m_dropOverClip = inDrop ? overClip : nullptr;
}

void QBTCanvasViewController::setPropertyDrop(bool inDrop, const std::shared_ptr<QBTClipBaseElement>& overClip)
{
    m_inPropertyDrop = inDrop;
    m_dropOverClip = inDrop ? overClip : nullptr;
}

void QBTCanvasViewController::_setupLayerUIControllerForAction(VivuCanvasEditingOSC& control)
{
    // In the temporary focus controls get no undo manager, so, as in `_addLayer`, edits there
    // register no steps of their own.
    control.setUndoManager(m_doc && !m_inTempClipFocus ? m_doc->undoManager() : nullptr);
    if (auto* settings = dynamic_cast<VivuOSCScreenSettings*>(&control)) {
        settings->setFragment(m_fragment);
        settings->setAutocreateLayoutOverrides(m_autocreateDeviceOverrides);
        settings->setSnapToGrid(m_snapToGrid);
        settings->setSnapToGuides(m_snapToGuides);
    }
}

double QBTCanvasViewController::imageUnitsForViewPixels(double viewPixels) const
{
    // A vertical distance is taken through the view-to-image transform and its y returned; before
    // any transform exists the value comes back unchanged.
    double dx = 0, dy = viewPixels, dz = 0;
    if (m_latestViewToImageTransform)
        KMTransform3DTransformDistance(m_latestViewToImageTransform, &dx, &dy, &dz);
    return dy;
}

// --- host services

QSizeF QBTCanvasViewController::imageKMSize() const
{
    return m_patch ? m_patch->canvasSize() : QSizeF();
}

QSizeF QBTCanvasViewController::viewKMSize() const
{
    return m_vendrilView->size();
}

void QBTCanvasViewController::oscSetNeedsDisplay(bool needsDisplay)
{
    m_vendrilView->setNeedsDisplay(needsDisplay);
}

QList<QRectF> QBTCanvasViewController::tileRegionsForLayout(const QSizeF& layout, const QSizeF& tile)
{
    QList<QRectF> regions;
    // A tile size that is not positive, or is NaN, gives no regions.
    if (!(tile.width() > 0) || !(tile.height() > 0))
        return regions;
    // Rounding up covers partial tiles: a 1000×600 layout with 256×256 tiles gives 4 columns and 3
    // rows, 12 regions in row order, the last column reaching x = 1024.
    const int cols = int(std::ceil(layout.width() / tile.width()));
    const int rows = int(std::ceil(layout.height() / tile.height()));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            regions.append(QRectF(c * tile.width(), r * tile.height(), tile.width(), tile.height()));
    }
    return regions;
}
