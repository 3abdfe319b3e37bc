#include "QBTInteractEventSequence.h"

#include "ZWCoder.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTInteractEventSequence, ZWObject)

namespace {

const QString kEventsKey = QStringLiteral("QBT::interactEvents");

} // namespace

QBTInteractEventSequence::QBTInteractEventSequence(const QList<QBTInteractEventDescriptorPtr>& events)
{
    for (const auto& e : events)
        if (e)
            m_events.append(e);
}

void QBTInteractEventSequence::defineProperties(ZWClassInfo& info)
{
    info.addProperty("interactEvents", [](const ZWObject& o) {
        QVariantList list;
        for (const auto& e : static_cast<const QBTInteractEventSequence&>(o).interactEvents())
            list.append(ZWVariant(e));
        return QVariant(list);
    });
}

void QBTInteractEventSequence::insertInteractEvent(const QBTInteractEventDescriptorPtr& event, qint64 index)
{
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
    auto copy = std::make_shared<QBTInteractEventSequence>();
    for (const auto& e : m_events)
        copy->m_events.append(std::static_pointer_cast<QBTInteractEventDescriptor>(e->copyObject()));
    return copy;
}

void QBTInteractEventSequence::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    QVariantList list;
    for (const auto& e : m_events)
        list.append(ZWVariant(e));
    coder.encodeValue(list, kEventsKey);
}

bool QBTInteractEventSequence::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_events = coder.decodeObjectList<QBTInteractEventDescriptor>(kEventsKey);
    return true;
}
