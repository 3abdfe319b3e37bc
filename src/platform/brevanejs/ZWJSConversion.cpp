/*
 * Walks a host value tree, turning each script value into its plain form and rebuilding the lists
 * and maps around the results. convert and convertList recurse into each other and share one
 * `failed` flag. The first script value whose conversion fails with an error sets that flag, and
 * every level then returns at once. The two public entry points then answer an invalid value or an
 * empty list in place of the partial result.
 */
#include "ZWJSConversion.h"

#include "ZWCoder.h"
#include "ZWError.h"
#include "ZWJSValue.h"
#include "ZWVariantKinds.h"

namespace {

// `failed` is set when a script value's conversion was cut short; the walk then stops.
QVariant convert(const QVariant& value, ZWError* error, bool& failed);

QVariantList convertList(const QVariantList& list, ZWError* error, bool& failed)
{
    QVariantList converted;
    converted.reserve(list.size());
    for (const QVariant& element : list) {
        QVariant plain = convert(element, error, failed);
        if (failed)
            return {};
        // An element with no plain form comes back invalid and keeps its slot as a null, so later
        // indices do not shift; a list [f, 1] becomes [null, 1].
        converted.append(plain.isValid() ? plain : ZWNullValue());
    }
    return converted;
}

QVariant convert(const QVariant& value, ZWError* error, bool& failed)
{
    if (auto scriptValue = ZWObjectFromVariant<ZWJSValue>(value)) {
        ZWError conversionError;
        QVariant plain = scriptValue->toPlainValue(&conversionError);
        // An invalid result with no error is a value that has no plain form, not a failure; the
        // list or map around it decides whether to null or drop it.
        if (!plain.isValid() && !conversionError.isNull()) {
            failed = true;
            ZWError::set(error, conversionError);
        }
        return plain;
    }
    switch (ZWVariantKind(value)) {
    case ZWValueKind::List:
        return convertList(value.toList(), error, failed);
    case ZWValueKind::Map: {
        const QVariantMap source = value.toMap();
        QVariantMap map;
        for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
            QVariant element = convert(it.value(), error, failed);
            if (failed)
                return {};
            // Map entries with no plain form are dropped rather than nulled.
            if (element.isValid())
                map.insert(it.key(), element);
        }
        return map;
    }
    default:
        return value;
    }
}

} // namespace

QVariant ZWJSConvertKeyedItemsRecursively(const QVariant& value, ZWError* error)
{
    bool failed = false;
    QVariant converted = convert(value, error, failed);
    return failed ? QVariant() : converted;
}

QVariantList ZWArrayByConvertingKeyedItemsToDictionariesInArray(const QVariantList& list, ZWError* error)
{
    bool failed = false;
    QVariantList converted = convertList(list, error, failed);
    return failed ? QVariantList() : converted;
}
