#pragma once

#include "ZWError.h"
#include "ZWObject.h"
#include "ZWVariantKinds.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QImage;
class QUuid;
class ZWColor;

// A dictionary whose keys are integers (screen formats, event kinds); archived with number keys.
using ZWIntKeyedMap = QMap<qint64, QVariant>;
Q_DECLARE_METATYPE(ZWIntKeyedMap)

// The null marker: one shared value that stands for "nothing" inside lists (for example the gaps of a
// track). Archived as the platform's null object.
struct ZWNullMarker {
    bool operator==(const ZWNullMarker&) const { return true; }
};
Q_DECLARE_METATYPE(ZWNullMarker)
QVariant ZWNullValue();
bool ZWIsNullValue(const QVariant& value);

// The C++ type of one entry that decodeListOf<T> / decodeMapOf<T> answer: std::shared_ptr<T> for a model
// class T, T itself otherwise.
template <class T, bool = std::is_base_of_v<ZWObject, T>> struct ZWCodedValue {
    using Type = T;
};
template <class T> struct ZWCodedValue<T, true> {
    using Type = std::shared_ptr<T>;
};

// Keyed coding, as the model's classes use it in encodeWithCoder/initWithCoder. An archiver writes,
// an unarchiver reads; a coder does one or the other.
//
// Values kept in QVariants are property-list values: QString, bool, integers, double, QByteArray,
// QDateTime, QVariantList, QVariantMap (string keys), ZWIntKeyedMap (integer keys), the null marker
// and ZWObjectPtr for objects, plus ZWColor, QUuid and QPointF/QSizeF/QRectF values. Lists and maps
// may hold objects.
//
// Decoding a missing key answers 0, NO, an empty string or none; containsValueForKey tells the
// difference where a decoder migrates older archives.
class ZWCoder {
public:
    virtual ~ZWCoder();

    virtual bool isEncoding() const = 0;

    // --- writing
    virtual void encodeObject(const ZWObjectPtr& object, const QString& key) = 0;
    // Written only when the same object is also written unconditionally somewhere in the archive;
    // otherwise it reads back as none (weak back links such as owners).
    virtual void encodeConditionalObject(const ZWObjectPtr& object, const QString& key) = 0;
    virtual void encodeBool(bool value, const QString& key) = 0;
    virtual void encodeInt32(qint32 value, const QString& key) = 0;
    virtual void encodeInt64(qint64 value, const QString& key) = 0;
    void encodeInteger(qint64 value, const QString& key) { encodeInt64(value, key); }
    virtual void encodeDouble(double value, const QString& key) = 0;
    virtual void encodeFloat(float value, const QString& key) = 0;
    virtual void encodeString(const QString& value, const QString& key) = 0; // a null QString writes nothing
    virtual void encodeData(const QByteArray& value, const QString& key) = 0;
    virtual void encodeDate(const QDateTime& value, const QString& key) = 0;
    // Geometry is written in the platform's text forms "{x, y}", "{w, h}", "{{x, y}, {w, h}}".
    virtual void encodePoint(const QPointF& value, const QString& key) = 0;
    virtual void encodeSize(const QSizeF& value, const QString& key) = 0;
    virtual void encodeRect(const QRectF& value, const QString& key) = 0;
    // Any property-list value (see above), including lists and maps of objects.
    virtual void encodeValue(const QVariant& value, const QString& key) = 0;

    // --- reading
    virtual bool containsValueForKey(const QString& key) const = 0;
    virtual ZWObjectPtr decodeObject(const QString& key) = 0;
    // The object under `key` when it is of class `kind` (or a subclass); a value of another kind is
    // dropped with a log line and answers none.
    // Coders that can tell the kind before they make the object (the keyed unarchiver) refuse it without
    // creating it.
    virtual ZWObjectPtr decodeObjectOfKind(const QString& key, const ZWClassInfo& kind);
    template <class T> std::shared_ptr<T> decodeObjectOfClass(const QString& key);
    virtual bool decodeBool(const QString& key) = 0;
    virtual qint32 decodeInt32(const QString& key) = 0;
    virtual qint64 decodeInt64(const QString& key) = 0;
    qint64 decodeInteger(const QString& key) { return decodeInt64(key); }
    virtual double decodeDouble(const QString& key) = 0;
    virtual float decodeFloat(const QString& key) = 0;
    virtual QString decodeString(const QString& key) = 0;
    virtual QByteArray decodeData(const QString& key) = 0;
    virtual QDateTime decodeDate(const QString& key) = 0;
    virtual QPointF decodePoint(const QString& key) = 0;
    virtual QSizeF decodeSize(const QString& key) = 0;
    virtual QRectF decodeRect(const QString& key) = 0;
    virtual QVariant decodeValue(const QString& key) = 0;
    QVariantList decodeList(const QString& key) { return decodeValue(key).toList(); }
    QVariantMap decodeMap(const QString& key) { return decodeValue(key).toMap(); }

    // --- reading with the kind checked
    // Each of these answers what the key holds when it is of the kind asked for. A missing key and the
    // null marker read as none (a null string, an empty map, no colour); a value of another kind is
    // dropped with the wrong-kind log line (ZWCoderLogWrongKind) and reads as none as well.
    //
    // The common form: the value under `key` when its kind is one of `kinds` (named `expected` in the
    // log line). Answers Found, Missing (also for the null marker) or WrongKind (logged).
    enum class Outcome { Found, Missing, WrongKind };
    Outcome decodeValueOfKinds(const QString& key, ZWValueKinds kinds, const QString& expected, QVariant* value);
    // The typed forms below tell the same through `outcome` when the caller needs to know.
    //
    // A present empty string reads as an empty (not null) string.
    QString decodeCheckedString(const QString& key, Outcome* outcome = nullptr);
    // A dictionary with string keys.
    QVariantMap decodeStringMap(const QString& key, Outcome* outcome = nullptr);
    // A dictionary with integer keys (also one written with number texts as keys).
    ZWIntKeyedMap decodeIntKeyedMap(const QString& key, Outcome* outcome = nullptr);
    // A list whose entries are all T, or a dictionary whose values are: entries of another kind are
    // dropped one by one with a log line. T is a value type (QString, double, qint64, bool, QVariantMap)
    // or a model class, whose objects come back as std::shared_ptr<T>.
    template <class T> QList<typename ZWCodedValue<T>::Type> decodeListOf(const QString& key, Outcome* outcome = nullptr);
    template <class T>
    QMap<QString, typename ZWCodedValue<T>::Type> decodeMapOf(const QString& key, Outcome* outcome = nullptr);
    // The same with the entries checked by `accepts` (named `entryName` in log lines).
    QVariantList decodeCheckedList(const QString& key, const std::function<bool(const QVariant&)>& accepts,
                                   const QString& entryName, Outcome* outcome = nullptr);
    QVariantMap decodeCheckedMap(const QString& key, const std::function<bool(const QVariant&)>& accepts,
                                 const QString& entryName, Outcome* outcome = nullptr);
    // Every object of `list` of class `kind`; entries of another kind are dropped with a log line.
    // Null markers are kept when `keepNullMarkers` is true.
    template <class T> QList<std::shared_ptr<T>> decodeObjectList(const QString& key, bool keepNullMarkers = false);

    // --- value kinds that are not property-list values: colours through the archiver's colour value,
    // UUIDs as the platform's UUID value, images as PNG data (lossless, the same bytes for the same
    // image). None of them writes anything for no colour, a null UUID or a null image.
    void encodeColor(const ZWColor& color, const QString& key);
    ZWColor decodeColor(const QString& key, Outcome* outcome = nullptr);
    void encodeUUID(const QUuid& uuid, const QString& key);
    QUuid decodeUUID(const QString& key, Outcome* outcome = nullptr); // also from UUID text
    void encodeImage(const QImage& image, const QString& key);
    QImage decodeImage(const QString& key, Outcome* outcome = nullptr);

    // Counts the values dropped for their kind on the calling thread (every ZWCoderLogWrongKind); the
    // property table compares it around one read to tell a dropped object from a stored none.
    static quint64 droppedValueCount();

    // --- project files: large data kept beside the archive inside a project package
    // Only the project archiver and unarchiver answer true; every other coder (pasteboard, undo,
    // copies) answers false, and objects then keep their data inline under keys of their own. Test
    // this before calling any of the four calls below; on other coders they do nothing and answer none.
    virtual bool supportsFileContexts() const { return false; }
    // Pushes / pops one path component (an element's "clip<tag>" folder) for the files written inside.
    virtual void enterFileContext(const QString& component) {}
    virtual void exitFileContext(const QString& component) {}
    // Writing: records `data` as a side file named `name` in the open file contexts and answers the
    // descriptor to encode in its place ({"pathComps": [...]}); an empty map means none.
    virtual QVariantMap encodeProjectFileDescriptorForData(const QByteArray& data, const QString& name) { return {}; }
    // Reading: the data a descriptor names (a null QByteArray for none).
    virtual QByteArray dataForProjectFileDescriptor(const QVariantMap& descriptor) { return {}; }

    // A decoder that meets data it cannot turn into a valid object fails the whole decoding; the
    // first error is kept.
    void failWithError(const ZWError& error);
    bool hasFailed() const { return m_failed; }
    const ZWError& error() const { return m_error; }

private:
    bool m_failed = false;
    ZWError m_error;
};

QString ZWStringFromPoint(const QPointF& p);
QString ZWStringFromSize(const QSizeF& s);
QString ZWStringFromRect(const QRectF& r);
QPointF ZWPointFromString(const QString& text);
QSizeF ZWSizeFromString(const QString& text);
QRectF ZWRectFromString(const QString& text);
// Exact comparison (QRectF's own == is fuzzy).
inline bool ZWSameRect(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}
// A point in property lists: written as [x, y]; read from [x, y], {"x", "y"} or "{x, y}" text, else (0, 0).
QVariant ZWPropertyListFromPoint(const QPointF& p);
QPointF ZWPointFromPropertyList(const QVariant& value);

template <class T> std::shared_ptr<T> ZWCoder::decodeObjectOfClass(const QString& key)
{
    return std::static_pointer_cast<T>(decodeObjectOfKind(key, T::staticClassInfo()));
}

void ZWCoderLogWrongKind(const QString& key, const QString& expected, const QString& found);
// The same, naming what `found` is (an object's class, else its type).
void ZWCoderLogWrongKind(const QString& key, const QString& expected, const QVariant& found);

// Whether `value` is a T as decodeListOf<T> takes it, and that T.
template <class T> bool ZWCodedValueFrom(const QVariant& value, typename ZWCodedValue<T>::Type* out)
{
    if constexpr (std::is_base_of_v<ZWObject, T>) {
        std::shared_ptr<T> o = ZWObjectFromVariant<T>(value);
        if (!o)
            return false;
        *out = std::move(o);
        return true;
    } else if constexpr (std::is_same_v<T, QVariant>) {
        *out = value;
        return true;
    } else {
        ZWValueKinds accepted = ZWMetaTypeKind(QMetaType::fromType<T>());
        if (kZWNumberKinds & accepted)
            accepted |= kZWNumberKinds;
        if (!accepted.testFlag(ZWVariantKind(value)))
            return false;
        *out = value.value<T>();
        return true;
    }
}

template <class T> QString ZWCodedValueName()
{
    if constexpr (std::is_base_of_v<ZWObject, T>)
        return T::staticClassInfo().name();
    else if constexpr (std::is_same_v<T, QVariant>)
        return QStringLiteral("value");
    else
        return ZWValueKindName(ZWMetaTypeKind(QMetaType::fromType<T>()));
}

template <class T>
QList<typename ZWCodedValue<T>::Type> ZWCoder::decodeListOf(const QString& key, Outcome* outcome)
{
    using V = typename ZWCodedValue<T>::Type;
    const QVariantList list = decodeCheckedList(
        key, [](const QVariant& v) { V ignored; return ZWCodedValueFrom<T>(v, &ignored); }, ZWCodedValueName<T>(),
        outcome);
    QList<V> out;
    out.reserve(list.size());
    for (const QVariant& v : list) {
        V item;
        ZWCodedValueFrom<T>(v, &item);
        out.append(std::move(item));
    }
    return out;
}

template <class T>
QMap<QString, typename ZWCodedValue<T>::Type> ZWCoder::decodeMapOf(const QString& key, Outcome* outcome)
{
    using V = typename ZWCodedValue<T>::Type;
    const QVariantMap map = decodeCheckedMap(
        key, [](const QVariant& v) { V ignored; return ZWCodedValueFrom<T>(v, &ignored); }, ZWCodedValueName<T>(),
        outcome);
    QMap<QString, V> out;
    for (auto it = map.begin(); it != map.end(); ++it) {
        V item;
        ZWCodedValueFrom<T>(it.value(), &item);
        out.insert(it.key(), std::move(item));
    }
    return out;
}

template <class T> QList<std::shared_ptr<T>> ZWCoder::decodeObjectList(const QString& key, bool keepNullMarkers)
{
    QList<std::shared_ptr<T>> out;
    QVariant stored;
    if (decodeValueOfKinds(key, ZWValueKind::List, QStringLiteral("list"), &stored) != Outcome::Found)
        return out;
    const QVariantList list = stored.toList();
    for (const QVariant& v : list) {
        if (ZWIsNullValue(v)) {
            if (keepNullMarkers)
                out.append(nullptr);
            continue;
        }
        ZWObjectPtr o = v.canConvert<ZWObjectPtr>() ? v.value<ZWObjectPtr>() : nullptr;
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(o);
        if (!typed) {
            ZWCoderLogWrongKind(key, T::staticClassInfo().name(), v);
            continue;
        }
        out.append(typed);
    }
    return out;
}
