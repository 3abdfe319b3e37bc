#pragma once

#include "ZWStyledShape.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <memory>

class QBTClipBaseElement;
class VivuShapeLayer;

// The layers of elements that draw their content as styled shapes (progress indicator, box, slider): a
// hidden root "_elementroot" (a shape layer with a zero canvas, hidden from editing, owned as "rootNull")
// at the bottom of the sub-patch and the content layer "shape" in front of it. At layout the content layer
// hangs from the root, takes the element's shapes and is centred in the element's frame through the root.
class QBTShapeElementLayers {
public:
    static const QString kRootLayerName;    // "_elementroot"
    static const QString kContentLayerName; // "shape"

    // Empties the element's sub-patch and builds the two layers; answers the content layer (none without a
    // sub-patch).
    static std::shared_ptr<VivuShapeLayer> create(QBTClipBaseElement& element);
    // The content layer: the second-to-last layer of the sub-patch, when it is a shape layer.
    static std::shared_ptr<VivuShapeLayer> contentLayer(const QBTClipBaseElement& element);
    // An element read from an archive finds its root again: the bottom layer, when it is a shape layer.
    static void adoptRootLayerIfNeeded(QBTClipBaseElement& element);
    // Every layer but the root hangs from the root; the content layer gets `shapes`; the root's anchor is
    // the centre of the shapes' bounds and lands on the centre of `frame`; every layer is told its nodes
    // changed. The element stores the frame itself.
    static void place(QBTClipBaseElement& element, const QList<ZWStyledShapePtr>& shapes, const QRectF& frame);
};
