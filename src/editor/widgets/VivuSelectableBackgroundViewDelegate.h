#pragma once

class VivuSelectableBackgroundView;

// What a selectable background (VivuSelectableBackgroundView) tells its owner.
class VivuSelectableBackgroundViewDelegate {
public:
    virtual ~VivuSelectableBackgroundViewDelegate() = default;

    // A click on `view` was completed inside it (the view is selected).
    virtual void selectableBackgroundViewSelectionDidChange(VivuSelectableBackgroundView* view) = 0;
};
