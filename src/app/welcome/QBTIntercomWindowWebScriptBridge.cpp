/*
 * Turns what the support chat page hands to window.TavrinIntercom.log into log lines: the message
 * first, then each further element of the passed argument list, up to a cap. The helpers read that
 * list whether it arrives as a list or as an array-like dictionary with numbered keys and a
 * "length".
 */
#include "QBTIntercomWindowWebScriptBridge.h"

#include "ZWLog.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace intercombridge {

// Missing or null values read as "undefined"; lists and dictionaries are written as compact JSON,
// and anything else as its string form.
QString scriptValueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("undefined");
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QVariantMap)
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    return value.toString();
}

// The list's "length", rounded; none (0) when it has no numeric length.
qint64 argumentCount(const QVariant& args)
{
    if (args.typeId() == QMetaType::QVariantList)
        return args.toList().size();
    if (args.typeId() != QMetaType::QVariantMap)
        return 0;
    bool isNumber = false;
    const double length = args.toMap().value(QStringLiteral("length")).toDouble(&isNumber);
    // A non-numeric, infinite, NaN or below-1 length counts as none; e.g. length 2.6 rounds to 3,
    // and 5000 is capped at kMaxLoggedArguments.
    if (!isNumber || !std::isfinite(length) || length < 1)
        return 0;
    return qint64(std::min(std::llround(length), static_cast<long long>(QBTIntercomWindowWebScriptBridge::kMaxLoggedArguments)));
}

QVariant argumentAt(const QVariant& args, qint64 index)
{
    if (args.typeId() == QMetaType::QVariantList) {
        const QVariantList list = args.toList();
        return index < list.size() ? list.at(index) : QVariant();
    }
    // Dictionaries are indexed by the decimal key, so index 2 reads member "2"; a missing key
    // gives an invalid value, which logs as "undefined".
    return args.toMap().value(QString::number(index));
}

} // namespace intercombridge

void QBTIntercomWindowWebScriptBridge::log(const QVariant& message, const QVariant& args)
{
    ZWLog(QStringLiteral("Log from Intercom window JS:  %@"), intercombridge::scriptValueText(message));
    const qint64 count = std::min(intercombridge::argumentCount(args), kMaxLoggedArguments);
    // Starts at 1 because element 0 is the message already logged above; a count of 3 logs
    // elements 1 and 2.
    for (qint64 i = 1; i < count; ++i)
        ZWLog(QStringLiteral("   ... log args %ld: %@"), i, intercombridge::scriptValueText(intercombridge::argumentAt(args, i)));
}
