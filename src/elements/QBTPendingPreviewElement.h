#pragma once

// An element whose picture comes from outside the render graph (a scripted element's plug-in) and
// may have a new one waiting: the canvas picks the waiting picture up before it renders the screen.
class QBTPendingPreviewElement {
public:
    virtual ~QBTPendingPreviewElement() = default;

    // A new picture waits to be shown.
    virtual bool previewRenderingIsDirty() const = 0;
    virtual void setPreviewRenderingIsDirty(bool dirty) = 0;
};
