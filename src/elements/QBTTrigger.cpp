#include "QBTTrigger.h"

#include "ZWCoder.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTTrigger, ZWObject)

namespace {

const QString kTypeKey = QStringLiteral("QBT::triggerType");
const QString kSceneTagKey = QStringLiteral("QBT::triggererSceneTag");

} // namespace

void QBTTrigger::defineProperties(ZWClassInfo& info)
{
    info.addProperty("triggerType", &QBTTrigger::triggerType, &QBTTrigger::setTriggerType);
    info.addProperty("triggererSceneTag", &QBTTrigger::triggererSceneTag, &QBTTrigger::setTriggererSceneTag);
}

QString QBTTrigger::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p -- type %ld, tag %ld>"), className(), static_cast<const void*>(this),
                    static_cast<qint64>(m_triggerType), m_triggererSceneTag);
}

ZWObjectPtr QBTTrigger::copyObject() const
{
    return std::make_shared<QBTTrigger>(*this);
}

void QBTTrigger::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    coder.encodeInteger(static_cast<qint64>(m_triggerType), kTypeKey);
    coder.encodeInteger(m_triggererSceneTag, kSceneTagKey);
}

bool QBTTrigger::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_triggerType = static_cast<quint64>(coder.decodeInteger(kTypeKey));
    m_triggererSceneTag = coder.decodeInteger(kSceneTagKey);
    return true;
}
