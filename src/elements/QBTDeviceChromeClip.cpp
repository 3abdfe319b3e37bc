#include "QBTDeviceChromeClip.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTDeviceChromeClip, QBTClipBaseElement)

void QBTDeviceChromeClip::defineProperties(ZWClassInfo& info)
{
    using T = QBTDeviceChromeClip;
    info.addProperty("currentScreenFormat", &T::currentScreenFormat, &T::setCurrentScreenFormat).notCopied();
}
