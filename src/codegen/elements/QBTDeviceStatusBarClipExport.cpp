/*
 * Builds the status bar's writer by handing the element to the base writer, which keeps the
 * reference.
 */
#include "QBTDeviceStatusBarClipExport.h"

#include "QBTDeviceStatusBarClip.h"

QBTDeviceStatusBarClipExport::QBTDeviceStatusBarClipExport(QBTDeviceStatusBarClip& clip)
    : QBTClipBaseElementExport(clip)
{
}
