/*
 * Logs each tracking-area and cursor call as a Call holding its method name and a copy of the
 * event. Only cursor updates also keep their user info. methods() reduces the log to its names, in
 * order.
 */
#include "RecordingTrackingAreaOwner.h"

ZW_DEFINE_CLASS(RecordingTrackingAreaOwner, ZWObject)

QStringList RecordingTrackingAreaOwner::methods() const
{
    QStringList names;
    for (const Call& call : calls)
        names.append(call.method);
    return names;
}

void RecordingTrackingAreaOwner::mouseEntered(const ZWEvent& event)
{
    calls.append({QStringLiteral("mouseEntered"), event, {}});
}

void RecordingTrackingAreaOwner::mouseExited(const ZWEvent& event)
{
    calls.append({QStringLiteral("mouseExited"), event, {}});
}

void RecordingTrackingAreaOwner::mouseMoved(const ZWEvent& event)
{
    calls.append({QStringLiteral("mouseMoved"), event, {}});
}

void RecordingTrackingAreaOwner::cursorUpdateWithUserInfo(const QVariantMap& userInfo, const ZWEvent* event)
{
    // A missing event is stored as a default-constructed ZWEvent, so every Call holds an event.
    calls.append({QStringLiteral("cursorUpdateWithUserInfo"), event ? *event : ZWEvent(), userInfo});
}
