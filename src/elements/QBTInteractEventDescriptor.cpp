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
const QString kQBTAnimateActionPropertyValueId_Fast = QStringLiteral("fast");
const QString kQBTAnimateActionPropertyValueId_Slow = QStringLiteral("slow");
const QString kQBTAnimateActionPropertyValueId_Left = QStringLiteral("left");
const QString kQBTAnimateActionPropertyValueId_Right = QStringLiteral("right");
const QString kQBTAnimateActionPropertyValueId_Top = QStringLiteral("top");
const QString kQBTAnimateActionPropertyValueId_Bottom = QStringLiteral("bottom");
const QString kQBTInteractEventSubtarget_StorypointIndex = QStringLiteral("storypointIndex");
const QString kQBTInteractEventSubtarget_TabIndex = QStringLiteral("tabIndex");

namespace {

const QString kEventActionKey = QStringLiteral("QBT::interactEvAction");
const QString kActionInstanceIdKey = QStringLiteral("QBT::actionInstanceId");
const QString kTargetInProjectKey = QStringLiteral("QBT::targetInProject");
const QString kSubtargetInfoKey = QStringLiteral("QBT::subtargetInfo");
const QString kScreenStackOperationKey = QStringLiteral("QBT::screenStackOperation");
const QString kReactPropertiesLinkageKey = QStringLiteral("QBT::reactPropertiesLinkage");
const QString kExternalTargetIdKey = QStringLiteral("QBT::externalTargetId");
const QString kAssociatedTriggerKey = QStringLiteral("QBT::associatedTrigger");
const QString kAnimationIdKey = QStringLiteral("QBT::animationId");
const QString kAnimationPropertiesKey = QStringLiteral("QBT::animationProperties");
const QString kSendDataTargetKey = QStringLiteral("QBT::sendDataTarget");
const QString kDataCollectionSourcesKey = QStringLiteral("QBT::dataCollectionSources");
const QString kDataCollectionSourceLinkagesKey = QStringLiteral("QBT::dataCollectionSourceLinkages");
const QString kClearFieldsKey = QStringLiteral("QBT::clearFieldsAfterDataCollection");
const QString kDataClearingTargetsKey = QStringLiteral("QBT::dataClearingTargets");
const QString kPostActionOnSuccessKey = QStringLiteral("QBT::postAction::onSuccess::targetInProject");
const QString kPostActionOnFailureKey = QStringLiteral("QBT::postAction::onFailure::targetInProject");
const QString kTargetDataSlotNameKey = QStringLiteral("QBT::targetDataSlot");
const QString kTargetDataSlotRefKey = QStringLiteral("QBT::targetDataSlotRef");
const QString kDataSlotValueKey = QStringLiteral("QBT::dataSlotValue");
const QString kDataSlotValueOwnerKey = QStringLiteral("QBT::dataSlotValueOwner");
const QString kDataSlotSourceKey = QStringLiteral("QBT::dataSlotSourceFromElement");
const QString kTransformerScriptKey = QStringLiteral("QBT::sendDataValueTransformerScript");
const QString kChangeLayoutModeKey = QStringLiteral("QBT::changeLayoutMode");
const QString kArgumentTypeKey = QStringLiteral("QBT::argumentSlotDataType");
const QString kArgumentObjectKey = QStringLiteral("QBT::argumentObject");
const QString kDataSourceColumnNameKey = QStringLiteral("QBT::dataSourceColumnName");
// Archives written before triggers existed named the scroll-trigger guide of a step by its tag.
const QString kLegacySceneTagKey = QStringLiteral("QBT::associatedSceneTag");

const char* const kInitWithCoderName = "-[QBTInteractEventDescriptor initWithCoder:]";

QVariantList variantList(const QList<ZWObjectPtr>& objects)
{
    QVariantList list;
    for (const ZWObjectPtr& o : objects)
        list.append(ZWVariant(o));
    return list;
}

void encodeObjectList(ZWCoder& coder, const QList<ZWObjectPtr>& objects, const QString& key)
{
    if (!objects.isEmpty())
        coder.encodeValue(variantList(objects), key);
}

// The objects of an archived list, each of any kind of model object; other values are dropped.
QList<ZWObjectPtr> objectsOfList(const QVariantList& list, const QString& key)
{
    QList<ZWObjectPtr> out;
    for (const QVariant& v : list) {
        ZWObjectPtr o = v.canConvert<ZWObjectPtr>() ? v.value<ZWObjectPtr>() : nullptr;
        if (o)
            out.append(o);
        else
            ZWCoderLogWrongKind(key, QStringLiteral("object"), QString::fromLatin1(v.typeName()));
    }
    return out;
}

// Entries of a decoded table that hold model objects; everything else is dropped with a log line.
QVariantMap objectsOfMap(const QVariantMap& map, const QString& key)
{
    QVariantMap out;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (ZWObjectFromVariant(it.value()))
            out.insert(it.key(), it.value());
        else
            ZWCoderLogWrongKind(key + QStringLiteral("[") + it.key() + QStringLiteral("]"), QStringLiteral("object"),
                                QString::fromLatin1(it.value().typeName()));
    }
    return out;
}

} // namespace

QBTInteractEventDescriptor::QBTInteractEventDescriptor()
    : m_animationId(kQBTAnimateAction_Default)
{
}

void QBTInteractEventDescriptor::defineProperties(ZWClassInfo& info)
{
    using D = QBTInteractEventDescriptor;
    info.addProperty("eventAction", &D::eventAction, &D::setEventAction);
    info.addProperty("actionInstanceId", &D::actionInstanceId, &D::setActionInstanceId);
    info.addProperty("associatedTrigger", &D::associatedTrigger, &D::setAssociatedTrigger);
    info.addProperty("targetInProject", &D::targetInProject, &D::setTargetInProject);
    info.addProperty("subtargetInfo", &D::subtargetInfo, &D::setSubtargetInfo);
    info.addProperty("screenStackOperation", &D::screenStackOperation, &D::setScreenStackOperation);
    info.addProperty("reactPropertiesLinkage", &D::reactPropertiesLinkage, &D::setReactPropertiesLinkage);
    info.addProperty("externalTargetId", &D::externalTargetId, &D::setExternalTargetId);
    info.addProperty("animationId", &D::animationId, &D::setAnimationId);
    info.addProperty("animationProperties", &D::animationProperties, &D::setAnimationProperties);
    info.addProperty("sendDataTarget", &D::sendDataTarget, &D::setSendDataTarget);
    info.addProperty("clearDynamicDataOnCollection", &D::clearDynamicDataOnCollection,
                     &D::setClearDynamicDataOnCollection);
    info.addProperty("postActionTargetInProject_onSuccess", &D::postActionTargetInProject_onSuccess,
                     &D::setPostActionTargetInProject_onSuccess);
    info.addProperty("postActionTargetInProject_onFailure", &D::postActionTargetInProject_onFailure,
                     &D::setPostActionTargetInProject_onFailure);
    info.addProperty("targetDataSlot", &D::targetDataSlot, &D::setTargetDataSlot);
    info.addProperty("targetDataSlotName", &D::targetDataSlotName);
    info.addProperty("dataSlotSourceFromElement", &D::dataSlotSourceFromElement, &D::setDataSlotSourceFromElement);
    info.addProperty("dataSlotValue", &D::dataSlotValue, &D::setDataSlotValue);
    info.addProperty("dataSlotValueOwner", &D::dataSlotValueOwner, &D::setDataSlotValueOwner);
    info.addProperty("sendDataValueTransformerScript", &D::sendDataValueTransformerScript,
                     &D::setSendDataValueTransformerScript);
    info.addProperty("changeLayoutMode", &D::changeLayoutMode, &D::setChangeLayoutMode);
    info.addProperty("argumentDataType", &D::argumentDataType, &D::setArgumentDataType);
    info.addProperty("argumentObject", &D::argumentObject, &D::setArgumentObject);
    info.addProperty("dataSourceColumnName", &D::dataSourceColumnName, &D::setDataSourceColumnName);
}

QList<ZWObjectPtr> QBTInteractEventDescriptor::lockAll(const QList<std::weak_ptr<ZWObject>>& refs)
{
    QList<ZWObjectPtr> out;
    for (const auto& ref : refs)
        if (ZWObjectPtr o = ref.lock())
            out.append(o);
    return out;
}

QList<std::weak_ptr<ZWObject>> QBTInteractEventDescriptor::weakAll(const QList<ZWObjectPtr>& objects)
{
    QList<std::weak_ptr<ZWObject>> out;
    for (const ZWObjectPtr& o : objects)
        if (o)
            out.append(o);
    return out;
}

ZWObjectPtr QBTInteractEventDescriptor::targetInProject() const
{
    return m_targetOwned ? m_targetOwned : m_targetReferenced.lock();
}

void QBTInteractEventDescriptor::setTargetInProject(const ZWObjectPtr& target)
{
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

void QBTInteractEventDescriptor::setDataClearingTargets(const QList<ZWObjectPtr>& dataSlots)
{
    m_dataClearingTargets = weakAll(dataSlots);
}

void QBTInteractEventDescriptor::setTargetDataSlot(const ZWObjectPtr& slot)
{
    m_targetDataSlot = slot;
    m_targetDataSlotName_deprecated.clear();
}

QString QBTInteractEventDescriptor::targetDataSlotName() const
{
    if (const ZWObjectPtr slot = m_targetDataSlot.lock())
        return QBTNameOfObject(slot.get());
    return m_targetDataSlotName_deprecated;
}

bool QBTInteractEventDescriptor::isTargetDataSlotEqualTo(const ZWObjectPtr& slot) const
{
    if (slot.get() == m_targetDataSlot.lock().get())
        return true;
    if (m_targetDataSlotName_deprecated.isNull())
        return false;
    return slot && QBTNameOfObject(slot.get()) == m_targetDataSlotName_deprecated;
}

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
    if (ZWObjectPtr o = ZWObjectFromVariant(argument))
        m_argumentObjectRef = o;
    else if (!argument.canConvert<ZWObjectPtr>() && !ZWIsNullValue(argument))
        m_argumentValue = argument;
}

ZWObjectPtr QBTInteractEventDescriptor::copyObject() const
{
    auto copy = std::make_shared<QBTInteractEventDescriptor>();
    copy->m_eventAction = m_eventAction;
    copy->m_screenStackOperation = m_screenStackOperation;
    copy->m_reactPropertiesLinkage = m_reactPropertiesLinkage;
    copy->m_sendDataTarget = m_sendDataTarget;
    copy->m_clearDynamicDataOnCollection = m_clearDynamicDataOnCollection;
    copy->m_dataSlotSourceFromElement = m_dataSlotSourceFromElement;
    copy->m_changeLayoutMode = m_changeLayoutMode;
    copy->m_argumentDataType = m_argumentDataType;
    copy->m_externalTargetId = m_externalTargetId;
    copy->m_animationId = m_animationId;
    copy->m_dataSlotValue = m_dataSlotValue;
    copy->m_sendDataValueTransformerScript = m_sendDataValueTransformerScript;
    copy->m_dataSourceColumnName = m_dataSourceColumnName;

    copy->m_subtargetInfo = m_subtargetInfo;
    if (m_associatedTrigger)
        copy->m_associatedTrigger = std::static_pointer_cast<QBTTrigger>(m_associatedTrigger->copyObject());
    copy->m_dataCollectionSources = m_dataCollectionSources;
    copy->m_dataClearingTargets = m_dataClearingTargets;
    copy->m_dataCollectionSourceLinkages = m_dataCollectionSourceLinkages;
    copy->m_animationProperties = m_animationProperties;
    // a plug-in animation is copied, so that the copy can be edited on its own
    const auto scripted = m_animationProperties.constFind(kQBTAnimateActionPropertyKey_ScriptedAnimation);
    if (scripted != m_animationProperties.constEnd()) {
        if (const ZWObjectPtr animation = ZWObjectFromVariant(scripted.value())) {
            if (const ZWObjectPtr animationCopy = animation->copyObject())
                copy->m_animationProperties.insert(kQBTAnimateActionPropertyKey_ScriptedAnimation,
                                                   ZWVariant(animationCopy));
        }
    }

    copy->m_targetOwned = m_targetOwned;
    copy->m_targetReferenced = m_targetReferenced;
    copy->m_postActionOnSuccess = m_postActionOnSuccess;
    copy->m_postActionOnFailure = m_postActionOnFailure;
    copy->m_targetDataSlot = m_targetDataSlot;
    copy->m_targetDataSlotName_deprecated = m_targetDataSlotName_deprecated;
    copy->m_dataSlotValueOwner = m_dataSlotValueOwner;
    copy->m_argumentValue = m_argumentValue;
    copy->m_argumentObjectRef = m_argumentObjectRef;
    // no action instance id and no legacy scene tag: the copy is a new step
    return copy;
}

void QBTInteractEventDescriptor::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    coder.encodeInteger(static_cast<qint64>(m_eventAction), kEventActionKey);
    QBTEncodeUUID(coder, m_actionInstanceId, kActionInstanceIdKey);
    if (const ZWObjectPtr target = targetInProject())
        coder.encodeObject(target, kTargetInProjectKey);
    if (!m_subtargetInfo.isEmpty())
        coder.encodeValue(m_subtargetInfo, kSubtargetInfoKey);
    coder.encodeInteger(static_cast<qint64>(m_screenStackOperation), kScreenStackOperationKey);
    coder.encodeInteger(static_cast<qint64>(m_reactPropertiesLinkage), kReactPropertiesLinkageKey);
    if (!m_externalTargetId.isNull())
        coder.encodeString(m_externalTargetId, kExternalTargetIdKey);
    if (m_associatedTrigger)
        coder.encodeObject(m_associatedTrigger, kAssociatedTriggerKey);
    if (!m_animationId.isNull())
        coder.encodeString(m_animationId, kAnimationIdKey);
    if (!m_animationProperties.isEmpty())
        coder.encodeValue(m_animationProperties, kAnimationPropertiesKey);
    coder.encodeInteger(static_cast<qint64>(m_sendDataTarget), kSendDataTargetKey);
    encodeObjectList(coder, dataCollectionSources(), kDataCollectionSourcesKey);
    coder.encodeValue(m_dataCollectionSourceLinkages, kDataCollectionSourceLinkagesKey);
    coder.encodeBool(m_clearDynamicDataOnCollection, kClearFieldsKey);
    encodeObjectList(coder, dataClearingTargets(), kDataClearingTargetsKey);
    if (const ZWObjectPtr target = postActionTargetInProject_onSuccess())
        coder.encodeObject(target, kPostActionOnSuccessKey);
    if (const ZWObjectPtr target = postActionTargetInProject_onFailure())
        coder.encodeObject(target, kPostActionOnFailureKey);
    if (!m_targetDataSlotName_deprecated.isNull())
        coder.encodeString(m_targetDataSlotName_deprecated, kTargetDataSlotNameKey);
    if (const ZWObjectPtr slot = targetDataSlot())
        coder.encodeConditionalObject(slot, kTargetDataSlotRefKey);
    if (!m_dataSlotValue.isNull())
        coder.encodeString(m_dataSlotValue, kDataSlotValueKey);
    if (const ZWObjectPtr owner = dataSlotValueOwner())
        coder.encodeObject(owner, kDataSlotValueOwnerKey);
    coder.encodeInteger(static_cast<qint64>(m_dataSlotSourceFromElement), kDataSlotSourceKey);
    if (!m_sendDataValueTransformerScript.isNull())
        coder.encodeString(m_sendDataValueTransformerScript, kTransformerScriptKey);
    coder.encodeInteger(static_cast<qint64>(m_changeLayoutMode), kChangeLayoutModeKey);
    coder.encodeInteger(static_cast<qint64>(m_argumentDataType), kArgumentTypeKey);
    if (const ZWObjectPtr argument = m_argumentObjectRef.lock())
        coder.encodeObject(argument, kArgumentObjectKey);
    else if (m_argumentValue.isValid())
        coder.encodeValue(m_argumentValue, kArgumentObjectKey);
    if (!m_dataSourceColumnName.isNull())
        coder.encodeString(m_dataSourceColumnName, kDataSourceColumnNameKey);
}

bool QBTInteractEventDescriptor::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_eventAction = static_cast<quint64>(coder.decodeInteger(kEventActionKey));
    m_actionInstanceId = QBTDecodeUUID(coder, kActionInstanceIdKey);
    setTargetInProject(coder.decodeObject(kTargetInProjectKey));
    m_subtargetInfo = QBTDecodeCheckedMap(coder, kSubtargetInfoKey).value_or(QVariantMap());
    m_screenStackOperation = static_cast<quint64>(coder.decodeInteger(kScreenStackOperationKey));
    m_reactPropertiesLinkage = static_cast<quint64>(coder.decodeInteger(kReactPropertiesLinkageKey));
    m_externalTargetId = QBTDecodeCheckedString(coder, kExternalTargetIdKey);

    // Descriptors that shared one trigger object in the archive each get a trigger of their own.
    m_associatedTrigger.reset();
    if (const QBTTriggerPtr trigger = coder.decodeObjectOfClass<QBTTrigger>(kAssociatedTriggerKey))
        m_associatedTrigger = std::static_pointer_cast<QBTTrigger>(trigger->copyObject());

    m_associatedSceneTag_deprecated = 0;
    if (coder.containsValueForKey(kLegacySceneTagKey)) {
        ZWLog(QStringLiteral("%s: has deprecated 'associatedSceneTag' property: %@"), kInitWithCoderName,
              description());
        m_associatedSceneTag_deprecated = coder.decodeInteger(kLegacySceneTagKey);
    }

    // no default here: an archive without an animation id gives none
    m_animationId = QBTDecodeCheckedString(coder, kAnimationIdKey);
    m_animationProperties = QBTDecodeCheckedMap(coder, kAnimationPropertiesKey).value_or(QVariantMap());

    m_sendDataTarget = static_cast<quint64>(coder.decodeInteger(kSendDataTargetKey));
    if (m_sendDataTarget == 0)
        m_sendDataTarget = QBTSendDataTargetWebService;

    m_dataCollectionSources.clear();
    if (coder.containsValueForKey(kDataCollectionSourcesKey)) {
        const QVariant stored = coder.decodeValue(kDataCollectionSourcesKey);
        if (stored.typeId() == QMetaType::QVariantList) {
            m_dataCollectionSources = weakAll(objectsOfList(stored.toList(), kDataCollectionSourcesKey));
        } else if (stored.isValid() && !ZWIsNullValue(stored)) {
            const QString reason = QStringLiteral("stored value is a %1, not a list")
                                       .arg(QString::fromLatin1(stored.typeName()));
            ZWLog(QStringLiteral("** %s: unable to load dataCollectionSources array (exception: %@)"),
                  kInitWithCoderName, reason);
        }
    }

    m_dataCollectionSourceLinkages =
        objectsOfMap(QBTDecodeCheckedMap(coder, kDataCollectionSourceLinkagesKey).value_or(QVariantMap()),
                     kDataCollectionSourceLinkagesKey);
    m_clearDynamicDataOnCollection = coder.decodeBool(kClearFieldsKey);
    m_dataClearingTargets.clear();
    if (coder.containsValueForKey(kDataClearingTargetsKey)) {
        const QVariant stored = coder.decodeValue(kDataClearingTargetsKey);
        if (stored.typeId() == QMetaType::QVariantList)
            m_dataClearingTargets = weakAll(objectsOfList(stored.toList(), kDataClearingTargetsKey));
        else if (stored.isValid() && !ZWIsNullValue(stored))
            ZWCoderLogWrongKind(kDataClearingTargetsKey, QStringLiteral("list"),
                                QString::fromLatin1(stored.typeName()));
    }
    m_postActionOnSuccess = coder.decodeObject(kPostActionOnSuccessKey);
    m_postActionOnFailure = coder.decodeObject(kPostActionOnFailureKey);

    // both forms are set directly, so an archive holding both keeps both
    m_targetDataSlotName_deprecated = QBTDecodeCheckedString(coder, kTargetDataSlotNameKey);
    m_targetDataSlot = coder.decodeObject(kTargetDataSlotRefKey);

    m_dataSlotValue = QBTDecodeCheckedString(coder, kDataSlotValueKey);
    m_dataSlotValueOwner = coder.decodeObject(kDataSlotValueOwnerKey);
    m_dataSlotSourceFromElement = coder.containsValueForKey(kDataSlotSourceKey)
                                      ? static_cast<quint64>(coder.decodeInteger(kDataSlotSourceKey))
                                      : QBTDataSlotValueSourceFixedText;
    m_sendDataValueTransformerScript = QBTDecodeCheckedString(coder, kTransformerScriptKey);
    m_changeLayoutMode = coder.containsValueForKey(kChangeLayoutModeKey)
                             ? static_cast<quint64>(coder.decodeInteger(kChangeLayoutModeKey))
                             : QBTChangeLayoutModeToggle;
    m_argumentDataType = static_cast<quint64>(coder.decodeInteger(kArgumentTypeKey));
    setArgumentObject(coder.containsValueForKey(kArgumentObjectKey) ? coder.decodeValue(kArgumentObjectKey)
                                                                     : QVariant());
    m_dataSourceColumnName = QBTDecodeCheckedString(coder, kDataSourceColumnNameKey);
    return true;
}
