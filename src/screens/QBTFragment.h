#pragma once

#include "QBTAppPatchNodeHooks.h"
#include "QBTAppPatchScreen.h"
#include "QBTClipContainerGroup.h"
#include "QBTFragmentGridDescriptor.h"
#include "QBTFragmentTraits.h"
#include "QBTInExportFlag.h"
#include "QBTLayoutAreaProvider.h"
#include "QBTMapLinkSource.h"
#include "QBTPatchRenderLock.h"
#include "QBTProjectNode.h"
#include "QBTScreenGuide.h"
#include "VivuPatchRenderLocking.h"
#include "VivuTiledPatch.h"
#include "ZWCoder.h"
#include "ZWNotificationToken.h"

#include <QImage>
#include <QSet>
#include <QUuid>
#include <QVariantList>

class QBTAppPatch;
class QBTSheetRow;
class QBTCustomInteractEventAction;
class QBTLayoutTable;

class QBTFragment;
class ZWNotification;
class ZWTagProviding;
using QBTFragmentPtr = std::shared_ptr<QBTFragment>;

// The base of every screen kind: a node of the project graph that owns its container groups, its guides
// and column grids, its tiled render patch and the render lock around that patch. The kinds own the
// container list itself (single containers or tracks) and answer clipContainers; the base keeps the
// groups that order those containers, and provides creation, copying, archiving, joining and leaving
// the project graph, render sizes per screen format, the links to other screens, the element orderings
// and the screen-level actions. The export code is its writer's, QBTFragmentExport (src/codegen/screens).
//
// Ownership: the owner (the project graph) is the node base's raw back pointer. Guides and containers
// point back to the screen without keeping it alive.
//
// Main thread only, except lockPatchForRender / unlockPatch, which render threads call.
class QBTFragment : public QBTProjectNode,
                    public QBTAppPatchScreen,
                    public QBTFragmentTraits,
                    public QBTChromeScreenTraits,
                    public QBTInExportFlag,
                    public QBTAppPatchJoining,
                    public QBTAppPatchDetaching,
                    public VivuPatchRenderLocking,
                    public QBTLayoutAreaProvider,
                    public QBTMapLinkSource {
    ZW_OBJECT(QBTFragment, QBTProjectNode)
public:
    static constexpr QBTMobileScreenFormat kDefaultScreenFormat = 18;

    // initWithName: the ports, format 18, portrait only, a default patch, the default groups and grid.
    // The creator then calls makeDefaultClipContainers.
    explicit QBTFragment(const QString& name = QString());
    ~QBTFragment() override;
    static void defineProperties(ZWClassInfo& info);

    static QBTMobileScreenFormat defaultScreenFormatForNewProjects() { return kDefaultScreenFormat; }
    // The name shown for the kind ("" for the base).
    static QString displayNameOfKind() { return QString(); }
    // The kind's name of the screen at hand (generated class names tell screens of one name apart by it).
    virtual QString kindDisplayName() const { return displayNameOfKind(); }

    // --- overridable behaviour of the kinds
    virtual void makeDefaultClipContainers() {}
    // The containers of the screen, in the kind's order; none in the base.
    virtual QList<QBTClipContainerPtr> clipContainers() const { return {}; }
    virtual qint64 firstNonProtectedClipContainerIndex() const { return 0; }
    virtual void addClipContainer(const QBTClipContainerPtr&) {}
    virtual void removeClipContainer(const QBTClipContainerPtr&) {}
    virtual void contentsDidChangeForClipContainerGroups() {}
    virtual QBTClipContainerPtr deviceStatusBarClipContainer() const { return nullptr; }
    virtual QBTClipContainerPtr navBarClipContainer() const { return nullptr; }
    virtual QBTClipContainerPtr tabBarClipContainer() const { return nullptr; }
    virtual bool supportsMasterScreenGuides() const { return true; }
    virtual bool canBeFilledOutByDataSheet() const { return false; }
    virtual bool canBeNavigatedBackTo() const { return false; }
    bool canAttachTapActionsToAnyElement() const override { return false; }
    QVariant customTextColorUsedAsDefault() const override { return {}; }
    virtual ZWObjectPtr makeBackgroundShapeWithDefaultColor();
    virtual void applyClipsToPatch();
    // One layout pass for the format (QBTFragmentLayout.cpp): places every element of
    // layoutOrderedClips from its rules, the guides, the per-format overrides and the layout flow, and
    // hands the reached extent and the flow direction to the patch.
    virtual void performClipLayoutForFormat(QBTMobileScreenFormat format);
    // Forgets the layout table (see QBTLayoutTable); the next pass reads every element afresh.
    void dropLayoutTable();
    // The element class of the kind's containers; none (logged) in the base.
    virtual const ZWClassInfo* clipContainerClass() const;

    // --- fields
    void setName(const QString& name) override;
    QImage thumbnailImage() const { return m_thumbnailImage; }
    void setThumbnailImage(const QImage& image) { m_thumbnailImage = image; }
    QString designImporterId() const { return m_designImporterId; }
    void setDesignImporterId(const QString& id) { m_designImporterId = id; }
    // Kinds with fixed formats (widget screens) answer their own and ignore the setter.
    virtual QBTMobileScreenFormat defaultScreenFormat() const { return m_defaultScreenFormat; }
    // Also the format in editing while that is 0; a changed value drops the thumbnail and marks the
    // elements for layout.
    virtual void setDefaultScreenFormat(QBTMobileScreenFormat format);
    QBTMobileScreenFormat screenFormatInEditing() const override { return m_screenFormatInEditing; }
    void setScreenFormatInEditing(QBTMobileScreenFormat format) { m_screenFormatInEditing = format; }
    bool supportsLandscapeLayouts() const override { return m_supportsLandscapeLayouts; }
    void setSupportsLandscapeLayouts(bool value) { m_supportsLandscapeLayouts = value; }
    bool supportsPortraitLayouts() const override { return m_supportsPortraitLayouts; }
    void setSupportsPortraitLayouts(bool value) { m_supportsPortraitLayouts = value; }
    QSizeF customCanvasSize() const override { return m_customCanvasSize; }
    // Always drops the thumbnail and marks the elements for layout.
    void setCustomCanvasSize(const QSizeF& size);
    bool layoutIsHorizontal() const { return m_layoutIsHorizontal; }
    void setLayoutIsHorizontal(bool value) { m_layoutIsHorizontal = value; }
    bool exportWithForcedContentWidth() const { return m_exportWithForcedContentWidth; }
    void setExportWithForcedContentWidth(bool value) { m_exportWithForcedContentWidth = value; }
    bool exportAsFluidContainer() const { return m_exportAsFluidContainer; }
    void setExportAsFluidContainer(bool value) { m_exportAsFluidContainer = value; }
    bool disablesStatusBar() const { return m_disablesStatusBar; }
    // Nothing for the current value; otherwise stores it and, on a screen with containers, hides or shows
    // the status bar's entries and drops the thumbnail.
    void setDisablesStatusBar(bool value);
    QString userNote() const { return m_userNote; }
    void setUserNote(const QString& note) { m_userNote = note; }
    QUuid sourcePluginUUID() const { return m_sourcePluginUUID; }
    void setSourcePluginUUID(const QUuid& uuid) { m_sourcePluginUUID = uuid; }
    double computedLayoutExtent() const { return m_computedLayoutExtent; }
    void _setComputedLayoutExtent(double extent) { m_computedLayoutExtent = extent; }
    QBTClipContainerPtr defaultFocusClipContainer() const { return m_defaultFocusClipContainer; }
    void setDefaultFocusClipContainer(const QBTClipContainerPtr& container) { m_defaultFocusClipContainer = container; }
    QVariantList inferredPropertiesFromClips() const { return m_inferredPropertiesFromClips; }
    void setInferredPropertiesFromClips(const QVariantList& list) { m_inferredPropertiesFromClips = list; }
    bool overridesAppWideBackgroundColor() const { return m_overridesAppWideBackgroundColor; }
    void setOverridesAppWideBackgroundColor(bool value) { m_overridesAppWideBackgroundColor = value; }
    bool usesDarkBackgroundOverride() const { return m_usesDarkBackgroundOverride; }
    void setUsesDarkBackgroundOverride(bool value) { m_usesDarkBackgroundOverride = value; }
    bool inExport() const { return m_inExport; }
    void setInExport(bool value) override { m_inExport = value; }
    bool useLayerRenderGroups() const { return m_useLayerRenderGroups; }
    void setUseLayerRenderGroups(bool value) { m_useLayerRenderGroups = value; }
    bool askUserAboutDefaultElementsOnOpen() const { return m_askUserAboutDefaultElementsOnOpen; }
    void setAskUserAboutDefaultElementsOnOpen(bool value) { m_askUserAboutDefaultElementsOnOpen = value; }
    QBTAppRootNodeTraits* overrideAppPatchRootNode() const override { return m_overrideAppPatchRootNode; }
    // Not owned: the nesting element that sets it keeps the other project alive while it renders.
    void setOverrideAppPatchRootNode(QBTAppRootNodeTraits* root) { m_overrideAppPatchRootNode = root; }

    // --- derived sizes
    QSizeF canvasSizeInEditing() const { return renderSizeForFormat(screenFormatInEditing()).value_or(QSizeF()); }
    QSizeF thumbnailDefaultSize() const;

    // --- patch and render lock
    std::shared_ptr<VivuTiledPatch> tiledPatch() const override { return m_patch; }
    void _setPatch(const std::shared_ptr<VivuTiledPatch>& patch) { m_patch = patch; }
    bool lockPatchForRender() override;
    void unlockPatch() override;
    // How long lockPatchForRender waits (1 second unless a test sets another).
    void setRenderLockWait(std::chrono::milliseconds wait) { m_renderLock->setWait(wait); }
    const QBTPatchRenderLock& renderLock() const { return *m_renderLock; }

    // --- screen formats
    // Fixed-size screens (neither orientation) render at the custom size when both sides are above 0,
    // else at the default format's size; other screens at the format's size.
    std::optional<QSizeF> renderSizeForFormat(QBTMobileScreenFormat format) const override;
    // Resizes the patch to the format and lays the screen out; nothing when the size is unchanged.
    virtual void applyScreenFormat(QBTMobileScreenFormat format);

    // --- layout engine (QBTFragmentLayout.cpp)
    // The content rectangle of the format: the render size, with the top moved up by the Android
    // system bar (or the navigation bar) while the screen is exported for a format that takes the
    // Android adjustment. Every pointer may be null.
    bool getLayoutTop(double* top, double* bottom, double* left, double* right,
                      QBTMobileScreenFormat format) const override;
    // Where the layout flow starts for `y`.
    virtual double _offsetLayoutFlowStartY(double y, QBTMobileScreenFormat format) const;
    // Whether the screen shows a navigation bar (multi-page screens answer it).
    virtual bool hasNavBar() const { return false; }
    // The status bar pushes the flow down unless the flow is horizontal, the bar is hidden or the first
    // flowing element is an image or a video.
    void setDeviceStatusBarInLayoutBasedOnClipContent();
    QPointF deviceChromeOffsetInPixels() const { return QPointF(0, 0); }
    // Resets the size and position offsets of an element that leaves in-place editing (the document
    // tells the edited screen after an element left focus).
    virtual void clipDidExitFocus(const QBTClipBaseElementPtr& element);
    // Whether the format's content area starts below the Android system bar in an export.
    static bool screenFormatTakesAndroidLayoutAdjustment(QBTMobileScreenFormat format);
    // The plain render area of the format (top 0, left 0, the render size); every pointer may be null.
    void getRenderAreaTop(double* top, double* bottom, double* left, double* right,
                          QBTMobileScreenFormat format) const;

    // --- container groups
    const QList<QBTClipContainerGroupPtr>& clipContainerGroups() const { return m_clipContainerGroups; }
    void setClipContainerGroups(const QList<QBTClipContainerGroupPtr>& groups);
    // The copy's groups: a copy of each given group holding the copies that `mapping` gives for its
    // containers (keyed by the source container's identity); a container without a copy is left out.
    void _copyClipContainerGroups(const QList<QBTClipContainerGroupPtr>& groups,
                                  const QHash<const QBTClipContainer*, QBTClipContainerPtr>& mapping);
    // The migration of screens stored before groups: containers before the first flow container go to
    // the front group, flow containers (reversed) to the flow group, the rest to the back group.
    void _placeClipContainersIntoDefaultGroups();
    // The kinds call it whenever their containers, or the elements in them, changed.
    void clipContainersDidChange();

    // --- guides and grids
    const QList<QBTScreenGuidePtr>& screenGuides() const { return m_screenGuides; }
    void setScreenGuides(const QList<QBTScreenGuidePtr>& guides);
    QList<QBTScreenGuidePtr> screenGuidesIncludingMaster() const;
    QList<QBTScreenGuidePtr> scrollTriggerGuides() const;
    void addScreenGuide(const QBTScreenGuidePtr& guide);
    void removeScreenGuide(const QBTScreenGuidePtr& guide);
    // A copy of every guide, owned by this screen, with the layout rules of the elements re-pointed from
    // the given guides to their equal copies.
    void _copyScreenGuides(const QList<QBTScreenGuidePtr>& guides);
    QBTFragmentGridDescriptorPtr baseGrid() const { return m_baseGrid; }
    void setBaseGrid(const QBTFragmentGridDescriptorPtr& grid) { m_baseGrid = grid; }
    const ZWIntKeyedMap& gridDescsByScreenFormat() const { return m_gridDescsByScreenFormat; }
    void _setBaseGrid(const QBTFragmentGridDescriptorPtr& grid, const ZWIntKeyedMap& gridDescs);
    QBTFragmentGridDescriptorPtr gridForScreenFormat(QBTMobileScreenFormat format) const;
    void setOverrideGrid(const QBTFragmentGridDescriptorPtr& grid, QBTMobileScreenFormat format);
    QList<QBTScreenGuidePtr> visibleScreenGuidesIncludingGridForScreenFormat(QBTMobileScreenFormat format) const;

    // --- project graph
    void setOwner(TBNMutablePatch* owner) override;
    QBTAppPatch* appPatchNode() const;
    void didJoinAppPatch() override;
    void willDetachFromAppPatch() override;
    virtual void appPatchWasModified(const ZWNotification& notification);
    void _resetFragmentSizeAndThumbnail();

    // --- QBTFragmentTraits
    QString fragmentName() const override { return name(); }
    QBTAppPatchTraits* appPatch() const override;
    bool containsClip(const QBTClipBaseElement* element) const override;
    QStringList clipContainerNames() const override;

    // --- QBTChromeScreenTraits (a multi-page screen answers its navigation bar's settings)
    bool chromeUsesDarkBackground() const override { return usesDarkBackground(); }
    bool chromeHasTitleInNavBar() const override { return false; }
    bool chromeAllowsBackNavigationInNavBar() const override { return false; }
    bool chromeUsesCustomNavBarBackButton() const override { return false; }
    QList<QBTLinkingScreen> chromeScreensLinkingHere() const override;
    double chromeStatusBarLaidOutHeight() const override;

    // --- links between screens
    QSet<QBTFragment*> linkedFragments() const;
    virtual void addLinkedFragmentsInSelfAndClips(const QList<QBTClipBaseElementPtr>& objects,
                                                  QSet<QBTFragment*>& set) const;
    QSet<QBTClipBaseElement*> clipsWithLinksTo(const ZWObject* node) const;
    void filterFromClips(const QList<QBTClipBaseElementPtr>& objects, const ZWObject* node,
                         QSet<QBTClipBaseElement*>& set) const;
    QSet<QBTFragment*> nestedFragments() const;
    virtual QSet<ZWObject*> referencedDataSourceProjectNodes() const;
    QSet<ZWObject*> referencedSwitchProjectNodes() const;
    // None before the first clearBacklinkedFragments.
    const std::optional<QSet<QBTFragment*>>& backLinkedFragments() const { return m_backlinkedFragments; }
    void clearBacklinkedFragments();
    void addBacklinkedFragment(QBTFragment* fragment);
    QList<QBTFragmentPtr> fragmentsWithForwardLinksHere() const;

    // --- QBTMapLinkSource: the link sets above as the project map's connection rebuild asks for them
    QSet<TBNNode*> mapLinkedNodes() const override;
    QSet<TBNNode*> mapNestedNodes() const override;
    QSet<TBNNode*> mapDataSourceNodes() const override;
    QSet<TBNNode*> mapSwitchNodes() const override;
    bool mapHasNavBar() const override { return hasNavBar(); }
    void mapResetBacklinksAndThumbnail() override;
    void mapAddBacklinkedNode(TBNNode* node) override { addBacklinkedFragment(dynamic_cast<QBTFragment*>(node)); }
    QBTClipBaseElementPtr progressIndicatorClip() const;
    // Cuts the screen references of the screens' elements that lead outside `nodes`; one entry
    // {className, name, tag} per cut reference.
    static QVariantList cleanExternalReferencesInFragments(const QList<TBNNodePtr>& nodes);

    // --- orderings and queries
    QBTClipContainerGroupPtr clipContainerGroupNamed(const QString& name) const;
    QBTClipContainerGroupPtr groupForClipContainer(const QBTClipContainerPtr& container) const;
    virtual QList<QBTClipContainerPtr> displayOrderedClipContainers() const;
    virtual QList<QBTClipBaseElementPtr> layoutOrderedClips() const;
    // Whether the layout table outlives a pass: a kind whose layout order follows more than its
    // containers, groups and elements (a page position, say) reads it afresh for every pass.
    virtual bool keepsLayoutTable() const { return true; }
    QString validateClipContainerName(const QString& name) const;
    QList<QBTClipContainerPtr> findChildrenOfBoxContainer(const QBTClipContainerPtr& box) const;
    void _toggleLayoutFlowTo(bool on, QBTClipBaseElement& element) const;
    QSet<QString> missingFontNames() const;
    QSet<QString> missingFileReferences() const;
    QList<QBTClipBaseElementPtr> allDataSourceClips() const;
    QList<QBTClipBaseElementPtr> allClipsThatProvideContentAtRuntime() const;
    QList<QBTClipBaseElementPtr> allClipsThatCanChangeNestedFragmentAtRuntime() const;
    virtual bool generatesDataSheetMethods() const;
    QBTFragmentPtr containingTabBarFragment() const;
    std::optional<QSet<QBTClipBaseElement*>> clipsWithInteractEventsOfType(quint64 kind,
                                                                           const QBTClipBaseElement* target) const;
    virtual bool usesDarkBackground() const;
    QList<std::shared_ptr<QBTCustomInteractEventAction>> publishedCustomInteractEventActions() const override;
    void clearReferencesToProjectNode(const TBNNode& node) override;
    QList<QVariantMap> referencesToProjectNode(const TBNNode& node) const override;

    // --- data-sheet values (QBTFragmentDataSheetValues.cpp)
    // Fills each element of `objects` (other objects are passed over) from the row: an element shows the
    // column its data linkage path names (its name when it has none), reaching into a "json" column with
    // the rest of the path. A linked element whose column the row lacks (or with no row) shows empty
    // text when column types are given. Answers false, with error 501 of kQBTFragmentErrorDomain for the
    // first JSON text that does not parse; the other elements are filled all the same.
    bool applyValuesFromSheetRow(const std::shared_ptr<QBTSheetRow>& row, const std::optional<QVariantMap>& columnTypes,
                                 const QList<ZWObjectPtr>& objects, ZWError* error);
    bool applyValuesFromSheetRow(const std::shared_ptr<QBTSheetRow>& row, const std::optional<QVariantMap>& columnTypes,
                                 const QList<QBTClipBaseElementPtr>& elements, ZWError* error);
    // The same with a row made of the project's data slots (each slot's value, or "<Value of NAME>").
    virtual bool applyGlobalDataLinkageIfNeededToClips(const QList<QBTClipBaseElementPtr>& elements, ZWError* error);

    // --- warnings met while the screen is in export
    // Model operations that would tell the user of a problem while the screen is in export queue it here
    // instead; the exporter takes them into its warnings when it leaves the screen's context.
    void addExportWarning(const QString& warning) { m_pendingExportWarnings.append(warning); }
    QStringList takeExportWarnings() override { return std::exchange(m_pendingExportWarnings, {}); }


    // --- copy and archive
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    // The base grid, a new render lock and the default groups where none are (after creation, copy and
    // decoding).
    virtual void setInitialState();
    void _setOwnerInClipContainers(QBTFragment* owner);
    // Sets the owner (none clears it) of every container of the list.
    static void _setOwnerOfClipContainers(const QList<QBTClipContainerPtr>& containers, const ZWObjectPtr& owner);
    // A copy of every container that can be copied, in order, recording source -> copy in `mapping`.
    static QList<QBTClipContainerPtr> _copiesOfClipContainers(const QList<QBTClipContainerPtr>& containers,
                                                             QHash<const QBTClipContainer*, QBTClipContainerPtr>& mapping);

private:
    // The table of the current layout inputs, built when there is none or it is out of date.
    QBTLayoutTable& layoutTable();
    void createDefaultPatch();
    QBTFragmentPtr sharedFragment() const;
    QList<QBTClipContainerPtr> groupContainersBackToFront() const;
    void decodeDefaultScreenFormat(ZWCoder& coder, const QString& key);
    void decodeScreenFormatInEditing(ZWCoder& coder, const QString& key);
    void decodeSupportsLandscape(ZWCoder& coder, const QString& key);
    void decodeSupportsPortrait(ZWCoder& coder, const QString& key);
    void encodePatch(ZWCoder& coder, const QString& key) const;
    void decodePatch(ZWCoder& coder, const QString& key);
    void decodeBaseGrid(ZWCoder& coder, const QString& key);
    void decodeGridDescs(ZWCoder& coder, const QString& key);
    void setPatchFromTable(const std::shared_ptr<VivuTiledPatch>& patch) { m_patch = patch; }

    QImage m_thumbnailImage;
    QString m_designImporterId;
    QBTMobileScreenFormat m_defaultScreenFormat = 0;
    QBTMobileScreenFormat m_screenFormatInEditing = 0;
    bool m_supportsLandscapeLayouts = false;
    bool m_supportsPortraitLayouts = false;
    QSizeF m_customCanvasSize;
    bool m_layoutIsHorizontal = false;
    bool m_exportWithForcedContentWidth = false;
    bool m_exportAsFluidContainer = false;
    bool m_disablesStatusBar = false;
    std::shared_ptr<VivuTiledPatch> m_patch;
    QString m_userNote;
    QUuid m_sourcePluginUUID;
    QList<QBTScreenGuidePtr> m_screenGuides;
    QBTFragmentGridDescriptorPtr m_baseGrid;
    ZWIntKeyedMap m_gridDescsByScreenFormat;
    double m_computedLayoutExtent = 0;
    QList<QBTClipContainerGroupPtr> m_clipContainerGroups;
    QBTClipContainerPtr m_defaultFocusClipContainer;
    QVariantList m_inferredPropertiesFromClips;
    bool m_overridesAppWideBackgroundColor = false;
    bool m_usesDarkBackgroundOverride = false;
    bool m_inExport = false;
    bool m_useLayerRenderGroups = false;
    bool m_askUserAboutDefaultElementsOnOpen = false;
    QBTAppRootNodeTraits* m_overrideAppPatchRootNode = nullptr;
    std::optional<QSet<QBTFragment*>> m_backlinkedFragments;
    QStringList m_pendingExportWarnings;

    std::unique_ptr<QBTPatchRenderLock> m_renderLock;
    std::unique_ptr<QBTLayoutTable> m_layoutTable;
    QSet<const QBTClipBaseElement*> m_heldClips;
    ZWNotificationToken m_ownerObservation;
    ZWNotificationToken m_containersObservation;
};
