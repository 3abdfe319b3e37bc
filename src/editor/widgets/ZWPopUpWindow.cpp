/*
 * A frameless tool window that stays above other windows and is painted as a rounded panel unless
 * it has a clear background. A margin-free layout makes the content widget fill it. displayPopUp
 * resets the opacity to maxAlpha, shows and raises the window and registers a closable pop-up with
 * the shared application together with its click-outside setting. hidePopUp hands a registered
 * window back to the application before hiding it itself. The mouse handlers move a draggable
 * window by the offset taken at the press.
 */
#include "ZWPopUpWindow.h"

#include "QBTApplication.h"
#include "ZWBezierPathHelpers.h"
#include "ZWPopUpWindowDelegate.h"
#include "ZWWidgetDrawing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Corner radius of the painted panel.
const double kCornerRadius = 6.0;

} // namespace

ZWPopUpWindow::ZWPopUpWindow(const QRect& frame, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Lets the area outside the rounded path stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing the pop-up does not take focus from the active window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setGeometry(frame);
    m_contentView = new QWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window's size is its owner's to set, whatever its content asks.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(m_contentView);
}

ZWPopUpWindow::~ZWPopUpWindow() = default;

void ZWPopUpWindow::setIgnoresMouseEvents(bool ignores)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
    // Set both on the widget and on the window, so clicks pass through at both levels.
    setWindowFlag(Qt::WindowTransparentForInput, ignores);
}

void ZWPopUpWindow::setPopUpControlTint(int tint)
{
    m_tint = tint;
    update();
}

void ZWPopUpWindow::setClearBackground(bool clear)
{
    m_clearBackground = clear;
    update();
}

void ZWPopUpWindow::setAlphaValue(double alpha)
{
    // Out-of-range values are pinned: 1.2 becomes 0.95 under the default maximum, and −0.3 becomes
    // 0.
    m_alpha = std::clamp(alpha, 0.0, maxAlpha());
    setWindowOpacity(m_alpha);
}

void ZWPopUpWindow::displayPopUp()
{
    // Every display overrides an earlier setAlphaValue with the maximum.
    setAlphaValue(maxAlpha());
    show();
    raise();
    if (m_closable)
        if (QBTApplication* app = QBTApplication::shared())
            app->beginClosablePopUp(this, m_dismissOnClickOutside);
}

void ZWPopUpWindow::hidePopUp()
{
    // Off the application's stack first; closing it there calls back here.
    if (QBTApplication* app = QBTApplication::shared(); app && app->closablePopUps().contains(this)) {
        app->closePopUp(this);
        return;
    }
    // Clears a drag interrupted by hiding, so it cannot move the window once it shows again.
    m_dragging = false;
    hide();
    if (m_releasedWhenClosed)
        deleteLater();
}

void ZWPopUpWindow::paintEvent(QPaintEvent*)
{
    // With a clear background nothing is painted, and the translucent window shows only its
    // content.
    if (m_clearBackground)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Tint 2 gives the dark panel; any other value gives the light one.
    const QColor fill = m_tint == 2 ? ZWGreyColor(0.12, 0.9) : ZWGreyColor(0.93, 0.97);
    painter.fillPath(ZWBezierPathWithRoundedRect(QRectF(rect()), kCornerRadius), fill);
}

void ZWPopUpWindow::mousePressEvent(QMouseEvent* event)
{
    // Accepted so presses on the background do not reach a parent widget.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (m_draggable) {
        m_dragging = true;
        // The offset keeps the grab point under the mouse: a press at global (500,300) with the
        // window at (400,250) gives (100,50), so a move to (520,310) places it at (420,260).
        m_dragOffset = event->globalPosition().toPoint() - pos();
    }
    if (m_delegate)
        m_delegate->mouseDownInPopUpWindow(event, this);
}

void ZWPopUpWindow::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // Moves only while the left button is still held.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void ZWPopUpWindow::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}
