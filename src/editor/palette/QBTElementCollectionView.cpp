#include "QBTElementCollectionView.h"

#include "QBTElementCatalog.h"
#include "QBTElementCollectionViewItem.h"
#include "QBTElementDragPayload.h"

#include <QDrag>
#include <QLineF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>

QBTElementCollectionView::QBTElementCollectionView(QWidget* parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    // The cells are laid out again at once on a resize (resizeEvent), not after Qt's delay.
    setResizeMode(QListView::Fixed);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new QBTElementCollectionViewItem(this));
    updateGridSize();
}

QModelIndex QBTElementCollectionView::tileAt(const QPoint& point) const
{
    if (!model())
        return {};
    for (int row = 0, count = model()->rowCount(rootIndex()); row < count; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        if (visualRect(index).contains(point))
            return index;
    }
    return {};
}

void QBTElementCollectionView::updateGridSize()
{
    // Cells share the row evenly and are never narrower than the minimum. The list lays its cells out
    // in the width that leaves room for the vertical scroll bar, whether it shows or not.
    const int available = maximumViewportSize().width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) - 1;
    const int width = std::max(available, kMinimumCellWidth);
    const int columns = std::max(1, width / kMinimumCellWidth);
    setGridSize(QSize(width / columns, kMinimumCellHeight));
}

void QBTElementCollectionView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    updateGridSize();
    doItemsLayout();
}

void QBTElementCollectionView::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty() || !model())
        return;
    QMimeData* data = model()->mimeData(indexes);
    if (!data)
        return; // nothing to carry: no drag
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QImage tile = QBTElementCatalog::tileImage(indexes.first().data(m_entryRole).toMap());
    const QImage image = QBTElementDragImage(tile, devicePixelRatioF());
    if (!image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(image));
        drag->setHotSpot(QBTElementDragHotSpot(image.deviceIndependentSize()));
    }
    drag->exec(supportedActions & Qt::CopyAction ? Qt::CopyAction : supportedActions, Qt::CopyAction);
}

void QBTElementCollectionView::mousePressEvent(QMouseEvent* event)
{
    QListView::mousePressEvent(event);
    m_pressedTile = tileAt(event->position().toPoint());
    if (!m_pressedTile.isValid())
        return;
    m_clickAlert.setElementCollectionViewItem(m_pressedTile);
    m_clickAlert.setDelegate(m_tileDelegate);
    m_clickAlert.setInfoText(m_clickInfoTextRole >= 0 ? m_pressedTile.data(m_clickInfoTextRole).toString() : QString());
    m_pressLocation = event->scenePosition();
    m_clickAlert.mouseDown(m_pressLocation);
}

void QBTElementCollectionView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    // Qt moves the pointer to where a button is released before releasing it: a move that stays
    // within the click's one point of slack is no drag.
    if (m_pressedTile.isValid() && event->buttons() != Qt::NoButton &&
        QLineF(m_pressLocation, event->scenePosition()).length() > 1)
        m_clickAlert.mouseDragged();
}

void QBTElementCollectionView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (!m_pressedTile.isValid())
        return;
    m_pressedTile = QModelIndex();
    if (event->button() == Qt::LeftButton)
        m_clickAlert.mouseUp(event->scenePosition(), event);
    else if (event->button() == Qt::RightButton)
        m_clickAlert.rightMouseUp(event->scenePosition(), event);
}
