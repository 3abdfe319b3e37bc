/*
 * Builds a cell whose only content is a margin-free image view filling it, registered as the
 * cell's image view; a mouse press fires that view's action.
 */
#include "QBTTrackFlagsTableCellView.h"

#include "ZWImageView.h"

#include <QMouseEvent>
#include <QVBoxLayout>

QBTTrackFlagsTableCellView::QBTTrackFlagsTableCellView(QWidget* parent) : ZWTableCellView(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* image = new ZWImageView(this);
    image->setObjectName(QStringLiteral("imageView"));
    layout->addWidget(image);
    setImageView(image);
}

void QBTTrackFlagsTableCellView::mouseDown(const QMouseEvent&)
{
    // Without a registered image view the press does nothing.
    if (ZWImageView* image = imageView())
        image->sendAction();
}
