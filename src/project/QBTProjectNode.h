#pragma once

#include "QBTAppPatchNodeHooks.h"
#include "TBNNode.h"

#include <QList>
#include <memory>

class QBTCustomInteractEventAction;
class QBTDataSlotDescriptor;

// The base of the blocks of a project map: screens, data sheets, data slots, switches, satellite apps,
// service nodes, help notes, user and asset-folder nodes. It adds no state to the node-graph node; it
// answers the reference-clearing hook (with no effect) and the two questions the graph and the
// interaction editors ask of every block.
class QBTProjectNode : public TBNNode, public QBTProjectNodeReferenceClearing {
    ZW_OBJECT(QBTProjectNode, TBNNode)
public:
    explicit QBTProjectNode(const QString& name = QString());

    // The interactions the node offers to elements; none for a plain node.
    virtual QList<std::shared_ptr<QBTCustomInteractEventAction>> publishedCustomInteractEventActions() const;
    // The data slots the node provides, each named by a descriptor owned by the node; none for a plain
    // node.
    virtual QList<std::shared_ptr<QBTDataSlotDescriptor>> dataSlotDescriptors() const;

    void clearReferencesToProjectNode(const TBNNode& node) override;
    QList<QVariantMap> referencesToProjectNode(const TBNNode& node) const override;

    // The node-graph copy (same class, same name), then every property of the class tables.
    ZWObjectPtr copyObject() const override;
};

using QBTProjectNodePtr = std::shared_ptr<QBTProjectNode>;
