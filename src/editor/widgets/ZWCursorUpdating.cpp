#include "ZWCursorUpdating.h"

#include "ZWObject.h"

#include <QObject>

const QString kZWTrackingAreaDelegateKey = QStringLiteral("delegate");

ZWCursorUpdating::~ZWCursorUpdating() = default;

ZWCursorUpdating* ZWCursorUpdating::delegateInUserInfo(const QVariantMap& userInfo)
{
    const QVariant entry = userInfo.value(kZWTrackingAreaDelegateKey);
    if (const ZWObjectPtr object = ZWObjectFromVariant(entry))
        return dynamic_cast<ZWCursorUpdating*>(object.get());
    if (entry.canConvert<QObject*>())
        return dynamic_cast<ZWCursorUpdating*>(entry.value<QObject*>());
    return nullptr;
}
