#pragma once

#include <QString>
#include <QVariantMap>

class ZWEvent;

// The user-info key of a tracking area that names the object setting the cursor for the area.
extern const QString kZWTrackingAreaDelegateKey; // "delegate"

// The object a tracking area's "delegate" entry names (a ZWObjectPtr in the QVariant, as the editor's
// on-screen controls are model-side objects): it sets the cursor while the mouse is inside the area.
// The canvas view's delegate routes the view's cursor updates to it
// (ZWOpenGLVendrilViewDelegate::cursorUpdate).
class ZWCursorUpdating {
public:
    virtual ~ZWCursorUpdating();

    // `event` is the cursor-update event, or null for an update made without one.
    virtual void cursorUpdateWithUserInfo(const QVariantMap& userInfo, const ZWEvent* event) = 0;

    // The object that `userInfo`'s "delegate" entry names, when it sets cursors; else null.
    static ZWCursorUpdating* delegateInUserInfo(const QVariantMap& userInfo);
};
