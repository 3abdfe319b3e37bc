#pragma once

#include "QBTClipBaseElement.h"
#include "QBTFragmentNeighbours.h"

// The base of the device chrome elements (status bar, navigation bar, tab bar): what a phone's or
// watch's system draws over an app, shown on the canvas and in previews but never exported as views.
// The chrome is drawn for one screen format at a time: the screen layout applies each format it lays
// out, and a chrome element that gets an owner applies its current format (6 while it has none).
// Heights are in pixels of that format; the base answers 0. Neither the format nor the heights are
// archived or copied, and a copy builds its own layers.
class QBTDeviceChromeClip : public QBTClipBaseElement, public QBTDeviceChromeFormatting {
    ZW_OBJECT(QBTDeviceChromeClip, QBTClipBaseElement)
public:
    // The format a chrome element applies when it gets an owner before any format was applied.
    static constexpr QBTMobileScreenFormat kDefaultChromeScreenFormat = 6;

    QString displayableTypeString() const override { return QString(); }
    bool needsToCopySubpatch() const override { return false; }
    bool allowsContentEditing() const override { return false; }
    void setOwner(VivuPatch* owner) override;

    // The format last applied (0 before any). The base only stores it; the bars redraw for it.
    QBTMobileScreenFormat currentScreenFormat() const override { return m_currentScreenFormat; }
    void setCurrentScreenFormat(QBTMobileScreenFormat format) override { m_currentScreenFormat = format; }

    virtual double heightInPixelsForFormat(QBTMobileScreenFormat format) const { return 0; }
    virtual double heightInPixels() const { return 0; }

    // The families the bars draw by: iOS formats (3 to 6, 15 to 20, 23, 24), watch formats (0x1000 to
    // 0x2001) and every other code.
    static bool isIOSFormat(QBTMobileScreenFormat format);
    static bool isWatchFormat(QBTMobileScreenFormat format);
    static bool isIOSOrWatchFormat(QBTMobileScreenFormat format) { return isIOSFormat(format) || isWatchFormat(format); }

private:
    QBTMobileScreenFormat m_currentScreenFormat = 0;
};

using QBTDeviceChromeClipPtr = std::shared_ptr<QBTDeviceChromeClip>;
