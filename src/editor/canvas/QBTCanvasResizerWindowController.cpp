/*
 * Owns a 20 × 20 frameless tool window that holds the disc view, and follows the application's
 * state. The window hides when the application stops being active. It reappears on reactivation
 * only if it was the deactivation that hid it, so a window that was never shown does not pop up.
 */
#include "QBTCanvasResizerWindowController.h"

#include "QBTCanvasResizerView.h"

#include <QGuiApplication>
#include <QWidget>

QBTCanvasResizerWindowController::QBTCanvasResizerWindowController(QObject* parent) : QObject(parent)
{
    // Kept when closed: the controller owns the window.
    m_window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    // Closing the window therefore hides it without deleting it, and the controller's destructor
    // stays the only place that deletes it.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->setWindowOpacity(1.0);
    m_window->setFixedSize(20, 20);
    m_view = new QBTCanvasResizerView(m_window);
    m_view->setGeometry(0, 0, 20, 20);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &QBTCanvasResizerWindowController::applicationStateChanged);
}

QBTCanvasResizerWindowController::~QBTCanvasResizerWindowController()
{
    delete m_window;
}

void QBTCanvasResizerWindowController::applicationStateChanged(Qt::ApplicationState state)
{
    // The guarded pointer is null once the window has been deleted elsewhere; state changes are
    // then ignored.
    if (!m_window)
        return;
    if (state != Qt::ApplicationActive) {
        if (m_window->isVisible()) {
            m_hiddenByDeactivation = true;
            m_window->hide();
        }
    } else if (m_hiddenByDeactivation) {
        m_hiddenByDeactivation = false;
        m_window->show();
    }
}
