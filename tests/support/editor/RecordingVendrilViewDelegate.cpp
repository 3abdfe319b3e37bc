/*
 * Every event handler goes through record(). It logs the call with the run-loop mode current at
 * that moment and answers handled unless the method's name is in `unhandled`. The drag callbacks
 * go through recordDrag(), which also copies the drag's types, the data for each type and the
 * location. Drawing and resource requests only raise counters and hand back what the test stored.
 * clear() resets the log and counters between phases of a test.
 */
#include "RecordingVendrilViewDelegate.h"

#include "KMSurface.h"

QList<RecordingVendrilViewDelegate::Call> RecordingVendrilViewDelegate::callsTo(const QString& method) const
{
    QList<Call> found;
    for (const Call& call : calls) {
        if (call.method == method)
            found.append(call);
    }
    return found;
}

QStringList RecordingVendrilViewDelegate::methods() const
{
    QStringList names;
    for (const Call& call : calls)
        names.append(call.method);
    return names;
}

// `lastSurfaceSize` and every answer field are left as they are, so a test that clears between
// steps keeps its configuration.
void RecordingVendrilViewDelegate::clear()
{
    calls.clear();
    drawCount = 0;
    contentTextureRequests = 0;
    surfacePoolRequests = 0;
}

bool RecordingVendrilViewDelegate::record(const QString& method, const ZWEvent& event)
{
    // The mode is read at the moment of the call, so a test can check which run-loop mode
    // delivered the event. The drag fields stay empty for plain events.
    calls.append({method, event, ZWRunLoop::currentMode(), false, {}, {}, {}});
    // Example: with "handleMouseUp" in `unhandled`, a mouse-up is still logged but answers false.
    return !unhandled.contains(method);
}

void RecordingVendrilViewDelegate::recordDrag(const QString& method, const ZWDraggingInfo* drag, bool didEnter)
{
    Call call{method, ZWEvent(), ZWRunLoop::currentMode(), didEnter, {}, {}, {}};
    // Without drag info (the exit callback), only the name and mode are kept, and the types, data
    // and location stay empty.
    if (drag) {
        call.dragTypes = drag->types();
        for (const QString& type : std::as_const(call.dragTypes))
            call.dragData.insert(type, drag->dataForType(type));
        call.dragLocation = drag->draggingLocation();
    }
    calls.append(call);
}

void RecordingVendrilViewDelegate::drawContentsForVendrilView(ZWOpenGLVendrilView*, KMSurfaceRef surface)
{
    ++drawCount;
    // The size is stored before `paint` runs, so a paint callback can read lastSurfaceSize for the
    // draw in progress.
    lastSurfaceSize = QSize(int(KMSurfaceGetWidth(surface)), int(KMSurfaceGetHeight(surface)));
    if (paint)
        paint(surface);
}

KMTextureRef RecordingVendrilViewDelegate::contentTextureForVendrilView(ZWOpenGLVendrilView*)
{
    ++contentTextureRequests;
    return contentTexture;
}

KMPoolRef RecordingVendrilViewDelegate::kmPoolForSurfaceCreation()
{
    ++surfacePoolRequests;
    return surfacePool;
}

bool RecordingVendrilViewDelegate::handleMouseDown(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    return record(QStringLiteral("handleMouseDown"), event);
}

bool RecordingVendrilViewDelegate::handleMouseDragged(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    return record(QStringLiteral("handleMouseDragged"), event);
}

bool RecordingVendrilViewDelegate::handleMouseUp(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    return record(QStringLiteral("handleMouseUp"), event);
}

bool RecordingVendrilViewDelegate::handleRightMouseDown(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    return record(QStringLiteral("handleRightMouseDown"), event);
}

bool RecordingVendrilViewDelegate::handleScrollWheel(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    return record(QStringLiteral("handleScrollWheel"), event);
}

bool RecordingVendrilViewDelegate::handleMagnify(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    return record(QStringLiteral("handleMagnify"), event);
}

bool RecordingVendrilViewDelegate::handleSmartMagnify(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    return record(QStringLiteral("handleSmartMagnify"), event);
}

bool RecordingVendrilViewDelegate::handleBeginGesture(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    return record(QStringLiteral("handleBeginGesture"), event);
}

bool RecordingVendrilViewDelegate::handleTouchesMovedInGesture(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    return record(QStringLiteral("handleTouchesMovedInGesture"), event);
}

bool RecordingVendrilViewDelegate::handleEndGesture(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    return record(QStringLiteral("handleEndGesture"), event);
}

bool RecordingVendrilViewDelegate::handleKeyDown(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    return record(QStringLiteral("handleKeyDown"), event);
}

bool RecordingVendrilViewDelegate::handleKeyUp(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    return record(QStringLiteral("handleKeyUp"), event);
}

void RecordingVendrilViewDelegate::cursorUpdate(const ZWEvent& event)
{
    // The update is logged first and then passed to the base class, so the default cursor routing
    // still happens. The handled answer from record() is not used here.
    record(QStringLiteral("cursorUpdate"), event);
    ZWOpenGLVendrilViewDelegate::cursorUpdate(event);
}

ZWDragOperation RecordingVendrilViewDelegate::dragOperationForDrag(const ZWDraggingInfo& drag, ZWOpenGLVendrilView*, bool didEnter)
{
    // didEnter is kept so a test can tell the query on entering from later ones; the answer is the
    // same stored operation either way.
    recordDrag(QStringLiteral("dragOperationForDrag"), &drag, didEnter);
    return dragOperation;
}

bool RecordingVendrilViewDelegate::performDragOperation(const ZWDraggingInfo& drag, ZWOpenGLVendrilView*)
{
    recordDrag(QStringLiteral("performDragOperation"), &drag, false);
    return takesDrop;
}

void RecordingVendrilViewDelegate::dragExitedVendrilView(ZWOpenGLVendrilView*)
{
    // Null drag info puts the exit into the same log with empty drag fields.
    recordDrag(QStringLiteral("dragExitedVendrilView"), nullptr, false);
}
