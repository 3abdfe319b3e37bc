#pragma once

#include "KMTypes.h"
#include "QBTDocumentPane.h"

#include <QImage>
#include <QPointF>
#include <memory>

class QAbstractButton;
class QBTClipBaseElement;
class QBTPickingSessionDelegate;

// The canvas slot (subview 0 of "canvasAndSeq"): what the project window calls of the canvas
// (QBTCanvasViewController). Its view commands (zoom, centring, visible elements, snapping) arrive
// through handleAction.
class QBTCanvasPane : public QBTDocumentPane {
public:
    // A coalesced render on a later turn of the main loop (dropped while the player plays).
    virtual void enqueueRender() = 0;
    // Renders at once.
    virtual void renderNow() = 0;
    // The button that detaches the canvas into a window of its own; the window connects it. May be null.
    virtual QAbstractButton* detachAsWindowButton() const = 0;
    // Shows or hides the screen guides (and keeps the choice in the view flags).
    virtual void setScreenGuidesVisible(bool visible) = 0;
    // The user drags out the frame of the new element on the canvas.
    virtual void startLayoutBoxingSessionWithClip(const std::shared_ptr<QBTClipBaseElement>& element) = 0;
    // The delegate (not kept alive) receives the points picked until the session ends.
    virtual void startPickingSessionWithDelegate(QBTPickingSessionDelegate* delegate) = 0;
    virtual void endPickingSession() = 0;
    // Nudges the selected elements by the offset (image pixels) when the mouse is over the canvas.
    virtual void nudgeSelectionIfMouseInViewByAmount(const QPointF& offset) = 0;
    // The last render of a widget screen, or a null image.
    virtual QImage renderedWidgetPreviewImage() const = 0;
    // The texture behind the canvas (none: the plain background) and its offset.
    virtual KMTextureRef backgroundTextureOverride() const = 0;
    virtual QPointF backgroundTextureOverrideOffset() const = 0;
};
