// Elements read from project archives: any input decodes to an element or to nothing without crashing
// or reading beyond its data, and a decoded element can be copied, placed on a screen's patch, rendered
// (with its output filters) and written again. Image and video elements render their sub-patch alone
// and describe their sound.
//
//   fuzz_element_archive -max_len=65536 corpus tests/golden/archives/elements tests/fixtures/hostile/elements

#include "KMPixelBuffer.h"
#include "QBTClipBaseElement.h"
#include "QBTElementTypes.h"
#include "VivuImageElement.h"
#include "VivuRenderRequest.h"
#include "VivuTiledPatch.h"
#include "VivuVideoElement.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        ZWLogSetStandardErrorEnabled(false);
        QBTElementsRegisterTypes();
        return true;
    }();
    (void)ready;

    ZWError error;
    const ZWObjectPtr root = ZWKeyedUnarchiver::unarchiveObjectWithData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)),
        &VivuElement::staticClassInfo(), &error);
    const auto element = std::dynamic_pointer_cast<VivuElement>(root);
    if (!element)
        return 0;

    const auto screen = std::make_shared<VivuTiledPatch>();
    screen->setCanvasSize(QSizeF(64, 48));
    screen->addLayer(element);
    if (const auto clip = std::dynamic_pointer_cast<QBTClipBaseElement>(element)) {
        clip->setShadowFilterEnabled(true);
        clip->setBlurFilterEnabled(true); // places the archived filters too
    }
    VivuRenderPatchRegionToPixelBuffer(*screen, QRectF(0, 0, 64, 48), QVariant(), nullptr, &error);
    if (const auto image = std::dynamic_pointer_cast<VivuImageElement>(element))
        KMPixelBufferRelease(image->_renderSubpatchIntoPixelBufferWithRenderedRegionPtr(nullptr));
    if (const auto video = std::dynamic_pointer_cast<VivuVideoElement>(element))
        video->describeAudioStartingAtPatchTime(1.0);
    if (const auto copy = std::dynamic_pointer_cast<VivuElement>(element->copyObject()))
        screen->addLayer(copy);
    ZWKeyedArchiver::archivedDataWithRootObject(element, &error);
    return 0;
}
