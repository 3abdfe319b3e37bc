// Text, shape, canvas-script and adjustment layers read from project archives: any input decodes to a
// layer or to nothing without crashing or reading beyond its data, and a decoded layer can be placed in
// a canvas patch, its text laid out and drawn, its canvas drawn (scripts do not run: the patch has no
// interpreter), copied and written again.
//
//   fuzz_drawn_layer_archive -max_len=65536 corpus tests/fixtures/hostile/drawn_layer_archive

#include "PlinthFuzz.h"
#include "VivuCanvasPatch.h"
#include "VivuCanvasPatchContainerNode.h"
#include "VivuLayer.h"
#include "VivuRenderTypes.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        ZWLogSetStandardErrorEnabled(false);
        VivuRenderRegisterTypes();
        PlinthFuzzCapImages();
        return true;
    }();
    (void)ready;

    ZWError error;
    const ZWObjectPtr root = ZWKeyedUnarchiver::unarchiveObjectWithData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), &VivuLayer::staticClassInfo(),
        &error);
    const auto layer = std::dynamic_pointer_cast<VivuLayer>(root);
    if (!layer)
        return 0;

    // A small canvas: the same drawing, on a bitmap cleared and composited in far less time.
    const auto canvas = std::make_shared<VivuCanvasPatch>();
    canvas->setCanvasSize(QSizeF(96, 72));
    canvas->addLayer(layer);
    // A hostile archive may leave a text layer without its text node.
    const auto text = std::dynamic_pointer_cast<VivuTextLayer>(layer);
    if (const auto node = text ? text->textNode() : nullptr) {
        node->precomputeLayoutWithSize(QSizeF(120, 80));
        node->_renderTextInCachedBitmapIfNeeded();
    }
    if (const auto content = canvas->containerNode())
        content->renderInCairoBitmap(content->bitmap());
    if (const auto copy = std::dynamic_pointer_cast<VivuLayer>(layer->copyObject()))
        canvas->addLayer(copy);
    ZWKeyedArchiver::archivedDataWithRootObject(layer, &error);
    return 0;
}
