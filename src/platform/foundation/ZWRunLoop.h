#pragma once

#include <QFlags>
#include <functional>

class QDeadlineTimer;

// The run-loop modes a thread's event loop can be in. Default is the normal state; EventTracking is
// entered for the length of a mouse drag, a slider or a menu; ModalPanel while a modal dialog runs.
enum class ZWRunLoopMode : unsigned { Default = 0x1, EventTracking = 0x2, ModalPanel = 0x4 };
Q_DECLARE_FLAGS(ZWRunLoopModes, ZWRunLoopMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(ZWRunLoopModes)

// Default, event tracking and modal panel together.
inline constexpr ZWRunLoopModes kZWRunLoopCommonModes =
    ZWRunLoopModes(ZWRunLoopMode::Default) | ZWRunLoopMode::EventTracking | ZWRunLoopMode::ModalPanel;

// The calling thread's run loop: its current mode, and nested runs with a time limit.
//
// Each thread has its own mode, Default unless a ZWRunLoopModeScope is alive on that thread (the
// latest scope wins). Mode observers hear every change of their thread's mode; the notification
// queue uses this to deliver posts that waited for a mode.
class ZWRunLoop {
public:
    static ZWRunLoopMode currentMode();
    static bool isInMode(ZWRunLoopModes modes) { return modes.testFlag(currentMode()); }
    // An identifier of the latest live mode scope of the thread, 0 when none: one gesture while an
    // event-tracking scope lasts, another with the next scope.
    static quint64 currentModeScopeId();

    // Runs the thread's event loop (nested when one already runs) until the deadline; events are
    // handled as they come. A deadline already past processes the pending events once.
    static void runUntil(const QDeadlineTimer& deadline);
    static void runFor(double seconds);

    // Called on the calling thread after each change of its mode. Answers an id for removal.
    static quint64 addModeObserver(std::function<void()> observer);
    static void removeModeObserver(quint64 id);

private:
    friend class ZWRunLoopModeScope;
    static quint64 enterMode(ZWRunLoopMode mode);
    static void leaveMode(quint64 token);
};
