// Elements read from project archives: any input decodes to an element or to nothing without crashing
// or reading beyond its data, and a decoded element can be copied, placed on a screen's patch and
// written again.
//
//   fuzz_element_archive -max_len=65536 corpus tests/golden/archives/elements tests/fixtures/hostile/element_archive

#include "QBTClipBaseElement.h"
#include "QBTElementTypes.h"
#include "VivuTiledPatch.h"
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
        &QBTClipBaseElement::staticClassInfo(), &error);
    const auto element = std::dynamic_pointer_cast<QBTClipBaseElement>(root);
    if (!element)
        return 0;

    const auto screen = std::make_shared<VivuTiledPatch>();
    screen->addLayer(element);
    element->placeOutputFilterNodesInSubpatch();
    if (const auto copy = std::dynamic_pointer_cast<QBTClipBaseElement>(element->copyObject()))
        screen->addLayer(copy);
    ZWKeyedArchiver::archivedDataWithRootObject(element, &error);
    return 0;
}
