/*
 * Registers undo actions that come in mirrored pairs. Each action, when run, does its half of the
 * change, posts the project notification and registers the opposite action, so undo and redo keep
 * alternating on the same node, property name, containers or guide. The four public functions only
 * check their arguments and register the first, removing half. Every action holds the graph or
 * screen weakly and returns at once when it is gone, while the closures keep the added objects
 * alive. Removal halves record what a return needs before changing anything.
 */
#include "QBTAdditionUndo.h"

#include "QBTAppPatch.h"
#include "QBTClipContainer.h"
#include "QBTClipContainerGroup.h"
#include "QBTFragment.h"
#include "QBTProjectNotifications.h"
#include "TBNNode.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

namespace QBTAdditionUndo {

namespace {

void postGraphModified(QBTAppPatch& graph, const std::shared_ptr<TBNNode>& node)
{
    // Only a return names the node; a removal posts an empty info map.
    QVariantMap info;
    if (node)
        info.insert(QStringLiteral("modifiedNode"), ZWVariant(node));
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(&graph), info);
}

// Declared ahead because a removal registers a return and a return registers a removal again.
void registerNodeRemoval(ZWUndoManager* undo, const std::weak_ptr<QBTAppPatch>& graph, const std::shared_ptr<TBNNode>& node);

// One connection of a removed node's port: the input and the output it was connected to.
struct NodeLink {
    std::weak_ptr<TBNInput> input;
    std::weak_ptr<TBNOutput> output;
};

// The connections of the node's ports, both ways, as they are now.
QList<NodeLink> linksOfNode(const TBNNode& node)
{
    // Each input has at most one output, so the first loop adds at most one link per input; a
    // connection from one of the node's outputs to one of its own inputs appears twice.
    QList<NodeLink> links;
    for (const TBNInputPtr& input : node.inputs())
        if (const TBNOutputPtr output = input->connectedOutput())
            links.append({input, output});
    for (const TBNOutputPtr& output : node.outputs())
        for (const TBNInputPtr& input : output->connectedInputs())
            links.append({input, output});
    return links;
}

// The action that puts `node` back (what undoing a removal runs), with the connections it had whose
// other end is still there.
void registerNodeReturn(ZWUndoManager* undo, const std::weak_ptr<QBTAppPatch>& graph, const std::shared_ptr<TBNNode>& node,
                        const QList<NodeLink>& links)
{
    undo->registerUndo(ZWObjectRef(graph.lock()), [undo, graph, node, links](const QVariant&) {
        const std::shared_ptr<QBTAppPatch> held = graph.lock();
        if (!held)
            return;
        held->addNode(node);
        for (const NodeLink& link : links) {
            const TBNInputPtr input = link.input.lock();
            const TBNOutputPtr output = link.output.lock();
            // An input that got another connection while the node was away keeps it, and a link
            // whose other end was released is dropped; the duplicate of a self-connection finds
            // the input already connected.
            if (input && output && !input->isConnected())
                input->connectToOutput(output);
        }
        postGraphModified(*held, node);
        // The new removal captures no links; they are read again when it runs, so connections made
        // after this redo are restored by the next return too.
        registerNodeRemoval(undo, graph, node);
    });
}

void registerNodeRemoval(ZWUndoManager* undo, const std::weak_ptr<QBTAppPatch>& graph, const std::shared_ptr<TBNNode>& node)
{
    undo->registerUndo(ZWObjectRef(graph.lock()), [undo, graph, node](const QVariant&) {
        const std::shared_ptr<QBTAppPatch> held = graph.lock();
        if (!held)
            return;
        // Read before deleteNode, which cuts the connections.
        const QList<NodeLink> links = linksOfNode(*node);
        held->deleteNode(node);
        postGraphModified(*held, nullptr);
        registerNodeReturn(undo, graph, node, links);
    });
}

void registerPropertyRemoval(ZWUndoManager* undo, const std::weak_ptr<QBTAppPatch>& graph, const QString& name)
{
    undo->registerUndo(ZWObjectRef(graph.lock()), [undo, graph, name](const QVariant&) {
        const std::shared_ptr<QBTAppPatch> held = graph.lock();
        if (!held)
            return;
        QStringList names = held->userCreatedReactProperties();
        // With names {"a", "b", "a"} and name "a", index 2 goes and the list becomes {"a", "b"};
        // when the name is missing nothing changes and no redo is registered.
        const qsizetype index = names.lastIndexOf(name);
        if (index < 0)
            return;
        names.removeAt(index);
        held->setUserCreatedReactProperties(names);
        postGraphModified(*held, nullptr);
        // Redo creates the property again through the graph, then registers this removal once
        // more.
        undo->registerUndo(ZWObjectRef(held), [undo, graph, name](const QVariant&) {
            const std::shared_ptr<QBTAppPatch> again = graph.lock();
            if (!again)
                return;
            again->createReactPropertyWithName(name);
            postGraphModified(*again, nullptr);
            registerPropertyRemoval(undo, graph, name);
        });
    });
}

using Containers = QList<std::shared_ptr<QBTClipContainer>>;

// Where a container stood: its group and its index there.
struct Place {
    std::shared_ptr<QBTClipContainerGroup> group;
    // Stays -1 when the container had no group; a null group makes the return skip the regrouping.
    qsizetype index = -1;
};

void registerContainerRemoval(ZWUndoManager* undo, const std::weak_ptr<QBTFragment>& screen, const Containers& containers,
                              const std::function<void()>& didChange);

void postContainersModified(QBTFragment& screen, bool deleted)
{
    QVariantMap info;
    if (deleted)
        info.insert(QStringLiteral("clipContainersWereDeleted"), true);
    ZWNotificationCenter::defaultCenter().post(kQBTFragmentClipContainersWereModifiedNotification, ZWObjectRef(&screen), info);
}

void registerContainerReturn(ZWUndoManager* undo, const std::weak_ptr<QBTFragment>& screen, const Containers& containers,
                             const QList<Place>& places, const std::function<void()>& didChange)
{
    undo->registerUndo(ZWObjectRef(screen.lock()), [undo, screen, containers, places, didChange](const QVariant&) {
        const std::shared_ptr<QBTFragment> held = screen.lock();
        if (!held)
            return;
        for (qsizetype i = 0; i < containers.size(); ++i) {
            const std::shared_ptr<QBTClipContainer>& container = containers[i];
            held->addClipContainer(container);
            // value(i) yields a default Place, with no group, when places is shorter than
            // containers.
            const Place& place = places.value(i);
            if (!place.group)
                continue;
            // Adding may already have put the container into some group, so it is taken out before
            // going back to its recorded one.
            if (const std::shared_ptr<QBTClipContainerGroup> landed = held->groupForClipContainer(container))
                landed->removeClipContainer(container);
            // The index is clamped to the group's current size. With A at 0 and B at 2 in [A, X,
            // B], A returns into [X] at 0 and B at min(2, 2) = 2. Had X gone too, A would go at 0
            // and B at min(2, 1) = 1, the end.
            place.group->insertClipContainer(container, std::min<qsizetype>(place.index, place.group->contents().size()));
        }
        // Told once after every container is back, then observers hear, then the caller's callback
        // runs.
        held->contentsDidChangeForClipContainerGroups();
        postContainersModified(*held, false);
        if (didChange)
            didChange();
        registerContainerRemoval(undo, screen, containers, didChange);
    });
}

void registerContainerRemoval(ZWUndoManager* undo, const std::weak_ptr<QBTFragment>& screen, const Containers& containers,
                              const std::function<void()>& didChange)
{
    undo->registerUndo(ZWObjectRef(screen.lock()), [undo, screen, containers, didChange](const QVariant&) {
        const std::shared_ptr<QBTFragment> held = screen.lock();
        if (!held)
            return;
        // Recorded before anything moves; the last added goes first, so each index is still valid when
        // the containers come back in order.
        QList<Place> places;
        for (const std::shared_ptr<QBTClipContainer>& container : containers) {
            Place place;
            place.group = held->groupForClipContainer(container);
            if (place.group)
                place.index = place.group->contents().indexOf(container);
            places.append(place);
        }
        for (qsizetype i = containers.size() - 1; i >= 0; --i)
            held->removeClipContainer(containers[i]);
        // The flag tells observers containers went away; the return posts the same notification
        // without it.
        postContainersModified(*held, true);
        if (didChange)
            didChange();
        registerContainerReturn(undo, screen, containers, places, didChange);
    });
}

void registerGuideRemoval(ZWUndoManager* undo, const std::weak_ptr<QBTFragment>& screen,
                          const std::shared_ptr<QBTScreenGuide>& guide, const std::function<void()>& didChange)
{
    undo->registerUndo(ZWObjectRef(screen.lock()), [undo, screen, guide, didChange](const QVariant&) {
        const std::shared_ptr<QBTFragment> held = screen.lock();
        if (!held)
            return;
        // The guide is captured by both closures, so redo adds back this same object.
        held->removeScreenGuide(guide);
        if (didChange)
            didChange();
        undo->registerUndo(ZWObjectRef(held), [undo, screen, guide, didChange](const QVariant&) {
            const std::shared_ptr<QBTFragment> again = screen.lock();
            if (!again)
                return;
            again->addScreenGuide(guide);
            if (didChange)
                didChange();
            registerGuideRemoval(undo, screen, guide, didChange);
        });
    });
}

} // namespace

void registerNodeAddition(ZWUndoManager& undo, const std::shared_ptr<QBTAppPatch>& graph, const std::shared_ptr<TBNNode>& node)
{
    // A null graph or node registers nothing, so the caller's group gets no step for it.
    if (graph && node)
        registerNodeRemoval(&undo, graph, node);
}

void registerReactPropertyAddition(ZWUndoManager& undo, const std::shared_ptr<QBTAppPatch>& graph, const QString& name)
{
    if (graph)
        registerPropertyRemoval(&undo, graph, name);
}

void registerClipContainerAddition(ZWUndoManager& undo, const std::shared_ptr<QBTFragment>& screen,
                                   const QList<std::shared_ptr<QBTClipContainer>>& containers,
                                   std::function<void()> didChange)
{
    // An empty list registers nothing.
    if (screen && !containers.isEmpty())
        registerContainerRemoval(&undo, screen, containers, didChange);
}

void registerScreenGuideAddition(ZWUndoManager& undo, const std::shared_ptr<QBTFragment>& screen,
                                 const std::shared_ptr<QBTScreenGuide>& guide, std::function<void()> didChange)
{
    if (screen && guide)
        registerGuideRemoval(&undo, screen, guide, didChange);
}

} // namespace QBTAdditionUndo
