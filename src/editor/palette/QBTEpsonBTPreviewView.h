#pragma once

#include "QBTWidgetPreviewView.h"

// The view through smart glasses: the rendered screen drawn into the see-through display of the picture,
// so that its dark parts let the scene behind show.
class QBTEpsonBTPreviewView : public QBTWidgetPreviewView {
public:
    using QBTWidgetPreviewView::QBTWidgetPreviewView;

    QList<PictureSlot> pictureSlots() const override;
    // The display rectangle for an image of aspect ratio `imageAspect` on the placed picture: inset by 3 %
    // of the picture's width from its top and sides, as wide as that leaves and as high as the image's
    // aspect ratio makes it (coordinates growing upwards).
    static QRectF displayRect(const PlacedPicture& picture, double imageAspect);
    // Composites `source` onto `backdrop` (both premultiplied ARGB32 of one size) at `opacity` in the
    // "color" blend mode of the compositing model: the source's hue and saturation with the backdrop's
    // luminosity. QPainter has no such mode, so it is worked out here pixel by pixel.
    static void blendColor(QImage& backdrop, const QImage& source, double opacity);

protected:
    // The picture and labels; with an image (and its layer), the display darkened under a soft shadow and
    // the image drawn onto it twice: colour-blended at 0.25, then screened at full strength.
    void drawContents(QImage& canvas) override;
};
