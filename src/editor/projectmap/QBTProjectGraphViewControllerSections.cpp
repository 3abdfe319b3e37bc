// Map sections on the map: making them, moving blocks in and out, jumping to one and focusing on it, and
// going back to the whole map. Making and moving are undo steps; jumping, focusing and going back are
// navigation and register nothing.

#include "QBTProjectGraphViewController.h"

#include "EDUICompNodeView.h"
#include "EDUICompositionView.h"
#include "QBTAppPatch.h"
#include "QBTAssetFolderNode.h"
#include "QBTCompViewController.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTHelpBubbleNode.h"
#include "QBTProjectMapSection.h"
#include "QBTProjectNode.h"
#include "QBTSatelliteAppNode.h"
#include "ZWStringFormat.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWPopUpButton.h"
#include "ZWUndoManager.h"

#include <QCursor>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace {

// Keys of the undo records: kSectionKey holds a section, kMembershipsKey the list built by
// membershipsOf, and kNodeKey the node of each entry in that list.
const QString kSectionKey = QStringLiteral("section");
const QString kMembershipsKey = QStringLiteral("memberships");
const QString kNodeKey = QStringLiteral("node");

// Nodes travel inside undo records as ZWObject variants; ZWObjectFromVariant reads them back with
// their type.
QVariant variantOf(const TBNNodePtr& node)
{
    return ZWVariant(std::static_pointer_cast<ZWObject>(node));
}

// Sections are picked out by type from all the graph's nodes and keep the graph's order, which is
// also the order of the section menu.
QList<std::shared_ptr<QBTProjectMapSection>> sectionNodesOf(const QBTAppPatch& graph)
{
    QList<std::shared_ptr<QBTProjectMapSection>> sections;
    for (const TBNNodePtr& node : graph.allNodes()) {
        if (auto section = std::dynamic_pointer_cast<QBTProjectMapSection>(node))
            sections.append(section);
    }
    return sections;
}

// Each node with the section that holds it now (none: no section), for the undo of a membership change.
QVariantList membershipsOf(const QBTAppPatch& graph, const QList<TBNNodePtr>& nodes)
{
    const auto sections = sectionNodesOf(graph);
    QVariantList memberships;
    for (const TBNNodePtr& node : nodes) {
        QVariantMap entry{{kNodeKey, variantOf(node)}};
        // Only the first section found to hold the node is recorded; an entry with no kSectionKey
        // means no section, and applyMemberships then takes the node out of every section.
        for (const auto& section : sections) {
            if (section->containsNode(node.get())) {
                entry.insert(kSectionKey, variantOf(section));
                break;
            }
        }
        memberships.append(entry);
    }
    return memberships;
}

// Takes `node` out of every section of the graph but `keep`.
void leaveOtherSections(const QBTAppPatch& graph, const TBNNodePtr& node, const QBTProjectMapSection* keep)
{
    for (const auto& section : sectionNodesOf(graph)) {
        // With `keep` null, the node leaves every section that holds it.
        if (section.get() != keep && section->containsNode(node.get()))
            section->removeProjectNode(node);
    }
}

// For each entry, the node first leaves every section but the recorded one and is then added to
// it, so each node ends up in at most that one section; entries whose node can't be read back are
// skipped.
void applyMemberships(const QBTAppPatch& graph, const QVariantList& memberships)
{
    for (const QVariant& value : memberships) {
        const QVariantMap entry = value.toMap();
        const auto node = ZWObjectFromVariant<TBNNode>(entry.value(kNodeKey));
        if (!node)
            continue;
        const auto section = ZWObjectFromVariant<QBTProjectMapSection>(entry.value(kSectionKey));
        leaveOtherSections(graph, node, section.get());
        if (section)
            section->addProjectNode(node);
    }
}

// Checks all nodes, not only sections, so a new section's name never matches any block's name.
bool graphHasNodeNamed(const QBTAppPatch& graph, const QString& name)
{
    const QList<TBNNodePtr>& nodes = graph.allNodes();
    return std::any_of(nodes.begin(), nodes.end(), [&name](const TBNNodePtr& node) { return node->name() == name; });
}

// Drops every node that is not a project node; the section commands ignore such nodes in the
// selection.
QList<TBNNodePtr> projectNodesOnly(const QList<TBNNodePtr>& nodes)
{
    QList<TBNNodePtr> kept;
    for (const TBNNodePtr& node : nodes) {
        if (dynamic_cast<const QBTProjectNode*>(node.get()))
            kept.append(node);
    }
    return kept;
}

} // namespace

// Satellite apps, help bubbles and asset folders are left out. The name comes from the first
// screen among the rest, or else from a count: with 2 sections already, the name is "Section 3".
void QBTProjectGraphViewController::makeSectionFromSelected(QObject*)
{
    QBTAppPatch* patch = graph();
    if (!patch)
        return;
    QList<TBNNodePtr> candidates;
    for (const TBNNodePtr& node : projectNodesOnly(selectedNodes(false))) {
        const TBNNode* raw = node.get();
        if (dynamic_cast<const QBTSatelliteAppNode*>(raw) || dynamic_cast<const QBTHelpBubbleNode*>(raw)
            || dynamic_cast<const QBTAssetFolderNode*>(raw))
            continue;
        candidates.append(node);
    }
    if (candidates.isEmpty()) {
        ZWLog(QStringLiteral("** no nodes to move into map"));
        return;
    }

    const auto firstScreen = std::find_if(candidates.begin(), candidates.end(), [](const TBNNodePtr& node) {
        return dynamic_cast<const QBTFragment*>(node.get()) != nullptr;
    });
    QString name = firstScreen != candidates.end()
                       ? ZWFormat(QStringLiteral("Section for %@"), (*firstScreen)->name())
                       : ZWFormat(QStringLiteral("Section %ld"), qint64(patch->sections().size() + 1));
    // Repeats until the name is free, feeding each taken name back into QBTIncrementedNameForCopy.
    while (graphHasNodeNamed(*patch, name))
        name = QBTIncrementedNameForCopy(name);

    // Taken before any membership changes, because membershipsOf reads the sections as they are
    // now; the undo restores exactly this.
    const QVariantList before = membershipsOf(*patch, candidates);
    auto section = std::make_shared<QBTProjectMapSection>(name, patch);
    patch->addSection(section);
    // The section is centred on the bounding box of its members' centres: centres (0,0) and
    // (200,100) give (100,50). The candidates are not empty here, so the limits are always
    // replaced.
    double minX = std::numeric_limits<double>::max(), maxX = std::numeric_limits<double>::lowest();
    double minY = minX, maxY = maxX;
    for (const TBNNodePtr& node : candidates) {
        // A block belongs to one section at most.
        leaveOtherSections(*patch, node, section.get());
        section->addProjectNode(node);
        const QPointF centre = node->centerPoint();
        minX = std::min(minX, centre.x());
        maxX = std::max(maxX, centre.x());
        minY = std::min(minY, centre.y());
        maxY = std::max(maxY, centre.y());
    }
    section->setCenterPoint(QPointF((minX + maxX) / 2, (minY + maxY) / 2));

    // The undo removes the section and restores `before`; the same record is passed on between
    // undo and redo.
    if (ZWUndoManager* undo = m_document->undoManager()) {
        undo->registerUndo(this, &QBTProjectGraphViewController::_removeSectionFromUndo,
                           QVariantMap{{kSectionKey, variantOf(section)}, {kMembershipsKey, before}});
        undo->setActionName(kMakeSectionActionName);
    }
    m_compView->clearSelection();
    // Each change to sections is followed by this before the map is redrawn.
    patch->recreateConnectionsForFragmentLinks();
    refreshMap();
}

void QBTProjectGraphViewController::_removeSectionFromUndo(const QVariantMap& record)
{
    QBTAppPatch* patch = graph();
    const auto section = ZWObjectFromVariant<QBTProjectMapSection>(record.value(kSectionKey));
    if (!patch || !section)
        return;
    // A focused section that is being removed is left first, so the map goes back to the whole
    // project.
    if (m_focusSection == section.get())
        goBackFromSection();
    m_compView->clearSelection();
    // The section keeps its member list for the redo.
    patch->removeSection(section);
    // Each member goes back to the section it had before this one was made, or to none.
    applyMemberships(*patch, record.value(kMembershipsKey).toList());
    // Registering during an undo makes this the redo step. _removeSectionFromUndo and
    // _addSectionFromUndo register each other with the same record, so they alternate for as long
    // as undo and redo go on.
    if (ZWUndoManager* undo = m_document->undoManager())
        undo->registerUndo(this, &QBTProjectGraphViewController::_addSectionFromUndo, record);
    patch->recreateConnectionsForFragmentLinks();
    refreshMap();
}

void QBTProjectGraphViewController::_addSectionFromUndo(const QVariantMap& record)
{
    QBTAppPatch* patch = graph();
    const auto section = ZWObjectFromVariant<QBTProjectMapSection>(record.value(kSectionKey));
    if (!patch || !section)
        return;
    m_compView->clearSelection();
    // Members are read before the section is added again. Any of them that joined another section
    // in the meantime are taken out of it, which keeps each block in one section at most.
    const QList<TBNNodePtr> members = section->allNodes();
    patch->addSection(section);
    for (const TBNNodePtr& node : members)
        leaveOtherSections(*patch, node, section.get());
    if (ZWUndoManager* undo = m_document->undoManager())
        undo->registerUndo(this, &QBTProjectGraphViewController::_removeSectionFromUndo, record);
    patch->recreateConnectionsForFragmentLinks();
    refreshMap();
}

// --- the section menu

ZWMenuModel QBTProjectGraphViewController::sectionMenu(bool forJumping)
{
    // One item per section; with no graph the menu is empty.
    ZWMenuModel menu{QString()};
    QBTAppPatch* patch = graph();
    if (!patch)
        return menu;
    for (const auto& section : sectionNodesOf(*patch)) {
        ZWMenuItem item(section->name());
        item.setRepresentedObject(variantOf(section));
        // The action holds only weak references. If the section or the controller is gone when the
        // item is chosen, nothing happens.
        const std::weak_ptr<QBTProjectMapSection> weak = section;
        QPointer<QBTProjectGraphViewController> self(this);
        item.setAction([self, weak, forJumping](const ZWMenuItem&) {
            const auto chosen = weak.lock();
            if (!self || !chosen)
                return;
            if (forJumping)
                self->_jumpToSection(chosen.get());
            else
                self->_moveSelectedIntoSection(chosen.get());
        });
        menu.addItem(item);
    }
    return menu;
}

void QBTProjectGraphViewController::showSectionMenu(bool forJumping, QObject* sender)
{
    const ZWMenuModel menu = sectionMenu(forJumping);
    // When a presenter is set, it shows the menu in place of the pop-up context menu.
    if (m_sectionMenuPresenter) {
        m_sectionMenuPresenter(menu, sender);
        return;
    }
    // The menu opens at the pointer, or just below the sender's bottom-left corner when the sender
    // is a widget.
    QPoint at = QCursor::pos();
    if (auto* widget = qobject_cast<QWidget*>(sender))
        at = widget->mapToGlobal(QPoint(0, widget->height()));
    ZWPopUpButton::popUpContextMenu(menu, at, m_root);
}

void QBTProjectGraphViewController::moveSelectedIntoSection(QObject* sender)
{
    showSectionMenu(false, sender);
}

void QBTProjectGraphViewController::jumpToSection(QObject* sender)
{
    showSectionMenu(true, sender);
}

void QBTProjectGraphViewController::_jumpToSection(QBTProjectMapSection* section)
{
    _focusOnSection(section);
}

void QBTProjectGraphViewController::_moveSelectedIntoSection(QBTProjectMapSection* section)
{
    QBTAppPatch* patch = graph();
    if (!patch || !section)
        return;
    // Every selected project node moves. Unlike when making a section, satellite apps, help
    // bubbles and asset folders are not excluded.
    const QList<TBNNodePtr> moving = projectNodesOnly(selectedNodes(false));
    const QVariantList before = membershipsOf(*patch, moving);
    for (const TBNNodePtr& node : moving) {
        // The node is added first and then leaves the others with this section kept, so its new
        // membership survives.
        section->addProjectNode(node);
        leaveOtherSections(*patch, node, section);
    }
    // No undo step when nothing moved; the selection is still cleared and the map redrawn.
    if (!moving.isEmpty()) {
        if (ZWUndoManager* undo = m_document->undoManager()) {
            undo->registerUndo(this, &QBTProjectGraphViewController::_restoreMembershipsFromUndo,
                               QVariantMap{{kMembershipsKey, before}});
            undo->setActionName(kMoveIntoSectionActionName);
        }
    }
    m_compView->clearSelection();
    patch->recreateConnectionsForFragmentLinks();
    refreshMap();
}

void QBTProjectGraphViewController::moveSelectedOutOfFocusSection(QObject*)
{
    QBTAppPatch* patch = graph();
    if (!patch)
        return;
    QList<TBNNodePtr> moving;
    // Only selected members of the focused section move. With no focus the list stays empty, so
    // the loop below never reads m_focusSection.
    if (m_focusSection) {
        for (const TBNNodePtr& node : projectNodesOnly(selectedNodes(false))) {
            if (m_focusSection->containsNode(node.get()))
                moving.append(node);
        }
    }
    // Each moved node's entry records this section, so undo puts it back.
    const QVariantList before = membershipsOf(*patch, moving);
    for (const TBNNodePtr& node : moving)
        m_focusSection->removeProjectNode(node);
    if (!moving.isEmpty()) {
        if (ZWUndoManager* undo = m_document->undoManager()) {
            undo->registerUndo(this, &QBTProjectGraphViewController::_restoreMembershipsFromUndo,
                               QVariantMap{{kMembershipsKey, before}});
            undo->setActionName(kMoveOutOfSectionActionName);
        }
    }
    m_compView->clearSelection();
    patch->recreateConnectionsForFragmentLinks();
    // The comp view is given the displayed graph again instead of a full refreshMap, and the focus
    // stays as it is.
    m_compViewController->setNodeGraph(displayedGraph());
}

// The current memberships are read before the recorded ones are applied and then registered as the
// reverse step. Each call therefore swaps the two, serving as both undo and redo.
void QBTProjectGraphViewController::_restoreMembershipsFromUndo(const QVariantMap& record)
{
    QBTAppPatch* patch = graph();
    if (!patch)
        return;
    const QVariantList memberships = record.value(kMembershipsKey).toList();
    QList<TBNNodePtr> nodes;
    for (const QVariant& value : memberships) {
        if (const auto node = ZWObjectFromVariant<TBNNode>(value.toMap().value(kNodeKey)))
            nodes.append(node);
    }
    const QVariantList current = membershipsOf(*patch, nodes);
    m_compView->clearSelection();
    applyMemberships(*patch, memberships);
    if (ZWUndoManager* undo = m_document->undoManager())
        undo->registerUndo(this, &QBTProjectGraphViewController::_restoreMembershipsFromUndo,
                           QVariantMap{{kMembershipsKey, current}});
    patch->recreateConnectionsForFragmentLinks();
    refreshMap();
}

// --- focus

void QBTProjectGraphViewController::_focusOnSection(QBTProjectMapSection* section)
{
    QBTAppPatch* patch = graph();
    if (!patch || !section)
        return;
    m_compView->clearSelection();
    m_focusSection = section;
    // The section takes the project's global scale factor before it is shown.
    section->setGlobalScaleFactor(patch->globalScaleFactor());

    const QList<TBNNodePtr> members = section->allNodes();
    if (!members.isEmpty()) {
        double minX = std::numeric_limits<double>::max(), maxX = std::numeric_limits<double>::lowest();
        double minY = minX, maxY = maxX;
        for (const TBNNodePtr& node : members) {
            const QPointF centre = node->centerPoint();
            minX = std::min(minX, centre.x());
            maxX = std::max(maxX, centre.x());
            minY = std::min(minY, centre.y());
            maxY = std::max(maxY, centre.y());
        }
        // The anchor sits midway across the members' centres and 0.3 of the way up their y range.
        // Members move so that the anchor lands 50 above the section's centre. Example: centres
        // spanning x 0–100 and y 0–200 give anchor (50,60); section centre (400,300) gives dx 350
        // and dy 290.
        const QPointF anchor(minX + 0.5 * (maxX - minX), minY + 0.3 * (maxY - minY));
        const QPointF centre = section->centerPoint();
        const double dx = centre.x() - anchor.x();
        double dy = centre.y() + 50 - anchor.y();
        // No member lands below y = 100.
        if (minY + dy < 100)
            dy = 100 - minY;
        // When no shift is needed, the document is not marked as changed.
        if (dx != 0 || dy != 0) {
            for (const TBNNodePtr& node : members)
                node->setCenterPoint(node->centerPoint() + QPointF(dx, dy));
            // The members' places in the project are what moved.
            if (m_document)
                m_document->updateChangeCount(ZWDocumentChangeType::Done);
        }
    }
    m_compViewController->setNodeGraph(displayedGraph());
    m_compView->recalcContentBounds();
    m_compView->setBackgroundColor(kFocusBackgroundColor);
    // Runs on the main queue a moment later rather than at once.
    ZWMainQueue::after(0.001, this, [this] { _showOrHideQuickTools(); });
}

void QBTProjectGraphViewController::goBackFromSection(QObject*)
{
    // With focus cleared and the selection empty, the quick tools call at the end hides the bar.
    m_focusSection = nullptr;
    m_compView->setBackgroundColor(m_defaultBgColor);
    m_compView->clearSelection();
    refreshMap();
    _showOrHideQuickTools();
}
