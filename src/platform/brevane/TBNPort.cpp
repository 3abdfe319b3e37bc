/*
 * Stores a port's display name and type string, formats it for debugging together with its owner
 * node's name, and archives the two strings under class-prefixed keys. The owner is not archived;
 * whichever node takes the port sets it.
 */
#include "TBNPort.h"

#include "TBNNode.h"
#include "ZWCoder.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(TBNPort, ZWObject)

namespace {
const QString kNameKey = QStringLiteral("TBNPort::name");
const QString kTypeKey = QStringLiteral("TBNPort::typeKey");
} // namespace

TBNPort::TBNPort(const QString& name, const QString& typeKey) : m_name(name), m_typeKey(typeKey) {}

QString TBNPort::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p '%@' (%@) of %@>"), className(), static_cast<const void*>(this), m_name,
                    m_typeKey, m_owner ? m_owner->name() : QStringLiteral("no node"));
}

void TBNPort::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    coder.encodeString(m_name, kNameKey);
    coder.encodeString(m_typeKey, kTypeKey);
}

bool TBNPort::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    // Absent keys decode to null strings, which typeKey() reads as no type.
    m_name = coder.containsValueForKey(kNameKey) ? coder.decodeString(kNameKey) : QString();
    m_typeKey = coder.containsValueForKey(kTypeKey) ? coder.decodeString(kTypeKey) : QString();
    return true;
}
