#include "ZWStringFormat.h"

#include "ZWObject.h"

#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QUuid>
#include <charconv>
#include <cstring>
#include <cmath>

ZWFormatArg::ZWFormatArg(const ZWObject* object)
    : m_kind(object ? Kind::Object : Kind::Null), m_object(object)
{
}

ZWFormatArg::ZWFormatArg(const char* s) : m_kind(s ? Kind::CString : Kind::Null)
{
    if (s)
        m_string = QString::fromUtf8(s);
}

ZWFormatArg::ZWFormatArg(const QVariant& v) : m_kind(v.isValid() ? Kind::Variant : Kind::Null), m_variant(v)
{
    if (v.canConvert<ZWObjectPtr>() && v.userType() == qMetaTypeId<ZWObjectPtr>()) {
        ZWObjectPtr o = v.value<ZWObjectPtr>();
        m_kind = o ? Kind::Object : Kind::Null;
        m_object = o.get();
        m_hold = o;
    }
}

QString ZWFormatArg::objectDescription() const
{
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

qint64 ZWFormatArg::signedValue() const
{
    switch (m_kind) {
    case Kind::Signed:
        return m_signed;
    case Kind::Unsigned:
        return static_cast<qint64>(m_unsigned);
    case Kind::Double:
        return std::isfinite(m_double) ? static_cast<qint64>(m_double) : 0;
    case Kind::Pointer:
        return static_cast<qint64>(reinterpret_cast<quintptr>(m_pointer));
    case Kind::Variant:
        return m_variant.toLongLong();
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
        return m_variant.toULongLong();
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
    switch (m_kind) {
    case Kind::Pointer:
        return reinterpret_cast<quintptr>(m_pointer);
    case Kind::Object:
        return reinterpret_cast<quintptr>(m_object);
    default:
        return static_cast<quintptr>(unsignedValue());
    }
}

char* ZWWriteDescriptionOfDouble(char* out, double value)
{
    const auto copy = [out](const char* text) { return std::strcpy(out, text) + std::strlen(text); };
    if (std::isnan(value))
        return copy("nan");
    if (std::isinf(value))
        return copy(value < 0 ? "-inf" : "inf");
    if (value == 0)
        return copy(std::signbit(value) ? "-0" : "0");
    return std::to_chars(out, out + kZWDescriptionOfDoubleMaxLength, value).ptr;
}

QString ZWDescriptionOfDouble(double value)
{
    char buf[kZWDescriptionOfDoubleMaxLength];
    return QString::fromLatin1(buf, static_cast<int>(ZWWriteDescriptionOfDouble(buf, value) - buf));
}

namespace {

QString indentLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 1; i < lines.size(); ++i)
        lines[i].prepend(QStringLiteral("    "));
    return lines.join(QLatin1Char('\n'));
}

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
    if (!value.isValid() || value.isNull())
        return value.typeId() == QMetaType::QString ? QString() : QStringLiteral("(null)");
    if (value.userType() == qMetaTypeId<ZWObjectPtr>()) {
        ZWObjectPtr o = value.value<ZWObjectPtr>();
        return o ? o->description() : QStringLiteral("(null)");
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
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
        for (auto it = map.begin(); it != map.end(); ++it)
            items << QStringLiteral("    ") + describeNested(it.key()) + QStringLiteral(" = ")
                         + indentLines(describeNested(it.value())) + QLatin1Char(';');
        return QStringLiteral("{\n") + (items.isEmpty() ? QString() : items.join(QLatin1Char('\n')) + QLatin1Char('\n'))
               + QLatin1Char('}');
    }
    default:
        break;
    }
    if (value.canConvert<QString>())
        return value.toString();
    return QStringLiteral("<%1>").arg(QString::fromLatin1(value.typeName()));
}

namespace {

struct Spec {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = -1;
    int precision = -1;
};

QString pad(QString body, const Spec& s, bool numeric)
{
    if (s.width < 0 || body.size() >= s.width)
        return body;
    const int n = s.width - static_cast<int>(body.size());
    if (s.left)
        return body + QString(n, QLatin1Char(' '));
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
    if (negative)
        return QLatin1Char('-') + digits;
    if (s.plus)
        return QLatin1Char('+') + digits;
    if (s.space)
        return QLatin1Char(' ') + digits;
    return digits;
}

QString formatInteger(const ZWFormatArg& arg, QChar conv, const Spec& s)
{
    QString digits;
    bool negative = false;
    if (conv == QLatin1Char('d') || conv == QLatin1Char('i')) {
        const qint64 v = arg.signedValue();
        negative = v < 0;
        const quint64 mag = negative ? (0 - static_cast<quint64>(v)) : static_cast<quint64>(v);
        digits = QString::number(mag);
    } else {
        const quint64 v = arg.unsignedValue();
        const int base = conv == QLatin1Char('o') ? 8 : (conv == QLatin1Char('u') ? 10 : 16);
        digits = QString::number(v, base);
        if (conv == QLatin1Char('X'))
            digits = digits.toUpper();
        if (s.alt && v != 0) {
            if (conv == QLatin1Char('x'))
                digits.prepend(QStringLiteral("0x"));
            else if (conv == QLatin1Char('X'))
                digits.prepend(QStringLiteral("0X"));
            else if (conv == QLatin1Char('o'))
                digits.prepend(QLatin1Char('0'));
        }
    }
    if (s.precision >= 0 && digits.size() < s.precision)
        digits = QString(s.precision - digits.size(), QLatin1Char('0')) + digits;
    Spec ps = s;
    if (s.precision >= 0)
        ps.zero = false;
    return pad(withSign(digits, negative, s), ps, true);
}

QString formatDouble(double v, QChar conv, const Spec& s)
{
    const bool upper = conv.isUpper();
    const QChar lower = conv.toLower();
    if (!std::isfinite(v)) {
        QString body = std::isnan(v) ? QStringLiteral("nan") : QStringLiteral("inf");
        if (upper)
            body = body.toUpper();
        Spec ps = s;
        ps.zero = false;
        return pad(withSign(body, std::signbit(v) && !std::isnan(v), s), ps, false);
    }
    const bool negative = std::signbit(v);
    const double mag = std::fabs(v);
    const int precision = s.precision < 0 ? 6 : s.precision;
    char buf[512];
    std::to_chars_result r{};
    if (lower == QLatin1Char('f'))
        r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::fixed, precision);
    else if (lower == QLatin1Char('e'))
        r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::scientific, precision);
    else
        r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::general, precision == 0 ? 1 : precision);
    if (r.ec != std::errc())
        return QStringLiteral("?");
    QString body = QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
    if (s.alt && lower == QLatin1Char('f') && precision == 0)
        body += QLatin1Char('.');
    if (upper)
        body = body.toUpper();
    return pad(withSign(body, negative, s), s, true);
}

} // namespace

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
            out += c;
            continue;
        }
        const int start = i;
        ++i;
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
            int num = 0;
            while (j < n && format[j].isDigit())
                num = num * 10 + format[j++].digitValue();
            if (j < n && j > i && format[j] == QLatin1Char('$')) {
                positional = num - 1;
                i = j + 1;
            }
        }
        Spec s;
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
        if (i < n && format[i] == QLatin1Char('*')) {
            s.width = static_cast<int>(argAt(next++).signedValue());
            if (s.width < 0) {
                s.left = true;
                s.width = -s.width;
            }
            ++i;
        } else {
            int w = -1;
            while (i < n && format[i].isDigit())
                w = (w < 0 ? 0 : w * 10) + format[i++].digitValue();
            s.width = w;
        }
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            if (i < n && format[i] == QLatin1Char('*')) {
                s.precision = static_cast<int>(argAt(next++).signedValue());
                ++i;
            } else {
                int p = 0;
                while (i < n && format[i].isDigit())
                    p = p * 10 + format[i++].digitValue();
                s.precision = p;
            }
        }
        s.width = qMin(s.width, 4096);
        s.precision = qMin(s.precision, 400);
        while (i < n && QStringLiteral("hlqLzjt").contains(format[i]))
            ++i;
        if (i >= n) {
            out += format.mid(start);
            break;
        }
        const QChar conv = format[i];
        const ZWFormatArg& arg = argAt(positional >= 0 ? positional : next);
        auto consume = [&] {
            if (positional < 0)
                ++next;
        };
        switch (conv.unicode()) {
        case '@': {
            consume();
            Spec ps = s;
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
        case 'D':
            consume();
            out += formatInteger(arg, QLatin1Char('d'), s);
            break;
        case 'U':
            consume();
            out += formatInteger(arg, QLatin1Char('u'), s);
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
            const qint64 code = arg.signedValue();
            const char32_t cp = static_cast<char32_t>(code);
            out += pad(code > 0 && code <= 0x10FFFF ? QString::fromUcs4(&cp, 1) : QString(), s, false);
            break;
        }
        case 'p': {
            consume();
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
