#pragma once

#include "ZWPropertyList.h"

#include <QByteArray>
#include <QDateTime>
#include <QVariant>
#include <string>
#include <string_view>
#include <vector>

// A property list read into flat arrays, for readers that walk a large list once (the keyed
// archives). XML is read in one pass over its bytes by a reader of the part of XML that property
// lists use (elements, attributes of <plist>, text with the five named entities and character
// references, CDATA, comments, processing instructions, an external document type): no node is
// allocated on its own, no index is grown by copying, and keys and texts that hold no reference stay
// where they are in the data (the tree keeps the data). Binary lists are parsed by
// ZWPropertyList::parse and taken over.
//
// The input is untrusted and is held to the same bounds as ZWPropertyList: containers nested deeper
// than ZWPropertyList::kMaxNestingDepth, dictionaries of more than kMaxDictionaryEntries keys, XML of
// 2 GiB or more, malformed XML, text that is not UTF-8, a document type with declarations of its own
// (so nothing expands beyond the data), undeclared entities, unknown elements, keys without values and
// scalars that do not read as their kind are refused with an error naming the line. A dictionary
// holding only "CF$UID" with an integer reads as a reference.
class ZWPropertyListTree {
public:
    enum class Type : quint8 { None, Dictionary, Array, String, Integer, Real, Boolean, Data, Date, Reference };
    using Node = qint32;
    static constexpr Node kNone = -1;

    // Reads `data` (XML or binary, found from its first bytes); false with `error` filled on failure.
    bool read(const QByteArray& data, ZWError* error);
    ZWPropertyListFormat format() const { return m_format; }

    Node root() const { return m_nodes.empty() ? kNone : 0; }
    Type type(Node node) const { return node == kNone ? Type::None : m_nodes[size_t(node)].type; }
    // Items of an array or dictionary, in order: firstChild, then nextSibling until kNone.
    qsizetype count(Node node) const { return node == kNone ? 0 : m_nodes[size_t(node)].count; }
    Node firstChild(Node node) const { return node == kNone ? kNone : m_nodes[size_t(node)].first; }
    Node nextSibling(Node node) const { return m_nodes[size_t(node)].next; }
    // The item of a dictionary under `key`; kNone when there is none or `dictionary` is none.
    Node item(Node dictionary, std::string_view key) const;
    // The key of a dictionary's item, UTF-8.
    std::string_view key(Node node) const { return bytes(m_nodes[size_t(node)].key); }

    quint64 reference(Node node) const { return quint64(m_nodes[size_t(node)].value.integer); }
    qint64 integer(Node node) const { return m_nodes[size_t(node)].value.integer; }
    double real(Node node) const { return m_nodes[size_t(node)].value.real; }
    bool boolean(Node node) const { return m_nodes[size_t(node)].value.integer != 0; }
    // The value of a boolean, integer, real, string, data or date node, as ZWPropertyList reads it;
    // an invalid value for others.
    QVariant scalar(Node node) const;

private:
    struct Span {
        quint32 offset = 0;
        quint32 length = 0;
    };
    struct Item {
        Type type = Type::None;
        Node next = kNone;
        Node first = kNone;
        qint32 count = 0;
        Span key;
        union {
            qint64 integer;
            double real;
            Span bytes;
        } value{0};
    };
    friend class ZWPropertyListXMLReader;

    // Spans below the data's size are in the data, the others in the pool after it.
    std::string_view bytes(Span span) const
    {
        return span.offset < m_sourceSize ? std::string_view(m_source.constData() + span.offset, span.length)
                                          : std::string_view(m_pool.data() + (span.offset - m_sourceSize), span.length);
    }
    bool readXML(const QByteArray& data, ZWError* error);
    bool adopt(plist_t root);
    Node add(Type type);

    std::vector<Item> m_nodes;
    QByteArray m_source; // the XML read, which unchanged keys and texts point into
    quint32 m_sourceSize = 0;
    std::string m_pool; // keys and texts that held references, data, and a binary list's texts
    ZWPropertyListFormat m_format = ZWPropertyListFormat::XML;
};
