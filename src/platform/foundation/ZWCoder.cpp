#include "ZWCoder.h"

#include "ZWLog.h"
#include "ZWObject.h"
#include "ZWStringFormat.h"

#include <QRegularExpression>

ZWCoder::~ZWCoder() = default;

QVariant ZWNullValue()
{
    return QVariant::fromValue(ZWNullMarker());
}

bool ZWIsNullValue(const QVariant& value)
{
    return value.userType() == qMetaTypeId<ZWNullMarker>();
}

void ZWCoderLogWrongKind(const QString& key, const QString& expected, const QString& found)
{
    ZWLog(QStringLiteral("** warning: archive value for '%@' is a %@ where a %@ is expected; dropped"), key, found,
          expected);
}

ZWObjectPtr ZWCoder::decodeObjectOfKind(const QString& key, const ZWClassInfo& kind)
{
    ZWObjectPtr object = decodeObject(key);
    if (!object)
        return nullptr;
    if (!object->isKindOfClass(kind)) {
        ZWCoderLogWrongKind(key, kind.name(), object->className());
        return nullptr;
    }
    return object;
}

ZWIntKeyedMap ZWCoder::decodeIntKeyedMap(const QString& key)
{
    const QVariant v = decodeValue(key);
    if (v.userType() == qMetaTypeId<ZWIntKeyedMap>())
        return v.value<ZWIntKeyedMap>();
    ZWIntKeyedMap out;
    if (v.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it) {
            bool ok = false;
            const qint64 k = it.key().toLongLong(&ok);
            if (ok)
                out.insert(k, it.value());
        }
    }
    return out;
}

void ZWCoder::failWithError(const ZWError& error)
{
    if (m_failed)
        return;
    m_failed = true;
    m_error = error;
}

namespace {
// "{a, b}" and "{{a, b}, {c, d}}" written in one buffer: tile caches key every lookup by such texts.
char* writeBracedPair(char* out, double a, double b)
{
    *out++ = '{';
    out = ZWWriteDescriptionOfDouble(out, a);
    *out++ = ',';
    *out++ = ' ';
    out = ZWWriteDescriptionOfDouble(out, b);
    *out++ = '}';
    return out;
}

QString textOf(const char* begin, const char* end)
{
    return QString::fromLatin1(begin, qsizetype(end - begin));
}
} // namespace

QString ZWStringFromPoint(const QPointF& p)
{
    char buffer[2 * kZWDescriptionOfDoubleMaxLength + 8];
    return textOf(buffer, writeBracedPair(buffer, p.x(), p.y()));
}

QString ZWStringFromSize(const QSizeF& s)
{
    char buffer[2 * kZWDescriptionOfDoubleMaxLength + 8];
    return textOf(buffer, writeBracedPair(buffer, s.width(), s.height()));
}

QString ZWStringFromRect(const QRectF& r)
{
    char buffer[4 * kZWDescriptionOfDoubleMaxLength + 16];
    char* out = buffer;
    *out++ = '{';
    out = writeBracedPair(out, r.x(), r.y());
    *out++ = ',';
    *out++ = ' ';
    out = writeBracedPair(out, r.width(), r.height());
    *out++ = '}';
    return textOf(buffer, out);
}

namespace {

// The numbers of a geometry string in order; the platform's readers take whatever numbers they find
// and use 0 for missing ones.
QList<double> numbersIn(const QString& text, int count)
{
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    QList<double> out;
    auto it = number.globalMatch(text);
    while (it.hasNext() && out.size() < count)
        out.append(it.next().captured(0).toDouble());
    while (out.size() < count)
        out.append(0);
    return out;
}

} // namespace

QPointF ZWPointFromString(const QString& text)
{
    const auto n = numbersIn(text, 2);
    return {n[0], n[1]};
}

QVariant ZWPropertyListFromPoint(const QPointF& p)
{
    return QVariantList{p.x(), p.y()};
}

QPointF ZWPointFromPropertyList(const QVariant& v)
{
    if (v.typeId() == QMetaType::QVariantList) {
        const QVariantList l = v.toList();
        return QPointF(l.value(0).toDouble(), l.value(1).toDouble());
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = v.toMap();
        return QPointF(m.value(QStringLiteral("x")).toDouble(), m.value(QStringLiteral("y")).toDouble());
    }
    if (v.typeId() == QMetaType::QString)
        return ZWPointFromString(v.toString());
    return QPointF();
}

QSizeF ZWSizeFromString(const QString& text)
{
    const auto n = numbersIn(text, 2);
    return {n[0], n[1]};
}

QRectF ZWRectFromString(const QString& text)
{
    const auto n = numbersIn(text, 4);
    return {n[0], n[1], n[2], n[3]};
}
