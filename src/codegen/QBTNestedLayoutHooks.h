#pragma once

#include "QBTMobileScreenFormat.h"

#include <QSizeF>

class QBTFragment;

// What the screen writers ask of a nesting element and of a nested screen while they lay the nested
// screen out at the nesting element's size. Found with dynamic_cast; an object without them is passed over.

// An element that shows another screen inside itself (nested block, list or grid): it gives that screen
// the size it takes inside the element for the format (a zero size when the element has no frame there).
class QBTNestedContentSizing {
public:
    virtual ~QBTNestedContentSizing() = default;
    virtual void applyOverrideContentSizeToFragment(QBTFragment& fragment, const QSizeF& layoutSize,
                                                    QBTMobileScreenFormat format) = 0;
};

// A screen whose content size a nesting element can override; a zero size removes the override.
class QBTOverrideContentSizing {
public:
    virtual ~QBTOverrideContentSizing() = default;
    virtual void setOverrideContentSizeInPoints(const QSizeF& size) = 0;
};

// A screen with a content size of its own in points (the stencil: the size its generated controller
// starts with).
class QBTFragmentContentSizing {
public:
    virtual ~QBTFragmentContentSizing() = default;
    virtual QSizeF contentSizeInPoints() const = 0;
};
