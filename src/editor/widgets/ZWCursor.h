#pragma once

#include <QCursor>
#include <QImage>
#include <QPointF>

// A mouse cursor: one of the system's shapes, or a picture with a hot spot. Picture cursors are drawn
// at twice the resolution of the points they cover, so a cursor shows its image at half the image's
// pixel size (sharp on high-resolution screens); the hot spot is in points of the shown cursor.
class ZWCursor {
public:
    static ZWCursor arrowCursor();
    static ZWCursor crosshairCursor();
    static ZWCursor openHandCursor();
    static ZWCursor closedHandCursor();
    static ZWCursor resizeLeftRightCursor();
    static ZWCursor resizeUpDownCursor();

    ZWCursor() = default;
    ZWCursor(const QImage& image, const QPointF& hotSpot);

    // The cursor Qt shows.
    QCursor qCursor() const;
    // The system shape; Qt::BitmapCursor for a picture cursor.
    Qt::CursorShape shape() const { return m_shape; }
    QImage image() const { return m_image; }
    QPointF hotSpot() const { return m_hotSpot; }

    friend bool operator==(const ZWCursor& a, const ZWCursor& b)
    {
        return a.m_shape == b.m_shape && a.m_image.cacheKey() == b.m_image.cacheKey() && a.m_hotSpot == b.m_hotSpot;
    }

private:
    explicit ZWCursor(Qt::CursorShape shape) : m_shape(shape) {}

    Qt::CursorShape m_shape = Qt::ArrowCursor;
    QImage m_image;
    QPointF m_hotSpot;
};
