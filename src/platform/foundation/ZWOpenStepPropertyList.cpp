/*
 * Reads and writes text property lists in the OpenStep style: dictionaries in braces with `key =
 * value;` pairs, arrays in parentheses separated by commas, hex data in angle brackets, and quoted
 * or plain strings. A Reader walks the decoded text with one position cursor and recurses through
 * readValue for nested containers; its first failure sets a flag that ends every loop, and
 * readDocument then discards the partial value. Writing goes the other way through appendText,
 * which recurses with an indent level and leaves every string to quotedStringIfNeeded. Reading
 * answers only maps, lists, byte arrays and strings, so numbers and booleans that were written
 * come back as strings.
 */
#include "ZWOpenStepPropertyList.h"

#include "ZWPropertyList.h"

#include <QFile>
#include <QVariantList>
#include <QVariantMap>

namespace {

// Holds a reference to the text, not a copy, so the text must outlive the reader. The failure flag
// is sticky: once it is set, every reading loop stops.
class Reader {
public:
    explicit Reader(const QString& text) : m_text(text) {}

    QVariant readDocument()
    {
        skipBlanks();
        // The top level starts at depth 0, and each container passes depth + 1 to its contents.
        QVariant value = readValue(0);
        if (!m_failed) {
            skipBlanks();
            // Only blanks and comments may follow the value; "a b" fails at offset 2.
            if (!m_failed && m_pos < m_text.size())
                fail(QStringLiteral("unexpected text after the value"));
        }
        return m_failed ? QVariant() : value;
    }
    bool failed() const { return m_failed; }
    const QString& message() const { return m_message; }

private:
    // The characters of an unquoted string. The writer's set is narrower, so text such as "a-b" is
    // written quoted but can still be read back.
    static bool isPlainCharacter(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
               u == '$' || u == '+' || u == '/' || u == ':' || u == '.' || u == '-';
    }

    void fail(const QString& what)
    {
        // Keeps only the first failure, with the offset the cursor had at that moment.
        if (m_failed)
            return;
        m_failed = true;
        m_message = QStringLiteral("%1 at offset %2").arg(what).arg(m_pos);
    }

    static int hexValue(QChar c)
    {
        const char16_t u = c.unicode();
        return u >= '0' && u <= '9'   ? u - '0'
               : u >= 'a' && u <= 'f' ? u - 'a' + 10
               : u >= 'A' && u <= 'F' ? u - 'A' + 10
                                      : -1;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek(qsizetype ahead = 0) const
    {
        // Past the end this answers a null QChar, which matches no punctuation test, so callers
        // can compare peek() without checking atEnd first.
        return m_pos + ahead < m_text.size() ? m_text.at(m_pos + ahead) : QChar();
    }

    void skipBlanks()
    {
        while (!atEnd() && !m_failed) {
            const QChar c = peek();
            if (c.isSpace()) {
                ++m_pos;
            } else if (c == u'/' && peek(1) == u'/') {
                // The line break is not consumed here; the next pass of the loop skips it as a
                // space.
                while (!atEnd() && peek() != u'\n' && peek() != u'\r')
                    ++m_pos;
            } else if (c == u'/' && peek(1) == u'*') {
                const qsizetype end = m_text.indexOf(QStringLiteral("*/"), m_pos + 2);
                if (end < 0) {
                    fail(QStringLiteral("unterminated comment"));
                    return;
                }
                m_pos = end + 2;
            } else {
                return;
            }
        }
    }

    QVariant readValue(int depth)
    {
        if (atEnd()) {
            fail(QStringLiteral("unexpected end of text"));
            return {};
        }
        const QChar c = peek();
        if (c == u'{' || c == u'(') {
            // Bounds the recursion. A top-level dictionary is read at depth 1, so at most
            // kMaxNestingDepth containers can be open at once.
            if (depth >= ZWPropertyList::kMaxNestingDepth) {
                fail(QStringLiteral("containers nested too deeply"));
                return {};
            }
            return c == u'{' ? readDictionary(depth + 1) : readArray(depth + 1);
        }
        if (c == u'<')
            return readData();
        if (c == u'"' || c == u'\'')
            return readQuoted();
        if (isPlainCharacter(c))
            return readPlain();
        fail(QStringLiteral("unexpected character '%1'").arg(c));
        return {};
    }

    QString readString()
    {
        // Dictionary keys come only from here, so a container or data value in key position fails.
        const QChar c = peek();
        if (c == u'"' || c == u'\'')
            return readQuoted();
        if (!atEnd() && isPlainCharacter(c))
            return readPlain();
        fail(QStringLiteral("a string was expected"));
        return {};
    }

    QString readPlain()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && isPlainCharacter(peek()))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    QString readQuoted()
    {
        const QChar quote = peek();
        ++m_pos;
        QString out;
        while (!m_failed) {
            if (atEnd()) {
                fail(QStringLiteral("unterminated string"));
                break;
            }
            const QChar c = peek();
            ++m_pos;
            // Only the quote character that opened the string closes it, so 'say "hi"' needs no
            // escapes.
            if (c == quote)
                break;
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            if (atEnd()) {
                fail(QStringLiteral("unterminated escape"));
                break;
            }
            const QChar e = peek();
            ++m_pos;
            switch (e.unicode()) {
            case 'n': out.append(u'\n'); break;
            case 't': out.append(u'\t'); break;
            case 'r': out.append(u'\r'); break;
            case 'a': out.append(QChar(7)); break;
            case 'b': out.append(QChar(8)); break;
            case 'f': out.append(QChar(12)); break;
            case 'v': out.append(QChar(11)); break;
            case 'U': {
                uint code = 0;
                // Exactly four hex digits are needed: \U00e9 gives the single UTF-16 unit 0xE9,
                // and \U0e fails.
                for (int i = 0; i < 4; ++i, ++m_pos) {
                    const int digit = atEnd() ? -1 : hexValue(peek());
                    if (digit < 0) {
                        fail(QStringLiteral("bad \\U escape"));
                        break;
                    }
                    code = code * 16 + uint(digit);
                }
                if (m_failed)
                    break;
                // Each \U escape yields one UTF-16 unit, so a character outside the BMP needs two
                // escapes, one for each surrogate.
                out.append(QChar(char16_t(code)));
                break;
            }
            default:
                // Takes one to three octal digits: \101 gives 65, and \0 gives 0.
                if (e >= u'0' && e <= u'7') {
                    uint code = uint(e.unicode() - '0');
                    // At the end of the text peek() answers a null QChar, which fails the digit
                    // test and stops the loop.
                    for (int i = 0; i < 2 && peek() >= u'0' && peek() <= u'7'; ++i, ++m_pos)
                        code = code * 8 + uint(peek().unicode() - '0');
                    out.append(QChar(char16_t(code)));
                } else {
                    out.append(e); // \\ \" \' and any other character stand for themselves
                }
            }
        }
        return out;
    }

    QVariant readData()
    {
        ++m_pos;
        QByteArray hex;
        while (!m_failed) {
            // Blanks and comments may appear between the digits: <ab cd> gives two bytes.
            skipBlanks();
            if (atEnd()) {
                fail(QStringLiteral("unterminated data"));
                break;
            }
            const QChar c = peek();
            ++m_pos;
            if (c == u'>')
                break;
            if (hexValue(c) < 0) {
                fail(QStringLiteral("bad character in data"));
                break;
            }
            hex.append(c.toLatin1());
        }
        // Digits must come in pairs, so <abc> fails.
        if (!m_failed && hex.size() % 2)
            fail(QStringLiteral("odd number of digits in data"));
        return m_failed ? QVariant() : QVariant(QByteArray::fromHex(hex));
    }

    QVariant readDictionary(int depth)
    {
        ++m_pos;
        QVariantMap map;
        while (!m_failed) {
            skipBlanks();
            // Ends an empty dictionary, or one whose last pair has been read. Every pair, the last
            // included, must end with ';'.
            if (peek() == u'}') {
                ++m_pos;
                break;
            }
            const QString key = readString();
            skipBlanks();
            if (m_failed)
                break;
            if (peek() != u'=') {
                fail(QStringLiteral("'=' was expected"));
                break;
            }
            ++m_pos;
            skipBlanks();
            QVariant value = readValue(depth);
            skipBlanks();
            if (m_failed)
                break;
            if (peek() != u';') {
                fail(QStringLiteral("';' was expected"));
                break;
            }
            ++m_pos;
            // For a repeated key the later value replaces the earlier one.
            map.insert(key, value);
        }
        return map;
    }

    QVariant readArray(int depth)
    {
        ++m_pos;
        QVariantList list;
        while (!m_failed) {
            skipBlanks();
            // This check also accepts an empty array and a comma just before ')': (a, b,) gives
            // two elements.
            if (peek() == u')') {
                ++m_pos;
                break;
            }
            list.append(readValue(depth));
            skipBlanks();
            if (m_failed)
                break;
            if (peek() == u',') {
                ++m_pos;
            } else if (peek() != u')') {
                fail(QStringLiteral("',' or ')' was expected"));
                break;
            }
        }
        return list;
    }

    const QString& m_text;
    qsizetype m_pos = 0;
    bool m_failed = false;
    QString m_message;
};

void appendText(QString& out, const QVariant& value, int level)
{
    // Four spaces per level. Contents sit one level deeper than the closing bracket.
    const QString indent(4 * (level + 1), u' ');
    const QString closingIndent(4 * level, u' ');
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out += QStringLiteral("{\n");
        // QVariantMap iterates in key order, so the keys are written sorted whatever order they
        // were read in.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            out += indent + ZWOpenStepPropertyList::quotedStringIfNeeded(it.key()) + QStringLiteral(" = ");
            appendText(out, it.value(), level + 1);
            out += QStringLiteral(";\n");
        }
        out += closingIndent + u'}';
        return;
    }
    case QMetaType::QVariantList:
    // A QStringList goes through toList and is written like any other array.
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        out += QStringLiteral("(\n");
        for (qsizetype i = 0; i < list.size(); ++i) {
            out += indent;
            appendText(out, list.at(i), level + 1);
            out += i + 1 < list.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        out += closingIndent + u')';
        return;
    }
    case QMetaType::QByteArray:
        out += u'<' + QString::fromLatin1(value.toByteArray().toHex()) + u'>';
        return;
    case QMetaType::Bool:
        // Written as 1 or 0, which reads back as the string "1" or "0".
        out += value.toBool() ? u'1' : u'0';
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits are enough to tell any two doubles apart; the value reads
        // back as a string.
        out += QString::number(value.toDouble(), 'g', 17);
        return;
    default:
        // Integers, strings and all other types go through toString.
        out += ZWOpenStepPropertyList::quotedStringIfNeeded(value.toString());
    }
}

} // namespace

QVariant ZWOpenStepPropertyList::propertyListFromData(const QByteArray& data, ZWError* error)
{
    // Invalid UTF-8 sequences are replaced during decoding, and the offsets in error messages
    // count UTF-16 units of the decoded text, not bytes.
    const QString text = QString::fromUtf8(data);
    Reader reader(text);
    QVariant value = reader.readDocument();
    if (reader.failed()) {
        // The reader's message already gives the offset of the failure. The caller gets an invalid
        // QVariant.
        ZWError::set(error, QStringLiteral("ZWCocoaErrorDomain"), ReadCorruptError,
                     QStringLiteral("The text property list could not be read: %1.").arg(reader.message()));
        return {};
    }
    return value;
}

QVariant ZWOpenStepPropertyList::propertyListFromFile(const QString& path, ZWError* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ZWError::set(error, QStringLiteral("ZWCocoaErrorDomain"), FileReadError,
                     QStringLiteral("The file '%1' could not be read: %2").arg(path, file.errorString()));
        return {};
    }
    // The same error pointer is passed on, so a parse failure is reported just as it is for
    // in-memory data.
    return propertyListFromData(file.readAll(), error);
}

QString ZWOpenStepPropertyList::textFromPropertyList(const QVariant& value)
{
    QString out;
    // Level 0 puts a top-level closing bracket in column 0. No newline follows it.
    appendText(out, value, 0);
    return out;
}

QString ZWOpenStepPropertyList::quotedStringIfNeeded(const QString& text)
{
    // Plain output is allowed only for letters, digits, '_', '.' and '/'. All of these are plain
    // characters for the reader too, so unquoted output reads back as the same string.
    bool plain = !text.isEmpty();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '.' ||
              u == '/')) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate is copied raw only as half of a valid pair. A lone one is escaped with \U,
        // so the output stays valid UTF-16.
        const bool pairedSurrogate = (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ||
                                     (c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate());
        // Control characters below 0x20 and DEL are escaped, so the quoted string holds no raw
        // control characters.
        if ((c.isSurrogate() && !pairedSurrogate) || c.unicode() < 0x20 || c.unicode() == 0x7f) {
            if (c == u'\n' || c == u'\r' || c == u'\t') {
                out += c == u'\n' ? QStringLiteral("\\n") : c == u'\r' ? QStringLiteral("\\r") : QStringLiteral("\\t");
            } else {
                // Four lowercase hex digits, zero-padded: 0x01 becomes \U0001, which the reader's
                // \U case reads back exactly.
                out += QStringLiteral("\\U%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
            }
            continue;
        }
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        default: out += c;
        }
    }
    return out + u'"';
}
