#pragma once

#include "QBTTrigger.h"
#include "ZWObject.h"

#include <QList>
#include <QUuid>
#include <QVariantMap>

// Touch kinds an element reacts to, each with its own sequence.
enum QBTTouchInteraction : quint64 {
    QBTTouchInteractionTap = 1,
    QBTTouchInteractionPinch = 8,
    QBTTouchInteractionLongPress = 16,
    QBTTouchInteractionElementSpecific = 0x40000000,
};

// What one step of an interaction does.
enum QBTInteractEventActionKind : quint64 {
    QBTInteractEventActionGoBack = 0,
    QBTInteractEventActionGoToTarget = 1,
    QBTInteractEventActionSendData = 2,
    QBTInteractEventActionOpenURL = 3,
    QBTInteractEventActionTriggerAnimation = 4, // reserved; nothing is exported for it
    QBTInteractEventActionShowHide = 5,
    QBTInteractEventActionScreenLevelAction = 1024,
    QBTInteractEventActionElementAction = 1025,
    QBTInteractEventActionCode = 2048,
};

// Where sent data goes.
enum QBTSendDataTarget : quint64 {
    QBTSendDataTargetDataSheet = 1,
    QBTSendDataTargetDataSlot = 2,
    QBTSendDataTargetWebService = 256,
};

// Where the value written into a data slot comes from.
enum QBTDataSlotValueSource : quint64 {
    QBTDataSlotValueSourceElementName = 0,
    QBTDataSlotValueSourceElementValue = 1,
    QBTDataSlotValueSourceSheetColumn = 2,
    QBTDataSlotValueSourceFixedText = 4096,
};

enum QBTScreenStackOperation : quint64 {
    QBTScreenStackOperationReplace = 0,
    QBTScreenStackOperationPush = 1,
};

enum QBTChangeLayoutMode : quint64 {
    QBTChangeLayoutModeHide = 0,
    QBTChangeLayoutModeShow = 1,
    QBTChangeLayoutModeToggle = 2,
};

// Animation identifiers and the keys of `animationProperties`.
extern const QString kQBTAnimateAction_Default;
extern const QString kQBTAnimateAction_SlideIn;
extern const QString kQBTAnimateAction_SlideOut;
extern const QString kQBTAnimateAction_FadeIn;
extern const QString kQBTAnimateAction_FadeOut;
extern const QString kQBTAnimateAction_Custom;
extern const QString kQBTAnimateActionPropertyKey_Duration;
extern const QString kQBTAnimateActionPropertyKey_StartDelay;
extern const QString kQBTAnimateActionPropertyKey_IsPhysicsBased;
extern const QString kQBTAnimateActionPropertyKey_Direction;
extern const QString kQBTAnimateActionPropertyKey_ScriptedAnimation;
// Of custom animations on the web: the body of a keyframes rule, and the value of an animation property in
// which "$KEYFRAMES" stands for the keyframes rule's name.
extern const QString kQBTAnimateActionPropertyKey_CSSKeyframeDecl;
extern const QString kQBTAnimateActionPropertyKey_CSSAnimationDecl;
extern const QString kQBTAnimateActionPropertyValueId_Fast;
extern const QString kQBTAnimateActionPropertyValueId_Slow;
extern const QString kQBTAnimateActionPropertyValueId_Left;
extern const QString kQBTAnimateActionPropertyValueId_Right;
extern const QString kQBTAnimateActionPropertyValueId_Top;
extern const QString kQBTAnimateActionPropertyValueId_Bottom;
// Keys of `subtargetInfo`.
extern const QString kQBTInteractEventSubtarget_StorypointIndex;
extern const QString kQBTInteractEventSubtarget_TabIndex;

// One step of an interaction: go back, go to a target, send data, open a URL, show or hide, or run a
// published action. Which fields matter depends on `eventAction`; the others are kept, copied and
// archived all the same. Descriptors compare by identity.
//
// References to objects owned by the project (screens, nodes, containers, elements, data dataSlots) are
// not retained, so that screens linking to each other hold no cycle. A published action chosen as
// target is retained: nothing else holds it.
class QBTInteractEventDescriptor : public ZWObject {
    ZW_OBJECT(QBTInteractEventDescriptor, ZWObject)
public:
    QBTInteractEventDescriptor();
    static void defineProperties(ZWClassInfo& info);

    quint64 eventAction() const { return m_eventAction; }
    void setEventAction(quint64 action) { m_eventAction = action; }
    // Identifies this step for the code writers of the node that receives sent data; only archives
    // supply one.
    QUuid actionInstanceId() const { return m_actionInstanceId; }
    void setActionInstanceId(const QUuid& id) { m_actionInstanceId = id; }
    QBTTriggerPtr associatedTrigger() const { return m_associatedTrigger; }
    void setAssociatedTrigger(const QBTTriggerPtr& trigger) { m_associatedTrigger = trigger; }
    ZWObjectPtr targetInProject() const;
    void setTargetInProject(const ZWObjectPtr& target);
    QVariantMap subtargetInfo() const { return m_subtargetInfo; }
    void setSubtargetInfo(const QVariantMap& info) { m_subtargetInfo = info; }
    quint64 screenStackOperation() const { return m_screenStackOperation; }
    void setScreenStackOperation(quint64 op) { m_screenStackOperation = op; }
    quint64 reactPropertiesLinkage() const { return m_reactPropertiesLinkage; }
    void setReactPropertiesLinkage(quint64 value) { m_reactPropertiesLinkage = value; }
    QString externalTargetId() const { return m_externalTargetId; }
    void setExternalTargetId(const QString& url) { m_externalTargetId = url; }
    // The transition or animation; an empty string means none, a null string that none was stored.
    QString animationId() const { return m_animationId; }
    void setAnimationId(const QString& id) { m_animationId = id; }
    QVariantMap animationProperties() const { return m_animationProperties; }
    void setAnimationProperties(const QVariantMap& properties) { m_animationProperties = properties; }
    quint64 sendDataTarget() const { return m_sendDataTarget; }
    void setSendDataTarget(quint64 target) { m_sendDataTarget = target; }
    QList<ZWObjectPtr> dataCollectionSources() const;
    // Whether a list of sources was chosen (none: every data-source element of the screen), also when
    // every element of it is gone since.
    bool hasDataCollectionSources() const { return !m_dataCollectionSources.isEmpty(); }
    void setDataCollectionSources(const QList<ZWObjectPtr>& elements);
    // Values are data-source linkages or data-slot nodes.
    QVariantMap dataCollectionSourceLinkages() const { return m_dataCollectionSourceLinkages; }
    void setDataCollectionSourceLinkages(const QVariantMap& linkages) { m_dataCollectionSourceLinkages = linkages; }
    bool clearDynamicDataOnCollection() const { return m_clearDynamicDataOnCollection; }
    void setClearDynamicDataOnCollection(bool value) { m_clearDynamicDataOnCollection = value; }
    QList<ZWObjectPtr> dataClearingTargets() const;
    // Whether the step empties data slots (instead of writing one), also when every slot of its list is
    // gone since.
    bool hasDataClearingTargets() const { return !m_dataClearingTargets.isEmpty(); }
    void setDataClearingTargets(const QList<ZWObjectPtr>& dataSlots);
    ZWObjectPtr postActionTargetInProject_onSuccess() const { return m_postActionOnSuccess.lock(); }
    void setPostActionTargetInProject_onSuccess(const ZWObjectPtr& target) { m_postActionOnSuccess = target; }
    ZWObjectPtr postActionTargetInProject_onFailure() const { return m_postActionOnFailure.lock(); }
    void setPostActionTargetInProject_onFailure(const ZWObjectPtr& target) { m_postActionOnFailure = target; }

    ZWObjectPtr targetDataSlot() const { return m_targetDataSlot.lock(); }
    // Setting a slot, or none, forgets the slot name of older archives.
    void setTargetDataSlot(const ZWObjectPtr& slot);
    // The name of the target slot, or the slot name of older archives.
    QString targetDataSlotName() const;
    QString targetDataSlotName_deprecated() const { return m_targetDataSlotName_deprecated; }
    bool isTargetDataSlotEqualTo(const ZWObjectPtr& slot) const;

    quint64 dataSlotSourceFromElement() const { return m_dataSlotSourceFromElement; }
    void setDataSlotSourceFromElement(quint64 source) { m_dataSlotSourceFromElement = source; }
    QString dataSlotValue() const { return m_dataSlotValue; }
    void setDataSlotValue(const QString& value) { m_dataSlotValue = value; }
    ZWObjectPtr dataSlotValueOwner() const { return m_dataSlotValueOwner.lock(); }
    void setDataSlotValueOwner(const ZWObjectPtr& owner) { m_dataSlotValueOwner = owner; }
    QString sendDataValueTransformerScript() const { return m_sendDataValueTransformerScript; }
    void setSendDataValueTransformerScript(const QString& script) { m_sendDataValueTransformerScript = script; }
    quint64 changeLayoutMode() const { return m_changeLayoutMode; }
    void setChangeLayoutMode(quint64 mode) { m_changeLayoutMode = mode; }
    quint64 argumentDataType() const { return m_argumentDataType; }
    void setArgumentDataType(quint64 type) { m_argumentDataType = type; }
    // A text, or an object of the project (a data sheet) wrapped as ZWObjectPtr.
    QVariant argumentObject() const;
    void setArgumentObject(const QVariant& argument);
    QString dataSourceColumnName() const { return m_dataSourceColumnName; }
    void setDataSourceColumnName(const QString& name) { m_dataSourceColumnName = name; }

    // The scroll-trigger guide tag of archives written before triggers existed; read, never written.
    qint64 associatedSceneTag() const { return m_associatedSceneTag_deprecated; }
    void setAssociatedSceneTag(qint64 tag) { m_associatedSceneTag_deprecated = tag; }

    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    void setTargetDataSlotName_deprecated(const QString& name) { m_targetDataSlotName_deprecated = name; }
    void decodeAssociatedTrigger(ZWCoder& coder, const QString& key);
    void decodeDataCollectionSources(ZWCoder& coder, const QString& key);
    void decodeTargetDataSlot(ZWCoder& coder, const QString& key);
    static QList<ZWObjectPtr> lockAll(const QList<std::weak_ptr<ZWObject>>& refs);
    static QList<std::weak_ptr<ZWObject>> weakAll(const QList<ZWObjectPtr>& objects);

    qint64 m_associatedSceneTag_deprecated = 0;
    QString m_targetDataSlotName_deprecated;
    bool m_clearDynamicDataOnCollection = false;
    quint64 m_eventAction = QBTInteractEventActionGoBack;
    QUuid m_actionInstanceId;
    QBTTriggerPtr m_associatedTrigger;
    ZWObjectPtr m_targetOwned;               // a published action
    std::weak_ptr<ZWObject> m_targetReferenced; // any other target
    QVariantMap m_subtargetInfo;
    quint64 m_screenStackOperation = QBTScreenStackOperationReplace;
    quint64 m_reactPropertiesLinkage = 0;
    QString m_externalTargetId;
    QString m_animationId;
    QVariantMap m_animationProperties;
    quint64 m_sendDataTarget = QBTSendDataTargetDataSheet;
    QList<std::weak_ptr<ZWObject>> m_dataCollectionSources;
    QVariantMap m_dataCollectionSourceLinkages;
    QList<std::weak_ptr<ZWObject>> m_dataClearingTargets;
    std::weak_ptr<ZWObject> m_postActionOnSuccess;
    std::weak_ptr<ZWObject> m_postActionOnFailure;
    std::weak_ptr<ZWObject> m_targetDataSlot;
    quint64 m_dataSlotSourceFromElement = QBTDataSlotValueSourceElementName;
    QString m_dataSlotValue;
    std::weak_ptr<ZWObject> m_dataSlotValueOwner;
    QString m_sendDataValueTransformerScript;
    quint64 m_changeLayoutMode = QBTChangeLayoutModeToggle;
    quint64 m_argumentDataType = 0;
    QVariant m_argumentValue;                 // a text or other plain value
    std::weak_ptr<ZWObject> m_argumentObjectRef; // an object of the project
    QString m_dataSourceColumnName;
};

using QBTInteractEventDescriptorPtr = std::shared_ptr<QBTInteractEventDescriptor>;
