#pragma once

#include "QBTMobileScreenFormat.h"

#include <QSizeF>

class QBTFragment;

// What the screen writers (iOS and Android) ask of a nesting element and of a nested screen while they
// lay the nested screen out at the nesting element's size. Found with dynamic_cast; an object without
// them is passed over.

// A stencil: a screen shown inside nested-block and list elements.
class QBTStencilContentSizing {
public:
    virtual ~QBTStencilContentSizing() = default;
    // The stencil's size in points (its layout size as designed).
    virtual QSizeF contentSizeInPoints() const = 0;
    // A size in points the stencil takes for its next layout passes instead; an empty size ends it.
    virtual void setOverrideContentSizeInPoints(const QSizeF& size) = 0;
};

// A nested block that gives its stencil the size the block has in a format before a layout pass.
class QBTNestedFragmentContentSizing {
public:
    virtual ~QBTNestedFragmentContentSizing() = default;
    virtual void applyOverrideContentSizeToFragment(QBTFragment& fragment, const QSizeF& layoutSize,
                                                    QBTMobileScreenFormat format) = 0;
};
