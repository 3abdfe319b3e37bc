#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class QEvent;
class QKeyEvent;
class QObject;
class QWidget;
class ZWTrackingArea;

// The kinds of input event, numbered as the platform numbers them (code that compares an event's type
// with 10, 11, 17 or 29 keeps working).
enum class ZWEventType : int {
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    MouseEntered = 8,
    MouseExited = 9,
    KeyDown = 10,
    KeyUp = 11,
    CursorUpdate = 17,
    BeginGesture = 19,
    EndGesture = 20,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
    Gesture = 29, // touches moved on the touchpad
    Magnify = 30,
    SmartMagnify = 32,
};

// Modifier bits of ZWEvent::modifierFlags. Ctrl is the command key on Linux; the Meta key plays the
// platform's Control key (a Meta-click is a Control-click).
enum : quint64 {
    kZWEventModifierFlagShift = 0x20000,   // Shift
    kZWEventModifierFlagControl = 0x40000, // Meta
    kZWEventModifierFlagOption = 0x80000,  // Alt
    kZWEventModifierFlagCommand = 0x100000, // Ctrl
};

// Key codes of the keys the editor reads by code; every other key is 0x100 + its Qt key.
enum : quint32 {
    kZWKeyCodeTab = 48,
    kZWKeyCodeDelete = 51, // Backspace
    kZWKeyCodeEscape = 53,
    kZWKeyCodeLeftArrow = 123,
    kZWKeyCodeRightArrow = 124,
    kZWKeyCodeDownArrow = 125,
    kZWKeyCodeUpArrow = 126,
    kZWKeyCodeQtKeyBase = 0x100,
};

// Phases of scrolling (ZWEvent::momentumPhase) and of touches (ZWTouch::phase).
enum : quint32 {
    kZWEventPhaseNone = 0,
    kZWEventPhaseBegan = 1,
    kZWEventPhaseStationary = 2,
    kZWEventPhaseChanged = 4,
    kZWEventPhaseEnded = 8,
    kZWEventPhaseCancelled = 16,
};
enum : quint32 {
    kZWTouchPhaseBegan = 1,
    kZWTouchPhaseMoved = 2,
    kZWTouchPhaseStationary = 4,
    kZWTouchPhaseEnded = 8,
    kZWTouchPhaseCancelled = 16,
};

// One finger on the touchpad. The normalised position runs from (0, 0) at the bottom left of the
// touchpad to (1, 1) at its top right (y up, as the touchpad reports it). Qt does not report the
// touchpad's size: every touch answers 160 × 100 points, the aspect ratio 1.6 of a common touchpad.
struct ZWTouch {
    qint64 identity = 0;
    QPointF normalizedPosition;
    quint32 phase = 0;
    QSizeF deviceSize = kDeviceSize;

    static constexpr QSizeF kDeviceSize = QSizeF(160.0, 100.0);
    friend bool operator==(const ZWTouch&, const ZWTouch&) = default;
};

// An input event as the editor reads it: made by the canvas view from Qt's event (with the view's
// click count and the application's event number), by the view's mouse tracking (entered, exited,
// cursor update), and by the application object for its current event.
//
// Locations are in points, y down, relative to the widget the event was made for (the view, or the
// window for the application's current event); globalLocation is on the screen.
class ZWEvent {
public:
    ZWEvent() = default;
    explicit ZWEvent(ZWEventType type) : m_type(type) {}

    // The event Qt delivered to `receiver` (a widget or a window: mouse, key, wheel, native gesture,
    // touch or drag), with everything Qt's event says. `receiver` places key and drag locations and
    // gives the area over which touches are normalised where the device has no geometry. None for
    // other events. The event number and the click count are the caller's.
    static std::optional<ZWEvent> fromQtEvent(const QEvent& event, const QObject* receiver = nullptr);

    // The modifier bits for Qt's modifiers; the key code and the characters of a key event.
    static quint64 modifierFlagsFromQt(Qt::KeyboardModifiers modifiers);
    static quint32 keyCodeFromQtKey(int key);
    // The characters as if no modifier but Shift were held (Ctrl+"=" gives "=").
    static QString charactersIgnoringModifiersForKey(const QKeyEvent& event);

    ZWEventType type() const { return m_type; }
    qint64 eventNumber() const { return m_eventNumber; }
    void setEventNumber(qint64 number) { m_eventNumber = number; }
    // Seconds since an arbitrary start (Qt's event time stamps).
    double timestamp() const { return m_timestamp; }
    void setTimestamp(double seconds) { m_timestamp = seconds; }
    quint64 modifierFlags() const { return m_modifierFlags; }
    void setModifierFlags(quint64 flags) { m_modifierFlags = flags; }

    QPointF location() const { return m_location; }
    void setLocation(const QPointF& location) { m_location = location; }
    QPointF globalLocation() const { return m_globalLocation; }
    void setGlobalLocation(const QPointF& location) { m_globalLocation = location; }
    // The global location in `widget`'s points.
    QPointF locationInWidget(const QWidget& widget) const;

    // Mouse buttons: 0 left, 1 right, 2 any other.
    int buttonNumber() const { return m_buttonNumber; }
    void setButtonNumber(int number) { m_buttonNumber = number; }
    int clickCount() const { return m_clickCount; }
    void setClickCount(int count) { m_clickCount = count; }

    quint32 keyCode() const { return m_keyCode; }
    void setKeyCode(quint32 code) { m_keyCode = code; }
    QString charactersIgnoringModifiers() const { return m_charactersIgnoringModifiers; }
    void setCharactersIgnoringModifiers(const QString& characters) { m_charactersIgnoringModifiers = characters; }

    double magnification() const { return m_magnification; }
    void setMagnification(double magnification) { m_magnification = magnification; }

    // Scrolling in points when the deltas are precise (touchpads: Qt's pixel deltas), else in lines
    // (a wheel notch is 1.0). Positive y scrolls towards the top.
    double scrollingDeltaX() const { return m_scrollingDelta.x(); }
    double scrollingDeltaY() const { return m_scrollingDelta.y(); }
    void setScrollingDelta(const QPointF& delta) { m_scrollingDelta = delta; }
    bool hasPreciseScrollingDeltas() const { return m_hasPreciseScrollingDeltas; }
    void setHasPreciseScrollingDeltas(bool precise) { m_hasPreciseScrollingDeltas = precise; }
    // kZWEventPhaseChanged while the system scrolls on after the fingers left the touchpad.
    quint32 momentumPhase() const { return m_momentumPhase; }
    void setMomentumPhase(quint32 phase) { m_momentumPhase = phase; }

    QList<ZWTouch> touches() const { return m_touches; }
    void setTouches(const QList<ZWTouch>& touches) { m_touches = touches; }

    // The tracking area of an entered, exited or cursor-update event, and its user info.
    std::shared_ptr<ZWTrackingArea> trackingArea() const { return m_trackingArea; }
    void setTrackingArea(std::shared_ptr<ZWTrackingArea> area) { m_trackingArea = std::move(area); }
    QVariantMap userData() const;

private:
    ZWEventType m_type = ZWEventType::MouseMoved;
    qint64 m_eventNumber = 0;
    double m_timestamp = 0;
    quint64 m_modifierFlags = 0;
    QPointF m_location;
    QPointF m_globalLocation;
    int m_buttonNumber = 0;
    int m_clickCount = 0;
    quint32 m_keyCode = 0;
    QString m_charactersIgnoringModifiers;
    double m_magnification = 0;
    QPointF m_scrollingDelta;
    bool m_hasPreciseScrollingDeltas = false;
    quint32 m_momentumPhase = kZWEventPhaseNone;
    QList<ZWTouch> m_touches;
    std::shared_ptr<ZWTrackingArea> m_trackingArea;
};
