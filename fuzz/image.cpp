// Image files (PNG, JPEG, TIFF, GIF, BMP, WebP) decoded into pixel buffers, within the size limits.

#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "PlinthFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    PlinthFuzzCapImages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KMError error{};
    KMPixelBufferRef buffer = KMPixelBufferCreateFromFileInMemory(data, size, nullptr, &error);
    KMErrorFree(&error);
    if (buffer && uint64_t(KMPixelBufferGetWidth(buffer)) * KMPixelBufferGetHeight(buffer) * 4 >
                      KMPlatformGetSettings().maxImageBytes)
        PlinthFuzzFinding("an image larger than the limit was decoded");
    KMPixelBufferRelease(buffer);
    return 0;
}
