// Serialised pixel buffers (".kmpix"): what reads writes again, and reads back to the same pixels.

#include "KMPixelBuffer.h"
#include "PlinthFuzz.h"

#include <cstring>

namespace {

// Buffers of different width, height or pixel format are never the same; otherwise both are locked
// and compared row by row, each row found through its own buffer's stride.
bool samePixels(KMPixelBufferRef a, KMPixelBufferRef b)
{
    if (KMPixelBufferGetWidth(a) != KMPixelBufferGetWidth(b) || KMPixelBufferGetHeight(a) != KMPixelBufferGetHeight(b) ||
        KMPixelBufferGetPixelFormat(a) != KMPixelBufferGetPixelFormat(b))
        return false;
    size_t rowA = 0, rowB = 0, bytesPerPixel = 0;
    const auto* pa = static_cast<const uint8_t*>(KMPixelBufferLockPixels(a, &rowA, &bytesPerPixel));
    const auto* pb = static_cast<const uint8_t*>(KMPixelBufferLockPixels(b, &rowB, nullptr));
    // If either lock gives null, the loop never runs and the answer is false, yet both buffers are
    // still unlocked below.
    bool same = pa && pb;
    // Formats narrower than a byte per pixel are compared by whole bytes of the packed rows.
    const size_t rowBytes = std::min(rowA, rowB);
    // Each row compares pixel bytes only, not padding: width 10 at 4 bytes per pixel with strides
    // 48 and 64 compares min(48, 40) = 40 bytes.
    for (uint32_t y = 0; same && y < KMPixelBufferGetHeight(a); ++y)
        same = std::memcmp(pa + y * rowA, pb + y * rowB, std::min(rowBytes, size_t(KMPixelBufferGetWidth(a)) * bytesPerPixel)) == 0;
    KMPixelBufferUnlockPixels(a);
    KMPixelBufferUnlockPixels(b);
    return same;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    PlinthFuzzCapImages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KMError error{};
    KMPixelBufferRef buffer = KMPixelBufferCreateFromSerializedData(data, size, &error);
    KMErrorFree(&error);
    if (!buffer)
        return 0;
    const QByteArray again = KMPixelBufferSerializeDeflated(buffer);
    // The reread passes no error out, and a null result is itself a finding.
    KMPixelBufferRef back = KMPixelBufferCreateFromSerializedData(again.constData(), size_t(again.size()), nullptr);
    if (!back || !samePixels(buffer, back))
        PlinthFuzzFinding("a pixel buffer did not read back as it was written");
    KMPixelBufferRelease(back);
    KMPixelBufferRelease(buffer);
    return 0;
}
