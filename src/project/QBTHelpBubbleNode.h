#pragma once

#include "QBTProjectNode.h"

// The help note the project map shows; every project has one, named "_help".
class QBTHelpBubbleNode : public QBTProjectNode {
    ZW_OBJECT(QBTHelpBubbleNode, QBTProjectNode)
public:
    explicit QBTHelpBubbleNode(const QString& name = QString()) : QBTProjectNode(name) {}
    QString displayName() const override { return QStringLiteral("Help"); }
};
