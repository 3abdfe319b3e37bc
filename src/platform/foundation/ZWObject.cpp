/*
 * Implements the base object's key-value access, archiving and copying on top of its class info.
 * Each property accessor carries a key, a value kind, a getter and setter, archive options and a
 * copy mode. valueForKey and setValueForKey look up the accessor and fall back to the
 * undefined-key methods, which log and fill the error. Archiving walks one class level's own
 * properties, choosing a coder call by each property's kind. copyPropertiesFrom copies the
 * properties of the class levels both objects share, deep or shallow as each declares.
 */
#include "ZWObject.h"

#include "ZWCoder.h"
#include "ZWColor.h"
#include "ZWFiniteDecoding.h"
#include "ZWLog.h"

#include <QDateTime>
#include <QImage>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <limits>
#include <vector>

const ZWClassInfo& ZWObject::staticClassInfo()
{
    // The root class info: no superclass and no properties of its own.
    static const ZWClassInfo info(QStringLiteral("ZWObject"), nullptr, {});
    return info;
}

ZWObject::~ZWObject() = default;

QString ZWObject::description() const
{
    // For example, a ZWObject at address 0x7f00 gives "<ZWObject: 0x7f00>"; the address is written
    // in lower-case hexadecimal.
    return QStringLiteral("<%1: 0x%2>")
        .arg(className())
        .arg(reinterpret_cast<quintptr>(this), 0, 16);
}

QVariant ZWObject::valueForKey(const QString& key, ZWError* error) const
{
    if (const ZWPropertyAccessor* p = classInfo().findProperty(key))
        return p->get(*this);
    return valueForUndefinedKey(key, error);
}

bool ZWObject::setValueForKey(const QVariant& value, const QString& key, ZWError* error)
{
    const ZWPropertyAccessor* p = classInfo().findProperty(key);
    if (!p)
        return setValueForUndefinedKey(value, key, error);
    // A read-only property gives error code 2; a setter that refuses the value gives code 3, with
    // the value's type name in the text.
    if (!p->isWritable()) {
        const QString text = QStringLiteral("the key %1 of %2 is read-only").arg(key, className());
        ZWLog(QStringLiteral("** warning: %@"), text);
        return ZWError::set(error, kZWFoundationErrorDomain, 2, text);
    }
    if (!p->set(*this, value)) {
        const QString text = QStringLiteral("the value for key %1 of %2 has the wrong kind (%3)")
                                 .arg(key, className(), QString::fromLatin1(value.typeName()));
        ZWLog(QStringLiteral("** warning: %@"), text);
        return ZWError::set(error, kZWFoundationErrorDomain, 3, text);
    }
    return true;
}

QVariant ZWObject::valueForKeyPath(const QString& keyPath, ZWError* error) const
{
    // For example, "owner.name" reads owner from this object, then name from that object; an empty
    // path is one empty key, looked up like any other.
    const QStringList parts = keyPath.split(QLatin1Char('.'));
    const ZWObject* current = this;
    // hold keeps each intermediate object alive while the next key is read from it, since current
    // is a raw pointer.
    ZWObjectPtr hold;
    for (int i = 0; i < parts.size(); ++i) {
        // An error from an intermediate key is reported through the same error pointer; the walk
        // then stops because the empty value holds no object.
        QVariant v = current->valueForKey(parts[i], error);
        if (i == parts.size() - 1)
            return v;
        hold = ZWObjectFromVariant<ZWObject>(v);
        // A step whose value is not an object ends the walk with an empty value.
        if (!hold)
            return {};
        current = hold.get();
    }
    return {};
}

// The base class writes nothing here; archived properties go through encodeProperties, one class
// level at a time.
void ZWObject::encodeWithCoder(ZWCoder&) const {}

namespace {

// What "written only when set" leaves out: the empty value of each kind.
bool isUnset(const QVariant& v, ZWValueKind kind)
{
    // Invalid values, null values and null objects count as unset for every kind, before the
    // per-kind test.
    if (!v.isValid() || ZWIsNullValue(v))
        return true;
    if (ZWVariantKind(v) == ZWValueKind::Object && !v.value<ZWObjectPtr>())
        return true;
    switch (kind) {
    case ZWValueKind::Bool:
        return !v.toBool();
    case ZWValueKind::Integer:
    case ZWValueKind::UnsignedInteger:
        return v.toLongLong() == 0;
    case ZWValueKind::Double:
        return v.toDouble() == 0;
    case ZWValueKind::Text:
        // Text counts as unset only when null, so an empty but non-null string is still written.
        return v.toString().isNull();
    case ZWValueKind::Data:
        return v.toByteArray().isNull();
    case ZWValueKind::Date:
        return !v.toDateTime().isValid();
    case ZWValueKind::Point: {
        const QPointF p = v.toPointF();
        return p.x() == 0 && p.y() == 0;
    }
    case ZWValueKind::Size: {
        const QSizeF size = v.toSizeF();
        return size.width() == 0 && size.height() == 0;
    }
    case ZWValueKind::Rect:
        // A rectangle is unset when ZWSameRect finds it equal to a default QRectF, which is all
        // zero.
        return ZWSameRect(v.toRectF(), QRectF());
    case ZWValueKind::Color:
        return !v.value<ZWColor>().isValid();
    case ZWValueKind::UUID:
        return v.toUuid().isNull();
    case ZWValueKind::Image:
        return v.value<QImage>().isNull();
    case ZWValueKind::List:
        return v.toList().isEmpty();
    case ZWValueKind::Map:
        return v.toMap().isEmpty();
    case ZWValueKind::IntKeyedMap:
        return v.value<ZWIntKeyedMap>().isEmpty();
    case ZWValueKind::Object:
        return !v.value<ZWObjectPtr>();
    // Any other kind is always written.
    default:
        return false;
    }
}

qint64 integerOf(const QVariant& v, ZWValueKind kind)
{
    return kind == ZWValueKind::UnsignedInteger ? qint64(v.toULongLong()) : v.toLongLong();
}

void encodeProperty(const ZWObject& object, const ZWPropertyAccessor& p, ZWCoder& coder)
{
    const QString& key = p.archiveKey;
    // A custom encoder replaces all of the handling below, including the when-set test.
    if (p.customEncoder) {
        p.customEncoder(object, coder, key);
        return;
    }
    const QVariant v = p.get(object);
    if (p.archiveOptions.testFlag(ZWArchiveOption::WhenSet) && isUnset(v, p.kind))
        return;
    switch (p.kind) {
    case ZWValueKind::Bool:
        coder.encodeBool(v.toBool(), key);
        return;
    case ZWValueKind::Integer:
    case ZWValueKind::UnsignedInteger:
        // Int32 archives clamp to the 32-bit range rather than truncate; for example, 3000000000
        // is written as 2147483647.
        if (p.archiveOptions.testFlag(ZWArchiveOption::Int32))
            coder.encodeInt32(qint32(std::clamp<qint64>(integerOf(v, p.kind), std::numeric_limits<qint32>::min(),
                                                        std::numeric_limits<qint32>::max())),
                              key);
        else
            coder.encodeInt64(integerOf(v, p.kind), key);
        return;
    case ZWValueKind::Double:
        coder.encodeDouble(v.toDouble(), key);
        return;
    case ZWValueKind::Text: {
        const QString text = v.toString();
        // With NullAsEmpty, a null string is written as the empty string.
        coder.encodeString(text.isNull() && p.archiveOptions.testFlag(ZWArchiveOption::NullAsEmpty) ? QStringLiteral("")
                                                                                                    : text,
                           key);
        return;
    }
    case ZWValueKind::Data:
        coder.encodeData(v.toByteArray(), key);
        return;
    case ZWValueKind::Date:
        coder.encodeDate(v.toDateTime(), key);
        return;
    case ZWValueKind::Point:
        coder.encodePoint(v.toPointF(), key);
        return;
    case ZWValueKind::Size:
        coder.encodeSize(v.toSizeF(), key);
        return;
    case ZWValueKind::Rect:
        coder.encodeRect(v.toRectF(), key);
        return;
    case ZWValueKind::Color:
        coder.encodeColor(v.value<ZWColor>(), key);
        return;
    case ZWValueKind::UUID:
        coder.encodeUUID(v.toUuid(), key);
        return;
    case ZWValueKind::Image:
        coder.encodeImage(v.value<QImage>(), key);
        return;
    case ZWValueKind::Object:
        // Conditional uses encodeConditionalObject, so whether the object itself is written is
        // left to the coder.
        if (p.archiveOptions.testFlag(ZWArchiveOption::Conditional))
            coder.encodeConditionalObject(v.value<ZWObjectPtr>(), key);
        else
            coder.encodeObject(v.value<ZWObjectPtr>(), key);
        return;
    default:
        // Lists, maps and any other kinds go to the coder's generic value encoding.
        coder.encodeValue(v, key);
        return;
    }
}

// The value an archive without the key gives when the property names none: 0, NO, none or empty.
QVariant zeroOf(ZWValueKind kind)
{
    // Used both for an absent key and for a read that is not Found; for example, an Integer
    // property gets qint64 0, and a Text property an invalid QVariant.
    switch (kind) {
    case ZWValueKind::Bool:
        return false;
    case ZWValueKind::Integer:
        return qint64(0);
    case ZWValueKind::UnsignedInteger:
        return quint64(0);
    case ZWValueKind::Double:
        return 0.0;
    default:
        return {};
    }
}

bool isEntryOf(const QVariant& v, const ZWClassInfo& entryClass)
{
    const ZWObjectPtr o = ZWObjectFromVariant(v);
    return o && o->isKindOfClass(entryClass);
}

// Reads the property's key (present in the archive) with the checked coder call of its kind.
QVariant decodeValue(const ZWPropertyAccessor& p, ZWCoder& coder, ZWCoder::Outcome* outcome)
{
    using Outcome = ZWCoder::Outcome;
    const QString& key = p.archiveKey;
    QVariant raw;
    // checked records the coder's outcome and leaves the value read in raw; only Found lets the
    // typed read run.
    auto checked = [&](ZWValueKinds kinds, const QString& expected) {
        *outcome = coder.decodeValueOfKinds(key, kinds, expected, &raw);
        return *outcome == Outcome::Found;
    };
    const bool int32 = p.archiveOptions.testFlag(ZWArchiveOption::Int32);
    switch (p.kind) {
    case ZWValueKind::Bool:
        // A bool is accepted from any number kind, then read with decodeBool.
        return checked(kZWNumberKinds, QStringLiteral("number")) ? QVariant(coder.decodeBool(key)) : QVariant();
    case ZWValueKind::Integer:
    case ZWValueKind::UnsignedInteger:
        if (!checked(kZWNumberKinds, QStringLiteral("number")))
            return {};
        // With Int32 the value is read as 32 bits and widened, so both paths give a qint64
        // variant.
        return int32 ? QVariant(qint64(coder.decodeInt32(key))) : QVariant(coder.decodeInt64(key));
    case ZWValueKind::Double:
        return checked(kZWNumberKinds, QStringLiteral("number")) ? QVariant(coder.decodeDouble(key)) : QVariant();
    case ZWValueKind::Text:
        return coder.decodeCheckedString(key, outcome);
    case ZWValueKind::Data:
        return checked(ZWValueKind::Data, QStringLiteral("data")) ? raw : QVariant();
    case ZWValueKind::Date:
        return checked(ZWValueKind::Date, QStringLiteral("date")) ? raw : QVariant();
    case ZWValueKind::Point:
        // The check accepts a text value as well as the geometric kind; decodePoint then reads the
        // key, as decodeSize and decodeRect do below.
        return checked(ZWValueKinds(ZWValueKind::Text) | ZWValueKind::Point, QStringLiteral("point"))
                   ? QVariant(coder.decodePoint(key))
                   : QVariant();
    case ZWValueKind::Size:
        return checked(ZWValueKinds(ZWValueKind::Text) | ZWValueKind::Size, QStringLiteral("size"))
                   ? QVariant(coder.decodeSize(key))
                   : QVariant();
    case ZWValueKind::Rect:
        return checked(ZWValueKinds(ZWValueKind::Text) | ZWValueKind::Rect, QStringLiteral("rectangle"))
                   ? QVariant(coder.decodeRect(key))
                   : QVariant();
    case ZWValueKind::Color:
        return QVariant::fromValue(coder.decodeColor(key, outcome));
    case ZWValueKind::UUID:
        return coder.decodeUUID(key, outcome);
    case ZWValueKind::Image:
        return coder.decodeImage(key, outcome);
    case ZWValueKind::IntKeyedMap:
        return QVariant::fromValue(coder.decodeIntKeyedMap(key, outcome));
    case ZWValueKind::List:
        // With an entry class, every entry must be an object of that class or a subclass, and the
        // class name is the expected kind in the coder's message.
        if (const ZWClassInfo* entryClass = p.valueClass())
            return coder.decodeCheckedList(
                key, [entryClass](const QVariant& v) { return isEntryOf(v, *entryClass); }, entryClass->name(),
                outcome);
        return checked(ZWValueKind::List, QStringLiteral("list")) ? raw : QVariant();
    case ZWValueKind::Map:
        if (const ZWClassInfo* entryClass = p.valueClass())
            return coder.decodeCheckedMap(
                key, [entryClass](const QVariant& v) { return isEntryOf(v, *entryClass); }, entryClass->name(),
                outcome);
        // Entry kinds narrower than all kinds restrict the map's values; with all kinds and no
        // entry class, the map is read with decodeStringMap.
        if (p.entryKinds != ~ZWValueKinds()) {
            const ZWValueKinds entries = p.entryKinds;
            return coder.decodeCheckedMap(
                key, [entries](const QVariant& v) { return entries.testFlag(ZWVariantKind(v)); },
                ZWValueKindsName(entries), outcome);
        }
        return coder.decodeStringMap(key, outcome);
    case ZWValueKind::Object: {
        // The coder drops an object of another class with its log line before making it.
        const quint64 dropped = ZWCoder::droppedValueCount();
        const ZWClassInfo* kind = p.valueClass();
        // A property with no value class accepts any ZWObject subclass.
        ZWObjectPtr object = coder.decodeObjectOfKind(key, kind ? *kind : ZWObject::staticClassInfo());
        *outcome = object ? Outcome::Found
                          : (ZWCoder::droppedValueCount() != dropped ? Outcome::WrongKind : Outcome::Missing);
        return QVariant::fromValue(object);
    }
    default: {
        // Other kinds require the accepted kinds minus None and Null, so an explicit null in the
        // archive is not Found.
        const ZWValueKinds kinds = p.acceptedKinds & ~ZWValueKinds(ZWValueKind::None | ZWValueKind::Null);
        return checked(kinds, ZWValueKindsName(kinds)) ? raw : QVariant();
    }
    }
}

void decodeProperty(ZWObject& object, const ZWPropertyAccessor& p, ZWCoder& coder)
{
    const QString& key = p.archiveKey;
    if (p.customDecoder) {
        p.customDecoder(object, coder, key);
        return;
    }
    // decodedSet, when given, takes precedence over the ordinary setter; a property with neither
    // is skipped.
    const ZWPropertyAccessor::Setter& set = p.decodedSet ? p.decodedSet : p.set;
    if (!set)
        return;
    // An absent key sets missingValue or the kind's zero, unless the property keeps the value the
    // new object already has.
    if (!coder.containsValueForKey(key)) {
        if (!p.keepsValueWhenMissing)
            set(object, p.missingValue.isValid() ? p.missingValue : zeroOf(p.kind));
        return;
    }
    ZWCoder::Outcome outcome = ZWCoder::Outcome::Missing;
    const QVariant value = decodeValue(p, coder, &outcome);
    if (outcome == ZWCoder::Outcome::WrongKind)
        return; // logged by the coder; the new object's value stays
    if (outcome == ZWCoder::Outcome::Found && ZWHoldsNonFiniteNumber(value)) {
        // A damaged or hostile file: sizes, offsets and colours stay numbers the drawing and the
        // exported code can use.
        ZWCoderLogNotFinite(key, value);
        return;
    }
    // Only Missing reaches here without Found, and it stores the kind's zero, as an absent key
    // does.
    const QVariant stored = outcome == ZWCoder::Outcome::Found ? value : zeroOf(p.kind);
    // A setter that refuses the decoded value is logged as a wrong kind, and the object keeps its
    // value.
    if (!set(object, stored))
        ZWCoderLogWrongKind(key, ZWValueKindName(p.kind), stored);
}

// The value a deep copy takes: objects copied, also inside lists and maps; an object that cannot be
// copied is shared.
QVariant deepCopy(const QVariant& v)
{
    switch (ZWVariantKind(v)) {
    // copyObject may give null, and then the original object is shared rather than copied.
    case ZWValueKind::Object: {
        const ZWObjectPtr o = v.value<ZWObjectPtr>();
        const ZWObjectPtr copy = o ? o->copyObject() : nullptr;
        return copy ? QVariant::fromValue(copy) : v;
    }
    case ZWValueKind::List: {
        QVariantList list = v.toList();
        // Entries are copied recursively, so objects nested in lists of maps are copied too.
        for (QVariant& entry : list)
            entry = deepCopy(entry);
        return list;
    }
    case ZWValueKind::Map: {
        QVariantMap map = v.toMap();
        for (QVariant& entry : map)
            entry = deepCopy(entry);
        return map;
    }
    default:
        return v;
    }
}

} // namespace

void ZWObject::encodeProperties(ZWCoder& coder, const ZWClassInfo& level) const
{
    // Only this level's own properties are written; the caller goes through the superclass levels
    // itself.
    for (const ZWPropertyAccessor& p : level.ownProperties())
        if (p.isArchived())
            encodeProperty(*this, p, coder);
}

bool ZWObject::decodeProperties(ZWCoder& coder, const ZWClassInfo& level)
{
    for (const ZWPropertyAccessor& p : level.ownProperties()) {
        // A coder failure stops decoding before the next property, and the result reports it,
        // including a failure in the last property.
        if (coder.hasFailed())
            break;
        if (p.isArchived())
            decodeProperty(*this, p, coder);
    }
    return !coder.hasFailed();
}

void ZWObject::copyPropertiesFrom(const ZWObject& source)
{
    const ZWClassInfo& info = classInfo();
    // the levels both objects have
    const ZWClassInfo* shared = &info;
    // Walks up from this object's class to the first class the source is a kind of; copying into a
    // subclass from an instance of its superclass copies only the superclass's levels and those
    // above.
    while (shared && !source.isKindOfClass(*shared))
        shared = shared->superclass();
    std::vector<const ZWClassInfo*> levels;
    for (const ZWClassInfo* c = shared; c; c = c->superclass())
        levels.push_back(c);
    // Levels are copied from the root down, so a superclass property is set before a subclass one.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        for (const ZWPropertyAccessor& p : (*level)->ownProperties()) {
            // a key declared again by a subclass is copied once, as the subclass declares it
            if (!p.set || p.copyMode == ZWCopyMode::None || info.findProperty(p.key) != &p)
                continue;
            // Only properties with a setter and a copy mode other than None get here; Deep copies
            // the value with deepCopy, any other mode shares it.
            const QVariant v = p.get(source);
            p.set(*this, p.copyMode == ZWCopyMode::Deep ? deepCopy(v) : v);
        }
    }
}

ZWObjectPtr ZWObject::copyWithProperties() const
{
    // The copy comes from the class info's factory; when it gives null, nothing is copied and null
    // is returned.
    ZWObjectPtr copy = classInfo().create();
    if (copy)
        copy->copyPropertiesFrom(*this);
    return copy;
}

bool ZWObject::initWithCoder(ZWCoder&)
{
    // The base class reads nothing and reports success; archived properties are read per level by
    // decodeProperties.
    return true;
}

QVariant ZWObject::valueForUndefinedKey(const QString& key, ZWError* error) const
{
    const QString text =
        QStringLiteral("[<%1> valueForUndefinedKey:]: this class is not key value coding-compliant for the key %2.")
            .arg(className(), key);
    ZWLog(QStringLiteral("** warning: %@"), text);
    // Code 1 marks an undefined key for both reading and writing, with the key in the error's
    // details.
    ZWError::set(error, kZWFoundationErrorDomain, 1, text, {{QStringLiteral("key"), key}});
    return {};
}

bool ZWObject::setValueForUndefinedKey(const QVariant&, const QString& key, ZWError* error)
{
    const QString text =
        QStringLiteral("[<%1> setValue:forUndefinedKey:]: this class is not key value coding-compliant for the key %2.")
            .arg(className(), key);
    ZWLog(QStringLiteral("** warning: %@"), text);
    return ZWError::set(error, kZWFoundationErrorDomain, 1, text, {{QStringLiteral("key"), key}});
}
