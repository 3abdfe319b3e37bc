/*
 * Prepares a node's picture for the CPU canvas path and draws it into cairo contexts.
 * VivuCairoPicture::prepare converts a pixel buffer to ARGB32, shrinks it to kMaximumSide if
 * needed and wraps it in a cairo surface. VivuCanvasDrawState::fromContext reads the offset,
 * transform, opacity and clipping nodes from the evaluation context. VivuDrawCairoPictureInBitmap
 * locks the bitmap, applies the clippers and calls VivuDrawCairoPicture. That function either
 * composites directly into the target's pixels or goes through cairo transforms and an optional
 * opacity group. VivuCanvasPictureDrawingCode emits the equivalent HTML canvas script.
 */
#include "VivuCairoPicture.h"

#include "GlyvexImage.h"
#include "GlyvexPixelKernels.h"
#include "KMPixelBuffer.h"
#include "VivuCairoClipper.h"
#include "VivuLayer.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuNumberFormatting.h"
#include "VivuPatch.h"
#include "ZWAffineTransformConversions.h"
#include "ZWCairoBitmap.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QRect>
#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace {
// Keys of the CPU path's evaluation context that the canvas render of a layer supplies.
const QString kContextKey_AffineTransform = QStringLiteral("affineTransform");
const QString kContextKey_Opacity = QStringLiteral("opacity");
const QString kContextKey_ClippingLayers = QStringLiteral("clippingLayers");

// Frees the error after logging, so the caller's KMError must not be used or freed again.
void logFailure(const char* what, const QString& method, KMError& error)
{
    ZWLog(QStringLiteral("** %@: %s failed (error %i / %s)"), method, what, int(error.code),
          error.message ? error.message : "");
    KMErrorFree(&error);
}

bool isWholePixelRect(const QRectF& r)
{
    return std::floor(r.x()) == r.x() && std::floor(r.y()) == r.y() && std::floor(r.width()) == r.width() &&
           std::floor(r.height()) == r.height();
}

// Composites the ARGB32 image surface `source` 1:1 "over" the ARGB32 image surface `target`, its top left
// corner at (x, y), limited to `clip` (target pixels). Cairo would do the same composite on one thread;
// here the effect kernels' normal blend does it in bands on the drawing workers, with the same pixels:
// premultiplied "over", each product rounded as cairo rounds it.
void compositeOverInBands(cairo_surface_t* source, cairo_surface_t* target, int x, int y, const QRect& clip)
{
    const QRect placed(x, y, cairo_image_surface_get_width(source), cairo_image_surface_get_height(source));
    // The copied area is the placed picture cut by the clip and by the target's bounds; nothing is
    // written outside the target.
    const QRect area = placed.intersected(clip).intersected(
        QRect(0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)));
    if (area.isEmpty())
        return;
    const uint8_t* sourceBits = cairo_image_surface_get_data(source);
    uint8_t* targetBits = cairo_image_surface_get_data(target);
    if (!sourceBits || !targetBits)
        return;
    const size_t sourceStride = size_t(cairo_image_surface_get_stride(source));
    const size_t targetStride = size_t(cairo_image_surface_get_stride(target));
    // The source starts at the area's offset from the placement: with x = −10 and area.x() = 0,
    // copying begins at source column 10. Each pixel is 4 bytes.
    const auto from = GlyvexImage::pixelsView(
        sourceBits + size_t(area.y() - y) * sourceStride + size_t(area.x() - x) * 4, sourceStride, area.width(),
        area.height(), false);
    const auto onto = GlyvexImage::pixelsView(targetBits + size_t(area.y()) * targetStride + size_t(area.x()) * 4,
                                              targetStride, area.width(), area.height(), true);
    if (from && onto)
        GlyvexBlendImages(GlyvexBlendMode::Normal, 1.0f, from.get(), onto.get(), nullptr, *onto);
}

// The one rectangle of whole device pixels the context may draw into, when its clip is such a rectangle
// (or none) and its transform is the identity: then a 1:1 draw needs no cairo.
std::optional<QRect> plainDeviceClip(cairo_t* cr)
{
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    // Only an identity user transform lets user coordinates equal device pixels.
    if (matrix.xx != 1 || matrix.yy != 1 || matrix.xy != 0 || matrix.yx != 0 || matrix.x0 != 0 || matrix.y0 != 0)
        return std::nullopt;
    cairo_surface_t* target = cairo_get_target(cr);
    // Direct byte access needs an ARGB32 image surface as the target.
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return std::nullopt;
    double offsetX = 0, offsetY = 0, scaleX = 1, scaleY = 1;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    // A device offset or scale would move or stretch pixels, so the fast path is refused.
    if (offsetX != 0 || offsetY != 0 || scaleX != 1 || scaleY != 1)
        return std::nullopt;
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    std::optional<QRect> clip;
    // An error status (for example a clip that is not rectangular) or several rectangles gives
    // none; only one rectangle qualifies.
    if (list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles == 1) {
        const cairo_rectangle_t& r = list->rectangles[0];
        // Fractional edges would need antialiasing, and the 1e9 bounds keep the int conversions in
        // range.
        if (isWholePixelRect(QRectF(r.x, r.y, r.width, r.height)) && std::fabs(r.x) < 1e9 && std::fabs(r.y) < 1e9 &&
            r.width < 1e9 && r.height < 1e9)
            clip = QRect(int(r.x), int(r.y), int(r.width), int(r.height));
    }
    cairo_rectangle_list_destroy(list);
    return clip;
}
} // namespace

// --- the picture

VivuCairoPicture::~VivuCairoPicture()
{
    // Destruction releases the surface and the buffer through clear().
    clear();
}

void VivuCairoPicture::clear()
{
    // The surface wraps the buffer, so it is destroyed before the buffer is released.
    if (m_surface) {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
    }
    KMPixelBufferRelease(m_pixelBuffer);
    m_pixelBuffer = nullptr;
    // With the size reset, isReduced() is false until the next prepare.
    m_fullSize = QSizeF();
}

QSize VivuCairoPicture::reducedSize(uint32_t width, uint32_t height)
{
    if (width <= kMaximumSide && height <= kMaximumSide)
        return QSize(int(width), int(height));
    const double longer = std::max(width, height);
    const double shorter = std::min(width, height);
    // 4800 × 1200 gives a ratio of 4, so 2400 × 600; 3000 × 1 gives int(2400 / 3000) = 0, raised
    // to 1.
    const int other = std::max(1, int(kMaximumSide / (longer / shorter)));
    return width >= height ? QSize(int(kMaximumSide), other) : QSize(other, int(kMaximumSide));
}

bool VivuCairoPicture::isReduced() const
{
    // A copy is reduced when either side differs from the size it was made from; no buffer means
    // not reduced.
    return m_pixelBuffer && (double(KMPixelBufferGetWidth(m_pixelBuffer)) != m_fullSize.width() ||
                             double(KMPixelBufferGetHeight(m_pixelBuffer)) != m_fullSize.height());
}

bool VivuCairoPicture::prepare(KMPixelBufferRef source, const QString& method)
{
    // Clearing first means every failure below leaves the picture empty.
    clear();
    if (!source)
        return false;
    const uint32_t width = KMPixelBufferGetWidth(source);
    const uint32_t height = KMPixelBufferGetHeight(source);
    KMError error{};
    KMPixelBufferRef converted = nullptr;
    if (KMPixelBufferGetPixelFormat(source) != kKMPixelFormat_ARGB32) {
        converted = KMPixelBufferCreate(nullptr, width, height, kKMPixelFormat_ARGB32, &error);
        if (!converted || !KMPixelBufferCopyPixelBufferWithPixelFormatConversion(source, converted, &error)) {
            logFailure("conversion", method, error);
            KMPixelBufferRelease(converted);
            return false;
        }
    }
    KMPixelBufferRef from = converted ? converted : source;
    const QSize size = reducedSize(width, height);
    if (uint32_t(size.width()) != width || uint32_t(size.height()) != height) {
        KMPixelBufferRef scaled = KMPixelBufferCreateScaled(from, uint32_t(size.width()), uint32_t(size.height()), &error);
        // The scaled buffer is a new one, so the converted intermediate is released here on both
        // outcomes.
        KMPixelBufferRelease(converted);
        if (!scaled) {
            logFailure("scale", method, error);
            return false;
        }
        m_pixelBuffer = scaled;
    } else {
        // The source is retained so clear()'s release is balanced whether the copy is the source
        // or a conversion.
        m_pixelBuffer = converted ? converted : KMPixelBufferRetain(source);
    }
    m_fullSize = QSizeF(width, height);
    m_surface = KMPixelBufferWrapIntoCairoSurface(m_pixelBuffer, nullptr);
    // Cairo reports failures through the surface status, so an error surface counts as no surface.
    if (m_surface && cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
    }
    // Without a surface the buffer is dropped too, so isReady() and the stored buffer agree.
    if (!m_surface)
        clear();
    return isReady();
}

// --- drawing

VivuCanvasDrawState VivuCanvasDrawState::fromContext(const QVariantMap& context, const QString& nodeName)
{
    VivuCanvasDrawState state;
    const QVariant offset = context.value(kVivuPatchCtxKey_CanvasContainerOffset);
    if (offset.typeId() == QMetaType::QPointF)
        state.containerOffset = offset.toPointF();
    const QVariant transform = context.value(kContextKey_AffineTransform);
    if (transform.typeId() == QMetaType::QTransform)
        state.transform = transform.value<QTransform>();
    const QVariant opacity = context.value(kContextKey_Opacity);
    if (opacity.isValid())
        state.opacity = opacity.toDouble();
    // A missing key or a non-list value gives an empty list, so no clippers.
    for (const QVariant& entry : context.value(kContextKey_ClippingLayers).toList()) {
        const auto layer = ZWObjectFromVariant<VivuLayer>(entry);
        if (!layer)
            continue;
        const std::shared_ptr<VivuLayerOwnedBaseNode> node = layer->sourceNode();
        // A layer node that does not implement VivuCairoClipper cannot clip on this path and is
        // logged instead.
        if (auto* clipper = dynamic_cast<VivuCairoClipper*>(node.get())) {
            state.clippers.append(clipper);
            // The raw clipper pointer stays valid only while this shared pointer keeps its node
            // alive.
            state.m_clipNodes.append(node);
        } else {
            ZWLog(QStringLiteral("'%@': can't clip with layer '%@', doesn't do cairo clipping"), nodeName, layer->name());
        }
    }
    return state;
}

void VivuDrawCairoPicture(cairo_t* cr, const VivuCairoPicture& picture, const VivuCanvasDrawState& state,
                          const QSizeF& margin)
{
    cairo_surface_t* surface = picture.surface();
    // The negated comparison also rejects a NaN opacity.
    if (!surface || !(state.opacity > 0.0001))
        return;
    const double width = cairo_image_surface_get_width(surface);
    const double height = cairo_image_surface_get_height(surface);
    if (!(width > 0 && height > 0))
        return;
    const std::optional<QTransform>& transform = state.transform;

    // A picture at its full size, opaque, moved by whole pixels into a plain image: composited directly.
    if (state.opacity >= 0.999 && !picture.isReduced() && (!transform || transform->type() <= QTransform::TxTranslate)) {
        // For example, offset (100, 50), dx 120, dy 60 and margin (10, 10) place the picture at
        // (10, 0).
        const double x = -state.containerOffset.x() + (transform ? transform->dx() : 0) - margin.width();
        const double y = -state.containerOffset.y() + (transform ? transform->dy() : 0) - margin.height();
        if (std::floor(x) == x && std::floor(y) == y && std::fabs(x) < 1e9 && std::fabs(y) < 1e9) {
            if (const std::optional<QRect> clip = plainDeviceClip(cr)) {
                cairo_surface_t* target = cairo_get_target(cr);
                // The surface is flushed before its bytes are written directly and marked dirty
                // afterwards, so cairo neither loses pending drawing nor keeps stale cached data.
                cairo_surface_flush(target);
                compositeOverInBands(surface, target, int(x), int(y), *clip);
                cairo_surface_mark_dirty(target);
                return;
            }
        }
    }

    cairo_save(cr);
    // The order matters: the offset is outermost, then the transform, then the margin, all in the
    // transformed space.
    cairo_translate(cr, -state.containerOffset.x(), -state.containerOffset.y());
    if (transform) {
        const cairo_matrix_t matrix = ZWCairoMatrixFromNSAffineTransform(*transform);
        cairo_transform(cr, &matrix);
    }
    cairo_translate(cr, -margin.width(), -margin.height());
    // A reduced copy is drawn at the size of the picture it stands for.
    const QSizeF full = picture.fullSize();
    // A 2400 × 600 copy of a 4800 × 1200 picture is scaled by 2 on each side to cover the full
    // size.
    if (full.width() > 0 && full.height() > 0)
        cairo_scale(cr, full.width() / width, full.height() / height);

    // Translucent drawing goes through a group so the picture is painted once with the opacity
    // applied as a whole.
    const bool grouped = state.opacity < 0.999;
    if (grouped)
        cairo_push_group(cr);
    cairo_set_source_surface(cr, surface, 0, 0);
    // Samples beyond the edge repeat the edge: a scaled picture keeps its outermost pixels whole.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    if (grouped) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, state.opacity);
    }
    // Restoring undoes the translations, the scale and the source, leaving the context as the
    // caller gave it.
    cairo_restore(cr);
}

ZWObjectPtr VivuDrawCairoPictureInBitmap(const ZWObjectPtr& destination, const VivuCairoPicture& picture,
                                         const QVariantMap& context, const QString& nodeName, const QSizeF& margin)
{
    auto bitmap = std::dynamic_pointer_cast<ZWCairoBitmap>(destination);
    if (!bitmap) {
        ZWLog(QStringLiteral("** '%@': the destination is not a cairo bitmap: %@"), nodeName, destination);
        return nullptr;
    }
    const VivuCanvasDrawState state = VivuCanvasDrawState::fromContext(context, nodeName);
    cairo_t* cr = bitmap->lockAndSaveCairoContext();
    if (!cr) {
        ZWLog(QStringLiteral("** '%@': could not lock the destination bitmap"), nodeName);
        // An unlockable bitmap is still answered, just undrawn.
        return bitmap;
    }
    // Clippers run after the bitmap's context is saved, so their clips end with
    // unlockAndRestoreCairoContext.
    for (VivuCairoClipper* clipper : state.clippers)
        clipper->applyClipToCairo(cr);
    VivuDrawCairoPicture(cr, picture, state, margin);
    bitmap->unlockAndRestoreCairoContext();
    return bitmap;
}

QString VivuCanvasPictureDrawingCode(const QString& imageVarName, const QString& assetBlock,
                                     const std::optional<QSizeF>& translate, const std::optional<QSizeF>& drawSize)
{
    // An empty name falls back to the layer's own image.
    const QString image = imageVarName.isEmpty() ? QStringLiteral("this.layerImage") : imageVarName;
    // The image is used only once it has loaded; otherwise img is null and the drawing block is
    // skipped.
    QString code = ZWFormat(QStringLiteral("  var img = (%@ && %@.hasLoaded) ? %@ : null;\n"), image, image, image);
    code += assetBlock;
    code += QStringLiteral("  if (img) {\n"
                           "    ctx.globalAlpha = this.c_opacity;\n"
                           "    ctx.transform(this.c_trs[0], this.c_trs[1], this.c_trs[2], this.c_trs[3], this.c_trs[4], "
                           "this.c_trs[5]);\n");
    if (translate)
        code += ZWFormat(QStringLiteral("    ctx.translate(%@, %@);\n"), VivuStringFromKMFloat(translate->width()),
                         VivuStringFromKMFloat(translate->height()));
    // A given drawSize draws a reduced image at the picture's full size; otherwise the image's own
    // size is used.
    if (drawSize)
        code += ZWFormat(QStringLiteral("    ctx.drawImage(img, 0, 0, %@, %@);\n"), VivuStringFromKMFloat(drawSize->width()),
                         VivuStringFromKMFloat(drawSize->height()));
    else
        code += QStringLiteral("    ctx.drawImage(img, 0, 0, img.width, img.height);\n");
    code += QStringLiteral("  }");
    return code;
}
