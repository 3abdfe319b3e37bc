#pragma once

#include "ZWCursorUpdating.h"
#include "ZWEvent.h"
#include "ZWObject.h"
#include "ZWTrackingAreaOwner.h"

#include <QList>
#include <QStringList>

// An owner of tracking areas that also sets their cursors (what the editor's on-screen controls are
// to the canvas view): it records each call, with its event and, for cursor updates, the user info.
// Put it in an area's user info with ZWVariant, under kZWTrackingAreaDelegateKey.
class RecordingTrackingAreaOwner : public ZWObject, public ZWTrackingAreaOwner, public ZWCursorUpdating {
    ZW_OBJECT(RecordingTrackingAreaOwner, ZWObject)
public:
    struct Call {
        QString method; // "mouseEntered", "mouseExited", "mouseMoved", "cursorUpdateWithUserInfo"
        ZWEvent event;
        QVariantMap userInfo;
    };
    QList<Call> calls;

    QStringList methods() const;

    void mouseEntered(const ZWEvent& event) override;
    void mouseExited(const ZWEvent& event) override;
    void mouseMoved(const ZWEvent& event) override;
    void cursorUpdateWithUserInfo(const QVariantMap& userInfo, const ZWEvent* event) override;
};
