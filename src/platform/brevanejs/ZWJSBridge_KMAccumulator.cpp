/*
 * Averages same-sized Images pixel by pixel. The first add reserves memory from the context's
 * pixel budget and sizes a 32-bit sum for every channel of every pixel. Each later add must match
 * that size and adds its bytes in. average divides the sums by the count with rounding into a new
 * Image, which is itself counted against the budget. reset and destruction free the sums and
 * return the reservation, so the next add may start with another size.
 */
#include "ZWJSBridge_KMAccumulator.h"

#include "KMPixelBuffer.h"
#include "ZWCoder.h"
#include "ZWJSBridge_Image.h"
#include "ZWJSContext.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_KMAccumulator, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_KMAccumulator,
    {"add", &ZWJSBridge_KMAccumulator::zwjsCallAdd},
    {"average", &ZWJSBridge_KMAccumulator::zwjsCallAverage},
    {"reset", &ZWJSBridge_KMAccumulator::zwjsCallReset},
)

void ZWJSBridge_KMAccumulator::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("count"), &ZWJSBridge_KMAccumulator::count);
    info.addProperty(QStringLiteral("width"), &ZWJSBridge_KMAccumulator::width);
    info.addProperty(QStringLiteral("height"), &ZWJSBridge_KMAccumulator::height);
}

ZWJSBridge_KMAccumulator::ZWJSBridge_KMAccumulator(ZWJSContext* context, ZWObject* owner)
    : ZWJSBridgeObject(context, owner)
{
}

ZWJSBridge_KMAccumulator::~ZWJSBridge_KMAccumulator()
{
    releaseSums();
}

void ZWJSBridge_KMAccumulator::releaseSums()
{
    // Swapping with an empty vector frees the capacity, not just the elements.
    std::vector<quint32>().swap(m_sums);
    if (const std::shared_ptr<ZWJSContext> context = sharedContext())
        context->releasePixelMemory(m_reservedBytes);
    m_reservedBytes = 0;
    // A zero count lets the next add start over at any size.
    m_width = m_height = m_count = 0;
}

QVariant ZWJSBridge_KMAccumulator::zwjsCallAdd(const ZWJSArguments& arguments, ZWJSContext& context)
{
    const auto image = arguments.bridgeObjectAt<ZWJSBridge_Image>(0);
    if (!image || image->width() < 1 || image->height() < 1) {
        context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("add() takes an Image that is not empty"));
        return {};
    }
    const auto w = quint32(image->width()), h = quint32(image->height());
    // The size check applies only once something has been summed.
    if (m_count > 0 && (w != m_width || h != m_height)) {
        context.throwError(ZWJSErrorKind::RangeError,
                           QStringLiteral("add(): the Image is %1 x %2, the accumulator holds %3 x %4")
                               .arg(w).arg(h).arg(m_width).arg(m_height));
        return {};
    }
    // A 32-bit sum of bytes at most 255 holds 16843009 of them.
    if (m_count >= kMaximumCount) {
        context.throwError(ZWJSErrorKind::RangeError,
                           QStringLiteral("add(): an accumulator sums at most %1 Images").arg(kMaximumCount));
        return {};
    }
    if (m_count == 0) {
        // Four channels of four-byte sums per pixel: 10 x 10 pixels reserve 1600 bytes.
        const quint64 bytes = quint64(w) * h * 4 * sizeof(quint32);
        if (!context.reservePixelMemory(bytes)) {
            context.throwError(ZWJSErrorKind::RangeError,
                               QStringLiteral("add(): the sums of %1 x %2 pixels would take more than the script's "
                                              "surfaces and accumulators may hold")
                                   .arg(w).arg(h));
            return {};
        }
        m_reservedBytes = bytes;
        // Sums are packed row by row with no row padding, four per pixel.
        m_sums.assign(size_t(w) * h * 4, 0);
        m_width = w;
        m_height = h;
    }
    KMPixelBufferRef buffer = image->copyBufferInCairoLayout();
    size_t rowBytes = 0;
    const auto* pixels = buffer ? static_cast<const quint8*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr)) : nullptr;
    if (!pixels) {
        KMPixelBufferRelease(buffer);
        // When the first add fails, the sums and reservation just made are dropped, so the
        // accumulator is empty again.
        if (m_count == 0)
            releaseSums();
        context.throwError(ZWJSErrorKind::Error, QStringLiteral("add(): the Image cannot be read"));
        return {};
    }
    quint32* sum = m_sums.data();
    for (quint32 y = 0; y < h; ++y) {
        // Rows are stepped by the buffer's rowBytes, which may exceed w * 4, while the sum pointer
        // runs on contiguously.
        const quint8* row = pixels + size_t(y) * rowBytes;
        for (size_t i = 0; i < size_t(w) * 4; ++i)
            *sum++ += row[i];
    }
    KMPixelBufferUnlockPixels(buffer);
    KMPixelBufferRelease(buffer);
    ++m_count;
    return {};
}

QVariant ZWJSBridge_KMAccumulator::zwjsCallAverage(const ZWJSArguments&, ZWJSContext& context)
{
    // Null before anything was added.
    if (m_count == 0)
        return ZWNullValue();
    KMError error = {0, nullptr, nullptr};
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, m_width, m_height, kKMPixelFormat_RGBA8, &error);
    KMErrorFree(&error);
    size_t rowBytes = 0;
    auto* pixels = buffer ? static_cast<quint8*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr)) : nullptr;
    if (!pixels) {
        KMPixelBufferRelease(buffer);
        context.throwError(ZWJSErrorKind::Error, QStringLiteral("average(): no memory for the Image"));
        return {};
    }
    const quint32* sum = m_sums.data();
    // Adding half the count rounds to nearest: a sum of 5 over 2 Images gives (5 + 1) / 2 = 3.
    const quint64 half = m_count / 2;
    for (quint32 y = 0; y < m_height; ++y) {
        quint8* row = pixels + size_t(y) * rowBytes;
        for (size_t i = 0; i < size_t(m_width) * 4; ++i)
            row[i] = quint8((quint64(*sum++) + half) / m_count);
    }
    KMPixelBufferUnlockPixels(buffer);
    // The Image takes its own reference, so the local one is released next.
    auto image = std::make_shared<ZWJSBridge_Image>(&context, nullptr, buffer);
    KMPixelBufferRelease(buffer);
    // On refusal the new Image is dropped, and its buffer with it.
    if (!image->countAgainstPixelBudget(context)) {
        context.throwError(ZWJSErrorKind::RangeError,
                           QStringLiteral("average(): the Image would take more than the script's pixel memory may hold"));
        return {};
    }
    return ZWVariant(image);
}

QVariant ZWJSBridge_KMAccumulator::zwjsCallReset(const ZWJSArguments&, ZWJSContext&)
{
    // Also returns the budget reservation; the next add may use a new size.
    releaseSums();
    return {};
}
