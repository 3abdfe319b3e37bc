/*
 * Provides the source, filter, pattern and clipper nodes that filter and pattern tests are built
 * from, plus readers of single pixels. PictureSourceNode owns one pixel buffer. It releases that
 * buffer when the picture is replaced and when the node is destroyed, and exposes the buffer's
 * texture and size. TileSourceNode fills a surface taken from its owning patch's pool. The
 * counting filter and the counting pattern share one helper that either copies a surface into a
 * buffer or reports a lock failure, so tests can force the failed read-back path.
 * registerFilterPatternTestTypes must run before tests create these classes through the registry.
 */
#include "FilterPatternTestSupport.h"

#include "GlyvexOpNode_Colorize.h"
#include "GlyvexTree.h"
#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "VivuRenderSupport.h"
#include "VivuRenderTypes.h"
#include "ZWClassRegistry.h"
#include "ZWKMSurface.h"

#include <cairo.h>

ZW_DEFINE_CLASS(PictureSourceNode, VivuNode)
ZW_DEFINE_CLASS(TileSourceNode, VivuNode)
ZW_DEFINE_CLASS(CountingFilterNode, VivuTorvixFilterNode)
ZW_DEFINE_CLASS(CountingPattern, VivuTorvixPattern)
ZW_DEFINE_CLASS(RectClipperNode, VivuNode)

namespace {
// Turns a premultiplied ARGB word into straight components by dividing each channel by alpha. For
// example, 0x80000080 gives alpha 128/255 ≈ 0.502 and blue (128/255)/0.502 = 1. Zero alpha returns
// the zero colour and so avoids dividing by zero.
KMRGBA straightColour(uint32_t argb)
{
    const double a = ((argb >> 24) & 0xff) / 255.0;
    if (a <= 0)
        return KMZeroRGBA;
    return KMRGBAMake(((argb >> 16) & 0xff) / 255.0 / a, ((argb >> 8) & 0xff) / 255.0 / a, (argb & 0xff) / 255.0 / a, a);
}

// With fail unset, the copy's own result and error pass through. With fail set, nothing is copied,
// and the error, when one is given, is marked as a lock failure.
bool failOrCopy(bool fail, KMSurfaceRef surface, KMPixelBufferRef buffer, KMError* error)
{
    if (!fail)
        return KMSurfaceCopyContentsIntoPixelBuffer(surface, buffer, error);
    if (error)
        error->code = kKMErrorLockFailed;
    return false;
}
} // namespace

PictureSourceNode::PictureSourceNode(const QString& name) : VivuNode(name)
{
    _setOutputs({TBNOutput::create(QStringLiteral("picture"))});
}

PictureSourceNode::~PictureSourceNode()
{
    KMPixelBufferRelease(m_picture);
}

void PictureSourceNode::setPicture(uint32_t width, uint32_t height, uint32_t colour, std::optional<uint32_t> otherColour)
{
    // The earlier picture is released before the new one is built, so repeated calls don't keep
    // old buffers.
    KMPixelBufferRelease(m_picture);
    const KMRGBA c = straightColour(colour);
    // A single colour is built as a checkerboard whose two colours are equal, so one pattern call
    // serves both the plain and the two-colour case.
    m_picture = KMPatternCreateCheckerboardWithTileSizeAndColors(8, KMSizeMake(width, height), c,
                                                                 straightColour(otherColour.value_or(colour)));
}

KMTextureRef PictureSourceNode::kmTexture() const
{
    return m_picture ? KMPixelBufferGetTexture(m_picture) : nullptr;
}

QRectF PictureSourceNode::regionOfDefinition() const
{
    // With no picture set yet, the region of definition is an empty rectangle.
    return m_picture ? QRectF(0, 0, KMPixelBufferGetWidth(m_picture), KMPixelBufferGetHeight(m_picture)) : QRectF();
}

TileSourceNode::TileSourceNode(const QString& name) : VivuNode(name)
{
    _setOutputs({TBNOutput::create(QStringLiteral("tiles"))});
}

QVariant TileSourceNode::renderTileRegion(const QRectF&, const QList<TBNArrayListRef>&, QVariantMap&)
{
    ++renders;
    // The surface comes from the owning patch's pool. A node whose owner is not a VivuTiledPatch,
    // or a pool that gives no surface, answers a null QVariant as its tile.
    auto* patch = dynamic_cast<VivuTiledPatch*>(owner());
    KMSurfaceRef surface = patch ? patch->tileSurfaceFromPool() : nullptr;
    if (!surface)
        return QVariant();
    const KMRGBA straight = straightColour(colour);
    // Clears the whole surface bounds, so no pixels from the surface's earlier use remain. The
    // straight colour is premultiplied again first, so kOpaqueRed clears to (1, 0, 0, 1).
    KMSurfaceClearRegionWithRGBA(surface, KMSurfaceGetBounds(surface),
                                 KMRGBAMake(straight.r * straight.a, straight.g * straight.a, straight.b * straight.a,
                                            straight.a));
    return ZWVariant(ZWKMSurface::createWithKMSurface(surface, false));
}

bool CountingFilterNode::readBackSurface(KMSurfaceRef surface, KMPixelBufferRef buffer, KMError* error) const
{
    // readBacks is mutable because this is a const override. It counts every attempt, failed ones
    // included.
    ++readBacks;
    return failOrCopy(failReadBack, surface, buffer, error);
}

bool CountingPattern::readBackSurface(KMSurfaceRef surface, KMPixelBufferRef buffer, KMError* error) const
{
    ++readBacks;
    return failOrCopy(failReadBack, surface, buffer, error);
}

void RectClipperNode::applyClipToCairo(cairo_t* cr)
{
    ++clips;
    // The clip uses clipRect in the cairo context's current coordinates, and cairo_clip intersects
    // it with any clip already set.
    cairo_rectangle(cr, clipRect.x(), clipRect.y(), clipRect.width(), clipRect.height());
    cairo_clip(cr);
}

std::shared_ptr<GlyvexTree> makeTreeWithNodeCount(int count)
{
    // Only the first node is wired to the root input; the others stay unconnected. A count of zero
    // or less gives a tree with no nodes and an unconnected root input.
    auto tree = GlyvexTree::create();
    for (int i = 0; i < count; ++i)
        tree->addNode(GlyvexNode::createWithName<GlyvexOpNode_Colorize>(QStringLiteral("node %1").arg(i), tree));
    if (count > 0)
        tree->rootInput()->connectToOutput(tree->allNodes().first()->outputs().first());
    return tree;
}

uint32_t surfacePixel(KMSurfaceRef surface, int x, int y)
{
    size_t rowBytes = 0;
    const uint8_t* pixels = KMSurfaceGetPixels(surface, &rowBytes);
    // Reads the 32-bit word at (x, y) using the surface's row stride. There is no bounds check, so
    // the caller must keep x and y inside the surface.
    return reinterpret_cast<const uint32_t*>(pixels + size_t(y) * rowBytes)[x];
}

uint32_t bufferPixel(KMPixelBufferRef buffer, int x, int y)
{
    size_t rowBytes = 0, bytesPerPixel = 0;
    // The buffer is locked only for this one read and unlocked before returning, so callers never
    // hold the lock.
    const auto* pixels = static_cast<const uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, &bytesPerPixel));
    const uint32_t value = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * rowBytes)[x];
    KMPixelBufferUnlockPixels(buffer);
    return value;
}

uint32_t tilePixel(const QVariant& tile, int x, int y)
{
    KMTextureRef texture = VivuTextureOfTileObject(tile);
    size_t rowBytes = 0;
    const uint8_t* pixels = texture ? KMTextureGetPixels(texture, &rowBytes) : nullptr;
    // A tile with no texture, or a texture without CPU pixels, reads as the fixed word 0xdeadbeef.
    // That word differs from 0 and from the test colours, so a missing tile can't pass as an empty
    // one.
    return pixels ? reinterpret_cast<const uint32_t*>(pixels + size_t(y) * rowBytes)[x] : 0xdeadbeefu;
}

void registerFilterPatternTestTypes()
{
    // Render base types are registered first, then the five test classes that derive from them.
    VivuRenderRegisterTypes();
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<PictureSourceNode>();
    registry.registerClass<TileSourceNode>();
    registry.registerClass<CountingFilterNode>();
    registry.registerClass<CountingPattern>();
    registry.registerClass<RectClipperNode>();
}
