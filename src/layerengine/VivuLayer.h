#pragma once

#include "KMTypes.h"
#include "TBNOutput.h"
#include "VivuLayerUIControlling.h"
#include "ZWObject.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

class GlyvexTree;
class TBNNode;
class VivuKeyframe;
class VivuLayer;
class VivuLayerAnimator;
class VivuLayerKeyframeEditor;
class VivuLayerOwnedBaseNode;
class VivuNode;
class VivuNodeSet;
class VivuPatch;
class ZWUndoManager;
class ZWFcurve;
class ZWJSValue;
class ZWTagProviding;
using VivuKeyframePtr = std::shared_ptr<VivuKeyframe>;
using VivuLayerOwnedBaseNodePtr = std::shared_ptr<VivuLayerOwnedBaseNode>;
using VivuLayerPtr = std::shared_ptr<VivuLayer>;
using VivuNodePtr = std::shared_ptr<VivuNode>;
using TBNNodeMapping = QHash<const TBNNode*, std::shared_ptr<TBNNode>>;

// Roles under which a layer files its render nodes.
extern const QString kVivuLayerNodeRole_ImageSource;     // "imageSrc": the content source
extern const QString kVivuLayerNodeRole_Filter;          // "filter": the effect filter of a content layer
extern const QString kVivuLayerNodeRole_Transform;       // "trs": VivuLayerTransformNode
extern const QString kVivuLayerNodeRole_TransformParent; // "trsParent": VivuParentTransformOffsetNode
extern const QString kVivuLayerNodeRole_Comp;            // "comp": VivuTorvixCompNode

// The animatable unit of a render patch. A layer owns a short chain of render nodes, each filed under a
// role (source → (filter) → transform → comp), which live in the node graph of the patch that holds the
// layer; the patch wires the layers' output nodes into its compositing stack. The layer also owns its
// keyframes, the expressions of its keyframeable parameters, its event scripts and the flags that decide
// whether it is drawn, whether it masks the layer below (a clip layer), how it blends and what it takes
// from its parent layer.
//
// Layers are always held by shared pointers: make them with create<T>(name) (what the platform's
// initWithName: made) or from an archive. The owner patch, the parent layer and the clipping layer are
// weak references; a patch clears them when a layer goes away (clearReferencesToLayer).
//
// Main thread only.
class VivuLayer : public ZWObject {
    ZW_OBJECT(VivuLayer, ZWObject)
public:
    using NodeMap = QMap<QString, VivuLayerOwnedBaseNodePtr>;

    enum BlendMode : quint64 {
        BlendNormal = 0,
        BlendMultiply = 1,
        BlendScreen = 2,
        BlendCustomTree = 4096,
    };

    // A plain layer, as the decoder starts from (no name, inheritsTransform NO). Use create().
    VivuLayer();
    // Key-value properties: "name", "tag", "ownedNodesDict" (read-only), "keyframes", the flags
    // ("isHidden", "isClipLayer", "isOutsideContentSpan", "inheritsClip", "inheritsTransform",
    // "isHiddenFromEditing", "isLocked"), "blendMode", "customBlendTorvix", "autosizeMode", "eventScripts",
    // "parentLayer", "keyframeExpressions" and "keyframeExpressionContexts".
    static void defineProperties(ZWClassInfo& info);
    ~VivuLayer() override;
    VivuLayer(const VivuLayer&) = delete;
    VivuLayer& operator=(const VivuLayer&) = delete;

    template <class T = VivuLayer> static std::shared_ptr<T> create(const QString& name)
    {
        auto layer = makeShared<T>();
        layer->initWithName(name);
        return layer;
    }

    // Sets the name, makes the empty maps and lists, sets inheritsTransform, then setInitialState.
    virtual void initWithName(const QString& name);
    // Makes the empty F-curve cache; every initialiser ends with it.
    virtual void setInitialState();
    // The layer as a shared pointer (none while no shared pointer holds it).
    VivuLayerPtr selfPointer() const;

    virtual QString displayableTypeString() const { return QStringLiteral("Layer"); }
    QString name() const { return m_name; }
    virtual void setName(const QString& name) { m_name = name; }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    // The layer itself when the tag matches, else none.
    ZWObjectPtr objectWithSceneTag(qint64 tag) const;
    // "<%@: %p, tag %ld -- '%@', nodes: %@>" with the node map as "{ 'role': 0x…, … }".
    QString description() const override;

    // --- owner and node graph
    VivuPatch* owner() const { return m_owner; }
    // Stores the owner (telling ownerDidChangeTo when it changes), cleans up idle extra nodes and moves
    // the nodes into the owner's graph. Subclasses call this first and then build their nodes.
    virtual void setOwner(VivuPatch* owner);
    virtual void ownerDidChangeTo(VivuPatch* newOwner, VivuPatch* oldOwner) {}
    // For the patch: its layers lose their owner when it is destroyed.
    void _ownerIsGoingAway() { m_owner = nullptr; }

    VivuLayerOwnedBaseNodePtr ownedNodeForRole(const QString& role) const { return m_ownedNodes.value(role); }
    VivuLayerOwnedBaseNodePtr sourceNode() const { return ownedNodeForRole(kVivuLayerNodeRole_ImageSource); }
    VivuLayerOwnedBaseNodePtr transformNode() const { return ownedNodeForRole(kVivuLayerNodeRole_Transform); }
    // The node that feeds the patch: comp, else trs, else imageSrc.
    virtual VivuLayerOwnedBaseNodePtr outputNode() const;
    QList<VivuLayerOwnedBaseNodePtr> ownedNodes() const { return m_ownedNodes.values(); }
    const NodeMap& ownedNodesDict() const { return m_ownedNodes; }
    // The roles that survive clean-up.
    virtual QStringList persistentlyOwnedNodeKeys() const;
    void updateOwnedNodesWithNewOwner(VivuPatch* owner);
    void _cleanupUnusedNodes();
    // Replaces the node map; every node of the new map gets tag 0 first.
    void _setOwnedNodesDict(const NodeMap& nodes);
    // Files one node under a role (none removes the role); for the subclasses that make nodes.
    void _setOwnedNode(const VivuLayerOwnedBaseNodePtr& node, const QString& role);
    // Makes the "trs" and "trsParent" nodes when missing and connects the transform node's input to
    // `output`; nothing without an owner.
    void createTransformNodeAndConnectToOutput(const TBNOutputPtr& output);
    // Makes the "comp" node when missing and connects it (_connectCompNode); nothing without an owner.
    void createCompNodeIfNeededAndConnect();
    // The "filter" node, or none.
    VivuNodePtr filterNode() const;
    // Makes the filter node when missing, adds it to the owner's graph, connects its input to `output`
    // when one is given and makes the layer its controlling layer. Nothing without an owner.
    void createTorvixFilterNodeAndConnectToOutput(const TBNOutputPtr& output);
    // Connects the comp node's main input to the "trs" node's output, or the "imageSrc" node's.
    virtual void _connectCompNode();
    virtual void setLayerCompNeedsRender();
    virtual void ownedNodeWasModified(const std::shared_ptr<TBNNode>& node);
    virtual void invalidateCaches() {}
    // Sent by the owner patch after its canvas size changed.
    virtual void patchCanvasSizeDidChange() {}

    // --- scene tags
    // Takes a tag from the provider when the layer has none, then tags its nodes.
    virtual void acquireSceneTagsWithTagProvider(ZWTagProviding* provider);
    // Every owned node with tag 0 gets a random tag from 1 to 2147482647, drawn from the generator of the
    // document (the provider when it is one, else the owner patch's document), or from the process
    // generator when there is no document.
    void assignRandomTagsToNodes(ZWTagProviding* provider = nullptr);
    virtual void releaseSceneTagsWithTagProvider(ZWTagProviding* provider);

    // --- flags
    virtual bool isHidden() const { return m_isHidden; }
    // An unchanged value does nothing; otherwise invalidates the caches and shows or hides the comp node.
    void setHidden(bool hidden);
    void setIsHidden(bool hidden) { setHidden(hidden); }
    bool isLocked() const { return m_isLocked; }
    void setLocked(bool locked) { m_isLocked = locked; }
    virtual bool isHiddenFromEditing() const { return m_isHiddenFromEditing; }
    void setHiddenFromEditing(bool hidden) { m_isHiddenFromEditing = hidden; }
    bool isOutsideContentSpan() const { return m_isOutsideContentSpan; }
    void setOutsideContentSpan(bool outside) { m_isOutsideContentSpan = outside; }
    bool inheritsClip() const { return m_inheritsClip; }
    void setInheritsClip(bool inherits) { m_inheritsClip = inherits; }
    bool inheritsTransform() const { return m_inheritsTransform; }
    void setInheritsTransform(bool inherits) { m_inheritsTransform = inherits; }
    quint64 autosizeMode() const { return m_autosizeMode; }
    void setAutosizeMode(quint64 mode) { m_autosizeMode = mode; }
    // Neither hidden nor a clip layer.
    virtual bool isVisibleInRender() const;
    virtual bool isVisibleInRenderWithinFrameRange(qint64 first, qint64 last) const { return isVisibleInRender(); }
    // Not masked by a clip layer and not a clip layer itself.
    bool appliesBlendingInRender() const;

    // --- clip layers and blending
    bool isClipLayer() const { return m_isClip; }
    void setIsClipLayer(bool isClip);
    VivuLayerPtr clippingLayer() const { return m_clippingLayer.lock(); }
    void _setClippingLayer(const VivuLayerPtr& clipLayer);
    void _updateClipAboveLayer(const VivuLayerPtr& lowerLayer);
    // Sent by the owner after re-stacking, with the layer directly below and the output it was wired to.
    virtual void wasPlacedAboveLayer(const VivuLayerPtr& lowerLayer, const TBNOutputPtr& nodeOutput);
    quint64 blendMode() const { return m_blendMode; }
    void setBlendMode(quint64 mode);
    std::shared_ptr<GlyvexTree> customBlendTorvix() const { return m_customBlendTorvix; }
    // Keeps a copy of the tree.
    void setCustomBlendTorvix(const std::shared_ptr<GlyvexTree>& tree);
    void _applyBlendingToTorvixCompNode();

    // --- parent layer
    VivuLayerPtr parentLayer() const { return m_parentLayer.lock(); }
    void setParentLayer(const VivuLayerPtr& parent) { m_parentLayer = parent; }
    // None without a parent; the identity when the layer does not inherit its transform; else a copy of
    // the parent's transform node's transform. The caller owns the result.
    KMTransform3DRef createTransform3DFromParent() const;
    // {"layer", "value", "property": "parentLayer"} when the given layer is this layer's parent.
    virtual QVariantList captureReferencesToLayer(const VivuLayer* layer) const;
    virtual void clearReferencesToLayer(const VivuLayer* layer);

    // --- scripts and expressions (stored; evaluating them belongs to the animation)
    QString expressionForKeyframeableParameterNamed(const QString& parameter) const;
    // Stored trimmed of white space and line ends; none removes it.
    void setExpression(const QString& expression, const QString& parameter);
    QVariantMap expressionContextForKeyframeableParameterNamed(const QString& parameter) const;
    // A map value is stored as a copy; anything else removes the entry.
    void setExpressionContext(const QVariant& context, const QString& parameter);
    QStringList parametersWithExpressions() const { return m_kfExpressions.keys(); }
    QString scriptForEventNamed(const QString& event) const { return m_eventScripts.value(event); }
    // None removes the script.
    void setScript(const QString& script, const QString& event);
    const QMap<QString, QString>& eventScripts() const { return m_eventScripts; }
    void setEventScripts(const QMap<QString, QString>& scripts) { m_eventScripts = scripts; }
    // Every expression and every context, by parameter; setting them replaces all (trimmed, as
    // setExpression stores them).
    const QMap<QString, QString>& keyframeExpressions() const { return m_kfExpressions; }
    void setKeyframeExpressions(const QMap<QString, QString>& expressions);
    const QMap<QString, QVariantMap>& keyframeExpressionContexts() const { return m_kfExpressionContexts; }
    void setKeyframeExpressionContexts(const QMap<QString, QVariantMap>& contexts);
    virtual QStringList scriptableEventNames() const { return {}; }
    virtual bool hasScript() const { return false; }
    virtual qint64 layerScriptLanguage() const { return 0; }
    virtual QString layerScript() const { return QString(); }
    virtual void setLayerScript(const QString& script) {}
    // Compiled expression functions, by expression text (filled by the animation; a null entry marks an
    // expression that does not compile).
    QHash<QString, std::shared_ptr<ZWJSValue>>& _cachedExpressionFuncs() { return m_cachedExpressionFuncs; }

    // --- keyframes and animation
    // Evaluation is VivuLayerAnimator's and editing VivuLayerKeyframeEditor's; both are views of the
    // layer that keep nothing themselves. The operations below are the layer's own (subclasses override
    // the virtual ones) and answer what the animator or the editor does.
    VivuLayerAnimator animator();
    VivuLayerKeyframeEditor keyframeEditor();

    const QList<VivuKeyframePtr>& keyframes() const { return m_keyframes; }
    void _setKeyframes(const QList<VivuKeyframePtr>& keyframes) { m_keyframes = keyframes; }
    QList<VivuKeyframePtr>& _mutableKeyframes() { return m_keyframes; }
    QMap<QString, std::shared_ptr<ZWFcurve>>& _cachedParamFcurves() { return m_cachedParamFcurves; }
    double _cachedParamFPS() const { return m_cachedParamFPS; }
    void _setCachedParamFPS(double fps) { m_cachedParamFPS = fps; }

    // The parameters the layer animates, and the node that carries each.
    virtual QStringList allKeyframeableProperties() const;
    virtual VivuNodePtr nodeForKeyframeableParameterNamed(const QString& parameter) const;
    bool hasKeyframeAnimation() const;
    bool hasExpressionAnimation() const;
    // Keyframes or expressions (content layers add their poses).
    virtual bool hasAnimation() const;
    // The timeline cell kind at the frame (VivuTimelineCellKind).
    virtual quint64 contentTypeAtFrame(qint64 frame) const;
    // The keyframe exactly at the frame, or none.
    VivuKeyframePtr keyframeAtFrame(qint64 frame) const;
    std::shared_ptr<ZWFcurve> fcurveForParameterNamed(const QString& parameter, double frameRate);
    // Applies the animation at the frame (in the layer's frames) and adds every node whose value or
    // visibility changed to the set.
    virtual void applyValuesAtFrameIndex(qint64 frame, VivuNodeSet& modifiedNodes);
    // The hook after a frame was applied, with the same set.
    virtual void _didApplyValuesAtFrameIndex(qint64 frame, VivuNodeSet& modifiedNodes) {}
    virtual bool _shouldHideLayerInCompBecauseOfEmptyKeyframe(const VivuKeyframePtr& keyframe) const { return true; }
    // The area the layer covers over `length` frames from `first`.
    virtual QRectF regionOfDefinitionOverFrameRange(qint64 first, qint64 length);

    void addKeyframe(const VivuKeyframePtr& keyframe);
    bool deleteKeyframeAtFrame(qint64 frame);
    virtual void rippleKeyframesAtFrame(qint64 frame, qint64 offset);
    void setFcurve(const std::shared_ptr<ZWFcurve>& curve, const QString& parameter, double frameRate);
    void nodeWasEdited(const VivuNodePtr& node, qint64 frame, const QVariantMap& info, ZWUndoManager* undoManager,
                       bool* didModifyTime);
    void keyAllPropertiesAtFrameIndex(qint64 frame, ZWUndoManager* undoManager, bool* didModifyTime);
    virtual void keyframesWereModifiedAroundVisibleFrameIndex(qint64 frame);
    void invalidateKeyframeCaches();

    // --- geometry and hit testing
    virtual QPointF defaultAnchorPointFromContentSize(const QSizeF& size) const;
    // The first layer of layersIntersectingCanvasRect for a rectangle of the threshold size (each side at
    // least 0.01) centred on the position, or none.
    virtual VivuLayerPtr layerAtCanvasPosition(const QPointF& position, const QSizeF& thresholdRegion);
    virtual QList<VivuLayerPtr> layersIntersectingCanvasRect(const QRectF& rect) { return {}; }

    // --- editing controller
    // The class name of the layer's on-screen editing controller, or none.
    virtual QString layerUIControllerClassName() const { return QString(); }
    // Made on first use (through the installed factory) and kept; none when the layer names no class or
    // no factory is installed.
    std::shared_ptr<VivuLayerUIControlling> layerUIController();
    static void setLayerUIControllerFactory(VivuLayerUIControllerFactory factory);

    // --- audio
    virtual bool supportsAudio() const { return false; }
    virtual bool hasAudio() const { return false; }
    // The sound the layer plays from the patch time (seconds) on: a list of descriptions ("path" of a WAV
    // file, "totalDuration", "playbackDuration" and "startTimeOffset", in seconds), empty when it plays
    // none.
    virtual QVariantList describeAudioStartingAtPatchTime(double seconds) { return {}; }

    // --- copying and archiving
    // A new layer of the same class and name with copies of the nodes (tag 0), keyframes and properties;
    // no owner, tag 0.
    ZWObjectPtr copyObject() const override;
    // A new layer whose nodes are the copies the mapping gives for this layer's nodes.
    virtual VivuLayerPtr deepCopyWithNodeMapping(const TBNNodeMapping& mapping) const;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    VivuLayerPtr newLayerOfSameClass() const;
    void decodeOwnedNodes(ZWCoder& coder, const QString& key);

    QString m_name;
    VivuPatch* m_owner = nullptr;
    qint64 m_tag = 0;
    NodeMap m_ownedNodes;
    QList<VivuKeyframePtr> m_keyframes;
    QMap<QString, QString> m_kfExpressions;
    QMap<QString, QVariantMap> m_kfExpressionContexts;
    QHash<QString, std::shared_ptr<ZWJSValue>> m_cachedExpressionFuncs;
    std::shared_ptr<VivuLayerUIControlling> m_layerUICtrl;
    bool m_isHidden = false;
    bool m_isClip = false;
    bool m_isOutsideContentSpan = false;
    bool m_inheritsClip = false;
    bool m_inheritsTransform = false;
    bool m_isHiddenFromEditing = false;
    bool m_isLocked = false;
    quint64 m_blendMode = BlendNormal;
    std::shared_ptr<GlyvexTree> m_customBlendTorvix;
    std::weak_ptr<VivuLayer> m_clippingLayer;
    std::weak_ptr<VivuLayer> m_parentLayer;
    quint64 m_autosizeMode = 0;
    QMap<QString, QString> m_eventScripts;
    QMap<QString, std::shared_ptr<ZWFcurve>> m_cachedParamFcurves;
    double m_cachedParamFPS = 0;
};
