#pragma once

#include "ClipElementTestDoubles.h"
#include "KMPixelBuffer.h"

#include <QImage>
#include <QSizeF>

// A screen "Main" of a project graph with a root node, holding one container, for elements that need
// an owner; the screen's patch has the canvas size given.
struct ElementStage {
    std::shared_ptr<FakeAppPatch> graph = FakeAppPatch::make(false);
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>();
    std::shared_ptr<FakeContainer> container = std::make_shared<FakeContainer>();

    explicit ElementStage(const QSizeF& canvas)
    {
        registerClipTestTypes();
        screen->name = QStringLiteral("Main");
        screen->graph = graph.get();
        screen->patch->setCanvasSize(canvas);
        container->screen = screen;
    }
    template <class T> std::shared_ptr<T> place(const QString& name, const QRectF& frame)
    {
        auto element = VivuLayer::create<T>(name);
        container->addElement(element);
        element->applyLayoutFrame(frame);
        return element;
    }
};

// A premultiplied ARGB word of an opaque grey level (0 … 1).
inline uint32_t opaqueGrey(double white)
{
    const auto v = uint32_t(std::lround(white * 255));
    return 0xff000000u | (v << 16) | (v << 8) | v;
}

// The ARGB word of a pixel of a picture file (as premultiplied ARGB).
inline uint32_t imagePixel(const QImage& image, int x, int y)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(x, y);
}
