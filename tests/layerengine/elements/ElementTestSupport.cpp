#include "ElementTestSupport.h"

#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "QBTClipElementCompNode.h"
#include "VivuRenderRequest.h"
#include "VivuRenderSupport.h"
#include "VivuRenderTypes.h"
#include "VivuTileStampCache.h"
#include "ZWClassRegistry.h"
#include "ZWKMPixelBuffer.h"
#include "ZWKMSurface.h"

#include <cstring>

ZW_DEFINE_CLASS(PaintNode, VivuNode)
ZW_DEFINE_CLASS(TestAppElement, VivuElement)

namespace {
// Only a VivuTiledPatch owner can lend a surface; for any other owner, or none, PaintNode gets
// null and returns an invalid tile.
KMSurfaceRef poolSurface(TBNMutablePatch* owner)
{
    auto* patch = dynamic_cast<VivuTiledPatch*>(owner);
    return patch ? patch->tileSurfaceFromPool() : nullptr;
}

// With no input lists the result is an invalid QVariant, so PaintNode clears its surface instead
// of copying.
QVariant firstInput(const QList<TBNArrayListRef>& inputLists)
{
    return inputLists.isEmpty() ? QVariant() : TBNArrayListFirstObject(inputLists.first());
}
} // namespace

PaintNode::PaintNode(const QString& name) : VivuNode(name)
{
    _setInputs({TBNInput::create(QStringLiteral("below"))});
    _setOutputs({TBNOutput::create(QStringLiteral("out"))});
}

QVariant PaintNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists, QVariantMap&)
{
    // The count goes up before the surface is acquired, so an attempt with no surface still counts
    // as a render.
    ++renders;
    KMSurfaceRef surface = poolSurface(owner());
    if (!surface)
        return QVariant();
    // With no texture below, the surface is cleared, so the area outside rect comes out
    // transparent.
    if (KMTextureRef below = VivuTextureOfTileObject(firstInput(inputLists)))
        KMSurfaceCopyTexture(surface, below);
    else
        KMSurfaceClear(surface);
    // rect is in canvas pixels, so it is moved into the tile's own coordinates; with a region at
    // the origin, (0, 0, 10, 10) stays as it is.
    const QRectF local = rect.translated(-region.topLeft());
    // Straight ARGB is split into 0…1 channels: 0xffff0000 gives r 1, g 0, b 0, a 1.
    KMSurfaceClearRegionWithRGBA(surface, KMRectMake(local.x(), local.y(), local.width(), local.height()),
                                 KMRGBAMake(((colour >> 16) & 0xff) / 255.0, ((colour >> 8) & 0xff) / 255.0,
                                            (colour & 0xff) / 255.0, ((colour >> 24) & 0xff) / 255.0));
    return ZWVariant(ZWKMSurface::createWithKMSurface(surface, false));
}

std::optional<VivuTileStamp> PaintNode::tileStampForRegion(const QRectF& region, const QVariantMap& context,
                                                          VivuTileStampCache& cache)
{
    // The stamp holds the node, the region, rect and colour, so changing rect or colour changes
    // the stamp of every region.
    VivuTileStamp stamp;
    stamp.addObject(shared_from_this());
    stamp.addRect(region);
    stamp.addRect(rect);
    stamp.addInteger(colour);
    const TBNInputPtr input = primeInput();
    const std::optional<VivuTileStamp> below =
        VivuTileStampOfOutput(streamPatch(), input ? input->connectedOutput() : nullptr, region, context, cache);
    // If what feeds the input cannot be stamped, this node gives no stamp either.
    if (!below)
        return std::nullopt;
    stamp.addStamp(*below);
    return stamp;
}

std::shared_ptr<VivuLayer> makePaintLayer(const QString& name, const QRectF& rect, uint32_t colour,
                                          std::shared_ptr<PaintNode>* nodeOut)
{
    auto layer = VivuLayer::create(name);
    auto node = ZWStreamNode::create<PaintNode>(name);
    node->rect = rect;
    node->colour = colour;
    layer->_setOwnedNode(node, kVivuLayerNodeRole_ImageSource);
    if (nodeOut)
        *nodeOut = node;
    return layer;
}

void TestAppElement::setOwner(VivuPatch* newOwner)
{
    // A sub-patch is only made under a tiled owner.
    auto tiledOwner = newOwner ? std::dynamic_pointer_cast<VivuTiledPatch>(newOwner->shared_from_this()) : nullptr;
    // The sub-patch and the comp node are each made once; later owners keep them.
    if (!subpatch() && tiledOwner) {
        auto created = VivuTiledPatch::createWithSuperpatch(tiledOwner);
        created->setDurationInFrames(50);
        setSubpatch(created);
    }
    // useClipNode is read only here, while there is no source node yet, so makeAppElement sets it
    // before initWithName.
    if (!sourceNode()) {
        VivuElementCompNodePtr comp;
        if (useClipNode)
            comp = ZWStreamNode::create<QBTClipElementCompNode>(QStringLiteral("(untitled)"));
        else
            comp = ZWStreamNode::create<VivuElementCompNode>(QStringLiteral("(untitled)"));
        comp->setElement(selfPointer());
        _setOwnedNode(comp, kVivuLayerNodeRole_ImageSource);
    }
    VivuElement::setOwner(newOwner);
}

std::shared_ptr<TestAppElement> makeAppElement(const QString& name, bool clipNode)
{
    auto element = std::make_shared<TestAppElement>();
    element->useClipNode = clipNode;
    element->initWithName(name);
    return element;
}

QVariant plainPicture(const QSizeF& size, uint32_t argb)
{
    // This is the same ARGB unpacking as in PaintNode.
    const KMRGBA colour = KMRGBAMake(((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0,
                                     ((argb >> 24) & 0xff) / 255.0);
    // Both checker colours are the same, so the pattern is one solid colour.
    KMPixelBufferRef buffer =
        KMPatternCreateCheckerboardWithTileSizeAndColors(4, KMSizeMake(size.width(), size.height()), colour, colour);
    return ZWVariant(ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false));
}

QImage renderCanvas(VivuTiledPatch& patch, const QVariant& background, const QVariantMap& extraContext)
{
    const QSizeF canvas = patch.canvasSize();
    QImage image(int(canvas.width()), int(canvas.height()), QImage::Format_ARGB32_Premultiplied);
    // Tiles that never arrive, or that arrive without a texture, leave their pixels at 0.
    image.fill(0);
    VivuRenderRequest request;
    request.patch = &patch;
    request.backgroundImage = background;
    request.tileRegions = VivuTileRegionsCoveringRegion(QRectF(QPointF(), canvas), patch.tileSize());
    request.extraContext = extraContext;
    request.receiveTile = [&](const QRectF& region, const QVariant& tile) {
        KMTextureRef texture = VivuTextureOfTileObject(tile);
        if (!texture)
            return;
        size_t rowBytes = 0;
        const uint8_t* pixels = KMTextureGetPixels(texture, &rowBytes);
        // Edge tiles are clipped to the image: a 64-wide tile at x 0 on a 40-wide canvas copies 40
        // pixels per row.
        const int w = std::min<int>(int(KMTextureGetWidth(texture)), image.width() - int(region.x()));
        const int h = std::min<int>(int(KMTextureGetHeight(texture)), image.height() - int(region.y()));
        for (int y = 0; y < h; ++y)
            std::memcpy(image.scanLine(int(region.y()) + y) + int(region.x()) * 4, pixels + size_t(y) * rowBytes,
                        size_t(w) * 4);
    };
    VivuPerformRenderRequest(request);
    return image;
}

void registerElementTestTypes()
{
    VivuRenderRegisterTypes();
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<PaintNode>();
    registry.registerClass<TestAppElement>();
}
