// The views of the element-contents outline, drawn y-up and checked against pixels worked out by hand:
// the backdrop's shade and separator, layer rows with their label and thumbnail, and shape rows with
// the outline preview, the fill and stroke swatches and their cached pictures.

#include "EditorTestSupport.h"
#include "QBTElementContentsBackgroundView.h"
#include "QBTElementContentsLayerCellView.h"
#include "QBTElementContentsShapeCellView.h"
#include "QBTYUpDrawing.h"
#include "VivuBitmapLayer.h"
#include "VivuShapeLayer.h"
#include "VivuTorvixPattern.h"
#include "ZWColorHelpers.h"
#include "ZWGradient.h"
#include "ZWGradientStyle.h"
#include "ZWStyledShape.h"
#include "ZWWidgetDrawing.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A panel of one colour holding `view` at its top left corner, shown in a window.
struct Panel {
    Panel(QWidget* view, const QSize& size, const QColor& colour)
    {
        auto* panel = new QWidget;
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, colour);
        panel->setPalette(palette);
        view->setParent(panel);
        view->setGeometry(QRect(QPoint(), size));
        window = std::make_unique<EditorTestWindow>(panel, size);
        EditorSettle();
    }
    // The pixel under the point (x, y) of the panel (y down, points).
    QRgb pixel(double x, double y) const
    {
        const double ratio = EditorExpectedPixelRatio();
        return EditorGrabPixel(EditorGrab(window->content()), QPoint(int(x * ratio), int(y * ratio)));
    }
    std::unique_ptr<EditorTestWindow> window;
};

bool isRed(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}
bool isLight(QRgb p)
{
    return qRed(p) > 100 && qGreen(p) > 100 && qBlue(p) > 100;
}

} // namespace

TEST(QBTElementContentsBackgroundView, ShadeDarkensBetween97And114WithTheSeparatorAt112_8)
{
    // Black at alpha a over white shows 255 × (1 − a).
    const auto shade = [](double x) {
        if (x <= 97)
            return 0.2;
        if (x <= 105.5)
            return 0.2 + 0.04 * (x - 97) / 8.5;
        if (x <= 114)
            return 0.24 + 0.1 * (x - 105.5) / 8.5;
        return 0.34;
    };
    // 100 points: narrower than the band, which still starts at 97.
    for (const int width : {300, 600, 100}) {
        SCOPED_TRACE(width);
        Panel panel(new QBTElementContentsBackgroundView, QSize(width, 40), Qt::white);
        const double ratio = EditorExpectedPixelRatio();
        const QImage grab = EditorGrab(panel.window->content());
        for (int column = 0; column < int(width * ratio); ++column) {
            const double left = column / ratio, right = (column + 1) / ratio;
            const double centre = (left + right) / 2;
            // The separator (black at 0.13 over 112.8 … 113.7) covers part of some columns.
            const double covered = std::max(0.0, std::min(right, 113.7) - std::max(left, 112.8)) * ratio;
            const double alpha = 1 - (1 - shade(centre)) * (1 - 0.13 * covered);
            for (const double y : {2.0, 20.0, 38.0})
                ASSERT_NEAR(qRed(grab.pixel(column, int(y * ratio))), 255 * (1 - alpha), 3) << "x " << centre << " y " << y;
        }
    }
}

namespace {

ZWTextStyle labelStyle()
{
    return ZWTextStyle{ZWSystemFontOfSize(10), Qt::white, std::nullopt, false};
}

double labelWidth(const QString& text)
{
    return QFontMetricsF(labelStyle().font).horizontalAdvance(text);
}

// The right edge of the light (label) pixels and whether any red pixel shows, over the cell.
struct CellPixels {
    double lightRight = 0;
    double lightTop = 1e9;
    QRectF red;
};

CellPixels scan(const Panel& panel, const QSize& size)
{
    const double ratio = EditorExpectedPixelRatio();
    const QImage grab = EditorGrab(panel.window->content());
    CellPixels found;
    for (int y = 0; y < int(size.height() * ratio); ++y) {
        for (int x = 0; x < int(size.width() * ratio); ++x) {
            const QRgb p = grab.pixel(x, y);
            if (isLight(p)) {
                found.lightRight = std::max(found.lightRight, (x + 1) / ratio);
                found.lightTop = std::min(found.lightTop, y / ratio);
            }
            if (isRed(p))
                found.red |= QRectF(x / ratio, y / ratio, 1 / ratio, 1 / ratio);
        }
    }
    return found;
}

} // namespace

TEST(QBTElementContentsLayerCellView, LabelAndThumbnail)
{
    QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    auto bitmap = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("picture"));
    ASSERT_TRUE(bitmap->loadImage(picture));
    auto shapes = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));

    struct Case {
        const char* name;
        std::shared_ptr<VivuLayer> layer;
        QString label;
        bool thumbnail;
    };
    const Case cases[] = {
        {"no layer", nullptr, QStringLiteral("(Unknown layer)"), false},
        {"shape layer", shapes, QStringLiteral("Shapes"), false},
        {"picture layer", bitmap, QStringLiteral("Picture"), true},
    };
    const QSize size(220, 55);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* cell = new QBTElementContentsLayerCellView;
        EXPECT_EQ(cell->size(), QSize(100, 55));
        cell->setVivuLayer(c.layer);
        Panel panel(cell, size, Qt::black);
        const CellPixels pixels = scan(panel, size);
        const double width = labelWidth(c.label);
        // The label from x = 4, its line box 3 points above the bottom.
        EXPECT_NEAR(pixels.lightRight, 4 + width, 2.0);
        EXPECT_GT(pixels.lightTop, 55 - 3 - QFontMetricsF(labelStyle().font).height() - 0.5);
        if (!c.thumbnail) {
            EXPECT_TRUE(pixels.red.isEmpty());
            continue;
        }
        // 200 × 100 pixels in a 55-point row: 49 high, 98 wide, from 20 points past the label's end and
        // 3 points above the bottom.
        EXPECT_NEAR(pixels.red.left(), 20 + width, 1.0);
        EXPECT_NEAR(pixels.red.width(), 98, 1.5);
        EXPECT_NEAR(pixels.red.top(), 3, 0.5);
        EXPECT_NEAR(pixels.red.bottom(), 55 - 3, 0.5);
    }

    // The cell does not keep its layer alive.
    auto layer = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("gone"));
    auto* cell = new QBTElementContentsLayerCellView;
    cell->setVivuLayer(layer);
    EXPECT_EQ(cell->vivuLayer(), layer);
    layer.reset();
    EXPECT_EQ(cell->vivuLayer(), nullptr);
    delete cell;
}

namespace {

std::shared_ptr<ZWStyledShape> polygon(const QList<QPointF>& points, bool closed)
{
    auto shape = std::make_shared<ZWStyledShape>();
    for (const QPointF& point : points)
        shape->appendLinearSegmentToPoint(point);
    if (closed)
        shape->close();
    return shape;
}

// A right triangle in the shape's own (y-down) coordinates, 30 × 30: its right angle at (10, 10).
std::shared_ptr<ZWStyledShape> triangleShape()
{
    return polygon({{10, 10}, {40, 10}, {10, 40}}, true);
}

bool isStroke(QRgb p)
{
    return qRed(p) > 60;
}

} // namespace

TEST(QBTElementContentsShapeCellView, PreviewIsCentredMirroredAndEmptyForAFlatShape)
{
    QBTElementContentsShapeCellView::invalidateShapeImageCaches();
    // A horizontal or vertical line has no area to fit: the preview stays empty.
    for (const auto& line : {polygon({{0, 10}, {40, 10}}, false), polygon({{5, 0}, {5, 30}}, false)}) {
        const QImage preview = QBTElementContentsShapeCellView::_previewImageForShape(line);
        ASSERT_EQ(preview.size(), QSize(50, 32));
        for (int y = 0; y < preview.height(); ++y)
            for (int x = 0; x < preview.width(); ++x)
                ASSERT_EQ(qAlpha(preview.pixel(x, y)), 0) << x << "," << y;
    }

    // Bounds (10, 10, 30, 30): scale 1, centre (25, 25) moved to (25, 16) with y turned over, so on screen
    // the shape keeps its own orientation: its point (x, y) shows at (x, y − 9).
    const QImage preview = QBTElementContentsShapeCellView::_previewImageForShape(triangleShape());
    ASSERT_EQ(preview.size(), QSize(50, 32));
    EXPECT_TRUE(isStroke(preview.pixel(25, 1)));  // the top edge, (10 … 40, 10)
    EXPECT_TRUE(isStroke(preview.pixel(10, 16))); // the left edge, (10, 10 … 40)
    EXPECT_TRUE(isStroke(preview.pixel(24, 16))); // the hypotenuse, x + y = 41 on screen
    EXPECT_FALSE(isStroke(preview.pixel(25, 30))); // no edge at the bottom: not shown upside down
    EXPECT_FALSE(isStroke(preview.pixel(40, 30)));
    EXPECT_FALSE(isStroke(preview.pixel(17, 8)));  // nothing filled
    EXPECT_GT(qAlpha(preview.pixel(25, 4)), 0);     // the soft shadow around the strokes
    EXPECT_FALSE(isStroke(preview.pixel(25, 4)));

    // In the cell the preview sits at (2, 4) y-up: its top left at (2, 100 − 36).
    auto* cell = new QBTElementContentsShapeCellView;
    EXPECT_EQ(cell->size(), QSize(100, 100));
    cell->setShape(triangleShape());
    Panel panel(cell, QSize(140, 100), Qt::black);
    EXPECT_TRUE(isStroke(panel.pixel(2 + 25.5, 64 + 1.5)));
    EXPECT_TRUE(isStroke(panel.pixel(2 + 10.5, 64 + 16.5)));
    EXPECT_FALSE(isStroke(panel.pixel(2 + 25.5, 64 + 30.5)));
    // "Style:" at (58, 14) y-up.
    bool styleLabel = false;
    for (double x = 58; x < 80; x += 0.5)
        styleLabel |= isLight(panel.pixel(x, 100 - 14 - 5));
    EXPECT_TRUE(styleLabel);
}

namespace {

// The style picture's pixel at the y-up point (x, y) of its 46 × 42 points.
QRgb stylePixel(const QImage& image, double x, double y)
{
    return image.pixel(int(x), int(42 - y));
}

bool near(QRgb p, const QColor& colour)
{
    constexpr int tolerance = 40;
    return std::abs(qRed(p) - colour.red()) <= tolerance && std::abs(qGreen(p) - colour.green()) <= tolerance &&
           std::abs(qBlue(p) - colour.blue()) <= tolerance && qAlpha(p) > 200;
}

} // namespace

TEST(QBTElementContentsShapeCellView, StyleSwatchesOfFillAndStroke)
{
    QBTElementContentsShapeCellView::invalidateShapeImageCaches();
    // The swatch square R = (1.5, 14.25, 16.5, 16.5) y-up, centre (9.75, 22.5); the stroke circle in
    // (26, 13.75, 17.5, 17.5), centre (34.75, 22.5): 25 points to the right.
    const QPointF centre(9.75, 22.5), corner(2.6, 29.6), upperLeft(4.5, 27.5), lowerRight(15.5, 16.5);
    const QPointF ringLeft(26, 22.5), ringTop(34.75, 31.25), ringCentre(34.75, 22.5);

    auto plain = triangleShape();
    plain->setFillStyle(ZWStyledShape::FillPattern); // no pattern: the plain oval
    plain->setFillColor(ZWColorFromQColor(Qt::red));
    QImage image = QBTElementContentsShapeCellView::_styleImageForShape(plain);
    ASSERT_EQ(image.size(), QSize(46, 42));
    EXPECT_PRED2(near, stylePixel(image, centre.x(), centre.y()), QColor(Qt::red));
    EXPECT_FALSE(near(stylePixel(image, corner.x(), corner.y()), QColor(Qt::red))); // outside the oval
    EXPECT_EQ(qAlpha(stylePixel(image, ringTop.x(), ringTop.y())), 0);              // no stroke, no circle

    auto patterned = triangleShape();
    auto pattern = std::make_shared<VivuTorvixPattern>();
    pattern->setForegroundColor(ZWColorFromQColor(Qt::blue));
    pattern->setBackgroundColor(ZWColorFromQColor(Qt::green));
    patterned->setFillStyle(ZWStyledShape::FillPattern);
    patterned->setFillPattern(pattern);
    image = QBTElementContentsShapeCellView::_styleImageForShape(patterned);
    EXPECT_PRED2(near, stylePixel(image, upperLeft.x(), upperLeft.y()), QColor(Qt::green)); // background half
    EXPECT_PRED2(near, stylePixel(image, corner.x(), corner.y()), QColor(Qt::green));       // the rounded square
    EXPECT_PRED2(near, stylePixel(image, lowerRight.x(), lowerRight.y()), QColor(Qt::blue)); // foreground half

    // A gradient at −90 runs from the top (its first colour) down.
    auto shaded = triangleShape();
    shaded->setFillStyle(ZWStyledShape::FillGradient);
    shaded->setFillGradientStyle(ZWGradientStyle::gradientStyleWithGradient(
        ZWGradient::gradientWithBeginningColor(ZWColorFromQColor(Qt::red), ZWColorFromQColor(Qt::blue))));
    image = QBTElementContentsShapeCellView::_styleImageForShape(shaded);
    const QRgb top = stylePixel(image, 9.75, 28.5), bottom = stylePixel(image, 9.75, 16.5);
    EXPECT_GT(qRed(top), qBlue(top) + 60);
    EXPECT_GT(qBlue(bottom), qRed(bottom) + 60);

    auto stroked = triangleShape();
    stroked->setStrokeStyle(ZWStyledShape::StrokeSolid);
    stroked->setStrokeColor(ZWColorFromQColor(Qt::yellow));
    image = QBTElementContentsShapeCellView::_styleImageForShape(stroked);
    const auto yellowish = [](QRgb p) { return qRed(p) > 80 && qGreen(p) > 80 && qBlue(p) < 60; };
    EXPECT_TRUE(yellowish(stylePixel(image, ringLeft.x(), ringLeft.y())));
    EXPECT_TRUE(yellowish(stylePixel(image, ringTop.x(), ringTop.y() + 0.25)));
    EXPECT_FALSE(yellowish(stylePixel(image, ringCentre.x(), ringCentre.y()))); // outlined, not filled
    EXPECT_PRED2(near, stylePixel(image, centre.x(), centre.y()), QColor(Qt::white)); // unset fill: white
}

TEST(QBTElementContentsShapeCellView, CachedPicturesFollowTheShape)
{
    QBTElementContentsShapeCellView::invalidateShapeImageCaches();
    auto shape = triangleShape();
    shape->setFillColor(ZWColorFromQColor(Qt::red));
    auto* cell = new QBTElementContentsShapeCellView;
    cell->setShape(shape);
    Panel panel(cell, QSize(140, 100), Qt::black);
    EXPECT_EQ(QBTElementContentsShapeCellView::cachedPreviewImageCount(), 1);
    EXPECT_EQ(QBTElementContentsShapeCellView::cachedStyleImageCount(), 1);
    const double ratio = EditorExpectedPixelRatio();
    const QImage style = QBTElementContentsShapeCellView::_styleImageForShape(shape, ratio);
    const QImage preview = QBTElementContentsShapeCellView::_previewImageForShape(shape, ratio);
    // Drawn again: the stored pictures.
    cell->repaint();
    EXPECT_EQ(QBTElementContentsShapeCellView::_styleImageForShape(shape, ratio).cacheKey(), style.cacheKey());
    EXPECT_EQ(QBTElementContentsShapeCellView::_previewImageForShape(shape, ratio).cacheKey(), preview.cacheKey());

    // The swatch's centre (88 + 9.75, y-up −3 + 22.5) shows the fill; an edited fill shows at once.
    const QPointF swatch(88 + 9.75, 100 - (-3 + 22.5));
    EXPECT_PRED2(near, panel.pixel(swatch.x(), swatch.y()), QColor(Qt::red));
    shape->setFillColor(ZWColorFromQColor(Qt::green));
    cell->update();
    EditorSettle();
    EXPECT_PRED2(near, panel.pixel(swatch.x(), swatch.y()), QColor(Qt::green));
    EXPECT_NE(QBTElementContentsShapeCellView::_styleImageForShape(shape, ratio).cacheKey(), style.cacheKey());
    EXPECT_EQ(QBTElementContentsShapeCellView::_previewImageForShape(shape, ratio).cacheKey(), preview.cacheKey());
    EXPECT_EQ(QBTElementContentsShapeCellView::cachedStyleImageCount(), 1);

    // A shape that is gone leaves the caches when another is stored.
    auto other = triangleShape();
    QBTElementContentsShapeCellView::_styleImageForShape(other, ratio);
    EXPECT_EQ(QBTElementContentsShapeCellView::cachedStyleImageCount(), 2);
    other.reset();
    QBTElementContentsShapeCellView::_styleImageForShape(polygon({{0, 0}, {10, 10}}, false), ratio);
    EXPECT_EQ(QBTElementContentsShapeCellView::cachedStyleImageCount(), 2);

    QBTElementContentsShapeCellView::invalidateShapeImageCaches();
    EXPECT_EQ(QBTElementContentsShapeCellView::cachedPreviewImageCount(), 0);
    EXPECT_EQ(QBTElementContentsShapeCellView::cachedStyleImageCount(), 0);
    EXPECT_NE(QBTElementContentsShapeCellView::_styleImageForShape(shape, ratio).cacheKey(), style.cacheKey());
}

TEST(QBTYUpDrawing, ShadowedTextsDrawAsTheSharedTextDrawingDrawsThem)
{
    // Each text drawn through the y-up drawing (its shadow kept after the first time) and, as the
    // reference, through ZWDrawText with the shadow cast anew, in the same place of a turned painter.
    // Texts and styles that differ in one thing each must not share a kept shadow.
    ZWTextStyle style;
    style.font = ZWSystemFontOfSize(10);
    style.color = ZWGreyColor(1.0, 1.0);
    style.shadow = ZWDrawingShadow{ZWGreyColor(0.0, 0.6), QPointF(), 4.0};
    ZWTextStyle redShadow = style;
    redShadow.shadow->color = QColor(255, 0, 0, 200);
    ZWTextStyle wideBlur = style;
    wideBlur.shadow->blurRadius = 1.0;
    ZWTextStyle bigger = style;
    bigger.font = ZWSystemFontOfSize(14);
    struct Case {
        QString text;
        ZWTextStyle style;
        double scale;
    };
    const QList<Case> cases = {
        {QStringLiteral("Style:"), style, 1.0},   {QStringLiteral("Shape Layer"), style, 1.0},
        {QStringLiteral("Style:"), redShadow, 1.0}, {QStringLiteral("Style:"), wideBlur, 1.0},
        {QStringLiteral("Style:"), bigger, 1.0},  {QStringLiteral("Style:"), style, 2.0},
        {QStringLiteral("Style:"), style, 1.0},
    };
    const QSize size(120, 30);
    const QPointF origin(6.5, 4);
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text.toStdString() + " at " + std::to_string(c.scale) + ", round " + std::to_string(round));
            const auto canvas = [&] {
                QImage image(size * c.scale, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(c.scale);
                image.fill(Qt::transparent);
                return image;
            };
            QImage drawn = canvas();
            {
                QPainter painter(&drawn);
                painter.setRenderHint(QPainter::Antialiasing, true);
                QBTYUpDrawing upward(painter, size.height());
                QBTYUpDrawing::drawText(painter, c.text, origin, c.style);
            }
            QImage expected = canvas();
            {
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::Antialiasing, true);
                const QFontMetricsF metrics(c.style.font);
                // Turned over, then upright again with the line box's bottom at `origin`.
                painter.translate(0, size.height());
                painter.scale(1, -1);
                painter.translate(origin.x(), origin.y() + metrics.height());
                painter.scale(1, -1);
                ZWDrawText(painter, c.text, QRectF(0, 0, metrics.horizontalAdvance(c.text) + 1, metrics.height()),
                           int(Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine), c.style);
            }
            EXPECT_TRUE(drawn == expected);
        }
    }
}
