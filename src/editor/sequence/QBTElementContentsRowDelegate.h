#pragma once

#include <QStyledItemDelegate>
#include <memory>

class QBTElementContentsLayerCellView;
class QBTElementContentsOutlineModel;
class QBTElementContentsShapeCellView;

// Draws the rows of the element-contents outline with the drawing of the layer and shape cells: one
// cell of each kind is kept (never shown) and handed the row's layer or shape as the row is painted, so
// only rows in view draw anything, and an element of thousands of shapes needs no widget per row. Rows
// of shape and text layers are 20 points high, every other row 40.
class QBTElementContentsRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QBTElementContentsRowDelegate(QBTElementContentsOutlineModel* model, QObject* parent = nullptr);
    ~QBTElementContentsRowDelegate() override;

    // The row height of an item of the outline.
    static int rowHeightForItem(const class ZWObject* item);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // How many rows were drawn, of layers and of shapes.
    qint64 paintedRowCount() const { return m_painted; }

private:
    QBTElementContentsOutlineModel* m_model;
    std::unique_ptr<QBTElementContentsLayerCellView> m_layerCell;
    std::unique_ptr<QBTElementContentsShapeCellView> m_shapeCell;
    mutable qint64 m_painted = 0;
};
