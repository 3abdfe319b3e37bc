#pragma once

#include "QBTClipContainer.h"

// A container's element, as the screens take it: the last entry of its entries, or none.
inline QBTClipBaseElementPtr QBTElementOfClipContainer(const QBTClipContainerPtr& container)
{
    if (!container)
        return nullptr;
    const QList<QBTClipBaseElementPtr> entries = container->clipsAndGaps();
    return entries.isEmpty() ? nullptr : entries.last();
}
