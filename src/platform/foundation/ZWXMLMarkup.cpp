/*
 * Scans XML text once for the most attributes in one start tag and the longest declaration,
 * without parsing it. The same template runs over UTF-16 and UTF-8 views, since code turns either
 * character into a number and every markup character sought is ASCII.
 */
#include "ZWXMLMarkup.h"

#include <algorithm>
#include <string>

namespace {

int code(QChar c)
{
    return c.unicode();
}

int code(char c)
{
    // Goes through uchar so UTF-8 bytes above 127 are not negative and never match ASCII markup.
    return uchar(c);
}

template <class View> bool startsWithAt(View text, qsizetype at, const char* prefix)
{
    for (qsizetype i = 0; prefix[i]; ++i) {
        if (at + i >= text.size() || code(text[at + i]) != prefix[i])
            return false;
    }
    return true;
}

template <class View> qsizetype find(View text, qsizetype from, const char* what)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (startsWithAt(text, i, what))
            return i;
    }
    return -1;
}

template <class View> ZWXMLMarkupSize measure(View text)
{
    ZWXMLMarkupSize size;
    const qsizetype n = text.size();
    auto after = [&](qsizetype from, const char* end) {
        const qsizetype at = find(text, from, end);
        // An unterminated comment, CDATA section or instruction runs to the end of the text,
        // ending the scan.
        return at < 0 ? n : at + qsizetype(std::char_traits<char>::length(end));
    };
    qsizetype i = 0;
    while (i < n) {
        if (code(text[i]) != '<') {
            ++i;
            continue;
        }
        if (startsWithAt(text, i, "<!--")) {
            i = after(i + 4, "-->");
        } else if (startsWithAt(text, i, "<![CDATA[")) {
            i = after(i + 9, "]]>");
        } else if (startsWithAt(text, i, "<?")) {
            i = after(i + 2, "?>");
        } else {
            // A declaration ("<!DOCTYPE … [ … ]>") or a tag, up to its ">" outside quotes (and brackets).
            const bool declaration = startsWithAt(text, i, "<!");
            int quote = 0;
            int brackets = 0;
            qsizetype equals = 0;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                const int c = code(text[j]);
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    ++equals;
                } else if (declaration && c == '[') {
                    ++brackets;
                } else if (declaration && c == ']') {
                    --brackets;
                } else if (c == '>' && brackets <= 0) {
                    break;
                }
            }
            if (declaration)
                size.longestDeclaration = std::max(size.longestDeclaration, j - i);
            else
                size.mostAttributes = std::max(size.mostAttributes, equals);
            i = j + 1;
        }
    }
    return size;
}

} // namespace

ZWXMLMarkupSize ZWMeasureXMLMarkup(QStringView text)
{
    return measure(text);
}

ZWXMLMarkupSize ZWMeasureXMLMarkup(QByteArrayView utf8)
{
    return measure(utf8);
}
