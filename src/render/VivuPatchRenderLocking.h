#pragma once

#include <memory>

class VivuTiledPatch;

// What a render caller uses of a screen: its render lock and its tiled patch. Screens implement it;
// whoever renders a whole screen holds the lock around the render (VivuPerformRenderRequest does).
class VivuPatchRenderLocking {
public:
    virtual ~VivuPatchRenderLocking();

    // Takes the screen's render lock, waiting at most 1 second; false when the wait ran out (the caller
    // then skips the render).
    virtual bool lockPatchForRender() = 0;
    // Releases the lock taken by lockPatchForRender.
    virtual void unlockPatch() = 0;
    // The screen's own patch.
    virtual std::shared_ptr<VivuTiledPatch> tiledPatch() const = 0;
};
