#pragma once

#include "QBTTimelineControlEvent.h"
#include "ZWObject.h"

#include <QVariantMap>
#include <memory>

// Attribute keys of timeline control events.
extern const QString kVivuEventAttribute_AnimatedPropertyName; // "targetProperty"
extern const QString kVivuEventAttribute_AnimationDuration;    // "duration"
extern const QString kVivuEventAttribute_TargetName;           // "target"
extern const QString kVivuEventAttribute_TargetFrameIndex;     // "targetFrameIndex"

// An action attached to a frame of a patch's timeline: start or stop playback, go to a frame, animate
// a property of a target, run a script, or record a visitor. The patch keeps its events in frame
// order and numbers those that share a frame (the sort level).
class VivuTimelineControlEvent : public ZWObject, public QBTTimelineControlEvent {
    ZW_OBJECT(VivuTimelineControlEvent, ZWObject)
public:
    enum Type : quint64 {
        TypeNoAction = 0,
        TypePlayback = 1,       // value "play", "pause" or "goto" (with "targetFrameIndex")
        TypeAnimateProperty = 2, // value the end number; "targetProperty", "target", "duration"
        TypeRunScript = 256,    // value the script text
        TypeRecordVisitor = 8192,
    };
    // Types from here on run in the cloud.
    static constexpr quint64 kFirstCloudExecType = 8192;

    VivuTimelineControlEvent() = default;
    VivuTimelineControlEvent(quint64 type, const QVariant& value, qint64 frameIndex);
    VivuTimelineControlEvent(const VivuTimelineControlEvent&) = delete;
    VivuTimelineControlEvent& operator=(const VivuTimelineControlEvent&) = delete;

    // A new event with the other's type, frame, value, a copy of its attributes, its strain tag and
    // tracked content type; the sort level starts at 0.
    static std::shared_ptr<VivuTimelineControlEvent> createWithEvent(const VivuTimelineControlEvent& other);

    static void defineProperties(ZWClassInfo& info);

    quint64 controlEventType() const { return m_type; }
    qint64 frameIndex() const { return m_frame; }
    void setFrameIndex(qint64 frame) { m_frame = frame; }
    QVariant value() const { return m_value; }
    QVariant objectValue() const { return m_value; }
    void setObjectValue(const QVariant& value) { m_value = value; }
    // The value as a number: numbers as they are, text read from its leading number, else 0.
    double doubleValue() const;
    // Numbers are true when not zero; text and data when not empty; anything else is false.
    bool boolValue() const;

    QVariant attributeForKey(const QString& key) const { return m_attrs.value(key); }
    // An invalid value removes the key.
    void setAttribute(const QVariant& value, const QString& key);
    void addAttributesFromDictionary(const QVariantMap& attributes);
    QVariantMap attributesDictionary() const { return m_attrs; }
    void setAttributesDictionary(const QVariantMap& attributes);
    QVariantMap& _attrsDict() { return m_attrs; }

    qint64 sortLevel() const override { return m_sortLevel; }
    void setSortLevel(qint64 level) { m_sortLevel = level; }
    qint64 strainTag() const { return m_strainTag; }
    void setStrainTag(qint64 tag) { m_strainTag = tag; }
    quint64 trackedContentType() const { return m_trackedContentType; }
    void setTrackedContentType(quint64 type) { m_trackedContentType = type; }

    int compareFrameIndexTo(const VivuTimelineControlEvent& other) const;
    bool isCloudExecEvent() const { return m_type >= kFirstCloudExecType; }
    // The short text that labels the event on a timeline.
    QString displayLabel() const override;
    QString description() const override;

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    ZWObjectPtr copyObject() const override;

protected:
    // Takes over what createWithEvent copies; subclasses use it in their copies.
    void initWithEvent(const VivuTimelineControlEvent& other);

private:
    void setControlEventType(quint64 type) { m_type = type; }
    QString opacityLabel() const;

    quint64 m_type = TypeNoAction;
    qint64 m_frame = 0;
    QVariant m_value;
    QVariantMap m_attrs;
    qint64 m_sortLevel = 0;
    qint64 m_strainTag = 0;
    quint64 m_trackedContentType = 0;
};

using VivuTimelineControlEventPtr = std::shared_ptr<VivuTimelineControlEvent>;
