#pragma once

#include "ZWError.h"
#include "ZWObject.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <memory>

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
    ZWIntKeyedMap decodeIntKeyedMap(const QString& key);
    // Every object of `list` of class `kind`; entries of another kind are dropped with a log line.
    // Null markers are kept when `keepNullMarkers` is true.
    template <class T> QList<std::shared_ptr<T>> decodeObjectList(const QString& key, bool keepNullMarkers = false);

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

template <class T> QList<std::shared_ptr<T>> ZWCoder::decodeObjectList(const QString& key, bool keepNullMarkers)
{
    QList<std::shared_ptr<T>> out;
    const QVariantList list = decodeList(key);
    for (const QVariant& v : list) {
        if (ZWIsNullValue(v)) {
            if (keepNullMarkers)
                out.append(nullptr);
            continue;
        }
        ZWObjectPtr o = v.canConvert<ZWObjectPtr>() ? v.value<ZWObjectPtr>() : nullptr;
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(o);
        if (!typed) {
            ZWCoderLogWrongKind(key, T::staticClassInfo().name(),
                                o ? QString(o->className()) : QString::fromLatin1(v.typeName()));
            continue;
        }
        out.append(typed);
    }
    return out;
}
