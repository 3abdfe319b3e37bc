#pragma once

#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAppPatchScreen.h"
#include "QBTFragmentNeighbours.h"
#include "QBTMapLinkSource.h"
#include "QBTProjectMapSection.h"
#include "QBTProjectNode.h"

#include <QMap>
#include <QSet>

// A map block that links as the test says: a screen with an input and an output like the real screens,
// its go-to, nested, data-source and switch links, a navigation bar and a menu format; it records its
// back links and counts the resets of its map preview.
class MapTestScreen : public QBTProjectNode,
                      public QBTAppPatchScreen,
                      public QBTMapLinkSource,
                      public QBTMenuFormatting {
    ZW_OBJECT(MapTestScreen, QBTProjectNode)
public:
    explicit MapTestScreen(const QString& name = QString());

    QSet<TBNNode*> linked, nested, dataSources, switches;
    bool navBar = false;
    quint64 format = 0;
    QSet<TBNNode*> backlinks;
    int resets = 0;

    bool supportsPortraitLayouts() const override { return true; }
    bool supportsLandscapeLayouts() const override { return false; }
    QSizeF customCanvasSize() const override { return {}; }
    QSet<TBNNode*> mapLinkedNodes() const override { return linked; }
    QSet<TBNNode*> mapNestedNodes() const override { return nested; }
    QSet<TBNNode*> mapDataSourceNodes() const override { return dataSources; }
    QSet<TBNNode*> mapSwitchNodes() const override { return switches; }
    bool mapHasNavBar() const override { return navBar; }
    void mapResetBacklinksAndThumbnail() override
    {
        backlinks.clear();
        ++resets;
    }
    void mapAddBacklinkedNode(TBNNode* node) override { backlinks.insert(node); }
    quint64 menuFormat() const override { return format; }
};
using MapTestScreenPtr = std::shared_ptr<MapTestScreen>;

// A project graph with a root node ("_root") and blocks added by name.
class MapTestGraph {
public:
    MapTestGraph();

    std::shared_ptr<QBTAppPatch> graph = std::make_shared<QBTAppPatch>();
    std::shared_ptr<QBTAppPatchRootNode> root;

    MapTestScreenPtr screen(const QString& name);
    MapTestScreenPtr operator[](const QString& name) const;
    // Adds a section holding the named blocks.
    std::shared_ptr<QBTProjectMapSection> section(const QString& name, const QStringList& members);
    // Connects the root's "app launch" input to the block's prime output (none: disconnects).
    void setFirstScreen(const QString& name);
    // The block the root's "app launch" input is connected to ("" for none).
    QString firstScreen() const;
    void goTo(const QString& from, const QStringList& to);

    // Every input of the block as "<input name> -> <connected block>" (or "-> none"), in order.
    QStringList inputsOf(const QString& name) const;

private:
    QMap<QString, MapTestScreenPtr> m_screens;
};

void RegisterMapTestTypes();
