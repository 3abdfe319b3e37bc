/*
 * Builds the project window's nested split views and reports window events to its controller
 * through signals. The constructor creates five QBTDocumentSplitView splitters and fills the slots
 * that panes take later with empty QWidget placeholders. It then nests the splitters so that the
 * outermost one becomes the central widget. event() lets QMainWindow handle the event first, then
 * emits resized, shown or becameKey. closeEvent() asks the shouldClose callback before it lets the
 * close go through and emits closed.
 */
#include "QBTDocumentWindow.h"

#include "QBTDocumentSplitView.h"

#include <QCloseEvent>
#include <QEvent>
#include <QVBoxLayout>

namespace {

QSplitter* makeSplitter(const QString& name, Qt::Orientation orientation, QWidget* parent = nullptr)
{
    auto* splitter = new QBTDocumentSplitView(orientation, parent);
    splitter->setObjectName(name);
    // Dragging a divider can never shrink a subview down to nothing.
    splitter->setChildrenCollapsible(false);
    return splitter;
}

QWidget* placeholder()
{
    // Each call makes a new widget with no parent; the splitter it is added to becomes its parent.
    return new QWidget;
}

} // namespace

QBTDocumentWindow::QBTDocumentWindow(QWidget* parent) : QMainWindow(parent)
{
    m_projectAndInspectorTop = makeSplitter(QStringLiteral("projectAndInspectorTop"), Qt::Horizontal);
    m_projectAndCanvasTop = makeSplitter(QStringLiteral("projectAndCanvasTop"), Qt::Horizontal);
    m_canvasV = makeSplitter(QStringLiteral("canvasV"), Qt::Horizontal);
    m_canvasAndSeq = makeSplitter(QStringLiteral("canvasAndSeq"), Qt::Vertical);
    m_elementBoxAndDevPreview = makeSplitter(QStringLiteral("elementBoxAndDevPreview"), Qt::Horizontal);

    m_canvasAndSeq->addWidget(placeholder());
    m_canvasAndSeq->addWidget(placeholder());
    m_elementBoxAndDevPreview->addWidget(placeholder());
    m_elementBoxAndDevPreview->addWidget(placeholder());
    m_canvasV->addWidget(m_canvasAndSeq);
    m_canvasV->addWidget(m_elementBoxAndDevPreview);

    // canvasV is wrapped in a zero-margin widget so that the canvas area can be handed out as a
    // subview of its own through canvasArea().
    m_canvasArea = new QWidget;
    m_canvasArea->setObjectName(QStringLiteral("canvasArea"));
    auto* fill = new QVBoxLayout(m_canvasArea);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_canvasV);

    m_projectAndCanvasTop->addWidget(placeholder());
    m_projectAndCanvasTop->addWidget(m_canvasArea);
    m_projectAndInspectorTop->addWidget(m_projectAndCanvasTop);
    m_projectAndInspectorTop->addWidget(placeholder());
    setCentralWidget(m_projectAndInspectorTop);

    // When the window grows, the project-and-canvas area and the canvas column take the room (the panes'
    // own shares are set as they are placed).
    m_projectAndInspectorTop->setStretchFactor(0, 1);
    // Index 0 of canvasV is canvasAndSeq, so extra width goes to the canvas and sequence column
    // rather than to the palette and previews.
    m_canvasV->setStretchFactor(0, 1);
    resize(kDefaultWidth, kDefaultHeight);
}

QBTDocumentWindow::~QBTDocumentWindow() = default;

bool QBTDocumentWindow::event(QEvent* event)
{
    // The base class handles the event first, so the signals fire after Qt has applied the resize,
    // show or activation; the base class's answer is the one returned.
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::Resize:
        emit resized();
        break;
    case QEvent::Show:
        emit shown();
        break;
    case QEvent::WindowActivate:
        emit becameKey();
        break;
    default:
        break;
    }
    return handled;
}

void QBTDocumentWindow::closeEvent(QCloseEvent* event)
{
    // An ignored close event keeps the window open, and closed is not emitted.
    if (m_shouldClose && !m_shouldClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    emit closed();
}
