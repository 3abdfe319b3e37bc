#pragma once

#include "RenderTestSupport.h"
#include "VivuFillPattern.h"
#include "VivuShapesNode.h"
#include "VivuTiledPatch.h"
#include "ZWStyledRect.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <array>
#include <memory>

class ZWCairoBitmap;
class ZWKMPixelBuffer;

// A fill pattern whose tile is a pixel buffer given by the test.
class ShapesNodeTestPattern : public ZWObject, public VivuFillPattern {
    ZW_OBJECT(ShapesNodeTestPattern, ZWObject)
public:
    ShapesNodeTestPattern() = default;
    // Takes over `buffer` (may be null: the pattern has no pixels).
    ShapesNodeTestPattern(KMPixelBufferRef buffer, QPointF offset, quint64 extend);
    ~ShapesNodeTestPattern() override;

    QString templateName() const override { return QStringLiteral("test tile"); }
    QPointF patternOffset() const override { return m_offset; }
    quint64 extendMode() const override { return m_extend; }
    KMPixelBufferRef kmPixelBuffer() override { return m_buffer; }

private:
    KMPixelBufferRef m_buffer = nullptr;
    QPointF m_offset;
    quint64 m_extend = 1;
};

// A pixel buffer of format 1 whose pixels are given row by row as premultiplied 0xAARRGGBB words.
KMPixelBufferRef ShapesNodeMakePixelBuffer(int width, int height, const QList<uint32_t>& pixels);

// A rectangle filled with `fill`.
ZWStyledRectPtr ShapesNodeRect(double x, double y, double w, double h, const ZWColor& fill);

// Premultiplied red, green, blue and alpha (0 … 1) of a pixel of a format-1 buffer.
std::array<double, 4> ShapesNodePixel(KMPixelBufferRef buffer, int x, int y);
// Whether every component is within `tolerance` of the expected premultiplied one.
bool ShapesNodePixelNear(const std::array<double, 4>& actual, const std::array<double, 4>& expected,
                         double tolerance = 2.5 / 255);

// A screen patch (canvas `canvas`, one tile) holding one layer whose content is `node`.
struct ShapesNodeScreen {
    explicit ShapesNodeScreen(const VivuShapesNodePtr& node, const QSizeF& canvas = QSizeF(200, 120));
    // The patch rendered over its whole canvas into a new buffer.
    std::shared_ptr<ZWKMPixelBuffer> render();

    std::shared_ptr<VivuTiledPatch> patch;
    VivuShapesNodePtr node;
};

// The node drawn into a new bitmap of `size` whose top left is the canvas origin `origin`.
std::shared_ptr<ZWCairoBitmap> ShapesNodeDraw(VivuShapesNode& node, const QSizeF& size,
                                              const QPointF& origin = QPointF());
