#pragma once

#include "QBTProjectNode.h"

// A block of stored projects that offers the user's data slots "name" and "email". Nothing makes new
// ones.
class QBTUserNode : public QBTProjectNode {
    ZW_OBJECT(QBTUserNode, QBTProjectNode)
public:
    explicit QBTUserNode(const QString& name = QString()) : QBTProjectNode(name) {}
    QString displayName() const override { return QStringLiteral("User"); }
    // "name" then "email", both owned by this node.
    QList<std::shared_ptr<QBTDataSlotDescriptor>> dataSlotDescriptors() const override;
};
