#pragma once

#include "ZWError.h"

#include <QRectF>
#include <QString>
#include <QVariant>

class VivuPatch;
class VivuPatchRenderLocking;

// Renders a patch through the render request (VivuRenderPatchRegionToPixelBuffer: lock, surface access,
// pool, one evaluation per tile) and writes the pixels as a PNG file, replaced atomically. `region` is in
// canvas pixels; an empty one renders the whole canvas. For tests, tools and bug reports: what a screen
// looks like, without any window.
//
// False, with `error` filled and nothing written, when the render was skipped or the file cannot be
// written.
bool VivuWritePatchRenderToPNG(VivuPatch& patch, const QString& path, ZWError* error = nullptr,
                               const QRectF& region = QRectF(), const QVariant& backgroundImage = QVariant(),
                               VivuPatchRenderLocking* screenLock = nullptr);
