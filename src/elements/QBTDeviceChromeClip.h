#pragma once

#include "QBTClipBaseElement.h"
#include "QBTFragmentNeighbours.h"

// The base of the device chrome elements (status bar, navigation bar, tab bar): elements that show a
// part of the device around the app and are sized by the screen format they were last given. This is
// the part the screens rely on; the chrome's drawing comes with the chrome elements themselves.
class QBTDeviceChromeClip : public QBTClipBaseElement, public QBTDeviceChromeFormatting {
    ZW_OBJECT(QBTDeviceChromeClip, QBTClipBaseElement)
public:
    static void defineProperties(ZWClassInfo& info);

    // The format last applied (0 before any).
    QBTMobileScreenFormat currentScreenFormat() const override { return m_currentScreenFormat; }
    void setCurrentScreenFormat(QBTMobileScreenFormat format) override { m_currentScreenFormat = format; }

private:
    QBTMobileScreenFormat m_currentScreenFormat = 0;
};

using QBTDeviceChromeClipPtr = std::shared_ptr<QBTDeviceChromeClip>;
