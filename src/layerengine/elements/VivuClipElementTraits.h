#pragma once

// What the comp node of an app element asks of its element (the element model's base element
// implements it beside VivuElement).
class VivuClipElementTraits {
public:
    virtual ~VivuClipElementTraits();
    // Whether the element has at least one triggered interaction sequence.
    virtual bool hasVisualTriggers() const = 0;
    // Whether the element follows the layout flow, and so may show below the first screenful.
    virtual bool canOverflowScreenInLayout() const = 0;
};
