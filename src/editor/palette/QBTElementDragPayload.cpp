#include "QBTElementDragPayload.h"

#include "QBTDocument.h"
#include "QBTElementCatalog.h"
#include "ZWPropertyList.h"

#include <QMimeData>
#include <QPainter>
#include <cmath>
#include <vector>

namespace {

constexpr double kDragImageHeight = 60;
constexpr double kDragImageInset = 5;
constexpr double kShadowAlpha = 0.2;
constexpr double kShadowBlurRadius = 8;

// One pass of a box blur of the alpha channel, `radius` pixels each side, along rows or columns.
void boxBlurAlpha(QImage& image, int radius, bool horizontal)
{
    const int w = image.width(), h = image.height();
    const int lines = horizontal ? h : w, length = horizontal ? w : h;
    std::vector<int> source(static_cast<size_t>(length), 0);
    for (int line = 0; line < lines; ++line) {
        auto pixel = [&](int i) -> QRgb* {
            return reinterpret_cast<QRgb*>(image.scanLine(horizontal ? line : i)) + (horizontal ? i : line);
        };
        for (int i = 0; i < length; ++i)
            source[size_t(i)] = qAlpha(*pixel(i));
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? source[size_t(i)] : 0;
        const int window = 2 * radius + 1;
        for (int i = 0; i < length; ++i) {
            const int alpha = sum / window;
            *pixel(i) = qRgba(0, 0, 0, alpha);
            const int out = i - radius, in = i + radius + 1;
            sum += (in < length ? source[size_t(in)] : 0) - (out >= 0 ? source[size_t(out)] : 0);
        }
    }
}

} // namespace

std::unique_ptr<QMimeData> QBTElementDragMimeData(const QList<QVariantMap>& entries)
{
    if (entries.isEmpty())
        return nullptr;
    QVariantMap entry = entries.first();
    entry.remove(QBTElementCatalogKey::image);
    const QByteArray bytes = ZWPropertyList::dataFromPropertyList(entry, ZWPropertyListFormat::XML);
    if (bytes.isEmpty())
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setData(kQBTTrackClassDescPasteboardType, bytes);
    return data;
}

QVariantMap QBTElementEntryFromMimeData(const QMimeData& data)
{
    if (!data.hasFormat(kQBTTrackClassDescPasteboardType))
        return {};
    return ZWPropertyList::propertyListFromData(data.data(kQBTTrackClassDescPasteboardType)).toMap();
}

QImage QBTElementDragImage(const QImage& tileImage, double pixelRatio)
{
    if (tileImage.isNull() || tileImage.height() <= 0)
        return {};
    const QSizeF points(kDragImageHeight * tileImage.width() / tileImage.height(), kDragImageHeight);
    const QSize pixels(std::max(1, int(std::lround(points.width() * pixelRatio))),
                       std::max(1, int(std::lround(points.height() * pixelRatio))));
    const QRectF target = QRectF(QPointF(), points).adjusted(kDragImageInset, kDragImageInset, -kDragImageInset,
                                                             -kDragImageInset);

    // The shadow: the image's coverage in black, blurred (three box passes each way come close to a
    // Gaussian of the blur radius) and faded to its alpha.
    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(pixelRatio);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, tileImage);
    }
    shadow = shadow.convertToFormat(QImage::Format_ARGB32);
    const int radius = std::max(1, int(std::lround(kShadowBlurRadius * pixelRatio / 3)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurAlpha(shadow, radius, true);
        boxBlurAlpha(shadow, radius, false);
    }

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(kShadowAlpha);
    painter.drawImage(QRectF(QPointF(), points), shadow);
    painter.setOpacity(1);
    painter.drawImage(target, tileImage);
    return image;
}

QPoint QBTElementDragHotSpot(const QSizeF& size)
{
    // Centred under the pointer, then moved by (0.3 w, 0.2 h) right and down.
    return QPoint(int(std::lround(size.width() * (0.5 - 0.3))), int(std::lround(size.height() * (0.5 - 0.2))));
}
