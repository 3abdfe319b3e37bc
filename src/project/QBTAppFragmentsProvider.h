#pragma once

#include "TBNNode.h"

#include <QList>

// A project graph that lists its screens. The project graph implements it; the exporter reaches it as
// the owner of the root node and asks for it with dynamic_cast (a graph without it has no screens to
// find by name).
class QBTAppFragmentsProvider {
public:
    virtual ~QBTAppFragmentsProvider() = default;

    // Every screen of the project, in the graph's order. A screen's name is its node's name.
    virtual QList<TBNNodePtr> fragments() const = 0;
};
