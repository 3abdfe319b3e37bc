#pragma once

#include "KMTypes.h"
#include "VivuPatch.h"

#include <QHash>

class VivuNode;
class VivuTileRecords;
using VivuNodePtr = std::shared_ptr<VivuNode>;

// The patch of a screen or an element, rendered tile by tile.
//
// Tiles: after every canvas size change the tile size is the canvas size when both sides are at most
// 8000 pixels, else 256 × 256. So a screen renders as one tile; larger canvases are cut into tiles.
//
// A sub-patch (an element's patch, made with createWithSuperpatch) shares its superpatch's surface pool,
// script container and render settings and follows its canvas size, duration and frame rate.
//
// After every change of the stack the patch rewires its compositing (reconnectNodesForLayerStack): each
// render-visible layer's output node takes the output of the next render-visible layer below it, the
// bottom one the published input "backgroundImage", and the top one (after the optional output filter
// nodes) is published as "compositedLayers". Only the layers from the top to one below the change are
// marked for render, so cached tiles of lower layers survive.
class VivuTiledPatch : public VivuPatch {
    ZW_OBJECT(VivuTiledPatch, VivuPatch)
public:
    static constexpr qint64 kMaximumSingleTileSide = 8000;

    explicit VivuTiledPatch(std::shared_ptr<ZWXSurfacePool> surfacePool = nullptr,
                            std::shared_ptr<ZWJSContainer> sharedJSContainer = nullptr);
    ~VivuTiledPatch() override;
    // Key-value properties: "superpatch" and "exportName".
    static void defineProperties(ZWClassInfo& info);

    // initWithSuperpatch: — a sub-patch sharing the superpatch's pool and script container (a superpatch
    // without one is logged). None, with a log line, for no superpatch: that is a programming error.
    static std::shared_ptr<VivuTiledPatch> createWithSuperpatch(const std::shared_ptr<VivuTiledPatch>& superpatch);

    QSizeF defaultCanvasSize() const override { return QSizeF(640, 360); }
    static QSizeF defaultTileSize() { return QSizeF(256, 256); }

    // "<%@: %p -- '%@', %i nodes, interface in/out %i/%i%@>" with ", subpatch of %p" for a sub-patch.
    QString description() const override;

    // --- superpatch and document
    std::shared_ptr<VivuTiledPatch> superpatch() const { return m_superpatch.lock(); }
    // Takes the superpatch's pool (invalidating this patch's caches when it differs), render settings,
    // duration, frame rate and canvas size.
    void setSuperpatch(const std::shared_ptr<VivuTiledPatch>& superpatch);
    VivuDocumentServices* document() const { return m_document; }
    // Drops the render groups; with a document, every layer gets this patch as owner and is marked for
    // render, and the stack is rewired.
    void setDocument(VivuDocumentServices* document);
    // The document, or the superpatch's.
    VivuDocumentServices* documentServices() const override;

    // --- tiles
    // A tile size with a side not above 0 is a programming error: logged, and the default tile size is
    // answered instead.
    QSizeF tileSize() const;
    // A surface of the tile size from the patch's pool (owned by the pool), or null.
    KMSurfaceRef tileSurfaceFromPool() const;
    // The records of the tiles its nodes remember (see VivuTileMemo): the patch's own, or its
    // superpatch's for a sub-patch, so that an element's comp node can follow the tiles of its sub-patch.
    std::shared_ptr<VivuTileRecords> tileRecords() const;
    void didSetCanvasSize() override;
    // A sub-patch keeps its superpatch's size; asking for another logs a warning.
    void setCanvasSize(const QSizeF& size) override;
    // Also takes the superpatch's values again when its canvas width differs.
    void invalidateCaches() override;

    // --- export name
    // None for none; otherwise spaces become "_" and commas, colons, semicolons, apostrophes, double
    // quotes and backslashes are removed.
    static QString validateExportName(const QString& name);
    QString exportName() const { return m_exportName; }
    void setExportName(const QString& name);

    // --- the stack
    // Element layers start expanded.
    void insertLayer(const VivuLayerPtr& layer, qint64 index) override;
    void removeLayer(const VivuLayerPtr& layer) override;
    void removeAllLayers() override;
    void setExpanded(bool expanded, const VivuLayerPtr& layer);
    bool isLayerExpanded(const VivuLayer* layer) const;
    // The layers not hidden from editing, each expanded element followed by its sub-patch's list.
    QList<VivuLayerPtr> layersIncludingExpandedElementSublayers() const override;
    const QList<QList<VivuLayerPtr>>& layerRenderGroups() const { return m_layerRenderGroups; }
    void setLayerRenderGroups(const QList<QList<VivuLayerPtr>>& groups);
    // VivuPatch's answer, but a layer in a render group composites over the background when the answer
    // lies outside its group.
    VivuLayerPtr layerWithRenderVisibilityBelowLayer(const VivuLayer* layer) const override;
    const QList<VivuNodePtr>& outputFilterNodes() const { return m_outputFilterNodes; }
    // Filters chained, in list order, after the composited stack. A list equal to the current one changes
    // nothing; otherwise the stack is rewired.
    void setOutputFilterNodes(const QList<VivuNodePtr>& nodes);
    void layerCompositingOrderWasModifiedAtIndex(qint64 index) override;
    void reconnectNodesForLayerStack();

    // --- render
    // VivuPatch's, then the tile caches of the patch's own nodes (those without a controlling layer) that
    // draw from its pool are purged, then every element sub-patch cleans up.
    void cleanupAfterEvalRender() override;
    void _cleanupSurfacesUsedByTiles();

    // --- copy and archive
    // VivuPatch's copy, the same superpatch, the export name with "-copy" appended and the copy's nodes of
    // the same names as output filter nodes.
    std::shared_ptr<ZWStreamPatch> deepCopyWithAppliedMappingPtr(TBNNodeMapping* mapping) const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    void takeValuesFromSuperpatch(const VivuTiledPatch& superpatch);
    void applyTileSizeRule();
    // For each layer of a render group, the index of the last group that holds it.
    QHash<const VivuLayer*, qint64> renderGroupIndexes() const;
    void pruneExpandedLayers();

    std::weak_ptr<VivuTiledPatch> m_superpatch;
    std::shared_ptr<VivuTileRecords> m_tileRecords;
    VivuDocumentServices* m_document = nullptr;
    QSizeF m_tileSize = QSizeF(640, 360);
    QHash<const VivuLayer*, std::weak_ptr<VivuLayer>> m_expandedLayers;
    QString m_exportName = QStringLiteral("");
    QList<QList<VivuLayerPtr>> m_layerRenderGroups;
    QList<VivuNodePtr> m_outputFilterNodes;
};

using VivuTiledPatchPtr = std::shared_ptr<VivuTiledPatch>;
