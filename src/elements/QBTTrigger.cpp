/*
 * A trigger is two properties, its type and the scene tag of the guide that fires it, both
 * registered in defineProperties. Copying, encoding and decoding all run through that one property
 * table, so a property added there is carried by all three.
 */
#include "QBTTrigger.h"

#include "ZWCoder.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTTrigger, ZWObject)

void QBTTrigger::defineProperties(ZWClassInfo& info)
{
    info.addProperty("triggerType", &QBTTrigger::triggerType, &QBTTrigger::setTriggerType).archived("QBT::triggerType");
    info.addProperty("triggererSceneTag", &QBTTrigger::triggererSceneTag, &QBTTrigger::setTriggererSceneTag)
        .archived("QBT::triggererSceneTag");
}

QString QBTTrigger::description() const
{
    // Shows class, address, type and tag, for log lines.
    return ZWFormat(QStringLiteral("<%@: %p -- type %ld, tag %ld>"), className(), static_cast<const void*>(this),
                    static_cast<qint64>(m_triggerType), m_triggererSceneTag);
}

ZWObjectPtr QBTTrigger::copyObject() const
{
    return copyWithProperties();
}

void QBTTrigger::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTTrigger::initWithCoder(ZWCoder& coder)
{
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
