/*
 * Tests the canvas help popup controller. It checks the window's fixed settings, and that setting
 * info text resizes the window's height while keeping its origin and width. It also grabs the
 * shown bubble to see light text on a dark ground, and checks that clearing the text empties the
 * field.
 */
#include "EditorTestSupport.h"
#include "QBTCanvasHelpPopupWindowController.h"
#include "ZWPopUpWindow.h"

#include <QLabel>
#include <gtest/gtest.h>

TEST(QBTCanvasHelpPopupWindowControllerTest, InfoTextSetsTheTextAndTheHeight)
{
    QBTCanvasHelpPopupWindowController controller;
    ZWPopUpWindow* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isResizable());
    EXPECT_EQ(window->popUpControlTint(), 2);
    EXPECT_TRUE(window->acceptsMouseMovedEvents());
    window->setGeometry(40, 50, 260, 90);

    // From height 90, the expected heights equal 40 plus the given number: 30 gives 70 here and 10
    // gives 50 below. Origin and width stay the same.
    controller.setInfoText(QStringLiteral("Drag to draw the new element's frame"), 30.0);
    EXPECT_EQ(window->geometry(), QRect(40, 50, 260, 70));
    QLabel* field = controller.infoField1();
    EXPECT_EQ(field->text(), QStringLiteral("Drag to draw the new element's frame"));
    EXPECT_DOUBLE_EQ(field->font().letterSpacing(), 0.5);
    const QColor white91 = QColor::fromRgbF(1, 1, 1, 0.91f);
    EXPECT_EQ(field->palette().color(QPalette::WindowText), white91);

    // The text shows: light pixels on the dark bubble.
    window->show();
    EditorSettle();
    const QImage grab = EditorGrab(window);
    int light = 0;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x) {
            const uint32_t pixel = EditorGrabPixel(grab, QPoint(x, y));
            // Counts fairly opaque pixels with a strong red channel as text pixels; more than ten
            // of them shows the label painted.
            light += qAlpha(pixel) > 100 && qRed(pixel) > 180;
        }
    EXPECT_GT(light, 10);
    // Away from the text the bubble is dark.
    const uint32_t corner = EditorGrabPixel(grab, (QPointF(10, 60) * EditorExpectedPixelRatio()).toPoint());
    EXPECT_LT(qRed(corner), 60) << describeARGB(corner).toStdString();
    EXPECT_GT(qAlpha(corner), 150) << describeARGB(corner).toStdString();

    // Passing no text clears the label and still applies the height.
    controller.setInfoText(std::nullopt, 10.0);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(window->geometry(), QRect(40, 50, 260, 50));
}
