#pragma once

#include "QBTChromeBarSupport.h"
#include "QBTDeviceChromeClip.h"

class QBTSubimageLayer;
class VivuShapeLayer;
class VivuTextLayer;

// The tab bar element: chrome drawn like the navigation bar (background in the primary colour, title,
// back label and arrow) with its own heights, fonts, colours and placements. It shows the back controls
// for any screen leading here, and rebuilds its content whenever a format is applied. No screen makes
// one; when a container holds one the layout sizes it like any chrome. Never exported as a view.
//
// Layers as the navigation bar's; the arrow's template is applied when the layers are made, and arrow
// shapes held in an archive stay with the decoded bar.
class QBTTabBarClip : public QBTChromeBarLayerAccess<QBTDeviceChromeClip> {
    ZW_OBJECT(QBTTabBarClip, QBTDeviceChromeClip)
public:
    // The height on iOS and watch formats, whatever their resolution.
    static constexpr double kAppleTabBarHeightPx = 128;

    QString displayableTypeString() const override { return QStringLiteral("Tab Bar"); }
    void didCreateSubpatch() override;

    // 128 on iOS and watch formats; round(25.2 × p) plus the status bar's laid-out height otherwise.
    double heightInPixelsForFormat(QBTMobileScreenFormat format) const override;
    double heightInPixels() const override { return m_barHeightPx; }
    // Stores the format and rebuilds the content.
    void setCurrentScreenFormat(QBTMobileScreenFormat format) override;
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    // The background follows the frame; labels and arrow stay placed from the screen's corner.
    void applyLayoutFrame(const QRectF& frame) override;

    void _applyIconTemplate(const ZWObjectPtr& iconTemplate);

private:
    void rebuildContent();

    double m_barHeightPx = 0;
};

using QBTTabBarClipPtr = std::shared_ptr<QBTTabBarClip>;
