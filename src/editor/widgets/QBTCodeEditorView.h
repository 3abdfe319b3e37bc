#pragma once

#include <QTextEdit>
#include <QPointer>

class QBTCodeSyntaxHighlighter;

// A plain-text source editor (rich text is never taken, also not from the clipboard): a fixed-pitch font of 11 px on lines of 15 px, a syntax highlighter per
// mode (see QBTCodeSyntaxHighlighter), and its own undo and redo (Ctrl+Z, Shift+Ctrl+Z). Its contract
// is the one of the editor pages it replaces: getValue answers the whole text, setValue replaces it
// (and starts a fresh undo history).
class QBTCodeEditorView : public QTextEdit {
    Q_OBJECT
public:
    static constexpr int kFontPixelSize = 11;
    static constexpr int kLineHeight = 15;

    explicit QBTCodeEditorView(QWidget* parent = nullptr);
    ~QBTCodeEditorView() override;

    // The editor mode for a file name extension (any case), or empty when such files are not edited.
    static QString modeForExtension(const QString& extension);

    // Loads the mode's highlighter; nothing happens when the mode is already loaded.
    void loadMode(const QString& mode);
    QString mode() const { return m_mode; }

    QString getValue() const;
    void setValue(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyLineHeight();

    QString m_mode;
    QPointer<QBTCodeSyntaxHighlighter> m_highlighter;
};
