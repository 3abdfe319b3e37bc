// Speed of the image element's exported picture when it is blurred, against writing the picture as it is,
// in the same run.
//
//   blurred_export_4000x3000   an image element showing a 4000 × 3000 picture, blurred by 2 % of its width
//                              (80 pixels): the sub-patch rendered offline at scale 1, then written as a
//                              PNG file through the exporter
//   plain_png_4000x3000        baseline: the same picture, unblurred, written as a PNG file through the
//                              exporter
//
// After the runs the program prints the ratio (target: at most 2 ×).

#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "PlinthBenchReporter.h"
#include "QBTAppExporter.h"
#include "QBTElementTypes.h"
#include "QBTImageClip.h"
#include "VivuImageSourceNode.h"
#include "VivuTiledPatch.h"
#include "ZWKMPixelBuffer.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <cstdio>

namespace {

constexpr double kWidth = 4000;
constexpr double kHeight = 3000;

KMPixelBufferRef benchPicture()
{
    return KMPatternCreateCheckerboardWithTileSizeAndColors(50, KMSizeMake(kWidth, kHeight),
                                                            KMRGBAMake(0.9, 0.2, 0.1, 1), KMRGBAMake(0.1, 0.3, 0.8, 1));
}

bool writeAndRemove(QBTAppExporter& exporter, KMPixelBufferRef picture)
{
    QString path;
    const bool written = exporter.writePixelBuffer(picture, false, &path, nullptr);
    if (written)
        QFile::remove(path);
    return written;
}

void BM_blurred_export_4000x3000(benchmark::State& state)
{
    QBTElementsRegisterTypes();
    auto screen = std::make_shared<VivuTiledPatch>();
    screen->setCanvasSize(QSizeF(1080, 1920));
    auto clip = VivuLayer::create<QBTImageClip>(QStringLiteral("photo"));
    screen->addLayer(clip);
    KMPixelBufferRef picture = benchPicture();
    clip->imageSourceNode()->setKMPixelBuffer(picture);
    KMPixelBufferRelease(picture);
    clip->setImageFilterType(1);
    clip->setBlurSize(2);
    clip->applySuggestedLayoutSize(QSizeF(kWidth, kHeight), QBTMobileScreenFormat(11));
    clip->applyLayoutFrame(QRectF(0, 0, kWidth, kHeight));
    QBTAppExporter exporter;
    for (auto _ : state) {
        const std::shared_ptr<ZWKMPixelBuffer> exported = clip->createExportPixelBuffer();
        if (!exported || exported->size() != QSizeF(kWidth, kHeight) || !writeAndRemove(exporter, exported->kmPixelBuffer()))
            state.SkipWithError("export failed");
    }
}

void BM_plain_png_4000x3000(benchmark::State& state)
{
    const auto picture = ZWKMPixelBuffer::createWithKMPixelBuffer(benchPicture(), false);
    QBTAppExporter exporter;
    for (auto _ : state) {
        if (!writeAndRemove(exporter, picture->kmPixelBuffer()))
            state.SkipWithError("write failed");
    }
}

void printRatio(const PlinthBenchReporter& reporter)
{
    const double base = reporter.realTime("BM_plain_png_4000x3000");
    if (!reporter.contains("BM_blurred_export_4000x3000") || base <= 0)
        return;
    std::printf("\n  blurred export picture / plain PNG write: %.2f x (real time; target 2 x)\n",
                reporter.realTime("BM_blurred_export_4000x3000") / base);
}

} // namespace

BENCHMARK(BM_blurred_export_4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_plain_png_4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return PlinthBenchMain(argc, argv, printRatio);
}
