// Image files (PNG, JPEG, TIFF, GIF, BMP, WebP) decoded into pixel buffers, within the size limits; and their
// sizes read from the header alone, as the app icon's open panel checks a chosen picture.

#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "PlinthFuzz.h"

#include <QBuffer>
#include <QImageReader>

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

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    static_cast<void>(QImageReader(&device).size());
    return 0;
}
