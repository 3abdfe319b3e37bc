#pragma once

class ZWBaseApplication;

// What the application object tells its delegate, in this order: will finish launching (before any
// document opens), did finish launching, should open an untitled file (only when no document was
// opened at launch), and will terminate (once, when the event loop ends). Every default does nothing.
class ZWApplicationDelegate {
public:
    virtual ~ZWApplicationDelegate();

    virtual void applicationWillFinishLaunching(ZWBaseApplication& application) {}
    virtual void applicationDidFinishLaunching(ZWBaseApplication& application) {}
    // True makes the application open an untitled document.
    virtual bool applicationShouldOpenUntitledFile(ZWBaseApplication& application) { return false; }
    virtual void applicationWillTerminate(ZWBaseApplication& application) {}
};
