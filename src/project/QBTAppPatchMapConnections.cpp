// The project map's typed connections, rebuilt from the links the blocks hold, and the link depths the
// exporters order screens by.

#include "QBTAppPatch.h"
#include "QBTAppPatchScreen.h"
#include "QBTFragmentNeighbours.h"
#include "QBTMapLinkSource.h"
#include "QBTProjectConnectionTypes.h"
#include "QBTProjectMapSection.h"
#include "QBTSatelliteAppNode.h"
#include "ZWLog.h"

#include <algorithm>
#include <utility>

namespace {

const QString kGoToInputName = QStringLiteral("outgoing link");
const QString& kGoToTypeKey = kQBTProjectConnectionType_GoTo;
const QString kNestedInputName = QStringLiteral("nested");
const QString& kNestedTypeKey = kQBTProjectConnectionType_Nested;
const QString kDataSourceInputName = QStringLiteral("data source");
const QString& kDataSourceTypeKey = kQBTProjectConnectionType_DataSource;
// Passed as the %s prefix of every log message below.
const char* const kRebuildMethodName = "-[QBTAppPatch recreateConnectionsForFragmentLinks]";

// Blocks of an unordered link set in node-list order; blocks outside the graph are left out.
class NodeOrder {
public:
    // Each block's position in the given list becomes its sort key; a block listed twice keeps the
    // later index.
    explicit NodeOrder(const QList<TBNNodePtr>& nodes)
    {
        m_index.reserve(nodes.size());
        for (qsizetype i = 0; i < nodes.size(); ++i)
            m_index.insert(nodes[i].get(), i);
    }

    // Sorting the (index, block) pairs puts blocks in list order, so the output does not depend on
    // the set's iteration order.
    QList<TBNNode*> ordered(const QSet<TBNNode*>& set) const
    {
        QList<std::pair<qsizetype, TBNNode*>> indexed;
        indexed.reserve(set.size());
        for (TBNNode* node : set) {
            const auto found = m_index.constFind(node);
            if (found != m_index.cend())
                indexed.append({found.value(), node});
        }
        std::sort(indexed.begin(), indexed.end());
        QList<TBNNode*> result;
        result.reserve(indexed.size());
        for (const auto& entry : indexed)
            result.append(entry.second);
        return result;
    }

private:
    QHash<const TBNNode*, qsizetype> m_index;
};

// Null when the block has no prime input, the input is unconnected, or the connected output has no
// owner.
TBNNode* nodeConnectedToPrimeInput(const TBNNode& node)
{
    const TBNInputPtr input = node.primeInput();
    const TBNOutputPtr output = input ? input->connectedOutput() : nullptr;
    return output ? output->owner() : nullptr;
}

// Walks the go-to and nesting links from `start` (nested screens first), giving each block reached for
// the first time the depth of its walk. Iterative, in the order a recursive walk would take.
void walkLinkDepths(TBNNode* start, const NodeOrder& order, QHash<QString, qint64>& depths)
{
    QList<std::pair<TBNNode*, qint64>> stack{{start, 1}};
    while (!stack.isEmpty()) {
        const auto [node, depth] = stack.takeLast();
        // depths.value returns 0 for a name not yet seen, so any stored depth (always at least 1)
        // marks the block as done. Depths are keyed by name, so blocks that share a name share one
        // entry.
        if (!node || depths.value(node->name()) > 0)
            continue;
        depths.insert(node->name(), depth);
        const auto* source = dynamic_cast<const QBTMapLinkSource*>(node);
        if (!source)
            continue;
        const QList<TBNNode*> nested = order.ordered(source->mapNestedNodes());
        const QList<TBNNode*> linked = order.ordered(source->mapLinkedNodes());
        // Pushed in reverse, so that nested blocks (in order) are walked before linked ones.
        for (auto it = linked.crbegin(); it != linked.crend(); ++it)
            stack.append({*it, depth + 1});
        for (auto it = nested.crbegin(); it != nested.crend(); ++it)
            stack.append({*it, depth + 1});
    }
}

// The launch screen's walk runs first, so a block also reachable from a satellite keeps its depth
// from the launch walk. Each satellite then starts a new walk at depth 1 from the block its prime
// input is connected to.
QHash<QString, qint64> linkDepths(const QBTAppPatch& graph, const NodeOrder& order)
{
    QHash<QString, qint64> depths;
    if (const QBTAppPatchRootNode* root = graph.rootNode())
        walkLinkDepths(nodeConnectedToPrimeInput(*root), order, depths);
    for (const TBNNodePtr& node : graph.allNodes()) {
        if (dynamic_cast<const QBTSatelliteAppNode*>(node.get()))
            walkLinkDepths(nodeConnectedToPrimeInput(*node), order, depths);
    }
    return depths;
}

// Only a menu whose menuFormat() returns 1 counts.
bool isDrawer(const TBNNode& node)
{
    const auto* menu = dynamic_cast<const QBTMenuFormatting*>(&node);
    return menu && menu->menuFormat() == 1;
}

// An input waiting to be attached, paired with the prime output of the block it will connect to.
struct NewInput {
    TBNInputPtr input;
    TBNOutputPtr target;
};

void addInput(QList<NewInput>& inputs, const QString& name, const QString& typeKey, const TBNNode& target)
{
    inputs.append({TBNInput::create(name, typeKey), target.primeOutput()});
}

void replaceInputs(TBNNode& node, const QList<NewInput>& inputs)
{
    QList<TBNInputPtr> ports;
    ports.reserve(inputs.size());
    for (const NewInput& entry : inputs)
        ports.append(entry.input);
    // The full input list is installed on the block first, and only then is each input connected
    // to its target.
    node._setInputs(ports);
    for (const NewInput& entry : inputs)
        entry.input->connectToOutput(entry.target);
}

void disconnectInputs(const TBNNode& node)
{
    for (const TBNInputPtr& input : node.inputs())
        input->disconnect();
}

// Whether `to` is reached from `from` by following inputs to the blocks they are connected to (or is
// `from` itself).
bool closesCycle(const TBNNode& from, const TBNNode& to)
{
    // Used before adding an input from `to` toward `from`: if `from` already reaches `to`
    // upstream, the new input would close a loop.
    return &from == &to || from.hasUpstreamConnectionToNode(&to);
}

// One pass over the map. run() fills the depths and section lookup before any block is rebuilt,
// and each rebuilt block is connected at once. Later cycle checks therefore see the connections
// made earlier in the same pass, so node-list order decides which of two conflicting links
// survives.
class ConnectionRebuild {
public:
    explicit ConnectionRebuild(QBTAppPatch& graph) : m_graph(graph), m_order(graph.allNodes()) {}

    void run();

private:
    // Blocks the depth walk never reached, and null, count as depth 0.
    qint64 depthOf(const TBNNode* node) const { return node ? m_depths.value(node->name()) : 0; }
    QBTProjectMapSection* sectionOf(const TBNNode* node) const { return m_sectionOfMember.value(node); }
    void rebuildSection(QBTProjectMapSection& section);
    void rebuildLinkingBlock(TBNNode& node, QBTMapLinkSource& source);

    QBTAppPatch& m_graph;
    NodeOrder m_order;
    QHash<QString, qint64> m_depths;
    qint64 m_greatestDepth = 0;
    TBNOutputPtr m_launchOutput;
    QList<QBTProjectMapSection*> m_sections;
    // The first section, in node-list order, that holds a block.
    QHash<const TBNNode*, QBTProjectMapSection*> m_sectionOfMember;
};

void ConnectionRebuild::run()
{
    const std::shared_ptr<QBTAppPatchRootNode> root = m_graph.rootNodePtr();
    const TBNInputPtr launchInput = root ? root->primeInput() : nullptr;
    // The block the launch input points at is remembered before inputs are torn down;
    // rebuildSection may redirect it, and it is reconnected at the end.
    m_launchOutput = launchInput ? launchInput->connectedOutput() : nullptr;

    const QList<TBNNodePtr> nodes = m_graph.nodeEnumerator();
    for (const TBNNodePtr& node : nodes) {
        if (auto* section = dynamic_cast<QBTProjectMapSection*>(node.get())) {
            m_sections.append(section);
            // Sections and linking blocks lose all inputs here, and linking blocks lose their
            // backlinks and thumbnail, so everything below starts from an empty set.
            disconnectInputs(*section);
        } else if (auto* source = dynamic_cast<QBTMapLinkSource*>(node.get())) {
            disconnectInputs(*node);
            source->mapResetBacklinksAndThumbnail();
        }
    }
    // Walked backwards, so that the first section holding a block is the one kept.
    for (auto it = m_sections.crbegin(); it != m_sections.crend(); ++it) {
        for (const TBNNodePtr& member : (*it)->allNodes())
            m_sectionOfMember.insert(member.get(), *it);
    }

    // Depths come from the blocks' own link sets and the root and satellite prime inputs, not from
    // the inputs just disconnected.
    m_depths = linkDepths(m_graph, m_order);
    for (const qint64 depth : std::as_const(m_depths))
        m_greatestDepth = std::max(m_greatestDepth, depth);

    for (const TBNNodePtr& node : nodes) {
        if (auto* section = dynamic_cast<QBTProjectMapSection*>(node.get()))
            rebuildSection(*section);
        else if (auto* source = dynamic_cast<QBTMapLinkSource*>(node.get()))
            rebuildLinkingBlock(*node, *source);
    }

    // Reconnects the launch input to the block or section chosen during the rebuild.
    if (m_launchOutput && launchInput)
        launchInput->connectToOutput(m_launchOutput);
}

void ConnectionRebuild::rebuildSection(QBTProjectMapSection& section)
{
    QList<NewInput> inputs;
    // If the launch went to this section and it remembers a first launch block, the launch is
    // pointed back at that block so that the member scan below can find it again.
    if (m_launchOutput && m_launchOutput->owner() == &section && section.firstLaunchNode()) {
        if (TBNOutputPtr remembered = section.firstLaunchNode()->primeOutput())
            m_launchOutput = remembered;
    }
    section.setFirstLaunchNode(nullptr);
    for (const TBNNodePtr& member : section.allNodes()) {
        // A member that receives the launch becomes the section's first launch block, and the
        // launch itself then goes to the section's prime output.
        if (m_launchOutput && m_launchOutput->owner() == member.get()) {
            section.setFirstLaunchNode(member);
            m_launchOutput = section.primeOutput();
        }
        if (!dynamic_cast<const QBTAppPatchScreen*>(member.get()))
            continue;
        const auto* source = dynamic_cast<const QBTMapLinkSource*>(member.get());
        if (!source)
            continue;
        for (TBNNode* linked : m_order.ordered(source->mapLinkedNodes())) {
            // Only screen members that are link sources contribute. A linked block that already
            // reaches the member upstream is skipped and logged.
            if (closesCycle(*linked, *member)) {
                ZWLog(QStringLiteral("** %s (section '%@'): contained fragment '%@' has circular connection to "
                                     "itself via linked fragment '%@'"),
                      kRebuildMethodName, section.name(), member->name(), linked->name());
                continue;
            }
            QBTProjectMapSection* target = sectionOf(linked);
            if (target == &section)
                continue;
            // A go-to toward a section that already reaches this one upstream would make the two
            // sections a loop, so it is only logged.
            if (target && target->hasUpstreamConnectionToNode(&section)) {
                ZWLog(QStringLiteral("** %s (section '%@'): containing section '%@' has circular connection to section"),
                      kRebuildMethodName, section.name(), target->name());
            } else if (depthOf(linked) >= depthOf(member.get())) {
                addInput(inputs, kGoToInputName, kGoToTypeKey, target ? static_cast<TBNNode&>(*target) : *linked);
            }
        }
    }
    replaceInputs(section, inputs);
}

void ConnectionRebuild::rebuildLinkingBlock(TBNNode& node, QBTMapLinkSource& source)
{
    const qint64 depth = depthOf(&node);
    const bool hasNavBar = source.mapHasNavBar();
    QBTProjectMapSection* ownSection = sectionOf(&node);
    QList<NewInput> inputs;

    // Blocks at the greatest depth get no go-to inputs. If no block was reached, every depth and
    // the greatest are 0, so no block gets any.
    if (depth != m_greatestDepth) {
        for (TBNNode* linked : m_order.ordered(source.mapLinkedNodes())) {
            QBTProjectMapSection* linkedSection = sectionOf(linked);
            // A block inside a section only connects to blocks of that same section.
            if (ownSection && linkedSection != ownSection)
                continue;
            bool added = false;
            if (ownSection && linked->hasUpstreamConnectionToNode(ownSection)) {
                ZWLog(QStringLiteral("** %s: '%@' has circular connection to its section via linked fragment '%@'"),
                      kRebuildMethodName, node.name(), linked->name());
            } else if (linked->hasUpstreamConnectionToNode(&node)) {
                ZWLog(QStringLiteral("** %s: '%@' has circular connection to itself via linked fragment '%@'"),
                      kRebuildMethodName, node.name(), linked->name());
            } else if (!linkedSection) {
                addInput(inputs, kGoToInputName, kGoToTypeKey, *linked);
                added = true;
            } else {
                // A sectioned target is judged by its deepest member. With members at depths 2, 3
                // and 5 and this block at 4, 5 > 4, so the section is connected; at this block's
                // depth 5 it would not be.
                qint64 sectionDepth = 0;
                for (const TBNNodePtr& member : linkedSection->allNodes())
                    sectionDepth = std::max(sectionDepth, depthOf(member.get()));
                if (sectionDepth > depth) {
                    if (linkedSection->hasUpstreamConnectionToNode(&node)) {
                        ZWLog(QStringLiteral("** %s: '%@' has circular connection to itself via linked fragment "
                                             "'%@''s section"),
                              kRebuildMethodName, node.name(), linked->name());
                    } else {
                        addInput(inputs, kGoToInputName, kGoToTypeKey, *linkedSection);
                        added = true;
                    }
                }
            }
            const auto* linkedSource = dynamic_cast<const QBTMapLinkSource*>(linked);
            // A backlink is recorded only for a link that produced an input and only when both
            // blocks have a nav bar.
            if (added && hasNavBar && linkedSource && linkedSource->mapHasNavBar())
                source.mapAddBacklinkedNode(linked);
        }
    }
    // Nested blocks are connected whatever their depth, but still not when that would close a
    // loop.
    for (TBNNode* nested : m_order.ordered(source.mapNestedNodes())) {
        if (nested->hasUpstreamConnectionToNode(&node)) {
            ZWLog(QStringLiteral("** %s: '%@' has circular connection to itself via nested fragment '%@'"),
                  kRebuildMethodName, node.name(), nested->name());
        } else {
            addInput(inputs, kNestedInputName, kNestedTypeKey, *nested);
        }
    }
    // Data sources and switch blocks are connected without any depth or cycle check; switch blocks
    // use the go-to type. Inputs end up ordered as go-to links, nested, data sources, switches.
    for (TBNNode* dataSource : m_order.ordered(source.mapDataSourceNodes()))
        addInput(inputs, kDataSourceInputName, kDataSourceTypeKey, *dataSource);
    for (TBNNode* switchNode : m_order.ordered(source.mapSwitchNodes()))
        addInput(inputs, kGoToInputName, kGoToTypeKey, *switchNode);
    replaceInputs(node, inputs);
}

} // namespace

// Builds a fresh node order on every call, so the result follows the current node list.
QHash<QString, qint64> QBTAppPatch::fragmentLinkDepthsByNodeName() const
{
    return linkDepths(*this, NodeOrder(allNodes()));
}

QList<TBNNodePtr> QBTAppPatch::fragmentsSortedByLinkDepth() const
{
    const QHash<QString, qint64> depths = fragmentLinkDepthsByNodeName();
    QList<TBNNodePtr> blocks;
    for (const TBNNodePtr& node : allNodes()) {
        if (dynamic_cast<const QBTAppPatchScreen*>(node.get()) || dynamic_cast<const QBTSwitchNode*>(node.get()))
            blocks.append(node);
    }
    // Sorts only screens and switch blocks, drawers first, then deepest first. The sort is stable,
    // so ties keep node-list order and unreached blocks (depth 0) end up last.
    std::stable_sort(blocks.begin(), blocks.end(), [&depths](const TBNNodePtr& p, const TBNNodePtr& q) {
        const bool drawerP = isDrawer(*p);
        const bool drawerQ = isDrawer(*q);
        // Two drawers compare as equal, so they too keep their node-list order.
        if (drawerP || drawerQ)
            return drawerP && !drawerQ;
        return depths.value(p->name()) > depths.value(q->name());
    });
    return blocks;
}

void QBTAppPatch::recreateConnectionsForFragmentLinks()
{
    // Each call builds a new rebuild object, so no state carries over from one call to the next.
    ConnectionRebuild(*this).run();
}

void QBTAppPatch::addSection(const std::shared_ptr<QBTProjectMapSection>& section)
{
    if (!section)
        return;
    // Adding a section twice adds neither the block nor the list entry again, but the back pointer
    // to this patch is set on every call.
    if (!containsNode(section.get()))
        addNode(section);
    if (!m_sections.contains(section))
        m_sections.append(section);
    section->setAppPatch(this);
}

void QBTAppPatch::removeSection(const std::shared_ptr<QBTProjectMapSection>& section)
{
    if (!section)
        return;
    // A null section is ignored. Otherwise the block is deleted from the graph before its entry is
    // removed from the section list.
    deleteNode(section);
    m_sections.removeAll(section);
}
