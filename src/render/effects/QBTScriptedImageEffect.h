#pragma once

#include "KMTypes.h"
#include "ZWObject.h"

#include <QRectF>
#include <memory>

// An image effect drawn by a plug-in's script: what the scripted filter node of an image element asks
// of it. The plug-in system supplies the real effects (subclasses registered by their class names, so
// that archives bring them back); this base draws nothing.
class QBTScriptedImageEffect : public ZWObject {
    ZW_OBJECT(QBTScriptedImageEffect, ZWObject)
public:
    QBTScriptedImageEffect() = default;

    // The effect's drawing of the input (a pixel buffer of pixel format 1) for the content frame, seen
    // through the tile region: a buffer of the content frame's size that the effect keeps (the caller
    // does not own it), or none when the effect cannot run (no interpreter, no plug-in instance).
    virtual KMPixelBufferRef renderContentUsingJS(KMPixelBufferRef input, const QRectF& contentFrame,
                                                  const QRectF& tileRegion);
    // Whether the effect draws canvas previews (its script defines "renderEditingCanvasPreview").
    virtual bool supportsCustomContentRendering() const { return false; }
};

using QBTScriptedImageEffectPtr = std::shared_ptr<QBTScriptedImageEffect>;
