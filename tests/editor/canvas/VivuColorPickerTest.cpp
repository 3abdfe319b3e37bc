#include "EditorTestSupport.h"
#include "VivuColorPicker.h"
#include "VivuColorPickerDelegate.h"
#include "ZWColorWell.h"

#include <QColorDialog>
#include <gtest/gtest.h>

namespace {

struct RecordingPickerDelegate : VivuColorPickerDelegate {
    QList<VivuColorPicker*> calls;
    void colorsDidChangeInPicker(VivuColorPicker* picker) override { calls.append(picker); }
};

// A 40 × 40 picker shown in a window, with a recording delegate. The wells, y-up: background
// (10.5, 4.5, 27, 27), foreground (1.5, 11.5, 29, 29); in the widget (y down) the foreground well spans
// y −0.5 … 28.5 and the background well y 8.5 … 35.5.
struct PickerFixture {
    PickerFixture() : picker(new VivuColorPicker(QRectF(0, 0, 40, 40))), window(picker, QSize(40, 40), QSize(60, 60))
    {
        ZWColorWell::sharedColorPanel()->hide();
        ZWColorWell::setColorPanelTarget(nullptr, nullptr);
        picker->setDelegate(&delegate);
        EditorSettle();
    }
    ~PickerFixture() { ZWColorWell::sharedColorPanel()->hide(); }
    uint32_t pixel(const QPointF& point) const
    {
        const double ratio = EditorExpectedPixelRatio();
        return EditorGrabPixel(EditorGrab(picker), (point * ratio).toPoint());
    }
    RecordingPickerDelegate delegate;
    VivuColorPicker* picker;
    EditorTestWindow window;
};

const QPointF kForegroundCentre(16, 14);
const QPointF kBackgroundOnly(35, 33);

} // namespace

TEST(VivuColorPickerTest, WellsComeFromTheFirstBounds)
{
    PickerFixture f;
    EXPECT_EQ(f.picker->backgroundWellRect(), QRectF(10.5, 4.5, 27, 27));
    EXPECT_EQ(f.picker->foregroundWellRect(), QRectF(1.5, 11.5, 29, 29));
    f.picker->resize(80, 80);
    EXPECT_EQ(f.picker->foregroundWellRect(), QRectF(1.5, 11.5, 29, 29)) << "the wells never move";

    VivuColorPicker wide(QRectF(5, 5, 60, 40));
    EXPECT_EQ(wide.backgroundWellRect(), QRectF(10.5, 4.5, 47, 47)) << "square, of the inset width";
}

TEST(VivuColorPickerTest, ShowsBlackOverWhiteWithOutlines)
{
    PickerFixture f;
    EXPECT_EQ(f.picker->foregroundColor(), QColor(Qt::black));
    EXPECT_EQ(f.picker->backgroundColor(), QColor(Qt::white));
    EXPECT_TRUE(nearARGB(f.pixel(kForegroundCentre), 0xff000000)) << describeARGB(f.pixel(kForegroundCentre)).toStdString();
    EXPECT_TRUE(nearARGB(f.pixel(kBackgroundOnly), 0xffffffff)) << describeARGB(f.pixel(kBackgroundOnly)).toStdString();
    // The background well's right edge at x 37.5 is stroked in black: the pixel across it is darker
    // than the white inside, and something is drawn there.
    const uint32_t edge = f.pixel(QPointF(37.2, 25));
    EXPECT_LT(qRed(edge), 200) << describeARGB(edge).toStdString();
    EXPECT_GT(qAlpha(edge), 120) << describeARGB(edge).toStdString();
    // Nothing is painted beyond the wells' reach at the top right: the window's background shows.
    const uint32_t ground = qPremultiply(f.picker->palette().color(QPalette::Window).rgba());
    EXPECT_TRUE(nearARGB(f.pixel(QPointF(39.2, 0.8)), ground)) << describeARGB(f.pixel(QPointF(39.2, 0.8))).toStdString();
    // The swap arrow (white) runs along y-up 2.5 (widget y 37.5) from x 4 to 8.5.
    const uint32_t arrow = f.pixel(QPointF(6, 37.2));
    EXPECT_GT(qAlpha(arrow), 100) << describeARGB(arrow).toStdString();
    EXPECT_GT(qRed(arrow), 100) << describeARGB(arrow).toStdString();
}

TEST(VivuColorPickerTest, ClickBelowTheForegroundWellSwapsOnce)
{
    PickerFixture f;
    EditorInput::click(f.picker, QPointF(0, 39)); // bottom left corner
    EXPECT_EQ(f.picker->foregroundColor(), QColor(Qt::white));
    EXPECT_EQ(f.picker->backgroundColor(), QColor(Qt::black));
    EXPECT_EQ(f.delegate.calls, QList<VivuColorPicker*>{f.picker});
    EditorSettle();
    EXPECT_TRUE(nearARGB(f.pixel(kForegroundCentre), 0xffffffff)) << describeARGB(f.pixel(kForegroundCentre)).toStdString();
    EXPECT_TRUE(nearARGB(f.pixel(kBackgroundOnly), 0xff000000)) << describeARGB(f.pixel(kBackgroundOnly)).toStdString();

    EditorInput::click(f.picker, QPointF(39, 0)); // top right corner, outside both wells
    EXPECT_EQ(f.picker->foregroundColor(), QColor(Qt::white));
    EXPECT_EQ(f.delegate.calls.size(), 1);
    EXPECT_FALSE(ZWColorWell::sharedColorPanel()->isVisible());
}

TEST(VivuColorPickerTest, ClickInAWellOpensThePanelForThatWell)
{
    PickerFixture f;
    f.picker->setForegroundColor(Qt::yellow);
    f.picker->setBackgroundColor(Qt::cyan);
    QColorDialog* panel = ZWColorWell::sharedColorPanel();

    EditorInput::click(f.picker, QPointF(20, 20)); // in the overlap: the foreground well
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->currentColor(), QColor(Qt::yellow));
    EXPECT_TRUE(f.delegate.calls.isEmpty()) << "opening the panel changes nothing";
    panel->setCurrentColor(Qt::red);
    EXPECT_EQ(f.picker->foregroundColor(), QColor(Qt::red));
    EXPECT_EQ(f.picker->backgroundColor(), QColor(Qt::cyan));
    EXPECT_EQ(f.delegate.calls.size(), 1);
    EditorSettle();
    EXPECT_TRUE(nearARGB(f.pixel(kForegroundCentre), 0xffff0000)) << describeARGB(f.pixel(kForegroundCentre)).toStdString();

    EditorInput::click(f.picker, kBackgroundOnly);
    EXPECT_EQ(panel->currentColor(), QColor(Qt::cyan));
    panel->setCurrentColor(Qt::green);
    EXPECT_EQ(f.picker->backgroundColor(), QColor(Qt::green));
    EXPECT_EQ(f.picker->foregroundColor(), QColor(Qt::red));
    EXPECT_EQ(f.delegate.calls.size(), 2);

    // A colour well taking the panel ends the picker's turn.
    ZWColorWell well;
    well.activate();
    panel->setCurrentColor(Qt::magenta);
    EXPECT_EQ(f.picker->backgroundColor(), QColor(Qt::green));
    EXPECT_EQ(f.delegate.calls.size(), 2);
}

TEST(VivuColorPickerTest, InvalidColoursAreIgnored)
{
    PickerFixture f;
    f.picker->setForegroundColor(QColor());
    f.picker->setBackgroundColor(QColor());
    EXPECT_EQ(f.picker->foregroundColor(), QColor(Qt::black));
    EXPECT_EQ(f.picker->backgroundColor(), QColor(Qt::white));
}
