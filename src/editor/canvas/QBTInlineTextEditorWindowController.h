#pragma once

#include "ZWObject.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <memory>

class QBTInlineTextEditorDelegate;
class QBTInlineTextEditorWindow;
class QTextEdit;

// The one in-place text editor of the process: a window laid over an element on the canvas, holding a
// plain-text edit in the element's font scaled by the zoom. It grows downward as lines are added and
// never shrinks or widens. Esc or a click outside closes it through the application's pop-up stack;
// either way the edit delegate is told first (and writes the text back): there is no cancel.
class QBTInlineTextEditorWindowController : public QObject {
    Q_OBJECT
public:
    // Made on first use, kept for the life of the process.
    static QBTInlineTextEditorWindowController& sharedController();
    // The shared controller when it was made, else none.
    static QBTInlineTextEditorWindowController* existingController();
    ~QBTInlineTextEditorWindowController() override;

    QBTInlineTextEditorWindow* window() const { return m_window; }
    QTextEdit* editor() const { return m_editor; }
    bool isEditing() const { return m_isEditing; }

    // The element being edited, held weakly: the canvas sets it before editing starts and takes it on close.
    std::shared_ptr<ZWObject> representedObject() const { return m_representedObject.lock(); }
    void setRepresentedObject(const std::shared_ptr<ZWObject>& object) { m_representedObject = object; }
    QBTInlineTextEditorDelegate* editDelegate() const;
    // The delegate must be a QObject (it is forgotten when it goes).
    void setEditDelegate(QBTInlineTextEditorDelegate* delegate);

    // Shows the window (placed by the caller) with `text` in `typingAttributes` (font and colour), the
    // text edit's undo history emptied, and registers it as a pop-up closed by a click outside.
    void startEditingWithAttributedString(const QString& text, const QTextCharFormat& typingAttributes,
                                          QBTInlineTextEditorDelegate* delegate);
    // Tells the delegate, then hides the window.
    void hidePopUp();
    // Grows the window downward when the laid-out text is more than a point taller than it.
    void _updateWindowSize();
    void textDidChange();

private:
    QBTInlineTextEditorWindowController();
    void applicationStateChanged(Qt::ApplicationState state);

    QPointer<QBTInlineTextEditorWindow> m_window;
    QTextEdit* m_editor = nullptr;
    std::weak_ptr<ZWObject> m_representedObject;
    QPointer<QObject> m_editDelegateObject;
    QBTInlineTextEditorDelegate* m_editDelegate = nullptr;
    QMetaObject::Connection m_textChanged;
    bool m_isEditing = false;
    bool m_hiddenWhileInactive = false;
};
