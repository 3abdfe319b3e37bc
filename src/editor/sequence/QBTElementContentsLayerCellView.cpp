/*
 * Draws one layer row: the layer's kind as white text with a dark shadow and, for layers other
 * than shape layers, a thumbnail copied from the pixel buffer behind the layer's source node. The
 * widget's own painting and outside callers both go through drawCell, which saves and restores the
 * painter around the drawing. The layer is held weakly and looked up again on each paint.
 */
#include "QBTElementContentsLayerCellView.h"

#include "KMPixelBuffer.h"
#include "QBTSubimagePatchContainerNode.h"
#include "QBTYUpDrawing.h"
#include "VivuBitmapBaseNode.h"
#include "VivuLayer.h"
#include "VivuShapeLayer.h"

#include <QPainter>
#include <cmath>

QBTElementContentsLayerCellView::QBTElementContentsLayerCellView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
}

void QBTElementContentsLayerCellView::setVivuLayer(const std::shared_ptr<VivuLayer>& layer)
{
    m_layer = layer;
    update();
}

QImage QBTElementContentsLayerCellView::thumbnailPictureForLayer(const VivuLayer& layer)
{
    const auto node = layer.sourceNode();
    KMPixelBufferRef buffer = nullptr;
    // Only bitmap nodes and subimage containers give a buffer; any other source gives no
    // thumbnail.
    if (const auto* bitmap = dynamic_cast<const VivuBitmapBaseNode*>(node.get()))
        buffer = bitmap->kmPixelBuffer();
    else if (const auto* subimage = dynamic_cast<const QBTSubimagePatchContainerNode*>(node.get()))
        buffer = subimage->kmPixelBuffer();
    if (!buffer)
        return QImage();
    KMError error{};
    QImage picture = KMPixelBufferCopyAsNSBitmapImageRep(buffer, nullptr, &error);
    // The error record is passed to KMErrorFree after every copy, whether or not the copy failed.
    KMErrorFree(&error);
    return picture;
}

void QBTElementContentsLayerCellView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawCell(painter, size());
}

void QBTElementContentsLayerCellView::drawCell(QPainter& painter, const QSize& size) const
{
    // The save and restore keep the render hints and the y-up transform from reaching the caller,
    // who may draw many rows with one painter.
    painter.save();
    drawCellContents(painter, size);
    painter.restore();
}

void QBTElementContentsLayerCellView::drawCellContents(QPainter& painter, const QSize& size) const
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QBTYUpDrawing upward(painter, size.height());

    const ZWDrawingShadow shadow{ZWGreyColor(0.0, 0.6), QPointF(), 4.0};
    ZWTextStyle label;
    label.font = ZWSystemFontOfSize(10);
    label.color = ZWGreyColor(1.0, 1.0);
    label.shadow = shadow;

    const std::shared_ptr<VivuLayer> layer = vivuLayer();
    const QString kind = layer ? layer->displayableTypeString() : QStringLiteral("(Unknown layer)");
    QBTYUpDrawing::drawText(painter, kind, QPointF(4, 3), label);
    const double labelWidth = QBTYUpDrawing::textWidth(kind, label);
    // Shape layers and a missing layer stop after the label.
    if (!layer || dynamic_cast<const VivuShapeLayer*>(layer.get()))
        return;

    const QImage picture = thumbnailPictureForLayer(*layer);
    if (picture.isNull() || picture.height() <= 0)
        return;
    // A 55-point row and a 200 x 100 picture give h = 49 and w = round(2 * 49) = 98.
    const double h = size.height() - 6.0;
    const double w = std::round(double(picture.width()) / picture.height() * h);
    // Rows 6 points high or less leave no room and draw no thumbnail.
    if (h <= 0 || w <= 0)
        return;
    // The label starts at x = 4, so the thumbnail begins 16 points past its end.
    const QRectF thumbnail(20 + labelWidth, 3, w, h);
    ZWDrawWithShadow(painter, shadow, thumbnail,
                     [&](QPainter& p) { QBTYUpDrawing::drawImage(p, thumbnail, picture); });
}
