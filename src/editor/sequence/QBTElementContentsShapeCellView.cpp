/*
 * Draws shape rows as two cached pictures: an outline preview of the segments, and a swatch of the
 * fill and stroke. Each picture is looked up in its own file-wide cache by the shape's address. An
 * entry is reused only while its weak pointer still reaches the same shape and the SHA-256 digest
 * of what the picture shows and the scale both match; otherwise the picture is redrawn and stored.
 * drawCell paints both pictures and a "Style:" label through y-up drawing helpers, for widget
 * cells and for the row delegate alike.
 */
#include "QBTElementContentsShapeCellView.h"

#include "QBTYUpDrawing.h"
#include "VivuShapesNode.h"
#include "VivuTorvixPattern.h"
#include "ZWColorHelpers.h"
#include "ZWGradient.h"
#include "ZWGradientStyle.h"
#include "ZWStyledShape.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {

// The preview's size in points; drawPreviewImage fits the shape into it less a one-point margin on
// each side.
constexpr QSizeF kPreviewSize(50, 32);
constexpr double kStyleDiameter = 21;

// The weak pointer tells whether the shape at the keyed address is still the one pictured, without
// keeping it alive.
struct CachedImage {
    std::weak_ptr<const ZWStyledShape> shape;
    QByteArray digest;
    double scale = 1;
    QImage image;
};
using ImageCache = QHash<const ZWStyledShape*, CachedImage>;

// Function-level statics, made on first use and shared by every cell.
ImageCache& previewImages()
{
    static ImageCache cache;
    return cache;
}
ImageCache& styleImages()
{
    static ImageCache cache;
    return cache;
}

// The validity flag goes first, so an invalid colour and a valid one with equal components digest
// differently.
void writeColor(QDataStream& out, const ZWColor& color)
{
    out << color.isValid();
    for (const double component : color.rgba_sRGB())
        out << component;
}

void writeSegment(QDataStream& out, const KMCurveSegment& segment)
{
    out << quint64(segment.type);
    for (const KMPoint& point : segment.pts)
        out << point.x << point.y;
}

QByteArray digestOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// What the preview shows: the segments, and the closing segment of a closed shape.
QByteArray geometryDigest(const ZWStyledShape& shape)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Count and closed flag lead the stream, so opening or closing a shape changes the digest.
    out << qint64(shape.numberOfSegments()) << shape.isClosed();
    const KMCurveSegment* segments = shape.curveSegmentsArray();
    for (qint64 i = 0; i < shape.numberOfSegments(); ++i)
        writeSegment(out, segments[i]);
    if (shape.isClosed())
        writeSegment(out, shape.closingSegment());
    return digestOf(bytes);
}

std::shared_ptr<VivuTorvixPattern> fillPatternOf(const ZWStyledShape& shape)
{
    return std::dynamic_pointer_cast<VivuTorvixPattern>(shape.fillPattern());
}

// What the swatch shows: fill style, fill colour, gradient, pattern colours, stroke style and colour.
QByteArray styleDigest(const ZWStyledShape& shape)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint64(shape.fillStyle());
    writeColor(out, shape.fillColor());
    const ZWGradientStylePtr& gradientStyle = shape.fillGradientStyle();
    const ZWGradientPtr gradient = gradientStyle ? gradientStyle->gradient() : nullptr;
    // Each optional part is preceded by a presence flag, so its absence is part of the digest.
    out << bool(gradient);
    if (gradient) {
        out << qint64(gradient->gradientType()) << qint64(gradient->numberOfColorStops());
        for (qint64 i = 0; i < gradient->numberOfColorStops(); ++i) {
            writeColor(out, gradient->colorStopAtIndex(i));
            out << gradient->positionOfColorStopAtIndex(i);
        }
    }
    const auto pattern = fillPatternOf(shape);
    out << bool(pattern);
    if (pattern) {
        writeColor(out, pattern->foregroundColor());
        writeColor(out, pattern->backgroundColor());
    }
    out << quint64(shape.strokeStyle());
    writeColor(out, shape.strokeColor());
    return digestOf(bytes);
}

QImage newImage(const QSizeF& points, double scale)
{
    // Pixel size is points times scale: 50 × 32 points at scale 2 give a 100 × 64 image. The
    // device pixel ratio lets painting stay in points.
    QImage image((points * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

QImage drawPreviewImage(const ZWStyledShape& shape, double scale)
{
    QImage image = newImage(kPreviewSize, scale);
    const QRectF b = VivuShapesNode::boundsForCurveList(&shape);
    // Empty or NaN bounds, such as those of a horizontal line, leave the picture transparent and
    // keep the division below from meeting zero.
    if (!(b.width() > 0) || !(b.height() > 0))
        return image;
    // One scale for both axes, the larger ratio, fits the bounds into 48 × 30 points: bounds of 96
    // × 30 give s = 2 and are drawn 48 × 15.
    const double s = std::max(b.width() / 48, b.height() / 30);
    QTransform t;
    // Read bottom-up, the steps move the bounds' centre to the origin, scale by 1/s, move to the
    // preview's centre (25, 16), and flip within its 32-point height.
    t.translate(0, 32);
    t.scale(1, -1);
    t.translate(25, 16);
    t.scale(1 / s, 1 / s);
    t.translate(-(b.x() + b.width() * 0.5), -(b.y() + b.height() * 0.5));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QBTYUpDrawing upward(painter, kPreviewSize.height());
    // Only strokes are drawn, light grey and 0.9 points wide, over a dark shadow with no offset.
    const ZWDrawingShadow shadow{ZWGreyColor(0.0, 0.6), QPointF(0, 0), 7.0};
    ZWDrawWithShadow(painter, shadow, QRectF(QPointF(), kPreviewSize), [&](QPainter& p) {
        p.setPen(QPen(ZWGreyColor(1.0, 0.9), 0.9));
        const KMCurveSegment* segments = shape.curveSegmentsArray();
        for (qint64 i = 0; i < shape.numberOfSegments(); ++i)
            ZWNSStrokeCurveSegmentWithTransform(p, segments[i], t);
        if (shape.isClosed())
            ZWNSStrokeCurveSegmentWithTransform(p, shape.closingSegment(), t);
    });
    return image;
}

QPainterPath triangle(const QPointF& a, const QPointF& b, const QPointF& c)
{
    QPainterPath path(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

void drawSwatches(QPainter& p, const ZWStyledShape& shape)
{
    constexpr double d = kStyleDiameter;
    // With d = 21 the swatch rect is at (1.5, 14.25), sized 16.5 × 16.5.
    const QRectF r(1.5, 0.75 * d - 1.5, d - 4.5, d - 4.5);
    const auto pattern = fillPatternOf(shape);
    // The split swatch needs both the pattern fill style and a VivuTorvixPattern; any other
    // pattern falls to the colour branch below.
    if (shape.fillStyle() == ZWStyledShape::FillPattern && pattern) {
        QPainterPath swatch;
        swatch.addRoundedRect(r, 2, 2);
        ZWDrawWithShadow(p, ZWDrawingShadow{ZWGreyColor(0.0, 0.88), QPointF(0, -1), 6.0}, r,
                         [&](QPainter& q) { q.fillPath(swatch, ZWGreyColor(0.0, 0.8)); });
        p.save();
        // The two triangles split the rect along its top-left to bottom-right diagonal in painter
        // coordinates: background on the side holding the bottom-left corner, foreground on the
        // other.
        p.setClipPath(triangle(r.topLeft(), r.bottomRight(), QPointF(r.x(), r.y() + r.height())), Qt::IntersectClip);
        p.fillPath(swatch, ZWQColorFromColor(pattern->backgroundColor()));
        p.restore();
        p.save();
        p.setClipPath(triangle(r.topLeft(), QPointF(r.x() + r.width(), r.y()), r.bottomRight()), Qt::IntersectClip);
        p.fillPath(swatch, ZWQColorFromColor(pattern->foregroundColor()));
        p.restore();
    } else {
        QPainterPath oval;
        oval.addEllipse(r);
        const ZWGradientStylePtr& gradientStyle = shape.fillGradientStyle();
        const ZWGradientPtr gradient = gradientStyle ? gradientStyle->gradient() : nullptr;
        if (shape.fillStyle() == ZWStyledShape::FillGradient) {
            // A gradient style with no gradient leaves the oval unfilled.
            if (gradient)
                QBTYUpDrawing::fillPath(p, oval, *gradient, -90);
        } else {
            // Every other fill style fills the oval with the fill colour.
            p.fillPath(oval, ZWQColorFromColor(shape.fillColor()));
        }
    }
    if (shape.strokeStyle() != ZWStyledShape::StrokeNone) {
        // The stroke ring sits d + 4 = 25 points right of the swatch and half a point larger on
        // each side: at (26, 13.75), sized 17.5 × 17.5.
        const QRectF ring = r.translated(d + 4, 0).adjusted(-0.5, -0.5, 0.5, 0.5);
        p.save();
        p.setPen(QPen(ZWQColorFromColor(shape.strokeColor()), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);
        p.restore();
    }
}

QImage drawStyleImage(const ZWStyledShape& shape, double scale)
{
    constexpr double d = kStyleDiameter;
    // 46 × 42 points: two swatch widths plus a 4-point gap, by two diameters.
    const QSizeF size(2 * d + 4, 2 * d);
    QImage image = newImage(size, scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QBTYUpDrawing upward(painter, size.height());
    const ZWDrawingShadow base{ZWGreyColor(0.0, 0.4), QPointF(0, -1), 4.0};
    ZWDrawWithShadow(painter, base, QRectF(QPointF(), size), [&](QPainter& p) { drawSwatches(p, shape); });
    return image;
}

QImage cachedImage(ImageCache& cache, const std::shared_ptr<ZWStyledShape>& shape, double scale, const QByteArray& digest,
                   QImage (*draw)(const ZWStyledShape&, double))
{
    if (!shape)
        return QImage();
    // Zero, negative, NaN and infinite scales fall back to 1, so the image size stays finite and
    // positive.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    const auto found = cache.constFind(shape.get());
    // A hit needs the same live shape, not just the same address, plus the same digest and scale;
    // a new scale redraws and replaces the entry.
    if (found != cache.constEnd() && found->shape.lock() == shape && found->digest == digest && found->scale == scale)
        return found->image;
    // Entries of shapes that are gone can never be asked for again.
    cache.removeIf([](const ImageCache::iterator& entry) { return entry->shape.expired(); });
    QImage image = draw(*shape, scale);
    // insert replaces any older entry at the address. Pruning runs only on misses, so entries of
    // freed shapes can stay until the next miss.
    cache.insert(shape.get(), CachedImage{shape, digest, scale, image});
    return image;
}

} // namespace

QBTElementContentsShapeCellView::QBTElementContentsShapeCellView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
}

void QBTElementContentsShapeCellView::setShape(const std::shared_ptr<ZWStyledShape>& shape)
{
    m_shape = shape;
    update();
}

void QBTElementContentsShapeCellView::invalidateShapeImageCaches()
{
    previewImages().clear();
    styleImages().clear();
}

QImage QBTElementContentsShapeCellView::_previewImageForShape(const std::shared_ptr<ZWStyledShape>& shape, double scale)
{
    // The digest is computed on every call, so even a hit streams and hashes the shape's segments.
    // A null shape gets an empty digest and no lookup.
    return cachedImage(previewImages(), shape, scale, shape ? geometryDigest(*shape) : QByteArray(), drawPreviewImage);
}

QImage QBTElementContentsShapeCellView::_styleImageForShape(const std::shared_ptr<ZWStyledShape>& shape, double scale)
{
    return cachedImage(styleImages(), shape, scale, shape ? styleDigest(*shape) : QByteArray(), drawStyleImage);
}

qsizetype QBTElementContentsShapeCellView::cachedPreviewImageCount()
{
    return previewImages().size();
}

qsizetype QBTElementContentsShapeCellView::cachedStyleImageCount()
{
    return styleImages().size();
}

void QBTElementContentsShapeCellView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A widget cell draws at its own size and at its screen's pixel ratio.
    drawCell(painter, size(), devicePixelRatioF());
}

void QBTElementContentsShapeCellView::drawCell(QPainter& painter, const QSize& size, double scale) const
{
    // No shape, nothing drawn.
    if (!m_shape)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    {
        QBTYUpDrawing upward(painter, size.height());
        // Positions are y-up points within the row: preview at (2, 4), label at (58, 14), swatch
        // at (88, -3).
        QBTYUpDrawing::drawImage(painter, QPointF(2, 4), _previewImageForShape(m_shape, scale));
        ZWTextStyle style;
        style.font = ZWSystemFontOfSize(9);
        style.color = ZWGreyColor(1.0, 0.6);
        style.shadow = ZWDrawingShadow{ZWGreyColor(0.0, 0.7), QPointF(), 1.0};
        QBTYUpDrawing::drawText(painter, QStringLiteral("Style:"), QPointF(58, 14), style);
        QBTYUpDrawing::drawImage(painter, QPointF(88, -3), _styleImageForShape(m_shape, scale));
    }
    painter.restore();
}
