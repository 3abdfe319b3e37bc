#pragma once

#include <QModelIndex>

class QMouseEvent;

// What the palette may ask of the object it was given as its tiles' delegate; an object that does not
// implement this interface is not asked.
class QBTElementCollectionViewItemDelegate {
public:
    virtual ~QBTElementCollectionViewItemDelegate();
    // Whether a click on the tile may open the alert that explains dragging (a right click opens it
    // only when this answers true).
    virtual bool elementCollectionViewItemShouldDisplayClickMessage(const QModelIndex& item, QMouseEvent* event) = 0;
};
