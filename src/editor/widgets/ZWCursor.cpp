/*
 * Makes ZWCursor values for the system shapes and for bitmap cursors, and turns them into the
 * QCursor Qt shows.
 */
#include "ZWCursor.h"

#include <QPixmap>

ZWCursor ZWCursor::arrowCursor()
{
    return ZWCursor(Qt::ArrowCursor);
}

ZWCursor ZWCursor::crosshairCursor()
{
    return ZWCursor(Qt::CrossCursor);
}

ZWCursor ZWCursor::openHandCursor()
{
    return ZWCursor(Qt::OpenHandCursor);
}

ZWCursor ZWCursor::closedHandCursor()
{
    return ZWCursor(Qt::ClosedHandCursor);
}

ZWCursor ZWCursor::resizeLeftRightCursor()
{
    return ZWCursor(Qt::SizeHorCursor);
}

ZWCursor ZWCursor::resizeUpDownCursor()
{
    return ZWCursor(Qt::SizeVerCursor);
}

ZWCursor::ZWCursor(const QImage& image, const QPointF& hotSpot) : m_shape(Qt::BitmapCursor), m_image(image), m_hotSpot(hotSpot)
{
}

QCursor ZWCursor::qCursor() const
{
    // Bitmap cursors alone need a pixmap; every other shape goes straight to QCursor.
    if (m_shape != Qt::BitmapCursor)
        return QCursor(m_shape);
    QPixmap pixmap = QPixmap::fromImage(m_image);
    // A ratio of 2 shows a 32-pixel image as a 16-point cursor. The hot spot is rounded to whole
    // points.
    pixmap.setDevicePixelRatio(2.0);
    return QCursor(pixmap, qRound(m_hotSpot.x()), qRound(m_hotSpot.y()));
}
