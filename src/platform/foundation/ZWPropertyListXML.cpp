/*
 * Writes property list nodes as XML text appended to a byte array, one node at a time, in
 * libplist's layout, so output built from pieces matches what libplist would serialize for the
 * whole tree. ZWAppendPropertyListXML recurses through arrays and dictionaries, one tab deeper per
 * level, and uses the helpers in the first namespace for tabs, escaping and number text. The
 * prolog and epilog are cut once from libplist's serialization of an empty dictionary and cached.
 * A caller can write the prolog, then the root, then the epilog.
 */
#include "ZWPropertyListXML.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void appendTabs(QByteArray& out, int depth)
{
    out.append(qsizetype(depth), '\t');
}

// Text of a string or key, with the three characters XML needs escaped there.
void appendEscaped(QByteArray& out, const char* text, size_t length)
{
    // Each run of plain bytes is copied in one append, and each special byte becomes its entity:
    // "a<b" becomes "a", "&lt;", "b". Quotes are left as they are, which element text allows.
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        const char* entity = text[i] == '<' ? "&lt;" : text[i] == '>' ? "&gt;" : text[i] == '&' ? "&amp;" : nullptr;
        if (!entity)
            continue;
        out.append(text + start, qsizetype(i - start));
        out.append(entity);
        start = i + 1;
    }
    // The tail after the last special byte, or the whole text when there was none.
    out.append(text + start, qsizetype(length - start));
}

void appendTextElement(QByteArray& out, const char* tag, const char* text, size_t length, int depth)
{
    appendTabs(out, depth);
    out.append('<').append(tag).append('>');
    appendEscaped(out, text, length);
    out.append("</").append(tag).append(">\n");
}

void appendScalarElement(QByteArray& out, const char* tag, const QByteArray& value, int depth)
{
    appendTabs(out, depth);
    out.append('<').append(tag).append('>').append(value).append("</").append(tag).append(">\n");
}

// NaN and the infinities get fixed spellings. Zero, including negative zero (since -0.0 == 0.0),
// is written as 0.0.
QByteArray realText(double v)
{
    if (std::isnan(v))
        return QByteArrayLiteral("nan");
    if (std::isinf(v))
        return v > 0 ? QByteArrayLiteral("+infinity") : QByteArrayLiteral("-infinity");
    if (v == 0.0)
        return QByteArrayLiteral("0.0");
    char buffer[64];
    // Seventeen significant digits let a double read back unchanged; for example, 0.1 is written
    // as 0.10000000000000001.
    const int n = std::snprintf(buffer, sizeof buffer, "%.17g", v);
    QByteArray text(buffer, n);
    text.replace(',', '.'); // a locale's decimal comma
    return text;
}

} // namespace

void ZWAppendPropertyListXML(QByteArray& out, plist_t node, int depth)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        appendTabs(out, depth);
        out.append(v ? "<true/>\n" : "<false/>\n");
        break;
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // The cast to signed means a stored value of 2^64 − 1 is written as -1.
        appendScalarElement(out, "integer", QByteArray::number(qint64(v)), depth);
        break;
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        appendScalarElement(out, "real", realText(v), depth);
        break;
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        appendTextElement(out, "string", s, size_t(length), depth);
        break;
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* p = plist_get_data_ptr(node, &length);
        appendTabs(out, depth);
        out.append("<data>\n");
        // Lines of at most 76 columns, counting a tab as 8, indented at most 8 tabs.
        const int indent = std::min(depth, 8);
        // Three bytes make four base64 characters, so the width left after the indent is rounded
        // down to a multiple of four and turned into bytes. At depth 0 this is 76/4*3 = 57 bytes
        // (76 characters). At depth 2 it is (76-16)/4*3 = 45 bytes, or 60 characters after 16
        // columns of tabs. From depth 8 on it is 9 bytes.
        const uint64_t perLine = uint64_t((76 - indent * 8) / 4 * 3);
        for (uint64_t at = 0; at < length; at += perLine) {
            appendTabs(out, indent);
            out.append(QByteArray::fromRawData(p + at, qsizetype(std::min(perLine, length - at))).toBase64());
            out.append('\n');
        }
        appendTabs(out, depth);
        out.append("</data>\n");
        break;
    }
    case PLIST_DATE: {
        const QDateTime t = ZWPropertyList::scalarFromNode(node).toDateTime();
        appendScalarElement(out, "date", t.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")).toLatin1(), depth);
        break;
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        // A UID is written as a dictionary holding only CF$UID with an integer, the form that
        // reads back as a reference.
        appendTabs(out, depth);
        out.append("<dict>\n");
        appendTabs(out, depth + 1);
        out.append("<key>CF$UID</key>\n");
        appendScalarElement(out, "integer", QByteArray::number(qint64(v)), depth + 1);
        appendTabs(out, depth);
        out.append("</dict>\n");
        break;
    }
    case PLIST_ARRAY: {
        appendTabs(out, depth);
        // An empty container is written as one self-closing element.
        if (plist_array_get_size(node) == 0) {
            out.append("<array/>\n");
            break;
        }
        out.append("<array>\n");
        ZWPropertyList::forEachArrayItem(node, [&](plist_t item) { ZWAppendPropertyListXML(out, item, depth + 1); });
        appendTabs(out, depth);
        out.append("</array>\n");
        break;
    }
    case PLIST_DICT: {
        appendTabs(out, depth);
        if (plist_dict_get_size(node) == 0) {
            out.append("<dict/>\n");
            break;
        }
        out.append("<dict>\n");
        ZWForEachDictionaryItem(node, [&](const char* key, plist_t value) {
            // Keys get the same escaping as strings, at the same depth as their values.
            appendTextElement(out, "key", key, std::strlen(key), depth + 1);
            ZWAppendPropertyListXML(out, value, depth + 1);
        });
        appendTabs(out, depth);
        out.append("</dict>\n");
        break;
    }
    // Node types not handled here append nothing.
    default:
        break;
    }
}

// libplist's own document head and tail, taken from the list it writes for an empty dictionary.
void ZWForEachDictionaryItem(plist_t dictionary, const std::function<void(const char* key, plist_t value)>& visit)
{
    // A node that is not a dictionary is visited zero times.
    if (plist_get_node_type(dictionary) != PLIST_DICT)
        return;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dictionary, &it);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dictionary, it, &key, &value);
        // Iteration ends when no value comes back. The key of that last step is freed too, and so
        // is each key after its visit, so `visit` must not keep the key pointer.
        if (!value) {
            free(key);
            break;
        }
        visit(key, value);
        free(key);
    }
    free(it);
}

namespace {

QByteArray emptyDictionaryXML()
{
    // An empty dictionary serializes to libplist's whole document with <dict/> as its only body.
    plist_t empty = plist_new_dict();
    const QByteArray xml = ZWPropertyList::serialize(empty, ZWPropertyListFormat::XML);
    plist_free(empty);
    return xml;
}

} // namespace

QByteArray ZWPropertyListXMLProlog()
{
    // Computed on the first call and kept afterwards; the prolog is everything before <dict/>.
    static const QByteArray prolog = [] {
        const QByteArray xml = emptyDictionaryXML();
        return xml.left(xml.indexOf("<dict/>"));
    }();
    return prolog;
}

QByteArray ZWPropertyListXMLEpilog()
{
    static const QByteArray epilog = [] {
        const QByteArray xml = emptyDictionaryXML();
        // Skips the seven bytes of <dict/> and the one byte after it; the rest is the epilog.
        return xml.mid(xml.indexOf("<dict/>") + 8);
    }();
    return epilog;
}

