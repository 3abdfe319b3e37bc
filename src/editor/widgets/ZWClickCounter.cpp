/*
 * Counts presses into click runs, using the double-click interval and distance from the
 * application's style hints.
 */
#include "ZWClickCounter.h"

#include <QGuiApplication>
#include <QStyleHints>

int ZWClickCounter::countPress(const QMouseEvent& event)
{
    const QStyleHints* hints = QGuiApplication::styleHints();
    // Timestamps are in milliseconds and the distance is Manhattan. Example: the same button 200
    // ms later and 3 points away, with an interval of 400 and a distance of 5, makes the count one
    // more.
    const bool again = event.button() == m_lastPressButton
                       && event.timestamp() - m_lastPressTimestamp < quint64(hints->mouseDoubleClickInterval())
                       && (event.position() - m_lastPressPosition).manhattanLength() <= hints->mouseDoubleClickDistance();
    m_clickCount = again ? m_clickCount + 1 : 1;
    m_lastPressButton = event.button();
    m_lastPressTimestamp = event.timestamp();
    m_lastPressPosition = event.position();
    return m_clickCount;
}
