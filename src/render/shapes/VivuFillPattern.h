#pragma once

#include "KMTypes.h"
#include "ZWObject.h"

#include <QPointF>
#include <QString>

// What styled shapes and their drawing ask of a fill pattern. The pattern class derives from ZWObject
// (it is archived and copied with its shape) and implements this interface beside it; a shape keeps
// its pattern as a ZWObjectPtr and reaches these calls through VivuFillPatternOf.
class VivuFillPattern {
public:
    virtual ~VivuFillPattern();

    // The name of the template or favourite the pattern's tree came from; empty once edited.
    virtual QString templateName() const = 0;
    // Where the tile grid starts in the shape's coordinates.
    virtual QPointF patternOffset() const = 0;
    // How the tile fills the area beyond itself (0 none, 1 repeat, 2 reflect, 3 pad).
    virtual quint64 extendMode() const = 0;
    // The rendered tile, owned by the pattern; none when it cannot be rendered.
    virtual KMPixelBufferRef kmPixelBuffer() = 0;
};

// The pattern interface of `object`, or null when it has none.
VivuFillPattern* VivuFillPatternOf(const ZWObjectPtr& object);
