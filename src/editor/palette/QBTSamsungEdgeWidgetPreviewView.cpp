/*
 * Draws the edge-panel phone picture, then places the rendered preview on it as layer 0,
 * transformed by layerTransform so that it lies along the curved edge.
 */
#include "QBTSamsungEdgeWidgetPreviewView.h"

#include <QPainter>

QList<QBTWidgetPreviewView::PictureSlot> QBTSamsungEdgeWidgetPreviewView::pictureSlots() const
{
    return {{QStringLiteral("samsung-note-edge-bg"), width() - 16.0, 8, 50, 0, 16, 20,
             QStringLiteral("Samsung Galaxy Note Edge"), QStringLiteral("5.6\" curved edge widget")}};
}

KM4x4Matrix QBTSamsungEdgeWidgetPreviewView::layerTransform(double pictureWidth, double pictureHeight)
{
    using L = QBTWidgetPreviewLayer;
    // The steps apply in this order. On a 300 × 200 picture, the layer moves to (279.6, 148)
    // before it is scaled by 0.71 and turned.
    KM4x4Matrix m = L::translated(KMIdentity4x4Matrix, 0.932 * pictureWidth, 0.74 * pictureHeight, 0);
    m = L::scaled(m, 0.71, 0.71, 0.71);
    m = L::rotated(m, 20, 1, 0, 0);
    return L::rotated(m, -145.6, 0, 0, 1);
}

void QBTSamsungEdgeWidgetPreviewView::drawContents(QImage& canvas)
{
    QPainter painter(&canvas);
    const QList<PlacedPicture> placed = drawPictureSlots(painter);
    // With no placed picture, value(0) gives a default, empty rectangle.
    const QRectF picture = placed.value(0).rect;
    placeLayer(0, previewImage(), picture, 0, 0, layerTransform(picture.width(), picture.height()));
}
