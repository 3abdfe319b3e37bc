#pragma once

#include "KMTypes.h"
#include "ZWClickCounter.h"
#include "ZWCursorStack.h"
#include "ZWDraggingInfo.h"
#include "ZWEvent.h"
#include "ZWRunLoopModeScope.h"

#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <optional>

class QInputEvent;
class QMimeData;
class ZWOpenGLVendrilViewDelegate;
class ZWTrackingArea;

// The view the canvas draws into and takes its input from. Despite its name it draws on the CPU: the
// view owns a rendering-framework surface of its size in view pixels (points times the device pixel
// ratio), its delegate draws into that surface, and the view shows the surface through a QImage over
// its memory, without a copy.
//
// Drawing. A paint draws when the view was marked (setNeedsDisplay(true), a resize, a change of device
// pixel ratio): it asks the delegate for a content texture and a pool for new surfaces, takes the
// surface access with a pool for the thread, makes the surface again when its size changed, copies the
// content texture in, and lets the delegate draw. Any other paint (an expose, a grab) shows the last
// drawing without asking the delegate. A refused surface access is logged and the last drawing shows;
// the mark stays, so the next paint tries again. Marking many times before a paint draws once.
//
// Events. Each mouse, scroll, gesture and key event goes to the delegate as a ZWEvent (locations in
// view points, y down) and the answer says whether it was handled; an unhandled key, scroll or
// gesture event is ignored so that it reaches the parent widget. The left button goes to
// handleMouseDown / handleMouseDragged / handleMouseUp, the right button's press to
// handleRightMouseDown; other buttons reach nobody. Presses count clicks (a press within the
// double-click interval and distance of the previous one of the same button counts one more). From a
// press to the release of the last button the view holds an event-tracking run-loop mode scope.
// Pinches and smart zooms arrive as native gestures (begin and end gestures included), two-finger
// pans as wheel events with pixel deltas, and touchpad touches (setAcceptsTouchEvents) go to
// handleTouchesMovedInGesture.
//
// Drags. A drag that carries one of the registered types asks the delegate for an operation as it
// enters and moves (copy accepts Qt's proposed action, none ignores the drag), tells the delegate
// when it leaves, and hands it the drop.
//
// Mouse tracking. Tracking areas (see ZWTrackingArea) hear the mouse enter, leave and move; entering
// an area with the cursor-update option sends the delegate a cursor update, and invalidating the
// cursor rectangles sends one again, on the next event-loop turn, for the first such area under the
// mouse. The view's cursors are a stack (cursorStack()).
class ZWOpenGLVendrilView : public QWidget {
    Q_OBJECT
public:
    explicit ZWOpenGLVendrilView(QWidget* parent = nullptr);
    ~ZWOpenGLVendrilView() override;

    // The delegate is not owned; it clears itself (setDelegate(nullptr)) before it goes away.
    ZWOpenGLVendrilViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(ZWOpenGLVendrilViewDelegate* delegate) { m_delegate = delegate; }

    // --- drawing
    // The surface of the latest drawing (borrowed), null before the first.
    KMSurfaceRef surface() const { return m_surface; }
    // The view's size in view pixels, the size its surface is made at.
    QSize backingPixelSize() const;
    QRectF convertRectToBacking(const QRectF& rect) const;
    void setNeedsDisplay(bool needsDisplay);
    bool needsDisplay() const { return m_needsDisplay; }
    // Draws at once and shows the drawing.
    void drawNow();
    // Named attributes of the drawing context (the canvas sets "isDocumentCanvas").
    void setValue(const QVariant& value, const QString& uiContextAttribute);
    QVariant valueForUIContextAttribute(const QString& attribute) const { return m_uiContextAttributes.value(attribute); }

    // --- input
    void setAcceptsTouchEvents(bool accepts);
    bool acceptsTouchEvents() const { return m_acceptsTouchEvents; }
    // The pasteboard types of the drags the view takes (Qt MIME formats; kZWURLPboardType for URLs).
    void registerForDraggedTypes(const QStringList& types);
    QStringList registeredDraggedTypes() const { return m_draggedTypes; }

    // --- mouse tracking and cursors
    // An area is on the view once; adding it again changes nothing. A removed area hears nothing more.
    void addTrackingArea(const std::shared_ptr<ZWTrackingArea>& area);
    void removeTrackingArea(const std::shared_ptr<ZWTrackingArea>& area);
    QList<std::shared_ptr<ZWTrackingArea>> trackingAreas() const;
    void invalidateCursorRects();
    // Where the mouse was last seen over the view (points); none while it is elsewhere.
    std::optional<QPointF> mouseLocation() const { return m_mouseLocation; }
    ZWCursorStack& cursorStack() { return m_cursors; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct TrackedArea {
        std::shared_ptr<ZWTrackingArea> area;
        bool mouseInside = false;
    };

    bool drawIntoSurface();
    QSize surfacePixelSize() const;
    ZWEvent eventFor(const QInputEvent& event) const;
    void pressed(const QMouseEvent& event);
    void endMouseTracking();
    bool handleGesture(QEvent& event);
    bool handleTouches(QEvent& event);
    bool takesDrag(const QMimeData* data) const;
    ZWDragOperation askDragOperation(QDropEvent& event, bool didEnter);

    // Tells the areas what the mouse did; `move` is the event of a mouse move, null otherwise.
    void trackMouse(const QInputEvent* source, const ZWEvent* move);
    bool isTracking(const ZWTrackingArea& area) const;
    bool areaHoldsMouse(const ZWTrackingArea& area) const;
    bool hasTrackingArea(const std::shared_ptr<ZWTrackingArea>& area) const;
    ZWEvent trackingEvent(ZWEventType type, const std::shared_ptr<ZWTrackingArea>& area, const QInputEvent* source) const;
    void sendCursorUpdate(const std::shared_ptr<ZWTrackingArea>& area, const QInputEvent* source);
    void updateCursorForMouseLocation();

    ZWOpenGLVendrilViewDelegate* m_delegate = nullptr;
    KMSurfaceRef m_surface = nullptr;
    bool m_needsDisplay = true;
    bool m_showingDrawing = false; // drawNow's paint, which shows and does not draw
    QVariantMap m_uiContextAttributes;
    bool m_acceptsTouchEvents = false;
    QStringList m_draggedTypes;
    bool m_dragInside = false;

    Qt::MouseButtons m_buttonsDown;
    bool m_leftButtonTracked = false;
    std::optional<ZWRunLoopModeScope> m_eventTracking;
    ZWClickCounter m_clicks;

    QList<TrackedArea> m_trackingAreas;
    std::optional<QPointF> m_mouseLocation;
    bool m_cursorUpdatePending = false;
    ZWCursorStack m_cursors;
};

// The name some callers know the view by.
using ZWVendrilView = ZWOpenGLVendrilView;
