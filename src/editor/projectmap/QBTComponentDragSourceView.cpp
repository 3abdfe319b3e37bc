/*
 * A dashed tile that, on a press, builds a QDrag from its delegate's image and mime data and runs
 * it as a copy; with no delegate the press is passed on.
 */
#include "QBTComponentDragSourceView.h"

#include "ZWLog.h"
#include "ZWWidgetDrawing.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

QBTComponentDragSourceView::QBTComponentDragSourceView(QWidget* parent) : QWidget(parent) {}

QDrag* QBTComponentDragSourceView::makeDrag()
{
    if (!m_dragDelegate)
        return nullptr;
    const QImage image = m_dragDelegate->dragImage();
    auto* drag = new QDrag(this);
    drag->setMimeData(m_dragDelegate->dragMimeData());
    if (!image.isNull()) {
        // The pixmap is half the image's device-independent size, e.g. 200×120 becomes 100×60; a
        // null image leaves the drag without a pixmap.
        const QSize half = (image.deviceIndependentSize() / 2).toSize();
        drag->setPixmap(QPixmap::fromImage(image.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    return drag;
}

void QBTComponentDragSourceView::mousePressEvent(QMouseEvent* event)
{
    QDrag* drag = makeDrag();
    if (!drag) {
        ZWLog(QStringLiteral("** %s: no drag delegate; nothing to drag"), ZW_METHOD_NAME);
        // Ignoring the press lets it go on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    // exec blocks until the drop or cancel; the drag is then deleted later rather than at once.
    drag->exec(Qt::CopyAction);
    drag->deleteLater();
}

void QBTComponentDragSourceView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    QPen pen(ZWGreyColor(0, 0.3), 0.8);
    // Dash lengths are counted in pen widths, so dividing by the 0.8 width gives 3-pixel dashes
    // and 2-pixel gaps.
    pen.setDashPattern({3 / 0.8, 2 / 0.8});
    pen.setDashOffset(0);
    painter.strokePath(tile, pen);
}
