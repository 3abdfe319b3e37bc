#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

class ZWStyledShape;

// A shape row of the element-contents outline: an outline preview of the shape (50 × 32 points, white
// strokes over a soft shadow, nothing filled) and, after "Style:", a swatch of its fill (colour,
// gradient or pattern) with a circle for its stroke when it has one. Drawn y-up.
//
// Both pictures are kept in class-wide caches, each entry under the shape's identity together with a
// digest of what the picture shows (segments for the preview, fill and stroke for the swatch), so an
// edited shape never shows an old picture and a new shape at a freed shape's address never shows the
// freed one's. invalidateShapeImageCaches empties both caches.
class QBTElementContentsShapeCellView : public QWidget {
    Q_OBJECT
public:
    // initWithFrame:
    explicit QBTElementContentsShapeCellView(const QRect& frame = QRect(0, 0, 100, 100), QWidget* parent = nullptr);

    std::shared_ptr<ZWStyledShape> shape() const { return m_shape; }
    void setShape(const std::shared_ptr<ZWStyledShape>& shape);

    // Draws the cell, `size` points large, at the painter's origin (y down there), its pictures at
    // `scale` device pixels a point: what the cell shows on screen. The outline's rows are drawn this
    // way, without a widget per row.
    void drawCell(QPainter& painter, const QSize& size, double scale) const;

    static void invalidateShapeImageCaches();
    // The pictures at `scale` device pixels a point: from the cache, else drawn and kept there. A null
    // image for no shape.
    static QImage _previewImageForShape(const std::shared_ptr<ZWStyledShape>& shape, double scale = 1.0);
    static QImage _styleImageForShape(const std::shared_ptr<ZWStyledShape>& shape, double scale = 1.0);
    // How many pictures the two caches hold.
    static qsizetype cachedPreviewImageCount();
    static qsizetype cachedStyleImageCount();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<ZWStyledShape> m_shape;
};
