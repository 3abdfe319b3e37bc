#pragma once

class VivuColorPicker;

// What the colour picker (VivuColorPicker) tells its owner.
class VivuColorPickerDelegate {
public:
    virtual ~VivuColorPickerDelegate() = default;

    // The foreground or background colour changed through the user (a swap, a colour from the panel).
    virtual void colorsDidChangeInPicker(VivuColorPicker* picker) = 0;
};
