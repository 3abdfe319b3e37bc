#pragma once

#include "QBTDocumentPane.h"

#include <QRectF>
#include <memory>

class QAbstractButton;
class QBTProjectMapSection;
class TBNNode;

// The project map slot (subview 0 of "projectAndCanvasTop"): what the project window calls of the
// project map (QBTProjectGraphViewController).
class QBTProjectMapPane : public QBTDocumentPane {
public:
    // The buttons that show or hide the canvas area and the map itself; the window connects them and
    // sets their visibility. Either may be null.
    virtual QAbstractButton* collapseCanvasButton() const = 0;
    virtual QAbstractButton* collapseCanvasButtonLeft() const = 0;
    // The part of the map shown, in map coordinates (new blocks are placed in it).
    virtual QRectF visibleMapRect() const = 0;
    // The map's selection: emptied, then added to node by node.
    virtual void clearSelection() = 0;
    virtual void addNodeToSelection(const std::shared_ptr<TBNNode>& node) = 0;
    // The map section the user has opened, or none.
    virtual QBTProjectMapSection* focusSection() const = 0;
    // Shows or hides the template's inline help on the map.
    virtual void setTemplateInlineHelpVisible(bool visible) = 0;
    virtual void setVisibleInTabs(bool visible) = 0;
};
