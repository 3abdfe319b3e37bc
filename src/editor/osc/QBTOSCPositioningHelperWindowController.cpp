/*
 * Owns the one drag read-out window, made lazily by window() with the positioning view filling it.
 * A drag start records the window's top-left corner, and each later step moves the window by an
 * offset from that start. The show and hide calls and the application's state changes share one
 * flag, so the window reappears on reactivation only when it was hidden because the application
 * went inactive. Calls that touch the view go through window() first, which creates it.
 */
#include "QBTOSCPositioningHelperWindowController.h"

#include "QBTOSCPositioningHelperView.h"

#include <QGuiApplication>
#include <QVBoxLayout>
#include <cmath>

namespace {

// 132 × 50 points: the content plus a 7-point margin on each side.
constexpr double kWidth = 118.0 + 2 * 7.0;
constexpr double kHeight = 36.0 + 2 * 7.0;

} // namespace

QBTOSCPositioningHelperWindowController& QBTOSCPositioningHelperWindowController::sharedController()
{
    // Made on first use, kept for the whole run.
    static QBTOSCPositioningHelperWindowController* shared = new QBTOSCPositioningHelperWindowController();
    return *shared;
}

QBTOSCPositioningHelperWindowController::QBTOSCPositioningHelperWindowController()
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &QBTOSCPositioningHelperWindowController::applicationStateChanged);
}

QWidget* QBTOSCPositioningHelperWindowController::window()
{
    // The QPointer turns null if the window is destroyed, and then a new one is built.
    if (m_window)
        return m_window;
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                            | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    window->setObjectName(QStringLiteral("QBTOSCPositioningHelperWindow"));
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TransparentForMouseEvents);
    window->setFocusPolicy(Qt::NoFocus);
    window->setWindowOpacity(0.91);
    window->setMinimumSize(20, 10);
    // Only an initial size; placeForDragAtGlobalPosition sets the real geometry.
    window->resize(180, 140);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QBTOSCPositioningHelperView(window);
    layout->addWidget(m_view);
    m_window = window;
    return window;
}

QBTOSCPositioningHelperView* QBTOSCPositioningHelperWindowController::oscPositioningView()
{
    window();
    return m_view;
}

void QBTOSCPositioningHelperWindowController::placeForDragAtGlobalPosition(QPointF pointer)
{
    QWidget* shown = window();
    // The bottom-left corner 12 right of and 20 above the pointer: y down, the top is 20 + 50 above it.
    m_startPosition = pointer + QPointF(12.0, -20.0 - kHeight);
    shown->setGeometry(int(std::lround(m_startPosition.x())), int(std::lround(m_startPosition.y())), int(kWidth),
                       int(kHeight));
    m_view->setTextColor(QColor::fromRgbF(0, 0, 0, 0.99f));
}

void QBTOSCPositioningHelperWindowController::followDragOffset(QPointF offset)
{
    const QPointF at = m_startPosition + offset;
    // Uses m_view without a check; it is set by window() on the same first creation.
    window()->move(int(std::lround(at.x())), int(std::lround(at.y())));
    m_view->update();
}

void QBTOSCPositioningHelperWindowController::orderFront()
{
    QWidget* shown = window();
    // An explicit show or hide clears the flag, so reactivation does not override it.
    m_hiddenWhileInactive = false;
    // Kept on top by its window flags.
    shown->show();
}

void QBTOSCPositioningHelperWindowController::orderOut()
{
    m_hiddenWhileInactive = false;
    if (m_window)
        m_window->hide();
}

void QBTOSCPositioningHelperWindowController::applicationStateChanged(Qt::ApplicationState state)
{
    if (!m_window)
        return;
    // Only a window that is visible when the application goes inactive is marked for restoring.
    if (state != Qt::ApplicationActive && m_window->isVisible()) {
        m_window->hide();
        m_hiddenWhileInactive = true;
    } else if (state == Qt::ApplicationActive && m_hiddenWhileInactive) {
        m_hiddenWhileInactive = false;
        m_window->show();
    }
}
