// An element kind dragged onto the canvas: the description under the element palette's drag type, as any
// program may offer it. What reads back names a registered element class or none, has a base name, and
// keeps a content size only when it is finite and within bounds.

#include "PlinthFuzz.h"
#include "QBTCanvasDropDescription.h"
#include "QBTClipBaseElement.h"
#include "ZWClassInfo.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<QBTCanvasDropDescription> description =
        QBTCanvasDropDescription::fromPasteboardData(PlinthFuzzBytes(data, size));
    if (!description)
        return 0;
    if (description->clipClass && !description->clipClass->isSubclassOf(QBTClipBaseElement::staticClassInfo()))
        PlinthFuzzFinding("a drop names a class that is no element class", description->className);
    if (description->defaultInstanceName.isEmpty())
        PlinthFuzzFinding("a drop gives its element no name");
    if (const std::optional<QSizeF> size = description->defaultContentSize) {
        for (double side : {size->width(), size->height()}) {
            if (!std::isfinite(side) || side < 0 || side > QBTCanvasDropDescription::kMaximumContentSide)
                PlinthFuzzFinding("a drop keeps a content size out of range");
        }
    }
    return 0;
}
