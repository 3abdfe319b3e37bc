/*
 * Exposes a rendering-layer RGBA8 surface to scripts, with clearing, shader fills, image drawing
 * and read-back. Construction reserves width × height × 4 bytes against the script context's pixel
 * memory before the surface is made, and the destructor returns exactly the amount stored in
 * m_reservedBytes. fillRect and drawImage share one path: finite numbers are read, visiblePart
 * clips the rectangle to the surface, and drawQuad draws the clipped part with texture coordinates
 * for just that part. A stretched texture therefore lines up as if the whole rectangle were drawn.
 * Drawing methods do nothing when the surface was never made.
 */
#include "ZWJSBridge_KMSurface.h"

#include "KMDrawing.h"
#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "ZWCoder.h"
#include "ZWJSBridge_Color.h"
#include "ZWJSBridge_Image.h"
#include "ZWJSBridge_KMShader.h"
#include "ZWJSContext.h"

#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_KMSurface, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_KMSurface,
    {"clear", &ZWJSBridge_KMSurface::zwjsCallClear},
    {"fillRect", &ZWJSBridge_KMSurface::zwjsCallFillRect},
    {"drawImage", &ZWJSBridge_KMSurface::zwjsCallDrawImage},
    {"toImage", &ZWJSBridge_KMSurface::zwjsCallToImage},
)

void ZWJSBridge_KMSurface::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("width"), &ZWJSBridge_KMSurface::width);
    info.addProperty(QStringLiteral("height"), &ZWJSBridge_KMSurface::height);
}

ZWJSBridge_KMSurface::ZWJSBridge_KMSurface(ZWJSContext* context, ZWObject* owner) : ZWJSBridgeObject(context, owner) {}

ZWJSBridge_KMSurface::~ZWJSBridge_KMSurface()
{
    KMSurfaceRelease(m_surface);
    // m_reservedBytes is set only after a successful construction, so a failed one releases
    // nothing.
    if (const std::shared_ptr<ZWJSContext> context = sharedContext())
        context->releasePixelMemory(m_reservedBytes);
}

namespace {

// The numbers at `first` … `first + count - 1`; false after a TypeError when one is missing or not a
// finite number.
bool readFiniteNumbers(const ZWJSArguments& arguments, int first, int count, double* values, ZWJSContext& context,
                       const QString& usage)
{
    for (int i = 0; i < count; ++i) {
        // A non-number becomes NaN, so it fails the same finiteness test as an infinite value.
        values[i] = arguments.isNumberAt(first + i) ? arguments.numberAt(first + i) : std::nan("");
        if (!std::isfinite(values[i])) {
            context.throwError(ZWJSErrorKind::TypeError, usage);
            return false;
        }
    }
    return true;
}

// The part of `rect` (any sign of width and height) inside the surface, and where that part lies in
// the rectangle's own unit square (for stretched textures). False when nothing of it is inside.
bool visiblePart(KMSurfaceRef surface, double x, double y, double w, double h, KMRect& visible, KMRect& unit)
{
    // A negative side is flipped so the rectangle starts at its other edge: x = 10, w = -4 becomes
    // x = 6, w = 4.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    if (w == 0 || h == 0)
        return false;
    const double x0 = std::max(x, 0.0), y0 = std::max(y, 0.0);
    const double x1 = std::min(x + w, double(KMSurfaceGetWidth(surface)));
    const double y1 = std::min(y + h, double(KMSurfaceGetHeight(surface)));
    if (!(x1 > x0 && y1 > y0))
        return false;
    visible = KMRectMake(x0, y0, x1 - x0, y1 - y0);
    // Example on a 5-pixel-wide surface: x = -10, w = 20 gives x0 = 0 and x1 = 5, so the visible
    // width is 5. The unit x is 10 / 20 = 0.5 and the unit width is 5 / 20 = 0.25, so only the
    // matching quarter of the texture is used.
    unit = KMRectMake((x0 - x) / w, (y0 - y) / h, (x1 - x0) / w, (y1 - y0) / h);
    return true;
}

void drawQuad(KMSurfaceRef surface, const KMRect& visible, const KMRect& unit, KMDrawContextRef drawContext)
{
    // Four corners, each with x, y, u and v.
    double vertices[16];
    KMSetQuadVerticesXYUV(vertices, visible, unit);
    // Blending is set on every draw, so both shader fills and image draws composite over what is
    // already there.
    KMDrawContextSetFlags(drawContext, kKMDrawFlag_BlendOverPremultiplied);
    KMSurfaceDrawTexturedQuad(surface, vertices, drawContext);
}

} // namespace

bool ZWJSBridge_KMSurface::initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double size[2];
    if (!readFiniteNumbers(arguments, 0, 2, size, context, QStringLiteral("new KMSurface() takes a width and a height")))
        return false;
    // Fractions are floored before the range test, so 2.9 by 3 makes a 2 × 3 surface and a side of
    // 0.5 is refused.
    const double w = std::floor(size[0]), h = std::floor(size[1]);
    const QString outOfRange = QStringLiteral("new KMSurface(%1, %2): sides run from 1 pixel to the platform's image "
                                              "limits")
                                   .arg(size[0])
                                   .arg(size[1]);
    // 2^31 keeps the sides in range of the layer's integers; the layer then applies its own limits.
    if (w < 1 || h < 1 || w > 2147483647.0 || h > 2147483647.0) {
        context.throwError(ZWJSErrorKind::RangeError, outOfRange);
        return false;
    }
    // Four bytes per pixel: a 100 × 50 surface reserves 20,000 bytes.
    const quint64 bytes = quint64(w) * quint64(h) * 4;
    if (!context.reservePixelMemory(bytes)) {
        context.throwError(ZWJSErrorKind::RangeError,
                           outOfRange + QStringLiteral(", and the script's surfaces and accumulators together within "
                                                       "the image byte limit"));
        return false;
    }
    KMError error = {0, nullptr, nullptr};
    m_surface = KMSurfaceCreate(uint32_t(w), uint32_t(h), kKMPixelFormat_RGBA8, &error);
    KMErrorFree(&error);
    if (!m_surface) {
        // The reservation is handed back when the layer refuses the size, so a failed constructor
        // leaves the context's total as it was.
        context.releasePixelMemory(bytes);
        context.throwError(ZWJSErrorKind::RangeError, outOfRange);
        return false;
    }
    m_reservedBytes = bytes;
    return true;
}

int ZWJSBridge_KMSurface::width() const
{
    return m_surface ? int(KMSurfaceGetWidth(m_surface)) : 0;
}

int ZWJSBridge_KMSurface::height() const
{
    return m_surface ? int(KMSurfaceGetHeight(m_surface)) : 0;
}

QVariant ZWJSBridge_KMSurface::zwjsCallClear(const ZWJSArguments& arguments, ZWJSContext& context)
{
    if (!m_surface)
        return {};
    if (arguments.isNullOrUndefinedAt(0)) {
        KMSurfaceClear(m_surface);
        return {};
    }
    const auto rgba = ZWJSBridge_Color::sRGBAFromArgument(arguments, 0);
    if (!rgba) {
        context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("clear() takes a colour or nothing"));
        return {};
    }
    // The clear colour is premultiplied by the clamped alpha: an sRGBA of (1, 0.5, 0, 0.5) is
    // stored as (0.5, 0.25, 0, 0.5).
    const double a = std::clamp((*rgba)[3], 0.0, 1.0);
    KMSurfaceClearRegionWithRGBA(m_surface, KMSurfaceGetBounds(m_surface),
                                 KMRGBAMake((*rgba)[0] * a, (*rgba)[1] * a, (*rgba)[2] * a, a));
    return {};
}

QVariant ZWJSBridge_KMSurface::zwjsCallFillRect(const ZWJSArguments& arguments, ZWJSContext& context)
{
    const QString usage = QStringLiteral("fillRect() takes x, y, width, height and a KMShader");
    double rect[4];
    if (!readFiniteNumbers(arguments, 0, 4, rect, context, usage))
        return {};
    // All arguments are checked before the surface is looked at, so a wrong call throws even when
    // the rectangle would be clipped away.
    const auto shader = arguments.bridgeObjectAt<ZWJSBridge_KMShader>(4);
    if (!shader || !shader->kmShader()) {
        context.throwError(ZWJSErrorKind::TypeError, usage);
        return {};
    }
    KMRect visible, unit;
    // A rectangle entirely off the surface, or one with a zero side, draws nothing and throws
    // nothing.
    if (!m_surface || !visiblePart(m_surface, rect[0], rect[1], rect[2], rect[3], visible, unit))
        return {};
    KMDrawContextRef drawContext = shader->createDrawContext();
    if (!drawContext) {
        context.throwError(ZWJSErrorKind::Error, QStringLiteral("fillRect(): the shader's images cannot be drawn"));
        return {};
    }
    drawQuad(m_surface, visible, unit, drawContext);
    KMDrawContextRelease(drawContext);
    return {};
}

QVariant ZWJSBridge_KMSurface::zwjsCallDrawImage(const ZWJSArguments& arguments, ZWJSContext& context)
{
    const QString usage = QStringLiteral("drawImage() takes an Image, x and y, and optionally a width and a height");
    const auto image = arguments.bridgeObjectAt<ZWJSBridge_Image>(0);
    double place[4] = {0, 0, 0, 0};
    // Four or more arguments ask for both a width and a height; with only a width, the missing
    // height fails readFiniteNumbers with the TypeError.
    const bool sized = arguments.count() > 3;
    if (!image || !readFiniteNumbers(arguments, 1, sized ? 4 : 2, place, context, usage)) {
        if (!image)
            context.throwError(ZWJSErrorKind::TypeError, usage);
        return {};
    }
    if (!sized) {
        // Without a size, the Image is drawn at its own pixel size.
        place[2] = image->width();
        place[3] = image->height();
    }
    KMRect visible, unit;
    if (!m_surface || !visiblePart(m_surface, place[0], place[1], place[2], place[3], visible, unit))
        return {};
    KMPixelBufferRef buffer = image->copyBufferInCairoLayout();
    KMTextureRef texture = buffer ? KMPixelBufferGetTexture(buffer) : nullptr;
    if (!texture) {
        KMPixelBufferRelease(buffer);
        // An Image with a zero side yields no texture and is skipped silently; only an Image with
        // a drawable size that fails throws.
        if (image->width() > 0 && image->height() > 0)
            context.throwError(ZWJSErrorKind::Error, QStringLiteral("drawImage(): the Image cannot be drawn"));
        return {};
    }
    KMDrawContextRef drawContext = KMDrawContextCreate();
    KMTextureArrayRef array = KMTextureArrayCreateWithTexture(texture);
    KMDrawContextSetTextureArray(drawContext, array);
    KMTextureArrayRelease(array);
    drawQuad(m_surface, visible, unit, drawContext);
    KMDrawContextRelease(drawContext);
    // The buffer is released last, after the draw that uses its texture.
    KMPixelBufferRelease(buffer);
    return {};
}

QVariant ZWJSBridge_KMSurface::zwjsCallToImage(const ZWJSArguments&, ZWJSContext& context)
{
    if (!m_surface)
        return ZWNullValue();
    KMError error = {0, nullptr, nullptr};
    // A fresh buffer of the surface's size, which the copy below fills from the surface.
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, KMSurfaceGetWidth(m_surface), KMSurfaceGetHeight(m_surface),
                                                  kKMPixelFormat_RGBA8, &error);
    const bool copied = buffer && KMSurfaceCopyContentsIntoPixelBuffer(m_surface, buffer, &error);
    KMErrorFree(&error);
    if (!copied) {
        KMPixelBufferRelease(buffer);
        context.throwError(ZWJSErrorKind::Error, QStringLiteral("toImage(): the surface cannot be read back"));
        return {};
    }
    auto image = std::make_shared<ZWJSBridge_Image>(&context, nullptr, buffer);
    KMPixelBufferRelease(buffer);
    // The Image's pixels count against the same budget as surfaces; if they do not fit, the call
    // throws and no Image is returned.
    if (!image->countAgainstPixelBudget(context)) {
        context.throwError(ZWJSErrorKind::RangeError,
                           QStringLiteral("toImage(): the Image would take more than the script's pixel memory may hold"));
        return {};
    }
    return ZWVariant(image);
}
