#pragma once

#include "TBNOutput.h"
#include "ZWStyledShape.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>

class VivuPatch;
class ZWKMPixelBuffer;

// Helpers the render test programs share (each render folder is a test program of its own).

// Evaluates `output` for one tile region through the render request and copies the tile it answers
// (its whole texture); none for the null marker or no tile, with `wasNull` telling which.
std::shared_ptr<ZWKMPixelBuffer> renderTile(VivuPatch& patch, const TBNOutputPtr& output, const QRectF& region,
                                            bool* wasNull = nullptr);
// One pixel of a format-1 buffer (premultiplied ARGB word).
uint32_t pixelAt(const ZWKMPixelBuffer& buffer, int x, int y);
// Whether two premultiplied ARGB words differ by at most `tolerance` in every channel.
bool nearARGB(uint32_t actual, uint32_t expected, int tolerance = 2);
// "(a, r, g, b)" for failure messages.
QString describeARGB(uint32_t argb);

// A shape made of straight segments through `points` (open unless `closed`).
ZWStyledShapePtr RenderTestPolyline(const QList<QPointF>& points, bool closed = false);
