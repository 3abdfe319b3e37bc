/*
 * A top-level window without a close button hint that borrows a canvas view. setCanvasView
 * reparents the view into the window's zero-margin layout. takeCanvasView hands the view back
 * without a parent. The destructor takes the view so that deleting the window does not delete it.
 */
#include "QBTSeparatedCanvasWindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>

QBTSeparatedCanvasWindow::QBTSeparatedCanvasWindow(const QRect& content)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("separatedCanvasWindow"));
    setWindowTitle(QStringLiteral("Editing Canvas"));
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    setGeometry(content);
}

QBTSeparatedCanvasWindow::~QBTSeparatedCanvasWindow()
{
    // The canvas view belongs to its pane, never to this window.
    takeCanvasView();
}

void QBTSeparatedCanvasWindow::setCanvasView(QWidget* view)
{
    m_canvasView = view;
    view->setParent(this);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    view->setGeometry(rect());
    layout()->addWidget(view);
    view->show();
}

QWidget* QBTSeparatedCanvasWindow::takeCanvasView()
{
    QWidget* view = m_canvasView;
    m_canvasView = nullptr;
    if (view) {
        layout()->removeWidget(view);
        view->setParent(nullptr);
    }
    return view;
}

void QBTSeparatedCanvasWindow::closeForRejoin()
{
    // The flag is true only during this close, so closeEvent can tell it apart from a user's close
    // request, which it ignores.
    m_closingForRejoin = true;
    close();
    m_closingForRejoin = false;
}

void QBTSeparatedCanvasWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closingForRejoin) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
