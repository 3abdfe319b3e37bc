/*
 * Provides the shared part of keyed coding that sits on top of a subclass's raw reads and writes.
 * It covers checked decoding, wrong-kind logging with a per-thread drop counter, colour, UUID and
 * PNG image values, first-error failure state, and the text forms of points, sizes and rects.
 * Every typed decoder calls decodeValueOfKinds, which asks containsValueForKey and then
 * decodeValue. It then passes the result through report, so callers that supplied an outcome
 * pointer learn whether the value was found, missing or of the wrong kind.
 */
#include "ZWCoder.h"

#include "ZWColor.h"
#include "ZWLog.h"
#include "ZWObject.h"
#include "ZWStringFormat.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QUuid>

ZWCoder::~ZWCoder() = default;

QVariant ZWNullValue()
{
    return QVariant::fromValue(ZWNullMarker());
}

bool ZWIsNullValue(const QVariant& value)
{
    // The null marker is its own registered user type, so one type-id test identifies it.
    return value.userType() == qMetaTypeId<ZWNullMarker>();
}

namespace {
// Kept per thread so that a decode on one thread never moves the count another thread is comparing
// around its own read.
thread_local quint64 t_droppedValues = 0;
} // namespace

void ZWCoderLogWrongKind(const QString& key, const QString& expected, const QString& found)
{
    // Counting here means every drop moves the counter, including single entries that
    // decodeCheckedList or decodeCheckedMap reject.
    ++t_droppedValues;
    ZWLog(QStringLiteral("** warning: archive value for '%@' is a %@ where a %@ is expected; dropped"), key, found,
          expected);
}

void ZWCoderLogWrongKind(const QString& key, const QString& expected, const QVariant& found)
{
    ZWCoderLogWrongKind(key, expected, ZWVariantKindDescription(found));
}

quint64 ZWCoder::droppedValueCount()
{
    return t_droppedValues;
}

ZWObjectPtr ZWCoder::decodeObjectOfKind(const QString& key, const ZWClassInfo& kind)
{
    ZWObjectPtr object = decodeObject(key);
    // A missing object answers none without a log line; only an object of the wrong class is
    // logged.
    if (!object)
        return nullptr;
    // Subclasses of `kind` pass; any other class is logged by its class name and answers none.
    if (!object->isKindOfClass(kind)) {
        ZWCoderLogWrongKind(key, kind.name(), object->className());
        return nullptr;
    }
    return object;
}

ZWCoder::Outcome ZWCoder::decodeValueOfKinds(const QString& key, ZWValueKinds kinds, const QString& expected,
                                              QVariant* value)
{
    // The presence check comes first so an absent key reads as Missing instead of falling into the
    // wrong-kind path.
    if (!containsValueForKey(key))
        return Outcome::Missing;
    QVariant v = decodeValue(key);
    const ZWValueKind kind = ZWVariantKind(v);
    // `kinds` is a flag set. For example, decodeUUID passes UUID|Text, so both a UUID value and
    // text are Found here.
    if (kinds.testFlag(kind)) {
        *value = std::move(v);
        return Outcome::Found;
    }
    // A stored null marker or empty value reads as Missing with no log line and no count.
    if (kind == ZWValueKind::None || kind == ZWValueKind::Null)
        return Outcome::Missing;
    ZWCoderLogWrongKind(key, expected, v);
    return Outcome::WrongKind;
}

namespace {
// Stores the outcome for callers that asked for it and answers it.
ZWCoder::Outcome report(ZWCoder::Outcome outcome, ZWCoder::Outcome* out)
{
    if (out)
        *out = outcome;
    return outcome;
}
} // namespace

QString ZWCoder::decodeCheckedString(const QString& key, Outcome* outcome)
{
    QVariant v;
    if (report(decodeValueOfKinds(key, ZWValueKind::Text, QStringLiteral("string"), &v), outcome) != Outcome::Found)
        return {};
    QString text = v.toString();
    // The empty literal is not null, so a caller can use isNull() to tell a present empty string
    // from the {} answered above.
    if (text.isNull())
        text = QLatin1String(""); // present but empty stays distinct from absent
    return text;
}

QVariantMap ZWCoder::decodeStringMap(const QString& key, Outcome* outcome)
{
    QVariant v;
    if (report(decodeValueOfKinds(key, ZWValueKind::Map, QStringLiteral("dictionary"), &v), outcome) != Outcome::Found)
        return {};
    return v.toMap();
}

QVariantList ZWCoder::decodeCheckedList(const QString& key, const std::function<bool(const QVariant&)>& accepts,
                                        const QString& entryName, Outcome* outcome)
{
    QVariant v;
    if (report(decodeValueOfKinds(key, ZWValueKind::List, QStringLiteral("list"), &v), outcome) != Outcome::Found)
        return {};
    QVariantList out;
    // Each rejected entry is logged and counted on its own. Survivors keep their order, and the
    // outcome stays Found even when every entry is dropped.
    for (const QVariant& entry : v.toList()) {
        if (accepts(entry))
            out.append(entry);
        else
            ZWCoderLogWrongKind(key, entryName, entry);
    }
    return out;
}

QVariantMap ZWCoder::decodeCheckedMap(const QString& key, const std::function<bool(const QVariant&)>& accepts,
                                      const QString& entryName, Outcome* outcome)
{
    // The outcome reflects only the map read; entries erased below do not change it.
    QVariantMap out = decodeStringMap(key, outcome);
    for (auto it = out.begin(); it != out.end();) {
        if (accepts(it.value())) {
            ++it;
            continue;
        }
        ZWCoderLogWrongKind(key, entryName, it.value());
        // erase answers the next entry, which is why this branch does not advance `it`.
        it = out.erase(it);
    }
    return out;
}

ZWIntKeyedMap ZWCoder::decodeIntKeyedMap(const QString& key, Outcome* outcome)
{
    QVariant v;
    if (report(decodeValueOfKinds(key, ZWValueKinds(ZWValueKind::IntKeyedMap) | ZWValueKind::Map,
                                  QStringLiteral("dictionary"), &v),
               outcome)
        != Outcome::Found)
        return {};
    if (ZWVariantKind(v) == ZWValueKind::IntKeyedMap)
        return v.value<ZWIntKeyedMap>();
    ZWIntKeyedMap out;
    const QVariantMap m = v.toMap();
    for (auto it = m.begin(); it != m.end(); ++it) {
        bool ok = false;
        // A key "42" becomes 42; keys such as "x" or "4.5" fail toLongLong and are skipped with no
        // log line and no count.
        const qint64 k = it.key().toLongLong(&ok);
        if (ok)
            out.insert(k, it.value());
    }
    return out;
}

void ZWCoder::encodeColor(const ZWColor& color, const QString& key)
{
    // Nothing is written for no colour, so decoding later reports Missing and answers the default,
    // invalid colour.
    if (color.isValid())
        encodeValue(QVariant::fromValue(color), key);
}

ZWColor ZWCoder::decodeColor(const QString& key, Outcome* outcome)
{
    QVariant v;
    if (report(decodeValueOfKinds(key, ZWValueKind::Color, QStringLiteral("colour"), &v), outcome) != Outcome::Found)
        return {};
    return v.value<ZWColor>();
}

void ZWCoder::encodeUUID(const QUuid& uuid, const QString& key)
{
    if (!uuid.isNull())
        encodeValue(QVariant(uuid), key);
}

QUuid ZWCoder::decodeUUID(const QString& key, Outcome* outcome)
{
    QVariant v;
    if (report(decodeValueOfKinds(key, ZWValueKinds(ZWValueKind::UUID) | ZWValueKind::Text, QStringLiteral("UUID"), &v),
               outcome)
        != Outcome::Found)
        return {};
    if (ZWVariantKind(v) == ZWValueKind::UUID)
        return v.toUuid();
    // Text is accepted here as Found, but text that does not parse as a UUID is logged and
    // overridden to WrongKind, and the null UUID is answered.
    const QUuid uuid = QUuid::fromString(v.toString());
    if (uuid.isNull()) {
        ZWCoderLogWrongKind(key, QStringLiteral("UUID"), v);
        report(Outcome::WrongKind, outcome);
    }
    return uuid;
}

void ZWCoder::encodeImage(const QImage& image, const QString& key)
{
    if (image.isNull())
        return;
    QByteArray png;
    // The buffer writes straight into `png`, and those bytes become the data value under `key`.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    encodeData(png, key);
}

QImage ZWCoder::decodeImage(const QString& key, Outcome* outcome)
{
    QVariant v;
    if (report(decodeValueOfKinds(key, ZWValueKind::Data, QStringLiteral("PNG image"), &v), outcome) != Outcome::Found)
        return {};
    QImage image;
    // Data that does not load as PNG is logged, reported as WrongKind and answered as a null
    // image.
    if (!image.loadFromData(v.toByteArray(), "PNG")) {
        ZWCoderLogWrongKind(key, QStringLiteral("PNG image"), v);
        report(Outcome::WrongKind, outcome);
    }
    return image;
}

void ZWCoder::failWithError(const ZWError& error)
{
    // Only the first error is kept; later calls leave m_failed and m_error as they are.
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
    // `out` advances past each number, so a caller's buffer must hold two numbers at their maximum
    // length plus the four characters "{", ", " and "}".
    out = ZWWriteDescriptionOfDouble(out, b);
    *out++ = '}';
    return out;
}

QString textOf(const char* begin, const char* end)
{
    // The length comes from the pointer difference, so the buffer needs no terminating NUL.
    return QString::fromLatin1(begin, qsizetype(end - begin));
}
} // namespace

QString ZWStringFromPoint(const QPointF& p)
{
    // Two numbers plus four punctuation characters fit within the eight spare bytes.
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
    // Four numbers plus twelve punctuation characters: the outer braces, one ", ", and two braced
    // pairs of four characters each, within sixteen spare bytes.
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
    // Compiled once. It matches forms such as "-1.5", "2.", ".5" and "1e3", so "{{1, 2}, {3, 4}}"
    // yields 1, 2, 3, 4.
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    QList<double> out;
    auto it = number.globalMatch(text);
    // Numbers beyond `count` are ignored and missing ones become 0. For example, "{3}" read as a
    // point gives (3, 0).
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
        // value() on a short list answers an empty QVariant, so [5] reads as (5, 0).
        return QPointF(l.value(0).toDouble(), l.value(1).toDouble());
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = v.toMap();
        return QPointF(m.value(QStringLiteral("x")).toDouble(), m.value(QStringLiteral("y")).toDouble());
    }
    if (v.typeId() == QMetaType::QString)
        return ZWPointFromString(v.toString());
    // Any other type, including an empty QVariant, reads as (0, 0).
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
