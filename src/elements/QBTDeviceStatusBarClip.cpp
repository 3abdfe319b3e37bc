#include "QBTDeviceStatusBarClip.h"

#include <cmath>

ZW_DEFINE_CLASS(QBTDeviceStatusBarClip, QBTDeviceChromeClip)

double QBTDeviceStatusBarClip::androidStatusBarHeightInPixelsForFormat(QBTMobileScreenFormat format)
{
    return std::round(11.25 * QBTMobileScreenFormatPixelsPerPoint(format));
}
