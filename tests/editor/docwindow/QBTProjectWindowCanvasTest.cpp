// The project window as the application makes it, with its registered panes: the canvas is the canvas
// controller, and opening a screen shows that screen on it.

#include "CanvasTestHarness.h"
#include "DocWindowTestDoubles.h"
#include "PixelTestSupport.h"
#include "PlinthResourceDir.h"
#include "QBTAppPatch.h"
#include "QBTCanvasVendrilView.h"
#include "QBTCanvasViewController.h"
#include "QBTClipContainer.h"
#include "QBTDocumentPaneLayout.h"
#include "QBTDocumentPaneRegistry.h"
#include "QBTDocumentWindow.h"
#include "QBTFragment.h"
#include "QBTNestingContainerClip.h"
#include "QBTScreenElements.h"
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

// A nested block of the sample entered through the canvas, as its double click or the quick tools do:
// the window changes the screen in editing to the block's stencil and the canvas shows it with the
// parent's picture behind; going back returns to the parent through the window again.
TEST_F(DocWindowTest, ANestedBlockIsEnteredAndLeftThroughTheWindow)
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
    ASSERT_TRUE(canvas);

    // The first screen with a nested block that shows a stencil.
    QBTFragment* screen = nullptr;
    std::shared_ptr<QBTNestingContainerClip> block;
    for (const TBNNodePtr& node : document->appPatch()->fragments()) {
        auto* candidate = dynamic_cast<QBTFragment*>(node.get());
        for (const QBTClipContainerPtr& container : candidate ? candidate->clipContainers() : QList<QBTClipContainerPtr>()) {
            auto nesting = std::dynamic_pointer_cast<QBTNestingContainerClip>(QBTElementOfClipContainer(container));
            if (!block && nesting && nesting->nestedFragment()) {
                block = nesting;
                screen = candidate;
            }
        }
    }
    ASSERT_TRUE(block) << "the sample has a nested block";
    controller->paneLayout()->setCanvasAndTimelineCollapsed(false);
    controller->fragmentInEditingWillChange();
    document->setFragmentInEditing(screen);
    controller->fragmentInEditingDidChange();
    ASSERT_EQ(canvas->fragment(), screen);
    waitForPictures();
    while (ZWReferenceTimeGetCurrent() <= canvas->drawingBlockedUntilT())
        ZWRunLoop::runFor(0.02);
    canvas->renderNow(canvas->vendrilView());

    ASSERT_TRUE(canvas->enterNestedEditingOfElement(block));
    EXPECT_EQ(document->fragmentInEditing(), block->nestedFragment().get());
    EXPECT_EQ(canvas->fragment(), block->nestedFragment().get());
    EXPECT_EQ(canvas->nestedBlockEditClipBackStack(), (QList<std::shared_ptr<QBTClipBaseElement>>{block}));
    EXPECT_EQ(canvas->nestedBlockEditStartFragment(), screen);
    EXPECT_EQ(controller->canvasPane()->backgroundTextureOverrideOffset(), block->layoutFrame().topLeft());
    canvas->renderNow(canvas->vendrilView());

    canvas->goBackInNestedStack(nullptr);
    EXPECT_EQ(document->fragmentInEditing(), screen);
    EXPECT_EQ(canvas->fragment(), screen);
    EXPECT_FALSE(canvas->canGoBackInNestedStack());
    EXPECT_EQ(controller->canvasPane()->backgroundTextureOverride(), nullptr);
    controller->fragmentInEditingWillChange();
    document->setFragmentInEditing(nullptr);
    controller->fragmentInEditingDidChange();
}
