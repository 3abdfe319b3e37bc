#pragma once

#include <QString>

// Keys of the item maps that the kit's view controllers are built from (a tool palette's items).
extern const QString kZWUIKey_Icon;       // "icon": the item's image (QImage, QPixmap or QIcon)
extern const QString kZWUIKey_Identifier; // "identifier": the item's identifier string
extern const QString kZWUIKey_Label;      // "label": the item's label string

// The key, in a control's definition map and in its script bindings, of the script function the
// control's action runs.
extern const QString kZWUIActionBinding; // "action"
