/*
 * Translates Qt input events into ZWEvent values for the canvas code. fromQtEvent switches on the
 * Qt event type and handles mouse, key, wheel, native gesture, touch and drag events. Each fills
 * the event type, modifier flags, local and global location and its own fields; all but drags also
 * fill a timestamp in seconds. Any other type gives no event. The static helpers map Qt modifiers,
 * keys and key text to the event's own codes, and userData reads the tracking area's user info.
 */
#include "ZWEvent.h"

#include "ZWTrackingArea.h"

#include <QCursor>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// Widgets and windows map through Qt; any other receiver leaves the point unchanged, as in
// mapFromGlobal below.
QPointF mapToGlobal(const QObject* receiver, const QPointF& point)
{
    if (const auto* widget = qobject_cast<const QWidget*>(receiver))
        return widget->mapToGlobal(point);
    if (const auto* window = qobject_cast<const QWindow*>(receiver))
        return window->mapToGlobal(point);
    return point;
}

QPointF mapFromGlobal(const QObject* receiver, const QPointF& point)
{
    if (const auto* widget = qobject_cast<const QWidget*>(receiver))
        return widget->mapFromGlobal(point);
    if (const auto* window = qobject_cast<const QWindow*>(receiver))
        return window->mapFromGlobal(point);
    return point;
}

// An empty size for other receivers, which leaves touch normalisation below at its default point.
QSizeF sizeOf(const QObject* receiver)
{
    if (const auto* widget = qobject_cast<const QWidget*>(receiver))
        return widget->size();
    if (const auto* window = qobject_cast<const QWindow*>(receiver))
        return window->size();
    return {};
}

// Left wins over right, and any other button, or none, is 2. So a drag with both left and right
// held reports 0.
int buttonNumberOf(Qt::MouseButtons buttons)
{
    if (buttons & Qt::LeftButton)
        return 0;
    if (buttons & Qt::RightButton)
        return 1;
    return 2;
}

ZWEventType mouseEventType(const QMouseEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    // A double click is reported as one more mouse down, so handlers see the second press as well.
    case QEvent::MouseButtonDblClick:
        return event.button() == Qt::LeftButton  ? ZWEventType::LeftMouseDown
               : event.button() == Qt::RightButton ? ZWEventType::RightMouseDown
                                                   : ZWEventType::OtherMouseDown;
    case QEvent::MouseButtonRelease:
        return event.button() == Qt::LeftButton  ? ZWEventType::LeftMouseUp
               : event.button() == Qt::RightButton ? ZWEventType::RightMouseUp
                                                   : ZWEventType::OtherMouseUp;
    default:
        // For moves: no button held is a plain move, otherwise a drag named by the held button,
        // left first, then right.
        if (event.buttons() == Qt::NoButton)
            return ZWEventType::MouseMoved;
        return event.buttons() & Qt::LeftButton    ? ZWEventType::LeftMouseDragged
               : event.buttons() & Qt::RightButton ? ZWEventType::RightMouseDragged
                                                   : ZWEventType::OtherMouseDragged;
    }
}

quint32 touchPhaseOf(QEventPoint::State state)
{
    switch (state) {
    case QEventPoint::Pressed:
        return kZWTouchPhaseBegan;
    case QEventPoint::Stationary:
        return kZWTouchPhaseStationary;
    case QEventPoint::Released:
        return kZWTouchPhaseEnded;
    // Moved and any other state map to moved.
    default:
        return kZWTouchPhaseMoved;
    }
}

// Qt normalises over the device's geometry where the platform reports one; otherwise the touch is
// placed over the receiver. Either way y is turned to run upwards, as on the touchpad.
QPointF normalizedTouchPosition(const QEventPoint& point, const QObject* receiver)
{
    QPointF position;
    if (point.device() && !point.device()->availableVirtualGeometry().isNull()) {
        position = point.normalizedPosition();
    } else {
        const QSizeF area = sizeOf(receiver);
        const QPointF local = mapFromGlobal(receiver, point.globalPosition());
        // A receiver without a size leaves the position at (0, 0), which the flip below turns into
        // (0, 1).
        if (area.width() > 0 && area.height() > 0)
            position = QPointF(local.x() / area.width(), local.y() / area.height());
    }
    // Example: the normalised point (0.25, 0.1), near the top, becomes (0.25, 0.9).
    return QPointF(position.x(), 1.0 - position.y());
}

void fillInput(ZWEvent& zwEvent, const QInputEvent& event)
{
    // Qt timestamps are in milliseconds and events carry seconds: 1500 becomes 1.5.
    zwEvent.setTimestamp(double(event.timestamp()) / 1000.0);
    zwEvent.setModifierFlags(ZWEvent::modifierFlagsFromQt(event.modifiers()));
}

} // namespace

std::optional<ZWEvent> ZWEvent::fromQtEvent(const QEvent& event, const QObject* receiver)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        ZWEvent result(mouseEventType(mouse));
        fillInput(result, mouse);
        result.m_location = mouse.position();
        result.m_globalLocation = mouse.globalPosition();
        // Press and release use the button that changed; moves use the buttons held, ranked by
        // buttonNumberOf.
        result.m_buttonNumber = buttonNumberOf(mouse.button() != Qt::NoButton ? Qt::MouseButtons(mouse.button()) : mouse.buttons());
        return result;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        ZWEvent result(event.type() == QEvent::KeyPress ? ZWEventType::KeyDown : ZWEventType::KeyUp);
        fillInput(result, key);
        // Key events carry no position, so the event takes the cursor's current position, mapped
        // into the receiver.
        result.m_globalLocation = QCursor::pos();
        result.m_location = mapFromGlobal(receiver, result.m_globalLocation);
        result.m_keyCode = keyCodeFromQtKey(key.key());
        result.m_charactersIgnoringModifiers = charactersIgnoringModifiersForKey(key);
        return result;
    }
    case QEvent::Wheel: {
        const auto& wheel = static_cast<const QWheelEvent&>(event);
        ZWEvent result(ZWEventType::ScrollWheel);
        fillInput(result, wheel);
        result.m_location = wheel.position();
        result.m_globalLocation = wheel.globalPosition();
        // Pixel deltas are used as they are. Otherwise the angle delta is divided by 120, one
        // wheel notch, so one notch gives 1.0.
        result.m_hasPreciseScrollingDeltas = !wheel.pixelDelta().isNull();
        result.m_scrollingDelta = result.m_hasPreciseScrollingDeltas ? QPointF(wheel.pixelDelta())
                                                                     : QPointF(wheel.angleDelta()) / 120.0;
        // Only the momentum phase is marked as changed; every other phase is none.
        result.m_momentumPhase = wheel.phase() == Qt::ScrollMomentum ? kZWEventPhaseChanged : kZWEventPhaseNone;
        return result;
    }
    case QEvent::NativeGesture: {
        const auto& gesture = static_cast<const QNativeGestureEvent&>(event);
        ZWEvent result;
        switch (gesture.gestureType()) {
        case Qt::BeginNativeGesture:
            result.m_type = ZWEventType::BeginGesture;
            break;
        case Qt::EndNativeGesture:
            result.m_type = ZWEventType::EndGesture;
            break;
        case Qt::ZoomNativeGesture:
            result.m_type = ZWEventType::Magnify;
            result.m_magnification = gesture.value();
            break;
        case Qt::SmartZoomNativeGesture:
            result.m_type = ZWEventType::SmartMagnify;
            break;
        default:
            // Other gesture kinds, such as rotation, give no event.
            return std::nullopt;
        }
        fillInput(result, gesture);
        result.m_location = gesture.position();
        result.m_globalLocation = gesture.globalPosition();
        return result;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        const auto& touch = static_cast<const QTouchEvent&>(event);
        ZWEvent result(ZWEventType::Gesture);
        fillInput(result, touch);
        for (const QEventPoint& point : touch.points()) {
            // A cancelled touch sequence marks every point cancelled, whatever its own state.
            const quint32 phase = event.type() == QEvent::TouchCancel ? kZWTouchPhaseCancelled : touchPhaseOf(point.state());
            result.m_touches.append({point.id(), normalizedTouchPosition(point, receiver), phase});
        }
        // The first point gives the event's locations; with no points they stay at their defaults.
        if (!touch.points().isEmpty()) {
            result.m_location = touch.points().first().position();
            result.m_globalLocation = touch.points().first().globalPosition();
        }
        return result;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        const auto& drop = static_cast<const QDropEvent&>(event);
        // Drags are reported as left-button drags and the drop as a left-button release.
        // QDropEvent is not a QInputEvent, so fillInput cannot be used; only the modifiers are
        // copied and no timestamp is set.
        ZWEvent result(event.type() == QEvent::Drop ? ZWEventType::LeftMouseUp : ZWEventType::LeftMouseDragged);
        result.m_modifierFlags = modifierFlagsFromQt(drop.modifiers());
        result.m_location = drop.position();
        result.m_globalLocation = mapToGlobal(receiver, drop.position());
        return result;
    }
    default:
        return std::nullopt;
    }
}

// Maps Qt's modifiers to the event's flags as Qt names them on macOS, where ControlModifier is the
// Command key and MetaModifier the Control key.
quint64 ZWEvent::modifierFlagsFromQt(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= kZWEventModifierFlagShift;
    if (modifiers & Qt::MetaModifier)
        flags |= kZWEventModifierFlagControl;
    if (modifiers & Qt::AltModifier)
        flags |= kZWEventModifierFlagOption;
    if (modifiers & Qt::ControlModifier)
        flags |= kZWEventModifierFlagCommand;
    return flags;
}

quint32 ZWEvent::keyCodeFromQtKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab and takes the Tab code; Shift stays in the modifier flags.
    case Qt::Key_Backtab:
        return kZWKeyCodeTab;
    case Qt::Key_Backspace:
        return kZWKeyCodeDelete;
    case Qt::Key_Escape:
        return kZWKeyCodeEscape;
    case Qt::Key_Left:
        return kZWKeyCodeLeftArrow;
    case Qt::Key_Right:
        return kZWKeyCodeRightArrow;
    case Qt::Key_Down:
        return kZWKeyCodeDownArrow;
    case Qt::Key_Up:
        return kZWKeyCodeUpArrow;
    default:
        // Keys without a code of their own keep their Qt key value, shifted by
        // kZWKeyCodeQtKeyBase.
        return kZWKeyCodeQtKeyBase + quint32(key);
    }
}

QString ZWEvent::charactersIgnoringModifiersForKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Escape:
        // Escape, tab, the delete character for backspace, and carriage return, whatever the
        // modifiers.
        return QStringLiteral("\x1b");
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\x7f");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    // The arrow keys' characters are the platform's function-key characters U+F700 to U+F703.
    case Qt::Key_Up:
        return QString(QChar(0xF700));
    case Qt::Key_Down:
        return QString(QChar(0xF701));
    case Qt::Key_Left:
        return QString(QChar(0xF702));
    case Qt::Key_Right:
        return QString(QChar(0xF703));
    default:
        break;
    }
    // The text the key typed, unless a modifier made it a control character (Ctrl+A types U+0001).
    const QString text = event.text();
    // Text counts only when it is not empty and every character prints; otherwise the character is
    // rebuilt from the key.
    const bool printable = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
    if (printable)
        return text;
    const int key = event.key();
    // Only keys in the printable ASCII range 0x20 to 0x7e are rebuilt; any other key answers an
    // empty string.
    if (key < 0x20 || key > 0x7e)
        return {};
    const QChar character(key);
    // Qt's letter keys are upper-case codes, so without Shift they are lowered: Ctrl+A gives "a"
    // and Ctrl+Shift+A gives "A".
    return QString(event.modifiers() & Qt::ShiftModifier ? character : character.toLower());
}

QPointF ZWEvent::locationInWidget(const QWidget& widget) const
{
    // Maps the global location, so the answer holds for any widget, not only the receiver.
    return widget.mapFromGlobal(m_globalLocation);
}

QVariantMap ZWEvent::userData() const
{
    // An empty map without a tracking area.
    return m_trackingArea ? m_trackingArea->userInfo() : QVariantMap();
}
