/*
 * A QTextEdit set up as a plain-text code editor. The constructor sets a fixed-pitch font, no
 * wrapping and two-space tab stops, then loads the "javascript" highlighter. setValue replaces the
 * whole text and reapplies the fixed line height outside undo, and key presses are checked for
 * undo and redo before the base class sees them.
 */
#include "QBTCodeEditorView.h"

#include "QBTCodeSyntaxHighlighter.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

QBTCodeEditorView::QBTCodeEditorView(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(kFontPixelSize);
    setFont(font);
    document()->setDocumentMargin(4);
    setLineWrapMode(QTextEdit::NoWrap);
    // One tab stop is two space widths of the monospace font, measured in fractional pixels.
    setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) * 2);
    loadMode(QStringLiteral("javascript"));
}

QBTCodeEditorView::~QBTCodeEditorView() = default;

// Matching ignores case, so "JS" gives "javascript" and both "m" and "h" give "objc"; an extension
// such as "css" gives an empty string.
QString QBTCodeEditorView::modeForExtension(const QString& extension)
{
    const QString lower = extension.toLower();
    if (lower == QLatin1String("js"))
        return QStringLiteral("javascript");
    if (lower == QLatin1String("json"))
        return QStringLiteral("json");
    if (lower == QLatin1String("jsx"))
        return QStringLiteral("jsx");
    if (lower == QLatin1String("java"))
        return QStringLiteral("java");
    if (lower == QLatin1String("m") || lower == QLatin1String("h"))
        return QStringLiteral("objc");
    if (lower == QLatin1String("plist") || lower == QLatin1String("xml"))
        return QStringLiteral("xml");
    if (lower == QLatin1String("txt"))
        return QStringLiteral("text");
    return {};
}

void QBTCodeEditorView::loadMode(const QString& mode)
{
    // The same mode keeps its highlighter. The old highlighter is deleted before the new one
    // attaches to the document, so only one colours it; the constructor's first call always loads,
    // since m_mode starts empty.
    if (mode == m_mode)
        return;
    delete m_highlighter;
    m_mode = mode;
    m_highlighter = new QBTCodeSyntaxHighlighter(mode, document());
}

QString QBTCodeEditorView::getValue() const { return toPlainText(); }

void QBTCodeEditorView::setValue(const QString& text)
{
    setPlainText(text);
    applyLineHeight();
}

// Every line gets the fixed height; new lines take the format of the line they were split from.
void QBTCodeEditorView::applyLineHeight()
{
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(kLineHeight, QTextBlockFormat::FixedHeight);
    // Undo recording is off during the merge, so the line-height change is not an undoable step,
    // and the earlier setting is restored afterwards. Clearing the modified flag makes freshly set
    // text count as unmodified.
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    cursor.mergeBlockFormat(format);
    document()->setUndoRedoEnabled(undo);
    document()->setModified(false);
}

void QBTCodeEditorView::keyPressEvent(QKeyEvent* event)
{
    // The usual redo chord on every platform, besides the platform's own.
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    if (event->matches(QKeySequence::Redo) ||
        (event->key() == Qt::Key_Z && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier))) {
        redo();
        return;
    }
    QTextEdit::keyPressEvent(event);
}
