#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

class VivuLayer;

// A layer row of the element-contents outline: the layer's kind ("(Unknown layer)" without a layer) and,
// beside it, a thumbnail of the layer's picture as high as the row allows. Shape layers show only their
// kind: their shapes are rows of their own. Drawn y-up.
class QBTElementContentsLayerCellView : public QWidget {
    Q_OBJECT
public:
    // initWithFrame:
    explicit QBTElementContentsLayerCellView(const QRect& frame = QRect(0, 0, 100, 55), QWidget* parent = nullptr);

    // The layer is not kept alive by the cell: once it is gone the cell shows no layer.
    std::shared_ptr<VivuLayer> vivuLayer() const { return m_layer.lock(); }
    void setVivuLayer(const std::shared_ptr<VivuLayer>& layer);

    // The picture of the layer's content-source node, or a null image when it has none.
    static QImage thumbnailPictureForLayer(const VivuLayer& layer);

    // Draws the cell, `size` points large, at the painter's origin (y down there): what the cell shows
    // on screen. The outline's rows are drawn this way, without a widget per row.
    void drawCell(QPainter& painter, const QSize& size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawCellContents(QPainter& painter, const QSize& size) const;

    std::weak_ptr<VivuLayer> m_layer;
};
