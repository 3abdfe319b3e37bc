#pragma once

#include "KMTypes.h"

class QBTFragment;
class VivuCanvasEditingOSC;

// What the controls of texts, buttons and nesting containers ask of the canvas beyond VivuCanvasOSCHost:
// the in-place text editor, the withdrawal of a text that was never drawn, and entering a nested
// screen. The canvas controller implements it; a host without it offers none of these (the controls
// find it with dynamic_cast).
class VivuCanvasOSCElementEditing {
public:
    virtual ~VivuCanvasOSCElementEditing();

    // Opens the in-place text editor over the control's element.
    virtual void oscEnterFieldEditorForLayerUIController(VivuCanvasEditingOSC& control) = 0;
    // The new text element of the control goes, with its undo step.
    virtual void oscCancelTextCreationForLayerUIController(VivuCanvasEditingOSC& control) = 0;
    // Remembers the parent screen for going back and captures its picture behind the container;
    // answers the capture (none when nothing was captured).
    virtual KMSurfaceRef oscEnterNestedEditingForClipWithLayerUIController(VivuCanvasEditingOSC& control) = 0;
    // Asks the window around the canvas whether the screen in editing may become `screen` (false without
    // a window).
    virtual bool oscFragmentInEditingShouldChange(QBTFragment* screen) = 0;
    // Makes `screen` the screen in editing through the window: its will-change, the document's screen,
    // its did-change, and the project map's selection of `screen`.
    virtual void oscChangeFragmentInEditing(QBTFragment* screen) = 0;
};
