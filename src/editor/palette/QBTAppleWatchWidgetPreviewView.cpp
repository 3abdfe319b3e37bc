/*
 * Lays out the watch preview. The view is resized to a fixed aspect ratio, two stacked picture
 * slots are declared with the same width, and the rendered widget is placed as one layer on each
 * picture. Each layer uses the slot's drawn rectangle and a fixed transform.
 */
#include "QBTAppleWatchWidgetPreviewView.h"

#include <QPainter>
#include <cmath>

void QBTAppleWatchWidgetPreviewView::resizeForFormat()
{
    // Example: a view 200 wide becomes 360 high.
    resize(width(), int(std::lround(1.8 * width())));
}

QList<QBTWidgetPreviewView::PictureSlot> QBTAppleWatchWidgetPreviewView::pictureSlots() const
{
    // Both slots take the view's width less 16.
    const double pictureWidth = width() - 16.0;
    return {{QStringLiteral("applewatch-bg1"), pictureWidth, 8, 50, 0, 16, 20, QStringLiteral("Apple Watch"),
             QStringLiteral("3D perspective view")},
            {QStringLiteral("applewatch-bg2"), pictureWidth, 8, 50, 0, 16, 20, QStringLiteral("Apple Watch"),
             QStringLiteral("Front view, blue Sport band")}};
}

KM4x4Matrix QBTAppleWatchWidgetPreviewView::layerTransform(int layer)
{
    using L = QBTWidgetPreviewLayer;
    if (layer == 1)
        return L::scaled(KMIdentity4x4Matrix, 0.29, 0.29, 0.29);
    KM4x4Matrix m = L::scaled(KMIdentity4x4Matrix, 0.96 * 0.43, 1.12 * 0.43, 0.43);
    m = L::withPerspective(m, -0.0004);
    m = L::rotated(m, -59, 1, 0, 0);
    return L::rotated(m, -41, 0, 0, 1);
}

void QBTAppleWatchWidgetPreviewView::drawContents(QImage& canvas)
{
    QPainter painter(&canvas);
    const QList<PlacedPicture> placed = drawPictureSlots(painter);
    // QList::value returns a default PlacedPicture when no picture was placed for that index.
    placeLayer(0, previewImage(), placed.value(0).rect, 0.155, 0.33, layerTransform(0));
    placeLayer(1, previewImage(), placed.value(1).rect, 0.3453, 0.146, layerTransform(1));
}
