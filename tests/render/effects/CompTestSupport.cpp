/*
 * Implements the composition test helpers: a node that fills a buffer of the requested region's
 * size with one colour and counts its renders, and a renderer delegate that records the first
 * slider value and every texture's size before each render. Tests call registerCompTestTypes
 * before creating or decoding these classes through the class registry.
 */
#include "CompTestSupport.h"

#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "VivuRenderRequest.h"
#include "VivuRenderSupport.h"
#include "VivuRenderTypes.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"
#include "ZWKMPixelBuffer.h"

#include <cmath>
#include <cstdlib>

ZW_DEFINE_CLASS(TestColourNode, VivuNode)
ZW_DEFINE_CLASS(TestRegionlessNode, ZWStreamNode)
ZW_DEFINE_CLASS(RecordingRendererDelegate, ZWObject)

TestColourNode::TestColourNode(const QString& name) : VivuNode(name)
{
    _setOutputs({TBNOutput::create(QStringLiteral("image"))});
}

QVariant TestColourNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&, QVariantMap&)
{
    ++renders;
    // The region's sides round to whole pixels, so a 63.6 × 10.4 region gives a 64 × 10 buffer.
    const auto width = uint32_t(std::lround(region.width()));
    const auto height = uint32_t(std::lround(region.height()));
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, width, height, kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0, bytesPerPixel = 0;
    auto* base = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, &bytesPerPixel, nullptr));
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are stepped by rowBytes rather than width × 4, since the buffer may pad its rows.
        auto* row = reinterpret_cast<uint32_t*>(base + y * rowBytes);
        for (uint32_t x = 0; x < width; ++x)
            row[x] = colour;
    }
    KMPixelBufferUnlockPixels(buffer);
    return ZWVariant(ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false));
}

void RecordingRendererDelegate::tiledRendererWillRenderWithContext(VivuTorvixBaseNode*, ZWXRenderContext* context)
{
    ++renders;
    slider1 = context->doubleValueForParameterNamed(ZWXStandardParamName(kZWXStandardParamKind_Slider, 0));
    // Cleared before refilling, so an index that held a texture at an earlier render but not at
    // this one is absent afterwards.
    textureSizes.clear();
    for (qint64 index : context->textureIndexes()) {
        KMTextureRef texture = context->kmTextureAtIndex(index);
        textureSizes.insert(index, QSize(int(KMTextureGetWidth(texture)), int(KMTextureGetHeight(texture))));
    }
}

void registerCompTestTypes()
{
    VivuRenderRegisterTypes();
    // Render types are registered before TestColourNode, which derives from VivuNode.
    ZWClassRegistry::shared().registerClass<TestColourNode>();
}

