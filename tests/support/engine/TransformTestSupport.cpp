/*
 * Provides a render graph for transform tests. A picture node keeps one RGBA8 pixel buffer and
 * answers each requested region as a new buffer of that region's size. It counts each render and
 * calls an optional hook first. A layer owns such a node and, when it is given an owner, connects
 * a transform node to the picture's output and adds a comp node. addSquareLayer puts a solid
 * square into a patch with its anchor in the middle and places that anchor at a given point. The
 * registration function adds the render types and both test classes to the shared registry.
 */
#include "TransformTestSupport.h"

#include "KMPixelBuffer.h"
#include "VivuRenderTypes.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"
#include "ZWKMPixelBuffer.h"

#include <cmath>

ZW_DEFINE_CLASS(TestPictureNode, VivuNode)
ZW_DEFINE_CLASS(TestPictureLayer, VivuLayer)

TestPictureNode::TestPictureNode(const QString& name) : VivuNode(name)
{
    // The node declares a single output named "image".
    _setOutputs({TBNOutput::create(QStringLiteral("image"))});
}

TestPictureNode::~TestPictureNode()
{
    // This releases the buffer made by the last setPicture.
    KMPixelBufferRelease(m_picture);
}

void TestPictureNode::setPicture(int width, int height, const std::function<uint32_t(int x, int y)>& pixel)
{
    // The old picture is released before the new buffer replaces it, so repeated calls do not
    // accumulate buffers.
    KMPixelBufferRelease(m_picture);
    m_picture = KMPixelBufferCreate(nullptr, uint32_t(width), uint32_t(height), kKMPixelFormat_RGBA8, nullptr);
    m_width = width;
    m_height = height;
    size_t rowBytes = 0, bytesPerPixel = 0;
    // Rows are addressed through rowBytes because a row may be longer than width × 4 bytes; each
    // pixel is stored as one 32-bit word.
    auto* base = static_cast<uint8_t*>(KMPixelBufferLockPixels(m_picture, &rowBytes, &bytesPerPixel, nullptr));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * rowBytes);
        for (int x = 0; x < width; ++x)
            row[x] = pixel(x, y);
    }
    KMPixelBufferUnlockPixels(m_picture);
    // The node is marked for rendering because its picture changed.
    setNeedsRender();
}

void TestPictureNode::setSolidPicture(int width, int height, uint32_t premultipliedARGB)
{
    setPicture(width, height, [premultipliedARGB](int, int) { return premultipliedARGB; });
}

QVariant TestPictureNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&, QVariantMap& context)
{
    // The counters update before willRender runs, so a render whose hook throws is still counted
    // and its region kept.
    ++renders;
    requestedRegions.append(region);
    if (willRender)
        willRender(region, context);
    // The region size is rounded to whole pixels, for example 63.6 × 64.4 → 64 × 64; the origin
    // passed to the copy below is not rounded.
    const auto width = uint32_t(std::lround(region.width()));
    const auto height = uint32_t(std::lround(region.height()));
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, width, height, kKMPixelFormat_RGBA8, nullptr);
    // If the buffer cannot be created, the answer is an invalid QVariant.
    if (!buffer)
        return QVariant();
    size_t rowBytes = 0, bytesPerPixel = 0;
    void* base = KMPixelBufferLockPixels(buffer, &rowBytes, &bytesPerPixel, nullptr);
    // This copies the picture's pixels at the region's origin into the new buffer, converting them
    // to RGBA8.
    KMPixelBufferGetRegionWithPixelFormatConversion(m_picture, KMRectMake(region.x(), region.y(), width, height), base,
                                                    rowBytes, kKMPixelFormat_RGBA8, nullptr);
    KMPixelBufferUnlockPixels(buffer);
    return ZWVariant(ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false));
}

std::shared_ptr<TestPictureLayer> TestPictureLayer::createSolid(const QString& name, int width, int height,
                                                                uint32_t premultipliedARGB)
{
    // The picture is owned in the image-source role; the transform and comp nodes are built only
    // when the layer gets an owner.
    auto layer = VivuLayer::create<TestPictureLayer>(name);
    auto picture = ZWStreamNode::create<TestPictureNode>(QStringLiteral("picture: ") + name);
    picture->setSolidPicture(width, height, premultipliedARGB);
    layer->_setOwnedNode(picture, kVivuLayerNodeRole_ImageSource);
    return layer;
}

void TestPictureLayer::setOwner(VivuPatch* owner)
{
    // The base class runs first, so the owner is set before nodes are built; a null owner, when
    // leaving a patch, builds nothing.
    VivuLayer::setOwner(owner);
    if (!owner)
        return;
    // The transform is connected to the source's prime output only when a source exists.
    if (const VivuLayerOwnedBaseNodePtr source = sourceNode())
        createTransformNodeAndConnectToOutput(source->primeOutput());
    createCompNodeIfNeededAndConnect();
}

TestPictureNode* TestPictureLayer::picture() const
{
    // The result is null when the source node is not a TestPictureNode.
    return dynamic_cast<TestPictureNode*>(sourceNode().get());
}

VivuLayerTransformNode* TestPictureLayer::transform() const
{
    return dynamic_cast<VivuLayerTransformNode*>(transformNode().get());
}

VivuTorvixCompNode* TestPictureLayer::comp() const
{
    return dynamic_cast<VivuTorvixCompNode*>(ownedNodeForRole(kVivuLayerNodeRole_Comp).get());
}

std::shared_ptr<TestPictureLayer> addSquareLayer(VivuPatch& patch, const QString& name, int side, uint32_t colour,
                                                 const QPointF& centre)
{
    auto layer = TestPictureLayer::createSolid(name, side, side, colour);
    // setOwner builds the transform node, so transform() is used only after the layer has been
    // added.
    patch.addLayer(layer);
    // The anchor is the middle of the square, so the centre point places that middle and the
    // square turns about it; for example, side 64 gives an anchor at (32, 32).
    layer->transform()->setAnchorPoint(QPointF(side / 2.0, side / 2.0));
    layer->transform()->setCenterPoint(centre);
    return layer;
}

void registerTransformTestTypes()
{
    // The render graph's types are registered first, then the two test classes.
    VivuRenderRegisterTypes();
    ZWClassRegistry::shared().registerClass<TestPictureNode>();
    ZWClassRegistry::shared().registerClass<TestPictureLayer>();
}
