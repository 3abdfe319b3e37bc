#pragma once

#include "JXTTileCache.h"
#include "VivuLayerOwnedBaseNode.h"

#include <QRectF>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class VivuScriptParameter;
class VivuTileStampCache;
using VivuScriptParameterPtr = std::shared_ptr<VivuScriptParameter>;

// The base of every render node that produces image tiles.
//
// The patch evaluates a node one tile at a time (evaluateOutputAtIndex): the tile region comes from the
// context ("requestedTileRegion"); a node whose region of definition does not meet it answers the null
// marker; otherwise the tile comes from the node's tile cache or from renderTileRegion. Nodes that draw
// their tiles from the patch's surface pool (usesPatchSourcedSurfacesAsTiles) either keep them in their
// tile cache or hand them to the caller's clean-up list ("surfaceCleanupStack"), or, without one, to the
// patch, which gives them back in cleanupAfterEvalRender — so every pooled surface goes back to the pool.
// After such a tile the node checks the memory its patch's pool holds against the budget of the patch's
// render settings (VivuRenderSettings) and asks its inputs to let go of cached surfaces when it is over.
//
// The tile path needs the node's owner to be a tiled patch (VivuTiledPatch): it reads the tile size,
// the surface pool and the render settings from there.
//
// Connections carry tiles (type 4096) unless a subclass says otherwise.
class VivuNode : public VivuLayerOwnedBaseNode {
    ZW_OBJECT(VivuNode, VivuLayerOwnedBaseNode)
public:
    static constexpr qint64 kImageConnectionType = 4096;
    static constexpr qint64 kTransformConnectionType = 1;

    explicit VivuNode(const QString& name = QString()) : VivuLayerOwnedBaseNode(name) {}
    ~VivuNode() override;
    // Key-value properties: "scriptParameters".
    static void defineProperties(ZWClassInfo& info);

    // "com.tavrin.inronode." followed by the class name.
    QString packageIdentifier() const override;
    bool usesTransientState() const override { return true; }
    // "<%@: %p, tag %ld -- '%@'>"
    QString description() const override;

    qint64 typeOfInputAtIndex(qint64 index) const override { return kImageConnectionType; }
    qint64 typeOfOutputAtIndex(qint64 index) const override { return kImageConnectionType; }

    // --- tiles
    TBNArrayListRef evaluateOutputAtIndex(qint64 index, const QList<TBNArrayListRef>& inputLists,
                                          QVariantMap& context) override;
    // Purges the tile cache: every cached tile goes, its surface back to its pool.
    virtual void setNeedsRender();
    // Releases the tile cache (the next caching evaluation makes a new one) and clears the computed script
    // parameter values.
    virtual void invalidateCaches();
    // YES: tiles are kept per region. NO: every tile is rendered anew.
    virtual bool cachesTiles() const { return true; }
    // YES: the node answers its remembered tiles by what they are made of, the stamp of what lies below
    // it included, so a change below shows in its stamps without marking it for render.
    virtual bool remembersTilesByStamp() const { return false; }
    // YES: rendered tiles are surfaces of the patch's pool (see the class comment).
    virtual bool usesPatchSourcedSurfacesAsTiles() const { return false; }
    // What the node covers in canvas pixels. The zero rectangle covers nothing; a negative width or height
    // counts as unbounded (every tile renders).
    virtual QRectF regionOfDefinition() const { return QRectF(); }
    // The same, worked out once per evaluation: the evaluation's stamp cache keeps it.
    QRectF regionOfDefinitionDuringEvaluation(VivuTileStampCache& cache) const;
    // One tile of the region, as a tile object; an invalid QVariant for none.
    virtual QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                                      QVariantMap& context);
    // Asked by a downstream node when GPU memory runs short; the base holds nothing.
    virtual void releaseCachedSurfacesRecursively() {}
    // The bounds of the node's content, for nodes that have content of their own (none in the base).
    virtual std::optional<QRectF> contentBounds() const { return std::nullopt; }
    // Whether the node's tiles are clear outside its region of definition, so that a change of its tile
    // lies inside its old and its new region. No unless a node says so.
    virtual bool drawsOnlyInsideRegionOfDefinition() const { return false; }

    JXTTileCachePtr tileCache() const { return m_tileCache; }
    // Pushes the current tile cache (or "none") on the tile cache stack; restoreTileCache pops it back
    // and lets go of the cache current until then.
    void saveTileCache();
    void restoreTileCache();

    // The CPU (2D canvas) path: the base hands the call, with no input lists, to the node connected to
    // input 0 and answers what it answers; none without inputs.
    ZWObjectPtr renderInCairoBitmap(const ZWObjectPtr& destination, const QList<TBNArrayListRef>& inputLists,
                                    QVariantMap& context) override;

protected:
    // How the region is worked out with the regions of other nodes asked through the evaluation's cache
    // (none: asked directly); the base asks regionOfDefinition().
    virtual QRectF regionOfDefinitionUsingCache(VivuTileStampCache* cache) const { return regionOfDefinition(); }

public:
    // Runs _doTileCleanupIfSurfaceMemoryPressure's check: when the owner's pool holds more than the budget
    // allows, asks the nodes connected to the inputs, in order, to release cached surfaces until the use
    // is below the clean-up target, then purges the pool.
    void _doTileCleanupIfSurfaceMemoryPressure();

    // --- animation and scripts
    // The parameter names the layer's animation sets by key: the class's animatable properties.
    virtual QStringList keyframeableProperties() const { return classInfo().animatableKeys(); }
    QList<VivuScriptParameterPtr> scriptParameters() const { return m_scriptParameters; }
    // Keeps a copy of the list (the parameters themselves are shared) and clears the computed values.
    void setScriptParameters(const QList<VivuScriptParameterPtr>& parameters);
    // The value a script computed for the parameter; an invalid QVariant for none or a name the node
    // does not have.
    QVariant computedValueForScriptParameterNamed(const QString& name) const;
    // For the script-running subclasses.
    void _setComputedValueForScriptParameterNamed(const QVariant& value, const QString& name);
    const QVariantMap& computedScriptParameterValues() const { return m_computedScriptParameterValues; }
    void _clearComputedScriptParameterValues() { m_computedScriptParameterValues.clear(); }

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    JXTTileCachePtr m_tileCache;
    QList<JXTTileCachePtr> m_tileCacheStack; // a null entry stands for "no cache"
    bool m_hasTileCacheStack = false;
    QList<VivuScriptParameterPtr> m_scriptParameters;
    QVariantMap m_computedScriptParameterValues;
};

using VivuNodePtr = std::shared_ptr<VivuNode>;
