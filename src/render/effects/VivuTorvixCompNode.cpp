#include "VivuTorvixCompNode.h"

#include "GlyvexKMMultipassRender.h"
#include "GlyvexNode.h"
#include "GlyvexTree.h"
#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "VivuLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuRenderSupport.h"
#include "VivuTiledPatch.h"
#include "VivuTileMemo.h"
#include "VivuTileStampCache.h"
#include "ZWCoder.h"
#include "ZWKMPixelBuffer.h"
#include "ZWKMSurface.h"
#include "ZWLog.h"
#include "ZWMutableArray.h"
#include "ZWSystemInfo.h"
#include "ZWXRenderContext.h"

#include <algorithm>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuTorvixCompNode, VivuTorvixBaseNode)

namespace {

const QString kNormalBlendResource = QStringLiteral("blend-over-normal");
const QString kMaskedResource = QStringLiteral("blend-clipmask-combine-alpha");
const QString kBlendModeParameter = QStringLiteral("Blend mode");
constexpr qint64 kScreenBlendItem = 5;
constexpr qint64 kMultiplyBlendItem = 6;

// Below this opacity a layer is treated as fully transparent.
constexpr float kMinimumOpacity = 0.001f;

// A copy of the normal template with another item of its "Blend mode"; kept in `stored` once made. None
// while the normal template is missing.
VivuEffectTreePtr blendVariant(VivuEffectTreePtr& stored, qint64 item, const QString& methodName)
{
    if (stored)
        return stored;
    const VivuEffectTreePtr normal = VivuTorvixCompNode::unmaskedCompTree_normalBlend();
    if (!normal)
        return nullptr;
    VivuEffectTreePtr tree = normal->copy();
    const std::shared_ptr<GlyvexNode> root = tree->rootInput()->connectedNode();
    if (GlyvexParameter* mode = root ? root->parameterNamed(kBlendModeParameter) : nullptr)
        mode->setIndexOfSelectedItem(item);
    else
        ZWLog(QStringLiteral("** %s: could not get blend mode param"), methodName);
    stored = tree;
    return stored;
}

QRectF intersectOrZero(const QRectF& a, const QRectF& b)
{
    const QRectF r = a.intersected(b);
    return (r.width() > 0 && r.height() > 0) ? r : QRectF();
}

bool isEmptyRect(const QRectF& r)
{
    return !(r.width() > 0 && r.height() > 0);
}

// A surface that holds the tile's texture (cleared first when the texture does not cover it), or is
// cleared when there is no texture.
void copyOrClear(KMSurfaceRef surface, const QVariant& tile)
{
    KMTextureRef texture = VivuTextureOfTileObject(tile);
    if (!texture) {
        KMSurfaceClear(surface);
        return;
    }
    // Pool surfaces keep what they held before: a smaller texture must not leave old pixels around it.
    if (KMTextureGetWidth(texture) < KMSurfaceGetWidth(surface) || KMTextureGetHeight(texture) < KMSurfaceGetHeight(surface))
        KMSurfaceClear(surface);
    KMSurfaceCopyTexture(surface, texture);
}

QVariant wrapTileSurface(KMSurfaceRef surface, bool retain = false)
{
    auto tile = ZWKMSurface::createWithKMSurface(surface, retain);
    tile->setSampleReferenceTime(ZWReferenceTimeGetCurrent());
    return ZWVariant(tile);
}

// The union of two rectangles, an empty one counting as none.
QRectF unionOf(const QRectF& a, const QRectF& b)
{
    return VivuTileMemo::unitedDamage(a, b);
}

// Whether every pixel of a small texture is fully transparent (zero): wherever a tree samples it, it
// reads zero, so a part of a render reads what the whole render reads. Large textures are not looked at.
bool isSmallClearTexture(KMTextureRef texture)
{
    constexpr uint32_t kLargestLookedAt = 64;
    const uint32_t width = KMTextureGetWidth(texture), height = KMTextureGetHeight(texture);
    if (width > kLargestLookedAt || height > kLargestLookedAt)
        return false;
    size_t rowBytes = 0;
    const uint8_t* pixels = KMTextureGetPixels(texture, &rowBytes);
    if (!pixels)
        return false;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + size_t(y) * rowBytes;
        if (std::any_of(row, row + size_t(width) * 4, [](uint8_t byte) { return byte != 0; }))
            return false;
    }
    return true;
}

// A texture the size of the surface, a small fully transparent one (as the stand-in for no background),
// or none; false for any other texture of another size.
bool fullSizeTextureOrNone(const QVariant& tile, KMSurfaceRef surface, KMTextureRef* texture)
{
    *texture = VivuTextureOfTileObject(tile);
    return !*texture
        || (KMTextureGetWidth(*texture) == KMSurfaceGetWidth(surface)
            && KMTextureGetHeight(*texture) == KMSurfaceGetHeight(surface))
        || isSmallClearTexture(*texture);
}
} // namespace

void VivuTorvixCompNode::defineProperties(ZWClassInfo& info)
{
    using T = VivuTorvixCompNode;
    // Layers of archives from before the opacity and the visibility were stored are opaque and visible.
    info.addProperty("opacity", &T::opacity, &T::setOpacity).archived("Vivu::opacity").whenMissing(1.0).animatable();
    info.addProperty("visible", &T::isVisible, &T::setVisible).archived("Vivu::isCompVisible").whenMissing(true);
    info.addProperty("ignoreBackgroundInROD", &T::ignoreBackgroundInROD, &T::setIgnoreBackgroundInROD).notCopied();
}

VivuTorvixCompNode::VivuTorvixCompNode(const QString& name) : VivuTorvixBaseNode(name)
{
    _setInputs({TBNInput::create(QStringLiteral("foreground image")), TBNInput::create(QStringLiteral("background image")),
                TBNInput::create(QStringLiteral("mask image"))});
    _setOutputs({TBNOutput::create(QStringLiteral("composited image"))});
    const VivuEffectTreePtr normal = unmaskedCompTree_normalBlend();
    setRenderTree(normal ? normal : GlyvexTree::create());
}

VivuTorvixCompNode::~VivuTorvixCompNode() = default;

// --- templates

VivuEffectTreePtr VivuTorvixCompNode::unmaskedCompTree_normalBlend()
{
    return sharedTemplateTree(kNormalBlendResource, ZW_METHOD_NAME);
}

VivuEffectTreePtr VivuTorvixCompNode::unmaskedCompTree_screenBlend()
{
    static VivuEffectTreePtr tree;
    return blendVariant(tree, kScreenBlendItem, ZW_METHOD_NAME);
}

VivuEffectTreePtr VivuTorvixCompNode::unmaskedCompTree_multiplyBlend()
{
    static VivuEffectTreePtr tree;
    return blendVariant(tree, kMultiplyBlendItem, ZW_METHOD_NAME);
}

VivuEffectTreePtr VivuTorvixCompNode::maskedCompTree()
{
    return sharedTemplateTree(kMaskedResource, ZW_METHOD_NAME);
}

// --- values

void VivuTorvixCompNode::setRenderTree(const VivuEffectTreePtr& tree)
{
    VivuTorvixBaseNode::setRenderTree(tree);
    m_remembered.drop();
}

void VivuTorvixCompNode::setOwner(TBNMutablePatch* newOwner)
{
    if (newOwner != owner())
        m_remembered.reset();
    VivuTorvixBaseNode::setOwner(newOwner);
}

void VivuTorvixCompNode::setNeedsRender()
{
    VivuTorvixBaseNode::setNeedsRender();
    m_remembered.drop();
}

void VivuTorvixCompNode::invalidateCaches()
{
    VivuTorvixBaseNode::invalidateCaches();
    m_remembered.drop();
}

void VivuTorvixCompNode::releaseCachedSurfacesRecursively()
{
    m_remembered.drop();
    for (const TBNInputPtr& input : inputs()) {
        const TBNOutputPtr upstream = input->connectedOutput();
        if (auto* node = upstream ? dynamic_cast<VivuNode*>(upstream->owner()) : nullptr)
            node->releaseCachedSurfacesRecursively();
    }
}

qint64 VivuTorvixCompNode::rememberedTileCount() const
{
    return m_remembered.count();
}

VivuTileMemo* VivuTorvixCompNode::memoForOwner()
{
    return m_remembered.memoFor(dynamic_cast<VivuTiledPatch*>(owner()), !sideResultsDelegate());
}

// --- region of definition

QRectF VivuTorvixCompNode::regionOfDefinition() const
{
    return regionOfDefinitionUsingCache(nullptr);
}

QRectF VivuTorvixCompNode::regionOfDefinitionUsingCache(VivuTileStampCache* cache) const
{
    auto* patch = dynamic_cast<VivuPatch*>(owner());
    const QRectF canvas = ownerCanvasRect();
    const auto regionOf = [cache](const VivuNode& node) {
        return cache ? node.regionOfDefinitionDuringEvaluation(*cache) : node.regionOfDefinition();
    };

    VivuNode* foreground = renderNodeConnectedToInput(0);
    QRectF region = foreground ? regionOf(*foreground) : canvas;
    const TBNInputPtr maskInput = inputAtIndex(2);
    const TBNOutputPtr maskOutput = maskInput ? maskInput->connectedOutput() : nullptr;
    TBNNode* maskNode = maskOutput ? maskOutput->owner() : nullptr;
    if (maskNode) {
        auto* mask = dynamic_cast<VivuNode*>(maskNode);
        region = intersectOrZero(region, mask ? regionOf(*mask) : canvas);
    } else {
        region = intersectOrZero(region, canvas);
    }

    const TBNInputPtr backgroundInput = inputAtIndex(1);
    const TBNOutputPtr backgroundOutput = backgroundInput ? backgroundInput->connectedOutput() : nullptr;
    if (backgroundOutput && !m_ignoreBackgroundInROD) {
        QRectF below;
        if (auto* background = dynamic_cast<VivuNode*>(backgroundOutput->owner())) {
            below = regionOf(*background);
        } else {
            // A background that tells no region covers the canvas, stretched along the layout. So does the
            // patch's own background input, which belongs to no node: without it, a bottom layer that
            // misses the tile would answer the null marker and the layers above would lose the background.
            below = canvas;
            const double extent = patch ? patch->maximumLayoutExtent() : 0;
            if (patch && patch->layoutIsHorizontal())
                below.setWidth(std::max(canvas.width(), extent));
            else
                below.setHeight(std::max(canvas.height(), extent));
        }
        region = unionOf(region, below);
    }
    return region;
}

bool VivuTorvixCompNode::drawsOnlyInsideRegionOfDefinition() const
{
    if (!isForegroundPassthru())
        return false;
    for (qint64 i : {1, 2}) {
        const TBNInputPtr input = inputAtIndex(i);
        if (input && input->connectedOutput())
            return false;
    }
    VivuNode* foreground = renderNodeConnectedToInput(0);
    return foreground && foreground->drawsOnlyInsideRegionOfDefinition();
}

// --- evaluation

TBNArrayListRef VivuTorvixCompNode::evaluateOutputAtIndex(qint64 index, const QList<TBNArrayListRef>&,
                                                          QVariantMap& context)
{
    if (!canEvalWithContext(context))
        return TBNEmptyArrayList();
    const QVariant regionValue = context.value(kVivuPatchCtxKey_RequestedTileRegion);
    if (regionValue.metaType() != QMetaType::fromType<QRectF>())
        return VivuNode::evaluateOutputAtIndex(index, {}, context); // logs the missing region
    const QRectF region = regionValue.toRectF();
    const QRectF rod = regionOfDefinitionDuringEvaluation(VivuTileStampCache::inContext(context));
    if (rod.width() >= 0 && rod.height() >= 0 && !rod.intersects(region))
        return TBNArrayListCreateWithObject(ZWNullValue());

    ZWStreamPatch* patch = streamPatch();
    VivuTileMemo* memo = memoForOwner();
    std::optional<VivuTileStamp> stamp;
    if (memo) {
        VivuTileStampCache& cache = VivuTileStampCache::inContext(context);
        stamp = VivuTileStampOfOutput(patch, primeOutput(), region, context, cache);
        if (stamp) {
            const QVariant remembered = m_remembered.tileForRegion(region, *stamp);
            if (remembered.isValid())
                return TBNArrayListCreateWithObject(remembered);
            std::optional<VivuTileStamp> simple;
            if (const std::optional<StampParts> parts = stampParts(region, context, cache, &simple)) {
                const QVariant updated = updateRememberedTile(region, *parts, *stamp, context);
                if (updated.isValid()) {
                    _doTileCleanupIfSurfaceMemoryPressure();
                    return TBNArrayListCreateWithObject(updated);
                }
            }
        }
    }

    // The inputs are evaluated here, only when the tile is rendered.
    QList<TBNArrayListRef> inputLists;
    for (const TBNInputPtr& input : inputs()) {
        const TBNOutputPtr upstream = input->connectedOutput();
        inputLists.append(upstream && patch ? patch->nodeRequestsEvaluationOfOutput(this, upstream) : TBNEmptyArrayList());
    }
    if (!memo) {
        TBNArrayListRef result = VivuNode::evaluateOutputAtIndex(index, inputLists, context);
        for (TBNArrayListRef& list : inputLists)
            TBNArrayListRelease(list);
        return result;
    }

    const QVariant tile = renderTileRegion(region, inputLists, context);
    const QVariant foreground = TBNArrayListFirstObject(inputLists.value(0));
    const bool hasForeground = inputLists.value(0) && !ZWIsNullValue(foreground);
    const QVariant background = TBNArrayListFirstObject(inputLists.value(1));
    const quint64 backgroundSerial = memo->serialOfTile(background);
    const bool backgroundValid = background.isValid();
    for (TBNArrayListRef& list : inputLists)
        TBNArrayListRelease(list);
    if (!tile.isValid())
        return TBNEmptyArrayList();
    VivuTileStampCache& cache = VivuTileStampCache::inContext(context);
    if (!stamp) {
        // The inputs have just been rendered: what they answer may be known now.
        stamp = VivuTileStampOfOutput(patch, primeOutput(), region, context, cache);
    }
    if (stamp && VivuSurfaceOfTileObject(tile) && !ZWIsNullValue(tile)) {
        // How the tile was made, for bringing it up to date in place later: only the tree and the copy
        // of the background qualify.
        std::optional<VivuTileStamp> simple;
        const std::optional<StampParts> parts = stampParts(region, context, cache, &simple);
        const bool ownPath = m_visible && m_opacity >= kMinimumOpacity && !isForegroundPassthru();
        std::optional<TileMaking> making;
        if (parts && ownPath && (hasForeground || backgroundValid)) {
            VivuNode* foregroundNode = renderNodeConnectedToInput(0);
            VivuNode* maskNode = renderNodeConnectedToInput(2);
            making = TileMaking{*parts, backgroundSerial,
                                foregroundNode ? foregroundNode->regionOfDefinition() : QRectF(),
                                maskNode ? maskNode->regionOfDefinition() : QRectF(), !hasForeground};
        }
        m_remembered.keep(tile, region, *stamp, making);
    } else {
        VivuTileMemo::giveBackWithRenderCleanup(tile, context, owner());
    }
    _doTileCleanupIfSurfaceMemoryPressure();
    return TBNArrayListCreateWithObject(tile);
}

QVariant VivuTorvixCompNode::updateRememberedTile(const QRectF& region, const StampParts& parts,
                                                  const VivuTileStamp& stamp, QVariantMap& context)
{
    const std::optional<TileMaking> making = m_remembered.makingOf(region);
    VivuTileMemo* memo = m_remembered.memo();
    if (!making || !memo)
        return QVariant();
    // Only the inputs may have changed.
    if (making->parts.own != parts.own)
        return QVariant();
    if (!m_visible || m_opacity < kMinimumOpacity || isForegroundPassthru())
        return QVariant();
    const bool copyMode = making->copiedBackground;
    if (!copyMode && (!renderTree() || !renderTree()->worksPixelByPixel() || !torvixRenderer()))
        return QVariant();
    // The remembered surface is written over: nothing but the memo may hold its tile.
    KMSurfaceRef surface = memo->surfaceToUpdateInPlace(region);
    if (!surface)
        return QVariant();

    // A foreground that draws nothing outside its region (a layer's transform node): a change of its
    // tile lies inside the old and the new region. Other foregrounds render again in full.
    VivuNode* foregroundNode = renderNodeConnectedToInput(0);
    const bool foregroundIsBounded = foregroundNode && foregroundNode->drawsOnlyInsideRegionOfDefinition();
    const QRectF foregroundRegion = foregroundNode ? foregroundNode->regionOfDefinition() : QRectF();
    const bool foregroundChanged = making->parts.inputs[0] != parts.inputs[0];
    QRectF damage;
    if (foregroundChanged) {
        if (!foregroundIsBounded)
            return QVariant();
        damage = VivuTileMemo::unitedDamage(making->foregroundRegion, foregroundRegion);
    }
    // So is a change of a bounded mask (a clip layer's shape moved with its element): outside its old
    // and its new region the mask is clear both times.
    VivuNode* maskNode = renderNodeConnectedToInput(2);
    const QRectF maskRegion = maskNode ? maskNode->regionOfDefinition() : QRectF();
    if (making->parts.inputs[2] != parts.inputs[2]) {
        if (!maskNode || !maskNode->drawsOnlyInsideRegionOfDefinition())
            return QVariant();
        damage = VivuTileMemo::unitedDamage(damage, VivuTileMemo::unitedDamage(making->maskRegion, maskRegion));
    }

    ZWStreamPatch* streamOwner = streamPatch();
    const auto evaluateInput = [&](qint64 i) -> TBNArrayListRef {
        const TBNInputPtr input = inputAtIndex(i);
        const TBNOutputPtr upstream = input ? input->connectedOutput() : nullptr;
        return upstream && streamOwner ? streamOwner->nodeRequestsEvaluationOfOutput(this, upstream)
                                       : TBNEmptyArrayList();
    };
    struct Lists {
        TBNArrayListRef list[3] = {nullptr, nullptr, nullptr};
        ~Lists()
        {
            for (TBNArrayListRef& l : list)
                if (l)
                    TBNArrayListRelease(l);
        }
    } lists;

    lists.list[1] = evaluateInput(1);
    const QVariant background = TBNArrayListFirstObject(lists.list[1]);
    if (making->parts.inputs[1] != parts.inputs[1]) {
        QRectF belowDamage;
        if (!memo->tileDamageSince(background, making->backgroundSerial, &belowDamage))
            return QVariant();
        damage = VivuTileMemo::unitedDamage(damage, belowDamage);
    }

    // The changed pixels, in the surface's pixels.
    const QRectF part = VivuTileMemo::surfacePartOfDamage(damage, region, surface);
    const QRectF partOnCanvas = part.isEmpty() ? QRectF() : part.translated(region.x(), region.y());

    if (!part.isEmpty()) {
        // The foreground: a bounded foreground's tile is clear outside its region, so it is needed only
        // where that meets the part (or when it changed, which may change how the tile is made).
        const bool needForeground =
            foregroundChanged || !foregroundIsBounded || !isEmptyRect(intersectOrZero(foregroundRegion, partOnCanvas));
        if (needForeground) {
            // Only the part is read; only a bounded foreground is told so (any other node between may
            // read the pixels around the part).
            if (foregroundIsBounded)
                context.insert(kVivuPatchCtxKey_RequestedTilePart, partOnCanvas);
            lists.list[0] = evaluateInput(0);
            context.remove(kVivuPatchCtxKey_RequestedTilePart);
            const QVariant foreground = TBNArrayListFirstObject(lists.list[0]);
            const bool hasForeground = lists.list[0] && !ZWIsNullValue(foreground);
            if (hasForeground == copyMode)
                return QVariant();
        }
        KMTextureRef textures[3] = {nullptr, nullptr, nullptr};
        if (!fullSizeTextureOrNone(background, surface, &textures[1]))
            return QVariant();
        const KMRect rect = KMRectMake(part.x(), part.y(), part.width(), part.height());
        if (copyMode) {
            if (!VivuTileMemo::copyTexturePart(surface, textures[1], part))
                return QVariant();
        } else {
            if (!fullSizeTextureOrNone(TBNArrayListFirstObject(lists.list[0]), surface, &textures[0]))
                return QVariant();
            const TBNInputPtr maskInput = inputAtIndex(2);
            if (maskInput && maskInput->connectedOutput()) {
                lists.list[2] = evaluateInput(2);
                if (!fullSizeTextureOrNone(TBNArrayListFirstObject(lists.list[2]), surface, &textures[2]))
                    return QVariant();
            }
            auto renderContext = std::make_shared<ZWXRenderContext>();
            renderContext->setDoubleValue(double(m_opacity), ZWXStandardParamName(kZWXStandardParamKind_Slider, 0));
            for (qint64 i = 0; i < 3; ++i)
                if (textures[i])
                    renderContext->setKMTexture(textures[i], i);
            if (!torvixRenderer()->kmRenderTreePart(renderTree().get(), surface, rect, renderContext.get())) {
                // The surface may be half written: it must not be answered again.
                m_remembered.drop();
                return QVariant();
            }
        }
    }

    const QVariant tile = wrapTileSurface(KMSurfaceRetain(surface), false);
    TileMaking updated = *making;
    updated.parts = parts;
    updated.backgroundSerial = memo->serialOfTile(background);
    updated.foregroundRegion = foregroundRegion;
    updated.maskRegion = maskRegion;
    m_remembered.keepUpdated(tile, region, stamp, partOnCanvas, updated);
    return tile;
}

std::optional<VivuTorvixCompNode::StampParts> VivuTorvixCompNode::stampParts(const QRectF& region,
                                                                             const QVariantMap& context,
                                                                             VivuTileStampCache& cache,
                                                                             std::optional<VivuTileStamp>* simple)
{
    *simple = VivuTileStampOfNodeAlone(*this, region, context, cache);
    if (*simple)
        return std::nullopt;
    auto* patch = dynamic_cast<VivuTiledPatch*>(owner());
    if (!patch || sideResultsDelegate())
        return std::nullopt;
    StampParts parts;
    parts.own.addRect(region);
    parts.own.addRect(QRectF(QPointF(), patch->tileSize()));
    parts.own.addInteger(m_visible);
    parts.own.addNumber(double(m_opacity));
    parts.own.addInteger(isForegroundPassthru());
    parts.own.addInteger(qint64(renderTreeGeneration()));
    parts.own.addInteger(qint64(treeEditSerial()));
    const QList<TBNInputPtr> ports = inputs();
    for (qint64 i = 0; i < 3; ++i) {
        const TBNOutputPtr upstream = i < ports.size() ? ports.at(i)->connectedOutput() : nullptr;
        const std::optional<VivuTileStamp> stamp = VivuTileStampOfOutput(patch, upstream, region, context, cache);
        if (!stamp)
            return std::nullopt;
        parts.inputs[i] = *stamp;
    }
    return parts;
}

VivuTileStamp VivuTorvixCompNode::stampFromParts(const StampParts& parts)
{
    VivuTileStamp stamp;
    stamp.addObject(shared_from_this());
    stamp.addInteger(2);
    stamp.addStamp(parts.own);
    for (const VivuTileStamp& input : parts.inputs)
        stamp.addStamp(input);
    return stamp;
}

quint64 VivuTorvixCompNode::treeEditSerial()
{
    // The tree the node hands out is editable in place: its contents, not only which tree it is, decide
    // the tile. Stamps carry a count of the contents seen, which stays small to compare.
    if (const VivuEffectTreePtr tree = renderTree())
        tree->renderFingerprint(m_treeFingerprintNow);
    else
        m_treeFingerprintNow.clear();
    if (m_treeFingerprintNow != m_treeFingerprint) {
        std::swap(m_treeFingerprintNow, m_treeFingerprint);
        ++m_treeEdits;
    }
    return m_treeEdits;
}

std::optional<VivuTileStamp> VivuTorvixCompNode::tileStampForRegion(const QRectF& region, const QVariantMap& context,
                                                                    VivuTileStampCache& cache)
{
    std::optional<VivuTileStamp> simple;
    const std::optional<StampParts> parts = stampParts(region, context, cache, &simple);
    if (parts)
        return stampFromParts(*parts);
    return simple;
}

QVariant VivuTorvixCompNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                                              QVariantMap& context)
{
    auto* patch = dynamic_cast<VivuTiledPatch*>(owner());
    const auto listAt = [&](qint64 i) { return i < inputLists.size() ? inputLists.at(i) : TBNArrayListRef(); };
    const TBNArrayListRef foregroundList = listAt(0);
    const QVariant foreground = TBNArrayListFirstObject(foregroundList);
    const QVariant background = TBNArrayListFirstObject(listAt(1));
    const bool hasForeground = foregroundList && !ZWIsNullValue(foreground);

    const auto takeSurface = [&]() -> KMSurfaceRef {
        KMSurfaceRef surface = patch ? patch->tileSurfaceFromPool() : nullptr;
        if (!surface)
            ZWLog(QStringLiteral("** %s: '%@' got no tile surface from its patch, tile %@ skipped"), ZW_METHOD_NAME,
                  name(), ZWStringFromRect(region));
        return surface;
    };

    // Hidden, fully transparent or empty: a copy of what lies below.
    if (!m_visible || m_opacity < kMinimumOpacity || !hasForeground) {
        // A clip layer's own node has no background: its foreground is the mask it hands down.
        const bool copyForeground = !background.isValid() && hasForeground;
        KMSurfaceRef surface = takeSurface();
        if (!surface)
            return QVariant();
        copyOrClear(surface, copyForeground ? foreground : background);
        return wrapTileSurface(surface);
    }
    if (isForegroundPassthru()) {
        KMSurfaceRef surface = takeSurface();
        if (!surface)
            return QVariant();
        copyOrClear(surface, foreground);
        return wrapTileSurface(surface);
    }

    if (!torvixRenderer())
        recreateTorvixRenderer();
    auto renderContext = std::make_shared<ZWXRenderContext>();
    renderContext->setDoubleValue(double(m_opacity), ZWXStandardParamName(kZWXStandardParamKind_Slider, 0));

    // A background tile outside the background's region: a small transparent picture stands in.
    std::shared_ptr<ZWKMPixelBuffer> substitute;
    if (ZWIsNullValue(background)) {
        KMPixelBufferRef buffer =
            KMPatternCreateCheckerboardWithTileSizeAndColors(4, KMSizeMake(4, 4), KMZeroRGBA, KMZeroRGBA);
        substitute = ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, true);
        KMPixelBufferRelease(buffer);
    }
    for (qint64 i = 0; i < 3; ++i) {
        const QVariant object = (i == 1 && substitute) ? ZWVariant(substitute) : TBNArrayListFirstObject(listAt(i));
        if (KMTextureRef texture = VivuTextureOfTileObject(object))
            renderContext->setKMTexture(texture, i);
    }

    const ZWObjectPtr delegate = sideResultsDelegate();
    if (auto* hook = dynamic_cast<VivuTorvixTiledRendererDelegate*>(delegate.get()))
        hook->tiledRendererWillRenderWithContext(this, renderContext.get());

    KMSurfaceRef surface = takeSurface();
    if (!surface)
        return QVariant();
    GlyvexKMMultipassRender* renderer = torvixRenderer();
    const bool rendered = renderer
        && renderer->kmRenderTree(renderTree(), surface, KMSurfaceGetBounds(surface), renderContext.get(), delegate.get());
    if (!rendered) {
        // The renderer leaves the surface as it was: a pool surface with someone else's pixels.
        ZWLog(QStringLiteral("** %s: the tree of '%@' did not render, tile %@ cleared"), ZW_METHOD_NAME, name(),
              ZWStringFromRect(region));
        KMSurfaceClear(surface);
    }
    return wrapTileSurface(surface);
}

ZWObjectPtr VivuTorvixCompNode::renderInCairoBitmap(const ZWObjectPtr& destination, const QList<TBNArrayListRef>&,
                                                    QVariantMap& context)
{
    static const QString kCanvasRenderBaseNodeKey = QStringLiteral("canvasRenderBaseNode");
    static const QString kOpacityKey = QStringLiteral("opacity");
    static const QString kCompositeOpKey = QStringLiteral("canvasCompositeOp");
    if (!context.contains(kCanvasRenderBaseNodeKey)) {
        ZWLog(QStringLiteral("*** %s: this render path is disabled for layer compositing"), ZW_METHOD_NAME);
        return nullptr;
    }
    // Inside a canvas patch the layer draws through its foreground, with its opacity and blend.
    if (!m_visible || !(m_opacity >= 0.001))
        return nullptr;
    const TBNInputPtr input = primeInput();
    const TBNOutputPtr upstreamOutput = input ? input->connectedOutput() : nullptr;
    auto* foreground = upstreamOutput ? dynamic_cast<ZWStreamNode*>(upstreamOutput->owner()) : nullptr;
    if (!foreground)
        return nullptr;
    QString operation = QStringLiteral("source-over");
    if (const VivuLayerPtr layer = controllingLayer()) {
        if (layer->blendMode() == VivuLayer::BlendMultiply)
            operation = QStringLiteral("multiply");
        else if (layer->blendMode() == VivuLayer::BlendScreen)
            operation = QStringLiteral("screen");
    }
    const QVariant previousOpacity = context.value(kOpacityKey);
    const QVariant previousOperation = context.value(kCompositeOpKey);
    context.insert(kOpacityKey, double(m_opacity));
    context.insert(kCompositeOpKey, operation);
    const ZWObjectPtr drawn = foreground->renderInCairoBitmap(destination, {}, context);
    for (const auto& [key, value] : {std::pair{kOpacityKey, previousOpacity}, std::pair{kCompositeOpKey, previousOperation}}) {
        if (value.isValid())
            context.insert(key, value);
        else
            context.remove(key);
    }
    return drawn;
}

// --- copy and archive

void VivuTorvixCompNode::encodeWithCoder(ZWCoder& coder) const
{
    VivuTorvixBaseNode::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool VivuTorvixCompNode::initWithCoder(ZWCoder& coder)
{
    if (!VivuTorvixBaseNode::initWithCoder(coder))
        return false;
    // Archives written before the tree was archived: the node keeps the normal blend tree it was made
    // with, as a new node has, instead of compositing nothing (which would also hide every layer below).
    if (!renderTree()) {
        const VivuEffectTreePtr normal = unmaskedCompTree_normalBlend();
        setRenderTree(normal ? normal : GlyvexTree::create());
    }
    return decodeProperties(coder, staticClassInfo());
}
