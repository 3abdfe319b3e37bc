// The layer control's box, handles, anchor, headers, tracking areas and cursor, and the dispatch of a
// press to its drags (VivuLayerUIControllerDrags.cpp).

#include "VivuLayerUIController.h"
#include "VivuLayerUILabels.h"

#include "KMCurves.h"
#include "KMDrawing.h"
#include "KMSurface.h"
#include "KMTransform3D.h"
#include "VivuCanvasOSCHost.h"
#include "VivuElement.h"
#include "VivuLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuLayerUIGeometry.h"
#include "VivuNode.h"
#include "VivuOSCRubberband.h"
#include "QBTDocument.h"
#include "ZWCGBitmap.h"
#include "ZWCursor.h"
#include "ZWEvent.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWOpenGLVendrilView.h"
#include "ZWTrackingArea.h"
#include "ZWUndoManager.h"
#include "ZWWindowController.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

// Defines the runtime class info with VivuCanvasEditingOSC as superclass, the way the base does
// for ZWObject.
ZW_DEFINE_CLASS(VivuLayerUIController, VivuCanvasEditingOSC)

namespace {

// The only tool for which this control draws its box and handles, builds tracking areas and takes
// presses.
const QString kSelectTool = QStringLiteral("select");
// User-info keys of each tracking area: the handle number (0 to 3 for corners, 5 for the anchor)
// and a shared reference to the control, read back by cursorUpdateWithUserInfo.
const QString kDragHandleKey = QStringLiteral("dragHandle");
const QString kDelegateKey = QStringLiteral("delegate");
// Every shadow pass uses this colour and is drawn before its coloured pass, so the colour lies on
// top.
constexpr KMRGBA kShadow = {0, 0, 0, 0.8};
// Layer headers are few per control; element names pile up over a session.
constexpr qsizetype kMaximumLayerHeaderLabels = 5;
// Both header kinds share m_labelBitmaps, and each empties it whole when its own bound is reached,
// so one kind can drop the other's bitmaps.
constexpr qsizetype kMaximumElementHeaderLabels = 64;
// Handles are blended over the canvas like the outline, so their translucency shows what is under them.
constexpr uint32_t kFlagsHandles = kKMDrawFlag_Reserved10000 | kKMDrawFlag_BlendOverPremultiplied;

// A draw context of one colour, released with the scope.
class SolidContext {
public:
    // Owns the context and the shader; copying is deleted so that the destructor releases each of
    // them once.
    SolidContext(KMRGBA colour, KMTransform3DRef transform, uint32_t flags)
        : m_context(KMDrawContextCreate()), m_shader(KMCreateShader_SolidColor(colour))
    {
        KMDrawContextSetShader(m_context, m_shader);
        KMDrawContextSetFlags(m_context, flags);
        KMDrawContextSetModelViewTransform(m_context, transform);
    }
    ~SolidContext()
    {
        KMDrawContextRelease(m_context);
        KMShaderRelease(m_shader);
    }
    SolidContext(const SolidContext&) = delete;
    SolidContext& operator=(const SolidContext&) = delete;
    // Parameter 0 of the solid-colour shader is its colour; changing it lets one context draw the
    // shadow and then the coloured pass.
    void setColour(KMRGBA colour) { KMShaderSetParameterRGBA(m_shader, 0, colour); }
    void setTransform(KMTransform3DRef transform) { KMDrawContextSetModelViewTransform(m_context, transform); }
    KMDrawContextRef ref() const { return m_context; }

private:
    KMDrawContextRef m_context;
    KMShaderRef m_shader;
};

// A transform owned by the scope.
struct OwnedTransform {
    // Takes a transform from a Create or Copy call and releases it at scope end, early returns
    // included.
    explicit OwnedTransform(KMTransform3DRef transform) : ref(transform) {}
    ~OwnedTransform() { KMTransform3DRelease(ref); }
    OwnedTransform(const OwnedTransform&) = delete;
    OwnedTransform& operator=(const OwnedTransform&) = delete;
    KMTransform3DRef ref;
};

// The image-to-view transform followed by one view pixel right and down: where shadows go.
KMTransform3DRef createShadowTransform(KMTransform3DRef imageToView)
{
    // Copying leaves the canvas's transform untranslated; with null, the identity gives a plain
    // one-pixel offset in whatever space the vertices already are, as
    // drawRubberbandSelectionInSurface uses with view-pixel points.
    KMTransform3DRef shadow = imageToView ? KMTransform3DCopy(imageToView) : KMTransform3DCreateIdentity();
    KMTransform3DTranslate(shadow, 1, 1, 0);
    return shadow;
}

// Transforms the point at z = 0 and drops z; used to carry image positions into view pixels and
// layer positions into image pixels.
QPointF carried(KMTransform3DRef transform, QPointF point)
{
    double x = point.x(), y = point.y(), z = 0;
    KMTransform3DTransformVector(transform, &x, &y, &z);
    return QPointF(x, y);
}

// A box blur of the picture's alpha over `radius` pixels in both directions (twice, close to a
// Gaussian), keeping the picture's one colour.
QImage blurred(const QImage& image, int radius)
{
    // A radius of 0 or less answers the picture unchanged; makeLabelBitmap rounds the blur, so a
    // blur under 0.5 skips blurring.
    if (radius <= 0)
        return image;
    // The alpha is worked in doubles across all four passes, so it is rounded once at the end.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = out.width(), h = out.height();
    std::vector<double> a(size_t(w) * size_t(h)), t(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = qAlpha(out.pixel(x, y));
    // Each output is the mean of 2·radius+1 samples along one axis; samples beyond the edge add
    // nothing but still count in n, so alpha fades at the border, e.g. radius 1 at x = 0 with both
    // in-picture samples at 255 gives (0+255+255)/3 = 170.
    const auto pass = [&](std::vector<double>& from, std::vector<double>& to, bool horizontal) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                double sum = 0;
                int n = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int xx = horizontal ? x + k : x, yy = horizontal ? y : y + k;
                    if (xx >= 0 && xx < w && yy >= 0 && yy < h)
                        sum += from[size_t(yy) * w + xx];
                    ++n;
                }
                to[size_t(y) * w + x] = sum / n;
            }
        }
    };
    // Each round writes t and then back into a, so a holds the result after both rounds.
    for (int i = 0; i < 2; ++i) {
        pass(a, t, true);
        pass(t, a, false);
    }
    // The colour of the shadow is that of any opaque source pixel (straight), applied over the new alpha.
    QColor colour(Qt::black);
    for (int y = 0; y < h && colour == QColor(Qt::black); ++y)
        for (int x = 0; x < w; ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                colour = QColor::fromRgba(image.pixel(x, y));
                break;
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rounded and clamped to 0–255, then premultiplied because `out` is a premultiplied
            // format.
            const int alpha = std::clamp(int(std::lround(a[size_t(y) * w + x])), 0, 255);
            QColor c = colour;
            c.setAlpha(alpha);
            out.setPixel(x, y, qPremultiply(c.rgba()));
        }
    return out;
}

// One run of label text in its own colour; the origin is the top-left of its layout box in bitmap
// pixels.
struct TextPart {
    QString text;
    QColor colour;
    QPointF origin;
};

// A label bitmap of `size` pixels: each part drawn over its shadow (colour, offset in pixels with y up,
// blur radius).
std::shared_ptr<ZWCGBitmap> makeLabelBitmap(QSizeF size, const QFont& font, const QList<TextPart>& parts,
                                            const QColor& shadowColour, QPointF shadowOffset, double shadowBlur)
{
    // Creation can fail, giving no label; clear() starts the bitmap transparent.
    auto bitmap = ZWCGBitmap::create(size);
    if (!bitmap)
        return nullptr;
    bitmap->clear();
    // The shadow picture covers the bitmap size rounded up to whole pixels.
    const QSize pixels(int(std::ceil(size.width())), int(std::ceil(size.height())));
    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.setFont(font);
        p.setPen(shadowColour);
        // The platform's shadows run with y up: an offset of -1 shows one pixel lower.
        for (const TextPart& part : parts)
            p.drawText(QRectF(part.origin + QPointF(shadowOffset.x(), -shadowOffset.y()), size), Qt::AlignLeft | Qt::AlignTop,
                       part.text);
    }
    // Blurred once after every part is drawn, so overlapping parts share one shadow.
    shadow = blurred(shadow, int(std::lround(shadowBlur)));
    // Text is drawn only when the bitmap gives a painter; the shadow goes in first so the text
    // lies over it, and save/restore leaves the painter's state as it was found.
    if (QPainter* painter = bitmap->lockFocus()) {
        painter->save();
        painter->drawImage(QPointF(0, 0), shadow);
        painter->setFont(font);
        painter->setRenderHint(QPainter::TextAntialiasing);
        for (const TextPart& part : parts) {
            painter->setPen(part.colour);
            painter->drawText(QRectF(part.origin, size), Qt::AlignLeft | Qt::AlignTop, part.text);
        }
        painter->restore();
        bitmap->unlockFocus();
    }
    return bitmap;
}

// Bold, 9 pixels per backing-scale unit, at least 1 pixel: a backing scale of 2 gives an 18-pixel
// font.
QFont labelFont(double backingScale)
{
    QFont font;
    font.setBold(true);
    font.setPixelSize(std::max(1, int(std::lround(9.0 * backingScale))));
    return font;
}

// Draws the bitmap's texture over the quad of four XYUV vertices, blended over, through `transform`.
void drawLabelQuad(KMSurfaceRef surface, ZWCGBitmap& bitmap, const double vertices[16], KMTransform3DRef transform)
{
    // A bitmap without a texture draws nothing.
    KMTextureRef texture = bitmap.kmTexture();
    if (!texture)
        return;
    // The context and texture array live for this one draw and are released after it.
    KMDrawContextRef context = KMDrawContextCreate();
    KMTextureArrayRef textures = KMTextureArrayCreateWithTexture(texture);
    KMDrawContextSetTextureArray(context, textures);
    KMDrawContextSetFlags(context, kKMDrawFlag_BlendOverPremultiplied);
    KMDrawContextSetModelViewTransform(context, transform);
    KMSurfaceDrawTexturedQuad(surface, vertices, context);
    KMTextureArrayRelease(textures);
    KMDrawContextRelease(context);
}

} // namespace

std::shared_ptr<ZWCGBitmap> VivuLayerUIMakeLabelBitmap(const QString& text, double backingScale, const QColor& colour,
                                                       const QColor& shadowColour, double shadowBlur)
{
    const QFont font = labelFont(backingScale);
    const QSizeF textSize = QFontMetricsF(font).size(0, text);
    // The text starts at (1, 1) with its shadow one pixel lower, so 3 extra pixels each way hold
    // the margin and the shadow.
    const QSizeF size(std::ceil(textSize.width()) + 3, std::ceil(textSize.height()) + 3);
    return makeLabelBitmap(size, font, {{text, colour, QPointF(1, 1)}}, shadowColour, QPointF(0, -1), shadowBlur);
}

void VivuLayerUIDrawLabelBitmap(KMSurfaceRef surface, ZWCGBitmap& bitmap, const QRectF& viewRect)
{
    // The quad is given in view pixels and drawn with no model-view transform, the whole texture
    // stretched over it.
    double quad[16];
    KMSetQuadVerticesXYUV(quad, KMRectMake(viewRect.x(), viewRect.y(), viewRect.width(), viewRect.height()),
                          KMUnitRect);
    drawLabelQuad(surface, bitmap, quad, nullptr);
}

void VivuLayerUIDrawDragHandle(KMSurfaceRef surface, KMDrawContextRef context, uint32_t kind, double x, double y,
                               double half)
{
    double vertices[16];
    // A square of side 2·half centred on (x, y); `kind` picks the primitive, a filled quad for the
    // box handles.
    KMSetQuadVerticesXYUV(vertices, KMRectMake(x - half, y - half, 2 * half, 2 * half), KMUnitRect);
    KMSurfaceDrawPrimitive(surface, kind, vertices, 4, 1, context);
}

void VivuLayerUIDrawAnchorHandle(KMSurfaceRef surface, KMDrawContextRef context, double x, double y, double size)
{
    const double cx = x + 0.5, cy = y + 0.5;
    // Each tick runs from size/2 to size out of the centre and the circle has radius size/2: with
    // size 6, ticks span 3 to 6 pixels out and the circle's radius is 3.
    const double near = size / 2, far = size;
    const double ticks[4][4] = {{cx, cy - near, cx, cy - far},
                                {cx, cy + near, cx, cy + far},
                                {cx + near, cy, cx + far, cy},
                                {cx - near, cy, cx - far, cy}};
    for (const auto& tick : ticks) {
        const double line[8] = {tick[0], tick[1], 0, 1, tick[2], tick[3], 0, 1};
        KMSurfaceDrawPrimitive(surface, kKMPrimitive_LineStrip, line, 2, 1, context);
    }
    const double dot[8] = {cx, cy - 0.4, 0, 1, cx, cy + 0.4, 0, 1};
    KMSurfaceDrawPrimitive(surface, kKMPrimitive_LineStrip, dot, 2, 1, context);

    uint32_t count = 0;
    // No curves means the anchor is drawn without its circle.
    KMCurveSegment* curves = KMCreateBezierCurvesForArc(KMPointMake(cx, cy), size / 2, 0, 2 * M_PI, &count);
    if (!curves)
        return;
    constexpr uint32_t kPointsPerCurve = 4;
    std::vector<double> strip;
    // Each curve is sampled at 4 points; all but the first skip their shared start, so the strip
    // has 1 + 3·count points, e.g. 13 for 4 curves.
    strip.reserve(size_t(count) * kPointsPerCurve * 4);
    for (uint32_t i = 0; i < count; ++i) {
        KMPoint points[kPointsPerCurve];
        KMCalcBezierCurve(&curves[i], points, kPointsPerCurve);
        // Each curve starts where the one before ended.
        for (uint32_t k = i == 0 ? 0 : 1; k < kPointsPerCurve; ++k)
            strip.insert(strip.end(), {points[k].x, points[k].y, 0, 1});
    }
    // The curves array came from the KM library and goes back through km_free.
    km_free(curves);
    KMSurfaceDrawPrimitive(surface, kKMPrimitive_LineStrip, strip.data(), uint32_t(strip.size() / 4), 1, context);
}

VivuLayerUIController::VivuLayerUIController() = default;

VivuLayerUIController::~VivuLayerUIController()
{
    // m_origTransform is owned by the control and released with it.
    KMTransform3DRelease(m_origTransform);
}

// --- the layer and its nodes

std::shared_ptr<VivuLayer> VivuLayerUIController::representedLayer() const
{
    // Null when the represented object is gone or is not a layer.
    return std::dynamic_pointer_cast<VivuLayer>(representedObject());
}

VivuLayerTransformNode* VivuLayerUIController::transformNodeOfLayer() const
{
    const std::shared_ptr<VivuLayer> layer = representedLayer();
    // Null without a layer or when its transform node is not a VivuLayerTransformNode.
    return layer ? dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get()) : nullptr;
}

VivuNode* VivuLayerUIController::sourceNodeOfLayer() const
{
    const std::shared_ptr<VivuLayer> layer = representedLayer();
    return layer ? dynamic_cast<VivuNode*>(layer->sourceNode().get()) : nullptr;
}

KMTransform3DRef VivuLayerUIController::createAncestorsTransform() const
{
    // The parent's transform already carries its own ancestors' (its parent input).
    const std::shared_ptr<VivuLayer> layer = representedLayer();
    // Falls back to the identity so the caller, which owns the result, always has a transform to
    // release.
    KMTransform3DRef fromParent = layer ? layer->createTransform3DFromParent() : nullptr;
    return fromParent ? fromParent : KMTransform3DCreateIdentity();
}

// --- colours, sizes, tools

KMRGBA VivuLayerUIController::wireframeRGBA() const
{
    // Near-white and slightly translucent: the colour of handles not being dragged and of the
    // anchor.
    return KMRGBAMake(0.93, 0.98, 1.0, 0.85);
}

KMRGBA VivuLayerUIController::selectedWireframeRGBA() const
{
    // An element's box is drawn blue, a layer's yellow.
    if (std::dynamic_pointer_cast<VivuElement>(representedObject()))
        return KMRGBAMake(0.6, 0.8, 1.0, 1.0);
    return KMRGBAMake(1.0, 0.86, 0.06, 1.0);
}

double VivuLayerUIController::dragHandleSizeForOSCController(VivuCanvasOSCHost& controller, bool expandForClick) const
{
    // 2.5 view points, or 6 when sized for a click, times the backing scale gives view pixels,
    // carried by view-to-image into image pixels: scale 2 at a zoom of 2 view pixels per image
    // pixel turns 5 view pixels into 2.5 image pixels; fabs undoes a flipped axis.
    double dx = (expandForClick ? 6.0 : 2.5) * controller.oscViewBackingScaleFactor(), dy = 0, dz = 0;
    KMTransform3DTransformDistance(controller.viewToImageKMTransform(), &dx, &dy, &dz);
    return std::fabs(dx);
}

QStringList VivuLayerUIController::_toolsThatShowBoundingBoxInOSC() const
{
    // Only the select tool shows the box here.
    return {kSelectTool};
}

// --- the box

QRectF VivuLayerUIController::layerContentBoundingBox() const
{
    VivuNode* source = sourceNodeOfLayer();
    if (!source)
        return QRectF();
    // The source's content bounds when it has them, otherwise its region of definition; an empty
    // rect without a source node.
    return source->contentBounds().value_or(source->regionOfDefinition());
}

void VivuLayerUIController::getVerticesFromRect(double vertices[16], QRectF rect, KMTransform3DRef transform)
{
    VivuLayerUIGetVerticesFromRect(vertices, rect, transform);
}

bool VivuLayerUIController::getBoundingBoxVertices(double vertices[16]) const
{
    // No padded box means nothing is drawn and no tracking areas are made.
    const std::optional<QRectF> box = VivuLayerUIPaddedBoundingBox(layerContentBoundingBox());
    if (!box)
        return false;
    VivuLayerTransformNode* trs = transformNodeOfLayer();
    // The box's corners go through the layer's transform into image pixels as XYUV vertices: x at
    // 4i and y at 4i+1; null transform without a transform node.
    getVerticesFromRect(vertices, *box, trs ? trs->transform3D() : nullptr);
    return true;
}

// --- drawing

void VivuLayerUIController::renderOSCInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller)
{
    // The box is drawn only when the active tool is one of those tools.
    if (_toolsThatShowBoundingBoxInOSC().contains(controller.oscActiveToolName()))
        drawBoundingBoxOSCInSurface(surface, controller, false);
}

void VivuLayerUIController::drawBoundingBoxOSCInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller,
                                                        bool omitHandles)
{
    double vertices[16];
    if (!getBoundingBoxVertices(vertices))
        return;
    // The outline goes first so the header and handles lie over it.
    drawOSCWireframeStyleVertices(vertices, 4, surface, controller);
    if (!omitHandles) {
        // An element gets its name header and no handles or anchor.
        if (auto element = std::dynamic_pointer_cast<VivuElement>(representedObject())) {
            _drawElementHeader(element->name(), vertices, surface, controller);
            omitHandles = true;
        }
    }
    if (omitHandles)
        return;
    KMTransform3DRef imageToView = controller.imageToViewKMTransform();
    const OwnedTransform shadow(createShadowTransform(imageToView));
    const double half = dragHandleSizeForOSCController(controller, false);
    SolidContext context(kShadow, imageToView, kFlagsHandles);
    // Each handle is drawn as its shadow then its colour; m_dragHandle numbers the corners from 1,
    // so corner i takes the selected colour while m_dragHandle is i + 1.
    for (int i = 0; i < 4; ++i) {
        const double x = vertices[4 * i], y = vertices[4 * i + 1];
        context.setColour(kShadow);
        context.setTransform(shadow.ref);
        VivuLayerUIDrawDragHandle(surface, context.ref(), kKMPrimitive_Quad, x, y, half);
        context.setColour(m_dragHandle == quint64(i + 1) ? selectedWireframeRGBA() : wireframeRGBA());
        context.setTransform(imageToView);
        VivuLayerUIDrawDragHandle(surface, context.ref(), kKMPrimitive_Quad, x, y, half);
    }
    if (VivuLayerTransformNode* trs = transformNodeOfLayer()) {
        // The anchor is rounded in layer space, then carried into image pixels; with half 2.5 the
        // mark's size is ceil(5.5) = 6.
        const QPointF anchor = carried(trs->transform3D(), QPointF(std::round(trs->anchorX()), std::round(trs->anchorY())));
        const double size = std::ceil(2.2 * half);
        context.setColour(kShadow);
        context.setTransform(shadow.ref);
        VivuLayerUIDrawAnchorHandle(surface, context.ref(), anchor.x(), anchor.y(), size);
        context.setColour(wireframeRGBA());
        context.setTransform(imageToView);
        VivuLayerUIDrawAnchorHandle(surface, context.ref(), anchor.x(), anchor.y(), size);
    }
}

void VivuLayerUIController::drawOSCWireframeStyleVertices(const double* vertices, int64_t count, KMSurfaceRef surface,
                                                          VivuCanvasOSCHost& controller)
{
    if (!vertices || count <= 0)
        return;
    KMTransform3DRef imageToView = controller.imageToViewKMTransform();
    const OwnedTransform shadow(createShadowTransform(imageToView));
    // The outline's shadow loop goes through the shadow transform, then the same loop in the
    // selected colour through image-to-view.
    SolidContext context(kShadow, shadow.ref, kFlagsHandles);
    KMDrawContextSetFlags(context.ref(), kKMDrawFlag_BlendOverPremultiplied);
    KMSurfaceDrawPrimitive(surface, kKMPrimitive_LineLoop, vertices, uint32_t(count), 1, context.ref());
    context.setColour(selectedWireframeRGBA());
    context.setTransform(imageToView);
    KMSurfaceDrawPrimitive(surface, kKMPrimitive_LineLoop, vertices, uint32_t(count), 1, context.ref());
}

void VivuLayerUIController::_drawElementHeader(const QString& text, const double vertices[16], KMSurfaceRef surface,
                                               VivuCanvasOSCHost& controller)
{
    // A null name draws no header; an empty one still does.
    if (text.isNull())
        return;
    const double b = controller.oscViewBackingScaleFactor();
    // Keyed by the backing scale too: a window moved to a screen of another scale draws labels anew.
    const QString key = QStringLiteral("__element::") + QString::number(b) + QStringLiteral("::") + text;
    std::shared_ptr<ZWCGBitmap> bitmap = m_labelBitmaps.value(key);
    if (!bitmap) {
        const QFont font = labelFont(b);
        const QSizeF textSize = QFontMetricsF(font).size(0, text);
        const QSizeF size(std::ceil(textSize.width()) + 3, std::ceil(textSize.height()) + 3);
        bitmap = makeLabelBitmap(size, font, {{text, QColor::fromRgbF(0, 0, 0, 0.9f), QPointF(1, 1)}},
                                 QColor::fromRgbF(1, 1, 1, 0.8f), QPointF(0, -1), 3.0);
        if (!bitmap)
            return;
        // Names pile up over a session: the cache starts again past its bound.
        if (m_labelBitmaps.size() >= kMaximumElementHeaderLabels)
            m_labelBitmaps.clear();
        m_labelBitmaps.insert(key, bitmap);
    }
    // The label sits at the smallest x and y of the box's corners, carried into view pixels, then
    // 3·b left and 15·b up, rounded: at backing scale 2 that is 6 pixels left and 30 up.
    double minX = vertices[0], minY = vertices[1];
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, vertices[4 * i]);
        minY = std::min(minY, vertices[4 * i + 1]);
    }
    const QPointF p = carried(controller.imageToViewKMTransform(), QPointF(minX, minY));
    const double w = double(bitmap->pixelsWide()), h = double(bitmap->pixelsHigh());
    double quad[16];
    KMSetQuadVerticesXYUV(quad, KMRectMake(std::round(p.x() - 3 * b), std::round(p.y() - 15 * b), w, h), KMUnitRect);
    drawLabelQuad(surface, *bitmap, quad, nullptr);
}

void VivuLayerUIController::drawLayerHeader(const QString& header, const QString& detail, const double vertices[16],
                                            KMSurfaceRef surface, VivuCanvasOSCHost& controller)
{
    Q_UNUSED(vertices);
    // A null header draws nothing.
    if (header.isNull())
        return;
    const double b = controller.oscViewBackingScaleFactor();
    // Keyed by header, detail and backing scale, so any change of one makes a new bitmap.
    const QString key = QStringLiteral("__layer::") + header + QStringLiteral("::") + detail + QStringLiteral("::")
                        + QString::number(b);
    std::shared_ptr<ZWCGBitmap> bitmap = m_labelBitmaps.value(key);
    if (!bitmap) {
        const QFont font = labelFont(b);
        const QFontMetricsF metrics(font);
        // Measured as header, three spaces, detail, two spaces, leaving room for the detail placed
        // 8 pixels past the header's width.
        const QSizeF textSize = metrics.size(0, QStringLiteral("%1   %2  ").arg(header, detail));
        const QSizeF size(std::ceil(textSize.width()) + 3, std::ceil(textSize.height()) + 3);
        const QColor colour = QColor::fromRgbF(1.0f, 0.86f, 0.06f, 1.0f);
        // The header's yellow darkened to 85% at 0.85 alpha.
        const QColor detailColour = QColor::fromRgbF(0.85f * 1.0f, 0.85f * 0.86f, 0.85f * 0.06f, 0.85f);
        const double headerWidth = metrics.horizontalAdvance(header);
        bitmap = makeLabelBitmap(size, font,
                                 {{header, colour, QPointF(1, 1)},
                                  {detail, detailColour, QPointF(1 + std::round(headerWidth) + 8, 1)}},
                                 QColor::fromRgbF(0, 0, 0, 0.4f), QPointF(0, -1), 1.0);
        if (!bitmap)
            return;
    }
    // The shared cache is emptied once it holds more than 5 bitmaps, before this label is put back
    // in.
    if (m_labelBitmaps.size() > kMaximumLayerHeaderLabels)
        m_labelBitmaps.clear();
    m_labelBitmaps.insert(key, bitmap);

    // Constant size on screen: undo the view's scale and the layer's own.
    KM4x4Matrix view;
    KMTransform3DGetMatrix(controller.imageToViewKMTransform(), &view);
    // m11 and m22 of image-to-view are the view's scale per axis and their reciprocals give image
    // pixels per view pixel (1 when zero); at zoom 2 a 100-pixel bitmap spans 50 image pixels, and
    // under a layer scale of 2 that becomes 25 layer units, which the layer transform doubles
    // back.
    double sx = view.m11 != 0 ? 1.0 / view.m11 : 1.0;
    double sy = view.m22 != 0 ? 1.0 / view.m22 : 1.0;
    VivuLayerTransformNode* trs = transformNodeOfLayer();
    KMTransform3DRef layerTransform = trs ? trs->transform3D() : nullptr;
    KM4x4Matrix own;
    KMTransform3DGetMatrix(layerTransform, &own);
    if (own.m11 != 0 && own.m22 != 0) {
        sx /= std::fabs(own.m11);
        sy /= std::fabs(own.m22);
    }
    const QRectF box = layerContentBoundingBox();
    // Placed from the content box's origin in layer space, 3·b view pixels left and 15·b up once
    // converted, rounded.
    const QRectF label(std::round(box.x() - 3 * sx * b), std::round(box.y() - 15 * sy * b),
                       double(bitmap->pixelsWide()) * sx, double(bitmap->pixelsHigh()) * sy);
    double quad[16];
    // The quad is built in layer space and goes through the layer's transform into image pixels;
    // drawLabelQuad then applies image-to-view.
    getVerticesFromRect(quad, label, layerTransform);
    // The texture coordinates of the four corners are set here, over what getVerticesFromRect
    // wrote.
    const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        quad[4 * i + 2] = uv[i][0];
        quad[4 * i + 3] = uv[i][1];
    }
    drawLabelQuad(surface, *bitmap, quad, controller.imageToViewKMTransform());
}

void VivuLayerUIController::drawRubberbandSelectionInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller,
                                                             KMDrawContextRef context, KMRGBA color)
{
    // A zero width or height draws nothing.
    if (m_rubberbandSelRect.width() == 0 || m_rubberbandSelRect.height() == 0)
        return;
    std::unique_ptr<SolidContext> own;
    // Without a context, one of `color` is made and freed on return; a given context has its
    // shader and transform set here.
    if (!context) {
        own = std::make_unique<SolidContext>(color, nullptr, kKMDrawFlag_BlendOverPremultiplied);
        context = own->ref();
    }
    KMTransform3DRef imageToView = controller.imageToViewKMTransform();
    const QPointF a = carried(imageToView, m_rubberbandSelRect.topLeft());
    const QPointF c = carried(imageToView, m_rubberbandSelRect.bottomRight());
    // Corners are carried into view pixels and ordered so p0 is the smaller, which holds under
    // flipped transforms too.
    const QPointF p0(std::min(a.x(), c.x()), std::min(a.y(), c.y()));
    const QPointF p1(std::max(a.x(), c.x()), std::max(a.y(), c.y()));
    KMShaderRef shadowShader = KMCreateShader_SolidColor(KMRGBAMake(0, 0, 0, 0.3));
    KMShaderRef colourShader = KMCreateShader_SolidColor(color);
    // The points are already in view pixels, so the shadow transform is only the one-pixel offset.
    const OwnedTransform shadow(createShadowTransform(nullptr));
    KMDrawContextSetShader(context, shadowShader);
    KMDrawContextSetModelViewTransform(context, shadow.ref);
    renderRubberbandSelection(surface, context, kKMPrimitive_LineLoop, p0.x(), p0.y(), p1.x(), p1.y());
    KMDrawContextSetShader(context, colourShader);
    KMDrawContextSetModelViewTransform(context, nullptr);
    renderRubberbandSelection(surface, context, kKMPrimitive_LineLoop, p0.x(), p0.y(), p1.x(), p1.y());
    KMShaderRelease(shadowShader);
    KMShaderRelease(colourShader);
}

// --- tracking areas and cursor

VivuCanvasOSCHost* VivuLayerUIController::docViewController() const
{
    // When the canvas was recorded as a QObject and that guard has since emptied, null is answered
    // instead of the raw pointer.
    if (m_docViewControllerIsObject && !m_docViewControllerObject)
        return nullptr;
    return m_docViewController;
}

QVariantList VivuLayerUIController::recreateCursorTrackingAreasAndAddToView(ZWOpenGLVendrilView* view,
                                                                           VivuCanvasOSCHost& controller)
{
    // The canvas is forgotten first, so with any other tool none is remembered and mouseEntered
    // does nothing.
    m_docViewController = nullptr;
    m_docViewControllerObject.clear();
    m_docViewControllerIsObject = false;
    if (controller.oscActiveToolName() != kSelectTool)
        return {};
    QVariantList areas = recreateBoundingBoxOSCTrackingAreasForView(view, controller);
    m_docViewController = &controller;
    // A canvas that is also a QObject is guarded so docViewController notices when it is gone.
    if (auto* object = dynamic_cast<QObject*>(&controller)) {
        m_docViewControllerObject = object;
        m_docViewControllerIsObject = true;
    }
    return areas;
}

QVariantList VivuLayerUIController::recreateBoundingBoxOSCTrackingAreasForView(ZWOpenGLVendrilView* view,
                                                                              VivuCanvasOSCHost& controller)
{
    QVariantList areas;
    double vertices[16];
    if (!getBoundingBoxVertices(vertices))
        return areas;
    // Remembered so a cursor update can reach the view.
    m_trackingView = view;
    const double s = dragHandleSizeForOSCController(controller, true);
    QList<std::pair<QRectF, int>> squares;
    // Corners 0 to 3 get squares of the click size; the anchor gets number 5 and a square twice
    // that size rounded up.
    for (int i = 0; i < 4; ++i)
        squares.append({QRectF(vertices[4 * i] + 1 - s / 2, vertices[4 * i + 1] + 1 - s / 2, s, s), i});
    if (VivuLayerTransformNode* trs = transformNodeOfLayer()) {
        const QPointF anchor = carried(trs->transform3D(), trs->anchorPoint());
        const double side = std::ceil(2 * s);
        squares.append({QRectF(anchor.x() + 1 - side / 2, anchor.y() + 1 - side / 2, side, side), 5});
    }
    KMTransform3DRef imageToView = controller.imageToViewKMTransform();
    // A backing scale of 0 or less is taken as 1, so the division below stays finite.
    const double b = controller.oscViewBackingScaleFactor() > 0 ? controller.oscViewBackingScaleFactor() : 1.0;
    // shared_from_this needs the control to be owned by a shared pointer when areas are built.
    const ZWObjectPtr self = shared_from_this();
    for (const auto& [square, handle] : squares) {
        // The origin goes into view pixels, then divided by the backing scale into view points;
        // floor and ceil keep the whole square covered: at scale 2 a 12-pixel square at (101, 51)
        // becomes a 6-point rect at (50, 25).
        const QPointF origin = carried(imageToView, square.topLeft()) / b;
        double w = square.width(), h = square.height(), d = 0;
        KMTransform3DTransformDistance(imageToView, &w, &h, &d);
        const QRectF rect(std::floor(origin.x()), std::floor(origin.y()), std::ceil(std::fabs(w) / b),
                          std::ceil(std::fabs(h) / b));
        // The user info holds a shared reference to the control, so each area keeps the control
        // alive while it exists.
        auto area = std::make_shared<ZWTrackingArea>(
            rect, kZWTrackingMouseEnteredAndExited | kZWTrackingCursorUpdate | kZWTrackingActiveInActiveApp, this,
            QVariantMap{{kDragHandleKey, handle}, {kDelegateKey, QVariant::fromValue(self)}});
        // Without a view the areas are still built and answered, only not added.
        if (view)
            view->addTrackingArea(area);
        areas.append(QVariant::fromValue(area));
    }
    return areas;
}

void VivuLayerUIController::cursorUpdateWithUserInfo(const QVariantMap& userInfo, const ZWEvent*)
{
    // Only user info carrying a drag handle changes the cursor.
    if (userInfo.contains(kDragHandleKey))
        _updateCursorForDragHandle(userInfo.value(kDragHandleKey).toLongLong());
}

void VivuLayerUIController::_updateCursorForDragHandle(int64_t)
{
    // Every handle shows the crosshair; nothing happens once the view is gone or is not a
    // ZWOpenGLVendrilView.
    if (auto* view = dynamic_cast<ZWOpenGLVendrilView*>(m_trackingView.data()))
        view->cursorStack().set(ZWCursor::crosshairCursor());
}

void VivuLayerUIController::_deferredCursorUpdate(const QVariantMap& userInfo)
{
    cursorUpdateWithUserInfo(userInfo, nullptr);
}

void VivuLayerUIController::mouseEntered(const ZWEvent& event)
{
    VivuCanvasOSCHost* canvas = docViewController();
    QBTDocument* document = canvas ? canvas->oscActiveDocument() : nullptr;
    // Needs a canvas, its document, and a first window controller.
    if (!document || document->windowControllers().isEmpty() || !document->windowControllers().first())
        return;
    auto* window = qobject_cast<QWidget*>(document->windowControllers().first()->windowObject());
    // An active window, or one that is not a widget, is left as it is.
    if (!window || window->isActiveWindow())
        return;
    window->activateWindow();
    const QVariantMap userInfo = event.trackingArea() ? event.trackingArea()->userInfo() : QVariantMap();
    const std::weak_ptr<ZWObject> weakSelf = weak_from_this();
    // The cursor update runs shortly after activation; the weak reference makes it do nothing if
    // the control is gone by then.
    ZWMainQueue::after(0.0001, [weakSelf, userInfo] {
        if (auto self = std::dynamic_pointer_cast<VivuLayerUIController>(weakSelf.lock()))
            self->_deferredCursorUpdate(userInfo);
    });
}

// Leaving a handle changes nothing.
void VivuLayerUIController::mouseExited(const ZWEvent&) {}

// --- undo grouping

void VivuLayerUIController::startUIAction()
{
    // Without an undo manager no group opens, and endUIAction then finds nothing to close.
    ZWUndoManager* manager = undoManager();
    if (!manager)
        return;
    manager->beginUndoGrouping();
    // The manager that took the group is kept so the group closes there even if undoManager()
    // changes before the end.
    m_openActionManager = manager;
}

void VivuLayerUIController::endUIAction()
{
    ZWUndoManager* manager = m_openActionManager.data();
    m_openActionManager.clear();
    // Closes only when that manager still exists and has a group open.
    if (manager && manager->groupingLevel() > 0)
        manager->endUndoGrouping();
}

// --- the press, its drags and its release

bool VivuLayerUIController::interpretClickAtImagePosition(QPointF position, const QString& toolName,
                                                          const ZWEvent* event, VivuCanvasOSCHost& controller)
{
    // Elements' presses and other tools are declined; a handle press is tried as a resize before
    // the box as a translate, and resize is only tried when there is an event.
    if (std::dynamic_pointer_cast<VivuElement>(representedObject()) || toolName != kSelectTool)
        return false;
    if (event && checkForResizeDragStartAtImagePosition(position, event, controller))
        return true;
    return checkForTranslateDragStartAtImagePosition(position, event, controller);
}

bool VivuLayerUIController::interpretRightClickAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&)
{
    // Right presses are never taken.
    return false;
}

void VivuLayerUIController::mouseDraggedAtImagePosition(QPointF position, const ZWEvent* event,
                                                        VivuCanvasOSCHost& controller)
{
    // A drag continues a resize when one is under way, otherwise the translate.
    if (event && checkForResizeDragContinuesAtImagePosition(position, event, controller))
        return;
    checkForTranslateDragContinuesAtImagePosition(position, event, controller);
}

void VivuLayerUIController::mouseUpAtImagePosition(QPointF position, const ZWEvent* event, VivuCanvasOSCHost& controller)
{
    // The release ends a resize when one is under way, otherwise the translate.
    if (event && checkForResizeDragEndAtImagePosition(position, event, controller))
        return;
    checkForTranslateDragEndAtImagePosition(position, event, controller);
}
