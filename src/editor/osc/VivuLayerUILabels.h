#pragma once

#include "KMTypes.h"

#include <QRectF>
#include <memory>

class QColor;
class QString;
class ZWCGBitmap;

// A name label's bitmap: `text` in the bold label font (9 points times the backing scale) and
// `colour`, over its shadow (`shadowColour` one pixel lower, blurred by `shadowBlur` pixels); 3 pixels
// larger than the text each way. None when no bitmap can be made.
std::shared_ptr<ZWCGBitmap> VivuLayerUIMakeLabelBitmap(const QString& text, double backingScale, const QColor& colour,
                                                       const QColor& shadowColour, double shadowBlur);
// Draws a label bitmap blended over the surface, filling `viewRect` (view pixels).
void VivuLayerUIDrawLabelBitmap(KMSurfaceRef surface, ZWCGBitmap& bitmap, const QRectF& viewRect);
