#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <memory>

class VivuLayer;

// What the layers that show a picture source (bitmap, movie and sub-image layers) share: their content
// is placed and sized by the whole layer transform, and they are hit where the transform node's region
// of definition lies.

// The class name of their on-screen editing controller.
extern const QString kVivuPictureLayerUIControllerClassName; // "VivuLayerUIController"

// Makes the layer's transform node draw the full transform (rotation and scale included).
void VivuPictureLayerRenderFullTransform(VivuLayer& layer);

// The layer itself when `rect` meets its transform node's region of definition, else nothing.
QList<std::shared_ptr<VivuLayer>> VivuPictureLayerHitByRect(VivuLayer& layer, const QRectF& rect);
