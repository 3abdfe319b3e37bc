#pragma once

#include "QBTWidgetPreviewView.h"

// The watch twice, one picture below the other: in perspective and from the front, the rendered widget on
// each display.
class QBTAppleWatchWidgetPreviewView : public QBTWidgetPreviewView {
public:
    using QBTWidgetPreviewView::QBTWidgetPreviewView;

    int numberOfPreviewLayers() const override { return 2; }
    // The view becomes 1.8 times as high as it is wide, so that both pictures fit.
    void resizeForFormat() override;
    QList<PictureSlot> pictureSlots() const override;
    // Layer 0 (perspective): scaled by (0.96, 1.12, 1) × 0.43, perspective entry −0.0004, tilted −59° about
    // x, turned −41° about z. Layer 1 (front): scaled by 0.29.
    static KM4x4Matrix layerTransform(int layer);

protected:
    void drawContents(QImage& canvas) override;
};
