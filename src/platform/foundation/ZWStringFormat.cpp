/*
 * Implements a printf-style formatter over a list of type-tagged arguments, together with the text
 * that arguments and QVariants describe themselves as. ZWFormatArg records the kind of value it
 * was built from and converts on demand to whatever a conversion asks for. ZWStringWithFormat
 * walks the format, parses flags, width, precision and length, and hands each conversion to
 * formatInteger, formatDouble or pad. Variant descriptions recurse through lists and maps via
 * describeNested, which quotes strings and indents nested lines. Doubles print with the shortest
 * digits that read back exactly.
 */
#include "ZWStringFormat.h"

#include "ZWObject.h"

#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

// A null object pointer becomes Kind::Null, which prints as "(null)" and reads as zero
// numerically.
ZWFormatArg::ZWFormatArg(const ZWObject* object)
    : m_kind(object ? Kind::Object : Kind::Null), m_object(object)
{
}

// The C string is decoded as UTF-8 into a QString here, so later use does not depend on the
// pointer.
ZWFormatArg::ZWFormatArg(const char* s) : m_kind(s ? Kind::CString : Kind::Null)
{
    if (s)
        m_string = QString::fromUtf8(s);
}

ZWFormatArg::ZWFormatArg(const QVariant& v) : m_kind(v.isValid() ? Kind::Variant : Kind::Null), m_variant(v)
{
    // A variant that holds a ZWObjectPtr becomes an object argument. m_hold keeps the pointer so
    // that m_object outlives the local o.
    if (v.canConvert<ZWObjectPtr>() && v.userType() == qMetaTypeId<ZWObjectPtr>()) {
        ZWObjectPtr o = v.value<ZWObjectPtr>();
        m_kind = o ? Kind::Object : Kind::Null;
        m_object = o.get();
        m_hold = o;
    }
}

QString ZWFormatArg::objectDescription() const
{
    // This is the text for %@. Objects describe themselves, integers print in decimal, doubles use
    // the shortest exact form, and pointers print in hex with a 0x prefix.
    switch (m_kind) {
    case Kind::Null:
        return QStringLiteral("(null)");
    case Kind::Object:
        return m_object->description();
    case Kind::String:
    case Kind::CString:
        return m_string;
    case Kind::Signed:
        return QString::number(m_signed);
    case Kind::Unsigned:
        return QString::number(m_unsigned);
    case Kind::Double:
        return ZWDescriptionOfDouble(m_double);
    case Kind::Pointer:
        return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(m_pointer), 0, 16);
    case Kind::Variant:
        return ZWDescriptionOfVariant(m_variant);
    }
    return {};
}

QString ZWFormatArg::stringValue() const
{
    // The text for %s: string kinds print as stored, and everything else falls back to its %@
    // description.
    switch (m_kind) {
    case Kind::Null:
        return QStringLiteral("(null)");
    case Kind::String:
    case Kind::CString:
        return m_string;
    default:
        return objectDescription();
    }
}

// Converts a double to qint64 without an out-of-range cast. NaN gives 0, values outside the range
// clamp to the limits, and the rest truncate toward zero. For example, 1e19 gives INT64_MAX and
// -2.9 gives -2.
qint64 ZWSaturatedInt64(double v)
{
    if (std::isnan(v))
        return 0;
    // The literal rounds to 2^63, the first double that no longer fits, so >= is needed to catch
    // it.
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(v);
}

namespace {

bool isFloatingPoint(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

} // namespace

// The signed reading used by integer conversions and '*'. Doubles saturate rather than wrap, and
// strings parse with toLongLong, giving 0 when they do not parse.
qint64 ZWFormatArg::signedValue() const
{
    switch (m_kind) {
    case Kind::Signed:
        return m_signed;
    case Kind::Unsigned:
        // An unsigned value above INT64_MAX keeps its bit pattern and comes out negative.
        return static_cast<qint64>(m_unsigned);
    case Kind::Double:
        return ZWSaturatedInt64(m_double);
    case Kind::Pointer:
        return static_cast<qint64>(reinterpret_cast<quintptr>(m_pointer));
    case Kind::Variant:
        // Floating variants go through the saturating conversion; other variants use
        // QVariant::toLongLong.
        return isFloatingPoint(m_variant) ? ZWSaturatedInt64(m_variant.toDouble()) : m_variant.toLongLong();
    case Kind::String:
    case Kind::CString:
        return m_string.toLongLong();
    default:
        return 0;
    }
}

quint64 ZWFormatArg::unsignedValue() const
{
    switch (m_kind) {
    case Kind::Unsigned:
        return m_unsigned;
    case Kind::Variant:
        // A floating variant takes the signed path, so -1.0 becomes 0xFFFFFFFFFFFFFFFF rather than
        // 0.
        return isFloatingPoint(m_variant) ? static_cast<quint64>(signedValue()) : m_variant.toULongLong();
    default:
        return static_cast<quint64>(signedValue());
    }
}

double ZWFormatArg::doubleValue() const
{
    switch (m_kind) {
    case Kind::Double:
        return m_double;
    case Kind::Signed:
        return static_cast<double>(m_signed);
    case Kind::Unsigned:
        return static_cast<double>(m_unsigned);
    case Kind::Variant:
        return m_variant.toDouble();
    case Kind::String:
    case Kind::CString:
        return m_string.toDouble();
    default:
        return 0;
    }
}

quintptr ZWFormatArg::pointerValue() const
{
    // Object arguments give their address, so %p of an object prints where it lives.
    switch (m_kind) {
    case Kind::Pointer:
        return reinterpret_cast<quintptr>(m_pointer);
    case Kind::Object:
        return reinterpret_cast<quintptr>(m_object);
    default:
        return static_cast<quintptr>(unsignedValue());
    }
}

// Writes into out, which must hold kZWDescriptionOfDoubleMaxLength characters, and returns the
// end. The to_chars paths write no terminating nul, so callers must use the returned end.
char* ZWWriteDescriptionOfDouble(char* out, double value)
{
    const auto copy = [out](const char* text) { return std::strcpy(out, text) + std::strlen(text); };
    if (std::isnan(value))
        return copy("nan");
    if (std::isinf(value))
        return copy(value < 0 ? "-inf" : "inf");
    if (value == 0)
        return copy(std::signbit(value) ? "-0" : "0");
    // The shortest digits that read back exactly, in plain notation unless the decimal exponent is
    // below -4 or at least 17 ("100000", "0.0001", "1e+20", "1e-05").
    char* end = std::to_chars(out, out + kZWDescriptionOfDoubleMaxLength, value, std::chars_format::scientific).ptr;
    const char* e = std::find(out, end, 'e');
    int exponent = 0;
    // The exponent's '+' is skipped because from_chars does not accept a leading plus; a '-' is
    // kept and parsed. For example, 1.5e-05 gives exponent -5, which is below -4, so the
    // scientific text stands.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    if (exponent < -4 || exponent >= 17)
        return end;
    // Otherwise the scientific text is overwritten with the shortest fixed form: 123.25 gives
    // "123.25".
    return std::to_chars(out, out + kZWDescriptionOfDoubleMaxLength, value, std::chars_format::fixed).ptr;
}

QString ZWDescriptionOfDouble(double value)
{
    char buf[kZWDescriptionOfDoubleMaxLength];
    // The writer adds no terminator, so the length comes from the returned end. Every character is
    // ASCII, so Latin-1 decoding is exact.
    return QString::fromLatin1(buf, static_cast<int>(ZWWriteDescriptionOfDouble(buf, value) - buf));
}

namespace {

// Indents every line after the first by four spaces, so a multi-line nested description lines up
// under its item's own indent.
QString indentLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 1; i < lines.size(); ++i)
        lines[i].prepend(QStringLiteral("    "));
    return lines.join(QLatin1Char('\n'));
}

// Strings made only of letters, digits and _ . $ : / print bare; an empty string, or any other
// character, needs quotes. For example, "a b" is quoted and "x.y" is not.
bool needsQuotes(const QString& s)
{
    if (s.isEmpty())
        return true;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('$')
              || c == QLatin1Char(':') || c == QLatin1Char('/')))
            return true;
    return false;
}

QString describeNested(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (needsQuotes(s)) {
            QString e = s;
            // Backslashes are escaped first so that the backslashes added for quotes and newlines
            // are not doubled.
            e.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
            e.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            return QLatin1Char('"') + e + QLatin1Char('"');
        }
        return s;
    }
    return ZWDescriptionOfVariant(v);
}

} // namespace

QString ZWDescriptionOfVariant(const QVariant& value)
{
    // Invalid and null variants print "(null)", except a null QString, which prints as empty.
    if (!value.isValid() || value.isNull())
        return value.typeId() == QMetaType::QString ? QString() : QStringLiteral("(null)");
    // Object pointers are checked before the type switch, because their user type matches none of
    // its cases.
    if (value.userType() == qMetaTypeId<ZWObjectPtr>()) {
        ZWObjectPtr o = value.value<ZWObjectPtr>();
        return o ? o->description() : QStringLiteral("(null)");
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        // Booleans print as the digits 1 and 0, not as words.
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return ZWDescriptionOfDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray: {
        // Bytes print as hex in groups of eight digits (four bytes). For example, bytes 01 02 03
        // 04 05 give "<01020304 05>".
        const QByteArray hex = value.toByteArray().toHex();
        QString out = QStringLiteral("<");
        for (int i = 0; i < hex.size(); i += 8) {
            if (i)
                out += QLatin1Char(' ');
            out += QString::fromLatin1(hex.mid(i, 8));
        }
        return out + QLatin1Char('>');
    }
    case QMetaType::QPointF:
    case QMetaType::QPoint: {
        const QPointF p = value.toPointF();
        return QStringLiteral("{%1, %2}").arg(ZWDescriptionOfDouble(p.x()), ZWDescriptionOfDouble(p.y()));
    }
    case QMetaType::QSizeF:
    case QMetaType::QSize: {
        const QSizeF s = value.toSizeF();
        return QStringLiteral("{%1, %2}").arg(ZWDescriptionOfDouble(s.width()), ZWDescriptionOfDouble(s.height()));
    }
    case QMetaType::QRectF:
    case QMetaType::QRect: {
        const QRectF r = value.toRectF();
        return QStringLiteral("{{%1, %2}, {%3, %4}}")
            .arg(ZWDescriptionOfDouble(r.x()), ZWDescriptionOfDouble(r.y()), ZWDescriptionOfDouble(r.width()),
                 ZWDescriptionOfDouble(r.height()));
    }
    case QMetaType::QDateTime:
        // Date-times are converted to UTC first, so the literal +0000 in the pattern is correct.
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    case QMetaType::QUuid:
        return value.toUuid().toString(QUuid::WithoutBraces).toUpper();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        if (list.isEmpty())
            return QStringLiteral("(\n)");
        QStringList items;
        for (const QVariant& item : list)
            items << QStringLiteral("    ") + indentLines(describeNested(item));
        return QStringLiteral("(\n") + items.join(QStringLiteral(",\n")) + QStringLiteral("\n)");
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QStringList items;
        // QVariantMap iterates in key order, so entries print sorted by key as "key = value;",
        // with keys quoted by the same rule as values.
        for (auto it = map.begin(); it != map.end(); ++it)
            items << QStringLiteral("    ") + describeNested(it.key()) + QStringLiteral(" = ")
                         + indentLines(describeNested(it.value())) + QLatin1Char(';');
        // An empty map prints "{" and "}" on two lines, with nothing between them.
        return QStringLiteral("{\n") + (items.isEmpty() ? QString() : items.join(QLatin1Char('\n')) + QLatin1Char('\n'))
               + QLatin1Char('}');
    }
    default:
        break;
    }
    // Other types print through their string conversion when they have one, or else as their type
    // name in angle brackets.
    if (value.canConvert<QString>())
        return value.toString();
    return QStringLiteral("<%1>").arg(QString::fromLatin1(value.typeName()));
}

namespace {

// How wide the integer argument of d, i, u, x, X, o and c is: a plain conversion takes an int (32
// bits), "hh" a char, "h" a short, and "l", "ll", "q", "z", "t" and "j" 64 bits.
enum class Length { Int, Char, Short, Wide };

// The parsed pieces of one conversion: its flags, its width and precision (-1 when absent), and
// its length modifier.
struct Spec {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = -1;
    int precision = -1;
    Length length = Length::Int;
};

// Widths and precisions beyond these are cut (a format asking for more is broken or hostile).
constexpr int kMaxWidth = 4096;
constexpr int kMaxPrecision = 400;

// Reads a run of digits at `i`, saturating at `limit`; -1 when there are none.
int readNumber(const QString& format, int& i, int limit)
{
    // Digits are consumed even after the value is capped. For example, "99999" with limit 4096
    // gives 4096 and advances past all five digits.
    int value = -1;
    while (i < format.size() && format[i].isDigit()) {
        value = std::min((value < 0 ? 0 : value) * 10 + format[i++].digitValue(), limit);
    }
    return value;
}

// An int argument ("*"), as the platform reads it: the low 32 bits.
qint64 intArgument(const ZWFormatArg& arg)
{
    // Only the low 32 bits count, so 0x100000005 reads as 5 and 0xFFFFFFFF as -1.
    return static_cast<qint32>(static_cast<quint32>(arg.signedValue()));
}

QString pad(QString body, const Spec& s, bool numeric)
{
    // With no width, or a body already that wide, the body is returned unchanged; pad never
    // truncates.
    if (s.width < 0 || body.size() >= s.width)
        return body;
    const int n = s.width - static_cast<int>(body.size());
    if (s.left)
        return body + QString(n, QLatin1Char(' '));
    // Zeros go after any sign and 0x or 0X prefix. For example, "-0x1f" at width 8 becomes
    // "-0x0001f".
    if (s.zero && numeric) {
        int signEnd = 0;
        if (!body.isEmpty() && (body[0] == QLatin1Char('-') || body[0] == QLatin1Char('+') || body[0] == QLatin1Char(' ')))
            signEnd = 1;
        if (body.mid(signEnd, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0)
            signEnd += 2;
        return body.left(signEnd) + QString(n, QLatin1Char('0')) + body.mid(signEnd);
    }
    return QString(n, QLatin1Char(' ')) + body;
}

QString withSign(QString digits, bool negative, const Spec& s)
{
    // A negative sign wins, then '+', then space, so "% +d" of 5 gives "+5".
    if (negative)
        return QLatin1Char('-') + digits;
    if (s.plus)
        return QLatin1Char('+') + digits;
    if (s.space)
        return QLatin1Char(' ') + digits;
    return digits;
}

// The argument cut to the width its length modifier gives it.
qint64 signedOfLength(const ZWFormatArg& arg, Length length)
{
    // The value is read through the signed path and then sign-extended from the modifier's width.
    // For example, 300 under %hhd reads as 44, and 40000 under %hd reads as -25536.
    const quint64 bits = static_cast<quint64>(arg.signedValue());
    switch (length) {
    case Length::Char:
        return static_cast<qint8>(static_cast<quint8>(bits));
    case Length::Short:
        return static_cast<qint16>(static_cast<quint16>(bits));
    case Length::Int:
        return static_cast<qint32>(static_cast<quint32>(bits));
    case Length::Wide:
        break;
    }
    return static_cast<qint64>(bits);
}

quint64 unsignedOfLength(const ZWFormatArg& arg, Length length)
{
    // The value is masked to the modifier's width without sign extension. For example, -1 gives
    // ffffffff under %x and ff under %hhx.
    const quint64 bits = arg.unsignedValue();
    switch (length) {
    case Length::Char:
        return bits & 0xffu;
    case Length::Short:
        return bits & 0xffffu;
    case Length::Int:
        return bits & 0xffffffffu;
    case Length::Wide:
        break;
    }
    return bits;
}

QString formatInteger(const ZWFormatArg& arg, QChar conv, const Spec& s)
{
    QString digits;
    bool negative = false;
    if (conv == QLatin1Char('d') || conv == QLatin1Char('i')) {
        const qint64 v = signedOfLength(arg, s.length);
        negative = v < 0;
        // The negation is done in unsigned arithmetic, so INT64_MIN gives 9223372036854775808
        // without signed overflow.
        const quint64 mag = negative ? (0 - static_cast<quint64>(v)) : static_cast<quint64>(v);
        digits = QString::number(mag);
    } else {
        const quint64 v = unsignedOfLength(arg, s.length);
        const int base = conv == QLatin1Char('o') ? 8 : (conv == QLatin1Char('u') ? 10 : 16);
        digits = QString::number(v, base);
        if (conv == QLatin1Char('X'))
            digits = digits.toUpper();
        // The # flag adds no prefix to zero, so %#x of 0 prints "0".
        if (s.alt && v != 0) {
            if (conv == QLatin1Char('x'))
                digits.prepend(QStringLiteral("0x"));
            else if (conv == QLatin1Char('X'))
                digits.prepend(QStringLiteral("0X"));
            else if (conv == QLatin1Char('o'))
                digits.prepend(QLatin1Char('0'));
        }
    }
    // Precision is a minimum digit count: %.5d of 42 gives "00042".
    if (s.precision >= 0 && digits.size() < s.precision)
        digits = QString(s.precision - digits.size(), QLatin1Char('0')) + digits;
    Spec ps = s;
    // With a precision, the 0 flag is ignored. For example, %08.3d of 5 gives five spaces followed
    // by "005".
    if (s.precision >= 0)
        ps.zero = false;
    return pad(withSign(digits, negative, s), ps, true);
}

QString formatDouble(double v, QChar conv, const Spec& s)
{
    const bool upper = conv.isUpper();
    const QChar lower = conv.toLower();
    // NaN and infinity are never zero-padded. Only infinity takes a '-' from its sign bit; a
    // negative NaN prints without one.
    if (!std::isfinite(v)) {
        QString body = std::isnan(v) ? QStringLiteral("nan") : QStringLiteral("inf");
        if (upper)
            body = body.toUpper();
        Spec ps = s;
        ps.zero = false;
        return pad(withSign(body, std::signbit(v) && !std::isnan(v), s), ps, false);
    }
    // signbit is used rather than v < 0 so that -0.0 prints as "-0.000000".
    const bool negative = std::signbit(v);
    const double mag = std::fabs(v);
    const int precision = s.precision < 0 ? 6 : s.precision;
    char buf[512];
    std::to_chars_result r{};
    // f and e map to fixed and scientific notation with the precision. Anything else (g, G) maps
    // to general notation, where a precision of 0 counts as 1.
    if (lower == QLatin1Char('f'))
        r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::fixed, precision);
    else if (lower == QLatin1Char('e'))
        r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::scientific, precision);
    else
        r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::general, precision == 0 ? 1 : precision);
    // The text may not fit in buf. For example, 1e308 under %.400f needs 309 integer digits plus
    // 400 decimals, and such a conversion prints "?".
    if (r.ec != std::errc())
        return QStringLiteral("?");
    QString body = QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
    // With # and precision 0, the decimal point is kept: %#.0f of 3.0 gives "3.".
    if (s.alt && lower == QLatin1Char('f') && precision == 0)
        body += QLatin1Char('.');
    if (upper)
        body = body.toUpper();
    return pad(withSign(body, negative, s), s, true);
}

} // namespace

// Builds the output in one pass. Sequential conversions read args[next] and advance next, while an
// n$ conversion reads its own index without moving next. An index past the list yields the
// default-constructed none.
QString ZWStringWithFormat(const QString& format, const QList<ZWFormatArg>& args)
{
    QString out;
    out.reserve(format.size() + 16 * args.size());
    int next = 0;
    const ZWFormatArg none;
    auto argAt = [&](int index) -> const ZWFormatArg& {
        return index >= 0 && index < args.size() ? args[index] : none;
    };
    const int n = static_cast<int>(format.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            // The literal text up to the next conversion, in one piece.
            qsizetype end = format.indexOf(QLatin1Char('%'), i);
            if (end < 0)
                end = n;
            out += QStringView(format).sliced(i, end - i);
            // i lands on the character before the next %, so the loop's ++i reaches it.
            i = int(end) - 1;
            continue;
        }
        const int start = i;
        ++i;
        // A lone % at the end of the format is copied as it stands.
        if (i >= n) {
            out += c;
            break;
        }
        if (format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // positional argument "%2$@"
        int positional = -1;
        {
            int j = i;
            // Only digits followed by $ make a positional argument, and 0$ does not count.
            // Otherwise j is dropped and the digits are read again as flags and width. For
            // example, "%2$@" uses args[1].
            const int num = readNumber(format, j, 1 << 20);
            if (j < n && num > 0 && format[j] == QLatin1Char('$')) {
                positional = num - 1;
                i = j + 1;
            }
        }
        Spec s;
        // Flags may repeat in any order; the ' flag is accepted and has no effect.
        for (; i < n; ++i) {
            const QChar f = format[i];
            if (f == QLatin1Char('-'))
                s.left = true;
            else if (f == QLatin1Char('+'))
                s.plus = true;
            else if (f == QLatin1Char(' '))
                s.space = true;
            else if (f == QLatin1Char('0'))
                s.zero = true;
            else if (f == QLatin1Char('#'))
                s.alt = true;
            else if (f == QLatin1Char('\''))
                continue;
            else
                break;
        }
        // A * width always takes the next sequential argument, even in a positional conversion. A
        // negative value means left alignment: -5 gives width 5, left-aligned.
        if (i < n && format[i] == QLatin1Char('*')) {
            qint64 width = intArgument(argAt(next++));
            if (width < 0) {
                s.left = true;
                width = -width;
            }
            s.width = int(std::min<qint64>(width, kMaxWidth));
            ++i;
        } else {
            s.width = readNumber(format, i, kMaxWidth);
        }
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            if (i < n && format[i] == QLatin1Char('*')) {
                const qint64 precision = intArgument(argAt(next++));
                s.precision = precision < 0 ? -1 : int(std::min<qint64>(precision, kMaxPrecision)); // negative: none
                ++i;
            } else {
                // A bare '.' gives precision 0, because readNumber's -1 is raised to 0.
                s.precision = std::max(readNumber(format, i, kMaxPrecision), 0);
            }
        }
        if (i < n && format[i] == QLatin1Char('h')) {
            ++i;
            s.length = Length::Short;
            if (i < n && format[i] == QLatin1Char('h')) {
                ++i;
                s.length = Length::Char;
            }
        } else if (i < n && format[i] == QLatin1Char('l')) {
            // l and ll both become Wide. A third l is read as the conversion and falls to the
            // default branch.
            ++i;
            s.length = Length::Wide;
            if (i < n && format[i] == QLatin1Char('l'))
                ++i;
        } else if (i < n && QStringLiteral("qzjt").contains(format[i])) {
            ++i;
            s.length = Length::Wide;
        } else if (i < n && format[i] == QLatin1Char('L')) {
            ++i; // long double: the same double here
        }
        // A format that ends inside a specification is copied from its % onward.
        if (i >= n) {
            out += format.mid(start);
            break;
        }
        const QChar conv = format[i];
        // The argument is looked up before the switch. consume() advances next only for sequential
        // conversions, and the default branch never calls it.
        const ZWFormatArg& arg = argAt(positional >= 0 ? positional : next);
        auto consume = [&] {
            if (positional < 0)
                ++next;
        };
        switch (conv.unicode()) {
        case '@': {
            consume();
            Spec ps = s;
            // %@ ignores the 0 flag, and a precision cuts the description to that many UTF-16
            // units.
            ps.zero = false;
            QString body = arg.objectDescription();
            if (s.precision >= 0)
                body.truncate(s.precision);
            out += pad(body, ps, false);
            break;
        }
        case 's':
        case 'S': {
            consume();
            QString body = arg.stringValue();
            if (s.precision >= 0)
                body.truncate(s.precision);
            Spec ps = s;
            ps.zero = false;
            out += pad(body, ps, false);
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            consume();
            out += formatInteger(arg, conv, s);
            break;
        case 'D': // the old spellings of %ld and %lu
        case 'U':
            consume();
            s.length = Length::Wide;
            // %D and %U are formatted as d and u, always with the 64-bit width.
            out += formatInteger(arg, conv == QLatin1Char('D') ? QLatin1Char('d') : QLatin1Char('u'), s);
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            consume();
            out += formatDouble(arg.doubleValue(), conv, s);
            break;
        case 'c':
        case 'C': {
            consume();
            // %c takes a char (read as Latin-1), %C a UTF-16 unit, %lc a whole code point.
            const Length length = conv == QLatin1Char('C') ? Length::Short : s.length == Length::Int ? Length::Char : s.length;
            const quint64 code = unsignedOfLength(arg, length);
            const char32_t cp = static_cast<char32_t>(code);
            const bool printable = code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
            out += pad(printable ? QString::fromUcs4(&cp, 1) : QString(), s, false);
            break;
        }
        case 'p': {
            consume();
            // Pointers print as 0x and lower-case hex digits, with no zero padding of their own.
            out += pad(QStringLiteral("0x") + QString::number(arg.pointerValue(), 16), s, false);
            break;
        }
        default:
            // Not a conversion we know: keep the text as it stands.
            out += format.mid(start, i - start + 1);
            break;
        }
    }
    return out;
}
