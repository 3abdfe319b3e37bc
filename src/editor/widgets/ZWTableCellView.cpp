/*
 * Stores the cell's image view through a QPointer, so the getter answers null once that view is
 * destroyed.
 */
#include "ZWTableCellView.h"

#include "ZWImageView.h"

ZWTableCellView::ZWTableCellView(QWidget* parent) : QWidget(parent)
{
}

ZWImageView* ZWTableCellView::imageView() const
{
    return m_imageView.data();
}

void ZWTableCellView::setImageView(ZWImageView* imageView)
{
    m_imageView = imageView;
}
