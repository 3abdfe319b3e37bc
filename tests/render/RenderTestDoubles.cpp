/*
 * Implements the out-of-line parts of the render test doubles: the stub node's tile render, two
 * small helpers and the registration of the test classes. StubNode records every render it is
 * asked for. It then returns either a fresh plain object or, when pooled, a surface borrowed from
 * its owning tiled patch's pool and filled with its colour. registerRenderTestTypes registers the
 * render graph's own types first, then the five test classes.
 */
#include "RenderTestDoubles.h"

#include "KMSurface.h"
#include "VivuRenderTypes.h"
#include "ZWClassRegistry.h"
#include "ZWKMSurface.h"

ZW_DEFINE_CLASS(CountingLayer, VivuLayer)
ZW_DEFINE_CLASS(CompLayer, CountingLayer)
ZW_DEFINE_CLASS(TestElement, CountingLayer)
ZW_DEFINE_CLASS(StubNode, VivuNode)
ZW_DEFINE_CLASS(RecordingCompNode, VivuTorvixCompNode)

StubNode::StubNode(const QString& name, int inputCount) : VivuNode(name)
{
    QList<TBNInputPtr> inputs;
    for (int i = 0; i < inputCount; ++i)
        inputs.append(TBNInput::create(QStringLiteral("in%1").arg(i)));
    _setInputs(inputs);
    _setOutputs({TBNOutput::create(QStringLiteral("out"))});
}

QVariant StubNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&, QVariantMap& context)
{
    ++renders;
    renderedRegions.append(region);
    lastContext = context;
    // Unpooled tiles are new objects on each render, so tests can tell a cached answer from a
    // fresh render by comparing identity.
    if (!pooled)
        return ZWVariant(std::make_shared<ZWObject>());
    auto* patch = dynamic_cast<VivuTiledPatch*>(owner());
    KMSurfaceRef surface = patch ? patch->tileSurfaceFromPool() : nullptr;
    // Without a tiled owner, or when the pool gives no surface, the render yields an invalid
    // variant.
    if (!surface)
        return QVariant();
    // The ARGB bytes become 0–1 channels passed in RGBA order; the default 0xff000000 gives (0, 0,
    // 0, 1).
    const KMRGBA premultiplied = KMRGBAMake(((colour >> 16) & 0xff) / 255.0, ((colour >> 8) & 0xff) / 255.0,
                                            (colour & 0xff) / 255.0, ((colour >> 24) & 0xff) / 255.0);
    KMSurfaceClearRegionWithRGBA(surface, KMSurfaceGetBounds(surface), premultiplied);
    return ZWVariant(ZWKMSurface::createWithKMSurface(surface, false));
}

QStringList layerNames(const QList<VivuLayerPtr>& layers)
{
    QStringList names;
    for (const VivuLayerPtr& layer : layers)
        names.append(layer->name());
    return names;
}

TBNNode* upstreamNodeOf(const TBNInputPtr& input)
{
    const TBNOutputPtr output = input ? input->connectedOutput() : nullptr;
    return output ? output->owner() : nullptr;
}

void registerRenderTestTypes()
{
    VivuRenderRegisterTypes();
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<CountingLayer>();
    registry.registerClass<CompLayer>();
    registry.registerClass<TestElement>();
    registry.registerClass<StubNode>();
    registry.registerClass<RecordingCompNode>();
}
