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
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTImageClip.h"
#include "QBTImageClipExport.h"
#include "VivuImageSourceNode.h"
#include "VivuTiledPatch.h"
#include "ZWKMPixelBuffer.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kWidth = 4000;
constexpr double kHeight = 3000;

// A picture with the statistics of a photograph: smooth colour gradients with grain (a fixed pseudo-random
// sequence, so every run writes the same bytes). A flat pattern would make the baseline's PNG encoding
// nearly free and measure the encoder's entropy coding instead of the export.
KMPixelBufferRef benchPicture()
{
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, uint32_t(kWidth), uint32_t(kHeight), kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0;
    auto* rows = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < uint32_t(kHeight); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(rows + y * rowBytes);
        for (uint32_t x = 0; x < uint32_t(kWidth); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28) - 8;
            const auto channel = [grain](double value) { return uint32_t(std::clamp(int(value) + grain, 0, 255)); };
            const uint32_t r = channel(255.0 * x / kWidth);
            const uint32_t g = channel(255.0 * y / kHeight);
            const uint32_t b = channel(128.0 + 100.0 * std::sin((x + y) / 300.0));
            row[x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    KMPixelBufferUnlockPixels(buffer);
    return buffer;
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
    QBTExportRegisterWriters();
    QBTAppExporter exporter;
    const auto writer = QBTExportWriterFor<QBTImageClipExport>(*clip, &exporter);
    if (!writer)
        state.SkipWithError("no writer");
    for (auto _ : state) {
        const std::shared_ptr<ZWKMPixelBuffer> exported = writer ? writer->createExportPixelBuffer() : nullptr;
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
