#include "QBTInlineTextEditorWindow.h"

#include "QBTApplication.h"
#include "QBTInlineTextEditorDelegate.h"
#include "QBTInlineTextEditorWindowController.h"

#include <QPainter>
#include <QTextEdit>

QBTInlineTextEditorDelegate::~QBTInlineTextEditorDelegate() = default;

QBTInlineTextEditorWindow::QBTInlineTextEditorWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setMinimumSize(20, 10);
    setGeometry(0, 0, 180, 140);
}

QBTInlineTextEditorWindow::~QBTInlineTextEditorWindow() = default;

void QBTInlineTextEditorWindow::hidePopUp()
{
    // Off the application's stack first; closing it there calls back here.
    if (QBTApplication* app = QBTApplication::shared(); app && app->closablePopUps().contains(this)) {
        app->closePopUp(this);
        return;
    }
    if (m_inlineWindowController)
        m_inlineWindowController->hidePopUp();
    else
        hide();
}

void QBTInlineTextEditorWindow::paintEvent(QPaintEvent*)
{
    // The window's edge stands for the shadow a desktop may not draw around a frameless window.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void QBTInlineTextEditorWindow::resizeEvent(QResizeEvent*)
{
    // The text edit follows the window in width and height.
    if (m_inlineWindowController && m_inlineWindowController->editor())
        m_inlineWindowController->editor()->setGeometry(
            rect().adjusted(kQBTInlineTextEditorEdge, kQBTInlineTextEditorEdge, -kQBTInlineTextEditorEdge,
                            -kQBTInlineTextEditorEdge));
}
