#include "QBTClipElementCompNode.h"

#include "KMDrawing.h"
#include "KMPool.h"
#include "KMSurface.h"
#include "TBNArrayListDictionary.h"
#include "VivuClipElementTraits.h"
#include "VivuLayer.h"
#include "VivuPatch.h"
#include "VivuRenderSupport.h"
#include "VivuTiledPatch.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWMutableArray.h"
#include "ZWStringFormat.h"
#include "ZWXSurfacePool.h"

ZW_DEFINE_CLASS(QBTClipElementCompNode, VivuElementCompNode)

namespace {
// The display mode that shows the background in place of elements with visual triggers.
constexpr qint64 kDisplayModeHideVisualTriggers = 2;

// Draws one quad over `bounds` showing the textures' rows 0 … bounds height (of a texture as high as the
// surface); two textures are composited premultiplied "over", the first at the bottom.
void drawTextures(KMSurfaceRef surface, const QList<KMTextureRef>& textures, const KMRect& bounds)
{
    const uint32_t surfaceHeight = KMSurfaceGetHeight(surface);
    const double v = surfaceHeight > 0 ? bounds.h / double(surfaceHeight) : 1.0;
    double vertices[16];
    KMSetQuadVerticesXYUV(vertices, bounds, KMRectMake(0, 0, 1, v));
    KMDrawContextRef drawContext = nullptr;
    KMShaderRef shader = nullptr;
    if (textures.size() == 1) {
        drawContext = KMDrawContextWithTexture(textures.first());
    } else {
        drawContext = KMDrawContextWithTexturesAndCount(textures.data(), uint32_t(textures.size()));
        shader = KMCreateCompositeShader_OverOp_Premult();
        KMDrawContextSetShader(drawContext, shader);
        if (KMPoolRef pool = KMPoolCurrentForThread())
            KMPoolAutorelease(pool, shader);
        else
            KMShaderRelease(shader); // the context keeps its own reference
    }
    KMSurfaceDrawPrimitive(surface, kKMPrimitive_Quad, vertices, 4, 1, drawContext);
}
} // namespace

VivuClipElementTraits* QBTClipElementCompNode::traits() const
{
    return dynamic_cast<VivuClipElementTraits*>(element().get());
}

QVariant QBTClipElementCompNode::renderTileRegion(const QRectF&, const QList<TBNArrayListRef>& inputLists,
                                                 QVariantMap& context)
{
    const QVariant background = inputLists.isEmpty() ? QVariant() : TBNArrayListFirstObject(inputLists.first());
    const std::shared_ptr<VivuPatch> subpatch = elementSubpatch();
    VivuClipElementTraits* elementTraits = traits();

    qint64 displayMode = 0;
    if (elementTraits && elementTraits->hasVisualTriggers()) {
        const QVariant mode = context.value(kVivuPatchCtxKey_OSCDisplayModeForClipsWithVisualTriggers);
        if (mode.isValid())
            displayMode = mode.toLongLong();
    }
    const bool belowFold = context.value(kVivuPatchCtxKey_IsBelowFold).toBool();

    VivuTiledPatch* patch = tiledOwner();
    const std::shared_ptr<ZWXSurfacePool> pool = patch ? patch->surfacePool() : nullptr;
    KMSurfaceRef surface = patch ? patch->tileSurfaceFromPool() : nullptr;
    if (!surface) {
        ZWLog(QStringLiteral("*** %s: could not acquire tilesurf, owner is: %@, surfpool %@, surfsize %@"),
              ZW_METHOD_NAME, owner(), pool ? pool->description() : QStringLiteral("(null)"),
              patch ? ZWStringFromSize(patch->tileSize()) : QStringLiteral("(null)"));
        return QVariant();
    }
    if (!subpatch) {
        fillWithBackground(surface, background);
        KMSurfaceFlush(surface);
        return tileObjectWithSurface(surface);
    }

    auto inputs = std::make_shared<TBNArrayListDictionary>();
    inputs->setArrayListWithObject(background, kVivuPatchPublishedInput_BackgroundImage);
    const auto* tiledSubpatch = dynamic_cast<const VivuTiledPatch*>(subpatch.get());
    const bool hasOutputFilters = tiledSubpatch && !tiledSubpatch->outputFilterNodes().isEmpty();
    if (hasOutputFilters)
        inputs->setArrayListWithObject(transparentBackground(), kVivuPatchPublishedInput_BackgroundImage);

    // The sub-patch's evaluation collects the surfaces it borrows in a list of its own, which this node
    // gives back once the tile is drawn; the caller's list stays with the caller.
    QVariantMap inner = patch->innerContextFromEvalContext(context);
    inner.insert(kTBNCtxKey_ExternalInputValues, ZWVariant(inputs));
    const auto innerCleanup = ZWMutableArray::create();
    inner.insert(kVivuPatchCtxKey_SurfaceCleanupStack, ZWVariant(innerCleanup));
    const TBNOutputPtr binding = subpatch->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers);

    const KMTextureRef backgroundTexture = VivuTextureOfTileObject(background);
    KMTextureRef mainTexture = nullptr;
    TBNArrayListRef result;
    bool evaluated = false;
    ZWJSSceneSnapshot preEval;
    const auto* element = elementTraits;
    if (displayMode == kDisplayModeHideVisualTriggers
        || (belowFold && !(element && element->canOverflowScreenInLayout()))) {
        mainTexture = backgroundTexture;
    } else {
        if (!background.isValid() || ZWIsNullValue(background))
            inputs->setArrayListWithObject(transparentBackground(), kVivuPatchPublishedInput_BackgroundImage);
        preEval = patch->_willEvalSubpatch(subpatch.get());
        result = subpatch->evaluateOutput(binding, inner);
        mainTexture = VivuTextureOfTileObject(TBNArrayListFirstObject(result));
        evaluated = true;
    }

    KMRect bounds = KMSurfaceGetBounds(surface);
    if (belowFold) {
        KMSurfaceClear(surface);
        bounds.h = context.value(kVivuPatchCtxKey_MaxYVisibleInLayout).toDouble() + 1;
    }
    if (mainTexture && hasOutputFilters && backgroundTexture)
        drawTextures(surface, {backgroundTexture, mainTexture}, bounds);
    else if (mainTexture)
        drawTextures(surface, {mainTexture}, bounds);
    else if (backgroundTexture)
        drawTextures(surface, {backgroundTexture}, bounds);
    else
        KMSurfaceClear(surface); // nothing to show: never the pool's old pixels
    KMSurfaceFlush(surface);

    if (evaluated) {
        TBNArrayListRelease(result);
        subpatch->cleanupAfterEvalRender();
        patch->_didEvalSubpatch(subpatch.get(), preEval);
        subpatch->invalidateLayerCaches();
    }

    for (const QVariant& object : innerCleanup->takeAllObjects()) {
        KMSurfaceRef borrowed = VivuSurfaceOfTileObject(object);
        if (!borrowed) {
            ZWLog(QStringLiteral("** surface cleanup stack: no surface object for: %@"), object);
            continue;
        }
        if (pool)
            pool->returnSurfaceToPool(borrowed);
    }
    return tileObjectWithSurface(surface);
}

void QBTClipElementCompNode::releaseCachedSurfacesRecursively()
{
    if (VivuNode* node = compositedLayersNode())
        node->releaseCachedSurfacesRecursively();
    VivuElementCompNode::releaseCachedSurfacesRecursively();
}
