/*
 * Implements one step of an interaction as an object whose archiving and copying are driven by a
 * property table. defineProperties registers each field with its archive key, its copy mode and
 * whether it is held weakly, and encodeProperties, decodeProperties and copyWithProperties work
 * from that table. Project objects are kept as weak_ptr and turned back into shared pointers on
 * read by lockAll, while a published action chosen as target is held strongly. initWithCoder runs
 * the table-driven decode first and then adjusts values that older archives stored. Custom
 * decoders handle the trigger, the data-collection sources and the target slot, and copyObject
 * adds the slot that the table does not copy.
 */
#include "QBTInteractEventDescriptor.h"

#include "QBTCustomInteractEventAction.h"
#include "QBTElementValueSupport.h"
#include "ZWCoder.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTInteractEventDescriptor, ZWObject)

const QString kQBTAnimateAction_Default = QStringLiteral("_default");
const QString kQBTAnimateAction_SlideIn = QStringLiteral("slideIn");
const QString kQBTAnimateAction_SlideOut = QStringLiteral("slideOut");
const QString kQBTAnimateAction_FadeIn = QStringLiteral("fadeIn");
const QString kQBTAnimateAction_FadeOut = QStringLiteral("fadeOut");
const QString kQBTAnimateAction_Custom = QStringLiteral("custom");
const QString kQBTAnimateActionPropertyKey_Duration = QStringLiteral("duration");
const QString kQBTAnimateActionPropertyKey_StartDelay = QStringLiteral("startDelay");
const QString kQBTAnimateActionPropertyKey_IsPhysicsBased = QStringLiteral("isPhysicsBased");
const QString kQBTAnimateActionPropertyKey_Direction = QStringLiteral("direction");
const QString kQBTAnimateActionPropertyKey_ScriptedAnimation = QStringLiteral("scriptedAnimation");
const QString kQBTAnimateActionPropertyKey_CSSKeyframeDecl = QStringLiteral("CSSKeyframeDecl");
const QString kQBTAnimateActionPropertyKey_CSSAnimationDecl = QStringLiteral("CSSAnimationDecl");
const QString kQBTAnimateActionPropertyValueId_Fast = QStringLiteral("fast");
const QString kQBTAnimateActionPropertyValueId_Slow = QStringLiteral("slow");
const QString kQBTAnimateActionPropertyValueId_Left = QStringLiteral("left");
const QString kQBTAnimateActionPropertyValueId_Right = QStringLiteral("right");
const QString kQBTAnimateActionPropertyValueId_Top = QStringLiteral("top");
const QString kQBTAnimateActionPropertyValueId_Bottom = QStringLiteral("bottom");
const QString kQBTInteractEventSubtarget_StorypointIndex = QStringLiteral("storypointIndex");
const QString kQBTInteractEventSubtarget_TabIndex = QStringLiteral("tabIndex");

namespace {

// Archives written before triggers existed named the scroll-trigger guide of a step by its tag.
const QString kLegacySceneTagKey = QStringLiteral("QBT::associatedSceneTag");

// Prefix for the log lines of initWithCoder and decodeDataCollectionSources.
const char* const kInitWithCoderName = "-[QBTInteractEventDescriptor initWithCoder:]";

} // namespace

// Only descriptors built here start with the default animation id; decoding sets whatever the
// archive holds.
QBTInteractEventDescriptor::QBTInteractEventDescriptor()
    : m_animationId(kQBTAnimateAction_Default)
{
}

void QBTInteractEventDescriptor::defineProperties(ZWClassInfo& info)
{
    // A copy is a new step: no action instance id and no legacy scene tag; its trigger and any
    // plug-in animation are copies of their own.
    using D = QBTInteractEventDescriptor;
    // Archive keys differ from property names in places, and existing archives are read by these
    // keys, so renaming a key leaves old files unreadable for that field.
    info.addProperty("eventAction", &D::eventAction, &D::setEventAction).archived("QBT::interactEvAction");
    info.addProperty("actionInstanceId", &D::actionInstanceId, &D::setActionInstanceId)
        .archived("QBT::actionInstanceId")
        .notCopied();
    // The getter returns whichever of the owned or referenced target is set, so both kinds go
    // under one key; on decode the setter sorts them by class again.
    info.addProperty("targetInProject", &D::targetInProject, &D::setTargetInProject)
        .archived("QBT::targetInProject", ZWArchiveOption::WhenSet);
    info.addProperty("subtargetInfo", &D::subtargetInfo, &D::setSubtargetInfo)
        .archived("QBT::subtargetInfo", ZWArchiveOption::WhenSet);
    info.addProperty("screenStackOperation", &D::screenStackOperation, &D::setScreenStackOperation)
        .archived("QBT::screenStackOperation");
    info.addProperty("reactPropertiesLinkage", &D::reactPropertiesLinkage, &D::setReactPropertiesLinkage)
        .archived("QBT::reactPropertiesLinkage");
    info.addProperty("externalTargetId", &D::externalTargetId, &D::setExternalTargetId)
        .archived("QBT::externalTargetId");
    // The decoder copies the read trigger, and a deep copy gives each copied step its own trigger,
    // so no two steps end up sharing one.
    info.addProperty("associatedTrigger", &D::associatedTrigger, &D::setAssociatedTrigger)
        .archived("QBT::associatedTrigger", nullptr, &D::decodeAssociatedTrigger, ZWArchiveOption::WhenSet)
        .copied(ZWCopyMode::Deep);
    // no default when read: an archive without an animation id gives none
    info.addProperty("animationId", &D::animationId, &D::setAnimationId).archived("QBT::animationId");
    info.addProperty("animationProperties", &D::animationProperties, &D::setAnimationProperties)
        .archived("QBT::animationProperties", ZWArchiveOption::WhenSet)
        .copied(ZWCopyMode::Deep);
    info.addProperty("sendDataTarget", &D::sendDataTarget, &D::setSendDataTarget).archived("QBT::sendDataTarget");
    // Held weakly, so the sources must be kept alive by the project; the custom decoder also
    // tolerates a stored value that is not a list.
    info.addProperty("dataCollectionSources", &D::dataCollectionSources, &D::setDataCollectionSources)
        .archived("QBT::dataCollectionSources", nullptr, &D::decodeDataCollectionSources, ZWArchiveOption::WhenSet)
        .weak();
    info.addProperty("dataCollectionSourceLinkages", &D::dataCollectionSourceLinkages,
                     &D::setDataCollectionSourceLinkages)
        .ofKind(ZWValueKind::Map, &ZWObject::staticClassInfo)
        .archived("QBT::dataCollectionSourceLinkages");
    info.addProperty("clearDynamicDataOnCollection", &D::clearDynamicDataOnCollection,
                     &D::setClearDynamicDataOnCollection)
        .archived("QBT::clearFieldsAfterDataCollection");
    // A list, even an empty one, makes the step clear slots; no value (an invalid variant) means none.
    // Written whenever a list is present, an empty one too.
    ZWPropertyAccessor& clearing = info.addProperty(
            "dataClearingTargets",
            [](const ZWObject& o) {
                // Getter: an invalid variant when no clearing list is present, so "clears nothing"
                // and "clears an empty list" stay distinct.
                const auto& d = static_cast<const D&>(o);
                return d.hasDataClearingTargets() ? ZWClassInfo::toVariant(d.dataClearingTargets()) : QVariant();
            },
            [](ZWObject& o, const QVariant& v) {
                auto& d = static_cast<D&>(o);
                // An invalid variant turns clearing off by leaving the list truly empty, bypassing
                // setDataClearingTargets and its placeholder.
                if (!v.isValid()) {
                    d.m_dataClearingTargets.clear();
                    return true;
                }
                // A value that is not a list of objects is refused, and the field keeps its
                // previous contents.
                if (!ZWClassInfo::canConvert<QList<ZWObjectPtr>>(v))
                    return false;
                // For example, an empty list stores one empty weak reference, so
                // hasDataClearingTargets is true while the getter's lockAll still returns an empty
                // list.
                d.setDataClearingTargets(ZWClassInfo::fromVariant<QList<ZWObjectPtr>>(v));
                return true;
            })
        .ofKind(ZWValueKind::List, &ZWObject::staticClassInfo)
        .archived("QBT::dataClearingTargets")
        .weak();
    // The key is written only when a list is present; a list whose slots are all gone is written
    // as an empty list and reads back as clearing with no slots.
    clearing.customEncoder = [](const ZWObject& o, ZWCoder& coder, const QString& key) {
        const auto& d = static_cast<const D&>(o);
        if (d.hasDataClearingTargets())
            coder.encodeValue(ZWClassInfo::toVariant(d.dataClearingTargets()), key);
    };
    info.addProperty("postActionTargetInProject_onSuccess", &D::postActionTargetInProject_onSuccess,
                     &D::setPostActionTargetInProject_onSuccess)
        .archived("QBT::postAction::onSuccess::targetInProject", ZWArchiveOption::WhenSet)
        .weak();
    info.addProperty("postActionTargetInProject_onFailure", &D::postActionTargetInProject_onFailure,
                     &D::setPostActionTargetInProject_onFailure)
        .archived("QBT::postAction::onFailure::targetInProject", ZWArchiveOption::WhenSet)
        .weak();
    // The slot name of older archives and the slot itself are both kept as read (an archive holding
    // both keeps both), and a copy takes both; setting a slot forgets the name.
    info.addProperty("targetDataSlotName_deprecated", &D::targetDataSlotName_deprecated,
                     &D::setTargetDataSlotName_deprecated)
        .archived("QBT::targetDataSlot")
        .readOnly();
    // Not copied by the table because the copy would go through setTargetDataSlot, which clears
    // the deprecated name; copyObject assigns the field directly instead.
    info.addProperty("targetDataSlot", &D::targetDataSlot, &D::setTargetDataSlot)
        .archived("QBT::targetDataSlotRef", nullptr, &D::decodeTargetDataSlot,
                  ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet)
        .weak()
        .notCopied();
    info.addProperty("dataSlotValue", &D::dataSlotValue, &D::setDataSlotValue).archived("QBT::dataSlotValue");
    info.addProperty("dataSlotValueOwner", &D::dataSlotValueOwner, &D::setDataSlotValueOwner)
        .archived("QBT::dataSlotValueOwner", ZWArchiveOption::WhenSet)
        .weak();
    // Archives without this key read as fixed text (4096), while a newly built descriptor starts
    // at element name (0).
    info.addProperty("dataSlotSourceFromElement", &D::dataSlotSourceFromElement, &D::setDataSlotSourceFromElement)
        .archived("QBT::dataSlotSourceFromElement")
        .whenMissing(quint64(QBTDataSlotValueSourceFixedText));
    info.addProperty("sendDataValueTransformerScript", &D::sendDataValueTransformerScript,
                     &D::setSendDataValueTransformerScript)
        .archived("QBT::sendDataValueTransformerScript");
    // The missing-key default matches the constructor's default of toggle.
    info.addProperty("changeLayoutMode", &D::changeLayoutMode, &D::setChangeLayoutMode)
        .archived("QBT::changeLayoutMode")
        .whenMissing(quint64(QBTChangeLayoutModeToggle));
    info.addProperty("argumentDataType", &D::argumentDataType, &D::setArgumentDataType)
        .archived("QBT::argumentSlotDataType");
    info.addProperty("argumentObject", &D::argumentObject, &D::setArgumentObject).archived("QBT::argumentObject");
    info.addProperty("dataSourceColumnName", &D::dataSourceColumnName, &D::setDataSourceColumnName)
        .archived("QBT::dataSourceColumnName");
    // Getter only: derived from the live slot or the deprecated name, and never archived.
    info.addProperty("targetDataSlotName", &D::targetDataSlotName);
    // read by key; archives hold it only as older files wrote it, read by the decoder
    info.addProperty("associatedSceneTag", &D::associatedSceneTag);
}

// Expired and empty references are dropped. For example, three stored references with one slot
// deleted give two objects, and the placeholder in the clearing list gives none.
QList<ZWObjectPtr> QBTInteractEventDescriptor::lockAll(const QList<std::weak_ptr<ZWObject>>& refs)
{
    QList<ZWObjectPtr> out;
    for (const auto& ref : refs)
        if (ZWObjectPtr o = ref.lock())
            out.append(o);
    return out;
}

// Null pointers are skipped, so a list of only nulls gives an empty result.
QList<std::weak_ptr<ZWObject>> QBTInteractEventDescriptor::weakAll(const QList<ZWObjectPtr>& objects)
{
    QList<std::weak_ptr<ZWObject>> out;
    for (const ZWObjectPtr& o : objects)
        if (o)
            out.append(o);
    return out;
}

// The owned published action wins; otherwise the referenced target is locked, giving null once
// that target is gone.
ZWObjectPtr QBTInteractEventDescriptor::targetInProject() const
{
    return m_targetOwned ? m_targetOwned : m_targetReferenced.lock();
}

void QBTInteractEventDescriptor::setTargetInProject(const ZWObjectPtr& target)
{
    // Both slots are reset first so that at most one holds a target; a null target leaves both
    // empty.
    m_targetOwned.reset();
    m_targetReferenced.reset();
    if (target && target->isKindOf<QBTCustomInteractEventAction>())
        m_targetOwned = target;
    else
        m_targetReferenced = target;
}

QList<ZWObjectPtr> QBTInteractEventDescriptor::dataCollectionSources() const
{
    return lockAll(m_dataCollectionSources);
}

void QBTInteractEventDescriptor::setDataCollectionSources(const QList<ZWObjectPtr>& elements)
{
    m_dataCollectionSources = weakAll(elements);
}

QList<ZWObjectPtr> QBTInteractEventDescriptor::dataClearingTargets() const
{
    return lockAll(m_dataClearingTargets);
}

// weakAll runs first, so a list holding only null pointers also ends as the single placeholder.
void QBTInteractEventDescriptor::setDataClearingTargets(const QList<ZWObjectPtr>& dataSlots)
{
    m_dataClearingTargets = weakAll(dataSlots);
    // An empty list still makes the step clear slots: an empty reference keeps it present.
    if (m_dataClearingTargets.isEmpty())
        m_dataClearingTargets.append(std::weak_ptr<ZWObject>());
}

void QBTInteractEventDescriptor::setTargetDataSlot(const ZWObjectPtr& slot)
{
    m_targetDataSlot = slot;
    m_targetDataSlotName_deprecated.clear();
}

// A live slot's current name wins over the stored name; once the slot is gone, the stored name of
// an older archive is returned, or a null string when there is none.
QString QBTInteractEventDescriptor::targetDataSlotName() const
{
    if (const ZWObjectPtr slot = m_targetDataSlot.lock())
        return QBTNameOfObject(slot.get());
    return m_targetDataSlotName_deprecated;
}

bool QBTInteractEventDescriptor::isTargetDataSlotEqualTo(const ZWObjectPtr& slot) const
{
    // A null argument matches when no live slot is held, because an empty or expired reference
    // locks to null.
    if (slot.get() == m_targetDataSlot.lock().get())
        return true;
    // Without a stored name, only identity counts; with one, a slot whose name equals it also
    // matches, so a step read from an older archive still finds its slot.
    if (m_targetDataSlotName_deprecated.isNull())
        return false;
    return slot && QBTNameOfObject(slot.get()) == m_targetDataSlotName_deprecated;
}

// A live referenced object takes precedence; otherwise the plain value is returned, which is
// invalid when nothing was set.
QVariant QBTInteractEventDescriptor::argumentObject() const
{
    if (const ZWObjectPtr o = m_argumentObjectRef.lock())
        return ZWVariant(o);
    return m_argumentValue;
}

void QBTInteractEventDescriptor::setArgumentObject(const QVariant& argument)
{
    m_argumentObjectRef.reset();
    m_argumentValue.clear();
    // A value that wraps an object is held weakly; one that converts to ZWObjectPtr but yields no
    // object, or that ZWIsNullValue counts as null, leaves both fields empty.
    if (ZWObjectPtr o = ZWObjectFromVariant(argument))
        m_argumentObjectRef = o;
    else if (!argument.canConvert<ZWObjectPtr>() && !ZWIsNullValue(argument))
        m_argumentValue = argument;
}

ZWObjectPtr QBTInteractEventDescriptor::copyObject() const
{
    auto copy = std::static_pointer_cast<QBTInteractEventDescriptor>(copyWithProperties());
    // Assigned directly rather than through the setter, so the deprecated slot name taken by the
    // copy is kept.
    copy->m_targetDataSlot = m_targetDataSlot; // beside the slot name of older archives
    return copy;
}

void QBTInteractEventDescriptor::encodeWithCoder(ZWCoder& coder) const
{
    // The superclass encodes its part first, and the property table then writes this class's keys.
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTInteractEventDescriptor::initWithCoder(ZWCoder& coder)
{
    // A failure in the superclass or the table stops decoding before any of the adjustments below.
    if (!SuperClass::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // A stored send-data target of 0 meant the web service.
    if (m_sendDataTarget == 0)
        m_sendDataTarget = QBTSendDataTargetWebService;
    // Zeroed so that an archive without the legacy key always ends with tag 0.
    m_associatedSceneTag_deprecated = 0;
    if (coder.containsValueForKey(kLegacySceneTagKey)) {
        ZWLog(QStringLiteral("%s: has deprecated 'associatedSceneTag' property: %@"), kInitWithCoderName,
              description());
        m_associatedSceneTag_deprecated = coder.decodeInteger(kLegacySceneTagKey);
    }
    return true;
}

// Descriptors that shared one trigger object in the archive each get a trigger of their own.
void QBTInteractEventDescriptor::decodeAssociatedTrigger(ZWCoder& coder, const QString& key)
{
    // A null or absent trigger stays null; otherwise each decoding descriptor keeps its own copy.
    const QBTTriggerPtr trigger = coder.decodeObjectOfClass<QBTTrigger>(key);
    m_associatedTrigger = trigger ? std::static_pointer_cast<QBTTrigger>(trigger->copyObject()) : nullptr;
}

// A stored value that is not a list is reported as older versions reported it.
void QBTInteractEventDescriptor::decodeDataCollectionSources(ZWCoder& coder, const QString& key)
{
    // Cleared first, so a missing key, a none value or a null value all leave "no list chosen",
    // meaning every data-source element of the screen.
    m_dataCollectionSources.clear();
    if (!coder.containsValueForKey(key))
        return;
    const ZWValueKind kind = ZWVariantKind(coder.decodeValue(key));
    if (kind == ZWValueKind::List) {
        m_dataCollectionSources = weakAll(coder.decodeListOf<ZWObject>(key));
    } else if (kind != ZWValueKind::None && kind != ZWValueKind::Null) {
        const QString reason = QStringLiteral("stored value is a %1, not a list").arg(ZWVariantKindDescription(coder.decodeValue(key)));
        ZWLog(QStringLiteral("** %s: unable to load dataCollectionSources array (exception: %@)"), kInitWithCoderName,
              reason);
    }
}

void QBTInteractEventDescriptor::decodeTargetDataSlot(ZWCoder& coder, const QString& key)
{
    // Stored weakly, so the decoded slot survives only while something else in the project holds
    // it.
    m_targetDataSlot = coder.decodeObject(key);
}
