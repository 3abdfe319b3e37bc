/*
 * Paints a path over a soft drop shadow: the path's shape is filled in the shadow's colour into a
 * transparent premultiplied image with a margin on every side, blurred in place by three rounds of
 * a horizontal then a vertical box pass, and drawn under the path at the shadow's offset.
 * EDUIShadowReach gives how far that shadow spreads past the path, for bounding boxes.
 */
#include "EDUIShadowedPath.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box-blur pass of `radius` along rows (horizontal) or columns, on premultiplied ARGB words.
void boxBlurPass(QImage& image, int radius, bool horizontal)
{
    const int width = image.width(), height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const int window = 2 * radius + 1;
    // Each line is copied out first: the blurred values are written back in place, and without the
    // copy they would feed into the sums of the pixels after them.
    std::vector<QRgb> source(static_cast<size_t>(length));
    for (int line = 0; line < lines; ++line) {
        const auto at = [&](int i) -> QRgb& {
            return reinterpret_cast<QRgb*>(image.scanLine(horizontal ? line : i))[horizontal ? i : line];
        };
        for (int i = 0; i < length; ++i)
            source[size_t(i)] = at(i);
        // Running sums over the window. Pixels past either end add nothing while the divisor stays
        // `window`, so edges fade toward transparent; with radius 1 (window 3), pixel 0 becomes
        // (p0 + p1) / 3.
        int sum[4] = {0, 0, 0, 0};
        const auto add = [&](int i, int sign) {
            if (i < 0 || i >= length)
                return;
            const QRgb word = source[size_t(i)];
            sum[0] += sign * qAlpha(word);
            sum[1] += sign * qRed(word);
            sum[2] += sign * qGreen(word);
            sum[3] += sign * qBlue(word);
        };
        // Primes the window centred on pixel 0.
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            at(i) = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            // Slides the window one pixel on: pixel i - radius leaves it and pixel i + radius + 1
            // enters.
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

} // namespace

double EDUIShadowReach(const ZWShadow* shadow)
{
    // With blur radius 4 and offset (-3, 2), the reach is ceil(4 + 3) = 7.
    if (!shadow)
        return 0;
    const QSizeF offset = shadow->shadowOffset();
    return std::ceil(shadow->shadowBlurRadius() + std::max(std::abs(offset.width()), std::abs(offset.height())));
}

void EDUIDrawPathWithShadow(QPainter& painter, const QPainterPath& path, const QBrush& fill, const QPen& pen,
                            const ZWShadow* shadow)
{
    const ZWColor colour = shadow ? shadow->shadowColor() : ZWColor();
    const auto rgba = colour.rgba();
    if (shadow && rgba[3] > 0) {
        // Three box passes of a third of the radius come close to a Gaussian of that reach.
        const int pass = std::max(1, int(std::lround(shadow->shadowBlurRadius() / 3)));
        // Three passes each spread `pass` pixels, so 3 * pass plus one keeps the blurred edge
        // inside the image.
        const int margin = 3 * pass + 1;
        const QRectF bounds = path.boundingRect();
        QImage shape(int(std::ceil(bounds.width())) + 2 * margin, int(std::ceil(bounds.height())) + 2 * margin,
                     QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter shapePainter(&shape);
            shapePainter.setRenderHint(QPainter::Antialiasing);
            // Puts the top-left of the path's bounds at (margin, margin) in the image.
            shapePainter.translate(margin - bounds.left(), margin - bounds.top());
            shapePainter.fillPath(path, QColor::fromRgbF(float(rgba[0]), float(rgba[1]), float(rgba[2]), float(rgba[3])));
        }
        // A zero radius skips the blur and leaves the hard shape, although `pass` is still 1.
        if (shadow->shadowBlurRadius() > 0) {
            for (int i = 0; i < 3; ++i) {
                boxBlurPass(shape, pass, true);
                boxBlurPass(shape, pass, false);
            }
        }
        const QSizeF offset = shadow->shadowOffset();
        // Undoes the margin so the shape lines up with the path, then moves it by the offset.
        painter.drawImage(QPointF(bounds.left() - margin + offset.width(), bounds.top() - margin + offset.height()), shape);
    }
    // The path is drawn after its shadow so that it covers it.
    painter.fillPath(path, fill);
    if (pen.style() != Qt::NoPen)
        painter.strokePath(path, pen);
}
