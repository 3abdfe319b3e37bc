/*
 * Writes a ZWObject graph as a keyed-archive property list. It builds a "$objects" table, in which
 * each object, value and class chain gets an index (its UID), and a "$top" dictionary of
 * references, with UID 0 meaning "$null". Objects write their fields through encodeWithCoder; each
 * encode call lands in the dictionary on top of m_containers. Objects met at kDeferredDepth or
 * deeper are queued and written once nesting returns to zero. Conditional references are patched
 * if their object is written later. finishEncoding builds the archive once and hands every node to
 * it.
 */
#include "ZWKeyedArchiver.h"

#include "ZWColor.h"
#include "ZWPropertyListXML.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

#include <QUuid>
#include <algorithm>

namespace {

// The archive's XML written entry by entry, each entry freed once written: libplist would first
// gather "$objects" into one array, whose index it grows by copying (quadratic in the entries).
// The bytes are those libplist writes for the same tree.
QByteArray archiveXML(std::vector<plist_t>& objects, plist_t top)
{
    QByteArray out = ZWPropertyListXMLProlog();
    out.append("<dict>\n\t<key>$archiver</key>\n\t<string>NSKeyedArchiver</string>\n\t<key>$objects</key>\n");
    if (objects.empty()) {
        out.append("\t<array/>\n");
    } else {
        out.append("\t<array>\n");
        for (plist_t& node : objects) {
            if (node) {
                // Each entry is written two tabs deep inside the array. It is freed right away, so
                // only the text is held, not the tree as well.
                ZWAppendPropertyListXML(out, node, 2);
                plist_free(node);
                node = nullptr;
            } else {
                // A slot that was reserved but never filled is written as "$null", the same as the
                // table's entry 0.
                out.append("\t\t<string>$null</string>\n");
            }
        }
        out.append("\t</array>\n");
    }
    // Every node was freed above, so the caller must not free them again. finishEncoding also
    // drops m_top for this reason.
    objects.clear();
    out.append("\t<key>$top</key>\n");
    ZWAppendPropertyListXML(out, top, 1);
    plist_free(top);
    out.append("\t<key>$version</key>\n\t<integer>").append(QByteArray::number(ZWKeyedArchiver::kArchiveVersion));
    out.append("</integer>\n</dict>\n").append(ZWPropertyListXMLEpilog());
    return out;
}

QByteArray componentsText(std::initializer_list<double> values)
{
    QStringList parts;
    for (double v : values)
        parts.append(ZWDescriptionOfDouble(v));
    // The parts are joined with single spaces. For the values 1 and 0.5, the result is the two
    // descriptions with one space between them.
    return parts.join(QLatin1Char(' ')).toLatin1();
}

int colorSpaceCode(ZWColor::Space space)
{
    switch (space) {
    case ZWColor::Space::SRGB:
    case ZWColor::Space::CalibratedRGB:
        // sRGB shares code 1 with calibrated RGB. The ZW.sRGB flag written beside the code tells
        // the two apart.
        return 1;
    case ZWColor::Space::DeviceRGB:
        return 2;
    case ZWColor::Space::CalibratedWhite:
        return 3;
    case ZWColor::Space::DeviceWhite:
        return 4;
    }
    // This is reached only for a value outside the listed spaces, which is written as code 1.
    return 1;
}

} // namespace

ZWArchiveKey::ZWArchiveKey(const QString& key)
{
    // A key that starts with '$' gets a second '$', so "$class" is stored as "$$class". This keeps
    // caller keys apart from the archive's own "$" keys.
    if (key.startsWith(QLatin1Char('$')))
        m_utf8.append('$');
    // The unsigned subtraction maps U+0000 to a huge value. Only U+0001–U+007F count as ASCII and
    // are copied byte by byte; every other key, U+0000 included, goes through toUtf8.
    const bool ascii = std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() - 1u < 0x7fu; });
    if (ascii) {
        for (const QChar c : key)
            m_utf8.append(char(c.unicode()));
    } else {
        const QByteArray utf8 = key.toUtf8();
        m_utf8.append(utf8.constData(), utf8.size());
    }
    // The closing NUL lets data() be passed to libplist as a C string.
    m_utf8.append('\0');
}

ZWKeyedArchiver::ZWKeyedArchiver()
{
    m_top = plist_new_dict();
    // The top-level dictionary is the first container, so encode calls made directly on the
    // archiver write into "$top".
    m_containers.push_back(m_top);
    // UID 0 is this "$null" entry. A null or unwritable reference written as 0 therefore reads
    // back as nil.
    m_objects.push_back(plist_new_string("$null"));
}

ZWKeyedArchiver::~ZWKeyedArchiver()
{
    if (m_top)
        plist_free(m_top);
    for (plist_t node : m_objects)
        if (node)
            plist_free(node);
}

QByteArray ZWKeyedArchiver::archivedDataWithRootObject(const ZWObjectPtr& root, ZWError* error,
                                                       ZWPropertyListFormat format)
{
    ZWKeyedArchiver archiver;
    archiver.setOutputFormat(format);
    archiver.encodeObject(root, QStringLiteral("root"));
    // On failure, the error is copied out and empty data is answered. No partial archive is
    // returned.
    if (!archiver.finishEncoding()) {
        ZWError::set(error, archiver.error());
        return {};
    }
    return archiver.encodedData();
}

void ZWKeyedArchiver::setClassNameForClass(const QString& name, const ZWClassInfo& info)
{
    if (name.isEmpty())
        m_classNames.remove(&info);
    else
        m_classNames.insert(&info, name);
    // Cached UIDs were computed from the names of whole superclass chains. A change for any class
    // can alter other classes' chains, so the whole cache is dropped.
    m_classUidCache.clear();
}

QString ZWKeyedArchiver::classNameForClass(const ZWClassInfo& info) const
{
    return m_classNames.value(&info);
}

void ZWKeyedArchiver::refuse(const QString& text)
{
    failWithError(ZWError(kZWFoundationErrorDomain, ZWPropertyList::WriteInvalidError, text));
}

bool ZWKeyedArchiver::enterNesting()
{
    // Once the limit is reached, the archiver fails. Every later write is then skipped through
    // hasFailed.
    if (m_depth >= kMaxNestingDepth) {
        refuse(QStringLiteral("the objects and lists nest more than %1 levels deep; the archive could not be read back")
                   .arg(kMaxNestingDepth));
        return false;
    }
    ++m_depth;
    return true;
}

void ZWKeyedArchiver::leaveNesting()
{
    // Deferred objects are written only when the outermost value is complete. That keeps their
    // bodies out of the middle of another object's encoding.
    if (--m_depth == 0)
        writeDeferredObjects();
}

// Writes the objects deferred below the current top-level value, each from depth 0; objects they
// defer in turn join the end of the list.
void ZWKeyedArchiver::writeDeferredObjects()
{
    // A nested drain would run the same queue twice. The outer loop already picks up anything
    // appended while it runs.
    if (m_nextDeferred > 0)
        return; // already draining
    while (m_nextDeferred < m_deferred.size() && !hasFailed()) {
        // The item is moved out before its body is written, because writing it can append to
        // m_deferred and reallocate it.
        Deferred item = std::move(m_deferred[m_nextDeferred]);
        ++m_nextDeferred;
        const QStringList outerScope = deferralScope();
        restoreDeferralScope(item.scope);
        // Each deferred body restarts at depth 1, as if it were a top-level object. A long chain
        // of references is then written through this queue instead of through ever deeper
        // recursion.
        m_depth = 1;
        encodeObjectBody(*item.object, m_objects[item.uid]);
        m_depth = 0;
        restoreDeferralScope(outerScope);
    }
    m_deferred.clear();
    m_nextDeferred = 0;
}

bool ZWKeyedArchiver::finishEncoding()
{
    // A second call writes nothing again. It only reports whether the first call succeeded.
    if (m_finished)
        return !hasFailed();
    m_finished = true;
    if (hasFailed())
        return false;

    if (m_format == ZWPropertyListFormat::XML) {
        m_data = archiveXML(m_objects, m_top);
        m_top = nullptr;
    } else {
        plist_t root = plist_new_dict();
        plist_dict_set_item(root, "$archiver", plist_new_string("NSKeyedArchiver"));
        plist_t objects = plist_new_array();
        for (plist_t& node : m_objects) {
            // Ownership of each node moves into the root array, and the slot is cleared so the
            // destructor does not free the node twice.
            plist_array_append_item(objects, node ? node : plist_new_string("$null"));
            node = nullptr;
        }
        m_objects.clear();
        plist_dict_set_item(root, "$objects", objects);
        plist_dict_set_item(root, "$top", m_top);
        m_top = nullptr;
        plist_dict_set_item(root, "$version", plist_new_uint(kArchiveVersion));
        m_data = ZWPropertyList::serialize(root, m_format);
        // Freeing the root also frees every object and m_top, which now belong to it.
        plist_free(root);
    }
    // The archive is complete, so held objects are released. Pending conditional references are
    // dropped, because their nodes were freed with the tree.
    m_keepAlive.clear();
    m_pendingConditionals.clear();
    m_containers.clear();
    return true;
}

void ZWKeyedArchiver::setItem(const QString& key, plist_t node)
{
    const ZWArchiveKey k(key);
    plist_t container = m_containers.back();
    // The old-value lookup is done only while some conditional reference is still waiting to be
    // patched.
    if (!m_pendingConditionals.isEmpty()) {
        // A key written twice replaces (and frees) its first value; a conditional reference among
        // them must not be patched later.
        if (plist_t old = plist_dict_get_item(container, k.data())) {
            for (auto& refs : m_pendingConditionals)
                refs.erase(std::remove(refs.begin(), refs.end(), old), refs.end());
        }
    }
    plist_dict_set_item(container, k.data(), node);
}

quint64 ZWKeyedArchiver::reserveUid()
{
    m_objects.push_back(nullptr);
    // A UID is an index in m_objects. Slot 0 is "$null", so reserved UIDs start at 1, and a slot
    // stays null until it is filled.
    return m_objects.size() - 1;
}

// --- objects

quint64 ZWKeyedArchiver::uidForObject(const ZWObjectPtr& object)
{
    if (!object)
        return 0;
    // The UID is recorded before the body is encoded. A repeated or cyclic reference gets the same
    // UID instead of being written again.
    const auto found = m_objectUids.constFind(object.get());
    if (found != m_objectUids.constEnd())
        return *found;
    // An object at or past the deferral depth does not count toward nesting. It is only queued
    // here.
    const bool deferred = m_depth >= kDeferredDepth;
    if (!deferred && !enterNesting())
        return 0;

    const quint64 uid = reserveUid();
    m_objectUids.insert(object.get(), uid);
    // The object is held until finishEncoding, so the address used as its key cannot be reused by
    // another object during archiving.
    m_keepAlive.push_back(object);
    // References written conditionally before now point here.
    const auto pending = m_pendingConditionals.find(object.get());
    if (pending != m_pendingConditionals.end()) {
        for (plist_t ref : *pending)
            plist_set_uid_val(ref, uid);
        m_pendingConditionals.erase(pending);
    }

    plist_t dict = plist_new_dict();
    m_objects[uid] = dict;
    // "$class" is set before any field, so it comes first in the entry. A deferred entry already
    // has its class while its body waits.
    plist_dict_set_item(dict, "$class", plist_new_uid(uidForClassOf(*object)));
    if (deferred) {
        m_deferred.push_back({object, uid, deferralScope()});
        m_peakDeferred = std::max(m_peakDeferred, qsizetype(m_deferred.size() - m_nextDeferred));
        return uid;
    }
    encodeObjectBody(*object, dict);
    leaveNesting();
    return uid;
}

void ZWKeyedArchiver::encodeObjectBody(const ZWObject& object, plist_t dict)
{
    m_containers.push_back(dict);
    object.encodeWithCoder(*this);
    m_containers.pop_back();
}

quint64 ZWKeyedArchiver::uidForClassOf(const ZWObject& object)
{
    const ZWClassInfo& info = object.classInfo();
    const QString mapped = m_classNames.value(&info);
    const QString name = mapped.isEmpty() ? object.classNameForCoder() : mapped;
    const auto cached = m_classUidCache.constFind(&info);
    // The cache is keyed by class, but the name comes from each object. The cache entry counts
    // only when this object's name matches the cached one.
    if (cached != m_classUidCache.constEnd() && cached->first == name)
        return cached->second;

    QStringList chain{name};
    for (const ZWClassInfo* c = info.superclass(); c; c = c->superclass()) {
        QString n = m_classNames.value(c);
        if (n.isEmpty())
            n = c->superclass() ? c->name() : QStringLiteral("NSObject"); // the root class
        if (chain.last() != n)
            chain.append(n);
    }
    if (chain.last() != QLatin1String("NSObject"))
        chain.append(QStringLiteral("NSObject"));
    // Example: class A coded as "A" with superclass B, whose superclass is the root, gives ["A",
    // "B", "NSObject"]. If B is mapped to "A", the chain becomes ["A", "NSObject"].
    const quint64 uid = uidForClassChain(chain);
    m_classUidCache.insert(&info, {name, uid});
    return uid;
}

quint64 ZWKeyedArchiver::uidForClassChain(const QStringList& chain)
{
    // The chain's names joined by commas identify it. Classes with the same chain share one entry.
    const QString key = chain.join(QLatin1Char(','));
    const auto found = m_classUids.constFind(key);
    if (found != m_classUids.constEnd())
        return *found;
    const quint64 uid = reserveUid();
    plist_t entry = plist_new_dict();
    plist_t classes = plist_new_array();
    for (const QString& n : chain)
        plist_array_append_item(classes, plist_new_string(n.toUtf8().constData()));
    plist_dict_set_item(entry, "$classes", classes);
    plist_dict_set_item(entry, "$classname", plist_new_string(chain.first().toUtf8().constData()));
    m_objects[uid] = entry;
    m_classUids.insert(key, uid);
    return uid;
}

quint64 ZWKeyedArchiver::uidForBuiltinClass(const char* name)
{
    return uidForClassChain({QString::fromLatin1(name), QStringLiteral("NSObject")});
}

// A value object's dictionary (a list, dictionary, date…), with "$class" first as in every object
// entry; storeObject gives it its UID.
plist_t ZWKeyedArchiver::beginValueObject(const char* className)
{
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "$class", plist_new_uid(uidForBuiltinClass(className)));
    return dict;
}

quint64 ZWKeyedArchiver::storeObject(plist_t node)
{
    // Each stored node gets a fresh slot and is never shared. Only strings and the null marker are
    // reused by the callers.
    const quint64 uid = reserveUid();
    m_objects[uid] = node;
    return uid;
}

// --- values

quint64 ZWKeyedArchiver::uidForString(const QString& text)
{
    const auto found = m_stringUids.constFind(text);
    // Equal texts share one entry, so a repeated string is written once.
    if (found != m_stringUids.constEnd())
        return *found;
    const QByteArray utf8 = text.toUtf8();
    quint64 uid = 0;
    if (utf8.contains('\0') ||
        (m_format == ZWPropertyListFormat::XML && !ZWPropertyList::isXMLSafe(utf8.constData(), size_t(utf8.size())))) {
        // Text that XML cannot carry as it is (control characters from pasted text) is kept as
        // UTF-8 bytes inside a string object, so the archive stays a valid XML document and the text
        // reads back unchanged.
        plist_t dict = beginValueObject("NSString");
        plist_dict_set_item(dict, "NS.bytes", plist_new_data(utf8.constData(), uint64_t(utf8.size())));
        uid = storeObject(dict);
    } else {
        uid = storeObject(plist_new_string(utf8.constData()));
    }
    m_stringUids.insert(text, uid);
    return uid;
}

quint64 ZWKeyedArchiver::uidForList(const QVariantList& list)
{
    if (!enterNesting())
        return 0;
    std::vector<quint64> uids;
    uids.reserve(size_t(list.size()));
    for (const QVariant& v : list) {
        // Elements are stored before the list itself, so the list's UID is higher than every
        // element's. An invalid element becomes UID 0, "$null".
        uids.push_back(uidForValue(v));
        if (hasFailed())
            return 0;
    }
    // If this list was the outermost value, leaving the nesting writes the deferred objects before
    // the list's own entry is stored.
    leaveNesting();
    plist_t dict = beginValueObject("NSArray");
    plist_t objects = plist_new_array();
    for (quint64 uid : uids)
        plist_array_append_item(objects, plist_new_uid(uid));
    plist_dict_set_item(dict, "NS.objects", objects);
    return storeObject(dict);
}

quint64 ZWKeyedArchiver::uidForDictionary(const std::vector<std::pair<QVariant, QVariant>>& entries)
{
    if (!enterNesting())
        return 0;
    std::vector<quint64> keys, values;
    keys.reserve(entries.size());
    values.reserve(entries.size());
    // Keys and values go through the same value rules. They are written as two arrays in the order
    // given, so index i of NS.keys pairs with index i of NS.objects.
    for (const auto& [k, v] : entries) {
        keys.push_back(uidForValue(k));
        values.push_back(uidForValue(v));
        if (hasFailed())
            return 0;
    }
    leaveNesting();
    plist_t dict = beginValueObject("NSDictionary");
    plist_t keyArray = plist_new_array();
    plist_t valueArray = plist_new_array();
    for (size_t i = 0; i < keys.size(); ++i) {
        plist_array_append_item(keyArray, plist_new_uid(keys[i]));
        plist_array_append_item(valueArray, plist_new_uid(values[i]));
    }
    plist_dict_set_item(dict, "NS.keys", keyArray);
    plist_dict_set_item(dict, "NS.objects", valueArray);
    return storeObject(dict);
}

quint64 ZWKeyedArchiver::uidForValue(const QVariant& value)
{
    if (!value.isValid() || hasFailed())
        return 0;
    const ZWValueKind kind = ZWVariantKind(value);
    switch (kind) {
    case ZWValueKind::Object:
        return uidForObject(value.value<ZWObjectPtr>());
    case ZWValueKind::Null:
        // One NSNull entry is created on first use and shared by every later null.
        if (!m_nullUid)
            m_nullUid = storeObject(beginValueObject("NSNull"));
        return m_nullUid;
    case ZWValueKind::IntKeyedMap: {
        const ZWIntKeyedMap map = value.value<ZWIntKeyedMap>();
        std::vector<std::pair<QVariant, QVariant>> entries;
        entries.reserve(size_t(map.size()));
        for (auto it = map.begin(); it != map.end(); ++it)
            entries.emplace_back(QVariant(it.key()), it.value());
        return uidForDictionary(entries);
    }
    case ZWValueKind::Color: {
        const ZWColor color = value.value<ZWColor>();
        // An invalid color gets UID 0. encodeValue then writes no key for it, and inside a list or
        // dictionary it becomes "$null".
        if (!color.isValid())
            return 0;
        plist_t dict = beginValueObject("NSColor");
        plist_dict_set_item(dict, "NSColorSpace", plist_new_uint(uint64_t(colorSpaceCode(color.space()))));
        QByteArray text;
        if (color.isGrey())
            text = componentsText({color.whiteComponent(), color.alpha()});
        else
            text = componentsText({color.rgba()[0], color.rgba()[1], color.rgba()[2], color.alpha()});
        // The component text is stored with a trailing NUL as part of the data.
        text.append('\0');
        plist_dict_set_item(dict, color.isGrey() ? "NSWhite" : "NSRGB",
                            plist_new_data(text.constData(), uint64_t(text.size())));
        if (color.space() == ZWColor::Space::SRGB)
            plist_dict_set_item(dict, "ZW.sRGB", plist_new_bool(1));
        return storeObject(dict);
    }
    case ZWValueKind::Bool:
        return storeObject(plist_new_bool(value.toBool()));
    case ZWValueKind::Integer:
        // Each number or bool is stored as its own entry, even when an equal value was stored
        // before.
        return storeObject(plist_new_uint(uint64_t(value.toLongLong())));
    case ZWValueKind::UnsignedInteger:
        return storeObject(plist_new_uint(value.toULongLong()));
    case ZWValueKind::Double:
        return storeObject(plist_new_real(value.toDouble()));
    case ZWValueKind::Text:
        return uidForString(value.toString());
    case ZWValueKind::Data: {
        const QByteArray b = value.toByteArray();
        return storeObject(plist_new_data(b.constData(), uint64_t(b.size())));
    }
    case ZWValueKind::Date: {
        const QDateTime t = value.toDateTime();
        if (!t.isValid())
            return 0;
        // The result is seconds since the property list's reference date. A time 1500 ms after
        // that date gives 1.5.
        const double seconds =
            double(t.toMSecsSinceEpoch() - ZWPropertyList::kReferenceDateOffsetSeconds * 1000) / 1000.0;
        plist_t dict = beginValueObject("NSDate");
        plist_dict_set_item(dict, "NS.time", plist_new_real(seconds));
        return storeObject(dict);
    }
    case ZWValueKind::UUID: {
        // The stored data is the UUID's 16 bytes in RFC 4122 order.
        const QByteArray bytes = value.toUuid().toRfc4122();
        plist_t dict = beginValueObject("NSUUID");
        plist_dict_set_item(dict, "NS.uuidbytes", plist_new_data(bytes.constData(), uint64_t(bytes.size())));
        return storeObject(dict);
    }
    case ZWValueKind::Point:
    case ZWValueKind::Size:
    case ZWValueKind::Rect: {
        int special = 0;
        const char* key = nullptr;
        QString text;
        if (kind == ZWValueKind::Point) {
            special = 1, key = "NS.pointval", text = ZWStringFromPoint(value.toPointF());
        } else if (kind == ZWValueKind::Size) {
            special = 2, key = "NS.sizeval", text = ZWStringFromSize(value.toSizeF());
        } else {
            special = 3, key = "NS.rectval", text = ZWStringFromRect(value.toRectF());
        }
        // The geometry is stored as a separate string entry. NS.special (1 for a point, 2 for a
        // size, 3 for a rect) records which one it is.
        const quint64 textUid = uidForString(text);
        plist_t dict = beginValueObject("NSValue");
        plist_dict_set_item(dict, "NS.special", plist_new_uint(uint64_t(special)));
        plist_dict_set_item(dict, key, plist_new_uid(textUid));
        return storeObject(dict);
    }
    case ZWValueKind::List:
        return uidForList(value.toList());
    case ZWValueKind::Map: {
        // QVariantMap keeps its keys sorted, so a hash is written in the same fixed order
        const QVariantMap map = value.toMap();
        std::vector<std::pair<QVariant, QVariant>> entries;
        entries.reserve(size_t(map.size()));
        for (auto it = map.begin(); it != map.end(); ++it)
            entries.emplace_back(QVariant(it.key()), it.value());
        return uidForDictionary(entries);
    }
    default:
        // The archiver fails, and every later write stops.
        refuse(QStringLiteral("a value of type %1 cannot be archived").arg(QString::fromLatin1(value.typeName())));
        return 0;
    }
}

// --- ZWCoder writing

void ZWKeyedArchiver::encodeObject(const ZWObjectPtr& object, const QString& key)
{
    if (!canWrite())
        return;
    const quint64 uid = uidForObject(object);
    // A null object gets UID 0, so the key still appears and points at "$null".
    if (!hasFailed())
        setItem(key, plist_new_uid(uid));
}

void ZWKeyedArchiver::encodeConditionalObject(const ZWObjectPtr& object, const QString& key)
{
    if (!canWrite())
        return;
    if (!object) {
        setItem(key, plist_new_uid(0));
        return;
    }
    const auto found = m_objectUids.constFind(object.get());
    if (found != m_objectUids.constEnd()) {
        setItem(key, plist_new_uid(*found));
        return;
    }
    // Points at "$null" unless the object is written unconditionally before the archive ends.
    plist_t ref = plist_new_uid(0);
    setItem(key, ref);
    auto& refs = m_pendingConditionals[object.get()];
    // The object is held once, with its first pending reference, so its address stays its own
    // while the references wait.
    if (refs.empty())
        m_keepAlive.push_back(object);
    refs.push_back(ref);
}

void ZWKeyedArchiver::encodeBool(bool value, const QString& key)
{
    if (canWrite())
        setItem(key, plist_new_bool(value));
}

void ZWKeyedArchiver::encodeInt32(qint32 value, const QString& key)
{
    // Going through qint64 sign-extends a negative value before the unsigned cast, the same as
    // encodeInt64 does.
    if (canWrite())
        setItem(key, plist_new_uint(uint64_t(qint64(value))));
}

void ZWKeyedArchiver::encodeInt64(qint64 value, const QString& key)
{
    if (canWrite())
        setItem(key, plist_new_uint(uint64_t(value)));
}

void ZWKeyedArchiver::encodeDouble(double value, const QString& key)
{
    if (canWrite())
        setItem(key, plist_new_real(value));
}

void ZWKeyedArchiver::encodeFloat(float value, const QString& key)
{
    if (canWrite())
        setItem(key, plist_new_real(double(value)));
}

void ZWKeyedArchiver::encodeString(const QString& value, const QString& key)
{
    // A null string writes no key at all, while an empty string is written.
    if (canWrite() && !value.isNull())
        setItem(key, plist_new_uid(uidForString(value)));
}

void ZWKeyedArchiver::encodeData(const QByteArray& value, const QString& key)
{
    if (canWrite() && !value.isNull())
        encodeValue(value, key);
}

void ZWKeyedArchiver::encodeDate(const QDateTime& value, const QString& key)
{
    if (canWrite() && value.isValid())
        encodeValue(value, key);
}

void ZWKeyedArchiver::encodePoint(const QPointF& value, const QString& key)
{
    // Geometry passed here is written as a plain string reference. Inside values it is written as
    // an NSValue instead.
    encodeString(ZWStringFromPoint(value), key);
}

void ZWKeyedArchiver::encodeSize(const QSizeF& value, const QString& key)
{
    encodeString(ZWStringFromSize(value), key);
}

void ZWKeyedArchiver::encodeRect(const QRectF& value, const QString& key)
{
    encodeString(ZWStringFromRect(value), key);
}

void ZWKeyedArchiver::encodeValue(const QVariant& value, const QString& key)
{
    if (!canWrite() || !value.isValid())
        return;
    // Objects go through encodeObject, so a null object still writes its key. Other values that
    // come back as UID 0 write no key.
    if (value.userType() == qMetaTypeId<ZWObjectPtr>()) {
        encodeObject(value.value<ZWObjectPtr>(), key);
        return;
    }
    const quint64 uid = uidForValue(value);
    if (!hasFailed() && uid)
        setItem(key, plist_new_uid(uid));
}

// --- an archiver does not read

bool ZWKeyedArchiver::containsValueForKey(const QString&) const { return false; }
// Each decoding call ignores the key and answers its type's empty value.
ZWObjectPtr ZWKeyedArchiver::decodeObject(const QString&) { return nullptr; }
bool ZWKeyedArchiver::decodeBool(const QString&) { return false; }
qint32 ZWKeyedArchiver::decodeInt32(const QString&) { return 0; }
qint64 ZWKeyedArchiver::decodeInt64(const QString&) { return 0; }
double ZWKeyedArchiver::decodeDouble(const QString&) { return 0; }
float ZWKeyedArchiver::decodeFloat(const QString&) { return 0; }
QString ZWKeyedArchiver::decodeString(const QString&) { return {}; }
QByteArray ZWKeyedArchiver::decodeData(const QString&) { return {}; }
QDateTime ZWKeyedArchiver::decodeDate(const QString&) { return {}; }
QPointF ZWKeyedArchiver::decodePoint(const QString&) { return {}; }
QSizeF ZWKeyedArchiver::decodeSize(const QString&) { return {}; }
QRectF ZWKeyedArchiver::decodeRect(const QString&) { return {}; }
QVariant ZWKeyedArchiver::decodeValue(const QString&) { return {}; }
