/*
 * Runs a single, process-wide in-place text editor made of a frameless window and a plain-text
 * edit, both built once and reused. startEditingWithAttributedString loads the text and format,
 * grows the window to fit, shows it, and registers it with the application's pop-up stack. While
 * editing, textChanged drives _updateWindowSize. hidePopUp ends the edit once, telling the
 * delegate before hiding. m_isEditing guards every step, and an application deactivation hides the
 * window only temporarily.
 */
#include "QBTInlineTextEditorWindowController.h"

#include "QBTApplication.h"
#include "QBTInlineTextEditorDelegate.h"
#include "QBTInlineTextEditorWindow.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <QTextEdit>
#include <cmath>

namespace {
// Set on the first call to sharedController and never cleared here.
QBTInlineTextEditorWindowController* sharedInstance = nullptr;
} // namespace

QBTInlineTextEditorWindowController& QBTInlineTextEditorWindowController::sharedController()
{
    if (!sharedInstance)
        sharedInstance = new QBTInlineTextEditorWindowController();
    return *sharedInstance;
}

QBTInlineTextEditorWindowController* QBTInlineTextEditorWindowController::existingController()
{
    return sharedInstance;
}

QBTInlineTextEditorWindowController::QBTInlineTextEditorWindowController()
{
    m_window = new QBTInlineTextEditorWindow();
    m_window->setInlineWindowController(this);
    m_editor = new QTextEdit(m_window);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setAcceptRichText(false);
    m_editor->setUndoRedoEnabled(true);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The same inset as in the window's resizeEvent, which leaves the one-point edge visible.
    m_editor->setGeometry(m_window->rect().adjusted(kQBTInlineTextEditorEdge, kQBTInlineTextEditorEdge,
                                                    -kQBTInlineTextEditorEdge, -kQBTInlineTextEditorEdge));
    // Hidden while another application is active, shown again on return; it stays open meanwhile.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &QBTInlineTextEditorWindowController::applicationStateChanged);
}

QBTInlineTextEditorWindowController::~QBTInlineTextEditorWindowController()
{
    delete m_window.data();
}

QBTInlineTextEditorDelegate* QBTInlineTextEditorWindowController::editDelegate() const
{
    // The QPointer becomes null when the delegate's QObject is destroyed, so a destroyed delegate
    // is never called.
    return m_editDelegateObject ? m_editDelegate : nullptr;
}

void QBTInlineTextEditorWindowController::setEditDelegate(QBTInlineTextEditorDelegate* delegate)
{
    m_editDelegate = delegate;
    // A delegate that is not a QObject cannot be watched, so it is dropped and no delegate is
    // kept.
    m_editDelegateObject = dynamic_cast<QObject*>(delegate);
    if (!m_editDelegateObject)
        m_editDelegate = nullptr;
}

void QBTInlineTextEditorWindowController::startEditingWithAttributedString(const QString& text,
                                                                           const QTextCharFormat& typingAttributes,
                                                                           QBTInlineTextEditorDelegate* delegate)
{
    // An editor still open elsewhere is closed (and committed) first.
    if (m_isEditing)
        m_window->hidePopUp();
    setEditDelegate(delegate);
    // Disconnected while the new text is loaded, so loading it does not trigger textDidChange.
    QObject::disconnect(m_textChanged);
    m_editor->document()->setDefaultFont(typingAttributes.font());
    m_editor->setPlainText(text);
    QTextCursor cursor(m_editor->document());
    cursor.select(QTextCursor::Document);
    // The typing format is applied to all of the loaded text, and the cursor then moves to the
    // end.
    cursor.mergeCharFormat(typingAttributes);
    cursor.movePosition(QTextCursor::End);
    m_editor->setTextCursor(cursor);
    // Text typed from now on uses the same format.
    m_editor->setCurrentCharFormat(typingAttributes);
    m_textChanged = connect(m_editor, &QTextEdit::textChanged, this, &QBTInlineTextEditorWindowController::textDidChange);
    // Undo inside the editor never reaches the text of an earlier opening.
    m_editor->document()->clearUndoRedoStacks();
    m_isEditing = true;
    // The window grows to fit the text before the editor is fitted to it. The editor's geometry is
    // set here as well as in the window's resizeEvent.
    _updateWindowSize();
    m_editor->setGeometry(m_window->rect().adjusted(kQBTInlineTextEditorEdge, kQBTInlineTextEditorEdge,
                                                    -kQBTInlineTextEditorEdge, -kQBTInlineTextEditorEdge));
    m_hiddenWhileInactive = false;
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_editor->setFocus();
    if (QBTApplication* app = QBTApplication::shared())
        app->beginClosablePopUp(m_window, true);
}

void QBTInlineTextEditorWindowController::textDidChange()
{
    // Changes that leave the document empty do not resize the window.
    if (!m_editor->document()->isEmpty())
        _updateWindowSize();
}

void QBTInlineTextEditorWindowController::_updateWindowSize()
{
    QTextDocument* document = m_editor->document();
    // The text is laid out at the window's width minus both edges, so the width never changes.
    // Example: a 180×140 window gives a text width of 178. A laid-out height of 150 makes used 152
    // and d 12, so the window grows to 152. A d of 0.5 leaves it as it is, and a negative d never
    // shrinks it.
    document->setTextWidth(m_window->width() - 2 * kQBTInlineTextEditorEdge);
    const double used = document->size().height() + 2 * kQBTInlineTextEditorEdge;
    const double d = used - m_window->height();
    if (d <= 1.0)
        return;
    // The top edge stays; the window grows downward.
    m_window->resize(m_window->width(), m_window->height() + int(std::ceil(d)));
}

void QBTInlineTextEditorWindowController::hidePopUp()
{
    // Guards against a second close, so the delegate is told only once per edit.
    if (!m_isEditing)
        return;
    m_isEditing = false;
    // Stopped before the delegate runs, so the delegate's handling of the text does not resize the
    // window.
    QObject::disconnect(m_textChanged);
    if (QBTInlineTextEditorDelegate* delegate = editDelegate())
        delegate->inlineTextEditorWillClose(*this);
    setEditDelegate(nullptr);
    m_hiddenWhileInactive = false;
    m_window->hide();
}

void QBTInlineTextEditorWindowController::applicationStateChanged(Qt::ApplicationState state)
{
    if (!m_isEditing)
        return;
    // Only a visible window is hidden, and it is remembered so that returning to the application
    // shows it again.
    if (state != Qt::ApplicationActive && m_window->isVisible()) {
        m_hiddenWhileInactive = true;
        m_window->hide();
    } else if (state == Qt::ApplicationActive && m_hiddenWhileInactive) {
        m_hiddenWhileInactive = false;
        m_window->show();
    }
}
