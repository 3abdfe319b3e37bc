/*
 * Turns the text of SVG attribute and style values into numbers, lengths, opacities, transforms
 * and packed colours. One number grammar, scanNumber, sits under both the one-shot readers and
 * ZWSVGNumberScanner. ZWSVGNumberScanner is a cursor over a QStringView that skips white space and
 * commas between items. numberList and transform drive that cursor. A failed read leaves the
 * cursor where the failing item began, so callers can stop there and keep what came before.
 */
#include "ZWSVGValueReader.h"

#include "ZWCSSColor.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

// Only these five characters count as white space; any other Unicode space is not skipped.
bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads a number at `pos` in SVG's grammar; advances `pos` past it.
std::optional<double> scanNumber(QStringView text, qsizetype& pos)
{
    const qsizetype start = pos;
    qsizetype i = pos;
    const qsizetype n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    bool digits = false;
    while (i < n && isDigit(text[i])) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    // The exponent counts only when at least one digit follows the optional sign; otherwise `i`
    // stays before the "e".
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    // Overflowing text such as "1e999" is refused instead of being read as infinity, and `pos`
    // does not move.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    pos = i;
    return value;
}

// Red goes in the highest byte: (255, 128, 0, 255) packs to 0xFF8000FF. Each argument is expected
// to be 0…255.
quint32 pack(int r, int g, int b, int a)
{
    return (quint32(r) << 24) | (quint32(g) << 16) | (quint32(b) << 8) | quint32(a);
}

} // namespace

// --- scanner

void ZWSVGNumberScanner::skipSeparators(bool comma)
{
    while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
        ++m_pos;
    // Only one comma is eaten, so a number list "1,,2" stops after 1.
    if (comma && m_pos < m_text.size() && m_text[m_pos] == QLatin1Char(',')) {
        ++m_pos;
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
    }
}

bool ZWSVGNumberScanner::atEnd()
{
    // White space at the end counts as the end; a trailing comma does not.
    skipSeparators(false);
    return m_pos >= m_text.size();
}

std::optional<double> ZWSVGNumberScanner::nextNumber()
{
    skipSeparators();
    return scanNumber(m_text, m_pos);
}

std::optional<bool> ZWSVGNumberScanner::nextFlag()
{
    skipSeparators();
    // A flag is one character, so compact arc data such as "10" gives true and then false.
    if (m_pos < m_text.size() && (m_text[m_pos] == QLatin1Char('0') || m_text[m_pos] == QLatin1Char('1')))
        return m_text[m_pos++] == QLatin1Char('1');
    return std::nullopt;
}

QChar ZWSVGNumberScanner::peek()
{
    // Only white space is skipped here, not commas, so callers can see a "," or ")" themselves;
    // take() skips the same way.
    skipSeparators(false);
    return m_pos < m_text.size() ? m_text[m_pos] : QChar();
}

QChar ZWSVGNumberScanner::take()
{
    const QChar c = peek();
    if (!c.isNull())
        ++m_pos;
    return c;
}

// --- values

std::optional<double> ZWSVGValueReader::number(QStringView text)
{
    // The scanned number must reach the end of the trimmed text, so "12px" and "1e" give none.
    const QStringView t = text.trimmed();
    qsizetype pos = 0;
    const auto value = scanNumber(t, pos);
    if (!value || pos != t.size())
        return std::nullopt;
    return value;
}

QList<double> ZWSVGValueReader::numberList(QStringView text)
{
    QList<double> numbers;
    ZWSVGNumberScanner scanner(text);
    // A failed read ends the loop but keeps the numbers before it: "10 20 x 30" gives [10, 20].
    while (!scanner.atEnd()) {
        const auto value = scanner.nextNumber();
        if (!value)
            break;
        numbers.append(*value);
    }
    return numbers;
}

double ZWSVGValueReader::length(QStringView text, double percentBase, double fallback)
{
    const QStringView t = text.trimmed();
    qsizetype pos = 0;
    const auto value = scanNumber(t, pos);
    if (!value)
        return fallback;
    // Units are compared in lower case after trimming, so "10 PX" counts, and an unknown unit
    // gives the fallback. For example, "50%" with percentBase 200 gives 100, and "12pt" gives 16.
    const QString unit = t.mid(pos).trimmed().toString().toLower();
    if (unit.isEmpty() || unit == QLatin1String("px"))
        return *value;
    if (unit == QLatin1String("%"))
        return *value * percentBase / 100.0;
    if (unit == QLatin1String("pt"))
        return *value * 4.0 / 3.0;
    if (unit == QLatin1String("pc"))
        return *value * 16.0;
    if (unit == QLatin1String("in"))
        return *value * 96.0;
    if (unit == QLatin1String("cm"))
        return *value * 96.0 / 2.54;
    if (unit == QLatin1String("mm"))
        return *value * 96.0 / 25.4;
    // em and ex use fixed sizes of 16 and 8 user units, not a font size.
    if (unit == QLatin1String("em"))
        return *value * 16.0;
    if (unit == QLatin1String("ex"))
        return *value * 8.0;
    return fallback;
}

std::optional<double> ZWSVGValueReader::opacity(QStringView text)
{
    QStringView t = text.trimmed();
    bool percent = false;
    // "50%" becomes 0.5 and "1.5" is clamped to 1. A bare "%" leaves empty text and gives none.
    if (t.endsWith(QLatin1Char('%'))) {
        percent = true;
        t.chop(1);
    }
    auto value = number(t);
    if (!value)
        return std::nullopt;
    return std::clamp(percent ? *value / 100.0 : *value, 0.0, 1.0);
}

QTransform ZWSVGValueReader::transform(QStringView text, bool* ok)
{
    QTransform result;
    ZWSVGNumberScanner scanner(text);
    bool good = true;
    while (!scanner.atEnd()) {
        // The function name.
        scanner.skipSeparators();
        QString name;
        // The name is the run of letters, ending at "(" or at white space. take() then skips that
        // space, so "rotate (45)" is read.
        while (!scanner.atEnd()) {
            const QChar c = text[scanner.position()];
            if (!c.isLetter())
                break;
            name += c;
            scanner.take();
        }
        if (name.isEmpty() || scanner.take() != QLatin1Char('(')) {
            good = false;
            break;
        }
        QList<double> args;
        // At the end of the text peek returns a null character, not ")", so an unclosed list fails
        // at nextNumber instead of looping.
        while (scanner.peek() != QLatin1Char(')')) {
            const auto v = scanner.nextNumber();
            if (!v) {
                good = false;
                break;
            }
            args.append(*v);
        }
        if (!good || scanner.take() != QLatin1Char(')')) {
            good = false;
            break;
        }
        QTransform t;
        const qsizetype n = args.size();
        // A known name with the wrong number of arguments, such as "translate(1 2 3)", also ends
        // the loop with good set to false.
        if (name == QLatin1String("matrix") && n == 6) {
            t = QTransform(args[0], args[1], args[2], args[3], args[4], args[5]);
        } else if (name == QLatin1String("translate") && (n == 1 || n == 2)) {
            t = QTransform::fromTranslate(args[0], n == 2 ? args[1] : 0.0);
        } else if (name == QLatin1String("scale") && (n == 1 || n == 2)) {
            t = QTransform::fromScale(args[0], n == 2 ? args[1] : args[0]);
        } else if (name == QLatin1String("rotate") && (n == 1 || n == 3)) {
            // rotate(90) gives cos 0 and sin 1, which maps (1, 0) to (0, 1): clockwise on a y-down
            // screen.
            const double a = qDegreesToRadians(args[0]);
            const QTransform r(std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0);
            if (n == 3)
                t = QTransform::fromTranslate(-args[1], -args[2]) * r * QTransform::fromTranslate(args[1], args[2]);
            else
                t = r;
        } else if (name == QLatin1String("skewX") && n == 1) {
            // skewX(45) adds y·tan 45° = y to x, so (0, 1) maps to (1, 1).
            t = QTransform(1, 0, std::tan(qDegreesToRadians(args[0])), 1, 0, 0);
        } else if (name == QLatin1String("skewY") && n == 1) {
            t = QTransform(1, std::tan(qDegreesToRadians(args[0])), 0, 1, 0, 0);
        } else {
            good = false;
            break;
        }
        // The items of a list apply right to left: the last one acts on the points first.
        result = t * result;
    }
    if (ok)
        *ok = good;
    // On any failure the whole list gives identity and *ok is false.
    return good ? result : QTransform();
}

std::optional<quint32> ZWSVGValueReader::packedColor(QStringView input)
{
    const std::optional<std::array<double, 4>> rgba = ZWCSSColorFromString(input.toString());
    if (!rgba)
        return std::nullopt;
    // Each channel, read as 0…1, is clamped, scaled and rounded: 0.5 gives lround(127.5) = 128.
    const auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return pack(byte((*rgba)[0]), byte((*rgba)[1]), byte((*rgba)[2]), byte((*rgba)[3]));
}
