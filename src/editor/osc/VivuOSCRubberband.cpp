/*
 * Rounds the band's corners outward to whole pixels and passes the rectangle to the surface as one
 * four-vertex primitive, four doubles per vertex with the last two zero.
 */
#include "VivuOSCRubberband.h"

#include "KMDrawing.h"

#include <cmath>

void renderRubberbandSelection(KMSurfaceRef surface, KMDrawContextRef context, uint32_t kind, double x0, double y0,
                               double x1, double y1)
{
    x0 = std::floor(x0);
    y0 = std::floor(y0);
    x1 = std::ceil(x1);
    y1 = std::ceil(y1);
    const double vertices[16] = {x0, y0, 0, 0, x1, y0, 0, 0, x1, y1, 0, 0, x0, y1, 0, 0};
    KMSurfaceDrawPrimitive(surface, kind, vertices, 4, 0, context);
}
