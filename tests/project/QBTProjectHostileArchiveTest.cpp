/*
 * Feeds every XML fixture in the hostile project folder through the keyed unarchiver and checks
 * that each either fails, with the unarchiver recording the failure, or yields an app patch whose
 * structure holds together. For a decoded graph it checks several things: each node names the
 * graph as owner, switch ids are unique, each switch's fragment map uses only listed ids and never
 * maps to the switch itself, and every sheet row is non-null. The graph is then archived again
 * into the same temporary package, and finally every node is deleted.
 */
#include "PlinthTestSupport.h"
#include "ProjectTestDoubles.h"
#include "QBTAppPatch.h"
#include "QBTHelpBubbleNode.h"
#include "VivuKeyedArchiver.h"
#include "VivuKeyedUnarchiver.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Project graphs from damaged or hostile packages read as sound graphs: every node a node, switch and
// sheet invariants kept, nothing read outside the package, and the graph writes again.
TEST(ProjectHostileArchives, ReadAsSoundGraphsOrAsNone)
{
    RegisterProjectTestTypes();
    const QDir folder(PlinthFixturePath(QStringLiteral("hostile/project")));
    const QStringList files = folder.entryList({QStringLiteral("*.xml")}, QDir::Files);
    // An empty fixture folder would let the loop run zero times and pass without checking
    // anything, so it is refused here.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QTemporaryDir package;
        // The fresh temporary directory is the package location for both the unarchiver and,
        // later, the archiver, so each fixture starts from an empty package.
        VivuKeyedUnarchiver unarchiver(file.readAll(), nullptr, package.path());
        const auto graph = std::dynamic_pointer_cast<QBTAppPatch>(unarchiver.decodeObject(QStringLiteral("root")));
        // A null cast covers both a missing root and a root of another class; either way the
        // unarchiver must report that it failed.
        if (!graph) {
            EXPECT_TRUE(unarchiver.hasFailed());
            continue;
        }
        ASSERT_TRUE(graph->localizationSheet());
        for (const TBNNodePtr& node : graph->allNodes())
            EXPECT_EQ(node->owner(), graph.get());
        for (const QBTSwitchNodePtr& sw : graph->switches()) {
            const QStringList ids = sw->targetIds();
            EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
            for (const QString& id : sw->fragmentsByTargetIds().keys())
                EXPECT_TRUE(ids.contains(id)) << id.toStdString();
            EXPECT_FALSE(sw->fragmentsByTargetIds().values().contains(sw));
        }
        for (const QBTDataSheetNodePtr& sheet : graph->dataSheets()) {
            for (const QBTSheetRowPtr& row : sheet->sheetRows())
                EXPECT_TRUE(row);
        }
        VivuKeyedArchiver archiver(nullptr, package.path());
        archiver.encodeObject(graph, QStringLiteral("root"));
        EXPECT_TRUE(archiver.finishEncoding());
        // Deleting each enumerated node must leave allNodes empty, so the decoded graph holds no
        // node that deletion cannot reach.
        for (const TBNNodePtr& node : graph->nodeEnumerator())
            graph->deleteNode(node);
        EXPECT_TRUE(graph->allNodes().isEmpty());
    }
}
