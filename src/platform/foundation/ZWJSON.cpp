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

const char* kindName(const ordered_json& j)
{
    switch (j.type()) {
    case ordered_json::value_t::object: return "an object";
    case ordered_json::value_t::array: return "an array";
    case ordered_json::value_t::string: return "a string";
    case ordered_json::value_t::boolean: return "a boolean";
    case ordered_json::value_t::null: return "null";
    default: return "a number";
    }
}

bool wrongTopLevel(ZWError* error, const ordered_json& j, const char* wanted)
{
    const QString message = ZWFormat(QStringLiteral("The top level of the JSON text is %s, not %s."),
                                     kindName(j), wanted);
    return ZWError::set(error, kZWFoundationErrorDomain, kZWJSONWrongTopLevelError, message,
                        {{kZWDebugDescriptionErrorKey, message}});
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
        if (paths.isEmpty())
            firstDescription = ZWFormat(QStringLiteral("The value at %@ (%@) cannot be written as JSON."), path, what);
        paths.append(path);
    }
};

// The shortest text of a float, read back as a double: 0.1f becomes 0.1, not 0.10000000149011612.
double doubleFromFloat(float f)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    double d = f;
    std::from_chars(buffer, result.ptr, d);
    return d;
}

ordered_json toJSON(const QVariant& value, const QString& path, WriteProblems& problems);

ordered_json mapToJSON(const QVariantMap& map, const QString& path, WriteProblems& problems)
{
    ordered_json object = ordered_json::object();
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
    if (const ordered_json* ordered = ZWOrderedJSONInVariant(value))
        return *ordered;
    problems.add(path, QString::fromLatin1(value.metaType().name()));
    return nullptr;
}

std::optional<ordered_json> parse(const QByteArray& text, ZWError* error)
{
    bool tooDeep = false;
    const ordered_json::parser_callback_t limitDepth = [&tooDeep](int depth, ordered_json::parse_event_t,
                                                                  ordered_json&) {
        if (depth > kMaxJSONDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    try {
        ordered_json json = ordered_json::parse(text.constData(), text.constData() + text.size(), limitDepth);
        if (tooDeep) {
            readError(error, ZWFormat(QStringLiteral("the values are nested more than %d levels deep"), kMaxJSONDepth));
            return std::nullopt;
        }
        return json;
    } catch (const ordered_json::exception& e) {
        readError(error, parserMessage(e.what()));
        return std::nullopt;
    }
}

} // namespace

std::optional<QVariantMap> dictionaryFromJSON(const QByteArray& utf8Text, ZWError* error)
{
    const std::optional<ordered_json> json = parse(utf8Text, error);
    if (!json)
        return std::nullopt;
    if (!json->is_object()) {
        wrongTopLevel(error, *json, "an object");
        return std::nullopt;
    }
    return ZWVariantFromOrderedJSON(*json).toMap();
}

std::optional<QVariantMap> dictionaryFromJSON(const QString& text, ZWError* error)
{
    return dictionaryFromJSON(text.toUtf8(), error);
}

std::optional<QVariantList> arrayFromJSON(const QByteArray& utf8Text, ZWError* error)
{
    const std::optional<ordered_json> json = parse(utf8Text, error);
    if (!json)
        return std::nullopt;
    if (!json->is_array()) {
        wrongTopLevel(error, *json, "an array");
        return std::nullopt;
    }
    return ZWVariantFromOrderedJSON(*json).toList();
}

std::optional<QVariantList> arrayFromJSON(const QString& text, ZWError* error)
{
    return arrayFromJSON(text.toUtf8(), error);
}

QString ZWJSON::stringWithObject(const QVariant& value, ZWError* error) const
{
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
    return fromStd(json.dump(humanReadable ? 2 : -1, ' ', false, ordered_json::error_handler_t::replace));
}

ordered_json ZWOrderedJSONFromVariant(const QVariant& value, ZWError* error)
{
    WriteProblems problems;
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
        QVariantMap map;
        for (auto it = json.begin(); it != json.end(); ++it)
            map.insert(fromStd(it.key()), ZWVariantFromOrderedJSON(it.value()));
        return map;
    }
    case ordered_json::value_t::binary: {
        const auto& bytes = json.get_binary();
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
    case ordered_json::value_t::discarded:
        break;
    }
    return {};
}

QVariant ZWVariantWithOrderedJSON(const ordered_json& json)
{
    return QVariant::fromValue(OrderedJSONBox{std::make_shared<const ordered_json>(json)});
}

const ordered_json* ZWOrderedJSONInVariant(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<OrderedJSONBox>())
        return nullptr;
    const auto* box = static_cast<const OrderedJSONBox*>(value.constData());
    return box->json.get();
}
