/*
 * Reads and writes property lists through libplist, converting between plist node trees and nested
 * QVariant values. parse() first screens the raw bytes against kMaxNestingDepth and
 * kMaxDictionaryEntries, with xmlStructureWithin for XML or binaryPlistIsSound for binary, and
 * only then hands them to libplist. variantFromNode turns the node tree into QVariantMap and
 * QVariantList values. Writing goes the other way: NodeWriter builds nodes from a QVariant,
 * refusing what the chosen format cannot carry, and serialize turns the root into bytes. A plist_t
 * from parse belongs to the caller, who frees it with plist_free as the data and file helpers do.
 */
#include "ZWPropertyList.h"

#include "ZWPropertyListXML.h"
#include "ZWVariantKinds.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// Answers whatever ZWError::set answers, which writePropertyListToFile passes on as its own
// result.
bool fail(ZWError* error, int code, const QString& text)
{
    return ZWError::set(error, kZWFoundationErrorDomain, code, text);
}

// --- checks made before libplist sees the data

// libplist's XML reader recurses once per nested container, and checks every key of a dictionary
// against the keys before it. Refuses input nested deeper than `depthLimit` or with a dictionary of
// more than `entryLimit` keys before it gets there. Comments and CDATA sections are skipped;
// anything else the parser judges.
bool xmlStructureWithin(std::string_view xml, int depthLimit, int entryLimit, QString* why)
{
    std::vector<int> keyCounts; // per open container: its keys so far, -1 for an array
    size_t i = 0;
    const size_t n = xml.size();
    auto startsWith = [&](size_t at, std::string_view s) { return xml.substr(at, s.size()) == s; };
    auto isNameEnd = [](char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // Scans tag by tag without building a tree; only array, dict and key tags change the state,
    // and everything else is stepped over.
    while ((i = xml.find('<', i)) != std::string_view::npos) {
        if (startsWith(i, "<!--")) {
            const size_t end = xml.find("-->", i + 4);
            // An unterminated comment ends the scan with success, leaving the malformed input for
            // the parser to reject.
            if (end == std::string_view::npos)
                return true;
            i = end + 3;
            continue;
        }
        if (startsWith(i, "<![CDATA[")) {
            const size_t end = xml.find("]]>", i + 9);
            // Like a comment, CDATA content is skipped whole, so a `<dict>` inside it is not
            // counted.
            if (end == std::string_view::npos)
                return true;
            i = end + 3;
            continue;
        }
        // `</` marks a closing tag, whose name starts one byte later.
        const bool closing = i + 1 < n && xml[i + 1] == '/';
        const size_t nameAt = i + (closing ? 2 : 1);
        size_t nameLength = 0;
        if (startsWith(nameAt, "array"))
            nameLength = 5;
        else if (startsWith(nameAt, "dict"))
            nameLength = 4;
        else if (startsWith(nameAt, "key"))
            nameLength = 3;
        // The byte after the name must end it, so `<keyword>` or `<arrays>` are not counted; at
        // `<dict>` nameAt points at 'd', nameLength is 4 and the byte at nameAt + 4 is '>'.
        if (nameLength && nameAt + nameLength < n && isNameEnd(xml[nameAt + nameLength])) {
            const size_t gt = xml.find('>', nameAt);
            if (gt == std::string_view::npos)
                return true;
            if (nameLength == 3) {
                // Only opening key tags directly inside a dictionary count; keys inside an array
                // (-1) or outside any container are ignored. With entryLimit 2, the third key in
                // one dictionary raises its count to 3 and is refused.
                if (!closing && !keyCounts.empty() && keyCounts.back() >= 0 && ++keyCounts.back() > entryLimit) {
                    *why = QStringLiteral("the property list has a dictionary of more than %1 keys").arg(entryLimit);
                    return false;
                }
            } else if (closing) {
                // An unbalanced closing tag is tolerated here; the parser decides whether the
                // input is valid.
                if (!keyCounts.empty())
                    keyCounts.pop_back();
            } else if (xml[gt - 1] != '/') {
                // Reached only for an opening tag that is not self-closing like `<array/>`. The
                // depth is the number of containers already open, so with depthLimit 3 a fourth
                // nested container is refused.
                if (int(keyCounts.size()) >= depthLimit) {
                    *why = QStringLiteral("the property list is nested too deeply");
                    return false;
                }
                // A dictionary starts at zero keys; an array gets -1 so that keys found inside it
                // never count.
                keyCounts.push_back(nameLength == 4 ? 0 : -1);
            }
            i = gt + 1;
            continue;
        }
        // Any other `<`, such as a declaration or a string tag, is passed over one byte at a time.
        ++i;
    }
    return true;
}

// Folds the bytes in most-significant-first order: {0x01, 0x02} gives 0x0102. Callers keep `bytes`
// at 8 or fewer so nothing is shifted out.
quint64 readBigEndian(const uchar* p, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Checks the tables of a binary property list before libplist reads it: the trailer, every offset,
// the extent of every object reachable from the top, the references of every container, the nesting
// depth, the size of dictionaries and the kind of their keys. libplist recurses once per nested
// container, trusts some of these numbers, checks every dictionary key against the ones before it
// and aborts on a key holding U+0000.
//
// It also bounds what libplist would build: an object that several references share is copied
// for each of them, so a small file of shared lists can stand for an exponential tree. The size of
// that tree (a node per reference, counted as often as it is reached, plus a node per 32 bytes of
// text and data) may not exceed twice the file's size plus kExpansionAllowance: a file without
// shared lists never comes near that.
bool binaryPlistIsSound(const uchar* d, size_t size, int depthLimit, int entryLimit, QString* why)
{
    // Text and data are charged one node per 32 bytes, and the allowance lets small files with
    // modest sharing through.
    constexpr quint64 kExpansionAllowance = 65536;
    constexpr quint64 kBytesPerNode = 32;
    // A 1000-byte file, for example, may expand to at most 2 * 1000 + 65536 = 67536 nodes.
    const quint64 expansionLimit = 2 * quint64(size) + kExpansionAllowance;

    auto refuse = [&](const QString& text) {
        *why = text;
        return false;
    };
    // Needs at least the 8-byte header, one object byte and the 32-byte trailer; only the first 7
    // header bytes are compared, so the version digit after them is not checked.
    if (size < 8 + 1 + 32 || std::memcmp(d, "bplist0", 7) != 0)
        return refuse(QStringLiteral("the binary property list is truncated"));
    const uchar* trailer = d + size - 32;
    // The trailer as read here: bytes 6 and 7 give the widths of offsets and object references,
    // then three big-endian 64-bit fields give the object count, the top object's index and where
    // the offset table starts.
    const int offsetSize = trailer[6];
    const int refSize = trailer[7];
    const quint64 numObjects = readBigEndian(trailer + 8, 8);
    const quint64 top = readBigEndian(trailer + 16, 8);
    const quint64 tableOffset = readBigEndian(trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8)
        return refuse(QStringLiteral("the binary property list has invalid integer sizes"));
    // Objects lie between the header and the offset table, so the table cannot start before byte 9
    // or inside the trailer.
    if (numObjects == 0 || top >= numObjects || tableOffset < 9 || tableOffset >= size - 32)
        return refuse(QStringLiteral("the binary property list has an invalid trailer"));
    // Dividing avoids overflowing numObjects * offsetSize: 100 bytes between the table and the
    // trailer with 2-byte offsets allow at most 50 objects. It also bounds the vectors below by
    // the file's size.
    if (numObjects > (size - 32 - tableOffset) / quint64(offsetSize))
        return refuse(QStringLiteral("the binary property list's offset table is truncated"));
    const quint64 objectsEnd = tableOffset;

    std::vector<quint64> offsets(numObjects);
    for (quint64 i = 0; i < numObjects; ++i) {
        // Every offset must fall inside the object area, so readObject can read a marker byte
        // without a further check.
        offsets[i] = readBigEndian(d + tableOffset + i * offsetSize, offsetSize);
        if (offsets[i] < 8 || offsets[i] >= objectsEnd)
            return refuse(QStringLiteral("the binary property list has an object offset out of range"));
    }

    struct Object {
        int type = 0;
        quint64 payload = 0; // bytes of text or data
        quint64 position = 0; // of the payload or the references
        quint64 count = 0;    // characters, bytes or entries
    };
    // Reads the object at `index`; fills `children` with its references when it is a container.
    auto readObject = [&](quint64 index, Object& object, std::vector<quint64>& children) -> bool {
        children.clear();
        quint64 pos = offsets[index];
        const uchar marker = d[pos++];
        // The marker's high nibble is the object kind and its low nibble a size or count; a low
        // nibble of 0x0f means the count follows as an integer object.
        const int type = marker >> 4;
        const int info = marker & 0x0f;
        object = Object{type};
        auto count = [&](quint64* out) -> bool {
            if (info != 0x0f) {
                *out = quint64(info);
                return true;
            }
            // The extended count must be an integer object (high nibble 1) whose width, 1 << low
            // nibble, is at most 8 bytes and lies inside the object area.
            if (pos >= objectsEnd || (d[pos] >> 4) != 1)
                return false;
            const int bytes = 1 << (d[pos] & 0x0f);
            if (bytes > 8 || pos + 1 + quint64(bytes) > objectsEnd)
                return false;
            *out = readBigEndian(d + pos + 1, bytes);
            pos += 1 + quint64(bytes);
            return true;
        };
        auto fits = [&](quint64 units, quint64 unitSize) {
            // Dividing keeps units * unitSize from overflowing; `pos` never passes objectsEnd
            // here, so the subtraction cannot wrap.
            return units <= (objectsEnd - pos) / unitSize;
        };
        quint64 n = 0;
        switch (type) {
        // Kind 0 holds its value in the marker alone.
        case 0x0:
            return true;
        case 0x1:
        case 0x2:
            // Kinds 1 and 2 take 1 << info bytes, so info up to 4 allows up to 16 bytes.
            return info <= 4 && fits(1, quint64(1) << info);
        case 0x3:
            return fits(1, 8);
        case 0x4:
        case 0x5:
        case 0x7:
            if (!count(&n) || !fits(n, 1))
                return false;
            // Kinds 4 and 5 charge their n bytes to the expansion estimate; kind 7 is only checked
            // for fit.
            object.payload = type == 0x7 ? 0 : n;
            break;
        case 0x6:
            // Kind 6 counts 2-byte units, so n units must fit as 2n bytes and charge 2n.
            if (!count(&n) || !fits(n, 2))
                return false;
            object.payload = 2 * n;
            break;
        case 0x8:
            // Kind 8 takes info + 1 bytes after the marker.
            return fits(1, quint64(info) + 1);
        case 0xa:
        case 0xb:
        case 0xc:
        case 0xd: {
            if (!count(&n))
                return false;
            // A dictionary's key count is checked against entryLimit before any reference is read;
            // it holds n key references followed by n value references, 2n in all.
            if (type == 0xd && n > quint64(entryLimit))
                return false;
            const quint64 refs = type == 0xd ? n * 2 : n;
            if (type == 0xd && n > std::numeric_limits<quint64>::max() / 2)
                return false;
            // Each reference is refSize bytes, and every index read must name an existing object.
            if (!fits(refs, quint64(refSize)))
                return false;
            children.resize(refs);
            for (quint64 i = 0; i < refs; ++i) {
                children[i] = readBigEndian(d + pos + i * refSize, refSize);
                if (children[i] >= numObjects)
                    return false;
            }
            break;
        }
        default:
            return false;
        }
        // Only the kinds that break out of the switch get a position and count; the kinds that
        // return early keep zeros.
        object.position = pos;
        object.count = n;
        return true;
    };
    // A dictionary key must be text without U+0000 (libplist keeps keys as C strings).
    auto isKey = [&](quint64 index) -> bool {
        Object key;
        std::vector<quint64> none;
        // Only kinds 5 and 6 are accepted as text: kind 5 holds count bytes and kind 6 count
        // two-byte units, so a NUL is a zero byte or a unit with both bytes zero.
        if (!readObject(index, key, none) || (key.type != 0x5 && key.type != 0x6))
            return false;
        const uchar* p = d + key.position;
        if (key.type == 0x5)
            return std::memchr(p, 0, key.count) == nullptr;
        for (quint64 i = 0; i < key.count; ++i) {
            if (p[2 * i] == 0 && p[2 * i + 1] == 0)
                return false;
        }
        return true;
    };

    // Depth-first walk from the top object without recursion: 0 unseen, 1 on the path, 2 done. The
    // size of the tree below an object is known when it is done.
    std::vector<quint8> state(numObjects, 0);
    // expanded[i] holds the size of the tree below object i once state[i] is 2, capped at
    // expansionLimit + 1.
    std::vector<quint64> expanded(numObjects, 0);
    struct Frame {
        quint64 object;
        Object info;
        std::vector<quint64> children;
        size_t next = 0;
    };
    auto enter = [&](quint64 index, std::vector<Frame>& path) -> bool {
        // The object is read and checked before it goes on the path; on failure frame.info.type
        // tells whether a dictionary's size may be the cause.
        Frame frame{index, {}, {}, 0};
        if (!readObject(index, frame.info, frame.children))
            return refuse(frame.info.type == 0xd ? QStringLiteral("the binary property list holds an invalid object or a "
                                                                  "dictionary of more than %1 keys")
                                                       .arg(entryLimit)
                                                 : QStringLiteral("the binary property list holds an invalid object"));
        if (frame.info.type == 0xd) {
            // The first `count` children of a dictionary are its keys, so only those are checked
            // as text.
            for (quint64 i = 0; i < frame.info.count; ++i) {
                if (!isKey(frame.children[i]))
                    return refuse(QStringLiteral("the binary property list has a dictionary key that is not text, or "
                                                 "holds a NUL character"));
            }
        }
        // Marked as on the path, so reaching it again before it is done means a cycle.
        state[index] = 1;
        path.push_back(std::move(frame));
        return true;
    };
    std::vector<Frame> path;
    if (!enter(top, path))
        return false;
    while (!path.empty()) {
        Frame& f = path.back();
        // With all children done, the node costs 1 plus its share of payload plus each child's
        // total: a 100-byte string costs 1 + 100/32 = 4, and an array holding it twice costs 1 + 4
        // + 4 = 9.
        if (f.next == f.children.size()) {
            quint64 total = 1 + f.info.payload / kBytesPerNode;
            for (quint64 child : f.children)
                total = std::min(total + expanded[child], expansionLimit + 1);
            if (total > expansionLimit)
                return refuse(QStringLiteral("the binary property list refers to its objects so often that it would "
                                             "expand far beyond its size"));
            expanded[f.object] = total;
            state[f.object] = 2;
            path.pop_back();
            continue;
        }
        const quint64 child = f.children[f.next++];
        // A finished child is not walked again, but its known total is added for each reference to
        // it, so sharing is charged per reference.
        if (state[child] == 2)
            continue;
        if (state[child] == 1)
            return refuse(QStringLiteral("the binary property list contains itself"));
        // path.size() is the current depth; any child, container or not, is refused once the path
        // holds depthLimit objects.
        if (int(path.size()) >= depthLimit)
            return refuse(QStringLiteral("the binary property list is nested too deeply"));
        if (!enter(child, path))
            return false;
    }
    return true;
}

// --- QVariant <-> libplist nodes

QDateTime dateFromNode(plist_t node)
{
    int32_t sec = 0, usec = 0;
    plist_get_date_val(node, &sec, &usec);
    // libplist gives seconds and microseconds from the reference date; adding
    // kReferenceDateOffsetSeconds moves to the Unix epoch, and microseconds are truncated to
    // milliseconds.
    const qint64 ms = (qint64(sec) + ZWPropertyList::kReferenceDateOffsetSeconds) * 1000 + usec / 1000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

QVariant variantFromNode(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        // A UID node becomes a one-entry map under the key CF$UID.
        return QVariantMap{{QStringLiteral("CF$UID"), qlonglong(v)}};
    }
    case PLIST_ARRAY: {
        QVariantList list;
        list.reserve(plist_array_get_size(node));
        ZWPropertyList::forEachArrayItem(node, [&](plist_t item) { list.append(variantFromNode(item)); });
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        ZWForEachDictionaryItem(node, [&](const char* key, plist_t value) {
            map.insert(QString::fromUtf8(key), variantFromNode(value));
        });
        return map;
    }
    default:
        // Every other kind goes through scalarFromNode, which answers an invalid QVariant for a
        // kind it does not handle.
        return ZWPropertyList::scalarFromNode(node);
    }
}

// Builds a libplist node tree from a QVariant for one output format. A refusal returns null,
// parents free what they built and pass the null up, and only the first refusal fills `error`.
struct NodeWriter {
    ZWPropertyListFormat format;
    ZWError* error;
    bool failed = false;

    plist_t refuse(const QString& text)
    {
        if (!failed)
            fail(error, ZWPropertyList::WriteInvalidError, text);
        failed = true;
        return nullptr;
    }

    plist_t string(const QString& s)
    {
        const QByteArray utf8 = s.toUtf8();
        // plist_new_string is given a C string with no length, so an embedded NUL would cut the
        // text short; it is refused instead.
        if (utf8.contains('\0'))
            return refuse(QStringLiteral("the text \"%1\" holds a NUL character, which a property list cannot carry")
                              .arg(s.left(40)));
        // XML output also refuses control characters other than tab, newline and carriage return,
        // and the encodings of U+FFFE and U+FFFF.
        if (format == ZWPropertyListFormat::XML && !ZWPropertyList::isXMLSafe(utf8.constData(), size_t(utf8.size()), true))
            return refuse(QStringLiteral("the text \"%1\" holds characters that an XML property list cannot carry")
                              .arg(s.left(40)));
        return plist_new_string(utf8.constData());
    }

    // On any failure the partly built dictionary is freed and null returned, so the caller never
    // gets a half-built tree.
    plist_t dict(const QStringList& keys, const std::function<QVariant(const QString&)>& valueOf, int depth)
    {
        plist_t d = plist_new_dict();
        for (const QString& key : keys) {
            const QByteArray k = key.toUtf8();
            if (format == ZWPropertyListFormat::XML && !ZWPropertyList::isXMLSafe(k.constData(), size_t(k.size()), true)) {
                plist_free(d);
                return refuse(QStringLiteral("the key \"%1\" holds characters that an XML property list cannot carry")
                                  .arg(key.left(40)));
            }
            plist_t v = node(valueOf(key), depth + 1);
            if (!v) {
                plist_free(d);
                return nullptr;
            }
            // `v` now belongs to `d`, which is why freeing `d` on a later failure also frees the
            // values set before.
            plist_dict_set_item(d, k.constData(), v);
        }
        return d;
    }

    plist_t node(const QVariant& value, int depth)
    {
        // Depth counts from 0 at the root, so a value nested kMaxNestingDepth + 1 levels down is
        // refused.
        if (depth > ZWPropertyList::kMaxNestingDepth)
            return refuse(QStringLiteral("the property list is nested too deeply"));
        switch (ZWVariantKind(value)) {
        case ZWValueKind::Bool:
            return plist_new_bool(value.toBool());
        case ZWValueKind::Integer:
            // A signed integer is stored as its unsigned 64-bit pattern, so -1 becomes
            // 0xffffffffffffffff; scalarFromNode reads it back through qlonglong as -1.
            return plist_new_uint(uint64_t(value.toLongLong()));
        case ZWValueKind::UnsignedInteger:
            return plist_new_uint(value.toULongLong());
        case ZWValueKind::Double:
            return plist_new_real(value.toDouble());
        case ZWValueKind::Text:
            return string(value.toString());
        case ZWValueKind::Data: {
            const QByteArray b = value.toByteArray();
            return plist_new_data(b.constData(), uint64_t(b.size()));
        }
        case ZWValueKind::Date: {
            const QDateTime t = value.toDateTime();
            if (!t.isValid())
                return refuse(QStringLiteral("an invalid date cannot be written"));
            // Seconds from the reference date are rounded towards negative infinity, so the
            // fraction is never negative: ms = -1500 gives sec = -2 and a fraction of 500000
            // microseconds.
            const qint64 ms = t.toMSecsSinceEpoch() - ZWPropertyList::kReferenceDateOffsetSeconds * 1000;
            const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
            // libplist takes the seconds as int32, so dates outside that range are refused rather
            // than truncated.
            if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max())
                return refuse(QStringLiteral("the date %1 is out of the property lists' range").arg(t.toString(Qt::ISODate)));
            return plist_new_date(int32_t(sec), int32_t((ms - sec * 1000) * 1000));
        }
        case ZWValueKind::List: {
            const QVariantList list = value.toList();
            plist_t a = plist_new_array();
            for (const QVariant& v : list) {
                plist_t item = node(v, depth + 1);
                if (!item) {
                    plist_free(a);
                    return nullptr;
                }
                plist_array_append_item(a, item);
            }
            return a;
        }
        case ZWValueKind::Map: {
            // a hash becomes a map, whose keys are sorted: the same hash always gives the same list
            const QVariantMap map = value.toMap();
            return dict(map.keys(), [&](const QString& k) { return map.value(k); }, depth);
        }
        default:
            // Any other kind, including an invalid QVariant (reported as "none"), is refused with
            // its type name.
            return refuse(QStringLiteral("a value of type %1 cannot be written into a property list")
                              .arg(QString::fromLatin1(value.isValid() ? value.typeName() : "none")));
        }
    }
};

} // namespace

// Refuses control characters other than tab, newline and (when allowed) carriage return, U+FFFE,
// U+FFFF and any surrogate not part of a high-low pair.
bool ZWPropertyList::isXMLSafe(const QString& text, bool allowCarriageReturn)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x20 && u != '\t' && u != '\n' && (u != '\r' || !allowCarriageReturn))
            return false;
        if (u == 0xfffe || u == 0xffff)
            return false;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // a pair is one character outside the basic plane
        else if (QChar::isSurrogate(u))
            return false;
    }
    return true;
}

// Works on UTF-8 bytes: control bytes are checked directly, and U+FFFE and U+FFFF are found by
// their three-byte encodings EF BF BE and EF BF BF; surrogates are not looked for here.
bool ZWPropertyList::isXMLSafe(const char* utf8, size_t length, bool allowCarriageReturn)
{
    const auto* p = reinterpret_cast<const uchar*>(utf8);
    for (size_t i = 0; i < length; ++i) {
        const uchar c = p[i];
        if (c < 0x20) {
            if (c != '\t' && c != '\n' && (c != '\r' || !allowCarriageReturn))
                return false;
        } else if (c == 0xef && i + 2 < length && p[i + 1] == 0xbf && (p[i + 2] == 0xbe || p[i + 2] == 0xbf)) {
            return false;
        }
    }
    return true;
}

void ZWPropertyList::forEachArrayItem(plist_t array, const std::function<void(plist_t)>& visit)
{
    // A node that is not an array visits nothing.
    if (plist_get_node_type(array) != PLIST_ARRAY)
        return;
    plist_array_iter it = nullptr;
    plist_array_new_iter(array, &it);
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(array, it, &item);
        if (!item)
            break;
        visit(item);
    }
    free(it);
}

plist_t ZWPropertyList::parse(const QByteArray& data, ZWPropertyListFormat* format, ZWError* error)
{
    // Empty data, and data too large for libplist's 32-bit length, are refused before anything
    // else.
    if (data.isEmpty()) {
        fail(error, ReadCorruptError, QStringLiteral("the property list is empty"));
        return nullptr;
    }
    if (quint64(data.size()) >= std::numeric_limits<uint32_t>::max()) {
        fail(error, ReadCorruptError, QStringLiteral("the property list is too large to read"));
        return nullptr;
    }
    // The format is decided by the leading bytes alone: anything not starting with "bplist" is
    // treated as XML, and `format` is set even when parsing then fails.
    const bool binary = data.startsWith("bplist");
    if (format)
        *format = binary ? ZWPropertyListFormat::Binary : ZWPropertyListFormat::XML;
    plist_t root = nullptr;
    if (binary) {
        QString why;
        if (!binaryPlistIsSound(reinterpret_cast<const uchar*>(data.constData()), size_t(data.size()), kMaxNestingDepth,
                                kMaxDictionaryEntries, &why)) {
            fail(error, ReadCorruptError, why);
            return nullptr;
        }
        // Reached only after the tables, references, depth and expansion have been checked.
        plist_from_bin(data.constData(), uint32_t(data.size()), &root);
    } else {
        QString why;
        if (!xmlStructureWithin(std::string_view(data.constData(), size_t(data.size())), kMaxNestingDepth,
                                kMaxDictionaryEntries, &why)) {
            fail(error, ReadCorruptError, why);
            return nullptr;
        }
        plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    }
    // libplist leaves the root null when it cannot read the data.
    if (!root)
        fail(error, ReadCorruptError, QStringLiteral("the data is not a property list"));
    return root;
}

// Copies libplist's output buffer into a QByteArray and frees the buffer with the matching
// libplist function.
QByteArray ZWPropertyList::serialize(plist_t root, ZWPropertyListFormat format)
{
    char* out = nullptr;
    uint32_t length = 0;
    QByteArray data;
    if (format == ZWPropertyListFormat::Binary) {
        plist_to_bin(root, &out, &length);
        data = QByteArray(out, qsizetype(length));
        plist_to_bin_free(out);
    } else {
        plist_to_xml(root, &out, &length);
        data = QByteArray(out, qsizetype(length));
        plist_to_xml_free(out);
    }
    return data;
}

QVariant ZWPropertyList::propertyListFromData(const QByteArray& data, ZWPropertyListFormat* format, ZWError* error)
{
    plist_t root = parse(data, format, error);
    if (!root)
        return {};
    QVariant value = variantFromNode(root);
    plist_free(root);
    return value;
}

QByteArray ZWPropertyList::dataFromPropertyList(const QVariant& value, ZWPropertyListFormat format, ZWError* error)
{
    NodeWriter writer{format, error};
    plist_t root = writer.node(value, 0);
    if (!root)
        return {};
    QByteArray data = serialize(root, format);
    plist_free(root);
    return data;
}

QVariant ZWPropertyList::propertyListFromFile(const QString& path, ZWPropertyListFormat* format, ZWError* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, FileReadError, QStringLiteral("the file \"%1\" could not be read: %2").arg(path, file.errorString()));
        return {};
    }
    return propertyListFromData(file.readAll(), format, error);
}

bool ZWPropertyList::writePropertyListToFile(const QVariant& value, const QString& path, ZWPropertyListFormat format,
                                             ZWError* error)
{
    const QByteArray data = dataFromPropertyList(value, format, error);
    // An empty result is taken as a refusal, whose error dataFromPropertyList has already filled.
    if (data.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return fail(error, FileWriteError,
                    QStringLiteral("the file \"%1\" could not be written: %2").arg(path, file.errorString()));
    return true;
}

QVariant ZWPropertyList::scalarFromNode(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return bool(v);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // Every unsigned node comes back as a signed qlonglong; values above the signed maximum
        // wrap to negative, which is how written negative integers return.
        return qlonglong(v);
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return v;
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        return QString::fromUtf8(s, qsizetype(length));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* p = plist_get_data_ptr(node, &length);
        // Empty data gives an empty, non-null QByteArray.
        return length ? QByteArray(p, qsizetype(length)) : QByteArray("");
    }
    case PLIST_DATE:
        return dateFromNode(node);
    default:
        return {};
    }
}
