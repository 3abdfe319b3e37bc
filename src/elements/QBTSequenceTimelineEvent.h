#pragma once

#include "QBTTimelineControlEvent.h"
#include "ZWObject.h"

#include <QVariantMap>

enum QBTSequenceTimelineEventType : quint32 {
    QBTSequenceTimelineEventPageMarker = 0,
    QBTSequenceTimelineEventLabelledMarker = 256,
};

// An event on the timeline of a multi-page screen: a marker at one page (frame), with a value, free
// attributes and a sort level among the events of that frame. Events compare by identity.
class QBTSequenceTimelineEvent : public ZWObject, public QBTTimelineControlEvent {
    ZW_OBJECT(QBTSequenceTimelineEvent, ZWObject)
public:
    QBTSequenceTimelineEvent() = default;
    QBTSequenceTimelineEvent(quint32 type, const QVariant& value, qint64 frameIndex);
    static void defineProperties(ZWClassInfo& info);

    quint32 timelineEventType() const { return m_timelineEventType; }
    qint64 frameIndex() const { return m_frameIndex; }
    void setFrameIndex(qint64 frame) { m_frameIndex = frame; }
    QVariant objectValue() const { return m_objectValue; }
    // Stores a copy of the value (objects through copyObject when they can be copied).
    void setObjectValue(const QVariant& value);
    qint64 sortLevel() const override { return m_sortLevel; }
    void setSortLevel(qint64 level) { m_sortLevel = level; }

    // "Page N" for a page marker, the value's description (or "(untitled)") for a labelled marker,
    // the empty string otherwise.
    QString displayLabel() const override;

    QVariant attributeForKey(const QString& key) const { return m_attrs.value(key); }
    // An invalid value removes the key.
    void setAttribute(const QVariant& value, const QString& key);
    void addAttributesFromDictionary(const QVariantMap& attributes);
    QVariantMap attributesDictionary() const { return m_attrs; }

    // For sorting: ascending by compareSortLevelTo puts the highest level first; ascending by
    // compareFrameIndexTo puts frames in ascending order.
    int compareSortLevelTo(const QBTSequenceTimelineEvent& other) const;
    int compareFrameIndexTo(const QBTSequenceTimelineEvent& other) const;

    QString description() const override;
    // Type, frame and the same value, a copy of the attributes, sort level 0.
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    void setTimelineEventType(quint32 type) { m_timelineEventType = type; }
    void setAttributesDictionary(const QVariantMap& attributes) { m_attrs = attributes; }
    void decodeObjectValue(ZWCoder& coder, const QString& key);

    quint32 m_timelineEventType = QBTSequenceTimelineEventPageMarker;
    QVariantMap m_attrs;
    qint64 m_sortLevel = 0;
    QVariant m_objectValue;
    qint64 m_frameIndex = 0;
};

using QBTSequenceTimelineEventPtr = std::shared_ptr<QBTSequenceTimelineEvent>;
