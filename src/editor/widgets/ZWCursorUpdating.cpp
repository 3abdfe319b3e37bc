/*
 * Finds the object a tracking area's user info names under the delegate key, when it sets cursors.
 */
#include "ZWCursorUpdating.h"

#include "ZWObject.h"

const QString kZWTrackingAreaDelegateKey = QStringLiteral("delegate");

ZWCursorUpdating::~ZWCursorUpdating() = default;

ZWCursorUpdating* ZWCursorUpdating::delegateInUserInfo(const QVariantMap& userInfo)
{
    const ZWObjectPtr object = ZWObjectFromVariant(userInfo.value(kZWTrackingAreaDelegateKey));
    // Null when the named object does not implement ZWCursorUpdating.
    return dynamic_cast<ZWCursorUpdating*>(object.get());
}
