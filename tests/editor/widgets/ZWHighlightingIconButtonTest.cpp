#include "WidgetKitTestSupport.h"
#include "ZWHighlightingIconButton.h"
#include "ZWWidgetDrawing.h"

#include <gtest/gtest.h>

using namespace WidgetKitTest;

namespace {

const QColor kHighlight = ZWRGBColor(0.05, 0.35, 0.97);
const QColor kPressed = ZWRGBColor(0.3, 0.43, 0.9, 0.95);
// The highlight shadow: one point down, no blur.
const QColor kShadow = ZWRGBColor(0.82, 0.9, 1.0, 0.3);

// A square picture, red where opaque: all of it, or only its left half.
QImage redSquare(bool leftHalfOnly = false)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < (leftHalfOnly ? 5 : 10); ++x)
            image.setPixel(x, y, qRgba(255, 0, 0, 255));
    return image;
}

// A button 60 × 40 over white; its icon is 27 × 27 at x 16.5 … 43.5, y 0 … 27.
struct IconButtonFixture {
    IconButtonFixture(const QImage& image, const QString& title)
        : button(new ZWHighlightingIconButton), host(button, QSize(60, 40), QSize(60, 40), Qt::white)
    {
        button->setImage(image);
        button->setText(title);
        // A heavy font fills whole pixels with the title colour.
        QFont font = ZWSystemFontOfSize(12, QFont::Black);
        button->setFont(font);
    }
    ZWHighlightingIconButton* button;
    HostWindow host;
};

// The title pixel with the most ink (the smallest sum of components) in the strip below y = 28.
uint32_t inkiestTitlePixel(const QImage& grab)
{
    const double ratio = pixelRatio();
    uint32_t inkiest = 0xffffffff;
    int best = 3 * 256;
    for (int y = int(28 * ratio); y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x) {
            const uint32_t argb = reinterpret_cast<const uint32_t*>(grab.constScanLine(y))[x];
            if (qRed(argb) + qGreen(argb) + qBlue(argb) < best) {
                best = qRed(argb) + qGreen(argb) + qBlue(argb);
                inkiest = argb;
            }
        }
    return inkiest;
}

} // namespace

TEST(ZWHighlightingIconButtonTest, IconFillsTheHeightAboveTheTitleStripCentredAndTheTitleStaysInTheStrip)
{
    auto* button = new ZWHighlightingIconButton;
    button->setImage(redSquare());
    button->setText(QStringLiteral("Go"));
    HostWindow host(button, QSize(60, 40), QSize(60, 40), Qt::white);
    const QImage grab = grabShown(button);
    const double ratio = pixelRatio();
    const QRect red = pixelsWhere(grab, [](uint32_t argb) { return qRed(argb) > 200 && qGreen(argb) < 128; });
    EXPECT_NEAR(red.left() / ratio, 16.5, 1.0);
    EXPECT_NEAR((red.right() + 1) / ratio, 43.5, 1.0);
    EXPECT_EQ(red.top(), 0);
    EXPECT_NEAR((red.bottom() + 1) / ratio, 27, 1.0);
    expectSamples(grab, {{"icon", {30, 13}, over({Qt::red})}, {"beside the icon", {8, 13}, over({Qt::white})}});

    // The title: black ink in the strip from y = 28, centred across the button.
    const QRect ink = pixelsWhere(grab, [](uint32_t argb) { return qRed(argb) + qGreen(argb) + qBlue(argb) < 200; });
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.top() / ratio, 28);
    EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0 / ratio, 30, 1.5);
}

TEST(ZWHighlightingIconButtonTest, TitleColourFollowsPressHighlightAndEnabledState)
{
    // Over white, the inkiest title pixel is the title's colour itself (the white press shadow and the
    // light highlight shadow lie one point under strokes that cover the pixel).
    const struct {
        const char* what;
        bool highlighted, enabled, pressed;
        uint32_t colour;
    } rows[] = {
        {"plain", false, true, false, over({Qt::black})},
        {"highlighted", true, true, false, over({kHighlight})},
        {"pressed", false, true, true, over({Qt::white, kPressed})},
        {"pressed while highlighted", true, true, true, over({Qt::white, kPressed})},
        {"disabled", false, false, false, over({Qt::white, ZWGreyColor(0.0, 0.5)})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        IconButtonFixture f(redSquare(), QStringLiteral("II"));
        f.button->setContentHighlighted(row.highlighted);
        f.button->setEnabled(row.enabled);
        if (row.pressed)
            press(f.button, QPointF(30, 10));
        const uint32_t inkiest = inkiestTitlePixel(grabShown(f.button));
        EXPECT_TRUE(nearARGB(inkiest, row.colour)) << describeARGB(inkiest).toStdString() << " expected "
                                                   << describeARGB(row.colour).toStdString();
        if (row.pressed)
            release(f.button, QPointF(30, 10));
    }
}

TEST(ZWHighlightingIconButtonTest, HighlightTintsOnlyOpaquePixelsAndDisabledIconsAreFaint)
{
    // The picture's left half is opaque red, its right half transparent: icon x 16.5 … 30 is opaque.
    // Highlighted, the icon casts the light shadow one point down: inside the icon it lies under the
    // icon's own pixels, so it shows only where the icon is faint (disabled: 0.45, shadow too).
    const QColor white = Qt::white;
    const QColor faintShadow = ZWRGBColor(0.82, 0.9, 1.0, 0.3 * 0.45);
    const QColor faintHighlight = ZWRGBColor(0.05, 0.35, 0.97, 0.45);
    const struct {
        const char* what;
        bool highlighted, enabled;
        uint32_t opaquePart;
    } rows[] = {
        {"plain", false, true, over({Qt::red})},
        {"highlighted", true, true, over({kHighlight})},
        {"disabled", false, false, over({white, ZWRGBColor(1, 0, 0, 0.45)})},
        {"disabled, highlighted", true, false, over({white, faintShadow, faintHighlight})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        IconButtonFixture f(redSquare(true), QString());
        f.button->setContentHighlighted(row.highlighted);
        f.button->setEnabled(row.enabled);
        expectSamples(grabShown(f.button), {{"opaque half", {23, 13}, row.opaquePart},
                                            {"transparent half", {37, 13}, over({white})}});
    }
    IconButtonFixture f(redSquare(true), QString());
    f.button->setContentHighlighted(true);
    expectSamples(grabShown(f.button), {{"the shadow under the icon", {23, 27.5}, over({white, kShadow})}});
}

TEST(ZWHighlightingIconButtonTest, TintedIconIsMadeOnceAndRemadeForANewPicture)
{
    IconButtonFixture f(redSquare(), QStringLiteral("Go"));
    grabShown(f.button);
    EXPECT_TRUE(f.button->tintedIcon().isNull()) << "made only for a highlighted drawing";
    f.button->setContentHighlighted(true);
    grabShown(f.button);
    const QImage tinted = f.button->tintedIcon();
    ASSERT_FALSE(tinted.isNull());
    EXPECT_EQ(tinted.pixel(5, 5), over({kHighlight}));
    f.button->setContentHighlighted(false);
    grabShown(f.button);
    f.button->setContentHighlighted(true);
    grabShown(f.button);
    EXPECT_EQ(f.button->tintedIcon().cacheKey(), tinted.cacheKey());

    // A new picture: highlighted drawings show it, tinted, not the old one.
    f.button->setImage(redSquare(true));
    EXPECT_TRUE(f.button->tintedIcon().isNull());
    expectSamples(grabShown(f.button), {{"transparent half of the new picture", {37, 13}, over({Qt::white})}});
    EXPECT_NE(f.button->tintedIcon().cacheKey(), tinted.cacheKey());
}
