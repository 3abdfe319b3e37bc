// The sequence editor docked in the project window as the application registers it: opening a screen
// shows it in the pane under the canvas.

#include "DocWindowTestDoubles.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "QBTButtonClip.h"
#include "QBTExpandingTextClip.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTDocumentPaneLayout.h"
#include "QBTDocumentWindow.h"
#include "QBTMenuFragment.h"
#include "QBTSequenceRegisterPanes.h"
#include "QBTSequenceView.h"
#include "QBTSequenceViewController.h"
#include "QBTTopLevelPanelHeaderView.h"

TEST_F(DocWindowTest, TheSequenceEditorShowsTheScreenInEditing)
{
    QBTSequenceRegisterPanes();
    EditorSmallProject project;
    std::shared_ptr<QBTDocumentWindowController> controller = showWindow(*project.document);
    ASSERT_TRUE(controller);
    auto* pane = dynamic_cast<QBTSequenceViewController*>(controller->sequencePane());
    ASSERT_TRUE(pane) << "the project window's sequence slot is not the sequence editor";
    EXPECT_EQ(pane->view()->window(), controller->window());
    EXPECT_EQ(pane->sequenceDelegate(), static_cast<QBTSequenceViewControllerDelegate*>(controller.get()));

    // Opened as the project map opens a screen.
    controller->paneLayout()->setCanvasAndTimelineCollapsed(false);
    controller->fragmentInEditingWillChange();
    project.document->setFragmentInEditing(project.first.get());
    controller->fragmentInEditingDidChange();
    EditorSettle();
    EXPECT_EQ(pane->fragment(), project.first.get());
    EXPECT_TRUE(pane->view()->isVisible());
    EXPECT_EQ(pane->header()->title(), QStringLiteral("Elements in \"First\""));
    // The grid lists the caption and the button of the screen.
    const QList<ZWObjectPtr> rows = pane->seqView()->_visibleGroupsAndTracks();
    EXPECT_TRUE(rows.contains(project.text->clipContainer()));
    EXPECT_TRUE(rows.contains(project.button->clipContainer()));

    controller->fragmentInEditingWillChange();
    project.document->setFragmentInEditing(nullptr);
    controller->fragmentInEditingDidChange();
    EXPECT_EQ(pane->fragment(), nullptr);
}
