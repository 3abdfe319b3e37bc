/*
 * Converts between JSON text and the program's QVariant values, and between both and nlohmann's
 * ordered_json. Reading drives nlohmann's SAX parser with one of two event builders:
 * VariantBuilder for dictionaryFromJSON and arrayFromJSON, OrderedBuilder for
 * ZWOrderedJSONFromText. Both refuse nesting past kMaxJSONDepth and report parse failures through
 * ZWError. Writing goes through toJSON, which walks the variant recursively, records the path of
 * every value it cannot express and writes null in its place; the result is then dumped compact or
 * indented. An ordered value can also travel inside a QVariant as a shared immutable box, which
 * toJSON writes back unchanged.
 */
#include "ZWJSON.h"

#include "ZWCoder.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>

using nlohmann::ordered_json;

const QString kZWDebugDescriptionErrorKey = QStringLiteral("NSDebugDescription");

namespace {

// Nesting deeper than this is refused rather than read (it only comes from hostile or broken text,
// and the conversions below recurse once per level).
constexpr int kMaxJSONDepth = 512;

// An ordered value riding inside a QVariant. Shared and immutable, so copies are cheap.
struct OrderedJSONBox {
    std::shared_ptr<const ordered_json> json;
    bool operator==(const OrderedJSONBox& other) const
    {
        // Boxes that share one value are equal at once; otherwise their values are compared
        // deeply, and an empty box equals only another empty one.
        return json == other.json || (json && other.json && *json == *other.json);
    }
};

} // namespace

Q_DECLARE_METATYPE(OrderedJSONBox)

namespace {

QString parserMessage(const char* what)
{
    // "[json.exception.parse_error.101] parse error at line 1, column 2: …" → "parse error at …"
    QString message = QString::fromUtf8(what);
    // Only a leading bracketed tag followed by a space is stripped; any other message is kept
    // whole.
    if (message.startsWith(QLatin1Char('['))) {
        const qsizetype end = message.indexOf(QLatin1String("] "));
        if (end > 0)
            message = message.mid(end + 2);
    }
    return message;
}

bool readError(ZWError* error, const QString& message)
{
    return ZWError::set(error, kZWFoundationErrorDomain, kZWJSONReadError,
                        ZWFormat(QStringLiteral("The JSON text could not be read: %@"), message),
                        {{kZWDebugDescriptionErrorKey, message}});
}

const char* kindName(const QVariant& v)
{
    // Every kind not listed below falls to "a number".
    if (ZWIsNullValue(v))
        return "null";
    switch (v.typeId()) {
    case QMetaType::QVariantMap: return "an object";
    case QMetaType::QVariantList: return "an array";
    case QMetaType::QString: return "a string";
    case QMetaType::Bool: return "a boolean";
    default: return "a number";
    }
}

QString fromStd(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string toStd(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

// Collects what the writer could not write.
struct WriteProblems {
    QStringList paths;
    QString firstDescription;
    void add(const QString& path, const QString& what)
    {
        // Only the first problem is described in words; every path is kept, in the order the walk
        // met them.
        if (paths.isEmpty())
            firstDescription = ZWFormat(QStringLiteral("The value at %@ (%@) cannot be written as JSON."), path, what);
        paths.append(path);
    }
};

// The shortest text of a float, read back as a double: 0.1f becomes 0.1, not 0.10000000149011612.
double doubleFromFloat(float f)
{
    char buffer[64];
    // to_chars gives the shortest text that reads back as the same float; from_chars then reads
    // that text as a double, and if it fails d keeps the plainly widened value.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    double d = f;
    std::from_chars(buffer, result.ptr, d);
    return d;
}

ordered_json toJSON(const QVariant& value, const QString& path, WriteProblems& problems);

ordered_json mapToJSON(const QVariantMap& map, const QString& path, WriteProblems& problems)
{
    ordered_json object = ordered_json::object();
    // QVariantMap iterates in key order, so object keys come out sorted; each child's path extends
    // this one, as in root.items.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object[toStd(it.key())] = toJSON(it.value(), path + QLatin1Char('.') + it.key(), problems);
    return object;
}

ordered_json listToJSON(const QVariantList& list, const QString& path, WriteProblems& problems)
{
    ordered_json array = ordered_json::array();
    for (qsizetype i = 0; i < list.size(); ++i)
        array.push_back(toJSON(list[i], ZWFormat(QStringLiteral("%@[%ld]"), path, static_cast<qint64>(i)), problems));
    return array;
}

ordered_json toJSON(const QVariant& value, const QString& path, WriteProblems& problems)
{
    // A std::nullptr_t variant is checked before the kind switch and written as null.
    if (value.metaType().id() == QMetaType::Nullptr)
        return nullptr;
    switch (ZWVariantKind(value)) {
    case ZWValueKind::None:
    case ZWValueKind::Null:
        return nullptr;
    case ZWValueKind::Bool:
        return value.toBool();
    case ZWValueKind::Integer:
        return static_cast<std::int64_t>(value.toLongLong());
    case ZWValueKind::UnsignedInteger:
        return static_cast<std::uint64_t>(value.toULongLong());
    case ZWValueKind::Double: {
        // Float variants are widened through their shortest text; NaN and infinity cannot be
        // written as JSON, so they are recorded and replaced by null.
        const double d = value.metaType().id() == QMetaType::Float ? doubleFromFloat(value.toFloat()) : value.toDouble();
        if (!std::isfinite(d)) {
            problems.add(path, std::isnan(d) ? QStringLiteral("not a number") : QStringLiteral("an infinite number"));
            return nullptr;
        }
        return d;
    }
    case ZWValueKind::Text:
        return toStd(value.toString());
    case ZWValueKind::List:
        return listToJSON(value.toList(), path, problems);
    case ZWValueKind::Map:
        // A hash is sorted like a map, so the same hash always gives the same text.
        return mapToJSON(value.toMap(), path, problems);
    case ZWValueKind::JSON:
        // The four Qt JSON types are converted to plain variants and walked again; a null document
        // becomes null, and a document is walked as the array or object it holds.
        switch (value.metaType().id()) {
        case QMetaType::QJsonValue:
            return toJSON(value.toJsonValue().toVariant(), path, problems);
        case QMetaType::QJsonObject:
            return toJSON(value.toJsonObject().toVariantMap(), path, problems);
        case QMetaType::QJsonArray:
            return toJSON(value.toJsonArray().toVariantList(), path, problems);
        default: {
            const QJsonDocument doc = value.toJsonDocument();
            if (doc.isNull())
                return nullptr;
            return doc.isArray() ? toJSON(doc.array().toVariantList(), path, problems)
                                 : toJSON(doc.object().toVariantMap(), path, problems);
        }
        }
    default:
        break;
    }
    // Kinds the switch does not handle are written only if they box an ordered value; anything
    // else is recorded under its type name and written as null.
    if (const ordered_json* ordered = ZWOrderedJSONInVariant(value))
        return *ordered;
    problems.add(path, QString::fromLatin1(value.metaType().name()));
    return nullptr;
}

// Builds the ordered value from the parser's events in one pass. nlohmann's own builder checks
// every key of an object against those before it (ordered objects are lists), and with a callback
// it walks the parent again at every object's end: both make wide input take quadratic time. Here
// each object keeps an index of its keys while it is built, and the depth is counted as containers
// open.
// What both builders share: the depth count and the parser's message.
class BuilderBase {
public:
    bool tooDeep = false;
    std::string message;

    // Keeps nlohmann's message and returns false, which makes sax_parse stop and return false.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        message = e.what();
        return false;
    }

protected:
    // Whether one more container may open inside `open` ones.
    bool mayOpen(size_t open)
    {
        // open counts the containers already open, so the container opened with 511 open is the
        // 512th level and is allowed, while the next one is refused.
        tooDeep = open >= size_t(kMaxJSONDepth);
        return !tooDeep;
    }
};

class OrderedBuilder : public BuilderBase {
public:
    using string_t = ordered_json::string_t;
    using Entries = std::vector<std::pair<const std::string, ordered_json>>;

    ordered_json take() { return std::move(m_root); }

    bool null() { return add(nullptr); }
    bool boolean(bool v) { return add(v); }
    bool number_integer(ordered_json::number_integer_t v) { return add(v); }
    bool number_unsigned(ordered_json::number_unsigned_t v) { return add(v); }
    bool number_float(ordered_json::number_float_t v, const string_t&) { return add(v); }
    bool string(string_t& v) { return add(std::move(v)); }
    bool binary(ordered_json::binary_t& v) { return add(ordered_json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(ordered_json::object()); }
    bool start_array(std::size_t) { return open(ordered_json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& k)
    {
        Frame& f = m_open.back();
        // An ordered object is stored as a vector of key/value pairs, so its entries can be
        // addressed by index.
        auto& entries = static_cast<Entries&>(f.value->get_ref<ordered_json::object_t&>());
        // Small objects are searched; wider ones get an index of their keys.
        constexpr size_t kIndexFrom = 8;
        // When a key arrives at an object that has eight entries, those eight are indexed once;
        // after that each new key is added to the index as it is appended.
        if (entries.size() == kIndexFrom) {
            for (size_t i = 0; i < entries.size(); ++i)
                f.keys.emplace(entries[i].first, i);
        }
        size_t found = entries.size();
        // Example: with five entries a key is found by a linear scan, with twenty it is looked up
        // in the hash, and a miss leaves found equal to the size.
        if (entries.size() < kIndexFrom) {
            found = size_t(std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == k; }) -
                           entries.begin());
        } else if (const auto it = f.keys.find(k); it != f.keys.end()) {
            found = it->second;
        }
        if (found < entries.size()) {
            f.slot = &entries[found].second; // a repeated key: the last value wins, in the first place
            return true;
        }
        if (entries.size() >= kIndexFrom)
            f.keys.emplace(k, entries.size());
        // The value slot is created as null now and filled by the value event that follows this
        // key.
        entries.emplace_back(std::move(k), nullptr);
        f.slot = &entries.back().second;
        return true;
    }

private:
    struct Frame {
        ordered_json* value = nullptr;
        ordered_json* slot = nullptr; // an object's value to come
        // Filled only once the object has eight or more entries.
        std::unordered_map<std::string, size_t> keys;
    };

    // Places a value in the open container (or at the top) and answers where it went.
    ordered_json* place(ordered_json&& v)
    {
        if (m_open.empty()) {
            m_root = std::move(v);
            return &m_root;
        }
        Frame& f = m_open.back();
        // Pointers returned here stay valid while a container is open, because its parent gets no
        // new element until it closes; an object's value goes to the slot its key event prepared.
        if (f.value->is_array()) {
            auto& array = f.value->get_ref<ordered_json::array_t&>();
            array.push_back(std::move(v));
            return &array.back();
        }
        *f.slot = std::move(v);
        return f.slot;
    }

    bool add(ordered_json&& v)
    {
        place(std::move(v));
        return true;
    }

    bool open(ordered_json&& container)
    {
        if (!mayOpen(m_open.size()))
            return false;
        // The container is placed in its parent first and the frame keeps a pointer to it, so
        // later values are built in place without moving the subtree.
        ordered_json* value = place(std::move(container));
        m_open.emplace_back();
        m_open.back().value = value;
        return true;
    }

    bool close()
    {
        // Closing only drops the frame, since the container already sits in its place.
        m_open.pop_back();
        return true;
    }

    ordered_json m_root;
    std::vector<Frame> m_open;
};

// Builds QVariant values (the reader's form) from the parser's events in one pass: objects become
// QVariantMaps (a repeated key keeps its last value), without an ordered value in between.
class VariantBuilder : public BuilderBase {
public:
    using string_t = ordered_json::string_t;

    QVariant take() { return std::move(m_root); }

    bool null() { return add(ZWNullValue()); }
    bool boolean(bool v) { return add(v); }
    bool number_integer(ordered_json::number_integer_t v) { return add(static_cast<qlonglong>(v)); }
    bool number_unsigned(ordered_json::number_unsigned_t v)
    {
        // Unsigned numbers that fit a qlonglong become signed, so 42 reads as a qlonglong and only
        // values above 9223372036854775807 stay qulonglong.
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<qlonglong>::max()))
            return add(static_cast<qlonglong>(v));
        return add(static_cast<qulonglong>(v));
    }
    bool number_float(ordered_json::number_float_t v, const string_t&) { return add(v); }
    bool string(string_t& v) { return add(fromStd(v)); }
    bool binary(ordered_json::binary_t& v)
    {
        return add(QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size())));
    }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool key(string_t& k)
    {
        // The key is held in the frame until the value event adds the value under it;
        // QVariantMap::insert replaces an earlier value of a repeated key.
        m_open.back().key = fromStd(k);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

private:
    struct Frame {
        // A frame keeps both containers and uses the one isObject selects.
        bool isObject = false;
        QVariantMap map;
        QVariantList list;
        QString key;
    };

    bool add(QVariant&& v)
    {
        if (m_open.empty())
            m_root = std::move(v);
        else if (m_open.back().isObject)
            m_open.back().map.insert(m_open.back().key, std::move(v));
        else
            m_open.back().list.append(std::move(v));
        return true;
    }

    bool open(bool object)
    {
        if (!mayOpen(m_open.size()))
            return false;
        m_open.emplace_back();
        m_open.back().isObject = object;
        return true;
    }

    bool close()
    {
        // The frame is moved out and popped before add, because add places the finished container
        // into whatever frame is now on top.
        Frame frame = std::move(m_open.back());
        m_open.pop_back();
        return add(frame.isObject ? QVariant(std::move(frame.map)) : QVariant(std::move(frame.list)));
    }

    QVariant m_root;
    std::vector<Frame> m_open;
};

// Runs the parser over the text with `builder`; false, with `error` filled, on bad text.
template <class Builder> bool runParser(const QByteArray& text, Builder& builder, ZWError* error)
{
    bool parsed = false;
    try {
        // sax_parse returns false when a builder callback refuses, mayOpen included; an exception
        // leaves parsed false and its text becomes the message.
        parsed = ordered_json::sax_parse(text.constData(), text.constData() + text.size(), &builder);
    } catch (const ordered_json::exception& e) {
        builder.message = e.what();
    }
    // Depth is checked first, because refusing a container also makes the parse fail, with no
    // parser message to report.
    if (builder.tooDeep)
        return readError(error, ZWFormat(QStringLiteral("the values are nested more than %d levels deep"), kMaxJSONDepth));
    if (!parsed)
        return readError(error, parserMessage(builder.message.c_str()));
    return true;
}

std::optional<ordered_json> parse(const QByteArray& text, ZWError* error)
{
    OrderedBuilder builder;
    if (!runParser(text, builder, error))
        return std::nullopt;
    return builder.take();
}

// The value of the text in the reader's form, when its top level is of `kind` (an object or an array).
std::optional<QVariant> parseVariant(const QByteArray& text, int kind, ZWError* error)
{
    VariantBuilder builder;
    if (!runParser(text, builder, error))
        return std::nullopt;
    QVariant value = builder.take();
    // Example: dictionaryFromJSON given "[1]" reports that the top level is an array, not an
    // object; a scalar top level is refused the same way.
    if (value.typeId() != kind) {
        const char* wanted = kind == QMetaType::QVariantMap ? "an object" : "an array";
        const QString message = ZWFormat(QStringLiteral("The top level of the JSON text is %s, not %s."),
                                         kindName(value), wanted);
        ZWError::set(error, kZWFoundationErrorDomain, kZWJSONWrongTopLevelError, message,
                     {{kZWDebugDescriptionErrorKey, message}});
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<QVariantMap> dictionaryFromJSON(const QByteArray& utf8Text, ZWError* error)
{
    const std::optional<QVariant> value = parseVariant(utf8Text, QMetaType::QVariantMap, error);
    return value ? std::optional<QVariantMap>(value->toMap()) : std::nullopt;
}

std::optional<QVariantMap> dictionaryFromJSON(const QString& text, ZWError* error)
{
    return dictionaryFromJSON(text.toUtf8(), error);
}

std::optional<QVariantList> arrayFromJSON(const QByteArray& utf8Text, ZWError* error)
{
    const std::optional<QVariant> value = parseVariant(utf8Text, QMetaType::QVariantList, error);
    return value ? std::optional<QVariantList>(value->toList()) : std::nullopt;
}

std::optional<QVariantList> arrayFromJSON(const QString& text, ZWError* error)
{
    return arrayFromJSON(text.toUtf8(), error);
}

QString ZWJSON::stringWithObject(const QVariant& value, ZWError* error) const
{
    // The value is written even when some parts cannot be: those parts become null in the text,
    // and error describes them.
    return ZWTextFromOrderedJSON(ZWOrderedJSONFromVariant(value, error), m_humanReadable);
}

QByteArray ZWJSON::dataWithObject(const QVariant& value, ZWError* error) const
{
    return stringWithObject(value, error).toUtf8();
}

std::optional<ordered_json> ZWOrderedJSONFromText(const QByteArray& utf8Text, ZWError* error)
{
    return parse(utf8Text, error);
}

QString ZWTextFromOrderedJSON(const ordered_json& json, bool humanReadable)
{
    // Indent 2 when human-readable, else compact; strings that are not valid UTF-8 are written
    // with replacement characters instead of throwing.
    return fromStd(json.dump(humanReadable ? 2 : -1, ' ', false, ordered_json::error_handler_t::replace));
}

ordered_json ZWOrderedJSONFromVariant(const QVariant& value, ZWError* error)
{
    WriteProblems problems;
    // Paths start at "root"; the error carries the first description and, under "paths", every
    // path recorded.
    ordered_json json = toJSON(value, QStringLiteral("root"), problems);
    if (!problems.paths.isEmpty())
        ZWError::set(error, kZWFoundationErrorDomain, kZWJSONUnwritableValueError, problems.firstDescription,
                     {{QStringLiteral("paths"), problems.paths}});
    return json;
}

QVariant ZWVariantFromOrderedJSON(const ordered_json& json)
{
    switch (json.type()) {
    case ordered_json::value_t::null:
        return ZWNullValue();
    case ordered_json::value_t::boolean:
        return json.get<bool>();
    case ordered_json::value_t::number_integer:
        return static_cast<qlonglong>(json.get<std::int64_t>());
    case ordered_json::value_t::number_unsigned: {
        const std::uint64_t u = json.get<std::uint64_t>();
        // Same split as the variant builder: unsigned values up to the qlonglong maximum become
        // signed.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<qlonglong>::max()))
            return static_cast<qlonglong>(u);
        return static_cast<qulonglong>(u);
    }
    case ordered_json::value_t::number_float:
        return json.get<double>();
    case ordered_json::value_t::string:
        return fromStd(json.get_ref<const std::string&>());
    case ordered_json::value_t::array: {
        QVariantList list;
        list.reserve(static_cast<qsizetype>(json.size()));
        for (const ordered_json& item : json)
            list.append(ZWVariantFromOrderedJSON(item));
        return list;
    }
    case ordered_json::value_t::object: {
        // Objects become QVariantMaps, so member order is lost and keys come back sorted.
        QVariantMap map;
        for (auto it = json.begin(); it != json.end(); ++it)
            map.insert(fromStd(it.key()), ZWVariantFromOrderedJSON(it.value()));
        return map;
    }
    case ordered_json::value_t::binary: {
        const auto& bytes = json.get_binary();
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
    // A discarded value gives an invalid QVariant.
    case ordered_json::value_t::discarded:
        break;
    }
    return {};
}

QVariant ZWVariantWithOrderedJSON(const ordered_json& json)
{
    // The value is copied once into shared immutable storage, and copies of the variant share that
    // one value.
    return QVariant::fromValue(OrderedJSONBox{std::make_shared<const ordered_json>(json)});
}

const ordered_json* ZWOrderedJSONInVariant(const QVariant& value)
{
    // Only a variant holding a box gives a value; the pointer refers to the box's shared value and
    // lasts as long as a variant sharing it lives.
    if (value.metaType() != QMetaType::fromType<OrderedJSONBox>())
        return nullptr;
    const auto* box = static_cast<const OrderedJSONBox*>(value.constData());
    return box->json.get();
}
