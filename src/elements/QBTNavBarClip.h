#pragma once

#include "QBTDeviceChromeClip.h"
#include "QBTLayoutNeighbours.h"

// The navigation bar element, so far as the screens need it: multi-page screens find their
// navigation-bar track by this exact class and place their bar buttons from its height. The bar is as
// high as its content size says; its drawing (title, colours) comes with the chrome elements. Like the
// other device chrome it is never exported as an element of its own.
class QBTNavBarClip : public QBTDeviceChromeClip, public QBTNavBarHeightProviding {
    ZW_OBJECT(QBTNavBarClip, QBTDeviceChromeClip)
public:
    QString displayableTypeString() const override { return QStringLiteral("Navigation bar"); }

    // The content height in points times the format's pixels per point.
    double heightInPixelsForFormat(QBTMobileScreenFormat format) const override;
    // The height for the format the bar was last laid out for (0 before any layout).
    double heightInPixels() const { return heightInPixelsForFormat(m_lastLayoutFormat); }

    // Remembers the format of the pass.
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;

private:
    QBTMobileScreenFormat m_lastLayoutFormat = 0;
};

using QBTNavBarClipPtr = std::shared_ptr<QBTNavBarClip>;
