#pragma once

#include "ZWCoder.h"
#include "ZWPropertyListTree.h"

#include <QHash>
#include <QStringList>
#include <unordered_map>
#include <vector>

class ZWKeyedUnarchiver;

// Told about class names that the program does not know while an archive is read.
class ZWKeyedUnarchiverDelegate {
public:
    virtual ~ZWKeyedUnarchiverDelegate();
    // Answers the class to create in place of `className` (it must be registered with
    // ZWClassRegistry), or null to fail the decoding. `classNames` is the archive's class chain.
    virtual const ZWClassInfo* unarchiverCannotDecodeObjectOfClassName(ZWKeyedUnarchiver& unarchiver,
                                                                       const QString& className,
                                                                       const QStringList& classNames) = 0;
};

// Reads keyed archives (see ZWKeyedArchiver), XML or binary, and archives of the same form written
// by other programs.
//
// The archive is untrusted: classes are created only through ZWClassRegistry (after the names set
// with setClassForClassName and the delegate's answer), every reference and count is checked, and
// a fault fails the whole decoding with an error instead of answering made-up data:
// - a "$class" that is missing or names no class entry: "missing class information for object …";
// - a class name nobody knows (and the delegate does not replace): "cannot decode an object of the
//   unknown class …", with the name under "className" in the error's user info;
// - references out of range, values that contain themselves, mismatched counts, values nested
//   deeper than kMaxNestingDepth (every object and value counts as a level, value objects included,
//   since their fields refer to other entries too), or deeper than the decoding thread's stack holds
//   (ZWStackSpaceRemaining).
// An object met more than kDeferredDepth levels down is created at once, handed to its referrer and
// read from a work list once the current top-level value is read, so chains of references of any
// length read without growing the machine stack; the list holds each entry at most once, so it is
// bounded by the archive's size. The top-level decode call answers only when every object under it
// is read. A deferred object whose initWithCoder answers false stays with the referrers that already
// hold it; later references read as none.
// A value of another kind than the caller expects (decodeObjectOfKind, decodeObjectList) is dropped
// with a log line and answers none; the object is not even created. An object whose initWithCoder
// answers false reads as none.
//
// After a failure every decode call answers none; check hasFailed() and error() when done.
class ZWKeyedUnarchiver : public ZWCoder {
public:
    enum ErrorCode { ReadCorruptError = 4864, UnknownClassError = 4865 };

    // Deeper than the archiver writes (ZWKeyedArchiver::kMaxNestingDepth), for decoders that meet a
    // shared object on a longer path than their encoder did.
    static constexpr int kMaxNestingDepth = 4000;
    static constexpr int kDeferredDepth = 200;

    explicit ZWKeyedUnarchiver(const QByteArray& data);
    ~ZWKeyedUnarchiver() override;
    ZWKeyedUnarchiver(const ZWKeyedUnarchiver&) = delete;
    ZWKeyedUnarchiver& operator=(const ZWKeyedUnarchiver&) = delete;

    // The object under "root" when it is of `kind` (if given); none with `error` filled otherwise.
    static ZWObjectPtr unarchiveObjectWithData(const QByteArray& data, const ZWClassInfo* kind = nullptr,
                                               ZWError* error = nullptr);

    void setDelegate(ZWKeyedUnarchiverDelegate* delegate) { m_delegate = delegate; }
    ZWKeyedUnarchiverDelegate* delegate() const { return m_delegate; }

    // Objects stored under `name` are created as `info` (which must be registered).
    void setClassForClassName(const ZWClassInfo& info, const QString& name);
    const ZWClassInfo* classForClassName(const QString& name) const;

    ZWPropertyListFormat format() const { return m_format; }

    // The longest the work list of deferred objects grew in this archive.
    qsizetype peakDeferredObjects() const { return m_peakDeferred; }

    void finishDecoding() { m_finished = true; }
    bool isFinished() const { return m_finished; }

    // --- ZWCoder
    bool isEncoding() const override { return false; }
    bool containsValueForKey(const QString& key) const override;
    ZWObjectPtr decodeObject(const QString& key) override;
    ZWObjectPtr decodeObjectOfKind(const QString& key, const ZWClassInfo& kind) override;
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

    // An unarchiver only reads: these do nothing.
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

protected:
    // The coder's own state that initWithCoder calls depend on (a project unarchiver's open file
    // contexts): saved with a deferred object and restored while it is read.
    virtual QStringList deferralScope() const { return {}; }
    virtual void restoreDeferralScope(const QStringList&) {}

private:
    // What a class entry stands for: a model class, or one of the value classes read here.
    enum class Kind : quint8 {
        Model, Array, Set, Dictionary, String, Data, Date, Null, UUID, Color, Value
    };
    struct ClassEntry {
        Kind kind = Kind::Model;
        const ZWClassInfo* info = nullptr;
        QString name;
    };
    enum class State : quint8 { Unread, Reading, Done, Dropped };
    struct Entry {
        State state = State::Unread;
        ZWObjectPtr object;
        QVariant value;
    };
    struct Deferred {
        quint64 uid = 0;
        QString key;
        QString className;
        QStringList scope;
    };

    void corrupt(const QString& text);
    using Node = ZWPropertyListTree::Node;
    static constexpr Node kNone = ZWPropertyListTree::kNone;
    using Type = ZWPropertyListTree::Type;

    Node itemForKey(const QString& key) const;
    bool uidOf(Node node, quint64* uid) const;
    Node objectNode(quint64 uid);
    Node scalarForKey(const QString& key);
    const ClassEntry* classOf(quint64 uid, Node dict);
    ZWObjectPtr objectForUid(quint64 uid, const QString& key, const ZWClassInfo* kind);
    QVariant valueForUid(quint64 uid, const QString& key);
    QVariant valueOfEntry(quint64 uid, Node dict, const ClassEntry& cls, const QString& key);
    QVariant listFrom(Node array, const QString& key);
    // The references an array holds, in order; false when it holds anything else.
    bool referencesIn(Node array, std::vector<quint64>& uids) const;
    QVariant dictionaryFrom(Node dict, const QString& key);
    QVariant scalarValue(Node node) const;
    bool enterNesting();
    void readDeferredObjects();

    ZWPropertyListTree m_tree;
    Node m_top = kNone;
    std::vector<Node> m_objects;
    std::vector<Entry> m_entries;
    std::vector<Node> m_containers;
    std::unordered_map<quint64, ClassEntry> m_classes; // by the UID of the class entry
    QHash<QString, const ZWClassInfo*> m_classForName;
    ZWKeyedUnarchiverDelegate* m_delegate = nullptr;
    ZWPropertyListFormat m_format = ZWPropertyListFormat::XML;
    int m_depth = 0;
    std::vector<Deferred> m_deferred; // used as a queue from m_nextDeferred
    size_t m_nextDeferred = 0;
    bool m_readingDeferred = false;
    qsizetype m_peakDeferred = 0;
    bool m_finished = false;
};
