#pragma once

#include "TBNNode.h"

// A map block that stands for the node it leads to when it is the app's first screen: a map section
// answers the screen (or switch) it remembers as its first. The root node follows it once.
class QBTFirstLaunchNodeProviding {
public:
    virtual ~QBTFirstLaunchNodeProviding() = default;

    // The node to open with, or none.
    virtual TBNNodePtr firstLaunchNode() const = 0;
};
