#pragma once

#include "ClipElementTestDoubles.h"
#include "QBTClipContainerGroup.h"
#include "QBTPluginRegistry.h"
#include "QBTTrackOwnerTraits.h"
#include "ZWTagProviding.h"

#include <QSet>

// A document that hands out tags 8192, 8193, … and keeps the set it has handed out; giving back a tag
// it does not hold is counted.
class TagDocument : public ZWTagProviding {
public:
    QSet<qint64> held;
    int strayReleases = 0;
    qint64 next = 8192;

    qint64 retainAvailableTag() override
    {
        held.insert(next);
        return next++;
    }
    void releaseTag(qint64 tag) override
    {
        if (tag == 0)
            return;
        if (!held.remove(tag))
            ++strayReleases;
    }
};

// A screen that archives its groups and, as a multi-page screen, hears its tracks.
class PagedScreen : public FakeScreen, public QBTTrackOwnerTraits {
    ZW_OBJECT(PagedScreen, FakeScreen)
public:
    static void defineProperties(ZWClassInfo& info);

    QList<QBTClipContainerGroupPtr> groups;
    bool autoexpanding = false;
    qint64 pages = 1;
    int contentChanges = 0;

    QList<QBTClipContainerGroupPtr> groupList() const { return groups; }
    void setGroupList(const QList<QBTClipContainerGroupPtr>& list) { groups = list; }
    void trackContentsDidChange(QBTTrack&) override { ++contentChanges; }
    bool makesAutoexpandingSequenceFromDataSheet() const override { return autoexpanding; }
    qint64 durationInClipPoints() const override { return pages; }
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // Records the elements of every container of the groups as held, and their names.
    void refreshFromGroups();
    // Posts the screen's container change.
    void postContainersModified();
};
using PagedScreenPtr = std::shared_ptr<PagedScreen>;

// A scripted plug-in with a package identifier, and an object of another kind.
class FakeScriptedPlugin : public ZWObject, public QBTScriptedPluginTraits {
    ZW_OBJECT(FakeScriptedPlugin, ZWObject)
public:
    QString identifier;
    QString packageIdentifier() const override { return identifier; }
};

// Installs itself as the plug-in registry for its lifetime.
class ScopedPluginRegistry : public QBTPluginRegistry {
public:
    QMap<QString, ZWObjectPtr> plugins;
    ScopedPluginRegistry() { QBTPluginRegistry::setShared(this); }
    ~ScopedPluginRegistry() override { QBTPluginRegistry::setShared(nullptr); }
    ZWObjectPtr pluginWithPackageIdentifier(const QString& identifier) const override
    {
        return plugins.value(identifier);
    }
};

// A screen in a project graph of a document of its own.
struct ContainerScene {
    TagDocument document;
    std::shared_ptr<FakeAppPatch> graph = FakeAppPatch::make(false);
    PagedScreenPtr screen = std::make_shared<PagedScreen>();
    ContainerScene()
    {
        graph->tagProvider = &document;
        screen->graph = graph.get();
        screen->name = QStringLiteral("Home");
    }
};

void registerContainerTestTypes();
