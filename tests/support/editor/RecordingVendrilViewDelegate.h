#pragma once

#include "ZWEvent.h"
#include "ZWOpenGLVendrilViewDelegate.h"
#include "ZWRunLoop.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <functional>

// A canvas-view delegate that records every call it gets, with the event, the run-loop mode at the
// call and what a drag carried, and answers as the test tells it. Drawing calls `paint` (when set) on
// the surface and counts the draws.
class RecordingVendrilViewDelegate : public ZWOpenGLVendrilViewDelegate {
public:
    struct Call {
        QString method; // "handleMouseDown", "dragOperationForDrag", "cursorUpdate", …
        ZWEvent event;
        ZWRunLoopMode mode = ZWRunLoopMode::Default;
        bool didEnter = false;
        QStringList dragTypes;
        QMap<QString, QByteArray> dragData; // the bytes of each type
        QPointF dragLocation;
    };

    // --- answers
    // Methods (by name) that answer "not handled"; every other event is handled.
    QSet<QString> unhandled;
    ZWDragOperation dragOperation = ZWDragOperation::Copy;
    bool takesDrop = true;
    KMTextureRef contentTexture = nullptr;
    KMPoolRef surfacePool = nullptr;
    std::function<void(KMSurfaceRef surface)> paint;

    // --- what happened
    QList<Call> calls;
    int drawCount = 0;
    QSize lastSurfaceSize;
    int contentTextureRequests = 0;
    int surfacePoolRequests = 0;

    // The calls of one method, in order.
    QList<Call> callsTo(const QString& method) const;
    // The names of the calls, in order.
    QStringList methods() const;
    void clear();

    void drawContentsForVendrilView(ZWOpenGLVendrilView* view, KMSurfaceRef surface) override;
    KMTextureRef contentTextureForVendrilView(ZWOpenGLVendrilView* view) override;
    KMPoolRef kmPoolForSurfaceCreation() override;

    bool handleMouseDown(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleMouseDragged(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleMouseUp(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleRightMouseDown(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleScrollWheel(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleMagnify(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleSmartMagnify(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleBeginGesture(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleTouchesMovedInGesture(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleEndGesture(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleKeyDown(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    bool handleKeyUp(const ZWEvent& event, ZWOpenGLVendrilView* view) override;
    // Records the update, then routes it as every delegate does by default.
    void cursorUpdate(const ZWEvent& event) override;

    ZWDragOperation dragOperationForDrag(const ZWDraggingInfo& drag, ZWOpenGLVendrilView* view, bool didEnter) override;
    bool performDragOperation(const ZWDraggingInfo& drag, ZWOpenGLVendrilView* view) override;
    void dragExitedVendrilView(ZWOpenGLVendrilView* view) override;

private:
    bool record(const QString& method, const ZWEvent& event);
    void recordDrag(const QString& method, const ZWDraggingInfo* drag, bool didEnter);
};
