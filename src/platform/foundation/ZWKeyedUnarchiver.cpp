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

ZWKeyedUnarchiver::ZWKeyedUnarchiver(const QByteArray& data)
{
    ZWError parseError;
    m_root = ZWPropertyList::parse(data, &m_format, &parseError);
    if (!m_root) {
        corrupt(QStringLiteral("the data is not a keyed archive (%1)").arg(parseError.description));
        return;
    }
    const bool isDict = plist_get_node_type(m_root) == PLIST_DICT;
    plist_t archiver = isDict ? plist_dict_get_item(m_root, "$archiver") : nullptr;
    plist_t objects = isDict ? plist_dict_get_item(m_root, "$objects") : nullptr;
    plist_t top = isDict ? plist_dict_get_item(m_root, "$top") : nullptr;
    if (!isDict || plist_get_node_type(archiver) != PLIST_STRING ||
        plist_string_val_compare(archiver, "NSKeyedArchiver") != 0 || plist_get_node_type(objects) != PLIST_ARRAY ||
        plist_get_node_type(top) != PLIST_DICT || plist_array_get_size(objects) == 0) {
        corrupt(QStringLiteral("the data is not a keyed archive"));
        return;
    }
    m_top = top;
    m_objects.reserve(plist_array_get_size(objects));
    ZWPropertyList::forEachArrayItem(objects, [this](plist_t item) { m_objects.push_back(item); });
    m_entries.resize(m_objects.size());
    m_containers.push_back(m_top);
}

ZWKeyedUnarchiver::~ZWKeyedUnarchiver()
{
    // Objects go first: they may still refer to values, never to the tree.
    m_entries.clear();
    if (m_root)
        plist_free(m_root);
}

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
    if (!root)
        ZWError::set(error, kZWFoundationErrorDomain, ReadCorruptError,
                     kind ? QStringLiteral("the archive holds no %1 under \"root\"").arg(kind->name())
                          : QStringLiteral("the archive holds no object under \"root\""));
    return root;
}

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

bool ZWKeyedUnarchiver::enterNesting()
{
    if (m_depth >= kMaxNestingDepth) {
        corrupt(QStringLiteral("the archive nests objects more than %1 levels deep").arg(kMaxNestingDepth));
        return false;
    }
    if (ZWStackSpaceRemaining() < kZWStackReserve) {
        corrupt(QStringLiteral("the archive nests objects %1 levels deep, more than this thread's stack holds")
                    .arg(m_depth));
        return false;
    }
    ++m_depth;
    return true;
}

// --- the tree

bool ZWKeyedUnarchiver::uidOf(plist_t node, quint64* uid) const
{
    const plist_type type = plist_get_node_type(node);
    if (type == PLIST_UID) {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        *uid = v;
        return true;
    }
    // libplist writes a reference into XML as {CF$UID: n} and reads it back as that dictionary.
    if (type == PLIST_DICT && plist_dict_get_size(node) == 1) {
        plist_t n = plist_dict_get_item(node, "CF$UID");
        if (plist_get_node_type(n) == PLIST_UINT) {
            uint64_t v = 0;
            plist_get_uint_val(n, &v);
            *uid = v;
            return true;
        }
    }
    return false;
}

plist_t ZWKeyedUnarchiver::objectNode(quint64 uid)
{
    if (uid >= m_objects.size()) {
        corrupt(QStringLiteral("the archive refers to entry %1, but it holds only %2").arg(uid).arg(m_objects.size()));
        return nullptr;
    }
    return m_objects[uid];
}

plist_t ZWKeyedUnarchiver::itemForKey(const QString& key) const
{
    if (hasFailed() || m_containers.empty())
        return nullptr;
    return plist_dict_get_item(m_containers.back(), ZWArchiveKey(key).data());
}

// The plain value under `key`, following a reference into "$objects".
plist_t ZWKeyedUnarchiver::scalarForKey(const QString& key)
{
    plist_t node = itemForKey(key);
    quint64 uid = 0;
    if (node && uidOf(node, &uid))
        return uid ? objectNode(uid) : nullptr;
    return node;
}

QVariant ZWKeyedUnarchiver::scalarValue(plist_t node) const
{
    return ZWPropertyList::scalarFromNode(node);
}

// --- classes

const ZWKeyedUnarchiver::ClassEntry* ZWKeyedUnarchiver::classOf(quint64 uid, plist_t dict)
{
    quint64 classUid = 0;
    plist_t ref = plist_dict_get_item(dict, "$class");
    plist_t entry = nullptr;
    if (ref && uidOf(ref, &classUid) && classUid > 0 && classUid < m_objects.size()) {
        const auto found = m_classes.find(classUid);
        if (found != m_classes.end())
            return &found->second;
        entry = m_objects[classUid];
    }
    plist_t nameNode = entry && plist_get_node_type(entry) == PLIST_DICT ? plist_dict_get_item(entry, "$classname")
                                                                         : nullptr;
    if (plist_get_node_type(nameNode) != PLIST_STRING) {
        corrupt(QStringLiteral("missing class information for object %1").arg(uid));
        return nullptr;
    }
    ClassEntry cls;
    cls.name = scalarValue(nameNode).toString();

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
    const ZWClassInfo* info = m_classForName.value(cls.name, nullptr);
    if (!info)
        info = registry.classNamed(cls.name);
    if (!info && m_delegate) {
        QStringList chain;
        plist_t classes = plist_dict_get_item(entry, "$classes");
        ZWPropertyList::forEachArrayItem(classes, [&](plist_t item) { chain.append(scalarValue(item).toString()); });
        info = m_delegate->unarchiverCannotDecodeObjectOfClassName(*this, cls.name, chain);
        // A replacement is created like any other class: only when it is registered.
        if (info && registry.classNamed(info->name()) != info)
            info = nullptr;
    }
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
    if (uid == 0 || hasFailed())
        return nullptr;
    plist_t node = objectNode(uid);
    if (!node)
        return nullptr;
    const QString expected = kind ? kind->name() : QStringLiteral("object");
    Entry& e = m_entries[uid];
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

    quint64 ignored = 0;
    if (plist_get_node_type(node) != PLIST_DICT || uidOf(node, &ignored)) {
        ZWCoderLogWrongKind(key, expected, typeNameOf(scalarValue(node)));
        return nullptr;
    }
    const ClassEntry* cls = classOf(uid, node);
    if (!cls)
        return nullptr;
    if (cls->kind != Kind::Model || (kind && !cls->info->isSubclassOf(*kind))) {
        ZWCoderLogWrongKind(key, expected, cls->name);
        return nullptr;
    }
    const bool deferred = m_depth >= kDeferredDepth;
    if (!deferred && !enterNesting())
        return nullptr;
    ZWError createError;
    ZWObjectPtr object = ZWClassRegistry::shared().createInstance(cls->info->name(), kind, &createError);
    if (!object) {
        if (!deferred)
            --m_depth;
        corrupt(QStringLiteral("object %1 cannot be decoded: %2").arg(uid).arg(createError.description));
        return nullptr;
    }
    e.state = State::Reading;
    e.object = object;
    if (deferred) {
        m_deferred.push_back({uid, key, cls->name, deferralScope()});
        m_peakDeferred = std::max(m_peakDeferred, qsizetype(m_deferred.size() - m_nextDeferred));
        return object;
    }
    m_containers.push_back(node);
    const bool ok = object->initWithCoder(*this);
    m_containers.pop_back();
    --m_depth;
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
    if (m_depth == 0)
        readDeferredObjects();
    return hasFailed() ? nullptr : object;
}

// Reads the objects deferred below the current top-level value, each from depth 0; objects they
// defer in turn join the end of the list.
void ZWKeyedUnarchiver::readDeferredObjects()
{
    if (m_readingDeferred)
        return;
    m_readingDeferred = true;
    for (m_nextDeferred = 0; m_nextDeferred < m_deferred.size() && !hasFailed();) {
        const Deferred item = m_deferred[m_nextDeferred++];
        const ZWObjectPtr object = m_entries[item.uid].object;
        const QStringList outerScope = deferralScope();
        restoreDeferralScope(item.scope);
        m_containers.push_back(m_objects[item.uid]);
        m_depth = 1;
        const bool ok = object->initWithCoder(*this);
        m_depth = 0;
        m_containers.pop_back();
        restoreDeferralScope(outerScope);
        Entry& e = m_entries[item.uid];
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
    m_deferred.clear();
    m_nextDeferred = 0;
    m_readingDeferred = false;
}

QVariant ZWKeyedUnarchiver::valueForUid(quint64 uid, const QString& key)
{
    if (uid == 0 || hasFailed())
        return {};
    plist_t node = objectNode(uid);
    if (!node)
        return {};
    Entry& e = m_entries[uid];
    switch (e.state) {
    case State::Done:
        return e.object ? QVariant::fromValue(e.object) : e.value;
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

    quint64 ignored = 0;
    if (plist_get_node_type(node) != PLIST_DICT) {
        QVariant v = scalarValue(node);
        if (!v.isValid()) {
            corrupt(QStringLiteral("the archive's entry %1 is not a value").arg(uid));
            return {};
        }
        e.value = v;
        e.state = State::Done;
        return v;
    }
    if (uidOf(node, &ignored)) {
        corrupt(QStringLiteral("the archive's entry %1 is not a value").arg(uid));
        return {};
    }
    const ClassEntry* cls = classOf(uid, node);
    if (!cls)
        return {};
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

QVariant ZWKeyedUnarchiver::listFrom(plist_t array, const QString& key)
{
    QVariantList list;
    if (!array)
        return list;
    if (plist_get_node_type(array) != PLIST_ARRAY) {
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

bool ZWKeyedUnarchiver::referencesIn(plist_t array, std::vector<quint64>& uids) const
{
    uids.reserve(plist_array_get_size(array));
    bool all = true;
    ZWPropertyList::forEachArrayItem(array, [&](plist_t item) {
        quint64 uid = 0;
        all = all && uidOf(item, &uid);
        uids.push_back(uid);
    });
    return all;
}

QVariant ZWKeyedUnarchiver::dictionaryFrom(plist_t dict, const QString& key)
{
    plist_t keys = plist_dict_get_item(dict, "NS.keys");
    plist_t values = plist_dict_get_item(dict, "NS.objects");
    if (!keys && !values)
        return QVariantMap();
    if (plist_get_node_type(keys) != PLIST_ARRAY || plist_get_node_type(values) != PLIST_ARRAY ||
        plist_array_get_size(keys) != plist_array_get_size(values)) {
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
    bool allIntegers = n > 0;
    for (size_t i = 0; i < n && !hasFailed(); ++i) {
        QVariant keyValue = valueForUid(keyUids[i], key);
        QVariant value = valueForUid(valueUids[i], key);
        allIntegers = allIntegers && keyValue.typeId() == QMetaType::LongLong;
        entries.emplace_back(std::move(keyValue), std::move(value));
    }
    if (hasFailed())
        return {};
    if (allIntegers) {
        ZWIntKeyedMap map;
        for (auto& [k, v] : entries)
            map.insert(k.toLongLong(), v);
        return QVariant::fromValue(map);
    }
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

QVariant ZWKeyedUnarchiver::valueOfEntry(quint64 uid, plist_t dict, const ClassEntry& cls, const QString& key)
{
    // A field of a value object: inline, or a reference to a plain entry.
    auto field = [&](const char* name) -> QVariant {
        plist_t item = plist_dict_get_item(dict, name);
        if (!item)
            return {};
        quint64 ref = 0;
        if (uidOf(item, &ref))
            return valueForUid(ref, key);
        return scalarValue(item);
    };
    switch (cls.kind) {
    case Kind::Array:
    case Kind::Set:
        return listFrom(plist_dict_get_item(dict, "NS.objects"), key);
    case Kind::Dictionary:
        return dictionaryFrom(dict, key);
    case Kind::String: {
        const QVariant bytes = field("NS.bytes");
        if (bytes.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(bytes.toByteArray());
        const QVariant text = field("NS.string");
        return text.typeId() == QMetaType::QString ? text : QVariant(QString());
    }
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
        const qint64 ms = qint64(std::llround(seconds * 1000.0)) + ZWPropertyList::kReferenceDateOffsetSeconds * 1000;
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    case Kind::Null:
        return ZWNullValue();
    case Kind::UUID: {
        const QByteArray bytes = field("NS.uuidbytes").toByteArray();
        if (bytes.size() != 16) {
            corrupt(QStringLiteral("the archive's UUID %1 does not hold 16 bytes").arg(uid));
            return {};
        }
        return QUuid::fromRfc4122(bytes);
    }
    case Kind::Color: {
        const qint64 space = field("NSColorSpace").toLongLong();
        const bool grey = space == 3 || space == 4;
        QByteArray text = field(grey ? "NSWhite" : "NSRGB").toByteArray();
        if (text.isEmpty() && !grey)
            text = field("NSComponents").toByteArray();
        QList<double> c;
        for (const QByteArray& part : text.replace('\0', ' ').simplified().split(' ')) {
            bool ok = false;
            const double v = part.toDouble(&ok);
            if (ok)
                c.append(v);
        }
        if ((grey && c.size() < 1) || (!grey && c.size() < 3) || space < 1 || space > 4) {
            ZWLog(QStringLiteral("** warning: the colour for key '%@' cannot be read; none used"), key);
            return QVariant::fromValue(ZWColor());
        }
        if (grey)
            return QVariant::fromValue(ZWColor::colorWithWhite(
                c[0], c.size() > 1 ? c[1] : 1.0,
                space == 3 ? ZWColor::Space::CalibratedWhite : ZWColor::Space::DeviceWhite));
        ZWColor::Space rgbSpace = space == 2 ? ZWColor::Space::DeviceRGB : ZWColor::Space::CalibratedRGB;
        if (field("ZW.sRGB").toBool())
            rgbSpace = ZWColor::Space::SRGB;
        return QVariant::fromValue(ZWColor::colorWithRGBA(c[0], c[1], c[2], c.size() > 3 ? c[3] : 1.0, rgbSpace));
    }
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
    return itemForKey(key) != nullptr;
}

ZWObjectPtr ZWKeyedUnarchiver::decodeObject(const QString& key)
{
    plist_t node = itemForKey(key);
    if (!node)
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
    plist_t node = itemForKey(key);
    if (!node)
        return nullptr;
    quint64 uid = 0;
    if (!uidOf(node, &uid)) {
        ZWCoderLogWrongKind(key, kind.name(), typeNameOf(scalarValue(node)));
        return nullptr;
    }
    return objectForUid(uid, key, &kind);
}

bool ZWKeyedUnarchiver::decodeBool(const QString& key)
{
    plist_t node = scalarForKey(key);
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN:
    case PLIST_UINT:
    case PLIST_REAL:
        return scalarValue(node).toBool();
    default:
        return false;
    }
}

qint64 ZWKeyedUnarchiver::decodeInt64(const QString& key)
{
    plist_t node = scalarForKey(key);
    switch (plist_get_node_type(node)) {
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return qint64(v);
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return ZWSaturatedInt64(v);
    }
    case PLIST_BOOLEAN:
        return scalarValue(node).toBool() ? 1 : 0;
    default:
        return 0;
    }
}

qint32 ZWKeyedUnarchiver::decodeInt32(const QString& key)
{
    const qint64 v = decodeInt64(key);
    if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min()) {
        ZWLog(QStringLiteral("** warning: the value %lld for key '%@' does not fit 32 bits; clamped"), v, key);
        return v > 0 ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint32>::min();
    }
    return qint32(v);
}

double ZWKeyedUnarchiver::decodeDouble(const QString& key)
{
    plist_t node = scalarForKey(key);
    switch (plist_get_node_type(node)) {
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return v;
    }
    case PLIST_UINT:
        return double(decodeInt64(key));
    case PLIST_BOOLEAN:
        return scalarValue(node).toBool() ? 1 : 0;
    default:
        return 0;
    }
}

float ZWKeyedUnarchiver::decodeFloat(const QString& key)
{
    return float(decodeDouble(key));
}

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

QVariant ZWKeyedUnarchiver::decodeValue(const QString& key)
{
    plist_t node = itemForKey(key);
    if (!node)
        return {};
    quint64 uid = 0;
    if (uidOf(node, &uid))
        return valueForUid(uid, key);
    return scalarValue(node);
}

// --- an unarchiver does not write

void ZWKeyedUnarchiver::encodeObject(const ZWObjectPtr&, const QString&) {}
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
