#pragma once

#include "QBTClosablePopUp.h"

#include <QPointer>
#include <QWidget>

class QBTInlineTextEditorWindowController;

// The width of the window's edge around the text edit (points).
constexpr int kQBTInlineTextEditorEdge = 1;

// The in-place text editor's window: a frameless floating top-level window with a shadowed edge that
// holds the text edit. The application's pop-up stack closes it (Esc, a click in another window)
// through hidePopUp, which hands the close to its controller.
class QBTInlineTextEditorWindow : public QWidget, public QBTClosablePopUp {
    Q_OBJECT
public:
    QBTInlineTextEditorWindow();
    ~QBTInlineTextEditorWindow() override;

    void hidePopUp() override;
    QBTInlineTextEditorWindowController* inlineWindowController() const { return m_inlineWindowController; }
    void setInlineWindowController(QBTInlineTextEditorWindowController* controller)
    {
        m_inlineWindowController = controller;
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QBTInlineTextEditorWindowController* m_inlineWindowController = nullptr;
};
