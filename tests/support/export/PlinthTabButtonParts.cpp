/*
 * Builds the parts that export tests hand to their tab-button doubles: a text layer named "label"
 * that carries the given text, and a 4 × 4 picture whose pixels are all set to one value.
 */
#include "PlinthTabButtonParts.h"

#include "KMPixelBuffer.h"
#include "VivuTextNode.h"

#include <algorithm>

std::shared_ptr<VivuTextLayer> PlinthTestLabelLayer(const QString& text)
{
    auto label = VivuLayer::create<VivuTextLayer>(QStringLiteral("label"));
    label->textNode()->setText(text);
    return label;
}

std::shared_ptr<ZWKMPixelBuffer> PlinthTestIconPicture()
{
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, 4, 4, kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0, bytesPerPixel = 0;
    // Each row starts rowBytes after the one before, as the lock reports it, so any padding at the
    // end of a row is stepped over. Each pixel gets one 32-bit word with the same value.
    auto* base = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, &bytesPerPixel, nullptr));
    for (uint32_t y = 0; y < 4; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(base + y * rowBytes), 4, 0xff3366ffu);
    KMPixelBufferUnlockPixels(buffer);
    return ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false);
}
