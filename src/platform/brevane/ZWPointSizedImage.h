#pragma once

#include <QImage>
#include <QSizeF>

// A picture shown at a size in points that its pixels need not match at any one scale: a bitmap
// representation of 100 × 50 pixels may stand for a picture of 375 × 667 points, which no single device
// pixel ratio of a QImage can say. Null without a representation.
struct ZWPointSizedImage {
    QImage representation;
    QSizeF pointSize;

    bool isNull() const { return representation.isNull(); }
};
