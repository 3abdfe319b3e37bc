#include "ZWJSConversion.h"

#include "ZWCoder.h"
#include "ZWJSValue.h"
#include "ZWVariantKinds.h"

QVariant ZWJSConvertKeyedItemsRecursively(const QVariant& value)
{
    if (auto scriptValue = ZWObjectFromVariant<ZWJSValue>(value))
        return scriptValue->toPlainValue();
    switch (ZWVariantKind(value)) {
    case ZWValueKind::List:
        return ZWArrayByConvertingKeyedItemsToDictionariesInArray(value.toList());
    case ZWValueKind::Map: {
        const QVariantMap source = value.toMap();
        QVariantMap map;
        for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
            QVariant element = ZWJSConvertKeyedItemsRecursively(it.value());
            if (element.isValid())
                map.insert(it.key(), element);
        }
        return map;
    }
    default:
        return value;
    }
}

QVariantList ZWArrayByConvertingKeyedItemsToDictionariesInArray(const QVariantList& list)
{
    QVariantList converted;
    converted.reserve(list.size());
    for (const QVariant& element : list) {
        QVariant plain = ZWJSConvertKeyedItemsRecursively(element);
        converted.append(plain.isValid() ? plain : ZWNullValue());
    }
    return converted;
}
