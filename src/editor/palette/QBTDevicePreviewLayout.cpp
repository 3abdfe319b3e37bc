/*
 * Turns a list of screen formats into stacked device rectangles and places preview images on their
 * screens, all in upward coordinates. The constructor measures each format once through
 * formatInfo. slotsFrom walks those measurements down from a given top, and the map, visibility
 * and scroll queries build on that walk, each from its own starting top. formatAtPoint,
 * screenInset and previewPlacement are static and read only their arguments.
 */
#include "QBTDevicePreviewLayout.h"

#include "QBTDevicePreviewRecord.h"

#include <cmath>

namespace {

// True only when none of the four fields is infinite or NaN. previewPlacement uses it to reject a
// stencil scale that came from dividing by a zero pixel count.
bool isFiniteRect(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

} // namespace

QBTDevicePreviewLayout::QBTDevicePreviewLayout(const QList<QBTMobileScreenFormat>& formats, double pixelsPerScreenMillimeter)
{
    // Each format gets one entry, in the given order, so a format listed twice is measured and
    // stacked twice.
    m_infos.reserve(formats.size());
    for (QBTMobileScreenFormat format : formats)
        m_infos.append(formatInfo(format, pixelsPerScreenMillimeter));
}

QBTDevicePreviewLayout::FormatInfo QBTDevicePreviewLayout::formatInfo(QBTMobileScreenFormat format, double ppm)
{
    FormatInfo info;
    info.format = format;
    info.physicalSize = QBTMobileScreenFormatSizeInMillimeters(format);
    // Example: 70 mm at 1.5 points per millimetre gives round(105) + 20 = 125 points, where the 20
    // is the body on both sides.
    info.displaySize = QSizeF(std::round(ppm * info.physicalSize.width()) + 2 * kBodyWidth,
                              std::round(ppm * info.physicalSize.height()) + 2 * kBodyWidth);
    return info;
}

double QBTDevicePreviewLayout::totalHeight() const
{
    // Example: devices 130 and 200 high sum to 130 + 25 + 200 + 25 = 380. The top inset is not
    // counted, so when drawn from 370 the second device's bottom sits at 15, not 25.
    double total = 0;
    for (const FormatInfo& info : m_infos)
        total += info.displaySize.height() + info.bottomMargin;
    return total;
}

QList<QBTDevicePreviewLayout::Slot> QBTDevicePreviewLayout::slotsFrom(double top) const
{
    QList<Slot> result;
    result.reserve(m_infos.size());
    for (const FormatInfo& info : m_infos) {
        const QSizeF size = info.displaySize;
        // Example: a top of 1000 and a device 200 high give a rect from y 800 to 1000, and the
        // next slot's top is 775.
        result.append({info.format, QRectF(0, top - size.height(), size.width(), size.height())});
        top -= size.height() + info.bottomMargin;
    }
    return result;
}

QMap<QBTMobileScreenFormat, QRectF> QBTDevicePreviewLayout::displayRectsByFormat(double boundsHeight) const
{
    QMap<QBTMobileScreenFormat, QRectF> rects;
    // The map keeps one rect per format, so for a format listed twice the later, lower slot wins.
    // The map iterates in format order, not display order.
    for (const Slot& slot : slotsFrom(boundsHeight - kTopInset))
        rects.insert(slot.format, slot.rect);
    return rects;
}

QList<QBTMobileScreenFormat> QBTDevicePreviewLayout::visibleFormats(double boundsHeight, const QRectF& visibleRect) const
{
    QList<QBTMobileScreenFormat> formats;
    for (const Slot& slot : slotsFrom(boundsHeight)) {
        // QRectF::intersects needs an overlap of non-zero size, so a slot that only touches the
        // visible rect's edge is not counted.
        if (slot.rect.intersects(visibleRect))
            formats.append(slot.format);
    }
    return formats;
}

std::optional<QRectF> QBTDevicePreviewLayout::scrollTargetRect(QBTMobileScreenFormat format, double boundsHeight,
                                                               double visibleHeight) const
{
    double y = boundsHeight;
    for (const FormatInfo& info : m_infos) {
        // y ends at the slot's bottom minus its margin, so adding 40 puts the target 15 above the
        // slot's bottom. Example: bounds 1000, a first device 200 high and a viewport 600 high
        // give y = 775 and a target bottom of 775 + 40 + 282 = 1097. The first matching entry
        // wins.
        y -= info.displaySize.height() + info.bottomMargin;
        if (info.format == format)
            return QRectF(0, y + 40 + std::round(0.47 * visibleHeight), 1, info.displaySize.height());
    }
    return std::nullopt;
}

QBTMobileScreenFormat QBTDevicePreviewLayout::formatAtPoint(const QMap<QBTMobileScreenFormat, QRectF>& rects,
                                                            const QPointF& point)
{
    for (auto it = rects.cbegin(); it != rects.cend(); ++it) {
        const QRectF& r = it.value();
        // Half-open test: a point on a right or top edge falls outside, so two rectangles sharing
        // an edge never both claim it. Keys are tried in ascending order and the first hit wins.
        if (point.x() >= r.x() && point.x() < r.x() + r.width() && point.y() >= r.y() && point.y() < r.y() + r.height())
            return it.key();
    }
    // 0 stands for no device, which the hover and double-click code treat as nothing to do.
    return 0;
}

double QBTDevicePreviewLayout::screenInset(QBTMobileScreenFormat format, const QSizeF& displaySize)
{
    // Example: a device 395 points wide gives floor(20 × 395 / 375) = floor(21.07) = 21.
    if (format == 24)
        return std::floor(20.0f * float(displaySize.width()) / 375.0f);
    if (format == 23)
        return std::floor(20.0f * float(displaySize.height()) / 375.0f);
    return kBodyWidth;
}

std::optional<QBTDevicePreviewLayout::Placement>
QBTDevicePreviewLayout::previewPlacement(quint64 placement, const QRectF& screen, const QSizeF& imageSize,
                                         QBTMobileScreenFormat format, const QSizeF& stencilContentSize)
{
    // The negated comparisons below also reject NaN sides, because NaN fails every comparison.
    const double iw = imageSize.width(), ih = imageSize.height();
    // An image with a side of 0 has no aspect ratio to place it by.
    if (!(iw > 0) || !(ih > 0) || !std::isfinite(iw) || !std::isfinite(ih))
        return std::nullopt;
    const double ratio = iw / ih;
    // Rectangles keep QRectF's fields, read upwards: y() is the bottom edge, y() + height() the top.
    QRectF e = screen;
    QRectF source(0, 0, iw, ih);

    // The stencil's share of the screen along one axis is its content in points times the format's
    // pixels per point, divided by the screen's pixel count. Example: 187.5 points × 2 / 750
    // pixels = 0.5, so the image covers the middle half.
    const auto stencilScale = [&](double points, double pixels) {
        return QBTMobileScreenFormatPixelsPerPoint(format) * points / pixels;
    };
    switch (placement) {
    case QBTDevicePreviewPlacementLeftEdge:
        // x and y stay, so the image keeps the screen's left and bottom edges.
        e.setWidth(e.height() * ratio);
        break;
    case QBTDevicePreviewPlacementBottomEdge:
        // y stays, so the image sits on the screen's bottom edge.
        e.setHeight(e.width() / ratio);
        break;
    case QBTDevicePreviewPlacementTopEdge: {
        const double height = e.width() / ratio;
        // The bottom moves so that the image's top meets the screen's top.
        e = QRectF(e.x(), screen.y() + screen.height() - height, e.width(), height);
        break;
    }
    case QBTDevicePreviewPlacementStencil: {
        const QSizeF pixels = QBTMobileScreenFormatResolutionInPixels(format);
        const double sx = stencilScale(stencilContentSize.width(), pixels.width());
        const double sy = stencilScale(stencilContentSize.height(), pixels.height());
        // Each corner moves by half of the space the shrunk side gave up, which centres the image.
        e = QRectF(e.x() + (e.width() - e.width() * sx) / 2, e.y() + (e.height() - e.height() * sy) / 2,
                   e.width() * sx, e.height() * sy);
        break;
    }
    case QBTDevicePreviewPlacementStencilFillingWidth: {
        const double sy = stencilScale(stencilContentSize.height(), QBTMobileScreenFormatResolutionInPixels(format).height());
        e = QRectF(e.x(), e.y() + (e.height() - e.height() * sy) / 2, e.width(), e.height() * sy);
        break;
    }
    // e stays equal to the screen, so the image is stretched over it.
    default:
        break;
    }
    // Catches a zero pixel resolution, which gives an infinite or NaN scale, and a stencil content
    // size of zero.
    if (!isFiniteRect(e) || !(e.width() > 0) || !(e.height() > 0))
        return std::nullopt;

    // Example: an image 100 high placed 400 high on a 300-high screen gives k = 0.75. The rect
    // becomes the screen's height from its bottom, and the source keeps y 25 to 100, the top 75
    // rows.
    if (e.height() > screen.height()) {
        const double k = screen.height() / e.height();
        e = QRectF(e.x(), screen.y(), e.width(), screen.height());
        source = QRectF(source.x(), ih - k * ih, source.width(), k * ih); // the top part of the image
    }
    // This works on the result of the height step, so an image that is too large both ways keeps
    // its top-left part.
    if (e.width() > screen.width()) {
        const double k = screen.width() / e.width();
        e = QRectF(screen.x(), e.y(), screen.width(), e.height());
        source = QRectF(0, source.y(), k * iw, source.height()); // the left part
    }
    return Placement{e, source};
}
