#pragma once

#include "ZWRunLoop.h"

// Puts the calling thread's run loop into a mode while it lives (event tracking unless told
// otherwise): the editor holds one from the press to the release of a drag, the prompter one while
// a modal dialog runs. Scopes may nest; the latest one alive sets the mode. Must end on the thread
// that made it. Move-only.
class ZWRunLoopModeScope {
public:
    explicit ZWRunLoopModeScope(ZWRunLoopMode mode = ZWRunLoopMode::EventTracking);
    ~ZWRunLoopModeScope();

    ZWRunLoopModeScope(ZWRunLoopModeScope&& other) noexcept;
    ZWRunLoopModeScope& operator=(ZWRunLoopModeScope&& other) noexcept;
    ZWRunLoopModeScope(const ZWRunLoopModeScope&) = delete;
    ZWRunLoopModeScope& operator=(const ZWRunLoopModeScope&) = delete;

    // Leaves the mode now instead of at destruction.
    void end();

private:
    quint64 m_token = 0;
};
