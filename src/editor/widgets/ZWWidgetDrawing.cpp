/*
 * Casts shadows by painting a drawing into an offscreen premultiplied picture that is aligned to
 * device pixels, colouring that picture's coverage, blurring it with the Glyvex kernels and
 * drawing the result under the drawing itself. ZWDrawText builds on this by handing its own text
 * painting to ZWDrawWithShadow over the rectangle the text inks. ZWSystemFontOfSize turns the
 * kit's logical-pixel sizes into Qt point sizes.
 */
#include "ZWWidgetDrawing.h"

#include "GlyvexImage.h"
#include "GlyvexPixelKernels.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>
#include <cmath>
#include <vector>

namespace {

// The shadow's picture: `picture`'s coverage in `color`, blurred by `sigma` device pixels.
QImage shadowPicture(const QImage& picture, const QColor& color, double sigma)
{
    QImage coloured(picture.size(), QImage::Format_ARGB32_Premultiplied);
    const auto in = GlyvexImage::pixelsView(picture.constBits(), size_t(picture.bytesPerLine()), picture.width(),
                                            picture.height(), false);
    const auto out = GlyvexImage::pixelsView(coloured.bits(), size_t(coloured.bytesPerLine()), coloured.width(),
                                             coloured.height(), true);
    // If either pixel view cannot be made, the result is a null image, and callers treat that as
    // no shadow.
    if (!in || !out)
        return QImage();
    GlyvexColorizeImage(in.get(), {color.redF(), color.greenF(), color.blueF(), color.alphaF()}, *out);
    // A sigma this small blurs by less than a hundredth of a device pixel, so the coloured picture
    // is returned without blurring.
    if (sigma <= 0.01)
        return coloured;
    QImage blurred(picture.size(), QImage::Format_ARGB32_Premultiplied);
    const auto blurredView = GlyvexImage::pixelsView(blurred.bits(), size_t(blurred.bytesPerLine()), blurred.width(),
                                                     blurred.height(), true);
    if (!blurredView)
        return QImage();
    std::vector<uint16_t> scratch;
    GlyvexBlurImage(*out, sigma, sigma, 3, *blurredView, scratch);
    return blurred;
}

} // namespace

QImage ZWCastShadow(const ZWDrawingShadow& shadow, const QRectF& bounds, double scale, QPainter::RenderHints hints,
                    const std::function<void(QPainter&)>& draw, QPointF* origin)
{
    // A blur radius that is NaN or infinite counts as 0, and a negative radius is raised to 0.
    const double blur = std::isfinite(shadow.blurRadius) ? std::max(0.0, shadow.blurRadius) : 0.0;
    if (!shadow.color.isValid() || shadow.color.alpha() == 0 || !bounds.isValid())
        return QImage();
    // The blur radius is twice the standard deviation in points, and the scale turns it into
    // device pixels. Padding by three deviations plus one pixel keeps the blur's tail inside the
    // picture. For example, radius 4 at scale 2 gives sigma 4 and a pad of 13 pixels.
    const double sigma = blur / 2 * scale;
    const double pad = std::ceil(3 * sigma) + 1;
    // The picture's corners on device pixels, so that it is drawn back without resampling.
    const double left = std::floor(bounds.left() * scale) - pad;
    const double top = std::floor(bounds.top() * scale) - pad;
    const double right = std::ceil(bounds.right() * scale) + pad;
    const double bottom = std::ceil(bounds.bottom() * scale) + pad;
    // Bounds (10.2, 5, 20, 10) at scale 2 with pad 13 give left 20 - 13 = 7 and right 61 + 13 =
    // 74, so the picture is 67 pixels wide. Top is -3 and bottom is 43, so it is 46 pixels high.
    QImage picture(QSize(int(right - left), int(bottom - top)), QImage::Format_ARGB32_Premultiplied);
    // A size too large to allocate gives a null image, and the shadow is then skipped.
    if (picture.isNull())
        return QImage();
    // Without this fill, uninitialised pixels would add coverage to the shadow.
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHints(hints);
        // Translating before scaling maps the point (x, y) to the pixel (x * scale - left, y *
        // scale - top).
        p.translate(-left, -top);
        p.scale(scale, scale);
        draw(p);
    }
    QImage cast = shadowPicture(picture, shadow.color, sigma);
    if (cast.isNull())
        return QImage();
    // With the ratio set, drawImage at the origin lays the picture out at its size in points, one
    // image pixel to each device pixel.
    cast.setDevicePixelRatio(scale);
    if (origin)
        *origin = QPointF(left / scale, top / scale) + shadow.offset;
    return cast;
}

void ZWDrawWithShadow(QPainter& painter, const ZWDrawingShadow& shadow, const QRectF& bounds,
                      const std::function<void(QPainter&)>& draw)
{
    // A painter that has no device draws at ratio 1.
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QPointF origin;
    const QImage cast = ZWCastShadow(shadow, bounds, scale, painter.renderHints(), draw, &origin);
    if (!cast.isNull())
        painter.drawImage(origin, cast);
    // Saving and restoring keep the pen, font or transform that draw sets from leaking into the
    // caller's painter.
    painter.save();
    draw(painter);
    painter.restore();
}

QFont ZWSystemFontOfSize(double points, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Qt sizes fonts in typographic points of the screen's logical resolution; the kit's points are
    // logical pixels.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // For example, 13 logical pixels at 96 dpi become 13 * 72 / 96 = 9.75 points. Sizes below 0.5
    // are raised to 0.5 first.
    font.setPointSizeF(std::max(0.5, points) * 72.0 / dpi);
    font.setWeight(weight);
    return font;
}

QSizeF ZWTextSize(const QString& text, const ZWTextStyle& style)
{
    // The text is measured from the top left of a very large rectangle, so the result is the
    // lines' own box and is not limited by any frame.
    return QFontMetricsF(style.font).boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, text).size();
}

void ZWDrawText(QPainter& painter, const QString& text, const QRectF& rect, int alignment, const ZWTextStyle& style)
{
    // Empty text or an invalid colour draws nothing, and no shadow either.
    if (text.isEmpty() || !style.color.isValid())
        return;
    const QFontMetricsF metrics(style.font);
    int flags = alignment;
    QString shown = text;
    // Eliding works on a single line. The ellipsis is placed so the text fits the rectangle's
    // width, and the single-line flag keeps newlines from breaking the shortened text.
    if (style.truncatesTail) {
        flags |= Qt::TextSingleLine;
        shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
    }
    // The same painting runs either once directly or twice through ZWDrawWithShadow, so it sets
    // its own font and pen each time it runs.
    const auto paint = [&](QPainter& p) {
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(rect, flags, shown);
    };
    if (!style.shadow) {
        painter.save();
        paint(painter);
        painter.restore();
        return;
    }
    // The shadow's bounds are the box the shown text inks. They are cut to the rectangle unless
    // TextDontClip lets the text spill outside it.
    QRectF inked = metrics.boundingRect(rect, flags, shown);
    if (!(flags & Qt::TextDontClip))
        inked = inked.intersected(rect);
    // Glyphs may reach a little beyond their advance box.
    ZWDrawWithShadow(painter, *style.shadow, inked.adjusted(-2, -2, 2, 2), paint);
}
