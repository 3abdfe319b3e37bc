#pragma once

#include "QBTWidgetPreviewView.h"

// The two wearables of the Tizen widget screen: the round watch with the preview of format 0x2000 and the
// fitness band with that of 0x2001, each from the panel's previews. A device with a preview hovers and
// takes double-clicks over its layer's rectangle before scaling.
class QBTTizenWearableWidgetPreviewView : public QBTWidgetPreviewView {
public:
    static constexpr QBTMobileScreenFormat kRoundWatchFormat = 0x2000;
    static constexpr QBTMobileScreenFormat kBandFormat = 0x2001;

    using QBTWidgetPreviewView::QBTWidgetPreviewView;

    int numberOfPreviewLayers() const override { return 2; }
    bool takesSinglePreviewImage() const override { return false; }
    // The round watch's picture is 1.33 times as wide as the view and centred; the band's is 0.45 times.
    QList<PictureSlot> pictureSlots() const override;
    // Layer 0 (round watch): scaled by 0.44. Layer 1 (band): scaled by 0.75.
    static KM4x4Matrix layerTransform(int layer);

protected:
    void drawContents(QImage& canvas) override;
};
