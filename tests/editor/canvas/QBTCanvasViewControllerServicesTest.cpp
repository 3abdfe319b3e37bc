// The canvas's services to its on-screen controls, as a control asks them.

#include "CanvasTestHarness.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTCanvasVendrilView.h"
#include "VivuCanvasOSCHost.h"
#include "VivuTiledPatch.h"
#include "ZWEvent.h"

#include <QMenu>
#include <gtest/gtest.h>

TEST(QBTCanvasViewControllerServices, SnapDistanceFollowsTheZoom)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    const VivuCanvasOSCHost& host = canvas;
    for (const auto& [zoom, snap] : {std::pair{3.99, 1.0}, {4.0, 0.1}, {10.0, 0.1}, {10.01, 0.0}, {1.0, 1.0}}) {
        canvas._setZoomIncrementFromNonMouse(QBTCanvasViewController::_zoomIncrementFromFactor(zoom));
        EXPECT_EQ(host.oscSnapDistanceInImagePixels(), snap) << "zoom " << zoom;
    }
}

TEST(QBTCanvasViewControllerServices, EventToolAndViewSettingsAsTheControlsAskThem)
{
    CanvasTestHarness harness(2, false);
    QBTCanvasViewController& canvas = harness.canvas();
    const VivuCanvasOSCHost& host = canvas;

    // Before the first render there is no transform: the drag start is the origin.
    canvas.setClickStartPoint(QPointF(40, 60));
    EXPECT_EQ(host.oscDragStartPointInImage(), QPointF());
    canvas.setCanvasDelegate(&harness.delegate);
    canvas.setDocument(&harness.document());
    canvas._setZoomIncrementFromNonMouse(2);
    canvas.setPan(QPointF(10, 20));
    canvas.renderNow(&canvas);
    EXPECT_EQ(host.oscDragStartPointInImage(), QPointF(30, 50));

    // Modifiers, button and clicks only while an event is being passed to a control.
    ZWEvent event;
    event.setModifierFlags(kZWEventModifierFlagShift | kZWEventModifierFlagOption);
    event.setButtonNumber(1);
    event.setClickCount(2);
    const auto answers = [&] {
        return QList<int>{host.oscIsShiftPressed(), host.oscIsAltPressed(), host.oscIsControlPressed(),
                          host.oscIndexOfMouseButton(), host.oscMouseClickCount()};
    };
    EXPECT_EQ(answers(), QList<int>({0, 0, 0, 0, 0}));
    canvas.setOSCEvent(&event);
    EXPECT_EQ(answers(), QList<int>({1, 1, 0, 1, 2}));
    event.setModifierFlags(kZWEventModifierFlagControl);
    EXPECT_EQ(answers(), QList<int>({0, 0, 1, 1, 2}));
    canvas.setOSCEvent(nullptr);
    EXPECT_EQ(answers(), QList<int>({0, 0, 0, 0, 0}));

    // The tool stack: empty without a tool, even in sub-object selection.
    struct ToolCase {
        QString tool;
        bool subobjects;
        QStringList stack;
    };
    for (const ToolCase& c : {ToolCase{QString(), true, {}}, ToolCase{QStringLiteral("select"), false, {QStringLiteral("select")}},
                              ToolCase{QStringLiteral("select"), true, {QStringLiteral("select"), QStringLiteral("shapeComponentSelect")}}}) {
        canvas.setActiveToolName(c.tool);
        canvas.setInSubobjectSelection(c.subobjects);
        EXPECT_EQ(host.oscActiveToolName(), c.tool);
        EXPECT_EQ(host.oscActiveToolStack(), c.stack) << c.tool.toStdString() << " " << c.subobjects;
    }

    canvas.setShowTriggeredClips(true);
    EXPECT_EQ(host.oscDisplayModeForTriggeredClips(), 0u);
    canvas.setShowTriggeredClips(false);
    EXPECT_EQ(host.oscDisplayModeForTriggeredClips(), 2u);
    EXPECT_EQ(&host.oscAllSelectedLayersForTranslate(), &canvas.selectedLayers());
    canvas.oscSetCursorUpdatesDisabled(true);
    EXPECT_TRUE(canvas.cursorUpdatesDisabled());
}

TEST(QBTCanvasViewControllerServices, ScreenSizeIsTheDeviceScreenAlsoBeyondOneTile)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    // A stencil is as large as its content.
    auto stencil = std::make_shared<QBTNestableFragment>(QStringLiteral("Stencil"));
    stencil->makeDefaultClipContainers();
    harness.document().appPatch()->addNode(stencil);
    const QBTMobileScreenFormat format = harness.screen().screenFormatInEditing();
    stencil->setScreenFormatInEditing(format);
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    for (const double height : {300.0, 9000.0}) {
        stencil->setContentSizeInPoints(QSizeF(100, height / ppp));
        stencil->applyScreenFormat(format);
        harness.document().setFragmentInEditing(stencil.get());
        canvas._loadFragmentFromDoc();
        const QSizeF canvasSize = canvas.patch()->canvasSize();
        ASSERT_EQ(canvasSize.height(), height);
        EXPECT_EQ(canvas.oscScreenSize(), canvasSize) << height;
        EXPECT_EQ(canvas.oscLayoutSize(), canvas._canvasLayoutSize()) << height;
    }
    EXPECT_EQ(canvas.patch()->tileSize(), QSizeF(256, 256)) << "beyond one tile the tiles are smaller";
}

TEST(QBTCanvasViewControllerServices, PopUpMenuOpensAtTheEventInTheSmallSystemFont)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    const QPoint global = canvas.vendrilView()->mapToGlobal(QPoint(30, 40));
    ZWEvent event;
    event.setGlobalLocation(global);
    canvas.setOSCEvent(&event);
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    canvas.oscPopUpMenu(&menu, QPointF(500, 500));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.font().pointSizeF(), 11.0);
    EXPECT_LT((menu.pos() - global).manhattanLength(), 3);
    menu.hide();
    canvas.setOSCEvent(nullptr);
}
