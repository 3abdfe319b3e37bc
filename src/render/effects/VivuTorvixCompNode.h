#pragma once

#include "VivuRememberedTiles.h"
#include "VivuTileStamp.h"
#include "VivuTorvixBaseNode.h"

// A layer's "comp" node: composites the layer's own image (input 0, the foreground) over the image of
// the layers below (input 1, the background, wired by the patch), optionally through a clipping mask
// (input 2, wired by the clip layer above), with a blend tree, an opacity (slider 1 of the tree) and a
// visibility flag.
//
// Ports: inputs "foreground image", "background image", "mask image"; output "composited image".
//
// The blend trees are class-wide templates read once from the resources: "blend-over-normal" (normal;
// the screen and multiply trees are copies of it with item 5 and 6 of its "Blend mode") and
// "blend-clipmask-combine-alpha" (a layer masked by a clip layer). A node renders a deep copy of the tree
// it is given.
//
// Per tile: a hidden, fully transparent (opacity below 0.001) or empty layer answers a copy of the
// background (of the foreground when there is no background); a passthrough node (a clip layer) a copy
// of its foreground; otherwise the tree renders the inputs' textures into a tile surface of the patch's
// pool. A tree that fails to render gives a cleared tile.
//
// The node keeps no tile cache. It remembers its last tile per region together with a stamp of what
// made it (see VivuTileMemo): a request whose stamp matches answers that tile without evaluating the
// inputs, which is why the node evaluates its inputs itself (wantsLazyEvaluationOfInputs).
class VivuTorvixCompNode : public VivuTorvixBaseNode, public VivuTileStamping {
    ZW_OBJECT(VivuTorvixCompNode, VivuTorvixBaseNode)
public:
    // initWithName: — the ports, opacity 1, visible, and the normal blend tree (an empty tree when the
    // template cannot be read).
    explicit VivuTorvixCompNode(const QString& name = QString());
    ~VivuTorvixCompNode() override;
    // Remembered tiles follow what lies below through their stamps.
    bool remembersTilesByStamp() const override { return true; }
    // Key-value properties: "opacity" (animatable), "visible", "ignoreBackgroundInROD".
    static void defineProperties(ZWClassInfo& info);

    // The shared templates, made on first request and kept. None (logged) while a template cannot be
    // read; the next request tries again.
    static VivuEffectTreePtr unmaskedCompTree_normalBlend();
    static VivuEffectTreePtr unmaskedCompTree_screenBlend();
    static VivuEffectTreePtr unmaskedCompTree_multiplyBlend();
    static VivuEffectTreePtr maskedCompTree();

    bool cachesTiles() const override { return false; }

    // Plain accessors: none of them marks the node for render (the layer does).
    bool isVisible() const { return m_visible; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    float opacity() const { return m_opacity; }
    void setOpacity(float opacity) { m_opacity = opacity; }
    bool ignoreBackgroundInROD() const { return m_ignoreBackgroundInROD; }
    void setIgnoreBackgroundInROD(bool flag) { m_ignoreBackgroundInROD = flag; }

    // The foreground's region (or the canvas) clipped to the mask's region (or the canvas), joined with
    // the background's region (or the canvas stretched to the layout extent) unless
    // ignoreBackgroundInROD.
    QRectF regionOfDefinition() const override;

    bool wantsLazyEvaluationOfInputs() const override { return true; }
    bool wantsPreAndPostEvaluation() const override { return true; }
    void willEvaluateWithContext(QVariantMap&) override {}
    void didEvaluateWithContext(QVariantMap&) override {}
    TBNArrayListRef evaluateOutputAtIndex(qint64 index, const QList<TBNArrayListRef>& inputLists,
                                          QVariantMap& context) override;
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;
    // Outside a canvas patch the comp node has no CPU path: logs and answers none. Inside one (the
    // context names "canvasRenderBaseNode") it hands the call to its foreground with its opacity as
    // "opacity" and its blend as "canvasCompositeOp"; nothing is drawn while hidden or below 0.001.
    ZWObjectPtr renderInCairoBitmap(const ZWObjectPtr& destination, const QList<TBNArrayListRef>& inputLists,
                                    QVariantMap& context) override;

    void setRenderTree(const VivuEffectTreePtr& tree) override;
    // A node that leaves its patch gives its remembered tiles back to that patch's pool.
    void setOwner(TBNMutablePatch* owner) override;
    void setNeedsRender() override;
    void invalidateCaches() override;
    // Drops the remembered tiles, then asks the inputs' nodes to release theirs.
    void releaseCachedSurfacesRecursively() override;

    // VivuTileStamping: the node's values and tree, and the stamps of its three inputs.
    std::optional<VivuTileStamp> tileStampForRegion(const QRectF& region, const QVariantMap& context,
                                                    VivuTileStampCache& cache) override;
    // The number of tiles the node remembers (tests).
    qint64 rememberedTileCount() const;

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    QRectF regionOfDefinitionUsingCache(VivuTileStampCache* cache) const override;

private:
    // What a stamp of the node is made of: the node's own values, and the stamps of its three inputs.
    struct StampParts {
        VivuTileStamp own;
        VivuTileStamp inputs[3];
    };
    // How a remembered tile was made, by region: enough to bring it up to date where its inputs changed.
    struct TileMaking {
        StampParts parts;
        quint64 backgroundSerial = 0;  // the remembered background tile it was drawn over, 0 for another
        QRectF foregroundRegion;       // the foreground node's region then
        bool copiedBackground = false; // made as a copy of the background (an empty foreground)
    };
    // The parts, or none when the node cannot tell without rendering (as tileStampForRegion); a hidden,
    // null or context-refused tile has no parts (answers `simple` instead).
    std::optional<StampParts> stampParts(const QRectF& region, const QVariantMap& context, VivuTileStampCache& cache,
                                         std::optional<VivuTileStamp>* simple);
    VivuTileStamp stampFromParts(const StampParts& parts);
    // Brings the remembered tile of `region` up to date in place where the inputs changed, when that
    // gives the pixels a full render would; an invalid QVariant when it cannot.
    QVariant updateRememberedTile(const QRectF& region, const StampParts& parts, const VivuTileStamp& stamp,
                                  QVariantMap& context);
    // Counts the contents the render tree was seen with (GlyvexTree::renderFingerprint): a change made
    // in place to the tree the node hands out counts as a new tree.
    quint64 treeEditSerial();
    // The memo to use for a tile of this owner, or none when tiles cannot be remembered.
    VivuTileMemo* memoForOwner();

    bool m_visible = true;
    bool m_ignoreBackgroundInROD = false;
    float m_opacity = 1.0f;
    VivuRememberedTiles<TileMaking> m_remembered;
    std::vector<quint64> m_treeFingerprint, m_treeFingerprintNow;
    quint64 m_treeEdits = 0;
};

using VivuTorvixCompNodePtr = std::shared_ptr<VivuTorvixCompNode>;
