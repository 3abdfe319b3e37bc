/*
 * Builds small project graphs for map tests: a root node, screen blocks with one link input and
 * one link output, and sections, all found again by name. Links come in two kinds. setFirstScreen
 * wires the root's prime input to a block's prime output. goTo only adds blocks to a screen's
 * linked set, which the map reads back through mapLinkedNodes.
 */
#include "MapTestDoubles.h"

#include "QBTProjectTypes.h"
#include "ZWClassRegistry.h"

ZW_DEFINE_CLASS(MapTestScreen, QBTProjectNode)

MapTestScreen::MapTestScreen(const QString& name) : QBTProjectNode(name)
{
    _setInputs({TBNInput::create(QStringLiteral("outgoing link"))});
    _setOutputs({TBNOutput::create(QStringLiteral("link to this fragment"))});
}

MapTestGraph::MapTestGraph() : root(std::make_shared<QBTAppPatchRootNode>(QStringLiteral("_root")))
{
    // The root is added to the graph on construction, so every MapTestGraph starts with it.
    graph->addNode(root);
}

MapTestScreenPtr MapTestGraph::screen(const QString& name)
{
    auto node = std::make_shared<MapTestScreen>(name);
    graph->addNode(node);
    // Screens are looked up by name, so a second screen of the same name replaces the earlier
    // entry in this lookup.
    m_screens.insert(name, node);
    return node;
}

MapTestScreenPtr MapTestGraph::operator[](const QString& name) const
{
    return m_screens.value(name);
}

std::shared_ptr<QBTProjectMapSection> MapTestGraph::section(const QString& name, const QStringList& members)
{
    auto section = std::make_shared<QBTProjectMapSection>(name, graph.get());
    graph->addSection(section);
    for (const QString& member : members)
        section->addProjectNode(graph->nodeNamed(member));
    return section;
}

void MapTestGraph::setFirstScreen(const QString& name)
{
    const TBNNodePtr node = graph->nodeNamed(name);
    // An unknown name gives no node, so the input is connected to null, which the header describes
    // as disconnecting.
    root->primeInput()->connectToOutput(node ? node->primeOutput() : nullptr);
}

QString MapTestGraph::firstScreen() const
{
    const TBNOutputPtr output = root->primeInput()->connectedOutput();
    return output && output->owner() ? output->owner()->name() : QString();
}

void MapTestGraph::goTo(const QString& from, const QStringList& to)
{
    for (const QString& name : to)
        m_screens.value(from)->linked.insert(graph->nodeNamed(name).get());
}

QStringList MapTestGraph::inputsOf(const QString& name) const
{
    QStringList lines;
    for (const TBNInputPtr& input : graph->nodeNamed(name)->inputs()) {
        const TBNOutputPtr output = input->connectedOutput();
        // Each line reads like "outgoing link -> Home", or "outgoing link -> none" when nothing is
        // connected.
        lines.append(input->name() + QStringLiteral(" -> ")
                     + (output && output->owner() ? output->owner()->name() : QStringLiteral("none")));
    }
    return lines;
}

void RegisterMapTestTypes()
{
    QBTProjectRegisterTypes();
    ZWClassRegistry::shared().registerClass<MapTestScreen>();
}
