#include "QBTSequenceTimelineEvent.h"

#include "QBTElementValueSupport.h"
#include "ZWCoder.h"
#include "ZWStringFormat.h"

#include <algorithm>
#include <limits>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTSequenceTimelineEvent, ZWObject)

namespace {

const QString kTypeKey = QStringLiteral("QBT::timelineEventType");
const QString kFrameIndexKey = QStringLiteral("QBT::frameIndex");
const QString kValueKey = QStringLiteral("QBT::eventValue");
const QString kAttributesKey = QStringLiteral("QBT::eventAttributes");
const QString kSortLevelKey = QStringLiteral("QBT::sortLevel");

qint32 clampedToInt32(qint64 v)
{
    return static_cast<qint32>(
        std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

QVariant copiedValue(const QVariant& value)
{
    if (const ZWObjectPtr o = ZWObjectFromVariant(value)) {
        if (const ZWObjectPtr copy = o->copyObject())
            return ZWVariant(copy);
    }
    return value;
}

} // namespace

QBTSequenceTimelineEvent::QBTSequenceTimelineEvent(quint32 type, const QVariant& value, qint64 frameIndex)
    : m_timelineEventType(type), m_objectValue(copiedValue(value)), m_frameIndex(frameIndex)
{
}

QBTSequenceTimelineEvent::QBTSequenceTimelineEvent(const QBTSequenceTimelineEvent& other)
    : ZWObject(other),
      m_timelineEventType(other.m_timelineEventType),
      m_attrs(other.m_attrs),
      m_objectValue(other.m_objectValue),
      m_frameIndex(other.m_frameIndex)
{
}

void QBTSequenceTimelineEvent::defineProperties(ZWClassInfo& info)
{
    using E = QBTSequenceTimelineEvent;
    info.addProperty("timelineEventType", &E::timelineEventType);
    info.addProperty("frameIndex", &E::frameIndex, &E::setFrameIndex);
    info.addProperty("objectValue", &E::objectValue, &E::setObjectValue);
    info.addProperty("sortLevel", &E::sortLevel, &E::setSortLevel);
    info.addProperty("displayLabel", &E::displayLabel);
    info.addProperty("attributesDictionary", &E::attributesDictionary);
}

void QBTSequenceTimelineEvent::setObjectValue(const QVariant& value)
{
    m_objectValue = copiedValue(value);
}

QString QBTSequenceTimelineEvent::displayLabel() const
{
    switch (m_timelineEventType) {
    case QBTSequenceTimelineEventPageMarker:
        return ZWFormat(QStringLiteral("Page %ld"), m_frameIndex + 1);
    case QBTSequenceTimelineEventLabelledMarker:
        if (!m_objectValue.isValid() || ZWIsNullValue(m_objectValue)
            || (m_objectValue.canConvert<ZWObjectPtr>() && !ZWObjectFromVariant(m_objectValue)))
            return QStringLiteral("(untitled)");
        return ZWDescriptionOfVariant(m_objectValue);
    default:
        return QString(QLatin1String(""));
    }
}

void QBTSequenceTimelineEvent::setAttribute(const QVariant& value, const QString& key)
{
    if (!value.isValid())
        m_attrs.remove(key);
    else
        m_attrs.insert(key, value);
}

void QBTSequenceTimelineEvent::addAttributesFromDictionary(const QVariantMap& attributes)
{
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        m_attrs.insert(it.key(), it.value());
}

int QBTSequenceTimelineEvent::compareSortLevelTo(const QBTSequenceTimelineEvent& other) const
{
    if (m_sortLevel == other.m_sortLevel)
        return 0;
    return m_sortLevel < other.m_sortLevel ? 1 : -1;
}

int QBTSequenceTimelineEvent::compareFrameIndexTo(const QBTSequenceTimelineEvent& other) const
{
    if (m_frameIndex == other.m_frameIndex)
        return 0;
    return m_frameIndex < other.m_frameIndex ? -1 : 1;
}

QString QBTSequenceTimelineEvent::description() const
{
    const void* valueAddress = nullptr;
    if (const ZWObjectPtr o = ZWObjectFromVariant(m_objectValue))
        valueAddress = o.get();
    else if (m_objectValue.isValid())
        valueAddress = m_objectValue.constData();
    return ZWFormat(QStringLiteral("<%@: %p -- type %ld, frame %ld, value %p, sortLevel %ld>"), className(),
                    static_cast<const void*>(this), static_cast<qint64>(m_timelineEventType), m_frameIndex,
                    valueAddress, m_sortLevel);
}

ZWObjectPtr QBTSequenceTimelineEvent::copyObject() const
{
    return std::make_shared<QBTSequenceTimelineEvent>(*this);
}

void QBTSequenceTimelineEvent::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    coder.encodeInt32(static_cast<qint32>(m_timelineEventType), kTypeKey);
    coder.encodeInt64(m_frameIndex, kFrameIndexKey);
    if (const ZWObjectPtr o = ZWObjectFromVariant(m_objectValue))
        coder.encodeObject(o, kValueKey);
    else if (m_objectValue.isValid() && !m_objectValue.canConvert<ZWObjectPtr>())
        coder.encodeValue(m_objectValue, kValueKey);
    coder.encodeValue(m_attrs, kAttributesKey);
    coder.encodeInt32(clampedToInt32(m_sortLevel), kSortLevelKey);
}

bool QBTSequenceTimelineEvent::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_timelineEventType = static_cast<quint32>(coder.decodeInt32(kTypeKey));
    m_frameIndex = coder.decodeInt64(kFrameIndexKey);
    m_objectValue = coder.containsValueForKey(kValueKey) ? coder.decodeValue(kValueKey) : QVariant();
    if (ZWIsNullValue(m_objectValue))
        m_objectValue = QVariant();
    m_attrs = QBTDecodeCheckedMap(coder, kAttributesKey).value_or(QVariantMap());
    m_sortLevel = coder.decodeInt32(kSortLevelKey);
    return true;
}
