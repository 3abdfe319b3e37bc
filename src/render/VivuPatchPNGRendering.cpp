/*
 * Renders a region of the patch to a pixel buffer, then writes that buffer to the path with a
 * request that names the PNG format. The render call fills `error` itself, so a failed render
 * simply returns false; a failed write sets code 4 with the path and the writer's message.
 */
#include "VivuPatchPNGRendering.h"

#include "KMPixelBuffer.h"
#include "KMUtilities.h"
#include "VivuPatch.h"
#include "VivuRenderRequest.h"
#include "ZWKMPixelBuffer.h"

bool VivuWritePatchRenderToPNG(VivuPatch& patch, const QString& path, ZWError* error, const QRectF& region,
                               const QVariant& backgroundImage, VivuPatchRenderLocking* screenLock)
{
    // An empty region means the whole canvas: a 640×480 patch renders (0, 0, 640, 480).
    const QRectF area = region.isEmpty() ? QRectF(QPointF(0, 0), patch.canvasSize()) : region;
    const std::shared_ptr<ZWKMPixelBuffer> pixels =
        VivuRenderPatchRegionToPixelBuffer(patch, area, backgroundImage, screenLock, error);
    if (!pixels)
        return false;

    KMMapRef request = KMMapCreateMutable();
    KMMapSetUTF8(request, kKMPixelBufferFormatRequestKey_FileFormatID, "public.png");
    // The message starts null; while it stays null the error text uses an empty string.
    KMError kmError = {0, nullptr, nullptr};
    const bool written = KMPixelBufferWriteAsFileToPath(pixels->kmPixelBuffer(), reinterpret_cast<const char16_t*>(path.utf16()),
                                                        size_t(path.size()), request, &kmError);
    KMMapDestroy(request);
    if (!written) {
        ZWError::set(error, kVivuErrorDomain, 4,
                     QStringLiteral("Could not write the render to \"%1\" (%2).")
                         .arg(path, QString::fromUtf8(kmError.message ? kmError.message : "")));
    }
    // Freed on both paths, after the message has been copied into the error.
    KMErrorFree(&kmError);
    return written;
}
