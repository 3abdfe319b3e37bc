/*
 * Implements a screen of the project graph: its tiled patch, screen formats and canvas size, clip
 * container groups, screen guides and grids, and the queries that walk its elements' interaction
 * sequences for links to other screens, nested screens, data sheets and switches. Construction and
 * decoding both end in setInitialState, which supplies a missing base grid and the three default
 * groups and rebuilds the set of held clips. The group setters and the containers-modified
 * notification end in clipContainersDidChange, which keeps that set and the layout inputs current.
 * Joining or leaving an app patch sets owners and retains or releases guide tags through the
 * document.
 */
#include "QBTFragment.h"

#include "PlinthResourceDir.h"
#include "QBTAppPatch.h"
#include "QBTAppRootNodeTraits.h"
#include "QBTClipTextAccess.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSheetNode.h"
#include "QBTFragmentNeighbours.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTLayoutTable.h"
#include "QBTProjectNotifications.h"
#include "QBTScrollTriggerGuide.h"
#include "QBTStencilReachPass.h"
#include "QBTSwitchNode.h"
#include "VivuBitmapBaseNode.h"
#include "VivuLayer.h"
#include "VivuTextNode.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"

#include <QFileInfo>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTFragment, QBTProjectNode)

namespace {

// The three default groups, created in this order (front, flow, back); only the Scroll Flow group
// places clips in the layout flow.
const QString kForegroundGroupName = QStringLiteral("Foreground");
const QString kScrollFlowGroupName = QStringLiteral("Scroll Flow");
const QString kBackgroundGroupName = QStringLiteral("Background");
// Also read by decodeSupportsPortrait, which uses the presence of this key to tell archives
// written before landscape support.
const QString kSupportsLandscapeKey = QStringLiteral("QBT::supportsLandscape");
// Also read by decodeGridDescs: the per-format grids are only decoded when this key is present.
const QString kBaseGridKey = QStringLiteral("QBT::fragmentBaseGrid");
const QString kScreenActionIconName = QStringLiteral("ui_icon_stacked_outline");

// Elements are the last entry of a container's entries.
QBTClipBaseElementPtr elementOf(const QBTClipContainerPtr& container)
{
    // A null container, or one with no entries, has no element; otherwise the last entry is taken,
    // whatever comes before it.
    if (!container)
        return nullptr;
    const QList<QBTClipBaseElementPtr> entries = container->clipsAndGaps();
    return entries.isEmpty() ? nullptr : entries.last();
}

// Element kinds that come later are known by the class registered under their name.
bool isElementOfClassNamed(const QBTClipBaseElementPtr& element, const QString& className)
{
    if (!element)
        return false;
    // When the class is registered the check is a real kind-of test against its class info;
    // otherwise it falls back to a name test on the element's class hierarchy, so it still answers
    // before the class is known to the registry.
    const ZWClassInfo* info = ZWClassRegistry::shared().classNamed(className);
    return info ? element->isKindOfClass(*info) : element->classInfo().isSubclassOf(className);
}

QImage screenActionIcon()
{
    // Loaded once, on the first call, and shared by every published screen action afterwards; a
    // file that cannot be read gives a null image each time.
    static const QImage icon(QStringLiteral(PLINTH_RESOURCE_DIR "/") + kScreenActionIconName + QStringLiteral(".png"));
    return icon;
}

// Walks the go-to and send-data steps of the tap and long-press sequences that the element enables.
template <class F> void forEachLinkStep(const QBTClipBaseElement& element, F&& visit)
{
    // Only the tap and long-press sequences are walked, each only when its bit is set in the
    // element's enabled interactions; null sequences and null steps are skipped, so the visitor
    // always gets a real step.
    for (const quint64 kind : {quint64(QBTTouchInteractionTap), quint64(QBTTouchInteractionLongPress)}) {
        if (!(element.enabledInteractions() & kind))
            continue;
        const QBTInteractEventSequencePtr sequence = element.interactEventsForTouchInteraction(qint64(kind));
        if (!sequence)
            continue;
        for (const QBTInteractEventDescriptorPtr& step : sequence->interactEvents()) {
            if (step)
                visit(*step);
        }
    }
}

} // namespace

// The render lock is made here and made again in setInitialState below, so every path ends with a
// lock of its own.
QBTFragment::QBTFragment(const QString& name) : QBTProjectNode(name), m_renderLock(std::make_unique<QBTPatchRenderLock>())
{
    _setInputs({TBNInput::create(QStringLiteral("outgoing link"))});
    _setOutputs({TBNOutput::create(QStringLiteral("link to this fragment"))});
    // createDefaultPatch sizes its canvas from the default format, so the format is set first;
    // setting it also fills the editing format while that is still 0.
    setDefaultScreenFormat(defaultScreenFormatForNewProjects());
    m_supportsPortraitLayouts = true;
    createDefaultPatch();
    // The reservations only size the lists; the groups themselves are added by setInitialState.
    m_screenGuides.reserve(20);
    m_clipContainerGroups.reserve(10);
    setInitialState();
    // The observation is on this object's own containers-modified notification and is kept in a
    // member, so resetting it (as the destructor does) stops further callbacks.
    m_containersObservation = ZWNotificationCenter::defaultCenter().observe(
        kQBTFragmentClipContainersWereModifiedNotification, ZWObjectRef(this),
        [this](const ZWNotification&) { clipContainersDidChange(); });
}

QBTFragment::~QBTFragment()
{
    // Both observations are dropped first, so no notification callback runs on this object while
    // it is being torn down.
    m_ownerObservation.reset();
    m_containersObservation.reset();
    // A guide is detached only when this screen is still its owner; a guide that has since been
    // given to another owner keeps it.
    for (const QBTScreenGuidePtr& guide : std::as_const(m_screenGuides)) {
        if (guide && guide->owner().get() == this)
            guide->setOwner(nullptr);
    }
}

void QBTFragment::defineProperties(ZWClassInfo& info)
{
    using T = QBTFragment;
    // The copy of the formats, the canvas size, the status bar flag, the patch, guides, grids and groups is
    // made by hand (copyObject): each copies through setters with side effects or needs the kind's map.
    info.addProperty("name", &T::fragmentName, &T::setName).archived("QBT::name", ZWArchiveOption::NullAsEmpty).notCopied();
    info.addProperty("thumbnailImage", &T::thumbnailImage, &T::setThumbnailImage)
        .archived("QBT::thumbnailImage", ZWArchiveOption::WhenSet);
    info.addProperty("designImporterId", &T::designImporterId, &T::setDesignImporterId)
        .archived("QBT::designImporterId", ZWArchiveOption::WhenSet)
        .notCopied();
    // Decoded by decodeDefaultScreenFormat, which replaces a stored 0 with the default format and
    // fills the editing format while it is unset.
    info.addProperty("defaultScreenFormat", &T::defaultScreenFormat, &T::setDefaultScreenFormat)
        .archived("QBT::defaultScreenFormat", nullptr, &T::decodeDefaultScreenFormat)
        .notCopied();
    info.addProperty("screenFormatInEditing", &T::screenFormatInEditing, &T::setScreenFormatInEditing)
        .archived("QBT::screenFormatInEditing", nullptr, &T::decodeScreenFormatInEditing)
        .notCopied();
    info.addProperty("supportsLandscapeLayouts", &T::supportsLandscapeLayouts, &T::setSupportsLandscapeLayouts)
        .archived(kSupportsLandscapeKey, nullptr, &T::decodeSupportsLandscape);
    info.addProperty("supportsPortraitLayouts", &T::supportsPortraitLayouts, &T::setSupportsPortraitLayouts)
        .archived("QBT::supportsPortrait", nullptr, &T::decodeSupportsPortrait);
    // Decoded straight into the field, so the setter's reset of size and thumbnail does not run
    // during decoding.
    info.addProperty("customCanvasSize", &T::customCanvasSize, &T::setCustomCanvasSize)
        .archived("QBT::customCanvasSize")
        .decodedInto(&T::m_customCanvasSize)
        .notCopied();
    info.addProperty("layoutIsHorizontal", &T::layoutIsHorizontal, &T::setLayoutIsHorizontal)
        .archived("QBT::layoutIsHoriz");
    info.addProperty("exportWithForcedContentWidth", &T::exportWithForcedContentWidth,
                     &T::setExportWithForcedContentWidth)
        .archived("QBT::exportWithForcedContentWidth");
    info.addProperty("exportAsFluidContainer", &T::exportAsFluidContainer, &T::setExportAsFluidContainer)
        .archived("QBT::exportAsFluidContainer");
    // Decoded into the field as well: the setter would hide status bar entries and reset sizes
    // while the containers are still being read.
    info.addProperty("disablesStatusBar", &T::disablesStatusBar, &T::setDisablesStatusBar)
        .archived("QBT::disablesStatusBar")
        .decodedInto(&T::m_disablesStatusBar)
        .notCopied();
    // The patch is written and read by encodePatch and decodePatch and has no plain setter in the
    // table; initWithCoder supplies a default patch when none was read.
    info.addProperty("tiledPatch", &T::tiledPatch, &T::setPatchFromTable)
        .archived("QBT::patch", &T::encodePatch, &T::decodePatch)
        .readOnly()
        .notCopied();
    info.addProperty("userNote", &T::userNote, &T::setUserNote).archived("QBT::userNote", ZWArchiveOption::WhenSet);
    info.addProperty("sourcePluginUUID", &T::sourcePluginUUID, &T::setSourcePluginUUID)
        .archived("QBT::sourcePluginUUID", ZWArchiveOption::WhenSet);
    info.addProperty("screenGuides", &T::screenGuides, &T::setScreenGuides).archived("QBT::screenGuides").notCopied();
    info.addProperty("baseGrid", &T::baseGrid, &T::setBaseGrid)
        .archived(kBaseGridKey, nullptr, &T::decodeBaseGrid)
        .notCopied();
    // The per-format grid map has no setter; decodeGridDescs fills it, and _setBaseGrid or
    // setOverrideGrid change it afterwards.
    info.addProperty("gridDescsByScreenFormat", &T::gridDescsByScreenFormat)
        .archived("QBT::gridDescsByScreenFormat", nullptr, &T::decodeGridDescs)
        .notCopied();
    info.addProperty("computedLayoutExtent", &T::computedLayoutExtent, &T::_setComputedLayoutExtent)
        .archived("QBT::computedLayoutExtent");
    info.addProperty("clipContainerGroups", &T::clipContainerGroups, &T::setClipContainerGroups)
        .archived("QBT::clipContainerGroups")
        .notCopied();
    info.addProperty("defaultFocusClipContainer", &T::defaultFocusClipContainer, &T::setDefaultFocusClipContainer)
        .archived("QBT::defaultFocusClipContainer", ZWArchiveOption::WhenSet)
        .notCopied();
    info.addProperty("inferredPropertiesFromClips", &T::inferredPropertiesFromClips, &T::setInferredPropertiesFromClips)
        .archived("QBT::component::properties", ZWArchiveOption::WhenSet);
}

// --- creation

void QBTFragment::createDefaultPatch()
{
    // The new patch is named after the screen and sized from the default format; a format with no
    // resolution leaves an empty canvas size.
    m_patch = std::make_shared<VivuTiledPatch>();
    m_patch->setName(ZWFormat(QStringLiteral("Fragment patch '%@'"), name()));
    m_patch->setCanvasSize(renderSizeForFormat(m_defaultScreenFormat).value_or(QSizeF()));
}

void QBTFragment::setInitialState()
{
    // A base grid is made only when missing; the per-format overrides are cleared together with
    // it, since they belong to the base grid.
    if (!m_baseGrid) {
        m_baseGrid = std::make_shared<QBTFragmentGridDescriptor>();
        m_gridDescsByScreenFormat.clear();
    }
    // The lock is replaced on every call, so a copied or decoded screen ends up with a lock of its
    // own.
    m_renderLock = std::make_unique<QBTPatchRenderLock>();
    // Default groups are made only when there are none, so a screen that already has groups
    // (decoded or set) keeps them as they are.
    if (m_clipContainerGroups.isEmpty()) {
        for (const QString& groupName : {kForegroundGroupName, kScrollFlowGroupName, kBackgroundGroupName}) {
            auto group = std::make_shared<QBTClipContainerGroup>();
            group->setName(groupName);
            group->setPlacesClipsInLayoutFlow(groupName == kScrollFlowGroupName);
            m_clipContainerGroups.append(group);
        }
    }
    // Rebuilds the held-clip set and invalidates layout inputs for whatever groups the screen now
    // has.
    clipContainersDidChange();
}

ZWObjectPtr QBTFragment::makeBackgroundShapeWithDefaultColor()
{
    // The base version only logs and returns null; each screen kind that has a background shape
    // supplies its own.
    ZWLog(QStringLiteral("** %s: needs implementation in subclass"), ZW_METHOD_NAME);
    return nullptr;
}

void QBTFragment::applyClipsToPatch()
{
    // The base version only logs; screen kinds that put clips into the patch override it.
    ZWLog(QStringLiteral("** %s: subclass must override: %@"), ZW_METHOD_NAME, this);
}

const ZWClassInfo* QBTFragment::clipContainerClass() const
{
    // Logs and returns null, so callers of the base version get no container class.
    ZWLog(QStringLiteral("** %s: must be implemented by subclass %@"), ZW_METHOD_NAME, className());
    return nullptr;
}

void QBTFragment::setName(const QString& name)
{
    // Only the node name changes; the patch keeps the name given at creation or copy.
    QBTProjectNode::setName(name);
}

QBTFragmentPtr QBTFragment::sharedFragment() const
{
    // Null when this screen is not held by a shared pointer, since the weak self-reference then
    // has nothing to lock.
    return std::const_pointer_cast<QBTFragment>(
        std::dynamic_pointer_cast<const QBTFragment>(weak_from_this().lock()));
}

// --- formats and sizes

void QBTFragment::setDefaultScreenFormat(QBTMobileScreenFormat format)
{
    // The old format is kept so that size and thumbnail are reset only on a real change; setting
    // the same format again does nothing more.
    const QBTMobileScreenFormat old = m_defaultScreenFormat;
    m_defaultScreenFormat = format;
    // The editing format follows the default only while it is unset: with editing 0, setting
    // default A makes editing A, and a later default B leaves editing at A.
    if (m_screenFormatInEditing == 0)
        m_screenFormatInEditing = format;
    if (format != old)
        _resetFragmentSizeAndThumbnail();
}

void QBTFragment::setCustomCanvasSize(const QSizeF& size)
{
    // Unlike the format setter, this resets size and thumbnail even when the size is unchanged.
    m_customCanvasSize = size;
    _resetFragmentSizeAndThumbnail();
}

std::optional<QSizeF> QBTFragment::renderSizeForFormat(QBTMobileScreenFormat format) const
{
    // A screen with neither orientation has a free size: the custom canvas size is used when it is
    // positive and within the patch limit, otherwise the default format's resolution, and the
    // format argument is ignored in both cases.
    if (!m_supportsPortraitLayouts && !m_supportsLandscapeLayouts) {
        // A size no patch can take (from a damaged archive) counts as none.
        const double limit = double(VivuPatch::kMaximumCanvasSide);
        if (m_customCanvasSize.width() > 0 && m_customCanvasSize.height() > 0 && m_customCanvasSize.width() <= limit &&
            m_customCanvasSize.height() <= limit)
            return m_customCanvasSize;
        return QBTMobileScreenFormatResolutionInPixels(m_defaultScreenFormat);
    }
    // With either orientation supported, the size is the asked format's own resolution.
    return QBTMobileScreenFormatResolutionInPixels(format);
}

QSizeF QBTFragment::thumbnailDefaultSize() const
{
    const QSizeF size = renderSizeForFormat(m_defaultScreenFormat).value_or(QSizeF());
    // The thumbnail height is fixed at 240 and the width follows the aspect ratio: 750 × 1334
    // gives 750 / 1334 × 240 ≈ 134.9, rounded to 135; no size or a zero height gives 0 × 240.
    if (size.height() <= 0)
        return QSizeF(0, 240);
    return QSizeF(std::round(size.width() / size.height() * 240.0), 240);
}

void QBTFragment::applyScreenFormat(QBTMobileScreenFormat format)
{
    const QSizeF size = renderSizeForFormat(format).value_or(QSizeF());
    // Without a patch, or when the canvas already has this size, nothing happens, so clip layout
    // runs only when the canvas size actually changes.
    if (!m_patch || m_patch->canvasSize() == size)
        return;
    m_patch->setCanvasSize(size);
    performClipLayoutForFormat(format);
}

void QBTFragment::_resetFragmentSizeAndThumbnail()
{
    // Clearing the thumbnail and marking every element for layout makes both be produced again for
    // the new size.
    m_thumbnailImage = QImage();
    for (const QBTClipContainerPtr& container : clipContainers()) {
        for (const QBTClipBaseElementPtr& element : container->clipsAndGaps()) {
            if (!element)
                continue;
            element->setNeedsLayout(true);
            // Device chrome elements get their own current format set again, so whatever that
            // setter does is redone for the new size.
            if (auto* chrome = dynamic_cast<QBTDeviceChromeFormatting*>(element.get()))
                chrome->setCurrentScreenFormat(chrome->currentScreenFormat());
        }
    }
}

// --- render lock

bool QBTFragment::lockPatchForRender()
{
    // Does not wait: false while the lock is held elsewhere; each true result must be paired with
    // one unlockPatch.
    return m_renderLock->tryLock();
}

void QBTFragment::unlockPatch()
{
    m_renderLock->unlock();
}

// --- groups

void QBTFragment::setClipContainerGroups(const QList<QBTClipContainerGroupPtr>& groups)
{
    // Null groups are dropped, so the group list never holds null entries from this setter.
    m_clipContainerGroups.clear();
    for (const QBTClipContainerGroupPtr& group : groups) {
        if (group)
            m_clipContainerGroups.append(group);
    }
    clipContainersDidChange();
}

// Uses the map filled by _copiesOfClipContainers, so the containers must be copied first; each
// group copy then holds the copies of its containers in the same order.
void QBTFragment::_copyClipContainerGroups(const QList<QBTClipContainerGroupPtr>& groups,
                                           const QHash<const QBTClipContainer*, QBTClipContainerPtr>& mapping)
{
    QList<QBTClipContainerGroupPtr> copies;
    for (const QBTClipContainerGroupPtr& group : groups) {
        auto copy = std::dynamic_pointer_cast<QBTClipContainerGroup>(group->copyObject());
        // A copy that is not a group is dropped, and with it the containers of that group.
        if (!copy)
            continue;
        QList<QBTClipContainerPtr> contents;
        for (const QBTClipContainerPtr& container : group->contents()) {
            const QBTClipContainerPtr mapped = mapping.value(container.get());
            // A container with no copy in the map is logged and left out of the copied group
            // rather than shared with the source.
            if (!mapped) {
                ZWLog(QStringLiteral("** %s: no copy for %@, group %@ (%@)"), ZW_METHOD_NAME, container, group, copy);
                continue;
            }
            contents.append(mapped);
        }
        copy->setContents(contents);
        copies.append(copy);
    }
    m_clipContainerGroups = copies;
    clipContainersDidChange();
}

// Sorts the containers into the first three groups: those before the first flow element go to the
// front, flow elements to the flow group in reverse order, the rest to the back. Containers [a,
// b(flow), c, d(flow), e] give front [a], flow [d, b], back [c, e].
void QBTFragment::_placeClipContainersIntoDefaultGroups()
{
    QList<QBTClipContainerPtr> front, flow, back;
    QList<QBTClipContainerPtr>* target = &front;
    const QList<QBTClipContainerPtr> containers = clipContainers();
    // Protected containers before the first non-protected index stay out of the groups; a negative
    // index counts as 0.
    for (qint64 i = std::max<qint64>(0, firstNonProtectedClipContainerIndex()); i < containers.size(); ++i) {
        const QBTClipContainerPtr& container = containers[i];
        // The last container always goes to the back unless its element follows the flow.
        if (i == containers.size() - 1)
            target = &back;
        // A container without entries does not follow the flow.
        const QBTClipBaseElementPtr element = elementOf(container);
        if (element && element->followsLayoutFlow()) {
            flow.prepend(container);
            target = &back;
        } else {
            target->append(container);
        }
    }
    const QList<QList<QBTClipContainerPtr>*> lists = {&front, &flow, &back};
    // Only as many lists are assigned as groups exist; with fewer than three groups the remaining
    // lists are dropped.
    for (int i = 0; i < 3 && i < m_clipContainerGroups.size(); ++i)
        m_clipContainerGroups[i]->setContents(*lists[i]);
    clipContainersDidChange();
}

void QBTFragment::clipContainersDidChange()
{
    // Layout inputs are marked changed before the held-clip set is rebuilt from every non-null
    // entry of every container; containsClip answers only from that set.
    QBTLayoutInputs::didChange();
    m_heldClips.clear();
    for (const QBTClipContainerPtr& container : clipContainers()) {
        for (const QBTClipBaseElementPtr& element : container->clipsAndGaps()) {
            if (element)
                m_heldClips.insert(element.get());
        }
    }
}

bool QBTFragment::containsClip(const QBTClipBaseElement* element) const
{
    return element && m_heldClips.contains(element);
}

QStringList QBTFragment::clipContainerNames() const
{
    QStringList names;
    for (const QBTClipContainerPtr& container : clipContainers())
        names.append(container->name().isNull() ? QStringLiteral("") : container->name());
    return names;
}

QBTAppPatchTraits* QBTFragment::appPatch() const
{
    // Null when the owner is not an app patch; appPatchNode below makes the same test against the
    // concrete node class.
    return dynamic_cast<QBTAppPatchTraits*>(owner());
}

QBTAppPatch* QBTFragment::appPatchNode() const
{
    return dynamic_cast<QBTAppPatch*>(owner());
}

// --- guides and grids

void QBTFragment::setScreenGuides(const QList<QBTScreenGuidePtr>& guides)
{
    // Null guides are dropped; unlike addScreenGuide this neither sets owners nor assigns tags.
    m_screenGuides.clear();
    for (const QBTScreenGuidePtr& guide : guides) {
        if (guide)
            m_screenGuides.append(guide);
    }
}

QList<QBTScreenGuidePtr> QBTFragment::screenGuidesIncludingMaster() const
{
    QList<QBTScreenGuidePtr> guides;
    // Master guides come first and then the screen's own; the override root node, when set, is
    // used instead of the app patch's root.
    if (supportsMasterScreenGuides()) {
        QBTAppRootNodeTraits* root = m_overrideAppPatchRootNode;
        if (!root && appPatch())
            root = appPatch()->rootNode();
        if (auto* rootNode = dynamic_cast<QBTAppPatchRootNode*>(root))
            guides += rootNode->screenGuides();
    }
    guides += m_screenGuides;
    return guides;
}

QList<QBTScreenGuidePtr> QBTFragment::scrollTriggerGuides() const
{
    QList<QBTScreenGuidePtr> guides;
    for (const QBTScreenGuidePtr& guide : m_screenGuides) {
        if (guide->isKindOf<QBTScrollTriggerGuide>())
            guides.append(guide);
    }
    return guides;
}

static bool listHoldsEqualGuide(const QList<QBTScreenGuidePtr>& guides, const QBTScreenGuide& guide)
{
    // Guides are matched by isEqual, not by identity, in adding, removing and copying alike.
    return std::any_of(guides.begin(), guides.end(), [&](const QBTScreenGuidePtr& g) { return g->isEqual(guide); });
}

void QBTFragment::addScreenGuide(const QBTScreenGuidePtr& guide)
{
    // An equal guide already in the list makes this a no-op; a new guide is put at the front and
    // owned by this screen.
    if (!guide || listHoldsEqualGuide(m_screenGuides, *guide))
        return;
    m_screenGuides.prepend(guide);
    guide->setOwner(weak_from_this().lock());
    // A guide without a tag gets one from the project document; the log fires when there is no
    // document or it still handed out 0.
    if (guide->tag() == 0) {
        ZWTagProviding* provider = appPatch() ? appPatch()->document() : nullptr;
        if (provider)
            guide->setTag(provider->retainAvailableTag());
        if (guide->tag() == 0)
            ZWLog(QStringLiteral("** %s: couldn't get nonzero tag (provider: %@)"), ZW_METHOD_NAME,
                  provider ? QVariant(QStringLiteral("the project document")) : QVariant());
    }
}

void QBTFragment::removeScreenGuide(const QBTScreenGuidePtr& guide)
{
    // A guide equal to none in the list is left untouched, owner and tag included.
    if (!guide || !listHoldsEqualGuide(m_screenGuides, *guide))
        return;
    guide->setOwner(nullptr);
    // Every guide equal to the given one is removed, not only the first, while only the given
    // guide loses its owner and tag.
    m_screenGuides.removeIf([&](const QBTScreenGuidePtr& g) { return g->isEqual(*guide); });
    // The tag goes back to the document when one is reachable, and the guide's tag is zeroed
    // either way.
    if (guide->tag() != 0) {
        if (ZWTagProviding* provider = appPatch() ? appPatch()->document() : nullptr)
            provider->releaseTag(guide->tag());
        guide->setTag(0);
    }
}

// Each guide is copied and owned by this screen; layout rules that used one of the source guides
// as custom constrainer are then pointed at its equal copy, which relies on a copy comparing equal
// to its source.
void QBTFragment::_copyScreenGuides(const QList<QBTScreenGuidePtr>& guides)
{
    QList<QBTScreenGuidePtr> copies;
    const ZWObjectPtr self = weak_from_this().lock();
    for (const QBTScreenGuidePtr& guide : guides) {
        auto copy = std::dynamic_pointer_cast<QBTScreenGuide>(guide->copyObject());
        if (!copy)
            continue;
        copy->setOwner(self);
        copies.append(copy);
    }
    m_screenGuides = copies;
    // With no source guides there is nothing for the layout rules to point at, so the walk over
    // elements is skipped.
    if (guides.isEmpty())
        return;
    for (const QBTClipContainerPtr& container : clipContainers()) {
        for (const QBTClipBaseElementPtr& element : container->clipsAndGaps()) {
            if (!element)
                continue;
            for (const QBTLayoutRulePtr& rule : element->layoutRules()) {
                const auto constrainer = std::dynamic_pointer_cast<QBTScreenGuide>(rule->customConstrainer());
                if (!constrainer || !listHoldsEqualGuide(guides, *constrainer))
                    continue;
                for (const QBTScreenGuidePtr& copy : std::as_const(copies)) {
                    if (copy->isEqual(*constrainer)) {
                        rule->setCustomConstrainer(copy);
                        break;
                    }
                }
            }
        }
    }
}

void QBTFragment::_setBaseGrid(const QBTFragmentGridDescriptorPtr& grid, const ZWIntKeyedMap& gridDescs)
{
    // A null grid keeps the current base grid; a non-null one is copied, so the source's grid is
    // not shared.
    if (grid)
        m_baseGrid = std::dynamic_pointer_cast<QBTFragmentGridDescriptor>(grid->copyObject());
    // The per-format map is always rebuilt from copies; values that are not grid descriptors are
    // dropped.
    m_gridDescsByScreenFormat.clear();
    for (auto it = gridDescs.begin(); it != gridDescs.end(); ++it) {
        if (auto g = ZWObjectFromVariant<QBTFragmentGridDescriptor>(it.value()))
            m_gridDescsByScreenFormat.insert(it.key(), ZWVariant(g->copyObject()));
    }
}

QBTFragmentGridDescriptorPtr QBTFragment::gridForScreenFormat(QBTMobileScreenFormat format) const
{
    // A per-format override wins; otherwise the base grid, which may be null.
    if (auto grid = ZWObjectFromVariant<QBTFragmentGridDescriptor>(m_gridDescsByScreenFormat.value(qint64(format))))
        return grid;
    return m_baseGrid;
}

void QBTFragment::setOverrideGrid(const QBTFragmentGridDescriptorPtr& grid, QBTMobileScreenFormat format)
{
    // A null grid removes the override for that format; a non-null one is stored as given, without
    // a copy.
    if (grid)
        m_gridDescsByScreenFormat.insert(qint64(format), ZWVariant(grid));
    else
        m_gridDescsByScreenFormat.remove(qint64(format));
}

// For each column a left guide at its position, plus a right guide at left + width when the grid
// has gutters or for the last column; 3 columns without gutter give Col 1 L, Col 2 L, Col 3 L, Col
// 3 R.
QList<QBTScreenGuidePtr> QBTFragment::visibleScreenGuidesIncludingGridForScreenFormat(QBTMobileScreenFormat format) const
{
    QList<QBTScreenGuidePtr> guides;
    const QBTFragmentGridDescriptorPtr grid = gridForScreenFormat(format);
    if (grid) {
        const qint64 columns = grid->numberOfColumns();
        const double width = grid->columnWidthForScreenFormat(format);
        const bool hasGutter = grid->gutterWidthInPixels() > 0;
        for (qint64 i = 0; i < columns; ++i) {
            const double left = grid->positionOfColumnAtIndex(i, format);
            auto l = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(left, format);
            l->setAssociatedObject(grid);
            // Column numbers in the names start at 1.
            l->setName(ZWFormat(QStringLiteral("Col %ld L"), i + 1));
            guides.append(l);
            if (hasGutter || i == columns - 1) {
                auto r = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(left + width, format);
                r->setAssociatedObject(grid);
                r->setName(ZWFormat(QStringLiteral("Col %ld R"), i + 1));
                guides.append(r);
            }
        }
    }
    // The screen's own guides (not the master ones) follow as copies, so changing the returned
    // guides leaves the screen's guides as they are.
    for (const QBTScreenGuidePtr& guide : m_screenGuides) {
        if (auto copy = std::dynamic_pointer_cast<QBTScreenGuide>(guide->copyObject()))
            guides.append(copy);
    }
    return guides;
}

// --- project graph

void QBTFragment::setOwner(TBNMutablePatch* newOwner)
{
    // Setting the same owner again keeps the current observation; otherwise the old one is dropped
    // before the owner changes and a new one made on the new owner.
    if (newOwner == owner())
        return;
    m_ownerObservation.reset();
    QBTProjectNode::setOwner(newOwner);
    if (newOwner) {
        m_ownerObservation = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(newOwner),
            [this](const ZWNotification& notification) { appPatchWasModified(notification); });
    }
}

void QBTFragment::appPatchWasModified(const ZWNotification& notification)
{
    // Only changes flagged as app-wide visual ones reset the size and thumbnail; every other
    // modification of the app patch is ignored here.
    if (notification.userInfo().value(QStringLiteral("isAppWideVisualPropertyChange")).toBool())
        _resetFragmentSizeAndThumbnail();
}

void QBTFragment::didJoinAppPatch()
{
    // The patch joins the document of the owning app patch, or none when the owner is not an app
    // patch node; containers and guides then get this screen as owner and guide tags.
    if (m_patch)
        m_patch->setDocument(appPatchNode() ? appPatchNode()->document() : nullptr);
    _setOwnerInClipContainers(this);
}

void QBTFragment::willDetachFromAppPatch()
{
    // Containers and guides are released first, then the patch leaves the document; guide tags are
    // returned through appPatch(), so they reach the document only while the owner is still set.
    _setOwnerInClipContainers(nullptr);
    if (m_patch)
        m_patch->setDocument(nullptr);
}

void QBTFragment::_setOwnerInClipContainers(QBTFragment* newOwner)
{
    // The tag provider is the document of the current app patch; without one, tags are neither
    // handed out nor returned, though leaving still zeros them.
    ZWTagProviding* provider = appPatch() ? appPatch()->document() : nullptr;
    const ZWObjectPtr ownerObject = newOwner ? newOwner->weak_from_this().lock() : nullptr;
    for (const QBTClipContainerPtr& container : clipContainers())
        container->setOwner(ownerObject);
    for (const QBTScreenGuidePtr& guide : std::as_const(m_screenGuides)) {
        // Joining with a document gives every untagged guide a tag; leaving returns each nonzero
        // tag and zeros it; all other cases leave tags unchanged.
        if (guide->tag() == 0 && newOwner && provider) {
            guide->setTag(provider->retainAvailableTag());
        } else if (guide->tag() != 0 && !newOwner) {
            if (provider)
                provider->releaseTag(guide->tag());
            guide->setTag(0);
        }
        // Each guide's owner is set in every case, to this screen or to none.
        guide->setOwner(ownerObject);
    }
}

void QBTFragment::_setOwnerOfClipContainers(const QList<QBTClipContainerPtr>& containers, const ZWObjectPtr& owner)
{
    for (const QBTClipContainerPtr& container : containers) {
        if (container)
            container->setOwner(owner);
    }
}

// Null containers and copies that are not containers are skipped; the map from each source
// container to its copy is what _copyClipContainerGroups reads afterwards.
QList<QBTClipContainerPtr> QBTFragment::_copiesOfClipContainers(const QList<QBTClipContainerPtr>& containers,
                                                                QHash<const QBTClipContainer*, QBTClipContainerPtr>& mapping)
{
    QList<QBTClipContainerPtr> copies;
    for (const QBTClipContainerPtr& container : containers) {
        auto copy = container ? std::dynamic_pointer_cast<QBTClipContainer>(container->copyObject()) : nullptr;
        if (!copy)
            continue;
        copies.append(copy);
        mapping.insert(container.get(), copy);
    }
    return copies;
}

// --- links between screens

QSet<QBTFragment*> QBTFragment::linkedFragments() const
{
    // Collects screens reached from the tap and long-press steps of every entry of every
    // container; the set holds no duplicates.
    QSet<QBTFragment*> set;
    for (const QBTClipContainerPtr& container : clipContainers())
        addLinkedFragmentsInSelfAndClips(container->clipsAndGaps(), set);
    return set;
}

void QBTFragment::addLinkedFragmentsInSelfAndClips(const QList<QBTClipBaseElementPtr>& objects,
                                                   QSet<QBTFragment*>& set) const
{
    for (const QBTClipBaseElementPtr& object : objects) {
        if (!object)
            continue;
        forEachLinkStep(*object, [&](const QBTInteractEventDescriptor& step) {
            // A go-to step adds its target when that is a screen; a target of another class is
            // logged and skipped.
            if (step.eventAction() == QBTInteractEventActionGoToTarget) {
                const ZWObjectPtr target = step.targetInProject();
                if (!target)
                    return;
                if (auto* fragment = dynamic_cast<QBTFragment*>(target.get()))
                    set.insert(fragment);
                else
                    ZWLog(QStringLiteral("** %s: %@ points to unknown class: %@"),
                          "-[QBTFragment addLinkedFragmentsInSelfAndClips:toSet:]", object, target);
            } else if (step.eventAction() == QBTInteractEventActionSendData) {
                // A send-data step adds its success and failure targets when they are screens;
                // null targets simply fail the cast.
                for (const ZWObjectPtr& target :
                     {step.postActionTargetInProject_onSuccess(), step.postActionTargetInProject_onFailure()}) {
                    if (auto* fragment = dynamic_cast<QBTFragment*>(target.get()))
                        set.insert(fragment);
                }
                const ZWObjectPtr service = step.targetInProject();
                const auto* naming = dynamic_cast<const QBTLinkedScreenNaming*>(service.get());
                if (!naming)
                    return;
                // The service names linked screens by the step's instance id, written as
                // upper-case text without braces; a null id passes a null string.
                const std::optional<QStringList> names = naming->linkedScreenNamesForInstanceId(
                    step.actionInstanceId().isNull() ? QString() : step.actionInstanceId().toString(QUuid::WithoutBraces).toUpper());
                QBTAppPatch* graph = appPatchNode();
                // Names are resolved against the app patch; without names or without an app patch
                // nothing more is added.
                if (!names || !graph)
                    return;
                for (const QString& name : *names) {
                    if (auto* fragment = dynamic_cast<QBTFragment*>(graph->nodeNamed(name).get()))
                        set.insert(fragment);
                }
            }
        });
    }
}

QSet<QBTClipBaseElement*> QBTFragment::clipsWithLinksTo(const ZWObject* node) const
{
    QSet<QBTClipBaseElement*> set;
    for (const QBTClipContainerPtr& container : clipContainers())
        filterFromClips(container->clipsAndGaps(), node, set);
    return set;
}

void QBTFragment::filterFromClips(const QList<QBTClipBaseElementPtr>& objects, const ZWObject* node,
                                  QSet<QBTClipBaseElement*>& set) const
{
    for (const QBTClipBaseElementPtr& object : objects) {
        if (!object)
            continue;
        forEachLinkStep(*object, [&](const QBTInteractEventDescriptor& step) {
            // Only go-to steps aimed at exactly this node count; a null node matches nothing.
            if (step.eventAction() == QBTInteractEventActionGoToTarget && node && step.targetInProject().get() == node)
                set.insert(object.get());
        });
    }
}

QSet<QBTFragment*> QBTFragment::nestedFragments() const
{
    QSet<QBTFragment*> set;
    for (const QBTClipContainerPtr& container : clipContainers()) {
        for (const QBTClipBaseElementPtr& object : container->clipsAndGaps()) {
            // An element is tested against both holding interfaces independently, so one element
            // can add its nested screen and its list head and tail.
            if (const auto* nesting = dynamic_cast<const QBTNestedFragmentHolding*>(object.get())) {
                if (QBTFragmentPtr nested = nesting->nestedFragment())
                    set.insert(nested.get());
            }
            if (const auto* list = dynamic_cast<const QBTListFragmentHolding*>(object.get())) {
                for (const QBTFragmentPtr& fragment : {list->headFragment(), list->tailFragment()}) {
                    if (fragment)
                        set.insert(fragment.get());
                }
            }
        }
    }
    return set;
}

QSet<ZWObject*> QBTFragment::referencedDataSourceProjectNodes() const
{
    QSet<ZWObject*> set;
    for (const QBTClipContainerPtr& container : clipContainers()) {
        for (const QBTClipBaseElementPtr& object : container->clipsAndGaps()) {
            const auto* sourcing = dynamic_cast<const QBTDataSheetSourcing*>(object.get());
            if (!sourcing)
                continue;
            const std::shared_ptr<QBTDataSheetNode> sheet = sourcing->sourceDataSheet();
            // A data sheet counts only when the element also takes its contents from it.
            if (sheet && sourcing->takeContentsFromDataSheet())
                set.insert(sheet.get());
        }
    }
    return set;
}

QSet<ZWObject*> QBTFragment::referencedSwitchProjectNodes() const
{
    QSet<ZWObject*> set;
    for (const QBTClipContainerPtr& container : clipContainers()) {
        for (const QBTClipBaseElementPtr& object : container->clipsAndGaps()) {
            if (!object)
                continue;
            forEachLinkStep(*object, [&](const QBTInteractEventDescriptor& step) {
                // Only go-to steps are looked at, and only targets that are switch nodes are kept.
                if (step.eventAction() != QBTInteractEventActionGoToTarget)
                    return;
                const ZWObjectPtr target = step.targetInProject();
                if (target && target->isKindOf<QBTSwitchNode>())
                    set.insert(target.get());
            });
        }
    }
    return set;
}

void QBTFragment::clearBacklinkedFragments()
{
    // The optional set is empty until collection starts: clearing makes it an empty set, and
    // addBacklinkedFragment adds only once that has happened.
    if (m_backlinkedFragments)
        m_backlinkedFragments->clear();
    else
        m_backlinkedFragments.emplace();
}

void QBTFragment::addBacklinkedFragment(QBTFragment* fragment)
{
    // Before the first clear, and for a null screen, additions are ignored.
    if (m_backlinkedFragments && fragment)
        m_backlinkedFragments->insert(fragment);
}

QList<QBTFragmentPtr> QBTFragment::fragmentsWithForwardLinksHere() const
{
    QList<QBTFragmentPtr> result;
    QBTAppPatch* graph = appPatchNode();
    if (!graph)
        return result;
    // The graph's link-depth ordering is used when it offers one, so the result follows that
    // order; otherwise the graph's own screen order.
    const auto* ordering = dynamic_cast<const QBTFragmentLinkDepthOrdering*>(graph);
    const QList<TBNNodePtr> fragments = ordering ? ordering->fragmentsSortedByLinkDepth() : graph->fragments();
    for (const TBNNodePtr& node : fragments) {
        auto fragment = std::dynamic_pointer_cast<QBTFragment>(node);
        if (!fragment || fragment.get() == this)
            continue;
        // Each other screen's full link set is built for this test, so the cost grows with the
        // number of screens times their elements.
        if (fragment->linkedFragments().contains(const_cast<QBTFragment*>(this)))
            result.append(fragment);
    }
    return result;
}

QList<QBTLinkingScreen> QBTFragment::chromeScreensLinkingHere() const
{
    QList<QBTLinkingScreen> screens;
    for (const QBTFragmentPtr& fragment : fragmentsWithForwardLinksHere())
        screens.append({fragment->name(), fragment->isKindOf<QBTMenuFragment>()});
    return screens;
}

double QBTFragment::chromeStatusBarLaidOutHeight() const
{
    const QBTClipContainerPtr container = deviceStatusBarClipContainer();
    const QList<QBTClipBaseElementPtr> entries = container ? container->clipsAndGaps() : QList<QBTClipBaseElementPtr>();
    // The height of the last entry's layout frame; 0 when there is no status bar container, it has
    // no entries, or its last entry is null.
    return entries.isEmpty() || !entries.last() ? 0 : entries.last()->layoutFrame().height();
}

namespace {

// Keeps only the members that are graph nodes; others are left out silently.
template <class T> QSet<TBNNode*> asNodeSet(const QSet<T*>& set)
{
    QSet<TBNNode*> nodes;
    nodes.reserve(set.size());
    for (T* object : set) {
        if (auto* node = dynamic_cast<TBNNode*>(object))
            nodes.insert(node);
    }
    return nodes;
}

} // namespace

QSet<TBNNode*> QBTFragment::mapLinkedNodes() const
{
    return asNodeSet(linkedFragments());
}

QSet<TBNNode*> QBTFragment::mapNestedNodes() const
{
    return asNodeSet(nestedFragments());
}

QSet<TBNNode*> QBTFragment::mapDataSourceNodes() const
{
    return asNodeSet(referencedDataSourceProjectNodes());
}

QSet<TBNNode*> QBTFragment::mapSwitchNodes() const
{
    return asNodeSet(referencedSwitchProjectNodes());
}

void QBTFragment::mapResetBacklinksAndThumbnail()
{
    // Clearing also starts backlink collection, since it leaves an empty set rather than none.
    clearBacklinkedFragments();
    setThumbnailImage(QImage());
}

QBTClipBaseElementPtr QBTFragment::progressIndicatorClip() const
{
    for (const QBTClipContainerPtr& container : clipContainers()) {
        for (const QBTClipBaseElementPtr& object : container->clipsAndGaps()) {
            // The first progress indicator in container order is returned, or null when no
            // container holds one.
            if (isElementOfClassNamed(object, QStringLiteral("QBTProgressIndicatorClip")))
                return object;
        }
    }
    return nullptr;
}

// Cuts references from the given screens to screens outside the collection: step targets in every
// touch sequence and nested screens. One record per cut reference is returned, carrying the
// target's class name, its name and a tag of 0.
QVariantList QBTFragment::cleanExternalReferencesInFragments(const QList<TBNNodePtr>& nodes)
{
    QSet<const TBNNode*> inCollection;
    for (const TBNNodePtr& node : nodes)
        inCollection.insert(node.get());
    auto leavesCollection = [&](const ZWObject* target) {
        const auto* fragment = dynamic_cast<const QBTFragment*>(target);
        // Only screens outside the collection count; null targets and targets of other classes are
        // kept.
        return fragment && !inCollection.contains(fragment);
    };

    QVariantList removed;
    for (const TBNNodePtr& node : nodes) {
        auto fragment = std::dynamic_pointer_cast<QBTFragment>(node);
        if (!fragment)
            continue;
        // Elements are gathered first, so the cutting below walks a fixed list while it changes
        // the steps.
        QList<QBTClipBaseElementPtr> elements;
        for (const QBTClipContainerPtr& container : fragment->clipContainers()) {
            for (const QBTClipBaseElementPtr& element : container->clipsAndGaps()) {
                if (element)
                    elements.append(element);
            }
        }
        for (const QBTClipBaseElementPtr& element : elements) {
            QList<QBTFragmentPtr> cut;
            for (const QBTInteractEventSequencePtr& sequence : element->allTouchInteractionEventSequences()) {
                if (!sequence)
                    continue;
                for (const QBTInteractEventDescriptorPtr& step : sequence->interactEvents()) {
                    const ZWObjectPtr target = step ? step->targetInProject() : nullptr;
                    if (!target || !leavesCollection(target.get()))
                        continue;
                    // The cast cannot fail here, because the target already passed the screen test
                    // in leavesCollection.
                    cut.append(std::dynamic_pointer_cast<QBTFragment>(target));
                    step->setTargetInProject(nullptr);
                }
            }
            if (auto* nesting = dynamic_cast<QBTNestedFragmentHolding*>(element.get())) {
                const QBTFragmentPtr nested = nesting->nestedFragment();
                if (nested && leavesCollection(nested.get())) {
                    cut.append(nested);
                    nesting->setNestedFragment(nullptr);
                }
            }
            for (const QBTFragmentPtr& target : std::as_const(cut)) {
                removed.append(QVariantMap{{QStringLiteral("className"), target->className()},
                                           {QStringLiteral("name"), target->name()},
                                           {QStringLiteral("tag"), qint64(0)}});
            }
        }
    }
    return removed;
}

// --- orderings and queries

QBTClipContainerGroupPtr QBTFragment::clipContainerGroupNamed(const QString& name) const
{
    for (const QBTClipContainerGroupPtr& group : m_clipContainerGroups) {
        // Names compare case-insensitively; the first matching group wins.
        if (group->name().compare(name, Qt::CaseInsensitive) == 0)
            return group;
    }
    return nullptr;
}

QBTClipContainerGroupPtr QBTFragment::groupForClipContainer(const QBTClipContainerPtr& container) const
{
    for (const QBTClipContainerGroupPtr& group : m_clipContainerGroups) {
        // A null container matches no group; otherwise the first group holding it is returned.
        if (container && group->contents().contains(container))
            return group;
    }
    return nullptr;
}

// Groups are taken from last to first; a flow group keeps its order, every other group is
// reversed. Groups [a, b], flow [c, d], [e, f] give [f, e, c, d, b, a].
QList<QBTClipContainerPtr> QBTFragment::groupContainersBackToFront() const
{
    QList<QBTClipContainerPtr> ordered;
    for (auto it = m_clipContainerGroups.crbegin(); it != m_clipContainerGroups.crend(); ++it) {
        const QList<QBTClipContainerPtr>& contents = (*it)->contents();
        if ((*it)->placesClipsInLayoutFlow())
            ordered += contents;
        else
            ordered += QList<QBTClipContainerPtr>(contents.crbegin(), contents.crend());
    }
    return ordered;
}

QList<QBTClipContainerPtr> QBTFragment::displayOrderedClipContainers() const
{
    const QList<QBTClipContainerPtr> containers = clipContainers();
    // With fewer than two containers the list is returned as it is, without the status bar check
    // or the reordering.
    if (containers.size() < 2)
        return containers;
    QBTClipContainerPtr statusBar = deviceStatusBarClipContainer();
    // A status bar container whose element is not a status bar clip is logged and left out of the
    // order.
    if (statusBar && !isElementOfClassNamed(elementOf(statusBar), QStringLiteral("QBTDeviceStatusBarClip"))) {
        QVariantList containerList;
        for (const QBTClipContainerPtr& container : containers)
            containerList.append(ZWVariant(container));
        ZWLog(QStringLiteral("** %s, %@: invalid or missing status bar clip, ccs are: %@"), ZW_METHOD_NAME, this,
              containerList);
        statusBar = nullptr;
    }
    QList<QBTClipContainerPtr> ordered = groupContainersBackToFront();
    // The nav bar and then the status bar go at the end, on top of every group container.
    if (const QBTClipContainerPtr navBar = navBarClipContainer())
        ordered.append(navBar);
    if (statusBar)
        ordered.append(statusBar);
    return ordered;
}

QList<QBTClipBaseElementPtr> QBTFragment::layoutOrderedClips() const
{
    QList<QBTClipBaseElementPtr> ordered;
    for (const QBTClipContainerPtr& container : groupContainersBackToFront()) {
        // Containers hidden by the user are left out; each remaining container adds its last
        // entry.
        if (container->isHiddenByUser())
            continue;
        if (QBTClipBaseElementPtr element = elementOf(container))
            ordered.append(element);
    }
    const QBTClipBaseElementPtr navBar = elementOf(navBarClipContainer());
    // Nav bar and status bar are put at the front, status bar first: each is prepended only when
    // its element is of the expected class.
    if (isElementOfClassNamed(navBar, QStringLiteral("QBTNavBarClip")))
        ordered.prepend(navBar);
    const QBTClipBaseElementPtr statusBar = elementOf(deviceStatusBarClipContainer());
    if (isElementOfClassNamed(statusBar, QStringLiteral("QBTDeviceStatusBarClip")))
        ordered.prepend(statusBar);
    return ordered;
}

QString QBTFragment::validateClipContainerName(const QString& name) const
{
    QString base = name;
    // A trailing run of digits after the last space is stripped: "Box 7" becomes "Box". A name
    // starting with its only space keeps it, and a trailing space alone is also stripped.
    const qsizetype lastSpace = name.lastIndexOf(QLatin1Char(' '));
    if (lastSpace > 0) {
        const QString tail = name.mid(lastSpace + 1);
        if (std::all_of(tail.begin(), tail.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
            base = name.left(lastSpace);
    }
    const QStringList names = clipContainerNames();
    auto taken = [&](const QString& candidate) {
        return std::any_of(names.begin(), names.end(),
                           [&](const QString& n) { return n.compare(candidate, Qt::CaseInsensitive) == 0; });
    };
    QString candidate = base;
    qint64 counter = 1;
    // Free base names are taken as they are; otherwise the counter starts at 2. With "Box" and
    // "Box 2" taken, "Box 7" gives "Box 3"; with no "Box" taken it gives "Box".
    while (taken(candidate))
        candidate = ZWFormat(QStringLiteral("%@ %ld"), base, ++counter);
    return candidate;
}

QList<QBTClipContainerPtr> QBTFragment::findChildrenOfBoxContainer(const QBTClipContainerPtr& box) const
{
    QList<QBTClipContainerPtr> children;
    if (!box)
        return children;
    for (const QBTClipContainerPtr& container : clipContainers()) {
        // Only direct children count, and the box itself is left out.
        if (container != box && container->containingBox() == box)
            children.append(container);
    }
    return children;
}

void QBTFragment::_toggleLayoutFlowTo(bool on, QBTClipBaseElement& element) const
{
    // Nothing changes when the element already has the asked flow state.
    if (element.followsLayoutFlow() == on)
        return;
    element.setFollowsLayoutFlow(on);
    // The leading and trailing edges follow the layout direction: left and right for a horizontal
    // layout, top and bottom otherwise.
    const quint64 leading = m_layoutIsHorizontal ? QBTLayoutEdgeLeft : QBTLayoutEdgeTop;
    const quint64 trailing = m_layoutIsHorizontal ? QBTLayoutEdgeRight : QBTLayoutEdgeBottom;
    const QBTLayoutRulePtr rule = element.priorityRuleForEdge(leading);
    auto clearOffsets = [](QBTLayoutRule& r, quint64 constrainer) {
        r.setConstrainer(constrainer);
        r.setPointOffsetFromConstrainer(0);
        r.setScreenProportionalOffsetFromConstrainer(0);
        r.setGridProportionalOffsetFromConstrainer(0);
    };
    // Turning the flow on retargets an existing leading rule to the flow with every offset zeroed
    // (no rule is created when none exists) and removes the trailing rule; a leading rule already
    // on the flow is left as it is.
    if (on && (!rule || rule->constrainer() != QBTLayoutConstrainerLayoutFlow)) {
        if (rule)
            clearOffsets(*rule, QBTLayoutConstrainerLayoutFlow);
        element.setContributesToLayoutFlow(true);
        if (const QBTLayoutRulePtr trailingRule = element.priorityRuleForEdge(trailing))
            element.removeLayoutRule(trailingRule);
    } else if (!on && rule && rule->constrainer() == QBTLayoutConstrainerLayoutFlow) {
        clearOffsets(*rule, QBTLayoutConstrainerScreen);
        element.setContributesToLayoutFlow(false);
    }
}

QSet<QString> QBTFragment::missingFontNames() const
{
    QSet<QString> names;
    for (const QBTClipContainerPtr& container : clipContainers()) {
        for (const QBTClipBaseElementPtr& object : container->clipsAndGaps()) {
            const auto* access = dynamic_cast<const QBTClipTextLayerAccess*>(object.get());
            const std::shared_ptr<VivuLayer> layer = access ? access->textLayer() : nullptr;
            const auto node = layer ? std::dynamic_pointer_cast<VivuTextNode>(layer->sourceNode()) : nullptr;
            // Names come from the source text nodes of text layers; a null missing-font name
            // counts as no missing font.
            if (node && !node->missingOriginalFontName().isNull())
                names.insert(node->missingOriginalFontName());
        }
    }
    return names;
}

QSet<QString> QBTFragment::missingFileReferences() const
{
    QSet<QString> paths;
    for (const QBTClipContainerPtr& container : clipContainers()) {
        for (const QBTClipBaseElementPtr& object : container->clipsAndGaps()) {
            const auto* access = dynamic_cast<const QBTClipMovieLayerAccess*>(object.get());
            const std::shared_ptr<VivuLayer> layer = access ? access->baseMovieLayer() : nullptr;
            const auto node = layer ? std::dynamic_pointer_cast<VivuBitmapBaseNode>(layer->sourceNode()) : nullptr;
            const QString path = node ? node->path() : QString();
            // Elements without a movie path, and paths that exist on disk, are skipped; each
            // missing file is logged once per element that refers to it.
            if (path.isEmpty() || QFileInfo::exists(path))
                continue;
            ZWLog(QStringLiteral("missing file '%@' for clip %@"), path, object);
            paths.insert(path);
        }
    }
    return paths;
}

// At most one element per container: the first entry that qualifies, in entry order.
template <class Q> static QList<QBTClipBaseElementPtr> firstQualifyingPerContainer(const QList<QBTClipContainerPtr>& containers, Q&& qualifies)
{
    QList<QBTClipBaseElementPtr> found;
    for (const QBTClipContainerPtr& container : containers) {
        for (const QBTClipBaseElementPtr& object : container->clipsAndGaps()) {
            if (object && qualifies(*object)) {
                found.append(object);
                break;
            }
        }
    }
    return found;
}

QList<QBTClipBaseElementPtr> QBTFragment::allDataSourceClips() const
{
    return firstQualifyingPerContainer(clipContainers(), [](const QBTClipBaseElement& e) { return e.isDataCollectionSource(); });
}

QList<QBTClipBaseElementPtr> QBTFragment::allClipsThatProvideContentAtRuntime() const
{
    return firstQualifyingPerContainer(clipContainers(),
                                       [](const QBTClipBaseElement& e) { return e.canProvideContentAtRuntime(); });
}

QList<QBTClipBaseElementPtr> QBTFragment::allClipsThatCanChangeNestedFragmentAtRuntime() const
{
    return firstQualifyingPerContainer(clipContainers(), [](const QBTClipBaseElement& e) {
        return dynamic_cast<const QBTNestedFragmentSwitching*>(&e) != nullptr;
    });
}

bool QBTFragment::generatesDataSheetMethods() const
{
    QBTAppPatch* graph = appPatchNode();
    if (!graph)
        return false;
    // During an export run the screens reached from stencils come from one shared pass instead of
    // a walk per screen.
    if (QBTStencilReachPass::isActive()) // an export run: the project's links are walked once
        return QBTStencilReachPass::fragmentsReachedFromStencils(*graph).contains(this);
    // A depth-first walk along linked screens; the visited set stops cycles, and reaching this
    // screen from any screen ends the walk with true.
    std::function<bool(QBTFragment*, QSet<QBTFragment*>&)> reaches = [&](QBTFragment* s, QSet<QBTFragment*>& visited) {
        if (!s || visited.contains(s))
            return false;
        visited.insert(s);
        for (QBTFragment* linked : s->linkedFragments()) {
            if (linked == this || reaches(linked, visited))
                return true;
        }
        return false;
    };
    // Each nestable screen (stencil) is a starting point with a fresh visited set: a stencil
    // linking to A, which links here, gives true.
    for (const TBNNodePtr& node : graph->fragments()) {
        auto* stencil = dynamic_cast<QBTNestableFragmentTraits*>(node.get());
        if (!stencil)
            continue;
        QSet<QBTFragment*> visited;
        if (reaches(dynamic_cast<QBTFragment*>(node.get()), visited))
            return true;
    }
    return false;
}

QBTFragmentPtr QBTFragment::containingTabBarFragment() const
{
    // This screen is marked visited up front, so a link cycle back here is never followed.
    QSet<const QBTFragment*> visited{this};
    std::function<QBTFragmentPtr(const QBTFragment&)> search = [&](const QBTFragment& from) -> QBTFragmentPtr {
        for (const QBTFragmentPtr& s : from.fragmentsWithForwardLinksHere()) {
            if (visited.contains(s.get()))
                continue;
            visited.insert(s.get());
            const auto* menu = dynamic_cast<const QBTMenuFormatting*>(s.get());
            // The first screen met, depth first along screens that link here, whose menu format is
            // 2 is returned; null when the walk finds none.
            if (menu && menu->menuFormat() == 2)
                return s;
            if (QBTFragmentPtr found = search(*s))
                return found;
        }
        return nullptr;
    };
    return search(*this);
}

std::optional<QSet<QBTClipBaseElement*>> QBTFragment::clipsWithInteractEventsOfType(quint64 kind,
                                                                                      const QBTClipBaseElement* target) const
{
    // A null target gives no answer at all, unlike a target that simply matches nothing, which
    // gives an empty set.
    if (!target)
        return std::nullopt;
    QSet<QBTClipBaseElement*> found;
    for (const QBTClipContainerPtr& container : clipContainers()) {
        for (const QBTClipBaseElementPtr& element : container->clipsAndGaps()) {
            if (!element)
                continue;
            QList<QBTInteractEventSequencePtr> sequences = element->allTouchInteractionEventSequences();
            // Triggered sequences are searched as well as touch sequences, unlike the link queries
            // above.
            sequences += element->allTriggeredEventSequences();
            for (const QBTInteractEventSequencePtr& sequence : std::as_const(sequences)) {
                for (const QBTInteractEventDescriptorPtr& step : sequence ? sequence->interactEvents()
                                                                          : QList<QBTInteractEventDescriptorPtr>()) {
                    if (!step || step->eventAction() != kind)
                        continue;
                    const ZWObjectPtr aim = step->targetInProject();
                    bool hits = false;
                    // Element actions match when the custom action is owned by the target;
                    // show-hide steps match when the aimed container holds the target, which
                    // therefore must be held by a shared pointer; every other kind matches the
                    // target itself.
                    if (kind == QBTInteractEventActionElementAction) {
                        const auto action = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(aim);
                        hits = action && action->owner().get() == target;
                    } else if (kind == QBTInteractEventActionShowHide) {
                        const auto holder = std::dynamic_pointer_cast<QBTClipContainer>(aim);
                        hits = holder && holder->clipsAndGaps().contains(std::const_pointer_cast<QBTClipBaseElement>(
                                             std::dynamic_pointer_cast<const QBTClipBaseElement>(target->weak_from_this().lock())));
                    } else {
                        hits = aim.get() == target;
                    }
                    if (hits)
                        found.insert(element.get());
                }
            }
        }
    }
    return found;
}

bool QBTFragment::usesDarkBackground() const
{
    // The per-screen override decides when set; otherwise the app type does, and without a
    // reachable app patch the answer is light.
    if (m_overridesAppWideBackgroundColor)
        return m_usesDarkBackgroundOverride;
    QBTAppRootNodeTraits* root = m_overrideAppPatchRootNode;
    if (!root && appPatch())
        root = appPatch()->rootNode();
    const auto* graph = root ? dynamic_cast<const QBTAppPatch*>(root->ownerAppPatch()) : nullptr;
    if (!graph)
        return false;
    // App types 0 and 1280 give a light background; every other type a dark one.
    return graph->appType() != 0 && graph->appType() != 1280;
}

void QBTFragment::setDisablesStatusBar(bool value)
{
    // An unchanged value does nothing; with no containers the value is stored without hiding
    // entries or resetting sizes.
    if (value == m_disablesStatusBar)
        return;
    m_disablesStatusBar = value;
    if (clipContainers().isEmpty())
        return;
    if (const QBTClipContainerPtr statusBar = deviceStatusBarClipContainer()) {
        // Every entry of the status bar container is hidden or shown with the flag.
        for (const QBTClipBaseElementPtr& entry : statusBar->clipsAndGaps()) {
            if (entry)
                entry->setHidden(value);
        }
    }
    _resetFragmentSizeAndThumbnail();
}

QList<std::shared_ptr<QBTCustomInteractEventAction>> QBTFragment::publishedCustomInteractEventActions() const
{
    QList<std::shared_ptr<QBTCustomInteractEventAction>> actions = QBTProjectNode::publishedCustomInteractEventActions();
    const ZWObjectPtr self = std::const_pointer_cast<ZWObject>(weak_from_this().lock());
    // Each made action is owned by this screen, carries the screen icon, is visible only on its
    // owner and is appended to the list in the order made.
    auto make = [&](const QString& identifier, const QString& name, const QString& description) {
        auto action = std::make_shared<QBTCustomInteractEventAction>(identifier, self);
        action->setName(name);
        action->setDisplayDescription(description);
        action->setIcon(screenActionIcon());
        action->setProjectLevelVisibility(QBTCustomActionVisibleOnOwnerOnly);
        actions.append(action);
        return action;
    };
    auto withArgument = [](const std::shared_ptr<QBTCustomInteractEventAction>& action, quint64 type,
                           const QString& label, bool async) {
        action->setTakesArgument(true);
        action->setArgumentDataType(type);
        action->setArgumentLabel(label);
        action->setAsync(async);
    };
    withArgument(make(QStringLiteral("refreshDataSheet"), QStringLiteral("Refresh data sheet"),
                      QStringLiteral("Reload contents of the selected data sheet from web service.")),
                 QBTActionArgumentTypeDataSheet, QStringLiteral("Sheet:"), false);
    withArgument(make(QStringLiteral("showAlertDialog"), QStringLiteral("Show question popup"),
                      QStringLiteral("Show message given as an argument with Ok and Cancel buttons. Pressing the "
                                     "Cancel button will stop the action sequence.")),
                 QBTActionArgumentTypeText, QStringLiteral("Message:"), true);
    withArgument(make(QStringLiteral("showAlertDialogSimple"), QStringLiteral("Show message popup"),
                      QStringLiteral("Show message given as an argument.")),
                 QBTActionArgumentTypeText, QStringLiteral("Message:"), true);
    // The delete-entry action appears only for screens a stencil reaches, and the clear-fields
    // action only when some container has a data source element; neither takes an argument.
    if (generatesDataSheetMethods())
        make(QStringLiteral("deleteDataSheetEntry"), QStringLiteral("Delete entry"),
             QStringLiteral("Delete corresponding data sheet entry if exists."));
    if (!allDataSourceClips().isEmpty())
        make(QStringLiteral("clearDataSourceClips"), QStringLiteral("Clear input fields"),
             QStringLiteral("Clear all elements in the block which the user can use to input data (i.e. text field)."));
    return actions;
}

QList<QVariantMap> QBTFragment::referencesToProjectNode(const TBNNode& node) const
{
    QList<QVariantMap> records;
    for (const QBTClipContainerPtr& container : clipContainers()) {
        for (const QBTClipBaseElementPtr& element : container->clipsAndGaps()) {
            if (!element)
                continue;
            for (const QBTInteractEventSequencePtr& sequence : element->allTouchInteractionEventSequences()) {
                // Only the target-in-project key of each step is searched for references to the
                // node.
                for (const QBTInteractEventDescriptorPtr& step : sequence->interactEvents())
                    records += QBTReferencesToProjectNodeUnderKeys(*step, {QStringLiteral("targetInProject")}, node);
            }
        }
    }
    return records;
}

void QBTFragment::clearReferencesToProjectNode(const TBNNode& node)
{
    // A node not held by a shared pointer has no pointer to clear by, so nothing is done.
    const ZWObjectPtr target = std::const_pointer_cast<ZWObject>(node.weak_from_this().lock());
    if (!target)
        return;
    for (const QBTClipContainerPtr& container : clipContainers()) {
        for (const QBTClipBaseElementPtr& element : container->clipsAndGaps()) {
            if (element)
                element->clearReferencesToProjectNode(target);
        }
    }
}

// --- copy and archive

ZWObjectPtr QBTFragment::copyObject() const
{
    // The base copy takes the table-copied properties; the properties marked notCopied are set
    // below through their setters so their side effects run on the copy.
    auto copy = std::dynamic_pointer_cast<QBTFragment>(QBTProjectNode::copyObject());
    if (!copy)
        return nullptr;
    // The copy starts editing in its default format: setting the field first keeps the setter's
    // unset-editing rule from applying.
    copy->m_screenFormatInEditing = m_defaultScreenFormat;
    copy->setDefaultScreenFormat(m_defaultScreenFormat);
    copy->setCustomCanvasSize(m_customCanvasSize);
    copy->setDisablesStatusBar(m_disablesStatusBar);
    // The copy's patch is renamed after the copy and takes the source patch's canvas size.
    if (copy->m_patch) {
        copy->m_patch->setName(ZWFormat(QStringLiteral("Fragment patch '%@'"), copy->name()));
        if (m_patch)
            copy->m_patch->setCanvasSize(m_patch->canvasSize());
    }
    // The grids are copied, not shared, before setInitialState, so it does not replace them with a
    // fresh base grid.
    copy->_setBaseGrid(m_baseGrid, m_gridDescsByScreenFormat);
    copy->setInitialState();
    return copy;
}

void QBTFragment::encodeWithCoder(ZWCoder& coder) const
{
    // The base class's data first, then every archived property of this class's table.
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTFragment::initWithCoder(ZWCoder& coder)
{
    // Decoding starts from the fields of a screen read from nothing: the creation defaults do not apply.
    m_defaultScreenFormat = 0;
    m_screenFormatInEditing = 0;
    m_supportsPortraitLayouts = false;
    m_patch.reset();
    m_screenGuides.clear();
    m_baseGrid.reset();
    m_gridDescsByScreenFormat.clear();
    m_clipContainerGroups.clear();
    // Layout inputs are marked changed for the cleared groups before anything is read.
    QBTLayoutInputs::didChange();
    // On failure the fields stay as cleared above, with no patch and no groups.
    if (!SuperClass::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // A missing patch is replaced by a default one sized from the decoded default format.
    if (!m_patch) {
        ZWLog(QStringLiteral("*** %s, %@: patch not encoded, will default!"), ZW_METHOD_NAME, this);
        createDefaultPatch();
    }
    const ZWObjectPtr self = weak_from_this().lock();
    // Decoded guides are owned by this screen; their tags stay as decoded.
    for (const QBTScreenGuidePtr& guide : std::as_const(m_screenGuides))
        guide->setOwner(self);
    // Supplies the base grid and default groups when the archive had none, and rebuilds the held
    // clips.
    setInitialState();
    return true;
}

void QBTFragment::decodeDefaultScreenFormat(ZWCoder& coder, const QString& key)
{
    QBTMobileScreenFormat format = quint64(coder.decodeInt64(key));
    // Format 0 has no size: such a screen would render and lay out at 0 × 0.
    if (format == 0) {
        ZWLog(QStringLiteral("** %s, %@: no default screen format stored, using %ld"), ZW_METHOD_NAME, this,
              qint64(kDefaultScreenFormat));
        // The fallback is logged each time, so screens archived without a format show up in the
        // log.
        format = kDefaultScreenFormat;
    }
    m_defaultScreenFormat = format;
    // The editing format follows only while unset, as in setDefaultScreenFormat.
    if (m_screenFormatInEditing == 0)
        m_screenFormatInEditing = format;
}

void QBTFragment::decodeScreenFormatInEditing(ZWCoder& coder, const QString& key)
{
    // When the key is absent the current value stays, which may already have been set by
    // decodeDefaultScreenFormat.
    if (coder.containsValueForKey(key))
        m_screenFormatInEditing = quint64(coder.decodeInt64(key));
}

void QBTFragment::decodeSupportsLandscape(ZWCoder& coder, const QString& key)
{
    // An absent key means no landscape support.
    m_supportsLandscapeLayouts = coder.containsValueForKey(key) && coder.decodeBool(key);
}

void QBTFragment::decodeSupportsPortrait(ZWCoder& coder, const QString& key)
{
    // Projects from before landscape support are portrait only, whatever they stored here.
    m_supportsPortraitLayouts = coder.containsValueForKey(kSupportsLandscapeKey) ? coder.decodeBool(key) : true;
}

void QBTFragment::encodePatch(ZWCoder& coder, const QString& key) const
{
    // A patch that cannot be written fails the coder, and so the save: a project must not be saved
    // without what the screen's patch holds.
    coder.encodeObject(m_patch, key);
}

void QBTFragment::decodePatch(ZWCoder& coder, const QString& key)
{
    // initWithCoder falls back to a default patch when this leaves the field null.
    m_patch = coder.decodeObjectOfClass<VivuTiledPatch>(key);
}

void QBTFragment::decodeBaseGrid(ZWCoder& coder, const QString& key)
{
    // Without the key the base grid stays null from the start of decoding, and setInitialState
    // then makes a new one.
    if (coder.containsValueForKey(key))
        m_baseGrid = coder.decodeObjectOfClass<QBTFragmentGridDescriptor>(key);
}

void QBTFragment::decodeGridDescs(ZWCoder& coder, const QString& key)
{
    // The per-format grids belong to the base grid: without it they are not read.
    if (!coder.containsValueForKey(kBaseGridKey))
        return;
    const ZWIntKeyedMap stored = coder.decodeIntKeyedMap(key);
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        // Only grid descriptors are kept, stored as decoded without a copy; other values are
        // dropped.
        if (auto grid = ZWObjectFromVariant<QBTFragmentGridDescriptor>(it.value()))
            m_gridDescsByScreenFormat.insert(it.key(), ZWVariant(grid));
    }
}
