/*
 * Paints outline rows by handing each row's item to one of two reusable cell drawers, one for
 * layers and one for shapes, and sizes each row through rowHeightForItem.
 */
#include "QBTElementContentsRowDelegate.h"

#include "QBTElementContentsLayerCellView.h"
#include "QBTElementContentsOutlineModel.h"
#include "QBTElementContentsShapeCellView.h"
#include "VivuShapeLayer.h"
#include "VivuTextLayer.h"
#include "ZWLog.h"
#include "ZWStyledShape.h"

#include <QPainter>

// Both cells are made once here and reused for every row painted.
QBTElementContentsRowDelegate::QBTElementContentsRowDelegate(QBTElementContentsOutlineModel* model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_layerCell(std::make_unique<QBTElementContentsLayerCellView>()),
      m_shapeCell(std::make_unique<QBTElementContentsShapeCellView>())
{
}

QBTElementContentsRowDelegate::~QBTElementContentsRowDelegate() = default;

int QBTElementContentsRowDelegate::rowHeightForItem(const ZWObject* item)
{
    // dynamic_cast of a null pointer yields null, so a null item falls through to 40.
    if (dynamic_cast<const VivuShapeLayer*>(item) || dynamic_cast<const VivuTextLayer*>(item))
        return 20;
    return 40;
}

QSize QBTElementContentsRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The width follows the row's rect but never drops below 100 points.
    return QSize(std::max(option.rect.width(), 100), rowHeightForItem(m_model->itemForIndex(index).get()));
}

void QBTElementContentsRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ZWObjectPtr item = m_model->itemForIndex(index);
    const QSize size = option.rect.size();
    painter->save();
    // A cell draws at the painter's origin, so the painter is moved to the row and clipped to it;
    // restore undoes both.
    painter->translate(option.rect.topLeft());
    painter->setClipRect(QRect(QPoint(), size), Qt::IntersectClip);
    if (auto layer = std::dynamic_pointer_cast<VivuLayer>(item)) {
        m_layerCell->setVivuLayer(layer);
        m_layerCell->drawCell(*painter, size);
        // The cell is emptied after drawing, so it holds no row's item between paints.
        m_layerCell->setVivuLayer(nullptr);
        ++m_painted;
    } else if (auto shape = std::dynamic_pointer_cast<ZWStyledShape>(item)) {
        m_shapeCell->setShape(shape);
        // Shape pictures are cached per scale, taken here from the painted device's pixel ratio,
        // or 1 without a device.
        m_shapeCell->drawCell(*painter, size, painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
        m_shapeCell->setShape(nullptr);
        ++m_painted;
    } else {
        // Items of neither kind, and null items, are logged and leave the row blank.
        ZWLog(QStringLiteral("%s, item %@"), QStringLiteral("QBTElementContentsRowDelegate::paint"),
              item ? item->description() : QStringLiteral("(null)"));
    }
    painter->restore();
}
