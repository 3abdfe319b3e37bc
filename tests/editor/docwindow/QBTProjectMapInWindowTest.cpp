// The project map in a project window: registered for the map slot, it calls the window controller back
// to open screens on the canvas and to go back to the map alone.

#include "DocWindowTestDoubles.h"
#include "EDUICompNodeView.h"
#include "EDUICompViewController.h"
#include "EDUICompositionView.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "QBTDocumentWindow.h"
#include "QBTMapGeometry.h"
#include "QBTMenuFragment.h"
#include "QBTProjectGraphViewController.h"
#include "QBTProjectMapRegisterPanes.h"
#include "ZWLog.h"
#include "ZWPropertyList.h"

#include <QMimeData>

TEST_F(DocWindowTest, TheProjectMapOpensScreensOnTheCanvasAndGoesBackToTheMapAlone)
{
    QBTProjectMapRegisterPanes();
    EditorSmallProject project;
    std::shared_ptr<QBTDocumentWindowController> controller = showWindow(*project.document);
    ASSERT_TRUE(controller);
    auto* map = dynamic_cast<QBTProjectGraphViewController*>(controller->projectMapPane());
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->visibleInTabs());
    EDUICompositionView* view = map->compView();
    const auto bodyPoint = [view](const TBNNode& node) {
        return view->viewportPointFromScene(QBTMapScenePointFromCenterPoint(node.centerPoint())) + QPointF(0, 8);
    };
    ASSERT_TRUE(map->compViewController()->findNodeViewWithNode(project.second.get()));
    EXPECT_FALSE(controller->window()->canvasArea()->isVisible());

    EditorInput::clicks(view->viewport(), bodyPoint(*project.second), 2);
    EXPECT_EQ(project.document->fragmentInEditing(), project.second.get());
    EXPECT_TRUE(controller->window()->canvasArea()->isVisible());

    // A press on the map's background shows the map alone again.
    EditorSettle();
    EditorInput::click(view->viewport(), QPointF(view->viewport()->width() - 6, view->viewport()->height() - 6));
    EXPECT_FALSE(controller->window()->canvasArea()->isVisible());

    // A dropped block description reaches the window, which cannot make blocks yet and says so.
    ZWLogCapture log;
    QMimeData data;
    data.setData(QBTProjectGraphViewController::kBlockDescriptionPboardType,
                 ZWPropertyList::dataFromPropertyList(QVariantMap{{QStringLiteral("blockId"), QStringLiteral("dataSlot")}},
                                                      ZWPropertyListFormat::XML));
    EditorInput::dragEnter(view->viewport(), data, QPointF(20, 20));
    EditorInput::drop(view->viewport(), data, QPointF(20, 20));
    EXPECT_TRUE(log.contains(QStringLiteral("couldn't create: dataSlot")));
}
