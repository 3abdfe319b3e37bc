#pragma once

#include "QBTTimelineViewing.h"
#include "VivuNotFound.h"
#include "ZWJSPatchEnvironment.h"
#include "ZWStreamPatch.h"

#include <QList>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QVariantList>
#include <memory>
#include <optional>

class VivuDocumentServices;
class VivuLayer;
class VivuRenderSettings;
class VivuTimelineControlEvent;
using VivuLayerPtr = std::shared_ptr<VivuLayer>;
using VivuTimelineControlEventPtr = std::shared_ptr<VivuTimelineControlEvent>;

// Published bindings of a render patch.
extern const QString kVivuPatchPublishedInput_BackgroundImage;   // "backgroundImage"
extern const QString kVivuPatchPublishedOutput_CompositedLayers; // "compositedLayers"

// Keys of the evaluation context of a render request (values are objects or boxed values).
extern const QString kVivuPatchCtxKey_RequestedTileRegion;       // "requestedTileRegion": QRectF, canvas pixels
extern const QString kVivuPatchCtxKey_SurfaceCleanupStack;       // "surfaceCleanupStack": ZWMutableArray
extern const QString kVivuPatchCtxKey_Canvas2DRenderDestination; // "canvas2DRenderDestination": ZWCairoBitmap
extern const QString kVivuPatchCtxKey_CanvasContainerOffset;     // "canvasContainerOffset": QPointF
extern const QString kVivuPatchCtxKey_IsBelowFold;               // "isBelowFold": bool
extern const QString kVivuPatchCtxKey_MaxYVisibleInLayout;       // "maxYVisibleInLayout": double
extern const QString kVivuPatchCtxKey_OSCDisplayModeForClipsWithVisualTriggers; // "oscDisplayModeForClipsWithVisualTriggers": integer
// Set by a node for the evaluation of one of its inputs: the only part of the requested tile it reads
// (QRectF, canvas pixels). A node that draws only inside its region
// (VivuNode::drawsOnlyInsideRegionOfDefinition) may then leave its tile's pixels outside the part as the
// pool's surface had them; every other node ignores it.
extern const QString kVivuPatchCtxKey_RequestedTilePart; // "requestedTilePart"

// The chain from a patch down to the patch that holds a layer: patch, element layer, sub-patch, element
// layer, … (see VivuPatch::parentsForLayer). Non-owning; valid while the stacks it runs through do not
// change.
using VivuParentChain = QList<ZWObject*>;

// A render patch: a node graph that owns an ordered stack of layers (index 0 is the topmost layer), the
// canvas size in whole pixels, the timeline (duration, frame rate, timeline control events) and the
// flags of automatic keyframing. The layers' render nodes live in the patch's node graph.
//
// Element layers (VivuSubpatchOwner) hold patches of their own; timing, layout and script values set here
// are passed down to them. The patch holds its script environment ("env", "scene", the root script:
// ZWJSPatchEnvironment) and is its host.
//
// After every change of the stack the patch calls its one hook layerCompositingOrderWasModifiedAtIndex.
// The base does nothing there; the tiled patch rewires its compositing.
//
// Patches are always held by shared pointers (make_shared): layers, sub-patches and copies keep weak
// references to them. Main thread only; the patch takes no lock (render callers hold the screen's).
class VivuPatch : public ZWStreamPatch, public ZWJSPatchEnvironmentHost, public QBTTimelineViewing {
    ZW_OBJECT(VivuPatch, ZWStreamPatch)
public:
    // Sides read from archives are kept at most this large (a larger one is clamped, with a log line).
    static constexpr qint64 kMaximumCanvasSide = 100000;

    // initWithSurfacePool:shareJSContainer: — without a pool the patch makes its own.
    explicit VivuPatch(std::shared_ptr<ZWXSurfacePool> surfacePool = nullptr,
                       std::shared_ptr<ZWJSContainer> sharedJSContainer = nullptr);
    ~VivuPatch() override;
    // Key-value properties: "layers" (read-only), "controlEvents", "canvasSize", "durationInFrames",
    // "framesPerSecond", "rootScript", "isAutokeyframingEnabled" and "autokeyframingPropertyMask".
    static void defineProperties(ZWClassInfo& info);

    // The canvas size of a new patch of the class; archives with a side of 0 or less load with it.
    virtual QSizeF defaultCanvasSize() const { return QSizeF(640, 480); }

    // The stream sync mode of a render patch is fixed: the setter logs and changes nothing.
    void setStreamSyncMode(qint64 mode) override;
    // Whether the other object is a stream patch with the same surface pool.
    bool isCompatibleWithPatch(const ZWObject* other) const;

    // --- the layer stack (index 0 = top)
    const QList<VivuLayerPtr>& layers() const { return m_layers; }
    qint64 layerCount() const { return m_layers.size(); }
    // The index of the layer, or VivuNotFound.
    qint64 indexOfLayer(const VivuLayer* layer) const;
    // Replaces the list without touching owners.
    void _setLayers(const QList<VivuLayerPtr>& layers);
    // Makes the patch the owner of every layer.
    void updateOwnedLayers();
    // insertLayer at index 0: the new layer goes on top.
    void addLayer(const VivuLayerPtr& layer);
    // None and a layer already in the stack are ignored; the index is clamped to 0 … count.
    virtual void insertLayer(const VivuLayerPtr& layer, qint64 index);
    virtual void removeLayer(const VivuLayerPtr& layer);
    virtual void removeAllLayers();
    // The list is given bottom first: its last layer ends on top.
    void replaceLayersWith(const QList<VivuLayerPtr>& layers);
    // Moves layers of the stack as a block to `index` of the stack that remains once they are taken out
    // (clamped to it). Layers not in the stack are ignored; an empty list does nothing.
    void moveLayers(const QList<VivuLayerPtr>& layers, qint64 index);
    // The hook after every change of the stack (index of the change, or VivuNotFound).
    virtual void layerCompositingOrderWasModifiedAtIndex(qint64 index);
    // Marks the layer and every layer above it for render.
    void layerCompositingWasModified(const VivuLayer* layer);
    VivuLayerPtr layerBelowLayer(const VivuLayer* layer) const;
    // The first layer below the given one (from the top for none) that is visible in render.
    virtual VivuLayerPtr layerWithRenderVisibilityBelowLayer(const VivuLayer* layer) const;
    QList<VivuLayerPtr> layersVisibleInEditing() const;
    virtual QList<VivuLayerPtr> layersIncludingExpandedElementSublayers() const;
    QList<VivuLayerPtr> layersIncludingSublayersThatOwnNodeOfClass(const ZWClassInfo& nodeClass) const;
    VivuLayerPtr layerOrSublayerWithSceneTag(qint64 tag) const;
    bool containsNodeIncludingElementSublayers(const TBNNode* node) const;
    // The chain from this patch down to the patch that holds the layer; none when it is not found.
    std::optional<VivuParentChain> parentsForLayer(const VivuLayer* layer) const;
    bool layerHasChildLayers(const VivuLayer* layer) const;
    // Sent to every other layer of the stack and into every element's sub-patch.
    void clearReferencesToLayer(const VivuLayer* layer);
    QVariantList captureReferencesToLayer(const VivuLayer* layer) const;
    // Tells the node observers (nodesWereModified with {"layer": layer}).
    void nodeWasModified(const TBNNodePtr& node, VivuLayer* layer);

    // --- canvas and layout
    QSizeF canvasSize() const { return QSizeF(double(m_canvasW), double(m_canvasH)); }
    // Ignored unless both sides are above 0, and when the whole-pixel size does not change.
    virtual void setCanvasSize(const QSizeF& size);
    // Stores the size truncated to whole pixels, invalidates the caches, tells the layers, publishes
    // "documentWidth" and "documentHeight" to env and calls didSetCanvasSize. No range check.
    void _internalSetCanvasSize(const QSizeF& size);
    virtual void didSetCanvasSize() {}
    // The whole canvas while no visible rectangle is set.
    QRectF canvasVisibleRect() const;
    // A rectangle with a negative side stores the zero rectangle.
    void setCanvasVisibleRect(const QRectF& rect);
    // The stored extent when above 0, else the canvas width (horizontal layout) or height.
    double maximumLayoutExtent() const;
    void setMaximumLayoutExtent(double extent);
    bool layoutIsHorizontal() const { return m_layoutIsHorizontal; }
    void setLayoutIsHorizontal(bool horizontal) { m_layoutIsHorizontal = horizontal; }

    // --- caches
    void invalidateLayerCaches();
    virtual void invalidateCaches();

    // --- render
    // Settings the patch's nodes read (GPU memory budget). A patch starts with its own; sub-patches share
    // their superpatch's.
    std::shared_ptr<VivuRenderSettings> renderSettings() const { return m_renderSettings; }
    void setRenderSettings(const std::shared_ptr<VivuRenderSettings>& settings);
    // The document the patch belongs to (through its superpatch for a sub-patch), or none.
    virtual VivuDocumentServices* documentServices() const { return nullptr; }
    // Keeps a pooled tile that no tile cache and no clean-up list will give back; it goes back to the
    // patch's pool in cleanupAfterEvalRender.
    void _keepTileSurfaceUntilRenderCleanup(const QVariant& tile);
    qint64 _pendingTileSurfaceCount() const { return m_pendingTileSurfaces.size(); }
    // The framework's cleanup, then the tiles kept above go back to the pool.
    void cleanupAfterEvalRender() override;

    // --- timeline
    qint64 durationInFrames() const override { return m_durationInFrames; }
    // Ignored below 1 and when unchanged; passed to the element sub-patches.
    void setDurationInFrames(qint64 frames);
    double framesPerSecond() const { return m_fps; }
    // Ignored unless above 0; passed to the element sub-patches and published to env as "fps" and
    // "frameRate".
    void setFramesPerSecond(double fps);
    bool isTimeVariant() const { return !m_isTimeInvariant; }
    void setIsTimeVariant(bool variant);
    bool isAutokeyframingEnabled() const { return m_autokeyframe; }
    void setAutokeyframingEnabled(bool enabled);
    bool isAutoposingEnabled() const { return m_autopose; }
    void setAutoposingEnabled(bool enabled);
    quint64 autokeyframingPropertyMask() const { return m_autokeyframePropMask; }
    void setAutokeyframingPropertyMask(quint64 mask);
    // Copies auto-posing, automatic keyframing and the mask from the patch (none is ignored).
    void propagateFlagsFromPatch(const VivuPatch* patch);
    // The timeline editor's scale of a frame: 1.0 everywhere.
    double widthScaleAtTimelineFrame(qint64) const override { return 1.0; }

    // --- timeline control events (kept in frame order; see controlEventsWereModified)
    const QList<VivuTimelineControlEventPtr>& controlEvents() const { return m_controlEvents; }
    // Replaces the events, then controlEventsWereModified.
    void setControlEvents(const QList<VivuTimelineControlEventPtr>& events);
    // The events of the frame in list order; none (not an empty list) when there is none.
    std::optional<QList<VivuTimelineControlEventPtr>> controlEventsAtFrame(qint64 frame) const;
    // The events of the frame for a timeline view: those of controlEventsAtFrame, or an empty list.
    QList<QBTTimelineControlEventPtr> controlEventsAtTimelineFrame(qint64 frame) const override;
    QList<qint64> frameIndexesWithControlEvents() const; // ascending
    void addControlEvent(const VivuTimelineControlEventPtr& event);
    // The new event takes the old one's place and sort level. An old event not in the list is logged and
    // nothing changes.
    void replaceControlEvent(const VivuTimelineControlEventPtr& oldEvent, const VivuTimelineControlEventPtr& newEvent);
    // Right after `after` when that event has the same frame; otherwise before the first event at or after
    // the event's frame, or at the end of the list (the end of its frame's group) when there is none.
    void moveControlEvent(const VivuTimelineControlEventPtr& event, const VivuTimelineControlEventPtr& after);
    void deleteControlEvent(const VivuTimelineControlEventPtr& event);
    // Regroups the events by frame (ascending, keeping their order within a frame) and numbers each
    // event's sort level by its position among the events of its frame.
    void controlEventsWereModified(const ZWObjectPtr& sender = nullptr);

    // --- frame conversion between this patch and a layer nested in element sub-patches
    // VivuNotFound when an element on the way shows nothing at the frame; the frame unchanged for a layer
    // that is not found. `cachedParents` (may be none) supplies or receives the chain.
    qint64 convertFrameToLayer(qint64 frame, const VivuLayer* layer, std::optional<VivuParentChain>* cachedParents) const;
    // The reverse; VivuNotFound for a layer that is not found.
    qint64 convertFrameFromLayer(qint64 frame, const VivuLayer* layer,
                                 std::optional<VivuParentChain>* cachedParents) const;

    // --- script environment
    ZWJSPatchEnvironment* jsEnvironment() const { return m_jsEnvironment.get(); }
    // The root script ("" when none is set); setting one stores it, runs it on the scene root and passes
    // the scene root's keys down.
    QString rootScript() const;
    void setRootScript(const QString& script);
    ZWJSValuePtr executeScriptOnRoot(const QString& script) { return m_jsEnvironment->executeScriptOnRoot(script); }
    ZWJSValuePtr jsSceneRootObject() const { return m_jsEnvironment->jsSceneRootObject(); }
    // Publishes the timing and canvas values to "env" (the refresh).
    void _updateValuesInJSEnv() { m_jsEnvironment->updateValuesInJSEnv(); }
    // Set on this patch's objects and passed down to the element sub-patches.
    void propagateJSEnvValue(const QVariant& value, const QString& key) { m_jsEnvironment->propagateJSEnvValue(value, key); }
    void propagateJSSceneRootValue(const QVariant& value, const QString& key)
    {
        m_jsEnvironment->propagateJSSceneRootValue(value, key);
    }
    void propagateJSSceneRootKeys() { m_jsEnvironment->propagateJSSceneRootKeys(); }
    // Around the evaluation of an element's sub-patch inside this patch's: scene values the evaluation
    // set come up into this patch and go down to every sub-patch.
    ZWJSSceneSnapshot _willEvalSubpatch(const VivuPatch* subpatch) const;
    void _didEvalSubpatch(const VivuPatch* subpatch, const ZWJSSceneSnapshot& snapshot);
    // The script hooks of the stream patch: a new sandbox makes new "env" and "scene" objects; before a
    // node's script method runs, env's "scene" is this patch's scene root again.
    void _recreateJSSandbox() override;
    void willEnterJSMethodNamed(const QString& methodName, ZWStreamNode* node) override;
    // Runs a function of the node's script (a node that implements ZWNodeScripting): the script is
    // evaluated once per text, with the node's script object (createJSBridgeObject, else a plain
    // object) as `this`; then willEnterJSMethodNamed, and the function of that name on `this` (or
    // declared at the script's top level) is called with the parameters and `this`. An empty script runs
    // nothing. Failures go to the script log (_logJSError: 1 when the script does not compile, 3
    // otherwise); a script that failed to evaluate is not tried again until its text changes.
    bool runMethodNamed(const QString& methodName, ZWStreamNode* node, const QVariantList& parameters,
                        QVariant* result) override;

    // ZWJSPatchEnvironmentHost
    QString jsEnvironmentPatchName() const override { return name(); }
    ZWJSInterpreter* jsEnvironmentInterpreter() const override { return jsInterpreter(); }
    qint64 jsEnvironmentDurationInFrames() const override { return m_durationInFrames; }
    double jsEnvironmentFramesPerSecond() const override { return m_fps; }
    QSizeF jsEnvironmentCanvasSize() const override { return canvasSize(); }
    QList<ZWJSPatchEnvironment*> jsEnvironmentSubpatchEnvironments() const override;
    void jsEnvironmentLogJSError(const QString& error, qint64 type) override { _logJSError(error, type); }

    // --- copy and archive
    // The framework copy of the graph, the timeline, canvas, layout and automatic keyframing values, the
    // layers (deepCopyWithNodeMapping) and copies of the control events.
    std::shared_ptr<ZWStreamPatch> deepCopyWithAppliedMappingPtr(TBNNodeMapping* mapping) const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    // The sub-patches of the element layers, in stack order.
    QList<std::shared_ptr<VivuPatch>> elementSubpatches() const;
    // The default event: type 1, "pause", frame 0.
    static VivuTimelineControlEventPtr makeDefaultControlEvent();
    // For subclasses that set values directly (at creation, from the superpatch): no invalidation and
    // no propagation.
    void _storeCanvasSize(const QSizeF& size)
    {
        m_canvasW = static_cast<qint64>(size.width());
        m_canvasH = static_cast<qint64>(size.height());
    }
    void _storeTiming(qint64 durationInFrames, double fps)
    {
        m_durationInFrames = durationInFrames;
        m_fps = fps;
    }

private:
    void setupFixedRenderState();
    QSizeF boundedCanvasSizeFromArchive(qint64 width, qint64 height) const;
    void decodeLayers(ZWCoder& coder, const QString& key);
    void encodeCanvasSize(ZWCoder& coder, const QString& key) const;
    void decodeCanvasSize(ZWCoder& coder, const QString& key);
    // The root script as stored: none when none is set.
    QString storedRootScript() const;
    std::optional<VivuParentChain> chainForLayer(const VivuLayer* layer, std::optional<VivuParentChain>* cache) const;

    qint64 m_durationInFrames = 100;
    double m_fps = 24;
    bool m_isTimeInvariant = false;
    QList<VivuLayerPtr> m_layers;
    qint64 m_canvasW = 640;
    qint64 m_canvasH = 480;
    QRectF m_visibleRect;
    double m_maxLayoutExtent = 0;
    std::unique_ptr<ZWJSPatchEnvironment> m_jsEnvironment;
    QList<VivuTimelineControlEventPtr> m_controlEvents;
    bool m_autokeyframe = false;
    bool m_autopose = false;
    quint64 m_autokeyframePropMask = 0;
    bool m_layoutIsHorizontal = false;
    std::shared_ptr<VivuRenderSettings> m_renderSettings;
    QVariantList m_pendingTileSurfaces;
};

using VivuPatchPtr = std::shared_ptr<VivuPatch>;
