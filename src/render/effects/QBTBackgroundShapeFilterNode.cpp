/*
 * Draws a padded, optionally round-cornered, coloured background behind an element's content for
 * each requested tile. renderTileRegion fills a pooled surface of the padded frame's whole-pixel
 * size with the background colour. It blends the upstream content onto it, centred, then, for a
 * positive radius, composites it with the cached Cairo mask through a shared fragment shader into
 * a second pooled surface. The result is blended onto the tile at the padded frame's offset from
 * the tile origin. Every node reads pixels per point from one process-wide provider, so padding
 * and point radii follow whatever the element layer installs.
 */
#include "QBTBackgroundShapeFilterNode.h"

#include "KMDrawing.h"
#include "KMSurface.h"
#include "VivuPatch.h"
#include "ZWCairoBitmap.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWXSurfacePool.h"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTBackgroundShapeFilterNode, QBTElementFilterNode)

namespace {
// A function-local static, so every node shares one provider; it stays empty until
// setPixelsPerPointProvider is called.
QBTBackgroundShapeFilterNode::PixelsPerPointProvider& providerSlot()
{
    static QBTBackgroundShapeFilterNode::PixelsPerPointProvider provider;
    return provider;
}

// The output colour is texture 0's, its alpha multiplied by texture 1's.
const char kMaskProgram[] = "!!ARBfp1.0TEMP t1, t2;  TEX t1, fragment.texcoord[0], texture[0], RECT;  TEX t2, "
                            "fragment.texcoord[1], texture[1], RECT;  MOV result.color, t1;MUL result.color.a, t1.a, "
                            "t2.a;END";

// One shader for the process, made at first use; a failure is reported and tried again next time.
KMShaderRef maskCompositeShader()
{
    // The mutex serialises the first creation, so concurrent tiles never build two shaders; a null
    // result is not cached, so the next call tries again.
    static std::mutex mutex;
    static KMShaderRef shader = nullptr;
    const std::lock_guard<std::mutex> lock(mutex);
    if (shader)
        return shader;
    KMError error{};
    // The length passed excludes the string literal's terminating null character.
    shader = KMShaderCreateWithString(kMaskProgram, sizeof(kMaskProgram) - 1, 1, 2, &error);
    if (!shader) {
        std::fprintf(stderr, "*** KMAPI warning: ** %s: can't create shader, err %i (%s)\n",
                     "+[QBTBackgroundShapeFilterNode _maskCompositeShader]", int(error.code),
                     error.message ? error.message : "");
        KMErrorFree(&error);
    }
    return shader;
}

// Holds one pool surface for a scope and hands it back to the same pool on destruction, so every
// early return in renderTileRegion releases it; copying is deleted so a surface is never returned
// twice.
class PooledSurface {
public:
    // A null pool yields a null surface, which the destructor then leaves alone.
    PooledSurface(const std::shared_ptr<ZWXSurfacePool>& pool, const QSizeF& size)
        : m_pool(pool), m_surface(pool ? pool->surfaceWithSize(size) : nullptr)
    {
    }
    ~PooledSurface()
    {
        if (m_surface)
            m_pool->returnSurfaceToPool(m_surface);
    }
    PooledSurface(const PooledSurface&) = delete;
    PooledSurface& operator=(const PooledSurface&) = delete;
    KMSurfaceRef get() const { return m_surface; }

private:
    std::shared_ptr<ZWXSurfacePool> m_pool;
    KMSurfaceRef m_surface;
};
} // namespace

QBTBackgroundShapeFilterNode::QBTBackgroundShapeFilterNode(const QString& name) : QBTElementFilterNode(name) {}

QBTBackgroundShapeFilterNode::~QBTBackgroundShapeFilterNode() = default;

void QBTBackgroundShapeFilterNode::defineProperties(ZWClassInfo& info)
{
    using T = QBTBackgroundShapeFilterNode;
    info.addProperty("cornerRadius", &T::cornerRadius, &T::setCornerRadius).archived("QBT::cornerRadius");
    info.addProperty("cornerRadiusUnitIsPoints", &T::cornerRadiusUnitIsPoints, &T::setCornerRadiusUnitIsPoints)
        .archived("QBT::cornerRadiusIsPts");
    // The padding is archived in points, not pixels, so a saved document does not depend on the
    // screen's pixels per point.
    info.addProperty("paddingSize", &T::paddingSize, &T::setPaddingSize).archived("QBT::paddingSizePt");
    // The colour is written to the archive only when it has been set.
    info.addProperty("backgroundColor", &T::backgroundColor, &T::setBackgroundColor)
        .archived("QBT::backgroundColor", ZWArchiveOption::WhenSet);
    // Read back only when present: an older archive keeps the frame the node has.
    info.addProperty("contentFrame", &T::contentFrame, &T::setContentFrame)
        .archived("QBT::contentFrame")
        .keptWhenMissing();
    // The flag is never copied with the node.
    info.addProperty("contentIsTransparent", &T::contentIsTransparent, &T::setContentIsTransparent)
        .copied(ZWCopyMode::None); // the element sets it again at its next layout
}

void QBTBackgroundShapeFilterNode::setPixelsPerPointProvider(PixelsPerPointProvider provider)
{
    providerSlot() = std::move(provider);
}

QBTBackgroundShapeFilterNode::PixelsPerPointProvider QBTBackgroundShapeFilterNode::pixelsPerPointProvider()
{
    return providerSlot();
}

double QBTBackgroundShapeFilterNode::pixelsPerPoint()
{
    const PixelsPerPointProvider& provider = providerSlot();
    // Without an installed provider, one point counts as one pixel.
    return provider ? provider() : 1.0;
}

QRectF QBTBackgroundShapeFilterNode::_transformContentROD(const QRectF& rect) const
{
    // Padding is in points and converted here: 5 pt at 2 pixels per point grows (100, 50, 200, 80)
    // by 10 px per side to (90, 40, 220, 100).
    const double padding = m_paddingSize * pixelsPerPoint();
    return rect.adjusted(-padding, -padding, padding, padding);
}

QRectF QBTBackgroundShapeFilterNode::regionOfDefinition() const
{
    return _transformContentROD(QBTElementFilterNode::regionOfDefinition());
}

std::shared_ptr<ZWCairoBitmap> QBTBackgroundShapeFilterNode::_renderMaskWithSize(const QSizeF& size)
{
    // The cached bitmap is reused while the requested size matches; on a size change the old one
    // is dropped before the new one is created.
    if (!m_maskBitmap || m_maskBitmap->size() != size) {
        m_maskBitmap.reset();
        ZWError error;
        m_maskBitmap = ZWCairoBitmap::create(size, &error);
        if (!m_maskBitmap) {
            ZWLog(QStringLiteral("** %s: no mask of %.0f x %.0f: %@"), ZW_METHOD_NAME, size.width(), size.height(),
                  error.description);
            return nullptr;
        }
    }
    // Cleared on every call, so a reused bitmap never keeps the previous shape.
    m_maskBitmap->clear();
    cairo_t* cr = m_maskBitmap->lockAndSaveCairoContext();
    if (!cr)
        return m_maskBitmap;
    const double w = size.width();
    const double h = size.height();
    // As a fraction, the radius scales with the height: 0.25 on a 100 × 40 background gives 10 px;
    // in points, 30 pt at 2 pixels per point gives 60 px.
    double r = m_cornerRadiusUnitIsPoints ? m_cornerRadius * pixelsPerPoint() : m_cornerRadius * h;
    // Limited to half the shorter side so opposite arcs never overlap: the 60 px above becomes 20
    // px on a 100 × 40 background, a pill shape.
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    cairo_new_path(cr);
    // Corners are traced top-right, bottom-right, bottom-left, top-left; Cairo's y axis points
    // down, so −π/2 is straight up and the angles run clockwise.
    cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
    m_maskBitmap->unlockAndRestoreCairoContext();
    return m_maskBitmap;
}

QVariant QBTBackgroundShapeFilterNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&,
                                                        QVariantMap&)
{
    KMSurfaceRef output = clearedOutputSurface(region, false);
    if (!output)
        return QVariant();
    // Transparent content is never drawn, so only the background colour shows.
    KMTextureRef content = m_contentIsTransparent ? nullptr : upstreamTexture();

    const QRectF background = _transformContentROD(m_contentFrame);
    // Rounded up to whole pixels: a 220.4 × 100 padded frame gives a 221 × 100 surface.
    const QSizeF size(std::ceil(background.width()), std::ceil(background.height()));
    const std::shared_ptr<ZWXSurfacePool> pool = surfacePool();
    // Nothing to draw for an empty or unreadable frame, or one that misses the tile (archives may hold
    // any numbers: the working surfaces are never made for them).
    const bool drawable = std::isfinite(background.x()) && std::isfinite(background.y()) &&
                          std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() >= 1 &&
                          size.height() >= 1 && size.width() <= VivuPatch::kMaximumCanvasSide &&
                          size.height() <= VivuPatch::kMaximumCanvasSide &&
                          QRectF(background.topLeft(), size).intersects(region);
    // Without a pool or a drawable frame, the tile is returned as it came from
    // clearedOutputSurface.
    if (!drawable || !pool)
        return tileObjectForSurface(output);

    PooledSurface backgroundSurface(pool, size);
    if (!backgroundSurface.get())
        return tileObjectForSurface(output);
    const std::array<double, 4> c =
        m_backgroundColor.isValid() ? m_backgroundColor.rgba_sRGB() : std::array<double, 4>{0, 0, 0, 0};
    KMSurfaceClearRegionWithRGBA(backgroundSurface.get(), KMSurfaceGetBounds(backgroundSurface.get()),
                                 KMRGBAMake(c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]));

    if (content) {
        // The part of the upstream tile under the content frame, centred on the background.
        const double tw = KMTextureGetWidth(content);
        const double th = KMTextureGetHeight(content);
        const QRectF& frame = m_contentFrame;
        // Drawn with flag 1, so the content blends over the background colour. Centring: a
        // 200.4-wide frame on a 221-wide surface starts at 10.3.
        drawTexture(backgroundSurface.get(), content,
                    QRectF((size.width() - frame.width()) * 0.5, (size.height() - frame.height()) * 0.5,
                           frame.width(), frame.height()),
                    KMRectMake((frame.x() - region.x()) / tw, (frame.y() - region.y()) / th, frame.width() / tw,
                               frame.height() / th),
                    1);
    }

    KMSurfaceRef shape = backgroundSurface.get();
    std::optional<PooledSurface> masked;
    // Only a positive radius builds the mask and the second surface; otherwise the square
    // background is placed directly.
    if (m_cornerRadius > 0) {
        const std::shared_ptr<ZWCairoBitmap> mask = _renderMaskWithSize(size);
        masked.emplace(pool, size);
        // If either the mask or the second surface is missing, shape stays the unmasked background
        // and the tile still gets square corners.
        if (mask && masked->get()) {
            const KMTextureRef textures[2] = {KMSurfaceGetTexture(backgroundSurface.get()), mask->kmTexture()};
            KMTextureArrayRef array = KMTextureArrayCreateWithTextures(textures, 2);
            KMDrawContextRef drawContext = KMDrawContextCreate();
            KMDrawContextSetTextureArray(drawContext, array);
            if (KMShaderRef shader = maskCompositeShader()) {
                KMShaderRetain(shader);
                KMDrawContextSetShader(drawContext, shader);
                KMShaderRelease(shader);
            }
            double vertices[16];
            // One quad covers the whole masked surface with unit texture coordinates, so both
            // textures are sampled over their full extent.
            KMSetQuadVerticesXYUV(vertices, KMSurfaceGetBounds(masked->get()), KMUnitRect);
            KMSurfaceDrawPrimitive(masked->get(), kKMPrimitive_Quad, vertices, 4, 1, drawContext);
            KMDrawContextRelease(drawContext);
            KMTextureArrayRelease(array);
            shape = masked->get();
        }
    }

    // Placed at the padded frame's offset from the tile origin with flag 2, blending over the
    // tile, so adjacent tiles line up.
    drawTexture(output, KMSurfaceGetTexture(shape),
                QRectF(background.x() - region.x(), background.y() - region.y(), size.width(), size.height()),
                KMUnitRect, 2);
    return tileObjectForSurface(output);
}

void QBTBackgroundShapeFilterNode::encodeWithCoder(ZWCoder& coder) const
{
    QBTElementFilterNode::encodeWithCoder(coder);
    // The base class's fields go first, then this class's archived properties.
    encodeProperties(coder, staticClassInfo());
}

bool QBTBackgroundShapeFilterNode::initWithCoder(ZWCoder& coder)
{
    // Properties are decoded only if the base decoded successfully; a base failure fails the whole
    // decode.
    return QBTElementFilterNode::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
