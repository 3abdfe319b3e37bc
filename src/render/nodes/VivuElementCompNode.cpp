/*
 * Renders an element's sub-patch as a node of the patch that owns it, one tile at a time. The
 * element is reached through a weak reference, its sub-patch through a cast to VivuSubpatchOwner,
 * and the sub-patch's "compositedLayers" node through its published output binding. Invalidation
 * and region queries follow that same chain. Rendering borrows a surface from the tiled owner's
 * pool and evaluates the sub-patch between the owner's will and did hooks. It then copies the
 * first usable picture into the surface and wraps it as a tile.
 */
#include "VivuElementCompNode.h"

#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "TBNArrayListDictionary.h"
#include "VivuLayer.h"
#include "VivuPatch.h"
#include "VivuRenderSupport.h"
#include "VivuSubpatchOwner.h"
#include "VivuTiledPatch.h"
#include "ZWCoder.h"
#include "ZWKMPixelBuffer.h"
#include "ZWKMSurface.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWSystemInfo.h"

// Registers the class with the property table that encodeProperties and decodeProperties walk
// below.
ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuElementCompNode, VivuNode)

void VivuElementCompNode::defineProperties(ZWClassInfo& info)
{
    using T = VivuElementCompNode;
    // A copied node is pointed at its element by whoever copies the element.
    info.addProperty("element", &T::element, &T::setElement)
        .archived("Vivu::compControllingElement", ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet)
        .weak()
        .notCopied();
}

// The single input is what renderTileRegion reads as inputLists.first(), and what primeInput
// answers in the region and logging code.
VivuElementCompNode::VivuElementCompNode(const QString& name) : VivuNode(name)
{
    _setInputs({TBNInput::create(QStringLiteral("background image"))});
    _setOutputs({TBNOutput::create(QStringLiteral("element rendered image"))});
}

// An element that has expired, or that does not implement VivuSubpatchOwner, gives no sub-patch,
// and every caller treats that as pass-through.
std::shared_ptr<VivuPatch> VivuElementCompNode::elementSubpatch() const
{
    const std::shared_ptr<VivuLayer> layer = element();
    auto* owner = dynamic_cast<VivuSubpatchOwner*>(layer.get());
    return owner ? owner->subpatch() : nullptr;
}

// Only a VivuTiledPatch owner can lend pool surfaces and inner contexts, so any other owner makes
// rendering fail.
VivuTiledPatch* VivuElementCompNode::tiledOwner() const
{
    return dynamic_cast<VivuTiledPatch*>(owner());
}

// Empty when the chain breaks at any step: no sub-patch, no binding for "compositedLayers", or an
// owner that is not a VivuNode.
VivuNode* VivuElementCompNode::compositedLayersNode() const
{
    const std::shared_ptr<VivuPatch> subpatch = elementSubpatch();
    const TBNOutputPtr output = subpatch ? subpatch->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers)
                                         : nullptr;
    return output ? dynamic_cast<VivuNode*>(output->owner()) : nullptr;
}

void VivuElementCompNode::setNeedsRender()
{
    // The base call runs first, so this node's own tiles are dropped even when the sub-patch's
    // node cannot be found.
    VivuNode::setNeedsRender();
    if (VivuNode* node = compositedLayersNode())
        node->setNeedsRender();
}

QRectF VivuElementCompNode::regionOfDefinition() const
{
    return regionOfDefinitionUsingCache(nullptr);
}

QRectF VivuElementCompNode::regionOfDefinitionUsingCache(VivuTileStampCache* cache) const
{
    // The element's tiles show its layers over what lies below it: a tile that misses the layers still
    // shows the background. A negative size stands for no bounds. During an evaluation the regions below
    // come from the evaluation's cache, so a stack of elements is walked once.
    const auto regionOf = [cache](const VivuNode& node) {
        return cache ? node.regionOfDefinitionDuringEvaluation(*cache) : node.regionOfDefinition();
    };
    // Width and height of -1 mark a region with no bounds, which the bounded test below rejects.
    const QRectF unbounded(0, 0, -1, -1);
    const TBNInputPtr input = primeInput();
    const TBNOutputPtr below = input ? input->connectedOutput() : nullptr;
    auto* belowNode = below ? dynamic_cast<VivuNode*>(below->owner()) : nullptr;
    VivuNode* layers = compositedLayersNode();
    if (!layers)
        return belowNode ? regionOf(*belowNode) : unbounded;
    const QRectF own = regionOf(*layers);
    if (!belowNode)
        return own;
    const QRectF background = regionOf(*belowNode);
    // The union is only taken when both sides have bounds; if either has none, the result has none
    // either.
    const auto bounded = [](const QRectF& r) { return r.width() >= 0 && r.height() >= 0; };
    if (!bounded(own) || !bounded(background))
        return unbounded;
    if (own.isEmpty())
        return background;
    // Worked example: layers at (0,0,10,10) over a background at (5,5,10,10) give the union
    // (0,0,15,15).
    return background.isEmpty() ? own : own.united(background);
}

QVariant VivuElementCompNode::transparentBackground()
{
    // One picture, made once: it never changes, and remembered tiles recognise it by its identity.
    static const QVariant picture = [] {
        KMPixelBufferRef pattern =
            KMPatternCreateCheckerboardWithTileSizeAndColors(4, KMSize{4, 4}, KMZeroRGBA, KMZeroRGBA);
        auto wrapped = ZWKMPixelBuffer::createWithKMPixelBuffer(pattern, true);
        KMPixelBufferRelease(pattern);
        return ZWVariant(wrapped);
    }();
    return picture;
}

QVariant VivuElementCompNode::tileObjectWithSurface(KMSurfaceRef surface)
{
    // The false flag leaves the surface to its pool. The tile carries the current reference time
    // so that later checks can date it.
    auto tile = ZWKMSurface::createWithKMSurface(surface, false);
    tile->setSampleReferenceTime(ZWReferenceTimeGetCurrent());
    return ZWVariant(tile);
}

void VivuElementCompNode::fillWithBackground(KMSurfaceRef surface, const QVariant& background)
{
    // A background that yields no texture, including an invalid QVariant, produces a cleared
    // surface.
    if (KMTextureRef texture = VivuTextureOfTileObject(background))
        KMSurfaceCopyTexture(surface, texture);
    else
        KMSurfaceClear(surface);
}

QVariant VivuElementCompNode::renderTileRegion(const QRectF&, const QList<TBNArrayListRef>& inputLists,
                                              QVariantMap& context)
{
    // The background is the first object of the first input list, or an invalid value when no
    // lists were passed.
    const QVariant background = inputLists.isEmpty() ? QVariant() : TBNArrayListFirstObject(inputLists.first());
    const std::shared_ptr<VivuPatch> subpatch = elementSubpatch();
    const std::shared_ptr<VivuLayer> layer = element();
    const bool outside = layer && layer->isOutsideContentSpan();

    VivuTiledPatch* patch = tiledOwner();
    KMSurfaceRef surface = patch ? patch->tileSurfaceFromPool() : nullptr;
    if (!surface) {
        // Nothing is drawn into no surface: the region gets no tile.
        ZWLog(QStringLiteral("*** %s: could not acquire tilesurf, owner is: %@"), ZW_METHOD_NAME, owner());
        return QVariant();
    }
    // Nodes of the sub-patch may purge the shared pool while it is evaluated (under memory pressure, or an
    // element inside whose caches are invalidated), which lets go of the pool's reference to every lent
    // surface: the node holds a reference of its own until its tile object holds one.
    const auto keepSurface = ZWKMSurface::createWithKMSurface(surface, false);
    // An element outside its content span, or one with no sub-patch, skips evaluation and only
    // shows the background.
    if (outside || !subpatch) {
        fillWithBackground(surface, background);
        KMSurfaceFlush(surface);
        return tileObjectWithSurface(surface);
    }

    // The background reaches the sub-patch as the external value of its published
    // "backgroundImage" input, inside a context derived from this evaluation.
    auto inputs = std::make_shared<TBNArrayListDictionary>();
    inputs->setArrayListWithObject(background, kVivuPatchPublishedInput_BackgroundImage);
    QVariantMap inner = patch->innerContextFromEvalContext(context);
    inner.insert(kTBNCtxKey_ExternalInputValues, ZWVariant(inputs));

    // The snapshot taken here must be handed back to _didEvalSubpatch after evaluation, so the two
    // calls always come as a pair.
    const ZWJSSceneSnapshot preEval = patch->_willEvalSubpatch(subpatch.get());
    TBNArrayListRef result =
        subpatch->evaluateOutput(subpatch->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers), inner);
    const QVariant rendered = TBNArrayListFirstObject(result);
    // The rendered layers come first, then the background. When neither yields a texture, the
    // names are logged and the surface is cleared to zero RGBA.
    if (KMTextureRef texture = VivuTextureOfTileObject(rendered)) {
        KMSurfaceCopyTexture(surface, texture);
    } else if (KMTextureRef texture = VivuTextureOfTileObject(background)) {
        KMSurfaceCopyTexture(surface, texture);
    } else {
        const TBNInputPtr input = primeInput();
        const TBNOutputPtr connected = input ? input->connectedOutput() : nullptr;
        ZWLog(QStringLiteral("element '%@': unknown bg image: %@ -- connected node: %@"), name(),
              background.isValid() ? background : QVariant(QStringLiteral("(null)")),
              connected && connected->owner() ? connected->owner()->description() : QStringLiteral("(null)"));
        KMSurfaceClearRegionWithRGBA(surface, KMSurfaceGetBounds(surface), KMZeroRGBA);
    }
    // The surface is flushed before the tile wraps it, and the result list is released before the
    // sub-patch cleans up and the owner's did hook runs.
    KMSurfaceFlush(surface);
    TBNArrayListRelease(result);
    subpatch->cleanupAfterEvalRender();
    patch->_didEvalSubpatch(subpatch.get(), preEval);

    QVariant tile = tileObjectWithSurface(surface);
    ZWLog(QStringLiteral(".... element rendered: tilesurf %p, surfaceobj %@"), static_cast<const void*>(surface), tile);
    return tile;
}

void VivuElementCompNode::encodeWithCoder(ZWCoder& coder) const
{
    // Base state is written before this class's properties, and initWithCoder reads in that same
    // order. Decoding stops at the first step that fails.
    VivuNode::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool VivuElementCompNode::initWithCoder(ZWCoder& coder)
{
    return VivuNode::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
