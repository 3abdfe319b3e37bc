/*
 * Lets a double click with the select tool open the in-place title editor on buttons whose style
 * is one of five listed values. Any other style, or a non-button element, does nothing.
 */
#include "QBTLayerUIController_ButtonClip.h"

#include "QBTButtonClip.h"
#include "VivuCanvasOSCElementEditing.h"
#include "VivuCanvasOSCHost.h"

ZW_DEFINE_CLASS(QBTLayerUIController_ButtonClip, QBTLayerUIController_Clip)

bool QBTLayerUIController_ButtonClip::styleHasEditableTitle(quint64 style)
{
    return style == 0 || style == 2 || style == 4096 || style == 4097 || style == 4098;
}

void QBTLayerUIController_ButtonClip::doubleClickWithSelectToolAtPosition(QPointF, const ZWEvent*,
                                                                          VivuCanvasOSCHost& controller)
{
    const auto button = std::dynamic_pointer_cast<QBTButtonClip>(representedObject());
    if (!button || !styleHasEditableTitle(button->buttonStyle()))
        return;
    // Hosts that do not offer element editing ignore the double click.
    if (auto* editing = dynamic_cast<VivuCanvasOSCElementEditing*>(&controller))
        editing->oscEnterFieldEditorForLayerUIController(*this);
}
