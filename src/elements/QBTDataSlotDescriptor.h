#pragma once

#include "ZWObject.h"

// Names one data slot that a project node offers, for the inspectors' menus of slots. Neither copied
// nor archived.
class QBTDataSlotDescriptor : public ZWObject {
    ZW_OBJECT(QBTDataSlotDescriptor, ZWObject)
public:
    QBTDataSlotDescriptor() = default;
    static void defineProperties(ZWClassInfo& info);

    // The node that offers the slot; not retained.
    ZWObjectPtr owner() const { return m_owner.lock(); }
    void setOwner(const ZWObjectPtr& owner) { m_owner = owner; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

private:
    std::weak_ptr<ZWObject> m_owner;
    QString m_name;
};

using QBTDataSlotDescriptorPtr = std::shared_ptr<QBTDataSlotDescriptor>;
