#include "PlinthTestSupport.h"
#include "ShapesNodeTestSupport.h"
#include "ZWCairoBitmap.h"
#include "ZWSVGToShapesTranslator.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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

Comparison compare(const QImage& reference, KMPixelBufferRef ours)
{
    Comparison result;
    double sum = 0;
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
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
// of the file: the same pixels but along anti-aliased edges (curves are drawn as polylines) and where
// noted.
TEST(VivuShapesNodeSVG, FixturesRasteriseLikeTheReferenceRenderer)
{
    if (QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")).isEmpty())
        GTEST_SKIP() << "rsvg-convert is not installed (scripts/install-deps.sh installs it)";

    struct Row {
        const char* file;
        double maxDifferingShare; // of all pixels
        double maxMeanError;      // levels
    };
    const Row rows[] = {
        {"filled-path.svg", 0.002, 0.5},
        {"fill-opacity.svg", 0.002, 0.5},
        {"defs.svg", 0.002, 0.5},
        {"subpaths.svg", 0.002, 0.5},
        {"strokes.svg", 0.002, 0.5},
        {"styles.svg", 0.002, 0.5},
        {"transform.svg", 0.002, 0.5},
        {"quadratic.svg", 0.002, 0.5},
        {"gradient.svg", 0.002, 0.5},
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

        const Comparison c = compare(reference, bitmap->kmPixelBuffer());
        EXPECT_LE(c.differing, row.maxDifferingShare * c.pixels) << row.file;
        EXPECT_LE(c.meanError, row.maxMeanError) << row.file;
        if (std::getenv("PLINTH_TEST_VERBOSE_LOG")) {
            std::printf("%s: %d of %d pixels differ, mean error %.3f\n", row.file, c.differing, c.pixels, c.meanError);
            QImage(bitmap->imageWithPointSize(QSizeF(reference.size()))).save(QStringLiteral("/tmp/ours-") + QLatin1String(row.file) + QStringLiteral(".png"));
            reference.save(QStringLiteral("/tmp/ref-") + QLatin1String(row.file) + QStringLiteral(".png"));
        }
    }
}
