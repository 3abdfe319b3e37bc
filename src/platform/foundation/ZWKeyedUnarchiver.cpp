/*
 * Reads a keyed archive (the property list ZWKeyedArchiver writes) back into an object graph. The
 * constructor parses the data into m_tree and indexes "$objects"; each decode call looks its key
 * up in the innermost dictionary on m_containers, starting from "$top", and follows a reference by
 * UID into objectForUid for model objects or into valueForUid for strings, lists, dictionaries,
 * dates and the other built-in values. Each entry is read at most once and cached in m_entries,
 * whose state lets a reference back to an object still being read return that same object. Depth
 * is counted in m_depth: a model object met at kDeferredDepth or deeper is created at once, and
 * its initWithCoder runs from a work list after the current top-level value, under the deferral
 * scope saved with it. The first corruption or unknown class fails the whole unarchiver; after
 * that itemForKey finds nothing, so later decode calls get no values.
 */
#include "ZWKeyedUnarchiver.h"

#include "ZWKeyedArchiver.h"
#include "ZWClassRegistry.h"
#include "ZWColor.h"
#include "ZWLog.h"
#include "ZWStackSpace.h"
#include "ZWStringFormat.h"

#include <QUuid>
#include <algorithm>
#include <cmath>
#include <limits>

ZWKeyedUnarchiverDelegate::~ZWKeyedUnarchiverDelegate() = default;

namespace {

// A type name for wrong-kind warnings: an invalid variant or a null object pointer reads as
// "none", an object as its class name.
QString typeNameOf(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("none");
    if (v.userType() == qMetaTypeId<ZWObjectPtr>()) {
        const ZWObjectPtr o = v.value<ZWObjectPtr>();
        return o ? o->className() : QStringLiteral("none");
    }
    return QString::fromLatin1(v.typeName());
}

} // namespace

// A parse failure or a missing part leaves m_containers empty and the unarchiver failed, so every
// later lookup in itemForKey answers kNone.
ZWKeyedUnarchiver::ZWKeyedUnarchiver(const QByteArray& data)
{
    ZWError parseError;
    if (!m_tree.read(data, &parseError)) {
        corrupt(QStringLiteral("the data is not a keyed archive (%1)").arg(parseError.description));
        return;
    }
    m_format = m_tree.format();
    const Node root = m_tree.root();
    const Node archiver = m_tree.item(root, "$archiver");
    const Node objects = m_tree.item(root, "$objects");
    const Node top = m_tree.item(root, "$top");
    // Archives need a string "$archiver", a non-empty "$objects" array and a "$top" dictionary; an
    // empty "$objects" would not even hold the "$null" entry at index 0.
    if (m_tree.type(archiver) != Type::String || m_tree.scalar(archiver).toString() != u"NSKeyedArchiver" ||
        m_tree.type(objects) != Type::Array || m_tree.type(top) != Type::Dictionary || m_tree.count(objects) == 0) {
        corrupt(QStringLiteral("the data is not a keyed archive"));
        return;
    }
    m_top = top;
    // m_objects maps each UID to its node in order, and m_entries is sized to match, so any UID
    // that passes objectNode's bounds check also indexes m_entries.
    m_objects.reserve(size_t(m_tree.count(objects)));
    for (Node item = m_tree.firstChild(objects); item != kNone; item = m_tree.nextSibling(item))
        m_objects.push_back(item);
    m_entries.resize(m_objects.size());
    // Root keys such as "root" resolve against "$top"; each object being read pushes its own
    // dictionary above it.
    m_containers.push_back(m_top);
}

ZWKeyedUnarchiver::~ZWKeyedUnarchiver()
{
    // Objects go first: they may still refer to values, never to the tree.
    m_entries.clear();
}

// The root is read, then finishDecoding runs; a failure of the unarchiver wins over a found root
// and returns nullptr with the unarchiver's error.
ZWObjectPtr ZWKeyedUnarchiver::unarchiveObjectWithData(const QByteArray& data, const ZWClassInfo* kind, ZWError* error)
{
    ZWKeyedUnarchiver unarchiver(data);
    const QString key = QStringLiteral("root");
    ZWObjectPtr root = kind ? unarchiver.decodeObjectOfKind(key, *kind) : unarchiver.decodeObject(key);
    unarchiver.finishDecoding();
    if (unarchiver.hasFailed()) {
        ZWError::set(error, unarchiver.error());
        return nullptr;
    }
    // A missing or wrong-kind root is not a failure of the unarchiver, so only this error is set;
    // root is null here and nullptr is returned.
    if (!root)
        ZWError::set(error, kZWFoundationErrorDomain, ReadCorruptError,
                     kind ? QStringLiteral("the archive holds no %1 under \"root\"").arg(kind->name())
                          : QStringLiteral("the archive holds no object under \"root\""));
    return root;
}

// Names set here are looked up before the shared registry in classOf; setting the same name again
// replaces the earlier class.
void ZWKeyedUnarchiver::setClassForClassName(const ZWClassInfo& info, const QString& name)
{
    m_classForName.insert(name, &info);
}

const ZWClassInfo* ZWKeyedUnarchiver::classForClassName(const QString& name) const
{
    return m_classForName.value(name, nullptr);
}

void ZWKeyedUnarchiver::corrupt(const QString& text)
{
    failWithError(ZWError(kZWFoundationErrorDomain, ReadCorruptError, text));
}

// Succeeds only below both limits, the archiver's own kMaxNestingDepth and the thread's stack
// reserve; only then is m_depth raised, so each caller that got true must lower it again.
bool ZWKeyedUnarchiver::enterNesting()
{
    if (m_depth >= kMaxNestingDepth) {
        corrupt(QStringLiteral("the archive nests objects more than %1 levels deep").arg(kMaxNestingDepth));
        return false;
    }
    // A deep chain may run out of stack before the level limit, since each level costs the frames
    // of initWithCoder and the value readers.
    if (ZWStackSpaceRemaining() < kZWStackReserve) {
        corrupt(QStringLiteral("the archive nests objects %1 levels deep, more than this thread's stack holds")
                    .arg(m_depth));
        return false;
    }
    ++m_depth;
    return true;
}

// --- the tree

// A reference reads from XML as {CF$UID: n}, which the tree already reads as a reference.
bool ZWKeyedUnarchiver::uidOf(Node node, quint64* uid) const
{
    if (m_tree.type(node) != Type::Reference)
        return false;
    *uid = m_tree.reference(node);
    return true;
}

// Callers handle UID 0 (the "$null" entry) themselves; here a reference past the end, say 7 in an
// archive with 5 entries, fails the unarchiver.
ZWKeyedUnarchiver::Node ZWKeyedUnarchiver::objectNode(quint64 uid)
{
    if (uid >= m_objects.size()) {
        corrupt(QStringLiteral("the archive refers to entry %1, but it holds only %2").arg(uid).arg(m_objects.size()));
        return kNone;
    }
    return m_objects[uid];
}

// The key is escaped the way the archiver wrote it, so an object's key "$x" is looked up as "$$x".
ZWKeyedUnarchiver::Node ZWKeyedUnarchiver::itemForKey(const QString& key) const
{
    if (hasFailed() || m_containers.empty())
        return kNone;
    return m_tree.item(m_containers.back(), ZWArchiveKey(key).data());
}

// The plain value under `key`, following a reference into "$objects".
ZWKeyedUnarchiver::Node ZWKeyedUnarchiver::scalarForKey(const QString& key)
{
    const Node node = itemForKey(key);
    quint64 uid = 0;
    // A reference to UID 0 is the "$null" entry and counts as no value.
    if (node != kNone && uidOf(node, &uid))
        return uid ? objectNode(uid) : kNone;
    return node;
}

QVariant ZWKeyedUnarchiver::scalarValue(Node node) const
{
    return m_tree.scalar(node);
}

// --- classes

const ZWKeyedUnarchiver::ClassEntry* ZWKeyedUnarchiver::classOf(quint64 uid, Node dict)
{
    // Class entries are cached by the UID of their class entry, so objects sharing one "$class"
    // reference resolve it once. A missing or out-of-range "$class" leaves entry as kNone, which
    // is then reported as missing class information.
    quint64 classUid = 0;
    const Node ref = m_tree.item(dict, "$class");
    Node entry = kNone;
    if (uidOf(ref, &classUid) && classUid > 0 && classUid < m_objects.size()) {
        const auto found = m_classes.find(classUid);
        if (found != m_classes.end())
            return &found->second;
        entry = m_objects[classUid];
    }
    const Node nameNode = m_tree.item(entry, "$classname");
    if (m_tree.type(nameNode) != Type::String) {
        corrupt(QStringLiteral("missing class information for object %1").arg(uid));
        return nullptr;
    }
    ClassEntry cls;
    cls.name = scalarValue(nameNode).toString();

    // Built-in class names map to the value kinds valueOfEntry reads; mutable and ordered variants
    // read as their plain kinds.
    static const QHash<QString, Kind> builtins = {
        {QStringLiteral("NSArray"), Kind::Array},           {QStringLiteral("NSMutableArray"), Kind::Array},
        {QStringLiteral("NSSet"), Kind::Set},               {QStringLiteral("NSMutableSet"), Kind::Set},
        {QStringLiteral("NSOrderedSet"), Kind::Set},        {QStringLiteral("NSMutableOrderedSet"), Kind::Set},
        {QStringLiteral("NSDictionary"), Kind::Dictionary}, {QStringLiteral("NSMutableDictionary"), Kind::Dictionary},
        {QStringLiteral("NSString"), Kind::String},         {QStringLiteral("NSMutableString"), Kind::String},
        {QStringLiteral("NSData"), Kind::Data},             {QStringLiteral("NSMutableData"), Kind::Data},
        {QStringLiteral("NSDate"), Kind::Date},             {QStringLiteral("NSNull"), Kind::Null},
        {QStringLiteral("NSUUID"), Kind::UUID},             {QStringLiteral("NSColor"), Kind::Color},
        {QStringLiteral("NSValue"), Kind::Value},
    };
    const auto builtin = builtins.constFind(cls.name);
    if (builtin != builtins.constEnd()) {
        cls.kind = *builtin;
        return &m_classes.emplace(classUid, cls).first->second;
    }

    ZWClassRegistry& registry = ZWClassRegistry::shared();
    // A class set with setClassForClassName wins over the registry; the delegate is asked only
    // when neither knows the name, and it gets the whole "$classes" chain.
    const ZWClassInfo* info = m_classForName.value(cls.name, nullptr);
    if (!info)
        info = registry.classNamed(cls.name);
    if (!info && m_delegate) {
        QStringList chain;
        const Node classes = m_tree.item(entry, "$classes");
        if (m_tree.type(classes) == Type::Array)
            for (Node item = m_tree.firstChild(classes); item != kNone; item = m_tree.nextSibling(item))
                chain.append(scalarValue(item).toString());
        info = m_delegate->unarchiverCannotDecodeObjectOfClassName(*this, cls.name, chain);
        // A replacement is created like any other class: only when it is registered.
        if (info && registry.classNamed(info->name()) != info)
            info = nullptr;
    }
    // An unknown class fails the whole unarchiver, not just this reference, and the error carries
    // the class name under "className".
    if (!info) {
        failWithError(ZWError(kZWFoundationErrorDomain, UnknownClassError,
                              QStringLiteral("cannot decode an object of the unknown class '%1' (object %2)")
                                  .arg(cls.name)
                                  .arg(uid),
                              {{QStringLiteral("className"), cls.name}}));
        return nullptr;
    }
    cls.kind = Kind::Model;
    cls.info = info;
    return &m_classes.emplace(classUid, cls).first->second;
}

// --- objects and values

ZWObjectPtr ZWKeyedUnarchiver::objectForUid(quint64 uid, const QString& key, const ZWClassInfo* kind)
{
    // UID 0 and any call after a failure answer nullptr without touching the entry.
    if (uid == 0 || hasFailed())
        return nullptr;
    const Node node = objectNode(uid);
    if (node == kNone)
        return nullptr;
    const QString expected = kind ? kind->name() : QStringLiteral("object");
    Entry& e = m_entries[uid];
    // Reading with an object is a cycle: the reference gets the same, partly read object. Reading
    // or Done without an object means the entry holds a plain value, so it is the wrong kind for
    // an object.
    switch (e.state) {
    case State::Reading:
    case State::Done:
        if (!e.object) {
            ZWCoderLogWrongKind(key, expected, typeNameOf(e.value));
            return nullptr;
        }
        if (kind && !e.object->isKindOfClass(*kind)) {
            ZWCoderLogWrongKind(key, expected, e.object->className());
            return nullptr;
        }
        return e.object; // a reference back to an object still being read is that same object
    case State::Dropped:
        return nullptr;
    case State::Unread:
        break;
    }

    // A reference to a plain entry such as a string is the wrong kind here; it is logged and
    // answers nullptr without failing the unarchiver.
    if (m_tree.type(node) != Type::Dictionary) {
        ZWCoderLogWrongKind(key, expected, typeNameOf(scalarValue(node)));
        return nullptr;
    }
    const ClassEntry* cls = classOf(uid, node);
    if (!cls)
        return nullptr;
    // A built-in value, or a model class outside the requested kind, is logged and skipped; the
    // entry stays Unread, so a later decodeValue can still read it.
    if (cls->kind != Kind::Model || (kind && !cls->info->isSubclassOf(*kind))) {
        ZWCoderLogWrongKind(key, expected, cls->name);
        return nullptr;
    }
    // Deferred objects do not enter a nesting level here; they are counted only when
    // readDeferredObjects runs them.
    const bool deferred = m_depth >= kDeferredDepth;
    if (!deferred && !enterNesting())
        return nullptr;
    ZWError createError;
    ZWObjectPtr object = ZWClassRegistry::shared().createInstance(cls->info->name(), kind, &createError);
    // The level taken by enterNesting is given back before failing, so m_depth stays balanced on
    // every return.
    if (!object) {
        if (!deferred)
            --m_depth;
        corrupt(QStringLiteral("object %1 cannot be decoded: %2").arg(uid).arg(createError.description));
        return nullptr;
    }
    e.state = State::Reading;
    e.object = object;
    // The object is created and marked Reading now, so references to it met before its turn get
    // this same object; the saved scope is restored when it is read.
    if (deferred) {
        m_deferred.push_back({uid, key, cls->name, deferralScope()});
        m_peakDeferred = std::max(m_peakDeferred, qsizetype(m_deferred.size() - m_nextDeferred));
        return object;
    }
    // While initWithCoder runs, its decode calls see this object's dictionary; the pop follows
    // even when reading fails.
    m_containers.push_back(node);
    const bool ok = object->initWithCoder(*this);
    m_containers.pop_back();
    --m_depth;
    // On failure the entry is Dropped, so every later reference to this UID answers nullptr
    // instead of a half-read object.
    if (hasFailed()) {
        e.state = State::Dropped;
        e.object.reset();
        return nullptr;
    }
    if (!ok) {
        ZWLog(QStringLiteral("** warning: the archived %@ for key '%@' could not be read; dropped"), cls->name, key);
        e.state = State::Dropped;
        e.object.reset();
        return nullptr;
    }
    e.state = State::Done;
    // Only the outermost value, back at depth 0, drains the work list, so deferred objects are
    // read after the value that met them is complete.
    if (m_depth == 0)
        readDeferredObjects();
    return hasFailed() ? nullptr : object;
}

// Reads the objects deferred below the current top-level value, each from depth 0; objects they
// defer in turn join the end of the list.
void ZWKeyedUnarchiver::readDeferredObjects()
{
    // A pass already running picks up objects deferred during it, since they are appended to the
    // list it walks.
    if (m_readingDeferred)
        return;
    m_readingDeferred = true;
    for (m_nextDeferred = 0; m_nextDeferred < m_deferred.size() && !hasFailed();) {
        // The item is taken by value, since the object's reading may append new items to
        // m_deferred while it runs.
        const Deferred item = m_deferred[m_nextDeferred++];
        const ZWObjectPtr object = m_entries[item.uid].object;
        const QStringList outerScope = deferralScope();
        restoreDeferralScope(item.scope);
        m_containers.push_back(m_objects[item.uid]);
        // Depth restarts at 1, so a chain deferred at level kDeferredDepth gets almost that many
        // levels again before the next deferral, and values it reads return to 1, never to 0, so
        // they start no nested pass.
        m_depth = 1;
        const bool ok = object->initWithCoder(*this);
        m_depth = 0;
        m_containers.pop_back();
        restoreDeferralScope(outerScope);
        Entry& e = m_entries[item.uid];
        // A failed or refused deferred object is Dropped; holders that already got its pointer
        // keep it, but later references read as none.
        if (hasFailed() || !ok) {
            if (!hasFailed())
                ZWLog(QStringLiteral("** warning: the archived %@ for key '%@' could not be read; dropped"),
                      item.className, item.key);
            e.state = State::Dropped;
            e.object.reset();
            continue;
        }
        e.state = State::Done;
    }
    // The list is cleared whether the pass ended or a failure stopped it, so no stale item
    // outlives this top-level value.
    m_deferred.clear();
    m_nextDeferred = 0;
    m_readingDeferred = false;
}

// Reads any entry as a QVariant: plain property-list values directly, built-in classes through
// valueOfEntry, and model classes through objectForUid, which wraps the object.
QVariant ZWKeyedUnarchiver::valueForUid(quint64 uid, const QString& key)
{
    if (uid == 0 || hasFailed())
        return {};
    const Node node = objectNode(uid);
    if (node == kNone)
        return {};
    Entry& e = m_entries[uid];
    switch (e.state) {
    case State::Done:
        return e.object ? QVariant::fromValue(e.object) : e.value;
    // Reading with no object means a value entry refers to itself, for example a list whose
    // "NS.objects" holds its own UID; that cannot be built and fails the unarchiver.
    case State::Reading:
        if (e.object)
            return QVariant::fromValue(e.object);
        corrupt(QStringLiteral("the archive's entry %1 contains itself").arg(uid));
        return {};
    case State::Dropped:
        return {};
    case State::Unread:
        break;
    }

    // A plain entry (string, number, data) is cached as Done; an entry the tree cannot turn into a
    // value fails the unarchiver.
    if (m_tree.type(node) != Type::Dictionary) {
        QVariant v = scalarValue(node);
        if (!v.isValid()) {
            corrupt(QStringLiteral("the archive's entry %1 is not a value").arg(uid));
            return {};
        }
        e.value = v;
        e.state = State::Done;
        return v;
    }
    const ClassEntry* cls = classOf(uid, node);
    if (!cls)
        return {};
    // Model objects keep their own state handling in objectForUid, which also applies the deferral
    // depth.
    if (cls->kind == Kind::Model) {
        ZWObjectPtr object = objectForUid(uid, key, nullptr);
        return object ? QVariant::fromValue(object) : QVariant();
    }
    // Every value counts as a level: value objects refer to other entries through their fields too.
    if (!enterNesting())
        return {};
    e.state = State::Reading;
    QVariant v = valueOfEntry(uid, node, *cls, key);
    --m_depth;
    if (hasFailed()) {
        e.state = State::Dropped;
        return {};
    }
    e.value = v;
    e.state = State::Done;
    if (m_depth == 0)
        readDeferredObjects();
    return hasFailed() ? QVariant() : v;
}

// An absent "NS.objects" gives an empty list, but a present one must be an array of references;
// entries read before a failure stay in the list, though callers see the failure.
QVariant ZWKeyedUnarchiver::listFrom(Node array, const QString& key)
{
    QVariantList list;
    if (array == kNone)
        return list;
    if (m_tree.type(array) != Type::Array) {
        corrupt(QStringLiteral("a list of the archive has no array of entries"));
        return {};
    }
    std::vector<quint64> uids;
    if (!referencesIn(array, uids)) {
        corrupt(QStringLiteral("a list of the archive holds something other than a reference"));
        return {};
    }
    list.reserve(qsizetype(uids.size()));
    for (quint64 uid : uids) {
        if (hasFailed())
            break;
        list.append(valueForUid(uid, key));
    }
    return list;
}

// Stops at the first item that is not a reference and answers false; uids may then hold only the
// items before it.
bool ZWKeyedUnarchiver::referencesIn(Node array, std::vector<quint64>& uids) const
{
    uids.reserve(size_t(m_tree.count(array)));
    for (Node item = m_tree.firstChild(array); item != kNone; item = m_tree.nextSibling(item)) {
        quint64 uid = 0;
        if (!uidOf(item, &uid))
            return false;
        uids.push_back(uid);
    }
    return true;
}

// Both arrays absent is an empty dictionary; only one present, or their counts differing, is
// corruption.
QVariant ZWKeyedUnarchiver::dictionaryFrom(Node dict, const QString& key)
{
    const Node keys = m_tree.item(dict, "NS.keys");
    const Node values = m_tree.item(dict, "NS.objects");
    if (keys == kNone && values == kNone)
        return QVariantMap();
    if (m_tree.type(keys) != Type::Array || m_tree.type(values) != Type::Array ||
        m_tree.count(keys) != m_tree.count(values)) {
        corrupt(QStringLiteral("a dictionary of the archive has mismatched keys and values"));
        return {};
    }
    std::vector<quint64> keyUids, valueUids;
    if (!referencesIn(keys, keyUids) || !referencesIn(values, valueUids)) {
        corrupt(QStringLiteral("a dictionary of the archive holds something other than a reference"));
        return {};
    }
    const size_t n = keyUids.size();
    std::vector<std::pair<QVariant, QVariant>> entries;
    entries.reserve(n);
    // An empty dictionary starts with allIntegers false and so comes back as an empty QVariantMap.
    bool allIntegers = n > 0;
    for (size_t i = 0; i < n && !hasFailed(); ++i) {
        QVariant keyValue = valueForUid(keyUids[i], key);
        QVariant value = valueForUid(valueUids[i], key);
        allIntegers = allIntegers && keyValue.typeId() == QMetaType::LongLong;
        entries.emplace_back(std::move(keyValue), std::move(value));
    }
    if (hasFailed())
        return {};
    // When every key is an integer, for example keys 1 and 2, the result is a ZWIntKeyedMap; one
    // string key among them, as in 1 and "a", makes it a QVariantMap.
    if (allIntegers) {
        ZWIntKeyedMap map;
        for (auto& [k, v] : entries)
            map.insert(k.toLongLong(), v);
        return QVariant::fromValue(map);
    }
    // String keys go in as they are, numeric and boolean keys as the text ZWDescriptionOfVariant
    // gives, and other keys are dropped with a warning; with equal keys the later entry replaces
    // the earlier one.
    QVariantMap map;
    for (auto& [k, v] : entries) {
        const int type = k.typeId();
        if (type == QMetaType::QString)
            map.insert(k.toString(), v);
        else if (type == QMetaType::LongLong || type == QMetaType::Double || type == QMetaType::Bool)
            map.insert(ZWDescriptionOfVariant(k), v);
        else
            ZWLog(QStringLiteral("** warning: a dictionary for key '%@' has a key of type %@; entry dropped"), key,
                  typeNameOf(k));
    }
    return map;
}

// Builds the value for a built-in class from the fields of its entry; a missing field reads as an
// invalid QVariant, which each case turns into its own default or error.
QVariant ZWKeyedUnarchiver::valueOfEntry(quint64 uid, Node dict, const ClassEntry& cls, const QString& key)
{
    // A field of a value object: inline, or a reference to a plain entry.
    auto field = [&](const char* name) -> QVariant {
        const Node item = m_tree.item(dict, name);
        if (item == kNone)
            return {};
        quint64 ref = 0;
        if (uidOf(item, &ref))
            return valueForUid(ref, key);
        return scalarValue(item);
    };
    switch (cls.kind) {
    case Kind::Array:
    case Kind::Set:
        return listFrom(m_tree.item(dict, "NS.objects"), key);
    case Kind::Dictionary:
        return dictionaryFrom(dict, key);
    // "NS.bytes" read as UTF-8 takes precedence over "NS.string"; with neither, the result is an
    // empty string, not an invalid value.
    case Kind::String: {
        const QVariant bytes = field("NS.bytes");
        if (bytes.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(bytes.toByteArray());
        const QVariant text = field("NS.string");
        return text.typeId() == QMetaType::QString ? text : QVariant(QString());
    }
    // A missing or mistyped "NS.data" gives an empty but non-null QByteArray.
    case Kind::Data: {
        const QVariant data = field("NS.data");
        return data.typeId() == QMetaType::QByteArray ? data : QVariant(QByteArray(""));
    }
    case Kind::Date: {
        const QVariant time = field("NS.time");
        bool ok = false;
        const double seconds = time.toDouble(&ok);
        // Beyond a few million years QDateTime has no answer; such a date is damage, not data.
        if (!ok || !std::isfinite(seconds) || std::fabs(seconds) > 1e14) {
            corrupt(QStringLiteral("the archive's date %1 is not a time").arg(uid));
            return {};
        }
        // Seconds count from the archive's reference date, so NS.time 1.5 is 1500 ms after it; the
        // 1e14 bound also keeps seconds * 1000 near 1e17, well inside qint64.
        const qint64 ms = qint64(std::llround(seconds * 1000.0)) + ZWPropertyList::kReferenceDateOffsetSeconds * 1000;
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    case Kind::Null:
        return ZWNullValue();
    // The 16 bytes are in RFC 4122 order; any other length fails the unarchiver.
    case Kind::UUID: {
        const QByteArray bytes = field("NS.uuidbytes").toByteArray();
        if (bytes.size() != 16) {
            corrupt(QStringLiteral("the archive's UUID %1 does not hold 16 bytes").arg(uid));
            return {};
        }
        return QUuid::fromRfc4122(bytes);
    }
    // Colour spaces 3 and 4 are grey and read "NSWhite"; 1 and 2 are RGB and read "NSRGB", falling
    // back to "NSComponents" when that is empty.
    case Kind::Color: {
        const qint64 space = field("NSColorSpace").toLongLong();
        const bool grey = space == 3 || space == 4;
        QByteArray text = field(grey ? "NSWhite" : "NSRGB").toByteArray();
        if (text.isEmpty() && !grey)
            text = field("NSComponents").toByteArray();
        QList<double> c;
        // Components are space-separated text, possibly NUL-terminated; NULs become spaces and
        // unparsable parts are skipped, so "0.5 0.25 1\0" gives 0.5, 0.25 and 1.
        for (const QByteArray& part : text.replace('\0', ' ').simplified().split(' ')) {
            bool ok = false;
            const double v = part.toDouble(&ok);
            if (ok)
                c.append(v);
        }
        // Too few components or a space outside 1 to 4 is not corruption: the colour is replaced
        // by a default ZWColor with a warning.
        if ((grey && c.size() < 1) || (!grey && c.size() < 3) || space < 1 || space > 4) {
            ZWLog(QStringLiteral("** warning: the colour for key '%@' cannot be read; none used"), key);
            return QVariant::fromValue(ZWColor());
        }
        if (grey)
            return QVariant::fromValue(ZWColor::colorWithWhite(
                c[0], c.size() > 1 ? c[1] : 1.0,
                space == 3 ? ZWColor::Space::CalibratedWhite : ZWColor::Space::DeviceWhite));
        // Space 2 is device RGB and 1 calibrated RGB, unless the "ZW.sRGB" flag is set; a missing
        // fourth component means an alpha of 1.0.
        ZWColor::Space rgbSpace = space == 2 ? ZWColor::Space::DeviceRGB : ZWColor::Space::CalibratedRGB;
        if (field("ZW.sRGB").toBool())
            rgbSpace = ZWColor::Space::SRGB;
        return QVariant::fromValue(ZWColor::colorWithRGBA(c[0], c[1], c[2], c.size() > 3 ? c[3] : 1.0, rgbSpace));
    }
    // "NS.special" picks the field: 1 a point, 2 a size, 3 a rect, each parsed from its string;
    // other kinds are logged and answer none.
    case Kind::Value:
        switch (field("NS.special").toLongLong()) {
        case 1:
            return ZWPointFromString(field("NS.pointval").toString());
        case 2:
            return ZWSizeFromString(field("NS.sizeval").toString());
        case 3:
            return ZWRectFromString(field("NS.rectval").toString());
        default:
            ZWLog(QStringLiteral("** warning: a value for key '%@' is of a kind this program does not read"), key);
            return {};
        }
    case Kind::Model:
        break;
    }
    return {};
}

// --- ZWCoder reading

bool ZWKeyedUnarchiver::containsValueForKey(const QString& key) const
{
    return itemForKey(key) != kNone;
}

ZWObjectPtr ZWKeyedUnarchiver::decodeObject(const QString& key)
{
    const Node node = itemForKey(key);
    if (node == kNone)
        return nullptr;
    quint64 uid = 0;
    if (!uidOf(node, &uid)) {
        ZWCoderLogWrongKind(key, QStringLiteral("object"), typeNameOf(scalarValue(node)));
        return nullptr;
    }
    return objectForUid(uid, key, nullptr);
}

ZWObjectPtr ZWKeyedUnarchiver::decodeObjectOfKind(const QString& key, const ZWClassInfo& kind)
{
    const Node node = itemForKey(key);
    if (node == kNone)
        return nullptr;
    quint64 uid = 0;
    if (!uidOf(node, &uid)) {
        ZWCoderLogWrongKind(key, kind.name(), typeNameOf(scalarValue(node)));
        return nullptr;
    }
    return objectForUid(uid, key, &kind);
}

// Only numeric and boolean entries convert; a string or any other type answers false, as does a
// missing key or a reference to "$null".
bool ZWKeyedUnarchiver::decodeBool(const QString& key)
{
    const Node node = scalarForKey(key);
    switch (m_tree.type(node)) {
    case Type::Boolean:
    case Type::Integer:
    case Type::Real:
        return scalarValue(node).toBool();
    default:
        return false;
    }
}

// Reals are saturated to the qint64 range; missing or non-numeric values answer 0.
qint64 ZWKeyedUnarchiver::decodeInt64(const QString& key)
{
    const Node node = scalarForKey(key);
    switch (m_tree.type(node)) {
    case Type::Integer:
        return m_tree.integer(node);
    case Type::Real:
        return ZWSaturatedInt64(m_tree.real(node));
    case Type::Boolean:
        return m_tree.boolean(node) ? 1 : 0;
    default:
        return 0;
    }
}

qint32 ZWKeyedUnarchiver::decodeInt32(const QString& key)
{
    const qint64 v = decodeInt64(key);
    if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min()) {
        ZWLog(QStringLiteral("** warning: the value %lld for key '%@' does not fit 32 bits; clamped"), v, key);
        // Out-of-range values clamp to the nearer end, so 3000000000 becomes 2147483647 with a
        // warning.
        return v > 0 ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint32>::min();
    }
    return qint32(v);
}

double ZWKeyedUnarchiver::decodeDouble(const QString& key)
{
    const Node node = scalarForKey(key);
    switch (m_tree.type(node)) {
    case Type::Real:
        return m_tree.real(node);
    case Type::Integer:
        return double(m_tree.integer(node));
    case Type::Boolean:
        return m_tree.boolean(node) ? 1 : 0;
    default:
        return 0;
    }
}

float ZWKeyedUnarchiver::decodeFloat(const QString& key)
{
    return float(decodeDouble(key));
}

// The string, data and date readers go through decodeValue and answer an empty value when the
// entry is of another type.
QString ZWKeyedUnarchiver::decodeString(const QString& key)
{
    const QVariant v = decodeValue(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

QByteArray ZWKeyedUnarchiver::decodeData(const QString& key)
{
    const QVariant v = decodeValue(key);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

QDateTime ZWKeyedUnarchiver::decodeDate(const QString& key)
{
    const QVariant v = decodeValue(key);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
}

// An entry that is not already a point is read as text and parsed, so a point written as a string
// still reads back.
QPointF ZWKeyedUnarchiver::decodePoint(const QString& key)
{
    const QVariant v = decodeValue(key);
    return v.typeId() == QMetaType::QPointF ? v.toPointF() : ZWPointFromString(v.toString());
}

QSizeF ZWKeyedUnarchiver::decodeSize(const QString& key)
{
    const QVariant v = decodeValue(key);
    return v.typeId() == QMetaType::QSizeF ? v.toSizeF() : ZWSizeFromString(v.toString());
}

QRectF ZWKeyedUnarchiver::decodeRect(const QString& key)
{
    const QVariant v = decodeValue(key);
    return v.typeId() == QMetaType::QRectF ? v.toRectF() : ZWRectFromString(v.toString());
}

// An inline value is answered as it stands; a reference goes through valueForUid, so the result
// can also be a list, a dictionary or a wrapped object.
QVariant ZWKeyedUnarchiver::decodeValue(const QString& key)
{
    const Node node = itemForKey(key);
    if (node == kNone)
        return {};
    quint64 uid = 0;
    if (uidOf(node, &uid))
        return valueForUid(uid, key);
    return scalarValue(node);
}

// --- an unarchiver does not write

void ZWKeyedUnarchiver::encodeObject(const ZWObjectPtr&, const QString&) {}
// Each write call does nothing, so encodeWithCoder run against an unarchiver leaves the archive
// and its state unchanged.
void ZWKeyedUnarchiver::encodeConditionalObject(const ZWObjectPtr&, const QString&) {}
void ZWKeyedUnarchiver::encodeBool(bool, const QString&) {}
void ZWKeyedUnarchiver::encodeInt32(qint32, const QString&) {}
void ZWKeyedUnarchiver::encodeInt64(qint64, const QString&) {}
void ZWKeyedUnarchiver::encodeDouble(double, const QString&) {}
void ZWKeyedUnarchiver::encodeFloat(float, const QString&) {}
void ZWKeyedUnarchiver::encodeString(const QString&, const QString&) {}
void ZWKeyedUnarchiver::encodeData(const QByteArray&, const QString&) {}
void ZWKeyedUnarchiver::encodeDate(const QDateTime&, const QString&) {}
void ZWKeyedUnarchiver::encodePoint(const QPointF&, const QString&) {}
void ZWKeyedUnarchiver::encodeSize(const QSizeF&, const QString&) {}
void ZWKeyedUnarchiver::encodeRect(const QRectF&, const QString&) {}
void ZWKeyedUnarchiver::encodeValue(const QVariant&, const QString&) {}
