/*
 * Reads a property list into a flat tree: nodes in one vector, each container linking its children
 * through first and next with a count, and texts kept as spans. XML is read by a single-pass
 * reader that attaches each value to the innermost open frame, holding a dictionary key in that
 * frame until its value arrives. Binary data goes through ZWPropertyList::parse and is copied node
 * by node. Span offsets cover the source bytes followed by the pool, so a span either points into
 * the kept data or into bytes decoded or copied into the pool. Lookups by key and conversion of
 * scalars back to QVariant read the finished tree.
 */
#include "ZWPropertyListTree.h"

#include "ZWPropertyListXML.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Spans hold 32-bit offsets and lengths, so the source size plus the pool must stay below this for
// the quint32 casts not to wrap.
constexpr quint64 kMaxPoolBytes = std::numeric_limits<quint32>::max();

// A number of an <integer>: decimal or 0x hexadecimal, signed; larger than 64 bits is refused.
bool parseInteger(std::string_view s, qint64* value)
{
    // `s` may be empty; every step below first checks p against end.
    const char* p = s.data();
    const char* end = p + s.size();
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    int base = 10;
    // Requiring more than two bytes means "0x" alone stays in base 10, where from_chars stops at
    // the 'x' and the text is refused.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    // Example: "18446744073709551615" gives a magnitude of 2^64-1 and stores -1, and "-0x10"
    // stores -16.
    quint64 magnitude = 0;
    // from_chars takes no sign for an unsigned type, so a second sign as in "--5" fails here, and
    // magnitudes past 2^64-1 come back out of range.
    const auto [stop, ec] = std::from_chars(p, end, magnitude, base);
    // p == end covers empty text and a lone sign.
    if (p == end || ec != std::errc() || stop != end)
        return false;
    // The negative limit is 2^63, so "-9223372036854775808" is read and "-9223372036854775809" is
    // refused.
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
    // from_chars for doubles accepts a '-' of its own, so a second sign is refused here to keep
    // "--1" from reading as 1.
    if (p == end || *p == '-' || *p == '+')
        return false;
    double v = 0;
    // from_chars ignores the locale. In the general format it also reads "nan", "inf" and
    // "infinity" in any case.
    const auto [stop, ec] = std::from_chars(p, end, v);
    if (stop != end)
        return false;
    // On out of range, from_chars leaves v as it was, so the sign of the exponent decides: "1e400"
    // becomes infinity and "1e-400" becomes zero.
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

// Reads XML into a tree's arrays in one pass over the bytes.
class ZWPropertyListXMLReader {
public:
    // Holds raw pointers into `data`, which must outlive the reader; read passes the tree's own
    // copy.
    ZWPropertyListXMLReader(ZWPropertyListTree& tree, const QByteArray& data)
        : m_tree(tree), m_begin(data.constData()), m_p(m_begin), m_end(m_begin + data.size())
    {
    }

    // Reads the whole text into the tree; false with `error` filled on any refusal.
    bool run(ZWError* error);

private:
    using Node = ZWPropertyListTree::Node;
    using Type = ZWPropertyListTree::Type;
    using Span = ZWPropertyListTree::Span;
    // One frame per open <dict> or <array>: the container node, its last child so far for
    // appending in constant time, and for dictionaries a key waiting for its value.
    struct Frame {
        Node node = ZWPropertyListTree::kNone;
        Node last = ZWPropertyListTree::kNone;
        bool dictionary = false;
        bool keyPending = false;
        Span key;
    };
    // A text read: straight from the data, or decoded at the end of a buffer.
    struct Text {
        std::string_view view;
        bool decoded = false;
        // Only the offset is kept for decoded text, because the buffer may move when it grows.
        size_t start = 0; // where it begins in the buffer, when decoded
    };

    // Records the first failure only, with its line, and returns false so callers can `return
    // refuse(...)`.
    bool refuse(const QString& text);
    // Compares only when enough bytes remain, so it never reads past m_end.
    bool startsWith(const char* p, std::string_view s) const
    {
        return size_t(m_end - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
    }
    bool skipPast(std::string_view end, const char* what);
    std::string_view name();
    bool startTag(std::string_view* name, bool* empty);
    bool endTag(std::string_view* name);
    bool closes(std::string_view name, std::string_view open);
    bool prolog();
    bool doctype();
    bool text(std::string_view tag, bool empty, std::string& buffer, Text* out);
    bool decode(const char* p, const char* end, std::string& buffer);
    bool base64(std::string_view text, Span* span);
    bool keep(const Text& text, Span* span);
    Node attach(Type type);
    bool element(std::string_view name, bool empty);
    bool scalar(std::string_view name, bool empty);
    bool close(std::string_view name);

    ZWPropertyListTree& m_tree;
    const char* m_begin;
    // The read position. It may stand at m_end but is clamped before counting lines.
    const char* m_p;
    const char* m_end;
    std::vector<Frame> m_open;
    // True between the start and end tags of <plist>, which allows one more end tag when no
    // container is open.
    bool m_inPlist = false;
    // Allows only one <plist> element in the data.
    bool m_sawPlist = false;
    // Set by refuse; stops the loop in run.
    bool m_failed = false;
    QString m_why;
    std::string m_scratch; // the decoded text of a number, date or data element, kept for its capacity
};

// Counting newlines up to the position is linear, but runs at most once per read.
bool ZWPropertyListXMLReader::refuse(const QString& text)
{
    if (!m_failed) {
        m_failed = true;
        const char* at = std::min(m_p, m_end);
        m_why = QStringLiteral("%1 (line %2)").arg(text).arg(std::count(m_begin, at, '\n') + 1);
    }
    return false;
}

// Moves past the next `end` (of a comment, a processing instruction or CDATA).
bool ZWPropertyListXMLReader::skipPast(std::string_view end, const char* what)
{
    // On failure m_p stays where it was, so the line reported is where the construct began.
    const std::string_view rest(m_p, size_t(m_end - m_p));
    const size_t at = rest.find(end);
    if (at == std::string_view::npos)
        return refuse(QStringLiteral("the property list ends inside %1").arg(QLatin1StringView(what)));
    m_p += at + end.size();
    return true;
}

namespace {

bool isNameStart(char c)
{
    // Any byte with the high bit set counts, so non-ASCII names are accepted without checking them
    // further.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (c & 0x80);
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isSpace(char c)
{
    // The four XML whitespace characters.
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

QString quoted(std::string_view s)
{
    // At most 40 bytes of the text go into an error message.
    return QString::fromUtf8(s.data(), qsizetype(std::min<size_t>(s.size(), 40)));
}

} // namespace

std::string_view ZWPropertyListXMLReader::name()
{
    // With no name start at m_p, returns an empty view and leaves m_p unmoved.
    const char* start = m_p;
    if (m_p < m_end && isNameStart(*m_p))
        while (++m_p < m_end && isNameChar(*m_p)) {
        }
    return {start, size_t(m_p - start)};
}

// A start tag after its '<': its name; attributes are read past (only <plist> has one).
bool ZWPropertyListXMLReader::startTag(std::string_view* tagName, bool* empty)
{
    *tagName = name();
    // Catches a '<' followed by something that is no name, as in "< a>" or "<1>".
    if (tagName->empty())
        return refuse(QStringLiteral("the property list holds a '<' that starts no element"));
    // Each round either ends the tag or reads past one name="value" attribute. The values are not
    // checked for references nor kept.
    for (;;) {
        // An attribute must follow whitespace, so "<plist version='1.0'x='2'>" is refused.
        const bool spaced = m_p < m_end && isSpace(*m_p);
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p == m_end)
            return refuse(QStringLiteral("the property list ends inside the tag <%1>").arg(quoted(*tagName)));
        // "/>" marks an empty element, which callers finish at once.
        if (*m_p == '>' || (*m_p == '/' && m_p + 1 < m_end && m_p[1] == '>')) {
            *empty = *m_p == '/';
            m_p += *empty ? 2 : 1;
            return true;
        }
        const std::string_view attribute = name();
        if (!spaced || attribute.empty())
            return refuse(QStringLiteral("the tag <%1> is malformed").arg(quoted(*tagName)));
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p == m_end || *m_p != '=')
            return refuse(QStringLiteral("the tag <%1> is malformed").arg(quoted(*tagName)));
        ++m_p;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
            return refuse(QStringLiteral("the tag <%1> is malformed").arg(quoted(*tagName)));
        // Finds the closing quote of the same kind as the opening one.
        const char* close = static_cast<const char*>(std::memchr(m_p + 1, *m_p, size_t(m_end - m_p - 1)));
        // A '<' inside an attribute value is refused, as in XML.
        if (!close || std::memchr(m_p, '<', size_t(close - m_p)))
            return refuse(QStringLiteral("the tag <%1> is malformed").arg(quoted(*tagName)));
        m_p = close + 1;
    }
}

// An end tag after its "</": its name.
bool ZWPropertyListXMLReader::endTag(std::string_view* tagName)
{
    *tagName = name();
    // Whitespace is allowed before '>', as in "</dict >".
    while (m_p < m_end && isSpace(*m_p))
        ++m_p;
    if (m_p == m_end || *m_p != '>' || tagName->empty())
        return refuse(QStringLiteral("the property list holds a malformed end tag"));
    ++m_p;
    return true;
}

bool ZWPropertyListXMLReader::closes(std::string_view tagName, std::string_view open)
{
    // True when the names match; otherwise it records the mismatch and gives false.
    return tagName == open ||
           refuse(QStringLiteral("the end tag </%1> does not close <%2>").arg(quoted(tagName), quoted(open)));
}

// The XML declaration, if any: the list must be UTF-8.
bool ZWPropertyListXMLReader::prolog()
{
    // A UTF-8 byte order mark is passed over.
    if (startsWith(m_p, "\xef\xbb\xbf"))
        m_p += 3;
    // Only "<?xml" followed by whitespace is the declaration; "<?xml-stylesheet ...?>" is left to
    // run as a processing instruction.
    if (!startsWith(m_p, "<?xml") || m_p + 5 == m_end || !isSpace(m_p[5]))
        return true;
    const char* start = m_p;
    // run ignores what prolog returns, but a refusal sets m_failed, so its loop never starts.
    if (!skipPast("?>", "the XML declaration"))
        return false;
    const std::string_view declaration(start, size_t(m_p - start));
    const size_t at = declaration.find("encoding");
    // A declaration without an encoding is read as UTF-8.
    if (at == std::string_view::npos)
        return true;
    // The first quote after "encoding" opens its value, and the next quote of the same kind closes
    // it.
    const size_t open = declaration.find_first_of("\"'", at);
    const size_t close = open == std::string_view::npos ? open : declaration.find(declaration[open], open + 1);
    if (close == std::string_view::npos)
        return refuse(QStringLiteral("the XML declaration is malformed"));
    const QByteArray encoding = QByteArray(declaration.data() + open + 1, qsizetype(close - open - 1)).toLower();
    // The comparison is on the lowered name, so "UTF-8" and "Utf8" pass as well.
    if (encoding != "utf-8" && encoding != "utf8" && encoding != "us-ascii")
        return refuse(QStringLiteral("the property list is not UTF-8 but %1").arg(QString::fromLatin1(encoding)));
    return true;
}

// A document type after "<!DOCTYPE": a name and an external identifier are read past; one with
// declarations of its own is refused, so no entity of the list expands beyond its data.
bool ZWPropertyListXMLReader::doctype()
{
    while (m_p < m_end && *m_p != '>') {
        // Quoted identifiers are skipped whole, so a '>' inside them does not end the document
        // type.
        if (*m_p == '"' || *m_p == '\'') {
            const char* close = static_cast<const char*>(std::memchr(m_p + 1, *m_p, size_t(m_end - m_p - 1)));
            // An unterminated quote moves to the last byte; the increment below then reaches
            // m_end, which is refused.
            m_p = close ? close : m_end - 1;
        } else if (*m_p == '[') {
            const std::string_view rest(m_p, size_t(m_end - m_p));
            if (rest.find("<!ENTITY") != std::string_view::npos)
                return refuse(QStringLiteral("the property list declares entities"));
            return refuse(QStringLiteral("the property list declares a document type of its own"));
        }
        ++m_p;
    }
    if (m_p == m_end)
        return refuse(QStringLiteral("the property list ends inside its document type"));
    ++m_p;
    return true;
}

namespace {

// Bytes that are all UTF-8 (overlong forms, surrogates and code points past U+10FFFF included).
bool isUTF8(const unsigned char* p, const unsigned char* end)
{
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        char32_t u = 0;
        // Lead bytes 0xc0 and 0xc1 could only begin overlong two-byte forms, and bytes from 0xf5
        // up only code points past U+10FFFF, so both fall to the refusal below.
        if (c >= 0xc2 && c <= 0xdf) {
            more = 1;
            u = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            more = 2;
            u = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3;
            u = c & 0x07;
        } else {
            return false;
        }
        // All continuation bytes of the sequence must lie before end.
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xc0) != 0x80)
                return false;
            u = (u << 6) | (p[i] & 0x3f);
        }
        // Refuses overlong three- and four-byte forms, surrogates and code points past U+10FFFF.
        // For example, ED A0 80 decodes to U+D800 and is refused.
        if ((more == 2 && (u < 0x800 || (u >= 0xd800 && u <= 0xdfff))) || (more == 3 && (u < 0x10000 || u > 0x10ffff)))
            return false;
        p += more + 1;
    }
    return true;
}

// Callers pass only code points up to U+10FFFF. Example: U+20AC gives E2 82 AC.
void appendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xc0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        out.push_back(char(0xe0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(char(0x80 | (c & 0x3f)));
    } else {
        out.push_back(char(0xf0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3f)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(char(0x80 | (c & 0x3f)));
    }
}

} // namespace

// Text between markup, into `buffer`: references replaced, line ends read as XML reads them (CR LF
// and a lone CR as LF).
bool ZWPropertyListXMLReader::decode(const char* p, const char* end, std::string& buffer)
{
    while (p < end) {
        const char c = *p;
        if (c == '\r') {
            buffer.push_back('\n');
            // CR LF becomes one LF, and a lone CR becomes LF.
            p += p + 1 < end && p[1] == '\n' ? 2 : 1;
            continue;
        }
        if (c != '&') {
            buffer.push_back(c);
            ++p;
            continue;
        }
        // The ';' is looked for within 12 bytes, which is room for the longest reference,
        // "&#x10FFFF;", and the named ones.
        const char* semicolon = static_cast<const char*>(std::memchr(p, ';', size_t(std::min<ptrdiff_t>(end - p, 12))));
        // Set so that a refusal reports the line of the reference.
        m_p = p;
        if (!semicolon) {
            const char* stop = p + 1;
            // The message shows the '&' and up to 39 name characters after it.
            while (stop < end && stop - p < 40 && isNameChar(*stop))
                ++stop;
            return refuse(QStringLiteral("the property list holds a '&' that starts no reference: \"%1\"")
                              .arg(quoted({p, size_t(stop - p)})));
        }
        const std::string_view entity(p + 1, size_t(semicolon - p - 1));
        p = semicolon + 1;
        if (entity == "lt")
            buffer.push_back('<');
        else if (entity == "gt")
            buffer.push_back('>');
        else if (entity == "amp")
            buffer.push_back('&');
        else if (entity == "quot")
            buffer.push_back('"');
        else if (entity == "apos")
            buffer.push_back('\'');
        else if (entity.size() >= 2 && entity[0] == '#') {
            // Only a lowercase 'x' marks hexadecimal, so "&#X41;" is refused.
            const bool hex = entity[1] == 'x';
            const std::string_view digits = entity.substr(hex ? 2 : 1);
            quint32 code = 0;
            const auto [stop, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            // XML's Char production: "&#0;", surrogates, U+FFFE and U+FFFF are refused. Numbers
            // too large for quint32 fail in from_chars.
            const bool isChar = code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff) ||
                                (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);
            if (digits.empty() || ec != std::errc() || stop != digits.data() + digits.size() || !isChar)
                return refuse(QStringLiteral("the reference &%1; names no character").arg(quoted(entity)));
            // Example: "&#x41;" appends 'A', and "&#233;" appends C3 A9.
            appendUTF8(buffer, code);
        } else {
            return refuse(QStringLiteral("the property list refers to the undeclared entity &%1;").arg(quoted(entity)));
        }
    }
    return true;
}

// The text of the element `tag` just begun, up to its end tag. Text without references, CDATA,
// comments or carriage returns is handed out as it stands in the data; other text is decoded at the
// end of `buffer`.
bool ZWPropertyListXMLReader::text(std::string_view tag, bool empty, std::string& buffer, Text* out)
{
    *out = {};
    // An empty element reads as empty text that points nowhere and is not decoded.
    if (empty)
        return true;
    // Decoded text is appended after what the buffer already holds. For keys and strings the
    // buffer is the pool, so the text stays there.
    const size_t start = buffer.size();
    bool decoded = false;
    const char* segment = m_p;
    for (;;) {
        // Each segment runs up to the next '<'. plain records that it has no reference and no CR;
        // ascii lets the UTF-8 check be skipped.
        bool plain = true;
        bool ascii = true;
        const char* p = segment;
        for (; p < m_end && *p != '<'; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            plain &= c != '&' && c != '\r';
            ascii &= c < 0x80;
        }
        m_p = p;
        if (!ascii && !isUTF8(reinterpret_cast<const unsigned char*>(segment), reinterpret_cast<const unsigned char*>(p)))
            return refuse(QStringLiteral("the text of a <%1> is not UTF-8").arg(quoted(tag)));
        if (p == m_end)
            return refuse(QStringLiteral("the property list ends inside <%1>").arg(quoted(tag)));
        const bool atEnd = p + 1 < m_end && p[1] == '/';
        // Fast path: the whole text is one plain segment, so the view points into the data and
        // nothing is copied.
        if (!decoded && plain && atEnd) {
            out->view = {segment, size_t(p - segment)};
            m_p = p + 2;
            std::string_view end;
            return endTag(&end) && closes(end, tag);
        }
        // Once a segment is decoded, every later one is decoded too, so the text stays contiguous
        // in the buffer.
        if (!decoded) {
            decoded = true;
            out->decoded = true;
            out->start = start;
        }
        if (!decode(segment, p, buffer))
            return false;
        // decode may have moved m_p to a reference; it is put back at the '<' just found.
        m_p = p;
        if (atEnd) {
            m_p = p + 2;
            std::string_view end;
            if (!endTag(&end) || !closes(end, tag))
                return false;
            // The view into the buffer stays valid only until the buffer grows again.
            out->view = {buffer.data() + start, buffer.size() - start};
            return true;
        }
        // Comments and processing instructions inside text are dropped, and the text on both sides
        // joins: "<string>a<!--x-->b</string>" reads as "ab".
        if (startsWith(p, "<!--")) {
            m_p = p + 4;
            if (!skipPast("-->", "a comment"))
                return false;
        } else if (startsWith(p, "<?")) {
            m_p = p + 2;
            if (!skipPast("?>", "a processing instruction"))
                return false;
        } else if (startsWith(p, "<![CDATA[")) {
            const char* data = p + 9;
            m_p = data;
            if (!skipPast("]]>", "CDATA"))
                return false;
            const char* dataEnd = m_p - 3;
            if (!isUTF8(reinterpret_cast<const unsigned char*>(data), reinterpret_cast<const unsigned char*>(dataEnd)))
                return refuse(QStringLiteral("the text of a <%1> is not UTF-8").arg(quoted(tag)));
            // CDATA is copied as it stands, with no reference replaced, only line ends read as XML
            // reads them.
            for (const char* c = data; c < dataEnd; ++c)
                if (*c != '\r')
                    buffer.push_back(*c);
                else if (c + 1 == dataEnd || c[1] != '\n')
                    buffer.push_back('\n');
        } else {
            // Any other '<' would begin a nested element, which no scalar may hold; its name goes
            // into the message.
            m_p = p + 1;
            const std::string_view inner = name();
            m_p = p;
            if (inner.empty())
                return refuse(QStringLiteral("the property list holds a '<' that starts no element"));
            return refuse(QStringLiteral("the property list holds an element <%1> inside <%2>").arg(quoted(inner), quoted(tag)));
        }
        // Reading goes on after the comment, processing instruction or CDATA.
        segment = m_p;
    }
}

// A key's or string's text as a span of the tree: where it stands in the data, or moved to the pool.
bool ZWPropertyListXMLReader::keep(const Text& text, Span* span)
{
    if (!text.decoded) {
        // Text that was not decoded points into the data, whose offsets come first.
        span->offset = quint32(text.view.data() - m_begin);
        span->length = quint32(text.view.size());
        return true;
    }
    // Checked only for decoded text, which lives in the pool.
    if (quint64(m_tree.m_sourceSize) + m_tree.m_pool.size() >= kMaxPoolBytes)
        return refuse(QStringLiteral("the property list is too large to read"));
    // Pool offsets follow the source size: text decoded at pool position 10 from data of 1000
    // bytes gets offset 1010.
    span->offset = quint32(m_tree.m_sourceSize + text.start);
    span->length = quint32(text.view.size());
    return true;
}

// Base 64 into the pool: spaces between the characters are left out; characters outside the
// alphabet, '=' before the end and a last group of one character are refused.
bool ZWPropertyListXMLReader::base64(std::string_view text, Span* span)
{
    // The table is built once: each alphabet character maps to its value, and every other byte to
    // -1.
    static const auto kValues = [] {
        std::array<qint8, 256> values{};
        values.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            values[size_t(static_cast<unsigned char>(alphabet[i]))] = qint8(i);
        return values;
    }();
    std::string& pool = m_tree.m_pool;
    const size_t start = pool.size();
    quint32 bits = 0;
    int count = 0;
    int padding = 0;
    for (const char c : text) {
        if (isSpace(c))
            continue;
        // '=' is taken only after two or three characters of a group, and at most twice.
        if (c == '=' && count % 4 >= 2 && padding < 2) {
            ++padding;
            continue;
        }
        const qint8 v = kValues[size_t(static_cast<unsigned char>(c))];
        // An alphabet character after padding is refused, as in "QQ==QQ==".
        if (v < 0 || padding > 0) {
            // Decoded bytes of a failed element are cut from the pool again.
            pool.resize(start);
            return refuse(QStringLiteral("the data of a <data> element is not base 64"));
        }
        // Four characters fill 24 bits, written as three bytes.
        bits = (bits << 6) | quint32(v);
        if (++count % 4 == 0) {
            pool.push_back(char(bits >> 16));
            pool.push_back(char(bits >> 8));
            pool.push_back(char(bits));
            bits = 0;
        }
    }
    const int rest = count % 4;
    // One leftover character cannot make a byte. Padding must complete its group: "QQ=" is
    // refused, while "QQ==" and "QQ" are both read.
    if (rest == 1 || (padding > 0 && rest + padding != 4)) {
        pool.resize(start);
        return refuse(QStringLiteral("the data of a <data> element is not base 64"));
    }
    // Two characters leave 12 bits, whose top 8 make one byte. Example: "QQ" is 16 and 16, so bits
    // = 16 * 64 + 16 = 1040, and 1040 >> 4 = 65, 'A'.
    if (rest == 2) {
        pool.push_back(char(bits >> 4));
    } else if (rest == 3) {
        // Three characters leave 18 bits, whose top 16 make two bytes.
        pool.push_back(char(bits >> 10));
        pool.push_back(char(bits >> 2));
    }
    // Checked after decoding; a refusal here ends the read, so the oversized pool is dropped with
    // the tree.
    if (quint64(m_tree.m_sourceSize) + pool.size() >= kMaxPoolBytes)
        return refuse(QStringLiteral("the property list is too large to read"));
    span->offset = quint32(m_tree.m_sourceSize + start);
    span->length = quint32(pool.size() - start);
    return true;
}

ZWPropertyListTree::Node ZWPropertyListXMLReader::attach(Type type)
{
    // A value outside every container is the root. A second one is refused.
    if (m_open.empty()) {
        if (!m_tree.m_nodes.empty()) {
            refuse(QStringLiteral("the property list holds more than one value"));
            return ZWPropertyListTree::kNone;
        }
        return m_tree.add(type);
    }
    Frame& f = m_open.back();
    // In a dictionary a value must follow a <key>.
    if (f.dictionary && !f.keyPending) {
        refuse(QStringLiteral("a dictionary holds a value without a key"));
        return ZWPropertyListTree::kNone;
    }
    const Node n = m_tree.add(type);
    auto& items = m_tree.m_nodes;
    if (f.dictionary) {
        // The value node takes the key held in the frame, and the frame waits for the next key.
        items[size_t(n)].key = f.key;
        f.keyPending = false;
    }
    // The first child links from the container, and later ones from the previous child.
    if (f.last == ZWPropertyListTree::kNone)
        items[size_t(f.node)].first = n;
    else
        items[size_t(f.last)].next = n;
    f.last = n;
    ++items[size_t(f.node)].count;
    return n;
}

bool ZWPropertyListXMLReader::element(std::string_view tagName, bool empty)
{
    // <plist> must come first and only once; its attributes are not read. "<plist/>" leaves no
    // value, which run refuses.
    if (tagName == "plist") {
        if (!m_open.empty() || !m_tree.m_nodes.empty() || m_sawPlist)
            return refuse(QStringLiteral("a <plist> element inside the list"));
        m_sawPlist = true;
        m_inPlist = !empty;
        return true;
    }
    const bool dictionary = tagName == "dict";
    if (dictionary || tagName == "array") {
        // Depth is checked before the container is attached.
        if (m_open.size() >= size_t(ZWPropertyList::kMaxNestingDepth))
            return refuse(QStringLiteral("the property list is nested too deeply"));
        const Node n = attach(dictionary ? Type::Dictionary : Type::Array);
        if (n == ZWPropertyListTree::kNone)
            return false;
        // An empty "<dict/>" or "<array/>" is complete at once and gets no frame.
        if (!empty)
            m_open.push_back({n, ZWPropertyListTree::kNone, dictionary, false, {}});
        return true;
    }
    if (tagName == "key") {
        if (m_open.empty() || !m_open.back().dictionary)
            return refuse(QStringLiteral("a <key> outside a dictionary"));
        Frame& f = m_open.back();
        // Two keys in a row are refused.
        if (f.keyPending)
            return refuse(QStringLiteral("the key \"%1\" has no value").arg(quoted(m_tree.bytes(f.key))));
        // Entries are counted as values are attached, so with 4096 values the 4097th key is
        // refused.
        if (m_tree.m_nodes[size_t(f.node)].count >= ZWPropertyList::kMaxDictionaryEntries)
            return refuse(QStringLiteral("the property list has a dictionary of more than %1 keys")
                              .arg(ZWPropertyList::kMaxDictionaryEntries));
        Text key;
        // The key is decoded into the pool directly, so its span stays valid after this element.
        if (!text("key", empty, m_tree.m_pool, &key) || !keep(key, &f.key))
            return false;
        f.keyPending = true;
        return true;
    }
    return scalar(tagName, empty);
}

bool ZWPropertyListXMLReader::scalar(std::string_view tagName, bool empty)
{
    static const struct {
        std::string_view tag;
        Type type;
    } kinds[] = {
        {"string", Type::String}, {"integer", Type::Integer}, {"real", Type::Real}, {"true", Type::Boolean},
        {"false", Type::Boolean}, {"data", Type::Data},       {"date", Type::Date},
    };
    const auto kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return tagName == k.tag; });
    if (kind == std::end(kinds))
        return refuse(QStringLiteral("the property list holds an unknown element <%1>").arg(quoted(tagName)));
    const Type type = kind->type;
    if (type == Type::String) {
        Text t;
        Span span;
        // String text goes to the pool as keys do; the node is attached only once the text has
        // been read.
        if (!text(kind->tag, empty, m_tree.m_pool, &t) || !keep(t, &span))
            return false;
        const Node n = attach(type);
        if (n != ZWPropertyListTree::kNone)
            m_tree.m_nodes[size_t(n)].value.bytes = span;
        return n != ZWPropertyListTree::kNone;
    }
    // Other scalars are decoded into the scratch buffer, whose text is used before the next
    // element is read.
    m_scratch.clear();
    Text t;
    if (!text(kind->tag, empty, m_scratch, &t))
        return false;
    const Node n = attach(type);
    if (n == ZWPropertyListTree::kNone)
        return false;
    auto& value = m_tree.m_nodes[size_t(n)].value;
    // Numbers and dates are short; longer ones are refused before they are parsed.
    const std::string_view s = trimmed(t.view);
    switch (type) {
    case Type::Integer:
        if (s.size() > 64 || !parseInteger(s, &value.integer))
            return refuse(QStringLiteral("the integer \"%1\" is not a number").arg(quoted(s)));
        return true;
    case Type::Real:
        if (s.size() > 1024 || !parseReal(s, &value.real))
            return refuse(QStringLiteral("the real \"%1\" is not a number").arg(quoted(s)));
        return true;
    case Type::Boolean:
        // "<true/>", "<true></true>" and text that is all whitespace pass, since the text is
        // trimmed; "<true>x</true>" is refused.
        if (!s.empty())
            return refuse(QStringLiteral("a boolean holds text"));
        value.integer = kind->tag == "true" ? 1 : 0;
        return true;
    case Type::Data:
        // The untrimmed text is used, since base64 skips whitespace itself.
        return base64(t.view, &value.bytes);
    case Type::Date: {
        // Dates over 64 characters are refused without parsing. Others are read as ISO 8601 by Qt.
        const QDateTime time = s.size() > 64 ? QDateTime()
                                             : QDateTime::fromString(QLatin1StringView(s.data(), qsizetype(s.size())), Qt::ISODate);
        if (!time.isValid())
            return refuse(QStringLiteral("the date \"%1\" is not a time").arg(quoted(s)));
        // Stored as milliseconds since 1970: "2001-01-01T00:00:00Z" gives 978307200000.
        value.integer = time.toMSecsSinceEpoch();
        return true;
    }
    default:
        return false;
    }
}

bool ZWPropertyListXMLReader::close(std::string_view tagName)
{
    // With no container open, only the end tag of an open <plist> is accepted.
    if (m_open.empty()) {
        if (!m_inPlist)
            return refuse(QStringLiteral("the end tag </%1> closes nothing").arg(quoted(tagName)));
        m_inPlist = false;
        return closes(tagName, "plist");
    }
    // The frame is copied, because it is popped before its key is checked.
    const Frame f = m_open.back();
    if (!closes(tagName, f.dictionary ? "dict" : "array"))
        return false;
    m_open.pop_back();
    // A key left without a value is refused even though its container closed.
    if (f.keyPending)
        return refuse(QStringLiteral("the key \"%1\" has no value").arg(quoted(m_tree.bytes(f.key))));
    auto& items = m_tree.m_nodes;
    ZWPropertyListTree::Item& container = items[size_t(f.node)];
    // A dictionary whose only entry is the integer "CF$UID" becomes a Reference node holding the
    // number, as a binary list's UID reads.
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
    // A refusal in the prolog sets m_failed, so the loop does not run.
    prolog();
    // Each round passes over whitespace and then one piece of markup; any refusal ends it.
    while (!m_failed) {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p == m_end)
            break;
        if (*m_p != '<') {
            refuse(QStringLiteral("the property list holds text outside a value"));
            break;
        }
        if (startsWith(m_p, "<!--")) {
            m_p += 4;
            skipPast("-->", "a comment");
        } else if (startsWith(m_p, "<?")) {
            m_p += 2;
            skipPast("?>", "a processing instruction");
        } else if (startsWith(m_p, "<!DOCTYPE")) {
            // A document type is accepted only before <plist> and before any value.
            if (m_sawPlist || !m_tree.m_nodes.empty())
                refuse(QStringLiteral("a document type inside the list"));
            m_p += 9;
            doctype();
        } else if (startsWith(m_p, "<!")) {
            // Any other "<!", as CDATA outside a value, is refused.
            refuse(QStringLiteral("the property list holds text outside a value"));
        } else if (startsWith(m_p, "</")) {
            m_p += 2;
            std::string_view tagName;
            if (endTag(&tagName))
                close(tagName);
        } else {
            ++m_p;
            std::string_view tagName;
            bool empty = false;
            if (startTag(&tagName, &empty))
                element(tagName, empty);
        }
    }
    // Whatever is still open at the end of the data is refused, innermost container first, then
    // <plist>; then an empty list.
    if (!m_failed && !m_open.empty())
        refuse(QStringLiteral("the property list ends inside <%1>").arg(m_open.back().dictionary ? "dict" : "array"));
    if (!m_failed && m_inPlist)
        refuse(QStringLiteral("the property list ends inside <plist>"));
    if (!m_failed && m_tree.m_nodes.empty())
        refuse(QStringLiteral("the property list holds no value"));
    // The first reason recorded goes into one ReadCorruptError.
    if (m_failed)
        return ZWError::set(error, kZWFoundationErrorDomain, ZWPropertyList::ReadCorruptError,
                            QStringLiteral("the data is not a property list: %1").arg(m_why));
    return true;
}

// --- the tree

ZWPropertyListTree::Node ZWPropertyListTree::add(Type type)
{
    // A Node is an index into m_nodes. Adding may move the vector, so references to items must be
    // taken again after each add.
    m_nodes.emplace_back();
    m_nodes.back().type = type;
    return Node(m_nodes.size() - 1);
}

bool ZWPropertyListTree::read(const QByteArray& data, ZWError* error)
{
    // Everything is reset first, so a tree can be read again.
    m_nodes.clear();
    m_pool.clear();
    m_source.clear();
    m_sourceSize = 0;
    // Data that does not start with "bplist" is read as XML.
    if (!data.startsWith("bplist")) {
        m_format = ZWPropertyListFormat::XML;
        if (data.isEmpty())
            return ZWError::set(error, kZWFoundationErrorDomain, ZWPropertyList::ReadCorruptError,
                                QStringLiteral("the property list is empty"));
        // Texts point into the data and decoded ones into the pool after it: both fit 32-bit offsets.
        if (quint64(data.size()) >= kMaxPoolBytes / 2)
            return ZWError::set(error, kZWFoundationErrorDomain, ZWPropertyList::ReadCorruptError,
                                QStringLiteral("the property list is too large to read"));
        // The reader works on the tree's own copy, so spans into the data stay valid as long as
        // the tree.
        m_source = data;
        if (!m_source.data_ptr().d_ptr())
            m_source.detach(); // data the caller lends, which may go before the tree
        m_sourceSize = quint32(m_source.size());
        // A keyed archive holds a node per 30 to 70 bytes; reserving spares most copies of growth.
        m_nodes.reserve(size_t(data.size() / 48));
        // The reader is built on m_source, so offsets taken from m_begin are offsets into the copy
        // the tree keeps.
        ZWPropertyListXMLReader reader(*this, m_source);
        if (reader.run(error))
            return true;
        // A failed read leaves an empty tree, not a partial one.
        m_nodes.clear();
        m_pool.clear();
        m_source.clear();
        m_sourceSize = 0;
        return false;
    }
    // Binary lists go through ZWPropertyList::parse and its checks.
    plist_t root = ZWPropertyList::parse(data, &m_format, error);
    if (!root)
        return false;
    // Strings and data are copied into the pool before the libplist tree is freed; m_sourceSize
    // stays 0, so pool offsets start at 0.
    const bool ok = adopt(root);
    plist_free(root);
    // The only way adopt can fail is the pool outgrowing 32-bit offsets.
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
    // A node still to be copied, with its parent's index and its key; the key is null for the root
    // and for array items.
    struct Pending {
        plist_t node;
        Node parent;
        QByteArray key;
    };
    std::vector<Pending> work{{root, kNone, {}}};
    // The last child linked so far, indexed by node; it grows by one entry with each node added,
    // so the two stay in step.
    std::vector<Node> lastChild;
    // Copies bytes to the end of the pool, refusing once offsets would no longer fit 32 bits.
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
        // Nodes of other types are dropped, and their parents do not count them.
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
            // Dictionary keys are copied into the pool only after the node is linked; failing here
            // ends the copy.
            if (!p.key.isNull() && !keep(p.key.constData(), size_t(p.key.size()), &m_nodes[size_t(n)].key))
                return false;
        }
        auto& value = m_nodes[size_t(n)].value;
        switch (type) {
        case Type::Dictionary: {
            std::vector<Pending> children;
            ZWForEachDictionaryItem(p.node, [&](const char* key, plist_t item) { children.push_back({item, n, QByteArray(key)}); });
            // Children are collected first, then pushed in reverse, so the nodes come in
            // depth-first order, each container before its contents, as the XML reader adds them.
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
            // The pointers refer to libplist's storage, which is why the bytes are copied before
            // the tree is freed.
            const char* bytes = type == Type::String ? plist_get_string_ptr(p.node, &length)
                                                     : plist_get_data_ptr(p.node, &length);
            if (!keep(bytes, size_t(length), &value.bytes))
                return false;
            break;
        }
        case Type::Integer: {
            uint64_t v = 0;
            plist_get_uint_val(p.node, &v);
            // Unsigned values are kept as their bits, as parseInteger keeps them.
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
            // Dates go through scalarFromNode and are stored, like XML dates, as milliseconds
            // since 1970.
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
    // Only dictionaries have keys; any other node gives kNone.
    if (type(dictionary) != Type::Dictionary)
        return kNone;
    // A linear scan, where the first of duplicate keys wins.
    for (Node n = m_nodes[size_t(dictionary)].first; n != kNone; n = m_nodes[size_t(n)].next)
        if (bytes(m_nodes[size_t(n)].key) == key)
            return n;
    return kNone;
}

QVariant ZWPropertyListTree::scalar(Node node) const
{
    // kNone reads as an invalid value.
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
        // Empty data gives a non-null empty QByteArray, which differs from the invalid value
        // returned for other nodes.
        return d.empty() ? QByteArray("") : QByteArray(d.data(), qsizetype(d.size()));
    }
    case Type::Date:
        // Stored milliseconds are read back as UTC.
        return QDateTime::fromMSecsSinceEpoch(i.value.integer, Qt::UTC);
    // Containers and references have no scalar value and read as invalid.
    default:
        return {};
    }
}
