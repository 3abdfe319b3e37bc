#pragma once

#include "ZWCoder.h"
#include "ZWPropertyList.h"

#include <QHash>
#include <QVarLengthArray>
#include <vector>

// A coder key as it stands in an archive: UTF-8, with one more "$" in front of keys that begin with
// "$" (the archive's own keys do). Short keys need no allocation.
class ZWArchiveKey {
public:
    explicit ZWArchiveKey(const QString& key);
    const char* data() const { return m_utf8.constData(); }

private:
    QVarLengthArray<char, 96> m_utf8;
};

// Writes an object graph as the platform's keyed archive, a property list of the form
//
//   { "$archiver": "NSKeyedArchiver", "$objects": ["$null", …], "$top": {key: …}, "$version": 100000 }
//
// Every object, string, number, data, list and dictionary written under a key lands once in
// "$objects" and is referred to by its index (a UID). An object is a dictionary with "$class" (the
// UID of a class entry {"$classes": [name, superclass names…, "NSObject"], "$classname": name}) and
// the keys its encodeWithCoder writes. Booleans, integers and doubles written with their own calls
// stay inline in the object's dictionary. Lists are "NSArray" entries with "NS.objects",
// dictionaries "NSDictionary" entries with "NS.keys" and "NS.objects" (string or integer keys),
// dates "NSDate" with "NS.time" (seconds since 2001), the null marker one shared "NSNull" entry,
// colours "NSColor", UUIDs "NSUUID" and geometry values "NSValue". Keys written by objects that begin
// with "$" are stored with one more "$" in front.
//
// An object written under several keys is stored once (by identity). Conditional objects are
// written only when the same object is also written unconditionally; otherwise their references
// read back as none. An object met more than kDeferredDepth levels down gets its entry at once and
// is written from a work list after the current top-level value, so chains of references of any
// length are written without growing the machine stack (shallower graphs are written depth first,
// as they always were). Lists and dictionaries nest at most kMaxNestingDepth deep: the unarchiver
// refuses archives nested much deeper, so the archiver fails rather than write one it might not read
// back.
//
// Use: encode the root keys, call finishEncoding(), take encodedData(). A failure (a value the
// archive cannot hold, nesting too deep) keeps the first error and finishEncoding() answers false.
class ZWKeyedArchiver : public ZWCoder {
public:
    static constexpr int kMaxNestingDepth = 2000;
    static constexpr int kDeferredDepth = 200;
    static constexpr qint64 kArchiveVersion = 100000;

    ZWKeyedArchiver();
    ~ZWKeyedArchiver() override;
    ZWKeyedArchiver(const ZWKeyedArchiver&) = delete;
    ZWKeyedArchiver& operator=(const ZWKeyedArchiver&) = delete;

    // The archive and the root object written under the key "root"; an empty array on failure.
    static QByteArray archivedDataWithRootObject(const ZWObjectPtr& root, ZWError* error = nullptr,
                                                 ZWPropertyListFormat format = ZWPropertyListFormat::XML);

    // XML (the default) or binary; set before encoding.
    void setOutputFormat(ZWPropertyListFormat format) { m_format = format; }
    ZWPropertyListFormat outputFormat() const { return m_format; }

    // Objects of exactly `info` are written under `name` (their class entry and the entries of
    // subclasses name it in place of the class). Set before encoding.
    void setClassNameForClass(const QString& name, const ZWClassInfo& info);
    QString classNameForClass(const ZWClassInfo& info) const;

    // Ends the archive; later encode calls are ignored. Answers false (see error()) when the
    // encoding failed.
    bool finishEncoding();
    bool isFinished() const { return m_finished; }
    const QByteArray& encodedData() const { return m_data; }

    // --- ZWCoder
    bool isEncoding() const override { return true; }
    void encodeObject(const ZWObjectPtr& object, const QString& key) override;
    void encodeConditionalObject(const ZWObjectPtr& object, const QString& key) override;
    void encodeBool(bool value, const QString& key) override;
    void encodeInt32(qint32 value, const QString& key) override;
    void encodeInt64(qint64 value, const QString& key) override;
    void encodeDouble(double value, const QString& key) override;
    void encodeFloat(float value, const QString& key) override;
    void encodeString(const QString& value, const QString& key) override;
    void encodeData(const QByteArray& value, const QString& key) override;
    void encodeDate(const QDateTime& value, const QString& key) override;
    void encodePoint(const QPointF& value, const QString& key) override;
    void encodeSize(const QSizeF& value, const QString& key) override;
    void encodeRect(const QRectF& value, const QString& key) override;
    void encodeValue(const QVariant& value, const QString& key) override;

    // An archiver only writes: these answer nothing.
    bool containsValueForKey(const QString& key) const override;
    ZWObjectPtr decodeObject(const QString& key) override;
    bool decodeBool(const QString& key) override;
    qint32 decodeInt32(const QString& key) override;
    qint64 decodeInt64(const QString& key) override;
    double decodeDouble(const QString& key) override;
    float decodeFloat(const QString& key) override;
    QString decodeString(const QString& key) override;
    QByteArray decodeData(const QString& key) override;
    QDateTime decodeDate(const QString& key) override;
    QPointF decodePoint(const QString& key) override;
    QSizeF decodeSize(const QString& key) override;
    QRectF decodeRect(const QString& key) override;
    QVariant decodeValue(const QString& key) override;

    // The longest the work list of deferred objects grew in this archive.
    qsizetype peakDeferredObjects() const { return m_peakDeferred; }

protected:
    // The coder's own state that encodeWithCoder calls depend on (a project archiver's open file
    // contexts): saved with a deferred object and restored while it is written.
    virtual QStringList deferralScope() const { return {}; }
    virtual void restoreDeferralScope(const QStringList&) {}

private:
    struct Deferred {
        ZWObjectPtr object;
        quint64 uid = 0;
        QStringList scope;
    };

    bool canWrite() const { return !m_finished && !hasFailed(); }
    void setItem(const QString& key, plist_t node);
    quint64 reserveUid();
    quint64 uidForObject(const ZWObjectPtr& object);
    quint64 uidForValue(const QVariant& value);
    quint64 uidForString(const QString& text);
    quint64 uidForBuiltinClass(const char* name);
    quint64 uidForClassOf(const ZWObject& object);
    quint64 uidForClassChain(const QStringList& chain);
    plist_t beginValueObject(const char* className);
    quint64 storeObject(plist_t node);
    quint64 uidForList(const QVariantList& list);
    quint64 uidForDictionary(const std::vector<std::pair<QVariant, QVariant>>& entries);
    bool enterNesting();
    void leaveNesting();
    void encodeObjectBody(const ZWObject& object, plist_t dict);
    void writeDeferredObjects();
    void refuse(const QString& text);

    ZWPropertyListFormat m_format = ZWPropertyListFormat::XML;
    bool m_finished = false;
    QByteArray m_data;

    plist_t m_top = nullptr;
    std::vector<plist_t> m_objects;     // index = UID; owned until finishEncoding hands them over
    std::vector<plist_t> m_containers;  // the dictionaries being written, innermost last
    int m_depth = 0;
    std::vector<Deferred> m_deferred; // used as a queue from m_nextDeferred
    size_t m_nextDeferred = 0;
    qsizetype m_peakDeferred = 0;

    QHash<const ZWObject*, quint64> m_objectUids;
    std::vector<ZWObjectPtr> m_keepAlive; // written objects stay alive so no address is reused
    QHash<const ZWObject*, std::vector<plist_t>> m_pendingConditionals;
    QHash<QString, quint64> m_stringUids;
    QHash<QString, quint64> m_classUids;                       // by the class chain joined with ","
    QHash<const ZWClassInfo*, std::pair<QString, quint64>> m_classUidCache; // by class and written name
    QHash<const ZWClassInfo*, QString> m_classNames;
    quint64 m_nullUid = 0;
};
