#pragma once

#include <QList>
#include <memory>

class VivuLayer;
class VivuPatch;

// What an element layer answers about the patch of its own that it holds. The render patches send
// these messages only to layers that implement this interface, and treat those layers as elements
// (they propagate timing, script values and caches into the sub-patch, and search it).
class VivuSubpatchOwner {
public:
    virtual ~VivuSubpatchOwner();

    // The layer's own patch, or none while it has none.
    virtual std::shared_ptr<VivuPatch> subpatch() const = 0;
    // The layers of that patch, topmost first.
    virtual QList<std::shared_ptr<VivuLayer>> sublayers() const = 0;
    // The frame of the owner patch at which the sub-patch's frame 0 plays.
    virtual qint64 inFrame() const = 0;
    // Whether the layer shows anything at `frame`, a frame of the owner patch.
    virtual bool producesOutputAtFrame(qint64 frame) const = 0;
};
