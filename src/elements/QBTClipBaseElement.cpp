/*
 * Holds the state that every screen element shares: timing, touch and triggered interaction
 * sequences, and layout rules. It also holds flow flags with per-format overrides, owned layers,
 * data links and a localization key. One property table drives archiving and copying, and code
 * reads older archive forms and copies the parts the table marks not copied. Joining a patch
 * creates a tiled sub-patch with a comp node, builds owned layers, tags nodes and starts the
 * project and localization-key observations; leaving stops them. Blur, background and shadow
 * filter nodes live in the sub-patch and are rebuilt from three flags, taken off for focus editing
 * and put back on exit.
 */
#include "QBTClipBaseElement.h"

#include "KMSurfaceAccessScope.h"
#include "PlinthResourceDir.h"
#include "QBTAppPatchTraits.h"
#include "QBTAppRootNodeTraits.h"
#include "QBTCleanStringForID.h"
#include "QBTClipContainerTraits.h"
#include "QBTClipElementCompNode.h"
#include "QBTColorUtils.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSlotValue.h"
#include "QBTElementRasterising.h"
#include "QBTFragmentTraits.h"
#include "QBTLocalizableElementRegistry.h"
#include "QBTLocalizationSheetTraits.h"
#include "QBTProjectNotifications.h"
#include "QBTTextStyleDescriptor.h"
#include "VivuNode.h"
#include "VivuShapesNode.h"
#include "VivuTiledPatch.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWStringFormat.h"

#include <fontconfig/fontconfig.h>
#include <utility>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTClipBaseElement, VivuElement)

const QString QBTClipBaseElement::kRootNullLayerRole = QStringLiteral("rootNull");
const QString QBTClipBaseElement::kShadowFilterNodeName = QStringLiteral("_shadow");
const QString QBTClipBaseElement::kBlurFilterNodeName = QStringLiteral("_blur");
const QString QBTClipBaseElement::kBackgroundFilterNodeName = QStringLiteral("_background");
const QString QBTClipBaseElement::kShadowFilterNodeClassName = QStringLiteral("QBTShadowFilterNode");
const QString QBTClipBaseElement::kBlurFilterNodeClassName = QStringLiteral("QBTBlurFilterNode");
const QString QBTClipBaseElement::kBackgroundFilterNodeClassName = QStringLiteral("QBTBackgroundShapeFilterNode");

namespace {

const QString kLayerTagKey = QStringLiteral("Vivu::tag");
const QString kDurationKey = QStringLiteral("QBT::duration");
const QString kInteractFlagsKey = QStringLiteral("QBT::interactFlags");
const QString kContentSizeKey = QStringLiteral("QBT::contentSizePt");
const QString kContributesKey = QStringLiteral("QBT::contributesToLayoutFlow");
const QString kFollowsKey = QStringLiteral("QBT::followsLayoutFlow");
const QString kContentSizeOverrideKey = QStringLiteral("QBT::contentSizePtOverride");
const QString kContributesOverrideKey = QStringLiteral("QBT::contributesToLayoutFlowOverride");
const QString kFollowsOverrideKey = QStringLiteral("QBT::followsLayoutFlowOverride");
const QString kContainerKey = QStringLiteral("QBT::track");
const QString kCenterContentKey = QStringLiteral("QBT::centerContentOnLeftEdge");
const QString kLayoutRulesKey = QStringLiteral("QBT::layoutRules");
const QString kTouchSequencesKey = QStringLiteral("QBT::interactEventSeqs");
const QString kTriggeredSequencesKey = QStringLiteral("QBT::triggeredInteractEventSeqs");
const QString kOwnedLayersKey = QStringLiteral("QBT::ownedLayers");
const QString kLinkagePathKey = QStringLiteral("QBT::dataLinkagePath::contents");
const QString kLinkageSavesKey = QStringLiteral("QBT::dataLinkageSavesImmediately::contents");
const QString kWebDataLinksKey = QStringLiteral("QBT::reactDataLinkDescriptors");
const QString kLocalizationKeyKey = QStringLiteral("QBT::localizationKey");
const QString kBackgroundShapeKey = QStringLiteral("QBT::backgroundShapeEnabled");
// Keys of older documents, read and never written.
const QString kLegacyTouchStepsKey = QStringLiteral("QBT::interactEventDescs");
const QString kLegacyTriggeredStepsKey = QStringLiteral("QBT::triggeredInteractEvents");
const QString kLegacyScrollStepsKey = QStringLiteral("QBT::scrollTriggerInteractEvents");
const QString kLegacyRootNullLayerKey = QStringLiteral("QBT::rootNullLayer");

// Keys of the notifications' user info: the node changed in an app-patch change, and the old and
// new key of a localization key change.
const QString kModifiedNodeKey = QStringLiteral("modifiedNode");
const QString kOldKeyKey = QStringLiteral("oldKey");
const QString kNewKeyKey = QStringLiteral("newKey");

// The layer class whose content node draws vector shapes; the root null layer of older documents is
// one, and its canvas size is cleared on loading.
const QString kShapeLayerClassName = QStringLiteral("VivuShapeLayer");

} // namespace

std::pmr::memory_resource& QBTClipBaseElement::elementPool()
{
    // One pool of blocks for each size up to that of the largest element; never destroyed, so that
    // elements released at exit still give their memory back to it.
    static auto* pool = new std::pmr::synchronized_pool_resource(std::pmr::pool_options{0, 8192});
    return *pool;
}

// The three overrides exist from construction, so decoding starts with them; decodeLegacyValues
// resets the two flow overrides only for archives without them.
QBTClipBaseElement::QBTClipBaseElement()
    : m_contentSizeInPointsOverride(
          QBTScreenFormatPropertyOverride::overrideWithPropertyName(QStringLiteral("contentSizeInPoints"))),
      m_contributesToLayoutFlowOverride(
          QBTScreenFormatPropertyOverride::overrideWithPropertyName(QStringLiteral("contributesToLayoutFlow"))),
      m_followsLayoutFlowOverride(
          QBTScreenFormatPropertyOverride::overrideWithPropertyName(QStringLiteral("followsLayoutFlow")))
{
}

QBTClipBaseElement::~QBTClipBaseElement()
{
    // Only an element filed in the registry is removed, under the key it is filed by;
    // setLocalizationKey keeps that key current.
    if (m_filedByLocalizationKey)
        QBTLocalizableElementRegistry::remove(*this, m_localizationKey);
}

void QBTClipBaseElement::defineProperties(ZWClassInfo& info)
{
    // In the order of the archive. Copies take the plain values from here; the rules, sequences and
    // background shape are copied in code (copyClipValuesTo), and the older forms of the archive are read
    // in code after the table (decodeLegacyValues).
    //
    // A new element holds duration 1, so an archive without a valid duration keeps it: the setter logs the
    // value and refuses it.
    using C = QBTClipBaseElement;
    info.addProperty("durationInClipPoints", &C::durationInClipPoints, &C::setDurationInClipPoints)
        .archived(kDurationKey);
    info.addProperty("enabledInteractions", &C::enabledInteractions, &C::setEnabledInteractions)
        .archived(kInteractFlagsKey);
    info.addProperty("contentSizeInPoints", &C::contentSizeInPoints, &C::setContentSizeInPoints)
        .archived(kContentSizeKey);
    info.addProperty("contributesToLayoutFlow", &C::contributesToLayoutFlow, &C::setContributesToLayoutFlow)
        .archived(kContributesKey);
    info.addProperty("followsLayoutFlow", &C::followsLayoutFlow, &C::setFollowsLayoutFlow).archived(kFollowsKey);
    info.addProperty("contentSizeInPointsOverride", &C::contentSizeInPointsOverride, &C::setContentSizeInPointsOverride)
        .archived(kContentSizeOverrideKey)
        .copied(ZWCopyMode::Deep);
    info.addProperty("contributesToLayoutFlowOverride", &C::contributesToLayoutFlowOverride,
                     &C::setContributesToLayoutFlowOverride)
        .archived(kContributesOverrideKey)
        .copied(ZWCopyMode::Deep);
    info.addProperty("followsLayoutFlowOverride", &C::followsLayoutFlowOverride, &C::setFollowsLayoutFlowOverride)
        .archived(kFollowsOverrideKey)
        .copied(ZWCopyMode::Deep);
    // The container is held weakly (containerTraits locks it), written only when set, and not
    // copied, so a copy starts without one.
    info.addProperty("clipContainer", &C::clipContainer, &C::setClipContainer)
        .archived(kContainerKey, ZWArchiveOption::WhenSet | ZWArchiveOption::Conditional)
        .weak()
        .notCopied();
    info.addProperty("centerContentOnLeftEdge", &C::centerContentOnLeftEdge, &C::setCenterContentOnLeftEdge)
        .archived(kCenterContentKey);
    info.addProperty("layoutRules", &C::layoutRules, &C::setLayoutRules).archived(kLayoutRulesKey).notCopied();
    info.addProperty("touchInteractionEventSequences", &C::touchInteractionEventSequencesByKind,
                     &C::setTouchInteractionEventSequencesByKind)
        .archived(kTouchSequencesKey)
        .notCopied();
    info.addProperty("allTriggeredEventSequences", &C::allTriggeredEventSequences, &C::setTriggeredEventSequences)
        .archived(kTriggeredSequencesKey)
        .notCopied();
    info.addProperty("ownedLayers", &C::ownedLayers, &C::setOwnedLayers).archived(kOwnedLayersKey).notCopied();
    info.addProperty("contentsDataLinkagePath", &C::contentsDataLinkagePath, &C::setContentsDataLinkagePath)
        .archived(kLinkagePathKey, ZWArchiveOption::WhenSet);
    // Own encoder, default decoder: the flag is written only beside a linkage path.
    info.addProperty("contentsDataLinkageSavesImmediatelyOnEdit", &C::contentsDataLinkageSavesImmediatelyOnEdit,
                     &C::setContentsDataLinkageSavesImmediatelyOnEdit)
        .archived(kLinkageSavesKey, &C::encodeLinkageSavesFlag, nullptr);
    info.addProperty("webDataLinkDescriptors", &C::webDataLinkDescriptors, &C::setWebDataLinkDescriptors)
        .archived(kWebDataLinksKey)
        .copied(ZWCopyMode::Deep);
    info.addProperty("localizationKey", &C::localizationKey, &C::setLocalizationKey)
        .archived(kLocalizationKeyKey, ZWArchiveOption::WhenSet)
        .notCopied();
    info.addProperty("backgroundShapeEnabled", &C::backgroundShapeEnabled, &C::setBackgroundShapeEnabled)
        .archived(kBackgroundShapeKey)
        .notCopied();
    // Element kinds that offer a shadow or a blur archive and copy their own settings and set these again.
    info.addProperty("shadowFilterEnabled", &C::shadowFilterEnabled, &C::setShadowFilterEnabled).notCopied();
    info.addProperty("blurFilterEnabled", &C::blurFilterEnabled, &C::setBlurFilterEnabled).notCopied();
}

// --- creation

void QBTClipBaseElement::initWithName(const QString& name)
{
    // Every other creation default (duration 1, the three overrides, empty collections) is the
    // constructor's, which decoding starts from as well.
    VivuElement::initWithName(name);
    m_layoutRules.reserve(10);
}

// --- copying

ZWObjectPtr QBTClipBaseElement::copyObject() const
{
    // Null when the base's copy is not a clip element; clip values are added only to a real copy.
    auto copy = std::dynamic_pointer_cast<QBTClipBaseElement>(VivuElement::copyObject());
    if (!copy)
        return nullptr;
    copyClipValuesTo(*copy);
    return copy;
}

VivuLayerPtr QBTClipBaseElement::deepCopyWithNodeMapping(const TBNNodeMapping& mapping) const
{
    // An element inside a copied patch keeps its design data as a copy made alone does.
    auto copy = std::dynamic_pointer_cast<QBTClipBaseElement>(VivuElement::deepCopyWithNodeMapping(mapping));
    if (!copy)
        return nullptr;
    copyClipValuesTo(*copy);
    return copy;
}

void QBTClipBaseElement::copyClipValuesTo(QBTClipBaseElement& copy) const
{
    // The table's copied properties first; the rules, sequences and background below are marked
    // not copied there and are done by hand.
    copy.copyPropertiesFrom(*this);

    // The background node's settings travel with the copy; the shadow and blur flags are set again by
    // the element kinds from their own copied settings.
    if (m_backgroundShapeEnabled) {
        // The background node's copy is parked in m_pendingBackgroundNode.
        // setBackgroundShapeEnabled then makes filterNodeNamed use it when the copy's sub-patch
        // has no node of that name yet.
        if (const VivuNodePtr background = backgroundShapeNode())
            copy.m_pendingBackgroundNode = std::dynamic_pointer_cast<VivuNode>(background->copyObject());
        copy.setBackgroundShapeEnabled(true);
    }

    // Rules go through addLayoutRule, so null copies and repeats are dropped and each addition
    // reports a layout change.
    for (const QBTLayoutRulePtr& rule : m_layoutRules)
        copy.addLayoutRule(std::dynamic_pointer_cast<QBTLayoutRule>(rule->copyObject()));
    // A sequence whose copy is not a QBTInteractEventSequence gives null, which setInteractEvents
    // takes as removing that kind.
    for (auto it = m_touchSequences.constBegin(); it != m_touchSequences.constEnd(); ++it)
        copy.setInteractEvents(std::dynamic_pointer_cast<QBTInteractEventSequence>(it.value()->copyObject()), it.key());
    QList<QBTInteractEventSequencePtr> triggered;
    for (const QBTInteractEventSequencePtr& sequence : m_triggeredSequences) {
        if (auto sequenceCopy = std::dynamic_pointer_cast<QBTInteractEventSequence>(sequence->copyObject()))
            triggered.append(sequenceCopy);
    }
    // Assigned directly, replacing whatever the copy already held; copies that fail the cast are
    // left out.
    copy.m_triggeredSequences = triggered;

    copy.clearSceneTagsAfterCopy();
}

void QBTClipBaseElement::clearSceneTagsAfterCopy()
{
    // Set directly, telling nobody: the copy takes fresh tags when it joins a screen of a document.
    setTag(0);
    for (const VivuLayerOwnedBaseNodePtr& node : ownedNodes()) {
        if (node)
            node->setTag(0);
    }
    for (const VivuLayerPtr& layer : sublayers())
        layer->setTag(0);
}

// --- archiving

void QBTClipBaseElement::encodeWithCoder(ZWCoder& coder) const
{
    // Side files of the element's layers and sub-patch lie in a folder of the element's own.
    const QString context = ZWFormat(QStringLiteral("clip%ld"), tag());
    // The folder is named from the tag, for example tag 42 gives "clip42"; decoding rebuilds the
    // name from the archived tag, so both must use the same form.
    const bool usesContexts = coder.supportsFileContexts();
    if (usesContexts)
        coder.enterFileContext(context);
    VivuElement::encodeWithCoder(coder);
    if (usesContexts)
        coder.exitFileContext(context);
    // The table's properties go outside the folder, after the base's values.
    encodeProperties(coder, staticClassInfo());
}

bool QBTClipBaseElement::initWithCoder(ZWCoder& coder)
{
    // The tag is read before the base decoder so the folder the encoder entered can be entered
    // again.
    const QString context = ZWFormat(QStringLiteral("clip%ld"), coder.decodeInt64(kLayerTagKey));
    const bool usesContexts = coder.supportsFileContexts();
    if (usesContexts)
        coder.enterFileContext(context);
    const bool basesRead = VivuElement::initWithCoder(coder);
    if (usesContexts)
        coder.exitFileContext(context);
    // A failure of the base or the table stops before any legacy values are read.
    if (!basesRead || !decodeProperties(coder, staticClassInfo()))
        return false;
    decodeLegacyValues(coder);
    // Answers the coder's state after the legacy reading, so a failure recorded there fails the
    // whole load.
    return !coder.hasFailed();
}

// A null path skips the flag; an empty but non-null path still writes it.
void QBTClipBaseElement::encodeLinkageSavesFlag(ZWCoder& coder, const QString& key) const
{
    // Written with the linkage path only: without a path the flag means nothing.
    if (!m_contentsDataLinkagePath.isNull())
        coder.encodeBool(m_contentsDataLinkageSavesImmediatelyOnEdit, key);
}

void QBTClipBaseElement::decodeLegacyValues(ZWCoder& coder)
{
    // Documents written before the flow flag existed: an element whose top rule follows the layout flow
    // follows it.
    if (!coder.containsValueForKey(kFollowsKey)) {
        // priorityRuleForEdge gives the last-added rule for the top edge; without one the element
        // does not follow the flow.
        const QBTLayoutRulePtr top = priorityRuleForEdge(QBTLayoutEdgeTop);
        setFollowsLayoutFlow(top && top->constrainer() == QBTLayoutConstrainerLayoutFlow);
    }
    // A flowing element's top edge sits at the flow position: a fraction of the screen stored with its
    // top rule never applies and is dropped on every load.
    if (m_followsLayoutFlow) {
        // For example a stored top-rule fraction of 0.25 becomes 0.0 on this load.
        if (const QBTLayoutRulePtr top = priorityRuleForEdge(QBTLayoutEdgeTop))
            top->setScreenProportionalOffsetFromConstrainer(0.0);
    }

    // Documents written before touch kinds held sequences kept one step per kind.
    if (!coder.containsValueForKey(kTouchSequencesKey)) {
        const ZWIntKeyedMap stored = coder.decodeIntKeyedMap(kLegacyTouchStepsKey);
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
            // Each stored step becomes a one-step sequence under the same touch kind; objects of
            // another class are logged and skipped.
            if (auto step = ZWObjectFromVariant<QBTInteractEventDescriptor>(it.value()))
                m_touchSequences.insert(it.key(), std::make_shared<QBTInteractEventSequence>(
                                                      QList<QBTInteractEventDescriptorPtr>{step}));
            else
                ZWCoderLogWrongKind(kLegacyTouchStepsKey, QBTInteractEventDescriptor::staticClassInfo().name(),
                                    it.value());
        }
    }

    // Documents written before triggered sequences kept single triggered steps, and before that scroll
    // steps that named their guide by its scene tag.
    if (!coder.containsValueForKey(kTriggeredSequencesKey)) {
        QList<QBTInteractEventDescriptorPtr> steps;
        // The triggered-steps key wins; only without it are scroll steps read, each given a new
        // scroll trigger that carries the step's scene tag.
        if (coder.containsValueForKey(kLegacyTriggeredStepsKey)) {
            steps = coder.decodeListOf<QBTInteractEventDescriptor>(kLegacyTriggeredStepsKey);
        } else {
            steps = coder.decodeListOf<QBTInteractEventDescriptor>(kLegacyScrollStepsKey);
            for (const QBTInteractEventDescriptorPtr& step : std::as_const(steps)) {
                auto trigger = QBTTrigger::triggerWithType(QBTTriggerTypeScrollTrigger);
                trigger->setTriggererSceneTag(step->associatedSceneTag());
                step->setAssociatedTrigger(trigger);
            }
        }
        for (const QBTInteractEventDescriptorPtr& step : std::as_const(steps))
            m_triggeredSequences.append(
                std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{step}));
    }

    // Documents written before the flow overrides had neither of them, and the follows override alone
    // means nothing. An override that could not be read is made new as well, so that every element has
    // its three overrides.
    if (!coder.containsValueForKey(kContributesOverrideKey)) {
        m_contributesToLayoutFlowOverride.reset();
        m_followsLayoutFlowOverride.reset();
    }
    // Fills only overrides that are still null, named by property; those kept from the constructor
    // or read from the archive stay.
    const auto orNew = [](QBTScreenFormatPropertyOverridePtr& value, const char* propertyName) {
        if (!value)
            value = QBTScreenFormatPropertyOverride::overrideWithPropertyName(QString::fromLatin1(propertyName));
    };
    orNew(m_contributesToLayoutFlowOverride, "contributesToLayoutFlow");
    orNew(m_followsLayoutFlowOverride, "followsLayoutFlow");
    orNew(m_contentSizeInPointsOverride, "contentSizeInPoints");

    // Documents written before owned layers had roles kept the root null layer alone.
    if (!coder.containsValueForKey(kOwnedLayersKey)) {
        // Only when the archive has no owned-layer map; the legacy layer goes in under the root
        // null role.
        if (auto rootNull = coder.decodeObjectOfClass<VivuLayer>(kLegacyRootNullLayerKey))
            setOwnedLayer(rootNull, kRootNullLayerRole);
    }
    // The root null layer only positions the content: it stays out of the editing lists, and a shape
    // layer in that role draws nothing.
    if (const VivuLayerPtr rootNull = rootNullLayer()) {
        rootNull->setHiddenFromEditing(true);
        // The shape-layer class is found by name; when it is not registered, or the root null
        // layer is another kind, the canvas is left as it is.
        const ZWClassInfo* shapeLayerClass = ZWClassRegistry::shared().classNamed(kShapeLayerClassName);
        if (shapeLayerClass && rootNull->classInfo().isSubclassOf(*shapeLayerClass)) {
            if (auto* shapes = dynamic_cast<VivuShapesNode*>(rootNull->sourceNode().get()))
                shapes->setCanvasSize(QSizeF(0, 0));
        }
    }
}

// --- joining a patch

void QBTClipBaseElement::setOwner(VivuPatch* newOwner)
{
    // The comp node factory is passed for a new sub-patch; the answer decides whether
    // didCreateSubpatch runs after the base has taken the owner.
    const bool createdSubpatch = joinOwnerWithTiledSubpatch(newOwner, 50, [] {
        return ZWStreamNode::create<QBTClipElementCompNode>(QStringLiteral("(untitled)"));
    });
    VivuElement::setOwner(newOwner);

    // After the base's setOwner, so content built for the new sub-patch sees the owner set.
    if (createdSubpatch)
        didCreateSubpatch();
    // Owned layers are set up only once the sub-patch has layers.
    if (const std::shared_ptr<VivuPatch> patch = subpatch(); patch && patch->layerCount() > 0)
        setupOwnedLayersIfNeeded();
    // Runs on every owner change, removal included.
    assignRandomTagsToNodes();

    // A null owner means leaving: both observations end and the registry entry, if any, is
    // dropped.
    if (newOwner)
        startObservingProject();
    else
        stopObservingProject();
}

void QBTClipBaseElement::startObservingProject()
{
    auto& center = ZWNotificationCenter::defaultCenter();
    // Elements that hear every project change take the app-patch notification; the others are
    // filed by key in the registry instead, once.
    if (observesEveryProjectChange()) {
        // The isActive check keeps a second owner change from adding a second observation.
        if (!m_appPatchObservation.isActive())
            m_appPatchObservation = center.observe(kQBTDocumentAppPatchWasModifiedNotification, nullptr,
                                                   [this](const ZWNotification& n) { appPatchWasModified(n); });
    } else if (supportsLocalization() && !m_filedByLocalizationKey) {
        QBTLocalizableElementRegistry::add(*this, m_localizationKey);
        m_filedByLocalizationKey = true;
    }
    // The key-change observation is taken by every localizing element, whichever branch above ran.
    if (supportsLocalization() && !m_localizationKeyObservation.isActive())
        m_localizationKeyObservation = center.observe(kQBTLocalizationKeyDidChangeNotification, nullptr,
                                                      [this](const ZWNotification& n) { localizationKeyDidChange(n); });
}

void QBTClipBaseElement::stopObservingProject()
{
    m_appPatchObservation.reset();
    m_localizationKeyObservation.reset();
    // exchange clears the flag and answers the old value, so the registry removal happens at most
    // once.
    if (std::exchange(m_filedByLocalizationKey, false))
        QBTLocalizableElementRegistry::remove(*this, m_localizationKey);
}

void QBTClipBaseElement::setLocalizationKey(const QString& key)
{
    // Filed elements move to the new key; unfiled ones just store it, and a later add files them
    // under it.
    if (m_filedByLocalizationKey)
        QBTLocalizableElementRegistry::move(*this, m_localizationKey, key);
    m_localizationKey = key;
}

void QBTClipBaseElement::setName(const QString& name)
{
    VivuElement::setName(name);
    // Sub-patch and source node names follow the element's, for example "Card 1" gives "subpatch
    // of clip Card 1".
    if (const std::shared_ptr<VivuPatch> patch = subpatch())
        patch->setName(ZWFormat(QStringLiteral("subpatch of clip %@"), name));
    if (const VivuLayerOwnedBaseNodePtr source = sourceNode())
        source->setName(ZWFormat(QStringLiteral("element comp (%@)"), name));
}

// --- scene tags and localization

QString QBTClipBaseElement::defaultLocalizationKey() const
{
    const QBTFragmentTraits* fragment = ownerFragment();
    // Null without a fragment; acquireSceneTagsWithTagProvider then keeps a null key and tries
    // again on a later call.
    if (!fragment)
        return QString();
    // Both parts lose every disallowed character and are lowercased: screen "Home Screen", element
    // "Buy Now!" and tag 7 give "gorvane_homescreen_buynow_7".
    const QString screenPart = QBTCleanStringForID(fragment->fragmentName(), QStringLiteral("")).toLower();
    const QString elementPart = QBTCleanStringForID(name(), QStringLiteral("")).toLower();
    return ZWFormat(QStringLiteral("gorvane_%@_%@_%ld"), screenPart, elementPart, tag());
}

QBTLocalizationSheetTraits* QBTClipBaseElement::projectLocalizationSheet() const
{
    const QBTAppRootNodeTraits* root = appPatchRootNode();
    const QBTAppPatchTraits* graph = root ? root->ownerAppPatch() : nullptr;
    return graph ? graph->localizationSheet() : nullptr;
}

void QBTClipBaseElement::saveTextsToLocalizationSheet()
{
    const QBTAppRootNodeTraits* root = appPatchRootNode();
    QBTAppPatchTraits* graph = root ? root->ownerAppPatch() : nullptr;
    QBTLocalizationSheetTraits* sheet = graph ? graph->localizationSheet() : nullptr;
    // Nothing is saved or posted for elements without localization or for projects without a
    // sheet.
    if (!supportsLocalization() || !sheet)
        return;
    sheet->saveLocalizationDataFromClip(*this);
    const auto* sheetObject = dynamic_cast<const ZWObject*>(sheet);
    // The sheet goes out as a shared pointer found through weak_from_this; null when it is not a
    // ZWObject or no longer owned.
    const ZWObjectPtr modifiedNode =
        sheetObject ? std::const_pointer_cast<ZWObject>(sheetObject->weak_from_this().lock()) : nullptr;
    // Posted against the app patch with the sheet as the modified node, so each observing
    // element's appPatchWasModified applies the sheet's data again.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification,
                                               ZWObjectRef(dynamic_cast<ZWObject*>(graph)),
                                               QVariantMap{{kModifiedNodeKey, ZWVariant(modifiedNode)},
                                                           {QStringLiteral("modifiedOutsideEditor"), true}});
}

void QBTClipBaseElement::acquireSceneTagsWithTagProvider(ZWTagProviding* provider)
{
    VivuElement::acquireSceneTagsWithTagProvider(provider);
    // Only a null key gets the default; an empty key, as set after a failed apply, stays empty.
    if (m_localizationKey.isNull())
        setLocalizationKey(defaultLocalizationKey());
    if (!supportsLocalization())
        return;
    if (QBTLocalizationSheetTraits* sheet = projectLocalizationSheet()) {
        // The element's texts seed the sheet only when it has none for this element yet; existing
        // entries are kept.
        if (!sheet->hasLocalizationDataForClip(*this))
            sheet->saveLocalizationDataFromClip(*this);
    }
}

void QBTClipBaseElement::appPatchWasModified(const ZWNotification& notification)
{
    if (!supportsLocalization())
        return;
    const QBTFragmentTraits* fragment = ownerFragment();
    QBTAppPatchTraits* graph = fragment ? fragment->appPatch() : nullptr;
    // Notices for any other app patch are ignored by identity.
    if (!graph || notification.object().identity() != ZWObjectRef(graph).identity())
        return;
    // Every element hears every change of the project: only a change of a localization sheet is
    // looked at further, so that other changes cost no search of the project's nodes.
    const ZWObjectPtr modifiedNode = ZWObjectFromVariant(notification.userInfo().value(kModifiedNodeKey));
    if (!dynamic_cast<QBTLocalizationSheetTraits*>(modifiedNode.get()))
        return;
    QBTLocalizationSheetTraits* sheet = graph->localizationSheet();
    if (!sheet || ZWObjectRef(modifiedNode).identity() != ZWObjectRef(sheet).identity())
        return;
    // When the sheet cannot apply its data, the key becomes empty rather than null, so no default
    // key is given again.
    if (!sheet->applyLocalizationDataToClip(*this))
        setLocalizationKey(QStringLiteral(""));
}

void QBTClipBaseElement::localizationKeyDidChange(const ZWNotification& notification)
{
    const QVariantMap& info = notification.userInfo();
    const QVariant oldKey = info.value(kOldKeyKey);
    // Acts only when the old key is a string equal to this element's non-null key; any other
    // notice is ignored.
    if (oldKey.typeId() != QMetaType::QString || m_localizationKey.isNull() || m_localizationKey != oldKey.toString())
        return;
    // Through the setter, so a filed element also moves in the registry.
    setLocalizationKey(info.value(kNewKeyKey).toString());
}

// --- visibility and editing

bool QBTClipBaseElement::isVisibleInRender() const
{
    // A container can hide the element in render without touching the base's own visibility.
    return VivuElement::isVisibleInRender() && !m_hiddenInRenderByContainer;
}

bool QBTClipBaseElement::isHiddenFromEditing() const
{
    if (const QBTClipContainerTraits* container = containerTraits()) {
        // A container the user hid, or one that exports as invisible, hides the element from
        // editing whatever the base answers.
        if (container->isHiddenByUser() || container->exportsAsInvisible())
            return true;
    }
    return VivuElement::isHiddenFromEditing();
}

QList<VivuLayerPtr> QBTClipBaseElement::layersIntersectingCanvasRect(const QRectF& rect)
{
    if (isOutsideContentSpan())
        return {};
    // Hit test on the layout frame grown by one on each side, for example (10, 10, 0, 0) becomes
    // (9, 9, 2, 2); a hit answers the element itself, never its sublayers.
    if (m_layoutFrame.adjusted(-1, -1, 1, 1).intersects(rect))
        return {selfPointer()};
    return {};
}

void QBTClipBaseElement::sublayersWereUpdated()
{
    if (VivuPatch* patch = owner())
        patch->layerCompositingWasModified(this);
}

void QBTClipBaseElement::nodesWereModified(const QList<std::shared_ptr<TBNNode>>& nodes, TBNMutablePatch* patch,
                                           const QVariantMap& contextInfo)
{
    // Only changes inside the element's own sub-patch are passed on to the owner.
    if (patch && patch == subpatch().get())
        sublayersWereUpdated();
}

void QBTClipBaseElement::addContentLayers(const QList<ZWObjectPtr>& layers, qint64 index)
{
    // Without a patch for focus editing the layers stay where they were and a message is logged.
    const std::shared_ptr<VivuPatch> patch = patchForFocusEditing();
    if (!patch) {
        ZWLog(QStringLiteral("** %s: clip '%@' can't contain layers, no patch for editing (%@)"), ZW_METHOD_NAME, name(),
              className());
        return;
    }
    moveContentLayersIntoPatch(*patch, layers, index);
    sublayersWereUpdated();
}

void QBTClipBaseElement::deleteContentLayer(const VivuLayerPtr& layer)
{
    const std::shared_ptr<VivuPatch> patch = patchForFocusEditing();
    if (!patch) {
        ZWLog(QStringLiteral("** %s: clip '%@' can't contain layers, no patch for editing (%@)"), ZW_METHOD_NAME, name(),
              className());
        return;
    }
    patch->removeLayer(layer);
    sublayersWereUpdated();
}

void QBTClipBaseElement::_willAddContentLayer(const VivuLayerPtr& layer)
{
    // Content layers hang from the root null layer when there is one, so it positions them.
    if (const VivuLayerPtr rootNull = rootNullLayer())
        layer->setParentLayer(rootNull);
}

// --- output filters

void QBTClipBaseElement::setShadowFilterEnabled(bool enabled)
{
    // Each of the three flag setters rebuilds the whole filter list, so the order in
    // placeOutputFilterNodesInSubpatch holds whichever flag changed.
    m_shadowFilterEnabled = enabled;
    placeOutputFilterNodesInSubpatch();
}

void QBTClipBaseElement::setBlurFilterEnabled(bool enabled)
{
    m_blurFilterEnabled = enabled;
    placeOutputFilterNodesInSubpatch();
}

void QBTClipBaseElement::setBackgroundShapeEnabled(bool enabled)
{
    m_backgroundShapeEnabled = enabled;
    placeOutputFilterNodesInSubpatch();
}

VivuNodePtr QBTClipBaseElement::shadowFilterNode() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    return patch ? std::dynamic_pointer_cast<VivuNode>(patch->nodeNamed(kShadowFilterNodeName)) : nullptr;
}

VivuNodePtr QBTClipBaseElement::blurFilterNode() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    return patch ? std::dynamic_pointer_cast<VivuNode>(patch->nodeNamed(kBlurFilterNodeName)) : nullptr;
}

VivuNodePtr QBTClipBaseElement::backgroundShapeNode() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    return patch ? std::dynamic_pointer_cast<VivuNode>(patch->nodeNamed(kBackgroundFilterNodeName)) : nullptr;
}

VivuNodePtr QBTClipBaseElement::filterNodeNamed(const QString& nodeName, const QString& className)
{
    VivuTiledPatch* patch = tiledSubpatch();
    if (!patch)
        return nullptr;
    // A node already in the patch under that name is reused, so repeated placement adds no second
    // node.
    if (auto existing = std::dynamic_pointer_cast<VivuNode>(patch->nodeNamed(nodeName)))
        return existing;

    VivuNodePtr node;
    // The parked copy from copyClipValuesTo is used once and then cleared.
    if (nodeName == kBackgroundFilterNodeName && m_pendingBackgroundNode) {
        node = std::move(m_pendingBackgroundNode);
        m_pendingBackgroundNode.reset();
    } else {
        ZWError error;
        // A fresh node is made by class name through the registry and must be a VivuNode; failure
        // is logged and answers null.
        node = std::dynamic_pointer_cast<VivuNode>(
            ZWClassRegistry::shared().createInstance(className, &VivuNode::staticClassInfo(), &error));
        if (!node) {
            ZWLog(QStringLiteral("** %s: clip '%@' can't make its filter node '%@': %@"), ZW_METHOD_NAME, name(),
                  nodeName, error.description);
            return nullptr;
        }
        // Only fresh nodes get their initial state; a parked copy keeps its copied settings.
        node->setInitialState();
    }
    node->setName(nodeName);
    patch->addNode(node);
    return node;
}

void QBTClipBaseElement::placeOutputFilterNodesInSubpatch()
{
    VivuTiledPatch* patch = tiledSubpatch();
    if (!patch)
        return;
    QList<VivuNodePtr> filters;
    // The list runs blur, background shape, shadow. A disabled filter is only left out of the
    // list; its node stays in the patch.
    if (m_blurFilterEnabled) {
        if (VivuNodePtr node = filterNodeNamed(kBlurFilterNodeName, kBlurFilterNodeClassName))
            filters.append(node);
    }
    if (m_backgroundShapeEnabled) {
        if (VivuNodePtr node = filterNodeNamed(kBackgroundFilterNodeName, kBackgroundFilterNodeClassName))
            filters.append(node);
    }
    if (m_shadowFilterEnabled) {
        if (VivuNodePtr node = filterNodeNamed(kShadowFilterNodeName, kShadowFilterNodeClassName))
            filters.append(node);
    }
    patch->setOutputFilterNodes(filters);
    patch->layerCompositingOrderWasModifiedAtIndex(patch->layerCount() - 1);
}

// --- content size and layout

QSizeF QBTClipBaseElement::recalcContentSizeInPointsFromIntrinsicWithMobileScreenFormat(QBTMobileScreenFormat format)
{
    // The intrinsic rect is used unless a side is zero; then the content bounds are used.
    QSizeF pixels = intrinsicContentRect().size();
    if (pixels.width() == 0 || pixels.height() == 0)
        pixels = contentBounds().size();
    const double pixelsPerPoint = QBTMobileScreenFormatPixelsPerPoint(format);
    // Pixels to points: 750 × 1334 pixels in a format of 2 pixels per point give 375 × 667.
    const QSizeF points(pixels.width() / pixelsPerPoint, pixels.height() / pixelsPerPoint);
    // When the override holds a size for this format, that size is updated and the shared value
    // left alone.
    if (m_contentSizeInPointsOverride && m_contentSizeInPointsOverride->getSize(nullptr, format))
        m_contentSizeInPointsOverride->setSize(points, format);
    else
        setContentSizeInPoints(points);
    return points;
}

void QBTClipBaseElement::applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format)
{
    // Only the size changes; the origin of the last frame stays.
    m_layoutFrame.setSize(size);
}

void QBTClipBaseElement::applyLayoutFrame(const QRectF& frame)
{
    m_layoutFrame = frame;
}

quint64 QBTClipBaseElement::supportedInteractionsMask() const
{
    // Tap is the one interaction offered here, and only with default touch interactions.
    return hasDefaultTouchInteractions() ? quint64(QBTTouchInteractionTap) : 0;
}

QVariantMap QBTClipBaseElement::knownInspectorUITypesByDataLinkValueKey() const
{
    // The base knows no keys, so every key gets "textinput" below.
    static const QVariantMap types;
    return types;
}

QString QBTClipBaseElement::inspectorUITypeForDataLinkValueKey(const QString& key) const
{
    // A null key skips the lookup; null and unknown keys give "textinput".
    const QVariant type = key.isNull() ? QVariant() : knownInspectorUITypesByDataLinkValueKey().value(key);
    return type.isValid() ? type.toString() : QStringLiteral("textinput");
}

// --- focus editing

void QBTClipBaseElement::clipWillEnterFocus()
{
    if (VivuTiledPatch* patch = tiledSubpatch()) {
        // The filters come off while the content is edited in focus; their nodes stay in the patch
        // for the exit.
        patch->setOutputFilterNodes({});
        patch->layerCompositingOrderWasModifiedAtIndex(patch->layerCount() - 1);
    }
}

void QBTClipBaseElement::clipWillExitFocus()
{
    // Owned layers are rebuilt after editing, then the filters are put back.
    m_ownedLayers.clear();
    setupOwnedLayersIfNeeded();
    placeOutputFilterNodesInSubpatch();
}

// --- pictures for export

std::shared_ptr<ZWKMPixelBuffer> QBTClipBaseElement::_createPixelBufferFromSubpatchWithRegion(const QRectF& region) const
{
    return QBTCreatePixelBufferFromSubpatchWithRegion(*this, region);
}

std::shared_ptr<ZWKMPixelBuffer> QBTClipBaseElement::_renderSubpatchRegionForExport(const QRectF& region,
                                                                                   const QString& caller,
                                                                                   bool* accessRefused) const
{
    // Reset first, so after a successful render the caller reads false.
    if (accessRefused)
        *accessRefused = false;
    // The render runs only while the surface access is granted; a refusal logs, sets the flag and
    // answers null.
    KMSurfaceAccessScope access;
    if (!access.granted()) {
        ZWLog(QStringLiteral("** %@: unable to lock km context for render"), caller);
        if (accessRefused)
            *accessRefused = true;
        return nullptr;
    }
    const std::shared_ptr<VivuPatch> patch = subpatch();
    // Caches are dropped before the render and cleanup runs after it, on the same patch.
    if (patch)
        patch->invalidateCaches();
    std::shared_ptr<ZWKMPixelBuffer> buffer = _createPixelBufferFromSubpatchWithRegion(region);
    if (patch)
        patch->cleanupAfterEvalRender();
    return buffer;
}

std::shared_ptr<ZWKMPixelBuffer> QBTClipBaseElement::_createCroppedPixbufFrom(KMPixelBufferRef source,
                                                                             const QRectF& layoutFrame,
                                                                             const QPointF& regionOrigin,
                                                                             bool layoutIsHoriz)
{
    return QBTCreateCroppedPixbuf(source, layoutFrame, regionOrigin, layoutIsHoriz);
}

// --- properties

void QBTClipBaseElement::setDurationInClipPoints(qint64 duration)
{
    // Values below 1 are logged and refused; an equal value does nothing, so the container hears
    // only real changes.
    if (duration < 1) {
        ZWLog(QStringLiteral("** %s: invalid duration: %ld (%@)"), ZW_METHOD_NAME, duration, this);
        return;
    }
    if (duration == m_durationInClipPoints)
        return;
    m_durationInClipPoints = duration;
    if (QBTClipContainerTraits* container = containerTraits())
        container->clipTemporalPropertiesDidChange(*this);
}

void QBTClipBaseElement::setContentSizeInPointsOverride(const QBTScreenFormatPropertyOverridePtr& value)
{
    m_contentSizeInPointsOverride = value;
    QBTLayoutInputs::didChange();
}

void QBTClipBaseElement::setContributesToLayoutFlowOverride(const QBTScreenFormatPropertyOverridePtr& value)
{
    m_contributesToLayoutFlowOverride = value;
    QBTLayoutInputs::didChange();
}

void QBTClipBaseElement::setFollowsLayoutFlowOverride(const QBTScreenFormatPropertyOverridePtr& value)
{
    m_followsLayoutFlowOverride = value;
    QBTLayoutInputs::didChange();
}

void QBTClipBaseElement::setClipContainer(const ZWObjectPtr& container)
{
    m_clipContainer = container;
    // Clearing the container invalidates caches; setting one does not.
    if (!container)
        invalidateCaches();
}

QList<ZWObjectPtr> QBTClipBaseElement::layoutBoxContainerParents() const
{
    QList<ZWObjectPtr> boxes;
    // Boxes already freed are left out of the answer.
    for (const std::weak_ptr<ZWObject>& box : m_layoutBoxContainerParents) {
        if (ZWObjectPtr object = box.lock())
            boxes.append(object);
    }
    return boxes;
}

void QBTClipBaseElement::setLayoutBoxContainerParents(const QList<ZWObjectPtr>& boxes)
{
    m_layoutBoxContainerParents.clear();
    for (const ZWObjectPtr& box : boxes)
        m_layoutBoxContainerParents.append(box);
    QBTLayoutInputs::didChange();
}

// --- layout rules

void QBTClipBaseElement::setLayoutRules(const QList<QBTLayoutRulePtr>& rules)
{
    // Rules go through addLayoutRule, so nulls and repeats are dropped; a change is reported for
    // each added rule and once more at the end.
    m_layoutRules.clear();
    for (const QBTLayoutRulePtr& rule : rules)
        addLayoutRule(rule);
    QBTLayoutInputs::didChange();
}

void QBTClipBaseElement::addLayoutRule(const QBTLayoutRulePtr& rule)
{
    if (rule && !m_layoutRules.contains(rule)) {
        m_layoutRules.append(rule);
        QBTLayoutInputs::didChange();
    }
}

void QBTClipBaseElement::removeLayoutRule(const QBTLayoutRulePtr& rule)
{
    if (rule && m_layoutRules.removeAll(rule) > 0)
        QBTLayoutInputs::didChange();
}

QBTLayoutRulePtr QBTClipBaseElement::priorityRuleForEdge(quint64 edge) const
{
    // Searched from the back, so the last rule added for an edge wins; the edge must match
    // exactly.
    for (auto it = m_layoutRules.crbegin(); it != m_layoutRules.crend(); ++it) {
        if ((*it)->affectedEdge() == edge)
            return *it;
    }
    return nullptr;
}

void QBTClipBaseElement::setDefaultLayoutRules()
{
    addLayoutRule(QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeTop));
    addLayoutRule(QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeLeft));
}

// --- interactions and triggers

void QBTClipBaseElement::setInteractEvents(const QBTInteractEventSequencePtr& sequence, qint64 touchInteraction)
{
    // A null sequence removes the kind; otherwise it replaces any earlier sequence of that kind.
    if (sequence)
        m_touchSequences.insert(touchInteraction, sequence);
    else
        m_touchSequences.remove(touchInteraction);
}

QBTInteractEventSequencePtr QBTClipBaseElement::interactEventsForTouchInteraction(qint64 touchInteraction) const
{
    return m_touchSequences.value(touchInteraction);
}

void QBTClipBaseElement::addTriggeredInteractEvents(const QBTInteractEventSequencePtr& sequence)
{
    if (sequence && !m_triggeredSequences.contains(sequence))
        m_triggeredSequences.append(sequence);
}

void QBTClipBaseElement::removeTriggeredInteractEvents(const QBTInteractEventSequencePtr& sequence)
{
    m_triggeredSequences.removeAll(sequence);
}

QList<QBTInteractEventSequencePtr> QBTClipBaseElement::triggeredInteractEventSequencesForType(quint64 triggerType) const
{
    QList<QBTInteractEventSequencePtr> found;
    for (const QBTInteractEventSequencePtr& sequence : m_triggeredSequences) {
        const QList<QBTInteractEventDescriptorPtr>& steps = sequence->interactEvents();
        // A sequence is matched by the trigger of its last step; empty sequences and last steps
        // without a trigger never match.
        const QBTTriggerPtr trigger = steps.isEmpty() ? nullptr : steps.last()->associatedTrigger();
        if (trigger && trigger->triggerType() == triggerType)
            found.append(sequence);
    }
    return found;
}

void QBTClipBaseElement::clearReferencesToProjectNode(const ZWObjectPtr& node)
{
    if (!node)
        return;
    // Only touch sequences are searched for the node.
    for (const QBTInteractEventSequencePtr& sequence : std::as_const(m_touchSequences)) {
        for (const QBTInteractEventDescriptorPtr& step : sequence->interactEvents()) {
            if (step->targetInProject() == node)
                step->setTargetInProject(nullptr);
        }
    }
}

ZWIntKeyedMap QBTClipBaseElement::touchInteractionEventSequencesByKind() const
{
    ZWIntKeyedMap sequences;
    for (auto it = m_touchSequences.constBegin(); it != m_touchSequences.constEnd(); ++it)
        sequences.insert(it.key(), ZWVariant(it.value()));
    return sequences;
}

void QBTClipBaseElement::setTouchInteractionEventSequencesByKind(const ZWIntKeyedMap& sequences)
{
    m_touchSequences.clear();
    for (auto it = sequences.constBegin(); it != sequences.constEnd(); ++it) {
        // Entries of another class are logged and dropped; the rest replace the whole map.
        if (auto sequence = ZWObjectFromVariant<QBTInteractEventSequence>(it.value()))
            m_touchSequences.insert(it.key(), sequence);
        else
            ZWCoderLogWrongKind(kTouchSequencesKey, QBTInteractEventSequence::staticClassInfo().name(), it.value());
    }
}

// --- owned layers

// An element that held itself would never be freed; a damaged archive can name the element among its
// own layers or data links, so the setters leave it out (also when the rest of the archive then fails).
void QBTClipBaseElement::logSelfReference(const QString& methodName) const
{
    ZWLog(QStringLiteral("** %s: clip '%@' cannot hold itself; left out"), methodName, name());
}

void QBTClipBaseElement::setOwnedLayers(const OwnedLayerMap& layers)
{
    m_ownedLayers = layers;
    // Entries holding the element itself are removed after the assignment and logged once.
    if (m_ownedLayers.removeIf([this](const auto& entry) { return entry.value().get() == this; }) > 0)
        logSelfReference(ZW_METHOD_NAME);
}

void QBTClipBaseElement::setOwnedLayer(const VivuLayerPtr& layer, const QString& role)
{
    // The element itself is refused, a null layer removes the role, and any other layer replaces
    // the role's entry.
    if (layer.get() == this)
        logSelfReference(ZW_METHOD_NAME);
    else if (layer)
        m_ownedLayers.insert(role, layer);
    else
        m_ownedLayers.remove(role);
}

void QBTClipBaseElement::setWebDataLinkDescriptors(const QVariantList& descriptors)
{
    m_webDataLinkDescriptors = descriptors;
    // Items that are the element itself are dropped after the assignment and logged once.
    if (m_webDataLinkDescriptors.removeIf([this](const QVariant& item) { return ZWObjectFromVariant(item).get() == this; }) > 0)
        logSelfReference(ZW_METHOD_NAME);
}

// --- neighbours

QBTClipContainerTraits* QBTClipBaseElement::containerTraits() const
{
    // A freed container, or one without these traits, gives null.
    return dynamic_cast<QBTClipContainerTraits*>(m_clipContainer.lock().get());
}

QBTFragmentTraits* QBTClipBaseElement::ownerFragment() const
{
    const QBTClipContainerTraits* container = containerTraits();
    return container ? container->ownerFragment() : nullptr;
}

VivuTiledPatch* QBTClipBaseElement::tiledSubpatch() const
{
    return dynamic_cast<VivuTiledPatch*>(subpatch().get());
}

// --- app colours and text styles

QBTAppRootNodeTraits* QBTClipBaseElement::appPatchRootNode() const
{
    const QBTFragmentTraits* fragment = ownerFragment();
    if (!fragment)
        return nullptr;
    // The fragment's override root comes before the app patch's own root.
    if (QBTAppRootNodeTraits* root = fragment->overrideAppPatchRootNode())
        return root;
    const QBTAppPatchTraits* graph = fragment->appPatch();
    return graph ? graph->rootNode() : nullptr;
}

void QBTClipBaseElement::logMissingRoot(const QString& methodName) const
{
    ZWLog(QStringLiteral("** %s: clip '%@' doesn't have root (frag %@)"), methodName, name(),
          dynamic_cast<const ZWObject*>(ownerFragment()));
}

ZWObjectPtr QBTClipBaseElement::appColorDataSlotForClipColorType(qint64 colorType) const
{
    const QBTAppRootNodeTraits* root = appPatchRootNode();
    if (!root) {
        logMissingRoot(ZW_METHOD_NAME);
        return nullptr;
    }
    switch (colorType) {
    case QBTClipColorTypeBaseText:
        return root->baseTextColorDataSlot();
    case QBTClipColorTypeHighlight:
        return root->hightlightColorDataSlot();
    case QBTClipColorTypePrimary:
        return root->primaryColorDataSlot();
    case QBTClipColorTypeSecondaryText:
        return root->secondaryTextColorDataSlot();
    default:
        return nullptr;
    }
}

ZWColor QBTClipBaseElement::appColorForClipColorType(qint64 colorType) const
{
    const QBTAppRootNodeTraits* root = appPatchRootNode();
    if (!root)
        logMissingRoot(ZW_METHOD_NAME);
    // Called with a null root as well; what appColorForRole answers then is its own.
    return QBTColorUtils::appColorForRole(root, colorType);
}

std::shared_ptr<QBTTextStyleDescriptor> QBTClipBaseElement::appTextStyleForClipTextStyle(qint64 textStyle) const
{
    const QBTAppRootNodeTraits* root = appPatchRootNode();
    if (!root)
        return nullptr;
    switch (textStyle) {
    case QBTClipTextStyleHeadline:
        return root->headlineTextStyle();
    case QBTClipTextStyleAction:
        return root->actionTextStyle();
    default:
        // Any other style, body included, gets the body style.
        return root->bodyTextStyle();
    }
}

QString QBTClipBaseElement::availableAppleSystemFontName()
{
    // Worked out once, on the first call; later calls answer the same name.
    static const QString answer = [] {
        const QString wanted = QStringLiteral("SFUIText-Regular");
        QString found;
        FcConfig* config = FcConfigCreate();
        // A fontconfig configuration of its own, loaded from the resource folder's fonts.conf.
        const QByteArray file = QByteArrayLiteral(PLINTH_RESOURCE_DIR "/fonts/fonts.conf");
        if (config && FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.constData()), FcTrue) &&
            FcConfigBuildFonts(config)) {
            const QByteArray name = wanted.toUtf8();
            FcPattern* pattern = FcPatternCreate();
            FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.constData()));
            FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, nullptr);
            FcFontSet* fonts = FcFontList(config, pattern, objects);
            // The loop stops at the first exact match.
            for (int i = 0; fonts && i < fonts->nfont && found.isEmpty(); ++i) {
                FcChar8* own = nullptr;
                // fontconfig lists names that differ in case too; only the exact name counts.
                if (FcPatternGetString(fonts->fonts[i], FC_POSTSCRIPT_NAME, 0, &own) == FcResultMatch &&
                    QString::fromUtf8(reinterpret_cast<const char*>(own)) == wanted)
                    found = wanted;
            }
            if (fonts)
                FcFontSetDestroy(fonts);
            FcObjectSetDestroy(objects);
            FcPatternDestroy(pattern);
        }
        if (config)
            FcConfigDestroy(config);
        // "HelveticaNeue" when the configuration fails to load or the font is not listed.
        return found.isEmpty() ? QStringLiteral("HelveticaNeue") : found;
    }();
    return answer;
}
