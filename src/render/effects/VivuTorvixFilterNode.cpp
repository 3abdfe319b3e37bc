#include "VivuTorvixFilterNode.h"

#include "GlyvexImage.h"
#include "GlyvexKMMultipassRender.h"
#include "GlyvexPixelKernels.h"
#include "GlyvexTextureSourceNode.h"
#include "GlyvexTree.h"
#include "KMDrawing.h"
#include "KMParallel.h"
#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "KMStreamingCopy.h"
#include "KMSurfaceAccessScope.h"
#include "TBNArrayList.h"
#include "VivuCairoPicture.h"
#include "VivuLayer.h"
#include "VivuNumberFormatting.h"
#include "VivuRenderSupport.h"
#include "VivuSingleTextureSource.h"
#include "VivuTiledPatch.h"
#include "ZWAffineTransformConversions.h"
#include "ZWCairoBitmap.h"
#include "ZWCoder.h"
#include "ZWKMSurface.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWSystemInfo.h"
#include "ZWXRenderContext.h"
#include "ZWXSurfacePool.h"

#include <cairo.h>
#include <cmath>
#include <cstring>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuTorvixFilterNode, VivuTorvixBaseNode)

namespace {
const QString kScissorRectKey = QStringLiteral("Vivu::scissorRect");

const QString kSliderKeyPrefix = QStringLiteral("slider");

QString sliderParameterName(qint64 index)
{
    return ZWXStandardParamName(kZWXStandardParamKind_Slider, index);
}

bool isSliderIndex(qint64 index)
{
    return index >= 0 && index < VivuTorvixFilterNode::kSliderCount;
}

QVariantList emptySliderNames()
{
    QVariantList names;
    for (qint64 i = 0; i < VivuTorvixFilterNode::kSliderCount; ++i)
        names.append(ZWNullValue());
    return names;
}

// The slider index a key such as "slider3" names (its number minus 1: the leading digits after
// "slider", 0 when there are none), or none for a key that names no slider at all.
std::optional<qint64> sliderIndexForKey(const QString& key)
{
    if (!key.startsWith(kSliderKeyPrefix) || key.size() <= kSliderKeyPrefix.size())
        return std::nullopt;
    qsizetype end = kSliderKeyPrefix.size();
    while (end < key.size() && key.at(end).isDigit() && key.at(end).unicode() < 128)
        ++end;
    bool ok = false;
    const qint64 number = key.mid(kSliderKeyPrefix.size(), end - kSliderKeyPrefix.size()).toLongLong(&ok);
    return (ok ? number : 0) - 1;
}

// The property name under which a parameter is keyframed: lower case, spaces removed.
QString propertyNameForParameter(const QString& name)
{
    QString result = name.toLower();
    result.remove(QLatin1Char(' '));
    return result;
}

QString describeTree(const GlyvexTree* tree)
{
    const qint64 count = tree ? tree->allNodes().size() : 0;
    if (count < 1)
        return QStringLiteral("(Empty effect, nothing is rendered)");
    if (count < 3) {
        const GlyvexNodePtr root = tree->rootNode();
        if (auto source = std::dynamic_pointer_cast<GlyvexTextureSourceNode>(root)) {
            const qint64 index = source->indexOfSourceImage();
            const QString image = index == 1 ? QStringLiteral("primary source image")
                                             : ZWFormat(QStringLiteral("Image %i"), index - 1);
            return ZWFormat(QStringLiteral("No effect applied (just renders %@)"), image);
        }
        if (root && !root->name().isEmpty())
            return ZWFormat(QStringLiteral("Effect renders with node '%@'"), root->name());
    }
    return ZWFormat(QStringLiteral("Effect contains %ld nodes"), count);
}

KMRect kmRect(const QRectF& r)
{
    return KMRectMake(r.x(), r.y(), r.width(), r.height());
}

// Draws `texture` (the part given in texture coordinates) over `position` of the surface, replacing
// the covered pixels. Sampling is nearest: the callers place pixels 1:1.
void drawTexture(KMSurfaceRef surface, KMTextureRef texture, const KMRect& position, const KMRect& textureRect)
{
    KMTextureArrayRef textures = KMTextureArrayCreateWithTexture(texture);
    KMTextureArraySetSamplingAt(textures, 0, kKMSamplingNearest);
    KMDrawContextRef drawContext = KMDrawContextCreate();
    KMDrawContextSetTextureArray(drawContext, textures);
    double vertices[16];
    KMSetQuadVerticesXYUV(vertices, position, textureRect);
    KMSurfaceDrawTexturedQuad(surface, vertices, drawContext);
    KMDrawContextRelease(drawContext);
    KMTextureArrayRelease(textures);
}

bool isWholePixelRect(const QRectF& r)
{
    return std::floor(r.x()) == r.x() && std::floor(r.y()) == r.y() && std::floor(r.width()) == r.width() &&
           std::floor(r.height()) == r.height();
}

// The copy of a texture's pixels 1:1 into a surface (the part both cover) that leaves the pixels under
// a piece as they are, in bands that can run on the drawing workers. The tile is not read again until
// it is drawn: the copy goes past the caches.
class CopyAroundPiece {
public:
    CopyAroundPiece(KMSurfaceRef surface, KMTextureRef texture, const QRect& piece)
    {
        m_source = KMTextureGetPixels(texture, &m_sourceRowBytes);
        m_target = KMSurfaceGetPixels(surface, &m_targetRowBytes);
        if (!m_source || !m_target || m_source == m_target)
            return;
        m_width = std::min(int(KMTextureGetWidth(texture)), int(KMSurfaceGetWidth(surface)));
        m_rows = std::min(int(KMTextureGetHeight(texture)), int(KMSurfaceGetHeight(surface)));
        m_skip = piece.intersected(QRect(0, 0, m_width, m_rows));
        m_bands = KMParallelBandCount(m_rows, m_width);
        m_rowsPerBand = (m_rows + m_bands - 1) / m_bands;
    }
    int bandCount() const { return m_bands; }
    void copyBand(int band) const
    {
        const int last = std::min(m_rows, (band + 1) * m_rowsPerBand);
        for (int row = band * m_rowsPerBand; row < last; ++row) {
            const uint8_t* from = m_source + size_t(row) * m_sourceRowBytes;
            uint8_t* to = m_target + size_t(row) * m_targetRowBytes;
            if (m_skip.isEmpty() || row < m_skip.top() || row > m_skip.bottom()) {
                KMStreamingCopy(to, from, size_t(m_width) * 4);
                continue;
            }
            KMStreamingCopy(to, from, size_t(m_skip.left()) * 4);
            const size_t right = size_t(m_skip.right() + 1);
            KMStreamingCopy(to + right * 4, from + right * 4, (size_t(m_width) - right) * 4);
        }
        KMStreamingCopyDone();
    }

private:
    const uint8_t* m_source = nullptr;
    uint8_t* m_target = nullptr;
    size_t m_sourceRowBytes = 0, m_targetRowBytes = 0;
    int m_width = 0, m_rows = 0, m_bands = 0, m_rowsPerBand = 0;
    QRect m_skip;
};

// A working surface from a pool, or one of its own when there is no pool; it goes back (or is
// released) when the object ends, unless it was taken.
class WorkingSurface {
public:
    WorkingSurface(const std::shared_ptr<ZWXSurfacePool>& pool, const QSizeF& size) : m_pool(pool)
    {
        if (m_pool) {
            m_surface = m_pool->surfaceWithSize(size);
        } else if (size.width() >= 1 && size.height() >= 1) {
            m_surface = KMSurfaceCreate(uint32_t(std::ceil(size.width())), uint32_t(std::ceil(size.height())),
                                        kKMPixelFormat_RGBA8);
        }
    }
    ~WorkingSurface()
    {
        if (!m_surface)
            return;
        if (m_pool)
            m_pool->returnSurfaceToPool(m_surface);
        else
            KMSurfaceRelease(m_surface);
    }
    WorkingSurface(const WorkingSurface&) = delete;
    WorkingSurface& operator=(const WorkingSurface&) = delete;

    KMSurfaceRef get() const { return m_surface; }
    explicit operator bool() const { return m_surface != nullptr; }
    // Hands the surface over as a tile object: a pool's surface stays the pool's, an own one goes with it.
    QVariant takeAsTile()
    {
        auto tile = ZWKMSurface::createWithKMSurface(std::exchange(m_surface, nullptr), false);
        tile->setSampleReferenceTime(ZWReferenceTimeGetCurrent());
        return ZWVariant(tile);
    }

private:
    std::shared_ptr<ZWXSurfacePool> m_pool;
    KMSurfaceRef m_surface = nullptr;
};
} // namespace

void VivuTorvixFilterNode::defineProperties(ZWClassInfo& info)
{
    using T = VivuTorvixFilterNode;
    info.addProperty("customSliderNames", &T::customSliderNames, &T::_setCustomSliderNames)
        .archived("Vivu::customSliderNames");
    // Slider values and every other parameter of the render context (a decoded node starts from the
    // default context).
    info.addProperty("renderContextParameters", &T::_renderContextPlist, &T::_takeRenderContextParametersFromPlist)
        .archived("Vivu::renderCtxParamsPlist", ZWArchiveOption::WhenSet);
    info.addProperty("scissorEnabled", &T::isScissorEnabled, &T::setScissorEnabled)
        .archived("Vivu::scissorEnabled")
        .decodedInto(&T::m_scissorEnabled);
    info.addProperty("scissorRect", &T::scissorRect, &T::setScissorRect)
        .archived(kScissorRectKey)
        .decodedInto(&T::m_scissorRect);
}

VivuTorvixFilterNode::VivuTorvixFilterNode(const QString& name)
    : VivuTorvixBaseNode(name), m_renderContext(_createDefaultTorvixRenderContext()),
      m_customSliderNames(emptySliderNames())
{
    _setInputs({TBNInput::create(QStringLiteral("input image"))});
    _setOutputs({TBNOutput::create(QStringLiteral("filtered image"))});
    setRenderTree(nullptr);
}

VivuTorvixFilterNode::~VivuTorvixFilterNode()
{
    releaseCPUCaches();
}

std::shared_ptr<ZWXRenderContext> VivuTorvixFilterNode::_createDefaultTorvixRenderContext()
{
    auto context = std::make_shared<ZWXRenderContext>();
    context->setDoubleValue(0.5, sliderParameterName(0));
    context->setDoubleValue(0.25, sliderParameterName(1));
    context->setDoubleValue(0.1, sliderParameterName(2));
    return context;
}

// --- tree and description

void VivuTorvixFilterNode::setRenderTree(const VivuEffectTreePtr& tree)
{
    VivuTorvixBaseNode::setRenderTree(tree);
    m_renderer.reset();
    // The CPU path's picture was rendered with the old tree.
    releaseCPUCaches();
    m_treeInfoString = describeTree(renderTree().get());
}

GlyvexKMMultipassRender* VivuTorvixFilterNode::treeRenderer()
{
    if (!m_renderer) {
        auto* patch = streamPatch();
        if (!patch)
            return nullptr;
        m_renderer = std::make_unique<GlyvexKMMultipassRender>(patch->surfacePool());
        m_renderer->setName(ZWFormat(QStringLiteral("(owned by: %@)"), this));
    }
    return m_renderer.get();
}

// --- sliders

QVariantMap VivuTorvixFilterNode::_renderContextPlist() const
{
    return m_renderContext->parameterPlistDictionary();
}

void VivuTorvixFilterNode::_takeRenderContextParametersFromPlist(const QVariantMap& plist)
{
    m_renderContext->takeParametersFromPlistDictionary(plist);
}

double VivuTorvixFilterNode::doubleValueForSliderAtIndex(qint64 index) const
{
    if (!isSliderIndex(index)) {
        ZWLog(QStringLiteral("** %s: index out of bounds (%ld)"), ZW_METHOD_NAME, index);
        return 0;
    }
    return m_renderContext->doubleValueForParameterNamed(sliderParameterName(index));
}

void VivuTorvixFilterNode::setDoubleValueForSliderAtIndex(double value, qint64 index)
{
    if (!isSliderIndex(index)) {
        ZWLog(QStringLiteral("** %s: index out of bounds (%ld)"), ZW_METHOD_NAME, index);
        return;
    }
    const QString name = sliderParameterName(index);
    if (value == m_renderContext->doubleValueForParameterNamed(name))
        return; // NaN never compares equal, so it is always stored
    m_renderContext->setDoubleValue(value, name);
    setNeedsRender();
}

QString VivuTorvixFilterNode::customNameForSliderAtIndex(qint64 index) const
{
    if (!isSliderIndex(index)) {
        ZWLog(QStringLiteral("** %s: index out of bounds (%ld)"), ZW_METHOD_NAME, index);
        return QString();
    }
    const QVariant entry = m_customSliderNames.value(index);
    return entry.typeId() == QMetaType::QString ? entry.toString() : QString();
}

void VivuTorvixFilterNode::setCustomNameForSliderAtIndex(const QString& name, qint64 index)
{
    if (index < 0 || index >= m_customSliderNames.size())
        return;
    m_customSliderNames[index] = name.isEmpty() ? ZWNullValue() : QVariant(name);
}

void VivuTorvixFilterNode::_setCustomSliderNames(const QVariantList& names)
{
    QVariantList kept = emptySliderNames();
    for (qint64 i = 0; i < kSliderCount && i < names.size(); ++i) {
        if (names.at(i).typeId() == QMetaType::QString)
            kept[i] = names.at(i);
    }
    m_customSliderNames = kept;
}

QStringList VivuTorvixFilterNode::keyframeableProperties() const
{
    QStringList properties = VivuTorvixBaseNode::keyframeableProperties();
    for (qint64 i = 0; i < kSliderCount; ++i)
        properties.append(propertyNameForParameter(sliderParameterName(i)));
    return properties;
}

QVariant VivuTorvixFilterNode::valueForUndefinedKey(const QString& key, ZWError* error) const
{
    const std::optional<qint64> index = sliderIndexForKey(key);
    if (index && isSliderIndex(*index))
        return doubleValueForSliderAtIndex(*index);
    return VivuTorvixBaseNode::valueForUndefinedKey(key, error);
}

bool VivuTorvixFilterNode::setValueForUndefinedKey(const QVariant& value, const QString& key, ZWError* error)
{
    const std::optional<qint64> index = sliderIndexForKey(key);
    if (!index)
        return VivuTorvixBaseNode::setValueForUndefinedKey(value, key, error);
    if (isSliderIndex(*index))
        setDoubleValueForSliderAtIndex(value.toDouble(), *index);
    return true; // a slider number out of range is ignored
}

// --- scissor

void VivuTorvixFilterNode::setScissorEnabled(bool enabled)
{
    if (enabled == m_scissorEnabled)
        return;
    m_scissorEnabled = enabled;
    setNeedsRender();
}

void VivuTorvixFilterNode::setScissorRect(const QRectF& rect)
{
    if (ZWSameRect(rect, m_scissorRect))
        return;
    m_scissorRect = rect;
    setNeedsRender();
}

// --- rendering

void VivuTorvixFilterNode::setNeedsRender()
{
    VivuTorvixBaseNode::setNeedsRender();
    releaseCPUCaches();
}

void VivuTorvixFilterNode::releaseCPUCaches()
{
    m_cairoPicture.clear();
}

TBNNode* VivuTorvixFilterNode::upstreamNode() const
{
    const TBNInputPtr input = primeInput();
    const TBNOutputPtr output = input ? input->connectedOutput() : nullptr;
    return output ? output->owner() : nullptr;
}

QRectF VivuTorvixFilterNode::regionOfDefinition() const
{
    if (const auto* upstream = dynamic_cast<const VivuNode*>(upstreamNode()))
        return upstream->regionOfDefinition();
    if (const auto* patch = dynamic_cast<const VivuPatch*>(owner()))
        return QRectF(QPointF(0, 0), patch->canvasSize());
    return QRectF();
}

void VivuTorvixFilterNode::willEvaluateWithContext(QVariantMap&)
{
    TBNArrayListRelease(m_upstreamList);
    const TBNInputPtr input = primeInput();
    const TBNOutputPtr output = input ? input->connectedOutput() : nullptr;
    if (auto* patch = streamPatch(); patch && output)
        m_upstreamList = patch->nodeRequestsEvaluationOfOutput(this, output);
}

void VivuTorvixFilterNode::didEvaluateWithContext(QVariantMap&)
{
    TBNArrayListRelease(m_upstreamList);
}

QVariant VivuTorvixFilterNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&, QVariantMap&)
{
    // 1. The input: the whole picture of a node that can hand it over, else the upstream tile.
    TBNNode* upstream = upstreamNode();
    const auto* singleSource = dynamic_cast<const VivuSingleTextureSource*>(upstream);
    KMTextureRef inputTexture = nullptr;
    if (singleSource) {
        if (!singleSource->canProvideSingleTexture()) {
            ZWLog(QStringLiteral("** render error: %s doesn't support tiled rendering; upstream: %@"), ZW_METHOD_NAME,
                  upstream);
            return QVariant();
        }
        inputTexture = singleSource->kmTexture();
    } else {
        inputTexture = VivuTextureOfTileObject(TBNArrayListFirstObject(m_upstreamList));
    }

    GlyvexKMMultipassRender* renderer = treeRenderer();
    bool copyOnly = isForegroundPassthru() || !renderTree() || !renderer;

    auto* streamOwner = streamPatch();
    const std::shared_ptr<ZWXSurfacePool> pool = streamOwner ? streamOwner->surfacePool() : nullptr;
    const auto* tiledOwner = dynamic_cast<const VivuTiledPatch*>(owner());
    QSizeF workingSize = singleSource && inputTexture ? QSizeF(KMTextureGetWidth(inputTexture), KMTextureGetHeight(inputTexture))
                         : tiledOwner                 ? tiledOwner->tileSize()
                                                      : region.size();
    WorkingSurface output(pool, workingSize);
    if (!output) {
        ZWLog(QStringLiteral("** %s ('%@'): no surface for the tile"), ZW_METHOD_NAME, name());
        return QVariant();
    }
    if (!inputTexture) {
        // Nothing to filter: an empty tile.
        KMSurfaceClear(output.get());
        return output.takeAsTile();
    }

    // The input texture covers the tile, or the canvas from its origin when it is a whole picture.
    const QPointF inputOrigin = singleSource ? QPointF(0, 0) : region.topLeft();
    const double inputWidth = KMTextureGetWidth(inputTexture);
    const double inputHeight = KMTextureGetHeight(inputTexture);

    // 2. The scissor: only the part of the tile under it runs through the tree.
    std::optional<QRectF> scissorPart;
    if (!copyOnly && m_scissorEnabled) {
        const QRectF part = m_scissorRect.intersected(region);
        if (part == region) {
            // the whole tile is filtered
        } else if (part.width() > 0 && part.height() > 0) {
            scissorPart = part.translated(-inputOrigin);
            workingSize = part.size();
        } else {
            copyOnly = true;
        }
    }

    if (copyOnly) {
        KMSurfaceCopyTexture(output.get(), inputTexture);
        return output.takeAsTile();
    }

    // A scissor piece on whole pixels that lies inside the input and the tile runs through the tree
    // straight from the input's pixels (the tree sees only the piece, as from a copy of it) into its
    // place in the tile; only the rest of the input is copied around it.
    if (scissorPart && isWholePixelRect(*scissorPart)) {
        const QRect piece = scissorPart->toRect();
        const QRect inputBounds(0, 0, int(inputWidth), int(inputHeight));
        const QRect outputBounds(0, 0, int(KMSurfaceGetWidth(output.get())), int(KMSurfaceGetHeight(output.get())));
        if (inputBounds.contains(piece) && outputBounds.contains(piece)) {
            // The copy (memory-bound) runs alongside the render (mostly arithmetic): its bands join the
            // render's parallel work, on the same workers.
            const CopyAroundPiece around(output.get(), inputTexture, piece);
            KMParallelCompanion copy(around.bandCount(), [&around](int band) { around.copyBand(band); });
            ZWXRenderContext renderContext(*m_renderContext);
            renderContext.setKMTexture(inputTexture, 0);
            if (!renderer->kmRenderTreePart(renderTree().get(), output.get(), kmRect(*scissorPart), &renderContext, nullptr))
                KMSurfaceClearRegionWithRGBA(output.get(), kmRect(*scissorPart), KMZeroRGBA);
            copy.finish();
            return output.takeAsTile();
        }
    }

    // Any other scissor piece: rendered from a copy of the part of the input under it, then drawn into
    // its place over a copy of the input.
    std::optional<WorkingSurface> scissorTarget;
    std::optional<WorkingSurface> scissorSource;
    KMTextureRef sourceTexture = inputTexture;
    if (scissorPart) {
        scissorTarget.emplace(pool, workingSize);
        scissorSource.emplace(pool, workingSize);
        if (!*scissorTarget || !*scissorSource) {
            ZWLog(QStringLiteral("** %s ('%@'): no surface for the scissor"), ZW_METHOD_NAME, name());
            KMSurfaceCopyTexture(output.get(), inputTexture);
            return output.takeAsTile();
        }
        const QRectF& p = *scissorPart;
        drawTexture(scissorSource->get(), inputTexture, KMSurfaceGetBounds(scissorSource->get()),
                    KMRectMake(p.x() / inputWidth, p.y() / inputHeight, p.width() / inputWidth, p.height() / inputHeight));
        sourceTexture = KMSurfaceGetTexture(scissorSource->get());
    }

    ZWXRenderContext renderContext(*m_renderContext);
    renderContext.setKMTexture(sourceTexture, 0);
    KMSurfaceRef target = scissorTarget ? scissorTarget->get() : output.get();
    if (!renderer->kmRenderTree(renderTree(), target, KMRectMake(0, 0, workingSize.width(), workingSize.height()),
                                &renderContext, nullptr))
        KMSurfaceClear(target); // a tree that cannot render leaves nothing behind

    if (scissorTarget) {
        KMSurfaceCopyTexture(output.get(), inputTexture);
        drawTexture(output.get(), KMSurfaceGetTexture(scissorTarget->get()), kmRect(*scissorPart), KMUnitRect);
    }
    return output.takeAsTile();
}

// --- CPU path

bool VivuTorvixFilterNode::readBackSurface(KMSurfaceRef surface, KMPixelBufferRef buffer, KMError* error) const
{
    return KMSurfaceCopyContentsIntoPixelBuffer(surface, buffer, error);
}

KMPixelBufferRef VivuTorvixFilterNode::_createPixbufByRenderingFilter()
{
    TBNNode* upstream = upstreamNode();
    const auto* singleSource = dynamic_cast<const VivuSingleTextureSource*>(upstream);
    if (!singleSource) {
        ZWLog(QStringLiteral("** %s ('%@'): upstream not supported node type: %@"), ZW_METHOD_NAME, name(), upstream);
        return nullptr;
    }

    KMSurfaceAccessScope access;
    if (!access.granted()) {
        ZWLog(QStringLiteral("** %s: unable to lock km context for render"), ZW_METHOD_NAME);
        return nullptr;
    }
    KMTextureRef inputTexture = singleSource->kmTexture();
    if (!inputTexture)
        return nullptr;

    GlyvexKMMultipassRender* renderer = treeRenderer();
    std::unique_ptr<GlyvexKMMultipassRender> ownRenderer;
    if (!renderer) {
        // A node outside any patch renders on surfaces of its own.
        ownRenderer = std::make_unique<GlyvexKMMultipassRender>();
        renderer = ownRenderer.get();
    }
    const QSizeF margin = _filterMarginSize();
    const double inputWidth = KMTextureGetWidth(inputTexture);
    const double inputHeight = KMTextureGetHeight(inputTexture);
    const QSizeF paddedSize(inputWidth + 2 * margin.width(), inputHeight + 2 * margin.height());

    auto* streamOwner = streamPatch();
    const std::shared_ptr<ZWXSurfacePool> pool = streamOwner ? streamOwner->surfacePool() : nullptr;
    WorkingSurface padded(pool, paddedSize);
    WorkingSurface filtered(pool, paddedSize);
    if (!padded || !filtered) {
        ZWLog(QStringLiteral("** %s ('%@'): no surface of size %@"), ZW_METHOD_NAME, name(), ZWStringFromSize(paddedSize));
        return nullptr;
    }
    KMSurfaceClear(padded.get());
    drawTexture(padded.get(), inputTexture, KMRectMake(margin.width(), margin.height(), inputWidth, inputHeight),
                KMUnitRect);

    // Without a tree (or passing through) the picture is the input itself.
    KMSurfaceRef result = padded.get();
    if (renderTree() && !isForegroundPassthru()) {
        ZWXRenderContext renderContext(*m_renderContext);
        renderContext.setKMTexture(KMSurfaceGetTexture(padded.get()), 0);
        if (!renderer->kmRenderTree(renderTree(), filtered.get(),
                                    KMRectMake(0, 0, paddedSize.width(), paddedSize.height()), &renderContext, nullptr))
            KMSurfaceClear(filtered.get()); // a tree that cannot render leaves nothing behind
        result = filtered.get();
    }

    KMError error{};
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, uint32_t(paddedSize.width()), uint32_t(paddedSize.height()),
                                                  kKMPixelFormat_ARGB32, &error);
    if (!buffer) {
        ZWLog(QStringLiteral("** %s: could not create pixelbuffer (%i, %s)"), ZW_METHOD_NAME, int(error.code),
              error.message ? error.message : "");
        KMErrorFree(&error);
        return nullptr;
    }
    if (!readBackSurface(result, buffer, &error)) {
        // What the buffer holds after a failed read-back is not defined: it is neither cached nor drawn.
        ZWLog(QStringLiteral("** %s: unable to do readback for surface (%p, %p, err %i)"), ZW_METHOD_NAME,
              static_cast<const void*>(result), static_cast<const void*>(buffer), int(error.code));
        KMErrorFree(&error);
        KMPixelBufferRelease(buffer);
        return nullptr;
    }
    return buffer;
}

bool VivuTorvixFilterNode::_createCachedCairoSurfaceFromPixbuf(KMPixelBufferRef buffer)
{
    if (!m_cairoPicture.isReady())
        m_cairoPicture.prepare(buffer, ZW_METHOD_NAME);
    return m_cairoPicture.isReady();
}

KMPixelBufferRef VivuTorvixFilterNode::cairoCompatibleKMPixelBuffer()
{
    if (!m_cairoPicture.isReady()) {
        KMPixelBufferRef rendered = _createPixbufByRenderingFilter();
        _createCachedCairoSurfaceFromPixbuf(rendered);
        KMPixelBufferRelease(rendered);
    }
    return m_cairoPicture.pixelBuffer();
}

ZWObjectPtr VivuTorvixFilterNode::renderInCairoBitmap(const ZWObjectPtr& destination, const QList<TBNArrayListRef>&,
                                                     QVariantMap& context)
{
    auto bitmap = std::dynamic_pointer_cast<ZWCairoBitmap>(destination);
    if (!bitmap) {
        ZWLog(QStringLiteral("** %s ('%@'): the destination is not a cairo bitmap: %@"), ZW_METHOD_NAME, name(),
              destination);
        return nullptr;
    }
    if (!m_cairoPicture.isReady()) {
        KMPixelBufferRef rendered = _createPixbufByRenderingFilter();
        if (!rendered)
            return bitmap;
        _createCachedCairoSurfaceFromPixbuf(rendered);
        KMPixelBufferRelease(rendered);
        if (!m_cairoPicture.isReady())
            return nullptr;
    }
    return VivuDrawCairoPictureInBitmap(bitmap, m_cairoPicture, context, name(), _filterMarginSize());
}

QString VivuTorvixFilterNode::writeCanvasJavaScriptCodeWithImageVarName(const QString& imageVarName, const QString&)
{
    // The picture the code draws is the cached one: make sure it exists. A picture cached smaller than it
    // was rendered is drawn at the rendered size.
    cairoCompatibleKMPixelBuffer();
    const QSizeF margin = _filterMarginSize();
    return VivuCanvasPictureDrawingCode(imageVarName, QString(), QSizeF(-margin.width(), -margin.height()),
                                        m_cairoPicture.isReduced() ? std::optional<QSizeF>(m_cairoPicture.fullSize())
                                                                   : std::nullopt);
}

// --- copy and archive

ZWObjectPtr VivuTorvixFilterNode::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<VivuTorvixFilterNode>(VivuTorvixBaseNode::copyObject());
    if (copy)
        copy->m_treeInfoString = m_treeInfoString;
    return copy;
}

void VivuTorvixFilterNode::encodeWithCoder(ZWCoder& coder) const
{
    VivuTorvixBaseNode::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool VivuTorvixFilterNode::initWithCoder(ZWCoder& coder)
{
    if (!VivuTorvixBaseNode::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // The flag counts only with its rectangle (archives from before the scissor had neither).
    if (!coder.containsValueForKey(kScissorRectKey))
        m_scissorEnabled = false;
    // The description is made when a tree is set; a decoded node has none until then.
    m_treeInfoString = QString();
    releaseCPUCaches();
    return true;
}
