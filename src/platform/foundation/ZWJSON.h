#pragma once

#include "ZWError.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// JSON reading and writing.
//
// Two representations, chosen by whether key order matters:
//
// * QVariant values (the model's usual form). Objects read as QVariantMap, arrays as QVariantList,
//   strings as QString, true/false as bool, integers as qlonglong (qulonglong above the signed
//   range), other numbers as double and null as the null marker (ZWNullValue()). QVariantMap sorts its
//   keys, so the order of an object's keys is NOT kept through this form; written objects come out
//   with their keys sorted.
//
// * nlohmann::ordered_json (include <nlohmann/json.hpp> to use it): keeps every object's keys in
//   the order they were read or inserted. ZWOrderedJSONFromText reads into it, ZWTextFromOrderedJSON
//   writes it. Files whose key order must survive a read → write use this form; a QVariant tree can
//   carry an ordered part through ZWVariantWithOrderedJSON, which the writer writes in its order.
//
// Numbers: integers stay integers and non-integral or exponent numbers stay doubles through every
// read → write. Doubles are written locale-independently in the shortest form that reads back to
// the same value ("0.1", "2.0", "1e+300"); a double with an integral value keeps its ".0".
//
// Parse errors have domain kZWFoundationErrorDomain and code kZWJSONReadError; the description says
// what is wrong and where, and the user info's "NSDebugDescription" holds the parser's own message.

// Reads UTF-8 JSON text whose top level must be an object. None, with `error` filled, for text that
// is not JSON or whose top level is something else.
std::optional<QVariantMap> dictionaryFromJSON(const QByteArray& utf8Text, ZWError* error = nullptr);
std::optional<QVariantMap> dictionaryFromJSON(const QString& text, ZWError* error = nullptr);
inline std::optional<QVariantMap> dictionaryFromJSON(const char* utf8Text, ZWError* error = nullptr)
{
    return dictionaryFromJSON(QByteArray(utf8Text), error);
}

// Reads UTF-8 JSON text whose top level must be an array.
std::optional<QVariantList> arrayFromJSON(const QByteArray& utf8Text, ZWError* error = nullptr);
std::optional<QVariantList> arrayFromJSON(const QString& text, ZWError* error = nullptr);
inline std::optional<QVariantList> arrayFromJSON(const char* utf8Text, ZWError* error = nullptr)
{
    return arrayFromJSON(QByteArray(utf8Text), error);
}

// The JSON writer.
//
// Writes QVariantMap / QVariantHash (keys sorted), QVariantList, QStringList, QString, bool,
// integers, doubles, floats (as their shortest float text), the null marker and invalid QVariants
// (null), QJsonValue / QJsonObject / QJsonArray / QJsonDocument, and ordered parts made with
// ZWVariantWithOrderedJSON. Anything else — NaN or infinite numbers, data, dates, objects — cannot be
// written: it is written as null, and the error (code kZWJSONUnwritableValueError) names the first
// such value and lists every one under the user-info key "paths" ("root.items[2].when"). The text is
// answered in every case, so callers that allow unwritable values can ignore the error.
class ZWJSON {
public:
    ZWJSON() = default;

    // Indented, one member per line; otherwise compact. Off by default.
    void setHumanReadable(bool humanReadable) { m_humanReadable = humanReadable; }
    bool humanReadable() const { return m_humanReadable; }

    QString stringWithObject(const QVariant& value, ZWError* error = nullptr) const;
    // The same text as UTF-8 bytes, for writing a file.
    QByteArray dataWithObject(const QVariant& value, ZWError* error = nullptr) const;

private:
    bool m_humanReadable = false;
};

// --- the ordered form

// Reads UTF-8 JSON text of any top-level kind, keeping key order. None with `error` on bad text.
std::optional<nlohmann::ordered_json> ZWOrderedJSONFromText(const QByteArray& utf8Text, ZWError* error = nullptr);

// Writes an ordered value; human-readable output is indented by two spaces.
QString ZWTextFromOrderedJSON(const nlohmann::ordered_json& json, bool humanReadable = false);

// QVariant → ordered JSON, by the writer's rules (unwritable values become null and are reported).
nlohmann::ordered_json ZWOrderedJSONFromVariant(const QVariant& value, ZWError* error = nullptr);

// Ordered JSON → QVariant, by the reader's rules (object key order is lost in QVariantMap).
QVariant ZWVariantFromOrderedJSON(const nlohmann::ordered_json& json);

// Wraps an ordered value in a QVariant so it can sit inside QVariant trees handed to the writer,
// which writes it with its key order. ZWOrderedJSONInVariant answers the wrapped value, or null
// when the QVariant holds none.
QVariant ZWVariantWithOrderedJSON(const nlohmann::ordered_json& json);
const nlohmann::ordered_json* ZWOrderedJSONInVariant(const QVariant& value);

// Error codes of kZWFoundationErrorDomain.
enum : int {
    kZWJSONReadError = 420,
    kZWJSONWrongTopLevelError = 421,
    kZWJSONUnwritableValueError = 422,
};

// The user-info key of the parser's own message.
extern const QString kZWDebugDescriptionErrorKey; // "NSDebugDescription"
