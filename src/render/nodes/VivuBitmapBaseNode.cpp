/*
 * Holds one retained picture buffer and serves it in one of two ways: whole as a texture when the
 * flag given with the picture allows, or as tiles copied out of the regions asked for.
 * createPixelBufferWithRegion is the core copier. It rounds the region to whole pixels, checks the
 * size against the platform limits, allocates rows in the source's own pixel format and wraps them
 * in a new buffer. tileObjectWithRegion and createTexturablePixelBufferForRegion build on it and
 * log its failures. The path and description strings live in the property table, so they are
 * archived and copied with the node, while a copy shares the picture by retaining it.
 */
#include "VivuBitmapBaseNode.h"

#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "VivuCairoPicture.h"
#include "ZWCoder.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <cmath>
#include <cstring>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuBitmapBaseNode, VivuNode)

namespace {

// A region's side in whole pixels, rounded half away from zero; -1 when it is not a usable size.
int64_t wholePixels(double side)
{
    // The upper bound is the largest uint32_t, so any side that passes can later be cast to
    // uint32_t for the new buffer. NaN, infinities and negative sides all give -1, which the
    // caller's width < 1 check rejects.
    if (!std::isfinite(side) || side < 0 || side > 4294967295.0)
        return -1;
    // llround rounds halves away from zero: a side of 2.5 gives 3, and 0.4 gives 0, which the
    // caller then rejects as below 1.
    return int64_t(std::llround(side));
}

// Fills an error record for a failure found here (strings from the framework's allocator, as records
// hold them).
void fillError(KMError* error, int32_t code, const char* message)
{
    // A null error pointer means the caller wants no details, so nothing is allocated.
    if (!error)
        return;
    // Whatever strings the record already held are freed first, so overwriting the fields below
    // does not lose them.
    KMErrorFree(error);
    const auto copy = [](const char* text) {
        const size_t length = std::strlen(text);
        auto* out = static_cast<char*>(KMMemAlloc(length + 1));
        // Copying length + 1 bytes takes the terminating NUL along.
        std::memcpy(out, text, length + 1);
        return out;
    };
    // The record owns both copied strings; logRegionFailure releases them with KMErrorFree after
    // logging.
    error->code = code;
    error->domain = copy(kKMPixelBufferErrorDomain);
    error->message = copy(message);
}

void logRegionFailure(const char* what, const QString& method, const QRectF& region, KMError& error)
{
    ZWLog(QStringLiteral("*** %@: %s (region %@): error %i / %s"), method, what, ZWStringFromRect(region),
          int(error.code), error.message ? error.message : "");
    // Freeing here leaves each caller's stack record empty, and every failure path of the region
    // helpers ends in this call.
    KMErrorFree(&error);
}
} // namespace

bool VivuPictureFitsInTexture(uint32_t width, uint32_t height)
{
    uint32_t maxWidth = 0, maxHeight = 0;
    KMPlatformGetHWMaxTextureSize(&maxWidth, &maxHeight);
    // A reported maximum of 0 in either direction is taken as no limit in that direction. For
    // example, with a maximum of 4096, a side of 4096 fits and 4097 does not.
    return (maxWidth == 0 || width <= maxWidth) && (maxHeight == 0 || height <= maxHeight);
}

void VivuBitmapBaseNode::defineProperties(ZWClassInfo& info)
{
    // The getter reads the raw stored string, which is null when unset, rather than path(), so the
    // table sees null instead of the empty string path() answers. The setter only stores the
    // string and leaves the picture alone.
    info.addProperty("originalPath", &VivuBitmapBaseNode::storedPath, &VivuBitmapBaseNode::setPathOnly)
        .archived("Vivu::originalPath", ZWArchiveOption::WhenSet)
        .readOnly();
    info.addProperty("imageDescription", &VivuBitmapBaseNode::storedDescription,
                     &VivuBitmapBaseNode::setDescriptionOnly)
        .archived("Vivu::imageDescription", ZWArchiveOption::WhenSet)
        .readOnly();
}

VivuBitmapBaseNode::VivuBitmapBaseNode(const QString& name) : VivuNode(name) {}

VivuBitmapBaseNode::~VivuBitmapBaseNode()
{
    // Releases the one reference that _setPixbuf took.
    KMPixelBufferRelease(m_pixbuf);
}

QString VivuBitmapBaseNode::path() const
{
    // A null string becomes an empty one for callers. storedPath keeps the null for the property
    // table.
    return m_path.isNull() ? QStringLiteral("") : m_path;
}

QString VivuBitmapBaseNode::imageDescription() const
{
    return m_description.isNull() ? QStringLiteral("") : m_description;
}

void VivuBitmapBaseNode::_setPath(const QString& path, const QString& description)
{
    m_path = path;
    m_description = description;
}

void VivuBitmapBaseNode::_setPixbuf(KMPixelBufferRef pixbuf, const QSizeF& imageSize, bool fitsInTexture)
{
    // Retaining before releasing keeps the buffer alive when the node is handed the picture it
    // already holds; the other order could drop the last reference in between.
    KMPixelBufferRetain(pixbuf);
    KMPixelBufferRelease(m_pixbuf);
    m_pixbuf = pixbuf;
    m_imageSize = imageSize;
    m_fitsInTexture = fitsInTexture;
}

KMTextureRef VivuBitmapBaseNode::kmTexture() const
{
    // Goes through kmPixelBuffer() rather than m_pixbuf, so a subclass that overrides it serves
    // its own buffer. While the flag is false, no texture is asked for at all.
    KMPixelBufferRef buffer = m_fitsInTexture ? kmPixelBuffer() : nullptr;
    return buffer ? KMPixelBufferGetTexture(buffer) : nullptr;
}

// --- regions

KMPixelBufferRef VivuBitmapBaseNode::createPixelBufferWithRegion(KMPixelBufferRef source, const QRectF& region,
                                                                 KMError* error)
{
    // A null source is refused as an invalid argument before any size is read from it.
    if (!source) {
        fillError(error, kKMErrorInvalidArgument, "no picture");
        return nullptr;
    }
    const int64_t width = wholePixels(region.width());
    const int64_t height = wholePixels(region.height());
    const KMPixelFormat format = KMPixelBufferGetPixelFormat(source);
    const size_t bytesPerPixel = KMPixelFormatBytesPerPixel(format);
    const KMPlatformSettings settings = KMPlatformGetSettings();
    // Every limit is checked before any memory is allocated. A region is refused for a side below
    // 1, a format with no known pixel size, a side over the platform maximum, or a total byte
    // count over the byte maximum. The product is computed in 64 bits; for example, 1000 x 500 at
    // 4 bytes per pixel gives 2,000,000 bytes, which is compared with maxImageBytes.
    if (width < 1 || height < 1 || bytesPerPixel == 0 || uint64_t(width) > settings.maxImageSide ||
        uint64_t(height) > settings.maxImageSide ||
        uint64_t(width) * uint64_t(height) * bytesPerPixel > settings.maxImageBytes) {
        fillError(error, kKMErrorSizeOutOfRange, "region size out of range");
        return nullptr;
    }
    // Rows of the picture's own format, handed to the new buffer as its storage.
    const size_t rowBytes = size_t(width) * bytesPerPixel;
    // Rows are packed with no padding: rowBytes is the width times the pixel size, and the block
    // holds rowBytes times the height.
    void* rows = KMMemAlloc(rowBytes * size_t(height));
    if (!rows) {
        fillError(error, kKMErrorOutOfMemory, "out of memory");
        return nullptr;
    }
    // The copy is asked for the source's own format as the target, and it is handed error to fill.
    // On failure the rows are freed here, because no buffer owns them yet.
    if (!KMPixelBufferGetRegionWithPixelFormatConversion(source, KMRectMake(region.x(), region.y(), region.width(),
                                                                            region.height()),
                                                         rows, rowBytes, format, error)) {
        KMMemFree(rows);
        return nullptr;
    }
    // On success the buffer takes the rows and frees them with KMMemFree when it goes. On failure
    // ownership stays here, which is why the rows are freed below.
    KMPixelBufferRef buffer = KMPixelBufferCreateForData(uint32_t(width), uint32_t(height), format, rows, rowBytes,
                                                         KMPixelBufferReleaseDataWithKMMemFree, nullptr, error);
    if (!buffer)
        KMMemFree(rows);
    return buffer;
}

QVariant VivuBitmapBaseNode::tileObjectWithRegion(KMPixelBufferRef source, const QRectF& region, const QString& method)
{
    // Zero-initialised so that logRegionFailure can free the record whichever path filled it.
    KMError error{};
    KMPixelBufferRef buffer = createPixelBufferWithRegion(source, region, &error);
    if (!buffer) {
        logRegionFailure("failed", method, region, error);
        return QVariant();
    }
    // The new buffer's reference is handed on to the wrapper; this method does not release it.
    return ZWVariant(ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false));
}

QVariant VivuBitmapBaseNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&, QVariantMap&)
{
    // Tiles come from kmPixelBuffer(), so a subclass that overrides it tiles its current picture.
    // The input lists and the context are not used.
    return tileObjectWithRegion(kmPixelBuffer(), region, ZW_METHOD_NAME);
}

KMPixelBufferRef VivuBitmapBaseNode::createTexturablePixelBufferForRegion(const QRectF& region) const
{
    KMError error{};
    KMPixelBufferRef buffer = createPixelBufferWithRegion(kmPixelBuffer(), region, &error);
    if (!buffer) {
        logRegionFailure("failed", ZW_METHOD_NAME, region, error);
        return nullptr;
    }
    uint32_t maxWidth = 0, maxHeight = 0;
    KMPlatformGetHWMaxTextureSize(&maxWidth, &maxHeight);
    uint32_t width = KMPixelBufferGetWidth(buffer);
    uint32_t height = KMPixelBufferGetHeight(buffer);
    // Each side is halved, rounding up, until it fits its own maximum, independently of the other
    // side, so the aspect ratio can change. For example, a width of 9000 against a maximum of 4096
    // goes to 4500 and then 2250. A maximum of 0 means no limit.
    if ((maxWidth > 0 && width > maxWidth) || (maxHeight > 0 && height > maxHeight)) {
        while (maxWidth > 0 && width > maxWidth)
            width = (width + 1) / 2;
        while (maxHeight > 0 && height > maxHeight)
            height = (height + 1) / 2;
        KMPixelBufferRef scaled = KMPixelBufferCreateScaled(buffer, width, height, &error);
        // The unscaled copy is released whether or not scaling succeeded, so the caller owns only
        // the buffer returned.
        KMPixelBufferRelease(buffer);
        if (!scaled) {
            logRegionFailure("failed to create downscaled pixbuf", ZW_METHOD_NAME, region, error);
            return nullptr;
        }
        buffer = scaled;
    }
    return buffer;
}

// --- canvas code

QString VivuBitmapBaseNode::writeCanvasJavaScriptCode(const QString& imageVarName,
                                                      const QString& dynamicAssetVarName) const
{
    QString assetBlock;
    // With no asset variable name the block stays empty, and only the plain picture-drawing code
    // is produced.
    if (!dynamicAssetVarName.isEmpty()) {
        // The scene property named by dynamicAssetVarName is looked up as an asset. Its image is
        // used once it has loaded. Otherwise, an asset of type 'image' with a URL starts loading a
        // new image, which is used right away.
        assetBlock = ZWFormat(QStringLiteral("  var srcAsset = getAssetByName(env.scene.%@);\n"), dynamicAssetVarName);
        assetBlock += QStringLiteral("  if (srcAsset && srcAsset.img && srcAsset.img.hasLoaded) {\n"
                                     "    img = srcAsset.img;\n"
                                     "  } else if (srcAsset && srcAsset.type == 'image' && srcAsset.url) {\n"
                                     "    srcAsset.img = new Image();\n"
                                     "    srcAsset.img.src = srcAsset.url;\n"
                                     "    img = srcAsset.img;\n"
                                     "  }\n");
    }
    return VivuCanvasPictureDrawingCode(imageVarName, assetBlock, std::nullopt, std::nullopt);
}

// --- copy and archive

ZWObjectPtr VivuBitmapBaseNode::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<VivuBitmapBaseNode>(VivuNode::copyObject());
    // A failed cast yields null, and nothing more is copied.
    if (!copy)
        return nullptr;
    copy->copyPropertiesFrom(*this);
    // The copy retains the same picture instead of duplicating its pixels, and it receives the
    // size and the texture flag so it can serve textures at once.
    copy->_setPixbuf(m_pixbuf, m_imageSize, m_fitsInTexture);
    return copy;
}

void VivuBitmapBaseNode::encodeWithCoder(ZWCoder& coder) const
{
    VivuNode::encodeWithCoder(coder);
    // The node's keys come first, then this class's archived properties, the same order in which
    // initWithCoder reads them.
    encodeProperties(coder, staticClassInfo());
}

bool VivuBitmapBaseNode::initWithCoder(ZWCoder& coder)
{
    // If the node part fails to decode, the && skips the properties and the answer is false.
    return VivuNode::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
