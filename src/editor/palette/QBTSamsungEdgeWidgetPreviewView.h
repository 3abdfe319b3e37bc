#pragma once

#include "QBTWidgetPreviewView.h"

// The edge-panel phone seen at an angle, with the rendered strip on its curved edge.
class QBTSamsungEdgeWidgetPreviewView : public QBTWidgetPreviewView {
public:
    using QBTWidgetPreviewView::QBTWidgetPreviewView;

    QList<PictureSlot> pictureSlots() const override;
    // The layer's transform on a picture `pictureWidth` × `pictureHeight`: moved to (0.932, 0.74) of the
    // picture, scaled by 0.71, tilted 20° about x and turned −145.6° about z.
    static KM4x4Matrix layerTransform(double pictureWidth, double pictureHeight);

protected:
    void drawContents(QImage& canvas) override;
};
