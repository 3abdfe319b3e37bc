#pragma once

#include "QBTInteractEventDescriptor.h"
#include "ZWObject.h"

#include <QList>

// An ordered list of interaction steps: what an element does for one touch kind or one trigger.
class QBTInteractEventSequence : public ZWObject {
    ZW_OBJECT(QBTInteractEventSequence, ZWObject)
public:
    QBTInteractEventSequence() = default;
    explicit QBTInteractEventSequence(const QList<QBTInteractEventDescriptorPtr>& events);
    static void defineProperties(ZWClassInfo& info);

    const QList<QBTInteractEventDescriptorPtr>& interactEvents() const { return m_events; }
    // Inserts when a descriptor is given and 0 <= index <= count; otherwise does nothing.
    void insertInteractEvent(const QBTInteractEventDescriptorPtr& event, qint64 index);
    // Removes when 0 <= index < count; otherwise does nothing.
    void removeInteractEventAtIndex(qint64 index);

    // A copy holds a copy of every step.
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    void setInteractEvents(const QList<QBTInteractEventDescriptorPtr>& events) { m_events = events; }

    QList<QBTInteractEventDescriptorPtr> m_events;
};

using QBTInteractEventSequencePtr = std::shared_ptr<QBTInteractEventSequence>;
