/*
 * Carries a catalogue entry through drag and drop as an XML property list under one MIME type, and
 * draws the drag image and its hot spot. The view's startDrag uses the image and hot-spot helpers.
 */
#include "QBTElementDragPayload.h"

#include "QBTDocument.h"
#include "QBTElementCatalog.h"
#include "ZWPropertyList.h"
#include "ZWWidgetDrawing.h"

#include <QMimeData>
#include <QPainter>
#include <cmath>

namespace {

constexpr double kDragImageHeight = 60;
constexpr double kDragImageInset = 5;
constexpr double kShadowAlpha = 0.2;
constexpr double kShadowBlurRadius = 8;

} // namespace

std::unique_ptr<QMimeData> QBTElementDragMimeData(const QList<QVariantMap>& entries)
{
    // Only the first entry is carried; an empty list gives no MIME data.
    if (entries.isEmpty())
        return nullptr;
    QVariantMap entry = entries.first();
    // A QImage is not a property-list value, so it is removed before serialising.
    entry.remove(QBTElementCatalogKey::image);
    const QByteArray bytes = ZWPropertyList::dataFromPropertyList(entry, ZWPropertyListFormat::XML);
    // If serialising fails, no MIME data is made, and the view then starts no drag.
    if (bytes.isEmpty())
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setData(kQBTTrackClassDescPasteboardType, bytes);
    return data;
}

QVariantMap QBTElementEntryFromMimeData(const QMimeData& data)
{
    // Data of another type reads back as an empty map.
    if (!data.hasFormat(kQBTTrackClassDescPasteboardType))
        return {};
    return ZWPropertyList::propertyListFromData(data.data(kQBTTrackClassDescPasteboardType)).toMap();
}

QImage QBTElementDragImage(const QImage& tileImage, double pixelRatio)
{
    if (tileImage.isNull() || tileImage.height() <= 0)
        return {};
    // Scaled to a 60-point height. For example, a 120 × 60 pixel tile gives 120 × 60 points, 240 ×
    // 120 pixels at ratio 2, and a 110 × 50 target after the 5-point inset.
    const QSizeF points(kDragImageHeight * tileImage.width() / tileImage.height(), kDragImageHeight);
    // Each side is kept at one pixel or more, even for a very thin tile or a tiny ratio.
    const QSize pixels(std::max(1, int(std::lround(points.width() * pixelRatio))),
                       std::max(1, int(std::lround(points.height() * pixelRatio))));
    const QRectF target = QRectF(QPointF(), points).adjusted(kDragImageInset, kDragImageInset, -kDragImageInset,
                                                             -kDragImageInset);

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const ZWDrawingShadow shadow{QColor::fromRgbF(0, 0, 0, float(kShadowAlpha)), QPointF(), kShadowBlurRadius};
    ZWDrawWithShadow(painter, shadow, QRectF(QPointF(), points),
                     [&](QPainter& p) { p.drawImage(target, tileImage); });
    painter.end();
    return image;
}

// Example: a 120 × 60 image gives the hot spot (24, 18).
QPoint QBTElementDragHotSpot(const QSizeF& size)
{
    // Centred under the pointer, then moved by (0.3 w, 0.2 h) right and down.
    return QPoint(int(std::lround(size.width() * (0.5 - 0.3))), int(std::lround(size.height() * (0.5 - 0.2))));
}
