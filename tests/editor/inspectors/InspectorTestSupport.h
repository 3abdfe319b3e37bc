#pragma once

// The model classes the inspector kit's tests inspect.

#include "ClipElementTestDoubles.h"
#include "QBTDataSlotNode.h"
#include "ZWColor.h"
#include "ZWObject.h"

#include <memory>

// A model class with one property of each kind a generated field shows.
class InspectedThing : public ZWObject {
    ZW_OBJECT(InspectedThing, ZWObject)
public:
    static void defineProperties(ZWClassInfo& info);

    bool locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    qint64 alignment() const { return m_alignment; }
    void setAlignment(qint64 alignment) { m_alignment = alignment; }
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing) { m_spacing = spacing; }
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    std::shared_ptr<QBTDataSlotNode> slot() const { return m_slot; }
    void setSlot(const std::shared_ptr<QBTDataSlotNode>& slot) { m_slot = slot; }
    QVariant note() const { return m_note; }
    void setNote(const QVariant& note) { m_note = note; }
    qint64 flags() const { return m_flags; }
    void setFlags(qint64 flags) { m_flags = flags; }
    ZWColor tint() const { return m_tint; }
    void setTint(const ZWColor& tint) { m_tint = tint; }

private:
    bool m_locked = false;
    qint64 m_alignment = 0;
    double m_spacing = 2.0;
    QString m_caption;
    std::shared_ptr<QBTDataSlotNode> m_slot;
    QVariant m_note;
    qint64 m_flags = 0;
    ZWColor m_tint = ZWColor::white();
};

// A class with the caption only: the other fields show disabled for it.
class CaptionOnlyThing : public ZWObject {
    ZW_OBJECT(CaptionOnlyThing, ZWObject)
public:
    static void defineProperties(ZWClassInfo& info);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }

private:
    QString m_caption;
};

// An element that offers its content as a data source.
class DataSourceTestClip : public TestClip {
    ZW_OBJECT(DataSourceTestClip, TestClip)
public:
    bool isDataCollectionSource() const override { return true; }
};
