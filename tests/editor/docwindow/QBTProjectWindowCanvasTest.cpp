// The project window as the application makes it, with its registered panes: the canvas is the canvas
// controller, and opening a screen shows that screen on it.

#include "CanvasTestHarness.h"
#include "DocWindowTestDoubles.h"
#include "PixelTestSupport.h"
#include "PlinthResourceDir.h"
#include "QBTAppPatch.h"
#include "QBTCanvasVendrilView.h"
#include "QBTCanvasViewController.h"
#include "QBTDocumentPaneLayout.h"
#include "QBTDocumentPaneRegistry.h"
#include "QBTDocumentWindow.h"
#include "QBTFragment.h"
#include "VivuRenderRequest.h"
#include "VivuTiledPatch.h"
#include "ZWKMPixelBuffer.h"
#include "ZWRunLoop.h"
#include "ZWSystemInfo.h"

#include <QImage>
#include <cmath>

TEST_F(DocWindowTest, OpeningAScreenShowsItOnTheCanvas)
{
    QBTEditorRegisterPanes();
    auto document = std::make_shared<QBTDocument>();
    ZWError error;
    ASSERT_TRUE(document->readFromPath(QStringLiteral(PLINTH_RESOURCE_DIR "/sample/HarbourGuide.plinth"),
                                       QStringLiteral("plinth"), &error))
        << error.description.toStdString();
    std::shared_ptr<QBTDocumentWindowController> controller = showWindow(*document);
    ASSERT_TRUE(controller);
    auto* canvas = dynamic_cast<QBTCanvasViewController*>(controller->canvasPane());
    ASSERT_TRUE(canvas) << "the project window's canvas is not the canvas controller";

    QBTFragment* screen = nullptr;
    for (const TBNNodePtr& node : document->appPatch()->fragments()) {
        if (node->name() == QStringLiteral("Tides"))
            screen = dynamic_cast<QBTFragment*>(node.get());
    }
    ASSERT_TRUE(screen);
    // Opened as the project map opens a screen.
    controller->paneLayout()->setCanvasAndTimelineCollapsed(false);
    controller->fragmentInEditingWillChange();
    document->setFragmentInEditing(screen);
    controller->fragmentInEditingDidChange();
    ASSERT_EQ(canvas->fragment(), screen);
    ASSERT_TRUE(controller->canvasViewControllerShouldRender());
    waitForPictures();
    while (ZWReferenceTimeGetCurrent() <= canvas->drawingBlockedUntilT())
        ZWRunLoop::runFor(0.02);
    canvas->renderNow(canvas->vendrilView());
    const QImage shown = canvas->vendrilView()->grab().toImage();
    ASSERT_FALSE(shown.isNull());

    // Where the view shows the screen, it shows what a render from nothing of the screen gives, away
    // from edges (the zoom that fits the window may sample between pixels).
    EXPECT_GT(expectCanvasShowsRenderFromNothing(*canvas, *screen, shown).size(), 50) << "too little of the screen in view";
    controller->fragmentInEditingWillChange();
    document->setFragmentInEditing(nullptr);
    controller->fragmentInEditingDidChange();
}
