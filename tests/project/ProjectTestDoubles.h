#pragma once

#include "QBTAppPatchNodeHooks.h"
#include "QBTAppPatchScreen.h"
#include "QBTProjectNode.h"
#include "QBTStartScreenMaker.h"
#include "VivuDocumentServices.h"

#include <QStringList>
#include <memory>

// What the doubles below were told, in order, as "<node>: <event>" lines.
struct ProjectEventLog {
    QStringList events;
};

// A document that hands out tags in order.
class TestProjectDocument : public VivuDocumentServices {
public:
    qint64 retainAvailableTag() override { return ++m_lastTag; }
    void releaseTag(qint64) override {}
    qint32 drawRandomInteger(qint32 low, qint32) override { return low; }

private:
    qint64 m_lastTag = 8191;
};

// A screen: answers every hook, writes what it hears into a log and checks, while another node is
// deleted, that the node is still in the graph.
class TestScreenNode : public QBTProjectNode, public QBTAppPatchScreen, public QBTAppPatchJoining,
                       public QBTAppPatchDetaching {
    ZW_OBJECT(TestScreenNode, QBTProjectNode)
public:
    explicit TestScreenNode(const QString& name = QString());

    std::shared_ptr<ProjectEventLog> log;
    bool portrait = true;
    bool landscape = false;
    QSizeF canvasSize;

    bool supportsPortraitLayouts() const override { return portrait; }
    bool supportsLandscapeLayouts() const override { return landscape; }
    QSizeF customCanvasSize() const override { return canvasSize; }
    void didJoinAppPatch() override;
    void willDetachFromAppPatch() override;
    void clearReferencesToProjectNode(const TBNNode& node) override;

private:
    void record(const QString& event) const;
};
using TestScreenNodePtr = std::shared_ptr<TestScreenNode>;

// Makes TestScreenNodes and records the calls a new project makes.
class RecordingStartScreenMaker : public QBTStartScreenMaker {
public:
    std::shared_ptr<ProjectEventLog> log = std::make_shared<ProjectEventLog>();

    QBTProjectNodePtr makeStartScreen(const QString& name) override;
    void makeDefaultClipContainers(QBTProjectNode& screen) override;
    void makeBackgroundShapeWithDefaultColor(QBTProjectNode& screen) override;
    void applyClipsToPatch(QBTProjectNode& screen) override;
};

// Installs a recording maker for the lifetime of the object.
class ScopedStartScreenMaker {
public:
    ScopedStartScreenMaker();
    ~ScopedStartScreenMaker();
    ScopedStartScreenMaker(const ScopedStartScreenMaker&) = delete;
    ScopedStartScreenMaker& operator=(const ScopedStartScreenMaker&) = delete;

    std::shared_ptr<RecordingStartScreenMaker> maker = std::make_shared<RecordingStartScreenMaker>();
};

// Registers the project classes and the doubles above.
void RegisterProjectTestTypes();
