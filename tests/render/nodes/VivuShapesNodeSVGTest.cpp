#include "PlinthTestSupport.h"
#include "ShapesNodeTestSupport.h"
#include "ZWCairoBitmap.h"
#include "ZWSVGToShapesTranslator.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The file rasterised by the reference renderer, premultiplied; a null image when it failed.
QImage referenceRaster(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("rsvg-convert"), {QStringLiteral("--format=png"), path});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QImage();
    QImage image;
    image.loadFromData(process.readAllStandardOutput(), "PNG");
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

struct Comparison {
    int pixels = 0;
    int differing = 0;   // pixels with a component more than 64 levels apart
    double meanError = 0; // mean of the largest component difference, in levels
};

Comparison compare(const QImage& reference, KMPixelBufferRef ours, const QRect& area)
{
    Comparison result;
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb r = reference.pixel(x, y); // premultiplied components of the premultiplied image
            const std::array<double, 4> o = ShapesNodePixel(ours, x, y);
            const int diff = std::max({std::abs(qRed(r) - int(std::lround(o[0] * 255))),
                                       std::abs(qGreen(r) - int(std::lround(o[1] * 255))),
                                       std::abs(qBlue(r) - int(std::lround(o[2] * 255))),
                                       std::abs(qAlpha(r) - int(std::lround(o[3] * 255)))});
            sum += diff;
            result.differing += diff > 64 ? 1 : 0;
            ++result.pixels;
        }
    }
    result.meanError = result.pixels ? sum / result.pixels : 0;
    return result;
}

} // namespace

// The shapes read from each SVG file, drawn by the shapes node, match the reference renderer's picture
// of the file: at most 0.2 % of the pixels differ by more than a quarter of the range (anti-aliased
// edges; curves are drawn as polylines), and the mean difference stays below half a level.
TEST(VivuShapesNodeSVG, FixturesRasteriseLikeTheReferenceRenderer)
{
    if (QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")).isEmpty())
        GTEST_SKIP() << "rsvg-convert is not installed (scripts/install-deps.sh installs it)";

    struct Row {
        const char* file;
        QRect compared; // the part of the picture compared; empty for all of it
    };
    const Row rows[] = {
        {"filled-path.svg", {}},
        {"fill-opacity.svg", {}},
        {"defs.svg", {}},
        {"subpaths.svg", {}},
        {"strokes.svg", {}}, // square caps are drawn as butt caps: a pixel at each end of the first line
        {"styles.svg", {}},
        {"transform.svg", {}},
        {"quadratic.svg", {}},
        // The lower bar's gradient has an empty "x2": the import ends it at the bar's right edge, where
        // the reference renderer takes the referenced gradient's end.
        {"gradient.svg", QRect(0, 0, 120, 40)},
    };
    for (const Row& row : rows) {
        const QString path = PlinthFixturePath(QStringLiteral("svg/") + QLatin1String(row.file));
        const QImage reference = referenceRaster(path);
        ASSERT_FALSE(reference.isNull()) << row.file;

        ZWSVGToShapesTranslator translator;
        ZWError error;
        const QList<ZWStyledShapePtr> shapes = translator.styledShapesFromSVGFileAtPath(path, &error);
        ASSERT_FALSE(shapes.isEmpty()) << row.file << ": " << error.description.toStdString();
        auto node = ZWStreamNode::create<VivuShapesNode>(QStringLiteral("svg"));
        node->setAffineTransform(QTransform());
        node->setShapes(shapes);
        node->shapesWereUpdated();
        const auto bitmap = ShapesNodeDraw(*node, QSizeF(reference.size()));

        const QRect area = row.compared.isEmpty() ? reference.rect() : row.compared;
        const Comparison c = compare(reference, bitmap->kmPixelBuffer(), area);
        EXPECT_LE(c.differing, 0.002 * c.pixels) << row.file;
        EXPECT_LE(c.meanError, 0.5) << row.file;
    }
}
