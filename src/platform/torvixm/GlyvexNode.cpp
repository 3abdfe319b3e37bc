/*
 * Gives every node kind its shared plumbing: lookup of ports and parameters, default rendering
 * hooks for subclasses to override, copying and archiving. Ports are handed out through shared
 * pointers that share the node's own ownership, so a held port keeps its node alive. Archiving
 * writes the name, every parameter value, the non-empty published names and, for each connected
 * input, the upstream node and output name. Decoding applies these to a node whose constructor has
 * already made its ports and default parameters, and fails on a parameter value or connection it
 * cannot apply.
 */
#include "GlyvexNode.h"

#include "GlyvexTree.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(GlyvexNode, ZWObject)

namespace {

// Archive keys; the values under them must keep the same form in encodeWithCoder and
// initWithCoder.
const QString kNameKey = QStringLiteral("Glyvex::name");
const QString kParametersKey = QStringLiteral("Glyvex::parameters");
const QString kPublishedKey = QStringLiteral("Glyvex::publishedNames");
const QString kConnectionsKey = QStringLiteral("Glyvex::connections");

} // namespace

GlyvexNode::GlyvexNode() = default;
GlyvexNode::~GlyvexNode() = default;

std::shared_ptr<GlyvexNode> GlyvexNode::sharedNode() const
{
    // weak_from_this answers an empty pointer when no shared pointer holds the node; the casts
    // give back the non-const node type.
    return std::static_pointer_cast<GlyvexNode>(std::const_pointer_cast<ZWObject>(weak_from_this().lock()));
}

QList<std::shared_ptr<GlyvexInput>> GlyvexNode::inputs() const
{
    const auto self = sharedNode();
    QList<std::shared_ptr<GlyvexInput>> list;
    // The aliasing constructor shares the node's ownership but points at the port; with an empty
    // self the pointer owns nothing.
    for (const auto& input : m_inputs)
        list.append(std::shared_ptr<GlyvexInput>(self, input.get()));
    return list;
}

QList<std::shared_ptr<GlyvexOutput>> GlyvexNode::outputs() const
{
    const auto self = sharedNode();
    QList<std::shared_ptr<GlyvexOutput>> list;
    for (const auto& output : m_outputs)
        list.append(std::shared_ptr<GlyvexOutput>(self, output.get()));
    return list;
}

std::shared_ptr<GlyvexInput> GlyvexNode::inputNamed(const QString& name) const
{
    // The first match wins when two ports share a name.
    for (const auto& input : m_inputs)
        if (input->name() == name)
            return std::shared_ptr<GlyvexInput>(sharedNode(), input.get());
    return nullptr;
}

std::shared_ptr<GlyvexOutput> GlyvexNode::outputNamed(const QString& name) const
{
    for (const auto& output : m_outputs)
        if (output->name() == name)
            return std::shared_ptr<GlyvexOutput>(sharedNode(), output.get());
    return nullptr;
}

GlyvexParameter* GlyvexNode::parameterNamed(const QString& name)
{
    for (auto& parameter : m_parameters)
        if (parameter.name() == name)
            return &parameter;
    return nullptr;
}

const GlyvexParameter* GlyvexNode::parameterNamed(const QString& name) const
{
    // Reuses the non-const lookup; the answer goes back as const, so nothing is changed through
    // it.
    return const_cast<GlyvexNode*>(this)->parameterNamed(name);
}

void GlyvexNode::addInput(const QString& name, GlyvexPortType type)
{
    // The raw owner pointer lets connectToOutput recognise this node when it looks for loops.
    m_inputs.push_back(std::make_unique<GlyvexInput>(this, name, type));
}

void GlyvexNode::addOutput(const QString& name, GlyvexPortType type)
{
    m_outputs.push_back(std::make_unique<GlyvexOutput>(this, name, type));
}

void GlyvexNode::addParameter(const GlyvexParameter& parameter)
{
    m_parameters.push_back(parameter);
}

GlyvexImagePtr GlyvexNode::resultWithoutRendering(GlyvexRenderPass&, const std::vector<GlyvexImagePtr>&) const
{
    // Null makes the renderer call render for every kind that does not override this.
    return nullptr;
}

bool GlyvexNode::render(GlyvexRenderPass&, const std::vector<GlyvexImagePtr>&, GlyvexImage&) const
{
    // Answering false makes the renderer give up on the whole tree, so a kind that renders
    // overrides this.
    return false;
}

bool GlyvexNode::appendFragmentProgram(QString&, const QStringList&, const QString&, int&) const
{
    return false;
}

void GlyvexNode::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    coder.encodeString(m_name, kNameKey);
    QVariantMap values;
    QVariantMap published;
    for (const auto& parameter : m_parameters) {
        // Each parameter is written under its name, so decoding finds it again with
        // parameterNamed.
        values.insert(parameter.name(), parameter.storedValue());
        if (!parameter.publishedName().isEmpty())
            published.insert(parameter.name(), parameter.publishedName());
    }
    coder.encodeValue(values, kParametersKey);
    if (!published.isEmpty())
        coder.encodeValue(published, kPublishedKey);
    // Each connection is stored only on its downstream node; inputs that are unconnected, or whose
    // upstream node is gone, are left out.
    QVariantList connections;
    for (const auto& input : m_inputs) {
        const auto output = input->connectedOutput();
        const auto node = output ? output->ownerNode() : nullptr;
        if (!node)
            continue;
        connections.append(QVariantMap{{QStringLiteral("input"), input->name()},
                                       {QStringLiteral("node"), ZWVariant(node)},
                                       {QStringLiteral("output"), output->name()}});
    }
    if (!connections.isEmpty())
        coder.encodeValue(connections, kConnectionsKey);
}

bool GlyvexNode::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_name = coder.decodeString(kNameKey);
    // Parameters the archive names but this kind lacks, or values out of form, make a damaged node.
    const QVariantMap values = coder.decodeMap(kParametersKey);
    // Parameters the archive does not name keep the values the constructor gave them.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        GlyvexParameter* parameter = parameterNamed(it.key());
        if (!parameter || !parameter->setStoredValue(it.value())) {
            coder.failWithError(ZWError(kZWFoundationErrorDomain, 4864,
                                        ZWFormat("effect node '%@' (%@): bad parameter '%@'", m_name, className(), it.key())));
            return false;
        }
    }
    const QVariantMap published = coder.decodeMap(kPublishedKey);
    // Unlike values, published names of unknown parameters or of a non-string kind are skipped
    // without failing.
    for (auto it = published.constBegin(); it != published.constEnd(); ++it)
        if (GlyvexParameter* parameter = parameterNamed(it.key()); parameter && it.value().typeId() == QMetaType::QString)
            parameter->setPublishedName(it.value().toString());
    const QVariantList connections = coder.decodeList(kConnectionsKey);
    for (const QVariant& entry : connections) {
        const QVariantMap connection = entry.toMap();
        const auto input = inputNamed(connection.value(QStringLiteral("input")).toString());
        const auto node = ZWObjectFromVariant<GlyvexNode>(connection.value(QStringLiteral("node")));
        const auto output = node ? node->outputNamed(connection.value(QStringLiteral("output")).toString()) : nullptr;
        // connectToOutput also refuses other port types and loops, so an archive holding either
        // fails to decode.
        if (!input || !output || !input->connectToOutput(output)) {
            coder.failWithError(ZWError(kZWFoundationErrorDomain, 4864,
                                        ZWFormat("effect node '%@' (%@): bad connection", m_name, className())));
            return false;
        }
    }
    return true;
}

ZWObjectPtr GlyvexNode::copyObject() const
{
    return copyNode();
}

std::shared_ptr<GlyvexNode> GlyvexNode::copyNode() const
{
    // create makes a new instance of the node's own class, whose constructor makes the ports and
    // default parameters; null when create yields nothing or no GlyvexNode.
    auto copy = std::dynamic_pointer_cast<GlyvexNode>(classInfo().create());
    if (!copy)
        return nullptr;
    copy->m_name = m_name;
    // The whole parameter vector is replaced, carrying values and published names; the ports stay
    // new and unconnected.
    copy->m_parameters = m_parameters;
    return copy;
}

QString GlyvexNode::description() const
{
    return ZWFormat("<%@: %p '%@'>", className(), static_cast<const void*>(this), m_name);
}
