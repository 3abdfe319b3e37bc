#pragma once

#include <QMouseEvent>
#include <QPointF>

// Counts the clicks of a run as the platform does: a press of the same button within the double-click
// interval and distance of the last one counts one more, any other press starts again at 1. Qt follows
// the second press of a double click with a double-click event; isSecondDeliveryOfLastPress tells it
// apart from a platform that sends that event in place of the press.
class ZWClickCounter {
public:
    // Counts the press and answers its click count.
    int countPress(const QMouseEvent& event);
    bool isSecondDeliveryOfLastPress(const QMouseEvent& event) const
    {
        return event.button() == m_lastPressButton && event.timestamp() == m_lastPressTimestamp;
    }
    int clickCount() const { return m_clickCount; }

private:
    Qt::MouseButton m_lastPressButton = Qt::NoButton;
    quint64 m_lastPressTimestamp = 0;
    QPointF m_lastPressPosition;
    int m_clickCount = 0;
};
