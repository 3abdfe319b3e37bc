#pragma once

class QBTInlineTextEditorWindowController;

// Told once per close of the in-place text editor, before its window goes: the text is final then.
class QBTInlineTextEditorDelegate {
public:
    virtual ~QBTInlineTextEditorDelegate();
    virtual void inlineTextEditorWillClose(QBTInlineTextEditorWindowController& editor) = 0;
};
