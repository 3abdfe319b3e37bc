#pragma once

#include "QBTLayerUIController_Clip.h"

// The control of buttons: a double click on a button of a titled style (0, 2, 4096, 4097, 4098) opens
// the in-place editor on its title; the other styles ignore it.
class QBTLayerUIController_ButtonClip : public QBTLayerUIController_Clip {
    ZW_OBJECT(QBTLayerUIController_ButtonClip, QBTLayerUIController_Clip)
public:
    static bool styleHasEditableTitle(quint64 style);
    void doubleClickWithSelectToolAtPosition(QPointF position, const ZWEvent* event,
                                             VivuCanvasOSCHost& controller) override;
};
