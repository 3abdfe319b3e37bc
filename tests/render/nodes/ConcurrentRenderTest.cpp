#include "KMPixelBuffer.h"
#include "TransformTestSupport.h"
#include "ZWKMPixelBuffer.h"

#include <QByteArray>

#include <gtest/gtest.h>
#include <thread>

namespace {

const QRectF kCanvas(0, 0, 240, 160);

// A stack of overlapping squares, some see-through, whose colours and places follow from `seed`.
struct Stack {
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    QList<std::shared_ptr<TestPictureLayer>> layers; // bottom first

    explicit Stack(int seed)
    {
        patch->setCanvasSize(kCanvas.size());
        for (int i = 0; i < 8; ++i) {
            const uint32_t colour = 0xff000000u | (uint32_t(seed * 53 + i * 97) % 256u) << 16
                                    | (uint32_t(seed * 31 + i * 41) % 256u) << 8 | uint32_t(i * 29) % 256u;
            auto layer = addSquareLayer(*patch, QStringLiteral("square %1").arg(i), 50 + 10 * (i % 3), colour,
                                        QPointF(30 + 25 * i, 40 + 10 * ((i + seed) % 4)));
            if (i % 3 == 1)
                layer->comp()->setOpacity(0.5f);
            if (i % 4 == 2)
                layer->transform()->setRotationInDegrees(20 * seed);
            layers.append(layer);
        }
    }

    // The edit of step `step`: the bottom square, then one in the middle, moves.
    void edit(int step)
    {
        VivuLayerTransformNode* moved = layers.at(step % 2 ? 3 : 0)->transform();
        moved->setCenterX(moved->centerX() + (step % 3 == 2 ? -7 : 5));
    }
};

QByteArray bytesOf(const std::shared_ptr<ZWKMPixelBuffer>& buffer)
{
    if (!buffer)
        return {};
    size_t rowBytes = 0, bytesPerPixel = 0;
    const auto* base = static_cast<const char*>(KMPixelBufferLockPixels(buffer->kmPixelBuffer(), &rowBytes, &bytesPerPixel, nullptr));
    const QByteArray bytes(base, qsizetype(rowBytes * KMPixelBufferGetHeight(buffer->kmPixelBuffer())));
    KMPixelBufferUnlockPixels(buffer->kmPixelBuffer());
    return bytes;
}

} // namespace

// Screens rendered at once on other threads (an export, a thumbnail) keep their remembered tiles and the
// records of what changed in them apart: each gives the pixels it gives when rendered alone.
TEST(ConcurrentRender, TwoPatchesRenderedAtOnceGiveThePixelsTheyGiveAlone)
{
    registerTransformTestTypes();
    Stack first(1), second(2), firstAlone(1), secondAlone(2);
    for (int step = 0; step < 12; ++step) {
        for (Stack* stack : {&first, &second, &firstAlone, &secondAlone})
            stack->edit(step);
        const QByteArray expectedFirst = bytesOf(renderRegion(*firstAlone.patch, kCanvas));
        const QByteArray expectedSecond = bytesOf(renderRegion(*secondAlone.patch, kCanvas));
        ASSERT_FALSE(expectedFirst.isEmpty());
        ASSERT_FALSE(expectedSecond.isEmpty());
        QByteArray gotFirst, gotSecond;
        std::thread a([&] { gotFirst = bytesOf(renderRegion(*first.patch, kCanvas)); });
        std::thread b([&] { gotSecond = bytesOf(renderRegion(*second.patch, kCanvas)); });
        a.join();
        b.join();
        EXPECT_EQ(gotFirst, expectedFirst) << "step " << step;
        EXPECT_EQ(gotSecond, expectedSecond) << "step " << step;
    }
    // The remembered tiles were at work: every comp node keeps its tile.
    for (const auto& layer : first.layers)
        EXPECT_EQ(layer->comp()->rememberedTileCount(), 1) << layer->name().toStdString();
}
