/*
 * Wraps a pixel buffer for scripts, holding its own reference from construction to destruction.
 * width and height come from the buffer and are 0 when there is none. countAgainstPixelBudget
 * reserves the picture's bytes in the context once, and the destructor gives them back.
 * copyBufferInCairoLayout supplies the pixels, and createCairoSurface wraps them in a surface that
 * holds that buffer reference until the surface is destroyed.
 */
#include "ZWJSBridge_Image.h"

#include "KMPixelBuffer.h"
#include "ZWJSContext.h"

#include <cairo.h>

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_Image, ZWJSBridgeObject)

void ZWJSBridge_Image::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("width"), &ZWJSBridge_Image::width);
    info.addProperty(QStringLiteral("height"), &ZWJSBridge_Image::height);
}

ZWJSBridge_Image::ZWJSBridge_Image(ZWJSContext* context, ZWObject* owner, KMPixelBufferRef buffer)
    : ZWJSBridgeObject(context, owner), m_buffer(KMPixelBufferRetain(buffer))
{
}

ZWJSBridge_Image::~ZWJSBridge_Image()
{
    KMPixelBufferRelease(m_buffer);
    // Gives back only what countAgainstPixelBudget reserved, and only while the context still
    // exists.
    if (m_countedBytes)
        if (const std::shared_ptr<ZWJSContext> context = sharedContext())
            context->releasePixelMemory(m_countedBytes);
}

bool ZWJSBridge_Image::countAgainstPixelBudget(ZWJSContext& context)
{
    // Four bytes per pixel: a 100 x 50 picture counts 20000 bytes.
    const quint64 bytes = quint64(width()) * quint64(height()) * 4;
    // A second call reserves nothing more and returns true; a refused reservation leaves nothing
    // counted.
    if (m_countedBytes || !context.reservePixelMemory(bytes))
        return m_countedBytes != 0;
    m_countedBytes = bytes;
    return true;
}

bool ZWJSBridge_Image::initWithScriptArguments(const ZWJSArguments&, ZWJSContext& context)
{
    // new Image() in a script always throws a TypeError.
    context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("Image objects are made by the host, not by scripts"));
    return false;
}

int ZWJSBridge_Image::width() const
{
    return m_buffer ? int(KMPixelBufferGetWidth(m_buffer)) : 0;
}

int ZWJSBridge_Image::height() const
{
    return m_buffer ? int(KMPixelBufferGetHeight(m_buffer)) : 0;
}

namespace {

// Only the key's address identifies the user data.
const cairo_user_data_key_t kBufferKey = {};

void releaseBuffer(void* buffer)
{
    KMPixelBufferRelease(static_cast<KMPixelBufferRef>(buffer));
}

} // namespace

KMPixelBufferRef ZWJSBridge_Image::copyBufferInCairoLayout() const
{
    if (!m_buffer || width() < 1 || height() < 1)
        return nullptr;
    const KMPixelFormat format = KMPixelBufferGetPixelFormat(m_buffer);
    // Same buffer with a new retain, so the caller releases it in either case.
    if (format == kKMPixelFormat_RGBA8 || format == kKMPixelFormat_ARGB32)
        return KMPixelBufferRetain(m_buffer);
    KMError error = {0, nullptr, nullptr};
    KMPixelBufferRef converted = KMPixelBufferCreate(nullptr, KMPixelBufferGetWidth(m_buffer),
                                                     KMPixelBufferGetHeight(m_buffer), kKMPixelFormat_RGBA8, &error);
    if (converted && !KMPixelBufferCopyPixelBufferWithPixelFormatConversion(m_buffer, converted, &error)) {
        KMPixelBufferRelease(converted);
        converted = nullptr;
    }
    KMErrorFree(&error);
    return converted;
}

cairo_surface_t* ZWJSBridge_Image::createCairoSurface() const
{
    KMPixelBufferRef shown = copyBufferInCairoLayout();
    if (!shown)
        return nullptr;
    cairo_surface_t* surface = KMPixelBufferWrapIntoCairoSurface(shown, nullptr);
    // The user data makes the surface release the buffer when it is destroyed. If attaching fails,
    // the surface is destroyed and the buffer released here.
    if (!surface || cairo_surface_set_user_data(surface, &kBufferKey, shown, releaseBuffer) != CAIRO_STATUS_SUCCESS) {
        if (surface)
            cairo_surface_destroy(surface);
        KMPixelBufferRelease(shown);
        return nullptr;
    }
    return surface;
}
