#pragma once

#include <QSet>

class TBNNode;

// What the project map's connection rebuild asks of the blocks that link to others (screens and
// switches). The sets are unordered; the rebuild walks them in node-list order. A block that does not
// link to a kind answers an empty set.
class QBTMapLinkSource {
public:
    virtual ~QBTMapLinkSource() = default;

    // The screens and switches the block goes to (a switch: its target screens).
    virtual QSet<TBNNode*> mapLinkedNodes() const = 0;
    // The screens nested in the block.
    virtual QSet<TBNNode*> mapNestedNodes() const { return {}; }
    // The data nodes the block takes data from.
    virtual QSet<TBNNode*> mapDataSourceNodes() const { return {}; }
    // The switches the block's interactions lead to.
    virtual QSet<TBNNode*> mapSwitchNodes() const { return {}; }
    // Whether the block shows a navigation bar.
    virtual bool mapHasNavBar() const { return false; }
    // Empties the block's back-linked screens and drops its cached map preview (screens only).
    virtual void mapResetBacklinksAndThumbnail() {}
    // Records a linked screen that shows a navigation bar like this one.
    virtual void mapAddBacklinkedNode(TBNNode*) {}
};
