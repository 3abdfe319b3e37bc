/*
 * Keeps the ordered list of interaction descriptors for one element and archives and copies it
 * through the single registered property. The constructor and insertInteractEvent drop null
 * descriptors. Inserts and removals outside the list's range are ignored, not clamped.
 */
#include "QBTInteractEventSequence.h"

#include "ZWCoder.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTInteractEventSequence, ZWObject)

QBTInteractEventSequence::QBTInteractEventSequence(const QList<QBTInteractEventDescriptorPtr>& events)
{
    // Null descriptors are skipped, so a list of three with one null yields two steps.
    for (const auto& e : events)
        if (e)
            m_events.append(e);
}

void QBTInteractEventSequence::defineProperties(ZWClassInfo& info)
{
    // a copy holds a copy of every step
    using T = QBTInteractEventSequence;
    info.addProperty("interactEvents", &T::interactEvents, &T::setInteractEvents)
        .archived("QBT::interactEvents")
        .copied(ZWCopyMode::Deep)
        .readOnly();
}

void QBTInteractEventSequence::insertInteractEvent(const QBTInteractEventDescriptorPtr& event, qint64 index)
{
    // The index may equal the count. With three steps, index 3 appends and index 4 is ignored.
    if (!event || index < 0 || index > m_events.size())
        return;
    m_events.insert(index, event);
}

void QBTInteractEventSequence::removeInteractEventAtIndex(qint64 index)
{
    if (index < 0 || index >= m_events.size())
        return;
    m_events.removeAt(index);
}

ZWObjectPtr QBTInteractEventSequence::copyObject() const
{
    return copyWithProperties();
}

void QBTInteractEventSequence::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTInteractEventSequence::initWithCoder(ZWCoder& coder)
{
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
