/*
 * A widget that passes drawing and input to a delegate. For drawing, the delegate's content
 * texture is copied into a KM surface sized to the widget's backing pixels. That surface is
 * recreated when the size changes, the delegate draws into it, and paintEvent shows its pixels.
 * Mouse, key, wheel, gesture, touch and drag input becomes ZWEvents or drag info for the delegate.
 * A press holds an event-tracking run-loop mode until every button is up. Registered tracking
 * areas are rechecked on each mouse move, enter, leave and last release to send enter, exit, move
 * and cursor-update events.
 */
#include "ZWOpenGLVendrilView.h"

#include "KMPool.h"
#include "KMSurface.h"
#include "KMSurfaceAccessScope.h"
#include "QBTApplication.h"
#include "ZWLog.h"
#include "ZWOpenGLVendrilViewDelegate.h"
#include "ZWTrackingArea.h"

#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>

ZWOpenGLVendrilView::ZWOpenGLVendrilView(QWidget* parent) : QWidget(parent), m_cursors(this)
{
    // Strong focus lets the view take key events by click or Tab.
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking delivers moves with no button held, which tracking areas need for enter, exit
    // and move events.
    setMouseTracking(true);
}

ZWOpenGLVendrilView::~ZWOpenGLVendrilView()
{
    // Drops the view's reference to its current surface.
    KMSurfaceRelease(m_surface);
}

// --- drawing

QSize ZWOpenGLVendrilView::backingPixelSize() const
{
    const qreal ratio = devicePixelRatioF();
    // Example: 200x100 points at ratio 1.5 gives 300x150 pixels.
    return QSize(qRound(width() * ratio), qRound(height() * ratio));
}

QSize ZWOpenGLVendrilView::surfacePixelSize() const
{
    return m_surface ? QSize(int(KMSurfaceGetWidth(m_surface)), int(KMSurfaceGetHeight(m_surface))) : QSize();
}

QRectF ZWOpenGLVendrilView::convertRectToBacking(const QRectF& rect) const
{
    const qreal ratio = devicePixelRatioF();
    return QRectF(rect.topLeft() * ratio, rect.size() * ratio);
}

void ZWOpenGLVendrilView::setNeedsDisplay(bool needsDisplay)
{
    // Clearing the flag schedules nothing. Setting it requests a paint, which draws because the
    // flag is then set.
    m_needsDisplay = needsDisplay;
    if (needsDisplay)
        update();
}

void ZWOpenGLVendrilView::drawNow()
{
    // repaint paints synchronously, and m_showingDrawing tells that paintEvent to use the surface
    // just drawn rather than draw again.
    m_needsDisplay = !drawIntoSurface();
    // The paint shows what was drawn; a failed drawing is not tried again before the next paint.
    m_showingDrawing = true;
    repaint();
    m_showingDrawing = false;
}

void ZWOpenGLVendrilView::setValue(const QVariant& value, const QString& uiContextAttribute)
{
    // Stores the value under the attribute name, replacing any earlier one; nothing is redrawn.
    m_uiContextAttributes.insert(uiContextAttribute, value);
}

bool ZWOpenGLVendrilView::drawIntoSurface()
{
    // Without a delegate there is no content and no pool, so the surface is only sized and left
    // undrawn.
    KMTextureRef content = m_delegate ? m_delegate->contentTextureForVendrilView(this) : nullptr;
    KMPoolRef creationPool = m_delegate ? m_delegate->kmPoolForSurfaceCreation() : nullptr;
    KMSurfaceAccessScope access;
    // Returning false keeps the view marked as needing display.
    if (!access.granted()) {
        ZWLog(QStringLiteral("** %s: surface access refused, the view shows its last drawing"), ZW_METHOD_NAME);
        return false;
    }
    const QSize size = backingPixelSize();
    // A zero-sized view has nothing to draw and counts as done.
    if (size.isEmpty())
        return true;
    // The surface is recreated only on a size change; otherwise the same surface is drawn over.
    if (surfacePixelSize() != size) {
        KMError error{};
        KMSurfaceRef surface = KMSurfaceCreate(uint32_t(size.width()), uint32_t(size.height()), 1, &error);
        if (!surface) {
            // Failure returns false before touching m_surface, so the last drawing stays on show.
            ZWLog(QStringLiteral("** %s: no surface of %d x %d view pixels (%i, %s)"), ZW_METHOD_NAME, size.width(),
                  size.height(), error.code, error.message ? error.message : "");
            KMErrorFree(&error);
            return false;
        }
        // The pool receives its own retained reference, separate from the one the view keeps.
        if (creationPool)
            KMPoolAutorelease(creationPool, KMSurfaceRetain(surface));
        KMSurfaceRelease(m_surface);
        m_surface = surface;
    }
    // Content is copied first and the delegate then draws over it.
    if (content)
        KMSurfaceCopyTexture(m_surface, content);
    if (m_delegate)
        m_delegate->drawContentsForVendrilView(this, m_surface);
    return true;
}

void ZWOpenGLVendrilView::paintEvent(QPaintEvent*)
{
    // Draws before showing when the view is marked, or when the backing size no longer matches the
    // surface, for example after the pixel ratio changes.
    if (!m_showingDrawing && (m_needsDisplay || surfacePixelSize() != backingPixelSize()))
        m_needsDisplay = !drawIntoSurface();
    if (!m_surface)
        return;
    size_t rowBytes = 0;
    uint8_t* pixels = KMSurfaceGetPixels(m_surface, &rowBytes);
    if (!pixels)
        return;
    const QSize size = surfacePixelSize();
    // The QImage wraps the surface's pixels using its row stride, without copying them, and is
    // used only within this call.
    QImage image(pixels, size.width(), size.height(), qsizetype(rowBytes), QImage::Format_ARGB32_Premultiplied);
    // The ratio makes drawImage map backing pixels onto the widget's point grid.
    image.setDevicePixelRatio(devicePixelRatioF());
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), image);
}

void ZWOpenGLVendrilView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Marking suffices, because Qt paints a visible widget after a resize.
    m_needsDisplay = true;
}

void ZWOpenGLVendrilView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden view hears no release: the press it was tracking is over.
    endMouseTracking();
    m_mouseLocation.reset();
}

// --- events

ZWEvent ZWOpenGLVendrilView::eventFor(const QInputEvent& event) const
{
    // Input that ZWEvent cannot translate yields a default event, which still gets an event
    // number.
    ZWEvent result = ZWEvent::fromQtEvent(event, this).value_or(ZWEvent());
    result.setEventNumber(QBTApplication::eventNumberFor(event));
    return result;
}

void ZWOpenGLVendrilView::pressed(const QMouseEvent& event)
{
    // The pressed button is OR-ed in so that it counts as held.
    m_buttonsDown = event.buttons() | event.button();
    // Only the first of overlapping presses enters the run-loop mode, which lasts until every
    // button is up.
    if (!m_eventTracking)
        m_eventTracking.emplace(ZWRunLoopMode::EventTracking);
    ZWEvent press = eventFor(event);
    press.setClickCount(m_clicks.countPress(event));
    if (event.button() == Qt::LeftButton) {
        // Only a left press leads to drag and up calls; a right press gets a down call alone.
        m_leftButtonTracked = true;
        if (m_delegate)
            m_delegate->handleMouseDown(press, this);
    } else if (event.button() == Qt::RightButton) {
        if (m_delegate)
            m_delegate->handleRightMouseDown(press, this);
    }
}

void ZWOpenGLVendrilView::mousePressEvent(QMouseEvent* event)
{
    pressed(*event);
}

void ZWOpenGLVendrilView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt follows the second press of a double click with this event; that press was counted. Where a
    // platform sends it in place of the second press, it is the press.
    if (m_clicks.isSecondDeliveryOfLastPress(*event))
        return;
    pressed(*event);
}

void ZWOpenGLVendrilView::mouseMoveEvent(QMouseEvent* event)
{
    m_mouseLocation = event->position();
    ZWEvent move = eventFor(*event);
    // Tracking areas see every move, drags included, and isTracking filters out areas that ignore
    // drags.
    trackMouse(event, &move);
    // A drag reaches the delegate only for a left press it was told of, while the left button is
    // still held, and carries the current click count.
    if (m_leftButtonTracked && (event->buttons() & Qt::LeftButton) && m_delegate) {
        move.setClickCount(m_clicks.clickCount());
        m_delegate->handleMouseDragged(move, this);
    }
}

void ZWOpenGLVendrilView::mouseReleaseEvent(QMouseEvent* event)
{
    m_buttonsDown = event->buttons();
    if (event->button() == Qt::LeftButton && m_leftButtonTracked) {
        m_leftButtonTracked = false;
        ZWEvent release = eventFor(*event);
        release.setClickCount(m_clicks.clickCount());
        if (m_delegate)
            m_delegate->handleMouseUp(release, this);
    }
    // Areas that ignore drags are rechecked only when the last button is up, so they then catch up
    // with where the mouse is.
    if (m_buttonsDown == Qt::NoButton) {
        endMouseTracking();
        trackMouse(event, nullptr);
    }
}

void ZWOpenGLVendrilView::endMouseTracking()
{
    m_buttonsDown = Qt::NoButton;
    m_leftButtonTracked = false;
    m_eventTracking.reset();
}

void ZWOpenGLVendrilView::wheelEvent(QWheelEvent* event)
{
    // A wheel event the delegate does not handle stays unaccepted and goes on to the parent.
    event->setAccepted(m_delegate && m_delegate->handleScrollWheel(eventFor(*event), this));
}

namespace {

// A modifier key alone changes the modifiers; it is no key event of its own.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace

void ZWOpenGLVendrilView::keyPressEvent(QKeyEvent* event)
{
    // Modifier-only keys stay unaccepted, so they pass on; the delegate sees other keys.
    event->setAccepted(!isModifierKey(event->key()) && m_delegate && m_delegate->handleKeyDown(eventFor(*event), this));
}

void ZWOpenGLVendrilView::keyReleaseEvent(QKeyEvent* event)
{
    event->setAccepted(!isModifierKey(event->key()) && m_delegate && m_delegate->handleKeyUp(eventFor(*event), this));
}

bool ZWOpenGLVendrilView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::NativeGesture:
        // Native gestures never reach QWidget::event; the result says whether the delegate handled
        // them.
        return handleGesture(*event);
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        // Touches this view does not take fall through to QWidget.
        if (handleTouches(*event))
            return true;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool ZWOpenGLVendrilView::handleGesture(QEvent& event)
{
    const std::optional<ZWEvent> gesture = ZWEvent::fromQtEvent(event, this);
    bool handled = false;
    if (gesture && m_delegate) {
        ZWEvent numbered = *gesture;
        numbered.setEventNumber(QBTApplication::eventNumberFor(static_cast<const QInputEvent&>(event)));
        switch (numbered.type()) {
        case ZWEventType::BeginGesture:
            handled = m_delegate->handleBeginGesture(numbered, this);
            break;
        case ZWEventType::EndGesture:
            handled = m_delegate->handleEndGesture(numbered, this);
            break;
        case ZWEventType::Magnify:
            handled = m_delegate->handleMagnify(numbered, this);
            break;
        case ZWEventType::SmartMagnify:
            handled = m_delegate->handleSmartMagnify(numbered, this);
            break;
        default:
            break;
        }
    }
    event.setAccepted(handled);
    return handled;
}

bool ZWOpenGLVendrilView::handleTouches(QEvent& event)
{
    const auto& touch = static_cast<const QTouchEvent&>(event);
    // Takes only touchpad touches, and only while touch acceptance is on; other touch devices are
    // left to QWidget.
    if (!m_acceptsTouchEvents || !touch.device() || touch.device()->type() != QInputDevice::DeviceType::TouchPad)
        return false;
    if (m_delegate)
        m_delegate->handleTouchesMovedInGesture(eventFor(touch), this);
    // The view takes the whole touch sequence, whatever the delegate made of this part of it.
    event.accept();
    return true;
}

void ZWOpenGLVendrilView::setAcceptsTouchEvents(bool accepts)
{
    m_acceptsTouchEvents = accepts;
    // The Qt attribute must be set as well, or the widget receives no touch events.
    setAttribute(Qt::WA_AcceptTouchEvents, accepts);
}

// --- drags

void ZWOpenGLVendrilView::registerForDraggedTypes(const QStringList& types)
{
    m_draggedTypes = types;
    // Drops are enabled only while at least one type is registered.
    setAcceptDrops(!types.isEmpty());
}

bool ZWOpenGLVendrilView::takesDrag(const QMimeData* data) const
{
    // A drag is taken when it offers any registered format; null data is refused.
    return data && std::any_of(m_draggedTypes.begin(), m_draggedTypes.end(), [&](const QString& type) { return data->hasFormat(type); });
}

ZWDragOperation ZWOpenGLVendrilView::askDragOperation(QDropEvent& event, bool didEnter)
{
    const ZWDraggingInfo drag(*event.mimeData(), event.position(), ZWEvent::modifierFlagsFromQt(event.modifiers()));
    const ZWDragOperation operation = m_delegate ? m_delegate->dragOperationForDrag(drag, this, didEnter) : ZWDragOperation::None;
    // Only Copy accepts the event; any other answer from the delegate ignores it.
    if (operation == ZWDragOperation::Copy)
        event.acceptProposedAction();
    else
        event.ignore();
    return operation;
}

void ZWOpenGLVendrilView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!takesDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // m_dragInside marks a drag taken at entry; moves and drops of a drag refused at entry are
    // ignored.
    m_dragInside = true;
    askDragOperation(*event, true);
}

void ZWOpenGLVendrilView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_dragInside || !takesDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    askDragOperation(*event, false);
}

void ZWOpenGLVendrilView::dragLeaveEvent(QDragLeaveEvent*)
{
    // An exit is sent only for a drag that was taken at entry.
    if (!std::exchange(m_dragInside, false))
        return;
    if (m_delegate)
        m_delegate->dragExitedVendrilView(this);
}

void ZWOpenGLVendrilView::dropEvent(QDropEvent* event)
{
    // The flag is cleared whatever the drop's outcome, and the data types are checked again here.
    const bool inside = std::exchange(m_dragInside, false);
    const bool taken = inside && takesDrag(event->mimeData()) && m_delegate
                       && m_delegate->performDragOperation(
                              ZWDraggingInfo(*event->mimeData(), event->position(),
                                             ZWEvent::modifierFlagsFromQt(event->modifiers())),
                              this);
    if (taken)
        event->acceptProposedAction();
    else
        event->ignore();
}

// --- mouse tracking

void ZWOpenGLVendrilView::addTrackingArea(const std::shared_ptr<ZWTrackingArea>& area)
{
    // Null and already-added areas are ignored. A new area starts with the mouse counted outside,
    // so the next tracking pass sends it an enter if the mouse is in it.
    if (area && !hasTrackingArea(area))
        m_trackingAreas.append({area, false});
}

void ZWOpenGLVendrilView::removeTrackingArea(const std::shared_ptr<ZWTrackingArea>& area)
{
    // Removal compares pointers, and a trackMouse pass under way skips a removed area through its
    // hasTrackingArea checks.
    m_trackingAreas.removeIf([&](const TrackedArea& tracked) { return tracked.area == area; });
}

QList<std::shared_ptr<ZWTrackingArea>> ZWOpenGLVendrilView::trackingAreas() const
{
    QList<std::shared_ptr<ZWTrackingArea>> areas;
    areas.reserve(m_trackingAreas.size());
    for (const TrackedArea& tracked : m_trackingAreas)
        areas.append(tracked.area);
    return areas;
}

bool ZWOpenGLVendrilView::hasTrackingArea(const std::shared_ptr<ZWTrackingArea>& area) const
{
    return std::any_of(m_trackingAreas.begin(), m_trackingAreas.end(), [&](const TrackedArea& tracked) { return tracked.area == area; });
}

bool ZWOpenGLVendrilView::isTracking(const ZWTrackingArea& area) const
{
    const quint32 options = area.options();
    // While any button is held, only areas enabled during drags track.
    if (m_buttonsDown != Qt::NoButton && !(options & kZWTrackingEnabledDuringMouseDrag))
        return false;
    // Always is checked first, then key window, then active application; an area with none of
    // these flags also tracks.
    if (options & kZWTrackingActiveAlways)
        return true;
    if (options & kZWTrackingActiveInKeyWindow)
        return isActiveWindow();
    if (options & kZWTrackingActiveInActiveApp)
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    return true;
}

bool ZWOpenGLVendrilView::areaHoldsMouse(const ZWTrackingArea& area) const
{
    if (!m_mouseLocation)
        return false;
    // Visible-rect areas follow the widget's visible region rather than the area's own shape.
    if (area.options() & kZWTrackingInVisibleRect)
        return visibleRegion().contains(m_mouseLocation->toPoint());
    return area.containsPoint(*m_mouseLocation);
}

ZWEvent ZWOpenGLVendrilView::trackingEvent(ZWEventType type, const std::shared_ptr<ZWTrackingArea>& area,
                                           const QInputEvent* source) const
{
    ZWEvent event(type);
    // Synthesised events take a fresh event number, unlike events converted from Qt input.
    event.setEventNumber(QBTApplication::nextEventNumber());
    event.setModifierFlags(ZWEvent::modifierFlagsFromQt(source ? source->modifiers() : QGuiApplication::keyboardModifiers()));
    // Qt timestamps are milliseconds, converted here to seconds: 1500 becomes 1.5.
    if (source)
        event.setTimestamp(double(source->timestamp()) / 1000.0);
    // After a leave the location is unset, and events carry the origin.
    const QPointF location = m_mouseLocation.value_or(QPointF());
    event.setLocation(location);
    event.setGlobalLocation(mapToGlobal(location));
    event.setTrackingArea(area);
    return event;
}

// Leaving areas goes first, so that the cursor of an area entered by the same move is the one that
// stays; areas added or removed by an owner during the walk are taken as they are.
void ZWOpenGLVendrilView::trackMouse(const QInputEvent* source, const ZWEvent* move)
{
    QList<std::shared_ptr<ZWTrackingArea>> exited, entered, movedIn;
    // The first pass only updates states and collects areas, so callbacks cannot disturb the list
    // being walked.
    for (TrackedArea& tracked : m_trackingAreas) {
        if (!isTracking(*tracked.area))
            continue;
        const bool inside = areaHoldsMouse(*tracked.area);
        if (inside != tracked.mouseInside) {
            tracked.mouseInside = inside;
            (inside ? entered : exited).append(tracked.area);
        } else if (inside && move) {
            movedIn.append(tracked.area);
        }
    }
    for (const auto& area : exited) {
        // Any callback may remove areas, so each area is checked for removal before it is called.
        if (hasTrackingArea(area) && (area->options() & kZWTrackingMouseEnteredAndExited))
            area->mouseExited(trackingEvent(ZWEventType::MouseExited, area, source));
    }
    for (const auto& area : entered) {
        if (hasTrackingArea(area) && (area->options() & kZWTrackingMouseEnteredAndExited))
            area->mouseEntered(trackingEvent(ZWEventType::MouseEntered, area, source));
        // Checked again because mouseEntered may have removed the area.
        if (hasTrackingArea(area) && (area->options() & kZWTrackingCursorUpdate))
            sendCursorUpdate(area, source);
    }
    for (const auto& area : movedIn) {
        if (hasTrackingArea(area) && (area->options() & kZWTrackingMouseMoved)) {
            // Each area gets its own copy of the move, naming that area.
            ZWEvent inArea = *move;
            inArea.setTrackingArea(area);
            area->mouseMoved(inArea);
        }
    }
}

void ZWOpenGLVendrilView::sendCursorUpdate(const std::shared_ptr<ZWTrackingArea>& area, const QInputEvent* source)
{
    if (m_delegate)
        m_delegate->cursorUpdate(trackingEvent(ZWEventType::CursorUpdate, area, source));
}

void ZWOpenGLVendrilView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_mouseLocation = event->position();
    trackMouse(event, nullptr);
}

void ZWOpenGLVendrilView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_mouseLocation.reset();
    trackMouse(nullptr, nullptr);
}

void ZWOpenGLVendrilView::invalidateCursorRects()
{
    // Invalidations made before the queued call runs collapse into a single update.
    if (std::exchange(m_cursorUpdatePending, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before updating, so an invalidation made during the update
            // queues another one.
            m_cursorUpdatePending = false;
            updateCursorForMouseLocation();
        },
        Qt::QueuedConnection);
}

void ZWOpenGLVendrilView::updateCursorForMouseLocation()
{
    // Only the first area in added order that wants cursor updates, is tracking and holds the
    // mouse gets a cursor update.
    for (const TrackedArea& tracked : m_trackingAreas) {
        if ((tracked.area->options() & kZWTrackingCursorUpdate) && isTracking(*tracked.area) && areaHoldsMouse(*tracked.area)) {
            sendCursorUpdate(tracked.area, nullptr);
            return;
        }
    }
}
