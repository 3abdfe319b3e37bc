/*
 * Applies a screen format each time the element gets an owner, and sorts format codes into iOS and
 * watch families by fixed ranges.
 */
#include "QBTDeviceChromeClip.h"

ZW_DEFINE_CLASS(QBTDeviceChromeClip, QBTClipBaseElement)

void QBTDeviceChromeClip::setOwner(VivuPatch* owner)
{
    QBTClipBaseElement::setOwner(owner);
    // Zero means no format has been applied yet; otherwise the stored format is applied again so
    // the new owner's layers match it.
    setCurrentScreenFormat(m_currentScreenFormat != 0 ? m_currentScreenFormat : kDefaultChromeScreenFormat);
}

bool QBTDeviceChromeClip::isIOSFormat(QBTMobileScreenFormat format)
{
    return (format >= 3 && format <= 6) || (format >= 15 && format <= 20) || format == 23 || format == 24;
}

bool QBTDeviceChromeClip::isWatchFormat(QBTMobileScreenFormat format)
{
    return format >= 0x1000 && format <= 0x2001;
}
