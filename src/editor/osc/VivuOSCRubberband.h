#pragma once

#include "KMTypes.h"

// Draws the rubber band's rectangle between the corners (x0, y0) and (x1, y1), in the context's
// coordinates, as `kind` (a closed line loop for the outline): the first corner rounded down, the
// second up, so the band covers every pixel it touches. Shared by the canvas and the shape control.
void renderRubberbandSelection(KMSurfaceRef surface, KMDrawContextRef context, uint32_t kind, double x0, double y0,
                               double x1, double y1);
