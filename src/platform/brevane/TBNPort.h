#pragma once

#include "ZWObject.h"

#include <QString>

class TBNNode;

// What inputs and outputs share: a display name, a connection type string (none allowed) and the
// node that holds the port. The owner is not retained; the node sets it when it takes the port and
// clears it when it lets the port go or is destroyed.
class TBNPort : public ZWObject {
    ZW_OBJECT(TBNPort, ZWObject)
public:
    TBNPort() = default;
    TBNPort(const QString& name, const QString& typeKey);

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // A null string means "no type"; ports of render nodes have none.
    QString typeKey() const { return m_typeKey; }

    TBNNode* owner() const { return m_owner; }
    void setOwner(TBNNode* owner) { m_owner = owner; }

    QString description() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    QString m_name;
    QString m_typeKey;
    TBNNode* m_owner = nullptr;
};
