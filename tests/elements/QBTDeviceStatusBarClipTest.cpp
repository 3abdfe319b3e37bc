#include "ChromeTestStage.h"
#include "PixelTestSupport.h"
#include "PlinthResourceDir.h"
#include "QBTDeviceStatusBarClip.h"
#include "VivuBitmapLayer.h"
#include "VivuImageSourceNode.h"
#include "ZWKMPixelBuffer.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

QImage resourcePicture(const QString& name)
{
    return QImage(QStringLiteral(PLINTH_RESOURCE_DIR "/chrome/") + name + QStringLiteral(".png"));
}

KMPixelBufferRef shownBuffer(const QBTDeviceStatusBarClip& bar)
{
    const auto layer = bar._contentLayer();
    return layer ? layer->imageSourceNode()->kmPixelBuffer() : nullptr;
}

} // namespace

// Each format shows its picture, read from the resources, and is as high as the picture says; the
// heights are worked out from the picture files themselves.
TEST(DeviceStatusBar, FormatsShowTheirPictureAtItsHeight)
{
    ChromeStage stage(QSizeF(1080, 1920));
    auto bar = stage.add<QBTDeviceStatusBarClip>(QStringLiteral("status bar"));
    struct Case {
        QBTMobileScreenFormat format;
        bool whiteText;
        const char* picture; // none: no bar
        bool scaled;
    };
    const QList<Case> cases = {
        {23, false, nullptr, false},
        {24, false, "ios_statusbar_1125px", false},
        {24, true, "ios_statusbar_inverted_1125px", false},
        {18, false, "ios_statusbar_750px", false},
        {6, false, "ios_statusbar_640px", false},
        {15, true, "ios_statusbar_ipad_inverted_2048px", true},
        {0x1000, false, "applewatch_statusbar_312px", false},
        {0x1000, true, "applewatch_statusbar_312px", false},
        {0x2000, false, nullptr, false},
        {0x2001, true, nullptr, false},
        {12, false, "android_statusbar_720px", true},
        {12, true, "android_statusbar_720px", true},
        {1, false, "android_statusbar_1280px", true},
        {13, false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << (c.whiteText ? " white" : " dark"));
        stage.root->whiteText = c.whiteText;
        bar->setCurrentScreenFormat(c.format);
        EXPECT_EQ(bar->currentScreenFormat(), c.format);
        bool scaled = true;
        const auto picture = bar->_statusBarPixbufForFormat(c.format, &scaled);
        EXPECT_EQ(scaled, c.scaled);
        EXPECT_EQ(bar->scaleBarToWidth(), c.scaled);
        if (!c.picture) {
            EXPECT_FALSE(picture);
            EXPECT_EQ(bar->heightInPixels(), 0);
            EXPECT_EQ(shownBuffer(*bar), nullptr);
            continue;
        }
        const QImage file = resourcePicture(QString::fromLatin1(c.picture));
        ASSERT_FALSE(file.isNull());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size(), QSizeF(file.size()));
        EXPECT_EQ(shownBuffer(*bar), picture->kmPixelBuffer());
        const double width = QBTMobileScreenFormatResolutionInPixels(c.format).width();
        const double expected = c.scaled ? std::round(file.height() * width / file.width()) : file.height();
        EXPECT_EQ(bar->heightInPixels(), expected);
        EXPECT_EQ(bar->heightInPixelsForFormat(c.format), expected);
    }
    // On format 12 (1080 wide) the 720-wide Android picture gives round(48 × 1080 / 720).
    bar->setCurrentScreenFormat(12);
    EXPECT_EQ(bar->heightInPixels(), 72);
}

// White text reaches iOS formats only, and only once the format is applied again; applying format 13
// after 2 leaves no scaling and no height.
TEST(DeviceStatusBar, WhiteTextAndFormatChangesTakeEffectWhenApplied)
{
    ChromeStage stage(QSizeF(750, 1334));
    auto bar = stage.add<QBTDeviceStatusBarClip>(QStringLiteral("status bar"));
    bar->setCurrentScreenFormat(18);
    const KMPixelBufferRef dark = shownBuffer(*bar);
    stage.root->whiteText = true;
    EXPECT_EQ(shownBuffer(*bar), dark);
    bar->setCurrentScreenFormat(18);
    EXPECT_EQ(shownBuffer(*bar), QBTDeviceStatusBarClip::statusBarPixbufNamed(QStringLiteral("ios_statusbar_inverted_750px"))->kmPixelBuffer());
    bar->setCurrentScreenFormat(2);
    EXPECT_EQ(shownBuffer(*bar), QBTDeviceStatusBarClip::statusBarPixbufNamed(QStringLiteral("android_statusbar_720px"))->kmPixelBuffer());

    bar->setCurrentScreenFormat(2);
    EXPECT_TRUE(bar->scaleBarToWidth());
    bar->setCurrentScreenFormat(13);
    EXPECT_FALSE(bar->scaleBarToWidth());
    EXPECT_EQ(bar->heightInPixels(), 0);
    bar->applyLayoutFrame(QRectF(0, 0, 1080, 0));
    EXPECT_TRUE(bar->_contentLayer()->isHidden());
}

// A chrome element given an owner before any format draws for format 6; the plain chrome answers no
// height; nothing of the chrome is archived, and the picture is never written into the document.
TEST(DeviceStatusBar, NewlyOwnedChromeAppliesFormatSixAndArchivesNoPicture)
{
    ChromeStage stage(QSizeF(640, 1136));
    auto bar = stage.add<QBTDeviceStatusBarClip>(QStringLiteral("status bar"));
    EXPECT_EQ(bar->currentScreenFormat(), 6u);
    EXPECT_EQ(bar->heightInPixels(), 40);
    EXPECT_EQ(bar->displayableTypeString(), QString());
    ASSERT_TRUE(bar->_contentLayer());
    EXPECT_TRUE(bar->_contentLayer()->imageSourceNode()->imageIsDynamicallyUpdatedInProject());

    auto plain = stage.add<QBTDeviceChromeClip>(QStringLiteral("chrome"));
    EXPECT_EQ(plain->currentScreenFormat(), 6u);
    EXPECT_EQ(plain->heightInPixels(), 0);
    EXPECT_EQ(plain->heightInPixelsForFormat(24), 0);
}

// Every status bar shares the pictures, read once per process; applying the format a bar already shows
// gives its layer nothing new.
TEST(DeviceStatusBar, PicturesAreReadOnceAndShared)
{
    ChromeStage stage(QSizeF(1334, 750));
    auto first = stage.add<QBTDeviceStatusBarClip>(QStringLiteral("first"));
    auto second = stage.add<QBTDeviceStatusBarClip>(QStringLiteral("second"));
    const int before = QBTDeviceStatusBarClip::statusBarPictureReadCount();
    first->setCurrentScreenFormat(17);
    const int afterFirst = QBTDeviceStatusBarClip::statusBarPictureReadCount();
    EXPECT_LE(afterFirst - before, 1);
    second->setCurrentScreenFormat(17);
    first->setCurrentScreenFormat(17);
    EXPECT_EQ(QBTDeviceStatusBarClip::statusBarPictureReadCount(), afterFirst);
    EXPECT_EQ(shownBuffer(*first), shownBuffer(*second));

    // Re-applying the format keeps the layer's remembered tiles valid: the next render equals one from
    // nothing.
    first->applyLayoutFrame(QRectF(0, 0, 1334, 40));
    expectRememberedTilesShowEdits(*stage.screen->patch, QRectF(0, 0, 1334, 40),
                                   {{"same format again", [&] { first->setCurrentScreenFormat(17); }}});
}

// Laid out on format 18, the bar shows its picture from the screen's top-left corner: the rendered
// pixels are the picture file's.
TEST(DeviceStatusBar, RenderedBarShowsThePictureAtTheTop)
{
    ChromeStage stage(QSizeF(750, 1334));
    stage.screen->patch->setCanvasSize(QSizeF(750, 1334));
    auto bar = stage.add<QBTDeviceStatusBarClip>(QStringLiteral("status bar"));
    bar->applySuggestedLayoutSize(QSizeF(10, 10), 18);
    EXPECT_EQ(bar->sizeAfterLayout(), QSizeF(750, 40));
    bar->applyLayoutFrame(QRectF(0, 0, 750, 40));
    const auto picture = renderRegion(*stage.screen->patch, QRectF(0, 0, 750, 60));
    ASSERT_TRUE(picture);
    const QImage file = resourcePicture(QStringLiteral("ios_statusbar_750px")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int compared = 0;
    for (int y = 0; y < 40; y += 3) {
        for (int x = 0; x < 750; x += 7) {
            const uint32_t expected = file.pixel(x, y);
            if (!nearARGB(pixelAt(*picture, x, y), expected, 3))
                ADD_FAILURE() << "at " << x << "," << y << ": " << describeARGB(pixelAt(*picture, x, y)).toStdString()
                              << " instead of " << describeARGB(expected).toStdString();
            compared += qAlpha(expected) > 0;
        }
    }
    EXPECT_GT(compared, 20); // the samples met the glyphs, not only the clear bar
    EXPECT_EQ(pixelAt(*picture, 300, 50), 0u); // nothing below the bar
}
