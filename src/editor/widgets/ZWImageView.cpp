/*
 * Shows one image and fires an owner-set action. setImage stores the picture and schedules a
 * repaint. paintEvent draws the picture centred, at its natural point size or scaled down to fit.
 * sendAction calls the stored action with the target and this view.
 */
#include "ZWImageView.h"

#include <QPainter>

ZWImageView::ZWImageView(QWidget* parent) : QWidget(parent)
{
}

void ZWImageView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

bool ZWImageView::sendAction()
{
    if (!m_target || !m_action)
        return false;
    // The action may drop the target or change this view; it runs on its own copy.
    const Action action = m_action;
    action(m_target.data(), this);
    return true;
}

void ZWImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    // Natural size in points: a 200x100 image at pixel ratio 2 is 100x50.
    const QSizeF natural = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    QSizeF shown = natural;
    // Only shrinks: an image smaller than the view keeps its natural size. A 100x50 image in a
    // 40x40 view scales to 40x20 and is drawn at y = 10.
    if (shown.width() > width() || shown.height() > height())
        shown = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF rect(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect, m_image);
}
