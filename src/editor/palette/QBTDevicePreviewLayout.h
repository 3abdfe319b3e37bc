#pragma once

#include "QBTMobileScreenFormat.h"

#include <QList>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <optional>

// The geometry of the device preview list, without drawing: every listed screen format as a device at the
// physical size of its screen, stacked from the top. Coordinates grow upwards (y = 0 is the bottom of the
// list's bounds) and a rectangle's y is its bottom edge; the list turns them into widget coordinates only
// when it paints.
//
// A device is its screen plus a 10-point body on every side, with 25 points below it. The slot of the k-th
// device is (0, T[k] − h[k], w[k], h[k]) with T[k+1] = T[k] − h[k] − 25. Drawing, hover areas and hit tests
// start at T[0] = bounds height − 10; the visibility test and the scroll target start at T[0] = bounds
// height.
class QBTDevicePreviewLayout {
public:
    static constexpr double kBodyWidth = 10;
    static constexpr double kBottomMargin = 25;
    static constexpr double kTopInset = 10;
    // The device is drawn this far right of its slot.
    static constexpr double kDeviceIndent = 8;

    struct FormatInfo {
        QBTMobileScreenFormat format = 0;
        QSizeF physicalSize; // millimetres
        QSizeF displaySize;  // points: the screen at the list's scale plus the body
        double bottomMargin = kBottomMargin;
    };
    struct Slot {
        QBTMobileScreenFormat format = 0;
        QRectF rect;
    };
    // Where a preview image goes: `destination` in the list, `source` in the image (in the image's own
    // size, y growing upwards from its bottom edge).
    struct Placement {
        QRectF destination;
        QRectF source;
    };

    QBTDevicePreviewLayout() = default;
    // The formats in display order at `pixelsPerScreenMillimeter` points per millimetre of real screen.
    QBTDevicePreviewLayout(const QList<QBTMobileScreenFormat>& formats, double pixelsPerScreenMillimeter);

    // Display size: (round(ppm × mm width) + 20, round(ppm × mm height) + 20), halves rounded away from 0.
    static FormatInfo formatInfo(QBTMobileScreenFormat format, double pixelsPerScreenMillimeter);

    const QList<FormatInfo>& formatInfos() const { return m_infos; }
    // Every device's display height plus its bottom margin.
    double totalHeight() const;

    // The slots in display order, the first one's top at `top`.
    QList<Slot> slotsFrom(double top) const;
    // The slots for drawing, hover and hit tests, by format.
    QMap<QBTMobileScreenFormat, QRectF> displayRectsByFormat(double boundsHeight) const;
    // The formats, in display order, whose slot counted from the bounds' top meets `visibleRect`.
    QList<QBTMobileScreenFormat> visibleFormats(double boundsHeight, const QRectF& visibleRect) const;
    // The rectangle to scroll into view for `format`: its bottom lies 15 + round(0.47 × visible height)
    // above the bottom of the device's slot, its height is the device's; none when the format is not listed.
    std::optional<QRectF> scrollTargetRect(QBTMobileScreenFormat format, double boundsHeight, double visibleHeight) const;

    // `rect` in the other convention: a rectangle growing upwards in bounds `boundsHeight` high as widget
    // coordinates (growing downwards), and back.
    static QRectF flipped(const QRectF& rect, double boundsHeight)
    {
        return QRectF(rect.x(), boundsHeight - rect.y() - rect.height(), rect.width(), rect.height());
    }

    // The format whose rectangle holds `point` (edges at the left and bottom belong to it), 0 for none.
    static QBTMobileScreenFormat formatAtPoint(const QMap<QBTMobileScreenFormat, QRectF>& rects, const QPointF& point);

    // The width of the body around the screen of a device drawn `displaySize` large: 10, but for the
    // notched phone whose picture is drawn over it a twentieth part of 375 of the device's width (portrait,
    // 24) or height (landscape, 23), floored in single precision.
    static double screenInset(QBTMobileScreenFormat format, const QSizeF& displaySize);

    // Where a preview image of `imageSize` goes on the screen rectangle `screen` of `format` for a
    // QBTDevicePreviewPlacement value (any other value stretches it over the screen). `stencilContentSize`
    // is the stencil's content size in points (placements 0x100 and 0x101). A placement taller than the
    // screen keeps the top part of the image, one wider keeps the left part. None when the image has a side
    // of 0 or the placement comes out empty or not finite (a stencil on a format without a pixel size).
    static std::optional<Placement> previewPlacement(quint64 placement, const QRectF& screen, const QSizeF& imageSize,
                                                     QBTMobileScreenFormat format, const QSizeF& stencilContentSize);

private:
    QList<FormatInfo> m_infos;
};
