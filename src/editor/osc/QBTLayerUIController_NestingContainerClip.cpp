/*
 * Sends the nested block control's select-tool double click to entering the block's screen.
 * Entering needs a represented object that holds a nested screen and a host supporting element
 * editing.
 */
#include "QBTLayerUIController_NestingContainerClip.h"

#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "VivuCanvasOSCElementEditing.h"
#include "VivuCanvasOSCHost.h"

ZW_DEFINE_CLASS(QBTLayerUIController_NestingContainerClip, QBTLayerUIController_Clip)

void QBTLayerUIController_NestingContainerClip::doubleClickWithSelectToolAtPosition(QPointF, const ZWEvent*,
                                                                                     VivuCanvasOSCHost& controller)
{
    enterNestedFragment(controller);
}

bool QBTLayerUIController_NestingContainerClip::enterNestedFragment(VivuCanvasOSCHost& controller)
{
    auto* holder = dynamic_cast<QBTNestedFragmentHolding*>(representedObject().get());
    const std::shared_ptr<QBTFragment> nested = holder ? holder->nestedFragment() : nullptr;
    auto* editing = dynamic_cast<VivuCanvasOSCElementEditing*>(&controller);
    if (!nested || !editing || !editing->oscFragmentInEditingShouldChange(nested.get()))
        return false;
    // Nested editing is entered before the screen changes, while the host still has the screen
    // being left in editing.
    editing->oscEnterNestedEditingForClipWithLayerUIController(*this);
    editing->oscChangeFragmentInEditing(nested.get());
    return true;
}
