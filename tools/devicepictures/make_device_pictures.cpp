// Draws the device pictures of the device previews: plinth_make_device_pictures <folder>
//
// Plain generic outlines of our own. Each display lies where the preview views put the rendered screen on
// the picture: the layers' own transforms and fractions carry a screen of the device's usual proportions
// onto it, at the width the panel usually has. The pictures are written at twice that size.

#include "QBTAppleWatchWidgetPreviewView.h"
#include "QBTDevicePreviewLayout.h"
#include "QBTSamsungEdgeWidgetPreviewView.h"
#include "QBTTizenWearableWidgetPreviewView.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// The usual width of the panel's views, in points, and the pictures' pixels per point.
constexpr double kViewWidth = 300;
constexpr double kScale = 2;

const QColor kBody(0x2c, 0x2e, 0x33);
const QColor kBodyEdge(0x6a, 0x6e, 0x78);
const QColor kDisplay(0x08, 0x09, 0x0c);
const QColor kBlueBand(0x3a, 0x6c, 0xb8);
const QColor kDarkBand(0x1d, 0x1e, 0x22);

// A picture `width` × `height` points, drawn in points growing upwards from its bottom-left corner.
struct Picture {
    double width;
    double height;
    QImage image;

    Picture(double w, double h)
        : width(w), height(h), image(QSize(int(std::lround(w * kScale)), int(std::lround(h * kScale))),
                                     QImage::Format_ARGB32_Premultiplied)
    {
        image.fill(Qt::transparent);
    }
    // Points growing upwards → the image's pixels.
    QTransform toPixels() const { return QTransform(kScale, 0, 0, -kScale, 0, height * kScale); }
};

// A preview layer of `layerSize` at `origin` (picture points) with `transform`, for drawing in its own
// coordinates.
QTransform layerToPixels(const Picture& picture, const QPointF& origin, const QSizeF& layerSize, const KM4x4Matrix& transform)
{
    QBTWidgetPreviewLayer layer;
    layer.frame = QRectF(origin, layerSize);
    layer.transform = transform;
    return layer.toView() * picture.toPixels();
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QBrush& brush, const QColor& edge = QColor())
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, brush);
    if (edge.isValid())
        painter.strokePath(path, QPen(edge, 1.5));
}

// The edge-panel phone lying at an angle: the layer of a 2560 × 160 strip runs along its right edge.
Picture edgePhone()
{
    const double width = kViewWidth - 16;
    Picture picture(width, width / 1.15);
    const double strip = width / 16;
    QPainter painter(&picture.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(layerToPixels(picture, QPointF(0, 0), QSizeF(width, strip),
                                       QBTSamsungEdgeWidgetPreviewView::layerTransform(width, picture.height)));
    // In the layer's coordinates: the strip is (0, 0, width, strip); the face lies beside it, below y = 0.
    fillRounded(painter, QRectF(-0.05 * width, -0.34 * width, 1.1 * width, 0.34 * width + strip + 0.015 * width),
                0.05 * width, kBody, kBodyEdge);
    fillRounded(painter, QRectF(0.03 * width, -0.31 * width, 0.94 * width, 0.28 * width), 0.02 * width, QColor(0x14, 0x17, 0x1f));
    painter.fillRect(QRectF(0, 0, width, strip), kDisplay);
    return picture;
}

// The watch on its band; the display of a 312 × 390 screen is where the layer goes. The two watch
// pictures are low enough to fit one below the other in a view 1.8 times as high as it is wide.
Picture watch(double pictureHeight, const QPointF& fractions, const KM4x4Matrix& transform, const QColor& band)
{
    const double width = kViewWidth - 16;
    const double layerHeight = width / (312.0 / 390.0);
    Picture picture(width, pictureHeight);
    QPainter painter(&picture.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(layerToPixels(picture, QPointF(fractions.x() * width, fractions.y() * layerHeight),
                                       QSizeF(width, layerHeight), transform));
    const double m = 0.12 * width;
    painter.fillRect(QRectF(0.14 * width, -3 * layerHeight, 0.72 * width, 7 * layerHeight), band);
    fillRounded(painter, QRectF(-m, -m, width + 2 * m, layerHeight + 2 * m), 0.3 * width, kBody, kBodyEdge);
    fillRounded(painter, QRectF(width + m - 0.01 * width, 0.6 * layerHeight, 0.07 * width, 0.16 * layerHeight),
                0.03 * width, kBodyEdge);
    fillRounded(painter, QRectF(0, 0, width, layerHeight), 0.16 * width, kDisplay);
    return picture;
}

// The round watch: the layer of a 360 × 360 screen, scaled by 0.44 and masked to a circle, is its dial.
Picture roundWatch()
{
    const double width = std::round(1.33 * kViewWidth);
    Picture picture(width, width);
    QPainter painter(&picture.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(layerToPixels(picture, QPointF(0.277 * width, 0.287 * width), QSizeF(width, width),
                                       QBTTizenWearableWidgetPreviewView::layerTransform(0)));
    const QPointF centre(width / 2, width / 2);
    painter.fillRect(QRectF(0.25 * width, -2 * width, 0.5 * width, 5 * width), kDarkBand);
    painter.setBrush(kBody);
    painter.setPen(QPen(kBodyEdge, 3));
    painter.drawEllipse(centre, 0.66 * width, 0.66 * width);
    painter.setBrush(QColor(0x3c, 0x3f, 0x46));
    painter.drawEllipse(centre, 0.57 * width, 0.57 * width);
    painter.setPen(QPen(QColor(0x9a, 0x9e, 0xa8), 4));
    for (int tick = 0; tick < 24; ++tick) {
        const double angle = tick * M_PI / 12;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * 0.52 * width, centre + direction * 0.555 * width);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(kDisplay);
    painter.drawEllipse(centre, 0.5 * width, 0.5 * width);
    return picture;
}

// The fitness band: the layer of a 216 × 432 screen, scaled by 0.75, is its display.
Picture band()
{
    const double width = std::round(0.45 * kViewWidth);
    const double layerHeight = 2 * width;
    Picture picture(width, 2.5 * width);
    QPainter painter(&picture.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(layerToPixels(picture, QPointF(0.118 * width, 0.255 * layerHeight), QSizeF(width, layerHeight),
                                       QBTTizenWearableWidgetPreviewView::layerTransform(1)));
    painter.fillRect(QRectF(0.12 * width, -3 * layerHeight, 0.76 * width, 7 * layerHeight), kBlueBand);
    fillRounded(painter, QRectF(-0.1 * width, -0.1 * width, 1.2 * width, layerHeight + 0.2 * width), 0.3 * width, kBody,
                kBodyEdge);
    fillRounded(painter, QRectF(0, 0, width, layerHeight), 0.12 * width, kDisplay);
    return picture;
}

// A landscape seen through the glasses' frame; the display takes the upper middle of it.
Picture glassesView()
{
    const double width = kViewWidth;
    Picture picture(width, width / 1.6);
    QPainter painter(&picture.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kScale, kScale);
    const double h = picture.height;
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x8f, 0xc3, 0xea));
    sky.setColorAt(0.55, QColor(0xdc, 0xec, 0xf5));
    painter.fillRect(QRectF(0, 0, width, h), sky);
    QPainterPath hills;
    hills.moveTo(0, 0.62 * h);
    hills.cubicTo(0.25 * width, 0.45 * h, 0.45 * width, 0.7 * h, 0.7 * width, 0.5 * h);
    hills.cubicTo(0.85 * width, 0.42 * h, 0.95 * width, 0.55 * h, width, 0.52 * h);
    hills.lineTo(width, h);
    hills.lineTo(0, h);
    hills.closeSubpath();
    painter.fillPath(hills, QColor(0x5d, 0x86, 0x4f));
    painter.fillRect(QRectF(0, 0.8 * h, width, 0.2 * h), QColor(0x6f, 0x5a, 0x43));
    // The frame of the glasses: dark rims round the edge and the bridge at the bottom.
    QPainterPath rim;
    rim.addRect(QRectF(0, 0, width, h));
    QPainterPath inside;
    inside.addRoundedRect(QRectF(0.015 * width, 0.01 * h, 0.97 * width, 0.94 * h), 0.08 * width, 0.08 * width);
    painter.fillPath(rim.subtracted(inside), QColor(0x18, 0x18, 0x1b));
    painter.setBrush(QColor(0x18, 0x18, 0x1b));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(width / 2, h * 1.02), 0.08 * width, 0.1 * h);
    return picture;
}

// The notched phone's bezel over its screen, stretched over the device's body: opaque round the screen,
// clear over it but for the notch. `portrait` puts the notch at the top, else on the left.
QImage bezel(bool portrait)
{
    const double ppm = 1.679;
    const QSizeF millimetres = QBTMobileScreenFormatSizeInMillimeters(portrait ? 24 : 23);
    const QSizeF device(std::round(ppm * millimetres.width()) + 20, std::round(ppm * millimetres.height()) + 20);
    const double inset = QBTDevicePreviewLayout::screenInset(portrait ? 24 : 23, device);
    const double scale = 4;
    QImage image((device * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    const QRectF body(QPointF(0, 0), device);
    const QRectF screen = body.adjusted(inset, inset, -inset, -inset);
    const double shortSide = std::min(device.width(), device.height());
    QPainterPath outline;
    outline.addRoundedRect(body, 0.15 * shortSide, 0.15 * shortSide);
    QPainterPath opening;
    opening.addRoundedRect(screen, 0.11 * shortSide, 0.11 * shortSide);
    QPainterPath notch;
    const double notchLength = 0.56 * (portrait ? screen.width() : screen.height());
    const double notchDepth = 0.035 * (portrait ? screen.height() : screen.width());
    if (portrait)
        notch.addRoundedRect(QRectF(screen.center().x() - notchLength / 2, screen.top() - 4, notchLength, notchDepth + 4), 3, 3);
    else
        notch.addRoundedRect(QRectF(screen.left() - 4, screen.center().y() - notchLength / 2, notchDepth + 4, notchLength), 3, 3);
    painter.fillPath(outline.subtracted(opening).united(notch.intersected(outline)), Qt::black);
    painter.strokePath(outline, QPen(QColor(0x4a, 0x4d, 0x55), 1));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("Usage: plinth_make_device_pictures <folder>\n", stderr);
        return 64;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "plinth_make_device_pictures: cannot make %s\n", argv[1]);
        return 1;
    }
    const double watchWidth = kViewWidth - 16;
    const std::pair<const char*, std::function<QImage()>> pictures[] = {
        {"samsung-note-edge-bg", [] { return edgePhone().image; }},
        {"applewatch-bg1",
         [&] {
             return watch(0.78 * watchWidth, QPointF(0.155, 0.33), QBTAppleWatchWidgetPreviewView::layerTransform(0), kDarkBand)
                 .image;
         }},
        {"applewatch-bg2",
         [&] {
             return watch(0.64 * watchWidth, QPointF(0.3453, 0.146), QBTAppleWatchWidgetPreviewView::layerTransform(1),
                          kBlueBand)
                 .image;
         }},
        {"gears2-bg1", [] { return roundWatch().image; }},
        {"gear-fit2_tracking_product_blue", [] { return band().image; }},
        {"smartglass_bg_1", [] { return glassesView().image; }},
        {"iphonex_bezel_portrait", [] { return bezel(true); }},
        {"iphonex_bezel", [] { return bezel(false); }},
    };
    for (const auto& [name, draw] : pictures) {
        const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        if (!draw().save(path, "PNG")) {
            std::fprintf(stderr, "plinth_make_device_pictures: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
