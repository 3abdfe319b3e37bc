#pragma once

#include <QSizeF>

// What the project graph asks of its screens. Screen nodes implement it; the graph counts a node as a
// screen when it does.
class QBTAppPatchScreen {
public:
    virtual ~QBTAppPatchScreen() = default;

    virtual bool supportsPortraitLayouts() const = 0;
    virtual bool supportsLandscapeLayouts() const = 0;
    // The canvas size of a screen laid out in neither orientation, in points.
    virtual QSizeF customCanvasSize() const = 0;
};
