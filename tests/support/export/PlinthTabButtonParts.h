#pragma once

#include "VivuTextLayer.h"
#include "ZWKMPixelBuffer.h"

#include <QString>
#include <memory>

// Parts of tab-bar buttons that screen-export tests give their button doubles.

// A label layer named "label" showing the text.
std::shared_ptr<VivuTextLayer> PlinthTestLabelLayer(const QString& text);
// A 4 × 4 opaque picture.
std::shared_ptr<ZWKMPixelBuffer> PlinthTestIconPicture();
