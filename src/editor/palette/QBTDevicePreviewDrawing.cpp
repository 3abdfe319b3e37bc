/*
 * Draws the device-preview text, shadows and rounded panels with QPainter, and keeps the costly
 * results between repaints. Measured text sizes, blurred shadow images and rasterised rounded
 * rectangles live in size-bounded caches shared by all threads. Text layouts live in per-thread
 * caches. Text is placed from a point measured upward from the bottom of a bounds of the given
 * height; a shadow is drawn first and the text over it. The hint puts a dark bubble behind its
 * text.
 */
#include "QBTDevicePreviewDrawing.h"

#include "GlyvexImage.h"
#include "GlyvexPixelKernels.h"

#include <QApplication>
#include <QCache>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Measuring and shadow drawing use the same flags, so the measured size matches the laid-out text.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QColor srgb(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

} // namespace

namespace {

// The shadow of a shape as an image at the painter's scale, and its top-left corner's offset from the
// top-left corner of `bounds`. The image's pixels depend only on the shape's place inside `bounds`, not on
// where `bounds` lies.
struct ShadowImage {
    QImage image;
    QPointF offset;
};

// Sigma is half the blur radius, in device pixels, and the image is padded by ceil(3σ) + 1 pixels
// on every side so the blur's tails fit. Example: blur 1 at scale 2 gives sigma 1, a pad of 4
// pixels, and bounds grown by 2 on each side. Returns a null image when one cannot be made.
ShadowImage blurredShadowImage(const QPainter& painter, const QRectF& bounds, double blurRadius,
                               const std::function<void(QPainter&)>& paintShape)
{
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double sigma = blurRadius / 2 * scale;
    const int pad = int(std::ceil(3 * sigma)) + 1;
    const QRectF padded = bounds.adjusted(-pad / scale, -pad / scale, pad / scale, pad / scale);
    const QSize size(int(std::ceil(padded.width() * scale)), int(std::ceil(padded.height() * scale)));
    QImage shape(size, QImage::Format_ARGB32_Premultiplied);
    if (shape.isNull())
        return {};
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHints(painter.renderHints());
        p.scale(scale, scale);
        // Moves the padded corner to the image's origin, so the shape lands at the pad's distance
        // from the edges.
        p.translate(-padded.topLeft());
        paintShape(p);
    }
    // With sigma of 0.01 or less, the sharp shape is used unblurred.
    if (sigma > 0.01) {
        QImage blurred(size, QImage::Format_ARGB32_Premultiplied);
        const auto in = GlyvexImage::pixelsView(shape.constBits(), size_t(shape.bytesPerLine()), size.width(),
                                                size.height(), false);
        const auto out = GlyvexImage::pixelsView(blurred.bits(), size_t(blurred.bytesPerLine()), size.width(),
                                                 size.height(), true);
        if (!in || !out)
            return {};
        std::vector<uint16_t> scratch;
        GlyvexBlurImage(*in, sigma, sigma, 3, *out, scratch);
        shape = blurred;
    }
    // With the device pixel ratio set, drawImage draws the image at its logical size.
    shape.setDevicePixelRatio(scale);
    return {shape, padded.topLeft() - bounds.topLeft()};
}

// Values kept by key between repaints, up to a total cost: a list repaints the same few labels each time.
template <class T>
class KeptByKey {
public:
    explicit KeptByKey(qsizetype maxCost) : m_values(maxCost) {}

    // The lock is released while a value is made, so two threads missing the same key both make it
    // and the later insert replaces the earlier one. QCache does not keep a value costing more
    // than its limit, but that value is still returned.
    template <class Make>
    T value(const QString& key, Make&& make, qsizetype (*cost)(const T&))
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            if (const T* kept = m_values.object(key))
                return *kept;
        }
        T made = make();
        const std::lock_guard<std::mutex> guard(m_lock);
        m_values.insert(key, new T(made), cost(made));
        return made;
    }

private:
    std::mutex m_lock;
    QCache<QString, T> m_values;
};

// Joins the font key, both colours as 64-bit RGBA, the blur and the text with '|'.
QString styleKey(const QBTDevicePreviewTextStyle& style, const QString& text)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(style.font.key())
        .arg(quint64(style.color.rgba64()))
        .arg(quint64(style.shadowColor.rgba64()))
        .arg(style.shadowBlurRadius)
        .arg(text);
}

// The laid-out lines of a text in a font on a paint device, as QPainter::drawText(rect, kTextFlags, text)
// lays them out: unwrapped lines at the font's leading, left aligned. Drawing a kept layout gives the
// pixels drawText gives without shaping the text again. Layouts are kept per thread: drawing one caches
// glyphs inside it.
void drawTextLines(QPainter& painter, const QFont& font, const QPointF& topLeft, const QString& text)
{
    QPaintDevice* device = painter.device();
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(font.key())
                            .arg(device ? device->logicalDpiX() : 0)
                            .arg(device ? device->logicalDpiY() : 0)
                            .arg(text);
    // Each thread keeps up to 256 layouts, one unit of cost each.
    thread_local QCache<QString, QTextLayout> layouts(256);
    QTextLayout* layout = layouts.object(key);
    if (!layout) {
        QString lines = text;
        // QTextLayout breaks lines at line separators, not at newline characters.
        lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
        layout = new QTextLayout(lines, font, device);
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::ManualWrap);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        const double leading = QFontMetricsF(layout->font()).leading();
        double height = -leading;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            // The width is large enough that lines never wrap.
            line.setLineWidth(0x01000000);
            height += leading;
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout->endLayout();
        layouts.insert(key, layout);
    }
    layout->draw(&painter, topLeft);
}

} // namespace

void QBTDrawBlurredShadow(QPainter& painter, const QRectF& bounds, double blurRadius,
                          const std::function<void(QPainter&)>& paintShape)
{
    const ShadowImage shadow = blurredShadowImage(painter, bounds, blurRadius, paintShape);
    if (!shadow.image.isNull())
        painter.drawImage(bounds.topLeft() + shadow.offset, shadow.image);
}

// Rasterises the rounded rectangle once per device size, pixel fraction, scale, radius and colour,
// then blits it. Any transform other than an equal positive scale, or an empty rectangle, is
// filled directly. The !(scale > 0) test also rejects NaN.
void QBTFillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color,
                        const QRectF& covered)
{
    const auto fillPath = [&](QPainter& p, const QRectF& r) {
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, color);
        p.restore();
    };
    const QTransform toDevice = painter.deviceTransform();
    const double scale = toDevice.m11();
    if (toDevice.type() > QTransform::TxScale || scale != toDevice.m22() || !(scale > 0) || rect.isEmpty()) {
        fillPath(painter, rect);
        return;
    }
    // In device pixels: the kept image's top-left corner lies on the pixel grid, the rectangle at the same
    // fraction of a pixel from it as on the device, so the image holds the pixels fillPath would make.
    const QRectF onDevice = toDevice.mapRect(rect);
    const QPointF corner(std::floor(onDevice.x()), std::floor(onDevice.y()));
    const QPointF fraction = onDevice.topLeft() - corner;
    // Example: a rectangle at device x 10.3 and 20.5 wide gives corner 10, fraction 0.3 and an
    // image ceil(20.8) = 21 pixels wide.
    const QSize size(int(std::ceil(fraction.x() + onDevice.width())), int(std::ceil(fraction.y() + onDevice.height())));
    // The whole-pixel position is left out of the key, so the same shape at another whole-pixel
    // place reuses the image.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(onDevice.width())
                            .arg(onDevice.height())
                            .arg(fraction.x())
                            .arg(fraction.y())
                            .arg(scale)
                            .arg(radius)
                            .arg(quint64(color.rgba64()));
    // Holds up to 8 MiB of images, each costing at least 1 KiB.
    static KeptByKey<QImage> shapes(8 * 1024); // in KiB
    const QImage image = shapes.value(
        key,
        [&] {
            QImage made(size, QImage::Format_ARGB32_Premultiplied);
            if (made.isNull())
                return made;
            made.fill(Qt::transparent);
            QPainter p(&made);
            // Translating before scaling puts the rectangle at the device fraction, in device
            // pixels.
            p.translate(fraction);
            p.scale(scale, scale);
            fillPath(p, QRectF(QPointF(0, 0), rect.size()));
            return made;
        },
        [](const QImage& kept) { return qMax<qsizetype>(1, kept.sizeInBytes() / 1024); });
    // If the image could not be made, the rectangle is filled directly.
    if (image.isNull()) {
        fillPath(painter, rect);
        return;
    }
    painter.save();
    // The image's pixels map one to one onto device pixels, so no smoothing is needed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setWorldTransform(QTransform());
    // With the world transform reset, this maps device pixels to painter coordinates, and `pixel`
    // is one device pixel in them.
    const QTransform fromDevice = painter.deviceTransform().inverted();
    const double pixel = 1 / painter.deviceTransform().m11();
    const QPointF origin = fromDevice.map(corner);
    // The whole pixels of the image that `covered` hides are left out: the image is drawn as the bands
    // around them.
    const QRectF hidden = covered.isEmpty() ? QRectF() : toDevice.mapRect(covered).translated(-corner);
    // The hidden area is shrunk to the whole image pixels it covers and clamped to the image;
    // right is never below left and bottom never below top.
    const int left = std::clamp(int(std::ceil(hidden.left())), 0, size.width());
    const int top = std::clamp(int(std::ceil(hidden.top())), 0, size.height());
    const int right = std::clamp(int(std::floor(hidden.right())), left, size.width());
    const int bottom = std::clamp(int(std::floor(hidden.bottom())), top, size.height());
    const auto drawPart = [&](int x, int y, int width, int height) {
        if (width > 0 && height > 0)
            painter.drawImage(QRectF(origin + QPointF(x, y) * pixel, QSizeF(width, height) * pixel), image,
                              QRectF(x, y, width, height));
    };
    // Example: a 21 by 21 image with pixels 5 to 15 hidden both ways is drawn as rows 0–5 and
    // 15–21 across the full width, then columns 0–5 and 15–21 in rows 5–15.
    if (hidden.isEmpty() || right <= left || bottom <= top) {
        drawPart(0, 0, size.width(), size.height());
    } else {
        drawPart(0, 0, size.width(), top);
        drawPart(0, bottom, size.width(), size.height() - bottom);
        drawPart(0, top, left, bottom - top);
        drawPart(right, top, size.width() - right, bottom - top);
    }
    painter.restore();
}

QBTDevicePreviewTextStyle QBTDevicePreviewTextStyle::systemFont(double size, bool bold, const QColor& color,
                                                                const QColor& shadowColor, double shadowBlurRadius)
{
    QBTDevicePreviewTextStyle style;
    style.font = QApplication::font();
    // The pixel size is rounded, with 1 as the lowest.
    style.font.setPixelSize(qMax(1, int(std::lround(size))));
    style.font.setBold(bold);
    style.color = color;
    style.shadowColor = shadowColor;
    style.shadowBlurRadius = shadowBlurRadius;
    return style;
}

QBTDevicePreviewTextStyle QBTDevicePreviewTextStyle::nameStyle(double size)
{
    return systemFont(size, false, withAlpha(Qt::white, 0.62), withAlpha(Qt::black, 0.3), 1);
}

QBTDevicePreviewTextStyle QBTDevicePreviewTextStyle::infoStyle(double size)
{
    return systemFont(size, false, srgb(0.7, 0.9, 1.0, 0.58), withAlpha(Qt::black, 0.3), 1);
}

QBTDevicePreviewTextStyle QBTDevicePreviewTextStyle::baseFormatStyle()
{
    return systemFont(11, true, srgb(0.3, 0.98, 0.93, 0.6), withAlpha(Qt::black, 0.3), 1);
}

QSizeF QBTDevicePreviewTextStyle::measure(const QString& text) const
{
    // Keeps up to 4096 measurements, one unit each. The 1e6 square leaves the text effectively
    // unconstrained.
    static KeptByKey<QSizeF> sizes(4096);
    return sizes.value(
        styleKey(*this, text),
        [&] { return QFontMetricsF(font).boundingRect(QRectF(0, 0, 1e6, 1e6), kTextFlags, text).size(); },
        [](const QSizeF&) { return qsizetype(1); });
}

QRectF QBTDevicePreviewTextStyle::boundsAtPoint(const QPointF& point, double boundsHeight, const QString& text) const
{
    const QSizeF size = measure(text);
    // The y axis is flipped. Example: bounds height 100, point (10, 20) and text 50 by 12 put the
    // top-left corner at (10, 68).
    const QRectF rect(QPointF(point.x(), boundsHeight - point.y() - size.height()), size);
    const double reach = shadowReach();
    return rect.adjusted(-reach, -reach, reach, reach);
}

// A fully transparent shadow reaches nothing; blur 1 reaches 2.5, and the hint's blur 5 reaches
// 8.5.
double QBTDevicePreviewTextStyle::shadowReach() const
{
    // Three standard deviations (half the blur radius each) and a pixel.
    return shadowColor.alpha() == 0 ? 0.0 : 1.5 * shadowBlurRadius + 1;
}

void QBTDevicePreviewTextStyle::drawAtPoint(QPainter& painter, const QPointF& point, double boundsHeight,
                                            const QString& text) const
{
    const QSizeF size = measure(text);
    const QRectF rect(QPointF(point.x(), boundsHeight - point.y() - size.height()), size);
    const auto paintText = [&](QPainter& p) {
        p.setPen(color);
        drawTextLines(p, font, rect.topLeft(), text);
    };
    // Without a visible shadow, no shadow image is made or kept.
    if (shadowColor.alpha() == 0) {
        paintText(painter);
        return;
    }
    // The shadow is blurred once and kept for later repaints; the text, laid out once, is drawn over it each
    // time. Text is placed on the pixel grid by the fractions of its position, so they are part of the key.
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The fraction of the position past the last whole device pixel.
    const auto fraction = [scale](double v) { return v * scale - std::floor(v * scale); };
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(fraction(rect.x()))
                            .arg(fraction(rect.y()))
                            .arg(scale)
                            .arg(int(painter.renderHints()))
                            .arg(styleKey(*this, text));
    static KeptByKey<ShadowImage> shadows(8 * 1024); // in KiB
    const ShadowImage shadow = shadows.value(
        key,
        [&] {
            // The shadow uses drawText with kTextFlags, while the text uses the kept layout;
            // drawTextLines reproduces drawText's lines so the two line up.
            return blurredShadowImage(painter, rect, shadowBlurRadius, [&](QPainter& p) {
                p.setFont(font);
                p.setPen(shadowColor);
                p.drawText(rect, kTextFlags, text);
            });
        },
        [](const ShadowImage& kept) { return qMax<qsizetype>(1, kept.image.sizeInBytes() / 1024); });
    if (!shadow.image.isNull())
        painter.drawImage(rect.topLeft() + shadow.offset, shadow.image);
    // The text is drawn even when no shadow image could be made.
    paintText(painter);
}

void QBTDrawDevicePreviewHint(QPainter& painter, const QPointF& origin, double boundsHeight)
{
    static const QString hint = QStringLiteral("Double-click to edit\nthis screen format");
    const QBTDevicePreviewTextStyle style = QBTDevicePreviewTextStyle::systemFont(10, false, withAlpha(Qt::white, 0.6),
                                                                                  withAlpha(Qt::black, 0.7), 5);
    const QSizeF size = style.measure(hint);
    // The text is placed the same way drawAtPoint places it; the bubble grows 10 wide and 8 high
    // around it, with 12-pixel corners.
    const QRectF text(QPointF(origin.x(), boundsHeight - origin.y() - size.height()), size);
    QPainterPath bubble;
    bubble.addRoundedRect(text.adjusted(-10, -8, 10, 8), 12, 12);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(bubble, withAlpha(Qt::black, 0.5));
    painter.restore();
    style.drawAtPoint(painter, origin, boundsHeight, hint);
}
