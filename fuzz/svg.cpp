// SVG files imported as styled shapes.

#include "PlinthFuzz.h"
#include "ZWSVGToShapesTranslator.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

// Parses each input as SVG at scale factor 2. The shapes and the error are dropped, so only
// crashes and sanitizer reports count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZWSVGToShapesTranslator translator;
    translator.setScaleFactor(2);
    ZWError error;
    translator.styledShapesFromSVGData(PlinthFuzzBytes(data, size), &error);
    return 0;
}
