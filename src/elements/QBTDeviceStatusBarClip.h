#pragma once

#include "QBTDeviceChromeClip.h"

// The device status bar element: the first container of every screen holds one. Screens hide or show
// it by format and decide whether it pushes the layout flow down; it is never exported as an element of
// its own (the exported app shows the system's bar).
class QBTDeviceStatusBarClip : public QBTDeviceChromeClip {
    ZW_OBJECT(QBTDeviceStatusBarClip, QBTDeviceChromeClip)
public:
    QString displayableTypeString() const override { return QStringLiteral("Status bar"); }

    // The height of the Android system status bar in the format's pixels: 11.25 points, rounded to a
    // whole pixel (halves away from zero).
    static double androidStatusBarHeightInPixelsForFormat(QBTMobileScreenFormat format);

};

using QBTDeviceStatusBarClipPtr = std::shared_ptr<QBTDeviceStatusBarClip>;
