#include "VivuTorvixCompNode.h"

#include "GlyvexKMMultipassRender.h"
#include "GlyvexTree.h"
#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "KMSurface.h"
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

#include <cstring>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuTorvixCompNode, VivuTorvixBaseNode)

namespace {
const QString kOpacityKey = QStringLiteral("Vivu::opacity");
const QString kVisibleKey = QStringLiteral("Vivu::isCompVisible");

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

QRectF unionOf(const QRectF& a, const QRectF& b)
{
    if (isEmptyRect(a))
        return isEmptyRect(b) ? QRectF() : b;
    if (isEmptyRect(b))
        return a;
    return a.united(b);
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

QVariant wrapTileSurface(KMSurfaceRef surface)
{
    auto tile = ZWKMSurface::createWithKMSurface(surface, false);
    tile->setSampleReferenceTime(ZWReferenceTimeGetCurrent());
    return ZWVariant(tile);
}
} // namespace

void VivuTorvixCompNode::defineProperties(ZWClassInfo& info)
{
    info.addProperty("opacity", &VivuTorvixCompNode::opacity, &VivuTorvixCompNode::setOpacity);
    info.addProperty("visible", &VivuTorvixCompNode::isVisible, &VivuTorvixCompNode::setVisible);
    info.addProperty("ignoreBackgroundInROD", &VivuTorvixCompNode::ignoreBackgroundInROD,
                     &VivuTorvixCompNode::setIgnoreBackgroundInROD);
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

QStringList VivuTorvixCompNode::keyframeableProperties() const
{
    return VivuNode::keyframeableProperties() << QStringLiteral("opacity");
}

void VivuTorvixCompNode::setRenderTree(const VivuEffectTreePtr& tree)
{
    VivuTorvixBaseNode::setRenderTree(tree);
    dropMemo();
}

void VivuTorvixCompNode::setOwner(TBNMutablePatch* newOwner)
{
    if (newOwner != owner())
        m_memo.reset();
    VivuTorvixBaseNode::setOwner(newOwner);
}

void VivuTorvixCompNode::setNeedsRender()
{
    VivuTorvixBaseNode::setNeedsRender();
    dropMemo();
}

void VivuTorvixCompNode::invalidateCaches()
{
    VivuTorvixBaseNode::invalidateCaches();
    dropMemo();
}

void VivuTorvixCompNode::releaseCachedSurfacesRecursively()
{
    dropMemo();
    for (const TBNInputPtr& input : inputs()) {
        const TBNOutputPtr upstream = input->connectedOutput();
        if (auto* node = upstream ? dynamic_cast<VivuNode*>(upstream->owner()) : nullptr)
            node->releaseCachedSurfacesRecursively();
    }
}

void VivuTorvixCompNode::dropMemo()
{
    if (m_memo)
        m_memo->purge();
}

qint64 VivuTorvixCompNode::rememberedTileCount() const
{
    return m_memo ? m_memo->count() : 0;
}

VivuTileMemo* VivuTorvixCompNode::memoForOwner()
{
    auto* patch = dynamic_cast<VivuTiledPatch*>(owner());
    const auto pool = patch ? patch->surfacePool() : nullptr;
    if (!pool) {
        m_memo.reset();
        return nullptr;
    }
    if (!VivuTileMemo::isEnabled() || sideResultsDelegate())
        return nullptr;
    const QSizeF tileSize = patch->tileSize();
    if (!m_memo || !m_memo->fits(tileSize, pool))
        m_memo = std::make_unique<VivuTileMemo>(tileSize, pool);
    return m_memo.get();
}

// --- region of definition

QRectF VivuTorvixCompNode::regionOfDefinition() const
{
    auto* patch = dynamic_cast<VivuPatch*>(owner());
    const QRectF canvas = ownerCanvasRect();

    VivuNode* foreground = renderNodeConnectedToInput(0);
    QRectF region = foreground ? foreground->regionOfDefinition() : canvas;
    const TBNInputPtr maskInput = inputAtIndex(2);
    const TBNOutputPtr maskOutput = maskInput ? maskInput->connectedOutput() : nullptr;
    TBNNode* maskNode = maskOutput ? maskOutput->owner() : nullptr;
    if (maskNode) {
        auto* mask = dynamic_cast<VivuNode*>(maskNode);
        region = intersectOrZero(region, mask ? mask->regionOfDefinition() : canvas);
    } else {
        region = intersectOrZero(region, canvas);
    }

    const TBNInputPtr backgroundInput = inputAtIndex(1);
    const TBNOutputPtr backgroundOutput = backgroundInput ? backgroundInput->connectedOutput() : nullptr;
    TBNNode* backgroundNode = backgroundOutput ? backgroundOutput->owner() : nullptr;
    if (backgroundNode && !m_ignoreBackgroundInROD) {
        QRectF below;
        if (auto* background = dynamic_cast<VivuNode*>(backgroundNode)) {
            below = background->regionOfDefinition();
        } else {
            // A background that tells no region covers the canvas, stretched along the layout.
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
    const QRectF rod = regionOfDefinition();
    if (rod.width() >= 0 && rod.height() >= 0 && !rod.intersects(region))
        return TBNArrayListCreateWithObject(ZWNullValue());

    ZWStreamPatch* patch = streamPatch();
    VivuTileMemo* memo = memoForOwner();
    std::optional<VivuTileStamp> stamp;
    if (memo) {
        stamp = VivuTileStampOfOutput(patch, primeOutput(), region, context, VivuTileStampCache::inContext(context));
        if (stamp) {
            const QVariant remembered = memo->tileForRegion(region, *stamp);
            if (remembered.isValid())
                return TBNArrayListCreateWithObject(remembered);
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
    for (TBNArrayListRef& list : inputLists)
        TBNArrayListRelease(list);
    if (!tile.isValid())
        return TBNEmptyArrayList();
    if (!stamp) {
        // The inputs have just been rendered: what they answer may be known now.
        stamp = VivuTileStampOfOutput(patch, primeOutput(), region, context, VivuTileStampCache::inContext(context));
    }
    if (stamp && VivuSurfaceOfTileObject(tile) && !ZWIsNullValue(tile)) {
        memo->setTile(tile, region, *stamp);
    } else if (auto cleanupList = ZWObjectFromVariant<ZWMutableArray>(context.value(kVivuPatchCtxKey_SurfaceCleanupStack))) {
        cleanupList->addObject(tile);
    } else if (auto* renderPatch = dynamic_cast<VivuPatch*>(owner())) {
        renderPatch->_keepTileSurfaceUntilRenderCleanup(tile);
    }
    _doTileCleanupIfSurfaceMemoryPressure();
    return TBNArrayListCreateWithObject(tile);
}

std::optional<VivuTileStamp> VivuTorvixCompNode::tileStampForRegion(const QRectF& region, const QVariantMap& context,
                                                                    VivuTileStampCache& cache)
{
    VivuTileStamp stamp;
    stamp.addObject(shared_from_this());
    if (!canEvalWithContext(context)) {
        stamp.addInteger(0);
        return stamp;
    }
    const QRectF rod = regionOfDefinition();
    if (rod.width() >= 0 && rod.height() >= 0 && !rod.intersects(region)) {
        stamp.addInteger(1); // the null marker
        return stamp;
    }
    auto* patch = dynamic_cast<VivuTiledPatch*>(owner());
    if (!patch || sideResultsDelegate())
        return std::nullopt;
    stamp.addInteger(2);
    stamp.addRect(region);
    stamp.addRect(QRectF(QPointF(), patch->tileSize()));
    stamp.addInteger(m_visible);
    stamp.addNumber(double(m_opacity));
    stamp.addInteger(isForegroundPassthru());
    stamp.addInteger(qint64(renderTreeGeneration()));
    for (const TBNInputPtr& input : inputs()) {
        const std::optional<VivuTileStamp> upstream =
            VivuTileStampOfOutput(patch, input->connectedOutput(), region, context, cache);
        if (!upstream)
            return std::nullopt;
        stamp.addStamp(*upstream);
    }
    return stamp;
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

ZWObjectPtr VivuTorvixCompNode::renderInCairoBitmap(const ZWObjectPtr&, const QList<TBNArrayListRef>&, QVariantMap&)
{
    ZWLog(QStringLiteral("*** %s: this render path is disabled for layer compositing"), ZW_METHOD_NAME);
    return nullptr;
}

// --- copy and archive

ZWObjectPtr VivuTorvixCompNode::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<VivuTorvixCompNode>(VivuTorvixBaseNode::copyObject());
    if (!copy)
        return nullptr;
    copy->m_opacity = m_opacity;
    copy->m_visible = m_visible;
    return copy;
}

void VivuTorvixCompNode::encodeWithCoder(ZWCoder& coder) const
{
    VivuTorvixBaseNode::encodeWithCoder(coder);
    coder.encodeDouble(double(m_opacity), kOpacityKey);
    coder.encodeBool(m_visible, kVisibleKey);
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
    // Archives from before the opacity was stored: fully opaque, not invisible.
    m_opacity = coder.containsValueForKey(kOpacityKey) ? float(coder.decodeDouble(kOpacityKey)) : 1.0f;
    // Archives from before the visibility was stored: visible (a hidden layer sets it again).
    m_visible = coder.containsValueForKey(kVisibleKey) ? coder.decodeBool(kVisibleKey) : true;
    return true;
}
