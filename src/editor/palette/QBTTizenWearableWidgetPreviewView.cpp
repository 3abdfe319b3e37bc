/*
 * Draws the Tizen wearables screen: two picture slots, then each device's preview as its own
 * layer. drawContents fetches the previews by screen format, along with the hovered format. It
 * places layer i on picture i, collects the frames that placeLayer returns, and hands them to
 * setDisplayRectsByFormat.
 */
#include "QBTTizenWearableWidgetPreviewView.h"

#include "QBTDevicePreviewDrawing.h"

#include <QPainter>
#include <cmath>

QList<QBTWidgetPreviewView::PictureSlot> QBTTizenWearableWidgetPreviewView::pictureSlots() const
{
    const double boundsWidth = width();
    // Widths are rounded to whole points. On a 300-point view the watch picture is 399 wide at
    // offset −49.5, and the band picture is 135 wide at offset 82.5.
    const double watchWidth = std::round(1.33 * boundsWidth);
    const double bandWidth = std::round(0.45 * boundsWidth);
    return {{QStringLiteral("gears2-bg1"), watchWidth, (boundsWidth - watchWidth) / 2, 50, 8, 8, 20,
             QStringLiteral("Samsung Gear S2 Classic"), QStringLiteral("1.2\" round screen")},
            {QStringLiteral("gear-fit2_tracking_product_blue"), bandWidth, (boundsWidth - bandWidth) / 2, 50, 8, 8, 20,
             QStringLiteral("Samsung Gear Fit 2"), QStringLiteral("1.3\" portrait screen")}};
}

KM4x4Matrix QBTTizenWearableWidgetPreviewView::layerTransform(int layer)
{
    const double scale = layer == 0 ? 0.44 : 0.75;
    return QBTWidgetPreviewLayer::scaled(KMIdentity4x4Matrix, scale, scale, scale);
}

void QBTTizenWearableWidgetPreviewView::drawContents(QImage& canvas)
{
    QBTMobileScreenFormat hovered = 0;
    const QBTDevicePreviewDictionary records = previews(&hovered);
    QMap<QBTMobileScreenFormat, QRectF> displayRects;

    QPainter painter(&canvas);
    const QList<PlacedPicture> placed = drawPictureSlots(painter);
    struct Device {
        QBTMobileScreenFormat format;
        double fx, fy;
        bool round;
    };
    const Device devices[] = {{kRoundWatchFormat, 0.277, 0.287, true}, {kBandFormat, 0.118, 0.255, false}};
    for (int i = 0; i < 2; ++i) {
        const Device& device = devices[i];
        const QImage image = records.value(device.format).image;
        // The round display shows a square image as a circle.
        const double cornerRadiusPerHeight = device.round ? 0.5 : 0;
        const QRectF picture = placed.value(i).rect;
        // placeLayer can return no frame, and such a device is then left out of displayRects.
        if (const auto frame = placeLayer(i, image, picture, device.fx, device.fy, layerTransform(i), cornerRadiusPerHeight))
            displayRects.insert(device.format, *frame);
        if (hovered == device.format)
            QBTDrawDevicePreviewHint(painter, placed.value(i).labelPoint + QPointF(15, -13), height());
    }
    setDisplayRectsByFormat(displayRects);
}
