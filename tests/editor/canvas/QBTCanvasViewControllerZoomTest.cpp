// The canvas's zoom and pan as a user sets them from the controls under the canvas: factors and labels
// (written out by hand), bad input, what the view shows after centring and actual size, the grid
// switch, and the rebuild of the cursor tracking areas.

#include "CanvasTestHarness.h"
#include "EditorUserActions.h"
#include "QBTCanvasVendrilView.h"
#include "QBTDocument.h"
#include "QBTEditorTypes.h"
#include "QBTFragmentGridDescriptor.h"
#include "QBTGraphicClip.h"
#include "QBTMenuFragment.h"
#include "PixelTestSupport.h"
#include "VivuRenderRequest.h"
#include "VivuTiledPatch.h"
#include "ZWKMPixelBuffer.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuLayer.h"
#include "ZWEvent.h"
#include "ZWPopUpButton.h"
#include "ZWRunLoop.h"
#include "ZWSegmentedControl.h"
#include "ZWSystemInfo.h"
#include "ZWTrackingArea.h"
#include "ZWUndoManager.h"
#include "ZWUserDefaults.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Packed as 0xAARRGGBB. pixelNear compares only the red, green and blue bytes, so the alpha byte
// never decides a match.
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kWhite = 0xffffffff;

// The same colour as kRed in ZWColor form, for filling the colour blocks the tests add to the
// screen.
ZWColor red()
{
    return ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1);
}

// Spins the run loop in 20 ms slices until the reference clock passes the canvas's drawing-blocked
// time, so that the checks that follow run after the block has ended. It returns at once if that
// time is already past.
void waitOutDrawingBlock(QBTCanvasViewController& canvas)
{
    while (ZWReferenceTimeGetCurrent() <= canvas.drawingBlockedUntilT())
        ZWRunLoop::runFor(0.02);
}

// What the canvas view shows now.
QImage shown(QBTCanvasViewController& canvas)
{
    // Draws first, so the grab reflects the zoom, pan and grid just set rather than an earlier
    // frame.
    canvas.vendrilView()->drawNow();
    return canvas.vendrilView()->grab().toImage();
}

::testing::AssertionResult pixelNear(const QImage& image, QPoint p, uint32_t expected, int tolerance = 3)
{
    // A point outside the image fails with a message before pixel() is ever asked for it.
    if (!image.rect().contains(p))
        return ::testing::AssertionFailure() << "(" << p.x() << ", " << p.y() << ") is outside the view";
    const QRgb actual = image.pixel(p);
    // Each of red, green and blue must lie within tolerance of the expected byte. With tolerance
    // 3, an actual red byte 0xfc still matches 0xff, but 0xfb does not.
    for (int shift : {16, 8, 0}) {
        if (std::abs(int((actual >> shift) & 0xff) - int((expected >> shift) & 0xff)) > tolerance)
            return ::testing::AssertionFailure() << "(" << p.x() << ", " << p.y() << ") is " << std::hex << actual;
    }
    return ::testing::AssertionSuccess();
}

// The label the zoom segment shows, and what the pop-up and the field show with it.
struct ZoomDisplay {
    // Label is always set. popUp is the pop-up's current title, or empty when no item is chosen.
    // field is the text field's text.
    QString label;
    QString popUp;
    QString field;
};

ZoomDisplay displayOf(QBTCanvasViewController& canvas)
{
    // A negative index means no pop-up item is chosen. It yields an empty popUp string instead of
    // an itemAt call.
    const int index = canvas.zoomPopup()->currentIndex();
    return {canvas.zoomSegmentedControl()->labelForSegment(0),
            index >= 0 ? canvas.zoomPopup()->menuModel().itemAt(index).title() : QString(), canvas.zoomField()->text()};
}

// A control with one tracking area over its layer's whole view, telling its cursor updates.
class CursorControl : public VivuCanvasEditingOSC {
public:
    // The rectangle of the area built on every rebuild. The last test sets it after the factory
    // has made the control.
    QRectF rect;
    // Counts cursorUpdateWithUserInfo calls, whether or not they carry an event.
    int cursorUpdates = 0;
    // Location of the last update's event, or a null point when the update came without one.
    QPointF lastLocation;
    // Drawing and the mouse overrides do nothing, and both click overrides report the click as not
    // handled.
    void renderOSCInSurface(KMSurfaceRef, VivuCanvasOSCHost&) override {}
    bool interpretClickAtImagePosition(QPointF, const QString&, const ZWEvent*, VivuCanvasOSCHost&) override
    {
        return false;
    }
    bool interpretRightClickAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override { return false; }
    void mouseDraggedAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override {}
    void mouseUpAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override {}
    QVariantList recreateCursorTrackingAreasAndAddToView(ZWOpenGLVendrilView* view, VivuCanvasOSCHost&) override
    {
        // Builds a fresh area on each call, holding the control itself under the "delegate" key of
        // the user info. The area is both added to the view and returned, so the canvas can list
        // it.
        auto area = std::make_shared<ZWTrackingArea>(rect, 0x04 | 0x80, nullptr,
                                                     QVariantMap{{QStringLiteral("delegate"), ZWVariant(sharedFromThis())}});
        view->addTrackingArea(area);
        return {QVariant::fromValue(area)};
    }
    void cursorUpdateWithUserInfo(const QVariantMap&, const ZWEvent* event) override
    {
        ++cursorUpdates;
        lastLocation = event ? event->location() : QPointF();
    }
    // Only valid once a shared_ptr owns the control, as the make_shared in the last test's factory
    // ensures.
    std::shared_ptr<CursorControl> sharedFromThis() { return std::static_pointer_cast<CursorControl>(shared_from_this()); }
};

} // namespace

// The expected factors are sqrt(2) raised to the increment: -1 gives 0.7071 and 6 gives 8. The
// last two cases show the factor held between 1/64 and 64.
TEST(QBTCanvasViewControllerZoom, IncrementsGiveTheirFactorsAndLabels)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    struct Case {
        double increment;
        double factor; // exactly
        const char* label;
        // Whether the label is one of the pop-up's items. If it is, the pop-up shows it and the
        // field stays empty; otherwise the field shows it and the pop-up is empty.
        bool inMenu;
        // Exact cases compare bit for bit, so they list the rounded doubles the canvas yields,
        // such as 2.0000000000000004 for increment 2.
        bool exact;
    };
    const Case cases[] = {
        {0, 1.0, "100%", true, true},
        {2, 2.0000000000000004, "200%", true, true},
        {4, 4.000000000000001, "400%", true, true},
        {6, 8.000000000000004, "800%", false, true},
        {-2, 0.4999999999999999, "50%", true, true},
        {-1, 0.70710678118654752, "71%", false, false},
        {-3, 0.35355339059327376, "35.4%", false, false},
        {-5, 0.17677669529663688, "17.7%", false, false},
        // Held at 64 times, and at 1/64.
        {40, 64.0, "6400%", false, false},
        {-40, 1.0 / 64.0, "1.6%", false, false},
    };
    for (const Case& c : cases) {
        canvas._setZoomIncrementFromNonMouse(c.increment);
        // Inexact cases allow a relative error of 1e-15, which is about 6.4e-14 at factor 64.
        if (c.exact)
            EXPECT_EQ(canvas._currentZoomFactor(), c.factor) << c.increment;
        else
            EXPECT_NEAR(canvas._currentZoomFactor(), c.factor, 1e-15 * c.factor) << c.increment;
        const ZoomDisplay shown = displayOf(canvas);
        EXPECT_EQ(shown.label, QString::fromLatin1(c.label)) << c.increment;
        EXPECT_EQ(shown.popUp, c.inMenu ? QString::fromLatin1(c.label) : QString()) << c.increment;
        EXPECT_EQ(shown.field, c.inMenu ? QString() : QString::fromLatin1(c.label)) << c.increment;
    }
    // The inverse rounds too: factor 2 gives 1.9999999999999998 rather than 2.
    EXPECT_EQ(QBTCanvasViewController::_zoomIncrementFromFactor(2.0), 1.9999999999999998);
    // Factor 1 maps to increment 0, and so, by this check, do 0 and a negative factor, which have
    // no logarithm.
    for (double none : {1.0, 0.0, -3.0})
        EXPECT_EQ(QBTCanvasViewController::_zoomIncrementFromFactor(none), 0.0) << none;
    // The starting factor 0.35 reads 35%.
    canvas._setZoomIncrementFromNonMouse(QBTCanvasViewController::_zoomIncrementFromFactor(0.35));
    EXPECT_EQ(displayOf(canvas).label, QStringLiteral("35%"));
    // Not finite: nothing changes.
    const QPointF pan = canvas.pan();
    // Sets NaN and both infinities in turn. Afterwards the factor must still be the 0.35 set just
    // above, and the pan must be unchanged.
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)})
        canvas._setZoomIncrementFromNonMouse(bad);
    EXPECT_NEAR(canvas._currentZoomFactor(), 0.35, 1e-12);
    EXPECT_EQ(canvas.pan(), pan);
    // An infinite pan is refused in the same way.
    canvas.setPan(QPointF(INFINITY, 0));
    EXPECT_EQ(canvas.pan(), pan);
}

TEST(QBTCanvasViewControllerZoom, TheControlsSetTheZoomAndBadInputChangesNothing)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    // Zooming must leave the undo state as it was. The baseline is taken before any control is
    // used.
    ZWUndoManager* undo = harness.document().undoManager();
    const bool couldUndo = undo->canUndo();

    // 300% is a pop-up item, so once it is chosen the pop-up and the segment label both read 300%.
    ASSERT_TRUE(EditorUser::choosePopUpItem(canvas.zoomPopup(), QStringLiteral("300%")));
    EXPECT_NEAR(canvas._currentZoomFactor(), 3.0, 1e-12);
    EXPECT_EQ(displayOf(canvas).label, QStringLiteral("300%"));
    EXPECT_EQ(displayOf(canvas).popUp, QStringLiteral("300%"));

    // Typed 35 is read as a percentage, giving factor 0.35. It is not a pop-up item, so the field
    // takes the label and the pop-up clears.
    EditorUser::typeText(canvas.zoomField(), QStringLiteral("35"));
    EXPECT_NEAR(canvas._currentZoomFactor(), 0.35, 1e-12);
    EXPECT_EQ(displayOf(canvas).field, QStringLiteral("35%"));
    EXPECT_EQ(displayOf(canvas).popUp, QString());

    const double increment = canvas.zoomIncrement();
    const QPointF pan = canvas.pan();
    // Text, zero, a negative and a number that overflows a double are all refused. The increment
    // and pan stay as they were after 35.
    for (const char* bad : {"abc", "0", "-5", "1e999"}) {
        EditorUser::typeText(canvas.zoomField(), QString::fromLatin1(bad));
        EXPECT_EQ(canvas.zoomIncrement(), increment) << bad;
        EXPECT_EQ(canvas.pan(), pan) << bad;
    }
    // The zoom segment's menu chooses like the pop-up.
    ASSERT_TRUE(canvas.zoomSegmentedControl()->menuForSegment(0));
    // The second action of the segment's menu must give factor 0.5.
    canvas.zoomSegmentedControl()->menuForSegment(0)->actions().at(1)->trigger();
    EXPECT_NEAR(canvas._currentZoomFactor(), 0.5, 1e-12);
    // A menu command: actual size.
    QAction command;
    // A freshly made QAction passed as the sender must give actual size, factor 1 exactly.
    canvas.setZoomFactorAction(&command);
    EXPECT_EQ(canvas._currentZoomFactor(), 1.0);
    EXPECT_EQ(undo->canUndo(), couldUndo) << "zooming registered an undo step";
}

TEST(QBTCanvasViewControllerZoom, CentringAndActualSizeShowTheScreenWhereTheySay)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    QBTMenuFragment& screen = harness.screen();
    // The screen's size in points is its pixel resolution divided by pixels per point. The centre
    // block therefore starts at half of each point dimension less half its 20-point side.
    const QSizeF pixels = QBTMobileScreenFormatResolutionInPixels(screen.screenFormatInEditing());
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(screen.screenFormatInEditing());
    const QSizeF points(pixels.width() / ppp, pixels.height() / ppp);
    // Red squares at the top-left corner and at the centre of the screen.
    addColourBlock(screen, QStringLiteral("corner"), QRectF(0, 0, 20, 20), red());
    addColourBlock(screen, QStringLiteral("centre"), QRectF(points.width() / 2 - 10, points.height() / 2 - 10, 20, 20), red());
    // Layout, the drawing block and queued events all run before any pixel is read.
    harness.layOutAndNotify();
    waitOutDrawingBlock(canvas);
    CanvasTestHarness::runEventLoop();
    // Scales screen pixels to view pixels. Offsets in points are multiplied by ppp and then by
    // this ratio.
    const double ratio = canvas.vendrilViewBackingScale();

    ASSERT_TRUE(EditorUser::choosePopUpItem(canvas.zoomPopup(), QStringLiteral("100%")));
    // Centring at 100% must put the screen's centre, and with it the red square, on the view's
    // middle pixel.
    canvas.centerCanvasAction(nullptr);
    QImage view = shown(canvas);
    const QPoint centre(int(view.width() / 2), int(view.height() / 2));
    EXPECT_TRUE(pixelNear(view, centre, kRed)) << "the screen's centre is not at the view's";
    // 20 points of red at 100 %: 12 view pixels off the centre is white.
    const int off = int(std::lround((10 * ppp + 4) * ratio));
    EXPECT_TRUE(pixelNear(view, centre + QPoint(off, 0), kWhite));
    EXPECT_TRUE(pixelNear(view, centre - QPoint(0, off), kWhite));

    // Actual size also puts the pan back at the origin, which centring does not.
    canvas.resetZoomAction(nullptr);
    EXPECT_EQ(canvas._currentZoomFactor(), 1.0);
    EXPECT_EQ(canvas.pan(), QPointF(0, 0));
    view = shown(canvas);
    // The view shows the screen from its top-left corner at 1:1.
    const QList<uint32_t> compared = expectCanvasShowsRenderFromNothing(canvas, screen, view, 5);
    EXPECT_GT(compared.size(), 50);
    EXPECT_TRUE(compared.contains(kRed)) << "the corner square is not in view";
}

TEST(QBTCanvasViewControllerZoom, TheGridButtonShowsAndRemovesTheColumnLines)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    QBTMenuFragment& screen = harness.screen();
    // Two columns over the screen's 240 pixels, margins 40 and a gutter of 20: an edge at 40.
    auto grid = std::make_shared<QBTFragmentGridDescriptor>();
    grid->setNumberOfColumns(2);
    grid->setMarginWidthInPixels(40);
    grid->setGutterWidthInPixels(20);
    screen.setBaseGrid(grid);
    // The block is waited out and the zoom reset, so screen pixel 40 sits at view x 40·ratio.
    // Ratio 2, for example, gives onEdge (80, 200) and offEdge (88, 200).
    waitOutDrawingBlock(canvas);
    canvas.resetZoomAction(nullptr);
    const double ratio = canvas.vendrilViewBackingScale();
    const QPoint onEdge(int(std::lround(40 * ratio)), int(std::lround(100 * ratio)));
    const QPoint offEdge = onEdge + QPoint(int(std::lround(4 * ratio)), 0);
    // The grid starts hidden, so the edge pixel is still plain white.
    ASSERT_FALSE(canvas.showGrid());
    EXPECT_TRUE(pixelNear(shown(canvas), onEdge, kWhite));

    QToolButton* button = qobject_cast<QToolButton*>(canvas.showGridButton());
    EditorInput::click(button, QPointF(button->width() / 2.0, button->height() / 2.0));
    CanvasTestHarness::runEventLoop();
    EXPECT_TRUE(canvas.showGrid());
    QImage view = shown(canvas);
    // With the line shown, the edge pixel must differ from white by more than 10 in some channel,
    // while the pixel 4 points to its right stays white.
    EXPECT_FALSE(pixelNear(view, onEdge, kWhite, 10)) << "no column line";
    EXPECT_TRUE(pixelNear(view, offEdge, kWhite));

    EditorInput::click(button, QPointF(button->width() / 2.0, button->height() / 2.0));
    CanvasTestHarness::runEventLoop();
    EXPECT_FALSE(canvas.showGrid());
    EXPECT_TRUE(pixelNear(shown(canvas), onEdge, kWhite));
    // Removes the two flag keys the button toggling left in the standard user defaults, so later
    // tests start without them.
    ZWUserDefaults::standardUserDefaults()->removeObjectForKey(QStringLiteral("QBTCanvasViewFlags"));
    ZWUserDefaults::standardUserDefaults()->removeObjectForKey(QStringLiteral("QBTCanvasSnapFlags"));
}

TEST(QBTCanvasViewControllerZoom, ManyStepsRebuildTheTrackingAreasOnceAndTheCursorFollows)
{
    {
        // The inner scope destroys the harness before the type registration at the end of the test
        // runs.
        CanvasTestHarness harness;
        // After the harness, whose start-up installs the editor's control classes.
        VivuLayer::setLayerUIControllerFactory([](const QString&) { return std::make_shared<CursorControl>(); });
        QBTCanvasViewController& canvas = harness.canvas();
        // The start-up step of the view (0.2 s on) rebuilds the areas too.
        ZWRunLoop::runFor(0.25);
        CanvasTestHarness::runEventLoop();
        // Nothing selected: the list stays empty.
        int rebuilds = canvas.trackingAreaRebuildCount();
        // Five zoom changes in a row must give a single rebuild once the event loop runs.
        for (int i = 0; i < 5; ++i)
            canvas._setZoomIncrementFromNonMouse(-i);
        CanvasTestHarness::runEventLoop();
        EXPECT_EQ(canvas.trackingAreaRebuildCount(), rebuilds + 1);
        EXPECT_TRUE(canvas.cursorTrackingAreas().isEmpty());

        auto element = addColourBlock(harness.screen(), QStringLiteral("a"), QRectF(0, 0, 20, 20), red());
        harness.layOutAndNotify();
        CanvasTestHarness::runEventLoop();
        // The block's controller comes from the factory set above, so it casts to CursorControl.
        auto control = std::dynamic_pointer_cast<CursorControl>(element->layerUIController());
        ASSERT_TRUE(control);
        // The area is set before selection and the pans, so the rebuilt area covers the mouse
        // position (20, 30).
        control->rect = QRectF(0, 0, 50, 50);
        canvas._setSelectedLayers({element});
        // The mouse over the area.
        EditorInput::move(canvas.vendrilView(), QPointF(20, 30));
        CanvasTestHarness::runEventLoop();
        rebuilds = canvas.trackingAreaRebuildCount();
        const int updates = control->cursorUpdates;
        // Five pans must likewise give one rebuild and leave exactly one area. That area replaces
        // the view's earlier areas rather than adding to them.
        for (int i = 0; i < 5; ++i)
            canvas.setPan(QPointF(i, i));
        CanvasTestHarness::runEventLoop();
        EXPECT_EQ(canvas.trackingAreaRebuildCount(), rebuilds + 1);
        ASSERT_EQ(canvas.cursorTrackingAreas().size(), 1);
        EXPECT_EQ(canvas.vendrilView()->trackingAreas(), canvas.cursorTrackingAreas()) << "old areas stay on the view";
        // The rebuild must tell the control about the cursor at least once, at the last mouse
        // position (20, 30).
        EXPECT_GE(control->cursorUpdates, updates + 1);
        EXPECT_EQ(control->lastLocation, QPointF(20, 30));

        // Outside every area the cursor is left alone.
        EditorInput::move(canvas.vendrilView(), QPointF(120, 130));
        CanvasTestHarness::runEventLoop();
        const int before = control->cursorUpdates;
        // A forced rebuild with the mouse at (120, 130), outside the 50 by 50 area, must send no
        // update.
        canvas._resetTrackingAreas();
        CanvasTestHarness::runEventLoop();
        EXPECT_EQ(control->cursorUpdates, before);
    }
    QBTEditorRegisterTypes();
}
