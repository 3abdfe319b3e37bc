/*
 * Reads and writes effect trees as an XML document: a versioned root element holding optional
 * metadata entries, node elements with their parameter values and input connections, and at most
 * one root connection. readTree applies a size limit and an attribute-count limit before a Reader
 * walks the document once. The Reader creates nodes as they appear and collects every connection,
 * links them only after all nodes exist, then checks the tree for loops, keeping the first failure
 * as the error. writeTree gives each node a positional id and writes the same elements in the form
 * the reader accepts.
 */
#include "GlyvexTorvixFormat.h"

#include "GlyvexTree.h"
#include "ZWClassRegistry.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"
#include "ZWXMLMarkup.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <charconv>
#include <cmath>

// Error domain for the errors both functions report, with the kGlyvexError constants as codes.
const QString kGlyvexErrorDomain = QStringLiteral("GlyvexErrorDomain");

namespace {

const QString kRootElement = QStringLiteral("torvix");

// Gives the shortest decimal text that std::to_chars guarantees reads back to the same value; with
// single set the value is first narrowed to float, so 0.1 comes out as "0.1" rather than the long
// expansion of the float's exact value.
QString numberText(double value, bool single)
{
    char buffer[64];
    const auto result = single ? std::to_chars(buffer, buffer + sizeof buffer, float(value))
                               : std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// Surrounding whitespace is allowed, but text that does not parse is refused, and so are
// infinities and NaN even when they parse.
bool parseNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

// What a failing read step answers: false, or a null tree or node.
struct Failure {
    operator bool() const { return false; }
    // Lets each reader step write return fail(...) whether it returns bool or a shared pointer of
    // any type.
    template <class T> operator std::shared_ptr<T>() const { return nullptr; }
};

// Holds the state of one readTree call: the XML stream, the tree being built, nodes by file id and
// connections waiting to be made. run is its one public method.
class Reader {
public:
    Reader(const QByteArray& data, ZWKeyedUnarchiverDelegate* delegate) : m_xml(data), m_delegate(delegate) {}

    // The recorded error is copied out only when no tree results.
    std::shared_ptr<GlyvexTree> run(ZWError* error, QString* name)
    {
        auto tree = read(name);
        if (!tree)
            ZWError::set(error, m_error);
        return tree;
    }

private:
    // A link recorded while reading and made in connect once every node exists, so an input may
    // name a node defined further down the file. line is kept for the message because the stream
    // has moved on by then.
    struct Connection {
        std::shared_ptr<GlyvexInput> input; // null: the root input
        QString node;
        QString output;
        qint64 line = 0;
    };

    // Only the first failure is kept, so a later fail reached while unwinding cannot overwrite the
    // cause; the message carries the stream's current line.
    Failure fail(int code, const QString& text, const QVariantMap& userInfo = {})
    {
        if (m_error.isNull())
            m_error = ZWError(kGlyvexErrorDomain, code,
                              ZWFormat("effect file, line %ld: %@", qint64(m_xml.lineNumber()), text), userInfo);
        return {};
    }

    Failure failXML()
    {
        return fail(kGlyvexErrorMalformed, m_xml.errorString());
    }

    std::shared_ptr<GlyvexTree> read(QString* name)
    {
        // The prolog: a document type declaration is refused, so no entity is ever declared or fetched.
        for (;;) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD)
                return fail(kGlyvexErrorMalformed, QStringLiteral("document type declarations are not allowed"));
            if (token == QXmlStreamReader::Invalid)
                return failXML();
            if (token == QXmlStreamReader::EndDocument)
                return fail(kGlyvexErrorMalformed, QStringLiteral("no effect tree in the file"));
            if (token == QXmlStreamReader::StartElement)
                break;
        }
        // The first element must be the root element, and its version must be an integer from 1 to
        // kVersion. A newer version is reported under its own code rather than as malformed.
        if (m_xml.name() != kRootElement)
            return fail(kGlyvexErrorMalformed, ZWFormat("the document is '%@', not '%@'", m_xml.name().toString(), kRootElement));
        const QString versionText = m_xml.attributes().value(QStringLiteral("version")).toString();
        bool ok = false;
        const int version = versionText.toInt(&ok);
        if (!ok || version < 1)
            return fail(kGlyvexErrorMalformed, ZWFormat("missing or bad version '%@'", versionText));
        if (version > GlyvexTorvixFormat::kVersion)
            return fail(kGlyvexErrorUnsupportedVersion,
                        ZWFormat("format version %d is newer than this program reads (%d)", version, GlyvexTorvixFormat::kVersion));
        // The name is stored only when the attribute is present, so otherwise *name keeps what the
        // caller put there.
        if (name && m_xml.attributes().hasAttribute(QStringLiteral("name")))
            *name = m_xml.attributes().value(QStringLiteral("name")).toString();

        m_tree = GlyvexTree::create();
        bool haveRoot = false;
        // Children of the root element are taken in file order: metadata and node elements may
        // repeat, root may appear at most once, and any other element stops the read.
        while (m_xml.readNextStartElement()) {
            const auto element = m_xml.name();
            if (element == QStringLiteral("metadata")) {
                if (!readMetadata())
                    return nullptr;
            } else if (element == QStringLiteral("node")) {
                if (!readNode())
                    return nullptr;
            } else if (element == QStringLiteral("root")) {
                if (haveRoot)
                    return fail(kGlyvexErrorMalformed, QStringLiteral("more than one root"));
                haveRoot = true;
                // The root connection has no input of its own; connect attaches it to the tree's
                // root input. Any content inside the element is skipped.
                Connection root;
                root.node = m_xml.attributes().value(QStringLiteral("node")).toString();
                root.output = m_xml.attributes().value(QStringLiteral("output")).toString();
                root.line = m_xml.lineNumber();
                m_connections.append(root);
                m_xml.skipCurrentElement();
            } else {
                return fail(kGlyvexErrorMalformed, ZWFormat("unexpected element '%@'", element.toString()));
            }
        }
        if (!m_error.isNull())
            return nullptr;
        // Anything after the root element is checked too (the reader reports extra content).
        while (!m_xml.atEnd())
            m_xml.readNext();
        if (m_xml.hasError())
            return failXML();
        // Connections are made only after the whole document has parsed. The render order is then
        // asked for only to detect a loop, and the order itself is discarded.
        if (!connect())
            return nullptr;
        QList<std::shared_ptr<GlyvexNode>> order;
        if (!m_tree->nodesInRenderOrder(order))
            return fail(kGlyvexErrorCycle, QStringLiteral("the connections form a loop"));
        return m_tree;
    }

    // Each entry needs a key and has an optional type that defaults to string. Its text is
    // converted by that type: integer as a 64-bit integer, real as a finite number, and bool as
    // exactly "true" or "false".
    bool readMetadata()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QStringLiteral("entry"))
                return fail(kGlyvexErrorMalformed, ZWFormat("unexpected element '%@' in the metadata", m_xml.name().toString()));
            const auto attributes = m_xml.attributes();
            const QString key = attributes.value(QStringLiteral("key")).toString();
            const QString type = attributes.hasAttribute(QStringLiteral("type")) ? attributes.value(QStringLiteral("type")).toString()
                                                                                  : QStringLiteral("string");
            if (key.isEmpty())
                return fail(kGlyvexErrorMalformed, QStringLiteral("a metadata entry without a key"));
            // ErrorOnUnexpectedElement turns a child element inside an entry into a stream error,
            // which the next line catches.
            const QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (m_xml.hasError())
                return failXML();
            QVariant value;
            if (type == QStringLiteral("string")) {
                value = text;
            } else if (type == QStringLiteral("integer")) {
                bool ok = false;
                value = text.trimmed().toLongLong(&ok);
                if (!ok)
                    return fail(kGlyvexErrorBadValue, ZWFormat("metadata '%@' is not an integer", key));
            } else if (type == QStringLiteral("real")) {
                double number = 0;
                if (!parseNumber(text, number))
                    return fail(kGlyvexErrorBadValue, ZWFormat("metadata '%@' is not a number", key));
                value = number;
            } else if (type == QStringLiteral("bool")) {
                if (text != QStringLiteral("true") && text != QStringLiteral("false"))
                    return fail(kGlyvexErrorBadValue, ZWFormat("metadata '%@' is not true or false", key));
                value = text == QStringLiteral("true");
            } else {
                return fail(kGlyvexErrorBadValue, ZWFormat("metadata '%@' has the unknown type '%@'", key, type));
            }
            m_tree->setMetadataValue(value, key);
        }
        // True when the stream is fine; otherwise failXML records the stream's error and converts
        // to false.
        return !m_xml.hasError() || failXML();
    }

    // Looks the kind up by class name in the registry. Only when that gives nothing usable and a
    // delegate exists is the delegate asked for a substitute, which must itself be registered. The
    // result must be a GlyvexNode subclass that can be created; otherwise the kind is reported,
    // with its name in the userInfo.
    std::shared_ptr<GlyvexNode> createNode(const QString& kind)
    {
        const ZWClassInfo& nodeKind = GlyvexNode::staticClassInfo();
        const ZWClassInfo* info = ZWClassRegistry::shared().classNamed(kind);
        if ((!info || !info->isSubclassOf(nodeKind)) && m_delegate) {
            // The delegate is asked as the keyed unarchiver asks it, through an unarchiver that holds
            // nothing (it stands for this reader).
            ZWKeyedArchiver empty;
            empty.finishEncoding();
            ZWKeyedUnarchiver stand(empty.encodedData());
            info = m_delegate->unarchiverCannotDecodeObjectOfClassName(stand, kind, QStringList{kind});
            if (info && !ZWClassRegistry::shared().isRegistered(info->name()))
                info = nullptr;
        }
        if (!info || !info->isSubclassOf(nodeKind) || !info->canCreate())
            return fail(kGlyvexErrorUnknownNodeKind, ZWFormat("unknown node kind '%@'", kind),
                        QVariantMap{{QStringLiteral("kind"), kind}});
        return std::dynamic_pointer_cast<GlyvexNode>(info->create());
    }

    bool readNode()
    {
        // The node limit is checked before anything else about the element, so no more than
        // kMaxNodes nodes are ever created.
        if (m_nodes.size() >= GlyvexTorvixFormat::kMaxNodes)
            return fail(kGlyvexErrorTooLarge, ZWFormat("more than %d nodes", GlyvexTorvixFormat::kMaxNodes));
        const auto attributes = m_xml.attributes();
        const QString id = attributes.value(QStringLiteral("id")).toString();
        const QString kind = attributes.value(QStringLiteral("kind")).toString();
        if (id.isEmpty() || kind.isEmpty())
            return fail(kGlyvexErrorMalformed, QStringLiteral("a node needs an id and a kind"));
        if (m_nodes.contains(id))
            return fail(kGlyvexErrorMalformed, ZWFormat("two nodes with the id '%@'", id));
        const auto node = createNode(kind);
        if (!node)
            return false;
        // The node enters the id table and the tree before its parameters and inputs are read.
        node->setName(attributes.value(QStringLiteral("name")).toString());
        m_nodes.insert(id, node);
        m_tree->addNode(node);

        // Names already seen in this node, used to refuse a parameter or input given twice.
        QSet<QString> parameters, inputs;
        while (m_xml.readNextStartElement()) {
            const auto a = m_xml.attributes();
            if (m_xml.name() == QStringLiteral("parameter")) {
                const QString name = a.value(QStringLiteral("name")).toString();
                GlyvexParameter* parameter = node->parameterNamed(name);
                if (!parameter)
                    return fail(kGlyvexErrorBadReference, ZWFormat("node '%@' (%@) has no parameter '%@'", id, kind, name));
                if (parameters.contains(name))
                    return fail(kGlyvexErrorMalformed, ZWFormat("parameter '%@' of node '%@' given twice", name, id));
                parameters.insert(name);
                // The value attribute is optional, and without it the parameter keeps its default.
                // A failing readValue, whether the text does not parse or the parameter refuses
                // it, is reported with the parameter's kind.
                if (a.hasAttribute(QStringLiteral("value")) && !readValue(*parameter, a.value(QStringLiteral("value")).toString()))
                    return fail(kGlyvexErrorBadValue, ZWFormat("bad value '%@' for the %@ parameter '%@' of node '%@'",
                                                               a.value(QStringLiteral("value")).toString(),
                                                               GlyvexParameter::kindName(parameter->kind()), name, id));
                if (a.hasAttribute(QStringLiteral("published"))) {
                    const QString published = a.value(QStringLiteral("published")).toString();
                    // A published attribute that is present but empty is an error, not a way to
                    // leave the parameter unpublished.
                    if (published.isEmpty())
                        return fail(kGlyvexErrorBadValue, ZWFormat("empty published name for parameter '%@'", name));
                    parameter->setPublishedName(published);
                }
            } else if (m_xml.name() == QStringLiteral("input")) {
                const QString name = a.value(QStringLiteral("name")).toString();
                const auto input = node->inputNamed(name);
                if (!input)
                    return fail(kGlyvexErrorBadReference, ZWFormat("node '%@' (%@) has no input '%@'", id, kind, name));
                if (inputs.contains(name))
                    return fail(kGlyvexErrorMalformed, ZWFormat("input '%@' of node '%@' given twice", name, id));
                inputs.insert(name);
                Connection connection;
                connection.input = input;
                connection.node = a.value(QStringLiteral("node")).toString();
                connection.output = a.value(QStringLiteral("output")).toString();
                connection.line = m_xml.lineNumber();
                m_connections.append(connection);
            } else {
                return fail(kGlyvexErrorMalformed, ZWFormat("unexpected element '%@' in node '%@'", m_xml.name().toString(), id));
            }
            // Any content inside a parameter or input element is skipped unread.
            m_xml.skipCurrentElement();
        }
        return !m_xml.hasError() || failXML();
    }

    // Converts text by the parameter's kind and lets setStoredValue decide whether the value is
    // acceptable. Menu takes an integer index, Bool exactly "true" or "false" with no trimming,
    // and Float a finite number. Color takes four finite numbers separated by whitespace, e.g. " 1
    // 0.5 0 1" simplifies to four parts.
    static bool readValue(GlyvexParameter& parameter, const QString& text)
    {
        switch (parameter.kind()) {
        case GlyvexParameter::Kind::Menu: {
            bool ok = false;
            const qint64 index = text.trimmed().toLongLong(&ok);
            return ok && parameter.setStoredValue(index);
        }
        case GlyvexParameter::Kind::Bool:
            if (text != QStringLiteral("true") && text != QStringLiteral("false"))
                return false;
            return parameter.setStoredValue(text == QStringLiteral("true"));
        case GlyvexParameter::Kind::Float: {
            double value = 0;
            return parseNumber(text, value) && parameter.setStoredValue(value);
        }
        case GlyvexParameter::Kind::Color: {
            const QStringList parts = text.simplified().split(QLatin1Char(' '));
            if (parts.size() != 4)
                return false;
            QVariantList rgba;
            for (const QString& part : parts) {
                double value = 0;
                if (!parseNumber(part, value))
                    return false;
                rgba.append(value);
            }
            return parameter.setStoredValue(rgba);
        }
        }
        // Reached only for a kind the switch does not list.
        return false;
    }

    // Connections are made in the order they were recorded. An empty output name picks the node's
    // first output, so a node without outputs then fails as a missing output.
    bool connect()
    {
        for (const Connection& connection : std::as_const(m_connections)) {
            const QString what = connection.input ? ZWFormat("input '%@'", connection.input->name()) : QStringLiteral("the root");
            const auto node = m_nodes.value(connection.node);
            if (!node)
                return fail(kGlyvexErrorBadReference,
                            ZWFormat("%@ (line %ld) names the unknown node '%@'", what, connection.line, connection.node));
            const auto output = connection.output.isEmpty()
                                    ? (node->outputs().isEmpty() ? nullptr : node->outputs().first())
                                    : node->outputNamed(connection.output);
            if (!output)
                return fail(kGlyvexErrorBadReference,
                            ZWFormat("%@ (line %ld) names the missing output '%@' of node '%@'", what, connection.line,
                                     connection.output, connection.node));
            const auto input = connection.input ? connection.input : m_tree->rootInput();
            // A refused connection is reported as a loop when output and input types match, and as
            // differing types otherwise.
            if (!input->connectToOutput(output))
                return fail(output->type() == input->type() ? kGlyvexErrorCycle : kGlyvexErrorBadReference,
                            ZWFormat("%@ (line %ld) cannot be connected to node '%@': %@", what, connection.line,
                                     connection.node,
                                     output->type() == input->type() ? QStringLiteral("the connections form a loop")
                                                                     : QStringLiteral("the types differ")));
        }
        return true;
    }

    QXmlStreamReader m_xml;
    ZWKeyedUnarchiverDelegate* m_delegate;
    ZWError m_error;
    std::shared_ptr<GlyvexTree> m_tree;
    QHash<QString, std::shared_ptr<GlyvexNode>> m_nodes;
    QList<Connection> m_connections;
};

} // namespace

// Two cheap checks run before any parsing: the byte size against kMaxFileBytes, then a scan for
// the largest attribute count on any element.
std::shared_ptr<GlyvexTree> GlyvexTorvixFormat::readTree(const QByteArray& data, ZWKeyedUnarchiverDelegate* delegate,
                                                         ZWError* error, QString* name)
{
    if (data.size() > kMaxFileBytes) {
        ZWError::set(error, kGlyvexErrorDomain, kGlyvexErrorTooLarge,
                     ZWFormat("effect file: larger than %ld bytes", qint64(kMaxFileBytes)));
        return nullptr;
    }
    // The XML reader checks each attribute of an element against all before it: more attributes
    // than any element of the format has are refused before it starts.
    if (ZWMeasureXMLMarkup(QByteArrayView(data)).mostAttributes > kMaxAttributes) {
        ZWError::set(error, kGlyvexErrorDomain, kGlyvexErrorTooLarge,
                     ZWFormat("effect file: an element with more than %d attributes", kMaxAttributes));
        return nullptr;
    }
    Reader reader(data, delegate);
    return reader.run(error, name);
}

// The version is always written; the name is written only when it is not null, so an empty but
// non-null name becomes an empty attribute.
QByteArray GlyvexTorvixFormat::writeTree(const GlyvexTree& tree, const QString& name, ZWError* error)
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(kRootElement);
    xml.writeAttribute(QStringLiteral("version"), QString::number(kVersion));
    if (!name.isNull())
        xml.writeAttribute(QStringLiteral("name"), name);

    // Metadata values are written with the type the reader expects: text with no type attribute,
    // then bool, integer for signed and unsigned integers, and real for finite doubles. Any other
    // value, and any infinite or NaN double, ends the write with an empty result and an error.
    const QVariantMap metadata = tree.publishedMetadata();
    if (!metadata.isEmpty()) {
        xml.writeStartElement(QStringLiteral("metadata"));
        for (auto it = metadata.constBegin(); it != metadata.constEnd(); ++it) {
            const QVariant& value = it.value();
            QString type, text;
            switch (ZWVariantKind(value)) {
            case ZWValueKind::Text:
                type = QStringLiteral("string");
                text = value.toString();
                break;
            case ZWValueKind::Bool:
                type = QStringLiteral("bool");
                text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
                break;
            case ZWValueKind::Integer:
            case ZWValueKind::UnsignedInteger:
                type = QStringLiteral("integer");
                text = value.toString();
                break;
            case ZWValueKind::Double:
                if (!std::isfinite(value.toDouble())) {
                    ZWError::set(error, kGlyvexErrorDomain, kGlyvexErrorBadValue,
                                 ZWFormat("effect file: metadata '%@' is not a finite number", it.key()));
                    return {};
                }
                type = QStringLiteral("real");
                // Doubles are written at full precision so the reader gets the same value back.
                text = numberText(value.toDouble(), false);
                break;
            default:
                ZWError::set(error, kGlyvexErrorDomain, kGlyvexErrorBadValue,
                             ZWFormat("effect file: metadata '%@' holds a %@, which the format cannot carry", it.key(),
                                      QString::fromLatin1(value.typeName())));
                return {};
            }
            xml.writeStartElement(QStringLiteral("entry"));
            xml.writeAttribute(QStringLiteral("key"), it.key());
            if (type != QStringLiteral("string"))
                xml.writeAttribute(QStringLiteral("type"), type);
            xml.writeCharacters(text);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }

    // Ids n1, n2, … follow each node's position in allNodesWithUpstream; e.g. the third node is
    // written as n3. They only tie input and root elements to nodes.
    const auto nodes = tree.allNodesWithUpstream();
    QHash<const GlyvexNode*, QString> ids;
    for (int i = 0; i < nodes.size(); ++i)
        ids.insert(nodes.at(i).get(), QStringLiteral("n%1").arg(i + 1));
    for (const auto& node : nodes) {
        xml.writeStartElement(QStringLiteral("node"));
        xml.writeAttribute(QStringLiteral("id"), ids.value(node.get()));
        xml.writeAttribute(QStringLiteral("kind"), node->className());
        if (!node->name().isEmpty())
            xml.writeAttribute(QStringLiteral("name"), node->name());
        // Every parameter is written with a value, so reading back sets each one instead of
        // leaving defaults.
        for (const auto& parameter : node->parameters()) {
            xml.writeStartElement(QStringLiteral("parameter"));
            xml.writeAttribute(QStringLiteral("name"), parameter.name());
            QString text;
            switch (parameter.kind()) {
            case GlyvexParameter::Kind::Menu:
                text = QString::number(parameter.indexOfSelectedItem());
                break;
            case GlyvexParameter::Kind::Bool:
                text = parameter.boolValue() ? QStringLiteral("true") : QStringLiteral("false");
                break;
            case GlyvexParameter::Kind::Float:
                // Float values are narrowed to single-precision text, while colour components are
                // kept at double precision.
                text = numberText(parameter.floatValue(), true);
                break;
            case GlyvexParameter::Kind::Color: {
                QStringList parts;
                for (double c : parameter.rgbaValue())
                    parts.append(numberText(c, false));
                text = parts.join(QLatin1Char(' '));
                break;
            }
            }
            xml.writeAttribute(QStringLiteral("value"), text);
            if (!parameter.publishedName().isEmpty())
                xml.writeAttribute(QStringLiteral("published"), parameter.publishedName());
            xml.writeEndElement();
        }
        // Unconnected inputs, and inputs fed by a node outside the written set, get no element, so
        // reading back leaves them unconnected.
        for (const auto& input : node->inputPorts()) {
            const auto output = input->connectedOutput();
            if (!output || !ids.contains(output->ownerNodePointer()))
                continue;
            xml.writeStartElement(QStringLiteral("input"));
            xml.writeAttribute(QStringLiteral("name"), input->name());
            xml.writeAttribute(QStringLiteral("node"), ids.value(output->ownerNodePointer()));
            xml.writeAttribute(QStringLiteral("output"), output->name());
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    // The root element is written only when the root input is fed by a written node; without it
    // the reader builds a tree with no root connection.
    if (const auto output = tree.rootInput()->connectedOutput(); output && ids.contains(output->ownerNodePointer())) {
        xml.writeStartElement(QStringLiteral("root"));
        xml.writeAttribute(QStringLiteral("node"), ids.value(output->ownerNodePointer()));
        xml.writeAttribute(QStringLiteral("output"), output->name());
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}
