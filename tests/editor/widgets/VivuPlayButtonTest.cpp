/*
 * Checks how VivuPlayButton draws its background picture and the image it is given, reading the
 * expected background pixels straight from the application's resource pictures. Each row puts the
 * button in one state (off, checked, or held pressed) and samples points on the picture and on the
 * background around it. The checked and pressed rows expect the darker background, and the off row
 * expects the plain one.
 */
#include "VivuPlayButton.h"
#include "PlinthResourceDir.h"
#include "WidgetKitTestSupport.h"
#include "ZWWidgetDrawing.h"

#include <gtest/gtest.h>

using namespace WidgetKitTest;

namespace {

// The application's picture file itself, read straight from the resources.
QImage resourcePicture(const char* name)
{
    // The file name is built from the resource directory macro. The image is converted to the
    // premultiplied ARGB format that grabShown answers, so its pixels can be compared with grabbed
    // ones.
    return QImage(QStringLiteral(PLINTH_RESOURCE_DIR "/images/") + QLatin1String(name) + QStringLiteral(".png"))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

TEST(VivuPlayButtonTest, PictureIsScaledLikeTheBackgroundAndInsetByHalfTheDifference)
{
    // 30 high over a 60-high background: scale 0.5; a 20 × 20 picture gets the margin
    // round(0.5 × 0.5 × (60 − 20)) = 10 and the rectangle (10, 10, 10, 10). The background's point
    // (5, 5) shows its picture's pixel (10, 10), in the flat part of both backgrounds.
    const QImage plain = resourcePicture("ui_playbutton_bg");
    // Both backgrounds must be 60 high, because the scale of 0.5 and the picture's rectangle
    // traced above are derived from that height.
    const QImage darker = resourcePicture("ui_playbutton_bg_darker");
    ASSERT_EQ(plain.height(), 60);
    ASSERT_EQ(darker.height(), 60);
    // A single opaque colour, so any sample that falls inside the picture reads the same value
    // whatever the scaling.
    QImage picture(20, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(20, 160, 60));

    const struct {
        const char* what;
        bool checked, pressed;
        const QImage& background;
    } rows[] = {{"off", false, false, plain}, {"checked", true, false, darker}, {"pressed", false, true, darker}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto* button = new VivuPlayButton;
        button->setCheckable(true);
        button->setChecked(row.checked);
        button->setImage(picture);
        HostWindow host(button, QSize(30, 30), QSize(30, 30), Qt::white);
        // (25, 25) lies on the background, past the picture's rectangle, which spans 10 to 20 on
        // each axis. The button stays held down while it is grabbed, so the row shows the pressed
        // drawing.
        if (row.pressed)
            press(button, QPointF(25, 25));
        // At scale 0.5, the button's point (5, 5) shows the 60-high background's pixel (10, 10).
        // The points 22 to the right and below are beyond the picture and are expected to show the
        // same flat colour.
        const uint32_t background = row.background.pixel(10, 10);
        expectSamples(grabShown(button), {{"picture", {15, 15}, over({QColor(20, 160, 60)})},
                                          {"picture's top left", {10.25, 10.25}, over({QColor(20, 160, 60)})},
                                          {"background left of the picture", {5, 5}, background},
                                          {"background right of the picture", {22, 15}, background},
                                          {"background below the picture", {15, 22}, background}});
        // Ends the press before the window and button are destroyed at the end of the iteration.
        if (row.pressed)
            release(button, QPointF(25, 25));
    }
}
