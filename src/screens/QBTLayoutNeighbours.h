#pragma once

#include "QBTMobileScreenFormat.h"

#include <memory>

class VivuLayer;

// What the layout of the screens asks of element kinds that come with their own subsystems. Each is
// found with dynamic_cast on the element; an element without it is passed over.

// The navigation bar element: its height in pixels for a format.
class QBTNavBarHeightProviding {
public:
    virtual ~QBTNavBarHeightProviding() = default;
    virtual double heightInPixelsForFormat(QBTMobileScreenFormat format) const = 0;
};

// The button element, as the tab-bar layout lays it out as a tab.
class QBTTabBarButtonLayout {
public:
    virtual ~QBTTabBarButtonLayout() = default;
    // 0 icon left of the label, 1 right, 2 above. The setter marks the button as needing layout when the
    // value changes.
    virtual quint64 iconPosition() const = 0;
    virtual void setIconPosition(quint64 position) = 0;
    // The base size of the label font in points.
    virtual double baseFontSizeInPoints() const = 0;
    virtual void setBaseFontSizeInPoints(double points) = 0;
    // The button keeps its own text style instead of the app's.
    virtual void setUseCustomTextStyle(bool value) = 0;
    // The layer that draws the label (its source node is a text node), or none.
    virtual std::shared_ptr<VivuLayer> textLayer() const = 0;
};
