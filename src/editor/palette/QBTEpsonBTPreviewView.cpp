/*
 * Draws the smart-glasses preview: one picture slot, then the rendered screen set into the
 * glasses' display area. displayRect places that area on the placed picture. drawContents darkens
 * the area under a shadow and draws the screen image over it twice. blendColor does the first of
 * those draws in software with the helpers above, because QPainter offers no blend that keeps the
 * source's hue and saturation. The canvas must be premultiplied ARGB32, or the colour pass leaves
 * it unchanged.
 */
#include "QBTEpsonBTPreviewView.h"

#include "QBTDevicePreviewDrawing.h"
#include "QBTDevicePreviewLayout.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The non-separable "color" blend of the compositing model: B(backdrop, source) = SetLum(source,
// Lum(backdrop)), on straight (not premultiplied) colours from 0 to 1.
using Rgb = std::array<double, 3>;

// Weights of 0.3, 0.59 and 0.11: pure red has luminosity 0.3 and mid grey 0.5.
double luminosity(const Rgb& c)
{
    return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}

// Pulls out-of-range channels back into 0..1 towards the luminosity while keeping it. Example:
// (1.2, 0.2, 0.2) has l = 0.5 and x = 1.2, and becomes (1, 0.286, 0.286), still of luminosity 0.5.
Rgb clipColor(Rgb c)
{
    const double l = luminosity(c);
    const double n = std::min({c[0], c[1], c[2]});
    const double x = std::max({c[0], c[1], c[2]});
    for (double& v : c) {
        if (n < 0)
            v = l + (v - l) * l / (l - n);
    }
    for (double& v : c) {
        if (x > 1)
            v = l + (v - l) * (1 - l) / (x - l);
    }
    return c;
}

Rgb withLuminosity(Rgb c, double l)
{
    // Shifts every channel by the same amount, then clips. Example: red (1, 0, 0) given luminosity
    // 0.5 first becomes (1.2, 0.2, 0.2).
    const double d = l - luminosity(c);
    for (double& v : c)
        v += d;
    return clipColor(c);
}

} // namespace

QList<QBTWidgetPreviewView::PictureSlot> QBTEpsonBTPreviewView::pictureSlots() const
{
    return {{QStringLiteral("smartglass_bg_1"), double(width()), 0, 30, 20, 8, 5, QStringLiteral("Epson BT-300"),
             QStringLiteral("Smart glasses preview")}};
}

QRectF QBTEpsonBTPreviewView::displayRect(const PlacedPicture& picture, double imageAspect)
{
    const double pictureWidth = picture.rect.width();
    const double inset = 0.03 * pictureWidth;
    const double width = pictureWidth - 2 * inset;
    const double height = width / imageAspect;
    return QRectF(inset, picture.slotBottom + picture.slotHeight - inset - height, width, height);
}

void QBTEpsonBTPreviewView::blendColor(QImage& backdrop, const QImage& source, double opacity)
{
    // A size or format mismatch, or a null backdrop, leaves the backdrop untouched.
    if (backdrop.format() != QImage::Format_ARGB32_Premultiplied || backdrop.size() != source.size() || backdrop.isNull())
        return;
    const QImage sourcePixels = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double strength = std::clamp(opacity, 0.0, 1.0);
    for (int y = 0; y < backdrop.height(); ++y) {
        auto* b = reinterpret_cast<QRgb*>(backdrop.scanLine(y));
        const auto* s = reinterpret_cast<const QRgb*>(sourcePixels.constScanLine(y));
        for (int x = 0; x < backdrop.width(); ++x) {
            const double as = qAlpha(s[x]) / 255.0 * strength;
            // Fully transparent source pixels, or an opacity of 0, change nothing. A positive `as`
            // here also keeps the division by `sa` below nonzero.
            if (as <= 0)
                continue;
            const double ab = qAlpha(b[x]) / 255.0;
            // Channels are un-premultiplied by dividing by alpha, and a transparent backdrop pixel
            // counts as black.
            const Rgb cb = ab > 0 ? Rgb{qRed(b[x]) / 255.0 / ab, qGreen(b[x]) / 255.0 / ab, qBlue(b[x]) / 255.0 / ab} : Rgb{};
            const double sa = qAlpha(s[x]) / 255.0;
            const Rgb cs{qRed(s[x]) / 255.0 / sa, qGreen(s[x]) / 255.0 / sa, qBlue(s[x]) / 255.0 / sa};
            const Rgb blended = withLuminosity(cs, luminosity(cb));
            // The source's colour as blended over the backdrop, then composited source-over (premultiplied).
            const double ao = as + ab * (1 - as);
            double out[3];
            for (int c = 0; c < 3; ++c) {
                // Where the backdrop is transparent the source's own colour shows, and where it is
                // opaque the blended colour shows, in proportion to the backdrop's alpha.
                const double mixed = (1 - ab) * cs[c] + ab * blended[c];
                out[c] = as * mixed + ab * cb[c] * (1 - as);
            }
            // Results are clamped to 0..1 and rounded to the nearest byte.
            const auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            b[x] = qRgba(byte(out[0]), byte(out[1]), byte(out[2]), byte(ao));
        }
    }
}

void QBTEpsonBTPreviewView::drawContents(QImage& canvas)
{
    QPainter painter(&canvas);
    const QList<PlacedPicture> placed = drawPictureSlots(painter);
    const QImage& image = previewImage();
    if (image.isNull() || previewLayers().isEmpty() || placed.isEmpty()) // the layer itself stays unplaced
        return;
    // Example: on a picture 200 wide, the inset is 6 and the display 188 wide; an image of aspect
    // 2 makes it 94 high. The rectangle is then flipped against the view's height.
    const QRectF display = QBTDevicePreviewLayout::flipped(displayRect(placed[0], double(image.width()) / image.height()),
                                                           height());
    const QColor tint(0, 0, 0, 41); // black at 0.16
    // The shadow's blur is half the display's inset, that is 1.5 % of the picture's width.
    QBTDrawBlurredShadow(painter, display, 0.5 * 0.03 * placed[0].rect.width(),
                         [&](QPainter& shadow) { shadow.fillRect(display, tint); });
    painter.fillRect(display, tint);
    painter.end();

    // The image goes onto a transparent layer the size of the canvas, because blendColor needs
    // matching sizes; the layer is non-empty only inside the display rectangle.
    QImage picture(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(canvas.devicePixelRatio());
    picture.fill(Qt::transparent);
    {
        QPainter onLayer(&picture);
        onLayer.setRenderHint(QPainter::SmoothPixmapTransform);
        onLayer.drawImage(display, image);
    }
    blendColor(canvas, picture, 0.25);

    QPainter screen(&canvas);
    screen.setRenderHint(QPainter::SmoothPixmapTransform);
    // Screen mode only lightens, so black parts of the image leave the darkened display as it is.
    screen.setCompositionMode(QPainter::CompositionMode_Screen);
    screen.drawImage(display, image);
}
