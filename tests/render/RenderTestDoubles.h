#pragma once

#include "KMUtilities.h"
#include "VivuDocumentServices.h"
#include "VivuLayer.h"
#include "VivuNode.h"
#include "VivuPatchRenderLocking.h"
#include "VivuSubpatchOwner.h"
#include "VivuTorvixCompNode.h"
#include "VivuTiledPatch.h"

#include <QList>
#include <QRectF>
#include <QVariantMap>
#include <functional>

// A document that hands out tags in order and draws random numbers from a generator of its own seed.
class TestDocument : public VivuDocumentServices {
public:
    explicit TestDocument(uint64_t seed = 1) : m_state(KMRdStateCreateWithSeed(seed)) {}
    ~TestDocument() override { KMRdStateDestroy(m_state); }
    TestDocument(const TestDocument&) = delete;
    TestDocument& operator=(const TestDocument&) = delete;

    qint64 retainAvailableTag() override { return ++m_lastTag; }
    void releaseTag(qint64 tag) override { released.append(tag); }
    qint32 drawRandomInteger(qint32 low, qint32 high) override { return KMRdUniform_s_i32(m_state, low, high); }

    QList<qint64> released;

private:
    KMRdStateRef m_state;
    qint64 m_lastTag = 8191;
};

// A screen whose render lock can be made busy; counts what callers do with it.
class TestScreen : public VivuPatchRenderLocking {
public:
    bool lockPatchForRender() override
    {
        ++lockRequests;
        if (busy)
            return false;
        locked = true;
        return true;
    }
    void unlockPatch() override
    {
        ++unlocks;
        locked = false;
    }
    std::shared_ptr<VivuTiledPatch> tiledPatch() const override { return patch; }

    std::shared_ptr<VivuTiledPatch> patch;
    bool busy = false;
    bool locked = false;
    int lockRequests = 0;
    int unlocks = 0;
};

// A layer that counts how often it is marked for render and its caches are dropped.
class CountingLayer : public VivuLayer {
    ZW_OBJECT(CountingLayer, VivuLayer)
public:
    void setLayerCompNeedsRender() override
    {
        ++compMarks;
        VivuLayer::setLayerCompNeedsRender();
    }
    void invalidateCaches() override { ++cacheInvalidations; }

    int compMarks = 0;
    int cacheInvalidations = 0;
};

// A layer that builds the chain source → comp when it joins a patch, as content layers do.
class CompLayer : public CountingLayer {
    ZW_OBJECT(CompLayer, CountingLayer)
public:
    void setOwner(VivuPatch* owner) override
    {
        VivuLayer::setOwner(owner);
        createCompNodeIfNeededAndConnect();
    }
};

// An element layer: a layer that holds a tiled patch of its own inside the patch it belongs to.
class TestElement : public CountingLayer, public VivuSubpatchOwner {
    ZW_OBJECT(TestElement, CountingLayer)
public:
    std::shared_ptr<VivuPatch> subpatch() const override { return m_subpatch; }
    QList<std::shared_ptr<VivuLayer>> sublayers() const override
    {
        return m_subpatch ? m_subpatch->layers() : QList<std::shared_ptr<VivuLayer>>();
    }
    qint64 inFrame() const override { return m_inFrame; }
    bool producesOutputAtFrame(qint64 frame) const override
    {
        return frame >= m_inFrame && (m_duration < 0 || frame < m_inFrame + m_duration);
    }

    void setSubpatch(const std::shared_ptr<VivuPatch>& patch) { m_subpatch = patch; }
    void setWindow(qint64 inFrame, qint64 duration)
    {
        m_inFrame = inFrame;
        m_duration = duration;
    }

private:
    std::shared_ptr<VivuPatch> m_subpatch;
    qint64 m_inFrame = 0;
    qint64 m_duration = -1;
};

// A render node whose region, caching and pool use are set by the test. It counts its renders and
// keeps the context of the last one. Pooled tiles are surfaces of the owner's pool, cleared to the
// node's colour; other tiles are plain objects.
class StubNode : public VivuNode {
    ZW_OBJECT(StubNode, VivuNode)
public:
    explicit StubNode(const QString& name = QString(), int inputCount = 0);

    QRectF regionOfDefinition() const override { return rod; }
    bool cachesTiles() const override { return caches; }
    bool usesPatchSourcedSurfacesAsTiles() const override { return pooled; }
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;
    void releaseCachedSurfacesRecursively() override
    {
        ++releaseRequests;
        if (onRelease)
            onRelease();
    }

    QRectF rod = QRectF(0, 0, -1, -1);
    bool caches = true;
    bool pooled = false;
    // Premultiplied ARGB of pooled tiles.
    uint32_t colour = 0xff000000;
    int renders = 0;
    QList<QRectF> renderedRegions;
    QVariantMap lastContext;
    int releaseRequests = 0;
    std::function<void()> onRelease;
};

// A comp node that records the trees it is given.
class RecordingCompNode : public VivuTorvixCompNode {
    ZW_OBJECT(RecordingCompNode, VivuTorvixCompNode)
public:
    using VivuTorvixCompNode::VivuTorvixCompNode;
    void setRenderTree(const VivuEffectTreePtr& tree) override
    {
        trees.append(tree);
        VivuTorvixCompNode::setRenderTree(tree);
    }
    QList<VivuEffectTreePtr> trees;
};

// Makes a layer of class T named `name` with `node` filed as its source.
template <class T = CompLayer> std::shared_ptr<T> makeLayerWithSource(const QString& name, const VivuNodePtr& node)
{
    auto layer = VivuLayer::create<T>(name);
    layer->_setOwnedNode(node, kVivuLayerNodeRole_ImageSource);
    return layer;
}

// The names of the layers, top first.
QStringList layerNames(const QList<VivuLayerPtr>& layers);
// The node owning the output an input is connected to, or none.
TBNNode* upstreamNodeOf(const TBNInputPtr& input);
// Registers the test classes with the render graph's.
void registerRenderTestTypes();
