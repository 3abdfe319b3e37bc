#pragma once

#include "QBTClipContainer.h"
#include "ZWColor.h"

#include <initializer_list>

class VivuShapeLayer;

// A container's element, as the screens take it: the last entry of its entries, or none.
inline QBTClipBaseElementPtr QBTElementOfClipContainer(const QBTClipContainerPtr& container)
{
    if (!container)
        return nullptr;
    const QList<QBTClipBaseElementPtr> entries = container->clipsAndGaps();
    return entries.isEmpty() ? nullptr : entries.last();
}

// Adds a rule pinning the element to each of the screen's edges, in the order given.
void QBTPinClipToScreenEdges(QBTClipBaseElement& element, std::initializer_list<quint64> edges);

// The "Shape layer" of a background shape: one rectangle filled with the colour style (and the colour,
// when valid).
std::shared_ptr<VivuShapeLayer> QBTMakeBackgroundShapeLayer(const QRectF& rect, const ZWColor& fill);
