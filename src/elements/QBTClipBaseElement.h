#pragma once

#include "KMTypes.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutInputs.h"
#include "QBTLayoutRule.h"
#include "QBTMobileScreenFormat.h"
#include "QBTScreenFormatPropertyOverride.h"
#include "VivuClipElementTraits.h"
#include "VivuElement.h"
#include "ZWCoder.h"
#include "ZWColor.h"
#include "ZWNotificationToken.h"

#include <QImage>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <memory_resource>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#define PLINTH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLINTH_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef PLINTH_ADDRESS_SANITIZER
#define PLINTH_ADDRESS_SANITIZER 0
#endif

class QBTAppPatchTraits;
class QBTAppRootNodeTraits;
class QBTClipContainerTraits;
class QBTCustomInteractEventAction;
class QBTFragment;
class QBTFragmentTraits;
class QBTLocalizationSheetTraits;
class QBTTextStyleDescriptor;
class VivuTiledPatch;
class ZWKMPixelBuffer;
class ZWNotification;

// Colour roles of the app-wide colours.
enum QBTClipColorType : qint64 {
    QBTClipColorTypeBaseText = 0,
    QBTClipColorTypeHighlight = 1,
    QBTClipColorTypePrimary = 2,
    QBTClipColorTypeSecondaryText = 3,
};

// App-wide text styles; every value other than these two is the body style.
enum QBTClipTextStyle : qint64 {
    QBTClipTextStyleBody = 0,
    QBTClipTextStyleHeadline = 1,
    QBTClipTextStyleAction = 2,
};

// The base of every element a designer places on a screen (an element is also called a clip: class
// names, archive keys and log lines use the word). An element is a layer of its screen's patch and owns
// a sub-patch for its content (VivuElement); on top of that it carries what the screen, the layout
// engine and the exporters read: layout rules and flow flags with per-format overrides, touch and
// triggered interaction sequences, data linkage, a localization key and output filters (blur,
// background shape, shadow). Its export code is its writer's (QBTClipBaseElementExport, in
// src/codegen/elements).
//
// Ownership. The element owns its rules, its two sequence collections (and so their descriptors), the
// three overrides, its owned-layer map, its web data-link list and a pending background node. Its
// container and its owner patch are back references (a weak pointer and a raw pointer), so a container
// that holds its elements strongly forms no cycle with them.
//
// Joining a patch (setOwner): the sub-patch is made the first time the element gets an owner (a tiled
// patch inside the owner, 50 frames) and then moves with later owners; the element's comp node
// ("imageSrc") is made once and renders the element. While it has an owner the element observes the
// project's change notification and, when it supports localization, renames of localization keys.
//
// Element kinds override the virtual operations below; the base answers are what a kind inherits.
// Neighbours not built here are reached through small interfaces: the container
// (QBTClipContainerTraits), its screen (QBTFragmentTraits), the project graph (QBTAppPatchTraits), its
// root node (QBTAppRootNodeTraits) and the localization sheet (QBTLocalizationSheetTraits).
//
// Main thread only.
class QBTClipBaseElement : public VivuElement, public VivuClipElementTraits {
    ZW_OBJECT(QBTClipBaseElement, VivuElement)
public:
    using TouchSequenceMap = QMap<qint64, QBTInteractEventSequencePtr>;
    using OwnedLayerMap = QMap<QString, VivuLayerPtr>;

    // Roles and names inside the sub-patch.
    static const QString kRootNullLayerRole;    // "rootNull"
    static const QString kShadowFilterNodeName; // "_shadow"
    static const QString kBlurFilterNodeName;   // "_blur"
    static const QString kBackgroundFilterNodeName; // "_background"

    // An element with the creation defaults, as the decoder starts from too: duration 1, no rules or
    // sequences, empty web data-link list and owned-layer map, and the three overrides. Make new ones
    // with VivuLayer::create<T>(name).
    QBTClipBaseElement();
    ~QBTClipBaseElement() override;
    // Elements are allocated from a pool of their own, so that the elements of a screen, made one after
    // another, lie close together instead of between their many smaller parts: a pass over the elements
    // of a large screen then reads a fraction of the memory pages. Sanitizer builds allocate them
    // plainly, so that the sanitizer sees each one.
    template <class T> static std::shared_ptr<T> allocateShared()
    {
#if PLINTH_ADDRESS_SANITIZER
        return std::make_shared<T>();
#else
        return std::allocate_shared<T>(std::pmr::polymorphic_allocator<T>(&elementPool()));
#endif
    }
    static std::pmr::memory_resource& elementPool();
    static void defineProperties(ZWClassInfo& info);

    // --- identity, creation, copy and archive
    QString displayableTypeString() const override { return QStringLiteral("Clip"); }
    // The element base's initialisation; the element's own defaults are the constructor's.
    void initWithName(const QString& name) override;
    // The element base's copy (same class and name, deep-copied nodes and sub-patch), then the element's
    // values; the copy has scene tag 0 everywhere and no localization key or owned layers.
    ZWObjectPtr copyObject() const override;
    VivuLayerPtr deepCopyWithNodeMapping(const TBNNodeMapping& mapping) const override;
    // The bases' keys inside the file context "clip<tag>" (project archivers only), then the element's.
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // --- what the editor offers
    virtual bool allowsContentEditing() const { return true; }
    virtual bool isNonVisualElement() const { return false; }
    virtual QString displayOverrideLabel() const { return QString(); }

    // --- joining a patch
    // See the class comment; the layer machinery calls it with the screen's patch or none.
    void setOwner(VivuPatch* owner) override;
    // The project graph changed: a localizable element whose screen's graph posted it about the
    // localization sheet takes its text from the sheet again, and empties its key when the sheet has no
    // row for it.
    //
    // Only elements answering observesEveryProjectChange() hear every notification of the project
    // graph; a localizable element otherwise hears those about its graph's sheet that concern its key
    // (QBTLocalizableElementRegistry), and any other element none.
    virtual void appPatchWasModified(const ZWNotification& notification);
    // Whether the element reacts to more project changes than its localization; a class that extends
    // appPatchWasModified() answers true.
    virtual bool observesEveryProjectChange() const { return false; }
    // A localization key was renamed: an element keyed "oldKey" takes "newKey".
    virtual void localizationKeyDidChange(const ZWNotification& notification);
    // Called once per sub-patch, right after the element made it.
    virtual void didCreateSubpatch() {}
    // Element kinds find or make their owned layers here (on every join with a non-empty sub-patch and
    // when content editing ends).
    virtual void setupOwnedLayersIfNeeded() {}

    // --- visibility
    // The layer base's answer, and never while the screen's layout hides the element.
    bool isVisibleInRender() const override;
    virtual bool wantsLayoutAfterResize() const { return false; }

    // --- output filters
    virtual bool supportsShadowFilter() const { return false; }
    virtual bool supportsBlurFilter() const { return false; }
    virtual bool supportsBackgroundShape() const { return false; }
    bool shadowFilterEnabled() const { return m_shadowFilterEnabled; }
    bool blurFilterEnabled() const { return m_blurFilterEnabled; }
    bool backgroundShapeEnabled() const { return m_backgroundShapeEnabled; }
    // Each stores the flag and places the filters again.
    void setShadowFilterEnabled(bool enabled);
    void setBlurFilterEnabled(bool enabled);
    void setBackgroundShapeEnabled(bool enabled);
    // The sub-patch's node of that name, or none.
    VivuNodePtr shadowFilterNode() const;
    VivuNodePtr blurFilterNode() const;
    VivuNodePtr backgroundShapeNode() const;
    // Without a sub-patch nothing happens. Otherwise the sub-patch's output filters become, in this
    // order, the blur, the background shape and the shadow of the flags that are set, each node made
    // once per sub-patch (the background from the pending node when there is one) and kept while its
    // flag is off.
    virtual void placeOutputFilterNodesInSubpatch();
    // The class names the filter nodes are made from (through the class registry).
    static const QString kShadowFilterNodeClassName;     // "QBTShadowFilterNode"
    static const QString kBlurFilterNodeClassName;       // "QBTBlurFilterNode"
    static const QString kBackgroundFilterNodeClassName; // "QBTBackgroundShapeFilterNode"

    // --- content size and layout
    virtual QRectF intrinsicContentRect() const { return QRectF(); }
    virtual bool maintainsIntrinsicContentAspectByResizingInLayoutDirection() const { return false; }
    // The intrinsic content size (the content bounds when it has no area) in the format's points, stored
    // in the size override when that holds a size for the format, else as the content size.
    virtual QSizeF recalcContentSizeInPointsFromIntrinsicWithMobileScreenFormat(QBTMobileScreenFormat format);
    virtual void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format);
    virtual void applyLayoutFrame(const QRectF& frame);
    virtual bool askUserAboutAlignmentsThatWouldStretchLayout() const { return false; }
    QRectF layoutFrame() const { return m_layoutFrame; }
    QSizeF sizeAfterLayout() const { return m_layoutFrame.size(); }

    // --- data
    virtual bool isDataCollectionSource() const { return false; }
    virtual QString dataCollectionTypeId() const { return QString(); }
    virtual bool canProvideContentAtRuntime() const { return false; }
    virtual QList<std::shared_ptr<QBTCustomInteractEventAction>> publishedCustomInteractEventActions() const
    {
        return {};
    }
    virtual bool canTakeValuesFromDataSheet() const { return false; }
    virtual bool takeContentsFromDataLinkageValue(const QVariant& value, const QString& typeId) { return false; }
    virtual bool supportsLocalization() const { return false; }
    // The types of the inspector fields of data-link value keys (the base knows none) and the type for
    // one key, "textinput" when the table has none.
    virtual QVariantMap knownInspectorUITypesByDataLinkValueKey() const;
    QString inspectorUITypeForDataLinkValueKey(const QString& key) const;

    // --- focus editing and track display
    // Entering: the sub-patch's output filters are taken off. Leaving: the owned layers are looked up
    // again and the filters placed again.
    virtual void clipWillEnterFocus();
    virtual void clipWillExitFocus();
    virtual std::shared_ptr<VivuPatch> patchForFocusEditing() const { return subpatch(); }
    virtual QImage iconForTrackDisplay() const { return QImage(); }
    virtual QImage thumbnailImage() const { return QImage(); }

    // --- touch interactions
    virtual bool hasDefaultTouchInteractions() const { return false; }
    // The labels the interaction inspector shows for the element-specific touch kind; none in the base.
    virtual QStringList elementSpecificInteractionUILabels() const { return {}; }
    // Tap when the element has default touch interactions, else nothing.
    virtual quint64 supportedInteractionsMask() const;

    // --- pictures of the element for export (elements exported as images)
    // The region (in the sub-patch's pixels) of the sub-patch rendered over a transparent background, or
    // none; see QBTCreatePixelBufferFromSubpatchWithRegion.
    std::shared_ptr<ZWKMPixelBuffer> _createPixelBufferFromSubpatchWithRegion(const QRectF& region) const;
    // A picture of the region for the export: inside the thread's surface access the sub-patch's caches are
    // dropped, the region rendered and the sub-patch's render tiles released. When the access is refused
    // nothing is rendered, "** <caller>: unable to lock km context for render" is logged, `accessRefused`
    // (when given) is set and none answered.
    std::shared_ptr<ZWKMPixelBuffer> _renderSubpatchRegionForExport(const QRectF& region, const QString& caller,
                                                                    bool* accessRefused) const;
    // The part of `source` that the layout frame covers; see QBTCreateCroppedPixbuf.
    static std::shared_ptr<ZWKMPixelBuffer> _createCroppedPixbufFrom(KMPixelBufferRef source, const QRectF& layoutFrame,
                                                                     const QPointF& regionOrigin, bool layoutIsHoriz);

    // --- size, layout flag and editing controller
    QSizeF contentSizeInPoints() const { return m_contentSizeInPoints; }
    virtual void setContentSizeInPoints(const QSizeF& size) { changeLayoutInput(m_contentSizeInPoints, size); }
    bool needsLayout() const { return m_needsLayout; }
    virtual void setNeedsLayout(bool needsLayout) { m_needsLayout = needsLayout; }
    QString layerUIControllerClassName() const override { return QStringLiteral("QBTLayerUIController_Clip"); }

    // --- layer engine operations
    bool isTimeVariant() const override { return true; }
    double timelineWidthScale() const { return 1.0; }
    // The layer base's rename, then the sub-patch ("subpatch of clip %@") and the comp node ("element
    // comp (%@)").
    void setName(const QString& name) override;
    // The layer base's tags; then an element without a localization key on a screen gets the default
    // key "gorvane_<screen>_<element>_<tag>", and a localizable element's text goes into the
    // localization sheet when the sheet has no row for it yet.
    void acquireSceneTagsWithTagProvider(ZWTagProviding* provider) override;
    // Tells the owner patch that the element's composite changed.
    void sublayersWereUpdated() override;
    void nodesWereModified(const QList<std::shared_ptr<TBNNode>>& nodes, TBNMutablePatch* patch,
                           const QVariantMap& contextInfo) override;
    // Also while the container is hidden by the user or exports as invisible.
    bool isHiddenFromEditing() const override;
    // The element when its layout frame, grown by a pixel on every side, meets the rectangle; nothing
    // while it is outside its content span.
    QList<VivuLayerPtr> layersIntersectingCanvasRect(const QRectF& rect) override;
    // Into the patch for focus editing (logged and ignored without one); layers added get the root
    // null layer as parent.
    void addContentLayers(const QList<ZWObjectPtr>& layers, qint64 index) override;
    void deleteContentLayer(const VivuLayerPtr& layer) override;
    void _willAddContentLayer(const VivuLayerPtr& layer) override;

    // --- the element's properties
    qint64 durationInClipPoints() const { return m_durationInClipPoints; }
    // Below 1 is logged and ignored; a change is told to the container.
    void setDurationInClipPoints(qint64 duration);
    quint64 enabledInteractions() const { return m_enabledInteractions; }
    void setEnabledInteractions(quint64 interactions) { m_enabledInteractions = interactions; }
    bool contributesToLayoutFlow() const { return m_contributesToLayoutFlow; }
    void setContributesToLayoutFlow(bool value) { changeLayoutInput(m_contributesToLayoutFlow, value); }
    bool followsLayoutFlow() const { return m_followsLayoutFlow; }
    void setFollowsLayoutFlow(bool value) { changeLayoutInput(m_followsLayoutFlow, value); }
    QBTScreenFormatPropertyOverridePtr contentSizeInPointsOverride() const { return m_contentSizeInPointsOverride; }
    void setContentSizeInPointsOverride(const QBTScreenFormatPropertyOverridePtr& value);
    QBTScreenFormatPropertyOverridePtr contributesToLayoutFlowOverride() const
    {
        return m_contributesToLayoutFlowOverride;
    }
    void setContributesToLayoutFlowOverride(const QBTScreenFormatPropertyOverridePtr& value);
    QBTScreenFormatPropertyOverridePtr followsLayoutFlowOverride() const { return m_followsLayoutFlowOverride; }
    void setFollowsLayoutFlowOverride(const QBTScreenFormatPropertyOverridePtr& value);
    // The container (a back reference), or none.
    ZWObjectPtr clipContainer() const { return m_clipContainer.lock(); }
    // Clearing it also drops the element's render caches.
    void setClipContainer(const ZWObjectPtr& container);
    bool centerContentOnLeftEdge() const { return m_centerContentOnLeftEdge; }
    void setCenterContentOnLeftEdge(bool value) { changeLayoutInput(m_centerContentOnLeftEdge, value); }
    QVariantList webDataLinkDescriptors() const { return m_webDataLinkDescriptors; }
    // The element itself is left out (logged).
    void setWebDataLinkDescriptors(const QVariantList& descriptors);
    QString contentsDataLinkagePath() const { return m_contentsDataLinkagePath; }
    void setContentsDataLinkagePath(const QString& path) { m_contentsDataLinkagePath = path; }
    bool contentsDataLinkageSavesImmediatelyOnEdit() const { return m_contentsDataLinkageSavesImmediatelyOnEdit; }
    void setContentsDataLinkageSavesImmediatelyOnEdit(bool value)
    {
        m_contentsDataLinkageSavesImmediatelyOnEdit = value;
    }
    QString localizationKey() const { return m_localizationKey; }
    void setLocalizationKey(const QString& key);
    // What follows every edit of the element's text: a localizable element's texts go into its row of
    // the project's localization sheet (the language being edited), and the project graph posts that the
    // sheet changed ({"modifiedNode": the sheet, "modifiedOutsideEditor": true}), which is what the
    // exported app reads its texts from. Nothing happens without a sheet.
    void saveTextsToLocalizationSheet();

    // --- layout rules
    const QList<QBTLayoutRulePtr>& layoutRules() const { return m_layoutRules; }
    void setLayoutRules(const QList<QBTLayoutRulePtr>& rules);
    // Appends unless none or already listed (the same object).
    void addLayoutRule(const QBTLayoutRulePtr& rule);
    void removeLayoutRule(const QBTLayoutRulePtr& rule);
    // The rule added last for the edge, or none.
    QBTLayoutRulePtr priorityRuleForEdge(quint64 edge) const;
    // Top, then left, each pinned to the screen's edge.
    void setDefaultLayoutRules();
    // VivuClipElementTraits: followsLayoutFlow.
    bool canOverflowScreenInLayout() const override { return m_followsLayoutFlow; }

    // --- interactions and triggers
    // None removes the kind's sequence.
    void setInteractEvents(const QBTInteractEventSequencePtr& sequence, qint64 touchInteraction);
    QBTInteractEventSequencePtr interactEventsForTouchInteraction(qint64 touchInteraction) const;
    const TouchSequenceMap& touchInteractionEventSequences() const { return m_touchSequences; }
    void setTouchInteractionEventSequences(const TouchSequenceMap& sequences) { m_touchSequences = sequences; }
    // The same as a dictionary with integer keys, for key-value coding and the archive; entries that are
    // not sequences are dropped with a log line.
    ZWIntKeyedMap touchInteractionEventSequencesByKind() const;
    void setTouchInteractionEventSequencesByKind(const ZWIntKeyedMap& sequences);
    QList<QBTInteractEventSequencePtr> allTouchInteractionEventSequences() const { return m_touchSequences.values(); }
    // Appends unless none or already listed.
    void addTriggeredInteractEvents(const QBTInteractEventSequencePtr& sequence);
    void removeTriggeredInteractEvents(const QBTInteractEventSequencePtr& sequence);
    const QList<QBTInteractEventSequencePtr>& allTriggeredEventSequences() const { return m_triggeredSequences; }
    void setTriggeredEventSequences(const QList<QBTInteractEventSequencePtr>& sequences)
    {
        m_triggeredSequences = sequences;
    }
    // The triggered sequences, in order, whose last step has a trigger of the type.
    QList<QBTInteractEventSequencePtr> triggeredInteractEventSequencesForType(quint64 triggerType) const;
    // VivuClipElementTraits: any triggered sequence.
    bool hasVisualTriggers() const override { return !m_triggeredSequences.isEmpty(); }
    // Touch steps that go to the node go nowhere instead (triggered sequences are left alone).
    void clearReferencesToProjectNode(const ZWObjectPtr& node);
    // Called when elements are pasted into another screen; references outside it are kept.
    virtual void resetReferencesOutsideContainingFragment(const ZWObjectPtr& fragment) {}

    // --- owned layers
    const OwnedLayerMap& ownedLayers() const { return m_ownedLayers; }
    // The element itself is left out (logged).
    void setOwnedLayers(const OwnedLayerMap& layers);
    VivuLayerPtr ownedLayerForRole(const QString& role) const { return m_ownedLayers.value(role); }
    void setOwnedLayer(const VivuLayerPtr& layer, const QString& role);
    VivuLayerPtr rootNullLayer() const { return ownedLayerForRole(kRootNullLayerRole); }

    // --- app colours and text styles
    // The screen's override root node, else the root node of the screen's project graph; none for an
    // element outside a screen or a project.
    QBTAppRootNodeTraits* appPatchRootNode() const;
    // The colour of the role: the colour text of the role's data slot when that is a text slot holding
    // one, else the root node's colour (none without a root node); black for an unknown role.
    ZWColor appColorForClipColorType(qint64 colorType) const;
    ZWObjectPtr appColorDataSlotForClipColorType(qint64 colorType) const;
    std::shared_ptr<QBTTextStyleDescriptor> appTextStyleForClipTextStyle(qint64 textStyle) const;
    // "SFUIText-Regular" when a font of that PostScript name is installed (its own name), else
    // "HelveticaNeue"; looked up once per process through the application's font configuration.
    static QString availableAppleSystemFontName();

    // --- state of the layout pass (neither archived nor copied)
    QPointF layoutFlowOffset() const { return m_layoutFlowOffset; }
    void setLayoutFlowOffset(const QPointF& offset) { m_layoutFlowOffset = offset; }
    // The boxes that enclose the element, outermost first (not owned).
    QList<ZWObjectPtr> layoutBoxContainerParents() const;
    bool hasLayoutBoxContainerParents() const { return !m_layoutBoxContainerParents.isEmpty(); }
    // Asks the processor to fetch what a layout pass reads and writes of the element (its class and
    // its layout state), for a pass that walks many elements.
    void prefetchLayoutState() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_needsLayout);
        __builtin_prefetch(&m_layoutFlowOffset + 1);
    }
    void setLayoutBoxContainerParents(const QList<ZWObjectPtr>& boxes);
    QPointF layoutFrameOriginWithinContainerParents() const { return m_layoutFrameOriginWithinContainerParents; }
    void setLayoutFrameOriginWithinContainerParents(const QPointF& origin)
    {
        m_layoutFrameOriginWithinContainerParents = origin;
    }
    bool needsLayoutResetOnExitFocusEditing() const { return m_needsLayoutResetOnExitFocusEditing; }
    void setNeedsLayoutResetOnExitFocusEditing(bool value) { m_needsLayoutResetOnExitFocusEditing = value; }
    bool hiddenInRenderByContainer() const { return m_hiddenInRenderByContainer; }
    void setHiddenInRenderByContainer(bool hidden) { m_hiddenInRenderByContainer = hidden; }
    bool isNewlyCreated() const { return m_isNewlyCreated; }
    void setNewlyCreated(bool value) { m_isNewlyCreated = value; }
    QImage cachedThumbnail() const { return m_cachedThumbnail; }
    void setCachedThumbnail(const QImage& image) { m_cachedThumbnail = image; }
    VivuNodePtr pendingBackgroundNode() const { return m_pendingBackgroundNode; }

    // The container and its screen, when they implement the interfaces; none otherwise.
    QBTClipContainerTraits* containerTraits() const;
    QBTFragmentTraits* ownerFragment() const;
    // The sub-patch as a tiled patch, or none.
    VivuTiledPatch* tiledSubpatch() const;

private:
    // Stores a changed value the layout pass reads and tells the layout that its inputs changed.
    template <typename T> static void changeLayoutInput(T& member, const T& value)
    {
        if (member == value)
            return;
        member = value;
        QBTLayoutInputs::didChange();
    }
    // Unarchive steps that read older forms or depend on other keys, in their order.
    void decodeLegacyValues(ZWCoder& coder);
    void encodeLinkageSavesFlag(ZWCoder& coder, const QString& key) const;
    void copyClipValuesTo(QBTClipBaseElement& copy) const;
    void clearSceneTagsAfterCopy();
    // The sub-patch's filter node of that name, made from the class when missing; none (logged) when the
    // class is not registered.
    VivuNodePtr filterNodeNamed(const QString& name, const QString& className);
    void startObservingProject();
    void stopObservingProject();
    // The default localization key, or a null string when the element is on no screen.
    QString defaultLocalizationKey() const;
    QBTLocalizationSheetTraits* projectLocalizationSheet() const;
    void logMissingRoot(const QString& methodName) const;
    void logSelfReference(const QString& methodName) const;

    qint64 m_durationInClipPoints = 1;
    quint64 m_enabledInteractions = 0;
    QSizeF m_contentSizeInPoints;
    bool m_contributesToLayoutFlow = false;
    bool m_followsLayoutFlow = false;
    QBTScreenFormatPropertyOverridePtr m_contentSizeInPointsOverride;
    QBTScreenFormatPropertyOverridePtr m_contributesToLayoutFlowOverride;
    QBTScreenFormatPropertyOverridePtr m_followsLayoutFlowOverride;
    std::weak_ptr<ZWObject> m_clipContainer;
    bool m_centerContentOnLeftEdge = false;
    QList<QBTLayoutRulePtr> m_layoutRules;
    TouchSequenceMap m_touchSequences;
    QList<QBTInteractEventSequencePtr> m_triggeredSequences;
    OwnedLayerMap m_ownedLayers;
    QVariantList m_webDataLinkDescriptors;
    QString m_contentsDataLinkagePath;
    bool m_contentsDataLinkageSavesImmediatelyOnEdit = false;
    QString m_localizationKey;
    // Filed under m_localizationKey with QBTLocalizableElementRegistry.
    bool m_filedByLocalizationKey = false;
    bool m_backgroundShapeEnabled = false;
    bool m_shadowFilterEnabled = false;
    bool m_blurFilterEnabled = false;

    // What every layout pass reads and writes, side by side (two cache lines at most).
    bool m_needsLayout = false;
    QRectF m_layoutFrame;
    QPointF m_layoutFrameOriginWithinContainerParents;
    QPointF m_layoutFlowOffset;
    QList<std::weak_ptr<ZWObject>> m_layoutBoxContainerParents;
    bool m_needsLayoutResetOnExitFocusEditing = false;
    bool m_hiddenInRenderByContainer = false;
    bool m_isNewlyCreated = false;
    VivuNodePtr m_pendingBackgroundNode;
    QImage m_cachedThumbnail;

    ZWNotificationToken m_appPatchObservation;
    ZWNotificationToken m_localizationKeyObservation;
};

using QBTClipBaseElementPtr = std::shared_ptr<QBTClipBaseElement>;
