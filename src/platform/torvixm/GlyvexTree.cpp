/*
 * Holds an effect tree: a list of nodes, a root input owned by the tree, and a metadata map.
 * Reading and writing files is handed to GlyvexTorvixFormat. Templates are read once, cached as
 * private deep copies, and handed out as copies. Several walks share one pattern: start from the
 * listed nodes and the root input, then follow each input's connection upstream, using a seen set
 * so each node is visited once. Copies, archives and render fingerprints take every node such a
 * walk reaches, not only the listed ones.
 */
#include "GlyvexTree.h"

#include "GlyvexFragmentProgram.h"
#include "GlyvexOutput.h"
#include "GlyvexParameter.h"
#include "GlyvexTorvixFormat.h"
#include "PlinthResourceDir.h"
#include "ZWCoder.h"
#include "ZWStringFormat.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <cstring>

ZW_DEFINE_CLASS(GlyvexTree, ZWObject)

namespace {

// The root is archived as its node object plus its output's name, because the output is found
// again by name on the decoded node.
const QString kNodesKey = QStringLiteral("Glyvex::nodes");
const QString kRootNodeKey = QStringLiteral("Glyvex::rootNode");
const QString kRootOutputKey = QStringLiteral("Glyvex::rootOutput");
const QString kMetadataKey = QStringLiteral("Glyvex::metadata");

// Makes a metadata value share no objects. A value whose type is exactly ZWObjectPtr is replaced
// by its copyObject, and the original stays when there is no copy. Lists and maps are rebuilt item
// by item, recursively. Any other value is returned as it stands.
QVariant deepCopyValue(const QVariant& value)
{
    if (value.canConvert<ZWObjectPtr>() && value.typeId() == qMetaTypeId<ZWObjectPtr>()) {
        const ZWObjectPtr object = value.value<ZWObjectPtr>();
        const ZWObjectPtr copy = object ? object->copyObject() : nullptr;
        return copy ? QVariant::fromValue(copy) : value;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        for (QVariant& item : list)
            item = deepCopyValue(item);
        return list;
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = deepCopyValue(it.value());
        return map;
    }
    return value;
}

// The nodes of the tree and every node upstream of them or of the root input, the tree's own first.
QList<std::shared_ptr<GlyvexNode>> everyNode(const QList<std::shared_ptr<GlyvexNode>>& nodes,
                                             const std::shared_ptr<GlyvexNode>& root)
{
    // The seen set lists each node once, even when it feeds several inputs or is met again through
    // a loop, so the walk also ends on loops. Example: listed A and B both fed by C, with the root
    // on an unlisted D, give A, B, D, C.
    QList<std::shared_ptr<GlyvexNode>> all = nodes;
    QSet<const GlyvexNode*> seen;
    for (const auto& node : nodes)
        seen.insert(node.get());
    QList<std::shared_ptr<GlyvexNode>> pending = nodes;
    if (root && !seen.contains(root.get())) {
        seen.insert(root.get());
        all.append(root);
        pending.append(root);
    }
    while (!pending.isEmpty()) {
        const auto node = pending.takeLast();
        for (const auto& input : node->inputPorts()) {
            const auto upstream = input->connectedNode();
            if (upstream && !seen.contains(upstream.get())) {
                seen.insert(upstream.get());
                all.append(upstream);
                pending.append(upstream);
            }
        }
    }
    return all;
}

} // namespace

GlyvexTree::GlyvexTree() : m_rootInput(std::make_unique<GlyvexInput>(nullptr, QStringLiteral("root"), GlyvexPortType::Image))
{
}

GlyvexTree::~GlyvexTree() = default;

std::shared_ptr<GlyvexTree> GlyvexTree::treeFromDotTorvixXMLData(const QByteArray& data,
                                                                ZWKeyedUnarchiverDelegate* delegate, ZWError* error)
{
    return GlyvexTorvixFormat::readTree(data, delegate, error);
}

QByteArray GlyvexTree::dotTorvixXMLData(ZWError* error) const
{
    return GlyvexTorvixFormat::writeTree(*this, QString(), error);
}

QString GlyvexTree::templateResourcePath(const QString& name)
{
    return QStringLiteral(PLINTH_RESOURCE_DIR) + QStringLiteral("/torvix/") + name + QStringLiteral(".torvix");
}

std::shared_ptr<GlyvexTree> GlyvexTree::treeFromTemplateResource(const QString& name, ZWError* error)
{
    // Every element filter reads its template when it first renders: each template is read once and
    // every caller gets a copy of its own.
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const GlyvexTree>> templates;
    {
        // Only the lookup and the insertion hold the lock, while the file is read and parsed
        // outside it.
        const QMutexLocker lock(&mutex);
        if (const auto found = templates.constFind(name); found != templates.constEnd())
            return (*found)->deepCopy();
    }
    QFile file(templateResourcePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ZWError::set(error, kGlyvexErrorDomain, kGlyvexErrorFileIO,
                     ZWFormat("could not read the effect template '%@' (%@)", name, file.errorString()));
        return nullptr;
    }
    // Reading at most one byte over the limit tells an oversized file; asking read() for that many bytes
    // would allocate them.
    const qint64 size = std::clamp<qint64>(file.size(), 0, GlyvexTorvixFormat::kMaxFileBytes);
    const std::shared_ptr<GlyvexTree> tree = treeFromDotTorvixXMLData(file.read(size + 1), nullptr, error);
    if (!tree)
        return nullptr;
    const QMutexLocker lock(&mutex);
    // The cache keeps its own deep copy, so edits the caller makes to the returned tree never
    // reach later callers.
    templates.insert(name, tree->deepCopy());
    return tree;
}

std::shared_ptr<GlyvexInput> GlyvexTree::rootInput() const
{
    // This is an aliasing pointer: it shares ownership of the tree while pointing at the input the
    // tree owns, so holding the input keeps the tree alive. The const cast is needed because
    // weak_from_this on a const object yields a pointer to const.
    const auto self = std::static_pointer_cast<GlyvexTree>(std::const_pointer_cast<ZWObject>(weak_from_this().lock()));
    return std::shared_ptr<GlyvexInput>(self, m_rootInput.get());
}

void GlyvexTree::addNode(const std::shared_ptr<GlyvexNode>& node)
{
    // A null node or one already listed is ignored, so adding a node twice keeps one entry.
    if (!node || m_nodes.contains(node))
        return;
    m_nodes.append(node);
    node->setTree(std::static_pointer_cast<GlyvexTree>(weak_from_this().lock()));
}

void GlyvexTree::removeNode(const std::shared_ptr<GlyvexNode>& node)
{
    if (!node || !m_nodes.removeOne(node))
        return;
    // Only the inputs of the nodes still listed, and the root input, are searched for connections
    // to the removed node.
    for (const auto& other : std::as_const(m_nodes))
        for (const auto& input : other->inputPorts())
            if (input->connectedNode() == node)
                input->disconnect();
    if (m_rootInput->connectedNode() == node)
        m_rootInput->disconnect();
    node->setTree(nullptr);
}

std::shared_ptr<GlyvexNode> GlyvexTree::nodeNamed(const QString& name) const
{
    for (const auto& node : m_nodes)
        if (node->name() == name)
            return node;
    return nullptr;
}

QString GlyvexTree::arbFragProgRepresentation() const
{
    return GlyvexFragmentProgram::programForTree(*this);
}

void GlyvexTree::setMetadataValue(const QVariant& value, const QString& key)
{
    if (!value.isValid())
        m_metadata.remove(key);
    else
        m_metadata.insert(key, value);
}

bool GlyvexTree::worksPixelByPixel() const
{
    // Upstream nodes outside the list count too, since they take part in the render. An empty tree
    // answers true.
    const QList<std::shared_ptr<GlyvexNode>> nodes = allNodesWithUpstream();
    return std::all_of(nodes.begin(), nodes.end(), [](const std::shared_ptr<GlyvexNode>& node) {
        return node->worksPixelByPixel();
    });
}

QList<std::shared_ptr<GlyvexNode>> GlyvexTree::allNodesWithUpstream() const
{
    return everyNode(m_nodes, rootNode());
}

std::shared_ptr<GlyvexTree> GlyvexTree::copy() const
{
    return copyWithMetadata(false);
}

std::shared_ptr<GlyvexTree> GlyvexTree::deepCopy() const
{
    return copyWithMetadata(true);
}

std::shared_ptr<GlyvexTree> GlyvexTree::copyWithMetadata(bool deep) const
{
    auto tree = create();
    // A shallow copy shares the objects held in the metadata with this tree.
    tree->m_metadata = deep ? deepCopyValue(m_metadata).toMap() : m_metadata;
    const auto nodes = everyNode(m_nodes, rootNode());
    QHash<const GlyvexNode*, std::shared_ptr<GlyvexNode>> copies;
    // First pass: copy each reachable node and map original to copy by address. A node whose
    // copyNode answers none is left out, and connections to it are dropped below.
    for (const auto& node : nodes) {
        auto copy = node->copyNode();
        if (!copy)
            continue;
        copies.insert(node.get(), copy);
        tree->addNode(copy);
    }
    // Finds the output of the same name on the copy of the original output's owner, or none when
    // that owner was not copied.
    const auto copiedOutput = [&](const std::shared_ptr<GlyvexOutput>& output) -> std::shared_ptr<GlyvexOutput> {
        const auto copy = output ? copies.value(output->ownerNodePointer()) : nullptr;
        return copy ? copy->outputNamed(output->name()) : nullptr;
    };
    // Second pass: this needs every copy in place, because an input may be fed by a node that is
    // copied later.
    for (const auto& node : nodes) {
        const auto copy = copies.value(node.get());
        if (!copy)
            continue;
        for (const auto& input : node->inputPorts())
            if (const auto output = copiedOutput(input->connectedOutput()))
                copy->inputNamed(input->name())->connectToOutput(output);
    }
    tree->m_rootInput->connectToOutput(copiedOutput(m_rootInput->connectedOutput()));
    return tree;
}

bool GlyvexTree::nodesInRenderOrder(QList<std::shared_ptr<GlyvexNode>>& order) const
{
    order.clear();
    const auto root = rootNode();
    if (!root)
        return true;
    // Depth first; a node is listed once all its upstream nodes are.
    QSet<const GlyvexNode*> done;
    // open holds the nodes on the current path, and meeting one of them again means a loop. done
    // holds finished nodes, so a node feeding several inputs is listed once. Each frame remembers
    // its next input, so no recursion is needed.
    QSet<const GlyvexNode*> open;
    struct Frame {
        std::shared_ptr<GlyvexNode> node;
        size_t next = 0;
    };
    std::vector<Frame> stack{{root, 0}};
    open.insert(root.get());
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const auto& ports = frame.node->inputPorts();
        // Example: root R fed by A and B, with A also fed by B, lists B, A, R. B is skipped the
        // second time because it is done.
        if (frame.next < ports.size()) {
            const auto upstream = ports[frame.next++]->connectedNode();
            if (!upstream || done.contains(upstream.get()))
                continue;
            if (open.contains(upstream.get()))
                return false;
            open.insert(upstream.get());
            stack.push_back({upstream, 0});
            continue;
        }
        open.remove(frame.node.get());
        done.insert(frame.node.get());
        order.append(frame.node);
        stack.pop_back();
    }
    return true;
}

void GlyvexTree::renderFingerprint(std::vector<quint64>& out) const
{
    out.clear();
    // Nodes by position: those of the tree first, then any other the connections reach (copies and
    // archives hold those too), each once.
    std::vector<const GlyvexNode*> nodes;
    nodes.reserve(size_t(m_nodes.size()) + 2);
    for (const std::shared_ptr<GlyvexNode>& node : m_nodes)
        nodes.push_back(node.get());
    // Positions are written rather than addresses, so equal trees built from different node
    // objects give equal numbers. A node not yet seen is appended, and the outer loop visits it
    // later.
    const auto indexOf = [&](const GlyvexNode* node) {
        const auto found = std::find(nodes.begin(), nodes.end(), node);
        if (found != nodes.end())
            return quint64(found - nodes.begin());
        nodes.push_back(node);
        return quint64(nodes.size() - 1);
    };
    // A connection is written as the feeding node's position shifted 16 bits left, with the
    // output's index below. An unconnected input writes all ones. Example: output 1 of the node at
    // position 2 gives 2 << 16 | 1 = 131073.
    const auto connection = [&](const GlyvexInput& input) {
        const std::shared_ptr<GlyvexOutput> output = input.connectedOutput();
        const GlyvexNode* owner = output ? output->ownerNodePointer() : nullptr;
        if (!owner) {
            out.push_back(~quint64(0));
            return;
        }
        const auto& ports = owner->outputPorts();
        quint64 port = 0;
        while (port < ports.size() && ports[port].get() != output.get())
            ++port;
        out.push_back(indexOf(owner) << 16 | port);
    };
    // A string is written as its length, then its UTF-16 units packed four to a word, with the
    // last word holding the remainder. Example: "abc" gives 3, then 0x61 << 32 | 0x62 << 16 |
    // 0x63.
    const auto text = [&](const QString& value) {
        out.push_back(quint64(value.size()));
        quint64 word = 0;
        for (qsizetype i = 0; i < value.size(); ++i) {
            word = word << 16 | value.at(i).unicode();
            if (i % 4 == 3 || i + 1 == value.size()) {
                out.push_back(word);
                word = 0;
            }
        }
    };
    // The raw bit pattern is used, so a change in even the last bit of a value changes the number.
    const auto bits = [](double value) {
        quint64 word = 0;
        std::memcpy(&word, &value, sizeof word);
        return word;
    };
    connection(*m_rootInput);
    for (size_t n = 0; n < nodes.size(); ++n) { // grows while connections reach further nodes
        const GlyvexNode* node = nodes[n];
        // The address of the class info stands for the node's kind. It is the same for every node
        // of a class within one run, so fingerprints are compared only within a process.
        out.push_back(quint64(reinterpret_cast<quintptr>(&node->classInfo())));
        for (const auto& input : node->inputPorts())
            connection(*input);
        for (const GlyvexParameter& parameter : node->parameters()) {
            text(parameter.publishedName());
            switch (parameter.kind()) {
            case GlyvexParameter::Kind::Menu:
                out.push_back(quint64(parameter.indexOfSelectedItem()));
                break;
            case GlyvexParameter::Kind::Bool:
                out.push_back(parameter.boolValue());
                break;
            case GlyvexParameter::Kind::Float:
                out.push_back(bits(parameter.floatValue()));
                break;
            case GlyvexParameter::Kind::Color:
                for (const double component : parameter.rgbaValue())
                    out.push_back(bits(component));
                break;
            }
        }
    }
}

void GlyvexTree::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    QVariantList nodes;
    // Every reachable node is archived, so the root and its upstream nodes decode even when they
    // were never added.
    for (const auto& node : everyNode(m_nodes, rootNode()))
        nodes.append(ZWVariant(node));
    coder.encodeValue(nodes, kNodesKey);
    if (const auto output = m_rootInput->connectedOutput()) {
        coder.encodeObject(output->ownerNode(), kRootNodeKey);
        coder.encodeString(output->name(), kRootOutputKey);
    }
    if (!m_metadata.isEmpty())
        coder.encodeValue(m_metadata, kMetadataKey);
}

bool GlyvexTree::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    const auto self = std::static_pointer_cast<GlyvexTree>(weak_from_this().lock());
    for (const auto& node : coder.decodeObjectList<GlyvexNode>(kNodesKey)) {
        if (!m_nodes.contains(node)) {
            m_nodes.append(node);
            node->setTree(self);
        }
    }
    // A root key that decodes to no node, or that names an output the node lacks, fails the whole
    // decode.
    if (coder.containsValueForKey(kRootNodeKey)) {
        const auto root = coder.decodeObjectOfClass<GlyvexNode>(kRootNodeKey);
        const auto output = root ? root->outputNamed(coder.decodeString(kRootOutputKey)) : nullptr;
        if (!output || !m_rootInput->connectToOutput(output)) {
            coder.failWithError(ZWError(kGlyvexErrorDomain, kGlyvexErrorBadReference,
                                        QStringLiteral("effect tree: the root input names no output")));
            return false;
        }
    }
    m_metadata = coder.decodeMap(kMetadataKey);
    QList<std::shared_ptr<GlyvexNode>> order;
    // The loop check walks from the root, and the order it computes is discarded.
    if (!nodesInRenderOrder(order)) {
        coder.failWithError(ZWError(kGlyvexErrorDomain, kGlyvexErrorCycle, QStringLiteral("effect tree: connection loop")));
        return false;
    }
    return true;
}

QString GlyvexTree::description() const
{
    const auto root = rootNode();
    return ZWFormat("<GlyvexTree: %p, %ld nodes, root '%@'>", static_cast<const void*>(this), qint64(m_nodes.size()),
                    root ? root->name() : QStringLiteral("(none)"));
}
