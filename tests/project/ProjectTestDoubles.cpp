/*
 * Implements the recording doubles. RecordingStartScreenMaker builds TestScreenNodes that share
 * its event log, and each maker call and screen hook appends a "<name>: <event>" line to that log.
 * ScopedStartScreenMaker installs its maker on QBTAppPatch for its own lifetime.
 * RegisterProjectTestTypes registers the classes an archive round trip must find.
 */
#include "ProjectTestDoubles.h"

#include "PlinthArchiveTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTProjectTypes.h"
#include "ZWClassRegistry.h"

ZW_DEFINE_CLASS(TestScreenNode, QBTProjectNode)

TestScreenNode::TestScreenNode(const QString& name) : QBTProjectNode(name)
{
    _setOutputs({TBNOutput::create(QStringLiteral("screen"))});
}

void TestScreenNode::record(const QString& event) const
{
    // A screen built directly rather than through the maker has no log, so its hooks record
    // nothing.
    if (log)
        log->events.append(name() + QStringLiteral(": ") + event);
}

void TestScreenNode::didJoinAppPatch()
{
    record(QStringLiteral("did join"));
}

void TestScreenNode::willDetachFromAppPatch()
{
    record(QStringLiteral("will detach"));
}

void TestScreenNode::clearReferencesToProjectNode(const TBNNode& node)
{
    // Tells a node still in the owner's graph from one already removed; a screen with no owner
    // marks every node as "(gone)".
    const bool listed = owner() && owner()->containsNode(&node);
    record(QStringLiteral("clear references to ") + node.name() + (listed ? QString() : QStringLiteral(" (gone)")));
}

QBTProjectNodePtr RecordingStartScreenMaker::makeStartScreen(const QString& name)
{
    log->events.append(QStringLiteral("make screen ") + name);
    auto screen = std::make_shared<TestScreenNode>(name);
    // Sharing the maker's log puts the screen's hook events into the same ordered list as the
    // maker's own calls.
    screen->log = log;
    return screen;
}

void RecordingStartScreenMaker::makeDefaultClipContainers(QBTProjectNode& screen)
{
    log->events.append(screen.name() + QStringLiteral(": default containers"));
}

void RecordingStartScreenMaker::makeBackgroundShapeWithDefaultColor(QBTProjectNode& screen)
{
    log->events.append(screen.name() + QStringLiteral(": background shape"));
}

void RecordingStartScreenMaker::applyClipsToPatch(QBTProjectNode& screen)
{
    log->events.append(screen.name() + QStringLiteral(": apply clips"));
}

ScopedStartScreenMaker::ScopedStartScreenMaker()
{
    QBTAppPatch::setStartScreenMaker(maker);
}

ScopedStartScreenMaker::~ScopedStartScreenMaker()
{
    // Resets to null rather than to any maker installed before, so with nested scopes none is left
    // once the inner one ends.
    QBTAppPatch::setStartScreenMaker(nullptr);
}

void RegisterProjectTestTypes()
{
    QBTProjectRegisterTypes();
    PlinthRegisterArchiveTestTypes();
    ZWClassRegistry::shared().registerClass<TestScreenNode>();
}
