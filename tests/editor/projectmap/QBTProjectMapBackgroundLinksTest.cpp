// The lines the project map draws behind its blocks: a stencil to the screen that nests it, the app
// block to a satellite app. Checked on the map's pixels (grabs before and after the link exists) and on
// the lines' fading, worked out by hand from the distances shown.

#include "ProjectMapLinkTestSupport.h"
#include "QBTAppPatchRootNode.h"
#include "QBTNestableFragment.h"
#include "QBTProjectMapBackgroundLinks.h"
#include "QBTProjectMapSection.h"
#include "QBTProjectNotifications.h"
#include "QBTSatelliteAppNode.h"
#include "ZWNotificationCenter.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

const QColor kTeal = QColor::fromRgbF(0.17f, 0.7f, 0.66f);

// The graph's connections rebuilt and announced, as the editing commands do.
void rebuildConnections(LinkMapProject& project)
{
    project.graph->recreateConnectionsForFragmentLinks();
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, project.graph);
    EditorSettle();
}

QList<QBTProjectMapBackgroundLink> linksOf(const LinkMapProject& project, const LinkMapInWindow& shown)
{
    QList<QBTProjectMapBackgroundLink> links;
    QBTProjectMapBackgroundLinks::forEachLink(*project.graph, *shown.map->compViewController(), shown.visibleHeight(),
                                              [&links](const QBTProjectMapBackgroundLink& link) { links.append(link); });
    return links;
}

// A block's rectangle in map coordinates (y up).
QRectF mapRectOf(const LinkMapInWindow& shown, const TBNNode& node)
{
    const QRectF scene = shown.viewOf(node)->frameInScene();
    return QRectF(scene.left(), -scene.bottom(), scene.width(), scene.height());
}

// Where the line to `screen` ends: 28 % across and 45 % up the screen's block.
QPointF farPointOf(const LinkMapInWindow& shown, const TBNNode& screen)
{
    const QRectF r = mapRectOf(shown, screen);
    return QPointF(r.x() + 0.28 * r.width(), r.y() + 0.45 * r.height());
}

QPointF scenePoint(const QPointF& map)
{
    return QPointF(map.x(), -map.y());
}

// A stencil S nested in the screen A by a nested block, S left of and below A.
struct NestedStencil {
    explicit NestedStencil(LinkMapProject& project)
        : stencil(QBTAddSampleStencil(*project.graph, QStringLiteral("S"), QStringLiteral("Row"), 2))
    {
        stencil->setCenterPoint(QPointF(150, -430));
        project.b->setCenterPoint(QPointF(1400, -100));
        QBTAddSampleNestedBlock(*project.a, QStringLiteral("rows"), 100, stencil);
    }
    std::shared_ptr<QBTNestableFragment> stencil;
};

} // namespace

TEST(ProjectMapBackgroundLinks, ANestedStencilIsJoinedToItsScreenBehindTheBlocks)
{
    LinkMapProject project;
    NestedStencil nested(project);
    project.a->setCenterPoint(QPointF(500, -100));
    LinkMapInWindow shown(project);
    const QImage before = EditorGrab(shown.viewport());
    rebuildConnections(project);
    const QImage after = EditorGrab(shown.viewport());

    // The line runs from the stencil's exit rectangle towards 28 % across and 45 % up the screen.
    const QRectF stencilRect = mapRectOf(shown, *nested.stencil);
    const QPointF far = farPointOf(shown, *project.a);
    const QRectF exit(stencilRect.x() + 4, stencilRect.y() + 7, stencilRect.width() - 8, stencilRect.height() - 24);
    const QList<QBTProjectMapBackgroundLink> links = linksOf(project, shown);
    ASSERT_EQ(links.size(), 1);
    const QBTProjectMapBackgroundLink& link = links.first();
    EXPECT_EQ(link.kind, QBTProjectMapBackgroundLink::Kind::NestedStencil);
    EXPECT_NEAR(link.to.x(), far.x(), 1e-9);
    EXPECT_NEAR(link.to.y(), far.y(), 1e-9);
    // The start lies on the exit rectangle's border, on the way from its middle to the far point.
    const bool onBorder = std::abs(link.from.x() - exit.left()) < 1e-6 || std::abs(link.from.x() - exit.right()) < 1e-6
                          || std::abs(link.from.y() - exit.top()) < 1e-6 || std::abs(link.from.y() - exit.bottom()) < 1e-6;
    EXPECT_TRUE(onBorder);
    const QPointF way = far - exit.center();
    const QPointF part = link.from - exit.center();
    EXPECT_NEAR(way.x() * part.y() - way.y() * part.x(), 0, 1e-6);

    // Between the blocks the map shows the teal line; under the screen's body nothing changed.
    const QPointF d = link.to - link.from;
    bool seen = false;
    for (double t = 0.05; t < 0.5 && !seen; t += 0.01) {
        const QPointF at = scenePoint(link.from + d * t);
        if (shown.viewOf(*project.a)->frameInScene().contains(at) || shown.viewOf(*nested.stencil)->frameInScene().contains(at))
            continue;
        const QColor shownColour = shown.colourAt(after, at);
        seen = colourDistance(shownColour, shown.colourAt(before, at)) > 20
               && colourDistance(shownColour, kTeal) < colourDistance(shown.colourAt(before, at), kTeal);
    }
    EXPECT_TRUE(seen) << "no teal dash between the blocks";
    EXPECT_LE(colourDistance(shown.colourAt(after, scenePoint(far)), shown.colourAt(before, scenePoint(far))), 2);
}

TEST(ProjectMapBackgroundLinks, DraggingTheStencilAwayFadesItsLineUntilItIsGone)
{
    LinkMapProject project;
    NestedStencil nested(project);
    nested.stencil->setCenterPoint(QPointF(900, -60));
    project.a->setCenterPoint(QPointF(1150, -100));
    LinkMapInWindow shown(project, QSize(1500, 340));
    rebuildConnections(project);
    const double height = shown.visibleHeight();
    ASSERT_GT(height, 100);
    ASSERT_LT(height, 340);

    // Dragged left in steps of 100 points: the line's alpha follows its length d, 0.85 up to 200 points,
    // then 0.85 − 0.85 · ((d − 200) / H · 0.9)^0.3; none once that falls to 0.03.
    bool faded = false;
    bool gone = false;
    for (int step = 0; step < 6 && !gone; ++step) {
        const QRectF frame = shown.viewOf(*nested.stencil)->frameInScene();
        const QPointF from = shown.viewportPoint(QPointF(frame.left() + 20, frame.bottom() - 5));
        EditorInput::drag(shown.viewport(), from, from - QPointF(100, 0));
        EditorSettle();
        const QList<QBTProjectMapBackgroundLink> links = linksOf(project, shown);
        const QRectF stencilRect = mapRectOf(shown, *nested.stencil);
        const QRectF exit(stencilRect.x() + 4, stencilRect.y() + 7, stencilRect.width() - 8, stencilRect.height() - 24);
        const std::optional<QPointF> border = QBTMapBorderPoint(exit, farPointOf(shown, *project.a));
        ASSERT_TRUE(border);
        const double length = std::hypot(farPointOf(shown, *project.a).x() - border->x(),
                                         farPointOf(shown, *project.a).y() - border->y());
        const double expected
            = length <= 200 ? 0.85 : 0.85 - 0.85 * std::pow((length - 200) / height * 0.9, 0.3);
        if (expected <= 0.03) {
            EXPECT_TRUE(links.isEmpty()) << "at " << length;
            EXPECT_GE(length - 200, 0.98 * height);
            gone = true;
            // Where the line ran the map shows its background again.
            const QImage grab = EditorGrab(shown.viewport());
            const QPointF middle = scenePoint((*border + farPointOf(shown, *project.a)) / 2);
            EXPECT_LE(colourDistance(shown.colourAt(grab, middle), shown.map->compView()->backgroundColor()), 3);
            continue;
        }
        ASSERT_EQ(links.size(), 1) << "at " << length;
        EXPECT_NEAR(links.first().alpha, expected, 1e-9);
        faded = faded || (length > 200 && expected < 0.8);
    }
    EXPECT_TRUE(faded);
    EXPECT_TRUE(gone);
}

TEST(ProjectMapBackgroundLinks, OverlappingBlocksWithTheFarPointInsideDrawNoLine)
{
    LinkMapProject project;
    NestedStencil nested(project);
    LinkMapInWindow shown(project);
    rebuildConnections(project);
    // The stencil's exit rectangle moved over the far point of the screen.
    const QPointF far = farPointOf(shown, *project.a);
    const QRectF stencilRect = mapRectOf(shown, *nested.stencil);
    const QPointF middle(stencilRect.x() + stencilRect.width() / 2, stencilRect.y() + 7 + (stencilRect.height() - 24) / 2);
    nested.stencil->setCenterPoint(nested.stencil->centerPoint() + far - middle + QPointF(3, 2));
    shown.map->appPatchWasModified();
    EditorSettle();
    EXPECT_TRUE(linksOf(project, shown).isEmpty());
}

TEST(ProjectMapBackgroundLinks, ASatelliteAppIsTiedToTheAppBlockUnlessASectionHidesOneOfThem)
{
    LinkMapProject project;
    auto watch = std::make_shared<QBTAppleWatchSatelliteAppNode>(QStringLiteral("Watch"));
    project.graph->addNode(watch);
    QBTAppPatchRootNode* root = project.graph->rootNode();
    ASSERT_TRUE(root);
    root->setCenterPoint(QPointF(150, -400));
    watch->setCenterPoint(QPointF(600, -420));
    NestedStencil nested(project);
    nested.stencil->setCenterPoint(QPointF(450, -650));
    project.a->setCenterPoint(QPointF(300, -100));
    LinkMapInWindow shown(project, QSize(900, 700));
    rebuildConnections(project);
    const QImage after = EditorGrab(shown.viewport());

    QList<QBTProjectMapBackgroundLink> links = linksOf(project, shown);
    ASSERT_EQ(links.size(), 2);
    const auto satellite = std::find_if(links.begin(), links.end(), [](const QBTProjectMapBackgroundLink& link) {
        return link.kind == QBTProjectMapBackgroundLink::Kind::SatelliteApp;
    });
    ASSERT_NE(satellite, links.end());
    EXPECT_EQ(satellite->to, mapRectOf(shown, *watch).center());
    EXPECT_EQ(satellite->leaving, root);
    EXPECT_DOUBLE_EQ(satellite->alpha, 0.6);
    // A thick line (it needs no connection, so it shows before the rebuild too): 1.8 points either side
    // of its middle the map shows it as well.
    const QColor background = shown.map->compView()->backgroundColor();
    const QPointF d = satellite->to - satellite->from;
    const QPointF across = QPointF(-d.y(), d.x()) / std::hypot(d.x(), d.y());
    int thick = 0;
    for (double t = 0.1; t < 0.9; t += 0.05) {
        const QPointF at = scenePoint(satellite->from + d * t);
        if (shown.viewOf(*root)->frameInScene().contains(at) || shown.viewOf(*watch)->frameInScene().contains(at))
            continue;
        bool all = true;
        for (double side : {-1.8, 0.0, 1.8}) {
            const QPointF probe = scenePoint(satellite->from + d * t + across * side);
            all = all && colourDistance(shown.colourAt(after, probe), background) > 12;
        }
        thick += all ? 1 : 0;
    }
    EXPECT_GE(thick, 3);

    // Focused on a section that holds the screen but not the stencil, and the satellite but not the app
    // block: neither pair draws.
    auto section = std::make_shared<QBTProjectMapSection>(QStringLiteral("Watch things"), project.graph);
    project.graph->addSection(section);
    section->addProjectNode(project.a);
    section->addProjectNode(watch);
    shown.map->setFocusSection(section.get());
    shown.map->appPatchWasModified();
    EditorSettle();
    ASSERT_TRUE(shown.viewOf(*project.a));
    ASSERT_TRUE(shown.viewOf(*watch));
    EXPECT_TRUE(linksOf(project, shown).isEmpty());

    // A section holding both ends of the nesting shows that line, taken from the whole graph.
    section->addProjectNode(nested.stencil);
    shown.map->appPatchWasModified();
    EditorSettle();
    links = linksOf(project, shown);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.first().kind, QBTProjectMapBackgroundLink::Kind::NestedStencil);
}
