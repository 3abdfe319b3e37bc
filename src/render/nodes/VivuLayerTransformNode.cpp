/*
 * Places a layer's content with a transform built from anchor, scale, rotation in degrees, centre,
 * and a parent matrix read from the second input; the transform maps both the content's region
 * and, tile by tile, its pixels. The setters store values and drop the matrices through
 * invalidateTransformsCache. regionOfDefinition rebuilds m_trs and m_invTrs, but only when the
 * values they are built from differ bit for bit from those of the last build. renderTileRegion and
 * tileStampForRegion call regionOfDefinition before reading the matrices, and with
 * rendersTransform off only the matrix's translation is applied. The centre and anchor defaults
 * (canvas middle, content middle) are filled in once the owner or controlling layer is known.
 */
#include "VivuLayerTransformNode.h"

#include "KMDrawing.h"
#include "KMSurface.h"
#include "TBNArrayList.h"
#include "VivuLayer.h"
#include "VivuParentTransformOffsetNode.h"
#include "VivuPatch.h"
#include "VivuRenderSupport.h"
#include "VivuTiledPatch.h"
#include "VivuTileStampCache.h"
#include "ZWAffineTransformConversions.h"
#include "ZWCoder.h"
#include "ZWKMSurface.h"
#include "ZWLog.h"
#include "ZWSystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuLayerTransformNode, VivuNode)

namespace {
// This key also tells initWithCoder whether an archive stored the anchor.
const QString kAnchorXKey = QStringLiteral("Vivu::anchorX");

constexpr double kRadiansPerDegree = 0.017453292519943295;
// A source rectangle narrower or lower than this holds nothing to draw.
constexpr double kMinimumSourceSide = 0.01;

// Unlike !=, this treats any NaN as a change. Equal values count as no change, and that includes 0
// and -0.
bool differs(double a, double b)
{
    return std::isnan(a) || std::isnan(b) || a != b;
}

// A region of definition with a negative or NaN side meets any region; any other must intersect
// the region.
bool meets(const QRectF& rod, const QRectF& region)
{
    return !(rod.width() >= 0 && rod.height() >= 0) || rod.intersects(region);
}

// The two translation terms of the transform's two-dimensional affine form.
QPointF translationOf(KMTransform3DRef transform)
{
    // Only dx and dy of the 2D form are taken, so a rotated or scaled transform still yields just
    // its translation, as used when rendersTransform is off.
    const QTransform affine = NSAffineTransformFromKMTransform3D(transform);
    return QPointF(affine.dx(), affine.dy());
}
} // namespace

void VivuLayerTransformNode::defineProperties(ZWClassInfo& info)
{
    using T = VivuLayerTransformNode;
    // The archive keys are part of the saved format, and the animatable properties make up
    // keyframeablePropertyNames.
    info.addProperty("centerX", &T::centerX, &T::setCenterX).archived("Vivu::trsX").animatable();
    info.addProperty("centerY", &T::centerY, &T::setCenterY).archived("Vivu::trsY").animatable();
    // Archives from before the scale was stored: unscaled (a scale of 0 would make the layer vanish).
    info.addProperty("scaleX", &T::scaleX, &T::setScaleX).archived("Vivu::sclX").whenMissing(1.0).animatable();
    info.addProperty("scaleY", &T::scaleY, &T::setScaleY).archived("Vivu::sclY").whenMissing(1.0).animatable();
    info.addProperty("anchorX", &T::anchorX, &T::setAnchorX).archived(kAnchorXKey).animatable();
    info.addProperty("anchorY", &T::anchorY, &T::setAnchorY).archived("Vivu::anchorY").animatable();
    info.addProperty("rotationInDegrees", &T::rotationInDegrees, &T::setRotationInDegrees)
        .archived("Vivu::rotInDeg")
        .animatable();
    info.addProperty("rendersTransform", &T::rendersTransform, &T::setRendersTransform).archived("Vivu::rendersTransform");
    // The same values in pairs.
    info.addProperty("centerPoint", &T::centerPoint, &T::setCenterPoint).notCopied();
    info.addProperty("anchorPoint", &T::anchorPoint, &T::setAnchorPoint).notCopied();
    info.addProperty("scaleSize", &T::scaleSize, &T::setScaleSize).notCopied();
}

VivuLayerTransformNode::VivuLayerTransformNode(const QString& name) : VivuNode(name)
{
    // readParentTransform reads the input at index 1, so the "parent transform" input must stay
    // second.
    _setInputs({TBNInput::create(QStringLiteral("image")), TBNInput::create(QStringLiteral("parent transform"))});
    _setOutputs({TBNOutput::create(QStringLiteral("transformed image"))});
}

VivuLayerTransformNode::~VivuLayerTransformNode()
{
    KMTransform3DRelease(m_trs);
    KMTransform3DRelease(m_invTrs);
}

QStringList VivuLayerTransformNode::keyframeablePropertyNames()
{
    // Computed once per process from the class info's animatable keys.
    static const QStringList names = staticClassInfo().animatableKeys();
    return names;
}

void VivuLayerTransformNode::invalidateCaches()
{
    VivuNode::invalidateCaches();
    invalidateTransformsCache();
}

void VivuLayerTransformNode::releaseCachedSurfacesRecursively()
{
    // The release is passed on only to the content node; the parent-transform input is not
    // followed.
    const TBNOutputPtr upstream = contentOutput();
    if (auto* node = upstream ? dynamic_cast<VivuNode*>(upstream->owner()) : nullptr)
        node->releaseCachedSurfacesRecursively();
}

// --- owner and layer defaults

void VivuLayerTransformNode::setOwner(TBNMutablePatch* owner)
{
    VivuNode::setOwner(owner);
    // Only a centre that was never set moves to the canvas middle: a 640 × 480 canvas gives (320,
    // 240). With an owner that is not a VivuPatch, the flag stays on and a later owner can still
    // set the centre.
    if (!m_centerNotYetSet)
        return;
    if (auto* patch = dynamic_cast<VivuPatch*>(owner)) {
        const QSizeF canvas = patch->canvasSize();
        m_centerX = canvas.width() / 2;
        m_centerY = canvas.height() / 2;
        m_centerNotYetSet = false;
        invalidateTransformsCache();
    }
}

void VivuLayerTransformNode::setControllingLayer(VivuLayer* layer)
{
    VivuNode::setControllingLayer(layer);
    // The anchor is set at most once, and only when a layer is given. Content without bounds
    // leaves the anchor as it is, and the flag is still turned off.
    if (!layer || !m_needsAnchorSetAtCenter)
        return;
    m_needsAnchorSetAtCenter = false;
    // The bounds' origin is not used, and the transforms are rebuilt on their next use anyway.
    if (auto* source = dynamic_cast<VivuNode*>(layer->sourceNode().get())) {
        if (const std::optional<QRectF> bounds = source->contentBounds()) {
            // Example: content bounds of 400 × 300, at any origin, give an anchor of (200, 150).
            m_anchorX = bounds->width() / 2;
            m_anchorY = bounds->height() / 2;
        }
    }
}

// --- values

void VivuLayerTransformNode::setCenterX(double value)
{
    if (!differs(value, m_centerX))
        return;
    m_centerX = value;
    // An explicit centre stops setOwner from later replacing it with the canvas middle.
    m_centerNotYetSet = false;
    invalidateTransformsCache();
}

void VivuLayerTransformNode::setCenterY(double value)
{
    if (!differs(value, m_centerY))
        return;
    m_centerY = value;
    m_centerNotYetSet = false;
    invalidateTransformsCache();
}

void VivuLayerTransformNode::setCenterPoint(const QPointF& point)
{
    if (!differs(point.x(), m_centerX) && !differs(point.y(), m_centerY))
        return;
    m_centerX = point.x();
    m_centerY = point.y();
    m_centerNotYetSet = false;
    invalidateTransformsCache();
}

void VivuLayerTransformNode::setScaleX(double value)
{
    if (!differs(value, m_scaleX))
        return;
    m_scaleX = value;
    invalidateTransformsCache();
}

void VivuLayerTransformNode::setScaleY(double value)
{
    if (!differs(value, m_scaleY))
        return;
    m_scaleY = value;
    invalidateTransformsCache();
}

void VivuLayerTransformNode::setScaleSize(const QSizeF& size)
{
    // Unlike most setters, this one invalidates even when the size is unchanged.
    m_scaleX = size.width();
    m_scaleY = size.height();
    invalidateTransformsCache();
}

void VivuLayerTransformNode::setAnchorX(double value)
{
    if (!differs(value, m_anchorX))
        return;
    m_anchorX = value;
    invalidateTransformsCache();
}

void VivuLayerTransformNode::setAnchorY(double value)
{
    if (!differs(value, m_anchorY))
        return;
    m_anchorY = value;
    invalidateTransformsCache();
}

void VivuLayerTransformNode::setAnchorPoint(const QPointF& point)
{
    if (!differs(point.x(), m_anchorX) && !differs(point.y(), m_anchorY))
        return;
    m_anchorX = point.x();
    m_anchorY = point.y();
    invalidateTransformsCache();
}

void VivuLayerTransformNode::setRotationInDegrees(double value)
{
    // No change check: every call drops the matrices and purges the tile cache.
    m_rotationInDeg = value;
    invalidateTransformsCache();
}

// --- transforms

void VivuLayerTransformNode::invalidateTransformsCache()
{
    // The cached tiles were drawn with the old placement, so they go with the matrices.
    if (auto cache = tileCache())
        cache->purge();
    KMTransform3DRelease(m_trs);
    KMTransform3DRelease(m_invTrs);
    m_trs = nullptr;
    m_invTrs = nullptr;
}

void VivuLayerTransformNode::updateTransformIfNeeded()
{
    // A layer that inherits a parent's transform always goes through regionOfDefinition, because
    // the parent matrix is read fresh there. regionOfDefinition still skips the rebuild when
    // nothing has changed.
    bool rebuild = !m_trs;
    if (!rebuild) {
        // The parent may have moved without telling this node.
        const VivuLayerPtr layer = controllingLayer();
        rebuild = layer && layer->parentLayer() && layer->inheritsTransform();
    }
    if (rebuild)
        regionOfDefinition();
}

KMTransform3DRef VivuLayerTransformNode::transform3D()
{
    updateTransformIfNeeded();
    return m_trs;
}

KMTransform3DRef VivuLayerTransformNode::inverseTransform3D()
{
    updateTransformIfNeeded();
    return m_invTrs;
}

TBNOutputPtr VivuLayerTransformNode::contentOutput() const
{
    const TBNInputPtr input = primeInput();
    // Null when the content input is missing or not connected.
    return input ? input->connectedOutput() : nullptr;
}

bool VivuLayerTransformNode::contentCachesTiles() const
{
    const TBNOutputPtr output = contentOutput();
    const auto* content = output ? dynamic_cast<const VivuNode*>(output->owner()) : nullptr;
    // True only when the content node caches tiles and also has a cache; tileStampForRegion relies
    // on this before rendering content just to get a stamp.
    return content && content->cachesTiles() && content->tileCache();
}

QRectF VivuLayerTransformNode::contentRegion() const
{
    const TBNOutputPtr output = contentOutput();
    auto* content = output ? dynamic_cast<VivuNode*>(output->owner()) : nullptr;
    // An empty rectangle when there is no content node.
    return content ? content->regionOfDefinition() : QRectF();
}

void VivuLayerTransformNode::readParentTransform() const
{
    // Reset first, so every early return leaves the identity.
    m_parentMatrixFromEval = KMIdentity4x4Matrix;
    const TBNInputPtr input = inputAtIndex(1);
    const TBNOutputPtr output = input ? input->connectedOutput() : nullptr;
    TBNNode* node = output ? output->owner() : nullptr;
    const VivuLayerPtr layer = controllingLayer();
    const bool inherits = layer && layer->parentLayer() && layer->inheritsTransform();
    // A layer that takes nothing from a parent keeps the identity, unless something other than its
    // parent-transform node feeds the input.
    if (!node || (!inherits && dynamic_cast<VivuParentTransformOffsetNode*>(node)))
        return;
    auto* streamNode = dynamic_cast<ZWStreamNode*>(node);
    if (!streamNode)
        return;
    // The evaluation calls take a shared pointer, recovered here from the node itself.
    const TBNNodePtr nodePointer = std::static_pointer_cast<TBNNode>(streamNode->shared_from_this());
    TBNArrayListRef list;
    // Inside a stream patch, the patch evaluates the node. Otherwise the node evaluates its first
    // output on its own, with empty inputs and an empty context.
    if (ZWStreamPatch* patch = streamPatch()) {
        list = patch->evaluateNode(nodePointer, 0);
    } else {
        QVariantMap context;
        list = streamNode->evaluateOutputAtIndex(0, {}, context);
    }
    // Sixteen finite numbers replace the identity; anything else (an empty list, NaN, infinity, another
    // count) leaves it.
    if (list && list->count() == 16) {
        KM4x4Matrix matrix = KMIdentity4x4Matrix;
        bool finite = true;
        // Stops at the first entry that is not a finite number, so a partly filled matrix never
        // replaces the identity.
        for (int i = 0; i < 16 && finite; ++i) {
            bool isNumber = false;
            matrix.m[i] = list->objectAtIndex(i).toDouble(&isNumber);
            finite = isNumber && std::isfinite(matrix.m[i]);
        }
        if (finite)
            m_parentMatrixFromEval = matrix;
    }
    // The evaluated list is released on every path, including lists whose count is not 16.
    TBNArrayListRelease(list);
}

QRectF VivuLayerTransformNode::regionOfDefinition() const
{
    // Read before the cache check, so the mapped region follows the content even when the matrices
    // are reused.
    const QRectF input = contentRegion();

    readParentTransform();
    // Seven parameters followed by the 16 parent-matrix entries: the key compared with the last
    // build's values below.
    std::array<double, 7 + 16> values{m_anchorX, m_anchorY, m_scaleX, m_scaleY, m_rotationInDeg, m_centerX, m_centerY};
    std::memcpy(values.data() + 7, m_parentMatrixFromEval.m, sizeof m_parentMatrixFromEval.m);
    // Compared bit for bit: a NaN parameter matches itself, and 0 and -0 build different matrices.
    if (m_trs && m_invTrs && std::memcmp(values.data(), m_transformsBuiltFrom.data(), sizeof values) == 0)
        return regionMappedByTransform(input, m_trs);
    m_transformsBuiltFrom = values;

    KMTransform3DRelease(m_trs);
    m_trs = KMTransform3DCreateIdentity();
    // The steps run in this order: translate by the negative anchor, scale, rotate about z in
    // radians, translate by the centre, then concatenate the parent matrix.
    KMTransform3DTranslate(m_trs, -m_anchorX, -m_anchorY, 0);
    KMTransform3DScale(m_trs, m_scaleX, m_scaleY, 1);
    KMTransform3DRotate(m_trs, m_rotationInDeg * kRadiansPerDegree, 0, 0, 1);
    KMTransform3DTranslate(m_trs, m_centerX, m_centerY, 0);
    KMTransform3DConcatMatrix(m_trs, &m_parentMatrixFromEval);

    KMTransform3DRelease(m_invTrs);
    m_invTrs = KMTransform3DCopy(m_trs);
    // A transform that cannot be inverted (a scale of 0) is left as it is; source regions computed with
    // it then come out empty or wrong, and the layer draws nothing or little.
    (void)KMTransform3DInvert(m_invTrs);

    return regionMappedByTransform(input, m_trs);
}

QRectF VivuLayerTransformNode::regionMappedByTransform(const QRectF& region, KMTransform3DRef transform)
{
    const QPointF corners[4] = {region.topLeft(), QPointF(region.x() + region.width(), region.y()),
                                QPointF(region.x() + region.width(), region.y() + region.height()),
                                QPointF(region.x(), region.y() + region.height())};
    // Seeded from the first corner, so these zeros never enter the bounds.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        double x = corners[i].x(), y = corners[i].y(), z = 0;
        // z starts at 0, and only the mapped x and y are kept.
        KMTransform3DTransformVector(transform, &x, &y, &z);
        minX = i == 0 ? x : std::min(minX, x);
        maxX = i == 0 ? x : std::max(maxX, x);
        minY = i == 0 ? y : std::min(minY, y);
        maxY = i == 0 ? y : std::max(maxY, y);
    }
    // The box is grown outward to whole pixels. Example: x from 10.2 to 50.7 and y from 3.9 to
    // 20.1 give QRectF(10, 3, 41, 18).
    const double left = std::floor(minX);
    const double top = std::floor(minY);
    return QRectF(left, top, std::ceil(maxX) - left, std::ceil(maxY) - top);
}

bool VivuLayerTransformNode::sourceRegionForTile(const QRectF& tile, QRectF* source) const
{
    QRectF wanted;
    // With rendersTransform on, the tile's box is mapped back through the inverse; otherwise the
    // tile is only shifted back by the translation.
    if (m_doRenderTransform) {
        wanted = regionMappedByTransform(tile, m_invTrs);
    } else {
        const QPointF t = translationOf(m_trs);
        wanted = tile.translated(-t.x(), -t.y());
    }
    const QRectF input = contentRegion();
    // Clipped to the content region. Example: content (0, 0, 100, 100) and a wanted region of (80,
    // -20, 40, 40) give (80, 0, 20, 20).
    const double left = std::max(input.left(), wanted.left());
    const double top = std::max(input.top(), wanted.top());
    const double right = std::min(input.x() + input.width(), wanted.x() + wanted.width());
    const double bottom = std::min(input.y() + input.height(), wanted.y() + wanted.height());
    *source = QRectF(left, top, right - left, bottom - top);
    // Disjoint regions give a negative side, which fails here just as slivers under 0.01 do.
    return source->width() >= kMinimumSourceSide && source->height() >= kMinimumSourceSide;
}

// --- tiles

QVariant VivuLayerTransformNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&,
                                                  QVariantMap& context)
{
    const TBNOutputPtr upstream = contentOutput();
    // Called so the matrices are up to date: sourceRegionForTile reads m_trs and m_invTrs without
    // rebuilding them.
    regionOfDefinition();
    QRectF source;
    // A tile that needs no content returns the null value, and nothing is drawn.
    if (!sourceRegionForTile(region, &source))
        return ZWNullValue();

    auto* patch = dynamic_cast<VivuTiledPatch*>(owner());
    // The content is asked only for the source rectangle, not for the whole tile.
    QVariantMap upstreamContext{{kVivuPatchCtxKey_RequestedTileRegion, source}};
    TBNArrayListRef content = upstream && patch ? patch->evaluateOutput(upstream, upstreamContext) : TBNEmptyArrayList();
    const QVariant image = TBNArrayListFirstObject(content);

    KMSurfaceRef surface = patch ? patch->tileSurfaceFromPool() : nullptr;
    if (!surface) {
        ZWLog(QStringLiteral("** %s: '%@' got no tile surface from its patch, tile %@ skipped"), ZW_METHOD_NAME, name(),
              ZWStringFromRect(region));
        TBNArrayListRelease(content);
        // Returns an invalid QVariant here, which is distinct from the null value returned for a
        // tile with no content.
        return QVariant();
    }
    // A consumer that reads only part of the tile: only that part is cleared (the content is drawn where it
    // falls, which covers the part as a whole render would).
    const QVariant part = context.value(kVivuPatchCtxKey_RequestedTilePart);
    // The part is in canvas coordinates and is shifted into the tile before clearing: part (260,
    // 10, 50, 50) of a tile at (256, 0) clears (4, 10, 50, 50).
    if (part.metaType() == QMetaType::fromType<QRectF>()) {
        const QRectF local = part.toRectF().translated(-region.x(), -region.y());
        KMSurfaceClearRegionWithRGBA(surface, KMRectMake(local.x(), local.y(), local.width(), local.height()), KMZeroRGBA);
    } else {
        KMSurfaceClear(surface);
    }

    // A content object without a texture leaves the cleared surface as the tile.
    if (KMTextureRef texture = VivuTextureOfTileObject(image)) {
        // The source rectangle's corners, clockwise from the top left, in tile pixels.
        QPointF corners[4] = {source.topLeft(), QPointF(source.x() + source.width(), source.y()),
                              QPointF(source.x() + source.width(), source.y() + source.height()),
                              QPointF(source.x(), source.y() + source.height())};
        // The same choice as in sourceRegionForTile: the full transform, or only its translation.
        const QPointF t = m_doRenderTransform ? QPointF() : translationOf(m_trs);
        for (QPointF& corner : corners) {
            double x = corner.x(), y = corner.y(), z = 0;
            if (m_doRenderTransform) {
                KMTransform3DTransformVector(m_trs, &x, &y, &z);
            } else {
                x += t.x();
                y += t.y();
            }
            // Made relative to the tile's origin, since the surface covers only the tile.
            corner = QPointF(x - region.x(), y - region.y());
        }
        // The texture's full extent, 0 to 1, is pinned to the mapped source rectangle, which is
        // the region the content was asked to render.
        static const double kUnitCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        double vertices[16];
        // Each vertex is four numbers: x, y, and then the texture coordinates u, v.
        for (int i = 0; i < 4; ++i) {
            vertices[4 * i] = corners[i].x();
            vertices[4 * i + 1] = corners[i].y();
            vertices[4 * i + 2] = kUnitCorners[i][0];
            vertices[4 * i + 3] = kUnitCorners[i][1];
        }
        KMDrawContextRef drawContext = KMDrawContextCreate();
        KMTextureArrayRef textures = KMTextureArrayCreateWithTexture(texture);
        KMTextureArraySetSamplingAt(textures, 0, kKMSamplingLinear);
        KMDrawContextSetTextureArray(drawContext, textures);
        KMSurfaceDrawTexturedQuad(surface, vertices, drawContext);
        KMTextureArrayRelease(textures);
        KMDrawContextRelease(drawContext);
    }
    TBNArrayListRelease(content);

    auto tile = ZWKMSurface::createWithKMSurface(surface, false);
    tile->setSampleReferenceTime(ZWReferenceTimeGetCurrent());
    return ZWVariant(tile);
}

std::optional<VivuTileStamp> VivuLayerTransformNode::tileStampForRegion(const QRectF& region,
                                                                        const QVariantMap& context,
                                                                        VivuTileStampCache& cache)
{
    VivuTileStamp stamp;
    // The node itself is the first part of every stamp.
    stamp.addObject(shared_from_this());
    if (!canEvalWithContext(context)) {
        // Marker 0 means a context the node cannot evaluate, 1 an empty tile and 2 a rendered one,
        // so stamps of the three cases never match.
        stamp.addInteger(0);
        return stamp;
    }
    QRectF source;
    // regionOfDefinition also rebuilds the matrices that sourceRegionForTile and the stamp below
    // read.
    if (!meets(regionOfDefinition(), region) || !sourceRegionForTile(region, &source)) {
        stamp.addInteger(1); // the null marker
        return stamp;
    }
    auto* patch = dynamic_cast<VivuTiledPatch*>(owner());
    // nullopt means no stamp can be made, so the tile cannot be compared.
    if (!patch)
        return std::nullopt;
    const QVariantMap upstreamContext{{kVivuPatchCtxKey_RequestedTileRegion, source}};
    std::optional<VivuTileStamp> content = VivuTileStampOfOutput(patch, contentOutput(), source, upstreamContext, cache);
    if (!content && contentCachesTiles()) {
        // A caching content has not made this source region yet (the layer moved, the canvas cuts it
        // elsewhere): made now, as the render would make it first, its cached tile gives the stamp, so
        // that the nodes above can still tell what changed instead of rendering in full.
        QVariantMap contentContext = upstreamContext;
        TBNArrayListRef made = patch->evaluateOutput(contentOutput(), contentContext);
        TBNArrayListRelease(made);
        content = VivuTileStampOfOutput(patch, contentOutput(), source, upstreamContext, cache);
    }
    if (!content)
        return std::nullopt;
    // The stamp records everything the render uses: the tile rectangle, the tile size, the
    // transform flag, all 16 matrix entries, the source rectangle and the content's own stamp. A
    // change in any of them gives a different stamp.
    stamp.addInteger(2);
    stamp.addRect(region);
    stamp.addRect(QRectF(QPointF(), patch->tileSize()));
    stamp.addInteger(m_doRenderTransform);
    KM4x4Matrix matrix;
    KMTransform3DGetMatrix(m_trs, &matrix);
    for (double value : matrix.m)
        stamp.addNumber(value);
    stamp.addRect(source);
    stamp.addStamp(*content);
    return stamp;
}

// --- copy and archive

ZWObjectPtr VivuLayerTransformNode::copyObject() const
{
    // Null when the base copy is not of this class.
    auto copy = std::dynamic_pointer_cast<VivuLayerTransformNode>(VivuNode::copyObject());
    if (!copy)
        return nullptr;
    // The setters leave the centre default on when the centre equals the built-in one: a placed node
    // whose centre happens to be (160, 120) would otherwise move to the canvas centre in a new patch.
    copy->m_centerNotYetSet = m_centerNotYetSet;
    return copy;
}

void VivuLayerTransformNode::encodeWithCoder(ZWCoder& coder) const
{
    VivuNode::encodeWithCoder(coder);
    // Every property of the class info is written under its archive key, after the base node's
    // keys.
    encodeProperties(coder, staticClassInfo());
}

bool VivuLayerTransformNode::initWithCoder(ZWCoder& coder)
{
    if (!VivuNode::initWithCoder(coder))
        return false;
    // Archives from before the parent input: the node gets its "parent transform" input.
    if (inputs().size() < 2) {
        QList<TBNInputPtr> ports = inputs();
        while (ports.size() < 1)
            ports.append(TBNInput::create(QStringLiteral("image")));
        ports.append(TBNInput::create(QStringLiteral("parent transform")));
        _setInputs(ports);
    }
    if (!decodeProperties(coder, staticClassInfo()))
        return false;
    // Archives from before the anchor was stored: the anchor is the middle of the content, set once the
    // controlling layer (and so the content node) is known.
    m_needsAnchorSetAtCenter = !coder.containsValueForKey(kAnchorXKey);
    // The parent matrix is not archived: it starts as the identity and is read again on the next
    // build.
    m_parentMatrixFromEval = KMIdentity4x4Matrix;
    // A decoded centre is the layer's place: it is never replaced by the canvas centre.
    m_centerNotYetSet = false;
    // Drops any matrices and tiles built before decoding, so the decoded values take effect.
    invalidateTransformsCache();
    return true;
}

ZWObjectPtr VivuLayerTransformNode::renderInCairoBitmap(const ZWObjectPtr& destination,
                                                       const QList<TBNArrayListRef>& inputLists, QVariantMap& context)
{
    // The base render reads the placement from this key. The caller's value is restored, or the
    // key removed, afterwards, so each nested render sees its own.
    static const QString kAffineTransformKey = QStringLiteral("affineTransform");
    // transform3D rebuilds the matrices first when needed.
    QTransform transform = NSAffineTransformFromKMTransform3D(transform3D());
    // Without rendersTransform only dx and dy are kept, as on the tile path.
    if (!m_doRenderTransform)
        transform = QTransform::fromTranslate(transform.dx(), transform.dy());
    const QVariant previous = context.value(kAffineTransformKey);
    context.insert(kAffineTransformKey, QVariant::fromValue(transform));
    const ZWObjectPtr drawn = VivuNode::renderInCairoBitmap(destination, inputLists, context);
    if (previous.isValid())
        context.insert(kAffineTransformKey, previous);
    else
        context.remove(kAffineTransformKey);
    return drawn;
}
