#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class QBTOSCPositioningHelperView;

// The one drag read-out of the application: a small frameless window floating over the others, which
// never takes focus, lets the mouse through, is drawn translucent (opacity 0.91) and is hidden while
// the application is inactive. Element drags place it beside the pointer at their start, move it with
// every step and order it out at their end.
class QBTOSCPositioningHelperWindowController : public QObject {
    Q_OBJECT
public:
    static QBTOSCPositioningHelperWindowController& sharedController();

    QWidget* window();
    QBTOSCPositioningHelperView* oscPositioningView();
    // The window's top-left corner at the start of the current drag (global coordinates).
    QPointF startPosition() const { return m_startPosition; }
    void setStartPosition(QPointF position) { m_startPosition = position; }

    // Places the window for a new drag: 132 × 50 points, its bottom-left corner 12 points right of and
    // 20 points above `pointer` (global coordinates), and darkens the text.
    void placeForDragAtGlobalPosition(QPointF pointer);
    // Moves the window by `offset` points from its start position (y down).
    void followDragOffset(QPointF offset);
    void orderFront();
    void orderOut();

private:
    QBTOSCPositioningHelperWindowController();
    void applicationStateChanged(Qt::ApplicationState state);

    QPointer<QWidget> m_window;
    QPointer<QBTOSCPositioningHelperView> m_view;
    QPointF m_startPosition;
    bool m_hiddenWhileInactive = false;
};
