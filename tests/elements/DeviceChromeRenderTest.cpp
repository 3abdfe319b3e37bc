#include "ChromeTestStage.h"
#include "PixelTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTDeviceStatusBarClip.h"
#include "QBTNavBarClip.h"
#include "QBTSequenceNavClip.h"
#include "ZWKMPixelBuffer.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Compares a rendered region with the reference picture "elements/chrome/<name>.png": every channel
// within 24 of the reference, but for at most one pixel in 200 (glyph edges). PLINTH_UPDATE_GOLDEN=1
// writes the reference.
void expectMatchesReference(const ZWKMPixelBuffer& picture, const QSize& size, const QString& name)
{
    QImage actual(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            actual.setPixel(x, y, pixelAt(picture, x, y));
    }
    const QString path = PlinthGoldenPath(QStringLiteral("elements/chrome/") + name + QStringLiteral(".png"));
    if (qEnvironmentVariable("PLINTH_UPDATE_GOLDEN") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(actual.save(path, "PNG"));
        return;
    }
    const QImage reference = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(reference.size(), size) << path.toStdString();
    int off = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            off += !nearARGB(actual.pixel(x, y), reference.pixel(x, y), 24);
    }
    EXPECT_LE(off, size.width() * size.height() / 200) << name.toStdString();
}

} // namespace

// The status bar, the navigation bar with its arrow and title, and a row of dots, drawn with the
// project's fonts, look as their reference pictures.
TEST(DeviceChromeRender, ChromeMatchesItsReferencePictures)
{
    PlinthTestUseProjectFonts();
    ChromeRegistry registry;
    registry.leftArrow = std::make_shared<ArrowTemplate>();

    {
        ChromeStage stage(QSizeF(750, 1334));
        auto bar = stage.add<QBTDeviceStatusBarClip>(QStringLiteral("status bar"));
        bar->applySuggestedLayoutSize(QSizeF(), 18);
        bar->applyLayoutFrame(QRectF(QPointF(0, 0), bar->sizeAfterLayout()));
        const auto picture = renderRegion(*stage.screen->patch, QRectF(0, 0, 750, 40));
        ASSERT_TRUE(picture);
        expectMatchesReference(*picture, QSize(750, 40), QStringLiteral("status-bar-18"));
    }
    {
        ChromeStage stage(QSizeF(750, 1334));
        stage.screen->title = true;
        stage.screen->allowsBack = true;
        stage.screen->linking = {{QStringLiteral("List"), false}};
        auto bar = stage.add<QBTNavBarClip>(QStringLiteral("nav bar"));
        bar->applySuggestedLayoutSize(QSizeF(), 18);
        bar->applyLayoutFrame(QRectF(QPointF(0, 0), bar->sizeAfterLayout()));
        const int height = int(bar->heightInPixels());
        const auto picture = renderRegion(*stage.screen->patch, QRectF(0, 0, 750, height));
        ASSERT_TRUE(picture);
        expectMatchesReference(*picture, QSize(750, height), QStringLiteral("nav-bar-18"));
        // Independent of the reference: the bar's corner is the primary colour, its arrow the highlight.
        EXPECT_TRUE(nearARGB(pixelAt(*picture, 740, 2), 0xff0000ff, 2)) << describeARGB(pixelAt(*picture, 740, 2)).toStdString();
    }
    {
        ChromeStage stage(QSizeF(640, 1136));
        stage.container->pages = 4;
        auto markers = stage.add<QBTSequenceNavClip>(QStringLiteral("page markers"));
        markers->setCurrentStorypoint(2);
        markers->applyLayoutFrame(QRectF(0, 1000, 640, 28));
        const auto picture = renderRegion(*stage.screen->patch, QRectF(0, 1000, 640, 28));
        ASSERT_TRUE(picture);
        expectMatchesReference(*picture, QSize(640, 28), QStringLiteral("page-dots"));
        // The highlighted third dot is darker than the second.
        EXPECT_GT(qAlpha(pixelAt(*picture, 336, 14)), qAlpha(pixelAt(*picture, 304, 14)) + 40);
    }
}
