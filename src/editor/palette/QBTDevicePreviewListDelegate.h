#pragma once

#include "QBTMobileScreenFormat.h"

class QWidget;

// What the device preview list and the widget preview views tell the panel that shows them.
class QBTDevicePreviewListDelegate {
public:
    virtual ~QBTDevicePreviewListDelegate() = default;
    // The device of `format` was double-clicked in `view` (the list or a widget view): the panel makes that
    // format the one being edited.
    virtual void devicePreviewList(QWidget* view, QBTMobileScreenFormat format) = 0;
};
