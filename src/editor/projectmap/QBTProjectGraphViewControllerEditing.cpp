// The map's editing commands: delete (with its confirmation), duplicate and clean up, each one undo step.

#include "QBTProjectGraphViewController.h"

#include "EDUICompNodeView.h"
#include "EDUICompositionView.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainer.h"
#include "QBTCompViewController.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTProjectGraphViewDelegate.h"
#include "QBTProjectMapSection.h"
#include "QBTProjectNode.h"
#include "QBTProjectNotifications.h"
#include "ZWStringFormat.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWUndoManager.h"

#include <QSet>

namespace {

const QString kNodesKey = QStringLiteral("nodes");
const QString kSectionsByNodeKey = QStringLiteral("sectionsByNodePtrs");
const QString kReferencesKey = QStringLiteral("references");
const QString kMovedNodesKey = QStringLiteral("nodes");
const QString kMovedCentersKey = QStringLiteral("centerPoints");
const QString kDeletedNodesKey = QStringLiteral("deletedNodes");
const QString kSenderKey = QStringLiteral("sender");
const QString kSelectedProjectNodesKey = QStringLiteral("selectedProjectNodes");

// Delete and duplicate call selectedNodes(true), which uses this test to leave out the
// app-settings root and the localization sheet, so neither command ever touches those two nodes.
bool isProtected(const TBNNode* node)
{
    return dynamic_cast<const QBTAppPatchRootNode*>(node) || dynamic_cast<const QBTLocalizationSheetNode*>(node);
}

// The identity of a node as a dictionary key: its address. Records hold the nodes themselves, so an
// address cannot be reused while a record keys by it.
QString identityKey(const TBNNode* node)
{
    // An address of 0x1a2b gives the key "1a2b"; sectionsByNode in a record is keyed this way.
    return QString::number(quintptr(node), 16);
}

QVariant variantOf(const TBNNodePtr& node)
{
    // Wraps the node as a ZWObject so it can sit in a QVariantList record; removeOrAddNodes reads
    // it back with ZWObjectFromVariant.
    return ZWVariant(std::static_pointer_cast<ZWObject>(node));
}

// Checks every node of the graph, sections included, so duplicateSelection can keep incrementing a
// copy's name until it is unused.
bool graphHasNodeNamed(const QBTAppPatch& graph, const QString& name)
{
    const QList<TBNNodePtr>& nodes = graph.allNodes();
    return std::any_of(nodes.begin(), nodes.end(), [&name](const TBNNodePtr& node) { return node->name() == name; });
}

QList<std::shared_ptr<QBTProjectMapSection>> sectionNodesOf(const QBTAppPatch& graph)
{
    QList<std::shared_ptr<QBTProjectMapSection>> sections;
    for (const TBNNodePtr& node : graph.allNodes()) {
        if (auto section = std::dynamic_pointer_cast<QBTProjectMapSection>(node))
            sections.append(section);
    }
    return sections;
}

// What every other node of the graph will drop when `node` goes, asked before it goes.
QVariantList captureReferences(const QBTAppPatch& graph, const TBNNode& node)
{
    // Each record is a map with "target", "key" and "value", the shape restoreReferences reads
    // back.
    QVariantList records;
    for (const TBNNodePtr& other : graph.allNodes()) {
        if (other.get() == &node)
            continue;
        // Only nodes that implement QBTProjectNodeReferenceClearing report anything; other nodes
        // add no records.
        if (const auto* capturing = dynamic_cast<const QBTProjectNodeReferenceClearing*>(other.get())) {
            for (const QVariantMap& record : capturing->referencesToProjectNode(node))
                records.append(record);
        }
    }
    return records;
}

// Sets the captured references back by key, last first: a later record saw what earlier deletes left.
void restoreReferences(const QVariantList& records)
{
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        const QVariantMap record = it->toMap();
        const auto target = ZWObjectFromVariant<ZWObject>(record.value(QStringLiteral("target")));
        const QString key = record.value(QStringLiteral("key")).toString();
        // A record without a live target or a key is skipped, and a failed set is logged without
        // stopping the other records.
        if (!target || key.isEmpty())
            continue;
        ZWError error;
        if (!target->setValueForKey(record.value(QStringLiteral("value")), key, &error))
            ZWLog(QStringLiteral("** %s: couldn't set \"%@\" back: %@"), ZW_METHOD_NAME, key, error.description);
    }
}

} // namespace

// A node reached through more than one selected view is listed once, and views without a node are
// skipped.
QList<TBNNodePtr> QBTProjectGraphViewController::selectedNodes(bool skipProtected) const
{
    QList<TBNNodePtr> nodes;
    for (const EDUICompNodeView* view : m_compView->selection()) {
        const TBNNodePtr& node = view->node();
        if (!node || nodes.contains(node) || (skipProtected && isProtected(node.get())))
            continue;
        nodes.append(node);
    }
    return nodes;
}

void QBTProjectGraphViewController::refreshMap()
{
    m_compViewController->setNodeGraph(displayedGraph());
    m_compView->recalcContentBounds();
    m_compView->viewport()->update();
}

// --- delete

void QBTProjectGraphViewController::_deleteSelectedNodes()
{
    // The pop-up is closed first so it cannot keep showing a block that is about to go.
    closeHoverPopUp();
    QBTAppPatch* patch = graph();
    if (!patch)
        return;
    const QList<TBNNodePtr> doomed = selectedNodes(true);
    if (doomed.isEmpty())
        return;

    // With three blocks the text reads "3 blocks are currently selected and will be deleted." and
    // the first button is "Delete Blocks".
    const bool one = doomed.size() == 1;
    const QString informative = one ? ZWFormat(QStringLiteral("Block \"%@\" will be deleted.\n"), doomed.first()->name())
                                    : ZWFormat(QStringLiteral("%ld blocks are currently selected and will be deleted.\n"),
                                               qint64(doomed.size()));
    const QStringList buttons = {one ? QStringLiteral("Delete Block") : QStringLiteral("Delete Blocks"),
                                 QStringLiteral("Don't Delete")};
    // The alert returns the index of the chosen button, so only the first button (Delete) goes on
    // and any other answer cancels with nothing changed.
    if (ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, QStringLiteral("Are you sure?\n"), informative,
                                        buttons, m_root->window()) != 0)
        return;

    // When the screen being edited is among the doomed nodes, editing is cleared and the delegate
    // is told before and after, so the window stops editing it before the node leaves the graph.
    if (QBTFragment* editing = m_document->fragmentInEditing();
        editing && std::any_of(doomed.begin(), doomed.end(), [editing](const TBNNodePtr& n) { return n.get() == editing; })) {
        if (m_delegate)
            m_delegate->fragmentInEditingWillChange();
        m_document->setFragmentInEditing(nullptr);
        if (m_delegate)
            m_delegate->fragmentInEditingDidChange();
    }
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification, m_document,
                                               {{kSelectedProjectNodesKey, QVariantList()}});
    m_compView->clearSelection();

    // Section membership and references are both captured before anything is removed, while the
    // sections still hold these nodes and the other nodes still point at them.
    const QList<std::shared_ptr<QBTProjectMapSection>> sections = sectionNodesOf(*patch);
    QVariantList nodes;
    QVariantMap sectionsByNode;
    QVariantList references;
    for (const TBNNodePtr& node : doomed) {
        nodes.append(variantOf(node));
        // A node found in several sections is keyed once, so only the last matching section is
        // kept for it.
        for (const std::shared_ptr<QBTProjectMapSection>& section : sections) {
            if (section->containsNode(node.get()))
                sectionsByNode.insert(identityKey(node.get()), variantOf(section));
        }
        references.append(captureReferences(*patch, *node));
    }
    const QVariantMap record{{kNodesKey, nodes}, {kSectionsByNodeKey, sectionsByNode}, {kReferencesKey, references}};
    // The replay removes them from the graph and from their sections, as the command does.
    removeOrAddNodes(record, false);

    // The same record serves both directions: _addNodesFromUndo registers _deleteNodesFromUndo
    // with it, and that registers _addNodesFromUndo again.
    if (ZWUndoManager* undo = m_document->undoManager()) {
        undo->registerUndo(this, &QBTProjectGraphViewController::_addNodesFromUndo, record);
        undo->setActionName(kDeleteActionName);
    }
    QVariantList deleted;
    for (const TBNNodePtr& node : doomed)
        deleted.append(variantOf(node));
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, patch,
                                               {{kDeletedNodesKey, deleted}, {kSenderKey, QVariant::fromValue<QObject*>(this)}});
    refreshMap();
}

// Adding puts a node into the graph before its section; removing takes it out of its section
// before the graph, so each direction mirrors the other. Sections go through addSection and
// removeSection, and all other nodes through addNode and deleteNode.
void QBTProjectGraphViewController::removeOrAddNodes(const QVariantMap& record, bool adding)
{
    QBTAppPatch* patch = graph();
    if (!patch)
        return;
    const QVariantMap sectionsByNode = record.value(kSectionsByNodeKey).toMap();
    const QVariantList references = record.value(kReferencesKey).toList();
    for (const QVariant& value : record.value(kNodesKey).toList()) {
        const auto node = ZWObjectFromVariant<TBNNode>(value);
        if (!node)
            continue;
        const auto owner = ZWObjectFromVariant<QBTProjectMapSection>(sectionsByNode.value(identityKey(node.get())));
        const auto asSection = std::dynamic_pointer_cast<QBTProjectMapSection>(node);
        if (adding) {
            if (asSection)
                patch->addSection(asSection);
            else
                patch->addNode(node);
            if (owner)
                owner->addProjectNode(node);
        } else {
            if (owner)
                owner->removeProjectNode(node);
            if (asSection)
                patch->removeSection(asSection);
            else
                patch->deleteNode(node);
        }
    }
    // Deleting dropped these references; they come back with their nodes (deleting again drops them).
    if (adding)
        restoreReferences(references);
}

// The restored nodes may be screens with links, so the link connections are rebuilt before the map
// is refreshed.
void QBTProjectGraphViewController::_addNodesFromUndo(const QVariantMap& record)
{
    removeOrAddNodes(record, true);
    if (ZWUndoManager* undo = m_document ? m_document->undoManager() : nullptr)
        undo->registerUndo(this, &QBTProjectGraphViewController::_deleteNodesFromUndo, record);
    if (QBTAppPatch* patch = graph()) {
        patch->recreateConnectionsForFragmentLinks();
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, patch,
                                                   {{kSenderKey, QVariant::fromValue<QObject*>(this)}});
    }
    refreshMap();
}

void QBTProjectGraphViewController::_deleteNodesFromUndo(const QVariantMap& record)
{
    // The selection is cleared first so that no selected view is left pointing at a node that is
    // being removed.
    m_compView->clearSelection();
    removeOrAddNodes(record, false);
    if (ZWUndoManager* undo = m_document ? m_document->undoManager() : nullptr)
        undo->registerUndo(this, &QBTProjectGraphViewController::_addNodesFromUndo, record);
    if (QBTAppPatch* patch = graph()) {
        patch->recreateConnectionsForFragmentLinks();
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, patch,
                                                   {{kSenderKey, QVariant::fromValue<QObject*>(this)}});
    }
    refreshMap();
}

// --- duplicate

QList<TBNNodePtr> QBTProjectGraphViewController::duplicateSelection()
{
    QBTAppPatch* patch = graph();
    if (!patch)
        return {};
    QList<TBNNodePtr> made;
    QVariantList nodes;
    QVariantMap sectionsByNode;
    for (const TBNNodePtr& node : selectedNodes(true)) {
        auto copy = std::dynamic_pointer_cast<TBNNode>(node->copyObject());
        if (!copy) {
            ZWLog(QStringLiteral("** %s: couldn't copy \"%@\""), ZW_METHOD_NAME, node->name());
            continue;
        }
        QString name = node->name();
        // The name is incremented at least once, so a copy never keeps its original's name, and it
        // keeps changing until no node of the graph has it.
        do
            name = QBTIncrementedNameForCopy(name);
        while (graphHasNodeNamed(*patch, name));
        copy->setName(name);
        // Each copy sits 20 right and 15 down from its original, in graph coordinates.
        copy->setCenterPoint(node->centerPoint() + QPointF(20, 15));
        if (auto section = std::dynamic_pointer_cast<QBTProjectMapSection>(copy))
            patch->addSection(section);
        else
            patch->addNode(copy);
        made.append(copy);
        nodes.append(variantOf(copy));
        // Copies join the focused section. The record needs the section's shared pointer, so the
        // loop finds it among the graph's nodes by address.
        if (m_focusSection) {
            m_focusSection->addProjectNode(copy);
            for (const TBNNodePtr& sectionNode : patch->allNodes()) {
                if (sectionNode.get() == m_focusSection)
                    sectionsByNode.insert(identityKey(copy.get()), variantOf(sectionNode));
            }
        }
        // For a copied screen, every clip element is asked to place its output filter nodes in its
        // subpatch.
        if (auto* screen = dynamic_cast<QBTFragment*>(copy.get())) {
            for (const QBTClipContainerPtr& container : screen->clipContainers()) {
                for (const QBTClipBaseElementPtr& element : container->clipsAndGaps()) {
                    if (element)
                        element->placeOutputFilterNodesInSubpatch();
                }
            }
        }
    }
    // Connections are rebuilt and the graph is handed to the editor even when nothing was copied.
    patch->recreateConnectionsForFragmentLinks();
    m_compViewController->setNodeGraph(displayedGraph());
    // Nothing copied is nothing to undo.
    if (made.isEmpty())
        return made;
    // This record has no references list, so when it is replayed removeOrAddNodes reads an empty
    // one and sets nothing back.
    if (ZWUndoManager* undo = m_document->undoManager()) {
        undo->registerUndo(this, &QBTProjectGraphViewController::_deleteNodesFromUndo,
                           QVariantMap{{kNodesKey, nodes}, {kSectionsByNodeKey, sectionsByNode}});
        undo->setActionName(kDuplicateActionName);
    }
    return made;
}

// --- clean up

void QBTProjectGraphViewController::cleanNodesAction(QObject*)
{
    QBTAppPatch* patch = graph();
    if (!patch)
        return;
    // The nodes and their centres are kept as two parallel lists in graph order, taken before the
    // layout moves anything.
    QVariantList nodes, centers;
    for (const TBNNodePtr& node : patch->allNodes()) {
        nodes.append(variantOf(node));
        centers.append(node->centerPoint());
    }
    patch->cleanNodePositionsIgnoringClasses({});
    // The shift is divided by the graph's scale so it always spans 100 points on screen: at a
    // scale of 0.5, dx is 200.
    const double dx = 100.0 / patch->globalScaleFactor();
    for (const TBNNodePtr& node : patch->allNodes())
        node->setCenterPoint(node->centerPoint() + QPointF(dx, 0));
    if (ZWUndoManager* undo = m_document->undoManager()) {
        // Keyed by the nodes themselves: two blocks of one name keep their own places.
        undo->registerUndo(this, &QBTProjectGraphViewController::_repositionNodesFromUndo,
                           QVariantMap{{kMovedNodesKey, nodes}, {kMovedCentersKey, centers}});
        undo->setActionName(kCleanActionName);
    }
    // refreshMap hands the graph to the editor again and recomputes the content bounds, so the
    // moved blocks show at their new places.
    refreshMap();
}
