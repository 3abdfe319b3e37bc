#include "QBTNavBarClip.h"

ZW_DEFINE_CLASS(QBTNavBarClip, QBTDeviceChromeClip)

double QBTNavBarClip::heightInPixelsForFormat(QBTMobileScreenFormat format) const
{
    if (format == 0)
        return 0;
    return contentSizeInPoints().height() * QBTMobileScreenFormatPixelsPerPoint(format);
}

void QBTNavBarClip::applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format)
{
    m_lastLayoutFormat = format;
    QBTDeviceChromeClip::applySuggestedLayoutSize(size, format);
}
