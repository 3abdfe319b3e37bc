/*
 * Paints a screen thumbnail. fittedImageRect places the image in y-up coordinates, and paintEvent
 * turns that rectangle, and any frame and page outlines, into widget coordinates with
 * QBTMapRectFromYUp before drawing.
 */
#include "QBTFragmentNodePreviewView.h"

#include "QBTMapGeometry.h"
#include "ZWWidgetDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

QBTFragmentNodePreviewView::QBTFragmentNodePreviewView(QWidget* parent) : QWidget(parent) {}

void QBTFragmentNodePreviewView::setPreviewImage(const QImage& image)
{
    m_previewImage = image;
    update();
}

void QBTFragmentNodePreviewView::setHasBorder(bool hasBorder)
{
    m_hasBorder = hasBorder;
    update();
}

void QBTFragmentNodePreviewView::setIsMultiPage(bool isMultiPage)
{
    m_isMultiPage = isMultiPage;
    update();
}

QRectF QBTFragmentNodePreviewView::fittedImageRect(const QSizeF& imageSize, const QSizeF& viewSize)
{
    // A zero or negative image side, or an empty view, gives an empty rectangle, and paintEvent
    // then draws nothing.
    if (!(imageSize.width() > 0 && imageSize.height() > 0) || viewSize.isEmpty())
        return QRectF();
    const double width = viewSize.width(), height = viewSize.height();
    const double imageAspect = imageSize.width() / imageSize.height();
    // E.g. a 200×100 image in a 150×60 view: 2.5 > 2, so h = 58, w = 116 and the rectangle is (1,
    // 1, 116, 58).
    if (width / height > imageAspect) {
        // A relatively wider view: full height, flush left.
        const double h = height - 2;
        const double w = std::round(h * imageAspect);
        return QRectF(1, height - 1 - h, w, h);
    }
    const double w = width - 2;
    const double h = std::round(w / imageAspect);
    // E.g. the same image in a 100×100 view: w = 98, h = 49 and y = 1 + round(25.5) = 27, which
    // centres it vertically.
    return QRectF(1, 1 + std::round((height - h) / 2), w, h);
}

void QBTFragmentNodePreviewView::paintEvent(QPaintEvent*)
{
    if (m_previewImage.isNull())
        return;
    const QSizeF imageSize = m_previewImage.deviceIndependentSize();
    QRectF r = fittedImageRect(imageSize, size());
    if (r.isEmpty())
        return;
    const double height = this->height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hasBorder) {
        if (m_isMultiPage) {
            // Makes room for the stacked pages: the front page loses one unit of width and three
            // of height, and moves down one.
            r = QRectF(r.x(), r.y() - 1, r.width() - 1, r.height() - 3);
            QRectF page = r.adjusted(0.5, 0.5, -0.5, -0.5).translated(4, 2.5);
            // Two outlines, each 4 right and 2.5 up from the last and fainter, are drawn before
            // the frame, so the frame covers them where they overlap.
            for (const double alpha : {0.85, 0.5}) {
                QPainterPath outline;
                outline.addRoundedRect(QBTMapRectFromYUp(page, height), 3, 3);
                painter.strokePath(outline, QPen(ZWGreyColor(0.15, alpha), 0.7));
                page.translate(4, 2.5);
            }
        }
        QPainterPath frame;
        frame.addRoundedRect(QBTMapRectFromYUp(r, height), 4, 4);
        painter.fillPath(frame, ZWGreyColor(0.15, 0.95));
        // The image sits 3 units inside the frame.
        r.adjust(3, 3, -3, -3);
    }
    // The image is scaled without smoothing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QBTMapRectFromYUp(r, height), m_previewImage);
}
