#include "ZWPropertyListTree.h"

#include "ZWPropertyListXML.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr quint64 kMaxPoolBytes = std::numeric_limits<quint32>::max();

// The text of a number without the spaces around it, in `buffer` (kept for its capacity); other
// characters than ASCII become '?', which no number holds.
std::string_view asciiOf(QStringView text, std::string& buffer)
{
    text = text.trimmed();
    buffer.resize(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i)
        buffer[size_t(i)] = text[i].unicode() < 0x80 ? char(text[i].unicode()) : '?';
    return buffer;
}

// A number of an <integer>: decimal or 0x hexadecimal, signed; larger than 64 bits is refused.
bool parseInteger(std::string_view s, qint64* value)
{
    const char* p = s.data();
    const char* end = p + s.size();
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    int base = 10;
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    quint64 magnitude = 0;
    const auto [stop, ec] = std::from_chars(p, end, magnitude, base);
    if (p == end || ec != std::errc() || stop != end)
        return false;
    if (negative && magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
        return false;
    // Above the signed range the bits are kept, as the lists' writers store unsigned numbers.
    *value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

// A number of a <real>, in the C locale whatever the program's: also "nan", "inf", "+infinity" and
// "-infinity"; beyond the range of doubles it is infinite (or zero for tiny numbers), as C reads it.
bool parseReal(std::string_view s, double* value)
{
    const char* p = s.data();
    const char* end = p + s.size();
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    if (p == end || *p == '-' || *p == '+')
        return false;
    double v = 0;
    const auto [stop, ec] = std::from_chars(p, end, v);
    if (stop != end)
        return false;
    if (ec == std::errc::result_out_of_range) {
        const size_t e = s.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-';
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        return false;
    }
    *value = negative ? -v : v;
    return true;
}

} // namespace

// Reads XML into a tree's arrays, one token at a time.
class ZWPropertyListXMLReader {
public:
    ZWPropertyListXMLReader(ZWPropertyListTree& tree, const QByteArray& data) : m_tree(tree), m_xml(data) {}

    bool run(ZWError* error);

private:
    using Node = ZWPropertyListTree::Node;
    using Type = ZWPropertyListTree::Type;
    struct Frame {
        Node node = ZWPropertyListTree::kNone;
        Node last = ZWPropertyListTree::kNone;
        bool dictionary = false;
        bool keyPending = false;
        ZWPropertyListTree::Span key;
    };

    bool refuse(const QString& text);
    template <typename Sink> void elementText(QLatin1StringView element, Sink sink);
    bool storeText(QLatin1StringView element, ZWPropertyListTree::Span* span);
    bool store(QByteArrayView bytes, ZWPropertyListTree::Span* span);
    Node attach(Type type);
    bool element(QStringView name);
    bool scalar(QStringView name);
    bool close();

    ZWPropertyListTree& m_tree;
    QXmlStreamReader m_xml;
    std::vector<Frame> m_open;
    bool m_failed = false;
    QString m_why;
    QString m_scratch; // the text of a number, date or data element, kept for its capacity
    std::string m_ascii;
};

bool ZWPropertyListXMLReader::refuse(const QString& text)
{
    if (!m_failed) {
        m_failed = true;
        m_why = QStringLiteral("%1 (line %2)").arg(text).arg(m_xml.lineNumber());
    }
    return false;
}

// Hands `sink` the text of the element just begun, piece by piece, up to its end tag. Entities are
// refused where the list is read (DTD), so a reference left unresolved names one that nothing declares.
template <typename Sink>
void ZWPropertyListXMLReader::elementText(QLatin1StringView element, Sink sink)
{
    for (;;) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::Characters:
            sink(m_xml.text());
            break;
        case QXmlStreamReader::EndElement:
            return;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        case QXmlStreamReader::EntityReference:
            refuse(QStringLiteral("the property list refers to the undeclared entity &%1;").arg(m_xml.name()));
            return;
        case QXmlStreamReader::StartElement:
            refuse(QStringLiteral("the property list holds an element <%1> inside <%2>").arg(m_xml.name(), element));
            return;
        default:
            refuse(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("the property list ends inside <%1>").arg(element));
            return;
        }
    }
}

// The text of the element just begun, as UTF-8 straight into the pool (XML has already refused
// unpaired surrogates).
bool ZWPropertyListXMLReader::storeText(QLatin1StringView element, ZWPropertyListTree::Span* span)
{
    std::string& pool = m_tree.m_pool;
    const size_t start = pool.size();
    elementText(element, [&](QStringView text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char32_t u = text[i].unicode();
            if (u < 0x80) {
                pool.push_back(char(u));
            } else if (u < 0x800) {
                pool.push_back(char(0xc0 | (u >> 6)));
                pool.push_back(char(0x80 | (u & 0x3f)));
            } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                const char32_t c = QChar::surrogateToUcs4(char16_t(u), text[++i].unicode());
                pool.push_back(char(0xf0 | (c >> 18)));
                pool.push_back(char(0x80 | ((c >> 12) & 0x3f)));
                pool.push_back(char(0x80 | ((c >> 6) & 0x3f)));
                pool.push_back(char(0x80 | (c & 0x3f)));
            } else {
                pool.push_back(char(0xe0 | (u >> 12)));
                pool.push_back(char(0x80 | ((u >> 6) & 0x3f)));
                pool.push_back(char(0x80 | (u & 0x3f)));
            }
        }
    });
    if (m_failed)
        return false;
    if (pool.size() >= kMaxPoolBytes)
        return refuse(QStringLiteral("the property list is too large to read"));
    span->offset = quint32(start);
    span->length = quint32(pool.size() - start);
    return true;
}

bool ZWPropertyListXMLReader::store(QByteArrayView bytes, ZWPropertyListTree::Span* span)
{
    if (quint64(m_tree.m_pool.size()) + quint64(bytes.size()) >= kMaxPoolBytes)
        return refuse(QStringLiteral("the property list is too large to read"));
    span->offset = quint32(m_tree.m_pool.size());
    span->length = quint32(bytes.size());
    m_tree.m_pool.append(bytes.data(), size_t(bytes.size()));
    return true;
}

ZWPropertyListTree::Node ZWPropertyListXMLReader::attach(Type type)
{
    if (m_open.empty()) {
        if (!m_tree.m_nodes.empty()) {
            refuse(QStringLiteral("the property list holds more than one value"));
            return ZWPropertyListTree::kNone;
        }
        return m_tree.add(type);
    }
    Frame& f = m_open.back();
    if (f.dictionary && !f.keyPending) {
        refuse(QStringLiteral("a dictionary holds a value without a key"));
        return ZWPropertyListTree::kNone;
    }
    const Node n = m_tree.add(type);
    auto& items = m_tree.m_nodes;
    if (f.dictionary) {
        items[size_t(n)].key = f.key;
        f.keyPending = false;
    }
    if (f.last == ZWPropertyListTree::kNone)
        items[size_t(f.node)].first = n;
    else
        items[size_t(f.last)].next = n;
    f.last = n;
    ++items[size_t(f.node)].count;
    return n;
}

bool ZWPropertyListXMLReader::element(QStringView name)
{
    if (name == u"plist") {
        if (!m_open.empty() || !m_tree.m_nodes.empty())
            return refuse(QStringLiteral("a <plist> element inside the list"));
        return true;
    }
    const bool dictionary = name == u"dict";
    if (dictionary || name == u"array") {
        if (m_open.size() >= size_t(ZWPropertyList::kMaxNestingDepth))
            return refuse(QStringLiteral("the property list is nested too deeply"));
        const Node n = attach(dictionary ? Type::Dictionary : Type::Array);
        if (n == ZWPropertyListTree::kNone)
            return false;
        m_open.push_back({n, ZWPropertyListTree::kNone, dictionary, false, {}});
        return true;
    }
    if (name == u"key") {
        if (m_open.empty() || !m_open.back().dictionary)
            return refuse(QStringLiteral("a <key> outside a dictionary"));
        Frame& f = m_open.back();
        if (f.keyPending)
            return refuse(QStringLiteral("the key \"%1\" has no value")
                              .arg(QString::fromUtf8(m_tree.bytes(f.key).data(), qsizetype(f.key.length))));
        if (m_tree.m_nodes[size_t(f.node)].count >= ZWPropertyList::kMaxDictionaryEntries)
            return refuse(QStringLiteral("the property list has a dictionary of more than %1 keys")
                              .arg(ZWPropertyList::kMaxDictionaryEntries));
        if (!storeText(QLatin1StringView("key"), &f.key))
            return false;
        f.keyPending = true;
        return true;
    }
    return scalar(name);
}

bool ZWPropertyListXMLReader::scalar(QStringView name)
{
    static const struct {
        QLatin1StringView tag;
        Type type;
    } kinds[] = {
        {QLatin1StringView("string"), Type::String}, {QLatin1StringView("integer"), Type::Integer},
        {QLatin1StringView("real"), Type::Real},     {QLatin1StringView("true"), Type::Boolean},
        {QLatin1StringView("false"), Type::Boolean}, {QLatin1StringView("data"), Type::Data},
        {QLatin1StringView("date"), Type::Date},
    };
    const auto kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return name == k.tag; });
    if (kind == std::end(kinds))
        return refuse(QStringLiteral("the property list holds an unknown element <%1>").arg(name));
    const Type type = kind->type;
    const QLatin1StringView tag = kind->tag;
    const bool isTrue = tag == QLatin1StringView("true");
    if (type == Type::String) {
        ZWPropertyListTree::Span text;
        if (!storeText(tag, &text))
            return false;
        const Node n = attach(type);
        if (n != ZWPropertyListTree::kNone)
            m_tree.m_nodes[size_t(n)].value.bytes = text;
        return n != ZWPropertyListTree::kNone;
    }
    m_scratch.clear();
    elementText(tag, [this](QStringView piece) { m_scratch += piece; });
    if (m_failed)
        return false;
    const QString& text = m_scratch;
    const Node n = attach(type);
    if (n == ZWPropertyListTree::kNone)
        return false;
    auto& value = m_tree.m_nodes[size_t(n)].value;
    switch (type) {
    case Type::Integer:
        if (!parseInteger(asciiOf(text, m_ascii), &value.integer))
            return refuse(QStringLiteral("the integer \"%1\" is not a number").arg(text.left(40)));
        return true;
    case Type::Real:
        if (!parseReal(asciiOf(text, m_ascii), &value.real))
            return refuse(QStringLiteral("the real \"%1\" is not a number").arg(text.left(40)));
        return true;
    case Type::Boolean:
        if (!text.trimmed().isEmpty())
            return refuse(QStringLiteral("a boolean holds text"));
        value.integer = isTrue ? 1 : 0;
        return true;
    case Type::Data: {
        QByteArray base64 = text.toLatin1();
        base64.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return refuse(QStringLiteral("the data of a <data> element is not base 64"));
        return store(*decoded, &value.bytes);
    }
    case Type::Date: {
        const QDateTime t = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        if (!t.isValid())
            return refuse(QStringLiteral("the date \"%1\" is not a time").arg(text.left(40)));
        value.integer = t.toMSecsSinceEpoch();
        return true;
    }
    default:
        return false;
    }
}

bool ZWPropertyListXMLReader::close()
{
    if (m_open.empty())
        return true; // </plist>
    const Frame f = m_open.back();
    m_open.pop_back();
    if (f.keyPending)
        return refuse(QStringLiteral("the key \"%1\" has no value")
                          .arg(QString::fromUtf8(m_tree.bytes(f.key).data(), qsizetype(f.key.length))));
    auto& items = m_tree.m_nodes;
    ZWPropertyListTree::Item& container = items[size_t(f.node)];
    if (f.dictionary && container.count == 1) {
        const ZWPropertyListTree::Item& only = items[size_t(container.first)];
        if (only.type == Type::Integer && m_tree.bytes(only.key) == "CF$UID") {
            container.type = Type::Reference;
            container.value.integer = only.value.integer;
            // The number was the last node read; nothing refers to it any more.
            if (size_t(container.first) + 1 == items.size())
                items.pop_back();
            container.first = ZWPropertyListTree::kNone;
            container.count = 0;
        }
    }
    return true;
}

bool ZWPropertyListXMLReader::run(ZWError* error)
{
    while (!m_failed && !m_xml.atEnd()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::StartElement:
            element(m_xml.name());
            break;
        case QXmlStreamReader::EndElement:
            close();
            break;
        case QXmlStreamReader::Characters:
            if (!m_xml.isWhitespace())
                refuse(QStringLiteral("the property list holds text outside a value"));
            break;
        case QXmlStreamReader::DTD:
            // Lists never declare entities; refusing them keeps what is read within the data's size.
            if (!m_xml.entityDeclarations().isEmpty())
                refuse(QStringLiteral("the property list declares entities"));
            break;
        default:
            break;
        }
    }
    if (!m_failed && m_xml.hasError())
        refuse(m_xml.errorString());
    if (!m_failed && m_tree.m_nodes.empty())
        refuse(QStringLiteral("the property list holds no value"));
    if (m_failed)
        return ZWError::set(error, kZWFoundationErrorDomain, ZWPropertyList::ReadCorruptError,
                            QStringLiteral("the data is not a property list: %1").arg(m_why));
    return true;
}

// --- the tree

ZWPropertyListTree::Node ZWPropertyListTree::add(Type type)
{
    m_nodes.emplace_back();
    m_nodes.back().type = type;
    return Node(m_nodes.size() - 1);
}

bool ZWPropertyListTree::read(const QByteArray& data, ZWError* error)
{
    m_nodes.clear();
    m_pool.clear();
    if (!data.startsWith("bplist")) {
        m_format = ZWPropertyListFormat::XML;
        if (data.isEmpty())
            return ZWError::set(error, kZWFoundationErrorDomain, ZWPropertyList::ReadCorruptError,
                                QStringLiteral("the property list is empty"));
        if (quint64(data.size()) >= kMaxPoolBytes)
            return ZWError::set(error, kZWFoundationErrorDomain, ZWPropertyList::ReadCorruptError,
                                QStringLiteral("the property list is too large to read"));
        // A keyed archive holds a node per 30 to 70 bytes; reserving spares most copies of growth.
        m_nodes.reserve(size_t(data.size() / 48));
        ZWPropertyListXMLReader reader(*this, data);
        if (reader.run(error))
            return true;
        m_nodes.clear();
        m_pool.clear();
        return false;
    }
    plist_t root = ZWPropertyList::parse(data, &m_format, error);
    if (!root)
        return false;
    const bool ok = adopt(root);
    plist_free(root);
    if (!ok) {
        m_nodes.clear();
        m_pool.clear();
        return ZWError::set(error, kZWFoundationErrorDomain, ZWPropertyList::ReadCorruptError,
                            QStringLiteral("the property list is too large to read"));
    }
    return true;
}

// Copies a parsed binary list, walking it with a list of its own (parse has bounded its depth).
bool ZWPropertyListTree::adopt(plist_t root)
{
    struct Pending {
        plist_t node;
        Node parent;
        QByteArray key;
    };
    std::vector<Pending> work{{root, kNone, {}}};
    std::vector<Node> lastChild;
    auto keep = [&](const char* p, size_t n, Span* span) {
        if (quint64(m_pool.size()) + n >= kMaxPoolBytes)
            return false;
        span->offset = quint32(m_pool.size());
        span->length = quint32(n);
        m_pool.append(p, n);
        return true;
    };
    // Children are pushed in reverse so that they are taken in order; each links after its parent's
    // last child so far.
    while (!work.empty()) {
        Pending p = std::move(work.back());
        work.pop_back();
        Type type = Type::None;
        switch (plist_get_node_type(p.node)) {
        case PLIST_DICT: type = Type::Dictionary; break;
        case PLIST_ARRAY: type = Type::Array; break;
        case PLIST_STRING: type = Type::String; break;
        case PLIST_UINT: type = Type::Integer; break;
        case PLIST_REAL: type = Type::Real; break;
        case PLIST_BOOLEAN: type = Type::Boolean; break;
        case PLIST_DATA: type = Type::Data; break;
        case PLIST_DATE: type = Type::Date; break;
        case PLIST_UID: type = Type::Reference; break;
        default: continue;
        }
        const Node n = add(type);
        lastChild.push_back(kNone);
        if (p.parent != kNone) {
            Item& parent = m_nodes[size_t(p.parent)];
            if (lastChild[size_t(p.parent)] == kNone)
                parent.first = n;
            else
                m_nodes[size_t(lastChild[size_t(p.parent)])].next = n;
            lastChild[size_t(p.parent)] = n;
            ++parent.count;
            if (!p.key.isNull() && !keep(p.key.constData(), size_t(p.key.size()), &m_nodes[size_t(n)].key))
                return false;
        }
        auto& value = m_nodes[size_t(n)].value;
        switch (type) {
        case Type::Dictionary: {
            std::vector<Pending> children;
            ZWForEachDictionaryItem(p.node, [&](const char* key, plist_t item) { children.push_back({item, n, QByteArray(key)}); });
            work.insert(work.end(), std::make_move_iterator(children.rbegin()), std::make_move_iterator(children.rend()));
            break;
        }
        case Type::Array: {
            std::vector<Pending> children;
            ZWPropertyList::forEachArrayItem(p.node, [&](plist_t item) { children.push_back({item, n, {}}); });
            work.insert(work.end(), std::make_move_iterator(children.rbegin()), std::make_move_iterator(children.rend()));
            break;
        }
        case Type::String:
        case Type::Data: {
            uint64_t length = 0;
            const char* bytes = type == Type::String ? plist_get_string_ptr(p.node, &length)
                                                     : plist_get_data_ptr(p.node, &length);
            if (!keep(bytes, size_t(length), &value.bytes))
                return false;
            break;
        }
        case Type::Integer: {
            uint64_t v = 0;
            plist_get_uint_val(p.node, &v);
            value.integer = qint64(v);
            break;
        }
        case Type::Reference: {
            uint64_t v = 0;
            plist_get_uid_val(p.node, &v);
            value.integer = qint64(v);
            break;
        }
        case Type::Real:
            plist_get_real_val(p.node, &value.real);
            break;
        case Type::Boolean: {
            uint8_t v = 0;
            plist_get_bool_val(p.node, &v);
            value.integer = v;
            break;
        }
        case Type::Date:
            value.integer = ZWPropertyList::scalarFromNode(p.node).toDateTime().toMSecsSinceEpoch();
            break;
        default:
            break;
        }
    }
    return true;
}

ZWPropertyListTree::Node ZWPropertyListTree::item(Node dictionary, std::string_view key) const
{
    if (type(dictionary) != Type::Dictionary)
        return kNone;
    for (Node n = m_nodes[size_t(dictionary)].first; n != kNone; n = m_nodes[size_t(n)].next)
        if (bytes(m_nodes[size_t(n)].key) == key)
            return n;
    return kNone;
}

QVariant ZWPropertyListTree::scalar(Node node) const
{
    if (node == kNone)
        return {};
    const Item& i = m_nodes[size_t(node)];
    switch (i.type) {
    case Type::Boolean:
        return i.value.integer != 0;
    case Type::Integer:
        return qlonglong(i.value.integer);
    case Type::Real:
        return i.value.real;
    case Type::String: {
        const std::string_view s = bytes(i.value.bytes);
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    case Type::Data: {
        const std::string_view d = bytes(i.value.bytes);
        return d.empty() ? QByteArray("") : QByteArray(d.data(), qsizetype(d.size()));
    }
    case Type::Date:
        return QDateTime::fromMSecsSinceEpoch(i.value.integer, Qt::UTC);
    default:
        return {};
    }
}
