#pragma once

#include "ZWObject.h"

// What starts a triggered sequence.
enum QBTTriggerType : quint64 {
    QBTTriggerTypeEnterScreen = 0,
    QBTTriggerTypeScrollTrigger = 4096, // scrolling reaches the scroll-trigger guide with the trigger's tag
};

// When a triggered sequence of an element runs. A scroll trigger refers to its guide by the guide's
// scene tag only; a tag that matches no guide of the screen fires nothing. Triggers compare by identity.
class QBTTrigger : public ZWObject {
    ZW_OBJECT(QBTTrigger, ZWObject)
public:
    QBTTrigger() = default;
    explicit QBTTrigger(quint64 triggerType) : m_triggerType(triggerType) {}
    static std::shared_ptr<QBTTrigger> triggerWithType(quint64 triggerType)
    {
        return std::make_shared<QBTTrigger>(triggerType);
    }
    static void defineProperties(ZWClassInfo& info);

    quint64 triggerType() const { return m_triggerType; }
    void setTriggerType(quint64 type) { m_triggerType = type; }
    qint64 triggererSceneTag() const { return m_triggererSceneTag; }
    void setTriggererSceneTag(qint64 tag) { m_triggererSceneTag = tag; }

    QString description() const override;
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    quint64 m_triggerType = QBTTriggerTypeEnterScreen;
    qint64 m_triggererSceneTag = 0;
};

using QBTTriggerPtr = std::shared_ptr<QBTTrigger>;
