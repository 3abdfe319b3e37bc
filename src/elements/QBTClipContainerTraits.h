#pragma once

class QBTClipBaseElement;
class QBTFragmentTraits;

// What an element asks of the container (or track) that holds it. Containers implement it beside
// ZWObject; an element keeps its container as a weak back reference and reaches this interface with
// dynamic_cast, so a container that does not implement it counts as visible and on no screen.
class QBTClipContainerTraits {
public:
    virtual ~QBTClipContainerTraits() = default;

    // The user hid the container in the editor.
    virtual bool isHiddenByUser() const = 0;
    // The container is left out of the exported app's visible views.
    virtual bool exportsAsInvisible() const = 0;
    // The screen the container belongs to, or none. Not owned.
    virtual QBTFragmentTraits* ownerFragment() const = 0;
    // An element of the container changed its length in track positions. Tracks lay their entries out
    // again; plain containers need not answer (the base does nothing).
    virtual void clipTemporalPropertiesDidChange(QBTClipBaseElement& element) {}
};
