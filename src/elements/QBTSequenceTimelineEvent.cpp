/*
 * Holds one timeline event of a multi-page screen: its type, zero-based frame, a value, a
 * string-keyed attribute map and a sort level. A property table drives archiving, decoding and
 * property copying; copyObject then puts back the value that the table leaves out, shared rather
 * than copied. Values given to the constructor or to setObjectValue are copied through
 * copiedValue, while decodeObjectValue keeps the decoded value as it is. The compare methods give
 * three-way results for ordering events by level or by frame.
 */
#include "QBTSequenceTimelineEvent.h"

#include "ZWCoder.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTSequenceTimelineEvent, ZWObject)

namespace {

// Only a ZWObject whose copyObject returns non-null is replaced by its copy; plain values, and
// objects that cannot copy, are kept as given.
QVariant copiedValue(const QVariant& value)
{
    if (const ZWObjectPtr o = ZWObjectFromVariant(value)) {
        if (const ZWObjectPtr copy = o->copyObject())
            return ZWVariant(copy);
    }
    return value;
}

} // namespace

// The value is copied as in setObjectValue; the sort level and attributes keep their initial
// values.
QBTSequenceTimelineEvent::QBTSequenceTimelineEvent(quint32 type, const QVariant& value, qint64 frameIndex)
    : m_timelineEventType(type), m_objectValue(copiedValue(value)), m_frameIndex(frameIndex)
{
}

void QBTSequenceTimelineEvent::defineProperties(ZWClassInfo& info)
{
    // A copy has the type, the frame, the same value and a copy of the attributes; its sort level is 0.
    using E = QBTSequenceTimelineEvent;
    info.addProperty("timelineEventType", &E::timelineEventType, &E::setTimelineEventType)
        .archived("QBT::timelineEventType", ZWArchiveOption::Int32)
        .readOnly();
    info.addProperty("frameIndex", &E::frameIndex, &E::setFrameIndex).archived("QBT::frameIndex");
    info.addProperty("objectValue", &E::objectValue, &E::setObjectValue)
        .archived("QBT::eventValue", nullptr, &E::decodeObjectValue, ZWArchiveOption::WhenSet)
        .notCopied();
    info.addProperty("attributesDictionary", &E::attributesDictionary, &E::setAttributesDictionary)
        .archived("QBT::eventAttributes")
        .readOnly();
    info.addProperty("sortLevel", &E::sortLevel, &E::setSortLevel)
        .archived("QBT::sortLevel", ZWArchiveOption::Int32)
        .notCopied();
    info.addProperty("displayLabel", &E::displayLabel);
}

void QBTSequenceTimelineEvent::setObjectValue(const QVariant& value)
{
    m_objectValue = copiedValue(value);
}

QString QBTSequenceTimelineEvent::displayLabel() const
{
    switch (m_timelineEventType) {
    case QBTSequenceTimelineEventPageMarker:
        // frameIndex is zero-based: frame 0 reads "Page 1".
        return ZWFormat(QStringLiteral("Page %ld"), m_frameIndex + 1);
    case QBTSequenceTimelineEventLabelledMarker:
        // Untitled when there is no value, a null value, or an object variant holding a null
        // pointer.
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
    // Any valid value is inserted, replacing an earlier value under the same key.
    if (!value.isValid())
        m_attrs.remove(key);
    else
        m_attrs.insert(key, value);
}

void QBTSequenceTimelineEvent::addAttributesFromDictionary(const QVariantMap& attributes)
{
    // Merges into the existing map: keys in attributes overwrite, and all other keys stay.
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        m_attrs.insert(it.key(), it.value());
}

int QBTSequenceTimelineEvent::compareSortLevelTo(const QBTSequenceTimelineEvent& other) const
{
    if (m_sortLevel == other.m_sortLevel)
        return 0;
    // Reversed order: level 3 against level 1 gives -1, so the higher level sorts first.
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
    // The value's %p shows the object's address for an object value, the variant's data otherwise,
    // and null when there is no value.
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
    // copyWithProperties leaves out objectValue and sortLevel, since both are marked not copied.
    auto copy = std::static_pointer_cast<QBTSequenceTimelineEvent>(copyWithProperties());
    copy->m_objectValue = m_objectValue; // the same value, not a copy of it
    return copy;
}

void QBTSequenceTimelineEvent::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTSequenceTimelineEvent::initWithCoder(ZWCoder& coder)
{
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

// The value read is kept as it is; only values set later are copies.
void QBTSequenceTimelineEvent::decodeObjectValue(ZWCoder& coder, const QString& key)
{
    // A missing key and a null value both become an invalid QVariant, which displayLabel shows as
    // "(untitled)" for a labelled marker.
    m_objectValue = coder.containsValueForKey(key) ? coder.decodeValue(key) : QVariant();
    if (ZWIsNullValue(m_objectValue))
        m_objectValue = QVariant();
}
